// The CSV import without a screen: which field each target takes from a
// line, what a staged standard row writes into a detail grid held in memory
// and which calculations it asks for, the saved file's text, and the
// messages of a save that fails.
#include "CSVImport.h"
#include "CSVMoves.h"
#include "StagingRows.h"

#include "Main002Columns.h"

#include "codepage/codepage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;
namespace W = CSV_Moves::Standard;
using Staging_Moves::Result;

class Grid : public Staging_Moves::Detail_Target {
public:
    int firstFree = 1;
    int lastRow = 8000;
    std::map<std::pair<int, int>, QString> cells;
    std::vector<std::pair<int, int>> calculated;

    bool Timber_Layout() const override { return false; }
    int First_Free_Row() override { return firstFree; }
    int Last_Line_Row() const override { return lastRow; }
    void Set_Text(int row, int col, const QString& text) override { cells[{row, col}] = text; }
    void Set_Check(int, int) override {}
    void Calculate(int row, int col) override { calculated.push_back({row, col}); }
    QString at(int row, int col) const
    {
        auto it = cells.find({row, col});
        return it == cells.end() ? QString() : it->second;
    }
};

// Staged rows of Work2's columns: 名称, 規格, 単位, 数量, 原価, 単価, 仕入原価, 備考.
GridWindow::DataCells staged(const std::vector<QStringList>& rows)
{
    GridWindow::DataCells c(int(rows.size()) + 1, 16);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int k = 0; k < rows[r].size(); ++k)
            c.SetTextMatrix(r + 1, W::Col_Meishou + k, rows[r][k]);
    return c;
}

TEST(CSVImportRows, EachFieldServesTheFirstTargetMappedToIt)
{
    const std::vector<CSV_Reader::Entry> line =
        CSV_Reader::Split_Line(QStringLiteral("a,b"), 3, CSV_Reader::Blanks::Kept);
    struct Case {
        QStringList mapping;
        std::vector<std::optional<QString>> taken;
    };
    const Case cases[] = {
        {{"1", "2"}, {QStringLiteral("a"), QStringLiteral("b")}},
        {{"2", "", "1"}, {QStringLiteral("b"), std::nullopt, QStringLiteral("a")}},
        // 名称 and 備考 on one field: 名称 only.
        {{"1", "", "", "", "", "", "", "1"}, {QStringLiteral("a"), {}, {}, {}, {}, {}, {}, std::nullopt}},
        // A field the line does not reach.
        {{"3"}, {std::nullopt}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSV_Import::Take_Fields(line, c.mapping), c.taken) << c.mapping.join(u',').toStdString();
}

TEST(CSVImportRows, StandardRowsWriteTheirCellsAndAskForTheRightCalculation)
{
    Grid g;
    g.firstFree = 5;
    const auto rows = staged({
        {"釘", "", "本", "3", "", "1500"},                 // priced without cost
        {"板", "910×1820", "枚", "2", "800", "", "700"},   // cost only
        {},                                                 // an empty row moves as an empty line
        {"ボルト", "", "", "", "", "1,200", "", "備考"},    // no quantity: not calculated
    });
    const Result r = CSV_Moves::Standard_Lines(rows, 4, 1, g);   // dragged upwards
    EXPECT_EQ(r.taken, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(r.first_row, 5);
    EXPECT_EQ(g.at(5, S::Col_Meishou), QStringLiteral("釘"));
    EXPECT_EQ(g.at(5, S::Col_Tanka), QStringLiteral("1500"));
    EXPECT_EQ(g.at(5, S::Col_Uri_Tanka), QStringLiteral("1500"));
    EXPECT_EQ(g.at(5, S::Col_Genka), QString());
    EXPECT_EQ(g.at(5, S::Col_Suuryou), QStringLiteral("3"));
    EXPECT_EQ(g.at(6, S::Col_Kikaku), QStringLiteral("910×1820"));
    EXPECT_EQ(g.at(6, S::Col_Genka), QStringLiteral("800"));
    EXPECT_EQ(g.at(6, S::Col_Shiire_Genka), QStringLiteral("700"));
    for (int c = 0; c < S::Cols; ++c)
        EXPECT_EQ(g.at(7, c), QString()) << c;
    EXPECT_EQ(g.at(8, S::Col_Tanka), QStringLiteral("1200"));  // grouping commas read through
    EXPECT_EQ(g.at(8, S::Col_Bikou), QStringLiteral("備考"));
    // A moved unit price is kept: the line is calculated as after a typed
    // 単価; without one, as after a typed 数量.
    const std::vector<std::pair<int, int>> want{
        {5, S::Col_Tanka}, {5, S::Col_Uri_Tanka}, {5, S::Col_Shiire_Genka}, {6, S::Col_Suuryou}};
    EXPECT_EQ(g.calculated, want);
}

// Figures as files write them: yen signs and full-width digits are read; a
// figure that is no number or too large for its column keeps its row on the
// sheet, named with its line, and nothing of that row reaches the grid.
TEST(CSVImportRows, ARowWhoseFigureDoesNotReadStaysOnTheSheetNamed)
{
    Grid g;
    const auto rows = staged({
        {"釘", "", "本", "3", "", "\\2,000"},
        {"板", "", "枚", "２", "８００", "", "￥７００"},
        {"ボルト", "", "", "", "abc"},
        {"ナット", "", "", "1e3"},
        {"梁", "", "", "", "", "99999999999999999"},
        {"柱", "", "", "", "", "", "1,00"},
    });
    const Result r = CSV_Moves::Standard_Lines(rows, 1, 6, g);
    EXPECT_EQ(r.taken, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.refused, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("次の行は移動しませんでした。\n"
                                                     "ファイルの 3 行目の「原価」は数値ではありません。\n"
                                                     "ファイルの 4 行目の「数量」は数値ではありません。\n"
                                                     "ファイルの 5 行目の「単価」の値が大きすぎます。\n"
                                                     "ファイルの 6 行目の「仕入原価」は数値ではありません。")});
    EXPECT_EQ(g.at(1, S::Col_Tanka), QStringLiteral("2000"));
    EXPECT_EQ(g.at(1, S::Col_Uri_Tanka), QStringLiteral("2000"));
    EXPECT_EQ(g.at(2, S::Col_Suuryou), QStringLiteral("2"));
    EXPECT_EQ(g.at(2, S::Col_Genka), QStringLiteral("800"));
    EXPECT_EQ(g.at(2, S::Col_Shiire_Genka), QStringLiteral("700"));
    for (int row = 3; row <= 6; ++row)
        for (int c = 0; c < S::Cols; ++c)
            EXPECT_EQ(g.at(row, c), QString()) << row << " " << c;
}

// Each figure moves as the number text of its value, whether the staged
// text is that text already or has to be written out again: a quantity as
// the double it reads as, a price exactly as the money it reads as (to the
// ten-thousandth, never through a double).
TEST(CSVImportRows, FiguresMoveAsTheNumberTextOfTheirValue)
{
    struct Case {
        const char* staged;
        const char* quantity;   // empty: nothing written
        const char* price;
    };
    const Case cases[] = {
        {"1500", "1500", "1500"}, {"-3", "-3", "-3"}, {"007", "7", "7"}, {"1.50", "1.5", "1.5"}, {"12.", "12", "12"},
        {".5", "0.5", "0.5"}, {"-.25", "-0.25", "-0.25"}, {"0", "", ""}, {"-0", "", ""}, {"0.00", "", ""},
        {"１２", "12", "12"}, {"\\1,200", "1200", "1200"}, {"12.34567", "12.34567", "12.3457"},
        {"922337203685477", "922337203685477", "922337203685477"},
        {"100000000000000", "100000000000000", "100000000000000"},
        {"922337203685477.5807", "922337203685478", "922337203685477.5807"},
        {"0.00004", "0.00004", ""},   // a price of less than half a ten-thousandth is none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.staged);
        const QString text = QString::fromUtf8(c.staged);
        Grid g;
        const auto rows = staged({{"品", "", "", text, text, "", text}, {"品", "", "", "", "", text}});
        const Result r = CSV_Moves::Standard_Lines(rows, 1, 2, g);
        ASSERT_EQ(r.taken, (std::vector<int>{1, 2}));
        const QString quantity = QString::fromUtf8(c.quantity), price = QString::fromUtf8(c.price);
        EXPECT_EQ(g.at(1, S::Col_Suuryou), quantity);
        EXPECT_EQ(g.at(1, S::Col_Genka), price);
        EXPECT_EQ(g.at(1, S::Col_Shiire_Genka), price);
        EXPECT_EQ(g.at(2, S::Col_Tanka), price);
        EXPECT_EQ(g.at(2, S::Col_Uri_Tanka), price);
        // As the value read from the staged cell writes out.
        const double v = CSV_Moves::Value(rows, 1, W::Col_Suuryou);
        EXPECT_EQ(quantity, v != 0 ? Staging_Rows::Number_Text(v) : QString());
    }
}

TEST(CSVImportRows, ABlockWithoutRoomIsRefusedWholeAndTimberLevelsTakeNameAndRemark)
{
    Grid g;
    g.firstFree = 7999;
    const auto rows = staged({{"a"}, {"b"}, {"c"}});
    Result r = CSV_Moves::Standard_Lines(rows, 1, 3, g);
    EXPECT_TRUE(r.taken.empty());
    EXPECT_EQ(r.messages, QStringList{Staging_Moves::No_Room_Message()});
    EXPECT_TRUE(g.cells.empty());
    r = CSV_Moves::Standard_Lines(rows, 2, 3, g);
    EXPECT_EQ(r.taken, (std::vector<int>{2, 3}));
    EXPECT_EQ(g.at(8000, S::Col_Meishou), QStringLiteral("c"));

    Grid t;
    const auto wood = staged({{"杉", "特一", "本", "4", "100", "200", "300", "乾燥"}});
    CSV_Moves::Standard_As_Timber(wood, 1, 1, t);
    EXPECT_EQ(t.at(1, Z::Col_Zaishu), QStringLiteral("杉"));
    EXPECT_EQ(t.at(1, Z::Col_Bikou), QStringLiteral("乾燥"));
    EXPECT_EQ(t.cells.size(), 2u);
    EXPECT_TRUE(t.calculated.empty());
}

// A text longer than the detail field it moves into keeps its row on the
// sheet, told by line and field, by the length typing and paste keep to;
// nothing of that row reaches the grid, the other rows move.
TEST(CSVImportRows, TextsLongerThanTheirFieldStayOnTheSheet)
{
    const QString spec119(119, QChar(u'規')), unit11(11, QChar(u'本'));
    ASSERT_EQ(Main002Columns::Text_Length(false, S::Col_Kikaku), 100);
    ASSERT_EQ(Main002Columns::Text_Length(false, S::Col_Tanni), 10);
    struct Case {
        const char* what;
        QStringList row;
        bool timber;
        QString message;   // empty: the row moves
    };
    const Case cases[] = {
        {"規格 of 119", {"床", spec119, "㎡", "1"}, false, CSV_Moves::Long_Text_Message(2, "規格・仕様", 100)},
        {"単位 of 11", {"床", "", unit11, "1"}, false, CSV_Moves::Long_Text_Message(2, "単位", 10)},
        {"名称 of 101", {QString(101, QChar(u'名'))}, false, CSV_Moves::Long_Text_Message(2, "名　称", 100)},
        {"備考 of 101 into timber", {"杉", "", "", "", "", "", "", QString(101, QChar(u'備'))}, true,
         CSV_Moves::Long_Text_Message(2, "備　考", 100)},
        {"規格 of 100 exactly", {"床", QString(100, QChar(u'規')), QString(10, QChar(u'本'))}, false, {}},
        // Only 名称 and 備考 move into timber lines: a long 規格 is no matter.
        {"規格 of 119 into timber", {"杉", spec119}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid g;
        const auto rows = staged({{"前"}, c.row, {"後"}});
        const Result r = c.timber ? CSV_Moves::Standard_As_Timber(rows, 1, 3, g) : CSV_Moves::Standard_Lines(rows, 1, 3, g);
        const int nameCol = c.timber ? Z::Col_Zaishu : S::Col_Meishou;
        if (c.message.isEmpty()) {
            EXPECT_EQ(r.taken, (std::vector<int>{1, 2, 3}));
            EXPECT_TRUE(r.messages.isEmpty());
            EXPECT_EQ(g.at(2, nameCol), c.row[0]);
            continue;
        }
        EXPECT_EQ(r.messages, QStringList{c.message});
        EXPECT_EQ(r.taken, (std::vector<int>{1, 3}));
        EXPECT_EQ(g.at(1, nameCol), "前");
        EXPECT_EQ(g.at(2, nameCol), "後");   // the next row takes the place
        for (const auto& [cell, text] : g.cells)
            EXPECT_LT(cell.first, 3) << "nothing past the two rows that moved";
    }
}

// When no row moves because each is either too long or refused for a
// figure, both are still told.
TEST(CSVImportRows, LongTextsAreToldWhenTheOtherRowsAreRefused)
{
    Grid g;
    const auto rows = staged({{"床", QString(101, QChar(u'規'))}, {"壁", "", "", "abc"}});
    const Result r = CSV_Moves::Standard_Lines(rows, 1, 2, g);
    EXPECT_TRUE(r.taken.empty());
    EXPECT_EQ(r.refused, std::vector<int>{2});
    ASSERT_EQ(r.messages.size(), 2);
    EXPECT_EQ(r.messages[0], CSV_Moves::Long_Text_Message(1, "規格・仕様", 100));
    EXPECT_TRUE(r.messages[1].startsWith(QStringLiteral("次の行は移動しませんでした。"))) << r.messages[1].toStdString();
    EXPECT_TRUE(g.cells.empty());
}

TEST(CSVImportRows, SavedTextAndFailureMessages)
{
    CSV_Import::Staging_Declaration d;
    d.save_header = {QStringLiteral("名称"), QStringLiteral("数量")};
    d.save_fields = {{W::Col_Meishou, false}, {W::Col_Suuryou, true}};
    EXPECT_EQ(CSV_Import::Save_Text(staged({}), d), QStringLiteral("\r\n"));
    // A figure that does not read keeps its text; full-width digits are a number.
    EXPECT_EQ(CSV_Import::Save_Text(staged({{"a\"b", "", "", "12.5"}, {}, {"", "", "", "abc"}, {"", "", "", "１２"}}), d),
              QStringLiteral("\"名称\",\"数量\"\r\n\"a\"\"b\",12.5\r\n\"\",0\r\n\"\",\"abc\"\r\n\"\",12\r\n"));
    // Empty rows after the last line (the sheet's empty last row) are no lines of the file.
    EXPECT_EQ(CSV_Import::Save_Text(staged({{"a", "", "", "1"}, {}, {" ", "", "", ""}}), d),
              QStringLiteral("\"名称\",\"数量\"\r\n\"a\",1\r\n"));

    struct Case {
        int number;
        const char16_t* text;
        const char16_t* title;
    };
    const Case cases[] = {{61, u"ディスクの空き容量が不足しています。", u"エラー"},
                          {71, u"ディスクが準備されていません。", u"エラー"}};
    for (const Case& c : cases) {
        const CSV_Import::Save_Message m =
            CSV_Import::Save_Failure_Message(QStringLiteral("/x/rest.CSV"), {c.number, {}});
        EXPECT_EQ(m.text, QString::fromUtf16(c.text));
        EXPECT_EQ(m.title, QString::fromUtf16(c.title));
    }
    const CSV_Import::Save_Message other =
        CSV_Import::Save_Failure_Message(QStringLiteral("/x/rest.CSV"), {-1, QStringLiteral("Permission denied")});
    EXPECT_TRUE(other.text.contains(QStringLiteral("rest.CSV")));
    EXPECT_TRUE(other.text.contains(QStringLiteral("Permission denied")));
    EXPECT_EQ(other.title, QStringLiteral("注　意"));

    // Written in CP932; a text the code page cannot hold is refused and the
    // old file stays.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rest.CSV"));
    EXPECT_EQ(CSV_Import::Write_Saved_File(path, QStringLiteral("\"釘\"\r\n")).error_number, 0);
    const CSV_Import::Save_Result refused = CSV_Import::Write_Saved_File(path, QStringLiteral("\"😀\"\r\n"));
    EXPECT_EQ(refused.error_number, -1);
    EXPECT_FALSE(refused.cause.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ob::codepage::encode(QStringLiteral("\"釘\"\r\n")).bytes);
}

} // namespace
