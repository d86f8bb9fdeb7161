// The printer on the pseudo printer "PDF" (a private spooler without
// queues): what lands on the pages and where, the states and setters of
// the printer, scale and placement, and the faults mended on the way.
#include "PrinterTestSupport.h"

#include "WindowHandles.h"

namespace kttest {
namespace {

ob::testing::PrivateCups* spooler = nullptr;
// Set anew by each test's SetUp. AFailedSpoolIsReportedNotSuccess overrides it afterwards, which
// works because the chooser looks at it when it is called.
QString g_pdfFile;

struct NoQueues : ::testing::Environment {
    void SetUp() override
    {
        spooler = new ob::testing::PrivateCups;
        ASSERT_TRUE(spooler->start()) << spooler->error().toStdString();
        // The lambda captures nothing and reads the variable at each call; a path copied here
        // would still be empty.
        ob::spooler::SetPdfFileChooser([](const QString&) { return g_pdfFile; });
    }
    void TearDown() override
    {
        delete spooler;
        spooler = nullptr;
    }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new NoQueues);

// Tests build their reports and printers on this engine, print into g_pdfFile and then read that
// file back. The file is complete once 11002 has been called with true, so the checks on pages
// come after that call.
struct PrinterTest : ::testing::Test {
    EngineHolder holder;
    KTEngine30* engine = holder.engine;
    QString folder;
    void SetUp() override
    {
        folder = Scratch("printer");
        g_pdfFile = folder + QStringLiteral("/out.pdf");
    }
};

// One pixel is 0.127 mm at this resolution. Checks that need less detail render at 100 or 50 dpi
// and must then convert with that same number.
constexpr int kDpi = 200;

// Page sizes as the PDF states them, in whole points.
void ExpectPage(const std::pair<double, double>& page, double width, double length)
{
    // A point is about 0.35 mm, so a size rounded to whole points still falls within 0.4 mm.
    EXPECT_NEAR(page.first, width, 0.4);
    EXPECT_NEAR(page.second, length, 0.4);
}
// A little more than two pixels at kDpi, which leaves room for the rounding of the edge and of the
// probe.
constexpr double kTolerance = 0.3;

TEST_F(PrinterTest, WithoutQueuesThePseudoPrinterIsTheListAndTheDefault)
{
    KTVariant v{};
    ASSERT_EQ(Get(engine, 3, &v), 0);
    // The spooler has no queues, so the single entry is the pseudo printer itself.
    EXPECT_EQ(v.ulVal, 1u);
    KTVariant name{};
    ASSERT_EQ(Call(engine, 10007, {KTVariant::ui4(0)}, &name), 0);
    EXPECT_EQ(toU16(name.bstrVal), u"PDF");
    // The variant holds a string that was returned to the test, so the test releases it.
    clearVariant(name);
    KTVariant created{};
    Str empty(u"");
    ASSERT_EQ(Call(engine, 10002, {empty}, &created), 0);
    auto* printer = static_cast<KTPrinter30*>(created.pdispVal);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(GetText(printer, 1004), u"PDF");
    EXPECT_EQ(Call(printer, 11003, {}), 0);
    Str unknown(u"no such printer");
    // An unknown name is refused and does not fall back to the default printer.
    EXPECT_EQ(Call(engine, 10002, {unknown}, &created), -10101);
}

TEST_F(PrinterTest, TwoLayerPagesInTheirPaperWithBoxesAtTheirMillimetres)
{
    KTReport30* portrait = NewReport(engine, 9, 1);
    AddBox(portrait, 1, 10, 20, 60, 80);
    AddObject(portrait, 2, kt::CLSID_WRText30, 100, 150, 150, 200); // draws only its outline
    AddBox(portrait, 3, 150, 20, 190, 60);
    // layer() counts from 0, so index 2 is the third layer, the one with the box at 150 mm.
    ASSERT_EQ(Put(&portrait->layers().layer(2), 7003, KTVariant::boolean(0)), 0);
    KTReport30* landscape = NewReport(engine, 9, 2);
    AddBox(landscape, 1, 30, 40, 200, 100);

    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    ASSERT_EQ(PrintPage(printer, portrait), 0);
    ASSERT_EQ(PrintPage(printer, landscape), 0);
    // The upright report is printed again after the landscape one to show that the paper also
    // changes back.
    ASSERT_EQ(PrintPage(printer, portrait), 0);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    EXPECT_EQ(Call(printer, 11003, {}), 0);

    const auto sizes = PageSizesMm(g_pdfFile);
    ASSERT_EQ(sizes.size(), 3u);
    ExpectPage(sizes[0], 210.0, 297.0);
    ExpectPage(sizes[1], 297.0, 210.0);
    ExpectPage(sizes[2], 210.0, 297.0);

    const QImage page1 = RenderPage(g_pdfFile, 1, kDpi);
    ASSERT_FALSE(page1.isNull());
    // The row at 50 mm and the column at 35 mm both run through the first box, which spans 10 to
    // 60 mm across and 20 to 80 mm down. The first ink met on each is its left or top edge.
    const int midY = int(50 / 25.4 * kDpi), midX = int(35 / 25.4 * kDpi);
    EXPECT_NEAR(PxToMm(FirstInkX(page1, midY), kDpi), 10, kTolerance);
    EXPECT_NEAR(PxToMm(FirstInkY(page1, midX), kDpi), 20, kTolerance);
    // The right and bottom edges: the last inked pixel ends at the edge.
    int right = FirstInkX(page1, midY);
    // Walks to the end of the run of ink and not to the last ink in the row, because the row also
    // crosses the place of the hidden box.
    while (right + 1 < page1.width() && Inked(page1.pixel(right + 1, midY)))
        ++right;
    // A pixel index names the pixel's left side, so one is added to get the right side of the last
    // inked pixel.
    EXPECT_NEAR(PxToMm(right + 1, kDpi), 60, kTolerance);
    // The outline of the object that cannot draw itself.
    const int outlineY = int(175 / 25.4 * kDpi);
    EXPECT_NEAR(PxToMm(FirstInkX(page1, outlineY), kDpi), 100, kTolerance);
    // With false the search comes from the right. The row at 175 mm lies below the first box, so
    // the two finds are the two sides of the outline.
    EXPECT_NEAR(PxToMm(FirstInkX(page1, outlineY, false), kDpi), 150, kTolerance);
    // The middle of the outline, 125 mm across, must be empty.
    EXPECT_FALSE(Inked(page1.pixel(int(125 / 25.4 * kDpi), outlineY))); // hollow
    // The hidden layer is absent.
    EXPECT_FALSE(Inked(page1.pixel(int(170 / 25.4 * kDpi), int(40 / 25.4 * kDpi))));

    const QImage page2 = RenderPage(g_pdfFile, 2, kDpi);
    ASSERT_EQ(page2.width() > page2.height(), true);
    const int y2 = int(70 / 25.4 * kDpi);
    EXPECT_NEAR(PxToMm(FirstInkX(page2, y2), kDpi), 30, kTolerance);
    // The landscape box ends at 200 mm, close to the full width of an upright sheet; finding its
    // right edge here shows that it was not clipped or scaled to the previous paper.
    EXPECT_NEAR(PxToMm(FirstInkX(page2, y2, false) + 1, kDpi), 200, kTolerance);
    EXPECT_NEAR(PxToMm(FirstInkY(page2, int(100 / 25.4 * kDpi)), kDpi), 40, kTolerance);
}

// A report of a user-defined paper (code 256) prints on the PDF device,
// which takes any user size though it reports no custom range.
TEST_F(PrinterTest, AUserSizedReportPrintsInItsOwnPaperOnThePdfDevice)
{
    KTReport30* form = NewReport(engine, 256, 1);
    // The report takes its sides in hundredths of a millimetre: 38100 is 381 mm. That is more than
    // a 16-bit signed value holds, hence the i4.
    ASSERT_EQ(Put(form, 5013, KTVariant::i4(38100)), 0);   // 381 mm across
    ASSERT_EQ(Put(form, 5012, KTVariant::i4(27940)), 0);   // 279.4 mm down
    AddBox(form, 1, 20, 30, 60, 70);

    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    ASSERT_EQ(PrintPage(printer, form), 0);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    EXPECT_EQ(Call(printer, 11003, {}), 0);

    const auto sizes = PageSizesMm(g_pdfFile);
    ASSERT_EQ(sizes.size(), 1u);
    // The form is wider than it is long although its orientation is 1, so the sides must come out
    // as they were put and not swapped.
    ExpectPage(sizes[0], 381.0, 279.4);
    const QImage page = RenderPage(g_pdfFile, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(PxToMm(FirstInkX(page, int(50 / 25.4 * kDpi)), kDpi), 20, kTolerance);
    EXPECT_NEAR(PxToMm(FirstInkY(page, int(40 / 25.4 * kDpi)), kDpi), 30, kTolerance);
}

TEST_F(PrinterTest, TheLayerNumberedOneIsDrawnLast)
{
    KTReport30* report = NewReport(engine);
    AddBox(report, 1, 20, 20, 80, 80, u"FF0000");
    AddBox(report, 2, 50, 50, 120, 120, u"0000FF");
    // Layer 2 moves to the top of the drawing order: numbers 2, 1, 3, 4, 5.
    ASSERT_EQ(Put(&report->layers().layer(1), 7002, KTVariant::ui2(1)), 0);
    // Index 0 is the top place in the order. Layer number 2 was at index 1 before and has moved
    // there.
    EXPECT_EQ(report->layers().layer(0).GetZOrder(), 2);
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    ASSERT_EQ(PrintPage(printer, report), 0);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    Call(printer, 11003, {});
    const QImage page = RenderPage(g_pdfFile, 1, 100);
    // The boxes share the square from 50 to 80 mm, so a point at 65 mm shows which one was painted
    // later. Blue, now at index 0, has to cover red.
    const QRgb overlap = page.pixel(int(65 / 25.4 * 100), int(65 / 25.4 * 100));
    EXPECT_GT(qBlue(overlap), 200);
    EXPECT_LT(qRed(overlap), 60);
    // At 30 mm there is just the red box, which shows that it was drawn and not merely hidden or
    // left out.
    const QRgb redOnly = page.pixel(int(30 / 25.4 * 100), int(30 / 25.4 * 100));
    EXPECT_GT(qRed(redOnly), 200);
}

TEST_F(PrinterTest, DocumentCalls)
{
    KTReport30* report = NewReport(engine);
    KTPrinter30* printer = NewPrinter(engine);
    // The same report prints further down, so it is the missing document that is refused here.
    EXPECT_EQ(PrintPage(printer, report), -10301);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    // Opening twice is an error, but the first document stays open, as the status of 128 below
    // shows.
    EXPECT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), -10109);
    KTVariant status{};
    ASSERT_EQ(Get(printer, 1011, &status), 0);
    EXPECT_EQ(status.vt, VT_UI2);
    EXPECT_EQ(status.uiVal, 128);
    // No page at all: the document still gets one blank page.
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    const auto sizes = PageSizesMm(g_pdfFile);
    ASSERT_EQ(sizes.size(), 1u);
    ExpectPage(sizes[0], 210.0, 297.0);
    // The call above already closed the document, so there is nothing left to close.
    EXPECT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), -10301);
    // Abandoned: nothing is written.
    QFile::remove(g_pdfFile);
    // The same printer opens a new document after the first has been closed.
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    ASSERT_EQ(PrintPage(printer, report), 0);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(0)}), 0);
    EXPECT_FALSE(QFile::exists(g_pdfFile));
    // A reference that is no live report.
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    int notAReport = 0;
    // The pointer leads to an int, so the printer must find out that it is no live report without
    // using it as one.
    EXPECT_EQ(PrintPage(printer, reinterpret_cast<KTReport30*>(&notAReport)), -7);
    // Deletes the printer with its document still open, which is allowed and answers 0.
    EXPECT_EQ(Call(printer, 11003, {}), 0);
}

TEST_F(PrinterTest, MultiPrintFittedToThePaperPutsThreePagesOnTwoSheets)
{
    KTReport30* report = NewReport(engine);
    // The box fills the whole page, so on the sheet the ink shows exactly which area each page was
    // given.
    AddBox(report, 1, 0, 0, 210, 297);
    KTPrinter30* printer = NewPrinter(engine);
    // These three are put before the document is opened and need no 11014 first, unlike the
    // orientation, which blocks 11001 until it is taken over.
    ASSERT_EQ(Put(printer, 1026, KTVariant::boolean(1)), 0);
    ASSERT_EQ(Put(printer, 1036, KTVariant::boolean(1)), 0);
    ASSERT_EQ(Put(printer, 1037, KTVariant::boolean(1)), 0);
    // The sides are in tenths of a millimetre. Two pages 210 mm wide share a sheet of that width,
    // so each gets 105 mm, which is 50 percent.
    EXPECT_EQ(printer->ComputePrintScale(2100, 2970, 1), 50u);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(PrintPage(printer, report), 0);
    KTVariant count{};
    ASSERT_EQ(Get(printer, 1025, &count), 0);
    // Counts the pages printed, not the sheets they go on: three here, but two sheets in the file.
    EXPECT_EQ(count.ulVal, 3u);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    Call(printer, 11003, {});
    ASSERT_EQ(PageSizesMm(g_pdfFile).size(), 2u);
    // Sheet 1: both halves filled, each page at half size; sheet 2: the left half only.
    const QImage sheet1 = RenderPage(g_pdfFile, 1, 50), sheet2 = RenderPage(g_pdfFile, 2, 50);
    const int y = int(50 / 25.4 * 50);
    // At half size a page is 105 by 148.5 mm. The points at 50 and 160 mm across fall in the left
    // and the right half, and 50 mm down is inside both pages.
    EXPECT_TRUE(Inked(sheet1.pixel(int(50 / 25.4 * 50), y)));
    EXPECT_TRUE(Inked(sheet1.pixel(int(160 / 25.4 * 50), y)));
    // 200 mm down lies below the 148.5 mm of a half-size page. Ink there, or none at 50 mm, would
    // mean that the pages had been centred down the sheet.
    EXPECT_FALSE(Inked(sheet1.pixel(int(50 / 25.4 * 50), int(200 / 25.4 * 50))));
    EXPECT_TRUE(Inked(sheet2.pixel(int(50 / 25.4 * 50), y)));
    // The third page starts a new sheet and has no partner, so the right half stays blank.
    EXPECT_FALSE(Inked(sheet2.pixel(int(160 / 25.4 * 50), y)));
}

TEST_F(PrinterTest, ScaledToEightyPercentAndCentred)
{
    KTReport30* report = NewReport(engine);
    AddBox(report, 1, 40, 60, 100, 120);
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Put(printer, 1036, KTVariant::boolean(1)), 0);
    ASSERT_EQ(Put(printer, 1028, KTVariant::ui2(80)), 0);
    ASSERT_EQ(Put(printer, 1038, KTVariant::ui2(2)), 0);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    ASSERT_EQ(PrintPage(printer, report), 0);
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    Call(printer, 11003, {});
    const QImage page = RenderPage(g_pdfFile, 1, kDpi);
    // The scaled page is 168 by 237.6 mm, which leaves margins of 21 and 29.7 mm. The box corner
    // at 40 and 60 mm moves to 32 and 48 mm within it, so ink starts at 53 mm across and 77.7 mm
    // down.
    const double left = (210 - 168) / 2.0 + 0.8 * 40, top = (297 - 297 * 0.8) / 2 + 0.8 * 60;
    // The probe lines run 10 mm inside the expected corner. The scaled box is 48 mm on each side,
    // so they surely cross it.
    const int y = int((top + 10) / 25.4 * kDpi), x = int((left + 10) / 25.4 * kDpi);
    EXPECT_NEAR(PxToMm(FirstInkX(page, y), kDpi), left, kTolerance);
    EXPECT_NEAR(PxToMm(FirstInkY(page, x), kDpi), top, kTolerance);
}

// Setters and states, one row per case.
TEST_F(PrinterTest, SettersAndStates)
{
    KTPrinter30* printer = NewPrinter(engine);
    struct Case {
        const char* what;
        int32_t member;
        KTVariant value;
        KTResult expected;
    };
    // The rows run in order on one printer, and an accepted value stays with it. Each limit is
    // tried from both sides: 4 is refused and 5 taken, 1001 refused and 1000 taken.
    const Case idle[] = {
        {"scale 4", 1028, KTVariant::ui2(4), -8},
        {"scale 1001", 1028, KTVariant::ui2(1001), -8},
        {"scale 5", 1028, KTVariant::ui2(5), 0},
        {"scale 1000", 1028, KTVariant::ui2(1000), 0},
        {"status is read only", 1011, KTVariant::ui2(16), -6},
        {"page count is read only", 1025, KTVariant::ui4(1), -6},
        {"cancel dialog takes a boolean only", 1007, KTVariant::i2(0), -7},
        {"orientation 3", 1020, KTVariant::ui2(3), -8},
        {"paper code the device lacks", 1016, KTVariant::i2(118), -10113},
        {"paper width without a user paper", 1017, KTVariant::i2(1000), -10113},
        {"a paper side of zero", 1017, KTVariant::i2(0), -8},
        {"a negative paper side", 1018, KTVariant::i2(-20000), -8},
        {"copies beyond the maximum", 1021, KTVariant::ui2(2), -8},
        {"quality -5", 1022, KTVariant::i2(-5), -8},
        {"quality -1", 1022, KTVariant::i2(-1), 0},
        {"colour 3", 1023, KTVariant::ui2(3), -8},
        {"layout 3", 1027, KTVariant::ui2(3), -8},
    };
    for (const Case& c : idle)
        EXPECT_EQ(Put(printer, c.member, c.value), c.expected) << c.what;
    EXPECT_EQ(Call(printer, 11015, {}), 0);
    // The PDF device takes a user-defined paper and its sides.
    EXPECT_EQ(Put(printer, 1016, KTVariant::i2(256)), 0);
    // The printer counts the sides in tenths of a millimetre, where a report counts in hundredths.
    // The paper has to be 256 before them; with another paper the rows above got -10113.
    EXPECT_EQ(Put(printer, 1017, KTVariant::i2(3810)), 0);
    EXPECT_EQ(Put(printer, 1018, KTVariant::i2(2794)), 0);
    // The puts so far are pending, and reading shows them after this call has taken them over.
    EXPECT_EQ(Call(printer, 11014, {}), 0);
    // The first entry names std::pair so that the element type of the list can be deduced for the
    // others.
    for (const auto& [member, value] : {std::pair{1016, 256}, {1017, 3810}, {1018, 2794}}) {
        KTVariant put{};
        ASSERT_EQ(Get(printer, member, &put), 0);
        EXPECT_EQ(put.iVal, value) << member;
    }
    // Puts paper 9 back, because the checks with an open document below start from it.
    EXPECT_EQ(Put(printer, 1016, KTVariant::i2(9)), 0);
    EXPECT_EQ(Call(printer, 11014, {}), 0);

    KTVariant v{};
    // The page count exists just while a document is open.
    EXPECT_EQ(Get(printer, 1025, &v), -10301);
    EXPECT_EQ(Get(printer, 1048, &v), -6);
    int16_t code = 0;
    // One tenth of a millimetre too long still finds paper 9; two tenths, tried next, is too far.
    EXPECT_EQ(printer->FindPaperCode(2100, 2971, &code), 0);
    EXPECT_EQ(code, 9);
    EXPECT_EQ(printer->FindPaperCode(2100, 2972, &code), 0);
    // Finding nothing is no error: the call returns 0 and writes -1 over the 9 left from the
    // search before.
    EXPECT_EQ(code, -1);
    KTVariant found{};
    // The same search through Invoke, where the code comes back as the result.
    EXPECT_EQ(Call(printer, 11018, {KTVariant::i2(2100), KTVariant::i2(2970)}, &found), 0);
    EXPECT_EQ(found.iVal, 9);
    EXPECT_EQ(Call(printer, 11021, {KTVariant::i2(999)}, &found), -13002);

    // A paper put while the document is open waits for UpdateInfo.
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    EXPECT_EQ(Put(printer, 1016, KTVariant::i2(13)), 0);
    // The put was accepted, but reading still gives the old paper until 11014 is called.
    ASSERT_EQ(Get(printer, 1016, &v), 0);
    EXPECT_EQ(v.iVal, 9);
    EXPECT_EQ(Put(printer, 1026, KTVariant::boolean(1)), 0);
    ASSERT_EQ(Get(printer, 1026, &v), 0);
    EXPECT_EQ(v.boolVal, 0);
    // Takes over both waiting values, the paper and the switch, in one call.
    EXPECT_EQ(Call(printer, 11014, {}), 0);
    ASSERT_EQ(Get(printer, 1016, &v), 0);
    EXPECT_EQ(v.iVal, 13);
    ASSERT_EQ(Get(printer, 1026, &v), 0);
    EXPECT_EQ(v.boolVal, 1);
    EXPECT_EQ(Put(printer, 1021, KTVariant::ui2(1)), -10301); // copies: before the document only
    EXPECT_EQ(Call(printer, 11002, {KTVariant::boolean(0)}), 0);
    EXPECT_EQ(Call(printer, 11003, {}), 0);
}

TEST_F(PrinterTest, PendingSettingsBlockOpeningAndWholeRecordsExcludeSingleValues)
{
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Put(printer, 1020, KTVariant::ui2(2)), 0);
    // A value that waits for 11014 blocks opening, so a document cannot start with settings that
    // are half applied.
    EXPECT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), -10117);
    // The caller provides the buffer, so its size has to come from the printer's current record.
    std::vector<uint8_t> record(printer->devMode()->byteSize());
    // Reads the record in force. The orientation put above is still pending, so this copy holds
    // the old value 1, which the restore further down brings back.
    EXPECT_EQ(Call(printer, 11016, {KTVariant::pointer(VT_PTR, record.data())}), 0);
    // A whole record would overwrite the single value that is waiting, so it is refused until that
    // has been taken over.
    EXPECT_EQ(Call(printer, 11017, {KTVariant::pointer(VT_PTR, record.data())}), -10116);
    ASSERT_EQ(Call(printer, 11014, {}), 0);
    KTVariant v{};
    ASSERT_EQ(Get(printer, 1020, &v), 0);
    EXPECT_EQ(v.uiVal, 2);
    ASSERT_EQ(Get(printer, 1017, &v), 0);
    EXPECT_EQ(v.iVal, 2970); // the measured landscape sheet
    // With nothing pending the same record is accepted, and it waits for 11014 in its turn.
    EXPECT_EQ(Call(printer, 11017, {KTVariant::pointer(VT_PTR, record.data())}), 0);
    // The rule holds the other way round too: while a whole record waits, a single value is
    // refused.
    EXPECT_EQ(Put(printer, 1016, KTVariant::i2(13)), -10115);
    ASSERT_EQ(Call(printer, 11014, {}), 0);
    ASSERT_EQ(Get(printer, 1020, &v), 0);
    // The orientation is back at 1, the value from when the record was read.
    EXPECT_EQ(v.uiVal, 1);
    record[0] = 99; // not one of our records
    // A record with a changed first byte is refused when it is handed over, not later at 11014.
    EXPECT_EQ(Call(printer, 11017, {KTVariant::pointer(VT_PTR, record.data())}), -10008);
    Call(printer, 11003, {});
}

TEST_F(PrinterTest, AFailedSpoolIsReportedNotSuccess)
{
    // A path in a folder that does not exist, so the file cannot be written.
    g_pdfFile = folder + QStringLiteral("/no such folder/out.pdf");
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    // Opening succeeds in spite of the bad path; the failure appears when the document is closed
    // and must be returned there.
    EXPECT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), -12003);
    KTVariant v{};
    ASSERT_EQ(Get(printer, 1011, &v), 0);
    // A failed close still ends the document. The status is 16, as on an idle printer, and not
    // 128.
    EXPECT_EQ(v.uiVal, 16);
    Call(printer, 11003, {});
}

TEST_F(PrinterTest, ClosingWaitsForThePageOnThePrintThread)
{
    KTReport30* report = NewReport(engine);
    AddBox(report, 1, 10, 10, 50, 50);
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Put(printer, 1024, KTVariant::boolean(1)), 0);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    // With 1024 switched on, the page goes to the print thread and the call answers -10400 instead
    // of 0.
    EXPECT_EQ(PrintPage(printer, report), -10400);
    const KTResult second = PrintPage(printer, report);
    // The answer depends on how far the thread has got with the first page, so three results are
    // allowed.
    EXPECT_TRUE(second == -10402 || second == -10400 || second == -10313) << second;
    ASSERT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    // The second page may or may not have been accepted, but the first must be in the file, which
    // fails if closing does not wait for the thread.
    EXPECT_GE(PageSizesMm(g_pdfFile).size(), 1u);
    Call(printer, 11003, {});
}

TEST_F(PrinterTest, DeletingAnOpenJobAbandonsIt)
{
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    EXPECT_EQ(Call(printer, 11003, {}), 0);
    EXPECT_FALSE(QFile::exists(g_pdfFile));
    // The printer is gone by now, so the pointer may be looked up but not followed.
    EXPECT_EQ(KTPrinter30::FindLive(printer), nullptr);
}

TEST_F(PrinterTest, TheCancelDialogStopsTheJob)
{
    KTPrinter30* printer = nullptr;
    ASSERT_EQ(engine->CreatePrinter(u"", &printer), 0);
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), 0);
    ASSERT_NE(printer->cancelDialog(), nullptr);
    EXPECT_EQ(printer->cancelDialog()->windowTitle(), QStringLiteral("印刷中"));
    Str caption(u"");
    // The caption is put while the document is open and reaches the visible dialog at once,
    // without 11014.
    EXPECT_EQ(Put(printer, 1006, caption), 0);
    EXPECT_EQ(printer->cancelDialog()->windowTitle(), QString());
    // click() runs the connected slots before it returns, so the status can be read straight
    // afterwards.
    printer->cancelDialog()->cancelButton()->click();
    KTVariant v{};
    ASSERT_EQ(Get(printer, 1011, &v), 0);
    EXPECT_EQ(v.uiVal, 4096);
    // The job is already cancelled, and a second cancel is reported as an error.
    EXPECT_EQ(printer->CancelJob(), -9);
    KTReport30* report = NewReport(engine);
    EXPECT_EQ(PrintPage(printer, report), -10112);
    // The printer stays cancelled until the document is closed, so neither a page nor a new
    // document is accepted.
    EXPECT_EQ(Call(printer, 11001, {KTVariant::ui4(0)}), -10112);
    // Closing with true would normally write the file. After a cancel it still answers 0 but
    // writes nothing, and the status returns to 16.
    EXPECT_EQ(Call(printer, 11002, {KTVariant::boolean(1)}), 0);
    EXPECT_FALSE(QFile::exists(g_pdfFile));
    ASSERT_EQ(Get(printer, 1011, &v), 0);
    EXPECT_EQ(v.uiVal, 16);
    Call(printer, 11003, {});
}

TEST_F(PrinterTest, DispatchChecks)
{
    KTPrinter30* printer = NewPrinter(engine);
    KTVariant r{};
    // A put takes one value, and a second one is refused.
    EXPECT_EQ(invoke(printer, 1007, INVOKE_PROPERTYPUT, {KTVariant::boolean(0), KTVariant::boolean(0)}, &r), -7);
    EXPECT_EQ(Call(printer, 11002, {}), -7);
    EXPECT_EQ(Call(printer, 11003, {KTVariant::i4(1)}), -7);
    EXPECT_EQ(Call(printer, 11010, {KTVariant::i4(0)}), -7);
    EXPECT_EQ(Get(printer, 1010, &r), -6);
    KTVariant arg = KTVariant::ui4(0);
    KTArgList list{&arg, 1};
    // Calls Invoke directly to pass a null result pointer, which is answered with -4.
    EXPECT_EQ(printer->Invoke(11001, INVOKE_METHOD, &list, nullptr), -4);
    // The refused calls above left the printer alive, so the deletion still succeeds.
    EXPECT_EQ(Call(printer, 11003, {}), 0);
}

} // namespace
} // namespace kttest

namespace kttest {
namespace {

// Acts on the selection dialog once it is on screen, then closes it.
void WhenDialogShows(std::function<void(SelectPrinterDialog&)> act, bool accept)
{
    // Captures by value, because this function returns before the timer fires. It must be called
    // before the dialog is opened, since opening blocks until the dialog closes.
    QTimer::singleShot(0, [act, accept] {
        auto* dialog = dynamic_cast<SelectPrinterDialog*>(QApplication::activeModalWidget());
        // A failed cast covers both no modal window and one of another type. The failure is
        // recorded here, and the return keeps the null pointer from being used.
        if (!dialog) {
            ADD_FAILURE() << "no selection dialog";
            return;
        }
        act(*dialog);
        accept ? dialog->accept() : dialog->reject();
    });
}

TEST_F(PrinterTest, SelectionDialogCancelledChangesNothing)
{
    KTPrinter30* printer = NewPrinter(engine);
    WhenDialogShows([](SelectPrinterDialog& d) { d.outputPaperBox()->click(); }, false);
    KTVariant accepted{};
    ASSERT_EQ(Call(printer, 11013, {KTVariant::ui4(0), KTVariant::ui4(0)}, &accepted), 0);
    // Cancelling is not an error: the call returns 0 and reports the choice in its result.
    EXPECT_EQ(accepted.boolVal, 0);
    KTVariant v{};
    ASSERT_EQ(Get(printer, 1011, &v), 0);
    EXPECT_EQ(v.uiVal, 16);
    Call(printer, 11003, {});
}

TEST_F(PrinterTest, ParentWindowsAreWindowHandles)
{
    QWidget host;
    host.setGeometry(100, 100, 600, 400);
    host.show();
    const uint32_t handle = ob::window::HandleOf(&host);
    KTPrinter30* printer = nullptr;
    ASSERT_EQ(engine->CreatePrinter(u"", &printer), 0);
    EXPECT_EQ(Call(printer, 11001, {KTVariant::ui4(handle + 1000)}), -7) << "no window has that handle";
    // The refused handle opened nothing, otherwise this call would answer -10109.
    ASSERT_EQ(Call(printer, 11001, {KTVariant::ui4(handle)}), 0);
    ASSERT_NE(printer->cancelDialog(), nullptr);
    EXPECT_EQ(printer->cancelDialog()->parentWidget(), &host);
    EXPECT_FALSE(printer->cancelDialog()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(Call(printer, 11002, {KTVariant::boolean(0)}), 0);

    // The selection dialog runs over its parent, which is disabled meanwhile.
    bool ownerWasDisabled = false;
    QWidget* dialogParent = nullptr;
    // Capturing by reference is fine here, because the function runs while the call to 11013 below
    // is still waiting on the dialog.
    WhenDialogShows([&](SelectPrinterDialog& d) {
        ownerWasDisabled = !host.isEnabled();
        // The dialog may be gone after the call, so its parent is noted while it is open.
        dialogParent = d.parentWidget();
    }, false);
    KTVariant accepted{};
    ASSERT_EQ(Call(printer, 11013, {KTVariant::ui4(handle), KTVariant::ui4(0)}, &accepted), 0);
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_EQ(dialogParent, &host);
    // The owner must be usable again even though the dialog was cancelled.
    EXPECT_TRUE(host.isEnabled());
    Call(printer, 11003, {});
}

TEST_F(PrinterTest, SelectionDialogTakesItsLayoutOnlyWithTheOutputPaperBox)
{
    KTPrinter30* printer = NewPrinter(engine);
    ASSERT_EQ(Put(printer, 1027, KTVariant::ui2(2)), 0);
    // Unchecked: the layout values stay, the paper chosen is taken.
    WhenDialogShows(
        [](SelectPrinterDialog& d) {
            // The layout controls are locked as long as the output paper box is unchecked.
            EXPECT_FALSE(d.scaleBox()->isEnabled());
            EXPECT_EQ(d.statusLabel()->text(), QStringLiteral("準備完了"));
            // Finds the paper by its key and not by a fixed position, so the order of the list
            // does not matter. It comes back as code 13 below.
            d.paperList()->setCurrentIndex(d.paperList()->findText(QPageSize(QPageSize::JisB5).key()));
        },
        true);
    KTVariant accepted{};
    ASSERT_EQ(Call(printer, 11013, {KTVariant::ui4(0), KTVariant::ui4(0)}, &accepted), 0);
    EXPECT_NE(accepted.boolVal, 0);
    KTVariant v{};
    ASSERT_EQ(Get(printer, 1027, &v), 0);
    EXPECT_EQ(v.uiVal, 2);
    ASSERT_EQ(Get(printer, 1016, &v), 0);
    EXPECT_EQ(v.iVal, 13);
    // Checked: scaling on at a typed 3 %, which cannot stay below 5.
    WhenDialogShows(
        [](SelectPrinterDialog& d) {
            d.outputPaperBox()->click();
            // The indices 2 and 8 follow the child order of the dialog's radio buttons and have to
            // change if buttons are added or moved.
            d.findChildren<QRadioButton*>()[2]->click(); // ＯＮ
            d.findChildren<QRadioButton*>()[8]->click(); // 任意倍率
            d.scaleBox()->setValue(3);
        },
        true);
    ASSERT_EQ(Call(printer, 11013, {KTVariant::ui4(0), KTVariant::ui4(0)}, &accepted), 0);
    ASSERT_EQ(Get(printer, 1036, &v), 0);
    EXPECT_EQ(v.boolVal, 1);
    ASSERT_EQ(Get(printer, 1028, &v), 0);
    EXPECT_EQ(v.uiVal, 5);
    ASSERT_EQ(Get(printer, 1027, &v), 0);
    // No layout button was touched, so even with the box checked the layout put at the start comes
    // back unchanged.
    EXPECT_EQ(v.uiVal, 2);
    Call(printer, 11003, {});
}

TEST_F(PrinterTest, PrinterForAReportTakesItsTitleAndPaper)
{
    KTReport30* report = NewReport(engine, 13, 2);
    Str title(u"見積書");
    ASSERT_EQ(Put(report, 5002, title), 0);
    ASSERT_EQ(Put(report, 5010, KTVariant::ui2(3)), 0);
    // Queued before the call that makes the printer, because that call shows the selection dialog
    // and waits for it.
    WhenDialogShows([](SelectPrinterDialog&) {}, true);
    KTVariant made{};
    ASSERT_EQ(Call(engine, 10003, {KTVariant::dispatch(report), KTVariant::ui4(0), KTVariant::ui4(0)}, &made), 0);
    auto* printer = static_cast<KTPrinter30*>(made.pdispVal);
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(GetText(printer, 1029), u"見積書");
    // The message is built from the report's title; the test did not put it itself.
    EXPECT_EQ(GetText(printer, 1008), u"「 見積書 」を印刷中です。");
    KTVariant v{};
    ASSERT_EQ(Get(printer, 1016, &v), 0);
    EXPECT_EQ(v.iVal, 13);
    ASSERT_EQ(Get(printer, 1020, &v), 0);
    EXPECT_EQ(v.uiVal, 2);
    Call(printer, 11003, {});
    WhenDialogShows([](SelectPrinterDialog&) {}, false);
    // Here a cancelled dialog is an error, -10311, because no printer results. The 11013 call
    // answers 0 in the same case.
    EXPECT_EQ(Call(engine, 10003, {KTVariant::dispatch(report), KTVariant::ui4(0), KTVariant::ui4(0)}, &made), -10311);
    // The variant still held the deleted printer from the first call, so the failing call has to
    // overwrite it with null.
    EXPECT_EQ(made.pdispVal, nullptr);
}

TEST(PrinterStatusTexts, WholeValuesOnly)
{
    EXPECT_EQ(PrinterStatusText(0), QStringLiteral("準備完了"));
    EXPECT_EQ(PrinterStatusText(0x400), QStringLiteral("印刷中"));
    EXPECT_EQ(PrinterStatusText(0x1000000), QStringLiteral("省電力"));
    // 0x401 contains the bit of 0x400 but is a different value, so it gives the text for unknown
    // and not the one for printing.
    EXPECT_EQ(PrinterStatusText(0x401), QStringLiteral("不明"));
}

} // namespace
} // namespace kttest
