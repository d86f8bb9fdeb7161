// Gathering one page of a report from the execution budget table's cells
// and the header screen's fields, without a screen: the header, the line
// rule of a field map, and the two ways of laying rows on pages, the detail
// (every row, blank lines before a closed level, page breaks by code) and
// the breakdown (the level-1 rows, then the closing rows of the table).
#pragma once

#include "ReportClosing.h"
#include "ReportPage.h"

#include "runtime/money.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace GridWindow {
class Cells;
}

namespace Reports {

// The header screen's boxes as typed: Main001.Text1(1) to (4).
struct Header_Texts {
    QString estimateNo;
    QString eraYear;
    QString month;
    QString day;
};

// What the print command took of the header screen, the totals panel and
// the company profile for the blocks of a cover or a header page:
// Main001.Text1(0..11), Text2(0..8), Text5(0..18), whether Text5(3) is
// shown, the panel's amount, tax and amount with tax as it shows them,
// User_Data(0..6), and the current era name.
struct Screen_Texts {
    std::array<QString, 12> text1{};
    std::array<QString, 9> text2{};
    std::array<QString, 19> text5{};
    bool text5_3_Visible = true;
    std::array<QString, 3> totals{};
    std::array<QString, 7> user{};
    QString gengou;
    // The invoices: the three bank lines, the registration number and the
    // tax rate (0.1).
    std::array<QString, 3> kouza{};
    QString invoiceNo;
    double taxRate = 0;
};

// What a report reads: the execution budget table's cells, the header
// screen (read at every page, as the screen holds it then) and the main
// window's estimate amount box MDIForm1.Text1(0).
struct Report_Source {
    const GridWindow::Cells* cells = nullptr;
    std::function<Header_Texts()> header;
    std::function<QString()> estimateAmount;
    std::function<Screen_Texts()> screen;   // the blocks of covers and header pages
    // The invoices' print date as typed: era year, month, day.
    std::function<std::array<QString, 3>()> printDate;

    QString Text(int row, int col) const;
    // The cell's numeric value: 0 for an empty cell or a text that is no number.
    double Value(int row, int col) const;
    ob::rt::Money Amount(int row, int col) const;
};

// The table's columns a report reads.
inline constexpr int Col_Kaisou = 3, Col_Ko = 4, Col_Name = 6, Col_Spec = 7, Col_Unit = 8, Col_Qty = 9,
                     Col_Price = 13, Col_Amount = 14, Col_Remarks = 16;
// The execution budget's own: cost, cost amount, profit rate, profit.
inline constexpr int Col_Cost = 10, Col_Cost_Amount = 11, Col_Rate = 12, Col_Profit = 15;

// The state of one report run that the gather reads and advances.
struct Run_State {
    int32_t Row_No = 1;        // next table row to print or examine
    int32_t Last_Row = 0;      // last data row
    int32_t Page_No = 1;       // number of the page being gathered
    int32_t Koumoku_No = 0;    // breakdown items printed so far in the run
    int32_t Kaipage_flg = 0;   // page-break code of the detail reports
    Zero_Rule zero;
    QString End_flg;           // the breakdown's "until" / "end"
    int32_t Zei_flg = 0;       // 1: the invoice states its tax
    bool Header_Page = false;  // the page being gathered is a header page
};

// A header field and what it shows.
enum class Header_Kind { Estimate_No, Title, Page_No, Era_Year, Month, Day };
struct Header_Field {
    QString name;
    Header_Kind kind;
};

// A line family and the cell it shows.
enum class Field_Kind {
    Item_No,      // the running number of the breakdown items, on level-1 rows
    Text,         // the cell's text as it is, when it holds more than blanks
    Text_Unless_Heading,   // the same, left empty on a row whose 子 is 1
    Quantity,     // numbers: a zero follows the zero rule,
    Unit_Price,   //   and a quantity or unit price of a row whose 子 is 1
    Amount,       //   is blank when zero
    Figure,       // a number by the field's own zero mask, heading rule and form
};
// How a figure is written: grouped in threes ("1,234.5") or plain ("1234.5").
enum class Number_Form { Grouped, Plain };
struct Line_Field {
    QString family;
    Field_Kind kind;
    int column = 0;
    // Figures only: the zero flags whose zeros the field leaves blank, a zero
    // always blank on a row whose 子 is 1, and the form of the text.
    uint8_t zeroMask = 0;
    bool blankOnHeading = false;
    Number_Form form = Number_Form::Grouped;
};
// A figure of `column` under `zeroMask` (Zero_Flag values).
Line_Field Figure(const QString& family, int column, uint8_t zeroMask, bool blankOnHeading = false,
                  Number_Form form = Number_Form::Grouped);

// What a module's page shows: its header and its line families.
struct Field_Map {
    std::vector<Header_Field> header;
    std::vector<Line_Field> lines;
    QString title;   // the text of the Title field
};

// The header fields of every page.
void Write_Header(Page_Buffer& buffer, const Field_Map& map, const Run_State& state, const Report_Source& source);
// Line `line` of the page from table row `row`; advances Koumoku_No on a
// level-1 row when the map numbers the items.
void Write_Line(Page_Buffer& buffer, const Field_Map& map, int line, int row, Run_State& state,
                const Report_Source& source);

// One way of laying the table's rows on pages.
class Gather_Rule {
public:
    virtual ~Gather_Rule() = default;
    // Fills one page and advances the state (Get_Page_Data_RTN).
    virtual void Page(Page_Buffer& buffer, Run_State& state, const Report_Source& source) const = 0;
    // Whether the driver gathers another page.
    virtual bool More_Pages(const Run_State& state) const = 0;
};

// The detail reports: every row from Row_No, line 1 without a test; a blank
// line before a row that closes a lower level and before a level-1 row that
// follows another; page-break code 1 starts every level-1 row on a page of
// its own, code 2 every row that closes a lower level.
class Detail_Gather final : public Gather_Rule {
public:
    // `headerLines`: the lines of a header page, when the module has one.
    Detail_Gather(Field_Map map, int lines, int headerLines = 0)
        : m_map(std::move(map)), m_lines(lines), m_headerLines(headerLines)
    {
    }
    void Page(Page_Buffer& buffer, Run_State& state, const Report_Source& source) const override;
    bool More_Pages(const Run_State& state) const override { return state.Row_No <= state.Last_Row; }

private:
    Field_Map m_map;
    int m_lines;
    int m_headerLines = 0;
};

// The closing rows of a breakdown: where they stand and what they show.
struct Closing_Row {
    int line;                // the page line that holds it
    QString label;           // the text of the label field
    int rowAfterLast;        // its table row: Last_Row + this
    bool onlyWithDiscount;   // left out when the discount is 0
    // Further cells of the row beyond the label and the amount family.
    std::vector<Closing_Cell> cells = {};
    // The totals panel's text (0 amount, 1 tax, 2 amount with tax) printed
    // as the panel shows it in place of the table's amount; -1 for none.
    int panelText = -1;
};
enum class Sign_Form { Parenthesised, Leading_Minus };
struct Closing_Rule {
    // The closing rows move to the next page when the page's first unfilled
    // line is this or later.
    int nextPageFrom = 0;
    int discountRowAfterLast = 0;
    QString labelFamily;
    QString amountFamily;
    Sign_Form sign = Sign_Form::Parenthesised;
    std::vector<Closing_Row> rows;
    // The rows of a document that states its tax (Zei_flg 1), when they
    // differ from `rows`.
    std::vector<Closing_Row> taxRows;
};

// An amount of a closing row: "" for 0, "(12,345)" or "-12,345" below 0.
QString Closing_Amount_Text(ob::rt::Money amount, Sign_Form sign);

// The breakdown reports: one line per level-1 row, the other rows passed
// over; after the last row the closing rows on their fixed lines, on this
// page when it leaves room, else on a page of their own. None is written
// while the estimate amount box is empty.
class Breakdown_Gather final : public Gather_Rule {
public:
    // `headerLines`: the lines of a header page, when the module has one;
    // its closing rows and their limit move up with its last line.
    Breakdown_Gather(Field_Map map, int lines, Closing_Rule closing, int headerLines = 0)
        : m_map(std::move(map)), m_lines(lines), m_closing(std::move(closing)), m_headerLines(headerLines)
    {
    }
    void Page(Page_Buffer& buffer, Run_State& state, const Report_Source& source) const override;
    bool More_Pages(const Run_State& state) const override { return state.End_flg != QLatin1String("end"); }

private:
    void Write_Closing(Page_Buffer& buffer, const Run_State& state, const Report_Source& source, int shift) const;

    Field_Map m_map;
    int m_lines;
    Closing_Rule m_closing;
    int m_headerLines = 0;
};

} // namespace Reports
