// The CSV import of standard lines into a new estimate's detail-entry
// screen, opened from the File menu as the user does: the mapping dialog
// built from the file's first line, the staging grid below the detail
// screen, moves into the detail grid, and the save of the rows left when
// the staging grid closes.
#include "../estimate/DetailScreen.h"
#include "../tools/sort_key_dialogs.h"

#include "CSVDialog.h"
#include "CSVMoves.h"
#include "CSVSheet.h"
#include "GetCSV.h"
#include "StagingSortKey.h"
#include "Work2.h"

#include "Main002Columns.h"
#include "RoutineNames.h"
#include "Windows.h"

#include "codepage/codepage.h"
#include "runtime/errors.h"
#include "small_disk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace detailtest;
using sortkeytest::Answer_Next;
using sortkeytest::Column;

namespace {

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;
using ob::forms::Answer;

QByteArray cp932(const QString& s) { return ob::codepage::encode(s).bytes; }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

// Targets of GetCSV, in the dialog's order.
enum Target { Meishou, Kikaku, Tanni, Suuryou, Genka, Tanka, Shiire, Bikou };

class CSVImport : public DetailScreen {
protected:
    void SetUp() override
    {
        DetailScreen::SetUp();
        GetCSV::Register_Routines();
        Work2::Register_Routines();
        dir = QDir::currentPath();
    }
    void TearDown() override
    {
        // Closing the detail screen closes the staging grid: decline its save.
        if (CSV_Sheet::Find(QStringLiteral("Work2")))
            prompter.answers.push_front(Answer::Cancel);
        DetailScreen::TearDown();
    }

    QString file(const char* name, const QString& text)
    {
        const QString path = dir + u'/' + QString::fromLatin1(name);
        writeAll(path, cp932(text));
        return path;
    }
    // The File menu's CSV command on the file: the mapping dialog.
    CSV_Dialog* openDialog(const QString& path)
    {
        prompter.files.push_back(path);
        main->mnuFRead2_Click();
        QApplication::processEvents();
        return CSV_Dialog::Find(QStringLiteral("GetCSV"));
    }
    // Maps the targets to the texts given and converts.
    CSV_Sheet* convert(CSV_Dialog& d, const std::vector<std::pair<Target, QString>>& choices, bool skipFirst)
    {
        for (const auto& [t, text] : choices)
            d.Combo1(t).setEditText(text);
        d.Check1->setChecked(skipFirst);
        d.Command1_Click(0);
        QApplication::processEvents();
        return CSV_Sheet::Find(QStringLiteral("Work2"));
    }
    CSV_Sheet* stage(const QString& path, const std::vector<std::pair<Target, QString>>& choices, bool skipFirst)
    {
        CSV_Dialog* d = openDialog(path);
        return d ? convert(*d, choices, skipFirst) : nullptr;
    }
    QString lastMessage() const { return prompter.asked.empty() ? QString() : prompter.asked.back().text; }

    QString dir;
};

TEST_F(CSVImport, DialogOffersTheFieldsOfTheFirstLineAndChecksTheChoices)
{
    CSV_Dialog* d = openDialog(file("first.csv", QStringLiteral("a,,\"b,c\", d \r\n1,2,3,4,5\r\n")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Field_Count(), 5);
    EXPECT_EQ(d->Combo1.Count(), 8);
    EXPECT_EQ(d->Label1(4).text(), QStringLiteral("原価又は定価"));
    for (int i = 0; i < 8; ++i) {
        QComboBox& box = d->Combo1(i);
        ASSERT_EQ(box.count(), 5);
        EXPECT_EQ(box.itemText(0), QStringLiteral("a"));
        EXPECT_EQ(box.itemText(1), QStringLiteral("空欄"));
        EXPECT_EQ(box.itemText(2), QStringLiteral("b,c"));
        EXPECT_EQ(box.itemText(3), QStringLiteral("d"));
        EXPECT_EQ(box.itemText(4), QString());
        EXPECT_EQ(box.currentText(), QString());
    }
    // A typed text matches without its surrounding blanks; one that matches
    // no field stops the check at its target, and the dialog stays.
    CSV_Import::Mapping m;
    d->Combo1(Meishou).setEditText(QStringLiteral("  d "));
    d->Combo1(Kikaku).setEditText(QStringLiteral("空欄"));
    d->Combo1(Tanni).setEditText(QStringLiteral("zz"));
    EXPECT_EQ(d->Check_Select_RTN(m), -1);
    EXPECT_EQ(lastMessage(), QStringLiteral("単位の選択を再度行って下さい。"));
    EXPECT_EQ(prompter.asked.back().title, QString());
    d->Combo1(Tanni).setEditText(QStringLiteral("a"));
    d->Combo1(Bikou).setEditText(QStringLiteral("a"));
    ASSERT_EQ(d->Check_Select_RTN(m), 0);
    EXPECT_EQ(m.fields, (QStringList{"4", "2", "1", "", "", "", "", "1"}));
    d->Command1_Click(1);   // キャンセル
    QApplication::processEvents();
    EXPECT_EQ(CSV_Dialog::Find(QStringLiteral("GetCSV")), nullptr);
    EXPECT_EQ(Work2_FLG, 0);

    // Purchase costs not in use: the 仕入原価 row cannot be chosen.
    MOption_Data[8] = QStringLiteral("0");
    d = openDialog(file("first.csv", QStringLiteral("x,y,\r\n")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Field_Count(), 3);
    EXPECT_FALSE(d->Combo1(Shiire).isEnabled());
    EXPECT_FALSE(d->Label1(Shiire).isEnabled());
    d->Combo1(Shiire).setEditText(QStringLiteral("x"));
    ASSERT_EQ(d->Check_Select_RTN(m), 0);
    EXPECT_EQ(m.fields[Shiire], QString());
    d->Command1_Click(1);
    QApplication::processEvents();

    // An empty first line: "データが有りません", no dialog.
    const size_t asked = prompter.asked.size();
    EXPECT_EQ(openDialog(file("empty.csv", QStringLiteral("\r\nx\r\n"))), nullptr);
    ASSERT_EQ(prompter.asked.size(), asked + 1);
    EXPECT_EQ(lastMessage(), QStringLiteral("データが有りません"));
}

// A file whose first line names its columns as the targets are named (in
// full- or half-width, with blanks or none): the dialog, titled in Japanese,
// skips that line and starts each target on its own column, so that the
// import runs with no combo touched; a refusal names the line of the file.
TEST_F(CSVImport, AHeaderThatNamesTheColumnsImportsWithNoComboTouched)
{
    const QString path = file("named.csv", QStringLiteral("備考,名 称,規　格,単位,ｽｳﾘｮｳ,数量,原価,単　価\r\n"
                                                          "北面,土台,檜,本,x,4,2500,3000\r\n"
                                                          "南面,大引,杉,本,x,2,abc,900\r\n"));
    CSV_Dialog* d = openDialog(path);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Caption(), QStringLiteral("CSV 項目の選択（明細）"));
    EXPECT_TRUE(d->Check1->isChecked()) << "the named first line is skipped";
    const std::pair<Target, const char16_t*> preset[] = {
        {Meishou, u"名 称"}, {Kikaku, u"規　格"}, {Tanni, u"単位"}, {Suuryou, u"数量"},
        {Genka, u"原価"},   {Tanka, u"単　価"}, {Shiire, u""},      {Bikou, u"備考"}};
    for (const auto& [target, text] : preset)
        EXPECT_EQ(d->Combo1(target).currentText(), QString::fromUtf16(text)) << target;
    // A choice the user changes stays theirs when the box is ticked again.
    d->Combo1(Bikou).setEditText(QStringLiteral("規　格"));
    d->Check1->setChecked(false);
    d->Check1->setChecked(true);
    EXPECT_EQ(d->Combo1(Bikou).currentText(), QStringLiteral("規　格"));
    d->Combo1(Bikou).setCurrentIndex(0);

    // コンバート開始 by its key: the focus is on it.
    QPushButton& start = d->Command1(0);
    ASSERT_EQ(d->focusWidget(), &start);
    QTest::keyClick(&start, Qt::Key_Space);
    QApplication::processEvents();
    CSV_Sheet* w = CSV_Sheet::Find(QStringLiteral("Work2"));
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("土台"));
    EXPECT_EQ(g.TextMatrix(1, 3), QStringLiteral("檜"));
    EXPECT_EQ(g.TextMatrix(1, 5), QStringLiteral("4"));
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("大引"));

    prompter.asked.clear();
    prompter.answers.push_back(Answer::OK);
    g.Select(1, 1, 2, 1);
    w->Command1_Click(0);   // 移　　動
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("次の行は移動しませんでした。\n"
                                                           "ファイルの 3 行目の「原価」は数値ではありません。")})
        << "the sheet's row 2 is the file's line 3";
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Meishou), QStringLiteral("土台"));
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Bikou), QStringLiteral("北面"));
}

TEST_F(CSVImport, ALinePricedWithoutCostArrivesWithItsUnitPriceAndAmount)
{
    const QString path = file("price.csv", QStringLiteral("名称,数量,単価\r\n釘,3,1500\r\n"));
    CSV_Sheet* w = stage(path, {{Meishou, QStringLiteral("名称")}, {Suuryou, QStringLiteral("数量")},
                                {Tanka, QStringLiteral("単価")}},
                         true);
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(Work2_FLG, 1);
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    // One row per line of the file, the skipped first line leaving the last row empty.
    ASSERT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.Cols(), 16);
    EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("名　称"));
    EXPECT_EQ(g.TextMatrix(0, 10), QStringLiteral("sort_1"));
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("釘"));
    EXPECT_EQ(g.TextMatrix(1, 5), QStringLiteral("3"));
    EXPECT_EQ(g.DisplayText(1, 7), QStringLiteral("1,500"));
    EXPECT_EQ(g.TextMatrix(2, 2), QString());
    EXPECT_EQ(g.TextMatrix(2, 0), QStringLiteral("2"));
    // Below the detail screen, which keeps the upper half.
    QMdiSubWindow* detail = Main002::Instance()->MdiWindow();
    EXPECT_GT(w->MdiWindow()->y(), 0);
    EXPECT_LE(detail->geometry().bottom(), w->MdiWindow()->y());
    EXPECT_TRUE(w->MdiWindow()->windowFlags() & Qt::FramelessWindowHint);
    // The two buttons side by side along the bottom, the grid above them.
    EXPECT_TRUE(w->Command1(0).isVisible());
    EXPECT_EQ(w->Command1(0).geometry().top(), w->Command1(1).geometry().top());
    EXPECT_LT(w->Command1(0).geometry().right(), w->Command1(1).geometry().left() + 2);
    EXPECT_LE(g.geometry().bottom(), w->Command1(0).geometry().top());
    EXPECT_GT(g.width(), w->width() * 9 / 10);
    // The detail screen made lower: the staging grid takes the rest below it.
    const QRect area = main->mdiArea()->viewport()->rect();
    detail->resize(detail->width(), area.height() / 3);
    QApplication::processEvents();
    EXPECT_NEAR(w->MdiWindow()->y(), detail->height(), 2);
    EXPECT_NEAR(w->MdiWindow()->geometry().bottom(), area.bottom(), 2);

    g.Select(1, 1, 1, 1);
    w->Command1_Click(0);   // 移　　動
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Meishou), QStringLiteral("釘"));
    EXPECT_EQ(grid().ValueMatrix(1, S::Col_Tanka), 1500);
    EXPECT_EQ(grid().DisplayText(1, S::Col_Tanka), QStringLiteral("1,500"));
    EXPECT_EQ(grid().ValueMatrix(1, S::Col_Uri_Tanka), 1500);
    EXPECT_EQ(grid().ValueMatrix(1, S::Col_Suuryou), 3);
    EXPECT_EQ(grid().ValueMatrix(1, S::Col_Kingaku), 4500);
    EXPECT_EQ(grid().DisplayText(1, S::Col_Kingaku), QStringLiteral("4,500"));
    EXPECT_EQ(Main002::Instance()->Text1(1).text(), QStringLiteral("\u00A54,500"));   // the level's 金額
    ASSERT_EQ(g.Rows(), 2);   // the moved row left the staging grid
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("1"));

    // A second move goes on after the lines of the first.
    g.Select(1, 1, 1, 1);
    w->Command1_Click(0);
    EXPECT_EQ(g.Rows(), 1);
    EXPECT_EQ(grid().TextMatrix(2, S::Col_Meishou), QString());
}

// Figures as files write them move with their lines; a line whose figure is
// no number, or too large for its column, is told by its row and column,
// stays on the sheet marked, and nothing of it reaches the detail grid.
TEST_F(CSVImport, AFigureThatDoesNotReadKeepsItsLineOnTheSheetMarked)
{
    const QString path = file("figures.csv", QStringLiteral("名称,数量,単価\r\n釘,３,\"\\2,000\"\r\n板,abc,100\r\n"
                                                           "柱,2,99999999999999999\r\n"));
    CSV_Sheet* w = stage(path, {{Meishou, QStringLiteral("名称")}, {Suuryou, QStringLiteral("数量")},
                                {Tanka, QStringLiteral("単価")}},
                         true);
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    ASSERT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.TextMatrix(1, 7), QStringLiteral("\\2,000"));

    prompter.asked.clear();
    prompter.answers.push_back(Answer::OK);
    g.Select(1, 1, 3, 1);
    w->Command1_Click(0);   // 移　　動
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("次の行は移動しませんでした。\n"
                                                           "ファイルの 3 行目の「数量」は数値ではありません。\n"
                                                           "ファイルの 4 行目の「単価」の値が大きすぎます。")});
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Meishou), QStringLiteral("釘"));
    EXPECT_EQ(grid().ValueMatrix(1, S::Col_Suuryou), 3);
    EXPECT_EQ(grid().ValueMatrix(1, S::Col_Tanka), 2000);
    EXPECT_EQ(grid().ValueMatrix(1, S::Col_Kingaku), 6000);
    for (int c = 1; c < grid().Cols(); ++c)
        EXPECT_EQ(grid().TextMatrix(2, c), QString()) << c;   // nothing of the lines that stayed
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("板"));
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("柱"));
    for (int r = 1; r <= 2; ++r)
        EXPECT_EQ(g.CellBackColorAt(r, 2), CSV_Sheet::Refused_Row_Color) << r;
    EXPECT_NE(g.CellBackColorAt(3, 2), CSV_Sheet::Refused_Row_Color);
}

// A block out of the middle of the sheet: the rows that move leave, the
// row refused for its figure stays marked where it now stands, and the rows
// below the block are numbered again after those above it.
TEST_F(CSVImport, ABlockFromTheMiddleLeavesTheRestNumberedAndTheRefusedRowMarked)
{
    const QString path = file("middle.csv", QStringLiteral("名称,数量\r\n一,1\r\n二,007\r\n三,abc\r\n四,1.50\r\n五,5\r\n"));
    CSV_Sheet* w = stage(path, {{Meishou, QStringLiteral("名称")}, {Suuryou, QStringLiteral("数量")}}, true);
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    ASSERT_EQ(g.Rows(), 7);
    prompter.answers.push_back(Answer::OK);
    g.Select(2, 1, 4, 1);
    w->Command1_Click(0);   // 移　　動
    EXPECT_EQ(lastMessage(), QStringLiteral("次の行は移動しませんでした。\nファイルの 4 行目の「数量」は数値ではありません。"));
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Meishou), QStringLiteral("二"));
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Suuryou), QStringLiteral("7"));
    EXPECT_EQ(grid().TextMatrix(2, S::Col_Meishou), QStringLiteral("四"));
    EXPECT_EQ(grid().TextMatrix(2, S::Col_Suuryou), QStringLiteral("1.5"));
    ASSERT_EQ(g.Rows(), 5);
    const QStringList names{QStringLiteral("一"), QStringLiteral("三"), QStringLiteral("五"), QString()};
    for (int r = 1; r < g.Rows(); ++r) {
        EXPECT_EQ(g.TextMatrix(r, 0), QString::number(r)) << r;
        EXPECT_EQ(g.TextMatrix(r, 2), names[r - 1]) << r;
        EXPECT_EQ(g.CellBackColorAt(r, 2) == CSV_Sheet::Refused_Row_Color, r == 2) << r;
    }
}

// Files as others save them, from the File menu: UTF-8 without the mark and
// a cell with a line break stage as their lines; random bytes are refused
// with the file and line before any dialog; a text longer than its field
// stays on the sheet, told, and nothing of it reaches the detail grid.
TEST_F(CSVImport, FilesFromOtherProgramsStageAsTheirLinesOrAreRefused)
{
    const QString utf8 = dir + QStringLiteral("/utf8.csv");
    writeAll(utf8, QStringLiteral("名称,規格,単位,数量\r\n\"フローリング\",\"12mm\n（無垢）\",㎡,3\r\n"
                                  "巾木,%1,m,2\r\n釘,N50,%2,1\r\n")
                       .arg(QString(119, QChar(u'規'))).arg(QString(11, QChar(u'箱')))
                       .toUtf8());
    CSV_Sheet* w = stage(utf8, {{Meishou, QStringLiteral("名称")}, {Kikaku, QStringLiteral("規格")},
                                {Tanni, QStringLiteral("単位")}, {Suuryou, QStringLiteral("数量")}},
                         true);
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    ASSERT_EQ(g.Rows(), 5);   // three lines, the skipped header's row left empty
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("フローリング"));
    EXPECT_EQ(g.TextMatrix(1, 3), QStringLiteral("12mm\n（無垢）"));
    EXPECT_EQ(g.TextMatrix(1, 4), QStringLiteral("㎡"));
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("巾木"));

    const size_t asked = prompter.asked.size();
    prompter.answers.push_back(Answer::OK);
    prompter.answers.push_back(Answer::OK);
    g.Select(1, 1, 3, 1);
    w->Command1_Click(0);   // 移　　動
    ASSERT_EQ(prompter.asked.size(), asked + 2) << prompter.texts().join(u'|').toStdString();
    // Told by their lines of the file: the cell with a line break took two.
    EXPECT_EQ(prompter.asked[asked].text, CSV_Moves::Long_Text_Message(4, QStringLiteral("規格・仕様"), 100));
    EXPECT_EQ(prompter.asked[asked + 1].text, CSV_Moves::Long_Text_Message(5, QStringLiteral("単位"), 10));
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Kikaku), QStringLiteral("12mm\n（無垢）"));
    EXPECT_EQ(grid().ValueMatrix(1, S::Col_Suuryou), 3);
    EXPECT_EQ(grid().TextMatrix(2, S::Col_Meishou), QString());   // nothing of the lines that stayed
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("巾木"));
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("釘"));
    prompter.answers.push_back(Answer::Cancel);   // no save of the rows left
    w->Command1_Click(1);
    QApplication::processEvents();

    // 200 KB of random bytes: told, no dialog, no staging grid.
    QByteArray noise(200 * 1024, '\0');
    quint32 x = 7;
    for (char& b : noise) {
        x = x * 1664525u + 1013904223u;
        b = char(x >> 24);
    }
    const QString junk = dir + QStringLiteral("/junk.csv");
    writeAll(junk, noise);
    prompter.answers.push_back(Answer::OK);
    EXPECT_EQ(openDialog(junk), nullptr);
    EXPECT_EQ(CSV_Sheet::Find(QStringLiteral("Work2")), nullptr);
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("CSVファイルを読み込めません。\r\njunk.csv\r\n")))
        << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().endsWith(QStringLiteral("行目に読み取れない文字があります。"))) << lastMessage().toStdString();
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(u'|').toStdString();
}

// The mapping dialog and the staging grid opened from the File menu are the
// window table's current windows of their names while they are there; the
// grid's open state is the table's, and unloaded through the table (its
// save declined) it is gone from it.
TEST_F(CSVImport, TheDialogAndTheGridAreTheWindowTables)
{
    const QString path = file("table.csv", QStringLiteral("名称,数量\r\n釘,3\r\n"));
    CSV_Dialog* d = openDialog(path);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Windows::Current<CSV_Dialog>(QStringLiteral("GetCSV")), d);
    EXPECT_EQ(Windows::Current(QStringLiteral("Work2")), nullptr);
    EXPECT_FALSE(Windows::Is_Open(QStringLiteral("Work2")));
    d->Command1_Click(1);   // キャンセル
    QApplication::processEvents();
    EXPECT_EQ(Windows::Current(QStringLiteral("GetCSV")), nullptr);

    d = openDialog(path);
    ASSERT_NE(d, nullptr);
    CSV_Sheet* w = convert(*d, {{Meishou, QStringLiteral("名称")}, {Suuryou, QStringLiteral("数量")}}, true);
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(Windows::Current(QStringLiteral("GetCSV")), nullptr);   // the dialog closed on converting
    EXPECT_EQ(Windows::Current<CSV_Sheet>(QStringLiteral("Work2")), w);
    EXPECT_TRUE(Windows::Is_Shown(QStringLiteral("Work2")));
    EXPECT_EQ(Work2_FLG, 1);
    // While the grid is shown the File menu opens no other dialog.
    prompter.files.push_back(path);
    main->mnuFRead2_Click();
    QApplication::processEvents();
    EXPECT_EQ(Windows::Current(QStringLiteral("GetCSV")), nullptr);
    prompter.files.clear();

    prompter.answers.push_back(Answer::Cancel);   // "CSVファイルを保存しますか？"
    ASSERT_TRUE(Windows::Unload(QStringLiteral("Work2")));
    QApplication::processEvents();
    EXPECT_FALSE(Windows::Is_Open(QStringLiteral("Work2")));
    EXPECT_EQ(Work2_FLG, 0);
    EXPECT_EQ(Windows::Current(QStringLiteral("Work2")), nullptr);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("CSVファイルを保存しますか？"));
}

// The save on closing on a full disk: the file there stays byte for byte and
// the full-disk text is shown, the save offered again; with room the same
// close writes the whole file.
TEST_F(CSVImport, TheSaveOnAFullDiskLeavesTheOldFileAndIsTold)
{
    ob::testsupport::Small_Disk disk;
    const QString target = disk.file(QStringLiteral("rest.CSV"));
    writeAll(target, "old");
    const QString path = file("list.csv", QStringLiteral("名称,数量\r\n釘,3\r\nボルト,4\r\n"));
    const std::vector<std::pair<Target, QString>> mapping{{Meishou, QStringLiteral("名称")}, {Suuryou, QStringLiteral("数量")}};
    CSV_Sheet* w = stage(path, mapping, true);
    ASSERT_NE(w, nullptr);
    disk.fill();
    prompter.asked.clear();
    // Save (the file chosen in the dialog), the failure told, and not again.
    prompter.answers = {Answer::OK, Answer::OK, Answer::Cancel};
    prompter.files = {target};
    w->Command1_Click(1);
    QApplication::processEvents();
    const QStringList asked = prompter.texts();
    ASSERT_EQ(asked.size(), 3) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked[1].startsWith(ob::rt::diskFullText())) << asked[1].toStdString();
    EXPECT_EQ(asked[2], QStringLiteral("CSVファイルを保存しますか？"));
    EXPECT_EQ(readAll(target), QByteArray("old"));

    disk.free();
    w = stage(path, mapping, true);
    ASSERT_NE(w, nullptr);
    prompter.asked.clear();
    prompter.answers = {Answer::OK, Answer::OK};
    prompter.files = {target};
    w->Command1_Click(1);
    QApplication::processEvents();
    EXPECT_EQ(lastMessage(), QStringLiteral("保存が終了しました。"));
    EXPECT_EQ(readAll(target), cp932(QStringLiteral("\"名称\",\"規格\",\"単位\",\"数量\",\"原価\",\"単価\",\"仕入原価\",\"備考\"\r\n"
                                                    "\"釘\",\"\",\"\",3,0,0,0,\"\"\r\n"
                                                    "\"ボルト\",\"\",\"\",4,0,0,0,\"\"\r\n")));
}

TEST_F(CSVImport, TheRowsLeftAreSavedWithTheExtensionQuotedAndReadBackTheSame)
{
    const QString path = file("list.csv", QStringLiteral("名称,規格,単位,数量,原価,単価,仕入原価,備考\r\n"
                                                         "\"ボルト\"\"M12\"\"\",六角,本,abc,1200,12.5,,\"備,考\"\r\n"
                                                         "釘,,本,3\r\n"));
    CSV_Sheet* w = stage(path, {{Meishou, QStringLiteral("名称")},   {Kikaku, QStringLiteral("規格")},
                                {Tanni, QStringLiteral("単位")},     {Suuryou, QStringLiteral("数量")},
                                {Genka, QStringLiteral("原価")},     {Tanka, QStringLiteral("単価")},
                                {Shiire, QStringLiteral("仕入原価")}, {Bikou, QStringLiteral("名称")}},
                         true);
    ASSERT_NE(w, nullptr);
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("ボルト\"M12\""));
    EXPECT_EQ(g.TextMatrix(1, 5), QStringLiteral("abc"));   // no number: shown as it is, and saved so
    EXPECT_EQ(g.TextMatrix(1, 9), QString());               // 名称's field serves 名称 only
    // "終　　了": save under "rest"; rest.CSV already there is asked about first.
    writeAll(dir + QStringLiteral("/rest.CSV"), "old");
    prompter.answers = {Answer::OK, Answer::Cancel, Answer::OK, Answer::OK};
    prompter.files = {dir + QStringLiteral("/rest"), dir + QStringLiteral("/rest")};
    w->Command1_Click(1);
    QApplication::processEvents();
    EXPECT_EQ(Work2_FLG, 0);
    EXPECT_EQ(CSV_Sheet::Find(QStringLiteral("Work2")), nullptr);
    EXPECT_TRUE(Main002::Instance()->MdiWindow()->isMaximized());
    const QStringList asked = prompter.texts();
    ASSERT_GE(asked.size(), 5) << asked.join(u'|').toStdString();
    EXPECT_EQ(asked[asked.size() - 5], QStringLiteral("CSVファイルを保存しますか？"));
    EXPECT_EQ(asked[asked.size() - 4], QStringLiteral("rest.CSV は既に存在します。\r\n上書きしますか？"));
    EXPECT_EQ(asked[asked.size() - 3], QStringLiteral("CSVファイルを保存しますか？"));
    EXPECT_EQ(asked.back(), QStringLiteral("保存が終了しました。"));
    EXPECT_EQ(prompter.fileRequests.back().title, QStringLiteral("CSVファイルの保存"));
    const QByteArray saved = readAll(dir + QStringLiteral("/rest.CSV"));
    EXPECT_EQ(saved, cp932(QStringLiteral("\"名称\",\"規格\",\"単位\",\"数量\",\"原価\",\"単価\",\"仕入原価\",\"備考\"\r\n"
                                          "\"ボルト\"\"M12\"\"\",\"六角\",\"本\",\"abc\",1200,12.5,0,\"\"\r\n"
                                          "\"釘\",\"\",\"本\",3,0,0,0,\"\"\r\n")))
        << "the rows left, and no empty row after them";
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/rest")));

    // Read back through the same path: the same rows.
    w = stage(dir + QStringLiteral("/rest.CSV"),
              {{Meishou, QStringLiteral("名称")}, {Kikaku, QStringLiteral("規格")}, {Genka, QStringLiteral("原価")}}, true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->vsFlexGrid1->TextMatrix(1, 2), QStringLiteral("ボルト\"M12\""));
    EXPECT_EQ(w->vsFlexGrid1->TextMatrix(1, 3), QStringLiteral("六角"));
    EXPECT_EQ(w->vsFlexGrid1->ValueMatrix(1, 6), 1200);
}

TEST_F(CSVImport, AFailedSaveIsToldWithItsCauseAndOfferedAgain)
{
    CSV_Sheet* w = stage(file("one.csv", QStringLiteral("名称\r\n釘\r\n")), {{Meishou, QStringLiteral("名称")}}, true);
    ASSERT_NE(w, nullptr);
    // A folder that is not there, then the save declined.
    prompter.answers = {Answer::OK, Answer::OK, Answer::Cancel};
    prompter.files = {dir + QStringLiteral("/no-such-folder/rest.csv")};
    w->Command1_Click(1);
    QApplication::processEvents();
    const std::vector<ob::forms::ScriptedPrompter::Asked>& asked = prompter.asked;
    ASSERT_GE(asked.size(), 3u);
    const auto& failure = asked[asked.size() - 2];
    EXPECT_TRUE(failure.text.startsWith(QStringLiteral("CSVファイルを保存できませんでした。"))) << failure.text.toStdString();
    EXPECT_TRUE(failure.text.contains(QStringLiteral("no-such-folder"))) << failure.text.toStdString();
    EXPECT_EQ(failure.title, QStringLiteral("注　意"));
    EXPECT_EQ(asked.back().text, QStringLiteral("CSVファイルを保存しますか？"));
    EXPECT_EQ(Work2_FLG, 0);
}

TEST_F(CSVImport, ClosingTheDetailScreenClosesTheStagingGridWithTheOfferToSave)
{
    CSV_Sheet* w = stage(file("one.csv", QStringLiteral("名称\r\n釘\r\n")), {{Meishou, QStringLiteral("名称")}}, false);
    ASSERT_NE(w, nullptr);
    // While a staging grid is open the CSV command starts nothing.
    const size_t requests = prompter.fileRequests.size();
    main->mnuFRead2_Click();
    EXPECT_EQ(prompter.fileRequests.size(), requests);
    prompter.answers = {Answer::Cancel};
    ASSERT_TRUE(Routines::Call(Routine_Names::Main002_Unload));
    QApplication::processEvents();
    EXPECT_EQ(Main002_FLG, 0);
    EXPECT_EQ(Work2_FLG, 0);
    EXPECT_EQ(CSV_Sheet::Find(QStringLiteral("Work2")), nullptr);
    EXPECT_TRUE(prompter.texts().contains(QStringLiteral("CSVファイルを保存しますか？")));
}

TEST_F(CSVImport, MovesAreRefusedWhenTheDetailGridHasNoRoomAndFollowTheLayout)
{
    CSV_Sheet* w = stage(file("many.csv", QStringLiteral("名称,備考\r\nA,a\r\nB,b\r\nC,c\r\n")),
                         {{Meishou, QStringLiteral("名称")}, {Bikou, QStringLiteral("備考")}}, true);
    ASSERT_NE(w, nullptr);
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    // A detail grid used up to two rows before its last: three rows do not fit.
    const int lastLine = grid().Rows() - 1;
    for (int r = 1; r <= lastLine - 2; ++r)
        grid().SetTextMatrix(r, S::Col_Meishou, QStringLiteral("x"));
    g.Select(1, 1, 3, 1);
    const size_t asked = prompter.asked.size();
    w->Command1_Click(0);
    ASSERT_EQ(prompter.asked.size(), asked + 1);
    EXPECT_EQ(lastMessage(), Staging_Moves::No_Room_Message());
    EXPECT_EQ(g.Rows(), 5);
    EXPECT_EQ(grid().TextMatrix(lastLine - 1, S::Col_Meishou), QString());
    // Two fit.
    g.Select(3, 1, 2, 1);
    w->Command1_Click(0);
    EXPECT_EQ(grid().TextMatrix(lastLine - 1, S::Col_Meishou), QStringLiteral("B"));
    EXPECT_EQ(grid().TextMatrix(lastLine, S::Col_Meishou), QStringLiteral("C"));
    EXPECT_EQ(grid().TextMatrix(lastLine, S::Col_Bikou), QStringLiteral("c"));
    ASSERT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("A"));
}

TEST_F(CSVImport, OnATimberLevelOnlyNameAndRemarkMoveAfterTheQuestion)
{
    CSV_Sheet* w = stage(file("wood.csv", QStringLiteral("名称,数量,備考\r\n杉,4,乾燥\r\n")),
                         {{Meishou, QStringLiteral("名称")},
                          {Suuryou, QStringLiteral("数量")},
                          {Bikou, QStringLiteral("備考")}},
                         true);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Routines::Call(Routine_Names::Main002_Main002_Set_vsF1_Zaiseki));
    ASSERT_EQ(Sekisan_Mode, QStringLiteral("zaiseki"));
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    g.Select(1, 1, 1, 1);
    prompter.answers = {Answer::Cancel};
    w->Command1_Click(0);
    EXPECT_EQ(lastMessage(), QStringLiteral("名称、備考のみ移動できます。よろしですか？"));
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(grid().TextMatrix(1, Z::Col_Zaishu), QString());
    prompter.answers = {Answer::OK};
    w->Command1_Click(0);
    EXPECT_EQ(grid().TextMatrix(1, Z::Col_Zaishu), QStringLiteral("杉"));
    EXPECT_EQ(grid().TextMatrix(1, Z::Col_Bikou), QStringLiteral("乾燥"));
    EXPECT_EQ(grid().TextMatrix(1, Z::Col_Suuryou), QString());
    EXPECT_EQ(g.Rows(), 2);
}

// The move checks each line's calculation as the detail grid will do it:
// a quantity of 20 digits, or a price whose amount overflows, keeps its row
// on the sheet, marked and told by its line of the file (after a sort too),
// as a figure that does not read does, and only that row; the other rows of the block move whole. A figure the
// sheet holds but no line can take ("1e300") never stops the save of the
// rows left.
TEST_F(CSVImport, ARowThatWouldNotCalculateStaysAloneToldByItsLineOfTheFile)
{
    QString text = QStringLiteral("名称,数量,原価,単価\r\n");
    const char16_t* rows[] = {u"一,2,1000,",           u"二,100000000000000000000,1,",
                              u"三,1000000,1000000000000,", u"四,3,,1200",
                              u"五,2,922337203685477.5807,", u"六,1e300,,"};
    for (const char16_t* r : rows)
        text += QString::fromUtf16(r) + QStringLiteral("\r\n");
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("柱%1,1,100,\r\n").arg(i);
    CSV_Sheet* w = stage(file("calc.csv", text),
                         {{Meishou, QStringLiteral("名称")}, {Suuryou, QStringLiteral("数量")},
                          {Genka, QStringLiteral("原価")}, {Tanka, QStringLiteral("単価")}},
                         true);
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    // Sorted by 名称 descending, the rows no longer stand at their lines.
    g.Select(1, 2);
    w->Sort_RTN(QStringLiteral("d"), 0);
    ASSERT_NE(g.TextMatrix(1, 2), QStringLiteral("一"));
    prompter.asked.clear();
    g.Select(1, 1, g.Rows() - 1, 1);
    w->Command1_Click(0);   // 移　　動
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
    const QString told = prompter.asked[0].text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("次の行は移動しませんでした。\n"))) << told.toStdString();
    QStringList lines = told.split(u'\n').mid(1);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ファイルの 3 行目は金額が大きすぎるため計算できません。"),
                                  QStringLiteral("ファイルの 4 行目は金額が大きすぎるため計算できません。"),
                                  QStringLiteral("ファイルの 6 行目は金額が大きすぎるため計算できません。"),
                                  QStringLiteral("ファイルの 7 行目の「数量」は数値ではありません。")}));
    // The sheet keeps the four, marked, and the empty row of the skipped line.
    QStringList left;
    for (int r = 1; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, 2).isEmpty())
            continue;
        left << g.TextMatrix(r, 2);
        EXPECT_EQ(g.CellBackColorAt(r, 2), CSV_Sheet::Refused_Row_Color) << r;
    }
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("三"), QStringLiteral("二"), QStringLiteral("五"), QStringLiteral("六")}));
    // The other 62 lines are in the detail grid, calculated; nothing of the four.
    QStringList names;
    for (int r = 1; !grid().TextMatrix(r, S::Col_Meishou).isEmpty(); ++r) {
        names << grid().TextMatrix(r, S::Col_Meishou);
        if (grid().TextMatrix(r, S::Col_Meishou) == QStringLiteral("一"))
            EXPECT_EQ(grid().TextMatrix(r, S::Col_Genka_Kingaku), QStringLiteral("2000"));
        if (grid().TextMatrix(r, S::Col_Meishou) == QStringLiteral("四"))
            EXPECT_EQ(grid().TextMatrix(r, S::Col_Kingaku), QStringLiteral("3600"));
    }
    EXPECT_EQ(names.size(), 62);
    for (const char* stayed : {"二", "三", "五", "六"})
        EXPECT_FALSE(names.contains(QString::fromUtf8(stayed))) << stayed;

    // Closing: the rows left are saved as the file gave them.
    prompter.asked.clear();
    prompter.answers = {Answer::OK, Answer::OK};
    prompter.files = {dir + QStringLiteral("/left.csv")};
    w->Command1_Click(1);
    QApplication::processEvents();
    EXPECT_EQ(CSV_Sheet::Find(QStringLiteral("Work2")), nullptr);
    EXPECT_EQ(prompter.texts().value(1), QStringLiteral("保存が終了しました。")) << prompter.texts().join(u'|').toStdString();
    const QString saved = ob::codepage::decode(readAll(dir + QStringLiteral("/left.csv")));
    EXPECT_TRUE(saved.contains(QStringLiteral("\"六\",\"\",\"\",\"1e300\",0,0,0,\"\"\r\n"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("\"五\",\"\",\"\",2,922337203685477.5807,0,0,\"\"\r\n")))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("\"二\",\"\",\"\",100000000000000000000,1,0,0,\"\"\r\n")))
        << saved.toStdString();
}

TEST_F(CSVImport, TheStagingGridSortsRefusesEditsAndShowsItsPopup)
{
    CSV_Sheet* w = stage(file("sort.csv", QStringLiteral("名称,数量\r\nb,10\r\na,9\r\nc,100\r\n")),
                         {{Meishou, QStringLiteral("名称")}, {Suuryou, QStringLiteral("数量")}}, true);
    ASSERT_NE(w, nullptr);
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    // The row-number column: nothing.
    g.Select(1, 0);
    w->Sort_RTN(QStringLiteral("a"), 0);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("b"));
    // 数量 by value, through the Edit menu.
    g.Select(1, 5);
    main->mdiArea()->setActiveSubWindow(w->MdiWindow());
    main->Edit_Command(MDIForm1::EditCommand::SortDesc, MDIForm1::Route::Edit);
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("c"));
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("b"));
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("1"));
    // By the hidden key columns.
    w->Set_Sort_Key({2, 0, 0, 0, 0, 0});
    EXPECT_EQ(g.TextMatrix(1, 10), QStringLiteral("c"));
    w->Sort_RTN(QStringLiteral("aa"), 1);
    EXPECT_EQ(g.TextMatrix(1, 2), QString());   // the row the skipped line left empty
    EXPECT_EQ(g.TextMatrix(2, 2), QStringLiteral("a"));
    EXPECT_EQ(g.TextMatrix(4, 2), QStringLiteral("c"));
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
    // No cell can be edited.
    g.Select(1, 2);
    g.EditCell();
    EXPECT_FALSE(g.IsEditing());
    // The right button shows PopM3.
    Q_EMIT g.MouseDown(2, 0, 100, 100);
    QMenu* popup = main->Menu(QStringLiteral("PopM3_mnuFile"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
    // A row resized by the user sets every row, at least 300 twips.
    g.SetRowHeight(2, 100);
    Q_EMIT g.AfterUserResize(2, -1);
    EXPECT_EQ(g.RowHeight(1), g.RowHeight(3));
    EXPECT_GE(g.RowHeight(1), 290);   // 300 twips, to the pixel
}

TEST_F(CSVImport, TheKeyDialogSortsTheStagingGridByNameThenUnitPrice)
{
    Staging_Sort_Key::Register_Routines();
    CSV_Sheet* w = stage(file("keys.csv", QStringLiteral("名称,単価\r\na,500\r\nb,300\r\na,20\r\n")),
                         {{Meishou, QStringLiteral("名称")}, {Tanka, QStringLiteral("単価")}}, false);
    ASSERT_NE(w, nullptr);
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    main->mdiArea()->setActiveSubWindow(w->MdiWindow());
    QApplication::processEvents();
    // 名称, 単価 and Key なし, descending: by name, equal names by price.
    Answer_Next<W2_SKey>(1, {QStringLiteral("名称"), QStringLiteral("単価"), QStringLiteral("Key なし")});
    main->Edit_Command(MDIForm1::EditCommand::SortKey, MDIForm1::Route::Edit);
    EXPECT_EQ(Column(g, 2, 1, 4), (QStringList{"名称", "b", "a", "a"}));
    EXPECT_EQ(Column(g, 7, 1, 4), (QStringList{"単価", "300", "500", "20"}));
    // Key 2 "Key なし" ends the keys: by name alone, the equal names keep their order.
    Answer_Next<W2_SKey>(0, {QStringLiteral("名称"), QStringLiteral("Key なし"), QStringLiteral("単価")});
    main->Edit_Command(MDIForm1::EditCommand::SortKey, MDIForm1::Route::Popup3);
    EXPECT_EQ(Column(g, 2, 1, 4), (QStringList{"a", "a", "b", "名称"}));
    EXPECT_EQ(Column(g, 7, 1, 3), (QStringList{"500", "20", "300"}));
    EXPECT_EQ(Column(g, 0, 1, 4), (QStringList{"1", "2", "3", "4"}));
    // Key 1 empty: nothing is sorted.
    Answer_Next<W2_SKey>(1, {QString(), QStringLiteral("名称")});
    main->Edit_Command(MDIForm1::EditCommand::SortKey, MDIForm1::Route::Edit);
    EXPECT_EQ(Column(g, 2, 1, 4), (QStringList{"a", "a", "b", "名称"}));
}

} // namespace

namespace {

// A figure far beyond the money range ("1e308" in 単価) is staged as read:
// the sheet paints it as its text, every time, and the move refuses its row
// by its line while the other rows move.
TEST_F(CSVImport, AFigureBeyondEveryRangePaintsAsReadAndStaysByItsLine)
{
    CSV_Sheet* w = stage(file("huge.csv", QStringLiteral("名称,単価\r\n柱,1e308\r\n梁,1200\r\n")),
                         {{Meishou, QStringLiteral("名称")}, {Tanka, QStringLiteral("単価")}}, true);
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    int huge = -1;
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 1; c < g.Cols(); ++c)
            if (g.TextMatrix(r, c) == QStringLiteral("1e308"))
                huge = c;
    ASSERT_GT(huge, 0);
    w->resize(900, 300);
    w->show();
    QImage image;
    EXPECT_NO_THROW(image = w->grab().toImage());
    EXPECT_FALSE(image.isNull());
    EXPECT_NO_THROW(QApplication::processEvents());
    EXPECT_EQ(g.DisplayText(1, huge), QStringLiteral("1e308"));

    prompter.asked.clear();
    g.Select(1, 1, 2, 1);
    w->Command1_Click(0);   // 移　　動
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompter.asked[0].text.contains(QStringLiteral("2 行目"))) << prompter.asked[0].text.toStdString();
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Meishou), QStringLiteral("梁"));
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("柱"));
    EXPECT_NO_THROW(w->grab());
}

} // namespace

// The staging grid by keys: Tab and Shift+Tab leave it for its buttons and
// come back, the rows selected by Shift+↓ staying selected; each button has
// a key, named in its tooltip, that presses it from the grid.
TEST_F(CSVImport, TabLeavesTheStagingGridForItsButtonsWhichHaveKeysOfTheirOwn)
{
    // コンバート開始, which has the focus as the dialog opens, is pressed by Enter.
    CSV_Dialog* d = openDialog(file("keys.csv", QStringLiteral("名称\r\na\r\nb\r\nc\r\n")));
    ASSERT_NE(d, nullptr);
    d->Combo1(Meishou).setEditText(QStringLiteral("名称"));
    d->Check1->setChecked(true);
    d->Command1(0).setFocus(Qt::TabFocusReason);
    QTest::keyClick(&d->Command1(0), Qt::Key_Return);
    QApplication::processEvents();
    CSV_Sheet* w = CSV_Sheet::Find(QStringLiteral("Work2"));
    ASSERT_NE(w, nullptr) << "Enter converts";
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    main->mdiArea()->setActiveSubWindow(w->MdiWindow());
    g.setFocus();
    g.Select(2, 2);
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QTest::keyClick(to, key, mods);
        QApplication::processEvents();
    };
    press(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(w->Selected_Rows(), std::make_pair(2, 3));
    const struct {
        Qt::KeyboardModifiers mods;
        QWidget* to;
    } steps[] = {
        {Qt::NoModifier, &w->Command1(0)},   {Qt::NoModifier, &w->Command1(1)}, {Qt::ShiftModifier, &w->Command1(0)},
        {Qt::ShiftModifier, &g},              {Qt::ShiftModifier, &w->Command1(1)}, {Qt::NoModifier, &g},
    };
    for (const auto& s : steps) {
        press(Qt::Key_Tab, s.mods);
        EXPECT_EQ(QApplication::focusWidget(), s.to);
        EXPECT_EQ(w->Selected_Rows(), std::make_pair(2, 3));
    }
    EXPECT_EQ(w->Command1(0).toolTip(), QStringLiteral("移動 (Alt+M)"));
    EXPECT_EQ(w->Command1(1).toolTip(), QStringLiteral("終了 (Alt+X)"));
    ASSERT_EQ(QApplication::focusWidget(), &g);
    press(Qt::Key_M, Qt::AltModifier);   // 移　　動
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Meishou), QStringLiteral("b"));
    EXPECT_EQ(grid().TextMatrix(2, S::Col_Meishou), QStringLiteral("c"));
    EXPECT_EQ(g.TextMatrix(1, 2), QStringLiteral("a"));
    prompter.answers = {Answer::Cancel};   // the rest is not saved
    press(Qt::Key_X, Qt::AltModifier);      // 終　　了
    EXPECT_EQ(Work2_FLG, 0);
    EXPECT_EQ(QApplication::focusWidget(), &grid()) << "back in the detail grid";
}
