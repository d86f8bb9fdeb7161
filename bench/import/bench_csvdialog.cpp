// The column-mapping dialog of a CSV file whose first line has 145,000
// fields, followed by 20 lines of as many: from the command to the dialog
// shown with its eight drop-downs filled, and the memory it takes
// (resident_mb: the growth of the process's peak resident set over the
// run). The anchor is the plainest code doing the same in the same run:
// the first line read with QFile::readLine, split at its commas, and its
// fields offered in eight plain QComboBox over one shared list, shown.
#include "CSVDialog.h"
#include "Declare1.h"
#include "GetCSV.h"

#include "forms/Prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "../common/Ratio.h"

#include <sys/resource.h>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr int Fields = 145000, Lines = 20;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_csvdialog";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

double PeakResidentMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

struct Wide_File {
    QTemporaryDir dir;
    QString path;
    Wide_File()
    {
        path = dir.path() + "/wide.csv";
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        QByteArray line;
        for (int i = 1; i <= Fields; ++i)
            line += (i > 1 ? "," : "") + QByteArray("f") + QByteArray::number(i);
        line += "\r\n";
        f.write(line);
        QByteArray data;
        for (int i = 1; i <= Fields; ++i)
            data += (i > 1 ? "," : "") + QByteArray::number(i % 1000);
        data += "\r\n";
        for (int l = 0; l < Lines; ++l)
            f.write(data);
    }
};

bool PlainDialog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList fields = QString::fromLatin1(f.readLine()).trimmed().split(u',');
    QWidget dialog;
    QStringListModel list(fields);
    for (int i = 0; i < 8; ++i) {
        auto* box = new QComboBox(&dialog);
        box->setEditable(true);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setModel(&list);
        box->setCurrentIndex(-1);
        box->setGeometry(10, 10 + 30 * i, 200, 24);
    }
    dialog.show();
    QApplication::processEvents();
    return fields.size() == Fields;
}

void BM_MappingDialogOfWideFirstLine(benchmark::State& state)
{
    App();
    static Wide_File* file = new Wide_File;
    static ob::forms::ScriptedPrompter prompter;
    Declare1::MOption_Data = {"0", "0", "0", "0", "1", "0", "0", "0", "1", "0"};
    Declare1::CSV_File = file->path;
    const double residentBefore = PeakResidentMb();
    double programSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        const auto p0 = Clock::now();
        CSV_Dialog* d = CSV_Dialog::Open(GetCSV::Declaration());
        QApplication::processEvents();
        const auto p1 = Clock::now();
        const bool offered = d && d->Combo1(0).count() >= Fields;
        if (d)
            d->Unload();
        QApplication::processEvents();
        const auto a0 = Clock::now();
        const bool plain = PlainDialog(file->path);
        const auto a1 = Clock::now();
        if (!offered || !plain) {
            state.SkipWithError("the fields were not offered");
            return;
        }
        programSeconds += Seconds(p0, p1);
        anchorSeconds += Seconds(a0, a1);
        state.SetIterationTime(Seconds(p0, p1));
    }
    state.counters["resident_mb"] = PeakResidentMb() - residentBefore;
    state.counters["plain_dialog_ms"] = anchorSeconds * 1000 / double(state.iterations());
    bench::SetRatio(state, "plain_dialog", programSeconds, anchorSeconds);
}
BENCHMARK(BM_MappingDialogOfWideFirstLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
