// The four landscape modules (A4 and B5, detail and breakdown) on the report
// control with the shipped templates: what every data object of a page holds
// when the page is sent, the bounds of the breakdown's closing rows, the line
// rules, the preview labels of a whole estimate, the loads of a long run with
// the print offsets, the template of the era year and the frame colour, the
// print font, and a failure in the preview.
#include "PMA4Yoko1.h"
#include "PMB5Yoko1.h"
#include "PUA4Yoko1.h"
#include "PUB5Yoko1.h"
#include "ReportFit.h"
#include "ReportLayout.h"
#include "ReportRunSupport.h"

#include <QCoreApplication>

using namespace Reports;
using namespace rt_fixture;

namespace {

// Initialising this variable registers the environment before main runs, since GoogleTest needs it
// added ahead of RUN_ALL_TESTS. GoogleTest owns and deletes the object, so nothing here may free
// it.
const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

// The padding is part of the expected text: the closing labels are compared whole, so 18, 15 and
// 11 leading spaces, and the two wide spaces after the total, must match exactly.
const QString kSubtotal = QString(18, u' ') + QStringLiteral("*　計　*");
const QString kDiscount = QString(15, u' ') + QStringLiteral("*　値引き　*");
const QString kTotal = QString(11, u' ') + QStringLiteral("****　合計　****　　");
// A text no cell should hold. With an empty string instead, a misspelt object name would pass the
// checks that expect an empty cell.
const QString kMissing = QStringLiteral("<no such object>");

// A page as it went to the printer or the preview: its label and the text
// of every data object of the module's page.
struct Shown_Page {
    QString label;
    std::map<QString, QString> texts;
    QString Text(const QString& name) const
    {
        // Looks the name up without inserting it; operator[] would add an empty entry and is not
        // available on a const map.
        const auto it = texts.find(name);
        return it == texts.end() ? kMissing : it->second;
    }
};

// A run of module entries that reads every page off the loaded report as it is sent.
struct Landscape_Run : Module_Run {
    // Grows across calls of Run, in sending order, so a breakdown followed by a detail on the same
    // object gives one continuous list of pages.
    std::vector<Shown_Page> shown;
    std::function<void(CWRReport&)> onPage;   // more to read of a page as it is sent

    // Wraps the host's sendPage so that each page is read before it is passed on, then runs the
    // module's entry. The inherited pageNo is the counter handed in: what a breakdown leaves there
    // is the first page number of a detail run next on the same object.
    bool Run(Report_Module& module, const QString& mode)
    {
        Run_Host host = Host();
        // Copies the original callback before the member is replaced below; the new one calls this
        // copy to do the real sending.
        const auto send = host.sendPage;
        const QStringList names = module.Config().shape.Names();
        host.sendPage = [this, send, names](const QString& m, const std::shared_ptr<CWRReport>& report,
                                            const QString& label) {
            Shown_Page page{label, {}};
            // The data objects are children of the frame L2F01 on layer 2, so they are looked up
            // through it and not on the layer itself.
            const auto frame = report->Layer(2)->WRObject(Value::str(QStringLiteral("L2F01")));
            for (const QString& name : names)
                page.texts[name] = frame->WRObject(Value::str(name))->Text();
            // Called while the report still holds this page. One loaded report serves many pages,
            // so positions and font sizes have to be read now, before the next fill changes the
            // objects.
            if (onPage)
                onPage(*report);
            shown.push_back(std::move(page));
            // Forwarding comes last, after the texts are copied; the base class then does its own
            // recording and the page reaches the preview.
            send(m, report, label);
        };
        int16_t reserved = 0;
        return module.Print_Main_RTN(host, mode, reserved, pageNo);
    }
    QStringList Labels() const
    {
        QStringList out;
        for (const Shown_Page& p : shown)
            out << p.label;
        return out;
    }
};

// The modules work on the global state of Declare1 and Print_Run, so both are reset before each
// test and the data path is then pointed at the shipped templates. The prompter keeps the messages
// shown, which the failure test counts.
struct Landscape : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    void SetUp() override
    {
        Declare1::Reset();
        Print_Run::Reset();
        // Set after the reset so that the reset cannot undo it. The path ends in a slash because
        // file names are appended to it.
        Declare1::Data_Path = Templates_Folder() + u'/';
    }
    void TearDown() override
    {
        // Clears the close handler before the reset. A test that stops at an ASSERT skips its own
        // clean-up, and its handler would otherwise still be attached during the reset and in the
        // next test.
        Print_Run::VE3ZOZO1().events.PreviewWndClose = nullptr;
        Print_Run::Reset();
    }
};

// The print command's data for an estimate in a layout of frame colour
// `colour`, with what `more` changes.
void Take(const Estimate& e, const QString& colour, const std::function<void(Print_Run::Print_Data&)>& more = {},
          int16_t zero = 0)
{
    // Take_Data fills the print data first; the lines below edit a copy and store it back, so the
    // order matters. `zero` is passed through: with 1, a quantity of 0 prints as an empty cell, as
    // the line rules test shows.
    Take_Data(e, 0, zero);
    Print_Run::Print_Data d = Print_Run::Data();
    d.Waku_Color = colour;
    // Runs after the colour is set, so `more` can override it along with the rest of the data.
    if (more)
        more(d);
    Print_Run::Set_Data(d);
}

// Splits an object name after its last underscore: "Ki_14" has it at index 2, so cut is 3 and the
// result is {"Ki_", 14}. Without an underscore cut is 0, the family is empty and the line is the
// whole name read as a number, 0 if it is none.
std::pair<QString, int> Family_And_Line(const QString& name)
{
    const qsizetype cut = name.lastIndexOf(u'_') + 1;
    return {name.left(cut), name.mid(cut).toInt()};
}

// A closing row as the page shows it: its line, label and amount.
struct Closing_Text {
    // The label is expected in the M_ cell of the line and the amount in its Ki_ cell; the other
    // cells of a closing row must be empty.
    int line;
    QString label;
    QString amount;
};

// Every data object of a breakdown page of items "項目<n>" of 1,000 each:
// items `first` … on lines 1 to `items`, the closing rows given, and
// nothing else but the header.
void Expect_Breakdown_Page(const Shown_Page& page, int pageNo, int first, int items,
                           const std::vector<Closing_Text>& closing)
{
    EXPECT_EQ(page.Text(QStringLiteral("H_1")), QStringLiteral("1024"));
    EXPECT_EQ(page.Text(QStringLiteral("H_2")), QStringLiteral("内　訳　書"));
    EXPECT_EQ(page.Text(QStringLiteral("H_3")), QString::number(pageNo));
    EXPECT_EQ(page.Text(QStringLiteral("H_4")), QStringLiteral("07"));
    for (const auto& [name, text] : page.texts) {
        if (name.startsWith(QLatin1String("H_")))
            continue;
        const auto [family, line] = Family_And_Line(name);
        QString expected;
        if (line <= items) {
            const QString n = QString::number(first + line - 1);
            const std::map<QString, QString> item{{"N_", n},       {"M_", QStringLiteral("項目") + n},
                                                  {"T_", "式"},     {"S_", "1"},
                                                  {"Ta_", "1,000"}, {"Ki_", "1,000"}};
            // Families not in the map, such as K_ and Te_, are expected empty on an item line as
            // well, since these items carry no such text.
            expected = item.count(family) ? item.at(family) : QString();
        }
        // Applied after the item rule, so a closing row replaces the empty expectation of its line
        // in just the two cells it fills.
        for (const Closing_Text& c : closing)
            if (c.line == line && family == QLatin1String("M_"))
                expected = c.label;
            else if (c.line == line && family == QLatin1String("Ki_"))
                expected = c.amount;
        EXPECT_EQ(text, expected) << "page " << pageNo << " " << name.toStdString();
    }
}

} // namespace

// Pins the limit at which the closing rows move to a page of their own, on either side of it for
// each paper size, and the three forms of the closing block: discount, no discount, and an amount
// above the sum of the items.
TEST_F(Landscape, TheBreakdownsCloseOnTheirLastThreeLinesOrOnAPageOfTheirOwn)
{
    struct Case {
        const char* what;
        Report_Module& module;
        int items;
        double amount;   // of the estimate; the items sum to 1,000 each
        int pages;
        std::vector<Closing_Text> closing;   // on the last page
    };
    const Case cases[] = {
        {"B5, 26 items: 11 on the last page leave room", PUB5Yoko1::Module(), 26, 23000, 2,
         {{13, kSubtotal, "26,000"}, {14, kDiscount, "3,000"}, {15, kTotal, "23,000"}}},
        {"B5, 27 items: 12 on the last page send the rows on", PUB5Yoko1::Module(), 27, 24000, 3,
         {{13, kSubtotal, "27,000"}, {14, kDiscount, "3,000"}, {15, kTotal, "24,000"}}},
        {"A4, 29 items: 12 on the last page leave room", PUA4Yoko1::Module(), 29, 26000, 2,
         {{15, kSubtotal, "29,000"}, {16, kDiscount, "3,000"}, {17, kTotal, "26,000"}}},
        {"A4, 30 items: 13 on the last page send the rows on", PUA4Yoko1::Module(), 30, 27000, 3,
         {{15, kSubtotal, "30,000"}, {16, kDiscount, "3,000"}, {17, kTotal, "27,000"}}},
        {"B5 without a discount: the total alone", PUB5Yoko1::Module(), 3, 3000, 1, {{15, kTotal, "3,000"}}},
        {"A4 without a discount: the total alone", PUA4Yoko1::Module(), 3, 3000, 1, {{17, kTotal, "3,000"}}},
        {"B5, the amount above the items", PUB5Yoko1::Module(), 3, 33000, 1,
         {{13, kSubtotal, "3,000"}, {14, kDiscount, "(30,000)"}, {15, kTotal, "33,000"}}},
        {"A4, the amount above the items", PUA4Yoko1::Module(), 3, 33000, 1,
         {{15, kSubtotal, "3,000"}, {16, kDiscount, "(30,000)"}, {17, kTotal, "33,000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Estimate e = Build(Lines_Of(c.items, 1, QStringLiteral("項目"), 1000), c.amount);
        Take(e, QStringLiteral("黒"));
        // A new run for each case starts the page counter and the recorded pages afresh; the check
        // of pages + 1 relies on a count from 1.
        Landscape_Run run;
        Module_Run::Open_View();
        ASSERT_TRUE(run.Run(c.module, QStringLiteral("view")));
        // An ASSERT, because the loop below indexes `shown` by the expected number of pages.
        ASSERT_EQ(int(run.shown.size()), c.pages);
        EXPECT_EQ(run.pageNo, c.pages + 1) << "the breakdown hands on the page after its last";
        const int lines = c.module.Config().shape.lines;
        for (int p = 0; p < c.pages; ++p) {
            const int first = p * lines + 1;
            // The clamp covers a page of closing rows alone: 27 items on B5 give 27 - 30 = -3 for
            // the third page, which becomes 0 items.
            const int items = std::clamp(c.items - p * lines, 0, lines);
            const bool last = p + 1 == c.pages;
            // Pages before the last get an empty list, so closing rows printed too early are
            // reported as unexpected text.
            Expect_Breakdown_Page(run.shown[size_t(p)], p + 1, first, items, last ? c.closing : std::vector<Closing_Text>{});
        }
        // Takes this case's preview away before the next one opens its own.
        Print_Run::Delete_Preview();
    }
}

TEST_F(Landscape, LineRulesOfTheFourModules)
{
    // A heading item (子 1) with the detail screen's subtotal text, a plain
    // item with every figure 0, an item of -1,234; zero quantities left out.
    std::vector<Line> lines{{1, QStringLiteral("見出し"), 0, 0, 5000, 1, QStringLiteral("****  小計  ****")},
                            {2, QStringLiteral("下位"), 1, 5000, 5000, 0},
                            {1, QStringLiteral("ゼロ"), 0, 0, 0, 0},
                            {1, QStringLiteral("値引"), 1, -1234, -1234, 0}};
    const Estimate e = Build(lines);
    struct Case {
        Report_Module& module;
        const char* headingSpec;
        int zeroLine, negativeLine;
    };
    const Case cases[] = {{PUA4Yoko1::Module(), "", 2, 3},
                          {PUB5Yoko1::Module(), "", 2, 3},
                          {PMA4Yoko1::Module(), "****  小計  ****", 4, 6},
                          {PMB5Yoko1::Module(), "****  小計  ****", 4, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module.Config().name.toStdString());
        // The last argument turns on the blank for zero quantities that the S_ checks below depend
        // on.
        Take(e, QStringLiteral("黒"), {}, 1);
        Landscape_Run run;
        Module_Run::Open_View();
        ASSERT_TRUE(run.Run(c.module, QStringLiteral("view")));
        ASSERT_GE(run.shown.size(), 1u);
        const Shown_Page& p = run.shown[0];
        // Builds the object name from family and line, so a line that differs between the modules
        // can come from the case table.
        auto at = [&](const char* family, int line) { return p.Text(QString::fromLatin1(family) + QString::number(line)); };
        EXPECT_EQ(at("M_", 1), QStringLiteral("見出し"));
        EXPECT_EQ(at("K_", 1), QString::fromUtf8(c.headingSpec));
        EXPECT_EQ(at("S_", 1), QString());
        // A heading shows neither quantity nor unit price, just its amount. The plain item with
        // the same zeros differs: its unit price prints as "0" while quantity and amount stay
        // empty.
        EXPECT_EQ(at("Ta_", 1), QString());
        EXPECT_EQ(at("Ki_", 1), QStringLiteral("5,000"));
        EXPECT_EQ(at("M_", c.zeroLine), QStringLiteral("ゼロ"));
        EXPECT_EQ(at("S_", c.zeroLine), QString());
        EXPECT_EQ(at("Ta_", c.zeroLine), QStringLiteral("0"));
        EXPECT_EQ(at("Ki_", c.zeroLine), QString());
        EXPECT_EQ(at("M_", c.negativeLine), QStringLiteral("値引"));
        // A negative item keeps its minus sign; the parentheses belong to the discount row of the
        // closing block alone.
        EXPECT_EQ(at("Ki_", c.negativeLine), QStringLiteral("-1,234"));
        EXPECT_EQ(at("Ta_", c.negativeLine), QStringLiteral("-1,234"));
        Print_Run::Delete_Preview();
    }
}

TEST_F(Landscape, AWholeB5EstimatePreviewsTheBreakdownThenTheDetailNumberedOn)
{
    // Forty items fill breakdown pages of 15, 15 and 10, and the last still has room for the
    // closing rows. The detail holds 8 items a page and so needs 5 pages, numbered 4 to 8.
    const Estimate e = Build(Lines_Of(40, 1, QStringLiteral("項目"), 1000), 10000);   // a discount of 30,000
    Take(e, QStringLiteral("黒"));
    Landscape_Run run;
    Module_Run::Open_View();
    ASSERT_TRUE(run.Run(PUB5Yoko1::Module(), QStringLiteral("view")));
    EXPECT_EQ(run.pageNo, 4) << "three breakdown pages hand on page 4";
    // Uses the same run on purpose: the detail starts at the 4 that the breakdown left in pageNo,
    // and both add to one preview.
    ASSERT_TRUE(run.Run(PMB5Yoko1::Module(), QStringLiteral("view")));
    EXPECT_EQ(run.pageNo, 4) << "the detail hands nothing back";

    EXPECT_EQ(run.Labels(), (QStringList{"内訳 P 1", "内訳 P 2", "内訳 P 3", "明細 P 4", "明細 P 5", "明細 P 6",
                                         "明細 P 7", "明細 P 8"}));
    // Both modules use the same template file, yet each loads it for itself, hence two equal
    // entries.
    EXPECT_EQ(run.control.loads, (QStringList{"B5BYoko1.v30", "B5BYoko1.v30"}));
    ASSERT_TRUE(Print_Run::WR_Preview);
    EXPECT_EQ(Print_Run::WR_Preview->Invoke(9, 1).integer, 8) << "the preview holds every page";

    ASSERT_EQ(run.shown.size(), 8u);
    const Shown_Page& closing = run.shown[2];
    EXPECT_EQ(closing.Text("N_10"), QStringLiteral("40"));
    EXPECT_EQ(closing.Text("N_11"), QString());
    EXPECT_EQ(closing.Text("Ki_13"), QStringLiteral("40,000"));
    EXPECT_EQ(closing.Text("Ki_14"), QStringLiteral("30,000"));
    EXPECT_EQ(closing.Text("Ki_15"), QStringLiteral("10,000"));
    EXPECT_EQ(closing.Text("M_15"), kTotal);
    // Items alone: a blank line between each two, eight to a page.
    for (size_t p = 3; p < 8; ++p) {
        const Shown_Page& page = run.shown[p];
        EXPECT_EQ(page.Text("H_2"), QStringLiteral("明　細　書"));
        EXPECT_EQ(page.Text("H_3"), QString::number(p + 1));
        for (int line = 1; line <= 15; ++line) {
            const int item = int(p - 3) * 8 + (line + 1) / 2;
            const bool holds = line % 2 == 1;
            EXPECT_EQ(page.Text("N_" + QString::number(line)), holds ? QString::number(item) : QString())
                << "page " << p + 1 << " line " << line;
            EXPECT_EQ(page.Text("M_" + QString::number(line)), holds ? QStringLiteral("項目") + QString::number(item) : QString())
                << "page " << p + 1 << " line " << line;
        }
    }
}

TEST_F(Landscape, ALongDetailLoadsTwiceAndEachLoadIsMovedOnceByTheOffsets)
{
    // Reads the template's own frame position straight from the control, before the run exists, so
    // this load does not appear in the recorded ones. If the shipped template moves, the test
    // stops here and not at the sums further down.
    auto stored = Print_Run::VE3ZOZO1().LoadReport(Templates_Folder() + QStringLiteral("/A4BYoko1.v30"));
    const auto form = stored->Layer(1)->WRObject(Value::str(QStringLiteral("L1F01")));
    ASSERT_NEAR(form->Top(), 8.00, 0.001);
    ASSERT_NEAR(form->Left(), 8.00, 0.001);
    // A loaded report stays in the control's collection until it is deleted, so the probe is
    // removed before the run.
    stored->Delete();

    // 910 = 101 * 9 + 1: one load covers 101 pages, so the single item left over forces page 102
    // and with it the second load.
    const Estimate e = Build(Lines_Of(910, 1, QStringLiteral("項目")));   // 9 items a page
    // The offsets are texts, the vertical one first: 8.00 - 1.5 = 6.50 for the top and 8.00 + 3 =
    // 11.00 for the left edge.
    Take(e, QStringLiteral("黒"), [](Print_Run::Print_Data& d) { d.POption_Data = {QStringLiteral("-1.5"), QStringLiteral("3")}; });
    Landscape_Run run;
    struct Place {
        double top1, left1, top2, left2;
    };
    std::vector<Place> places;
    // Looks at both layers, since the printed form and the data sit in separate frames that have
    // to move by the same amount to stay aligned.
    run.onPage = [&](CWRReport& r) {
        const auto l1 = r.Layer(1)->WRObject(Value::str(QStringLiteral("L1F01")));
        const auto l2 = r.Layer(2)->WRObject(Value::str(QStringLiteral("L2F01")));
        places.push_back({l1->Top(), l1->Left(), l2->Top(), l2->Left()});
    };
    Module_Run::Open_View();
    ASSERT_TRUE(run.Run(PMA4Yoko1::Module(), QStringLiteral("view")));
    EXPECT_EQ(run.control.loads, (QStringList{"A4BYoko1.v30", "A4BYoko1.v30"}));
    ASSERT_EQ(run.shown.size(), 102u);
    EXPECT_EQ(run.shown.back().label, QStringLiteral("明細 P 102"));
    EXPECT_EQ(run.shown[100].Text("N_1"), QStringLiteral("901"));
    EXPECT_EQ(run.shown[100].Text("N_17"), QStringLiteral("909"));
    EXPECT_EQ(run.shown[101].Text("N_1"), QStringLiteral("910"));
    EXPECT_EQ(run.shown[101].Text("M_3"), QString());
    ASSERT_EQ(places.size(), 102u);
    // A shift applied once per page, or added to the previous one, would show as 5.00 and 14.00 or
    // further off.
    for (size_t page : {size_t(0), size_t(100), size_t(101)}) {   // the last of the first load, the second load
        EXPECT_NEAR(places[page].top1, 6.50, 0.001) << "page " << page + 1;
        EXPECT_NEAR(places[page].left1, 11.00, 0.001) << "page " << page + 1;
        EXPECT_NEAR(places[page].top2, 6.50, 0.001) << "page " << page + 1;
        EXPECT_NEAR(places[page].left2, 11.00, 0.001) << "page " << page + 1;
    }
}

TEST_F(Landscape, TheEraYearAndTheFrameColourChooseTheLoadedTemplate)
{
    struct Case {
        Report_Module& breakdown;
        Report_Module& detail;
        const char* year;
        const char* colour;
        const char* file;
    };
    // Years 21 to 31 take the file with the leading Q, and full-width digits count as digits. The
    // colour 青 takes the C file and another text such as "x" the B file. Years 20 and 32 stand
    // just outside the range, 21 and 31 on its ends.
    const Case cases[] = {
        {PUA4Yoko1::Module(), PMA4Yoko1::Module(), "25", "青", "QA4CYoko1.v30"},
        {PUA4Yoko1::Module(), PMA4Yoko1::Module(), "２５", "黒", "QA4BYoko1.v30"},
        {PUA4Yoko1::Module(), PMA4Yoko1::Module(), "20", "黒", "A4BYoko1.v30"},
        {PUA4Yoko1::Module(), PMA4Yoko1::Module(), "32", "青", "A4CYoko1.v30"},
        {PUB5Yoko1::Module(), PMB5Yoko1::Module(), "31", "x", "QB5BYoko1.v30"},
        {PUB5Yoko1::Module(), PMB5Yoko1::Module(), "32", "青", "B5CYoko1.v30"},
        {PUB5Yoko1::Module(), PMB5Yoko1::Module(), "21", "青", "QB5CYoko1.v30"},
        {PUB5Yoko1::Module(), PMB5Yoko1::Module(), "", "黒", "B5BYoko1.v30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + " " + c.colour);
        Estimate e = Build(Lines_Of(3, 1, QStringLiteral("項目")));
        // The year goes into the header before Take hands the estimate over, because the template
        // is chosen from the data taken.
        e.header.eraYear = QString::fromUtf8(c.year);
        Take(e, QString::fromUtf8(c.colour));
        Landscape_Run run;
        Module_Run::Open_View();
        ASSERT_TRUE(run.Run(c.breakdown, QStringLiteral("view")));
        ASSERT_TRUE(run.Run(c.detail, QStringLiteral("view")));
        // Breakdown and detail must agree on the file, so the list is the same name twice, one
        // load for each module.
        EXPECT_EQ(run.control.loads, QStringList(2, QString::fromUtf8(c.file)));
        Print_Run::Delete_Preview();
    }
}

TEST_F(Landscape, ThePrintFontGoesToEveryDataObjectButTheTitle)
{
    struct Font_Of {
        QString face;
        double size;
        bool bold, italic;
    };
    auto font = [](CWRObject& o) { return Font_Of{o.FontName(), o.FontSize(), o.FontBold(), o.FontItalic()}; };
    struct Case {
        const char* what;
        Report_Module& module;
        QString flag, name;
        double size;
        QString style;
        QString face;
        bool bold, italic;
        int objects;
    };
    // The object counts are the page's fields without the title: 142 - 1 on A4 and 126 - 1 on B5.
    // A size of 0 keeps the template's size for each object. A font name of the user's own wins
    // over the face of the flag and is used without its surrounding spaces.
    const Case cases[] = {
        {"Mincho, bold and italic", PMA4Yoko1::Module(), "M11", "", 0, "0", "ＭＳ Ｐ明朝", true, true, 141},
        {"Mincho, bold and italic on B5", PMB5Yoko1::Module(), "M11", "", 0, "0", "ＭＳ Ｐ明朝", true, true, 125},
        {"Gothic alone", PUA4Yoko1::Module(), "G00", "", 0, "0", "ＭＳ Ｐゴシック", false, false, 141},
        {"a font of the user's own", PMA4Yoko1::Module(), "G00", " IPAGothic ", 12, "0", "IPAGothic", false, false, 141},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The plain file of the configuration is the one the run loads for a black frame and this
        // estimate's year; the stored fonts are a valid baseline only while the two agree.
        const QString file = c.module.Config().templateFile;
        const QStringList objects = c.module.Font_Objects();
        ASSERT_EQ(objects.size(), c.objects);
        ASSERT_FALSE(objects.contains(QStringLiteral("H_2")));
        std::map<QString, Font_Of> stored;
        {
            auto r = Print_Run::VE3ZOZO1().LoadReport(Templates_Folder() + u'/' + file);
            for (const QString& name : objects + QStringList{QStringLiteral("H_2")})
                stored[name] = font(*Data_Object(*r, name));
            r->Delete();
        }
        // Preconditions of the checks below: the title must be bold in the template, and Ki_3 must
        // not be, or the bold set on it after loading would prove nothing.
        ASSERT_TRUE(stored.at("H_2").bold);
        ASSERT_FALSE(stored.at("Ki_3").bold);

        Estimate e = Build(Lines_Of(3, 1, QStringLiteral("項目")));
        Take(e, QStringLiteral("黒"), [&](Print_Run::Print_Data& d) {
            d.Font_flg = c.flag;
            d.Font_Name = c.name;
            d.Font_Size = c.size;
            d.Font_Style = c.style;
        });
        Landscape_Run run;
        // An object the template does not make bold, made bold before the layout runs.
        Altering_Control bolding(run.control, [](CWRReport& r, int) { Data_Object(r, QStringLiteral("Ki_3"))->setFontBold(true); });
        Set_Report_Control(&bolding);
        std::map<QString, Font_Of> printed;
        run.onPage = [&](CWRReport& r) {
            // Takes the fonts from the first page alone; the layout sets them once for a load,
            // before the pages are filled.
            if (printed.empty())
                for (const QString& name : objects + QStringList{QStringLiteral("H_2")})
                    printed[name] = font(*Data_Object(r, name));
        };
        Module_Run::Open_View();
        ASSERT_TRUE(run.Run(c.module, QStringLiteral("view")));
        for (const QString& name : objects) {
            const Font_Of& f = printed.at(name);
            EXPECT_EQ(f.face, c.face) << name.toStdString();
            EXPECT_FLOAT_EQ(float(f.size), float(c.size > 0 ? c.size : stored.at(name).size)) << name.toStdString();
            // In the cases without bold, Ki_3 has to stay bold: the layout adds bold where it is
            // asked for but does not remove it.
            EXPECT_EQ(f.bold, c.bold || name == QLatin1String("Ki_3")) << name.toStdString() << ": bold is only switched on";
            EXPECT_EQ(f.italic, c.italic) << name.toStdString();
        }
        const Font_Of& title = printed.at("H_2");
        // The template's title is in Mincho, so the Gothic and user font cases would show a
        // changed face, and the Mincho cases a changed italic.
        EXPECT_EQ(title.face, stored.at("H_2").face) << "the title keeps the template's font";
        EXPECT_EQ(title.face, QStringLiteral("ＭＳ Ｐ明朝"));
        EXPECT_FLOAT_EQ(float(title.size), 16.0f);
        EXPECT_TRUE(title.bold);
        EXPECT_FALSE(title.italic);
        Print_Run::Delete_Preview();
    }
}

TEST_F(Landscape, AFailureInViewTakesThePreviewDownBeforeAnyPageIsFilled)
{
    struct Case {
        Report_Module& module;
        const char* missing;
    };
    // The missing object is the last field of the last line, so a check that stopped early would
    // not find it; the failure still has to come before the first page.
    const Case cases[] = {{PMA4Yoko1::Module(), "Te_17"}, {PUB5Yoko1::Module(), "Te_15"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // The prompter belongs to the fixture and serves both cases, so the count of one message
        // needs an empty list each time.
        prompter.asked.clear();
        const Estimate e = Build(Lines_Of(20, 1, QStringLiteral("項目")));
        Take(e, QStringLiteral("黒"));
        Landscape_Run run;
        const QString missing = QString::fromLatin1(c.missing);
        Altering_Control without(run.control, [&](CWRReport& r, int) { Data_Object(r, missing)->Delete(); });
        Set_Report_Control(&without);
        Print_Run::VE3ZOZO1().events.PreviewWndClose = [](const std::shared_ptr<kt::control::CWRPreview>&) {
            Print_Run::WR_Preview = nullptr;   // as the main window's handler does
        };
        // The module object outlives a run, and its buffer may hold texts of an earlier test.
        // Emptied here, a title found in it afterwards could only come from this run.
        c.module.Page_Buf.Clear();
        Module_Run::Open_View();
        EXPECT_FALSE(run.Run(c.module, QStringLiteral("view")));
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_EQ(prompter.asked[0].text, QStringLiteral("エラーコード：10308   RC( -10308 ) : オブジェクトが見つからない。"));
        EXPECT_EQ(prompter.asked[0].title, Print_Run::Failure_Title());
        EXPECT_TRUE(run.sent.empty()) << "no page is sent";
        EXPECT_EQ(c.module.Page_Buf.Text(QStringLiteral("H_2")), QString()) << "the layout fails before any gather or fill";
        EXPECT_EQ(run.control.loads.size(), 1);
        EXPECT_FALSE(Print_Run::WR_Preview);
        EXPECT_FALSE(Declare1::Preview_Open_flg);
        EXPECT_EQ(Print_Run::VE3ZOZO1().WRPreviews()->Count(), 0) << "no preview object is left";
        EXPECT_EQ(Print_Run::VE3ZOZO1().WRReports()->Count(), 0) << "the loaded report is deleted";
        EXPECT_EQ(run.pageNo, 1) << "a failed breakdown leaves the page counter";
        Print_Run::VE3ZOZO1().events.PreviewWndClose = nullptr;
    }
}

TEST_F(Landscape, ThePageBuffersHoldTheTemplatesLineFieldsInFillOrder)
{
    struct Case {
        Report_Module& module;
        int size;
        std::vector<std::pair<int, const char*>> at;
    };
    // The index follows from the order of the families N_, M_, K_, T_, S_, Ta_, Ki_, Te_ after six
    // header fields. On A4 a family takes 17 places, so K_1 is 6 + 2 * 17 = 40 and the size is 6 +
    // 8 * 17 = 142; on B5 it is 6 + 2 * 15 = 36 and 6 + 8 * 15 = 126.
    const Case cases[] = {
        {PMA4Yoko1::Module(), 142, {{0, "H_1"}, {5, "H_6"}, {6, "N_1"}, {23, "M_1"}, {40, "K_1"}, {57, "T_1"}, {74, "S_1"},
                                    {91, "Ta_1"}, {108, "Ki_1"}, {125, "Te_1"}, {141, "Te_17"}}},
        {PUA4Yoko1::Module(), 142, {{40, "K_1"}, {141, "Te_17"}}},
        {PMB5Yoko1::Module(), 126, {{6, "N_1"}, {21, "M_1"}, {36, "K_1"}, {51, "T_1"}, {66, "S_1"}, {81, "Ta_1"},
                                    {96, "Ki_1"}, {111, "Te_1"}, {125, "Te_15"}}},
        {PUB5Yoko1::Module(), 126, {{36, "K_1"}, {125, "Te_15"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module.Config().name.toStdString());
        const Page_Buffer buffer(c.module.Config().shape);
        ASSERT_EQ(buffer.Size(), c.size);
        for (const auto& [index, name] : c.at)
            EXPECT_EQ(buffer.Name(index), QString::fromLatin1(name)) << index;
        // The fill looks each name up in the loaded frame, where a missing one ends the run with
        // error 10308, so the buffer may not name an object the template lacks.
        QStringList children = Frame_Children(c.module.Config().templateFile);
        for (int i = 0; i < buffer.Size(); ++i)
            EXPECT_TRUE(children.contains(buffer.Name(i))) << buffer.Name(i).toStdString();
    }
}

// A figure wider than its cell at the template's size prints smaller on its
// own page only: the next page's figure in the same cell has the
// template's size again, and a text that fits keeps its size.
TEST_F(Landscape, AFigureShrinksToItsCellOnItsPageAndTheNextPageHasTheTemplatesSizeAgain)
{
    // The wide quantity belongs to item 1 and so to S_1 of page 1. With 8 items a page, S_1 of
    // page 2 shows the ninth item, whose quantity is the short "1".
    std::vector<Line> lines{{1, QStringLiteral("項目1"), 1234.5678, 1, 1234.5678}};
    for (const Line& l : Lines_Of(20, 1, QStringLiteral("項目")))
        lines.push_back(l);
    const Estimate e = Build(lines);
    Take(e, QStringLiteral("黒"));
    float own = 0;
    {
        auto r = Print_Run::VE3ZOZO1().LoadReport(Templates_Folder() + QStringLiteral("/B5BYoko1.v30"));
        own = float(Data_Object(*r, QStringLiteral("S_1"))->FontSize());
        r->Delete();
    }
    // Makes sure there is room to shrink: with a template size near 5, the lower bound checked
    // below would say little.
    ASSERT_GT(own, 7.0f);
    struct Shown {
        QString text;
        float size, nameSize;
    };
    std::vector<Shown> firstLines;
    Landscape_Run run;
    run.onPage = [&](CWRReport& r) {
        const auto s = Data_Object(r, QStringLiteral("S_1"));
        // Reads the cell as each page is sent; after the run the same object would show just the
        // last page's text and size.
        firstLines.push_back({s->Text(), float(s->FontSize()), float(Data_Object(r, QStringLiteral("M_1"))->FontSize())});
    };
    Module_Run::Open_View();
    ASSERT_TRUE(run.Run(PMB5Yoko1::Module(), QStringLiteral("view")));
    ASSERT_GE(firstLines.size(), 2u);
    EXPECT_EQ(firstLines[0].text, QStringLiteral("1,234.5678"));
    EXPECT_LT(firstLines[0].size, own) << "smaller than the template's size, so that it fits";
    EXPECT_GE(firstLines[0].size, 5.0f);
    EXPECT_EQ(firstLines[1].text, QStringLiteral("1"));
    EXPECT_FLOAT_EQ(firstLines[1].size, own) << "the next page's figure at the template's size";
    EXPECT_FLOAT_EQ(firstLines[0].nameSize, firstLines[1].nameSize) << "a name that fits keeps its size";
    Print_Run::Delete_Preview();
}

// The fill leaves a text the object already holds at its own size as it
// is; whenever the object holds something else (a text shrunk to fit,
// another text, one written past the fill, a new load) it writes again.
TEST_F(Landscape, TheFitWritesATextAgainWheneverTheObjectDoesNotHoldItAtItsOwnSize)
{
    auto r = Print_Run::VE3ZOZO1().LoadReport(Templates_Folder() + QStringLiteral("/B5BYoko1.v30"));
    const QString name = QStringLiteral("S_1");
    const auto cell = Data_Object(*r, name);
    const float own = float(cell->FontSize());
    Text_Fit fit(Mm_Per_Unit(*r));
    struct Step {
        const char* what;
        QString text;
        bool ownSize;
    };
    // The order matters: cell and fit are shared, so each step starts from what the one before
    // left. The short figure after the wide one must bring the size back, and the repeated ones
    // must leave text and size as they are.
    const Step steps[] = {
        {"a figure that fits", QStringLiteral("1"), true},
        {"the same figure on the next page", QStringLiteral("1"), true},
        {"a figure too wide for the cell", QStringLiteral("1,234.5678"), false},
        {"the short figure after it", QStringLiteral("1"), true},
        // Narrow letters the estimate takes for wide ones: laid out by the
        // kit, they fit at the cell's own size.
        {"a text only the layout finds fits", QStringLiteral("iiiiiiiiii"), true},
        {"the short figure after that", QStringLiteral("1"), true},
        {"an empty cell", QString(), true},
        {"empty again", QString(), true},
        {"the figure after the empty cell", QStringLiteral("1"), true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        fit.Write(*cell, name, s.text);
        EXPECT_EQ(cell->Text(), s.text);
        if (s.ownSize)
            EXPECT_FLOAT_EQ(float(cell->FontSize()), own);
        else
            EXPECT_LT(float(cell->FontSize()), own);
    }
    // A new load: what the object held before counts for nothing.
    cell->setText(QStringLiteral("9"));
    fit.Forget(Mm_Per_Unit(*r));
    fit.Write(*cell, name, QStringLiteral("1"));
    EXPECT_EQ(cell->Text(), QStringLiteral("1"));
    r->Delete();
}
