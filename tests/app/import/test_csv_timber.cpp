// The CSV import of timber lines into a new estimate's detail-entry screen,
// opened from the File menu as the user does: GetCSV2 over the file's first
// line with its unit options, Work3 below the detail screen with the log
// rule applied, moves onto a timber list (volume and amounts calculated, the
// unit price kept) and onto a level of detail lines, and the rows left saved
// and read back.
#include "../estimate/DetailScreen.h"
#include "../tools/sort_key_dialogs.h"

#include "CSVDialog.h"
#include "CSVSheet.h"
#include "GetCSV2.h"
#include "StagedColumns.h"
#include "StagedMoves.h"
#include "StagingSortKey.h"
#include "Work3.h"

#include "Main002Columns.h"
#include "RoutineNames.h"

#include "codepage/codepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

using namespace detailtest;
using sortkeytest::Answer_Next;
using sortkeytest::Column;

namespace {

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;
namespace W3 = Staged_Columns::Work3;
using ob::forms::Answer;

// Test files are written, and the saved file is compared, as the bytes of this encoding rather
// than as Unicode text.
QByteArray cp932(const QString& s) { return ob::codepage::encode(s).bytes; }

// Targets of GetCSV2, in the dialog's order.
enum Target { Zaishu, Toukyu, Atsu, Haba, Naga, Suuryou, Genka, Tanka, Shiire, Bikou };

// Each test starts with a timber list showing and drives the screens through the prompter's
// queues: files and answers have to be queued before the click that asks for them. stage() goes
// from a file to the filled grid, move() from the grid to the level shown.
class CSVTimber : public DetailScreen {
protected:
    // The base SetUp comes first because the level switch below needs the detail screen open. A
    // failed assertion here keeps the test body from running, but TearDown still runs.
    void SetUp() override
    {
        DetailScreen::SetUp();
        GetCSV2::Register_Routines();
        Work3::Register_Routines();
        dir = QDir::currentPath();
        // The level shown becomes a timber list.
        ASSERT_TRUE(Routines::Call(Routine_Names::Main002_Main002_Set_vsF1_Zaiseki));
        // The level decides how a staged row is written: timber columns in this mode, a detail
        // line without prices in "sekisan".
        ASSERT_EQ(Sekisan_Mode, QStringLiteral("zaiseki"));
    }
    // The Cancel goes to the front so that answers a test left in the queue cannot be taken for
    // the save question. It is added only while the grid exists; otherwise it would answer some
    // other prompt.
    void TearDown() override
    {
        // Closing the detail screen closes the staging grid: decline its save.
        if (Work3::Instance())
            prompter.answers.push_front(Answer::Cancel);
        DetailScreen::TearDown();
    }

    QString file(const char* name, const QString& text)
    {
        const QString path = dir + u'/' + QString::fromLatin1(name);
        frametest::WriteAll(path, cp932(text));
        return path;
    }
    // The path is queued before the menu click, whose file prompt takes it. The result is null
    // when the dialog did not open, so callers check it.
    CSV_Dialog* openDialog(const QString& path)
    {
        prompter.files.push_back(path);
        main->mnuFRead2_Click();
        QApplication::processEvents();
        return CSV_Dialog::Find(QStringLiteral("GetCSV2"));
    }
    // Maps the targets in order to the fields named, ticks the options
    // given (2 厚, 3 幅, 4 長) and converts.
    CSV_Sheet* stage(const QString& path, std::initializer_list<int> options = {}, const QStringList& names = Names)
    {
        CSV_Dialog* d = openDialog(path);
        if (!d)
            return nullptr;
        // Disabled targets are skipped, such as the purchase cost when it is not in use. A names
        // list shorter than ten gives an empty text for the rest.
        for (int t = 0; t < 10; ++t)
            if (d->Combo1(t).isEnabled())
                d->Combo1(t).setEditText(names.value(t));
        // The option numbers equal the Target values of the same fields: Atsu 2, Haba 3, Naga 4.
        for (int k : options)
            d->Checks(k).setChecked(true);
        d->Check1->setChecked(true);
        d->Command1_Click(0);
        QApplication::processEvents();
        return Work3::Instance();
    }
    // Rows count from 1 below the heading. Rows that move leave the grid and those below shift up,
    // so later calls must use the new numbers: after move(1, 1) the former row 3 is row 2.
    void move(CSV_Sheet& w, int first, int last)
    {
        w.vsFlexGrid1->Select(first, 1, last, 1);
        w.Command1_Click(0);
        QApplication::processEvents();
    }
    bool ticked(ob::grid::FlexGrid& g, int r, int c) { return g.CellCheckedAt(r, c) == ob::grid::Check::Checked; }

    QString dir;
    inline static const QStringList Names{"材種", "等級", "厚", "幅", "長", "数量", "原価", "単価", "仕入原価", "備考"};
};

// The names match Names, so stage() can map each target without a list of its own.
const QString Header = QStringLiteral("材種,等級,厚,幅,長,数量,原価,単価,仕入原価,備考\r\n");

TEST_F(CSVTimber, TheDialogHasTheTimberTargetsAndUnitOptions)
{
    // Set before the dialog opens, since the disabled purchase cost is checked as soon as it is
    // up.
    MOption_Data[8] = QStringLiteral("0");   // purchase costs not in use
    CSV_Dialog* d = openDialog(file("wood.csv", Header));
    ASSERT_NE(d, nullptr) << prompter.texts().join(u'|').toStdString();
    ASSERT_EQ(d->Combo1.Count(), 10);
    EXPECT_EQ(d->Label1(Naga).text(), QStringLiteral("長(ｍ)"));
    EXPECT_EQ(d->Label1(Suuryou).text(), QStringLiteral("数量（本）"));
    EXPECT_EQ(d->Frame1->title(), QStringLiteral("該当項目の選択    （注：幅が\"0\"の時、丸太と判断する）"));
    EXPECT_EQ(d->Checks(2).text(), QStringLiteral("cm から mm に変換"));
    EXPECT_EQ(d->Checks(4).text(), QStringLiteral("mm から ｍ に変換"));
    EXPECT_FALSE(d->Combo1(Shiire).isEnabled());
    EXPECT_TRUE(d->Combo1(Tanka).isEnabled());
    // No field of the file has this name, so converting is refused with a message naming the
    // width, and Work3_FLG stays 0.
    d->Combo1(Haba).setEditText(QStringLiteral("奥行"));
    d->Command1_Click(0);
    EXPECT_EQ(prompter.asked.back().text, QStringLiteral("幅の選択を再度行って下さい。"));
    EXPECT_EQ(Work3_FLG, 0);
    d->Command1_Click(1);
    QApplication::processEvents();
    EXPECT_EQ(CSV_Dialog::Find(QStringLiteral("GetCSV2")), nullptr);
}

TEST_F(CSVTimber, ALogIsStagedMovedWithItsVolumeAndSavedWithAZeroWidth)
{
    // Three cases of width: "0", empty, and a squared 105 × 105 timber that must not be taken for
    // a log.
    const QString path = file("wood.csv", Header + QStringLiteral("桧,特一,200,0,4,3,,10000,,土台\r\n"
                                                                "杉,一等,200,,4,2,,,,残り\r\n"
                                                                "松,,105,105,3,1,,5000,,\r\n"));
    CSV_Sheet* w = stage(path);
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(Work3_FLG, 1);
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    // The heading row, three lines and the empty last row; the file's own heading line is not
    // staged.
    ASSERT_EQ(g.Rows(), 5);
    EXPECT_EQ(g.Cols(), 19);
    EXPECT_EQ(g.TextMatrix(0, W3::Col_Maruta), QStringLiteral("丸太"));
    EXPECT_EQ(g.TextMatrix(0, W3::Col_Sort_1), QStringLiteral("sort_1"));
    // 幅 0 and 長 4: a log, its width left empty; an empty 幅 likewise.
    EXPECT_TRUE(ticked(g, 1, W3::Col_Maruta));
    EXPECT_EQ(g.TextMatrix(1, W3::Col_Haba), QString());
    EXPECT_TRUE(ticked(g, 2, W3::Col_Maruta));
    EXPECT_FALSE(ticked(g, 3, W3::Col_Maruta));
    EXPECT_EQ(g.TextMatrix(3, W3::Col_Haba), QStringLiteral("105"));

    // Onto the timber list: box ticked, volume of a 20 cm log of 4 m, amounts from the unit price.
    move(*w, 1, 1);
    ob::grid::FlexGrid& d = grid();
    EXPECT_EQ(d.TextMatrix(1, Z::Col_Zaishu), QStringLiteral("桧"));
    EXPECT_TRUE(ticked(d, 1, Z::Col_Maruta));
    EXPECT_EQ(d.TextMatrix(1, Z::Col_Haba), QString());
    EXPECT_EQ(d.ValueMatrix(1, Z::Col_Atsu), 200);
    EXPECT_EQ(d.ValueMatrix(1, Z::Col_Naga), 4);
    // A log counts as the square of its diameter, not as a circle: 0.2 × 0.2 × 4 = 0.16. Three
    // pieces make 0.48, and at 10000 that is 4800.
    EXPECT_EQ(d.ValueMatrix(1, Z::Col_Zaiseki), 0.16);
    EXPECT_EQ(d.ValueMatrix(1, Z::Col_Zaiseki_Goukei), 0.48);
    EXPECT_EQ(d.ValueMatrix(1, Z::Col_Tanka), 10000);
    EXPECT_EQ(d.ValueMatrix(1, Z::Col_Kingaku), 4800);
    EXPECT_EQ(Main002::Instance()->Text1(1).text(), QStringLiteral("¥4,800"));
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, W3::Col_Zaishu), QStringLiteral("杉"));
    // Column 0 is numbered again after a move: this row was 2 before.
    EXPECT_EQ(g.TextMatrix(1, 0), QStringLiteral("1"));
    // The next move goes on after it.
    move(*w, 2, 2);
    EXPECT_EQ(d.TextMatrix(2, Z::Col_Zaishu), QStringLiteral("松"));
    // 0.105 × 0.105 × 3 = 0.033075, kept to four decimals.
    EXPECT_EQ(d.ValueMatrix(2, Z::Col_Zaiseki), 0.0331);
    EXPECT_EQ(d.ValueMatrix(2, Z::Col_Tanka), 5000);

    // "終　　了": the rows left saved under "rest", 0 for the empty width.
    prompter.answers = {Answer::OK, Answer::OK};
    // Given without an extension; the file read below shows that ".CSV" is added.
    prompter.files = {dir + QStringLiteral("/rest")};
    w->Command1_Click(1);
    QApplication::processEvents();
    EXPECT_EQ(Work3_FLG, 0);
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("保存が終了しました。"));
    const QByteArray saved = frametest::ReadAll(dir + QStringLiteral("/rest.CSV"));
    // Texts are quoted and figures are not, and empty figures become 0. No field holds the log
    // tick, so the width of 0 is what brings it back on reading. The price headings gain their
    // unit, which is why the next stage() needs other names.
    EXPECT_EQ(saved, cp932(QStringLiteral("\"材種\",\"等級\",\"厚\",\"幅\",\"長\",\"数量\",\"原価(/ｍ3)\",\"単価(/ｍ3)\","
                                          "\"仕入原価(/ｍ3)\",\"備考\"\r\n"
                                          "\"杉\",\"一等\",200,0,4,2,0,0,0,\"残り\"\r\n")))
        << "the rows left and no empty row after them: " << saved.toStdString();

    // Read again: the same log, and no other row that would read as one.
    w = stage(dir + QStringLiteral("/rest.CSV"), {},
              {"材種", "等級", "厚", "幅", "長", "数量", "原価(/ｍ3)", "単価(/ｍ3)", "仕入原価(/ｍ3)", "備考"});
    ASSERT_NE(w, nullptr);
    ob::grid::FlexGrid& again = *w->vsFlexGrid1;
    EXPECT_EQ(again.TextMatrix(1, W3::Col_Zaishu), QStringLiteral("杉"));
    EXPECT_TRUE(ticked(again, 1, W3::Col_Maruta));
    EXPECT_EQ(again.TextMatrix(1, W3::Col_Haba), QString());
    // The empty last row has no width either, so an empty width alone must not tick the box.
    for (int r = 2; r < again.Rows(); ++r)
        EXPECT_FALSE(ticked(again, r, W3::Col_Maruta)) << r;
}

TEST_F(CSVTimber, TheUnitOptionsConvertWhileTheGridIsFilled)
{
    // All three conversions at once: 10.5 and 12 cm become 105 and 120 mm, 4000 mm becomes 4 m.
    CSV_Sheet* w = stage(file("mm.csv", Header + QStringLiteral("杉,,10.5,12,4000,1,,,,\r\n")), {2, 3, 4});
    ASSERT_NE(w, nullptr);
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    EXPECT_EQ(g.TextMatrix(1, W3::Col_Atsu), QStringLiteral("105"));
    EXPECT_EQ(g.TextMatrix(1, W3::Col_Haba), QStringLiteral("120"));
    EXPECT_EQ(g.TextMatrix(1, W3::Col_Naga), QStringLiteral("4"));
    move(*w, 1, 1);
    EXPECT_EQ(grid().ValueMatrix(1, Z::Col_Naga), 4);
    // 0.105 × 0.12 × 4 = 0.0504, which comes out right only if the converted sizes were moved.
    EXPECT_EQ(grid().ValueMatrix(1, Z::Col_Zaiseki), 0.0504);
}

TEST_F(CSVTimber, OnALevelOfDetailLinesTheRowsBecomeLinesWithoutPricesAfterTheQuestion)
{
    CSV_Sheet* w = stage(file("wood.csv", Header + QStringLiteral("桧,特一,200,0,4,3,9000,10000,,土台\r\n"
                                                                 ",一等,90,,,,,,,\r\n")));
    ASSERT_NE(w, nullptr);
    // Another level of detail lines opened while the grid stays.
    Main002::Instance()->Main002_Set_vsF1_Sekisan();
    // The grid was staged over a timber list, yet the move follows the level open at the time of
    // the move.
    ASSERT_EQ(Sekisan_Mode, QStringLiteral("sekisan"));
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    prompter.answers = {Answer::Cancel};
    move(*w, 1, 1);
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("原価、単価、仕入原価は移動出来ません。よろしですか？"));
    // Cancel changes neither side: heading, two lines and the empty last row remain, and the
    // detail line stays blank.
    EXPECT_EQ(g.Rows(), 4);
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Meishou), QString());
    prompter.answers = {Answer::OK};
    move(*w, 1, 2);
    ob::grid::FlexGrid& d = grid();
    EXPECT_EQ(d.TextMatrix(1, S::Col_Meishou), QStringLiteral("桧"));
    // The specification joins grade, log mark and the three sizes; a log's width leaves a blank
    // between the signs. The second row below has neither width nor length and gets no log mark.
    EXPECT_EQ(d.TextMatrix(1, S::Col_Kikaku), QStringLiteral("特一　丸太　200 × 　 × 4"));
    EXPECT_EQ(d.TextMatrix(1, S::Col_Tanni), QStringLiteral("本"));
    EXPECT_EQ(d.ValueMatrix(1, S::Col_Suuryou), 3);
    EXPECT_EQ(d.TextMatrix(1, S::Col_Bikou), QStringLiteral("土台"));
    // The staged 9000 and 10000 are dropped, so no amount arises either.
    for (int c : {S::Col_Genka, S::Col_Tanka, S::Col_Uri_Tanka, S::Col_Kingaku})
        EXPECT_EQ(d.TextMatrix(1, c), QString()) << c;
    // A row without 材種 still makes a line: its 規格・仕様 names it.
    EXPECT_EQ(d.TextMatrix(2, S::Col_Kikaku), QStringLiteral("一等　90 × 　 × 　"));
    EXPECT_EQ(g.Rows(), 2);
}

TEST_F(CSVTimber, ATimberRowWithoutSpeciesStaysAndIsNotMixedIntoTheNextMove)
{
    CSV_Sheet* w = stage(file("wood.csv", Header + QStringLiteral("桧,,105,105,3,1,,,,\r\n"
                                                                 ",一等,90,90,3,2,,8000,,\r\n"
                                                                 "杉,,105,105,4,1,,,,\r\n")));
    ASSERT_NE(w, nullptr);
    // The first row moves and the nameless second stays, unlike on a level of detail lines, where
    // such a row does move.
    move(*w, 1, 2);
    EXPECT_EQ(prompter.texts().back(), Staged_Moves::Nameless_Message(QStringLiteral("材種"), 1));
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    ASSERT_EQ(g.Rows(), 4);
    EXPECT_EQ(g.TextMatrix(1, W3::Col_Toukyu), QStringLiteral("一等"));
    move(*w, 2, 2);
    // Detail row 2, directly after the first move: the row that stayed leaves no gap.
    EXPECT_EQ(grid().TextMatrix(2, Z::Col_Zaishu), QStringLiteral("杉"));
    EXPECT_EQ(grid().ValueMatrix(2, Z::Col_Tanka), 0);   // not the 8000 of the row that stayed
    EXPECT_EQ(grid().ValueMatrix(2, Z::Col_Zaiseki), 0.0441);
}

TEST_F(CSVTimber, InTheListPriceBaseTheKeyDialogShowsListPriceAndATypedCostSortsTheSameColumn)
{
    Staging_Sort_Key::Register_Routines();
    CSV_Sheet* w = stage(file("keys.csv", Header + QStringLiteral("杉,,,,,,900,,,\r\n桧,,,,,,12000,,,\r\n松,,,,,,45000,,,\r\n")));
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    // The sort command is given to the main window, so the staging grid's window is made the
    // active one first.
    main->mdiArea()->setActiveSubWindow(w->MdiWindow());
    QApplication::processEvents();
    // Changed after staging, so the label seen below must come from the option as it stands when
    // the key dialog opens.
    MOption_Data[7] = QStringLiteral("1");
    QString seventh;
    // Queued before the command so that it runs from the event loop while the dialog is up. If no
    // loaded dialog is found, the text stays empty and the check below fails.
    QTimer::singleShot(0, [&seventh] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<W3_SKey*>(top); d && d->IsLoaded())
                seventh = d->Combo1(0).itemText(6);
    });
    // The cost name is typed although the list shows the list price in its place; it must still
    // find the same column.
    Answer_Next<W3_SKey>(1, {QStringLiteral("原価")});
    main->Edit_Command(MDIForm1::EditCommand::SortKey, MDIForm1::Route::Edit);
    EXPECT_EQ(seventh, QStringLiteral("定価"));
    // Descending by value: 45000, 12000, 900. Compared as text, 900 would come first. The empty
    // last row stays at the end.
    EXPECT_EQ(Column(g, W3::Col_Zaishu), (QStringList{"松", "桧", "杉", ""}));
}

} // namespace
