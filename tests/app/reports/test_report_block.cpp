// The block of the cover ("K_") and of the header page ("Ko_") from the
// print command's texts: the addressee with its honorifics, the amounts by
// the tax option, the two forms of the period and the validity date, the
// company.
#include "ReportBlock.h"
#include "ReportCover.h"
#include "ReportHeaderPage.h"

#include <gtest/gtest.h>

using namespace Reports;

namespace {

// The texts the block is built from. The addressee's company uses a full-width semicolon and the
// user's own name a half-width one, so both kinds of line break get exercised. The totals run net,
// tax, gross: 1,000,000 + 100,000 = 1,100,000. Of the telephone entries only the one expected
// under the FAX label is filled, which leaves TEL to show the blank case.
Screen_Texts Sample()
{
    Screen_Texts s;
    s.text2[1] = QStringLiteral("甲建設；工事部");
    s.text2[3] = QStringLiteral("乙");
    s.totals = {QStringLiteral("¥1,000,000"), QStringLiteral("¥100,000"), QStringLiteral("¥1,100,000")};
    s.user = {QStringLiteral("丙工務店;本社"), QStringLiteral("100-0001"), QStringLiteral("東京都"), QString(),
              QStringLiteral("03-1111-2222"), QString(), QString()};
    s.gengou = QStringLiteral("令和");
    return s;
}

// Sizes a new buffer from the form's own shape. Each Write_Block here gets a buffer of its own, so
// a text that should be blank can't be hidden or faked by an earlier write.
Page_Buffer Buffer_For(const Module_Config& c) { return Page_Buffer(c.shape); }

// `what` goes into the trace, because the same expectations run for both forms and a bare failure
// wouldn't tell which one broke.
struct Form_Case {
    const char* what;
    Module_Config config;
};

// The two forms share the block but differ in object prefix and date form; the tests take both
// from `config.block` instead of spelling them out.
std::vector<Form_Case> Forms()
{
    return {{"cover", Cover_Config(QStringLiteral("PA4Hyoushi1"), QStringLiteral("A4"), 1)},
            {"header page", Header_Page_Detail_Config(QStringLiteral("PMA4MTate1"), QStringLiteral("A4MTateM1.v30"))}};
}

} // namespace

// The three options in braces are the company's honorific, the person's honorific and the tax
// option. The expectations pin 1 to 御中 for the company, 2 to 殿 and 3 to 様 for the person, and 0 to
// none.
TEST(ReportBlock, TheAddresseeTheAmountsAndTheCompanyOnTheCoverAndTheHeaderPage)
{
    for (const Form_Case& f : Forms()) {
        SCOPED_TRACE(f.what);
        const QString p = f.config.block.prefix;
        Page_Buffer with = Buffer_For(f.config);
        // With tax option 1 the main amount is the gross 1,100,000, while Zei_4 and Zei_5 split it
        // into net and tax. A "-" closes each amount.
        Write_Block(with, f.config.block, Sample(), {1, 3, 1});
        EXPECT_EQ(with.Text(p + u'1'), QStringLiteral("甲建設\r\n工事部 御中\r\n乙 様"));
        EXPECT_EQ(with.Text(p + u'2'), QStringLiteral("¥1,100,000-"));
        EXPECT_EQ(with.Text(QStringLiteral("Zei_4")), QStringLiteral("¥1,000,000-"));
        EXPECT_EQ(with.Text(QStringLiteral("Zei_5")), QStringLiteral("¥100,000-"));
        EXPECT_EQ(with.Text(QStringLiteral("U_1")), QStringLiteral("丙工務店\r\n本社"));
        EXPECT_EQ(with.Text(QStringLiteral("YUBIN")), QStringLiteral("〒"));
        EXPECT_EQ(with.Text(QStringLiteral("TEL")), QString()) << "no number, no label";
        EXPECT_EQ(with.Text(QStringLiteral("FAX")), QStringLiteral("ＦＡＸ"));

        // With tax option 0 the main amount falls back to the net 1,000,000 and both Zei objects
        // stay empty, so no tax figure stands beside an amount that leaves it out.
        Page_Buffer without = Buffer_For(f.config);
        Write_Block(without, f.config.block, Sample(), {0, 2, 0});
        EXPECT_EQ(without.Text(p + u'1'), QStringLiteral("甲建設\r\n工事部\r\n乙 殿"));
        EXPECT_EQ(without.Text(p + u'2'), QStringLiteral("¥1,000,000-"));
        EXPECT_EQ(without.Text(QStringLiteral("Zei_4")), QString());
        EXPECT_EQ(without.Text(QStringLiteral("Zei_5")), QString());

        // An empty company must drop its whole line, honorific and line break included, even
        // though option 1 asks for 御中.
        Screen_Texts person = Sample();
        person.text2[1].clear();
        Page_Buffer alone = Buffer_For(f.config);
        Write_Block(alone, f.config.block, person, {1, 0, 0});
        EXPECT_EQ(alone.Text(p + u'1'), QStringLiteral("乙")) << "no company, no company honorific";
    }
}

// The era follows from the year number: with 令和 as the current era, 2 and 7 stay 令和, while 25, 30
// and 31 are taken as 平成. An empty year keeps the current era.
TEST(ReportBlock, PeriodAndValidityDatesInTheCoversAndTheHeaderPagesForms)
{
    struct Case {
        const char* what;
        std::array<const char*, 6> period;   // start year, month, day, completion year, month, day
        bool startShown;
        std::array<const char*, 3> validity;
        // The digit is the object's number after the prefix: 6 for the period, 8 for the validity
        // date. The two forms differ in their full- and half-width blanks, so these strings must
        // match to the character.
        const char* cover6;
        const char* header6;
        const char* cover8;
        const char* header8;
    };
    // The start and its ～ vanish when the start is empty or hidden. A start with only its year
    // given still prints, with blanks for month and day, and an empty completion still prints its
    // frame.
    const Case cases[] = {
        {"start and completion in two eras", {"30", "4", "1", "2", "3", "31"}, true, {"7", "4", "30"},
         "平成 30 年 4 月 1 日　～　令和　2　年　3　月　31　日", "平成 30 年 4 月 1 日　～　令和 2 年 3 月 31 日",
         "令和　7　年　4　月　30　日", "令和 7 年 4 月 30 日"},
        {"no start: the completion's own era", {"", "", "", "30", "3", "31"}, true, {"", "", ""},
         "平成　30　年　3　月　31　日", "平成 30 年 3 月 31 日", "令和　　　年　　　月　　　日",
         "令和　　　年　　　月　　　日"},
        {"start hidden: the completion's own era", {"30", "4", "1", "2", "3", "31"}, false, {"31", "", "5"},
         "令和　2　年　3　月　31　日", "令和 2 年 3 月 31 日", "平成　31　年　　　月　5　日", "平成 31　年　　 月 5 日"},
        {"empty parts", {"25", "", "", "", "", ""}, true, {"", "6", ""},
         "平成 25 年 　 月 　 日　～　令和　　　年　　　月　　　日", "平成 25 年 　 月 　 日　～　令和 　 年 　 月 　 日",
         "令和　　　年　6　月　　　日", "令和　　 年 6　月　　　日"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen_Texts s;
        s.gengou = QStringLiteral("令和");
        // The period fills Text5 (3) to (8): start year, month, day, then the same for the
        // completion.
        for (int i = 0; i < 6; ++i)
            s.text5[size_t(3 + i)] = QString::fromUtf8(c.period[size_t(i)]);
        s.text5_3_Visible = c.startShown;
        for (int i = 0; i < 3; ++i)
            s.text1[size_t(5 + i)] = QString::fromUtf8(c.validity[size_t(i)]);
        EXPECT_EQ(Period_Text(s, Date_Form::Cover), QString::fromUtf8(c.cover6));
        EXPECT_EQ(Period_Text(s, Date_Form::Header_Page), QString::fromUtf8(c.header6));
        EXPECT_EQ(Validity_Text(s, Date_Form::Cover), QString::fromUtf8(c.cover8));
        EXPECT_EQ(Validity_Text(s, Date_Form::Header_Page), QString::fromUtf8(c.header8));
        // The same dates once more through Write_Block, to show that each form's configuration
        // picks its own date form.
        for (const Form_Case& f : Forms()) {
            Page_Buffer b = Buffer_For(f.config);
            Write_Block(b, f.config.block, s, {});
            EXPECT_EQ(b.Text(f.config.block.prefix + u'6'),
                      QString::fromUtf8(f.config.block.dates == Date_Form::Cover ? c.cover6 : c.header6));
            EXPECT_EQ(b.Text(f.config.block.prefix + u'8'),
                      QString::fromUtf8(f.config.block.dates == Date_Form::Cover ? c.cover8 : c.header8));
        }
    }
}

// Two adjacent semicolons give two breaks, so an empty line survives.
TEST(ReportBlock, LineBreaksAtEverySemicolonHalfAndFullWidth)
{
    EXPECT_EQ(Line_Breaks(QStringLiteral("a;b；c")), QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(Line_Breaks(QStringLiteral(";；")), QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(Line_Breaks(QStringLiteral(" 甲 ")), QStringLiteral(" 甲 ")) << "nothing trimmed";
}

// The fallback works per date, not for the period as a whole: an actual start of 6/4/1 joins the
// planned completion 6/9/30 when the work has no completion yet. With the start hidden, the
// planned completion wins even over an actual one.
TEST(ReportBlock, TheInvoicesPeriodTakesTheWorksOwnDatesEachFallingBackToItsPlannedOne)
{
    struct Case {
        const char* what;
        std::array<const char*, 6> planned;   // start year, month, day, completion year, month, day
        std::array<const char*, 6> actual;    // the same of the work itself (Text5 (9) to (14))
        bool startShown;
        const char* period;
    };
    const Case cases[] = {
        {"the work's own dates beside other planned ones", {"5", "1", "10", "5", "12", "20"}, {"6", "4", "1", "6", "9", "30"},
         true, "令和 6 年 4 月 1 日　～　令和 6 年 9 月 30 日"},
        {"no dates of the work: the planned period", {"6", "4", "1", "6", "9", "30"}, {"", "", "", "", "", ""}, true,
         "令和 6 年 4 月 1 日　～　令和 6 年 9 月 30 日"},
        {"the start of the work alone", {"5", "1", "10", "6", "9", "30"}, {"6", "4", "1", "", "", ""}, true,
         "令和 6 年 4 月 1 日　～　令和 6 年 9 月 30 日"},
        {"list-price mode: the delivery date alone, in its own era", {"30", "4", "1", "2", "3", "31"},
         {"6", "4", "1", "6", "9", "30"}, false, "令和 2 年 3 月 31 日"},
        {"a completion in the earlier era", {"", "", "", "", "", ""}, {"", "", "", "30", "3", "31"}, true,
         "平成 30 年 3 月 31 日"},
    };
    const Module_Config config =
        Invoice_Of(Header_Page_Detail_Config(QStringLiteral("PMA4SMTate1"), QStringLiteral("A4SMTateM1.v30")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen_Texts s = Sample();
        for (int i = 0; i < 6; ++i) {
            s.text5[size_t(3 + i)] = QString::fromUtf8(c.planned[size_t(i)]);
            s.text5[size_t(9 + i)] = QString::fromUtf8(c.actual[size_t(i)]);
        }
        s.text5_3_Visible = c.startShown;
        EXPECT_EQ(Invoice_Period_Text(s), QString::fromUtf8(c.period));
        Page_Buffer b = Buffer_For(config);
        Write_Block(b, config.block, s, {});
        EXPECT_EQ(b.Text(QStringLiteral("Ko_6")), QString::fromUtf8(c.period));
    }
}

// Of the four combinations only no number with tax option 0 leaves the tax objects blank.
TEST(ReportBlock, TheInvoicesBlockByTheTaxOption)
{
    const Module_Config config =
        Invoice_Of(Header_Page_Detail_Config(QStringLiteral("PMA4SMTate1"), QStringLiteral("A4SMTateM1.v30")));
    Screen_Texts s = Sample();
    s.text2[4] = QStringLiteral("150-0002");
    s.text2[5] = QStringLiteral("東京都渋谷区;1-2-3");
    s.text1[5] = QStringLiteral("7");   // the estimate's validity never prints on an invoice
    s.kouza = {QStringLiteral("丁銀行"), QStringLiteral("普通 1234567"), QStringLiteral("ヘイコウムテン")};
    s.invoiceNo = QStringLiteral("T1234567890123");
    s.taxRate = 0.1;
    // With a registration number the invoice states its tax whatever the
    // option; without one only with tax.
    for (const bool numbered : {true, false})
        for (const int32_t zei : {1, 0}) {
            SCOPED_TRACE(std::to_string(zei) + (numbered ? " numbered" : ""));
            s.invoiceNo = numbered ? QStringLiteral("T1234567890123") : QString();
            const bool stated = numbered || zei == 1;
            Page_Buffer b = Buffer_For(config);
            Write_Block(b, config.block, s, {0, 0, zei});
            // Unlike the names, the address keeps its semicolon.
            EXPECT_EQ(b.Text(QStringLiteral("Ko_7")), QStringLiteral("東京都渋谷区;1-2-3")) << "the address as typed";
            // On an invoice this object carries the addressee's postal code, where the estimate's
            // block has the validity date.
            EXPECT_EQ(b.Text(QStringLiteral("Ko_8")), QStringLiteral("〒150-0002"));
            EXPECT_EQ(b.Text(QStringLiteral("Furi1")), QStringLiteral("丁銀行"));
            EXPECT_EQ(b.Text(QStringLiteral("Furi2")), QStringLiteral("普通 1234567"));
            EXPECT_EQ(b.Text(QStringLiteral("Furi3")), QStringLiteral("ヘイコウムテン"));
            EXPECT_EQ(b.Text(QStringLiteral("Furi5")), s.invoiceNo);
            EXPECT_EQ(b.Text(QStringLiteral("Zei_6")), stated ? QStringLiteral(" 10%対象額") : QString());
            EXPECT_EQ(b.Text(QStringLiteral("Zei_7")), stated ? QStringLiteral("¥1,000,000-") : QString());
            EXPECT_EQ(b.Text(QStringLiteral("Zei_5")), stated ? QStringLiteral("¥100,000-") : QString());
            EXPECT_EQ(Invoice_States_Tax(zei, s.invoiceNo), stated);
        }
    // Whole rates print without decimals, others with one. 0.07 matters because 0.07 * 100 isn't
    // exactly 7 in a double, yet the text must read 7%.
    const std::pair<double, const char*> rates[] = {
        {0.1, " 10%対象額"}, {0.085, " 8.5%対象額"}, {0.07, " 7%対象額"}, {0.08, " 8%対象額"}, {0.125, " 12.5%対象額"}};
    for (const auto& [rate, text] : rates)
        EXPECT_EQ(Rate_Text(rate), QString::fromUtf8(text)) << rate;
}
