// The detail and breakdown modules on the report control with the shipped
// templates: what the printed PDF shows where, the loads of long runs, the
// preview labels of a whole estimate, the layout's offsets and fonts, and
// the failure path (message, nothing spooled).
#include "PMA4Tate1.h"
#include "PUA4Tate1.h"
#include "ReportRunSupport.h"

#include <QCoreApplication>

using namespace Reports;
using namespace rt_fixture;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

struct ReportModules : Module_Test {
    // An absolute path under the working directory, so that the printer and the checks that read
    // the file or test for its absence mean the same place.
    QString Pdf(const char* name) { return QDir::current().absoluteFilePath(QString::fromLatin1(name)); }
};

// An estimate of n level-2 lines under one item: the detail prints 26 rows a page.
std::vector<Line> Detail_Lines(int rows)
{
    // One heading and rows - 1 sub-lines make exactly `rows` printed rows, as blank lines come
    // between items and there is just one. Detail_Lines(26 * 101) therefore fills 101 pages to the
    // last line. `rows` must be at least 1.
    std::vector<Line> lines{{1, QStringLiteral("工事"), 1, 0, 1000.0 * (rows - 1)}};
    for (const Line& l : Lines_Of(rows - 1, 2, QStringLiteral("明細")))
        lines.push_back(l);
    return lines;
}

// Both ends are included: ("Te_", 1, 26) gives the 26 names Te_1 to Te_26, and a `from` above `to`
// gives an empty list.
QStringList Line_Names(const QString& family, int from, int to)
{
    QStringList out;
    for (int k = from; k <= to; ++k)
        out << family + QString::number(k);
    return out;
}

} // namespace

TEST_F(ReportModules, APrintedDetailPageShowsItsFieldsInTheirBoxesOnA4Portrait)
{
    std::vector<Line> lines{{1, QStringLiteral("基礎工事"), 1, 0, 1250000, -1, QStringLiteral("布基礎"), QStringLiteral("式"), QStringLiteral("別途")},
                            {2, QStringLiteral("型枠"), 12.5, 4800, 60000, 0, QStringLiteral("合板"), QStringLiteral("ｍ2")},
                            {2, QStringLiteral("生コン"), 0, 0, 0, 0},
                            {1, QStringLiteral("諸経費"), 1, 1190000, 1190000, 0}};
    const Estimate e = Build(lines);
    Take_Data(e);
    Module_Run run;
    const QString pdf = Pdf("detail.pdf");
    Module_Run::Open_Print(pdf);
    ASSERT_TRUE(run.Entry(PMA4Tate1::Module(), QStringLiteral("print")));
    // Closing ends the print job. The PDF is read only after this, because until then the document
    // is not finished.
    Print_Run::Close();
    EXPECT_EQ(prompter.asked.size(), 0u);
    EXPECT_EQ(run.control.loads, QStringList{QStringLiteral("A4TateM1.v30")});

    const auto pages = Pdf_Words(pdf);
    ASSERT_EQ(pages.size(), 1u);
    // The page is measured in millimetres, 210 by 297 being A4 upright; the tolerance takes up
    // rounding in the PDF.
    EXPECT_NEAR(pages[0].width, 210, 0.5);
    EXPECT_NEAR(pages[0].height, 297, 0.5);
    // The boxes come from the template itself, so the test compares where a text was printed with
    // where its object stands, and needs no fixed coordinates.
    const auto boxes = Object_Boxes(QStringLiteral("A4TateM1.v30"),
                                    {"H_1", "H_2", "H_3", "H_4", "N_1", "M_1", "K_1", "Ki_1", "Te_1", "M_2", "S_2",
                                     "Ta_2", "Ki_2", "T_2", "S_3", "M_4", "M_5", "N_5", "Ki_5"});
    const Pdf_Page& p = pages[0];
    struct Shown {
        const char* object;
        const char* text;
    };
    // S_3 is "0" here because Take_Data is called without the option that leaves zero quantities
    // out. Texts are compared with their spaces squeezed out, since a PDF may split or pad a text.
    const Shown shown[] = {{"H_1", "1024"},  {"H_3", "1"},      {"H_4", "07"},       {"N_1", "1"},
                           {"M_1", "基礎工事"}, {"K_1", "布基礎"},   {"Ki_1", "1,250,000"}, {"Te_1", "別途"},
                           {"M_2", "型枠"},    {"T_2", "ｍ2"},     {"S_2", "12.5"},      {"Ta_2", "4,800"},
                           {"Ki_2", "60,000"}, {"S_3", "0"},      {"M_4", ""},          {"M_5", "諸経費"},
                           {"N_5", "2"},      {"Ki_5", "1,190,000"}};
    for (const Shown& s : shown)
        EXPECT_EQ(Squeezed(Text_In(p, boxes.at(s.object))), QString::fromUtf8(s.text)) << s.object;
    // The title's box spans the top of the page, the estimate number's caption included.
    EXPECT_TRUE(Squeezed(Text_In(p, boxes.at("H_2"))).contains(QStringLiteral("明細書")));
}

TEST_F(ReportModules, LongRunsLoadTheTemplateOncePer101PagesAndNumberOn)
{
    struct Case {
        const char* what;
        Report_Module& module;
        std::vector<Line> lines;
        int pages;
        int loads;
    };
    std::vector<Line> itemsFor101Full = Lines_Of(26 * 101, 1, QStringLiteral("項目"));
    // Rows are 26 to a page, so one row more than 26 * 101 = 2626 starts page 102 and needs a
    // second load. The breakdown's 2626 items also fill 101 pages, but its closing rows go on page
    // 102 without a new load, hence 102 pages and 1 load.
    const Case cases[] = {
        {"detail of 101 pages", PMA4Tate1::Module(), Detail_Lines(26 * 101), 101, 1},
        {"detail of 102 pages", PMA4Tate1::Module(), Detail_Lines(26 * 101 + 1), 102, 2},
        {"breakdown whose 102nd page holds only the closing rows", PUA4Tate1::Module(), itemsFor101Full, 102, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Estimate e = Build(c.lines);
        Take_Data(e);
        Module_Run run;
        const QString pdf = Pdf("long.pdf");
        Module_Run::Open_Print(pdf);
        ASSERT_TRUE(run.Entry(c.module, QStringLiteral("print")));
        Print_Run::Close();
        EXPECT_EQ(run.control.loads.size(), c.loads);
        EXPECT_EQ(run.control.loads.first(), c.module.Config().templateFile);
        std::vector<int> progress;
        // Two loads must report 20, 30, 90, 20, 30, 90. The whole sequence is compared, so a
        // missing, extra or reordered step fails.
        for (int i = 0; i < c.loads; ++i)
            progress.insert(progress.end(), {20, 30, 90});
        EXPECT_EQ(run.progress, progress) << "20, 30 and 90 once per load";

        const auto pages = Pdf_Words(pdf);
        ASSERT_EQ(int(pages.size()), c.pages);
        // The page number's box is looked up once for all pages; the loop asserts so that one
        // shift in the numbering stops the case and does not repeat for a hundred pages.
        const Box h3 = Object_Boxes(c.module.Config().templateFile, {"H_3"}).at("H_3");
        for (int i = 0; i < c.pages; ++i)
            ASSERT_EQ(Text_In(pages[size_t(i)], h3), QString::number(i + 1)) << "page " << i + 1;
        // Comparing addresses works because Module() hands out a reference to the same object each
        // time.
        if (&c.module == &PUA4Tate1::Module()) {
            EXPECT_EQ(run.pageNo, c.pages + 1) << "the breakdown hands on the next page number";
            const Box m1 = Object_Boxes(c.module.Config().templateFile, {"M_1"}).at("M_1");
            EXPECT_EQ(Text_In(pages.back(), m1), QString()) << "the last page holds only the closing rows";
        } else {
            EXPECT_EQ(run.pageNo, 1) << "the detail does not write the counter back";
        }
    }
}

TEST_F(ReportModules, AWholeEstimatePreviewsTheBreakdownThenTheDetailNumberedOn)
{
    std::vector<Line> lines;
    // Each item takes 21 rows, and with the 2 blank lines between items the detail has 3 * 21 + 2
    // = 65 rows, which is 3 pages of 26. The items sum to 300,000, so an estimate of 280,000
    // leaves the discount of 20,000.
    for (int i = 1; i <= 3; ++i) {
        lines.push_back({1, QStringLiteral("項目") + QString::number(i), 1, 0, 100000});
        for (const Line& l : Lines_Of(20, 2, QStringLiteral("明細"), 5000))
            lines.push_back(l);
    }
    const Estimate e = Build(lines, 280000);   // a discount of 20,000
    Take_Data(e);
    Module_Run run;
    Module_Run::Open_View();
    ASSERT_TRUE(run.Entry(PUA4Tate1::Module(), QStringLiteral("view")));
    EXPECT_EQ(run.pageNo, 2);
    ASSERT_TRUE(run.Entry(PMA4Tate1::Module(), QStringLiteral("view")));
    QStringList labels;
    for (const Sent_Page& s : run.sent)
        labels << s.label;
    // The labels are compared literally: the breakdown has no space between P and the number,
    // while the detail has one.
    EXPECT_EQ(labels, (QStringList{"内訳 P1", "明細 P 2", "明細 P 3", "明細 P 4"}));
    ASSERT_TRUE(Print_Run::WR_Preview);
    EXPECT_EQ(Print_Run::WR_Preview->Invoke(9, 1).integer, 4) << "the preview holds every page";
    EXPECT_TRUE(run.progress.empty()) << "a preview touches no progress window";

    // The same estimate printed: the breakdown's closing rows on lines 24 to 26.
    Print_Run::Delete_Preview();
    // A second run object starts its page counter afresh, so the printed pages are numbered 1 to 4
    // again. With the first one the breakdown would go on from the number left by the preview.
    Module_Run printed;
    const QString pdf = Pdf("whole.pdf");
    // Both modules print between one open and one close, which makes them a single job and a
    // single PDF of four pages.
    Module_Run::Open_Print(pdf);
    ASSERT_TRUE(printed.Entry(PUA4Tate1::Module(), QStringLiteral("print")));
    ASSERT_TRUE(printed.Entry(PMA4Tate1::Module(), QStringLiteral("print")));
    Print_Run::Close();
    const auto pages = Pdf_Words(pdf);
    ASSERT_EQ(pages.size(), 4u);
    const auto u = Object_Boxes(QStringLiteral("A4TateU1.v30"), {"M_3", "M_24", "Ki_24", "M_25", "Ki_25", "M_26", "Ki_26", "H_2", "H_3"});
    EXPECT_EQ(Text_In(pages[0], u.at("M_3")), QStringLiteral("項目3"));
    EXPECT_EQ(Squeezed(Text_In(pages[0], u.at("M_24"))), QStringLiteral("*計*"));
    EXPECT_EQ(Text_In(pages[0], u.at("Ki_24")), QStringLiteral("300,000"));
    EXPECT_EQ(Squeezed(Text_In(pages[0], u.at("M_25"))), QStringLiteral("*値引き*"));
    EXPECT_EQ(Text_In(pages[0], u.at("Ki_25")), QStringLiteral("20,000"));
    EXPECT_EQ(Squeezed(Text_In(pages[0], u.at("M_26"))), QStringLiteral("****合計****"));
    EXPECT_EQ(Text_In(pages[0], u.at("Ki_26")), QStringLiteral("280,000"));
    EXPECT_TRUE(Squeezed(Text_In(pages[0], u.at("H_2"))).contains(QStringLiteral("内訳書")));
    // From the second page on the PDF comes from the detail template, so the box of the page
    // number has to be read from that file.
    const Box h3 = Object_Boxes(QStringLiteral("A4TateM1.v30"), {"H_3"}).at("H_3");
    EXPECT_EQ(Text_In(pages[1], h3), QStringLiteral("2"));
    EXPECT_EQ(Text_In(pages[3], h3), QStringLiteral("4"));
}

TEST_F(ReportModules, TheEraYearChoosesTheTemplateAsTheScreenLabelsIt)
{
    // Years 21 to 31 choose the Q template, and the neighbours 20 and 32 do not. An empty or
    // non-numeric year falls back to the plain file, and full-width digits are read as digits.
    const std::pair<const char*, bool> years[] = {{"20", false}, {"21", true}, {"25", true}, {"31", true},
                                                  {"32", false}, {"", false},  {"ab", false}, {"２５", true}};
    for (const auto& [year, q] : years) {
        EXPECT_EQ(PMA4Tate1::Module().Template_File(QString::fromUtf8(year)), q ? "QA4TateM1.v30" : "A4TateM1.v30") << year;
        EXPECT_EQ(PUA4Tate1::Module().Template_File(QString::fromUtf8(year)), q ? "QA4TateU1.v30" : "A4TateU1.v30") << year;
    }
    Estimate e = Build(Detail_Lines(3));
    // Repeats the full-width case through a whole run, to show that the year of the estimate's
    // header reaches the choice of template.
    e.header.eraYear = QStringLiteral("２５");
    Take_Data(e);
    Module_Run run;
    Module_Run::Open_Print(Pdf("era.pdf"));
    ASSERT_TRUE(run.Entry(PMA4Tate1::Module(), QStringLiteral("print")));
    Print_Run::Close();
    EXPECT_EQ(run.control.loads, QStringList{QStringLiteral("QA4TateM1.v30")});
}

TEST_F(ReportModules, TheEraYearAndTheFrameColourChooseOneOfFourTemplates)
{
    // Works on a copy of the configuration and builds a module of its own from it, so the shared
    // module keeps its single pair of templates for the checks at the end.
    Module_Config c = PMA4Tate1::Config();
    c.templateFile = QStringLiteral("A4BYoko1.v30");
    c.eraTemplateFile = QStringLiteral("QA4BYoko1.v30");
    c.blueTemplateFile = QStringLiteral("A4CYoko1.v30");
    c.blueEraTemplateFile = QStringLiteral("QA4CYoko1.v30");
    const Report_Module twoColours(c);
    struct Case {
        const char* year;
        const char* colour;
        const char* file;
    };
    // The colour is matched exactly: "青" takes the C files, while "青 " with a trailing space, "x"
    // and an empty text take the B files.
    const Case cases[] = {{"25", "青", "QA4CYoko1.v30"}, {"２５", "黒", "QA4BYoko1.v30"}, {"20", "黒", "A4BYoko1.v30"},
                          {"31", "x", "QA4BYoko1.v30"},  {"32", "青", "A4CYoko1.v30"},   {"20", "", "A4BYoko1.v30"},
                          {"20", "青 ", "A4BYoko1.v30"}};
    for (const Case& k : cases)
        EXPECT_EQ(twoColours.Template_File(QString::fromUtf8(k.year), QString::fromUtf8(k.colour)), k.file)
            << k.year << " " << k.colour;
    // A module of one frame keeps its pair whatever the colour.
    EXPECT_EQ(PMA4Tate1::Module().Template_File(QStringLiteral("20"), QStringLiteral("青")), "A4TateM1.v30");
    EXPECT_EQ(PMA4Tate1::Module().Template_File(QStringLiteral("25"), QStringLiteral("青")), "QA4TateM1.v30");
}

TEST_F(ReportModules, NoDataRowShowsTheMessageAndLoadsNothing)
{
    Estimate e = Build({});
    Take_Data(e);
    Module_Run run;
    // A value unlike the starting 1, so a module that reset or advanced the counter before giving
    // up would be noticed.
    run.pageNo = 7;
    Module_Run::Open_Print(Pdf("nodata.pdf"));
    // Each module shows its own message, which makes the two prompts counted below, and the
    // counter stays at 7 through both calls.
    for (Report_Module* m : {&PMA4Tate1::Module(), &PUA4Tate1::Module()}) {
        EXPECT_FALSE(run.Entry(*m, QStringLiteral("print")));
        EXPECT_EQ(run.pageNo, 7);
    }
    Print_Run::Close();
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("出力データが有りません"));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("注意"));
    EXPECT_TRUE(run.control.loads.isEmpty());
    // The printer was opened and closed, but as no page was sent no file may appear.
    EXPECT_FALSE(QFile::exists(Pdf("nodata.pdf")));
}

TEST_F(ReportModules, AMissingTemplateIsReportedWithTheControlsCodeAndNothingIsSpooled)
{
    // An existing but empty folder, so that the template alone is missing and not the path to it.
    const QString empty = QDir::current().absoluteFilePath(QStringLiteral("no-templates"));
    QDir().mkpath(empty);
    Declare1::Data_Path = empty + u'/';
    const Estimate e = Build(Detail_Lines(40));
    Take_Data(e);
    Module_Run run;
    const QString pdf = Pdf("missing.pdf");
    Module_Run::Open_Print(pdf);
    EXPECT_FALSE(run.Entry(PMA4Tate1::Module(), QStringLiteral("print")));
    // The attempt is recorded although it fails, which shows that the file name was chosen and
    // asked for before the error.
    EXPECT_EQ(run.control.loads, QStringList{QStringLiteral("A4TateM1.v30")});
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text,
              QStringLiteral("エラーコード：114   RC( -114 ) : 指定された名称のオブジェクトが見つからない。又は、ファイルが見つからない。"));
    EXPECT_EQ(prompter.asked[0].title, Print_Run::Failure_Title());
    EXPECT_FALSE(Print_Run::WR_Printer) << "the run is taken down";
    EXPECT_FALSE(Declare1::Printer_Open_flg);
    // The error is cleared and no report is left behind, so a later call does not meet this
    // failure again.
    EXPECT_EQ(Print_Run::VE3ZOZO1().LastError(), 0);
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRReports()->Count(), 0);

    // A module called after it in the same command finds no printer and fails at its first page.
    Declare1::Data_Path = Templates_Folder() + u'/';
    EXPECT_FALSE(run.Entry(PUA4Tate1::Module(), QStringLiteral("print")));
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].text,
              QStringLiteral("エラーコード：91   オブジェクト変数または With ブロック変数が設定されていません。"));
    // Close must also cope with a run that was already abandoned; the file is checked after it
    // because closing is what would write one.
    Print_Run::Close();
    EXPECT_FALSE(QFile::exists(pdf)) << "an abandoned run leaves no file";
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRReports()->Count(), 0);
}

TEST_F(ReportModules, AFailureAfterPagesWereSentAbandonsTheWholeJob)
{
    // The breakdown prints, then the detail fails on its second load: the
    // breakdown's pages go with the job.
    const Estimate e = Build(Detail_Lines(26 * 101 + 1));
    Take_Data(e);
    Module_Run run;
    const QString pdf = Pdf("abandoned.pdf");
    Module_Run::Open_Print(pdf);
    ASSERT_TRUE(run.Entry(PUA4Tate1::Module(), QStringLiteral("print")));
    // Forgets the breakdown's load. The control below counts entries in this list, and the
    // detail's first load would otherwise already be the second.
    run.control.loads.clear();
    // Passes each load to the recording control and takes Te_26 out of the second report alone, so
    // that the first 101 pages print normally. The error calls are forwarded so that code and text
    // still come from the real control.
    struct Failing_Second_Load final : Report_Control {
        Recording_Control& inner;
        explicit Failing_Second_Load(Recording_Control& r) : inner(r) {}
        std::shared_ptr<CWRReport> LoadReport(const QString& path) override
        {
            auto report = inner.LoadReport(path);
            // The inner load has already added its entry, so the size is 2 exactly while the
            // second report is being returned.
            if (inner.loads.size() == 2)
                report->Layer(2)->WRObject(Value::str(QStringLiteral("L2F01")))->WRObject(Value::str(QStringLiteral("Te_26")))->Delete();
            return report;
        }
        int32_t LastError() override { return inner.LastError(); }
        QString LastErrorText() override { return inner.LastErrorText(); }
        void ClearLastError() override { inner.ClearLastError(); }
    } failing(run.control);
    Set_Report_Control(&failing);
    EXPECT_FALSE(run.Entry(PMA4Tate1::Module(), QStringLiteral("print")));
    EXPECT_EQ(run.control.loads.size(), 2) << "no third load after the failure";
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("エラーコード：10308   RC( -10308 ) : オブジェクトが見つからない。"));
    Print_Run::Close();
    // The breakdown's page and the first 101 detail pages belonged to the same job, so none of
    // them may reach a file.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportModules, AFailureInViewClosesAndDeletesThePreview)
{
    const Estimate e = Build(Detail_Lines(60));
    Take_Data(e);
    Module_Run run;
    Module_Run::Open_View();
    const std::shared_ptr<kt::control::CWRPreview> preview = Print_Run::WR_Preview;
    // Stands in for the main window: the control reports the closing of the preview, and whoever
    // holds the global pointer has to let it go. The check that WR_Preview is empty depends on
    // this.
    Print_Run::VE3ZOZO1().events.PreviewWndClose = [](const std::shared_ptr<kt::control::CWRPreview>&) {
        Print_Run::WR_Preview = nullptr;   // as the main window's handler does
    };
    // Removes one object from the middle of the page on each load, so the layout fails on the
    // first report and no page is filled.
    struct Without_K7 final : Report_Control {
        Recording_Control& inner;
        explicit Without_K7(Recording_Control& r) : inner(r) {}
        std::shared_ptr<CWRReport> LoadReport(const QString& path) override
        {
            auto report = inner.LoadReport(path);
            report->Layer(2)->WRObject(Value::str(QStringLiteral("L2F01")))->WRObject(Value::str(QStringLiteral("K_7")))->Delete();
            return report;
        }
        int32_t LastError() override { return inner.LastError(); }
        QString LastErrorText() override { return inner.LastErrorText(); }
        void ClearLastError() override { inner.ClearLastError(); }
    } failing(run.control);
    Set_Report_Control(&failing);
    EXPECT_FALSE(run.Entry(PMA4Tate1::Module(), QStringLiteral("view")));
    // The handler hangs on the shared control, so it is taken off right after the run, ahead of
    // the checks that could end the test early.
    Print_Run::VE3ZOZO1().events.PreviewWndClose = nullptr;
    EXPECT_TRUE(run.sent.empty()) << "the layout fails before the first page";
    EXPECT_FALSE(Print_Run::WR_Preview);
    EXPECT_FALSE(Declare1::Preview_Open_flg);
    EXPECT_EQ(Print_Run::VE3ZOZO1().WRPreviews()->Count(), 0) << "the preview object is deleted";
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("エラーコード：10308   RC( -10308 ) : オブジェクトが見つからない。"));
}

TEST_F(ReportModules, TheLayoutMovesBothFramesOnceAndGivesThePrintFont)
{
    auto load = [] { return Print_Run::VE3ZOZO1().LoadReport(Templates_Folder() + QStringLiteral("/A4TateM1.v30")); };
    auto frame = [](const std::shared_ptr<CWRReport>& r, int layer) {
        return r->Layer(layer)->WRObject(Value::str(layer == 1 ? QStringLiteral("L1F01") : QStringLiteral("L2F01")));
    };
    // Measures the untouched template first; the shifts below are compared with these values and
    // not with fixed numbers.
    auto plain = load();
    const double l1 = frame(plain, 1)->Left(), t1 = frame(plain, 1)->Top(), t2 = frame(plain, 2)->Top();
    const QString storedH2 = frame(plain, 2)->WRObject(Value::str(QStringLiteral("H_2")))->FontName();
    plain->Delete();

    Print_Settings s;
    // The first offset moves down and the second to the right, so these give the top + 3 and the
    // left edge - 2.5.
    s.offsets = {QStringLiteral("3"), QStringLiteral("-2.5")};
    s.fontFlg = QStringLiteral("M11");
    const QStringList fontObjects = PMA4Tate1::Module().Font_Objects();
    // Six header fields and 8 families of 26 lines are 214 objects; without the title H_2 that
    // leaves 213.
    ASSERT_EQ(fontObjects.size(), 213);
    EXPECT_FALSE(fontObjects.contains(QStringLiteral("H_2")));
    for (int i = 0; i < 2; ++i) {   // two loads of one run: the offsets do not add up
        auto r = load();
        Set_Layout(*r, QStringLiteral("L2F01"), fontObjects, s);
        EXPECT_NEAR(frame(r, 1)->Top(), t1 + 3, 0.01);
        EXPECT_NEAR(frame(r, 1)->Left(), l1 - 2.5, 0.01);
        EXPECT_NEAR(frame(r, 2)->Top(), t2 + 3, 0.01);
        auto f = frame(r, 2);
        // A sample from the header, the first line and the last line, so a loop that stops one
        // line short shows up.
        for (const char* name : {"H_1", "N_1", "K_26", "Te_26"}) {
            auto o = f->WRObject(Value::str(QString::fromLatin1(name)));
            EXPECT_EQ(o->FontName(), QStringLiteral("ＭＳ Ｐ明朝")) << name;
            EXPECT_TRUE(o->FontBold()) << name;
            EXPECT_TRUE(o->FontItalic()) << name;
        }
        EXPECT_EQ(f->WRObject(Value::str(QStringLiteral("H_2")))->FontName(), storedH2) << "the title keeps its font";
        r->Delete();
    }

    // A custom font with its size; no offsets: nothing moves.
    s = Print_Settings{};
    // "0" and an empty text both mean no shift. The position is then compared exactly, without the
    // tolerance used above.
    s.offsets = {QStringLiteral("0"), QString()};
    s.fontName = QStringLiteral(" IPAGothic ");
    s.fontSize = 12;
    s.fontStyle = QStringLiteral("0");
    auto r = load();
    Set_Layout(*r, QStringLiteral("L2F01"), fontObjects, s);
    EXPECT_EQ(frame(r, 1)->Top(), t1);
    auto ki = frame(r, 2)->WRObject(Value::str(QStringLiteral("Ki_3")));
    EXPECT_EQ(ki->FontName(), QStringLiteral("IPAGothic"));
    EXPECT_FLOAT_EQ(float(ki->FontSize()), 12.0f);
    EXPECT_FALSE(ki->FontBold());
    r->Delete();
}

TEST_F(ReportModules, ThePrintOffsetsMoveTheDataAndTheFormTogetherOnPaper)
{
    const Estimate e = Build({{1, QStringLiteral("基礎工事"), 1, 0, 1250000}});
    // Prints the same estimate with the given offsets and returns its page. The data is taken anew
    // on each call and the offsets are written into a copy that is stored back before the run.
    auto printed = [&](const QString& name, std::array<QString, 2> offsets) {
        Take_Data(e);
        Print_Run::Print_Data d = Print_Run::Data();
        d.POption_Data = offsets;
        Print_Run::Set_Data(d);
        Module_Run run;
        const QString pdf = Pdf(name.toLatin1().constData());
        Module_Run::Open_Print(pdf);
        EXPECT_TRUE(run.Entry(PMA4Tate1::Module(), QStringLiteral("print")));
        Print_Run::Close();
        const auto pages = Pdf_Words(pdf);
        EXPECT_EQ(pages.size(), 1u);
        // An ASSERT cannot be used in a lambda that returns a value, so a missing page is reported
        // above and an empty one returned, on which the word search then fails with a message.
        return pages.empty() ? Pdf_Page{} : pages[0];
    };
    // Returns the first word equal to the text; the texts searched for must therefore be printed
    // as one word.
    auto find = [](const Pdf_Page& p, const QString& text) {
        for (const Word& w : p.words)
            if (w.text == text)
                return w;
        ADD_FAILURE() << "no " << text.toStdString();
        return Word{};
    };
    const Pdf_Page plain = printed(QStringLiteral("plain.pdf"), {QStringLiteral("0"), QStringLiteral("0")});
    // The unit after the number is ignored: "-2mm" moves the page by -2.
    const Pdf_Page moved = printed(QStringLiteral("moved.pdf"), {QStringLiteral("3"), QStringLiteral("-2mm")});
    // The first two texts are data from layer 2 and "No." belongs to the printed form, so equal
    // shifts show that the two frames stay aligned on paper.
    for (const char* text : {"基礎工事", "1,250,000", "No."}) {   // data and the printed form move together
        const Word a = find(plain, QString::fromUtf8(text)), b = find(moved, QString::fromUtf8(text));
        EXPECT_NEAR(b.top - a.top, 3, 0.1) << text;
        EXPECT_NEAR(b.left - a.left, -2, 0.1) << text;
    }
}

TEST_F(ReportModules, TheFillWritesEveryFieldSoNothingOfAnEarlierPageStays)
{
    auto r = Print_Run::VE3ZOZO1().LoadReport(Templates_Folder() + QStringLiteral("/A4TateU1.v30"));
    Page_Buffer buffer(PUA4Tate1::Config().shape);
    // Gives each field its own name as text, so that after the first fill no cell is empty and
    // anything left over would name the cell it came from.
    for (int i = 0; i < buffer.Size(); ++i)
        buffer.Field(buffer.Name(i)) = buffer.Name(i);
    Fill_Page(*r, QStringLiteral("L2F01"), buffer);
    buffer.Clear();
    // After the clear just one field holds a text. The second fill must write the empty ones too,
    // because the report is reused from page to page and a skipped cell would keep the text of the
    // page before.
    buffer.Field(QStringLiteral("H_1")) = QStringLiteral("1024");
    Fill_Page(*r, QStringLiteral("L2F01"), buffer);
    auto frame = r->Layer(2)->WRObject(Value::str(QStringLiteral("L2F01")));
    EXPECT_EQ(frame->WRObject(Value::str(QStringLiteral("H_1")))->Text(), QStringLiteral("1024"));
    // Joins two families into one list of 52 names, the first and the last family of the line
    // fields, so the check covers both ends of the fill.
    for (const QString& name : Line_Names(QStringLiteral("Te_"), 1, 26) + Line_Names(QStringLiteral("N_"), 1, 26))
        EXPECT_EQ(frame->WRObject(Value::str(name))->Text(), QString()) << name.toStdString();
    r->Delete();
}
