// Creating shape objects the way the engine does, and loading and saving
// their records through a stream: the library's share of loading a template.
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"

#include <benchmark/benchmark.h>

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

void BM_CreateInitRelease(benchmark::State& state)
{
    FakeSite site;
    for (auto _ : state) {
        WIObject* o = Create(kt::CLSID_WRBox30, site);
        WIPersistStream* p = Persist(o);
        p->InitNew();
        p->Release();
        o->Release();
    }
}
BENCHMARK(BM_CreateInitRelease);

void BM_LoadAndSaveBoxRecord(benchmark::State& state)
{
    FakeSite site;
    WIObject* o = Create(kt::CLSID_WRBox30, site);
    WIPersistStream* p = Persist(o);
    p->InitNew();
    MemoryStream saved;
    p->Save(&saved);
    for (auto _ : state) {
        MemoryStream in(saved.data);
        p->Load(&in);
        MemoryStream out;
        p->Save(&out);
        benchmark::DoNotOptimize(out.data.data());
    }
    p->Release();
    o->Release();
}
BENCHMARK(BM_LoadAndSaveBoxRecord);

} // namespace
