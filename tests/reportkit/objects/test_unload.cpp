// Library unload: every object still registered is freed before the table
// goes, nothing is registered afterwards, and an engine that still holds
// objects of the library leaves them alone at its own detach.
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"

#include "Engine.h"
#include "EngineModule.h"
#include "Layers.h"
#include "Objects.h"
#include "Report.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace wr;
using namespace kt::engine;

namespace {

// The library's own exports (this test links the engine's too).
template <typename Proc> Proc LibraryExport(const char* name)
{
    void* h = dlopen("libKTCTRL30.so", RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(h, nullptr);
    auto* p = reinterpret_cast<Proc>(dlsym(h, name));
    dlclose(h);
    return p;
}

} // namespace

TEST(Unload, ObjectsStillRegisteredAreFreedAndNothingIsMadeAfterwards)
{
    // An engine that holds a box of this library (found by name: the same
    // library this test links).
    SetControlLibraryFileForTesting(kControlLibraryFile);
    void* out = nullptr;
    ASSERT_EQ(KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out), 0);
    auto* engine = static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
    KTReport30* report = nullptr;
    ASSERT_EQ(engine->CreateReport(&report), 0);
    KTObject30* held = nullptr;
    ASSERT_EQ(report->layers().layer(0).objects().NewObject(nullptr, kt::CLSID_WRBox30, {0, 0, 100, 100}, true, &held), 0);

    // And objects with a site of their own.
    const auto create = LibraryExport<KTCreateObjectProc>("KCreateObject");
    const auto classes = LibraryExport<KTGetClassInfoProc>("KGetClassInfo");
    ASSERT_TRUE(create && classes);
    FakeSite site;
    std::vector<WIObject*> objects;
    for (const KTClassId& cls : {kt::CLSID_WRBox30, kt::CLSID_WRLine30, kt::CLSID_WRFrame30}) {
        WIObject* o = nullptr;
        ASSERT_EQ(create(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&o)), 0);
        o->SetSite(&site);
        objects.push_back(o);
    }
    WRLiveObjectTable& table = WRLiveObjectTable::instance();
    EXPECT_EQ(table.liveCount(), 4);

    LibraryUnload();
    EXPECT_EQ(table.liveCount(), 0);
    EXPECT_EQ(table.pageCount(), 0) << "the table itself is given back";
    EXPECT_EQ(site.destroyed, 0) << "freed without their shutdown";
    WIObject* late = nullptr;
    EXPECT_EQ(create(&kt::CLSID_WRBox30, &kt::IID_WIObject, reinterpret_cast<void**>(&late)), -5);
    EXPECT_EQ(late, nullptr);
    KIClassImplInfo* catalogue = reinterpret_cast<KIClassImplInfo*>(1);
    EXPECT_EQ(classes(&catalogue), -10);
    EXPECT_EQ(catalogue, nullptr);

    // The engine's detach, as at process exit after the library's: the
    // engine and its wrapper stay as they are, the freed box untouched.
    ProcessDetach();
    EXPECT_EQ(EngineListFindForTesting(engine), 0);
}
