/*
 * Turns staged records into lines of a detail grid, working only through the abstract target. A
 * standard-line move clamps the asked range to the records, refuses the block when a composed text
 * exceeds its field, then lets Move_Block check the room and fill row after row. The timber move
 * keeps the same order of checks but picks its records and writes its cells itself. Both checks
 * come before the first write, so a refused block leaves the grid as it was. Move_Whole adds a
 * second guard around a move: writes are queued and replayed only after the move has returned.
 */
#include "StagingMoves.h"

#include "StagingRows.h"

#include "Main002Columns.h"

#include "runtime/errors.h"
#include "runtime/text.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>

namespace Staging_Moves {

namespace {

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;
using Exchange_File::Record;

QString number(double v) { return Staging_Rows::Number_Text(v); }

// An empty text is not written at all, so whatever the target cell already holds stays there.
void setIf(Detail_Target& t, int row, int col, const QString& text)
{
    if (!text.isEmpty())
        t.Set_Text(row, col, text);
}

// The first detail row for a block of n lines, or 0 (with the message) when
// the grid has no room for them.
int startRow(Detail_Target& t, int n, Result& r, const QString& noRoom = {})
{
    // 0 is the sign of refusal, so callers stop on it and no target may give 0 as a free row. With
    // first free row 8 and last line row 10, three lines end at 8 + 3 - 1 = 10 and fit; four would
    // end at 11 and are refused. A block of no lines passes and still records the first row.
    const int row = t.First_Free_Row();
    if (n > 0 && row + n - 1 > t.Last_Line_Row()) {
        r.messages << (noRoom.isEmpty() ? No_Room_Message() : noRoom);
        return 0;
    }
    r.first_row = row;
    return row;
}

std::pair<int, int> clampBlock(const std::vector<Record>& records, int first, int last)
{
    // The swap must come before the limits are applied. With five records, 7 to -2 becomes -2 to 7
    // and then 0 to 4. A block wholly outside comes back with first above last, as 7 to 9 becomes
    // 7 to 4, and an empty list gives 0 to -1; callers must test for that.
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, int(records.size()) - 1);
    return {first, last};
}

// Moves the block as one detail line per record: the texts of record i
// (standard-line columns) and then what fill writes into the row given.
// Nothing moves when the grid has no room for the block, nor, with the
// lines told, when a text is longer than its field.
Result Move_Each(const std::vector<Record>& records, int first, int last, Detail_Target& t, const Row_Texts& texts,
                 const std::function<void(int i, int row)>& fill = {});

// The writes of a move, kept until the move has been worked out whole.
class Planned_Target final : public Detail_Target {
public:
    explicit Planned_Target(Detail_Target& t) : t_(t) {}
    bool Timber_Layout() const override { return t_.Timber_Layout(); }
    // Answers from the real target, where the queued writes have not arrived yet. A move therefore
    // asks once and counts its rows on from there.
    int First_Free_Row() override { return t_.First_Free_Row(); }
    int Last_Line_Row() const override { return t_.Last_Line_Row(); }
    void Set_Text(int row, int col, const QString& text) override { writes_.push_back({Kind::Text, row, col, text}); }
    void Set_Check(int row, int col) override { writes_.push_back({Kind::Check, row, col, {}}); }
    void Calculate(int row, int col) override { writes_.push_back({Kind::Calculate, row, col, {}}); }
    // Not queued: the move needs the answer while it is still deciding, and the real target knows
    // how its own lines calculate.
    bool Try_Line(const Line_Fill& fill) override { return t_.Try_Line(fill); }
    void Commit()
    {
        // Replayed in the order queued, since a calculation works on the texts written to its row
        // before it.
        for (const Write& w : writes_) {
            switch (w.kind) {
            case Kind::Text: t_.Set_Text(w.row, w.col, w.text); break;
            case Kind::Check: t_.Set_Check(w.row, w.col); break;
            case Kind::Calculate: t_.Calculate(w.row, w.col); break;
            }
        }
    }

private:
    enum class Kind : unsigned char { Text, Check, Calculate };
    struct Write {
        Kind kind;
        int row, col;
        QString text;
    };
    // Held by reference, so the target must outlive the plan.
    Detail_Target& t_;
    // In small pieces that never move: a block of thousands of lines is
    // planned without copying its writes as they grow.
    std::deque<Write> writes_;
};

// A line whose writes go nowhere.
class No_Line final : public Detail_Target {
public:
    // Only the layout is copied, so nothing done to the scratch line can reach the target.
    // Calculate is left at its empty default.
    explicit No_Line(const Detail_Target& t) : timber_(t.Timber_Layout()) {}
    bool Timber_Layout() const override { return timber_; }
    int First_Free_Row() override { return 1; }
    int Last_Line_Row() const override { return 1; }
    void Set_Text(int, int, const QString&) override {}
    void Set_Check(int, int) override {}

private:
    bool timber_;
};

} // namespace

bool Detail_Target::Try_Line(const Line_Fill& fill)
{
    // Row 1 is the one row the scratch target has. With nothing calculated the answer is true
    // unless fill throws, and that exception goes on to the caller.
    No_Line scratch(*this);
    fill(scratch, 1);
    return true;
}

Result Move_Whole(Detail_Target& t, const std::function<Result(Detail_Target&)>& move)
{
    Planned_Target plan(t);
    Result r;
    try {
        r = move(plan);
    } catch (const ob::rt::RuntimeError& e) {
        // A fresh result, so that no record counts as taken after a failure. The plan is dropped
        // with its writes. Exceptions of other types pass through, also without a write.
        Result refused;
        refused.messages << QStringLiteral("移動できませんでした。\n") + e.description();
        return refused;
    }
    // A move that refuses through its result comes here too; having returned before its first
    // write, it has nothing queued.
    plan.Commit();
    return r;
}

Result Move_Block(int first, int last, Detail_Target& t, const std::function<void(int i, int row)>& fill,
                  const std::function<bool(int i)>& stays, const QString& noRoom)
{
    Result r;
    if (first > last)
        std::swap(first, last);
    // The staying rows are sorted out first so that only the moving ones count for the room. With
    // rows 4 to 7, row 6 staying and 10 the first free row, rows 4, 5 and 7 go to 10, 11 and 12
    // without a gap.
    std::vector<int> moving;
    for (int i = first; i <= last; ++i)
        if (!stays || !stays(i))
            moving.push_back(i);
    int row = startRow(t, int(moving.size()), r, noRoom);
    if (row == 0)
        return r;
    for (int i : moving) {
        fill(i, row++);
        r.taken.push_back(i);
    }
    r.rows = int(moving.size());
    return r;
}

QString No_Room_Message()
{
    return QStringLiteral("明細の空き行が足りないため、移動できません。");
}

namespace {

QString tooLong(int line, const QString& field, int length)
{
    // The lines are the file's: the long texts are sought on the CSV sheets.
    return QStringLiteral("ファイルの %1 行目：%2 は %3 文字までです。").arg(line).arg(field).arg(length);
}

// A block refused whole for its long texts: nothing moves, one message.
std::optional<Result> refusedForLongTexts(const Long_Texts& long_texts)
{
    // No long text gives no result, which tells the caller to go on with the move.
    if (long_texts.rows.empty())
        return std::nullopt;
    Result r;
    r.messages << QStringLiteral("移動できませんでした。\n") + long_texts.lines.join(u'\n');
    return r;
}

Result Move_Each(const std::vector<Record>& records, int first, int last, Detail_Target& t, const Row_Texts& texts,
                 const std::function<void(int i, int row)>& fill)
{
    std::tie(first, last) = clampBlock(records, first, last);
    // Must be caught here: Move_Block takes its ends in either order and would turn an empty range
    // back into a real one.
    if (first > last)
        return {};
    if (std::optional<Result> r = refusedForLongTexts(Find_Long_Texts(first, last, texts, Detail_Fields(false), 1)))
        return *r;
    return Move_Block(first, last, t, [&](int i, int row) {
        // The texts are composed a second time here, so the function must give the same answer as
        // it gave for the length check. The extra fill runs after them and may build on the cells
        // written.
        for (const auto& [col, text] : texts(i))
            setIf(t, row, col, text);
        if (fill)
            fill(i, row);
    });
}

} // namespace

Text_Fields Table_Fields(const GridWindow::Column_Table& table, std::function<int(int col)> length)
{
    // The table is captured by reference and must outlive the returned function; the length
    // function is moved into it. A column the table does not know gets an empty caption.
    return [&table, length = std::move(length)](int col) {
        const GridWindow::Column* column = table.At(col);
        return Text_Field{length(col), column ? column->caption : QString()};
    };
}

Text_Fields Detail_Fields(bool timber)
{
    return Table_Fields(timber ? Main002Columns::Zaiseki_Table() : Main002Columns::Sekisan_Table(),
                        [timber](int col) { return Main002Columns::Text_Length(timber, col); });
}

// The binary search relies on rows being ascending, which Find_Long_Texts ensures by walking the
// block upwards.
bool Long_Texts::Stays(int i) const { return std::binary_search(rows.begin(), rows.end(), i); }

Long_Texts Find_Long_Texts(int first, int last, const Row_Texts& texts, const Text_Fields& fields, int lineOffset)
{
    return Find_Long_Texts(first, last, texts, fields, [lineOffset](int i) { return i + lineOffset; });
}

Long_Texts Find_Long_Texts(int first, int last, const Row_Texts& texts, const Text_Fields& fields,
                           const std::function<int(int i)>& lineOf)
{
    Long_Texts out;
    // Each target column's field looked up once for the block.
    std::vector<std::optional<Text_Field>> known;
    const auto field = [&](int col) -> Text_Field {
        // A negative column cannot index the cache and is looked up directly each time.
        if (col < 0)
            return fields(col);
        if (size_t(col) >= known.size())
            known.resize(size_t(col) + 1);
        // The reference is taken after the resize, which may move the elements.
        std::optional<Text_Field>& f = known[size_t(col)];
        if (!f)
            f = fields(col);
        return *f;
    };
    for (int i = std::min(first, last); i <= std::max(first, last); ++i) {
        for (const auto& [col, text] : texts(i)) {
            const Text_Field f = field(col);
            // A length of 0 or less sets no limit, and a text exactly as long as the field passes.
            // The size counts UTF-16 units, so a character outside the basic plane counts as two.
            if (f.length <= 0 || text.size() <= f.length)
                continue;
            out.lines << tooLong(lineOf(i), f.caption, f.length);
            out.messages << Long_Text_Message(lineOf(i), f.caption, f.length);
            out.rows.push_back(i);
            break;
        }
    }
    return out;
}

Result With_Long_Texts(const Long_Texts& long_texts, Result r)
{
    // Nothing taken, nothing refused and yet a message means the block was refused whole. A result
    // without messages, as when every row stayed, still gets the long-text messages.
    if (r.taken.empty() && r.refused.empty() && !r.messages.isEmpty())
        return r;
    r.messages = long_texts.messages + r.messages;
    return r;
}

QString Long_Text_Message(int line, const QString& field, int length)
{
    return tooLong(line, field, length) + QStringLiteral("この行は移動しません。");
}

Result Structure_As_Details(const std::vector<Record>& records, int first, int last, Detail_Target& t)
{
    const auto texts = [&](int i) -> std::vector<std::pair<int, QString>> {
        const auto s = Exchange_File::As_Structure(records[i]);
        return {{S::Col_Meishou, s.name}, {S::Col_Kikaku, Staging_Rows::Detail_Spec(s.grade, s.spec)},
                {S::Col_Tanni, s.unit}};
    };
    return Move_Each(records, first, last, t, texts, [&](int i, int row) {
        // A quantity of 0 leaves the cell unwritten instead of showing a zero.
        if (const double q = Exchange_File::As_Structure(records[i]).quantity; q != 0)
            t.Set_Text(row, S::Col_Suuryou, number(q));
    });
}

Result Structure_As_Timber(const std::vector<Record>& records, int first, int last, Detail_Target& t)
{
    Result r;
    std::tie(first, last) = clampBlock(records, first, last);
    if (first > last)
        return r;
    std::vector<int> timber;
    for (int i = first; i <= last; ++i) {
        // The grade decides what counts as timber. Of records 2 to 4 with 3 lacking a grade, 2 and
        // 4 move into adjoining rows and 3 stays with its message.
        if (Exchange_File::As_Structure(records[i]).grade.isEmpty())
            r.messages << QStringLiteral("木材以外は移動出来ません。");
        else
            timber.push_back(i);
    }
    if (timber.empty())
        return r;
    const Long_Texts long_texts = Find_Long_Texts(first, last, [&](int i) -> std::vector<std::pair<int, QString>> {
        const auto s = Exchange_File::As_Structure(records[i]);
        // A record that stays has no texts to check, so its long name cannot refuse the others.
        if (s.grade.isEmpty())
            return {};
        return {{Z::Col_Zaishu, s.name}, {Z::Col_Toukyu, s.grade}};
    }, Detail_Fields(true), 1);
    // This refusal replaces the result so far, so the messages for records without a grade are not
    // shown with it.
    if (std::optional<Result> refused = refusedForLongTexts(long_texts))
        return *refused;
    int row = startRow(t, int(timber.size()), r);
    if (row == 0)
        return r;
    for (int i : timber) {
        const auto s = Exchange_File::As_Structure(records[i]);
        setIf(t, row, Z::Col_Zaishu, s.name);
        t.Set_Text(row, Z::Col_Toukyu, s.grade);
        // With neither spec nor quantity there is nothing to work out, and the line gets only its
        // name and grade.
        if (!ob::rt::Trim(s.spec).isEmpty() || s.quantity != 0) {
            const Staging_Rows::Timber_Line line = Staging_Rows::Timber_From_Spec(s.spec, s.quantity);
            // The measures come from the spec, so a blank one leaves their cells alone even when
            // there is a quantity. Figures that are not above zero are left out as well.
            if (!ob::rt::Trim(s.spec).isEmpty()) {
                if (line.log)
                    t.Set_Check(row, Z::Col_Maruta);
                if (line.thickness > 0)
                    t.Set_Text(row, Z::Col_Atsu, number(line.thickness));
                if (line.width > 0)
                    t.Set_Text(row, Z::Col_Haba, number(line.width));
                if (line.length > 0)
                    t.Set_Text(row, Z::Col_Naga, number(line.length));
                if (line.volume > 0)
                    t.Set_Text(row, Z::Col_Zaiseki, number(line.volume));
            }
            if (s.quantity != 0)
                t.Set_Text(row, Z::Col_Suuryou, number(s.quantity));
            if (line.volume > 0)
                t.Set_Text(row, Z::Col_Zaiseki_Goukei, number(line.total));
        }
        r.taken.push_back(i);
        ++row;
    }
    r.rows = int(timber.size());
    return r;
}

Result Fittings(const std::vector<Record>& records, int first, int last, const QString& nameTemplate,
                const QString& specTemplate, Detail_Target& t)
{
    return Move_Each(records, first, last, t, [&](int i) {
        const auto f = Exchange_File::As_Fitting(records[i]);
        // Gives the text for item number k of a template. Zero numbers and unknown items become
        // empty text, so no "0" appears in the composed cell.
        const auto cell = [&](int k) -> QString {
            switch (k) {
            case 1: return f.floor != 0 ? QString::number(f.floor) : QString();
            case 2: return f.no != 0 ? QString::number(f.no) : QString();
            case 3: return f.kind;
            case 4: return f.bunrui;
            case 5: return f.name;
            case 6: return Staging_Rows::Fitting_Size_Text(f.width, f.height);
            case 7: return f.uchinori != 0 ? QString::number(f.uchinori) : QString();
            case 8: return f.accessories;
            default: return {};
            }
        };
        std::vector<std::pair<int, QString>> texts;
        // An empty template leaves its column out of the list, so that cell is neither checked nor
        // written.
        if (!nameTemplate.isEmpty())
            texts.emplace_back(S::Col_Meishou, Staging_Rows::Template_Text(nameTemplate, cell));
        if (!specTemplate.isEmpty())
            texts.emplace_back(S::Col_Kikaku, Staging_Rows::Template_Text(specTemplate, cell));
        return texts;
    });
}

Result Room_Areas(const std::vector<Record>& records, int first, int last, Detail_Target& t)
{
    const auto texts = [&](int i) -> std::vector<std::pair<int, QString>> {
        const auto a = Exchange_File::As_Room_Area(records[i]);
        // The name is length-checked as composed from floor and room, not by its parts.
        return {{S::Col_Meishou, Staging_Rows::Room_Line_Name(a.floor, a.name)}, {S::Col_Tanni, a.unit}};
    };
    return Move_Each(records, first, last, t, texts, [&](int i, int row) {
        if (const double area = Exchange_File::As_Room_Area(records[i]).area; area != 0)
            t.Set_Text(row, S::Col_Suuryou, number(area));
    });
}

} // namespace Staging_Moves
