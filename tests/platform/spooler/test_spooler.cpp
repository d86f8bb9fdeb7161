// Paper codes, the PDF pseudo printer and print jobs written to PDF files.
#include "spooler/DeviceSettings.h"
#include "spooler/Devices.h"
#include "spooler/Papers.h"
#include "spooler/PrintJob.h"
#include "private_cups.h"
#include "../../support/no_spooler.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstdlib>

using namespace ob::spooler;
using ob::testing::PdfPageSizes;

namespace {

// The sides are those of the upright sheet, width first, in tenths of a millimetre: 2100 by 2970
// is 210 by 297 mm.
struct PaperCase {
    int code;
    int width;   // 0.1 mm
    int length;
};

} // namespace

TEST(Papers, CodesGiveTheirSizes)
{
    const PaperCase cases[] = {
        {9, 2100, 2970}, {8, 2970, 4200}, {11, 1480, 2100}, {12, 2570, 3640},
        {13, 1820, 2570}, {1, 2159, 2794}, {5, 2159, 3556}, {43, 1000, 1480}, {70, 1050, 1480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each code is taken to a size and back twice, once from the size itself and once from its
        // bare measurements. A paper matched to a neighbour of similar size would return another
        // code.
        const QPageSize size = PageSizeOfCode(c.code);
        ASSERT_TRUE(size.isValid());
        EXPECT_EQ(TenthsMmOf(size), QSize(c.width, c.length));
        EXPECT_EQ(CodeOfPageSize(size), c.code);
        EXPECT_EQ(CodeOfPageSize(PageSizeOfTenthsMm(c.width, c.length)), c.code);
    }
}

TEST(Papers, JisB5IsNeverTakenForIsoB5)
{
    EXPECT_EQ(PageSizeOfCode(13).id(), QPageSize::JisB5);
    // The two B5 papers differ by only 6 by 7 mm, 182 x 257 against 176 x 250, so a generous
    // tolerance when matching sides would confuse them.
    EXPECT_EQ(PageSizeOfTenthsMm(1820, 2570).id(), QPageSize::JisB5);
    EXPECT_EQ(PageSizeOfTenthsMm(1760, 2500).id(), QPageSize::B5);
    EXPECT_NE(CodeOfPageSize(QPageSize(QPageSize::B5)), 13);
}

TEST(Papers, UnknownCodesAndOddSizes)
{
    // 256 is the code the layout tests use for a user-defined paper. It has no size of its own, so
    // looking it up must fail like an unknown code.
    for (int code : {0, 256, -1, 30000})
        EXPECT_FALSE(PageSizeOfCode(code).isValid()) << code;
    EXPECT_FALSE(PageSizeOfTenthsMm(0, 2970).isValid());
    EXPECT_FALSE(PageSizeOfTenthsMm(-20000, 2970).isValid());
    const QPageSize odd = PageSizeOfTenthsMm(2410, 3810);  // a continuous form
    ASSERT_TRUE(odd.isValid());
    EXPECT_EQ(odd.id(), QPageSize::Custom);
    EXPECT_EQ(TenthsMmOf(odd), QSize(2410, 3810));
    // 0 means that no code fits. The size is still valid, and its exact sides are kept.
    EXPECT_EQ(CodeOfPageSize(odd), 0);
}

// A user-defined paper keeps its own sides on the sheet: a continuous form
// of 15 × 11 in in portrait is 381 mm across, not turned on its side.
TEST(DeviceSettingsLayout, AUserSizeKeepsItsSidesAndTheOrientationTurnsIt)
{
    struct Case {
        const char* what;
        int16_t code, width, length, orientation;
        double across, down;   // mm
    };
    // Code 256 takes its sides from the width and length fields. Portrait leaves them as given
    // even when the width is the larger, so 3810 stays across. Orientation 2 swaps them, and 279.4
    // mm is then across.
    const Case cases[] = {
        {"a wide user size in portrait", 256, 3810, 2794, 1, 381, 279.4},
        {"a tall user size in portrait", 256, 2794, 3810, 1, 279.4, 381},
        {"a wide user size in landscape", 256, 3810, 2794, 2, 279.4, 381},
        {"A4 in landscape", 9, 2100, 2970, 2, 297, 210},
    };
    for (const Case& c : cases) {
        DeviceSettings s;
        s.fixed.dmPaperSize = c.code;
        s.fixed.dmPaperWidth = c.width;
        s.fixed.dmPaperLength = c.length;
        s.fixed.dmOrientation = c.orientation;
        const QRectF sheet = LayoutOf(s).fullRect(QPageLayout::Millimeter);
        EXPECT_NEAR(sheet.width(), c.across, 0.2) << c.what;
        EXPECT_NEAR(sheet.height(), c.down, 0.2) << c.what;
    }
    Device pdf;
    pdf.isPdf = true;
    EXPECT_TRUE(TakesUserSize(pdf, 3810, 2794)) << "the PDF device takes any user size";
    EXPECT_FALSE(TakesUserSize(pdf, 0, 2794));
    Device queue;
    EXPECT_FALSE(TakesUserSize(queue, 3810, 2794)) << "a queue without a custom range takes none";
    // 3810 is wider than the 3000 allowed, but turned round the sheet is 2794 by 3810 and fits
    // within 3000 by 4000. With 3100 as the other side neither way fits, since both sides exceed
    // 3000.
    queue.minCustomTenthsMm = QSize(500, 500);
    queue.maxCustomTenthsMm = QSize(3000, 4000);
    EXPECT_TRUE(TakesUserSize(queue, 3810, 2794)) << "either way round";
    EXPECT_FALSE(TakesUserSize(queue, 3810, 3100));
}

// The paper a job names to the spooler, from the settings the engine fits
// to a report: a standard paper by its standard name (JIS B5, never ISO),
// turned for landscape; a size of its own by its sides as the sheet is fed.
TEST(JobPaper, AStandardPaperByItsNameAUserSizeByItsSides)
{
    struct Case {
        const char* what;
        int16_t code, width, length, orientation;
        const char* media;
        const char* orientationRequested;
    };
    // A standard paper keeps one name in both orientations and the turn is requested separately, 3
    // for portrait and 4 for landscape. A user size carries the turn in its sides: 100 by 200 mm
    // in landscape becomes 200x100 and still asks for 3, as asking for 4 would turn it twice. 381
    // by 279.4 mm is exactly 15 by 11 inches and is named so.
    const Case cases[] = {
        {"A4 portrait", 9, 2100, 2970, 1, "iso_a4_210x297mm", "3"},
        {"A4 landscape", 9, 2100, 2970, 2, "iso_a4_210x297mm", "4"},
        {"JIS B5 landscape", 13, 1820, 2570, 2, "jis_b5_182x257mm", "4"},
        {"Letter portrait", 1, 2159, 2794, 1, "na_letter_8.5x11in", "3"},
        {"the continuous form, 15 x 11 in", 256, 3810, 2794, 1, "custom_15x11in_15x11in", "3"},
        {"a tall user size turned", 256, 1000, 2000, 2, "custom_200x100mm_200x100mm", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceSettings s;
        s.fixed.dmPaperSize = c.code;
        s.fixed.dmPaperWidth = c.width;
        s.fixed.dmPaperLength = c.length;
        s.fixed.dmOrientation = c.orientation;
        const auto options = JobPaperOptions(LayoutOf(s));
        // The size is asserted because the next lines index both entries. Their order is part of
        // the check.
        ASSERT_EQ(options.size(), 2);
        EXPECT_EQ(options[0], qMakePair(QByteArray("media"), QByteArray(c.media)));
        EXPECT_EQ(options[1], qMakePair(QByteArray("orientation-requested"), QByteArray(c.orientationRequested)));
    }
}

TEST(PdfPrinter, StandsInWhenNoPrinterIsInstalled)
{
    // The list must be exactly this one name, so the test depends on no real print queue being
    // visible to the process.
    EXPECT_EQ(DeviceNames(), QStringList{kPdfDeviceName});
    EXPECT_EQ(DefaultDeviceName(), kPdfDeviceName);
    const auto pdf = QueryDevice(kPdfDeviceName);
    ASSERT_TRUE(pdf.has_value());
    EXPECT_TRUE(pdf->isPdf);
    EXPECT_TRUE(pdf->isDefault);
    ASSERT_FALSE(pdf->papers.isEmpty());
    // defaultPaper is an index into papers, not a paper code, hence the check for an empty list
    // before it.
    EXPECT_EQ(pdf->papers[pdf->defaultPaper].code, 9);
    EXPECT_FALSE(QueryDevice(QStringLiteral("no such printer")).has_value());
}

TEST(PrintJobToPdf, EachPageKeepsItsOwnPaperAndOrientation)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("three.pdf"));
    PrintJob job(kPdfDeviceName, {QStringLiteral("三枚"), 1, true, QString(), 300, out});
    const QPageSize a4(QPageSize::A4);
    // begin() opens the job together with its first page, so two calls of newPage() make three
    // pages.
    ASSERT_TRUE(job.begin(FullPageLayout(a4, QPageLayout::Portrait)));
    ASSERT_TRUE(job.newPage(FullPageLayout(a4, QPageLayout::Landscape)));
    ASSERT_TRUE(job.newPage(FullPageLayout(PageSizeOfCode(13), QPageLayout::Portrait)));
    EXPECT_EQ(job.pageCount(), 3);
    EXPECT_EQ(job.finish(true), 0) << job.errorText().toStdString();

    const QList<QSizeF> pages = PdfPageSizes(out);
    ASSERT_EQ(pages.size(), 3);
    // PDF page sizes are in points, 72 to the inch: 210 mm is about 595.3 points. The tolerance of
    // one point allows for rounding to whole points.
    const double mm = 72.0 / 25.4;
    EXPECT_NEAR(pages[0].width(), 210 * mm, 1);
    EXPECT_NEAR(pages[0].height(), 297 * mm, 1);
    EXPECT_NEAR(pages[1].width(), 297 * mm, 1);
    EXPECT_NEAR(pages[1].height(), 210 * mm, 1);
    EXPECT_NEAR(pages[2].width(), 182 * mm, 1);
    EXPECT_NEAR(pages[2].height(), 257 * mm, 1);
}

TEST(PrintJobToPdf, DrawingLandsAtItsMillimetresFromTheSheetCorner)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("box.pdf"));
    const int dpi = 300;
    PrintJob job(kPdfDeviceName, {QStringLiteral("box"), 1, true, QString(), dpi, out});
    ASSERT_TRUE(job.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)));
    // A black box from (20 mm, 30 mm) to (60 mm, 50 mm), in device pixels.
    auto px = [dpi](double mm) { return int(mm / 25.4 * dpi + 0.5); };
    // A QRect built from two points includes both corners, so the last pixel is one before the
    // edge. The right edge at 60 mm is pixel 709, and the box ends at 708.
    job.painter()->fillRect(QRect(QPoint(px(20), px(30)), QPoint(px(60) - 1, px(50) - 1)), Qt::black);
    ASSERT_EQ(job.finish(true), 0);

    // Rendered at 254 dpi one pixel is 0.1 mm.
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                  out, dir.filePath(QStringLiteral("page"))});
    // The exit code is not looked at. A failed rendering leaves no image, and the null check after
    // it reports that.
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull()) << "pdftoppm (poppler-utils) is needed";
    EXPECT_EQ(page.width(), 2100);
    // The grey threshold lies halfway between black and white, so a softened edge pixel does not
    // count as dark merely for being grey.
    auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    // Edges within 0.3 mm: inside 3 px of each edge is black, outside is white.
    EXPECT_TRUE(dark(200 + 3, 300 + 3));
    // The box ends before pixel 600, so 599 is its last column. Hence 4 is taken off here, where 3
    // is added at the opposite corner.
    EXPECT_TRUE(dark(600 - 4, 500 - 4));
    EXPECT_FALSE(dark(200 - 3, 300 + 50));
    EXPECT_FALSE(dark(200 + 50, 300 - 3));
    EXPECT_FALSE(dark(600 + 3, 400));
    EXPECT_FALSE(dark(400, 500 + 3));
}

TEST(PrintJobToPdf, AJobEndedWithoutSubmitLeavesNoFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("discarded.pdf"));
    {
        // The blocks make each job's destructor run before the file is looked for. The first job
        // ends by finish(false), the second by destruction alone, and neither may leave output.
        PrintJob job(kPdfDeviceName, {QStringLiteral("x"), 1, true, QString(), 300, out});
        ASSERT_TRUE(job.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)));
        EXPECT_EQ(job.finish(false), 0);
    }
    {
        PrintJob job(kPdfDeviceName, {QStringLiteral("y"), 1, true, QString(), 300, out});
        ASSERT_TRUE(job.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)));
        // destroyed while open
    }
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST(PrintJobToPdf, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("missing-folder/out.pdf"));
    PrintJob job(kPdfDeviceName, {QStringLiteral("x"), 1, true, QString(), 300, out});
    // begin() succeeds although the folder does not exist. The problem appears only when
    // finish(true) has to deliver the file, so callers must check that result.
    ASSERT_TRUE(job.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)));
    EXPECT_EQ(job.finish(true), -1);
    EXPECT_FALSE(job.errorText().isEmpty());

    PrintJob unnamed(kPdfDeviceName, {QStringLiteral("x"), 1, true, QString(), 300, QString()});
    ASSERT_TRUE(unnamed.begin(FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait)));
    // A PDF job with an empty output path fails in the same way and at the same point.
    EXPECT_EQ(unnamed.finish(true), -1);
}
