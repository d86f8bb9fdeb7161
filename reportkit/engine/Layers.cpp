/*
 * Keeps a report's fixed set of five layers, answers scripted calls on them by member number, and
 * saves and loads them. The collection writes or reads one stream of its own and then calls the
 * layers in array order; each handles its own record stream before handing the storage to its
 * object collection. A layer has two numbers: the index is its place in the array and names its
 * streams, while the z-order is a value from 1 to 5 that ResetNumbering, MoveLayer and loading
 * change. Reference counts pass up the owner chain, so owners are set before references are handed
 * out.
 */
#include "Layers.h"

#include <string>

#include "Engine.h"
#include "EngineHelpers.h"
#include "TypeInfo.h"
#include "FileStorage.h"
#include "Report.h"

namespace kt::engine {

using namespace ob::automation;

// The number follows the prefix after a hyphen, so u"KTLAYER30" with 3 gives u"KTLAYER30-3".
// Decimal digits are plain ASCII, which is why each char can be widened on its own.
std::u16string LayerStreamName(const char16_t* prefix, int number)
{
    std::u16string s(prefix);
    s.push_back(u'-');
    for (char c : std::to_string(number))
        s.push_back(char16_t(c));
    return s;
}

namespace {

// Reads the records of a layer stream; a stream ends with -100.
template <typename Handle> KTResult readRecords(KIStream* stream, Handle&& handle)
{
    // The loop ends only on a nonzero result, so callers compare with -100 for a normal end and
    // never see 0. The handler must consume exactly the length it is given, or the next header is
    // read from the middle of a record.
    for (;;) {
        uint8_t header[8];
        KTResult r = ReadRecordData(stream, header, 8);
        if (r != 0)
            return r;
        const int32_t tag = ReadLE<int32_t>(header);
        const int32_t length = ReadLE<int32_t>(header + 4);
        // This comes before the cast to unsigned, where a length of -1 would turn into 4294967295.
        if (length < 0)
            return -19001;
        r = handle(tag, uint32_t(length));
        if (r != 0)
            return r;
    }
}

} // namespace

// ------------------------------------------------------------------ layer

KTLayer30::~KTLayer30()
{
    owner_ = nullptr;
}

KTEngine30* KTLayer30::engine() const
{
    return owner_ ? owner_->engine() : nullptr;
}

void KTLayer30::SetOwner(KTLayers30* owner)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    owner_ = owner;
    objects_.Init(this);
}

uint16_t KTLayer30::GetZOrder() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return zorder_;
}

void KTLayer30::SetZOrder(uint16_t z)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    zorder_ = z;
}

int32_t KTLayer30::GetVisible() const
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return visible_;
}

void KTLayer30::SetVisible(int32_t flag)
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Selections are dropped only on the change from visible to hidden; hiding a hidden layer
    // again does not touch them.
    if (visible_ && !flag)
        objects_.ClearAllSelections();
    visible_ = flag ? 1 : 0;
}

KTResult KTLayer30::QueryInterface(const KTClassId* iid, void** out)
{
    return ChainQueryInterface(this, kt::CLSID_KTLayer30, owner_, iid, out);
}

// A layer is an array element of its collection and has no lifetime of its own, so its references
// are counted by the owner. Without an owner the answer is a constant 1 and nothing is counted.
int32_t KTLayer30::AddRef() { return owner_ ? owner_->AddRef() : 1; }
int32_t KTLayer30::Release() { return owner_ ? owner_->Release() : 1; }

KTResult KTLayer30::GetTypeInfo(KIUnknown** out)
{
    return OwnedTypeInfo(owner_, kt::CLSID_KTLayer30, out);
}

KTResult KTLayer30::GetMemberId(const char16_t*, int32_t*) { return -2; }

KTResult KTLayer30::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    if (owner_ && !owner_->valid())
        return -10;
    EngineCall call(engine());
    int32_t argc = 0;
    // For a property put, -7 from the frame check is answered as -6; other codes pass unchanged.
    if (KTResult r = checkInvokeFrame(kind, args, result, &argc))
        return kind == INVOKE_PROPERTYPUT && r == -7 ? -6 : r;
    if (kind == INVOKE_METHOD)
        return -6;
    if (kind == INVOKE_PROPERTYGET) {
        switch (member) {
        case 7001: result->vt = VT_DISPATCH; result->pdispVal = &objects_; return 0;
        case 7002: result->vt = VT_UI2; result->uiVal = GetZOrder(); return 0;
        case 7003: result->vt = VT_BOOL; result->boolVal = int16_t(GetVisible()); return 0;
        default: return -6;
        }
    }
    const KTVariant& v = args->args[0];
    switch (member) {
    case 7002:
        if (v.vt != VT_UI2)
            return -6;
        // The put goes through the collection, not SetZOrder, because the other layers have to
        // shift to make room for the new number.
        if (!owner_)
            return -9;
        return owner_->MoveLayer(this, v.uiVal);
    case 7003:
        if (v.vt != VT_BOOL)
            return -6;
        SetVisible(v.boolVal);
        return 0;
    default:
        return -6;
    }
}

KTResult KTLayer30::SaveLayer(KTFileStrg* storage, int mode)
{
    // The stream number comes from the index, not the z-order, so a layer that has been moved
    // keeps its stream.
    const int number = index_ + 1;
    KIStream* s = nullptr;
    KTResult r = storage->CreateStream(LayerStreamName(u"KTLAYER30", number).c_str(), 0, 0, &s);
    if (r != 0)
        return r;
    const uint16_t z = GetZOrder();
    const int32_t visible = GetVisible();
    r = WriteRecord(s, 7002, 2, &z);
    if (r == 0)
        r = WriteRecord(s, 7003, 4, &visible);
    s->Release();
    if (r != 0)
        return r;
    // With a nonzero mode a hidden layer still writes its own two records but no object streams.
    // LoadLayer passes the same mode on, and LoadObjects then accepts the missing streams as
    // empty.
    if (mode == 0 || visible)
        r = objects_.SaveObjects(storage, mode != 0);
    return r;
}

KTResult KTLayer30::LoadLayer(KTFileStrg* storage, int mode)
{
    {
        // Visibility falls back to 1 before the stream is opened, so a storage without a stream or
        // record for this layer leaves it visible.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        visible_ = 1;
    }
    KIStream* s = nullptr;
    KTResult r = storage->OpenStream(LayerStreamName(u"KTLAYER30", index_ + 1).c_str(), 0, &s);
    if (r == -114)
        return 0;
    if (r != 0)
        return r;
    r = readRecords(s, [&](int32_t tag, uint32_t n) -> KTResult {
        if (n == 0)
            return 0;
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (tag == 7002)
            return ReadRecordField(s, &zorder_, 2, n);
        if (tag == 7003)
            return ReadRecordField(s, &visible_, 4, n);
        return SkipRecordData(s, n);
    });
    s->Release();
    // The end mark -100 is the one result that lets loading go on to the objects.
    if (r != -100)
        return r;
    {
        // A stored flag of any width reads back as 0 or 1, as a put stores it.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        visible_ = visible_ ? 1 : 0;
    }
    return objects_.LoadObjects(storage, mode != 0);
}

// ------------------------------------------------------------------ collection

KTLayers30::KTLayers30()
{
    // The member defaults give all five layers z-order 1 and index 0; numbering them here makes
    // them distinct before an owner is set.
    ResetNumbering();
}

KTLayers30::~KTLayers30()
{
    owner_ = nullptr;
}

KTResult KTLayers30::SetOwner(KTReport30* report)
{
    if (!report)
        return -4;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    owner_ = report;
    for (int i = 0; i < kLayerCount; ++i) {
        layers_[i].SetOwner(this);
        layers_[i].SetZOrder(uint16_t(i + 1));
        layers_[i].SetIndex(uint16_t(i));
    }
    return 0;
}

KTEngine30* KTLayers30::engine() const
{
    return owner_ ? owner_->engine() : nullptr;
}

bool KTLayers30::valid() const
{
    // A collection without an owner counts as valid; with one, the report itself is asked.
    return !owner_ || owner_->IsReportObject();
}

void KTLayers30::Invalidate()
{
    for (auto& l : layers_)
        l.objects().Invalidate();
}

void KTLayers30::ResetNumbering()
{
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (int i = 0; i < kLayerCount; ++i) {
        layers_[i].SetZOrder(uint16_t(i + 1));
        layers_[i].SetIndex(uint16_t(i));
    }
}

void KTLayers30::SetUnit(uint16_t unit)
{
    for (auto& l : layers_)
        l.objects().SetUnit(unit);
}

void KTLayers30::SetGrid(uint16_t lpi, uint16_t cpi)
{
    for (auto& l : layers_)
        l.objects().SetGrid(lpi, cpi);
}

KTResult KTLayers30::ClearData()
{
    // Clearing stops at the first failure, which leaves the earlier layers already emptied.
    for (auto& l : layers_)
        if (KTResult r = l.objects().ClearObjects())
            return r;
    return 0;
}

KTResult KTLayers30::MoveLayer(KTLayer30* layer, int32_t a)
{
    if (a < 1 || a > 5)
        return -8;
    if (!layer)
        return -4;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    const int c = layer->GetZOrder();
    if (a == c)
        return 0;
    // The layers between the old and new place move by one to close the gap. Moving a layer from 4
    // to 2 turns the others at 2 and 3 into 3 and 4; moving from 2 to 4 turns those at 3 and 4
    // into 2 and 3. Distinct numbers therefore stay distinct.
    for (auto& l : layers_) {
        if (&l == layer)
            continue;
        const int k = l.GetZOrder();
        if (a < c && a <= k && k < c)
            l.SetZOrder(uint16_t(k + 1));
        else if (a > c && c < k && k <= a)
            l.SetZOrder(uint16_t(k - 1));
    }
    layer->SetZOrder(uint16_t(a));
    return 0;
}

KTResult KTLayers30::QueryInterface(const KTClassId* iid, void** out)
{
    return ChainQueryInterface(this, kt::CLSID_KTLayers30, owner_, iid, out);
}

int32_t KTLayers30::AddRef() { return owner_ ? owner_->AddRef() : 1; }
int32_t KTLayers30::Release() { return owner_ ? owner_->Release() : 1; }

KTResult KTLayers30::GetTypeInfo(KIUnknown** out)
{
    return OwnedTypeInfo(owner_, kt::CLSID_KTLayers30, out);
}

KTResult KTLayers30::GetMemberId(const char16_t*, int32_t*) { return -2; }

KTResult KTLayers30::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    if (!valid())
        return -10;
    EngineCall call(engine());
    int32_t argc = 0;
    if (KTResult r = checkInvokeFrame(kind, args, result, &argc))
        return kind == INVOKE_PROPERTYPUT && r == -7 ? -6 : r;
    if (kind == INVOKE_PROPERTYPUT)
        return -6;
    if (kind == INVOKE_PROPERTYGET) {
        if (member != 6001)
            return -6;
        result->vt = VT_UI2;
        result->uiVal = kLayerCount;
        return 0;
    }
    if (member != 16001)
        return -6;
    if (!argsMatch(args, {VT_UI2}))
        return -7;
    const uint16_t n = args->args[0].uiVal;
    if (n < 1 || n > 5)
        return -8;
    result->vt = VT_DISPATCH;
    // Scripts count from 1, so 1 picks layers_[0]. The choice is by index and does not follow the
    // z-order.
    result->pdispVal = &layers_[n - 1];
    return 0;
}

KTResult KTLayers30::Save(KTFileStrg* storage, int mode)
{
    KIStream* s = nullptr;
    KTResult r = storage->CreateStream(u"KTLAYERS30", 0, 0, &s);
    if (r != 0)
        return r;
    // Load skips the records of this stream, so the stored count does not decide how many layers
    // are read.
    const int32_t count = kLayerCount;
    r = WriteRecord(s, 6001, 4, &count);
    s->Release();
    for (int i = 0; r == 0 && i < kLayerCount; ++i)
        r = layers_[i].SaveLayer(storage, mode);
    return r;
}

KTResult KTLayers30::Load(KTFileStrg* storage, int mode)
{
    ResetNumbering();
    KIStream* s = nullptr;
    KTResult r = storage->OpenStream(u"KTLAYERS30", 0, &s);
    // A result of -100 is let through as well, possibly without a stream, hence the test of s
    // below.
    if (r != 0 && r != -100)
        return r;
    if (s) {
        r = readRecords(s, [&](int32_t, uint32_t n) { return SkipRecordData(s, n); });
        s->Release();
        if (r != -100)
            return r;
    }
    // A layer answering -120 does not stop the loop, while any other failure does and takes
    // precedence in the result. If layer 2 gives -120 and layer 4 gives -19001, layer 5 is not
    // read and -19001 is returned.
    KTResult stop = 0, newer = 0;
    for (int i = 0; i < kLayerCount; ++i) {
        const KTResult lr = layers_[i].LoadLayer(storage, mode);
        if (lr == -120) {
            newer = -120;
            continue;
        }
        if (lr != 0) {
            stop = lr;
            break;
        }
    }
    KTEngine30* engine = nullptr;
    if (owner_ && owner_->engine())
        engine = owner_->engine();
    // The z-orders just read are replaced by 1 to 5 in this case, even after a failed layer.
    // Without an engine they stay as loaded.
    if (engine && engine->keepLayerOrder() == 0 && mode == 0)
        ResetNumbering();
    return stop ? stop : newer;
}

} // namespace kt::engine
