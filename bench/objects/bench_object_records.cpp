// Creating shape objects the way the engine does, and loading and saving
// their records through a stream: the library's share of loading a template.
//
// The anchor is a plain struct holding what a box holds (its record header
// words, the 44 four-byte words of its border style, the reserved word and
// its name), made and dropped with new and delete, and its 252-byte record
// parsed field by field from the same memory stream and written back field
// by field into a fresh one, with the same checks the loader makes (header
// size, fixed size, style block version and size). It does the same work
// the plainest way; the figure is ratio_to_plain_struct. Each iteration runs
// a batch of the program's calls and then the same batch of the anchor's,
// so the clock is read far less often than the work it times.
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"
#include "../common/Ratio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

WIObject* Create(KTClassId cls, FakeSite& site)
{
    WIObject* o = nullptr;
    KCreateObject(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&o));
    o->SetSite(&site);
    return o;
}

WIPersistStream* Persist(WIObject* o)
{
    WIPersistStream* p = nullptr;
    o->QueryInterface(&kt::IID_WIPersistStream, reinterpret_cast<void**>(&p));
    return p;
}

// ------------------------------------------------------------------ anchor

constexpr std::size_t kHeaderSize = 54, kRecordSize = 252, kStyleSize = 190, kStyleWords = 44;
constexpr int32_t kVersion = 0x00030001;
constexpr uint16_t kStamp[3] = {2000, 4, 1};

struct PlainBox {
    int32_t styleOffset = 4;
    uint32_t styleVersion = kVersion;
    uint16_t styleStamp[3] = {kStamp[0], kStamp[1], kStamp[2]};
    uint32_t words[kStyleWords] = {};   // back colour … round sync, in record order
    int32_t reserved = 0;
    std::u16string name;

    // A new box: white background, four visible borders, corners in sync.
    void setDefaults()
    {
        std::memset(words, 0, sizeof words);
        words[0] = 0xFFFFFF;                     // back colour
        words[16] = 1;                           // border sync
        for (int i = 0; i < 4; ++i)
            words[23 + i] = 1;                   // visible
        words[42] = 1;                           // round sync
        reserved = 1;
        name = u"WrBox";
    }
};

int32_t I32(const uint8_t* at)
{
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

uint16_t U16(const uint8_t* at)
{
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

void Put32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
void Put16(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }

bool PlainLoad(KIStream& in, PlainBox& box)
{
    uint8_t rec[kRecordSize];
    uint32_t got = 0;
    if (in.Read(rec, kHeaderSize, &got) != 0 || got != kHeaderSize)
        return false;
    if (I32(rec) != int32_t(kHeaderSize) || I32(rec + 14) != int32_t(kRecordSize) || I32(rec + 18) != 0)
        return false;
    if (in.Read(rec + kHeaderSize, kRecordSize - kHeaderSize, &got) != 0 || got != kRecordSize - kHeaderSize)
        return false;
    const int32_t block = I32(rec + 50);
    const int32_t offset = I32(rec + block);
    const std::size_t style = std::size_t(block) + std::size_t(offset);
    if (block != int32_t(kHeaderSize) || style + kStyleSize + 4 > kRecordSize)
        return false;
    if (uint32_t(I32(rec + style)) != uint32_t(kVersion) || I32(rec + style + 10) != int32_t(kStyleSize))
        return false;
    box.styleOffset = offset;
    for (int i = 0; i < 3; ++i)
        box.styleStamp[i] = U16(rec + style + 4 + 2 * i);
    std::memcpy(box.words, rec + style + 14, sizeof box.words);
    box.reserved = I32(rec + style + kStyleSize);
    return true;
}

bool PlainSave(const PlainBox& box, KIStream& out)
{
    std::vector<uint8_t> rec(kRecordSize, 0);
    uint8_t* r = rec.data();
    Put32(r, kHeaderSize);
    Put32(r + 4, uint32_t(kVersion));
    for (int i = 0; i < 3; ++i)
        Put16(r + 8 + 2 * i, kStamp[i]);
    Put32(r + 14, kRecordSize);
    Put32(r + 50, kHeaderSize);
    Put32(r + kHeaderSize, 4);
    uint8_t* s = r + kHeaderSize + 4;
    Put32(s, uint32_t(kVersion));
    for (int i = 0; i < 3; ++i)
        Put16(s + 4 + 2 * i, kStamp[i]);
    Put32(s + 10, kStyleSize);
    std::memcpy(s + 14, box.words, sizeof box.words);
    Put32(s + kStyleSize, uint32_t(box.reserved));
    uint32_t written = 0;
    return out.Write(rec.data(), uint32_t(rec.size()), &written) == 0 && written == rec.size();
}

using bench::Clock;
using bench::Seconds;
constexpr int kBatch = 200;

void BM_CreateInitRelease(benchmark::State& state)
{
    FakeSite site;
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            WIObject* o = Create(kt::CLSID_WRBox30, site);
            WIPersistStream* p = Persist(o);
            p->InitNew();
            p->Release();
            o->Release();
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            auto* box = new PlainBox;
            box->setDefaults();
            benchmark::DoNotOptimize(box);
            delete box;
        }
        const auto t2 = Clock::now();
        programSeconds += Seconds(t0, t1);
        plainSeconds += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["plain_struct_us"] = plainSeconds * 1e6 / double(state.iterations());
    bench::SetRatio(state, "plain_struct", programSeconds, plainSeconds);
}
BENCHMARK(BM_CreateInitRelease)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LoadAndSaveBoxRecord(benchmark::State& state)
{
    FakeSite site;
    WIObject* o = Create(kt::CLSID_WRBox30, site);
    WIPersistStream* p = Persist(o);
    p->InitNew();
    MemoryStream saved;
    p->Save(&saved);
    // The anchor must read what the program wrote and write it back byte
    // for byte, or it is not doing the same work.
    {
        PlainBox box;
        MemoryStream in(saved.data), out;
        if (!PlainLoad(in, box) || !PlainSave(box, out) || out.data != saved.data) {
            state.SkipWithError("the plain parse does not reproduce the box's record");
            p->Release();
            o->Release();
            return;
        }
    }
    PlainBox box;
    double programSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            MemoryStream in(saved.data);
            p->Load(&in);
            MemoryStream out;
            p->Save(&out);
            benchmark::DoNotOptimize(out.data.data());
        }
        const auto t1 = Clock::now();
        bool ok = true;
        for (int i = 0; i < kBatch; ++i) {
            MemoryStream in(saved.data);
            ok &= PlainLoad(in, box);
            MemoryStream out;
            ok &= PlainSave(box, out);
            benchmark::DoNotOptimize(out.data.data());
        }
        const auto t2 = Clock::now();
        if (!ok) {
            state.SkipWithError("the plain parse refused the record");
            break;
        }
        programSeconds += Seconds(t0, t1);
        plainSeconds += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["plain_parse_us"] = plainSeconds * 1e6 / double(state.iterations());
    bench::SetRatio(state, "plain_parse", programSeconds, plainSeconds);
    p->Release();
    o->Release();
}
BENCHMARK(BM_LoadAndSaveBoxRecord)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
