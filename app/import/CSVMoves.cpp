#include "CSVMoves.h"

#include "StagingRows.h"

#include "Main002Columns.h"

#include "runtime/errors.h"

#include <QStringList>

#include <algorithm>

namespace CSV_Moves {

namespace {

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;
namespace W = Standard;

void textIf(const QString& text, Staging_Moves::Detail_Target& t, int row, int to)
{
    if (!text.isEmpty())
        t.Set_Text(row, to, text);
}

void textIf(const GridWindow::Cells& staged, int i, int from, Staging_Moves::Detail_Target& t, int row, int to)
{
    textIf(staged.TextMatrix(i, from), t, row, to);
}

// A figure as it moves: its value and the text written for it.
struct Moved_Figure {
    double value = 0;
    QString text;
};

// Writes the figure when its value is not 0; true then.
bool valueIf(const Moved_Figure& f, Staging_Moves::Detail_Target& t, int row, int to)
{
    if (f.value == 0)
        return false;
    t.Set_Text(row, to, f.text);
    return true;
}

// A whole number written as Number_Text writes it: an optional minus and
// 1 to 15 digits, the first not 0.
bool ownNumberText(const QString& text)
{
    const qsizetype n = text.size();
    const qsizetype from = n > 0 && text[0] == u'-' ? 1 : 0;
    if (n - from < 1 || n - from > 15 || text[from] == u'0')
        return false;
    for (qsizetype k = from; k < n; ++k)
        if (text[k] < u'0' || text[k] > u'9')
            return false;
    return true;
}

// The staged text columns and the detail columns they move into.
const std::vector<std::pair<int, int>> Standard_Texts{
    {W::Col_Meishou, S::Col_Meishou}, {W::Col_Kikaku, S::Col_Kikaku}, {W::Col_Tanni, S::Col_Tanni},
    {W::Col_Bikou, S::Col_Bikou}};
const std::vector<std::pair<int, int>> Timber_Texts{{W::Col_Meishou, Z::Col_Zaishu}, {W::Col_Bikou, Z::Col_Bikou}};

} // namespace

Staging_Moves::Row_Texts Staged_Texts(const GridWindow::Cells& staged, std::vector<std::pair<int, int>> moves)
{
    return [&staged, moves = std::move(moves)](int i) {
        std::vector<std::pair<int, QString>> out;
        for (const auto& [from, to] : moves)
            out.emplace_back(to, staged.TextMatrix(i, from));
        return out;
    };
}

int File_Line(const GridWindow::Cells& staged, int row)
{
    bool ok = false;
    const int line = staged.TextMatrix(row, File_Line_Col).toInt(&ok);
    return ok && line > 0 ? line : row;
}

QString File_Line_Words(int line) { return QStringLiteral("ファイルの %1 行目").arg(line); }

double Value(const GridWindow::Cells& staged, int row, int col)
{
    return Number_Input::Double_Of(staged.TextMatrix(row, col), Number_Input::Exponent::Read).value_or(0);
}

std::optional<QString> Refusal(const GridWindow::Cells& staged, int row, const std::vector<Figure>& figures)
{
    for (const Figure& f : figures) {
        const Number_Input::Reading r = Number_Input::Read(staged.TextMatrix(row, f.col), f.range, f.exponent);
        if (!r.ok())
            return Number_Input::Line_Message(r, File_Line_Words(File_Line(staged, row)), QString::fromUtf16(f.caption));
    }
    return std::nullopt;
}

std::optional<QString> Refusal_Of(const Number_Input::Reading* readings, int line, const std::vector<Figure>& figures)
{
    for (size_t k = 0; k < figures.size(); ++k)
        if (!readings[k].ok())
            return Number_Input::Line_Message(readings[k], File_Line_Words(line), QString::fromUtf16(figures[k].caption));
    return std::nullopt;
}

double Value_Of(const Number_Input::Reading& r, const Figure& f)
{
    // A double field's reading holds Value's own; a money reading rounds to
    // four decimals, so its plain text (which reads as itself) is read again.
    if (f.range == Number_Input::Range::Double || r.text.isEmpty())
        return r.value;
    return Number_Input::Double_Of(r.text, Number_Input::Exponent::Read).value_or(0);
}

const std::vector<Figure>& Standard_Figures()
{
    using Number_Input::Range;
    static const std::vector<Figure> figures{{W::Col_Suuryou, u"数量", Range::Double},
                                             {W::Col_Genka, u"原価", Range::Money},
                                             {W::Col_Tanka, u"単価", Range::Money},
                                             {W::Col_Shiire_Genka, u"仕入原価", Range::Money}};
    return figures;
}

QString Calculation_Message(int line)
{
    return File_Line_Words(line) + QStringLiteral("は金額が大きすぎるため計算できません。");
}

Staging_Moves::Result Move_Checked(int first, int last, Staging_Moves::Detail_Target& t,
                                   const std::function<std::optional<QString>(int i)>& refusal,
                                   const std::function<int(int i)>& lineOf, const Row_Fill& fill,
                                   const std::function<bool(int i)>& stays, const QString& noRoom)
{
    if (first > last)
        std::swap(first, last);
    // A line that overflows in the target's calculation, or whose writes
    // cannot be worked out, stays on its own.
    const auto calculates = [&](int i) {
        try {
            return t.Try_Line([&](Staging_Moves::Detail_Target& scratch, int row) { fill(i, row, scratch); });
        } catch (const ob::rt::RuntimeError& e) {
            if (e.number() != ob::rt::ErrOverflow)
                throw;
            return false;
        }
    };
    std::vector<int> refused;
    QStringList told;
    for (int i = first; i <= last; ++i) {
        if (std::optional<QString> m = refusal(i)) {
            refused.push_back(i);
            told << *m;
        } else if (!(stays && stays(i)) && !calculates(i)) {
            refused.push_back(i);
            told << Calculation_Message(lineOf(i));
        }
    }
    auto leave = [&](int i) {
        return std::binary_search(refused.begin(), refused.end(), i) || (stays && stays(i));
    };
    Staging_Moves::Result r = Staging_Moves::Move_Block(
        first, last, t, [&](int i, int row) { fill(i, row, t); }, leave, noRoom);
    if (r.taken.empty() && refused.empty() && !r.messages.isEmpty())
        return r;   // refused whole for want of room
    r.refused = refused;
    if (!told.isEmpty())
        r.messages << QStringLiteral("次の行は移動しませんでした。\n") + told.join(u'\n');
    return r;
}

namespace {

// Rows first to last of the staged cells as the standard-line move reads
// them: each cell once, its texts kept as the staged cells hold them and
// its figures read.
class Standard_Block {
public:
    enum Text : int { Meishou, Kikaku, Tanni, Bikou, Texts };
    enum Figure_At : int { Suuryou, Genka, Tanka, Shiire_Genka, Figures };

    Standard_Block(const GridWindow::Cells& staged, int first, int last) : first_(std::min(first, last))
    {
        const int n = std::max(first, last) - first_ + 1;
        rows_.resize(size_t(n));
        const std::vector<Figure>& figures = Standard_Figures();
        for (int k = 0; k < n; ++k) {
            Row& row = rows_[size_t(k)];
            const int i = first_ + k;
            row.line = File_Line(staged, i);
            for (int t = 0; t < Texts; ++t)
                row.texts[t] = staged.TextMatrix(i, Standard_Texts[size_t(t)].first);
            for (int f = 0; f < Figures; ++f)
                row.figures[f] = Number_Input::Read(staged.TextMatrix(i, figures[size_t(f)].col),
                                                    figures[size_t(f)].range, figures[size_t(f)].exponent);
        }
    }
    const QString& text(int i, Text t) const { return at(i).texts[t]; }
    std::optional<QString> refusal(int i) const { return Refusal_Of(at(i).figures, at(i).line, Standard_Figures()); }
    int line(int i) const { return at(i).line; }
    // A figure of a row that is not refused as it moves: its value as Value
    // reads its cell, written as Number_Text writes it; a staged text that
    // is that text already is written itself.
    Moved_Figure figure(int i, Figure_At f) const
    {
        const Number_Input::Reading& r = at(i).figures[f];
        if (ownNumberText(r.text))
            return {r.value, r.text};
        // A price moves exactly, as the money it reads as.
        if (Standard_Figures()[size_t(f)].range == Number_Input::Range::Money)
            return {r.money.toDouble(), r.money.isZero() ? QString() : Staging_Rows::Money_Text(r.money)};
        const double v = Value_Of(r, Standard_Figures()[size_t(f)]);
        return {v, v != 0 ? Staging_Rows::Number_Text(v) : QString()};
    }
    // The texts of row i as Staged_Texts gives them.
    std::vector<std::pair<int, QString>> texts(int i) const
    {
        std::vector<std::pair<int, QString>> out;
        out.reserve(Texts);
        for (int t = 0; t < Texts; ++t)
            out.emplace_back(Standard_Texts[size_t(t)].second, at(i).texts[t]);
        return out;
    }

private:
    struct Row {
        int line = 0;   // of the file
        QString texts[Texts];
        Number_Input::Reading figures[Figures];
    };
    const Row& at(int i) const { return rows_[size_t(i - first_)]; }

    int first_;
    std::vector<Row> rows_;
};

} // namespace

Staging_Moves::Result Standard_Lines(const GridWindow::Cells& staged, int first, int last,
                                     Staging_Moves::Detail_Target& t)
{
    using B = Standard_Block;
    const Standard_Block block(staged, first, last);
    const Staging_Moves::Long_Texts long_texts = Staging_Moves::Find_Long_Texts(
        first, last, [&](int i) { return block.texts(i); }, Staging_Moves::Detail_Fields(false),
        [&](int i) { return block.line(i); });
    const auto refusal = [&](int i) { return block.refusal(i); };
    const auto lineOf = [&](int i) { return block.line(i); };
    return Staging_Moves::With_Long_Texts(long_texts, Move_Checked(first, last, t, refusal, lineOf,
                                                                   [&](int i, int row, Staging_Moves::Detail_Target& t) {
        textIf(block.text(i, B::Meishou), t, row, S::Col_Meishou);
        textIf(block.text(i, B::Kikaku), t, row, S::Col_Kikaku);
        textIf(block.text(i, B::Tanni), t, row, S::Col_Tanni);
        valueIf(block.figure(i, B::Genka), t, row, S::Col_Genka);
        const Moved_Figure price = block.figure(i, B::Tanka);
        if (valueIf(price, t, row, S::Col_Tanka))
            t.Set_Text(row, S::Col_Uri_Tanka, price.text);
        valueIf(block.figure(i, B::Shiire_Genka), t, row, S::Col_Shiire_Genka);
        textIf(block.text(i, B::Bikou), t, row, S::Col_Bikou);
        if (!valueIf(block.figure(i, B::Suuryou), t, row, S::Col_Suuryou))
            return;
        if (price.value == 0) {
            t.Calculate(row, S::Col_Suuryou);
            return;
        }
        // The unit price as typed: the rate and the cost amount from it, then
        // the amount, profit and purchase figures from the selling price.
        t.Calculate(row, S::Col_Tanka);
        t.Calculate(row, S::Col_Uri_Tanka);
        t.Calculate(row, S::Col_Shiire_Genka);
    }, [&](int i) { return long_texts.Stays(i); }));
}

Staging_Moves::Result Standard_As_Timber(const GridWindow::Cells& staged, int first, int last,
                                         Staging_Moves::Detail_Target& t)
{
    const Staging_Moves::Long_Texts long_texts =
        Staging_Moves::Find_Long_Texts(first, last, Staged_Texts(staged, Timber_Texts), Staging_Moves::Detail_Fields(true),
                                       [&](int i) { return File_Line(staged, i); });
    return Staging_Moves::With_Long_Texts(long_texts, Staging_Moves::Move_Block(first, last, t, [&](int i, int row) {
        textIf(staged, i, W::Col_Meishou, t, row, Z::Col_Zaishu);
        textIf(staged, i, W::Col_Bikou, t, row, Z::Col_Bikou);
    }, [&](int i) { return long_texts.Stays(i); }));
}

} // namespace CSV_Moves
