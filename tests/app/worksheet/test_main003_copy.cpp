// The worksheet filled from the detail-entry screen of an estimate open in
// the main window, then edited, sorted, recounted and tidied as a user would;
// the calculator's value handed over into its cells.
#include "../estimate/DetailScreen.h"

#include "Dentaku.h"
#include "Main003.h"

#include <QTimer>

using namespace Declare1;
using ob::grid::Check;
using ob::testsupport::typeInto;

namespace {

class Worksheet : public detailtest::DetailScreen {
protected:
    void SetUp() override
    {
        DetailScreen::SetUp();
        Main003::Register_Routines();
    }
    void TearDown() override
    {
        if (Main003* w = Main003::Instance())
            w->Unload();
        QApplication::processEvents();
        DetailScreen::TearDown();
    }
    void menu(const char* item)
    {
        main->Settle_Option_Menu();
        QAction* a = main->Item(QString::fromLatin1(item));
        ASSERT_TRUE(a && a->isEnabled()) << item;
        a->trigger();
        QApplication::processEvents();
    }
    void edit(MDIForm1::EditCommand c)
    {
        main->Edit_Command(c, MDIForm1::Route::Edit);
        QApplication::processEvents();
    }
    ob::grid::FlexGrid& sheet() { return *Main003::Instance()->vsFlexGrid1; }
    QStringList column(int col, int from, int to)
    {
        QStringList out;
        for (int r = from; r <= to; ++r)
            out << sheet().TextMatrix(r, col);
        return out;
    }
    QStringList rows(int from, int to)
    {
        QStringList out;
        for (int r = from; r <= to; ++r)
            for (int c = 0; c < sheet().Cols(); ++c)
                out << sheet().TextMatrix(r, c) + QString::number(int(sheet().CellCheckedAt(r, c)));
        return out;
    }
};

TEST_F(Worksheet, CopiedEditedSortedRecountedAndTidied)
{
    auto& d = grid();   // the detail-entry grid
    const char* names[] = {"基礎", "土台", "柱", "梁", "屋根", "外壁"};
    const char* quantities[] = {"1", "10", "9", "100", "2", "3"};
    for (int r = 1; r <= 6; ++r) {
        d.SetTextMatrix(r, 2, QString::fromUtf8(names[r - 1]));
        d.SetTextMatrix(r, 5, QString::fromUtf8(quantities[r - 1]));
        d.SetTextMatrix(r, 6, "1000");
        d.SetTextMatrix(r, 11, "500");
    }
    d.Select(3, 20);
    d.SetCellChecked(Check::Checked);
    const auto totals = Goukei_Array;

    // "選択範囲" on rows 2 to 5, selected upwards.
    d.Select(5, 6, 2, 8);
    menu("mnuOWork_Sele");
    ASSERT_NE(Main003::Instance(), nullptr);
    ASSERT_EQ(Main003_FLG, 1);
    EXPECT_EQ(column(2, 1, 6), (QStringList{"土台", "柱", "梁", "屋根", "", ""}));
    EXPECT_EQ(sheet().TextMatrix(6, 3), "***** 小　計 *****");
    EXPECT_EQ(sheet().TextMatrix(6, 18), "99");
    EXPECT_EQ(sheet().TextMatrix(6, 5), "121");
    EXPECT_EQ(sheet().TextMatrix(6, 11), "2000");
    EXPECT_EQ(sheet().CellCheckedAt(2, 20), Check::Checked);
    EXPECT_EQ(sheet().CellCheckedAt(1, 20), Check::Unchecked);
    EXPECT_EQ(sheet().TextMatrix(5, 5), "");   // the empty row stays empty
    EXPECT_EQ(sheet().TextMatrix(1, 1), "0");
    EXPECT_EQ(column(0, 1, 7), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));

    // 数量 typed on a line with 原価 1,000 and 利益率 20: the line follows,
    // the estimate does not.
    typeInto(sheet(), 1, 8, "20");
    typeInto(sheet(), 1, 5, "3");
    EXPECT_EQ(sheet().TextMatrix(1, 7), "3000");
    EXPECT_EQ(sheet().TextMatrix(1, 9), "1250");
    EXPECT_EQ(sheet().TextMatrix(1, 11), "3750");
    EXPECT_EQ(sheet().TextMatrix(1, 12), "750");
    EXPECT_EQ(Goukei_Array, totals);
    EXPECT_EQ(d.TextMatrix(2, 5), "10");
    // A letter in a number cell is refused.
    prompter.answers.push_back(ob::forms::Answer::OK);
    typeInto(sheet(), 2, 5, "x");
    EXPECT_EQ(sheet().TextMatrix(2, 5), "9");
    ASSERT_FALSE(prompter.asked.empty());
    EXPECT_EQ(prompter.asked.back().text, "数値を入力して下さい。");

    // 昇順 on 数量: 3, 9, 100, 2 sorted by value, the subtotal row one
    // empty row below.
    sheet().Select(1, 5);
    edit(MDIForm1::EditCommand::SortAsc);
    EXPECT_EQ(column(5, 1, 6), (QStringList{"2", "3", "9", "100", "", "114"}));
    EXPECT_EQ(sheet().TextMatrix(6, 18), "99");
    EXPECT_EQ(sheet().Rows(), 8001);
    // In the key column the sort does nothing.
    sheet().Select(2, 1);
    edit(MDIForm1::EditCommand::SortDesc);
    EXPECT_EQ(column(5, 1, 4), (QStringList{"2", "3", "9", "100"}));

    // 再計算 twice gives the same grid.
    main->Item(QStringLiteral("mnuOSokohi"))->trigger();
    const QStringList once = rows(1, 10);
    main->Item(QStringLiteral("mnuOSokohi"))->trigger();
    EXPECT_EQ(rows(1, 10), once);

    // Rows inserted at the cursor row (selected upwards: between the upper
    // selected row and the cursor row), with empty boxes.
    sheet().Select(3, 2, 2, 2);
    edit(MDIForm1::EditCommand::AddItem);
    EXPECT_EQ(column(5, 1, 6), (QStringList{"2", "3", "", "", "9", "100"}));
    EXPECT_EQ(sheet().CellCheckedAt(2, 19), Check::Unchecked);
    EXPECT_EQ(sheet().Row(), 3);
    // Tidying closes the gaps and keeps the grid's rows.
    const int rowsBefore = sheet().Rows();
    edit(MDIForm1::EditCommand::Array);
    EXPECT_EQ(column(5, 1, 6), (QStringList{"2", "3", "9", "100", "114", ""}));
    EXPECT_EQ(sheet().Rows(), rowsBefore);
    EXPECT_EQ(sheet().CellCheckedAt(sheet().Rows() - 1, 21), Check::Unchecked);
    // The recount restores the gap above the subtotal row.
    main->Item(QStringLiteral("mnuOSokohi"))->trigger();
    EXPECT_EQ(column(5, 1, 6), (QStringList{"2", "3", "9", "100", "", "114"}));

    // Copy a block and paste it past the grid's last row: refused.
    sheet().Select(1, 2, 2, 5);
    edit(MDIForm1::EditCommand::Copy);
    EXPECT_EQ(ob::forms::Clipboard::GetText(), "屋根\t\t\t2\r\n土台\t\t\t3\r\n");
    prompter.answers.push_back(ob::forms::Answer::OK);
    sheet().Select(sheet().Rows() - 1, 2);
    edit(MDIForm1::EditCommand::Paste);
    EXPECT_EQ(sheet().TextMatrix(sheet().Rows() - 1, 2), "");
    EXPECT_EQ(prompter.asked.back().text, GridWindow::Msg_Paste_Beyond);

    // Closed: the conditions and the layout go, the flag stays up until the
    // next fill.
    Main003::Instance()->Unload();
    QApplication::processEvents();
    EXPECT_EQ(Main003_FLG, 0);
    EXPECT_EQ(Work_Mode, "");
    EXPECT_EQ(Main003::Set_Data_FLG, 1);

    // "編集中全データ": the used rows run past a gap.
    d.SetTextMatrix(31, 2, "離れ");
    IME_OFF_FLG1 = 1;
    menu("mnuOWork_All");
    EXPECT_EQ(Main003::Set_Data_FLG, 0);
    EXPECT_EQ(IME_OFF_FLG1, 0);
    EXPECT_EQ(sheet().TextMatrix(31, 2), "離れ");
    EXPECT_EQ(sheet().TextMatrix(33, 3), "***** 小　計 *****");
    EXPECT_EQ(sheet().TextMatrix(33, 18), "99");
    EXPECT_EQ(sheet().TextMatrix(20, 5), "0");   // an empty row copied: 0 in its number cells
    EXPECT_EQ(sheet().TextMatrix(33, 0), "33");

    // More rows than a worksheet holds: refused before anything is copied.
    Main003::Instance()->Unload();
    QApplication::processEvents();
    d.Select(Main003::Max_Lines + 1, 2, 1, 2);
    prompter.answers.push_back(ob::forms::Answer::OK);
    menu("mnuOWork_Sele");
    EXPECT_TRUE(prompter.asked.back().text.startsWith("ワークシートに入りきらないため"));
    EXPECT_EQ(Main003::Instance()->Search_Last_Row(), 1);
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" / ").toStdString();
}

// A number cell of the worksheet reads a typed or pasted number as the
// detail grid does: full-width digits taken; no number, or a quantity beyond
// the double range, told and the cell keeps its figure, never a silent 0.
TEST_F(Worksheet, NumberCellsTakeNumbersAsTypedAndKeepTheirFigureOtherwise)
{
    auto& d = grid();
    d.SetTextMatrix(1, 2, "土台");
    d.SetTextMatrix(1, 5, "10");
    d.SetTextMatrix(1, 6, "1000");
    d.Select(1, 2);
    menu("mnuOWork_Sele");
    ASSERT_NE(Main003::Instance(), nullptr);
    ASSERT_EQ(sheet().TextMatrix(1, 5), "10");

    struct Case {
        const char* typed;
        const char* shown;
        const char* message;   // empty: none
    };
    const std::string huge = "1" + std::string(400, '0');
    const Case cases[] = {
        {"１２", "12", ""},
        {"abc", "12", "数値を入力して下さい。"},
        {huge.c_str(), "12", "「数量」の値が大きすぎます。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.asked.clear();
        if (*c.message)
            prompter.answers.push_back(ob::forms::Answer::OK);
        typeInto(sheet(), 1, 5, QString::fromUtf8(c.typed));
        EXPECT_EQ(sheet().TextMatrix(1, 5), QString::fromUtf8(c.shown));
        EXPECT_EQ(prompter.texts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }

    // A paste takes the numbers it reads and leaves the other cells, told once.
    prompter.asked.clear();
    prompter.answers.push_back(ob::forms::Answer::OK);
    ob::forms::Clipboard::SetText(QString::fromUtf8("１５\tabc\r\n"));
    sheet().Select(1, 5);
    edit(MDIForm1::EditCommand::Paste);
    EXPECT_EQ(sheet().TextMatrix(1, 5), "15");
    EXPECT_EQ(sheet().TextMatrix(1, 6), "1000");
    EXPECT_EQ(prompter.texts(), QStringList{"次の欄は貼り付けませんでした。\n1 行目の「原価」は数値ではありません。"});

    // A price beyond the money range, of 309 digits too, is refused by its
    // name, typed or pasted; the cell keeps its price.
    const QString digits309 = "1" + QString(308, u'0');
    for (const QString& typed : {digits309, QStringLiteral("922337203685477.5808")}) {
        prompter.asked.clear();
        prompter.answers.push_back(ob::forms::Answer::OK);
        typeInto(sheet(), 1, 6, typed);
        EXPECT_EQ(sheet().TextMatrix(1, 6), "1000");
        EXPECT_EQ(prompter.texts(), QStringList{"「原価」の値が大きすぎます。"});
    }
    prompter.asked.clear();
    prompter.answers.push_back(ob::forms::Answer::OK);
    ob::forms::Clipboard::SetText(digits309 + "\r\n");
    sheet().Select(1, 6);
    edit(MDIForm1::EditCommand::Paste);
    EXPECT_EQ(sheet().TextMatrix(1, 6), "1000");
    EXPECT_EQ(prompter.texts(), QStringList{"次の欄は貼り付けませんでした。\n1 行目の「原価」の値が大きすぎます。"});

    // A price the money range holds whose amount it does not: the cell gets
    // its price back and the line keeps every figure, the column named.
    const auto row = [&] {
        QStringList out;
        for (int c = 1; c < sheet().Cols(); ++c)
            out << sheet().TextMatrix(1, c);
        return out;
    };
    const QStringList before = row();
    for (const char* typed : {"900000000000000", "461168601842738.8"}) {
        SCOPED_TRACE(typed);
        prompter.asked.clear();
        prompter.answers.push_back(ob::forms::Answer::OK);
        typeInto(sheet(), 1, 6, QString::fromLatin1(typed));
        EXPECT_EQ(row(), before);
        EXPECT_EQ(prompter.texts(), QStringList{"「原価」の値が大きすぎます。"});
    }
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" / ").toStdString();
}

// Runs the Tools menu's calculator with the keys typed, then 貼り付け
// (paste true) or the close box.
void Run_Calculator(MDIForm1& main, const std::string& keys, bool paste)
{
    QTimer::singleShot(0, &main, [keys, paste] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<Dentaku*>(w); d && d->IsLoaded()) {
                for (char c : keys)
                    QTest::keyClick(d, c);
                if (paste)
                    d->Command5_Click();
                else
                    d->close();
            }
    });
    main.mnuTDentaku_Click();
    QApplication::processEvents();
}

TEST_F(Worksheet, TheCalculatorHandsItsShownValueIntoTheQuantityCellAndTheLineFollows)
{
    Dentaku::Register_Routines();
    auto& d = grid();
    d.SetTextMatrix(1, 2, "床板");
    d.SetTextMatrix(1, 5, "1");
    d.SetTextMatrix(1, 6, "1000");
    d.SetTextMatrix(1, 8, "20");
    menu("mnuOWork_All");
    ASSERT_EQ(Main003_FLG, 1);
    if (QMdiSubWindow* sub = Main003::Instance()->MdiWindow())
        main->mdiArea()->setActiveSubWindow(sub);
    QApplication::processEvents();

    // "5 + 3 貼り付け" hands over the shown 3, not 8; the line is recalculated.
    sheet().Select(1, 5);
    Run_Calculator(*main, "5+3", true);
    EXPECT_EQ(Dentaku_FLG, 1);
    EXPECT_EQ(sheet().TextMatrix(1, 5), "3");
    EXPECT_EQ(sheet().TextMatrix(1, 7), "3000");
    EXPECT_EQ(sheet().TextMatrix(1, 9), "1250");
    EXPECT_EQ(sheet().TextMatrix(1, 11), "3750");
    EXPECT_EQ(d.TextMatrix(1, 5), "1");   // the detail line stays as it was

    // The close box hands over nothing.
    Run_Calculator(*main, "7", false);
    EXPECT_EQ(Dentaku_FLG, 0);
    EXPECT_EQ(sheet().TextMatrix(1, 5), "3");

    // A computed column does not take the value.
    sheet().Select(1, 7);
    Run_Calculator(*main, "9", true);
    EXPECT_EQ(Dentaku_FLG, 1);
    EXPECT_EQ(sheet().TextMatrix(1, 7), "3000");
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(" / ").toStdString();
}

} // namespace
