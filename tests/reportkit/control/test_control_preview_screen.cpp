// The preview window on a real X server: a page of Japanese text made
// through the control is shown, the screen is grabbed, and the grab shows a
// white page with dark glyphs where the text stands, on the teal canvas.
// Without an X server (any platform but xcb) the test is skipped.
#include "ControlTestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "WindowHandles.h"

using namespace kt::control;
using namespace kttest;

namespace {

constexpr int32_t kText = 0x4010;
const QColor kTeal(0, 128, 128);

// Report placement of the text (mm) on an A4 portrait page.
constexpr double kTextLeft = 20, kTextTop = 40, kTextWidth = 170, kTextHeight = 20;

bool IsWhite(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }
bool IsDark(QRgb c) { return qGray(c) < 110; }

// Bounding box of the pixels that satisfy `test` inside `area`.
template <class Test> QRect Bounds(const QImage& image, const QRect& area, Test test)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

int Count(const QImage& image, const QRect& area, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

TEST(PreviewOnScreen, APageOfJapaneseTextIsShownWhiteOnTheTealCanvas)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "no X server (platform " << QGuiApplication::platformName().toStdString()
                     << "): the preview is shown only under a real X server";
    auto control = CVORIVE30Ctrl::Create();
    ASSERT_TRUE(control);
    HeldReport report(control->CreateReport());
    auto text = report->Layer(2)->Create(kText, kTextLeft, kTextTop, kTextWidth, kTextHeight);
    text->setFontSize(28);
    text->setText(QStringLiteral("御見積書　株式会社山田工務店"));
    auto preview = control->CreatePreview();
    ASSERT_TRUE(preview);
    preview->OpenPreview(1);
    preview->ReportPrint(report.get());

    QWidget* frame = ob::window::FromHandle(uint32_t(preview->Invoke(1000, 1).integer));
    ASSERT_NE(frame, nullptr);
    frame->setGeometry(40, 40, 700, 900);
    frame->raise();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    preview->Invoke(505, 0); // Redraw
    QTest::qWait(300);

    const QRect onScreen(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    const QImage shot = frame->screen()->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(),
                                                    onScreen.height()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    const QRect everything = shot.rect();
    const QRect canvas = Bounds(shot, everything, [](QRgb c) { return QColor(c) == kTeal; });
    ASSERT_TRUE(canvas.isValid()) << "no teal canvas on the screen";
    ASSERT_GT(canvas.width(), shot.width() / 2);
    const QRect page = Bounds(shot, canvas, IsWhite);
    ASSERT_TRUE(page.isValid()) << "no white page on the canvas";
    // An A4 page, portrait, inside the teal canvas.
    EXPECT_NEAR(double(page.height()) / page.width(), 297.0 / 210.0, 0.03);
    EXPECT_TRUE(canvas.contains(page));
    EXPECT_EQ(QColor(shot.pixel(page.left() - 3, page.center().y())), kTeal);
    EXPECT_EQ(QColor(shot.pixel(page.center().x(), page.bottom() + 3)), kTeal);

    const double pxPerMm = page.width() / 210.0;
    auto onPage = [&](double l, double t, double w, double h) {
        return QRect(page.left() + int(l * pxPerMm), page.top() + int(t * pxPerMm), int(w * pxPerMm),
                     int(h * pxPerMm));
    };
    const QRect textArea = onPage(kTextLeft, kTextTop, kTextWidth, kTextHeight);
    const QRect blankArea = onPage(20, 120, 170, 150);
    const int ink = Count(shot, textArea, IsDark);
    EXPECT_GT(ink, textArea.width() * textArea.height() / 50) << "glyphs inside the text's rectangle";
    EXPECT_EQ(Count(shot, blankArea, IsDark), 0) << "nothing outside it";
    EXPECT_GT(Count(shot, blankArea, IsWhite), blankArea.width() * blankArea.height() * 99 / 100);
    // The glyphs stay inside the text's rectangle.
    const QRect inked = Bounds(shot, page, IsDark);
    EXPECT_TRUE(textArea.adjusted(-2, -2, 2, 2).contains(inked))
        << "ink at " << inked.x() << "," << inked.y() << " " << inked.width() << "x" << inked.height();
    shot.save(QStringLiteral("preview-screen.png"));
    preview->Delete();
}

} // namespace
