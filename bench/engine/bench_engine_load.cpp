// Time to load a template of 220 text objects (the report modules reload
// their template every 101 pages), a figure kept beside its anchor. Built
// twice: with the object library the program loads and, as
// bench_engine_load_testlib, with the test object library.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine.h"
#include "EngineModule.h"
#include "Report.h"
#include "../common/Ratio.h"

using namespace kt::engine;
using namespace ob::automation;

namespace {

KTEngine30* Engine()
{
    static KTEngine30* engine = [] {
        SetControlLibraryFileForTesting(OB_BIN_DIR "/" BENCH_OBJECT_LIBRARY);
        void* out = nullptr;
        if (KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out) != 0)
            std::abort();
        return static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
    }();
    return engine;
}

std::u16string MakeTemplate()
{
    KTEngine30* engine = Engine();
    KTReport30* report = nullptr;
    engine->CreateReport(&report);
    auto& objects = report->layers().layer(1).objects();
    for (int i = 0; i < 220; ++i) {
        KTObject30* o = nullptr;
        const int32_t top = 1000 + (i / 4) * 450, left = 1000 + (i % 4) * 4500;
        if (objects.NewObject(nullptr, kt::CLSID_WRText30, KTRect{left, top, left + 4000, top + 400}, false, &o) != 0)
            std::abort();
        const std::u16string text = u"品名・規格 " + QString::number(i).toStdU16String();
        Variant arg = Variant::str(allocString(text));
        Variant result{};
        ArgList list{&arg, 1};
        if (o->libraryObject()->Invoke(300, INVOKE_PROPERTYPUT, &list, &result) != 0)
            std::abort();
        freeString(arg.bstrVal);
    }
    // A folder of its own, so that two runs at once do not share the file.
    static QTemporaryDir folder;
    const std::u16string path = (folder.path() + "/bench_engine_220.v30").toStdU16String();
    if (report->SaveToFile(path.c_str(), true, 0) != 0)
        std::abort();
    engine->ForgetReport(report);
    delete report;
    return path;
}


// Anchor: the same file's bytes read in one go and every record of every
// stream walked in memory, each record's data copied out as a reader would.
// The report and layer streams frame a record as int32 tag, int32 length;
// the object streams ("KTOBJECT30-n") put a 16-bit level in front of that,
// in a 12-byte record header.
bool IsObjectStream(const char* header)
{
    static const QByteArray prefix = QByteArray(reinterpret_cast<const char*>(u"KTOBJECT30-"), 22);
    return std::memcmp(header + 10, prefix.constData(), size_t(prefix.size())) == 0;
}

size_t WalkRecords(const QByteArray& bytes)
{
    constexpr qsizetype kStreamHeader = 48;
    const auto u32 = [&](qsizetype at) {
        uint32_t v;
        std::memcpy(&v, bytes.constData() + at, 4);
        return v;
    };
    std::vector<char> field;
    size_t records = 0;
    for (qsizetype pos = 0; pos + kStreamHeader <= bytes.size();) {
        const qsizetype begin = pos + kStreamHeader;
        const qsizetype end = begin + u32(pos + 44);
        if (end > bytes.size())
            break;
        const qsizetype recordHeader = IsObjectStream(bytes.constData() + pos) ? 12 : 8;
        qsizetype at = begin;
        while (at + recordHeader <= end) {
            const uint32_t length = u32(at + recordHeader - 4);
            if (length > uint64_t(end - at - recordHeader))
                break;
            field.assign(bytes.constData() + at + recordHeader, bytes.constData() + at + recordHeader + length);
            benchmark::DoNotOptimize(field.data());
            ++records;
            at += recordHeader + qsizetype(length);
        }
        // A walk that stops short of a stream's end has left records out.
        if (at != end)
            std::abort();
        pos = end;
    }
    return records;
}

size_t ReadAndWalk(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return WalkRecords(file.readAll());
}

using Clock = std::chrono::steady_clock;

// The load and its anchor alternate in every iteration; the figure is
// ratio_to_read_and_walk. The report's deletion after each load is timed
// apart (delete_us).
void BM_LoadTemplate220Texts(benchmark::State& state)
{
    static const std::u16string path = MakeTemplate();
    const QString name = QString::fromStdU16String(path);
    KTEngine30* engine = Engine();
    double loadSeconds = 0, anchorSeconds = 0, deleteSeconds = 0;
    for (auto _ : state) {
        const auto a0 = Clock::now();
        benchmark::DoNotOptimize(ReadAndWalk(name));
        const auto a1 = Clock::now();
        KTReport30* report = nullptr;
        if (engine->LoadReport(path.c_str(), &report) != 0)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(report);
        const auto b1 = Clock::now();
        engine->ForgetReport(report);
        delete report;
        deleteSeconds += std::chrono::duration<double>(Clock::now() - b1).count();
        anchorSeconds += std::chrono::duration<double>(a1 - a0).count();
        loadSeconds += std::chrono::duration<double>(b1 - a1).count();
        state.SetIterationTime(std::chrono::duration<double>(b1 - a1).count());
    }
    bench::SetRatio(state, "read_and_walk", loadSeconds, anchorSeconds);
    state.counters["read_and_walk_us"] = anchorSeconds * 1e6 / double(state.iterations());
    state.counters["records_walked"] = double(ReadAndWalk(name));
    // The other half of a module's fresh load: the report before it goes.
    state.counters["delete_us"] = deleteSeconds * 1e6 / double(state.iterations());
}
BENCHMARK(BM_LoadTemplate220Texts)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
