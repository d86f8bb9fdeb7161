// The worksheet CSV file from a grid without a screen: fields, rows, quoting,
// code page and line ends, and a file that cannot be written.
#include "Main003CSV.h"

#include "CSVReader.h"
#include "Declare1.h"

#include "codepage/codepage.h"
#include "forms/Prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "runtime/errors.h"
#include "small_disk.h"

#include <gtest/gtest.h>

using GridWindow::DataCells;

namespace {

// Fills a grid cell by cell, turns it into CSV text or a file, and checks the rows, fields and
// bytes that come out. Most tests place their rows with detailLines and read the result through
// lines, which splits the text of CSV_Text. The option flags in Declare1::MOption_Data are global,
// so SetUp resets them before each test and a test may switch them freely. Where a message is
// expected, its answer is queued in the prompter before the call, and prompter.asked collects the
// messages for the whole test.
struct Csv : ::testing::Test {
    DataCells cells{60, 30};
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override { Declare1::MOption_Data = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}; }

    // Detail lines in rows 1 .. n, the empty row, the subtotal row.
    void detailLines(const std::vector<std::pair<QString, QString>>& nameAndQuantity)
    {
        int r = 1;
        for (const auto& [name, q] : nameAndQuantity) {
            cells.SetTextMatrix(r, 2, name);
            cells.SetTextMatrix(r, 5, q);
            cells.SetTextMatrix(r, 11, "1234");
            ++r;
        }
        // After the loop r is one past the last line and stays empty. With three lines the gap is
        // row 4 and the subtotal row 5, the numbers the row-choice cases below rely on.
        cells.SetTextMatrix(r + 1, 3, "***** 小　計 *****");
        cells.SetTextMatrix(r + 1, 18, "99");
    }
    QStringList lines(bool timber) const
    {
        QStringList out = Main003CSV::CSV_Text(cells, timber).split("\r\n");
        // Text ending in CR LF splits into one extra empty element; removing it here leaves the
        // header plus one entry per exported row.
        EXPECT_EQ(out.takeLast(), QString());   // every line ends with CR LF
        return out;
    }
};

TEST_F(Csv, DetailLinesWithAndWithoutPurchaseCosts)
{
    detailLines({{"床材", ".5"}, {"  巾木 ", "2"}});
    QStringList l = lines(false);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0], "\"名称\",\"規格・仕様\",\"単位\",\"数量\",\"原価\",\"原価金額\",\"利益率(%)\",\"単価\",\"売金額\","
                    "\"利益\",\"備考\"");
    // Empty number cells come out as 0 and empty text cells as an empty pair of quotes. The 1234
    // of grid column 11 is the ninth field, because column 10 is left out while purchase costs are
    // off.
    EXPECT_EQ(l[1], "\"床材\",\"\",\"\",\".5\",\"0\",\"0\",\"0\",\"0\",\"1234\",\"0\",\"\"");
    // The name was entered with blanks on both sides, which the export trims.
    EXPECT_TRUE(l[2].startsWith("\"巾木\","));
    for (const QString& line : l)
        EXPECT_EQ(line.count("\",\"") + 1, 11);

    // With both options set the header changes to list-price wording and five more columns appear:
    // 11 + 5 = 16.
    Declare1::MOption_Data[7] = "1";
    Declare1::MOption_Data[8] = "1";
    l = lines(false);
    EXPECT_EQ(l[0], "\"名称\",\"規格・仕様\",\"単位\",\"数量\",\"定価\",\"定価金額\",\"値引率(%)\",\"単価\",\"売単価\","
                    "\"売金額\",\"値引額\",\"仕入原価\",\"仕入原価金額\",\"最終利益率\",\"最終利益\",\"備考\"");
    for (const QString& line : l)
        EXPECT_EQ(line.count("\",\"") + 1, 16);
}

TEST_F(Csv, TheRowsAreChosenByTheSubtotalMarker)
{
    struct Case {
        const char* what;
        std::function<void(DataCells&)> change;
        QStringList names;
    };
    // Each case edits the same start: lines in rows 1 to 3, gap in row 4, subtotal in row 5.
    // Clearing the name in row 2 leaves its quantity and amount, so the row is still exported,
    // with an empty name. A line in row 6 follows directly after row 3, as neither the gap nor the
    // subtotal row is written.
    const Case cases[] = {
        {"as filled", [](DataCells&) {}, {"a", "b", "c"}},
        {"subtotal row deleted", [](DataCells& c) { c.SetTextMatrix(5, 3, ""), c.SetTextMatrix(5, 18, ""); }, {"a", "b", "c"}},
        {"a gap inside the lines", [](DataCells& c) { c.SetTextMatrix(2, 2, ""); }, {"a", "", "c"}},
        {"a line typed below the subtotal row", [](DataCells& c) { c.SetTextMatrix(6, 2, "d"); }, {"a", "b", "c", "d"}},
        {"the gap typed into", [](DataCells& c) { c.SetTextMatrix(4, 2, "x"); }, {"a", "b", "c", "x"}},
    };
    for (const Case& c : cases) {
        // A fresh grid for each case, since detailLines only sets cells and would leave the
        // previous case's edits in place.
        cells = DataCells(60, 30);
        detailLines({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        c.change(cells);
        QStringList names;
        // mid(1) drops the header. Cutting at the first comma is enough here because none of the
        // names holds one.
        for (const QString& line : lines(false).mid(1))
            names << line.section(u',', 0, 0).remove(u'"');
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST_F(Csv, QuotesAreDoubledAndTimberLinesCarryTheLogMark)
{
    cells.SetTextMatrix(1, 2, "2\"×4\"材");
    cells.SetTextMatrix(1, 22, "a,b");
    cells.SetCellChecked(1, 4, ob::grid::Check::Checked);
    cells.SetTextMatrix(1, 8, "0.0126");
    cells.SetTextMatrix(1, 16, "-1234.5");
    cells.SetTextMatrix(2, 2, "米松");
    cells.SetCellChecked(2, 4, ob::grid::Check::Unchecked);
    cells.SetTextMatrix(4, 2, "***** 小　計 *****");
    cells.SetTextMatrix(4, 23, "99");
    const QStringList l = lines(true);
    ASSERT_EQ(l.size(), 3);
    EXPECT_TRUE(l[0].startsWith("\"材種\",\"等級\",\"丸太\",\"厚(mm)\",\"幅(mm)\",\"長(ｍ)\","));
    // Quotes inside the name are doubled, the comma in the remark stays within its quotes, the
    // checked cell becomes the word 丸太, and 0.0126 loses its leading zero.
    EXPECT_EQ(l[1], "\"2\"\"×4\"\"材\",\"\",\"丸太\",\"0\",\"0\",\"0\",\".0126\",\"0\",\"0\",\"0\",\"0\",\"0\",\"0\","
                    "\"-1234.5\",\"0\",\"a,b\"");
    // An unchecked log cell is written as an empty text field, not as 0.
    EXPECT_EQ(l[2].section(u',', 2, 2), "\"\"");
    // This option alone widens the timber layout from 16 to 21 fields.
    Declare1::MOption_Data[8] = "1";
    for (const QString& line : lines(true))
        EXPECT_EQ(line.count("\",\"") + 1, 21);
}

// The file written is read back by the CSV import line for line: a cell
// with a line break (as a spreadsheet keeps "フローリング" over "（12mm）"),
// quotes, commas and blanks inside cells all stay in their own field.
TEST_F(Csv, TheExportReadsBackByTheImportLineForLine)
{
    // Each row gives name, specification, unit and remark. The fourth has no text at all, but its
    // quantity, 4, is set below, so it still counts as a line and must be exported.
    const QString texts[7][4] = {
        {"フローリング", "フローリング\n（12mm）", "㎡", "床下地"},
        {"巾木", "H=60\r\n 杉", "m", ""},
        {"2\"×4\"材", "a,b", "本", "\"x\""},
        {"", "", "", ""},
        {"ドア", "\"片開き\",\n木製", "枚", "a\n\nb"},
        {"釘", "N50", "箱", "最後,\""},
        {"養生", "", "式", "\n"},
    };
    for (int r = 0; r < 7; ++r) {
        cells.SetTextMatrix(r + 1, 2, texts[r][0]);
        cells.SetTextMatrix(r + 1, 3, texts[r][1]);
        cells.SetTextMatrix(r + 1, 4, texts[r][2]);
        cells.SetTextMatrix(r + 1, 5, QString::number(r + 1));
        cells.SetTextMatrix(r + 1, 17, texts[r][3]);
    }
    cells.SetTextMatrix(9, 3, "***** 小　計 *****");
    cells.SetTextMatrix(9, 18, "99");
    const ob::codepage::Encoded file = ob::codepage::encode(Main003CSV::CSV_Text(cells, false));
    ASSERT_TRUE(file.ok);
    const CSV_Reader::Lines read = CSV_Reader::Parse_Lines(file.bytes);
    ASSERT_TRUE(read.ok) << read.error_text.toStdString();
    // The header and seven lines; line breaks inside quoted fields must not add to the count.
    ASSERT_EQ(read.lines.size(), 8);
    const int n = CSV_Reader::Field_Count(read.lines[0]);
    ASSERT_EQ(n, 11);
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r + 1);
        // Blanks are kept so that the comparison also covers the ends of a field, such as the last
        // remark, which is nothing but a line break.
        const auto e = CSV_Reader::Split_Line(read.lines[r + 1], n, CSV_Reader::Blanks::Kept);
        ASSERT_EQ(e.size(), 11u);
        EXPECT_EQ(e[0].text, texts[r][0]);
        EXPECT_EQ(e[1].text, texts[r][1]);
        EXPECT_EQ(e[2].text, texts[r][2]);
        EXPECT_EQ(e[3].text, QString::number(r + 1));
        EXPECT_EQ(e[10].text, texts[r][3]);
        // Field numbers are texts counted from 1, so index 10 carries "11".
        EXPECT_EQ(e[10].number, "11");
    }
}

TEST_F(Csv, TheFileIsCp932AndAFailureIsTold)
{
    QTemporaryDir dir;
    detailLines({{"床材", "1"}});
    const QString path = dir.filePath("ws.csv");
    ASSERT_TRUE(Main003CSV::Write_CSV_File(cells, false, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(ob::codepage::decode(bytes), Main003CSV::CSV_Text(cells, false));
    EXPECT_TRUE(bytes.startsWith(ob::codepage::encode("\"名称\"").bytes));
    EXPECT_TRUE(bytes.endsWith("\"\"\r\n"));
    // A successful export asks and tells the user nothing.
    EXPECT_TRUE(prompter.asked.empty());

    // A folder that does not exist: told, nothing written.
    prompter.answers.push_back(ob::forms::Answer::OK);
    EXPECT_FALSE(Main003CSV::Write_CSV_File(cells, false, dir.filePath("missing/ws.csv")));
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.startsWith("CSV ファイルを作成できませんでした。"));

    // No line: "データがありません。" and an older file stays as it was.
    DataCells empty(60, 30);
    empty.SetTextMatrix(2, 3, "***** 小　計 *****");
    empty.SetTextMatrix(2, 18, "99");
    prompter.answers.push_back(ob::forms::Answer::OK);
    EXPECT_FALSE(Main003CSV::Write_CSV_File(empty, false, path));
    // The message about the missing folder is still in the list, so the newest one is taken from
    // the end.
    EXPECT_EQ(prompter.asked.back().text, "データがありません。");
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
}

// On a full disk an export leaves the file there byte for byte and tells the
// full-disk text; with room the same export writes the whole file.
TEST_F(Csv, AFullDiskLeavesTheOldFileAndIsTold)
{
    ob::testsupport::Small_Disk disk;
    detailLines({{"床材", "1"}, {"壁材", "2"}});
    const QString path = disk.file("ws.csv");
    ob::testsupport::Write_File(path, "old");
    // The old file has to be written before the disk is filled, or there would be no room for it.
    disk.fill();
    prompter.answers.push_back(ob::forms::Answer::OK);
    EXPECT_FALSE(Main003CSV::Write_CSV_File(cells, false, path));
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.contains(ob::rt::diskFullText())) << prompter.asked[0].text.toStdString();
    EXPECT_EQ(ob::testsupport::File_Bytes(path), QByteArray("old"));
    // Once there is room again, the same call on the same path must replace the old content
    // completely.
    disk.free();
    ASSERT_TRUE(Main003CSV::Write_CSV_File(cells, false, path));
    EXPECT_EQ(ob::codepage::decode(ob::testsupport::File_Bytes(path)), Main003CSV::CSV_Text(cells, false));
}

} // namespace
