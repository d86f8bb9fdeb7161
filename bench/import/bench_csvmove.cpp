// "移　　動" of a block of 7,900 rows out of a staging grid of 100,000 CSV
// lines into a detail grid: the staging sheet's own move (the rows checked,
// written into the target grid and taken off the sheet), as a ratio to a
// block move between two plain views, each a QTableView over the plainest
// model of rows of texts: the same rows copied into the other view's model
// and removed from the first in one block. Both sides' views are shown;
// program and anchor alternate in every iteration, the sheet filled again
// before each of its moves.
#include "CSVMoves.h"
#include "CSVSheet.h"
#include "Declare1.h"
#include "Work2.h"

#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "../common/Ratio.h"
#include "../common/TextRows.h"

#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr int Staged = 100000, Moved = 7900, First = 50001, Fields = 8;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_csvmove";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

QString LineText(int i, int field)
{
    switch (field) {
    case 0: return QStringLiteral("杉　小割%1").arg(i);
    case 1: return QStringLiteral("３０×４０");
    case 2: return QStringLiteral("本");
    case 3: return QString::number(i % 97 + 1);
    case 4: return QString::number(1000 + i % 500);
    case 5: return QString::number(1200 + i % 500);
    case 6: return QString::number(900 + i % 500);
    default: return QStringLiteral("備考%1").arg(i);
    }
}

// The detail grid the rows move into: its lines written as text.
class Grid_Target final : public Staging_Moves::Detail_Target {
public:
    explicit Grid_Target(ob::grid::FlexGrid& g) : g_(g) {}
    bool Timber_Layout() const override { return false; }
    int First_Free_Row() override { return 1; }
    int Last_Line_Row() const override { return g_.Rows() - 1; }
    void Set_Text(int row, int col, const QString& text) override { g_.SetTextMatrix(row, col, text); }
    void Set_Check(int row, int col) override { g_.SetCellCheckedRange(row, col, row, col, ob::grid::Check::Checked); }

private:
    ob::grid::FlexGrid& g_;
};

struct Sheet {
    QApplication& app = App();
    QTemporaryDir dir;
    ob::forms::ScriptedPrompter prompter;
    CSV_Sheet* sheet = nullptr;
    ob::grid::FlexGrid detail;
    CSV_Import::Mapping mapping;

    Sheet()
    {
        Declare1::MOption_Data = {"0", "0", "0", "0", "1", "0", "0", "0", "1", "0"};
        Declare1::CSV_File = dir.path() + "/staged.csv";
        QFile f(Declare1::CSV_File);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        QString text;
        for (int i = 1; i <= Staged; ++i) {
            for (int c = 0; c < Fields; ++c)
                text += (c ? QStringLiteral(",") : QString()) + LineText(i, c);
            text += QStringLiteral("\r\n");
        }
        f.write(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        f.close();
        for (int c = 1; c <= Fields; ++c)
            mapping.fields << QString::number(c);
        mapping.field_count = Fields;
        sheet = new CSV_Sheet(Work2::Declaration());
        sheet->resize(1280, 500);
        sheet->show();
        detail.SetRows(Moved + 101);
        detail.SetCols(30);
        detail.resize(1280, 500);
        detail.show();
    }

    bool Stage()
    {
        if (!sheet->Form_Load2(mapping))
            return false;
        sheet->vsFlexGrid1->Select(First, 1, First + Moved - 1, sheet->vsFlexGrid1->Cols() - 1);
        QApplication::processEvents();
        return sheet->vsFlexGrid1->Rows() == Staged + 1;
    }
};

struct Plain_Views {
    benchsupport::Text_Rows source{Fields}, target{Fields};
    QTableView sourceView, targetView;
    Plain_Views()
    {
        sourceView.setModel(&source);
        targetView.setModel(&target);
        sourceView.resize(1280, 500);
        targetView.resize(1280, 500);
        sourceView.show();
        targetView.show();
    }
    void Stage()
    {
        std::vector<benchsupport::Text_Rows::Row> rows(Staged, benchsupport::Text_Rows::Row(Fields));
        for (int i = 0; i < Staged; ++i)
            for (int c = 0; c < Fields; ++c)
                rows[size_t(i)][size_t(c)] = LineText(i + 1, c);
        source.Reset(std::move(rows));
        target.Reset({});
        QApplication::processEvents();
    }
};

void BM_MoveBlockOutOfStagedLines(benchmark::State& state)
{
    static Sheet* s = new Sheet;
    static Plain_Views* plain = new Plain_Views;
    double programSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        if (!s->Stage()) {
            state.SkipWithError("the staged lines were not read");
            return;
        }
        s->detail.Clear(ob::grid::ClearWhere::Everywhere, ob::grid::ClearWhat::Data);
        Grid_Target target(s->detail);
        const auto p0 = Clock::now();
        const bool moved = s->sheet->Move_Into(target, CSV_Moves::Standard_Lines);
        QApplication::processEvents();
        const auto p1 = Clock::now();
        plain->Stage();
        const auto a0 = Clock::now();
        plain->target.Move_From(plain->source, First - 1, Moved);
        QApplication::processEvents();
        const auto a1 = Clock::now();
        if (!moved || s->sheet->vsFlexGrid1->Rows() != Staged - Moved + 1 || plain->source.rowCount() != Staged - Moved) {
            state.SkipWithError("the block did not move");
            return;
        }
        programSeconds += Seconds(p0, p1);
        anchorSeconds += Seconds(a0, a1);
        state.SetIterationTime(Seconds(p0, p1));
    }
    state.counters["plain_views_ms"] = anchorSeconds * 1000 / double(state.iterations());
    bench::SetRatio(state, "plain_views", programSeconds, anchorSeconds);
}
BENCHMARK(BM_MoveBlockOutOfStagedLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
