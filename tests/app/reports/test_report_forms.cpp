// The continuous-form and execution budget modules on the report control
// with the shipped templates: the form's layout read on the report each
// page was sent with, the texts of the breakdown pages, the sheet of the
// form on the PDF printer (direct and from the preview), the era caption,
// the budget's page labels and loads, and the failure paths.
#include "PA4Hyoushi1.h"
#include "PMA4MTate1.h"
#include "PMA4Yoko1.h"
#include "PMB5Yoko1.h"
#include "PMHisago383.h"
#include "PMLA4J1.h"
#include "PUHisago383.h"
#include "PULA4J1.h"
#include "ReportRunSupport.h"

using namespace Reports;
using namespace rt_fixture;

namespace {

// Registering at namespace scope runs during static initialization, so the environment is in place
// before the first test starts. GoogleTest takes ownership of the object, so this pointer must not
// be deleted.
const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

// The tests compare the whole prompt text with this, code and wording together, so a change to
// either shows up in each test that deletes an object from a template.
const QString kObjectMissing = QStringLiteral("エラーコード：10308   RC( -10308 ) : オブジェクトが見つからない。");

struct ReportForms : Module_Test {
    static QString Pdf(const QString& name) { return QDir::current().absoluteFilePath(name); }
};

// The print command's data with offsets and a font flag of their own.
void Take_Data_With(const Estimate& e, const std::array<QString, 2>& offsets, const QString& fontFlg)
{
    // Take_Data comes first because it supplies the complete data. The copy read back from
    // Print_Run then has two fields replaced and is set again as a whole. Element 0 of the offsets
    // is the vertical one, given as text in millimetres.
    Take_Data(e);
    Print_Run::Print_Data d = Print_Run::Data();
    d.POption_Data = offsets;
    d.Font_flg = fontFlg;
    Print_Run::Set_Data(d);
}

std::shared_ptr<CWRObject> Form_Frame(CWRReport& report, int layer)
{
    // Layer 1 asks for "L1F01"; any other number asks for "L2F01" on the layer given, so only 1
    // and 2 make sense here.
    return report.Layer(layer)->WRObject(Value::str(layer == 1 ? QStringLiteral("L1F01") : QStringLiteral("L2F01")));
}

QStringList Line_Names(const QString& family, int from, int to)
{
    // Both ends are included: "M_" from 12 to 13 gives M_12 and M_13. A start beyond the end gives
    // an empty list.
    QStringList out;
    for (int k = from; k <= to; ++k)
        out << family + QString::number(k);
    return out;
}

// The frames of a page as it was sent.
struct Frames_Seen {
    // Plain values are copied out while the page is being sent, so the checks can run after
    // Print_Run::Close() without touching the report.
    bool formVisible = true;
    double formTop = 0, dataTop = 0;
};

} // namespace

// Visibility follows the mode and position follows the offset. The three cases vary them
// separately, so a mix-up of the two shows as a failure in one of them.
TEST_F(ReportForms, TheFormLayoutHidesThePrintedRulesWhenPrintingAndShiftsByInches)
{
    // The unshifted positions come from a separate load of the same template, deleted before the
    // runs start. Each expected position is then the template's own top plus the shift.
    auto plain = Print_Run::VE3ZOZO1().LoadReport(Templates_Folder() + QStringLiteral("/Hisago383.v30"));
    const double formTop = Form_Frame(*plain, 1)->Top(), dataTop = Form_Frame(*plain, 2)->Top();
    plain->Delete();
    EXPECT_NEAR(formTop, 0.315, 0.0005);
    EXPECT_NEAR(dataTop, 0.315, 0.0005);

    struct Case {
        const char* what;
        const char* mode;
        const char* vertical;
        bool visible;
        double shift;   // inches
    };
    // The offset is in millimetres and the frame tops are in inches: 5 / 25.4 = 0.19685, written
    // as 0.197. The tolerance of 0.0005 in the checks covers that rounding.
    const Case cases[] = {
        {"print, 5 mm down", "print", "5", false, 0.197},
        {"view, 5 mm down", "view", "5", true, 0.197},
        {"print, no offset", "print", "0", false, 0},
    };
    const Estimate e = Build(Lines_Of(3, 1, QStringLiteral("項目")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Print_Run::Reset();
        Take_Data_With(e, {QString::fromLatin1(c.vertical), QStringLiteral("0")}, QStringLiteral("G00"));
        Module_Run run;
        std::vector<Frames_Seen> seen;
        // The hook runs inside Entry, once for each page sent, and captures the vector by
        // reference, so the vector has to outlive the run.
        run.onSend = [&](CWRReport& r) {
            seen.push_back({Form_Frame(r, 1)->Visible(), Form_Frame(r, 1)->Top(), Form_Frame(r, 2)->Top()});
        };
        const QString mode = QString::fromLatin1(c.mode);
        if (mode == QLatin1String("view"))
            Module_Run::Open_View();
        else
            Module_Run::Open_Print(Pdf(QStringLiteral("layout.pdf")));
        ASSERT_TRUE(run.Entry(PUHisago383::Module(), mode));
        Print_Run::Close();
        // This must stop the test when no page came, since the lines below index seen[0].
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].formVisible, c.visible);
        EXPECT_NEAR(seen[0].formTop, formTop + c.shift, 0.0005);
        EXPECT_NEAR(seen[0].dataTop, dataTop + c.shift, 0.0005);
        // A check against a fixed number, independent of the template read above: 0.315 + 0.197 =
        // 0.512 inches.
        if (c.shift > 0)
            EXPECT_NEAR(seen[0].formTop, 0.512, 0.0005);
    }
}

TEST_F(ReportForms, TheFormFontGoesToTheDataObjectsAndTheTitleKeepsItsOwn)
{
    // The counts below are compared with 133, so they mean "all of them" only while the list has
    // exactly this length. A change in the number of font objects has to be carried into each of
    // those checks.
    ASSERT_EQ(PMHisago383::Module().Font_Objects().size(), 133);
    const Estimate e = Build(Lines_Of(3, 1, QStringLiteral("項目")));
    struct Font_Seen {
        // The counters add up over all pages sent. A second page would double them to 266, so a
        // count of 133 also shows that the run sent a single page.
        int mincho = 0, bold = 0, italic = 0, gothic = 0;
        QString titleFace;
        double titleSize = 0;
        // Bold starts false and italic starts true, the opposite of what is expected for the
        // title. If the hook never ran, the checks would fail instead of passing on the defaults.
        bool titleBold = false, titleItalic = true;
    };
    auto printed = [&](const QString& flag) {
        Take_Data_With(e, {QStringLiteral("0"), QStringLiteral("0")}, flag);
        Module_Run run;
        Font_Seen seen;
        run.onSend = [&](CWRReport& r) {
            for (const QString& name : PMHisago383::Module().Font_Objects()) {
                auto o = Data_Object(r, name);
                // Each comparison adds 1 when it holds, so the sum is the number of objects with
                // that face.
                seen.mincho += o->FontName() == QStringLiteral("ＭＳ Ｐ明朝");
                seen.gothic += o->FontName() == QStringLiteral("ＭＳ Ｐゴシック");
                seen.bold += o->FontBold();
                seen.italic += o->FontItalic();
            }
            auto title = Data_Object(r, QStringLiteral("H_2"));
            seen.titleFace = title->FontName();
            seen.titleSize = title->FontSize();
            seen.titleBold = title->FontBold();
            seen.titleItalic = title->FontItalic();
        };
        Module_Run::Open_Print(Pdf(QStringLiteral("fonts.pdf")));
        EXPECT_TRUE(run.Entry(PMHisago383::Module(), QStringLiteral("print")));
        Print_Run::Close();
        return seen;
    };
    // With "M11" all 133 objects turn Mincho, bold and italic, while the title stays at 16 points,
    // bold and upright.
    const Font_Seen m11 = printed(QStringLiteral("M11"));
    EXPECT_EQ(m11.mincho, 133);
    EXPECT_EQ(m11.bold, 133);
    EXPECT_EQ(m11.italic, 133);
    EXPECT_FLOAT_EQ(float(m11.titleSize), 16.0f);
    EXPECT_TRUE(m11.titleBold);
    EXPECT_FALSE(m11.titleItalic);
    // "G00" turns the 133 objects Gothic, and the title still shows Mincho. This second run is
    // needed because under "M11" the title's face would look the same whether or not the flag had
    // reached it. It also shows that H_2 is not in the font list.
    const Font_Seen g00 = printed(QStringLiteral("G00"));
    EXPECT_EQ(g00.gothic, 133);
    EXPECT_EQ(g00.titleFace, QStringLiteral("ＭＳ Ｐ明朝"));
}

TEST_F(ReportForms, TheFormBreakdownPrintsItsItemsAndClosingRowsOnSixteenLines)
{
    const QStringList names = PUHisago383::Config().shape.Names();
    // Appends one map of object texts for each page sent and returns the page counter after the
    // run. The caller clears the vector before using it again.
    auto run_of = [&](const std::vector<Line>& lines, double amount, std::vector<std::map<QString, QString>>& pages) {
        Estimate e = Build(lines, amount);
        // The spaces around the number are deliberate: H_3 is expected to show "1024" without
        // them.
        e.header.estimateNo = QStringLiteral(" 1024 ");
        Take_Data(e);
        Module_Run run;
        run.onSend = [&](CWRReport& r) { pages.push_back(Object_Texts(r, names)); };
        Module_Run::Open_Print(Pdf(QStringLiteral("form-breakdown.pdf")));
        EXPECT_TRUE(run.Entry(PUHisago383::Module(), QStringLiteral("print")));
        Print_Run::Close();
        return run.pageNo;
    };

    std::vector<Line> eleven = Lines_Of(11, 1, QStringLiteral("項目"));
    eleven[2].spec = QStringLiteral("布基礎");
    std::vector<std::map<QString, QString>> pages;
    EXPECT_EQ(run_of(eleven, 41000, pages), 2) << "the counter comes back one page on";
    ASSERT_EQ(pages.size(), 1u);
    // This refers into the vector and dangles once pages is cleared for the next part, so the
    // later checks index pages directly.
    const auto& p = pages[0];
    EXPECT_EQ(p.at("H_1"), QStringLiteral("1"));
    EXPECT_EQ(p.at("H_2"), QStringLiteral("内　訳　書"));
    EXPECT_EQ(p.at("H_3"), QStringLiteral("1024"));
    for (int k = 1; k <= 11; ++k) {
        EXPECT_EQ(p.at(QStringLiteral("M_") + QString::number(k)), QStringLiteral("項目") + QString::number(k));
        EXPECT_EQ(p.at(QStringLiteral("N_") + QString::number(k)), QString::number(k));
        EXPECT_EQ(p.at(QStringLiteral("Ki_") + QString::number(k)), QStringLiteral("1,000"));
    }
    EXPECT_EQ(p.at("K_3"), QStringLiteral("布基礎"));
    for (const QString& name : Line_Names(QStringLiteral("M_"), 12, 13) + Line_Names(QStringLiteral("Ki_"), 12, 13))
        EXPECT_EQ(p.at(name), QString()) << name.toStdString();
    // The padding is part of the printed text and is compared exactly, including the two
    // full-width spaces that end the 合計 row.
    EXPECT_EQ(p.at("M_14"), QString(18, u' ') + QStringLiteral("*　計　*"));
    EXPECT_EQ(p.at("Ki_14"), QStringLiteral("11,000"));
    EXPECT_EQ(p.at("M_15"), QString(15, u' ') + QStringLiteral("*　値引き　*"));
    EXPECT_EQ(p.at("Ki_15"), QStringLiteral("(30,000)"));
    EXPECT_EQ(p.at("M_16"), QString(11, u' ') + QStringLiteral("****　合計　****　　"));
    EXPECT_EQ(p.at("Ki_16"), QStringLiteral("41,000"));

    // Twelve items: the closing rows take page 2, which holds nothing else.
    pages.clear();
    EXPECT_EQ(run_of(Lines_Of(12, 1, QStringLiteral("項目")), 42000, pages), 3);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].at("M_12"), QStringLiteral("項目12"));
    EXPECT_EQ(pages[0].at("M_14"), QString());
    const QStringList closing{"M_14", "M_15", "M_16", "Ki_14", "Ki_15", "Ki_16"};
    for (const auto& [name, text] : pages[1]) {
        if (name.startsWith(QLatin1String("H_")))
            continue;
        // Checks both directions at once: a closing object must have text, and any other object
        // outside the headings must be empty. An item repeated on page 2 fails here just as a
        // missing closing row does.
        EXPECT_EQ(text.isEmpty(), !closing.contains(name)) << name.toStdString() << ": " << text.toStdString();
    }
    EXPECT_EQ(pages[1].at("H_1"), QStringLiteral("2"));

    // An item whose lower level carries its totals shows an empty 規格・仕様.
    pages.clear();
    // The upper line does carry 布基礎 in its data, so the empty K_1 comes from the printing and not
    // from a blank input.
    run_of({{1, QStringLiteral("基礎工事"), 0, 0, 5000, 1, QStringLiteral("布基礎")}, {2, QStringLiteral("型枠"), 1, 5000, 5000}},
           5000, pages);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].at("M_1"), QStringLiteral("基礎工事"));
    EXPECT_EQ(pages[0].at("K_1"), QString());
}

TEST_F(ReportForms, AFormPagePrintsOnItsOwnSheetDirectlyAndFromThePreview)
{
    // Breakdown and detail go through one run between a single Open_Print and Close, so they share
    // the page counter and end up in the same PDF. Page 0 of that file is the breakdown page,
    // which is compared with the preview's print further down.
    const std::vector<Line> lines = Renovation_Lines(2);
    const Estimate e = Build(lines, Renovation_Amount(lines));
    Take_Data(e);
    Module_Run run;
    const QString direct = Pdf(QStringLiteral("form-direct.pdf"));
    Module_Run::Open_Print(direct);
    ASSERT_TRUE(run.Entry(PUHisago383::Module(), QStringLiteral("print")));
    ASSERT_TRUE(run.Entry(PMHisago383::Module(), QStringLiteral("print")));
    Print_Run::Close();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    const auto pages = Pdf_Words(direct);
    ASSERT_GE(pages.size(), 2u);
    for (const Pdf_Page& p : pages) {
        // Page sizes are read in millimetres and converted to points: 1080 by 792 points is 15 by
        // 11 inches, or 381 by 279.4 mm.
        EXPECT_NEAR(p.width / 25.4 * 72, 1080, 0.5);
        EXPECT_NEAR(p.height / 25.4 * 72, 792, 0.5);
    }

    // The same page from the preview: the mask of the form leaves layer 1 out.
    Print_Run::Reset();
    Take_Data(e);
    Module_Run viewed;
    Module_Run::Open_View();
    // The mask has one character for each of the layers 1 to 5. "01000" prints layer 2 alone. It
    // is kept for the preview object here and read back through the same object before printing.
    Print_Run::Keep_Layer_Mask(Print_Run::WR_Preview, QStringLiteral("01000"));
    ASSERT_TRUE(viewed.Entry(PUHisago383::Module(), QStringLiteral("view")));
    const QString fromPreview = Pdf(QStringLiteral("form-preview.pdf"));
    // A file left by an earlier run would otherwise be read as this run's result if printing wrote
    // nothing.
    QFile::remove(fromPreview);
    // Answers the request for a file name in place of a dialog. The path is captured by value, so
    // the chooser does not depend on the local variable.
    ob::spooler::SetPdfFileChooser([fromPreview](const QString&) { return fromPreview; });
    auto printer = Print_Run::VE3ZOZO1().CreatePrinter();
    printer->setCancelDlg(false);
    printer->OpenPrinter(0);
    const QString mask = Print_Run::Layer_Mask_Of(Print_Run::WR_Preview.get());
    // Layers count from 1, and the flags have to be set before PreviewPrint for the mask to take
    // effect.
    for (int layer = 1; layer <= 5; ++layer)
        Print_Run::WR_Preview->setPrintLayer(layer, Print_Run::Layer_On(mask, layer));
    printer->PreviewPrint(Print_Run::WR_Preview, 1);
    printer->ClosePrinter(true);
    printer->Delete();
    EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
    const auto previewPages = Pdf_Words(fromPreview);
    ASSERT_EQ(previewPages.size(), 1u);
    EXPECT_NEAR(previewPages[0].width, pages[0].width, 0.1);
    EXPECT_NEAR(previewPages[0].height, pages[0].height, 0.1);
    // The words are compared as ordered lists, so a missing word, an extra word or a changed order
    // fails. Any text printed from the form's layer would appear as an extra word.
    QStringList a, b;
    for (const Word& w : pages[0].words)
        a << w.text;
    for (const Word& w : previewPages[0].words)
        b << w.text;
    EXPECT_EQ(b, a) << "the data alone, as printed directly";
}

TEST_F(ReportForms, TheEraYearLoadsTheFormWithItsEraCaption)
{
    Estimate e = Build(Lines_Of(2, 1, QStringLiteral("項目")));
    e.header.eraYear = QStringLiteral("25");
    Take_Data(e);
    Module_Run run;
    const QString pdf = Pdf(QStringLiteral("form-era.pdf"));
    Module_Run::Open_Print(pdf);
    ASSERT_TRUE(run.Entry(PUHisago383::Module(), QStringLiteral("print")));
    Print_Run::Close();
    // Comparing the whole list shows that the template with the leading Q was loaded once and that
    // the plain Hisago383.v30 was not loaded as well.
    EXPECT_EQ(run.control.loads, QStringList{QStringLiteral("QHisago383.v30")});
    const auto pages = Pdf_Words(pdf);
    ASSERT_EQ(pages.size(), 1u);
    // The words are joined without separators, so the caption is found even if the PDF splits its
    // two characters into separate words.
    QString all;
    for (const Word& w : pages[0].words)
        all += w.text;
    EXPECT_TRUE(all.contains(QStringLiteral("平成"))) << all.toStdString();
}

TEST_F(ReportForms, AFormWithoutItsTitleFailsAtTheFillAfterThePageNumber)
{
    const Estimate e = Build(Lines_Of(3, 1, QStringLiteral("項目")));
    Take_Data(e);
    Module_Run run;
    CWRReport* loaded = nullptr;
    // The title is removed as soon as the template is loaded, before the page is filled. The
    // pointer kept here lets the failure handler look at the half-filled report.
    Changing_Control without_title(run.control, [&](CWRReport& r, int) {
        Data_Object(r, QStringLiteral("H_2"))->Delete();
        loaded = &r;
    });
    Set_Report_Control(&without_title);
    Module_Run::Open_Print(Pdf(QStringLiteral("form-no-title.pdf")));
    Run_Host host = run.Host();
    QString pageNumber, face;
    auto failure = host.failure;
    // Wraps the host's own handler and reads the report while the failure is being handled. What
    // the report holds at that moment tells how far the page got: the font shows that the layout
    // ran, and H_1 shows that the fill had begun.
    host.failure = [&](const std::exception_ptr& error) {
        failure(error);   // the message first: it reads the control's last error
        pageNumber = Data_Object(*loaded, QStringLiteral("H_1"))->Text();
        face = Data_Object(*loaded, QStringLiteral("H_1"))->FontName();
    };
    int16_t reserved = 0;
    // The module is called directly instead of through run.Entry, so that it gets the host with
    // the wrapped failure handler.
    EXPECT_FALSE(PUHisago383::Module().Print_Main_RTN(host, QStringLiteral("print"), reserved, run.pageNo));
    EXPECT_EQ(face, QStringLiteral("ＭＳ Ｐゴシック")) << "the layout went through";
    EXPECT_EQ(pageNumber, QStringLiteral("1")) << "the fill wrote H_1 before H_2";
    EXPECT_TRUE(run.sent.empty());
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, kObjectMissing);
    EXPECT_EQ(run.pageNo, 1);
}

TEST_F(ReportForms, ABreakdownWhoseSecondLoadFailsHandsBackTheCounterOnlyOnTheForm)
{
    // The continuous form's breakdown writes the page after its last one
    // back even when a later load fails; the budget's breakdown leaves the
    // counter as it came. A failure in the first load leaves it for both.
    struct Case {
        const char* what;
        Report_Module& module;
        int failingLoad;
        int32_t counter;
    };
    // The counter starts at 1 and one load gives 101 pages, so the form hands back 1 + 101 = 102
    // when its second load fails.
    const Case cases[] = {
        {"form, second load", PUHisago383::Module(), 2, 102},
        {"form, first load", PUHisago383::Module(), 1, 1},
        {"budget, second load", PULA4J1::Module(), 2, 1},
    };
    // Enough items to need a second load: at sixteen lines a page, the 101 pages of one load hold
    // 1,616 lines.
    const Estimate e = Build(Lines_Of(1800, 1, QStringLiteral("項目")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Print_Run::Reset();
        // The prompter belongs to the fixture and keeps its questions from case to case. Without
        // this the count of one below would fail from the second case on.
        prompter.asked.clear();
        Take_Data(e);
        Module_Run run;
        struct Failing_Load final : Report_Control {
            Recording_Control& inner;
            int failing;
            Failing_Load(Recording_Control& r, int n) : inner(r), failing(n) {}
            std::shared_ptr<CWRReport> LoadReport(const QString& path) override
            {
                // The load about to happen is the number recorded so far plus one. It fails by
                // passing a path that does not exist to the inner control, so the error code and
                // text come from there and the attempt is still recorded. That is why the recorded
                // loads equal failingLoad afterwards.
                if (inner.loads.size() + 1 == failing)
                    return inner.LoadReport(path + QStringLiteral(".missing"));
                return inner.LoadReport(path);
            }
            int32_t LastError() override { return inner.LastError(); }
            QString LastErrorText() override { return inner.LastErrorText(); }
            void ClearLastError() override { inner.ClearLastError(); }
        } failing(run.control, c.failingLoad);
        Set_Report_Control(&failing);
        Module_Run::Open_View();
        EXPECT_FALSE(run.Entry(c.module, QStringLiteral("view")));
        EXPECT_EQ(run.control.loads.size(), c.failingLoad);
        EXPECT_EQ(run.sent.size(), c.failingLoad == 2 ? 101u : 0u) << "one load's pages";
        EXPECT_EQ(run.pageNo, c.counter);
        EXPECT_EQ(prompter.asked.size(), 1u);
        // The control is set by pointer and `failing` ends with this pass of the loop, so it has
        // to be taken off here.
        Set_Report_Control(nullptr);
    }
}

TEST_F(ReportForms, OffsetsOnATemplateWithoutItsFormFrameFailTheRun)
{
    // The layouts move "L1F01" and "L2F01" by name: a template without its
    // form frame fails as a missing object once an offset asks for a move,
    // and prints as long as nothing moves. A cover moves its form frame
    // alone, having no frame on layer 2.
    struct Case {
        const char* what;
        Report_Module& module;
        int load;   // the load whose report loses "L1F01"; 0 none
    };
    const Case cases[] = {
        {"A4 landscape detail", PMA4Yoko1::Module(), 1},
        {"B5 landscape detail", PMB5Yoko1::Module(), 1},
        {"continuous form", PUHisago383::Module(), 1},
        {"budget detail", PMLA4J1::Module(), 1},
        {"budget breakdown", PULA4J1::Module(), 1},
        {"header page", PMA4MTate1::Module(), 1},
        {"cover", PA4Hyoushi1::Module(), 0},
    };
    const Estimate e = Build(Lines_Of(3, 1, QStringLiteral("項目")));
    for (const Case& c : cases) {
        // Each module runs once with no offset and once with a fractional one, which gives
        // fourteen runs.
        for (const char* vertical : {"0", "1.5"}) {
            SCOPED_TRACE(std::string(c.what) + ", offset " + vertical);
            Print_Run::Reset();
            prompter.asked.clear();
            Take_Data_With(e, {QString::fromLatin1(vertical), QStringLiteral("0")}, QStringLiteral("G00"));
            Module_Run run;
            Changing_Control without_form(run.control, [&](CWRReport& r, int load) {
                // Loads count from 1, so the cover's 0 never matches. Its template stays whole,
                // and its run with an offset has to succeed.
                if (load == c.load)
                    Form_Frame(r, 1)->Delete();
            });
            Set_Report_Control(&without_form);
            Module_Run::Open_View();
            const bool moves = QString::fromLatin1(vertical) != QStringLiteral("0");
            // Both conditions are needed: without a move the missing frame is never asked for, and
            // without a deletion there is nothing missing.
            const bool fails = moves && c.load != 0;
            EXPECT_EQ(run.Entry(c.module, QStringLiteral("view")), !fails);
            if (fails) {
                EXPECT_TRUE(run.sent.empty());
                ASSERT_EQ(prompter.asked.size(), 1u);
                EXPECT_EQ(prompter.asked[0].text, kObjectMissing);
            } else {
                EXPECT_FALSE(run.sent.empty());
                EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
            }
            Set_Report_Control(nullptr);
        }
    }
}

TEST_F(ReportForms, TheBudgetPreviewsTheBreakdownThenTheDetailNumberedOn)
{
    // Three items, each followed by twenty lines of 5,000, which add up to the item's own 100,000.
    // The items make 300,000 against the 280,000 given to Build.
    std::vector<Line> lines;
    for (int i = 1; i <= 3; ++i) {
        lines.push_back({1, QStringLiteral("項目") + QString::number(i), 1, 0, 100000});
        for (const Line& l : Lines_Of(20, 2, QStringLiteral("明細"), 5000))
            lines.push_back(l);
    }
    // The second year is written in full-width digits and must select the era templates just as
    // half-width digits would. "07" keeps the plain ones.
    for (const char* year : {"07", "２５"}) {
        SCOPED_TRACE(year);
        Print_Run::Reset();
        Estimate e = Build(lines, 280000);
        e.header.eraYear = QString::fromUtf8(year);
        Take_Data(e);
        Module_Run run;
        Module_Run::Open_View();
        ASSERT_TRUE(run.Entry(PULA4J1::Module(), QStringLiteral("view")));
        EXPECT_EQ(run.pageNo, 2);
        // Uses the same run, so the detail takes over the counter the breakdown left at 2. Its
        // four pages are therefore labelled 2 to 5.
        ASSERT_TRUE(run.Entry(PMLA4J1::Module(), QStringLiteral("view")));
        QStringList labels;
        for (const Sent_Page& s : run.sent)
            labels << s.label;
        EXPECT_EQ(labels, (QStringList{"内訳 P 1", "明細 P 2", "明細 P 3", "明細 P 4", "明細 P 5"}));
        const bool era = QString::fromUtf8(year) == QStringLiteral("２５");
        EXPECT_EQ(run.control.loads, era ? (QStringList{"QLA4JU1.v30", "QLA4JM1.v30"}) : (QStringList{"LA4JU1.v30", "LA4JM1.v30"}));
    }
}

TEST_F(ReportForms, TheBudgetBreakdownHandsOnThePageAfterItsTwoPages)
{
    // Thirteen items of 1,000 leave no room for the closing rows on the first page, so they move
    // to a second one. The counter then goes from 1 to 3.
    const Estimate e = Build(Lines_Of(13, 1, QStringLiteral("項目")));
    Take_Data(e);
    Module_Run run;
    const QString pdf = Pdf(QStringLiteral("budget-breakdown.pdf"));
    Module_Run::Open_Print(pdf);
    ASSERT_TRUE(run.Entry(PULA4J1::Module(), QStringLiteral("print")));
    Print_Run::Close();
    EXPECT_EQ(run.pageNo, 3);
    const auto pages = Pdf_Words(pdf);
    ASSERT_EQ(pages.size(), 2u);
    for (const Pdf_Page& p : pages) {
        EXPECT_NEAR(p.width, 297, 0.5);
        EXPECT_NEAR(p.height, 210, 0.5);
    }
    // The boxes give each object's place on the template, so the text is looked up by position on
    // the printed page.
    const auto boxes = Object_Boxes(QStringLiteral("LA4JU1.v30"), {"H_3", "M_1", "M_17", "MK_17"});
    EXPECT_EQ(Text_In(pages[1], boxes.at("H_3")), QStringLiteral("2"));
    EXPECT_EQ(Text_In(pages[1], boxes.at("M_1")), QString());
    EXPECT_EQ(Squeezed(Text_In(pages[1], boxes.at("M_17"))), QStringLiteral("****合計****"));
    EXPECT_EQ(Text_In(pages[1], boxes.at("MK_17")), QStringLiteral("13,000"));
}
