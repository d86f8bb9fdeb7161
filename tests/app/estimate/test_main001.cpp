// The estimate header screen: its text rules, loading, the customer slots,
// saving with the totals, and the boxes' focus and Enter behaviour.
#include "../masters/header_fixture.h"

#include "SeleM1.h"

#include "ime/Ime.h"
#include "ime_typing.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace Declare1;
using ob::rt::Money;

namespace {

// The caller supplies the grouping commas, so yen("12,000") gives the yen sign followed by 12,000.
// A negative amount has its minus put in front of the result, before the yen sign, as the totals
// panel writes it.
QString yen(const char* figure)
{
    return QChar(0x00A5) + QString::fromUtf8(figure);
}

// ---- Text rules ------------------------------------------------------------------

TEST(Main001Text, DateTextFromThreeBoxes)
{
    // Each part is padded to two digits and an empty part becomes 00, so 5, empty, 7 gives
    // 05/00/07. A part longer than two characters is also stored as 00: day 123 turns into 00.
    // Full-width digits come out half-width. Nothing is validated here: month 13 and day ab pass
    // through, because refusing them is the work of Date_Refusal.
    struct Case {
        const char *y, *m, *d, *stored;
    } cases[] = {
        {"3", "4", "15", "03/04/15"},   {"5", "", "7", "05/00/07"},   {"12", "3", "123", "12/03/00"},
        {"", "", "", "00/00/00"},       {"0", "13", "ab", "00/13/ab"}, {"０６", "５", "０７", "06/05/07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Main001::Date_Text(QString::fromUtf8(c.y), QString::fromUtf8(c.m), QString::fromUtf8(c.d)),
                  QString::fromUtf8(c.stored))
            << c.y << "/" << c.m << "/" << c.d;
}

TEST(Main001Text, DatePartsOfAStoredDate)
{
    // This is the way back from the stored text to the boxes. A 00 part shows as an empty box,
    // leading blanks are dropped, and a missing part is empty rather than an error: 06/1 gives 06,
    // 1 and nothing. The parts are not padded again, so the 1 stays a single digit.
    struct Case {
        const char *stored, *y, *m, *d;
    } cases[] = {
        {"05/04/01", "05", "04", "01"}, {"05/00/00", "05", "", ""}, {"00/00/00", "", "", ""},
        {"", "", "", ""},               {"  30/12/31", "30", "12", "31"}, {"06/1", "06", "1", ""},
    };
    for (const Case& c : cases) {
        const auto p = Main001::Date_Parts(QString::fromUtf8(c.stored));
        EXPECT_EQ(p[0], QString::fromUtf8(c.y)) << c.stored;
        EXPECT_EQ(p[1], QString::fromUtf8(c.m)) << c.stored;
        EXPECT_EQ(p[2], QString::fromUtf8(c.d)) << c.stored;
    }
}

TEST(Main001Text, EstimateNumberBox)
{
    // The conversion takes the leading digits and stops at the first other character, so 1,200
    // becomes 1 and 3.7 becomes 3. Leading blanks are skipped. A minus sign, no digits at all or a
    // number too large for an int gives 0.
    struct Case {
        const char* box;
        int stored;
    } cases[] = {{"12", 12}, {"0", 0}, {"-3", 0}, {"abc", 0}, {"", 0}, {"1,200", 1}, {" 1024", 1024},
                 {"7x", 7},  {"3.7", 3}, {"99999999999", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Main001::Kouji_No_From_Text(QString::fromUtf8(c.box)), c.stored) << c.box;
}

// The check is stricter than the conversion tested above: 1,200 and 7x would convert to 1 and 7
// but are refused here, so a typed entry is not cut short silently. Blanks around the number and
// full-width digits are accepted, a blank inside is not. The limit is the largest 32-bit int, and
// one more gets its own message.
TEST(Main001Text, EstimateNumberThatIsNoNumberIsRefused)
{
    const QString refused = QStringLiteral("見積番号は数字で入力して下さい。");
    const QString tooLarge = QStringLiteral("見積番号は 2147483647 までの数字で入力して下さい。");
    struct Case {
        const char* box;
        // The member is a reference, so the message strings have to be declared before the table
        // and outlive it. The default-constructed one stands for an accepted entry.
        const QString& refusal;
    };
    const QString taken;
    const Case cases[] = {{"12", taken},      {"", taken},         {" 1024 ", taken},     {"１２", taken},
                          {"0", taken},       {"2147483647", taken}, {"A-123", refused},   {"1,200", refused},
                          {"-3", refused},    {"3.7", refused},    {"7x", refused},       {"1 2", refused},
                          {"2147483648", tooLarge}, {"99999999999", tooLarge}};
    for (const Case& c : cases)
        EXPECT_EQ(Main001::Kouji_No_Refusal(QString::fromUtf8(c.box)), c.refusal) << c.box;
}

// The range of each part is checked first and the calendar afterwards, so day 40 gets the day
// message and 30 February the one for a date that does not exist. Empty or 0 parts count as not
// given: 29 February without a year is taken, and so is day 31 without a month. Unlike the
// estimate number, a part with a blank in it is refused.
TEST(Main001Text, DateThatDoesNotExistIsRefused)
{
    const QString year = QStringLiteral("年は 2 桁までの数字で入力して下さい。");
    const QString month = QStringLiteral("月は 1 から 12 で入力して下さい。");
    const QString day = QStringLiteral("日は 1 から 31 で入力して下さい。");
    const QString none = QStringLiteral("存在しない日付です。");
    const QString taken;
    struct Case {
        const char *y, *m, *d;
        const QString& refusal;
    };
    // The two-digit year carries no era, so the check has to pick one: 06 is read as 令和 and 31 as
    // 平成. That decides the leap years, which is why 29 February is taken for 06 and refused for
    // 31.
    const Case cases[] = {
        {"06", "05", "07", taken}, {"", "", "", taken},       {"0", "0", "0", taken},  {"6", "1", "31", taken},
        {"06", "2", "29", taken},  // 令和6 is 2024, a leap year
        {"", "2", "29", taken},    {"06", "", "31", taken},   {"０６", "１２", "３１", taken},
        {"06", "13", "", month},   {"06", "12", "40", day},   {"06", "2", "30", none}, {"6", "4", "31", none},
        {"31", "2", "29", none},   // 平成31 is 2019
        {"ab", "", "", year},      {"123", "", "", year},     {"06", "1a", "", month}, {"06", "", "123", day},
        {"06", " 5", "", month},   {"０６", "１３", "", month},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Main001::Date_Refusal(QString::fromUtf8(c.y), QString::fromUtf8(c.m), QString::fromUtf8(c.d)),
                  c.refusal)
            << c.y << "/" << c.m << "/" << c.d;
}

// ---- A new estimate ----------------------------------------------------------------

class Main001Test : public HeaderFixture {};

// The literal 06/05/07 can match only if today's date is pinned before the screen opens. Opening
// writes the date into boxes 2 to 4; the row itself is checked after Unload, which does the
// saving.
TEST_F(Main001Test, NewEstimateShowsTodayAndStoresOneRowOnClose)
{
    openNew();
    Main001& m = *main001;
    EXPECT_EQ(Main001_FLG, 1);
    EXPECT_TRUE(amountEnabled);
    EXPECT_EQ(m.Text1(2).text(), QStringLiteral("06"));
    EXPECT_EQ(m.Text1(3).text(), QStringLiteral("05"));
    EXPECT_EQ(m.Text1(4).text(), QStringLiteral("07"));
    EXPECT_EQ(m.Label1(5).text(), QStringLiteral("令和"));
    // Boxes 2 to 4 are left out because they hold today's date, and box 0 because it is not an
    // entry the user starts with empty.
    for (int i : {1, 5, 6, 7, 8, 9, 10, 11})
        EXPECT_TRUE(m.Text1(i).text().isEmpty()) << i;
    EXPECT_TRUE(m.Combo1->currentText().isEmpty());
    EXPECT_EQ(m.Combo1->count(), 0);
    EXPECT_EQ(m.SSTab1->tabText(0), QStringLiteral("  顧  客  "));
    EXPECT_EQ(m.SSTab1->tabText(1), QStringLiteral("顧客_追加１"));
    EXPECT_EQ(m.SSTab1->tabText(2), QStringLiteral("顧客_追加２"));
    // Tabs 0 to 2 are the customer pages, yet a new estimate opens on the fourth page, index 3.
    EXPECT_EQ(m.SSTab1->currentIndex(), 3);
    EXPECT_EQ(m.Caption(), QStringLiteral("顧客・概要"));
    EXPECT_EQ(panels[1], QStringLiteral("総工費"));

    m.Unload();
    EXPECT_EQ(Main001_FLG, 0);
    ASSERT_EQ(count("SELECT COUNT(*) FROM 積算1"), 1);
    EXPECT_GT(Mitumori_No, 0);
    EXPECT_EQ(text("SELECT 見積作成日 FROM 積算1"), QStringLiteral("06/05/07"));
    // Comparing with = also rules out NULL, since a NULL column would make the condition fail and
    // the count 0. Untouched dates therefore have to be stored as 00/00/00, numbers as 0 and texts
    // as empty strings.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 積算1 WHERE 有効期限日 = '00/00/00' AND 工事契約日 = '00/00/00' AND "
                    "工事開始予定日 = '00/00/00' AND 工事完了予定日 = '00/00/00' AND 工事開始日 = '00/00/00' AND "
                    "工事完了日 = '00/00/00' AND 引渡日 = '00/00/00' AND 工事NO = 0 AND 顧客NO1 = 0 AND "
                    "顧客NO2 = 0 AND 顧客NO3 = 0 AND 総工費 = 0 AND 工事名称 = '' AND 備考 = ''"),
              1);
    EXPECT_EQ(treeClears, 1);
    // The even panels carry the figures and the odd ones their captions, so closing the header has
    // to blank these five or the old amounts would stay in the status bar.
    for (int p : {2, 4, 6, 8, 10})
        EXPECT_TRUE(panels[p].isEmpty()) << p;

    // The estimate list shows the new row.
    SeleM1 list;
    list.SeleM1_Set_vsF1();
    list.SeleM1_Set_Data_to_vsF1();
    // Row 0 of the grid is the heading, so one stored estimate makes two rows.
    ASSERT_EQ(list.vsFlexGrid1->Rows(), 2);
    EXPECT_EQ(list.vsFlexGrid1->TextMatrix(1, 1), QString::number(Mitumori_No));
}

TEST_F(Main001Test, StaffListLeavesTheComboTextEmpty)
{
    Tantou_List[0] = QStringLiteral("佐藤");
    // Tantou_Count is the index of the last name, not the number of names: 0 here means one entry,
    // and 1 in the stored-header test means two.
    Tantou_Count = 0;
    openNew();
    EXPECT_EQ(main001->Combo1->count(), 1);
    EXPECT_TRUE(main001->Combo1->currentText().isEmpty());
    main001->Combo1->setCurrentIndex(0);
    main001->Unload();
    EXPECT_EQ(text("SELECT 担当者 FROM 積算1"), QStringLiteral("佐藤"));
}

// The changed options go to the file only, not into MOption_Data, so the values expected below can
// come only from openNew reading the file again. Option 7 selects the list-price base and is
// stored in 原価・定価; option 8 is stored in 仕入原価.
TEST_F(Main001Test, NewEstimateReadsTheOptionsFileAgain)
{
    QStringList options = Default_MOption_Data();
    options[7] = QStringLiteral("1");
    options[8] = QStringLiteral("1");
    ASSERT_TRUE(Write_Option_File(MOption_File, options));
    openNew();
    EXPECT_EQ(MOption_Data[7], QStringLiteral("1"));
    EXPECT_EQ(panels[1], QStringLiteral("総　計"));
    EXPECT_EQ(panels[3], QStringLiteral("定　価"));
    EXPECT_EQ(panels[5], QStringLiteral("値引き"));
    // Panel 7 goes with option 8, not with the list-price base: the stored header further down has
    // option 7 at 1 and option 8 at 0, and there the panel is hidden.
    EXPECT_TRUE(panelVisible[7]);
    Main001& m = *main001;
    EXPECT_EQ(m.Label1(3).text(), QStringLiteral("納入場所"));
    EXPECT_EQ(m.Label1(24).text(), QStringLiteral("納入期日"));
    // isHidden looks at the box's own flag, so it gives the right answer although the window has
    // not been shown; isVisible would be false for the whole form.
    for (int i : {3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 16, 17})
        EXPECT_TRUE(m.Text5(i).isHidden()) << i;
    for (int i : {0, 1, 2, 6, 7, 8, 18})
        EXPECT_FALSE(m.Text5(i).isHidden()) << i;
    m.Unload();
    EXPECT_EQ(count("SELECT 原価・定価 FROM 積算1"), 1);
    EXPECT_EQ(count("SELECT 仕入原価 FROM 積算1"), 1);
}

TEST_F(Main001Test, SavedDatesTextsAndNumbers)
{
    openNew();
    Main001& m = *main001;
    // Text set from code does not pass through the refusal that typing meets, so the save falls
    // back on the lenient conversion and stores 1. In the same way day 123 with year 6 is stored
    // as 06/00/00.
    m.Text1(1).setText(QStringLiteral("1,200"));
    m.Text1(5).setText(QStringLiteral("6"));
    m.Text1(7).setText(QStringLiteral("123"));
    m.Text1(11).setText(QStringLiteral(" 山田邸 "));
    m.Combo1->setEditText(QStringLiteral("佐藤"));
    m.Text5(0).setText(QStringLiteral("東京都港区1-2"));
    m.Text5(15).setText(QStringLiteral("0"));
    m.Text5(18).setText(QStringLiteral("備考です"));
    totals[0] = QStringLiteral("-") + yen("12,000");
    m.Unload();
    EXPECT_EQ(count("SELECT 工事NO FROM 積算1"), 1);
    EXPECT_EQ(text("SELECT 有効期限日 FROM 積算1"), QStringLiteral("06/00/00"));
    // The name is saved with its blanks; trimming happens when a stored header is loaded.
    EXPECT_EQ(text("SELECT 工事名称 FROM 積算1"), QStringLiteral(" 山田邸 "));
    EXPECT_EQ(text("SELECT 担当者 FROM 積算1"), QStringLiteral("佐藤"));
    EXPECT_EQ(text("SELECT 現場地番 FROM 積算1"), QStringLiteral("東京都港区1-2"));
    EXPECT_EQ(text("SELECT 引渡日 FROM 積算1"), QStringLiteral("00/00/00"));
    EXPECT_EQ(text("SELECT 備考 FROM 積算1"), QStringLiteral("備考です"));
    // Amounts are stored as integers in units of 1/10000 yen, so -12,000 yen is stored as
    // -120000000. The save reads the figure from the totals panel's text, minus and yen sign
    // included.
    EXPECT_EQ(count("SELECT 見積金額 / 10000 FROM 積算1"), -12000);
}

TEST_F(Main001Test, FullWidthDigitsInDateBoxesAreHalfWidth)
{
    openNew();
    Main001& m = *main001;
    // The conversion takes place while the text changes, not at the save, so the era label beside
    // the box already sees 25 and switches to 平成.
    m.Text5(6).setText(QStringLiteral("２５"));
    EXPECT_EQ(m.Text5(6).text(), QStringLiteral("25"));
    EXPECT_EQ(m.Label1(25).text(), QStringLiteral("平成"));
    m.Text5(7).setText(QStringLiteral("１２"));
    EXPECT_EQ(m.Text5(7).text(), QStringLiteral("12"));
    // Text boxes other than dates keep what was typed.
    m.Text1(11).setText(QStringLiteral("第１期"));
    EXPECT_EQ(m.Text1(11).text(), QStringLiteral("第１期"));
    m.Unload();
    EXPECT_EQ(text("SELECT 工事完了予定日 FROM 積算1"), QStringLiteral("25/12/00"));
}

// The test walks the screen's own table of links, so a year box added there is covered without a
// change here. Year 30 has to give 平成 and an emptied box has to fall back to 令和, which shows that
// the label is worked out anew on both changes.
TEST_F(Main001Test, EraLabelsFollowEveryYearBox)
{
    openNew();
    Main001& m = *main001;
    for (const Main001::Era_Link& e : Main001::Era_Links()) {
        auto& box = e.inText5 ? m.Text5(e.yearBox) : m.Text1(e.yearBox);
        box.setText(QStringLiteral("30"));
        EXPECT_EQ(m.Label1(e.label).text(), QStringLiteral("平成")) << e.yearBox;
        box.clear();
        EXPECT_EQ(m.Label1(e.label).text(), QStringLiteral("令和")) << e.yearBox;
    }
    // A month box changes no label.
    m.Text1(3).setText(QStringLiteral("25"));
    EXPECT_EQ(m.Label1(5).text(), QStringLiteral("令和"));
}

// Mitumori_No ties the saves together: the first one sets it, the second finds the row by it and
// edits that row. When the row has been deleted meanwhile, the save must insert a new one and not
// count an update that touched nothing as success.
TEST_F(Main001Test, SecondSaveEditsTheSameRowAndAStaleNumberGetsANewOne)
{
    openNew();
    main001->UpDate_Sekisan1_TBL();
    const int first = Mitumori_No;
    main001->UpDate_Sekisan1_TBL();
    EXPECT_EQ(Mitumori_No, first);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 積算1"), 1);
    exec(QStringLiteral("DELETE FROM 積算1"));
    main001->UpDate_Sekisan1_TBL();
    // Even with the table empty the old number must not be given out again.
    EXPECT_NE(Mitumori_No, first);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 積算1"), 1);
    EXPECT_EQ(count("SELECT 見積NO FROM 積算1"), Mitumori_No);
}

TEST_F(Main001Test, AFailedSaveLeavesNothingHalfWritten)
{
    // The triggers refuse UPDATE only, so an insert still goes through and the failure comes in
    // the middle of a save. The row counts of 0 below hold only if the insert is rolled back
    // together with the failed update.
    exec(QStringLiteral("CREATE TRIGGER refuse_header BEFORE UPDATE ON 積算1 BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                        "CREATE TRIGGER refuse_customer BEFORE UPDATE ON 顧客 BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    openNew();
    main001->Text2(1).setText(QStringLiteral("会社"));
    main001->Unload();
    // Neither the new customer nor the new header row stays; the program goes on.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 積算1"), 0);
    EXPECT_EQ(Mitumori_No, 0);
    EXPECT_EQ(Kokyaku_No1, 0);
    // The customers are saved before the header, which fixes the order of the messages. A failed
    // customer save does not stop the header save from being tried, hence two messages.
    const QStringList asked = prompter.texts();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("顧客データを保存できませんでした。")));
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("見積データを保存できませんでした。")));
    EXPECT_EQ(Main001_FLG, 0);
}

// ---- A stored estimate ---------------------------------------------------------------

TEST_F(Main001Test, StoredHeaderFillsTheBoxesAndModes)
{
    // The row is deliberately untidy: blanks around the texts, a date with leading blanks and no
    // day, and a zero date. The boxes must show trimmed texts, 30 and 12 with an empty day, and
    // empty boxes.
    exec(QStringLiteral(
        "INSERT INTO 積算1 (見積NO, 工事NO, 見積作成日, 有効期限日, 工事名称, 担当者, 工事完了予定日, 原価・定価, 仕入原価, 見積金額) "
        "VALUES (7, 1024, '30/04/01', '  30/12/', '  名前  ', ' 田中 ', '00/00/00', 1, 0, 0)"));
    // Set to 1 beforehand so that the 0 expected after loading cannot be a leftover. Options 7 and
    // 8 take their values from the row's 原価・定価 and 仕入原価, not from the user's options.
    MOption_Data[9] = QStringLiteral("1");
    Tantou_List[0] = QStringLiteral(" 佐藤 ");
    Tantou_List[1] = QStringLiteral("鈴木");
    Tantou_Count = 1;
    openStored(7);
    Main001& m = *main001;
    EXPECT_EQ(m.Text1(0).text(), QStringLiteral("7"));
    // The number is shown with a leading blank. The conversion skips it, so closing without a
    // change writes 1024 back, as the last line of this test checks.
    EXPECT_EQ(m.Text1(1).text(), QStringLiteral(" 1024"));
    EXPECT_EQ(m.Text1(2).text(), QStringLiteral("30"));
    EXPECT_EQ(m.Text1(3).text(), QStringLiteral("04"));
    EXPECT_EQ(m.Label1(5).text(), QStringLiteral("平成"));
    EXPECT_EQ(m.Text1(5).text(), QStringLiteral("30"));
    EXPECT_EQ(m.Text1(6).text(), QStringLiteral("12"));
    EXPECT_TRUE(m.Text1(7).text().isEmpty());
    EXPECT_EQ(m.Label1(10).text(), QStringLiteral("平成"));
    EXPECT_EQ(m.Text1(11).text(), QStringLiteral("名前"));
    EXPECT_EQ(m.Combo1->currentText(), QStringLiteral("田中"));
    ASSERT_EQ(m.Combo1->count(), 2);
    EXPECT_EQ(m.Combo1->itemText(0), QStringLiteral("佐藤"));
    EXPECT_EQ(m.Combo1->itemText(1), QStringLiteral("鈴木"));
    EXPECT_TRUE(m.Text5(6).text().isEmpty());
    EXPECT_EQ(MOption_Data[7], QStringLiteral("1"));
    EXPECT_EQ(MOption_Data[8], QStringLiteral("0"));
    EXPECT_EQ(MOption_Data[9], QStringLiteral("0"));
    EXPECT_FALSE(panelVisible[7]);
    EXPECT_EQ(panels[1], QStringLiteral("総　計"));
    // 見積金額 0 leaves the totals panel alone; the status bar has the totals.
    EXPECT_TRUE(totals[0].isEmpty());
    EXPECT_EQ(panels[2], yen("0"));
    m.Unload();
    EXPECT_EQ(count("SELECT 工事NO FROM 積算1 WHERE 見積NO = 7"), 1024);
}

// In yen the header holds 1,000,000 and its one line an amount of 950,000 and a cost of 800,000.
// The panel shows the amount, 10 % tax of 100,000, the sum of 1,100,000, then 1,000,000 - 800,000
// = 200,000 and 950,000 - 1,000,000 = -50,000.
TEST_F(Main001Test, TotalsPanelWithTax)
{
    exec(QStringLiteral("INSERT INTO 積算1 (見積NO, 見積金額) VALUES (3, 10000000000)"));
    exec(QStringLiteral("INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 金額, 原価金額, 利益) "
                        "VALUES (1, 3, '0', 1, 1, 0, 9500000000, 8000000000, 1500000000)"));
    openStored(3);
    EXPECT_EQ(totals[0], yen("1,000,000"));
    EXPECT_EQ(totals[1], yen("100,000"));
    EXPECT_EQ(totals[2], yen("1,100,000"));
    EXPECT_EQ(totals[3], yen("200,000"));
    EXPECT_EQ(totals[4], QStringLiteral("-") + yen("50,000"));
    main001->Unload();
    // Closing blanks the panel, but 見積金額 still has to be 1,000,000 in the row, so the save must
    // take the figure before the panel is cleared. 総工費 is not the panel's figure but the 950,000
    // of the line.
    for (const QString& t : totals)
        EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(count("SELECT 総工費 / 10000 FROM 積算1"), 950000);
    EXPECT_EQ(count("SELECT 仕入原価金額 / 10000 FROM 積算1"), 800000);
    EXPECT_EQ(count("SELECT 見積金額 / 10000 FROM 積算1"), 1000000);
}

// Both estimates have the same line: cost 2,000 yen, purchase cost 1,500 yen. With 仕入原価 at 0 the
// purchase total repeats the cost, 2,000; with 1 it is the 1,500 of the line's own column. Opening
// them one after the other also shows that the first one's mode does not carry over.
TEST_F(Main001Test, PurchaseCostTotalFollowsTheEstimatesMode)
{
    exec(QStringLiteral("INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 金額, 原価金額, 仕入原価金額) VALUES "
                        "(1, 1, '0', 1, 1, 0, 30000000, 20000000, 15000000),"
                        "(2, 2, '0', 1, 1, 0, 30000000, 20000000, 15000000)"));
    exec(QStringLiteral("INSERT INTO 積算1 (見積NO, 仕入原価) VALUES (1, 0), (2, 1)"));
    for (int no : {1, 2}) {
        openStored(no);
        main001->Unload();
        EXPECT_EQ(count(QStringLiteral("SELECT 原価金額 / 10000 FROM 積算1 WHERE 見積NO = %1").arg(no)), 2000);
        EXPECT_EQ(count(QStringLiteral("SELECT 仕入原価金額 / 10000 FROM 積算1 WHERE 見積NO = %1").arg(no)),
                  no == 1 ? 2000 : 1500);
        EXPECT_EQ(count(QStringLiteral("SELECT 仕入原価 FROM 積算1 WHERE 見積NO = %1").arg(no)), no == 1 ? 0 : 1);
    }
}

// The number that was not found has to be reset to 0, otherwise the save would look for row 99.
// The screen is not treated as a new estimate either: the creation date stays empty and is stored
// as 00/00/00 instead of today.
TEST_F(Main001Test, MissingHeaderRowOpensEmptyAndSavesANewRow)
{
    openStored(99);
    EXPECT_EQ(Mitumori_No, 0);
    EXPECT_TRUE(main001->Text1(2).text().isEmpty());
    main001->Unload();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 積算1"), 1);
    EXPECT_EQ(text("SELECT 見積作成日 FROM 積算1"), QStringLiteral("00/00/00"));
}

TEST_F(Main001Test, AnUnreadableHeaderIsReportedAndNeverWrittenOver)
{
    // The header row reads, its customers do not.
    addCustomer(7, QStringLiteral("A社"), QStringLiteral("a"));
    addEstimate(5, 7, 0, 0);
    exec(QStringLiteral("UPDATE 積算1 SET 工事名称 = '大事な見積' WHERE 見積NO = 5"));
    // Renaming the customer table makes the load fail after the header row has been read. That is
    // the risky moment: the screen is only partly filled, and a save under number 5 would put its
    // gaps over the stored values. Resetting Mitumori_No to 0 turns the later save into an insert.
    exec(QStringLiteral("ALTER TABLE 顧客 RENAME TO 顧客_old"));
    openStored(5);
    EXPECT_EQ(Main001_FLG, 1);
    EXPECT_EQ(Mitumori_No, 0);
    ASSERT_FALSE(prompter.texts().isEmpty());
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("見積データを読み込めませんでした。")));
    main001->Unload();
    EXPECT_EQ(Main001_FLG, 0);
    // The stored header keeps its customer; what the screen showed went to a row of its own.
    EXPECT_EQ(count("SELECT 顧客NO1 FROM 積算1 WHERE 見積NO = 5"), 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 積算1"), 2);
    EXPECT_EQ(text("SELECT 工事名称 FROM 積算1 WHERE 見積NO = 5"), QStringLiteral("大事な見積"));
}

// ---- Customer slots -----------------------------------------------------------------

TEST_F(Main001Test, CustomersArePackedIntoTheFirstSlots)
{
    // k1 to k3 are the numbers stored in the header, the rest is what the slots must hold after
    // loading. An empty slot is closed up, a number without a customer row (9) is skipped, and the
    // same customer twice (1, 1) stays in two slots.
    struct Case {
        int k1, k2, k3;
        std::array<const char*, 3> shown;   // 会社名 of slots 1 to 3
        std::array<int, 3> numbers;
    } cases[] = {
        {0, 0, 3, {"C", "", ""}, {3, 0, 0}},
        {9, 2, 0, {"B", "", ""}, {2, 0, 0}},
        {1, 0, 3, {"A", "C", ""}, {1, 3, 0}},
        {1, 1, 0, {"A", "A", ""}, {1, 1, 0}},
        {1, 2, 3, {"A", "B", "C"}, {1, 2, 3}},
    };
    addCustomer(1, QStringLiteral("A"), QStringLiteral("a"));
    addCustomer(2, QStringLiteral("B"), QStringLiteral("b"));
    addCustomer(3, QStringLiteral("C"), QStringLiteral("c"));
    int no = 10;
    for (const Case& c : cases) {
        // The increment comes first, so the estimates are numbered 11 to 15.
        addEstimate(++no, c.k1, c.k2, c.k3);
        openStored(no);
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(main001->Slot_Boxes(s)(1).text(), QString::fromUtf8(c.shown[size_t(s - 1)])) << no << " " << s;
        EXPECT_EQ(Kokyaku_No1, c.numbers[0]) << no;
        EXPECT_EQ(Kokyaku_No2, c.numbers[1]) << no;
        EXPECT_EQ(Kokyaku_No3, c.numbers[2]) << no;
        main001->Unload();
        // Closing writes the packed numbers back even though nothing was edited: the row stored as
        // 0, 0, 3 becomes 3, 0, 0.
        EXPECT_EQ(count(QStringLiteral("SELECT 顧客NO1 FROM 積算1 WHERE 見積NO = %1").arg(no)), c.numbers[0]);
        EXPECT_EQ(count(QStringLiteral("SELECT 顧客NO3 FROM 積算1 WHERE 見積NO = %1").arg(no)), c.numbers[2]);
    }
    // Loaded customers are updated under their own numbers; an insert on any close would raise
    // this count.
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 3);
}

// The three slots take three different paths. Slot 1 holds a loaded customer and is updated in
// place, slot 2 has only a person's name and becomes a new customer, and slot 3 has only an
// address, which is not enough to store one. Its number stays 0, but the typed address is left in
// the box.
TEST_F(Main001Test, SlotSaveAddsEditsAndDropsCustomers)
{
    addCustomer(1, QStringLiteral("A"), QStringLiteral("a"));
    addEstimate(5, 1, 0, 0);
    openStored(5);
    Main001& m = *main001;
    m.Text2(1).setText(QStringLiteral("A改"));
    m.Text3(3).setText(QStringLiteral("新しい人"));
    m.Text4(5).setText(QStringLiteral("住所だけ"));
    m.UpDate_Kokyaku_TBL();
    EXPECT_EQ(Kokyaku_No1, 1);
    EXPECT_GT(Kokyaku_No2, 1);
    EXPECT_EQ(Kokyaku_No3, 0);
    EXPECT_EQ(text("SELECT 会社名 FROM 顧客 WHERE 顧客NO = 1"), QStringLiteral("A改"));
    EXPECT_EQ(count(QStringLiteral("SELECT ソートNO FROM 顧客 WHERE 顧客NO = %1").arg(Kokyaku_No2)), 0);
    EXPECT_EQ(text(QStringLiteral("SELECT 顧客名 FROM 顧客 WHERE 顧客NO = %1").arg(Kokyaku_No2)),
              QStringLiteral("新しい人"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 2);
    EXPECT_EQ(m.Text4(5).text(), QStringLiteral("住所だけ"));
}

// The customer and header saves process no event while their transactions
// are open: a deferred call posted before each runs after its commit.
TEST_F(Main001Test, NoEventRunsWhileASaveIsOpen)
{
    openNew();
    // Empties the queue of what opening left behind, so that the timer posted below is the event
    // under test.
    QApplication::processEvents();
    Main001& m = *main001;
    m.Text2(1).setText(QStringLiteral("新規会社"));
    m.Text3(3).setText(QStringLiteral("新しい人"));
    int customersSeen = -1;
    // A zero timer fires as soon as events are processed. If the save did that between its two
    // inserts, the count would be below 2; a result still at -1 would mean the timer never ran.
    // The captured local is safe to use because processEvents runs it before the test ends.
    QTimer::singleShot(0, [&] { customersSeen = count("SELECT COUNT(*) FROM 顧客"); });
    m.UpDate_Kokyaku_TBL();
    QApplication::processEvents();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 2);
    EXPECT_EQ(customersSeen, 2);

    int headersSeen = -1;
    QTimer::singleShot(0, [&] { headersSeen = count("SELECT COUNT(*) FROM 積算1"); });
    m.UpDate_Sekisan1_TBL();
    QApplication::processEvents();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 積算1"), 1);
    EXPECT_EQ(headersSeen, 1);
}

TEST_F(Main001Test, SelectButtonStoresTheSlotsAndOpensTheMaster)
{
    openNew();
    main001->Text2(1).setText(QStringLiteral("新規会社"));
    main001->Command1_Click(1);
    // Kokyaku_Sele is the button's index plus one: button 1 gives 2, button 2 gives 3. The slots
    // are saved before the master opens, so the company just typed already stands in its list.
    EXPECT_EQ(Kokyaku_Sele, 2);
    EXPECT_EQ(KKyaku1_FLG, 1);
    EXPECT_GT(Kokyaku_No1, 0);
    ASSERT_EQ(kkyaku1->vsFlexGrid1->Rows(), 2);
    EXPECT_EQ(kkyaku1->vsFlexGrid1->TextMatrix(1, 3), QStringLiteral("新規会社"));
    EXPECT_EQ(kkyaku1->vsFlexGrid1->TextMatrix(1, 1), QString::number(Kokyaku_No1));
    // Another page's "選択" with the master open stores again, keeps the
    // shared customer recordset open for the master and retargets it.
    main001->Text3(3).setText(QStringLiteral("二人目"));
    main001->Command1_Click(2);
    EXPECT_EQ(Kokyaku_Sele, 3);
    EXPECT_EQ(RS_Kokyaku_FLG, 1);
    EXPECT_GT(Kokyaku_No2, Kokyaku_No1);
    // The open master is not reloaded by the second click: two customers are stored by now, but
    // its grid still has the heading and one row.
    EXPECT_EQ(kkyaku1->vsFlexGrid1->Rows(), 2);
    // Closing the header closes the master first, then stores customers and header.
    main001->Unload();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), QStringLiteral("KKyaku1"));
    EXPECT_EQ(KKyaku1_FLG, 0);
    EXPECT_EQ(RS_Kokyaku_FLG, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM 顧客"), 2);
    // Slot 1 was stored first and so has the lower number; comparing with MIN and MAX avoids
    // writing fixed numbers into the test.
    EXPECT_EQ(count("SELECT 顧客NO1 FROM 積算1"), count("SELECT MIN(顧客NO) FROM 顧客"));
    EXPECT_EQ(count("SELECT 顧客NO2 FROM 積算1"), count("SELECT MAX(顧客NO) FROM 顧客"));
}

TEST_F(Main001Test, UnloadClosesDependentWindowsFirst)
{
    openNew();
    // Setting the flags is enough to make the header treat the two windows as open; the log then
    // records the order in which it closes them.
    Main002_FLG = 1;
    Main003_FLG = 1;
    main001->Unload();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], QStringLiteral("Main002"));
    EXPECT_EQ(log[1], QStringLiteral("Main003"));
}

// ---- Focus and Enter -------------------------------------------------------------------

TEST_F(Main001Test, EnterOrderByPricingBase)
{
    openNew();
    Main001& m = *main001;
    m.show();
    // Puts the focus on box i, sends Enter (13) and returns the index of the box that has the
    // focus afterwards. It asks the form's own focusWidget, so the window need not be the active
    // one.
    auto nextOf5 = [&](int i) {
        m.Text5(i).setFocus();
        m.Text5_KeyDown(i, 13, 0);
        return m.Text5.IndexOf(m.focusWidget());
    };
    m.SSTab1->setCurrentIndex(3);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(nextOf5(i), i + 1) << i;
    EXPECT_EQ(nextOf5(18), 0);
    m.Text1(1).setFocus();
    for (int i = 1; i <= 10; ++i) {
        m.Text1_KeyDown(i, 13, 0);
        EXPECT_EQ(m.focusWidget(), &m.Text1(i + 1)) << i;
    }
    // A real Enter key reaches the same routine.
    m.Text1(3).setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&m.Text1(3), &enter);
    EXPECT_EQ(m.focusWidget(), &m.Text1(4));
    m.Text1_KeyDown(11, 13, 0);
    // The combo box is editable, so the focus may be reported on the combo itself or on the line
    // edit inside it; both count as arrived.
    EXPECT_TRUE(m.focusWidget() == m.Combo1 || m.focusWidget() == m.Combo1->lineEdit());
    m.Unload();

    // List-price base skips the hidden date rows.
    QStringList options = Default_MOption_Data();
    // The option is written to the file because openNew reads it from there; a value put into
    // MOption_Data would be overwritten.
    options[7] = QStringLiteral("1");
    ASSERT_TRUE(Write_Option_File(MOption_File, options));
    openNew();
    m.show();
    // The boxes skipped are those the list-price base hides, 3 to 5 and 9 to 17, so Enter goes
    // from 2 to 6 and from 8 to 18.
    EXPECT_EQ(nextOf5(2), 6);
    EXPECT_EQ(nextOf5(8), 18);
    // Slot boxes wrap within their page, Shift or not.
    m.SSTab1->setCurrentIndex(0);
    m.Text2(8).setFocus();
    m.Kokyaku_KeyDown(1, 8, 13, 1);
    EXPECT_EQ(m.focusWidget(), &m.Text2(0));
}

// A new header, shown in the active window, as the user types into it.
class Main001ShownTest : public Main001Test {
protected:
    // Clicks, Tab and the input method work on the application's focus widget, which exists only
    // while a window is active. When the wait fails, the fatal assertion in SetUp keeps the test
    // body from running.
    void SetUp() override
    {
        Main001Test::SetUp();
        openNew();
        main001->show();
        main001->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main001.get()));
    }
};

// Every box with an input-method mode, entered by a click, by Tab from the
// box before it and by Enter from the box Enter leaves: the input method,
// asking the box as it does, finds it off in the boxes for numbers, dates,
// postal codes and telephone numbers and on in the others; a reading takes
// what is committed as half-width katakana.
TEST_F(Main001ShownTest, EveryBoxAnswersTheInputMethodByItsMode)
{
    Main001& m = *main001;
    struct Box {
        QLineEdit* box;
        QLineEdit* enterFrom;   // the box whose Enter moves here
        // Mode 3 means the input method is off, 4 that it is on, and 6 that it is on and the
        // committed text becomes half-width katakana.
        int mode;
        std::string name;
    };
    std::vector<Box> boxes;
    for (int i = 1; i <= 11; ++i)
        boxes.push_back({&m.Text1(i), i > 1 ? &m.Text1(i - 1) : nullptr, i == 11 ? 4 : 3, "Text1(" + std::to_string(i) + ")"});
    for (int i = 0; i <= 18; ++i)
        boxes.push_back({&m.Text5(i), i > 0 ? &m.Text5(i - 1) : &m.Text5(18), i <= 2 || i == 18 ? 4 : 3,
                         "Text5(" + std::to_string(i) + ")"});
    // The modes of a slot's nine boxes by index: 0 and 2 are the readings, 4, 6 and 7 the postal
    // code, telephone and fax numbers. The box before k is (k + 8) % 9, so box 0 is entered from
    // box 8, as Enter wraps within a page.
    const std::array<int, 9> slotModes{6, 4, 6, 4, 3, 4, 3, 3, 4};
    for (int slot = 1; slot <= 3; ++slot)
        for (int k = 0; k < 9; ++k)
            boxes.push_back({&m.Slot_Boxes(slot)(k), &m.Slot_Boxes(slot)((k + 8) % 9), slotModes[size_t(k)],
                             "slot " + std::to_string(slot) + " box " + std::to_string(k)});
    // Brings the page that contains the box to the front. A box outside the tabs, such as those of
    // Text1, matches no page and leaves the tab as it is.
    auto showPage = [&](QWidget* w) {
        for (int p = 0; p < m.SSTab1->count(); ++p)
            if (m.SSTab1->widget(p)->isAncestorOf(w))
                m.SSTab1->setCurrentIndex(p);
        QApplication::processEvents();
    };
    // Walks the focus chain backwards to the nearest widget that Tab can stop at, passing over
    // hidden, disabled and click-only ones. The comparison with w ends the loop if the chain comes
    // round without finding one.
    auto tabFrom = [](QWidget* w) {
        QWidget* p = w->previousInFocusChain();
        while (p != w && !(p->isVisible() && p->isEnabled() && (p->focusPolicy() & Qt::TabFocus)))
            p = p->previousInFocusChain();
        return p;
    };
    for (const Box& b : boxes) {
        if (!b.box->isVisibleTo(&m))
            continue;
        const bool open = b.mode != 3;
        showPage(b.box);
        struct Way {
            const char* name;
            std::function<void()> enter;
        };
        const Way ways[] = {
            {"click", [&] { QTest::mouseClick(b.box, Qt::LeftButton); }},
            {"Tab",
             [&] {
                 tabFrom(b.box)->setFocus();
                 QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             }},
            {"Enter",
             [&] {
                 if (!b.enterFrom)
                     return b.box->setFocus();
                 b.enterFrom->setFocus();
                 QTest::keyClick(b.enterFrom, Qt::Key_Return);
             }},
        };
        for (const Way& w : ways) {
            // Parks the focus elsewhere first; otherwise the box would still have it from the way
            // before, and a click or key that does nothing would pass.
            m.Combo1->setFocus();
            w.enter();
            QApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), b.box) << b.name << " by " << w.name;
            EXPECT_EQ(ob::testsupport::focusTakesInputMethod(), open) << b.name << " by " << w.name;
        }
        // The commit is sent straight to the box, so no input method has to run. Three hiragana
        // become four characters, because half-width katakana writes the voiced ダ as ﾀ and a
        // separate mark.
        if (b.mode == 6) {
            b.box->clear();
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("やまだ"));
            QApplication::sendEvent(b.box, &commit);
            EXPECT_EQ(b.box->text(), QStringLiteral("ﾔﾏﾀﾞ")) << b.name;
            b.box->clear();
        }
    }
}

// Digits typed through the input method into 〒番号 and 電話番号 reach them as
// typed, not as the input method's full-width digits, and are stored so.
TEST_F(Main001ShownTest, DigitsTypedIntoPostalCodeAndTelephoneAreStoredAsTyped)
{
    using namespace ob::testsupport;
    Main001& m = *main001;
    m.SSTab1->setCurrentIndex(0);
    // Box 1 is the counter-check: its letters come out full-width, which proves that the typing
    // does go through the input method, so plain digits in the other boxes mean that it was left
    // out there. The company name also makes the slot one that gets stored.
    struct Case {
        int box;
        const char* typed;
    } cases[] = {{1, "kabe"}, {4, "1234567"}, {6, "03-1234-5678"}, {7, "03-1234-5679"}};
    for (const Case& c : cases) {
        imeClear();
        QTest::mouseClick(&m.Text2(c.box), Qt::LeftButton);
        imeType(QString::fromUtf8(c.typed));
        imeEnter();
    }
    EXPECT_EQ(m.Text2(1).text(), QStringLiteral("ｋａｂｅ"));   // a name is composed
    m.UpDate_Kokyaku_TBL();
    ASSERT_GT(Kokyaku_No1, 0);
    const QString row = QStringLiteral(" FROM 顧客 WHERE 顧客NO = %1").arg(Kokyaku_No1);
    EXPECT_EQ(text("SELECT 〒番号" + row), QStringLiteral("1234567"));
    EXPECT_EQ(text("SELECT 電話" + row), QStringLiteral("03-1234-5678"));
    EXPECT_EQ(text("SELECT FAX" + row), QStringLiteral("03-1234-5679"));
}

// Typed as a user types: a refused entry is told and the box keeps what it
// held before; the save stores the old value, never the refused one.
TEST_F(Main001Test, RefusedNumberAndDatesKeepTheBoxesOldValues)
{
    openNew();
    Main001& m = *main001;
    m.show();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    // Clicks into the box, selects the old text so that typing replaces it, and leaves by the
    // given key, which sets off the check. Full-width digits have no Latin-1 form, so the
    // comparison fails for them and they are sent as a commit instead of key presses.
    auto type = [&](QLineEdit& box, const char* text, Qt::Key leave) {
        QTest::mouseClick(&box, Qt::LeftButton);
        box.selectAll();
        const QString t = QString::fromUtf8(text);
        if (t.toLatin1() == QByteArray(text)) {
            QTest::keyClicks(&box, t);
        } else {
            // Full-width digits come from the input method as a commit.
            QInputMethodEvent commit;
            commit.setCommitString(t);
            QApplication::sendEvent(&box, &commit);
        }
        QTest::keyClick(&box, leave);
        QCoreApplication::processEvents();   // the message comes as the next event
    };
    struct Step {
        QLineEdit* box;
        const char* typed;
        Qt::Key leave;
        const char* shown;     // the box afterwards
        const char* message;   // "" when taken
    };
    // The steps build on one another. The second leaves 12 in the number box, which is what the
    // refused 12a falls back to. Month 2 is entered before day 30, so the day is in range but the
    // date does not exist, while 28 is taken without a year.
    const Step steps[] = {
        {&m.Text1(1), "A-123", Qt::Key_Tab, "", "見積番号は数字で入力して下さい。"},
        {&m.Text1(1), "１２", Qt::Key_Return, "12", ""},
        {&m.Text1(1), "12a", Qt::Key_Return, "12", "見積番号は数字で入力して下さい。"},
        {&m.Text1(3), "13", Qt::Key_Return, "05", "月は 1 から 12 で入力して下さい。"},
        {&m.Text1(4), "40", Qt::Key_Tab, "07", "日は 1 から 31 で入力して下さい。"},
        {&m.Text1(6), "2", Qt::Key_Return, "2", ""},
        {&m.Text1(7), "30", Qt::Key_Return, "", "存在しない日付です。"},
        {&m.Text1(7), "28", Qt::Key_Return, "28", ""},
        {&m.Text5(4), "13", Qt::Key_Return, "", "月は 1 から 12 で入力して下さい。"},
    };
    m.SSTab1->setCurrentIndex(3);
    for (const Step& s : steps) {
        prompter.asked.clear();
        type(*s.box, s.typed, s.leave);
        EXPECT_EQ(s.box->text(), QString::fromUtf8(s.shown)) << s.typed;
        if (*s.message) {
            ASSERT_EQ(prompter.asked.size(), 1u) << s.typed;
            EXPECT_EQ(prompter.asked[0].text, QString::fromUtf8(s.message)) << s.typed;
            EXPECT_EQ(prompter.asked[0].title, QStringLiteral("注　意"));
        } else {
            EXPECT_TRUE(prompter.asked.empty()) << s.typed;
        }
    }
    // Saved while a refused entry is still in its box (内訳 or the close box).
    QTest::mouseClick(&m.Text1(9), Qt::LeftButton);
    QTest::keyClicks(&m.Text1(9), QStringLiteral("13"));
    prompter.asked.clear();
    m.UpDate_Sekisan1_TBL();
    EXPECT_EQ(m.Text1(9).text(), QString());
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("月は 1 から 12 で入力して下さい。"));
    m.Unload();
    EXPECT_EQ(count("SELECT COUNT(*) FROM 積算1 WHERE 工事NO = 12 AND 見積作成日 = '06/05/07' AND "
                    "有効期限日 = '00/02/28' AND 工事契約日 = '00/00/00' AND 工事開始予定日 = '00/00/00'"),
              1);
}

} // namespace

namespace {

// Under the real Japanese input method (tools/ime/live-check.sh): keys come
// through the X server and the input method, which composes in 会社名 and
// the readings and is left out of 〒番号, 電話番号 and ＦＡＸ番号.
TEST_F(Main001ShownTest, LiveDigitsAreStoredAsTypedUnderTheInputMethod)
{
    using namespace ob::testsupport;
    // Needs a running input method, so the test is skipped and not failed on a machine without
    // one.
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    Main001& m = *main001;
    m.SSTab1->setCurrentIndex(0);
    m.Text2(1).setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(&m));
    struct Case {
        // The names are there to show that composing works; the three numbers have to arrive
        // exactly as typed.
        int box;
        const char* keys;
    } cases[] = {{1, "kabe"}, {0, "yamada"}, {4, "1234567"}, {6, "03-1234-5678"}, {7, "03-1234-5679"}};
    for (const Case& c : cases) {
        m.Text2(c.box).setFocus();
        // The input method is a separate process and learns of the focus change with a delay; keys
        // sent too early could still go to the former box's state.
        QTest::qWait(300);
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), QString::fromUtf8(c.keys)}));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));   // commits, or moves on
        QTest::qWait(500);
    }
    m.UpDate_Kokyaku_TBL();
    ASSERT_GT(Kokyaku_No1, 0);
    const QString row = QStringLiteral(" FROM 顧客 WHERE 顧客NO = %1").arg(Kokyaku_No1);
    const QString stored[] = {text("SELECT 会社名" + row), text("SELECT 会社名ﾌﾘｶﾞﾅ" + row), text("SELECT 〒番号" + row),
                              text("SELECT 電話" + row), text("SELECT FAX" + row)};
    // Printed before the checks so that the stored values can be read in a passing run too.
    std::printf("stored in 顧客: 会社名 [%s] 会社名ﾌﾘｶﾞﾅ [%s] 〒番号 [%s] 電話 [%s] FAX [%s]\n", qPrintable(stored[0]),
                qPrintable(stored[1]), qPrintable(stored[2]), qPrintable(stored[3]), qPrintable(stored[4]));
    // The real input method composes kabe into かべ, where the simulated typing in the test before
    // gives full-width letters.
    EXPECT_EQ(stored[0], QStringLiteral("かべ"));
    EXPECT_EQ(stored[1], QStringLiteral("ﾔﾏﾀﾞ"));
    EXPECT_EQ(stored[2], QStringLiteral("1234567"));
    EXPECT_EQ(stored[3], QStringLiteral("03-1234-5678"));
    EXPECT_EQ(stored[4], QStringLiteral("03-1234-5679"));
}

} // namespace
