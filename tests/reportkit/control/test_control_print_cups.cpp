// Printing through the control onto a queue of a private spooler: a loaded
// report printed page by page, and pages of a preview printed by the host's
// answer to the preview's print button. The documents that arrive are read
// back as text, page by page.
#include "ControlTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include "WindowHandles.h"
#include "forms/Prompter.h"
#include "private_cups.h"

using namespace kt::control;
using namespace kttest;
namespace av = ob::automation;

namespace {

// Shared by the whole test program: OneQueue fills it before the first test and clears it after
// the last, and Finish reads arriving jobs through it.
ob::testing::PrivateCups* spooler = nullptr;

// Starts one spooler for the whole run instead of one per test, so every test prints to the same
// queue and job numbers tell the documents apart.
struct OneQueue : ::testing::Environment {
    void SetUp() override
    {
        // The pointer is set before the first assertion, so TearDown still has the object to
        // delete when starting or adding the queue fails.
        spooler = new ob::testing::PrivateCups;
        ASSERT_TRUE(spooler->start()) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addQueue(QStringLiteral("ob-office"))) << spooler->error().toStdString();
    }
    void TearDown() override
    {
        delete spooler;
        spooler = nullptr;
    }
};
// Initialising this variable registers the environment before the tests run. GoogleTest takes
// ownership of the object, so it must not be deleted here.
const auto* env = ::testing::AddGlobalTestEnvironment(new OneQueue);

constexpr int32_t kText = 0x4010;
// Holds no spaces, so it can be searched for unchanged in the text PageTexts returns, which has
// its spaces stripped.
const QString kStamp = QStringLiteral("社外秘");

// The text of every page of a PDF, in order.
QStringList PageTexts(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // pdftotext ends each page with a form feed, so two pages split into three pieces, the last
    // one empty. Only that one piece is dropped below; a blank page before it still counts. No
    // output at all gives an empty list.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // Text extraction may put spaces and line breaks between glyphs, which would break a search
    // for a whole title.
    for (QString& page : pages)
        page.remove(QChar(u' ')).remove(QChar(u'\n'));
    return pages;
}

// The inked box of page 1 of a PDF rendered at `dpi`, in millimetres.
QRectF InkMm(const QString& pdf, int dpi)
{
    const QString prefix = pdf + QStringLiteral("-ink");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                          QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    p.waitForFinished(60000);
    // With -singlefile the picture is named after the prefix alone, without a page number. If it
    // cannot be read the image has no pixels, the loops do not run and the result is an empty
    // rectangle, which the caller checks for.
    const QImage image(prefix + QStringLiteral(".png"));
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    // Millimetres per pixel: at 200 dpi 25.4 / 200 = 0.127, so a box 100 pixels wide gives 12.7
    // mm.
    const double mm = 25.4 / dpi;
    return QRectF(box.x() * mm, box.y() * mm, box.width() * mm, box.height() * mm);
}

QString PageTitle(int n) { return QStringLiteral("御見積書第%1頁").arg(n); }

// Each test gets its own control, but all share the reports folder and the queue of the spooler.
struct ControlPrintTest : ::testing::Test {
    std::shared_ptr<CVORIVE30Ctrl> control = CVORIVE30Ctrl::Create();

    void SetUp() override
    {
        ASSERT_TRUE(control);
        QDir().mkpath(QStringLiteral("reports"));
        control->setReportPath(QDir::current().absoluteFilePath(QStringLiteral("reports")));
        control->setTempPath(QDir::current().absoluteFilePath(QStringLiteral("reports")));
    }

    // A template with the stamp on layer 1 and the title "TITLE" on layer 2.
    void WriteTemplate(const QString& file)
    {
        // Both tests that reuse a file name start from a fresh template, not from one left by an
        // earlier run.
        QFile::remove(QStringLiteral("reports/") + file);
        HeldReport report(control->CreateReport());
        auto stamp = report->Layer(1)->Create(kText, 150, 10, 40, 12);
        stamp->setName(QStringLiteral("STAMP"));
        stamp->setFontSize(14);
        stamp->setText(kStamp);
        // The title gets no text here; each test sets it before printing. With the stamp at 150 to
        // 190 mm across and 10 to 22 mm down, and the title from 20 mm across and 40 to 55 mm
        // down, the two together span most of the page width.
        auto title = report->Layer(2)->Create(kText, 20, 40, 150, 15);
        title->setName(QStringLiteral("TITLE"));
        title->setFontSize(16);
        KitString name(file);
        ASSERT_EQ(EngineMethod(report->EngineReport(), 15002, {name.value(), av::Variant::boolean(0)}), 0);
    }

    std::shared_ptr<CWRPrinter> QueuePrinter()
    {
        auto printer = control->CreatePrinter();
        // The printer is expected to name the spooler's queue without being told to. In these
        // calls a second argument of 1 reads a member and 2 writes it. EXPECT is used because
        // ASSERT cannot return from a function with a result.
        EXPECT_EQ(printer->Invoke(4, 1).text, QStringLiteral("ob-office"));
        printer->setCancelDlg(false);
        return printer;
    }

    // Closes the printer's document and waits for what arrives.
    QString Finish(const std::shared_ptr<CWRPrinter>& printer)
    {
        // The job number has to be read before the printer is closed and deleted. Callers treat an
        // empty returned path as a failure.
        const int32_t job = printer->Invoke(29, 1).integer;
        printer->ClosePrinter(true);
        printer->Delete();
        EXPECT_GT(job, 0);
        return spooler->waitForJob(job);
    }
};

TEST_F(ControlPrintTest, ALoadedReportPrintsItsPagesOnTheQueue)
{
    WriteTemplate(QStringLiteral("quote.v30"));
    HeldReport report(control->LoadReport(QStringLiteral("quote.v30")));
    auto title = report->Layer(2)->WRObject(Value::str(QStringLiteral("TITLE")));
    auto printer = QueuePrinter();
    printer->OpenPrinter(0);
    // One report object is printed twice with its title changed in between, so each page must keep
    // the text it had when ReportPrint was called.
    for (int n = 1; n <= 2; ++n) {
        title->setText(PageTitle(n));
        printer->ReportPrint(report.get());
    }
    // Read before Finish, which deletes the printer.
    EXPECT_EQ(printer->Invoke(24, 1).integer, 2);
    const QString arrived = Finish(printer);
    ASSERT_FALSE(arrived.isEmpty());
    const QStringList pages = PageTexts(arrived);
    ASSERT_EQ(pages.size(), 2);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(pages[n - 1].contains(PageTitle(n))) << pages[n - 1].toStdString();
        EXPECT_TRUE(pages[n - 1].contains(kStamp));
    }
    EXPECT_EQ(control->LastError(), 0);
}

TEST_F(ControlPrintTest, TextPrintedAtHalfScaleKeepsItsPlaceAndSizeOnTheScaledPage)
{
    WriteTemplate(QStringLiteral("quote.v30"));
    HeldReport report(control->LoadReport(QStringLiteral("quote.v30")));
    report->Layer(2)->WRObject(Value::str(QStringLiteral("TITLE")))->setText(PageTitle(1));
    // Index 0 is the full-size print, index 1 the same report at 50 percent.
    QRectF ink[2];
    for (int scaled = 0; scaled < 2; ++scaled) {
        auto printer = QueuePrinter();
        // The scaling members are set before OpenPrinter, on a new printer for each pass, so the
        // first pass stays unscaled.
        if (scaled) {
            printer->Invoke(34, 2, {Value::boolean(true)});   // ScalePrint
            printer->Invoke(27, 2, {Value::i4(50)});          // ScallingFactor
            printer->Invoke(36, 2, {Value::i4(1)});           // ScalePrintLayout: from the top-left corner
        }
        printer->OpenPrinter(0);
        printer->ReportPrint(report.get());
        const QString arrived = Finish(printer);
        ASSERT_FALSE(arrived.isEmpty());
        ink[scaled] = InkMm(arrived, 200);
        ASSERT_FALSE(ink[scaled].isEmpty());
    }
    // Title and stamp together: every edge of the ink halves.
    EXPECT_NEAR(ink[0].left(), 20.0, 1.0);
    // The tolerance of 0.4 mm is about three pixels at 200 dpi. Ink starting at 20 mm must start
    // near 10 mm when scaled; comparing all four edges checks position as well as size.
    EXPECT_NEAR(ink[1].left(), ink[0].left() / 2, 0.4);
    EXPECT_NEAR(ink[1].top(), ink[0].top() / 2, 0.4);
    EXPECT_NEAR(ink[1].right(), ink[0].right() / 2, 0.4);
    EXPECT_NEAR(ink[1].bottom(), ink[0].bottom() / 2, 0.4);
    EXPECT_EQ(control->LastError(), 0);
}

TEST_F(ControlPrintTest, ThePreviewsPrintButtonPrintsTheChosenPagesWithoutLayerOne)
{
    WriteTemplate(QStringLiteral("quote.v30"));
    HeldReport report(control->LoadReport(QStringLiteral("quote.v30")));
    auto title = report->Layer(2)->WRObject(Value::str(QStringLiteral("TITLE")));
    auto preview = control->CreatePreview();
    ASSERT_TRUE(preview);
    preview->OpenPreview(1);
    for (int n = 1; n <= 3; ++n) {
        title->setText(PageTitle(n));
        preview->ReportPrint(report.get());
    }

    // The program's answer: a printer of its own prints the range, layer 1 off.
    std::vector<std::pair<int32_t, int32_t>> asked;
    QString arrived;
    // Runs while the print action is being triggered, and waits for the job itself, so asked and
    // arrived are filled when pressPrint returns. Both ends of the range are printed: 2 to 3 gives
    // two sheets.
    control->events.PreviewPrint = [&](const std::shared_ptr<CWRPreview>& from, int32_t first, int32_t last) {
        asked.push_back({first, last});
        from->setPrintLayer(1, false);
        auto printer = QueuePrinter();
        printer->OpenPrinter(0);
        for (int32_t n = first; n <= last; ++n)
            printer->PreviewPrint(from, n);
        arrived = Finish(printer);
    };
    QWidget* frame = ob::window::FromHandle(uint32_t(preview->Invoke(1000, 1).integer));
    ASSERT_NE(frame, nullptr);
    QAction* print = nullptr;
    for (QAction* a : frame->findChild<QToolBar*>()->actions())
        if (a->text() == QStringLiteral("印刷"))
            print = a;
    ASSERT_NE(print, nullptr);
    auto pressPrint = [&](const QString& first, const QString& last) {
        // The timer is queued before the trigger because the modal dialog holds up trigger() until
        // it closes; the lambda then runs in the dialog's event loop. Its captured references rely
        // on pressPrint not having returned yet.
        QTimer::singleShot(0, [&] {
            QWidget* d = QApplication::activeModalWidget();
            ASSERT_NE(d, nullptr);
            // Picks the third radio button by its position among the dialog's children, so
            // reordering the buttons changes what is chosen.
            d->findChildren<QRadioButton*>()[2]->setChecked(true);
            d->findChild<QLineEdit*>(QStringLiteral("first"))->setText(first);
            d->findChild<QLineEdit*>(QStringLiteral("last"))->setText(last);
            QMetaObject::invokeMethod(d, "accept");
            // A refused range leaves the dialog open. Rejecting it lets trigger() return;
            // otherwise the test would hang.
            if (d->isVisible())
                QMetaObject::invokeMethod(d, "reject");
        });
        print->trigger();
    };

    // A contradictory range is refused inside the dialog: nothing is printed.
    ob::forms::ScriptedPrompter prompter;
    // Supplies the OK for the message about the range, so no person has to answer it.
    prompter.answers = {ob::forms::Answer::OK};
    pressPrint(QStringLiteral("2"), QStringLiteral("1"));
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("開始ページと終了ページの関係に矛盾があります。"));
    EXPECT_TRUE(asked.empty());

    pressPrint(QStringLiteral("2"), QStringLiteral("3"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(2, 3));
    ASSERT_FALSE(arrived.isEmpty());
    const QStringList pages = PageTexts(arrived);
    ASSERT_EQ(pages.size(), 2);
    for (int sheet = 0; sheet < 2; ++sheet) {
        SCOPED_TRACE(sheet);
        // Sheet 0 carries preview page 2 and sheet 1 page 3, hence the offset of 2.
        EXPECT_TRUE(pages[sheet].contains(PageTitle(sheet + 2))) << pages[sheet].toStdString();
        EXPECT_FALSE(pages[sheet].contains(kStamp)) << "layer 1 is off";
    }
    preview->Delete();
    EXPECT_EQ(control->LastError(), 0);
}

} // namespace
