// The worksheet of the whole estimate, opened from the main window's menu
// and from the selection-conditions dialog, on lines stored in the live
// database; its export through the File menu.
#include "../frame/FrameTestSupport.h"
#include "../estimate/estimate_db.h"

#include "File1.h"
#include "File2.h"
#include "Main003.h"
#include "RoutineNames.h"
#include "SOption1.h"

#include "codepage/codepage.h"
#include "ime/Ime.h"
#include "forms/Prompter.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace frametest;
using namespace Declare1;
using estimate_db::Values;
using ob::grid::Check;

namespace {

constexpr int Estimate = 7;

class WholeEstimate : public FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        Main003::Register_Routines();
        main->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (Main003* w = Main003::Instance())
            w->Unload();
        QApplication::processEvents();
        FrameTest::TearDown();
    }
    // An estimate open without its header screen: the lines' recordsets and
    // the open flag, as the header screen leaves them.
    void openEstimate()
    {
        Mitumori_No = Estimate;
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        Main001_FLG = 1;
    }
    qint32 line(int level, int sort, const char* name, Values more = {})
    {
        Values v{{"見積NO", Estimate}, {"階層パス", QStringLiteral("0")}, {"階層", level}, {"ソートNO", sort},
                 {"子", 0}, {"材積_FLG", 0}, {"名称", QString::fromUtf8(name)}, {"分類_1", 0}, {"分類_2", 0},
                 {"分類_3", 0}, {"グループ", 0}};
        for (auto& m : more)
            v.push_back(m);
        return estimate_db::Add(DB_Sekisan, QStringLiteral("積算2"), v);
    }
    void timber(int sort, const char* name, Values more)
    {
        Values v{{"見積NO", Estimate}, {"階層パス", QStringLiteral("0")}, {"階層", 2}, {"ソートNO", sort}, {"子", 0},
                 {"材種", QString::fromUtf8(name)}};
        for (auto& m : more)
            v.push_back(m);
        estimate_db::Add(DB_Sekisan, QStringLiteral("材積1"), v);
    }
    void menu(const char* item)
    {
        main->Settle_Option_Menu();
        QAction* a = main->Item(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
        QApplication::processEvents();
    }
    ob::grid::FlexGrid& grid() { return *Main003::Instance()->vsFlexGrid1; }
    QString t(int r, int c) { return grid().TextMatrix(r, c); }
    // The names of the lines above the empty row and the subtotal row.
    QStringList names()
    {
        QStringList out;
        for (int r = 1; r < Main003::Instance()->Search_Last_Row() - 2; ++r)
            out << t(r, 2);
        return out;
    }
    void closeWorksheet()
    {
        ASSERT_NE(Main003::Instance(), nullptr);
        Main003::Instance()->Unload();
        QApplication::processEvents();
        ASSERT_EQ(Main003_FLG, 0);
    }
};

TEST_F(WholeEstimate, DetailLinesLevelByLevelUnderTheirSubtotal)
{
    line(2, 1, "二階の床", {{"数量", 0.5}, {"金額", 500}, {"分類_2", 5}});
    line(1, 2, "B", {{"数量", 1.5}, {"原価金額", 1000}, {"金額", 1200}, {"利益", 200}});
    line(1, 1, "A", {{"数量", 1.5}, {"金額", 300}, {"備考", QStringLiteral("済")}});
    openEstimate();
    menu("mnuOWork_AllData");
    ASSERT_EQ(Main003_FLG, 1);
    EXPECT_EQ(Work_Mode, "sekisan");
    EXPECT_EQ(names(), (QStringList{"A", "B", "二階の床"}));
    EXPECT_EQ(t(5, 3), "***** 小　計 *****");
    EXPECT_EQ(t(5, 18), "99");
    EXPECT_EQ(t(5, 5), "3.5");   // exact: 1.5 + 1.5 + .5
    EXPECT_EQ(t(5, 11), "2000");
    EXPECT_EQ(t(5, 7), "1000");
    EXPECT_EQ(Main003::Sum.Sum_Kingaku(), ob::rt::Money::fromInt(2000));
    EXPECT_EQ(Main003::Sum.Sum_Suuryou.toString(), "3.5");
    EXPECT_EQ(t(1, 17), "済");
    EXPECT_EQ(grid().CellCheckedAt(3, 20), Check::Checked);
    EXPECT_EQ(grid().CellCheckedAt(3, 19), Check::Unchecked);
    EXPECT_EQ(t(1, 0), "1");
    EXPECT_EQ(grid().Rows(), 8001);
    EXPECT_FALSE(RS_qdMitumori2_1.bof());
    EXPECT_EQ(RS_qdMitumori2_1["名称"].toText(), "A");   // back on its first record
    // The openers stay shut while the worksheet is open.
    main->Settle_Option_Menu();
    for (const char* item : {"mnuOWork_Sele", "mnuOWork_All", "mnuOWork_AllData", "mnuOWork_Zaiseki", "mnuOWork_Other"})
        EXPECT_FALSE(main->Item(QString::fromLatin1(item))->isEnabled()) << item;
    // 再計算 twice gives the same grid.
    grid().SetTextMatrix(2, 11, "1700");
    main->Item(QStringLiteral("mnuOSokohi"))->trigger();
    EXPECT_EQ(t(5, 11), "2500");
    QStringList once;
    for (int r = 1; r <= 8; ++r)
        for (int c = 0; c < grid().Cols(); ++c)
            once << t(r, c);
    main->Item(QStringLiteral("mnuOSokohi"))->trigger();
    QStringList twice;
    for (int r = 1; r <= 8; ++r)
        for (int c = 0; c < grid().Cols(); ++c)
            twice << t(r, c);
    EXPECT_EQ(once, twice);
    EXPECT_EQ(grid().Rows(), 8001);
    closeWorksheet();
    EXPECT_EQ(Work_Mode, "");
}

TEST_F(WholeEstimate, TimberLinesLeaveNonPositiveSizesEmpty)
{
    timber(1, "杉", {{"厚", 0.0}, {"幅", 105.0}, {"長", 4.0}, {"数量", 0.0}, {"原価", 0}, {"丸太", 1},
                     {"等級", QStringLiteral("特一")}});
    timber(2, "檜", {{"厚", 30.0}, {"数量", 2.0}, {"金額", 100}});
    openEstimate();
    menu("mnuOWork_Zaiseki");
    EXPECT_EQ(Work_Mode, "zaiseki");
    EXPECT_EQ(grid().Cols(), 30);
    EXPECT_EQ(t(1, 2), "杉");
    EXPECT_EQ(t(1, 3), "特一");
    EXPECT_EQ(t(1, 5), "");
    EXPECT_EQ(t(1, 6), "105");
    EXPECT_EQ(t(1, 9), "");
    EXPECT_EQ(t(1, 11), "0");
    EXPECT_EQ(grid().CellCheckedAt(1, 4), Check::Checked);
    EXPECT_EQ(grid().CellCheckedAt(2, 4), Check::Unchecked);
    EXPECT_EQ(t(4, 2), "***** 小　計 *****");
    EXPECT_EQ(t(4, 23), "99");
    EXPECT_EQ(t(4, 9), "2");
    EXPECT_EQ(t(4, 16), "100");
}

// The worksheet opens as the detail grid opens a level: the cursor on the
// first line's 名称 (材種 of timber lines), that cell marked, the grid with
// the keys, so the first key typed goes into the cell the user sees marked
// (not into a hidden column nobody sees).
TEST_F(WholeEstimate, TheWorksheetOpensOnTheFirstLinesNameMarked)
{
    line(1, 1, "床", {{"数量", 1.5}});
    timber(1, "杉", {{"厚", 30.0}, {"数量", 2.0}});
    openEstimate();
    for (const char* item : {"mnuOWork_AllData", "mnuOWork_Zaiseki"}) {
        SCOPED_TRACE(item);
        menu(item);
        ASSERT_EQ(Main003_FLG, 1);
        QWidget* window = grid().window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QApplication::processEvents();
        ob::grid::FlexGrid& g = grid();
        EXPECT_EQ(g.Row(), 1);
        EXPECT_EQ(g.Col(), 2);
        const QModelIndex name = g.model()->index(0, 1);
        EXPECT_EQ(g.currentIndex(), name);
        EXPECT_TRUE(g.selectionModel()->isSelected(name)) << "the cell is marked";
        EXPECT_EQ(QApplication::focusWidget(), &g);
        for (QChar k : QStringLiteral("Yuka"))   // each key where the keyboard sends it
            QTest::keyClicks(QApplication::focusWidget(), QString(k));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(t(1, 2), QStringLiteral("Yuka"));
        closeWorksheet();
    }
}

TEST_F(WholeEstimate, TheDialogsConditionsAndItsCloseBox)
{
    line(1, 1, "plus", {{"金額", 1500}});
    line(1, 2, "zero", {{"金額", 0}});
    line(1, 3, "minus", {{"金額", -20}});
    openEstimate();
    {
        SOption1 dialog(main.get());
        dialog.Show();
        QApplication::processEvents();
        QComboBox& field = dialog.Combo1(0);
        ASSERT_EQ(field.count(), 16);
        field.setCurrentIndex(field.findText("金額"));
        Q_EMIT field.activated(field.currentIndex());
        EXPECT_FALSE(dialog.Check2->isChecked());
        dialog.Combo1(1).setCurrentIndex(1);   // "＞"
        Q_EMIT dialog.Combo1(1).activated(1);
        // A key that is no number for a number field is told, and the
        // dialog stays open with its choices.
        dialog.Text1->setText("  abc ");
        prompter.answers.push_back(ob::forms::Answer::OK);
        QTest::mouseClick(&dialog.Command1(0), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(prompter.texts(), QStringList{"「選択Key」には数値を入力して下さい。"});
        EXPECT_EQ(SOption1_FLG, 1);
        EXPECT_EQ(Main003_FLG, 0);
        // A key as people type it: full-width digits and sign.
        dialog.Text1->setText(" －１０ ");
        QTest::mouseClick(&dialog.Command1(0), Qt::LeftButton);
        QApplication::processEvents();
    }
    EXPECT_EQ(SOption1_FLG, 0);
    ASSERT_EQ(Main003_FLG, 1);
    EXPECT_EQ(Jouken_Enzan, ">");
    EXPECT_EQ(Jouken_Key, "－１０");
    EXPECT_EQ(names(), (QStringList{"plus", "zero"}));
    closeWorksheet();
    EXPECT_EQ(Jouken_Koumoku, "");
    EXPECT_EQ(Jouken_Enzan, "");

    // Picked, then closed with the close box: nothing stays behind, and a
    // later whole-estimate worksheet shows every line.
    {
        SOption1 dialog(main.get());
        dialog.Show();
        QApplication::processEvents();
        dialog.Combo1(0).setCurrentIndex(dialog.Combo1(0).findText("金額"));
        Q_EMIT dialog.Combo1(0).activated(dialog.Combo1(0).currentIndex());
        dialog.Combo1(1).setCurrentIndex(0);
        Q_EMIT dialog.Combo1(1).activated(0);
        EXPECT_EQ(Jouken_Enzan, "=");
        dialog.close();
        QApplication::processEvents();
    }
    EXPECT_EQ(Main003_FLG, 0);
    EXPECT_EQ(Jouken_Koumoku, "");
    EXPECT_EQ(Jouken_Enzan, "");
    menu("mnuOWork_AllData");
    EXPECT_EQ(names(), (QStringList{"plus", "zero", "minus"}));
}

TEST_F(WholeEstimate, TheDialogsBoxes)
{
    openEstimate();
    SOption1 dialog(main.get());
    dialog.Show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.Check1(0).isChecked());
    EXPECT_TRUE(dialog.Check2->isChecked());
    EXPECT_EQ(dialog.Combo1(1).count(), 7);
    // The table boxes act as a pair; switching forgets the field, not the operator.
    dialog.Combo1(0).setCurrentIndex(dialog.Combo1(0).findText("単価"));
    Q_EMIT dialog.Combo1(0).activated(dialog.Combo1(0).currentIndex());
    dialog.Combo1(1).setCurrentIndex(6);
    Q_EMIT dialog.Combo1(1).activated(6);
    QTest::mouseClick(&dialog.Check1(0), Qt::LeftButton);
    EXPECT_TRUE(dialog.Check1(1).isChecked());
    EXPECT_FALSE(dialog.Check1(0).isChecked());
    EXPECT_EQ(dialog.Combo1(0).count(), 20);
    EXPECT_EQ(Jouken_Koumoku, "");
    EXPECT_EQ(Jouken_Enzan, "部分一致");
    QTest::mouseClick(&dialog.Check1(1), Qt::LeftButton);
    EXPECT_TRUE(dialog.Check1(0).isChecked());
    EXPECT_EQ(dialog.Combo1(0).count(), 16);
    // グループ指定考慮 only with 最下層選択.
    QTest::mouseClick(&dialog.Check4(1), Qt::LeftButton);
    EXPECT_FALSE(dialog.Check4(1).isChecked());
    QTest::mouseClick(&dialog.Check4(0), Qt::LeftButton);
    QTest::mouseClick(&dialog.Check4(1), Qt::LeftButton);
    EXPECT_TRUE(dialog.Check4(1).isChecked());
    QTest::mouseClick(&dialog.Check3(0), Qt::LeftButton);
    QTest::mouseClick(&dialog.Check3(2), Qt::LeftButton);
    // 条件選択なし empties the value condition.
    QTest::mouseClick(dialog.Check2, Qt::LeftButton);
    EXPECT_EQ(Jouken_Enzan, "");
    QTest::mouseClick(&dialog.Command1(0), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Kaisou_Sele_FLG, 2);
    EXPECT_EQ(Bunrui_FLG, (std::array<int, 4>{1, 0, 1, 0}));
    EXPECT_EQ(Work_Mode, "sekisan");
    EXPECT_EQ(Main003_FLG, 1);
}

TEST_F(WholeEstimate, AnEstimateTooLargeForTheGridIsRefused)
{
    DB_Sekisan.beginTrans();
    {
        ob::dao::Recordset rs = DB_Sekisan.openRecordset(QStringLiteral("積算2"));
        for (int i = 1; i <= Main003::Max_Lines + 1; ++i) {
            rs.addNew();
            rs["見積NO"].setValue(Estimate);
            rs["階層"].setValue(1);
            rs["ソートNO"].setValue(i);
            rs["名称"].setValue(QStringLiteral("x"));
            rs.update();
        }
    }
    DB_Sekisan.commitTrans();
    openEstimate();
    prompter.answers.push_back(ob::forms::Answer::OK);
    menu("mnuOWork_AllData");
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.startsWith("ワークシートに入りきらないため"));
    EXPECT_EQ(Main003::Instance()->Search_Last_Row(), 1);
    EXPECT_EQ(grid().Rows(), 8001);
}

TEST_F(WholeEstimate, TheExportHoldsEveryLineAlsoWithoutItsSubtotalRow)
{
    line(1, 1, "a", {{"数量", 0.5}});
    line(1, 2, "b \"x\"", {{"数量", 2.0}});
    line(1, 3, "c", {{"数量", 3.0}});
    openEstimate();
    menu("mnuOWork_AllData");
    grid().Select(5, 2);
    main->Edit_Command(MDIForm1::EditCommand::RemoveItem, MDIForm1::Route::Edit);   // the subtotal row
    ASSERT_EQ(Main003::Instance()->Search_Last_Row(), 4);
    const QString path = dir.filePath("ws.csv");
    prompter.files.push_back(path);
    main->Item(QStringLiteral("mnuFCSV"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(prompter.unexpected, 0);
    ASSERT_EQ(prompter.fileRequests.size(), 1u);
    EXPECT_TRUE(prompter.fileRequests[0].filter.startsWith("CSV ファイル (*.csv)|*.csv|"));
    const QStringList lines = ob::codepage::decode(ReadAll(path)).split("\r\n");
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].startsWith("\"a\",\"\",\"\",\".5\",\"0\",")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("\"b \"\"x\"\"\","));
    EXPECT_TRUE(lines[3].startsWith("\"c\","));
    EXPECT_EQ(lines[4], "");
    // The dialog opens on the name chosen last.
    prompter.files.push_back(std::nullopt);
    main->Item(QStringLiteral("mnuFCSV"))->trigger();
    ASSERT_EQ(prompter.fileRequests.size(), 2u);
    EXPECT_EQ(prompter.fileRequests[1].fileName, path);
}

TEST_F(WholeEstimate, TheLayoutsFollowTheOptions)
{
    openEstimate();
    MOption_Data[7] = "1";
    MOption_Data[8] = "1";
    menu("mnuOWork_AllData");
    EXPECT_EQ(grid().Cols(), 28);
    EXPECT_EQ(grid().Rows(), 8001);
    EXPECT_EQ(t(0, 6), "定価");
    EXPECT_EQ(t(0, 7), "定価金額");
    EXPECT_EQ(t(0, 8), "値引率(%)");
    EXPECT_EQ(t(0, 12), "値引額");
    EXPECT_EQ(t(0, 18), "Group");
    for (int c : {10, 13, 14, 15, 16})
        EXPECT_EQ(grid().ColWidth(c), 1400) << c;
    EXPECT_EQ(grid().ColWidth(18), 0);
    EXPECT_EQ(grid().ColWidth(0), 600);
    EXPECT_EQ(grid().CellCheckedAt(8000, 21), Check::Unchecked);
    EXPECT_EQ(grid().CellCheckedAt(1, 19), Check::Unchecked);
    EXPECT_FALSE(grid().ExtendLastCol());
    closeWorksheet();

    MOption_Data[7] = "0";
    MOption_Data[8] = "0";
    menu("mnuOWork_Zaiseki");
    EXPECT_EQ(grid().Cols(), 30);
    EXPECT_EQ(t(0, 11), "原価(/m3)");
    EXPECT_EQ(t(0, 2), "材　種");
    for (int c : {15, 18, 19, 20, 21})
        EXPECT_EQ(grid().ColWidth(c), 0) << c;
    EXPECT_EQ(grid().ColFormat(8), "#,###.####");
    EXPECT_EQ(grid().ColFormat(10), "#,###.####");
    EXPECT_EQ(grid().ColFormat(12), "#,###");
    EXPECT_EQ(grid().CellCheckedAt(8000, 4), Check::Unchecked);
    EXPECT_EQ(grid().CellCheckedAt(8000, 19), Check::None);
    EXPECT_TRUE(grid().ExtendLastCol());
}

TEST_F(WholeEstimate, EditingListsRowHeightsAndTheCalculator)
{
    line(1, 1, "床", {{"原価", 1000}, {"利益率", 20.0}});
    openEstimate();
    menu("mnuOWork_AllData");
    Main003& w = *Main003::Instance();
    // The key column never opens; the unit column offers the trimmed units.
    bool cancel = false;
    w.vsFlexGrid1_BeforeEdit(1, 1, cancel);
    EXPECT_TRUE(cancel);
    Tanni_List[0] = " m ";
    Tanni_List[1] = "個";
    Tanni_Count = 1;
    cancel = false;
    w.vsFlexGrid1_BeforeEdit(1, 4, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(grid().ComboList(), "|m|個");
    Tanni_Count = -1;
    w.vsFlexGrid1_BeforeEdit(1, 4, cancel);
    EXPECT_EQ(grid().ComboList(), "");

    // The input method follows the remarks option.
    IME_OFF_FLG3 = 1;
    grid().Select(1, 17);
    QApplication::processEvents();
    EXPECT_FALSE(ob::ime::ImeIsOpen(&grid()));
    IME_OFF_FLG3 = 0;
    grid().Select(1, 2);
    grid().Select(1, 17);
    QApplication::processEvents();
    EXPECT_TRUE(ob::ime::ImeIsOpen(&grid()));

    // The calculator's value: into 数量 (calculated), not into 単位 nor a hidden 売単価.
    Dentaku_Value = 3;
    grid().Select(1, 5);
    ASSERT_TRUE(Routines::Call(Routine_Names::Main003_Set_from_Dentaku));
    EXPECT_EQ(t(1, 5), "3");
    EXPECT_EQ(t(1, 11), "3750");
    Dentaku_Value = 7;
    for (int c : {4, 10, 1}) {
        grid().Select(1, c);
        Routines::Call(Routine_Names::Main003_Set_from_Dentaku);
        EXPECT_NE(t(1, c), "7") << c;
    }

    // Row heights: never below 300 twips, a column drag changes none.
    grid().SetRowHeight(2, 150);
    w.vsFlexGrid1_AfterUserResize(2, 0);
    EXPECT_EQ(grid().RowHeight(7), 300);
    grid().SetRowHeight(2, 450);
    w.vsFlexGrid1_AfterUserResize(2, 0);
    EXPECT_EQ(grid().RowHeight(7), 450);
    w.vsFlexGrid1_AfterUserResize(-1, 3);
    EXPECT_EQ(grid().RowHeight(7), 450);
}

TEST_F(WholeEstimate, SortByTheCursorColumnAndARecountTooLarge)
{
    line(1, 1, "a", {{"数量", 10.0}, {"金額", 900000000000000LL}});
    line(1, 2, "b", {{"数量", 9.0}});
    line(1, 3, "c", {{"数量", 100.0}});
    openEstimate();
    menu("mnuOWork_AllData");
    grid().Select(1, 5);
    main->Edit_Command(MDIForm1::EditCommand::SortAsc, MDIForm1::Route::Edit);
    EXPECT_EQ(names(), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(t(4, 2) + t(4, 3), "");
    EXPECT_EQ(t(5, 18), "99");
    EXPECT_EQ(t(5, 5), "119");
    EXPECT_EQ(grid().Rows(), 8001);
    main->Edit_Command(MDIForm1::EditCommand::MoveLast, MDIForm1::Route::Edit);
    EXPECT_EQ(grid().Row(), 5);   // the subtotal row closes the used rows
    EXPECT_EQ(grid().Col(), 2);
    main->Edit_Command(MDIForm1::EditCommand::MoveFirst, MDIForm1::Route::Toolbar);
    EXPECT_EQ(grid().Row(), 1);

    // A sum beyond the money range is told; the subtotal row stays as it was.
    grid().SetTextMatrix(1, 11, "900000000000000");
    grid().SetTextMatrix(3, 11, "900000000000000");
    prompter.answers.push_back(ob::forms::Answer::OK);
    main->Item(QStringLiteral("mnuOSokohi"))->trigger();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, "小計が大きすぎるため計算できません。");
    EXPECT_EQ(t(5, 3), "***** 小　計 *****");
    EXPECT_EQ(t(5, 11), "900000000000000");

    // Two thirds of the client area, at its top left.
    Main003& w = *Main003::Instance();
    const QSize area = main->mdiArea()->viewport()->size();
    w.Main003_Resize();
    QApplication::processEvents();
    QMdiSubWindow* sub = w.MdiWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(sub->pos(), QPoint(0, 0));
    EXPECT_EQ(sub->width(), area.width());
    EXPECT_EQ(sub->height(), ob::forms::twipsToPixels(float(ob::forms::pixelsToTwips(area.height())) / 3 * 2));
}

TEST_F(WholeEstimate, TidyingStopsAfterTwentyEmptyRowsAndKeepsTheGridsRows)
{
    openEstimate();
    menu("mnuOWork_AllData");   // an estimate without lines: an empty worksheet
    for (int r = 1; r <= 5; ++r)
        grid().SetTextMatrix(r, 2, QString::number(r));
    grid().SetTextMatrix(31, 3, "31");
    EXPECT_EQ(Main003::Instance()->Search_Last_Row(), 32);   // rows below a gap count
    main->Edit_Command(MDIForm1::EditCommand::Array, MDIForm1::Route::Edit);
    EXPECT_EQ(t(11, 3), "31");
    EXPECT_EQ(Main003::Instance()->Search_Last_Row(), 12);
    EXPECT_EQ(grid().Rows(), 8001);
    main->Edit_Command(MDIForm1::EditCommand::Array, MDIForm1::Route::Edit);
    EXPECT_EQ(t(6, 3), "31");
    EXPECT_EQ(Main003::Instance()->Search_Last_Row(), 7);
    EXPECT_EQ(grid().Rows(), 8001);
    EXPECT_EQ(grid().CellCheckedAt(8000, 19), Check::Unchecked);
    EXPECT_EQ(t(6, 0), "6");
    // A nearly full grid: the end of the grid counts as empty rows.
    for (int r = 1; r <= 7995; ++r)
        grid().SetTextMatrix(r, 2, QString::number(r));
    main->Edit_Command(MDIForm1::EditCommand::Array, MDIForm1::Route::Edit);
    EXPECT_EQ(grid().Rows(), 8001);
    EXPECT_EQ(t(7995, 2), "7995");
    EXPECT_EQ(t(7996, 2), "");
    EXPECT_EQ(Main003::Instance()->Search_Last_Row(), 7996);
}

} // namespace

#include "ime_typing.h"

#include <cstdio>

namespace {

// Every text cell of the worksheet's two layouts, entered as a user enters
// it, answers the input method as its option says; the others are closed.
TEST_F(WholeEstimate, EveryCellAnswersTheInputMethodByItsColumnsOption)
{
    auto set = [](int name, int spec, int remarks) {
        IME_OFF_FLG1 = name, IME_OFF_FLG2 = spec, IME_OFF_FLG3 = remarks;
    };
    line(1, 1, "A", {{"数量", 1.5}});
    timber(1, "杉", {{"厚", 30.0}, {"数量", 2.0}});
    struct Layout {
        const char* menuItem;
        int name, spec, remarks;
    } layouts[] = {{"mnuOWork_AllData", 2, 3, 17}, {"mnuOWork_Zaiseki", 2, -1, 22}};
    for (const Layout& l : layouts) {
        openEstimate();
        menu(l.menuItem);
        ASSERT_EQ(Main003_FLG, 1) << l.menuItem;
        QWidget* window = grid().window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto option = [l](int c) { return c == l.name ? 1 : c == l.spec ? 2 : c == l.remarks ? 3 : 0; };
        ob::testsupport::expectCellsFollowTheirSwitches(grid(), 1, set, option, option, l.menuItem);
        closeWorksheet();
    }
}

// A word composed in 名称 of the row under the lines and not yet
// committed, its editor opened by the word's first key (the grid keeps the
// focus), then a click on another cell: the word is the row's, once.
TEST_F(WholeEstimate, AWordBeingComposedIsKeptWhenAnotherCellIsClicked)
{
    using namespace ob::testsupport;
    line(1, 1, "床", {{"数量", 1.5}});
    openEstimate();
    menu("mnuOWork_AllData");
    ASSERT_EQ(Main003_FLG, 1);
    QWidget* window = grid().window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    IME_OFF_FLG1 = 0;
    ASSERT_TRUE(t(2, 2).isEmpty());
    ASSERT_TRUE(imeComposeInCell(grid(), 2, 2, QStringLiteral("ゆか"), Cell_Opening::First_Key));
    clickCell(grid(), 1, 3);
    EXPECT_EQ(t(2, 2), QStringLiteral("ゆか"));
    EXPECT_EQ(t(1, 2), QStringLiteral("床"));
    EXPECT_EQ(grid().Row(), 1);
    EXPECT_EQ(grid().Col(), 3);
}

// 名称 of the row under the lines typed as a Japanese user types it: ゆか
// converted to 床, then かべ at once (its first key commits 床), Enter,
// Enter. Every key is the row's, whichever way the input method delivers
// that commit.
TEST_F(WholeEstimate, AWordTypedStraightAfterAConversionKeepsEveryKey)
{
    using namespace ob::testsupport;
    line(1, 1, "床", {{"数量", 1.5}});
    openEstimate();
    menu("mnuOWork_AllData");
    ASSERT_EQ(Main003_FLG, 1);
    QWidget* window = grid().window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    IME_OFF_FLG1 = 0;
    int row = 1;
    for (const Implicit_Commit shape : {Implicit_Commit::Commit_Then_Composition, Implicit_Commit::One_Event}) {
        imeSetImplicitCommit(shape);
        ASSERT_TRUE(t(++row, 2).isEmpty());
        const QString typed = imeTypeSentence(grid(), row, 2, {{"yuka", "床"}, {"kabe"}});
        EXPECT_EQ(t(row, 2), typed) << int(shape);
        EXPECT_EQ(typed, QStringLiteral("床ｋａｂｅ"));
    }
    imeSetImplicitCommit(Implicit_Commit::Commit_Then_Composition);
    EXPECT_EQ(t(1, 2), QStringLiteral("床"));
}

// A word typed into 名称 of a row far down (the grid scrolled), straight
// after the one before it: while the grid hands the words on, the input
// method is told the caret of the cell being typed, so its window stands
// there, not over the row above; the cell then holds both words.
TEST_F(WholeEstimate, TheInputMethodIsToldTheCaretOfACellFarDown)
{
    using namespace ob::testsupport;
    line(1, 1, "床", {{"数量", 1.5}});
    openEstimate();
    menu("mnuOWork_AllData");
    ASSERT_EQ(Main003_FLG, 1);
    QWidget* window = grid().window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    IME_OFF_FLG1 = 0;
    const QString typed = imeTypeWords(grid(), 112, 2, {{"yuka", "由加"}, {"kabe"}});
    QWidget* editor = grid().Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), &grid()) << "the grid hands the words on";
    const QRect cell(editor->mapToGlobal(QPoint()), editor->size());
    const QRect caret = imeCursorRectangle();
    EXPECT_TRUE(cell.contains(caret.center())) << "caret at " << caret.x() << "," << caret.y() << ", cell at "
                                                << cell.x() << "," << cell.y();
    imeEnter();
    imeEnter();
    EXPECT_EQ(t(112, 2), typed);
    EXPECT_TRUE(t(111, 2).isEmpty());
    EXPECT_TRUE(t(113, 2).isEmpty());
}

// Under the real Japanese input method (tools/ime/live-check.sh): the first
// word of the row under the lines, typed straight into 名称 (the grid keeps
// the focus while it is composed), then a click on another cell.
TEST_F(WholeEstimate, LiveTheFirstWordOfARowIsKeptWhenAnotherCellIsClicked)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    line(1, 1, "床", {{"数量", 1.5}});
    openEstimate();
    menu("mnuOWork_AllData");
    ASSERT_EQ(Main003_FLG, 1);
    QWidget* window = grid().window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    IME_OFF_FLG1 = 0;
    auto centre = [&](int r, int c) { return grid().visualRect(grid().model()->index(r - 1, c - 1)).center(); };
    grid().setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(window));
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, centre(2, 2));
    QTest::qWait(300);
    const QString before = t(2, 2);
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("yuka")}));
    QTest::qWait(800);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, centre(1, 3));
    QTest::qWait(1200);
    std::printf("yuka typed into 名称 of row 2 (text before: [%s]), then a click on row 1 column 3: 名称 [%s], row 1 [%s]\n",
                qPrintable(before), qPrintable(t(2, 2)), qPrintable(t(1, 2)));
    EXPECT_EQ(t(2, 2), QStringLiteral("ゆか"));
    EXPECT_EQ(t(1, 2), QStringLiteral("床"));
}

// Under the real Japanese input method (tools/ime/live-check.sh): 名称 of the
// row under the lines, not edited, then yuka Space kabe Enter Enter: the row
// holds ゆか's conversion and かべ, once.
TEST_F(WholeEstimate, LiveAWordTypedStraightAfterAConversionKeepsEveryKey)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    line(1, 1, "床", {{"数量", 1.5}});
    openEstimate();
    menu("mnuOWork_AllData");
    ASSERT_EQ(Main003_FLG, 1);
    QWidget* window = grid().window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    IME_OFF_FLG1 = 0;
    grid().setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(window));
    clickCell(grid(), 2, 2);
    QTest::qWait(300);
    ASSERT_FALSE(grid().IsEditing());
    ASSERT_TRUE(liveTypeKeys(QStringLiteral("yuka <space> kabe <Return> <Return>")));
    QTest::qWait(500);
    std::printf("yuka Space kabe Enter Enter in 名称 of row 2: [%s]; row 1 [%s]\n", qPrintable(t(2, 2)), qPrintable(t(1, 2)));
    EXPECT_TRUE(t(2, 2).endsWith(QStringLiteral("かべ"))) << qPrintable(t(2, 2));
    EXPECT_GT(t(2, 2).size(), 2);
    EXPECT_EQ(t(1, 2), QStringLiteral("床"));
}

} // namespace
