// Drawing shapes through the object library's drawer onto a 600-dpi page
// image, each against the cheapest plain QPainter code drawing the same on
// the same kind of image, the two alternating in every iteration: the
// figure ratio_to_painter is kit time / painter time. Beside it, how many
// pixels of the two pages differ after one drawing each (differing_pixels;
// 0 where the painter draws the very same pixels): the anchor draws what the
// kit draws, not something cheaper or dearer.
#include "WRBorders.h"
#include "WRDrawer.h"
#include "WREllipses.h"
#include "WRStyles.h"

#include "DeviceContext.h"

#include "../common/Ratio.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLine>
#include <QPainter>

#include <chrono>
#include <functional>
#include <vector>

using namespace wr;

namespace {

QImage Page()
{
    QImage image(1400, 1000, QImage::Format_RGB32);
    image.setDotsPerMeterX(23622);
    image.setDotsPerMeterY(23622);
    image.fill(Qt::white);
    return image;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

long long DifferingPixels(const QImage& a, const QImage& b)
{
    long long n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            n += p[x] != q[x] ? 1 : 0;
    }
    return n;
}

// Kit and painter each draw on a page of their own, alternating.
void Compare(benchmark::State& state, const std::function<void(WRDrawer&)>& kit,
             const std::function<void(QPainter&)>& painter)
{
    QImage image = Page();
    QImage plain = Page();
    double kitSeconds = 0, painterSeconds = 0;
    {
        ob::gdi::DeviceContext dc(&image);
        WRDrawer drawer;
        drawer.Attach(dc.handle(), 0, 600, 600, 600, 600);
        QPainter p(&plain);
        // Clipped to the page, as the kit's device context is: the raster
        // engine then takes its quicker way for hairlines.
        p.setClipRect(plain.rect());
        for (auto _ : state) {
            const auto t0 = Clock::now();
            kit(drawer);
            const auto t1 = Clock::now();
            painter(p);
            const auto t2 = Clock::now();
            kitSeconds += Seconds(t0, t1);
            painterSeconds += Seconds(t1, t2);
            state.SetIterationTime(Seconds(t0, t1));
        }
    }
    bench::SetRatio(state, "painter", kitSeconds, painterSeconds);
    QImage kitOnce = Page(), painterOnce = Page();
    {
        ob::gdi::DeviceContext dc(&kitOnce);
        WRDrawer drawer;
        drawer.Attach(dc.handle(), 0, 600, 600, 600, 600);
        kit(drawer);
    }
    {
        QPainter p(&painterOnce);
        p.setClipRect(painterOnce.rect());
        painter(p);
    }
    state.counters["differing_pixels"] = double(DifferingPixels(kitOnce, painterOnce));
}

WRBorderStyle Box(std::uint32_t type, float width)
{
    WRBorderStyle s;
    s.setBoxDefaults();
    for (int i = 0; i < 4; ++i) {
        s.type[i] = type;
        s.width[i] = width;
    }
    return s;
}

void BM_HairlineBox(benchmark::State& state)
{
    const WRBorderStyle s = Box(wrLINETYPE_SOLID, 0);
    Compare(state, [&](WRDrawer& d) { DrawBorder(d, {100, 100, 1300, 900}, s); },
            [](QPainter& p) { p.drawRect(100, 100, 1200, 800); });
}
BENCHMARK(BM_HairlineBox)->UseManualTime();

// A 0.5 pt line at 600 dpi is 4 pixels wide (made even), drawn with round
// caps; the kit's dash is 6 and its gap 2 units of 8 pixels (a point, made
// even): the painter draws the same dashes with the same pen.
void BM_DashedLine(benchmark::State& state)
{
    WRLineStyle s;
    s.setLineDefaults();
    s.lineType = wrLINETYPE_DASH;
    s.lineWidth = 0.5f;
    Compare(state, [&](WRDrawer& d) { d.DrawLine(100, 500, 1300, 500, s); },
            [](QPainter& p) {
                p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                QLine dashes[24];
                int n = 0;
                for (int x = 100; x < 1300 && n < 24; x += 64)
                    dashes[n++] = QLine(x, 500, std::min(x + 48, 1300), 500);
                p.drawLines(dashes, n);
            });
}
BENCHMARK(BM_DashedLine)->UseManualTime();

void BM_RoundedBoxWithFill(benchmark::State& state)
{
    WRBorderStyle s = Box(wrLINETYPE_SOLID, 1.0f);
    s.backColor = 0xCCFFCC;
    for (auto& r : s.round)
        r = 100000;   // 1 cm corners
    Compare(state, [&](WRDrawer& d) {
                FillBackground(d, {100, 100, 1300, 900}, s);
                DrawBorder(d, {100, 100, 1300, 900}, s);
            },
            [](QPainter& p) {
                p.setPen(QPen(Qt::black, 8));
                p.setBrush(QColor(0xCC, 0xFF, 0xCC));
                p.drawRoundedRect(100, 100, 1200, 800, 118, 118);
            });
}
BENCHMARK(BM_RoundedBoxWithFill)->UseManualTime();

// Both diagonals at the kit's spacing (4.23 pixels at 96 dpi, 26 at 600) in
// hairlines over the white box: the painter fills the box and draws as many
// lines of the same lengths in one call (the falling ones start at another
// phase, so their pixels differ; the dark pixels are as many).
void BM_CrossHatchFill(benchmark::State& state)
{
    WRBorderStyle s = Box(wrLINETYPE_SOLID, 0);
    s.meshType = 11;   // both diagonals
    Compare(state, [&](WRDrawer& d) { FillBackground(d, {100, 100, 1300, 900}, s); },
            [](QPainter& p) {
                constexpr int L = 100, T = 100, R = 1300, B = 900, W = R - L, H = B - T;
                const int step = int(600 * 4.23 / 96 + 0.5);
                p.fillRect(QRect(QPoint(L, T), QPoint(R - 1, B - 1)), Qt::white);
                p.setPen(QPen(Qt::black, 0));
                static std::vector<QLine> lines;
                lines.clear();
                for (int d = step; d < W + H; d += step) {
                    // Rising: from the top edge (then the right) to the left edge (then the bottom).
                    lines.emplace_back(d <= W ? QPoint(L + d, T) : QPoint(R, T + d - W),
                                       d <= H ? QPoint(L, T + d) : QPoint(L + d - H, B));
                    // Falling: from the top edge (then the left) to the right edge (then the bottom).
                    lines.emplace_back(d <= W ? QPoint(R - d, T) : QPoint(L, T + d - W),
                                       d <= H ? QPoint(R, T + d) : QPoint(R - (d - H), B));
                }
                p.drawLines(lines.data(), int(lines.size()));
            });
}
BENCHMARK(BM_CrossHatchFill)->UseManualTime();

void BM_DashedEllipse(benchmark::State& state)
{
    WREllipseStyle s;
    s.setCircleDefaults();
    s.lineType = wrLINETYPE_DASH;
    s.lineWidth = 1.0f;
    Compare(state, [&](WRDrawer& d) {
                FillEllipse(d, {100, 100, 1300, 900}, s);
                DrawEllipse(d, {100, 100, 1300, 900}, s);
            },
            [](QPainter& p) {
                p.setPen(QPen(Qt::black, 8, Qt::DashLine));
                p.setBrush(Qt::white);
                p.drawEllipse(100, 100, 1200, 800);
            });
}
BENCHMARK(BM_DashedEllipse)->UseManualTime();

} // namespace
