// The three exchange-file readers over arbitrary bytes: the first byte picks
// the kind. A file that is read must give back its own bytes when nothing
// is taken from it, and every record must hold its kind's number of fields;
// a file refused names one of its lines and gives no record.
// A file the sheet can show gives every record its cells; the moves of the
// kind then either write their rows whole or write nothing at all.
#include "ExchangeFile.h"
#include "StagingMoves.h"
#include "StagingRows.h"

#include "../FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <set>

using fuzz::check;

namespace {

// A detail grid of 20 rows that keeps what is written where.
class Recording_Grid final : public Staging_Moves::Detail_Target {
public:
    explicit Recording_Grid(bool timber) : timber_(timber) {}
    bool Timber_Layout() const override { return timber_; }
    int First_Free_Row() override { return 3; }
    int Last_Line_Row() const override { return 20; }
    void Set_Text(int row, int, const QString&) override { rows.insert(row); }
    void Set_Check(int row, int) override { rows.insert(row); }
    void Calculate(int row, int) override { rows.insert(row); }
    std::set<int> rows;

private:
    bool timber_;
};

void checkMove(bool timber, const std::function<Staging_Moves::Result(Staging_Moves::Detail_Target&)>& move)
{
    Recording_Grid g(timber);
    const Staging_Moves::Result r = Staging_Moves::Move_Whole(g, move);
    if (r.taken.empty()) {
        check(g.rows.empty());
        return;
    }
    check(int(r.taken.size()) == r.rows);
    for (int row : g.rows)
        check(row >= r.first_row && row < r.first_row + r.rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using Exchange_File::Kind;
    const Kind kinds[] = {Kind::Structure, Kind::Fittings, Kind::Room_Area};
    const Kind kind = kinds[data[0] % 3];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const Exchange_File::Contents c = Exchange_File::Parse(kind, bytes, QStringLiteral("fuzz.q"));
    if (!c.ok) {
        // Refused at a line of the file, with nothing read.
        check(c.records.empty() && c.fault_line >= 1 && c.fault_line <= bytes.count('\n') + 1);
        check(c.message.contains(QStringLiteral(" %1 行目").arg(c.fault_line)));
        return 0;
    }
    std::vector<const Exchange_File::Record*> all;
    QByteArray joined;
    for (const auto& r : c.records) {
        check(r.fields.size() == Exchange_File::Field_Count(kind));
        all.push_back(&r);
        joined += r.raw;
        (void)Exchange_File::As_Structure(r);
        (void)Exchange_File::As_Fitting(r);
        (void)Exchange_File::As_Room_Area(r);
    }
    check(joined + c.tail == bytes);
    check(all.empty() || Exchange_File::Compose(all, c.tail) == bytes);

    // What the sheet shows: the whole file or nothing.
    const Exchange_File::Contents shown = Staging_Rows::Shown_Whole(kind, c, QStringLiteral("fuzz.q"));
    if (!shown.ok) {
        check(shown.records.empty() && shown.message.contains(QStringLiteral("行目")));
        return 0;
    }
    const int visible = kind == Kind::Fittings ? 8 : 6;
    for (const auto& r : shown.records)
        check(Staging_Rows::Sheet_Cells(kind, r).size() == visible);

    // The moves of the kind over the first records.
    const std::vector<Exchange_File::Record>& rs = shown.records;
    if (rs.empty())
        return 0;
    const int last = std::min<int>(int(rs.size()), 12) - 1;
    switch (kind) {
    case Kind::Structure:
        checkMove(false, [&](auto& t) { return Staging_Moves::Structure_As_Details(rs, 0, last, t); });
        checkMove(true, [&](auto& t) { return Staging_Moves::Structure_As_Timber(rs, last, 0, t); });
        break;
    case Kind::Fittings:
        checkMove(false, [&](auto& t) {
            return Staging_Moves::Fittings(rs, 0, last, QStringLiteral("13456"), QStringLiteral("8721"), t);
        });
        break;
    case Kind::Room_Area:
        checkMove(false, [&](auto& t) { return Staging_Moves::Room_Areas(rs, 0, last, t); });
        break;
    }
    return 0;
}
