// The detail grid's size: 8,001 rows of 30 columns, filled from code, then
// painted in full, scrolled, sorted and given one row height; the figures
// with the argument 6 have columns 0 to 5 fixed at the left edge.
//
// The anchor is the plainest Qt table doing the same: a QTableView of the
// same size over a QStandardItemModel of the same 8,000 rows of 30 columns
// (the header texts in the horizontal header), with the same column widths,
// row height, alternate row colour and check boxes, the currency columns
// shown with digit grouping by a small delegate, and the numbers held as
// numbers so that the model's own sort orders them. A QTableView has no
// frozen columns, so with the argument 6 the ratio also holds what the fixed
// columns cost. The layout and fill has the plainest model under that view
// instead (FlatModel, one QVariant per cell). Program and anchor alternate
// in every iteration; the figure is ratio_to_plain_table, the anchor's own
// time beside it.
#include "forms/Units.h"
#include "grid/FlexGrid.h"
#include "../common/Ratio.h"

#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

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

// ------------------------------------------------------------------ anchor

// "#,###": digits grouped by threes, nothing for zero.
class GroupedNumber final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        const long long v = value.toLongLong();
        if (v == 0)
            return {};
        std::string digits = std::to_string(v < 0 ? -v : v), out;
        for (size_t i = 0; i < digits.size(); ++i) {
            if (i && (digits.size() - i) % 3 == 0)
                out += ',';
            out += digits[i];
        }
        return QString::fromStdString(v < 0 ? "-" + out : out);
    }
};

struct PlainTable {
    QTableView view;
    GroupedNumber grouped;
    QStandardItemModel* model = nullptr;

    PlainTable()
    {
        view.resize(1280, 900);
        view.setAlternatingRowColors(true);
        QPalette pal = view.palette();
        pal.setColor(QPalette::AlternateBase, ob::forms::bgr(0xFFFFC0));
        view.setPalette(pal);
        view.verticalHeader()->hide();
        view.horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        for (int c = 6; c <= 16; ++c)
            view.setItemDelegateForColumn(c, &grouped);
        view.show();
    }

    // A new model laid out and filled, then put under the view.
    void layoutAndFill()
    {
        auto* m = new QStandardItemModel(Rows - 1, Cols);
        for (int c = 1; c < Cols; ++c)
            m->setHeaderData(c, Qt::Horizontal, QString("列%1").arg(c));
        for (int r = 1; r < Rows; ++r) {
            const int row = r - 1;
            m->setData(m->index(row, 0), r);
            m->setData(m->index(row, 1), 100000 + r);
            m->setData(m->index(row, 2), QStringLiteral("杉　小割"));
            m->setData(m->index(row, 3), QStringLiteral("３０×４０"));
            m->setData(m->index(row, 4), QStringLiteral("本"));
            m->setData(m->index(row, 5), r % 97);
            for (int c = 6; c < Cols; ++c)
                m->setData(m->index(row, c), (r * 37 + c * 1009) % 1000000);
            for (int c = 19; c <= 21; ++c)
                m->setData(m->index(row, c), Qt::Unchecked, Qt::CheckStateRole);
        }
        QAbstractItemModel* old = view.model();
        view.setModel(m);
        delete old;
        model = m;
        for (int c = 0; c < Cols; ++c)
            view.setColumnWidth(c, c == 1 ? 0 : ob::forms::twipsToPixels(1400));
        view.verticalHeader()->setMinimumSectionSize(ob::forms::twipsToPixels(300));
        view.verticalHeader()->setDefaultSectionSize(ob::forms::twipsToPixels(300));
    }

    bool filled() const
    {
        return model && model->rowCount() == Rows - 1 && model->columnCount() == Cols
            && model->index(Rows - 2, 29).data().toInt() == ((Rows - 1) * 37 + 29 * 1009) % 1000000;
    }
};

PlainTable& shownTable()
{
    app();
    static PlainTable* table = [] {
        auto* t = new PlainTable;
        t->layoutAndFill();
        QApplication::processEvents();
        return t;
    }();
    return *table;
}

using bench::Clock;
using bench::Seconds;
// Sums both sides' times and prints the figure.
struct Alternation {
    benchmark::State& state;
    double programSeconds = 0, plainSeconds = 0;
    void add(Clock::time_point p0, Clock::time_point p1, Clock::time_point a0, Clock::time_point a1)
    {
        programSeconds += Seconds(p0, p1);
        plainSeconds += Seconds(a0, a1);
        state.SetIterationTime(Seconds(p0, p1));
    }
    ~Alternation()
    {
        const double n = state.iterations() ? double(state.iterations()) : 1;
        state.counters["plain_table_ms"] = plainSeconds * 1000 / n;
        bench::SetRatio(state, "plain_table", programSeconds, plainSeconds);
    }
};
} // namespace

namespace {
// The anchor of the layout and fill: the plainest table model a QTableView
// can show, one QVariant per cell in a flat vector (numbers held as numbers,
// texts as texts) with the check states of columns 19 to 21 beside it, laid
// out and filled anew under the plain table's view in one model reset.
class FlatModel final : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Cols; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_cells[size_t(i.row() * Cols + i.column())];
        if (role == Qt::CheckStateRole && i.column() >= 19 && i.column() <= 21)
            return m_checks[size_t(i.row() * Cols + i.column())] ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section > 0)
            return m_headers[size_t(section)];
        return QAbstractTableModel::headerData(section, o, role);
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
        return i.column() >= 19 && i.column() <= 21 ? f | Qt::ItemIsUserCheckable : f;
    }

    void layoutAndFill(QTableView& view)
    {
        beginResetModel();
        m_rows = Rows - 1;
        m_headers.assign(Cols, QString());
        for (int c = 1; c < Cols; ++c)
            m_headers[size_t(c)] = QString("列%1").arg(c);
        m_cells.assign(size_t(m_rows * Cols), QVariant());
        m_checks.assign(size_t(m_rows * Cols), 0);
        for (int r = 1; r < Rows; ++r) {
            QVariant* row = &m_cells[size_t((r - 1) * Cols)];
            row[0] = r;
            row[1] = 100000 + r;
            row[2] = QStringLiteral("杉　小割");
            row[3] = QStringLiteral("３０×４０");
            row[4] = QStringLiteral("本");
            row[5] = r % 97;
            for (int c = 6; c < Cols; ++c)
                row[c] = (r * 37 + c * 1009) % 1000000;
        }
        endResetModel();
        if (view.model() != this)
            view.setModel(this);
        for (int c = 0; c < Cols; ++c)
            view.setColumnWidth(c, c == 1 ? 0 : ob::forms::twipsToPixels(1400));
        view.verticalHeader()->setMinimumSectionSize(ob::forms::twipsToPixels(300));
        view.verticalHeader()->setDefaultSectionSize(ob::forms::twipsToPixels(300));
    }

    bool filled() const
    {
        return m_rows == Rows - 1 && index(Rows - 2, 29).data().toInt() == ((Rows - 1) * 37 + 29 * 1009) % 1000000;
    }

private:
    int m_rows = 0;
    std::vector<QString> m_headers;
    std::vector<QVariant> m_cells;
    std::vector<char> m_checks;
};
} // namespace

static void BM_LayoutAndFill8001x30(benchmark::State& state)
{
    app();
    FlexGrid g;
    g.resize(1280, 900);
    g.SetFixedCols(int(state.range(0)));
    g.show();
    PlainTable plain;
    FlatModel flat;
    Alternation figure{state};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        layout(g);
        fill(g);
        QApplication::processEvents();   // the one coalesced repaint
        const auto t1 = Clock::now();
        flat.layoutAndFill(plain.view);
        QApplication::processEvents();
        const auto t2 = Clock::now();
        if (!flat.filled()) {
            state.SkipWithError("the plain table was not filled");
            break;
        }
        figure.add(t0, t1, t1, t2);
    }
    state.SetItemsProcessed(state.iterations() * (Rows - 1) * Cols);
}
BENCHMARK(BM_LayoutAndFill8001x30)->Arg(1)->Arg(6)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_FullRepaint(benchmark::State& state)
{
    FlexGrid& g = shownGrid(int(state.range(0)));
    PlainTable& plain = shownTable();
    Alternation figure{state};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QPixmap p = g.grab();
        benchmark::DoNotOptimize(p);
        const auto t1 = Clock::now();
        QPixmap a = plain.view.grab();
        benchmark::DoNotOptimize(a);
        const auto t2 = Clock::now();
        if (a.size() != p.size()) {
            state.SkipWithError("the plain table is not the grid's size");
            break;
        }
        figure.add(t0, t1, t1, t2);
    }
}
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(6)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_ScrollPageAndRepaint(benchmark::State& state)
{
    FlexGrid& g = shownGrid(int(state.range(0)));
    PlainTable& plain = shownTable();
    Alternation figure{state};
    int top = 1;
    for (auto _ : state) {
        top = top + 40 > Rows - 50 ? 1 : top + 40;
        const auto t0 = Clock::now();
        g.SetTopRow(top);
        QPixmap p = g.grab();
        benchmark::DoNotOptimize(p);
        const auto t1 = Clock::now();
        plain.view.scrollTo(plain.model->index(top - 1, 0), QAbstractItemView::PositionAtTop);
        QPixmap a = plain.view.grab();
        benchmark::DoNotOptimize(a);
        const auto t2 = Clock::now();
        if (plain.view.rowAt(0) != top - 1) {
            state.SkipWithError("the plain table did not scroll to the row");
            break;
        }
        figure.add(t0, t1, t1, t2);
    }
}
BENCHMARK(BM_ScrollPageAndRepaint)->Arg(1)->Arg(6)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_SortAllRowsByNumber(benchmark::State& state)
{
    FlexGrid& g = shownGrid();
    PlainTable& plain = shownTable();
    Alternation figure{state};
    bool down = false;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g.SortRows(1, Rows - 1, 7, 7, down ? SortSetting::GenericDescending : SortSetting::GenericAscending);
        const auto t1 = Clock::now();
        plain.model->sort(7, down ? Qt::DescendingOrder : Qt::AscendingOrder);
        const auto t2 = Clock::now();
        // Both sorts of the same column put the same number on top.
        if (plain.model->index(0, 7).data().toInt() != g.TextMatrix(1, 7).toInt()) {
            state.SkipWithError("the plain sort put another number on top");
            break;
        }
        down = !down;
        figure.add(t0, t1, t1, t2);
    }
}
BENCHMARK(BM_SortAllRowsByNumber)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_AllRowHeights(benchmark::State& state)
{
    FlexGrid& g = shownGrid(int(state.range(0)));
    PlainTable& plain = shownTable();
    Alternation figure{state};
    int h = 300;
    for (auto _ : state) {
        h = h == 300 ? 450 : 300;
        const auto t0 = Clock::now();
        g.SetRowHeight(-1, h);
        QApplication::processEvents();
        const auto t1 = Clock::now();
        plain.view.verticalHeader()->setDefaultSectionSize(ob::forms::twipsToPixels(h));
        QApplication::processEvents();
        const auto t2 = Clock::now();
        if (plain.view.rowHeight(Rows - 2) != ob::forms::twipsToPixels(h)) {
            state.SkipWithError("the plain table's rows kept their height");
            break;
        }
        figure.add(t0, t1, t1, t2);
    }
}
BENCHMARK(BM_AllRowHeights)->Arg(1)->Arg(6)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_InsertAndRemoveRowAtTop(benchmark::State& state)
{
    FlexGrid& g = shownGrid();
    PlainTable& plain = shownTable();
    Alternation figure{state};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g.AddItem("", 1);
        g.RemoveItem(1);
        const auto t1 = Clock::now();
        plain.model->insertRow(0);
        plain.model->removeRow(0);
        const auto t2 = Clock::now();
        if (plain.model->rowCount() != Rows - 1) {
            state.SkipWithError("the plain table lost or gained a row");
            break;
        }
        figure.add(t0, t1, t1, t2);
    }
}
BENCHMARK(BM_InsertAndRemoveRowAtTop)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------------ a row at the top, painted

#include "../common/TextRows.h"

namespace {
// The anchor: the same 8,000 rows of 30 texts in the plainest model of texts
// under a QTableView of the same size, shown.
struct PlainTextTable {
    benchsupport::Text_Rows model{Cols};
    QTableView view;
    PlainTextTable()
    {
        std::vector<benchsupport::Text_Rows::Row> rows(Rows - 1, benchsupport::Text_Rows::Row(Cols));
        for (int r = 1; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                rows[size_t(r - 1)][size_t(c)] = QString::number((r * 37 + c * 1009) % 1000000);
        model.Reset(std::move(rows));
        view.setModel(&model);
        view.resize(1280, 900);
        view.verticalHeader()->setDefaultSectionSize(ob::forms::twipsToPixels(300));
        view.show();
        QApplication::processEvents();
    }
};
} // namespace

// A row inserted at the top of the 8,000 and removed again, each followed by
// the repaint it asks for.
static void BM_InsertAndRemoveRowAtTopPainted(benchmark::State& state)
{
    FlexGrid& g = shownGrid();
    static PlainTextTable* plain = new PlainTextTable;
    Alternation figure{state};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        g.AddItem("", 1);
        QApplication::processEvents();
        g.RemoveItem(1);
        QApplication::processEvents();
        const auto t1 = Clock::now();
        plain->model.Insert_Row(0);
        QApplication::processEvents();
        plain->model.Remove_Row(0);
        QApplication::processEvents();
        const auto t2 = Clock::now();
        if (plain->model.rowCount() != Rows - 1 || g.Rows() != Rows) {
            state.SkipWithError("a table lost or gained a row");
            break;
        }
        figure.add(t0, t1, t1, t2);
    }
}
BENCHMARK(BM_InsertAndRemoveRowAtTopPainted)->UseManualTime()->Unit(benchmark::kMicrosecond);
