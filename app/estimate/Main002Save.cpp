// Storing the level shown: every used row of the grid into its record (a
// row with a key edits it, a row without one adds a record and takes its
// key), an emptied row with a key deletes its record; the row order becomes
// ソートNO. One transaction per save.
#include "Main002.h"

#include "Declare1.h"
#include "File1.h"
#include "File1_Query.h"
#include "File2.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"
#include "runtime/text.h"

#include <QHash>
#include <QSet>

using namespace Declare1;
using ob::grid::Check;

namespace {

struct Save_Field {
    const char* field;
    int col;
    char kind;   // 't' text, 'd' double, 'l' long, 'm' money, 'c' check box
};

const Save_Field Sekisan_Save[] = {
    {"名称", 2, 't'},      {"規格・仕様", 3, 't'}, {"単位", 4, 't'},       {"数量", 5, 'd'},
    {"原価", 6, 'm'},      {"原価金額", 7, 'm'},   {"利益率", 8, 'd'},     {"単価", 9, 'm'},
    {"売単価", 10, 'm'},   {"金額", 11, 'm'},      {"利益", 12, 'm'},      {"仕入原価", 13, 'm'},
    {"仕入原価金額", 14, 'm'}, {"最終利益率", 15, 'd'}, {"最終利益", 16, 'm'}, {"備考", 17, 't'},
    {"子", 18, 'l'},       {"分類_1", 19, 'c'},    {"分類_2", 20, 'c'},    {"分類_3", 21, 'c'},
};

const Save_Field Zaiseki_Save[] = {
    {"材種", 2, 't'},      {"等級", 3, 't'},       {"丸太", 4, 'c'},       {"厚", 5, 'd'},
    {"幅", 6, 'd'},        {"長", 7, 'd'},         {"材積", 8, 'd'},       {"数量", 9, 'd'},
    {"材積合計", 10, 'd'}, {"原価", 11, 'm'},      {"原価金額", 12, 'm'},  {"利益率", 13, 'd'},
    {"単価", 14, 'm'},     {"売単価", 15, 'm'},    {"金額", 16, 'm'},      {"利益", 17, 'm'},
    {"仕入原価", 18, 'm'}, {"仕入原価金額", 19, 'm'}, {"最終利益率", 20, 'd'}, {"最終利益", 21, 'm'},
    {"備考", 22, 't'},     {"子", 23, 'l'},
};

template <size_t N>
void store(ob::grid::FlexGrid& g, int r, ob::dao::Recordset& rs, const Save_Field (&fields)[N])
{
    for (const Save_Field& f : fields) {
        const QString text = g.TextMatrix(r, f.col);
        ob::dao::Field fd = rs[QString::fromUtf8(f.field)];
        switch (f.kind) {
        case 't':
            fd.setValue(text);
            break;
        case 'd':
            fd.setValue(Main002Keisan::Cell_Double(text));
            break;
        case 'l':
            fd.setValue(qint32(ob::rt::Val(text)));
            break;
        case 'm':
            fd.setMoney(Main002Keisan::Cell_Money(text));
            break;
        case 'c':
            fd.setValue(qint32(g.CellCheckedAt(r, f.col) == Check::Checked ? 1 : 0));
            break;
        }
    }
}

// The used rows 1 .. last - 1 into the level's recordset: one pass over the
// records edits the rows whose key it holds, the other rows are added.
template <typename Store, typename Fresh>
void storeRows(ob::grid::FlexGrid& g, int last, ob::dao::Recordset& rs, const GridWindow::Cells& cells,
               const Store& storeRow, const Fresh& freshRecord)
{
    QHash<int, int> rowOfKey;     // key -> grid row
    QHash<int, int> sortNo;       // grid row -> ソートNO
    std::vector<int> used;
    for (int r = 1; r < last; ++r) {
        if (GridWindow::Row_Is_Empty(cells, r, {2, 3}))
            continue;
        used.push_back(r);
        sortNo.insert(r, int(used.size()));
        if (const int id = int(ob::rt::Val(g.TextMatrix(r, 1))); id > 0)
            rowOfKey.insert(id, r);
    }
    auto fill = [&](int r) {
        rs[QStringLiteral("ソートNO")].setValue(sortNo.value(r));
        rs[QStringLiteral("グループ")].setValue(Group_FLG);
        storeRow(r);
        rs.update();
    };
    QSet<int> done;
    if (rs.recordCount() > 0) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const int id = rs[QStringLiteral("ID")].toLong();
            const auto it = rowOfKey.constFind(id);
            if (it == rowOfKey.constEnd() || done.contains(it.value()))
                continue;
            done.insert(it.value());
            rs.edit();
            fill(it.value());
        }
    }
    for (int r : used) {
        if (done.contains(r))
            continue;
        rs.addNew();
        rs[QStringLiteral("見積NO")].setValue(Mitumori_No);
        rs[QStringLiteral("階層パス")].setValue(KaisouPath);
        rs[QStringLiteral("階層")].setValue(Kaisou);
        freshRecord();
        g.SetTextMatrix(r, 1, QString::number(rs[QStringLiteral("ID")].toLong()));
        fill(r);
    }
}

} // namespace

void Main002::UpDate_Sekisan2_TBL() { storeLevel(false); }

void Main002::UpDate_Zaiseki1_TBL() { storeLevel(true); }

void Main002::storeLevel(bool timber)
{
    if (m_noSave || (timber ? RS_qdZaiseki1_2_FLG : RS_qdMitumori2_2_FLG) != 1)
        return;
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    int last = 0;
    Main002_Search_Last_Row(last);
    const int busy = Grid_Busy_FLG;
    Grid_Busy_FLG = 1;
    // Emptied rows with a key first: deleting a line may ask about its lower levels.
    for (int r = 1; r < last; ++r) {
        const int id = int(ob::rt::Val(g.TextMatrix(r, 1)));
        if (id > 0 && GridWindow::Row_Is_Empty(m_cells, r, {2, 3})) {
            int deleted = 0;
            if (timber)
                File2::Delete_Zaiseki1_RTN(id, deleted);
            else
                File1::Delete_Sekisan2_RTN(id, deleted);
            if (deleted == 1)
                g.SetTextMatrix(r, 1, QString());
        }
    }
    if (timber)
        File2::Open_qdZaiseki1_2();
    else
        File1::Open_qdMitumori2_2();
    ob::dao::Recordset& rs = timber ? RS_qdZaiseki1_2 : RS_qdMitumori2_2;
    File1::In_Transaction(DB_Sekisan, [&] {
        if (timber)
            storeRows(g, last, rs, m_cells, [&](int r) { store(g, r, rs, Zaiseki_Save); }, [] {});
        else
            storeRows(g, last, rs, m_cells, [&](int r) { store(g, r, rs, Sekisan_Save); },
                      [&] { rs[QStringLiteral("材積_FLG")].setValue(0); });
    });
    if (timber) {
        File2::Open_qdZaiseki1_1();
        File2::Open_qdZaiseki1_2();
    } else {
        File1::Open_qdMitumori2_1();
        File1::Open_qdMitumori2_2();
    }
    Grid_Busy_FLG = busy;
}
