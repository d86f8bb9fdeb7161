// Drawing shapes through the object library's drawer onto a 600-dpi page
// image, each against the nearest plain QPainter call on the same kind of
// image in the same run: the counter x_painter is kit time / painter time.
#include "WRBorders.h"
#include "WRDrawer.h"
#include "WREllipses.h"
#include "WRStyles.h"

#include "DeviceContext.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <functional>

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

double Seconds(const std::function<void()>& f, int n)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs the kit drawing in the timed loop, then times both side by side for the ratio.
void Compare(benchmark::State& state, const std::function<void(WRDrawer&)>& kit,
             const std::function<void(QPainter&)>& painter)
{
    QImage image = Page();
    ob::gdi::DeviceContext dc(&image);
    WRDrawer drawer;
    drawer.Attach(dc.handle(), 0, 600, 600, 600, 600);
    for (auto _ : state)
        kit(drawer);
    QImage plain = Page();
    QPainter p(&plain);
    constexpr int n = 50;
    const double k = Seconds([&] { kit(drawer); }, n);
    const double q = Seconds([&] { painter(p); }, n);
    state.counters["x_painter"] = k / q;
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
BENCHMARK(BM_HairlineBox);

void BM_DashedLine(benchmark::State& state)
{
    WRLineStyle s;
    s.setLineDefaults();
    s.lineType = wrLINETYPE_DASH;
    s.lineWidth = 0.5f;
    Compare(state, [&](WRDrawer& d) { d.DrawLine(100, 500, 1300, 500, s); },
            [](QPainter& p) {
                QPen pen(Qt::black, 4, Qt::DashLine, Qt::RoundCap);
                p.setPen(pen);
                p.drawLine(100, 500, 1300, 500);
            });
}
BENCHMARK(BM_DashedLine);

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
BENCHMARK(BM_RoundedBoxWithFill);

void BM_CrossHatchFill(benchmark::State& state)
{
    WRBorderStyle s = Box(wrLINETYPE_SOLID, 0);
    s.meshType = 11;   // both diagonals
    Compare(state, [&](WRDrawer& d) { FillBackground(d, {100, 100, 1300, 900}, s); },
            [](QPainter& p) { p.fillRect(100, 100, 1200, 800, QBrush(Qt::black, Qt::DiagCrossPattern)); });
}
BENCHMARK(BM_CrossHatchFill);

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
BENCHMARK(BM_DashedEllipse);

} // namespace
