// Printing pages stored in a preview: the printer draws a stored page with
// the preview's print-layer switches on the page's own paper, the print
// button's range reaches a host that prints it, and a deleted preview is a
// shell that answers as gone. Printed on the pseudo printer "PDF" (a private
// spooler without queues) and checked on the rendered pages.
#include "PrinterTestSupport.h"

#include <QLineEdit>

#include "Preview.h"
#include "PreviewWindow.h"
#include "WindowHandles.h"
#include "forms/Prompter.h"

namespace kttest {
namespace {

// NoQueues makes this in SetUp and deletes it in TearDown, so the tests in between share one
// spooler.
ob::testing::PrivateCups* spooler = nullptr;
// The chooser installed below reads this path when it is called, so a test's SetUp can redirect
// the output without installing a new chooser.
QString g_pdfFile;

struct NoQueues : ::testing::Environment {
    void SetUp() override
    {
        spooler = new ob::testing::PrivateCups;
        // A fatal failure here keeps googletest from running the tests, but TearDown still runs
        // and frees the spooler.
        ASSERT_TRUE(spooler->start()) << spooler->error().toStdString();
        ob::spooler::SetPdfFileChooser([](const QString&) { return g_pdfFile; });
    }
    void TearDown() override
    {
        delete spooler;
        spooler = nullptr;
    }
};
// googletest owns the environment and deletes it. Registering it in a static initialiser gets it
// in before the tests are started.
const auto* env = ::testing::AddGlobalTestEnvironment(new NoQueues);

// At() converts with this resolution, so an image passed to InkAt must have been rendered at it
// too.
constexpr int kDpi = 100;

// Where the marks of the pages lie (mm): every page has the layer-1 box at
// the same place and a layer-2 box that moves with the page number.
constexpr double kLayer1Left = 10, kLayer1Top = 10;
// Pages 1, 2 and 3 get their marks at 60, 100 and 140 mm. The boxes are 20 mm wide, so no two of
// them overlap and a mark identifies its page.
double MarkLeft(int page) { return 20.0 + 40.0 * page; }
constexpr double kMarkTop = 100;

// Fractions of a pixel are cut off: 25 mm is 98.4 pixels at 100 dpi and gives 98. The probes
// therefore aim at the middle of a box and not at its edge.
QPoint At(double xMm, double yMm) { return QPoint(int(xMm / 25.4 * kDpi), int(yMm / 25.4 * kDpi)); }
bool InkAt(const QImage& image, double xMm, double yMm) { return Inked(image.pixel(At(xMm, yMm))); }

// Each test gets its own engine with one empty preview. AddPage fills the preview, PrintOnRequest
// must be called before PressPrint so that the request finds a listener, and the results are read
// from g_pdfFile and ranges.
struct PreviewPrintTest : ::testing::Test {
    FunctionSink sink; // outlives the engine
    EngineHolder holder;
    // Initialised from holder, so it has to stay declared after it.
    KTEngine30* engine = holder.engine;
    KTDisplay30* preview = nullptr;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;

    void SetUp() override
    {
        const QString folder = Scratch("preview-print");
        g_pdfFile = folder + QStringLiteral("/out.pdf");
        ASSERT_EQ(Put(engine, 2, Str(U16(folder))), 0);
        AdviseSink(engine, &sink);
        ASSERT_EQ(engine->CreatePreview(&preview), 0);
        ASSERT_EQ(Call(preview, 12001, {KTVariant::ui4(1)}), 0);
    }

    // Page n of the host: a landscape page for the landscape numbers.
    void AddPage(int n, bool landscape = false)
    {
        // The value 2 gives a sheet 297 mm wide and 210 mm long, 1 the upright one.
        KTReport30* host = NewReport(engine, 9, landscape ? 2 : 1);
        AddBox(host, 1, kLayer1Left, kLayer1Top, kLayer1Left + 30, kLayer1Top + 30, u"FF0000");
        AddBox(host, 2, MarkLeft(n), kMarkTop, MarkLeft(n) + 20, kMarkTop + 20, u"0000FF");
        ASSERT_EQ(Call(preview, 12004, {KTVariant::dispatch(host)}), 0);
        ASSERT_EQ(Call(host, 15005, {}), 0); // the stored page keeps its own content
    }

    // The host's answer to the print button: a printer of its own prints
    // the chosen pages one by one.
    void PrintOnRequest()
    {
        // The checks in this handler are EXPECTs because it returns a value; an ASSERT needs a
        // function that returns void.
        sink.onEvent = [this](int32_t event, KTArgList* args) {
            if (event != 22001)
                return 0;
            // The event carries the preview in argument 0 and the range in arguments 1 and 2, both
            // ends included.
            const uint32_t first = args->args[1].ulVal, last = args->args[2].ulVal;
            ranges.push_back({first, last});
            // One printer and one open document serve the whole range, so 2 to 3 gives a single
            // PDF with two sheets. Pages must come between 11001 and 11002; before 11001 the
            // printer refuses them with -10301.
            KTPrinter30* printer = NewPrinter(engine);
            EXPECT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
            for (uint32_t n = first; n <= last; ++n)
                EXPECT_EQ(Call(printer, 11012, {KTVariant::dispatch(args->args[0].pdispVal), KTVariant::ui4(n)}), 0);
            EXPECT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
            EXPECT_EQ(Call(printer, 11003, {}), 0);
            return 0;
        };
    }

    // Runs the print button with the range dialog set to first..last.
    void PressPrint(const QString& first, const QString& last)
    {
        // This has to be queued before the trigger below, which does not return while the dialog
        // is open. The timer fires in the dialog's event loop, when the arguments captured by
        // reference still exist.
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<PageRangeDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // Takes the third radio button in child order, so adding or moving buttons in the
            // dialog can shift this index.
            d->findChildren<QRadioButton*>()[2]->setChecked(true);
            d->findChild<QLineEdit*>("first")->setText(first);
            d->findChild<QLineEdit*>("last")->setText(last);
            d->accept();
            // A refused range leaves the dialog on screen. Without the reject its modal loop would
            // go on and the trigger would never return.
            if (d->isVisible())
                d->reject(); // the range was refused
        });
        preview->window()->action(CmdPrint)->trigger();
    }
};

TEST_F(PreviewPrintTest, RangeTwoToThreeWithoutLayerOnePrintsTwoPagesOfTheirOwn)
{
    for (int n = 1; n <= 3; ++n)
        AddPage(n);
    ASSERT_EQ(Put(preview, 2031, KTVariant::boolean(0)), 0); // PrintLayer1 off
    PrintOnRequest();
    PressPrint(QStringLiteral("2"), QStringLiteral("3"));

    // One press sends one request for the whole range, not one for each page.
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0], std::make_pair(2u, 3u));
    const auto sizes = PageSizesMm(g_pdfFile);
    ASSERT_EQ(sizes.size(), 2u);
    for (int sheet = 1; sheet <= 2; ++sheet) {
        SCOPED_TRACE(sheet);
        // Sheets are counted from the start of the file: sheet 1 holds stored page 2 and sheet 2
        // holds stored page 3.
        const int page = sheet + 1;
        const QImage image = RenderPage(g_pdfFile, sheet, kDpi);
        ASSERT_FALSE(image.isNull());
        EXPECT_FALSE(InkAt(image, kLayer1Left + 15, kLayer1Top + 15)) << "layer 1 is switched off";
        // Probes the places of all three marks. On sheet 1 the points at 70, 110 and 150 mm are
        // read and just the one at 110 mm may be inked, which rules out a wrong page as well as
        // pages drawn over each other.
        for (int other = 1; other <= 3; ++other)
            EXPECT_EQ(InkAt(image, MarkLeft(other) + 10, kMarkTop + 10), other == page) << "mark of page " << other;
        // The mark stands at its millimetres.
        EXPECT_NEAR(PxToMm(FirstInkX(image, At(0, kMarkTop + 10).y()), kDpi), MarkLeft(page), 0.5);
    }
    // The preview still shows every layer of the page it shows.
    EXPECT_EQ(preview->currentPage(), 1);
}

TEST_F(PreviewPrintTest, AContradictoryRangeIsRefusedAndNothingIsPrinted)
{
    for (int n = 1; n <= 3; ++n)
        AddPage(n);
    PrintOnRequest();
    ob::forms::ScriptedPrompter prompter;
    // One answer is enough, since the message is expected once. PressPrint then closes the dialog
    // that the refusal left open.
    prompter.answers = {ob::forms::Answer::OK};
    PressPrint(QStringLiteral("2"), QStringLiteral("1"));
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("開始ページと終了ページの関係に矛盾があります。"));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("入力エラー"));
    EXPECT_TRUE(ranges.empty());
    EXPECT_FALSE(QFile::exists(g_pdfFile));
}

TEST_F(PreviewPrintTest, EachStoredPageComesOutOnItsOwnPaperWithEveryLayerByDefault)
{
    AddPage(1);
    AddPage(2, true);
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    // Page 2 goes first to show that the sheets follow the order of the calls and not the page
    // numbers.
    for (uint32_t n : {2u, 1u})
        ASSERT_EQ(Call(printer, 11012, {KTVariant::dispatch(preview), KTVariant::ui4(n)}), 0);
    KTVariant count{};
    ASSERT_EQ(Get(printer, 1025, &count), 0);
    EXPECT_EQ(count.ulVal, 2u);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    Call(printer, 11003, {});
    const auto sizes = PageSizesMm(g_pdfFile);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_NEAR(sizes[0].first, 297.0, 0.4);
    EXPECT_NEAR(sizes[0].second, 210.0, 0.4);
    EXPECT_NEAR(sizes[1].first, 210.0, 0.4);
    EXPECT_NEAR(sizes[1].second, 297.0, 0.4);
    // Sheet 1 is stored page 2, the landscape one, because it was printed first.
    const QImage landscape = RenderPage(g_pdfFile, 1, kDpi);
    EXPECT_TRUE(InkAt(landscape, kLayer1Left + 15, kLayer1Top + 15));
    EXPECT_TRUE(InkAt(landscape, MarkLeft(2) + 10, kMarkTop + 10));
    const QImage portrait = RenderPage(g_pdfFile, 2, kDpi);
    EXPECT_TRUE(InkAt(portrait, MarkLeft(1) + 10, kMarkTop + 10));
    EXPECT_FALSE(InkAt(portrait, MarkLeft(2) + 10, kMarkTop + 10));
}

TEST_F(PreviewPrintTest, RefusedPageRequests)
{
    AddPage(1);
    KTPrinter30* printer = NewPrinter(engine);
    auto print = [&](KIDispatch* target, uint32_t n) {
        return Call(printer, 11012, {KTVariant::dispatch(target), KTVariant::ui4(n)});
    };
    // Page 1 exists, so the refusal comes from the missing document alone.
    EXPECT_EQ(print(preview, 1), -10301) << "no document open";
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    struct Case { uint32_t page; KTResult result; };
    // Page numbers start at 1 and one page is stored, so 0 and 2 lie just outside. The largest
    // value would become -1 if it were read as signed. The valid page comes last and shows that
    // the refusals did no harm.
    for (const Case& c : {Case{0, -13001}, Case{2, -13001}, Case{0xFFFFFFFFu, -13001}, Case{1, 0}}) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(print(preview, c.page), c.result);
    }
    int notAPreview = 0;
    // The address belongs to an int, so the printer has to refuse it without calling through it.
    EXPECT_EQ(print(reinterpret_cast<KIDispatch*>(&notAPreview), 1), -7);
    KTReport30* report = NewReport(engine);
    EXPECT_EQ(print(report, 1), -7) << "a report is no preview";
    KTVariant status{};
    ASSERT_EQ(Get(printer, 1011, &status), 0);
    EXPECT_EQ(status.uiVal, 128) << "a refused page leaves the document open";
    EXPECT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    // One sheet: the refused requests left no blank pages behind.
    EXPECT_EQ(PageSizesMm(g_pdfFile).size(), 1u);
    Call(printer, 11003, {});
}

TEST_F(PreviewPrintTest, ADeletedPreviewIsAShellThatAnswersAsGone)
{
    AddPage(1);
    // Keeps the address after the deletion. The calls below go through it, so the object must
    // still exist in the engine's buried list.
    KIDispatch* shell = preview;
    ASSERT_EQ(Call(preview, 12003, {}), 0);
    preview = nullptr;
    EXPECT_EQ(engine->previewCount(), 0);
    EXPECT_EQ(engine->buriedPreviewCount(), 1);
    KTVariant v{};
    EXPECT_EQ(Get(shell, 2008, &v), -10);
    EXPECT_EQ(Call(shell, 12003, {}), -10);
    EXPECT_EQ(Call(shell, 12004, {KTVariant::dispatch(NewReport(engine))}), -10);
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    // The printer answers -7 for the shell, as for something that is no preview, whereas the shell
    // itself answers -10.
    EXPECT_EQ(Call(printer, 11012, {KTVariant::dispatch(shell), KTVariant::ui4(1)}), -7);
    Call(printer, 11002, {KTVariant::boolean(0)});
    Call(printer, 11003, {});
    // A new preview is a live one of its own.
    KTDisplay30* fresh = nullptr;
    ASSERT_EQ(engine->CreatePreview(&fresh), 0);
    EXPECT_EQ(Get(fresh, 2008, &v), 0);
    EXPECT_EQ(v.uiVal, 16);
}

TEST_F(PreviewPrintTest, ParentWindowAndFrameHandleAreWindowHandles)
{
    const uint32_t frame = [&] {
        KTVariant v{};
        EXPECT_EQ(Get(preview, 2036, &v), 0);
        return v.ulVal;
    }();
    EXPECT_EQ(ob::window::FromHandle(frame), preview->window());
    ASSERT_EQ(Call(preview, 12002, {}), 0);
    QWidget host;
    host.resize(400, 300);
    const uint32_t handle = ob::window::HandleOf(&host);
    // A refused handle must not hinder the valid one put next.
    EXPECT_EQ(Put(preview, 2007, KTVariant::ui4(handle + 1000)), -7) << "no window has that handle";
    ASSERT_EQ(Put(preview, 2007, KTVariant::ui4(handle)), 0);
    KTVariant v{};
    ASSERT_EQ(Get(preview, 2007, &v), 0);
    EXPECT_EQ(v.ulVal, handle);
    ASSERT_EQ(Call(preview, 12001, {KTVariant::ui4(0x10000)}), 0);
    EXPECT_EQ(preview->window()->parentWidget(), &host);
    EXPECT_EQ(preview->window()->size(), host.size());
    // The local host is destroyed before the fixture's engine, and a QWidget deletes its children,
    // so this call is made while host still exists.
    ASSERT_EQ(Call(preview, 12002, {}), 0);
}

} // namespace
} // namespace kttest
