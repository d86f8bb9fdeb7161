/*
 * Turns the worksheet grid into CSV text and saves it. Write_CSV_File gets the whole text from
 * CSV_Text, which takes its rows from Rows_Written and its columns from the field table of the
 * layout. The header and the lines both walk the list that fields() builds, so names and values
 * stay in step. No state is kept here: the two options are read from Declare1::MOption_Data on
 * each call, and the grid is only read.
 */
#include "Main003CSV.h"

#include "Declare1.h"
#include "KKyaku1.h"
#include "Main002Keisan.h"
#include "Main003Columns.h"
#include "Main003Keisan.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"
#include "runtime/seqfile.h"
#include "runtime/text.h"

namespace Main003CSV {

namespace {

enum class F { Text, Number, Log };

// Ties one file column to its grid column, its header name on either price base and the way its
// cell becomes text. The numbers in col must agree with the layouts in Main003Columns.cpp.
struct Field {
    int col;
    const char* cost;
    const char* list;   // nullptr: as on the cost base
    F kind;
    bool purchase;      // written only with the purchase-cost columns
};

// The order of the entries is the order in the file. Without the purchase-cost option columns 10
// and 13 to 16 drop out, which turns 16 entries into 11.
const Field Sekisan_Fields[] = {
    {2, "名称", nullptr, F::Text, false},          {3, "規格・仕様", nullptr, F::Text, false},
    {4, "単位", nullptr, F::Text, false},          {5, "数量", nullptr, F::Number, false},
    {6, "原価", "定価", F::Number, false},          {7, "原価金額", "定価金額", F::Number, false},
    {8, "利益率(%)", "値引率(%)", F::Number, false}, {9, "単価", nullptr, F::Number, false},
    {10, "売単価", nullptr, F::Number, true},       {11, "売金額", nullptr, F::Number, false},
    {12, "利益", "値引額", F::Number, false},       {13, "仕入原価", nullptr, F::Number, true},
    {14, "仕入原価金額", nullptr, F::Number, true}, {15, "最終利益率", nullptr, F::Number, true},
    {16, "最終利益", nullptr, F::Number, true},     {17, "備考", nullptr, F::Text, false},
};

// Column numbers mean other things here than in the detail table: 12 is the cost amount here and
// the profit there.
const Field Zaiseki_Fields[] = {
    {2, "材種", nullptr, F::Text, false},           {3, "等級", nullptr, F::Text, false},
    {4, "丸太", nullptr, F::Log, false},            {5, "厚(mm)", nullptr, F::Number, false},
    {6, "幅(mm)", nullptr, F::Number, false},       {7, "長(ｍ)", nullptr, F::Number, false},
    {8, "材積", nullptr, F::Number, false},         {9, "数量", nullptr, F::Number, false},
    {10, "材積合計", nullptr, F::Number, false},    {11, "原価(/m3)", "定価(/m3)", F::Number, false},
    {12, "原価金額", "定価金額", F::Number, false},  {13, "利益率(%)", "値引率(%)", F::Number, false},
    {14, "単価", nullptr, F::Number, false},        {15, "売単価", nullptr, F::Number, true},
    {16, "売金額", nullptr, F::Number, false},      {17, "利益", "値引額", F::Number, false},
    {18, "仕入原価", nullptr, F::Number, true},     {19, "仕入原価金額", nullptr, F::Number, true},
    {20, "最終利益率", nullptr, F::Number, true},   {21, "最終利益", nullptr, F::Number, true},
    {22, "備考", nullptr, F::Text, false},
};

std::vector<Field> fields(bool timber)
{
    // Compared as text, so nothing but the exact string 1 adds the purchase columns, whereas
    // listPriceBase() compares a number.
    const bool purchase = Declare1::MOption_Data[8] == QLatin1String("1");
    std::vector<Field> out;
    // The parameter is generic because the two tables are arrays of different lengths; taking them
    // by reference keeps the length the loop needs.
    auto add = [&](const auto& table) {
        for (const Field& f : table)
            if (!f.purchase || purchase)
                out.push_back(f);
    };
    if (timber)
        add(Zaiseki_Fields);
    else
        add(Sekisan_Fields);
    return out;
}

bool listPriceBase() { return ob::rt::Val(Declare1::MOption_Data[7]) == 1; }

// Numbers pass through a double and NumText, so the file gets that form and not the cell's own
// text. The log column has its state in the check box, so the cell text is not consulted.
QString value(const GridWindow::Cells& cells, int r, const Field& f)
{
    switch (f.kind) {
    case F::Text: return ob::rt::Trim(cells.TextMatrix(r, f.col));
    case F::Number: return ob::rt::NumText(Main002Keisan::Cell_Double(cells.TextMatrix(r, f.col)));
    case F::Log: return cells.CellCheckedAt(r, f.col) == ob::grid::Check::Checked ? QStringLiteral("丸太") : QString();
    }
    return {};
}

} // namespace

QStringList Header(bool timber)
{
    const bool list = listPriceBase();
    QStringList out;
    for (const Field& f : fields(timber))
        out << QString::fromUtf8(list && f.list ? f.list : f.cost);
    return out;
}

// With lines in rows 1 to 3, an empty row 4, the subtotal in row 5 and last = 6, the result is 1,
// 2, 3. An empty row elsewhere among the lines is still written.
std::vector<int> Rows_Written(const GridWindow::Cells& cells, bool timber)
{
    const Main003Columns::Sheet& sheet = Main003Columns::Sheet_Of(timber);
    const int last = Main003Subtotal::Search_Last_Row(cells);
    const int subtotal = Main003Subtotal::Find_Subtotal_Row(cells, sheet, last);
    // The empty row that parts the lines from the subtotal row is no line.
    const int gap = subtotal > 1 && GridWindow::Row_Is_Empty(cells, subtotal - 1, Main003Columns::Empty_Columns)
                        ? subtotal - 1
                        : 0;
    std::vector<int> rows;
    // Row last itself is left out. Counting starts at 1, so a gap of 0 excludes nothing.
    for (int r = 1; r < last; ++r)
        if (r != subtotal && r != gap)
            rows.push_back(r);
    return rows;
}

QString CSV_Text(const GridWindow::Cells& cells, bool timber)
{
    const std::vector<int> rows = Rows_Written(cells, timber);
    // Returning before the header is added is what lets Write_CSV_File take an empty text as "no
    // rows".
    if (rows.empty())
        return {};
    const QString crlf = QStringLiteral("\r\n");
    const std::vector<Field> fs = fields(timber);
    QString text = KKyaku1::CSV_Line(Header(timber)) + crlf;
    for (int r : rows) {
        QStringList line;
        for (const Field& f : fs)
            line << value(cells, r, f);
        text += KKyaku1::CSV_Line(line) + crlf;
    }
    return text;
}

bool Write_CSV_File(const GridWindow::Cells& cells, bool timber, const QString& path)
{
    const QString text = CSV_Text(cells, timber);
    if (text.isEmpty()) {
        ob::forms::MsgBox(QStringLiteral("データがありません。"));
        return false;
    }
    QString message;
    if (!ob::rt::writeTextFile(path, text, &message)) {
        ob::forms::MsgBox(QStringLiteral("CSV ファイルを作成できませんでした。\n") + message, ob::forms::Buttons::OK,
                          QStringLiteral("CSV 変換"), ob::forms::Icon::Exclamation);
        return false;
    }
    return true;
}

} // namespace Main003CSV
