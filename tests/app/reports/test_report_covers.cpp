// The covers and the estimates with a header page on the report control
// with the shipped templates: the block and the tax captions as the PDF
// shows them, the logo, the templates and paper, the one page of a cover,
// the offsets, the header page's lines and loads, the breakdown's closing
// rows on the header page and after it, the layout object by object, a
// missing header template, and the detail invoice's templates and dates.
#include "PA4Hyoushi1.h"
#include "PA4Hyoushi2.h"
#include "PB5Hyoushi1.h"
#include "PB5Hyoushi2.h"
#include "PMA4MTate1.h"
#include "PMA4MTate2.h"
#include "PMA4SMTate1.h"
#include "PUA4MTate1.h"
#include "PUA4MTate2.h"
#include "PUA4SMTate1.h"
#include "ReportRunSupport.h"

#include <QCoreApplication>

using namespace Reports;
using namespace rt_fixture;

namespace {

// Registered while the statics are initialised, before any test runs; the test framework takes
// ownership of the new object and deletes it, so nothing here may do so. The pointer is kept only
// to give the call a place at namespace scope.
const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

// A new Covers object is built for each test, so prompter.asked starts empty there. Within one
// test it goes on filling, and a test that expects exactly one message per pass clears it in
// between.
struct Covers : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    void SetUp() override
    {
        // Declare1 and Print_Run hold static state shared by all tests in the process. The resets
        // come before the assignments below, so the path and the era name hold whatever the resets
        // clear.
        Declare1::Reset();
        Print_Run::Reset();
        // The path ends in a slash here, while Templates_Folder() does not: the tests that build a
        // file path from it put in the slash themselves.
        Declare1::Data_Path = Templates_Folder() + u'/';
        Declare1::Gengou = QStringLiteral("令和");
    }
    // Resets the print state after a failed ASSERT too, so a preview or a print command left open
    // by one test does not reach the next.
    void TearDown() override { Print_Run::Reset(); }

    // The file lies in the working directory under a fixed name. Passes of a loop use the same
    // name again, so a PDF must be read before the next pass writes it.
    QString Pdf(const char* name) { return QDir::current().absoluteFilePath(QString::fromLatin1(name)); }
};

// An item and `rows - 1` lines under it, named "明細1" …: no blank lines.
std::vector<Line> Rows(int rows)
{
    // The item's amount is 1000 for each line under it, so Rows(10) has an item of 9000 and nine
    // lines. The item takes the first row, which is why row n of a page run carries 明細 n-1: row 16
    // is 明細15 and row 17 is 明細16.
    std::vector<Line> lines{{1, QStringLiteral("工事"), 1, 0, 1000.0 * (rows - 1)}};
    for (const Line& l : Lines_Of(rows - 1, 2, QStringLiteral("明細")))
        lines.push_back(l);
    // The result has exactly `rows` entries for any count from 1 up, which lets the tests work out
    // pages from it directly.
    return lines;
}

// The names of families on lines `from` to `to`.
QStringList Line_Names_Of(const QStringList& families, int from, int to)
{
    // The names come family by family: {"M_", "Ki_"} from 14 to 16 gives M_14, M_15, M_16, Ki_14,
    // Ki_15, Ki_16. With `from` above `to` the list is empty.
    QStringList out;
    for (const QString& f : families)
        for (int k = from; k <= to; ++k)
            out << f + QString::number(k);
    return out;
}

// The print command's data with the block of the cases.
void Take_Block_Data(const Estimate& e, int32_t zei, const std::function<void(Print_Run::Print_Data&)>& more = {})
{
    // Take_Data fills the shared data from the estimate first. The block is then laid over a copy
    // of it and put back with Set_Data, so a change to `d` has no effect before the last line of
    // this function.
    Take_Data(e);
    Print_Run::Print_Data d = Print_Run::Data();
    // The full-width semicolon parts the company from its department and does not print. With the
    // two honorific settings below, the block reads 甲建設工事部御中乙様 once the blanks are squeezed out,
    // the text several tests compare with.
    d.Main001_Text2[1] = QStringLiteral("甲建設；工事部");
    d.Main001_Text2[3] = QStringLiteral("乙");
    d.Kaisha_Keishou = 1;
    d.Kokyaku_Keishou = 3;
    d.Zei_flg = zei;
    // The order is amount without tax, tax, amount with tax. These are ready texts and are not
    // summed from the estimate: with Rows(10) the lines come to 9000 and the block still shows
    // ¥1,000,000.
    d.Totals = {QStringLiteral("¥1,000,000"), QStringLiteral("¥100,000"), QStringLiteral("¥1,100,000")};
    // Index 0 is the company name and index 6 the file name of the logo. The logo is left empty
    // here, and the logo tests set it through `more`.
    d.User_Data = {QStringLiteral("丙工務店"), QStringLiteral("100-0001"), QStringLiteral("東京都千代田区"),
                   QStringLiteral("03-1111-2222"), QStringLiteral("03-1111-3333"), QString(), QString()};
    d.Waku_Color = QStringLiteral("黒");
    // Runs last, so a case can override anything set above. It is called before this function
    // returns, so callers may capture their locals by reference.
    if (more)
        more(d);
    Print_Run::Set_Data(d);
}

// A page that carries the block: the module, the template of its first
// page and where the block lies.
struct Block_Case {
    // The module is held by reference, not copied, so the object that Module() returns must
    // outlive the vector of cases.
    const char* what;
    Report_Module& module;
    QString file;
    QString prefix;
};
std::vector<Block_Case> Block_Cases()
{
    // The prefix differs because the same block has objects named K_1, K_2 on the covers and Ko_1,
    // Ko_2 on the header page, while the names beginning with Zei_, U_ and I_ are the same on
    // both.
    return {{"A4 cover", PA4Hyoushi1::Module(), QStringLiteral("A4BHyou1.v30"), QStringLiteral("K_")},
            {"B5 cover", PB5Hyoushi1::Module(), QStringLiteral("B5BHyou1.v30"), QStringLiteral("K_")},
            {"header page", PMA4MTate1::Module(), QStringLiteral("A4MTateM1.v30"), QStringLiteral("Ko_")}};
}

std::map<QString, Box> Block_Boxes(const Block_Case& c, const QStringList& names)
{
    // blockPage is dereferenced without a check, so a module may join Block_Cases() only if its
    // configuration has one. It supplies the layer and the frame in which the named objects are
    // looked up.
    const Block_Page& page = *c.module.Config().blockPage;
    return Object_Boxes_In(c.file, page.layer, page.frameName, names);
}

// The recording control that also notes how many pages were sent before each load.
struct Counting_Control final : Report_Control {
    // Both members are references to parts of the caller's Module_Run, which must live as long as
    // this control is in use. The vector is read anew at each load, so it shows the pages sent up
    // to that moment.
    Recording_Control& inner;
    const std::vector<Sent_Page>& sent;
    std::vector<size_t> sentAtLoad;
    Counting_Control(Recording_Control& r, const std::vector<Sent_Page>& s) : inner(r), sent(s) {}
    std::shared_ptr<CWRReport> LoadReport(const QString& path) override
    {
        // The count is noted before the load is passed on, so a load that fails is counted too. A
        // load of header and body template gives two equal entries: {0, 0, 101, 101} means that
        // 101 pages went out between the first pair and the second.
        sentAtLoad.push_back(sent.size());
        return inner.LoadReport(path);
    }
    // The error calls go straight to the recording control, so the code under test sees the same
    // errors as without the counting.
    int32_t LastError() override { return inner.LastError(); }
    QString LastErrorText() override { return inner.LastErrorText(); }
    void ClearLastError() override { inner.ClearLastError(); }
};

// The preview labels of the pages sent.
QStringList Labels_Of(const std::vector<Sent_Page>& sent)
{
    QStringList labels;
    for (const Sent_Page& s : sent)
        labels << s.label;
    return labels;
}

// One print command of one module into `pdf`.
std::vector<Pdf_Page> Print_One(Report_Module& module, const QString& pdf, Module_Run& run)
{
    // The order matters: the command is opened for this path, the module prints into it, and the
    // PDF is read only after Close has ended the command. The caller keeps `run` and can look at
    // its loads, progress and counter afterwards.
    Module_Run::Open_Print(pdf);
    // EXPECT and not ASSERT, because the fatal form can only be used in a function returning void.
    // After a failure the helper goes on, so callers check the returned pages for emptiness before
    // they index them.
    EXPECT_TRUE(run.Entry(module, QStringLiteral("print")));
    Print_Run::Close();
    return Pdf_Words(pdf);
}

} // namespace

TEST_F(Covers, TheBlockAndTheTaxCaptionsFollowTheTaxOption)
{
    const Estimate e = Build(Rows(10));
    for (const Block_Case& c : Block_Cases()) {
        // The same file and the same data are used for both settings, so the differences checked
        // below come from Zei_flg alone.
        for (const int zei : {1, 0}) {
            SCOPED_TRACE(std::string(c.what) + (zei ? " with tax" : " without tax"));
            Take_Block_Data(e, zei);
            // A new run for each pass starts with empty loads and progress and with its counter at
            // its first value; one shared by the passes would add them up.
            Module_Run run;
            const auto pages = Print_One(c.module, Pdf("block.pdf"), run);
            ASSERT_FALSE(pages.empty());
            EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
            const QString p = c.prefix;
            const auto b = Block_Boxes(c, {p + u'1', p + u'2', "Zei_1", "Zei_2", "Zei_3", "Zei_4", "Zei_5"});
            const Pdf_Page& page = pages[0];
            // The addressee is set with blanks between its parts, so it is compared squeezed. The
            // amounts below are compared as they stand, with the closing "-" that the block adds
            // to the texts in Totals.
            EXPECT_EQ(Squeezed(Text_In(page, b.at(p + u'1'))), QStringLiteral("甲建設工事部御中乙様"));
            if (zei == 1) {
                // With tax the main amount is the third entry of Totals, and the first and second
                // move to Zei_4 and Zei_5. Without tax the main amount is the first entry and
                // those two print nothing.
                EXPECT_EQ(Text_In(page, b.at(p + u'2')), QStringLiteral("¥1,100,000-"));
                EXPECT_EQ(Text_In(page, b.at("Zei_4")), QStringLiteral("¥1,000,000-"));
                EXPECT_EQ(Text_In(page, b.at("Zei_5")), QStringLiteral("¥100,000-"));
                EXPECT_EQ(Text_In(page, b.at("Zei_1")), QString()) << "the caption of the amount without tax is hidden";
                EXPECT_EQ(Text_In(page, b.at("Zei_2")), QStringLiteral("税抜金額"));
            } else {
                EXPECT_EQ(Text_In(page, b.at(p + u'2')), QStringLiteral("¥1,000,000-"));
                for (const char* hidden : {"Zei_2", "Zei_3", "Zei_4", "Zei_5"})
                    EXPECT_EQ(Text_In(page, b.at(hidden)), QString()) << hidden;
                EXPECT_EQ(Text_In(page, b.at("Zei_1")), QStringLiteral("（消費税別途）"));
            }
        }
    }
}

TEST_F(Covers, ALogoTakesThePlaceOfTheCompanyNameAndAMissingOneIsWarnedOnce)
{
    // Render_Page and Ink_In must be given the same resolution, since the box in millimetres is
    // turned into pixels with it.
    constexpr int kDpi = 150;
    // The picture is written to disk before the first module runs; the block data carries only its
    // file name.
    ASSERT_TRUE(Save_Logo(QStringLiteral("ULogo1.bmp")));
    const Estimate e = Build(Rows(10));
    for (const Block_Case& c : Block_Cases()) {
        SCOPED_TRACE(c.what);
        const auto b = Block_Boxes(c, {"I_1", "U_1"});
        {
            Take_Block_Data(e, 0, [](Print_Run::Print_Data& d) { d.User_Data[6] = QStringLiteral("ULogo1.bmp"); });
            Module_Run run;
            const QString pdf = Pdf("logo.pdf");
            const auto pages = Print_One(c.module, pdf, run);
            EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
            ASSERT_FALSE(pages.empty());
            EXPECT_EQ(Text_In(pages[0], b.at("U_1")), QString());
            const QImage image = Render_Page(pdf, 1, kDpi);
            ASSERT_FALSE(image.isNull()) << "pdftoppm (poppler-utils) is needed";
            const Box& i = b.at("I_1");
            // Millimetres squared become square inches and then pixels. A box of 60 by 20 mm is
            // 1200 / 645.16 = 1.86 square inches, which at 150 dpi is about 41,850 pixels.
            const double area = (i.right - i.left) * (i.bottom - i.top) / 25.4 / 25.4 * kDpi * kDpi;
            // A quarter of the box is enough here, and the pass without a logo must stay under a
            // tenth. The gap between the two limits keeps the strokes of a name from passing as a
            // picture.
            EXPECT_GT(Ink_In(image, i, kDpi), area / 4) << "the picture inks its box";
        }
        {
            // This test saves no picture under this name, so the module is given a logo that is
            // named but cannot be found. That is a different case from the empty name of the other
            // tests, which brings no message.
            Take_Block_Data(e, 0, [](Print_Run::Print_Data& d) { d.User_Data[6] = QStringLiteral("ULogo9.bmp"); });
            Module_Run run;
            const QString pdf = Pdf("nologo.pdf");
            // Print_One is not used here because it opens and closes a command around a single
            // entry. Two entries inside one command are needed to show that the second document
            // does not repeat the warning.
            Module_Run::Open_Print(pdf);
            EXPECT_TRUE(run.Entry(c.module, QStringLiteral("print")));
            EXPECT_TRUE(run.Entry(c.module, QStringLiteral("print"))) << "a second document of the same command";
            Print_Run::Close();
            ASSERT_EQ(prompter.asked.size(), 1u) << "one warning in one print command";
            EXPECT_EQ(prompter.asked[0].text, QStringLiteral("画像ファイルが見つかりません。"));
            const auto pages = Pdf_Words(pdf);
            ASSERT_FALSE(pages.empty()) << "the page prints";
            EXPECT_EQ(Text_In(pages[0], b.at("U_1")), QStringLiteral("丙工務店"));
            // The name stands where the logo would: its few strokes, no picture.
            const Box& i = b.at("I_1");
            const double area = (i.right - i.left) * (i.bottom - i.top) / 25.4 / 25.4 * kDpi * kDpi;
            EXPECT_LT(Ink_In(Render_Page(pdf, 1, kDpi), i, kDpi), area / 10);
            // The next module is expected to leave prompter.asked empty in its first pass and to
            // bring exactly one message in its second, so this message must not stay in the list.
            prompter.asked.clear();
        }
    }
}

TEST_F(Covers, TheEraYearAndTheFrameColourChooseTheCoverTemplateAndItsPaper)
{
    struct Case {
        Report_Module& module;
        const char* colour;
        const char* eraYear;
        const char* load;
        // Width and height in millimetres of a page lying on its side: 297 by 210 for A4 and 257
        // by 182 for B5.
        double width, height;
    };
    // The cases lie around the limits: era years 21 and 31 take a name beginning with Q, while 07,
    // 32 and an empty year do not. The colour gives the letter after the paper size, C for 青 and B
    // for 黒 or an empty colour. So B5 with 黒 and 31 gives QB5BHyou1.v30.
    const Case cases[] = {
        {PA4Hyoushi1::Module(), "黒", "07", "A4BHyou1.v30", 297, 210},
        {PA4Hyoushi1::Module(), "青", "21", "QA4CHyou1.v30", 297, 210},
        {PA4Hyoushi2::Module(), "青", "", "A4CHyou2.v30", 297, 210},
        {PB5Hyoushi1::Module(), "黒", "31", "QB5BHyou1.v30", 257, 182},
        {PB5Hyoushi2::Module(), "青", "21", "QB5CHyou2.v30", 257, 182},
        {PB5Hyoushi2::Module(), "", "32", "B5BHyou2.v30", 257, 182},
    };
    const Estimate e = Build(Rows(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        Take_Block_Data(e, 1, [&](Print_Run::Print_Data& d) {
            d.Waku_Color = QString::fromUtf8(c.colour);
            // The colour needs fromUtf8, as it lies outside Latin-1. Index 2 of Main001_Text1 is
            // the era year of the estimate, on which the covers go.
            d.Main001_Text1[2] = QString::fromUtf8(c.eraYear);
        });
        Module_Run run;
        const auto pages = Print_One(c.module, Pdf("paper.pdf"), run);
        // The whole list is compared, so a second load or a try at another template first would
        // fail the case.
        EXPECT_EQ(run.control.loads, QStringList{QString::fromLatin1(c.load)});
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_NEAR(pages[0].width, c.width, 0.5);
        EXPECT_NEAR(pages[0].height, c.height, 0.5);
        EXPECT_EQ(run.progress, (std::vector<int>{20, 30})) << "no 90 on a cover";
    }
}

TEST_F(Covers, ACoverIsOnePageLabelledCoverAndNeedsNoLines)
{
    // No lines at all: a module that laid out rows would have nothing to put on a page, while the
    // cover must still be sent.
    const Estimate e = Build({});
    Take_Block_Data(e, 1);
    Module_Run run;
    // A number well past the first page. A header page is left out when the counter has already
    // moved on, and the check below shows that the cover neither depends on the counter nor
    // changes it.
    run.pageNo = 7;
    Module_Run::Open_View();
    ASSERT_TRUE(run.Entry(PA4Hyoushi1::Module(), QStringLiteral("view")));
    // The second entry goes into the same preview, so two covers stand one after the other, both
    // with the plain label and no page number.
    ASSERT_TRUE(run.Entry(PA4Hyoushi1::Module(), QStringLiteral("view")));
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    ASSERT_EQ(run.sent.size(), 2u);
    EXPECT_EQ(run.sent[0].label, QStringLiteral("表紙"));
    EXPECT_EQ(run.sent[1].label, QStringLiteral("表紙"));
    EXPECT_EQ(Print_Run::WR_Preview->Invoke(9, 1).integer, 2);
    EXPECT_EQ(run.pageNo, 7) << "a cover takes no page counter";
    // Progress is reported while printing; the same module in a print command gives 20 and 30.
    EXPECT_TRUE(run.progress.empty());
    // A report still listed in the control would mean that the loaded template was not let go
    // after its page was sent.
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRReports()->Count(), 0);
}

TEST_F(Covers, TheOffsetsMoveTheCoverAndTheHeaderPage)
{
    const Estimate e = Build(Rows(10));
    for (const Block_Case& c : Block_Cases()) {
        SCOPED_TRACE(c.what);
        // Holds the top of the addressee for offset 0 and then for -2. The test compares the two
        // and so needs no knowledge of where the template puts the text.
        std::vector<double> tops;
        for (const char* vertical : {"0", "-2"}) {
            Take_Block_Data(e, 1, [&](Print_Run::Print_Data& d) {
                // The vertical offset is the first of the two texts and is in millimetres; the
                // second stays at zero so that the page moves in one direction only.
                d.POption_Data = {QString::fromLatin1(vertical), QStringLiteral("0")};
            });
            Module_Run run;
            const auto pages = Print_One(c.module, Pdf("offsets.pdf"), run);
            ASSERT_FALSE(pages.empty());
            // The value -1 stands for "not found", as a printed word has a top of 0 or more. It
            // makes a missing addressee fail at the check below and not as a wrong distance.
            double top = -1;
            for (const Word& w : pages[0].words)
                if (w.text == QStringLiteral("甲建設"))
                    top = w.top;
            ASSERT_GE(top, 0) << "the addressee prints";
            tops.push_back(top);
        }
        EXPECT_NEAR(tops[1] - tops[0], -2, 0.2);
    }
}

TEST_F(Covers, TheHeaderPageHoldsSixteenLinesThenTheBodyGoesOnWithTwentySix)
{
    const Estimate e = Build(Rows(40));
    Take_Block_Data(e, 1);
    {
        Module_Run run;
        Module_Run::Open_View();
        ASSERT_TRUE(run.Entry(PMA4MTate1::Module(), QStringLiteral("view")));
        EXPECT_EQ(Labels_Of(run.sent), (QStringList{"見出ページ", "明細 P 2"}));
        EXPECT_EQ(run.pageNo, 3) << "the counter comes back as the page after the last";
        EXPECT_EQ(run.control.loads, (QStringList{"A4MTateM1.v30", "A4TateM1.v30"}));
        // The preview belongs to the shared print state, so it is removed before the print command
        // below starts.
        Print_Run::Delete_Preview();
    }
    Module_Run run;
    const auto pages = Print_One(PMA4MTate1::Module(), Pdf("header.pdf"), run);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(run.progress, (std::vector<int>{20, 30, 70, 80, 90}));
    const auto head = Object_Boxes(QStringLiteral("A4MTateM1.v30"), {"M_1", "M_16", "H_3", "Ko_1"});
    const auto body = Object_Boxes(QStringLiteral("A4TateM1.v30"), {"M_1", "M_24", "M_25", "H_3"});
    EXPECT_EQ(Text_In(pages[0], head.at("M_1")), QStringLiteral("工事"));
    EXPECT_EQ(Text_In(pages[0], head.at("M_16")), QStringLiteral("明細15"));
    EXPECT_EQ(Text_In(pages[1], body.at("M_1")), QStringLiteral("明細16"));
    EXPECT_EQ(Text_In(pages[1], body.at("M_24")), QStringLiteral("明細39"));
    EXPECT_EQ(Text_In(pages[1], body.at("M_25")), QString());
    // The body page carries its number in the run, so the header page has been counted as page 1.
    EXPECT_EQ(Text_In(pages[1], body.at("H_3")), QStringLiteral("2"));

    struct Load_Case {
        Report_Module& module;
        const char* eraYear;
        QStringList loads;
    };
    // The second header module differs in the header template only; both go on with A4TateM1.v30.
    // The era years 25 and 31 put the Q before both names, not just before that of the header.
    const Load_Case loads[] = {
        {PMA4MTate2::Module(), "07", {"A4MTateM2.v30", "A4TateM1.v30"}},
        {PMA4MTate1::Module(), "25", {"QA4MTateM1.v30", "QA4TateM1.v30"}},
        {PMA4MTate2::Module(), "31", {"QA4MTateM2.v30", "QA4TateM1.v30"}},
    };
    for (const Load_Case& c : loads) {
        Take_Block_Data(e, 1, [&](Print_Run::Print_Data& d) { d.Main001_Text1[2] = QString::fromLatin1(c.eraYear); });
        Module_Run other;
        Print_One(c.module, Pdf("loads.pdf"), other);
        EXPECT_EQ(other.control.loads, c.loads);
    }
}

TEST_F(Covers, A102PageRunSendsOneHeaderPageAndCountsItInTheFirstLoad)
{
    // 16 + 26 * 101 = 2642 rows fill one header page and 101 body pages to the last line, 102
    // pages in all. That is one page more than a load carries, so a second load is needed for a
    // single page.
    const Estimate e = Build(Rows(16 + 26 * 101));
    Take_Block_Data(e, 1);
    Module_Run run;
    Counting_Control counting(run.control, run.sent);
    // The counting control takes the place of the run's own and hands each load on to it, so
    // run.control.loads still fills and both lists can be compared entry by entry.
    Set_Report_Control(&counting);
    Module_Run::Open_View();
    ASSERT_TRUE(run.Entry(PMA4MTate1::Module(), QStringLiteral("view")));
    // The second load takes the header template again although no header page is left to print, so
    // a repeated load must not be taken for a repeated page. The count of labels below makes sure
    // of that.
    EXPECT_EQ(run.control.loads, (QStringList{"A4MTateM1.v30", "A4TateM1.v30", "A4MTateM1.v30", "A4TateM1.v30"}));
    EXPECT_EQ(counting.sentAtLoad, (std::vector<size_t>{0, 0, 101, 101})) << "pages 1 to 101 in the first load";
    ASSERT_EQ(run.sent.size(), 102u);
    EXPECT_EQ(run.sent[0].label, QStringLiteral("見出ページ"));
    EXPECT_EQ(run.sent[1].label, QStringLiteral("明細 P 2"));
    EXPECT_EQ(run.sent[101].label, QStringLiteral("明細 P 102"));
    EXPECT_EQ(std::count_if(run.sent.begin(), run.sent.end(), [](const Sent_Page& s) { return s.label == QStringLiteral("見出ページ"); }), 1);
    EXPECT_EQ(run.pageNo, 103);
}

TEST_F(Covers, ACounterOfZeroStillSendsTheHeaderPageWithItsBlockAndSixteenLines)
{
    const Estimate e = Build(Rows(30));
    Take_Block_Data(e, 1);
    Module_Run run;
    // The lowest start tested. The header page must not depend on the counter being exactly 1: at
    // 0 it still comes first, with its 16 rows, and two pages bring the counter to 2 instead of 3.
    run.pageNo = 0;
    const auto pages = Print_One(PMA4MTate1::Module(), Pdf("zero.pdf"), run);
    ASSERT_EQ(pages.size(), 2u);
    const auto head = Object_Boxes(QStringLiteral("A4MTateM1.v30"), {"M_16", "Ko_1"});
    const auto body = Object_Boxes(QStringLiteral("A4TateM1.v30"), {"M_1"});
    EXPECT_EQ(Squeezed(Text_In(pages[0], head.at("Ko_1"))), QStringLiteral("甲建設工事部御中乙様"));
    EXPECT_EQ(Text_In(pages[0], head.at("M_16")), QStringLiteral("明細15"));
    EXPECT_EQ(Text_In(pages[1], body.at("M_1")), QStringLiteral("明細16")) << "row 17 on line 1 of the next page";
    EXPECT_EQ(run.pageNo, 2);
}

TEST_F(Covers, TheLayoutSetsFaceSizeStyleAndUnderlineObjectByObject)
{
    using kt::control::CWRObject;
    // `config` is a reference to the module's own configuration. `sized` is the expected length of
    // its list of sized objects, so a name dropped from the list fails the test even though the
    // loop below would no longer visit it.
    struct Case {
        const char* what;
        const Module_Config& config;
        QString file;
        double size;
        int sized;
        QString underlined;
        QStringList at16;
    };
    const Case cases[] = {
        {"header page", PMA4MTate1::Config(), QStringLiteral("A4MTateM1.v30"), 12, 148, QStringLiteral("Ko_1"), {"Ko_2", "U_1"}},
        {"cover", PA4Hyoushi1::Config(), QStringLiteral("A4BHyou1.v30"), 10, 19, QStringLiteral("K_1"), {"K_2", "U_1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Block_Page& page = *c.config.blockPage;
        Print_Settings s;
        s.offsets = {QStringLiteral("0"), QStringLiteral("0")};
        // The blanks around the name are deliberate: the objects must end up with the trimmed name
        // ＭＳ 明朝.
        s.fontName = QStringLiteral(" ＭＳ 明朝 ");
        s.fontSize = c.size;
        s.fontStyle = QStringLiteral("0");
        // The report is loaded directly from the control and laid out without a print command, so
        // the properties of the objects can be read back; a PDF would show just their effect.
        auto report = Print_Run::VE3ZOZO1().LoadReport(Templates_Folder() + u'/' + c.file);
        auto frame = report->Layer(page.layer)->WRObject(Value::str(page.frameName));
        // The template's own size and face are read before the layout runs, because afterwards
        // there would be nothing left to compare them with.
        const double ownSize = frame->WRObject(Value::str(c.underlined))->FontSize();
        const QString ownFace = frame->WRObject(Value::str(QStringLiteral("U_1")))->FontName();
        Lay_Out_Objects(*report, page.layer, page.frameName, page.layout, s);
        int atSize = 0;
        for (const QString& name : page.layout.sized) {
            EXPECT_EQ(frame->WRObject(Value::str(name))->FontSize(), c.size) << name.toStdString();
            EXPECT_EQ(frame->WRObject(Value::str(name))->FontName(), QStringLiteral("ＭＳ 明朝")) << name.toStdString();
            ++atSize;
        }
        EXPECT_EQ(atSize, c.sized);
        // These names take 16 whatever size is chosen in the settings, which is 12 in one case and
        // 10 in the other, so 16 cannot have come from there.
        for (const QString& name : c.at16)
            EXPECT_EQ(frame->WRObject(Value::str(name))->FontSize(), 16) << name.toStdString();
        auto underlined = frame->WRObject(Value::str(c.underlined));
        EXPECT_TRUE(underlined->FontUnderLine());
        EXPECT_EQ(underlined->FontSize(), ownSize) << "the addressee keeps the template's size";
        if (c.config.block.prefix == QLatin1String("Ko_"))
            EXPECT_EQ(frame->WRObject(Value::str(QStringLiteral("U_1")))->FontName(), ownFace)
                << "the header page's company name keeps the template's face";
        // The underline belongs to the addressee alone. The rest of the page's texts are checked
        // too, so a layout that set it for the whole frame would fail.
        for (const QString& name : page.texts)
            if (name != c.underlined)
                EXPECT_FALSE(frame->WRObject(Value::str(name))->FontUnderLine()) << name.toStdString();
        // The report was loaded by the test itself and not by a module, so the test has to delete
        // it from the control.
        report->Delete();
    }
}

TEST_F(Covers, AMissingHeaderTemplateIsReportedOnceAndNothingIsPrinted)
{
    // Takes just the header template away; the body template stays. The failure therefore has to
    // come from the first load.
    Use_Templates_Without(QStringLiteral("A4MTateM1.v30"), QStringLiteral("without-header"));
    const Estimate e = Build(Rows(30));
    Take_Block_Data(e, 1);
    const QString expected =
        QStringLiteral("エラーコード：114   RC( -114 ) : 指定された名称のオブジェクトが見つからない。又は、ファイルが見つからない。");
    {
        Module_Run run;
        const QString pdf = Pdf("noheader.pdf");
        Module_Run::Open_Print(pdf);
        EXPECT_FALSE(run.Entry(PMA4MTate1::Module(), QStringLiteral("print")));
        Print_Run::Close();
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, expected);
        EXPECT_FALSE(QFile::exists(pdf));
        // The list ends with the failed load: the body template is not tried once the header
        // template is missing, and so there is one message and not two.
        EXPECT_EQ(run.control.loads, QStringList{QStringLiteral("A4MTateM1.v30")});
    }
    // Printing and viewing are checked one after the other in this test, and each must bring
    // exactly one message.
    prompter.asked.clear();
    Module_Run run;
    Module_Run::Open_View();
    // The preview is closed by the failing module, and this handler is what empties WR_Preview
    // when that happens. Without it the shared pointer would still be set and the check for a
    // closed preview would fail.
    Print_Run::VE3ZOZO1().events.PreviewWndClose = [](const std::shared_ptr<kt::control::CWRPreview>&) {
        Print_Run::WR_Preview = nullptr;   // as the main window's handler does
    };
    EXPECT_FALSE(run.Entry(PMA4MTate1::Module(), QStringLiteral("view")));
    ASSERT_EQ(prompter.asked.size(), 1u) << "no second message";
    EXPECT_EQ(prompter.asked[0].text, expected);
    EXPECT_FALSE(Print_Run::WR_Preview) << "the preview is closed";
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRPreviews()->Count(), 0);
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRReports()->Count(), 0);
    // The handler is stored in the shared control, which outlives this test, so it is taken out
    // again.
    Print_Run::VE3ZOZO1().events.PreviewWndClose = nullptr;
}

TEST_F(Covers, TheBreakdownsClosingRowsStandInTheLastLinesOfItsPage)
{
    struct Case {
        const char* what;
        int items;
        size_t pages;
        int closingPage;   // from 0
    };
    const Case cases[] = {{"three items", 3, 1, 0}, {"the last item on line 12", 12, 2, 1}, {"forty items", 40, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Line> lines = Lines_Of(c.items, 1, QStringLiteral("項目"), 100000);
        // Handing Build an amount below the sum of the items makes the discount: three items are
        // 300,000, the amount is 280,000, and the closing rows show 300,000 and 20,000.
        const Estimate e = Build(lines, Level1_Sum(lines) - 20000);   // a discount of 20,000
        Take_Block_Data(e, 1);
        Module_Run run;
        const auto pages = Print_One(PUA4MTate1::Module(), Pdf("breakdown.pdf"), run);
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_EQ(run.pageNo, int(c.pages) + 1);
        EXPECT_EQ(run.control.loads, (QStringList{"A4MTateU1.v30", "A4TateU1.v30"}));
        const QString file = c.closingPage == 0 ? QStringLiteral("A4MTateU1.v30") : QStringLiteral("A4TateU1.v30");
        const int last = c.closingPage == 0 ? 16 : 26;
        const auto b = Object_Boxes(file, Line_Names_Of({"M_", "Ki_"}, last - 2, last));
        const Pdf_Page& p = pages[size_t(c.closingPage)];
        const QString l = QString::number(last);
        EXPECT_EQ(Squeezed(Text_In(p, b.at("M_" + QString::number(last - 2)))), QStringLiteral("*計*"));
        EXPECT_EQ(Text_In(p, b.at("Ki_" + QString::number(last - 2))), Number_Text(c.items * 100000.0));
        EXPECT_EQ(Squeezed(Text_In(p, b.at("M_" + QString::number(last - 1)))), QStringLiteral("*値引き*"));
        EXPECT_EQ(Text_In(p, b.at("Ki_" + QString::number(last - 1))), QStringLiteral("20,000"));
        EXPECT_EQ(Squeezed(Text_In(p, b.at("M_" + l))), QStringLiteral("****合計****"));
        const auto head = Object_Boxes(QStringLiteral("A4MTateU1.v30"), {"M_1", "M_12", "M_16", "Ko_1"});
        EXPECT_EQ(Text_In(pages[0], head.at("M_1")), QStringLiteral("項目1"));
        EXPECT_EQ(Squeezed(Text_In(pages[0], head.at("Ko_1"))), QStringLiteral("甲建設工事部御中乙様"));
        // The header page keeps its items when the closing rows move on: with twelve items all of
        // them stay on page 1, and just the closing rows go to the next.
        if (c.items >= 12)
            EXPECT_EQ(Text_In(pages[0], head.at("M_12")), QStringLiteral("項目12"));
        if (c.items == 40) {
            const auto body = Object_Boxes(QStringLiteral("A4TateU1.v30"), {"M_1", "M_24", "M_25"});
            EXPECT_EQ(Text_In(pages[0], head.at("M_16")), QStringLiteral("項目16"));
            EXPECT_EQ(Text_In(pages[1], body.at("M_1")), QStringLiteral("項目17"));
            EXPECT_EQ(Text_In(pages[1], body.at("M_24")), QStringLiteral("項目40"));
            EXPECT_EQ(Text_In(pages[1], body.at("M_25")), QString()) << "the closing rows go to the next page";
        }
        if (c.closingPage > 0) {
            const auto body = Object_Boxes(QStringLiteral("A4TateU1.v30"), {"M_1", "H_2", "H_3"});
            const Pdf_Page& closing = pages[size_t(c.closingPage)];
            EXPECT_EQ(Text_In(closing, body.at("M_1")), QString()) << "a page of the closing rows alone";
            EXPECT_TRUE(Squeezed(Text_In(closing, body.at("H_2"))).contains(QStringLiteral("御見積書")));
            EXPECT_EQ(Text_In(closing, body.at("H_3")), QString::number(c.closingPage + 1));
        }
    }
}

TEST_F(Covers, ALongBreakdownSendsOneHeaderPageAndReloadsAfter101BodyPages)
{
    const std::vector<Line> lines = Lines_Of(16 + 26 * 249 + 20, 1, QStringLiteral("項目"));
    const Estimate e = Build(lines);
    struct Case {
        const char* what;
        Report_Module& module;
        QString header, body;
    };
    const Case cases[] = {{"estimate", PUA4MTate2::Module(), "A4MTateU2.v30", "A4TateU1.v30"},
                          {"invoice", PUA4SMTate1::Module(), "A4SMTateU1.v30", "A4STateU1.v30"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Take_Block_Data(e, 1);
        Module_Run run;
        Counting_Control counting(run.control, run.sent);
        Set_Report_Control(&counting);
        Module_Run::Open_View();
        ASSERT_TRUE(run.Entry(c.module, QStringLiteral("view")));
        EXPECT_EQ(run.control.loads, (QStringList{c.header, c.body, c.header, c.body, c.header, c.body}));
        // The breakdown counts its body pages for a load and leaves the header page out, so the
        // first load ends after 102 pages, the second after 203, and 48 remain. The detail modules
        // count the header page in and load again after 101.
        EXPECT_EQ(counting.sentAtLoad, (std::vector<size_t>{0, 0, 102, 102, 203, 203}))
            << "the header page and 101 body pages, then 101 body pages, then the rest";
        ASSERT_EQ(run.sent.size(), 251u);
        EXPECT_EQ(run.sent[0].label, QStringLiteral("見出ページ"));
        // Index i counts from 0 and the header page has index 0, so the label at index i shows
        // page i + 1. ASSERT stops at the first wrong label; EXPECT could repeat the same failure
        // 250 times.
        for (size_t i = 1; i < run.sent.size(); ++i)
            ASSERT_EQ(run.sent[i].label, QStringLiteral("内訳 P ") + QString::number(i + 1));
        EXPECT_EQ(run.pageNo, 252);
        // The next case opens a preview of its own, so this one is removed first.
        Print_Run::Delete_Preview();
    }
}

TEST_F(Covers, ALongDetailInvoiceCountsItsPagesPerLoad)
{
    // 16 + 26 * 249 = 6490 rows fill 250 pages to the last line. With the header page counted in,
    // the loads carry 101, 101 and 48 pages.
    const Estimate e = Build(Rows(16 + 26 * 249));
    Take_Block_Data(e, 1, [](Print_Run::Print_Data& d) { d.Print_Date = {"7", "4", "1"}; });
    Module_Run run;
    Counting_Control counting(run.control, run.sent);
    Set_Report_Control(&counting);
    Module_Run::Open_View();
    ASSERT_TRUE(run.Entry(PMA4SMTate1::Module(), QStringLiteral("view")));
    EXPECT_EQ(run.control.loads.size(), 6u) << "three loads of both templates";
    EXPECT_EQ(counting.sentAtLoad, (std::vector<size_t>{0, 0, 101, 101, 202, 202}))
        << "101 pages, 101 pages, then 48";
    ASSERT_EQ(run.sent.size(), 250u);
    EXPECT_EQ(run.sent[0].label, QStringLiteral("見出ページ"));
    EXPECT_EQ(run.sent.back().label, QStringLiteral("明細 P 250"));
    EXPECT_EQ(run.pageNo, 251);
}

TEST_F(Covers, AWholeEstimateWithHeaderPagesHasOneHeaderPageAndNumbersOn)
{
    // Three items with ten lines each are 33 rows for the detail, while the breakdown shows just
    // the three items. The ten lines of 10,000 add up to the item's 100,000.
    std::vector<Line> lines;
    for (int i = 1; i <= 3; ++i) {
        lines.push_back({1, QStringLiteral("項目") + QString::number(i), 1, 0, 100000});
        for (const Line& l : Lines_Of(10, 2, QStringLiteral("明細"), 10000))
            lines.push_back(l);
    }
    const Estimate e = Build(lines);
    Take_Block_Data(e, 1);
    Module_Run run;
    Module_Run::Open_View();
    ASSERT_TRUE(run.Entry(PUA4MTate1::Module(), QStringLiteral("view")));
    // The breakdown takes one page and leaves the counter at 2. The same run is passed to the
    // detail module, which goes on from there; a new Module_Run would start a second header page.
    EXPECT_EQ(run.pageNo, 2);
    ASSERT_TRUE(run.Entry(PMA4MTate1::Module(), QStringLiteral("view")));
    // The detail leaves its own header page out and puts 26 of the 33 rows on page 2 and 7 on page
    // 3. The label 見出ページ therefore appears once for the two documents together.
    EXPECT_EQ(Labels_Of(run.sent), (QStringList{"見出ページ", "明細 P 2", "明細 P 3"}));
    EXPECT_EQ(run.pageNo, 4);

    Print_Run::Delete_Preview();
    Module_Run printed;
    Print_One(PUA4MTate1::Module(), Pdf("progress.pdf"), printed);
    // The breakdown reports a 50 between 30 and 70, which the detail does not.
    EXPECT_EQ(printed.progress, (std::vector<int>{20, 30, 50, 70, 80, 90}));
}

TEST_F(Covers, TheDetailInvoiceChoosesItsTemplatesByThePrintDatesEraYear)
{
    const Estimate e = Build(Rows(5));
    struct Case {
        const char* printYear;
        QStringList loads;
    };
    // Both ends of the range 21 to 31 take the templates with Q, while its neighbours 20 and 32 do
    // not. An empty year and one that is no number must fall back to the plain templates and not
    // fail.
    const Case cases[] = {
        {"21", {"QA4SMTateM1.v30", "QA4STateM1.v30"}}, {"31", {"QA4SMTateM1.v30", "QA4STateM1.v30"}},
        {"3", {"A4SMTateM1.v30", "A4STateM1.v30"}},    {"32", {"A4SMTateM1.v30", "A4STateM1.v30"}},
        {"20", {"A4SMTateM1.v30", "A4STateM1.v30"}},   {"", {"A4SMTateM1.v30", "A4STateM1.v30"}},
        {"年", {"A4SMTateM1.v30", "A4STateM1.v30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printYear);
        Take_Block_Data(e, 1, [&](Print_Run::Print_Data& d) {
            // The estimate's year is set to point the other way: 07, which takes plain templates,
            // where Q is expected, and 25, which takes Q, where plain ones are. A module that read
            // the wrong date would fail in each case.
            d.Main001_Text1[2] = c.loads[0].startsWith(u'Q') ? QStringLiteral("07") : QStringLiteral("25");
            d.Print_Date = {QString::fromUtf8(c.printYear), QStringLiteral("4"), QStringLiteral("1")};
        });
        Module_Run run;
        Print_One(PMA4SMTate1::Module(), Pdf("invoice_loads.pdf"), run);
        EXPECT_EQ(run.control.loads, c.loads) << "the estimate's own date plays no part";
    }
}

TEST_F(Covers, TheDetailInvoicePrintsThePrintDateOnEveryPageAndNeverTheEstimateDate)
{
    const Estimate e = Build(Rows(40));
    const auto dated = [](const QString& year, const QString& month, const QString& day) {
        // The closure captures by value, so it keeps its own copies of the three texts. With
        // references it would point to arguments that are gone by the time Take_Block_Data calls
        // it.
        return [=](Print_Run::Print_Data& d) {
            d.Main001_Text1[2] = QStringLiteral("06");
            d.Main001_Text1[3] = QStringLiteral("11");
            d.Main001_Text1[4] = QStringLiteral("29");
            d.Print_Date = {year, month, day};
        };
    };
    // The print date 7/12/24 and the estimate's date 06/11/29 have no part in common, so a mix-up
    // of the two shows in whichever box it happens.
    Take_Block_Data(e, 1, dated(QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("24")));
    {
        Module_Run run;
        Module_Run::Open_View();
        ASSERT_TRUE(run.Entry(PMA4SMTate1::Module(), QStringLiteral("view")));
        EXPECT_EQ(Labels_Of(run.sent), (QStringList{"見出ページ", "明細 P 2"}));
        EXPECT_EQ(run.pageNo, 3);
        Print_Run::Delete_Preview();
    }
    const QStringList dates{"H_4", "H_5", "H_6"};
    // The two templates place the date boxes on their own, so the boxes are read from each file,
    // though the names are the same in both.
    const auto head = Object_Boxes(QStringLiteral("A4SMTateM1.v30"), QStringList{"M_1", "M_16", "Ko_1"} + dates);
    const auto body = Object_Boxes(QStringLiteral("A4STateM1.v30"), QStringList{"M_1", "H_2", "H_3"} + dates);
    Module_Run run;
    const auto pages = Print_One(PMA4SMTate1::Module(), Pdf("invoice.pdf"), run);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(run.progress, (std::vector<int>{20, 30, 70, 80, 90}));
    const QStringList printDate{"7", "12", "24"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Text_In(pages[0], head.at(dates[i])), printDate[i]) << "header page " << dates[i].toStdString();
        EXPECT_EQ(Text_In(pages[1], body.at(dates[i])), printDate[i]) << "body page " << dates[i].toStdString();
    }
    // The boxes alone would not show a date printed somewhere else on the page, so all words are
    // searched for the estimate's year and day.
    for (const Pdf_Page& page : pages)
        for (const Word& w : page.words)
            EXPECT_TRUE(w.text != QStringLiteral("06") && w.text != QStringLiteral("29"))
                << "the estimate's date never prints: " << w.text.toStdString();
    EXPECT_EQ(Squeezed(Text_In(pages[0], head.at("Ko_1"))), QStringLiteral("甲建設工事部御中乙様"));
    EXPECT_EQ(Text_In(pages[0], head.at("M_16")), QStringLiteral("明細15"));
    EXPECT_EQ(Text_In(pages[1], body.at("M_1")), QStringLiteral("明細16"));
    EXPECT_EQ(Squeezed(Text_In(pages[1], body.at("H_2"))), QStringLiteral("明細書"));
    EXPECT_EQ(Text_In(pages[1], body.at("H_3")), QStringLiteral("2"));

    // Empty date boxes print empty on every page.
    Take_Block_Data(e, 1, dated(QString(), QString(), QString()));
    Module_Run empty;
    // The boxes found above still apply, since an empty year takes the same plain templates as the
    // year 7.
    const auto blank = Print_One(PMA4SMTate1::Module(), Pdf("invoice_blank.pdf"), empty);
    ASSERT_EQ(blank.size(), 2u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Text_In(blank[0], head.at(dates[i])), QString());
        EXPECT_EQ(Text_In(blank[1], body.at(dates[i])), QString());
    }
}

TEST_F(Covers, TheDetailInvoiceAfterTheBreakdownHasNoHeaderPageAndNumbersOn)
{
    const Estimate e = Build(Rows(30));
    Take_Block_Data(e, 1, [](Print_Run::Print_Data& d) { d.Print_Date = {"7", "1", "10"}; });
    Module_Run run;
    // A counter past the first page, as a breakdown leaves it behind. Without the header page,
    // body pages take all the rows: 26 on page 5 and 4 on page 6, and the counter goes on to 7.
    run.pageNo = 5;
    Module_Run::Open_View();
    ASSERT_TRUE(run.Entry(PMA4SMTate1::Module(), QStringLiteral("view")));
    EXPECT_EQ(Labels_Of(run.sent), (QStringList{"明細 P 5", "明細 P 6"}));
    EXPECT_EQ(run.pageNo, 7);
    EXPECT_EQ(run.control.loads, (QStringList{"A4SMTateM1.v30", "A4STateM1.v30"})) << "both templates load";
}

namespace {

// The invoices: the module and the template of its header page.
struct Invoice_Case {
    // Holds the module by reference like Block_Case, and `what` is used in the trace of a failing
    // pass.
    const char* what;
    Report_Module& module;
    QString headerFile;
};
std::vector<Invoice_Case> Invoice_Cases()
{
    return {{"detail invoice", PMA4SMTate1::Module(), QStringLiteral("A4SMTateM1.v30")},
            {"breakdown invoice", PUA4SMTate1::Module(), QStringLiteral("A4SMTateU1.v30")}};
}

// The invoice's own data beside the block of the cases: the print date
// 7/7/10, the bank lines, the registration number and the customer's
// address the print command took (Take_Print_Data), at `rate`.
void Take_Invoice_Data(const Estimate& e, int32_t zei, double rate,
                       const std::function<void(Print_Run::Print_Data&)>& more = {})
{
    Take_Block_Data(e, zei, [&](Print_Run::Print_Data& d) {
        // The rate is set after the block and before `more`, so a case may still replace it. The
        // registration number already in the data stays unless a case clears it.
        d.Tax_Rate = rate;
        if (more)
            more(d);
    });
}

} // namespace

TEST_F(Covers, BothInvoicesStateTheRateItsAmountTheBankLinesAndTheRegistrationNumber)
{
    constexpr int kDpi = 150;
    ASSERT_TRUE(Save_Logo(QStringLiteral("ULogo1.bmp")));
    const Estimate e = Build(Rows(10));
    // Looked up once for each invoice; the three groups of passes below reuse the boxes, as they
    // change the data and not the template.
    const QStringList names{"Zei_1", "Zei_2", "Zei_3", "Zei_4", "Zei_5", "Zei_6", "Zei_7", "Furi1", "Furi2", "Furi3",
                            "Furi5", "U_1",   "I_1",   "Ko_1",  "Ko_2",  "Ko_7",  "Ko_8",  "Zei_8"};
    for (const Invoice_Case& c : Invoice_Cases()) {
        const auto b = Object_Boxes(c.headerFile, names);
        // The bank lines and the customer's address do not depend on tax, logo or registration
        // number. The same check therefore runs in all the passes, on the box positions of the
        // invoice in hand.
        const auto bank_lines = [&](const Pdf_Page& page) {
            EXPECT_EQ(Squeezed(Text_In(page, b.at("Furi1"))), QStringLiteral("見本銀行本店普通"));
            EXPECT_EQ(Text_In(page, b.at("Furi2")), QStringLiteral("1234567"));
            EXPECT_EQ(Text_In(page, b.at("Furi3")), QStringLiteral("ミホンケンセツ（カ"));
            EXPECT_EQ(Text_In(page, b.at("Ko_7")), QStringLiteral("見本市南町２－２"));
            EXPECT_EQ(Text_In(page, b.at("Ko_8")), QStringLiteral("〒100-0002"));
        };
        {
            SCOPED_TRACE(std::string(c.what) + " with tax and a logo");
            // On the covers and the estimate's header page a logo replaces the name in U_1. On the
            // invoices both print, which is why this pass expects the name as well as ink in I_1.
            Take_Invoice_Data(e, 1, 0.1, [](Print_Run::Print_Data& d) { d.User_Data[6] = QStringLiteral("ULogo1.bmp"); });
            Module_Run run;
            const QString pdf = Pdf("invoice_block.pdf");
            const auto pages = Print_One(c.module, pdf, run);
            ASSERT_FALSE(pages.empty());
            EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
            const Pdf_Page& page = pages[0];
            EXPECT_EQ(Text_In(page, b.at("Zei_6")), QStringLiteral("10%対象額"));
            EXPECT_EQ(Text_In(page, b.at("Zei_7")), QStringLiteral("¥1,000,000-"));
            EXPECT_EQ(Text_In(page, b.at("Zei_4")), QStringLiteral("¥1,000,000-"));
            EXPECT_EQ(Text_In(page, b.at("Zei_5")), QStringLiteral("¥100,000-"));
            EXPECT_EQ(Text_In(page, b.at("Furi5")), QStringLiteral("T1234567890123"));
            EXPECT_EQ(Text_In(page, b.at("U_1")), QStringLiteral("丙工務店")) << "the issuer's name beside the logo";
            EXPECT_EQ(Squeezed(Text_In(page, b.at("Ko_1"))), QStringLiteral("甲建設工事部御中乙様"));
            bank_lines(page);
            // The words are joined without blanks so that a caption is found even where the PDF
            // splits it into several words. It shows that a caption is on the page, not where.
            QString words;
            for (const Word& w : page.words)
                words += w.text;
            EXPECT_TRUE(words.contains(QStringLiteral("御住所")) && words.contains(QStringLiteral("郵便番号")))
                << "the address and the postcode under their own captions";
            EXPECT_FALSE(words.contains(QStringLiteral("支払条件")) || words.contains(QStringLiteral("有効期限")));
            EXPECT_EQ(Text_In(page, b.at("Zei_8")), QStringLiteral("登録番号")) << "the number's caption beside it";
            EXPECT_TRUE(words.contains(QStringLiteral("請求日"))) << "the date of the invoice, so captioned";
            const QImage image = Render_Page(pdf, 1, kDpi);
            ASSERT_FALSE(image.isNull()) << "pdftoppm (poppler-utils) is needed";
            EXPECT_GT(Ink_In(image, b.at("I_1"), kDpi), 0) << "the logo prints";
        }
        {
            // A registration number makes it a qualified invoice: the tax and
            // the amount per rate print, the tax as tax to be added.
            SCOPED_TRACE(std::string(c.what) + " without tax, with a registration number");
            Take_Invoice_Data(e, 0, 0.1);
            Module_Run run;
            const QString pdf = Pdf("invoice_block.pdf");
            const auto pages = Print_One(c.module, pdf, run);
            ASSERT_FALSE(pages.empty());
            const Pdf_Page& page = pages[0];
            // Without tax the main amount is the first of Totals, so the caption and the amount in
            // Zei_2 and Zei_4 would repeat it and stay empty. The tax keeps its line under a
            // caption of its own.
            EXPECT_EQ(Squeezed(Text_In(page, b.at("Ko_2"))), QStringLiteral("¥1,000,000-"));
            EXPECT_EQ(Text_In(page, b.at("Zei_1")), QStringLiteral("（消費税別途）"));
            EXPECT_EQ(Text_In(page, b.at("Zei_3")), QStringLiteral("消費税額（別途）"));
            EXPECT_EQ(Text_In(page, b.at("Zei_5")), QStringLiteral("¥100,000-"));
            EXPECT_EQ(Text_In(page, b.at("Zei_6")), QStringLiteral("10%対象額"));
            EXPECT_EQ(Text_In(page, b.at("Zei_7")), QStringLiteral("¥1,000,000-"));
            EXPECT_EQ(Text_In(page, b.at("Zei_8")), QStringLiteral("登録番号"));
            EXPECT_EQ(Text_In(page, b.at("Furi5")), QStringLiteral("T1234567890123"));
            for (const char* hidden : {"Zei_2", "Zei_4"})
                EXPECT_EQ(Text_In(page, b.at(hidden)), QString()) << hidden << ": the amount shows it";
            bank_lines(page);
        }
        // The number is what decides in the case without tax: without it the tax and rate lines
        // vanish along with it, leaving just the note in Zei_1. With tax those lines print whether
        // there is a number or not.
        for (int zei : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (zei ? " with tax" : " without tax") + ", without a registration number");
            Take_Invoice_Data(e, zei, 0.1, [](Print_Run::Print_Data& d) { d.Invoice_No.clear(); });
            Module_Run run;
            const auto pages = Print_One(c.module, Pdf("invoice_block.pdf"), run);
            ASSERT_FALSE(pages.empty());
            if (zei == 0) {
                for (const char* hidden : {"Zei_2", "Zei_3", "Zei_4", "Zei_5", "Zei_6", "Zei_7", "Furi5"})
                    EXPECT_EQ(Text_In(pages[0], b.at(hidden)), QString()) << hidden;
                EXPECT_EQ(Text_In(pages[0], b.at("Zei_1")), QStringLiteral("（消費税別途）"));
            } else {
                EXPECT_EQ(Text_In(pages[0], b.at("Zei_5")), QStringLiteral("¥100,000-"));
                EXPECT_EQ(Text_In(pages[0], b.at("Zei_6")), QStringLiteral("10%対象額"));
            }
            EXPECT_EQ(Text_In(pages[0], b.at("U_1")), QStringLiteral("丙工務店"));
            bank_lines(pages[0]);
            QString words;
            for (const Word& w : pages[0].words)
                words += w.text;
            EXPECT_FALSE(words.contains(QStringLiteral("登録番号"))) << "no caption without its number";
            EXPECT_TRUE(words.contains(QStringLiteral("請求日")));
        }
    }
}

TEST_F(Covers, TheInvoicesRateLineShowsTheRateInItsShortestForm)
{
    const Estimate e = Build(Rows(3));
    // 0.085 needs its decimal, while 0.1 must not become 10.0. 0.07 is there because 0.07 * 100 in
    // double arithmetic is 7.000000000000001, which must still print as 7.
    const std::pair<double, const char*> rates[] = {{0.1, "10%対象額"}, {0.085, "8.5%対象額"}, {0.07, "7%対象額"},
                                                    {0.08, "8%対象額"}};
    for (const Invoice_Case& c : Invoice_Cases()) {
        const auto b = Object_Boxes(c.headerFile, {"Zei_6"});
        for (const auto& [rate, text] : rates) {
            SCOPED_TRACE(std::string(c.what) + ' ' + text);
            Take_Invoice_Data(e, 1, rate);
            Module_Run run;
            // Switched on wherever a test reads Sent_Page::Text. It gives the text set on an
            // object, without making a PDF.
            run.recordTexts = true;
            Module_Run::Open_View();
            ASSERT_TRUE(run.Entry(c.module, QStringLiteral("view"))) << prompter.texts().join(u'|').toStdString();
            ASSERT_FALSE(run.sent.empty());
            // The text set on the object begins with a blank, which the comparison of the PDF's
            // words in the test above does not show.
            EXPECT_EQ(run.sent[0].Text(QStringLiteral("Zei_6")), u' ' + QString::fromUtf8(text));
            Print_Run::Delete_Preview();
        }
    }
}

namespace {

// A closing row as a page shows it: its slot, the label with its blanks and the amount.
struct Closing_Text {
    // The slot is the line number on the page, counted from 1, and the number at the end of the
    // names M_ and Ki_.
    int slot;
    QString label;
    QString amount;
};

// Puts n ordinary blanks before the text. The full-width blanks inside the text are part of the
// label and are given by the caller, so the comparison is exact to the single blank.
QString Blanks(int n, const char* text) { return QString(n, u' ') + QString::fromUtf8(text); }

} // namespace

TEST_F(Covers, TheBreakdownInvoicesClosingBlockFollowsTheTaxOption)
{
    // Ten items of 100,000 and an eleventh of `last`: 12,345 makes the sum 1,012,345. Against an
    // amount of 1,000,000 that is a discount of 12,345, and with `last` at 0 there is none.
    const auto items = [](double last) {
        std::vector<Line> lines = Lines_Of(10, 1, QStringLiteral("項目"), 100000);
        lines.push_back({1, QStringLiteral("項目11"), 1, last, last});
        return lines;
    };
    const std::array<QString, 3> panel{QStringLiteral("¥1,000,000"), QStringLiteral("¥100,000"),
                                       QStringLiteral("¥1,100,000")};
    struct Case {
        const char* what;
        int32_t zei;
        std::vector<Line> lines;
        double amount;
        std::array<QString, 3> totals;
        size_t pages;
        std::vector<Closing_Text> rows;   // on the last page; every other of its last four slots empty
    };
    // The rows end on the last line and grow upwards, so a row left out moves the ones above it
    // down: no tax line means 計 in slot 14 instead of 13. Without a discount 計 goes as well. An
    // amount above the sum gives 1,012,345 - 1,020,000 = -7,655, shown as (7,655).
    const std::vector<Case> cases = {
        {"with tax and a discount", 1, items(12345), 1000000, panel, 1,
         {{13, Blanks(18, "*　計　*"), "1,012,345"},
          {14, Blanks(15, "*　値引き　*"), "12,345"},
          {15, Blanks(15, "*　消費税　*"), "¥100,000"},
          {16, Blanks(5, "****　合計(税込)　****　　"), "¥1,100,000"}}},
        {"without tax", 0, items(12345), 1000000, panel, 1,
         {{14, Blanks(18, "*　計　*"), "1,012,345"},
          {15, Blanks(15, "*　値引き　*"), "12,345"},
          {16, Blanks(11, "****　合計　****　　"), "1,000,000"}}},
        {"with tax, no discount", 1, items(0), 1000000, panel, 1,
         {{15, Blanks(15, "*　消費税　*"), "¥100,000"},
          {16, Blanks(5, "****　合計(税込)　****　　"), "¥1,100,000"}}},
        {"a negative discount", 1, items(12345), 1020000,
         {QStringLiteral("¥1,020,000"), QStringLiteral("¥102,000"), QStringLiteral("¥1,122,000")}, 1,
         {{13, Blanks(18, "*　計　*"), "1,012,345"},
          {14, Blanks(15, "*　値引き　*"), "(7,655)"},
          {15, Blanks(15, "*　消費税　*"), "¥102,000"},
          {16, Blanks(5, "****　合計(税込)　****　　"), "¥1,122,000"}}},
    };
    std::vector<Case> all = cases;
    {
        // The twelfth item costs nothing, so the sum and the discount stay as in the first case
        // and just the place changes. Eleven items still share the header page with four closing
        // rows; twelve send them to slots 23 to 26 of page 2.
        std::vector<Line> twelve = items(12345);
        twelve.push_back({1, QStringLiteral("項目12"), 1, 0, 0});
        all.push_back({"twelve items", 1, twelve, 1000000, panel, 2,
                       {{23, Blanks(18, "*　計　*"), "1,012,345"},
                        {24, Blanks(15, "*　値引き　*"), "12,345"},
                        {25, Blanks(15, "*　消費税　*"), "¥100,000"},
                        {26, Blanks(5, "****　合計(税込)　****　　"), "¥1,100,000"}}});
    }
    for (const Case& c : all) {
        SCOPED_TRACE(c.what);
        const Estimate e = Build(c.lines, c.amount);
        // The tax and the total with tax are printed from these texts, with their yen sign, so
        // they must be set to fit the amount of the case. The total without tax prints as a bare
        // number.
        Take_Invoice_Data(e, c.zei, 0.1, [&](Print_Run::Print_Data& d) { d.Totals = c.totals; });
        Module_Run run;
        run.recordTexts = true;
        Module_Run::Open_View();
        ASSERT_TRUE(run.Entry(PUA4SMTate1::Module(), QStringLiteral("view")));
        // The checks below read the texts recorded in run.sent, which stay available after the
        // preview is gone.
        Print_Run::Delete_Preview();
        ASSERT_EQ(run.sent.size(), c.pages);
        EXPECT_EQ(run.pageNo, int(c.pages) + 1);
        const Sent_Page& page = run.sent.back();
        const int last = c.pages == 1 ? 16 : 26;
        // Starts one slot above the highest closing row, at 12 or 22, so that a row set too high
        // is noticed. A slot that has no entry in `rows` must be empty in both columns.
        for (int slot = last - 4; slot <= last; ++slot) {
            const auto row = std::find_if(c.rows.begin(), c.rows.end(), [&](const Closing_Text& r) { return r.slot == slot; });
            const QString s = QString::number(slot);
            EXPECT_EQ(page.Text("M_" + s), row == c.rows.end() ? QString() : row->label) << "slot " << slot;
            EXPECT_EQ(page.Text("Ki_" + s), row == c.rows.end() ? QString() : row->amount) << "slot " << slot;
        }
        if (c.pages == 2) {
            EXPECT_EQ(run.sent[0].Text("M_12"), QStringLiteral("項目12"));
            EXPECT_EQ(page.label, QStringLiteral("内訳 P 2"));
            EXPECT_EQ(page.Text("H_2"), QStringLiteral("請　　求　　書"));
            EXPECT_EQ(page.Text("H_3"), QStringLiteral("2"));
            // Page 2 holds the closing rows alone: no item moves over with them, and the slots
            // above them stay empty.
            for (int slot = 1; slot <= 22; ++slot)
                EXPECT_EQ(page.Text("M_" + QString::number(slot)), QString()) << "slot " << slot;
        }
        EXPECT_EQ(run.sent[0].label, QStringLiteral("見出ページ"));
        EXPECT_EQ(run.control.loads, (QStringList{"A4SMTateU1.v30", "A4STateU1.v30"}));
    }
}

TEST_F(Covers, TheBreakdownInvoicePrintsThePrintDateAndItsProgress)
{
    // Forty items without a discount: 16 on the header page, 24 on page 2 and the closing rows on
    // page 3. The three pages let the date be checked on the header page, on a page of items and
    // on a page of closing rows.
    const std::vector<Line> lines = Lines_Of(40, 1, QStringLiteral("項目"), 1000);
    const Estimate e = Build(lines);
    // Year 31 is the last that takes the Q templates, and the same text must appear in the year
    // box on each page.
    Take_Invoice_Data(e, 1, 0.1, [](Print_Run::Print_Data& d) { d.Print_Date = {"31", "4", "1"}; });
    Module_Run run;
    run.recordTexts = true;
    Print_One(PUA4SMTate1::Module(), Pdf("breakdown_invoice.pdf"), run);
    EXPECT_EQ(run.control.loads, (QStringList{"QA4SMTateU1.v30", "QA4STateU1.v30"})) << "the print date's era year";
    EXPECT_EQ(run.progress, (std::vector<int>{20, 30, 50, 70, 80, 90}));
    ASSERT_EQ(run.sent.size(), 3u);
    for (const Sent_Page& page : run.sent) {
        EXPECT_EQ(page.Text("H_4"), QStringLiteral("31")) << page.label.toStdString();
        EXPECT_EQ(page.Text("H_6"), QStringLiteral("1")) << page.label.toStdString();
    }
    EXPECT_EQ(run.sent[1].Text("M_1"), QStringLiteral("項目17"));
    EXPECT_EQ(run.pageNo, 4);
}

namespace {

// The part of a page image in a pure red, in millimetres.
Box Red_Part(const QImage& image, int dpi)
{
    // The edges start inside out, left at the full width and right at -1, so the first red pixel
    // sets all four. If none is found, right stays negative and marks the empty result.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The limits leave some room around pure red for changes in rendering, but keep out
            // black and white, which have three equal parts.
            if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) {
                left = std::min(left, x);
                top = std::min(top, y);
                // The right and bottom edges lie behind the last red pixel, so one pixel at x = 10
                // spans 10 to 11 and has a width of 1 and not 0.
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    // Turns pixels into millimetres, the unit of the template boxes: at 150 dpi, 150 pixels are
    // 25.4 mm.
    const auto mm = [dpi](int px) { return px * 25.4 / dpi; };
    return right < 0 ? Box{} : Box{mm(left), mm(top), mm(right), mm(bottom)};
}

} // namespace

// A logo of any shape prints whole, its ratio kept, in the middle of its box
// of height to width 1 : 3, on the covers, the header page and both invoices.
TEST_F(Covers, ALogoOfAnyShapePrintsWholeInTheMiddleOfItsBox)
{
    constexpr int kDpi = 150;
    const Estimate e = Build(Rows(3));
    struct Page_Case {
        const char* what;
        Report_Module& module;
        QString file;
        bool invoice;
    };
    const Page_Case pages[] = {{"A4 cover", PA4Hyoushi1::Module(), QStringLiteral("A4BHyou1.v30"), false},
                               {"B5 cover", PB5Hyoushi1::Module(), QStringLiteral("B5BHyou1.v30"), false},
                               {"header page", PMA4MTate1::Module(), QStringLiteral("A4MTateM1.v30"), false},
                               {"detail invoice", PMA4SMTate1::Module(), QStringLiteral("A4SMTateM1.v30"), true},
                               {"breakdown invoice", PUA4SMTate1::Module(), QStringLiteral("A4SMTateU1.v30"), true}};
    // The first picture has the box's own shape and fills it. The second is narrower, so the
    // height limits it; the third is wider, so the width does.
    const QSize logos[] = {{600, 200}, {233, 173}, {2000, 300}};
    for (const QSize& size : logos) {
        QImage logo(size, QImage::Format_RGB32);
        // One solid colour makes the edges of the printed picture measurable, and Red_Part can
        // tell it from the black text around it.
        logo.fill(QColor(255, 0, 0));
        // Each size overwrites the same file, so the modules must read the picture again for each
        // print; one kept from the pass before would have the wrong ratio.
        ASSERT_TRUE(logo.save(Templates_Folder() + QStringLiteral("/ULogo2.bmp"), "BMP"));
        for (const Page_Case& c : pages) {
            SCOPED_TRACE(std::string(c.what) + ' ' + std::to_string(size.width()) + 'x' + std::to_string(size.height()));
            const Block_Page& block = *c.module.Config().blockPage;
            const Box box = Object_Boxes_In(c.file, block.layer, block.frameName, {"I_1"}).at("I_1");
            // The expected position is worked out from the box in the template, and this first
            // makes sure that the box is three times as wide as it is high.
            EXPECT_NEAR((box.right - box.left) / (box.bottom - box.top), 3.0, 0.05) << "the profile's shape";
            const auto logo_in = [](Print_Run::Print_Data& d) { d.User_Data[6] = QStringLiteral("ULogo2.bmp"); };
            if (c.invoice)
                Take_Invoice_Data(e, 1, 0.1, logo_in);
            else
                Take_Block_Data(e, 1, logo_in);
            Module_Run run;
            const QString pdf = Pdf("logo_shape.pdf");
            ASSERT_FALSE(Print_One(c.module, pdf, run).empty());
            const Box red = Red_Part(Render_Page(pdf, 1, kDpi), kDpi);
            // The whole picture: the box's width or height, the other side by the picture's ratio, centred.
            const double scale = std::min((box.right - box.left) / size.width(), (box.bottom - box.top) / size.height());
            // For a box of 60 by 20 mm, 233 x 173 takes the smaller scale 20 / 173 and prints
            // about 26.9 by 20 mm, while 2000 x 300 takes 60 / 2000 and prints 60 by 9 mm. The
            // larger scale would push the picture out of its box.
            const double w = size.width() * scale, h = size.height() * scale;
            const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
            // A tolerance of one and a half pixels, 0.254 mm at 150 dpi, since an edge can only be
            // measured to whole pixels.
            constexpr double px = 25.4 / kDpi * 1.5;
            // All four edges are compared: left and right together prove the width and the
            // centring across, top and bottom the same for the height.
            EXPECT_NEAR(red.left, cx - w / 2, px);
            EXPECT_NEAR(red.right, cx + w / 2, px);
            EXPECT_NEAR(red.top, cy - h / 2, px);
            EXPECT_NEAR(red.bottom, cy + h / 2, px);
        }
    }
}
