// The control on its host: invisible at run time, a white square on a
// design surface (no icon is bundled), and an extent of 32 x 32 screen
// pixels in 0.01 mm that the host cannot change.
#include "ControlTestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

using namespace kt::control;

namespace {

QImage Drawn(const CVORIVE30Ctrl& control, bool designMode)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    control.OnDraw(painter, QRect(8, 8, 32, 32), designMode);
    return image;
}

TEST(ControlOnItsHost, DrawsNothingAtRunTimeAndItsBoundsOnADesignSurface)
{
    auto control = CVORIVE30Ctrl::Create();
    ASSERT_TRUE(control);
    const QImage running = Drawn(*control, false);
    EXPECT_EQ(running.pixelColor(20, 20), QColor(0, 0, 255));
    ASSERT_TRUE(CVORIVE30Ctrl::ControlIcon().isNull()) << "the white fill stands for a missing icon";
    const QImage design = Drawn(*control, true);
    EXPECT_EQ(design.pixelColor(8, 8), QColor(Qt::white));
    EXPECT_EQ(design.pixelColor(39, 39), QColor(Qt::white));
    EXPECT_EQ(design.pixelColor(40, 40), QColor(0, 0, 255)) << "nothing outside the bounds";
    EXPECT_EQ(design.pixelColor(7, 20), QColor(0, 0, 255));
}

TEST(ControlOnItsHost, KeepsThirtyTwoPixelsSquareInHundredthsOfAMillimetre)
{
    auto control = CVORIVE30Ctrl::Create();
    ASSERT_TRUE(control);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int dpi = int(screen->logicalDotsPerInchX() + 0.5);
    const int expected = (32 * 2540 + dpi / 2) / dpi;
    EXPECT_EQ(control->Extent().width(), expected);
    if (dpi == 96)
        EXPECT_EQ(control->Extent(), QSize(847, 847));
    control->SetExtent(QSize(5000, 1200));
    EXPECT_EQ(control->Extent().width(), expected);
    control->ResetExtent();
    EXPECT_EQ(control->Extent().width(), expected);
}

} // namespace
