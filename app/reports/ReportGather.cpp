/*
 * Turns table rows into the texts of one page buffer at a time. A gather rule writes the header,
 * then places rows through the shared line writer, moving Row_No forward in the run state; the
 * next call resumes from there, so the same state must be passed for every page of a run. The
 * detail rule is finished when the rows run out, the breakdown rule only when it has set End_flg
 * to "end", which may take one page more than its rows need.
 */
#include "ReportGather.h"

#include "Modu1.h"
#include "SheetTable.h"
#include "runtime/text.h"

#include <cmath>

namespace Reports {

using ob::rt::Money;
using ob::rt::Trim;

QString Report_Source::Text(int row, int col) const
{
    // A position outside the table reads as blank text.
    if (row < 0 || row >= cells->Rows() || col < 0 || col >= cells->Cols())
        return QString();
    return cells->TextMatrix(row, col);
}

double Report_Source::Value(int row, int col) const
{
    return SheetTable::Cell_Value(*cells, row, col);
}

Money Report_Source::Amount(int row, int col) const
{
    return SheetTable::Cell_Money(*cells, row, col);
}

void Write_Header(Page_Buffer& buffer, const Field_Map& map, const Run_State& state, const Report_Source& source)
{
    // Without a header callback the typed fields come out empty, while title and page number still
    // print.
    const Header_Texts h = source.header ? source.header() : Header_Texts{};
    for (const Header_Field& f : map.header) {
        QString& text = buffer.Field(f.name);
        switch (f.kind) {
        case Header_Kind::Estimate_No: text = Trim(h.estimateNo); break;
        case Header_Kind::Title: text = map.title; break;
        case Header_Kind::Page_No: text = QString::number(state.Page_No); break;
        case Header_Kind::Era_Year: text = Trim(h.eraYear); break;
        case Header_Kind::Month: text = Trim(h.month); break;
        case Header_Kind::Day: text = Trim(h.day); break;
        }
    }
}

Line_Field Figure(const QString& family, int column, uint8_t zeroMask, bool blankOnHeading, Number_Form form)
{
    return {family, Field_Kind::Figure, column, zeroMask, blankOnHeading, form};
}

namespace {

// The zero rule of a figure: the estimate kinds as masks of the two flags
// their codes set, a figure field by its own.
Line_Field Figure_Rule(const Line_Field& f)
{
    // Turns the three estimate kinds into plain figure rules so that one test below serves them
    // all; a figure field passes through with its own mask, heading rule and form.
    switch (f.kind) {
    case Field_Kind::Quantity: return Figure(f.family, f.column, Zero_Quantity, true);
    case Field_Kind::Unit_Price: return Figure(f.family, f.column, Zero_Unit_Price, true);
    case Field_Kind::Amount: return Figure(f.family, f.column, Zero_Quantity | Zero_Unit_Price);
    default: return f;
    }
}

} // namespace

void Write_Line(Page_Buffer& buffer, const Field_Map& map, int line, int row, Run_State& state,
                const Report_Source& source)
{
    const bool heading = source.Value(row, Col_Ko) == 1;   // 子 1: a lower level of lines, not grouped
    for (const Line_Field& f : map.lines) {
        QString& text = buffer.Line(f.family, line);
        switch (f.kind) {
        case Field_Kind::Item_No:
            // The count lives in the run state, so numbering continues across pages; rows of other
            // levels neither show nor use up a number.
            if (source.Value(row, Col_Kaisou) == 1)
                text = QString::number(++state.Koumoku_No);
            break;
        case Field_Kind::Text_Unless_Heading:
            if (heading)
                break;
            [[fallthrough]];
        case Field_Kind::Text: {
            const QString cell = source.Text(row, f.column);
            // Trimming only decides whether the cell is blank; the text is stored with its own
            // spaces, so indentation survives.
            if (!Trim(cell).isEmpty())
                text = cell;
            break;
        }
        case Field_Kind::Quantity:
        case Field_Kind::Unit_Price:
        case Field_Kind::Amount:
        case Field_Kind::Figure: {
            const Line_Field rule = Figure_Rule(f);
            const double v = source.Value(row, f.column);
            // A value other than 0 is always shown. A zero quantity on a row whose 子 is 1 stays
            // blank whatever the flags say; on another row the flags alone decide.
            const bool shown = v != 0 || !(state.zero.Blanks(rule.zeroMask) || (rule.blankOnHeading && heading));
            if (shown)
                text = rule.form == Number_Form::Plain ? ob::rt::NumText(v) : Number_Text(v);
            break;
        }
        }
    }
}

namespace {

// The level of a row as a whole number (halves to even, as the runtime rounds).
double Whole(double v) { return std::nearbyint(v); }

} // namespace

void Detail_Gather::Page(Page_Buffer& buffer, Run_State& state, const Report_Source& source) const
{
    if (state.Row_No > state.Last_Row)
        return;
    Write_Header(buffer, m_map, state, source);

    // The first row goes in before any break test. Under code 1 a level-1 row tested here would
    // end the page without moving Row_No, and the run would not advance.
    Write_Line(buffer, m_map, 1, state.Row_No, state, source);
    double previous = Whole(source.Value(state.Row_No, Col_Kaisou));
    ++state.Row_No;

    const int lines = state.Header_Page && m_headerLines > 0 ? m_headerLines : m_lines;
    int n = 2;
    while (n <= lines) {
        if (state.Row_No > state.Last_Row)
            return;
        const double level = source.Value(state.Row_No, Col_Kaisou);
        if (state.Kaipage_flg == 1 && level == 1)
            return;
        if (level < previous) {
            if (state.Kaipage_flg == 2)
                return;
            if (++n > lines)
                return;   // its blank line took the last line
        } else if (level == 1) {
            if (++n > lines)
                return;
        }
        Write_Line(buffer, m_map, n, state.Row_No, state, source);
        previous = Whole(level);
        ++state.Row_No;
        ++n;
    }
}

QString Closing_Amount_Text(Money amount, Sign_Form sign)
{
    if (amount.isZero())
        return QString();
    QString text;
    if (amount.sign() < 0 && sign == Sign_Form::Parenthesised) {
        // The amount is negated first so that the brackets replace the minus sign instead of
        // enclosing it.
        Modu1::Set_Comma_RTN(ob::rt::NumText(-amount), text);
        return u'(' + text + u')';
    }
    Modu1::Set_Comma_RTN(ob::rt::NumText(amount), text);
    return text;
}

void Breakdown_Gather::Page(Page_Buffer& buffer, Run_State& state, const Report_Source& source) const
{
    Write_Header(buffer, m_map, state, source);

    const int lines = state.Header_Page && m_headerLines > 0 ? m_headerLines : m_lines;
    const int shift = m_lines - lines;   // the closing rows stand in the page's last lines
    // Stays one past the last line when the rows fill the page.
    int firstFree = lines + 1;
    for (int k = 1; k <= lines; ++k) {
        while (state.Row_No <= state.Last_Row && source.Value(state.Row_No, Col_Kaisou) != 1)
            ++state.Row_No;
        if (state.Row_No > state.Last_Row) {
            firstFree = k;
            break;
        }
        Write_Line(buffer, m_map, k, state.Row_No, state, source);
        ++state.Row_No;
    }

    // Rows left over may all be below level 1; the next page then passes over them and holds just
    // the closing rows.
    if (state.Row_No <= state.Last_Row)
        return;
    if (firstFree >= m_closing.nextPageFrom - shift) {
        state.End_flg = QStringLiteral("until");
        return;
    }
    Write_Closing(buffer, state, source, shift);
    // Set even when no closing row was written, because this is what stops the run.
    state.End_flg = QStringLiteral("end");
}

void Breakdown_Gather::Write_Closing(Page_Buffer& buffer, const Run_State& state, const Report_Source& source,
                                     int shift) const
{
    // The amount box only decides whether closing rows appear; its text is not printed here.
    if (!source.estimateAmount || Trim(source.estimateAmount()).isEmpty())
        return;
    // The discount is read from the table row itself, so a zero there drops each row marked for it
    // and leaves that row's line empty.
    const bool discount = !source.Amount(state.Last_Row + m_closing.discountRowAfterLast, Col_Amount).isZero();
    // A rule without tax rows of its own uses the ordinary ones even when the tax is to be stated.
    const bool tax = state.Zei_flg == 1 && !m_closing.taxRows.empty();
    const std::array<QString, 3> panel = source.screen ? source.screen().totals : std::array<QString, 3>{};
    for (const Closing_Row& row : tax ? m_closing.taxRows : m_closing.rows) {
        if (row.onlyWithDiscount && !discount)
            continue;
        buffer.Line(m_closing.labelFamily, row.line - shift) = row.label;
        buffer.Line(m_closing.amountFamily, row.line - shift) =
            row.panelText >= 0
                ? panel[size_t(row.panelText)]
                : Closing_Amount_Text(source.Amount(state.Last_Row + row.rowAfterLast, Col_Amount), m_closing.sign);
        // Further cells come last, when the buffer they are given already holds this row's label
        // and amount.
        for (const Closing_Cell& cell : row.cells)
            buffer.Line(cell.family, row.line - shift) =
                Closing_Cell_Text(cell, buffer, row.line - shift, state.Last_Row + row.rowAfterLast, source);
    }
}

} // namespace Reports
