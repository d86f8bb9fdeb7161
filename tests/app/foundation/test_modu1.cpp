// The common routines: displayed numbers, era date parts, IME flags, the
// active child window and the substring test.
#include <gtest/gtest.h>

#include "Declare1.h"
#include "Modu1.h"
#include "runtime/text.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace Modu1;
using ob::rt::Money;

TEST(Modu1, SetCommaTable)
{
    // Commas are placed by counting characters before the decimal point, not by reading a number,
    // which is why "abcd" becomes "a,bcd". Spaces around the text go first, a minus is not
    // counted, and a bare leading point gets a 0.
    struct Case { const char* in; const char* want; };
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {"123", "123"},
        {"1234", "1,234"},
        {"123456", "123,456"},
        {"1234567.891", "1,234,567.891"},
        {"-1234.5", "-1,234.5"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"1234.", "1,234."},
        {"-", "-"},
        {" 123456789 ", "123,456,789"},
        {"abcd", "a,bcd"},
        {"0", "0"},
        {"12.3456", "12.3456"},
        {"1000000", "1,000,000"},
    };
    for (const Case& c : cases) {
        // The old content must be replaced even when the input is empty, so the result starts with
        // text that no case wants.
        QString r = QStringLiteral("stale");
        Set_Comma_RTN(QString::fromLatin1(c.in), r);
        EXPECT_EQ(r, QString::fromLatin1(c.want)) << "'" << c.in << "'";
    }
}

TEST(Modu1, DelCommaTable)
{
    // Every comma goes, but a yen sign only when it comes first after trimming. In "-\1,234" the
    // minus is first, so the sign stays; callers that need the amount of such a text use
    // Yen_Amount, which reads it.
    struct Case { const char* in; const char* want; };
    const Case cases[] = {
        {"\\1,234,567", "1234567"},
        {"¥1,234", "1234"},
        {"￥1,234", "1234"},
        {"1¥2", "1¥2"},
        {"1,234.5", "1234.5"},
        {" \\12 ", "12"},
        {"-\\1,234", "-\\1234"},
        {"", ""},
        {"  ", ""},
        {"1,2,3", "123"},
    };
    for (const Case& c : cases) {
        QString r = QStringLiteral("stale");
        Del_Comma_RTN(QString::fromUtf8(c.in), r);
        EXPECT_EQ(r, QString::fromUtf8(c.want)) << "'" << c.in << "'";
    }
}

TEST(Modu1, SetCommaOfMoney)
{
    // The amounts are in ten-thousandths: 12345675000 is 1234567.5, shown without trailing zeros.
    // The last case is the largest 64-bit value, whose digits would not survive a detour through a
    // double.
    struct Case { std::int64_t scaled; const char* want; };
    const Case cases[] = {
        {12345675000, "1,234,567.5"},
        {2500, "0.25"},
        {-12340000, "-1,234"},
        {0, "0"},
        {-5000, "-0.5"},
        {10000000, "1,000"},
        {12345, "1.2345"},
        {9223372036854775807, "922,337,203,685,477.5807"},
    };
    for (const Case& c : cases) {
        QString r;
        Set_Comma_Cy_RTN(Money::fromScaled(c.scaled), r);
        EXPECT_EQ(r, QString::fromLatin1(c.want)) << c.scaled;
    }
}

// The totals boxes show amounts with the screen's yen sign and read back any
// of the three.
TEST(Modu1, YenTextAndBack)
{
    const QString yen = QChar(0x00A5);
    EXPECT_EQ(Yen_Text(Money::fromInt(1234567)), yen + QStringLiteral("1,234,567"));
    // The minus goes before the yen sign, the order in which the box must also be read back.
    EXPECT_EQ(Yen_Text(Money::fromInt(-12000)), QStringLiteral("-") + yen + QStringLiteral("12,000"));
    EXPECT_EQ(Yen_Text(Money::fromDouble(980.5)), yen + QStringLiteral("980.5"));
    EXPECT_EQ(Yen_Text(Money()), yen + QStringLiteral("0"));

    // The box takes what people type: full-width digits, exponents as Val
    // reads them; a text that is no number or beyond the money range has no value.
    struct Case { const char* box; std::optional<long long> yen; };
    // An empty box counts as 0, while a lone minus has no value. 99999999999999999 is a good
    // number but exceeds the money limit of 922337203685477.5807, so it has none either.
    const Case cases[] = {{"\\1,234,567", 1234567}, {"-\\12,000", -12000}, {"980000", 980000},
                          {"¥1,000,000", 1000000},  {"-¥500", -500},       {"  ¥12  ", 12},
                          {"￥3,000", 3000},        {"", 0},               {"１５２００００", 1520000},
                          {"９９９", 999},          {"1e3", 1000},         {"￥１，２００", 1200},
                          {"abc", std::nullopt},    {"-", std::nullopt},   {"1e999", std::nullopt},
                          {"12abc", std::nullopt},  {"99999999999999999", std::nullopt}};
    for (const Case& c : cases) {
        const std::optional<Money> got = Yen_Amount(QString::fromUtf8(c.box));
        // A mismatch must end the test here, since the lines below read the wanted value and may
        // do so only when both sides have one.
        ASSERT_EQ(got.has_value(), c.yen.has_value()) << c.box;
        if (got)
            EXPECT_EQ(*got, Money::fromInt(*c.yen)) << c.box;
    }
}

TEST(Modu1, EraLabelByTheTwoDigitYear)
{
    const QString heisei = QStringLiteral("平成"), reiwa = QStringLiteral("令和");
    // Years 21 to 31 are labelled 平成 and everything else 令和, blank and unreadable texts included.
    // The cases 20, 21, 31 and 32 hold both edges. Full-width digits count, and so do digits
    // followed by other text, as in "21年".
    struct Case {
        const char* year;
        bool heisei;
    } cases[] = {{"25", true}, {"2", false},  {"21", true},  {"31", true},     {"20", false},
                 {"32", false}, {"", false},  {"21年", true}, {"２５", true},  {"06", false},
                 {"abc", false}, {"１e9", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Era_Label(QString::fromUtf8(c.year)), c.heisei ? heisei : reiwa) << c.year;
}

TEST(Modu1, FullWidthDigitsNarrowedAndNothingElse)
{
    // Only the ten digits change; the full-width comma, letters and minus keep their width. The
    // result is therefore not always a text that reads as a number: "－５" keeps its wide minus.
    const std::pair<const char*, const char*> cases[] = {
        {"０１２３４５６７８９", "0123456789"}, {"令和０６年", "令和06年"}, {"１，２００円", "1，200円"},
        {"ＡＢ12", "ＡＢ12"},                   {"", ""},                   {"－５", "－5"}};
    for (const auto& [typed, narrowed] : cases)
        EXPECT_EQ(Half_Width_Digits(QString::fromUtf8(typed)), QString::fromUtf8(narrowed)) << typed;
}

TEST(Modu1, TodayAsDateParts)
{
    // With 和暦 the year is the calendar year less 2018, padded to two digits: 2026 gives 08 and
    // 2118 gives 100. Earlier dates are not moved to the era before, so 2017 gives -1. The empty
    // mode gives the western year.
    struct Case { QDate date; const char* mode; const char* y; const char* m; const char* d; };
    const Case cases[] = {
        {QDate(2026, 12, 15), "和暦", "08", "12", "15"},
        {QDate(2026, 12, 15), "西暦", "2026", "12", "15"},
        {QDate(2019, 5, 1), "和暦", "01", "05", "01"},
        {QDate(2030, 1, 9), "和暦", "12", "01", "09"},
        {QDate(2118, 3, 3), "和暦", "100", "03", "03"},
        {QDate(2018, 7, 7), "和暦", "00", "07", "07"},
        {QDate(2017, 7, 7), "和暦", "-1", "07", "07"},
        {QDate(2026, 2, 3), "", "2026", "02", "03"},
    };
    for (const Case& c : cases) {
        ob::rt::setTodayForTesting(c.date);
        QString y, m, d;
        Get_Today_RTN(y, m, d, QString::fromUtf8(c.mode));
        EXPECT_EQ(y, QString::fromLatin1(c.y)) << c.date.toString().toStdString();
        EXPECT_EQ(m, QString::fromLatin1(c.m));
        EXPECT_EQ(d, QString::fromLatin1(c.d));
    }
    // The date set by the loop outlives this test, so a null date is handed in to keep the last
    // case's day out of later tests.
    ob::rt::setTodayForTesting(QDate());
}

TEST(Modu1, ImeFlagsAndMenuMarksAreCleared)
{
    Declare1::IME_OFF_FLG1 = Declare1::IME_OFF_FLG2 = Declare1::IME_OFF_FLG3 = 1;
    QList<int> unchecked;
    // The main window's part is played by a hook that records the menu indexes it is given.
    Uncheck_IME_Menu = [&](int i) { unchecked << i; };
    IME_Flag_Clear_RTN();
    // The hook refers to a local list, so it must be removed before the test ends; a later call
    // would write to a list that is gone.
    Uncheck_IME_Menu = nullptr;
    EXPECT_EQ(Declare1::IME_OFF_FLG1, 0);
    EXPECT_EQ(Declare1::IME_OFF_FLG2, 0);
    EXPECT_EQ(Declare1::IME_OFF_FLG3, 0);
    EXPECT_EQ(unchecked, (QList<int>{0, 1, 2}));
    IME_Flag_Clear_RTN();   // without a main window: flags only
}

TEST(Modu1, InStrTable)
{
    // The result is a flag, not a position: "CD" starts at the third character and still gives 1.
    // Matching is by exact characters, so case matters and the two-character half-width ｶﾞ does
    // not match ガ. An empty key is never found, unlike in QString::contains.
    struct Case { const char16_t* text; const char16_t* key; int found; };
    const Case cases[] = {
        {u"ABCDE", u"CD", 1},
        {u"ABCDE", u"CE", 0},
        {u"AB", u"ABC", 0},
        {u"ab", u"AB", 0},
        {u"", u"A", 0},
        {u"A", u"", 0},
        {u"AAB", u"AB", 1},
        {u"ｶﾞ", u"ガ", 0},
        {u"木材　杉", u"杉", 1},
        {u"ABCDE", u"E", 1},
    };
    for (const Case& c : cases) {
        int f = -1;
        InStr_RTN(QString::fromUtf16(c.text), QString::fromUtf16(c.key), f);
        EXPECT_EQ(f, c.found) << QString::fromUtf16(c.text).toStdString() << " / "
                              << QString::fromUtf16(c.key).toStdString();
    }
}

TEST(Modu1, ActiveChildWindowName)
{
    Declare1::Active_Form = QStringLiteral("stale");
    // This call has to come before the QApplication below is made, as it checks that the routine
    // copes without one.
    Get_ActiveForm_Name();                       // no application at all
    EXPECT_EQ(Declare1::Active_Form, QStringLiteral("Nothing"));

    // QApplication keeps a reference to argc and uses argv for its whole life, so both are
    // declared before it and outlive it.
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    // Child windows count as visible only while the window around them is shown; without this,
    // every check below would find none.
    main.show();
    Get_ActiveForm_Name();                       // no child window
    EXPECT_EQ(Declare1::Active_Form, QStringLiteral("Nothing"));

    auto* child = new QWidget;
    // The name reported is that of the widget inside, not of the QMdiSubWindow that addSubWindow
    // wraps around it.
    child->setObjectName(QStringLiteral("Main002"));
    QMdiSubWindow* sub = area->addSubWindow(child);
    sub->show();
    area->setActiveSubWindow(sub);
    Get_ActiveForm_Name();
    EXPECT_EQ(Declare1::Active_Form, QStringLiteral("Main002"));

    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("KKyaku1"));
    QMdiSubWindow* sub2 = area->addSubWindow(other);
    sub2->show();
    area->setActiveSubWindow(sub2);
    Get_ActiveForm_Name();
    EXPECT_EQ(Declare1::Active_Form, QStringLiteral("KKyaku1"));

    // A hidden child is not active: the shown one below it takes its place.
    sub2->hide();
    Get_ActiveForm_Name();
    EXPECT_EQ(Declare1::Active_Form, QStringLiteral("Main002"));
    sub->hide();
    Get_ActiveForm_Name();
    EXPECT_EQ(Declare1::Active_Form, QStringLiteral("Nothing"));
    // Shown and activated again so that closing has an active child to remove; after the hide
    // above, "Nothing" would hold anyway.
    sub->show();
    area->setActiveSubWindow(sub);

    area->closeAllSubWindows();
    Get_ActiveForm_Name();
    EXPECT_EQ(Declare1::Active_Form, QStringLiteral("Nothing"));
}
