// Shared helpers of the engine tests: an engine on the test object library,
// Invoke shortcuts and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "Engine.h"
#include "EngineModule.h"
#include "Layers.h"
#include "Objects.h"
#include "Report.h"
#include "kt/KTInterfaces.h"

namespace kttest {

using namespace ob::automation;
using namespace kt::engine;

constexpr const char* kTestLibrary = "libKTTestCtrl.so";
constexpr const char* kTestLibraryNoCreate = "libKTTestCtrlNoCreate.so";

// Creates an engine through the export, on the test object library, with its
// site set so that Invoke answers.
inline KTEngine30* NewEngine(const char* library = kTestLibrary)
{
    // Named before the export below runs, so that the engine made there works on this library.
    SetControlLibraryFileForTesting(library);
    void* out = nullptr;
    const KTResult r = KCreateObject(&kt::CLSID_KTEngine30, &kt::IID_KIDispatch, &out);
    EXPECT_EQ(r, 0);
    if (r != 0)
        return nullptr;
    // The export was asked for the dispatch interface, so the untyped pointer has to become that
    // base first. A direct cast to the engine class would skip the pointer adjustment between base
    // and class.
    auto* engine = static_cast<KTEngine30*>(static_cast<KIDispatch*>(out));
    void* site = nullptr;
    engine->QueryInterface(&kt::IID_KIObject, &site);
    // Static, so that the address handed over as the site stays valid after this function returns.
    static int hostSite = 0;
    static_cast<WIObject*>(site)->SetSite(&hostSite);
    engine->Release(); // the reference of the query above
    return engine;
}

struct EngineHolder {
    KTEngine30* engine = NewEngine();
    ~EngineHolder()
    {
        if (engine)
            engine->Release();
    }
};

inline KTResult Get(KIDispatch* d, int32_t member, KTVariant* out)
{
    return invoke(d, member, INVOKE_PROPERTYGET, {}, out);
}

inline KTResult Put(KIDispatch* d, int32_t member, KTVariant value)
{
    // A put has nothing to give back, but the test objects answer -4 to an Invoke that has no
    // place for a result.
    KTVariant result{};
    return invoke(d, member, INVOKE_PROPERTYPUT, {value}, &result);
}

inline KTResult Call(KIDispatch* d, int32_t member, std::initializer_list<KTVariant> args,
                     KTVariant* result = nullptr)
{
    KTVariant scratch{};
    return invoke(d, member, INVOKE_METHOD, args, result ? result : &scratch);
}

// An automation string freed at the end of the statement's scope.
struct Str {
    // The string belongs to this object. A temporary such as Str(colour) in an argument list lives
    // until the whole call expression ends, so the callee can still read the string.
    explicit Str(const std::u16string& s) : value(allocString(s)) {}
    ~Str() { freeString(value); }
    operator KTVariant() const { return KTVariant::str(value); }
    BStr value;
};

inline std::u16string GetText(KIDispatch* d, int32_t member)
{
    KTVariant v{};
    EXPECT_EQ(Get(d, member, &v), 0);
    // Copied out first, because clearing the variant gives up the string it holds.
    std::u16string s = toU16(v.bstrVal);
    clearVariant(v);
    return s;
}

inline std::u16string U16(const QString& s) { return s.toStdU16String(); }

// A clean scratch folder below the test's working folder.
inline QString Scratch(const char* name)
{
    QDir dir(QDir::current().absoluteFilePath(QString::fromLatin1(name)));
    // Everything an earlier run left goes away here. A second call with the same name therefore
    // wipes what the first caller wrote, so each test needs a name of its own.
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

// A file that cannot be opened gives the same empty result as an empty file. A test that must tell
// them apart has to check for the file itself.
inline std::vector<uint8_t> ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

// A failed open ends only this helper, since the assertion returns from the function it stands in.
// The calling test records the failure and goes on.
inline void WriteFile(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// Live objects of the test object library (for leak checks).
inline int LibraryLiveObjects()
{
    // RTLD_NOLOAD finds the library only when the process already has it, so a check never loads
    // it just to count. The handle still takes a reference, which dlclose gives back.
    void* h = dlopen(kTestLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return 0;
    auto fn = reinterpret_cast<int (*)()>(dlsym(h, "TestCtrlLiveObjects"));
    // A library without the hook gives -1, which a leak check cannot mistake for zero live
    // objects.
    const int n = fn ? fn() : -1;
    dlclose(h);
    return n;
}

// The version is a global of the loaded library. It holds for every later save until it is set
// again, so a test that changes it should put it back.
inline void SetLibraryRecordVersion(uint32_t version)
{
    void* h = dlopen(kTestLibrary, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    auto fn = reinterpret_cast<void (*)(uint32_t)>(dlsym(h, "TestCtrlSetRecordVersion"));
    ASSERT_NE(fn, nullptr);
    fn(version);
    dlclose(h);
}

inline KTObjects30& LayerObjects(KTReport30* report, int number)
{
    // Tests number layers from 1 and the engine indexes them from 0, so number 1 is layer(0).
    return report->layers().layer(number - 1).objects();
}

inline KTObject30* NewText(KTObjects30& objects, KTObject30* parent, KTRect rect)
{
    KTObject30* o = nullptr;
    EXPECT_EQ(objects.NewObject(parent, kt::CLSID_WRText30, rect, false, &o), 0);
    return o;
}

inline KTObject30* NewFrame(KTObjects30& objects, KTObject30* parent, KTRect rect)
{
    KTObject30* o = nullptr;
    EXPECT_EQ(objects.NewObject(parent, kt::CLSID_WRFrame30, rect, false, &o), 0);
    return o;
}

// An event sink that hands every event to a function.
struct FunctionSink final : KIDispatch {
    // May stay empty, in which case Invoke answers 0 to every event.
    std::function<KTResult(int32_t event, KTArgList* args)> onEvent;
    KTResult QueryInterface(const KTClassId* iid, void** out) override
    {
        *out = nullptr;
        if (*iid == kt::IID_KTEngineEvents) {
            *out = static_cast<KIDispatch*>(this);
            return 0;
        }
        return -2;
    }
    // The count is constant and nothing is ever deleted here. The test owns the sink and must keep
    // it alive for as long as it is registered.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KTResult GetTypeInfo(KIUnknown**) override { return -2; }
    KTResult GetMemberId(const char16_t*, int32_t*) override { return -2; }
    KTResult Invoke(int32_t member, int32_t, KTArgList* args, KTVariant*) override
    {
        return onEvent ? onEvent(member, args) : 0;
    }
};

// Registers a sink with the engine's connection point; the cookie.
inline int32_t AdviseSink(KTEngine30* engine, KIDispatch* sink)
{
    int32_t cookie = 0;
    EXPECT_EQ(engine->connectionPoint().Advise(sink, &cookie), 0);
    return cookie;
}

} // namespace kttest
