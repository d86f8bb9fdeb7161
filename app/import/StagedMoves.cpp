#include "StagedMoves.h"

#include "StagedColumns.h"
#include "StagingRows.h"
#include "CSVMoves.h"
#include "TimberLines.h"

#include "Main002Columns.h"
#include "MastColumns.h"

#include "Keisan.h"

#include "runtime/errors.h"
#include "runtime/text.h"

#include <algorithm>
#include <functional>

namespace Staged_Moves {

namespace {

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;
namespace MS = MastColumns::Edit_Sekisan;
namespace MZ = MastColumns::Edit_Zaiseki;
namespace W3 = Staged_Columns::Work3;
namespace W4 = Staged_Columns::Work4;
namespace W5 = Staged_Columns::Work5;

// One staged row as the moves read it.
struct Staged {
    const GridWindow::Cells& cells;
    int r;
    int logCol;   // the 丸太 box (-1: the sheet has none)

    QString text(int c) const { return cells.TextMatrix(r, c); }
    double value(int c) const { return CSV_Moves::Value(cells, r, c); }
    // A price exactly as the money it reads as (0 when it reads as none).
    ob::rt::Money money(int c) const { return Number_Input::Read(text(c), Number_Input::Range::Money).money; }
    bool log() const { return logCol >= 0 && cells.CellCheckedAt(r, logCol) == ob::grid::Check::Checked; }
    // Nothing in columns 2 to last and the box clear.
    bool blank(int last) const
    {
        for (int c = 2; c <= last; ++c)
            if (!text(c).isEmpty())
                return false;
        return !log();
    }
};

// One cell of a staged row into a column of the target: a text when it is
// not empty, a figure when its value is not 0 (as its plain number text; a
// price to the ten-thousandth as it stands, never through a double).
enum class Kind { Text, Number, Money };
struct Cell {
    int from, to;
    Kind kind;
};

void write(const Staged& row, int r, Detail_Target& t, std::initializer_list<Cell> cells)
{
    for (const Cell& c : cells) {
        if (c.kind == Kind::Text) {
            if (const QString s = row.text(c.from); !s.isEmpty())
                t.Set_Text(r, c.to, s);
        } else if (c.kind == Kind::Money) {
            if (const ob::rt::Money m = row.money(c.from); !m.isZero())
                t.Set_Text(r, c.to, Staging_Rows::Money_Text(m));
        } else if (const double v = row.value(c.from); v != 0) {
            t.Set_Text(r, c.to, ob::rt::NumText(v));
        }
    }
}

// A figure written last, followed by the target's calculation of its column.
void writeAndCalculate(const Staged& row, int r, Detail_Target& t, int from, int to, Kind kind = Kind::Number)
{
    if (kind == Kind::Money) {
        const ob::rt::Money m = row.money(from);
        if (m.isZero())
            return;
        t.Set_Text(r, to, Staging_Rows::Money_Text(m));
    } else {
        const double v = row.value(from);
        if (v == 0)
            return;
        t.Set_Text(r, to, ob::rt::NumText(v));
    }
    t.Calculate(r, to);
}

struct Path {
    int lastCol;            // the staging grid's last data column
    int logCol;             // its 丸太 box (-1: none)
    int nameCol;            // the staging column a line needs in the target (-1: none)
    const char16_t* name;   // its caption in the message
    QString noRoom;
    std::function<void(const Staged&, int r, Detail_Target&)> fill;
    // The figures the path moves: a row with one refused stays on the sheet.
    std::vector<CSV_Moves::Figure> figures;
    // The sizes whose volume the target computes (Work3 and Work5 into timber lines).
    struct Sizes {
        int atsu, haba, naga;
    };
    std::optional<Sizes> volume;
    // The staged text columns and the target columns they move into, the
    // target's fields, and texts the path composes: a row with one longer
    // than its field stays on the sheet.
    std::vector<std::pair<int, int>> texts;
    Staging_Moves::Text_Fields fields;
    std::function<std::vector<std::pair<int, QString>>(const Staged&)> composed = {};
};

Staging_Moves::Text_Fields masterFields(bool timber)
{
    return Staging_Moves::Table_Fields(MastColumns::Edit_Table(timber),
                                       [timber](int col) { return MastColumns::Text_Length(timber, col); });
}

using Number_Input::Exponent;
using Number_Input::Range;

// The sizes read as the file gives them (an exponent allowed), the prices
// as the staging grid's numeric values.
std::vector<CSV_Moves::Figure> timberFigures(int atsu, int haba, int naga, std::initializer_list<CSV_Moves::Figure> more)
{
    std::vector<CSV_Moves::Figure> f{{atsu, u"厚", Range::Double, Exponent::Read},
                                     {haba, u"幅", Range::Double, Exponent::Read},
                                     {naga, u"長", Range::Double, Exponent::Read}};
    f.insert(f.end(), more);
    return f;
}

const std::vector<CSV_Moves::Figure>& work3Figures()
{
    static const std::vector<CSV_Moves::Figure> f = timberFigures(
        W3::Col_Atsu, W3::Col_Haba, W3::Col_Naga,
        {{W3::Col_Suuryou, u"数量", Range::Double}, {W3::Col_Genka, u"原価", Range::Money},
         {W3::Col_Tanka, u"単価", Range::Money}, {W3::Col_Shiire, u"仕入原価", Range::Money}});
    return f;
}

const std::vector<CSV_Moves::Figure>& work4Figures()
{
    static const std::vector<CSV_Moves::Figure> f{{W4::Col_Shiire, u"仕入原価"}, {W4::Col_Genka1, u"原価1"},
                                                  {W4::Col_Genka2, u"原価2"}, {W4::Col_Genka3, u"原価3"}};
    return f;
}

const std::vector<CSV_Moves::Figure>& work5Figures()
{
    static const std::vector<CSV_Moves::Figure> f = timberFigures(
        W5::Col_Atsu, W5::Col_Haba, W5::Col_Naga,
        {{W5::Col_Shiire, u"仕入原価"}, {W5::Col_Genka1, u"原価1"}, {W5::Col_Genka2, u"原価2"},
         {W5::Col_Genka3, u"原価3"}});
    return f;
}

// False when the staged sizes are too large for the volume to be computed.
bool volumeComputable(const Staged& row, int atsu, int haba, int naga)
{
    double v = 0;
    try {
        Keisan::Get_Zaiseki(row.value(naga), row.value(atsu), row.value(haba), v, row.log() ? 1 : 0);
        return true;
    } catch (const ob::rt::RuntimeError& e) {
        if (e.number() != ob::rt::ErrOverflow)
            throw;
        return false;
    }
}

Result Move_Rows(const GridWindow::Cells& staged, int first, int last, Detail_Target& t, const Path& path)
{
    auto at = [&](int i) { return Staged{staged, i, path.logCol}; };
    // Where the target needs names, a row with something but no name stays.
    auto stays = [&](int i) {
        const Staged row = at(i);
        return path.nameCol >= 0 && row.text(path.nameCol).isEmpty() && !row.blank(path.lastCol);
    };
    // A figure that is no number or too large, or sizes too large for the
    // volume the target computes, keep the row on the sheet.
    auto refusal = [&](int i) -> std::optional<QString> {
        if (std::optional<QString> m = CSV_Moves::Refusal(staged, i, path.figures))
            return m;
        if (path.volume && !volumeComputable(at(i), path.volume->atsu, path.volume->haba, path.volume->naga))
            return Number_Input::Line_Message({Number_Input::Status::Too_Large},
                                              CSV_Moves::File_Line_Words(CSV_Moves::File_Line(staged, i)),
                                              QStringLiteral("厚・幅・長"));
        return std::nullopt;
    };
    const Staging_Moves::Row_Texts staged_texts = CSV_Moves::Staged_Texts(staged, path.texts);
    const Staging_Moves::Long_Texts long_texts = Staging_Moves::Find_Long_Texts(
        first, last,
        [&](int i) -> std::vector<std::pair<int, QString>> {
            if (stays(i))
                return {};   // told as nameless
            std::vector<std::pair<int, QString>> texts = staged_texts(i);
            try {
                if (path.composed)
                    for (auto& text : path.composed(at(i)))
                        texts.push_back(std::move(text));
            } catch (const ob::rt::RuntimeError& e) {
                if (e.number() != ob::rt::ErrOverflow)
                    throw;   // a text that cannot be composed: the row's move is refused below
            }
            return texts;
        },
        path.fields, [&](int i) { return CSV_Moves::File_Line(staged, i); });
    Result r = CSV_Moves::Move_Checked(
        first, last, t, refusal, [&](int i) { return CSV_Moves::File_Line(staged, i); },
        [&](int i, int target, Detail_Target& into) {
            const Staged row = at(i);
            if (path.nameCol < 0 || !row.blank(path.lastCol))
                path.fill(row, target, into);
        },
        [&](int i) { return stays(i) || long_texts.Stays(i); }, path.noRoom);
    if (r.taken.empty() && r.refused.empty() && !r.messages.isEmpty())
        return r;   // refused whole
    r = Staging_Moves::With_Long_Texts(long_texts, std::move(r));
    int nameless = 0;
    for (int i = std::min(first, last); i <= std::max(first, last); ++i)
        nameless += stays(i) ? 1 : 0;
    if (nameless > 0)
        r.messages << Nameless_Message(QString::fromUtf16(path.name), nameless);
    return r;
}

QString specText(const Staged& row, int grade, int thickness, int width, int length)
{
    return Timber_Lines::Spec_Text(row.text(grade), row.log(), row.value(thickness), row.value(width),
                                   row.value(length));
}

} // namespace

QString No_Master_Room_Message()
{
    return QStringLiteral("マスターの空き行が足りないため、移動できません。");
}

QString Nameless_Message(const QString& name, int count)
{
    return QStringLiteral("%1の無い行（%2 行）は移動しませんでした。").arg(name).arg(count);
}

Result Timber_Into_Timber_Details(const GridWindow::Cells& staged, int first, int last, Detail_Target& t)
{
    return Move_Rows(staged, first, last, t, {W3::Col_Bikou, W3::Col_Maruta, W3::Col_Zaishu, u"材種", {},
                                              [](const Staged& row, int r, Detail_Target& t) {
        write(row, r, t, {{W3::Col_Zaishu, Z::Col_Zaishu, Kind::Text}, {W3::Col_Toukyu, Z::Col_Toukyu, Kind::Text}});
        if (row.log())
            t.Set_Check(r, Z::Col_Maruta);
        write(row, r, t,
              {{W3::Col_Atsu, Z::Col_Atsu, Kind::Number}, {W3::Col_Haba, Z::Col_Haba, Kind::Number},
               {W3::Col_Suuryou, Z::Col_Suuryou, Kind::Number}, {W3::Col_Genka, Z::Col_Genka, Kind::Money},
               {W3::Col_Tanka, Z::Col_Tanka, Kind::Money}, {W3::Col_Tanka, Z::Col_Uri_Tanka, Kind::Money},
               {W3::Col_Shiire, Z::Col_Shiire_Genka, Kind::Money}, {W3::Col_Bikou, Z::Col_Bikou, Kind::Text}});
        writeAndCalculate(row, r, t, W3::Col_Naga, Z::Col_Naga);
        // The calculation of the length puts the unit price again from the
        // cost; the price of the file stays, as if typed, and the amounts
        // follow from it.
        writeAndCalculate(row, r, t, W3::Col_Tanka, Z::Col_Tanka, Kind::Money);
        writeAndCalculate(row, r, t, W3::Col_Tanka, Z::Col_Uri_Tanka, Kind::Money);
    }, work3Figures(), Path::Sizes{W3::Col_Atsu, W3::Col_Haba, W3::Col_Naga},
       {{W3::Col_Zaishu, Z::Col_Zaishu}, {W3::Col_Toukyu, Z::Col_Toukyu}, {W3::Col_Bikou, Z::Col_Bikou}},
       Staging_Moves::Detail_Fields(true)});
}

Result Timber_Into_Details(const GridWindow::Cells& staged, int first, int last, Detail_Target& t)
{
    return Move_Rows(staged, first, last, t, {W3::Col_Bikou, W3::Col_Maruta, -1, u"材種", {},
                                              [](const Staged& row, int r, Detail_Target& t) {
        write(row, r, t, {{W3::Col_Zaishu, S::Col_Meishou, Kind::Text}});
        t.Set_Text(r, S::Col_Kikaku, specText(row, W3::Col_Toukyu, W3::Col_Atsu, W3::Col_Haba, W3::Col_Naga));
        t.Set_Text(r, S::Col_Tanni, QStringLiteral("本"));
        write(row, r, t, {{W3::Col_Suuryou, S::Col_Suuryou, Kind::Number}, {W3::Col_Bikou, S::Col_Bikou, Kind::Text}});
    }, timberFigures(W3::Col_Atsu, W3::Col_Haba, W3::Col_Naga, {{W3::Col_Suuryou, u"数量", Range::Double}}), std::nullopt,
       {{W3::Col_Zaishu, S::Col_Meishou}, {W3::Col_Bikou, S::Col_Bikou}}, Staging_Moves::Detail_Fields(false),
       [](const Staged& row) -> std::vector<std::pair<int, QString>> {
           return {{S::Col_Kikaku, specText(row, W3::Col_Toukyu, W3::Col_Atsu, W3::Col_Haba, W3::Col_Naga)}};
       }});
}

Result Lines_Into_Master(const GridWindow::Cells& staged, int first, int last, Detail_Target& t)
{
    return Move_Rows(staged, first, last, t, {W4::Col_Bikou, -1, W4::Col_Meishou, u"名称", No_Master_Room_Message(),
                                              [](const Staged& row, int r, Detail_Target& t) {
        write(row, r, t,
              {{W4::Col_Meishou, MS::Col_Meishou, Kind::Text}, {W4::Col_Kikaku, MS::Col_Kikaku, Kind::Text},
               {W4::Col_Tanni, MS::Col_Tanni, Kind::Text}, {W4::Col_Shiire, MS::Col_Shiire, Kind::Money},
               {W4::Col_Genka1, MS::Col_Genka1, Kind::Money}, {W4::Col_Genka2, MS::Col_Genka2, Kind::Money},
               {W4::Col_Genka3, MS::Col_Genka3, Kind::Money}, {W4::Col_Bikou, MS::Col_Bikou, Kind::Text}});
    }, work4Figures(), std::nullopt,
       {{W4::Col_Meishou, MS::Col_Meishou}, {W4::Col_Kikaku, MS::Col_Kikaku}, {W4::Col_Tanni, MS::Col_Tanni},
        {W4::Col_Bikou, MS::Col_Bikou}},
       masterFields(false)});
}

Result Lines_Into_Timber_Master(const GridWindow::Cells& staged, int first, int last, Detail_Target& t)
{
    return Move_Rows(staged, first, last, t, {W4::Col_Bikou, -1, W4::Col_Meishou, u"名称", No_Master_Room_Message(),
                                              [](const Staged& row, int r, Detail_Target& t) {
        write(row, r, t,
              {{W4::Col_Meishou, MZ::Col_Zaishu, Kind::Text}, {W4::Col_Shiire, MZ::Col_Shiire, Kind::Money},
               {W4::Col_Genka1, MZ::Col_Genka1, Kind::Money}, {W4::Col_Genka2, MZ::Col_Genka2, Kind::Money},
               {W4::Col_Genka3, MZ::Col_Genka3, Kind::Money}, {W4::Col_Bikou, MZ::Col_Bikou, Kind::Text}});
    }, work4Figures(), std::nullopt, {{W4::Col_Meishou, MZ::Col_Zaishu}, {W4::Col_Bikou, MZ::Col_Bikou}},
       masterFields(true)});
}

Result Timber_Into_Timber_Master(const GridWindow::Cells& staged, int first, int last, Detail_Target& t)
{
    return Move_Rows(staged, first, last, t, {W5::Col_Bikou, W5::Col_Maruta, W5::Col_Zaishu, u"材種",
                                              No_Master_Room_Message(), [](const Staged& row, int r, Detail_Target& t) {
        write(row, r, t, {{W5::Col_Zaishu, MZ::Col_Zaishu, Kind::Text}, {W5::Col_Toukyu, MZ::Col_Toukyu, Kind::Text}});
        if (row.log())
            t.Set_Check(r, MZ::Col_Maruta);
        write(row, r, t,
              {{W5::Col_Atsu, MZ::Col_Atsu, Kind::Number}, {W5::Col_Haba, MZ::Col_Haba, Kind::Number},
               {W5::Col_Shiire, MZ::Col_Shiire, Kind::Money}, {W5::Col_Genka1, MZ::Col_Genka1, Kind::Money},
               {W5::Col_Genka2, MZ::Col_Genka2, Kind::Money}, {W5::Col_Genka3, MZ::Col_Genka3, Kind::Money},
               {W5::Col_Bikou, MZ::Col_Bikou, Kind::Text}});
        writeAndCalculate(row, r, t, W5::Col_Naga, MZ::Col_Naga);
    }, work5Figures(), Path::Sizes{W5::Col_Atsu, W5::Col_Haba, W5::Col_Naga},
       {{W5::Col_Zaishu, MZ::Col_Zaishu}, {W5::Col_Toukyu, MZ::Col_Toukyu}, {W5::Col_Bikou, MZ::Col_Bikou}},
       masterFields(true)});
}

Result Timber_Into_Master(const GridWindow::Cells& staged, int first, int last, Detail_Target& t)
{
    return Move_Rows(staged, first, last, t, {W5::Col_Bikou, W5::Col_Maruta, W5::Col_Zaishu, u"材種",
                                              No_Master_Room_Message(), [](const Staged& row, int r, Detail_Target& t) {
        write(row, r, t, {{W5::Col_Zaishu, MS::Col_Meishou, Kind::Text}});
        t.Set_Text(r, MS::Col_Kikaku, specText(row, W5::Col_Toukyu, W5::Col_Atsu, W5::Col_Haba, W5::Col_Naga));
        t.Set_Text(r, MS::Col_Tanni, QStringLiteral("ｍ3"));
        write(row, r, t,
              {{W5::Col_Shiire, MS::Col_Shiire, Kind::Money}, {W5::Col_Genka1, MS::Col_Genka1, Kind::Money},
               {W5::Col_Genka2, MS::Col_Genka2, Kind::Money}, {W5::Col_Genka3, MS::Col_Genka3, Kind::Money},
               {W5::Col_Bikou, MS::Col_Bikou, Kind::Text}});
    }, work5Figures(), std::nullopt, {{W5::Col_Zaishu, MS::Col_Meishou}, {W5::Col_Bikou, MS::Col_Bikou}},
       masterFields(false), [](const Staged& row) -> std::vector<std::pair<int, QString>> {
           return {{MS::Col_Kikaku, specText(row, W5::Col_Toukyu, W5::Col_Atsu, W5::Col_Haba, W5::Col_Naga)}};
       }});
}

} // namespace Staged_Moves
