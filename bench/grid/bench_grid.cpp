// The detail grid's size: 8,001 rows of 30 columns, filled from code, then
// painted in full, scrolled, sorted and given one row height; the figures
// with the argument 6 have columns 0 to 5 fixed at the left edge.
#include "forms/Units.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

using namespace ob::grid;

namespace {
QApplication& app()
{
    static int argc = 1;
    static char name[] = "bench_grid";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

constexpr int Rows = 8001, Cols = 30;

void layout(FlexGrid& g)
{
    g.SetRows(1);
    g.SetCols(1);
    g.SetRows(Rows);
    g.SetCols(Cols);
    g.SetBackColorAlternate(ob::forms::bgr(0xFFFFC0));
    g.SetEditable(true);
    for (int c = 0; c < Cols; ++c)
        g.SetColWidth(c, c == 1 ? 0 : 1400);
    for (int c = 1; c < Cols; ++c) {
        g.SetTextMatrix(0, c, QString("列%1").arg(c));
        g.SetFixedAlignment(c, AlignCenterCenter);
    }
    for (int c = 6; c <= 16; ++c) {
        g.SetColDataType(c, DataType::Currency);
        g.SetColFormat(c, "#,###");
    }
    g.SetCellCheckedRange(1, 19, Rows - 1, 21, Check::Unchecked);
    g.SetRowHeightMin(300);
}

void fill(FlexGrid& g)
{
    for (int r = 1; r < Rows; ++r) {
        g.SetTextMatrix(r, 0, QString::number(r));
        g.SetTextMatrix(r, 1, QString::number(100000 + r));
        g.SetTextMatrix(r, 2, QStringLiteral("杉　小割"));
        g.SetTextMatrix(r, 3, QStringLiteral("３０×４０"));
        g.SetTextMatrix(r, 4, QStringLiteral("本"));
        g.SetTextMatrix(r, 5, QString::number(r % 97));
        for (int c = 6; c < Cols; ++c)
            g.SetTextMatrix(r, c, QString::number((r * 37 + c * 1009) % 1000000));
    }
}

FlexGrid* makeShownGrid(int fixedCols)
{
    auto* grid = new FlexGrid;
    grid->resize(1280, 900);
    layout(*grid);
    fill(*grid);
    grid->SetFixedCols(fixedCols);
    grid->show();
    QApplication::processEvents();
    return grid;
}

FlexGrid& shownGrid(int fixedCols = 1)
{
    app();
    static FlexGrid* plain = makeShownGrid(1);
    static FlexGrid* fixed = makeShownGrid(6);
    return fixedCols > 1 ? *fixed : *plain;
}
} // namespace

static void BM_LayoutAndFill8001x30(benchmark::State& state)
{
    app();
    FlexGrid g;
    g.resize(1280, 900);
    g.SetFixedCols(int(state.range(0)));
    g.show();
    for (auto _ : state) {
        layout(g);
        fill(g);
        QApplication::processEvents();   // the one coalesced repaint
    }
    state.SetItemsProcessed(state.iterations() * (Rows - 1) * Cols);
}
BENCHMARK(BM_LayoutAndFill8001x30)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

static void BM_FullRepaint(benchmark::State& state)
{
    FlexGrid& g = shownGrid(int(state.range(0)));
    for (auto _ : state) {
        QPixmap p = g.grab();
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

static void BM_ScrollPageAndRepaint(benchmark::State& state)
{
    FlexGrid& g = shownGrid(int(state.range(0)));
    int top = 1;
    for (auto _ : state) {
        top = top + 40 > Rows - 50 ? 1 : top + 40;
        g.SetTopRow(top);
        QPixmap p = g.grab();
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ScrollPageAndRepaint)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

static void BM_SortAllRowsByNumber(benchmark::State& state)
{
    FlexGrid& g = shownGrid();
    bool down = false;
    for (auto _ : state) {
        g.SortRows(1, Rows - 1, 7, 7, down ? SortSetting::GenericDescending : SortSetting::GenericAscending);
        down = !down;
    }
}
BENCHMARK(BM_SortAllRowsByNumber)->Unit(benchmark::kMillisecond);

static void BM_AllRowHeights(benchmark::State& state)
{
    FlexGrid& g = shownGrid(int(state.range(0)));
    int h = 300;
    for (auto _ : state) {
        h = h == 300 ? 450 : 300;
        g.SetRowHeight(-1, h);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AllRowHeights)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

static void BM_InsertAndRemoveRowAtTop(benchmark::State& state)
{
    FlexGrid& g = shownGrid();
    for (auto _ : state) {
        g.AddItem("", 1);
        g.RemoveItem(1);
    }
}
BENCHMARK(BM_InsertAndRemoveRowAtTop)->Unit(benchmark::kMicrosecond);
