/*
 * Copies a range of picked master lines into the free rows of an estimate's detail grid, between
 * any pairing of the standard and timber layouts. Set_Mast_to_Main002 first limits the range and
 * counts the free rows, and only then writes, so a lack of room is found before the grid is
 * touched. Source columns follow the master's layout and target columns the grid's layout.
 */
#include "MastPick.h"

#include "Main002Columns.h"
#include "GridWindow.h"
#include "MastColumns.h"

#include "runtime/text.h"

namespace MastPick {

using GridWindow::Cells;

namespace {

namespace P = MastColumns::Pick_Sekisan;
namespace Z = MastColumns::Pick_Zaiseki;
namespace DS = Main002Columns::Sekisan;
namespace DZ = Main002Columns::Zaiseki;

// The picker column of a price code, or 0 for none.
int Price_Column(bool timber, int code)
{
    // Column 0 serves as the mark for no price, and the caller then leaves the target cell as it
    // is. Code 3 gives the purchase column, code 4 gives 0.
    switch (code) {
    case 0: return timber ? int(Z::Col_Genka1) : int(P::Col_Genka1);
    case 1: return timber ? int(Z::Col_Genka2) : int(P::Col_Genka2);
    case 2: return timber ? int(Z::Col_Genka3) : int(P::Col_Genka3);
    case 3: return timber ? int(Z::Col_Shiire) : int(P::Col_Shiire);
    default: return 0;
    }
}

// Rows that may take a picked line: behind the last line, without a key.
int Free_Row_From(const Cells& detail, int from)
{
    // An empty key and a key of 0 both count as no key; -1 means that no such row is left.
    for (int r = from; r < detail.Rows(); ++r)
        if (detail.TextMatrix(r, 1).isEmpty() || detail.TextMatrix(r, 1) == QLatin1String("0"))
            return r;
    return -1;
}

int Next_Free_Row(const Cells& detail)
{
    return Free_Row_From(detail, GridWindow::Search_Last_Row(detail, {2, 3}));
}

} // namespace

QString Composed_Kikaku(const QString& toukyu, const QString& atsu, const QString& haba, const QString& naga, bool log)
{
    // For grade A, 105, 90 and 3000 this gives "A  105 X 90 X 3000", and for a log "A  105 X
    // 3000".
    QString s = toukyu + QStringLiteral("  ") + atsu;
    if (!log)
        s += QStringLiteral(" X ") + haba;
    return s + QStringLiteral(" X ") + naga;
}

Outcome Set_Mast_to_Main002(const Pick& pick, Target& target)
{
    const bool fromTimber = pick.mastMode == QLatin1String("zaiseki");
    const bool intoTimber = target.sekisanMode == QLatin1String("zaiseki");
    if ((!fromTimber && pick.mastMode != QLatin1String("sekisan"))
        || (!intoTimber && target.sekisanMode != QLatin1String("sekisan")))
        return Outcome::Nothing;
    const Cells& src = pick.picker;
    Cells& dst = target.detail;
    // Keeps the range off heading row 0 and inside the picker: with 10 rows, 0 to 99 becomes 1 to
    // 9.
    const int first = std::max(1, pick.first), last = std::min(pick.last, src.Rows() - 1);
    if (last < first)
        return Outcome::Nothing;

    // Room for every line, counted before anything is written.
    int free = 0;
    // Counting stops once there is enough room: rows 2 to 4 need 3, and the loop ends when free
    // reaches 3.
    for (int r = Next_Free_Row(dst); r > 0 && r < dst.Rows() && free <= last - first;
         r = Free_Row_From(dst, r + 1))
        ++free;
    if (free < last - first + 1)
        return Outcome::No_Room;

    auto text = [&](int i, int c) { return ob::rt::Trim(src.TextMatrix(i, c)); };
    const int costCol = intoTimber ? int(DZ::Col_Genka) : int(DS::Col_Genka);
    const int purchaseCol = intoTimber ? int(DZ::Col_Shiire_Genka) : int(DS::Col_Shiire_Genka);
    const int genkaFrom = Price_Column(fromTimber, pick.genkaCode);
    const int shiireFrom = Price_Column(fromTimber, pick.shiireCode);

    for (int i = first; i <= last; ++i) {
        // Searched again for each line, since the text just written into column 2 counts towards
        // the last line.
        const int L = Next_Free_Row(dst);
        if (L < 0)
            break;
        dst.SetTextMatrix(L, 2, text(i, 1));   // 名称 or 材種 into 名称 or 材種
        if (fromTimber) {
            const bool log = src.CellCheckedAt(i, Z::Col_Maruta) == ob::grid::Check::Checked;
            if (intoTimber) {
                dst.SetTextMatrix(L, DZ::Col_Toukyu, text(i, Z::Col_Toukyu));
                // The tick is optional; calling an empty function would throw.
                if (log && target.tick)
                    target.tick(L, DZ::Col_Maruta);
                dst.SetTextMatrix(L, DZ::Col_Atsu, text(i, Z::Col_Atsu));
                // A log has no width of its own, so that cell is not written.
                if (!log)
                    dst.SetTextMatrix(L, DZ::Col_Haba, text(i, Z::Col_Haba));
                dst.SetTextMatrix(L, DZ::Col_Naga, text(i, Z::Col_Naga));
                dst.SetTextMatrix(L, DZ::Col_Zaiseki, text(i, Z::Col_Zaiseki));
            } else {
                dst.SetTextMatrix(L, DS::Col_Kikaku,
                                  Composed_Kikaku(text(i, Z::Col_Toukyu), text(i, Z::Col_Atsu), text(i, Z::Col_Haba),
                                                  text(i, Z::Col_Naga), log));
            }
        } else if (!intoTimber) {
            // A standard line going into a timber grid skips this and gets just its name and
            // prices.
            dst.SetTextMatrix(L, DS::Col_Kikaku, text(i, P::Col_Kikaku));
            dst.SetTextMatrix(L, DS::Col_Tanni, text(i, P::Col_Tanni));
        }
        if (genkaFrom > 0)
            dst.SetTextMatrix(L, costCol, text(i, genkaFrom));
        if (shiireFrom > 0)
            dst.SetTextMatrix(L, purchaseCol, text(i, shiireFrom));
    }
    return Outcome::Copied;
}

} // namespace MastPick
