// A site and a memory stream of our own, standing in for the engine's.
#pragma once

#include "kt/KTInterfaces.h"

#include <cstring>
#include <functional>
#include <vector>

// A 32-bit float argument.
inline KTVariant R4(float f)
{
    KTVariant v = KTVariant::empty();
    v.vt = ob::automation::VT_R4;
    v.fltVal = f;
    return v;
}

// A site of a metric report: site units are 0.01 mm, report units 1/10000 mm.
// It records what the object tells it.
struct FakeSite : WIContainer {
    std::vector<int32_t> changed;
    std::vector<KTRect> invalidated;
    std::vector<KTRect> rectChanges;
    int16_t allowSelect = 1;
    int destroyed = 0;
    bool converts = true;
    std::function<void(int32_t)> onChanged;   // runs inside OnPropertyChanged
    uint32_t window = 0;                      // the window the report is shown on

    KTResult QueryInterface(const KTClassId*, void** out) override
    {
        if (out)
            *out = nullptr;
        return -2;
    }
    // The count is constant and Release frees nothing: the test owns the site, which has to
    // outlive the object set on it.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KTResult RequestSelect(int16_t* allow) override
    {
        *allow = allowSelect;
        return 0;
    }
    KTResult RequestEdit(int16_t*) override { return -1; }
    KTResult RequestDeselect(int16_t* allow) override
    {
        *allow = allowSelect;
        return 0;
    }
    KTResult RequestEndEdit(int16_t*) override { return -1; }
    KTResult NotifyRectChanged(KTRect* r, const KTRect*, const KTRect*) override
    {
        rectChanges.push_back(*r);
        return 0;
    }
    KTResult AdjustTrackRect(uint32_t*, KTRect*, const KTRect*) override { return -1; }
    KTResult GetWindow(uint32_t* out) override
    {
        *out = window;
        return 0;
    }
    KTResult SiteRequest(uint32_t*) override { return -1; }
    KTResult SetMenu(uint32_t, uint32_t*) override { return -1; }
    KTResult RemoveMenu(uint32_t, uint32_t, uint32_t) override { return -1; }
    KTResult SiteNotify(uint32_t) override { return -1; }
    KTResult RequestRect(KTRect*) override { return -1; }
    KTResult RequestRect2(KTRect*) override { return -1; }
    KTResult RequestRect3(KTRect*) override { return -1; }
    KTResult NotifyDestroy() override
    {
        ++destroyed;
        return 0;
    }
    KTResult OnPropertyChanged(int32_t member) override
    {
        changed.push_back(member);
        // The change is recorded first, so the callback already sees it in the list. An empty
        // std::function would throw if called, hence the check.
        if (onChanged)
            onChanged(member);
        return 0;
    }
    KTResult InvalidateRect(const KTRect* r) override
    {
        // A null rectangle is recorded as an all-zero one, so the call still counts.
        invalidated.push_back(r ? *r : KTRect{});
        return 0;
    }
    KTResult ConvertRect(const KTRect* in, KTRect* out, int32_t mode) override
    {
        if (!converts)
            return -1;
        // Divides by 100 and rounds halves away from zero: 149 gives 1, 150 gives 2 and -150 gives
        // -2. The 64-bit sum keeps values near the int32_t limits from overflowing.
        auto div = [](int32_t v) { return int32_t(v >= 0 ? (int64_t(v) + 50) / 100 : -((-int64_t(v) + 50) / 100)); };
        // Mode 1 goes from report units to site units, mode 2 back, so 254 becomes 3 and then 300:
        // a round trip need not give the same rectangle.
        if (mode == 1)
            *out = {div(in->left), div(in->top), div(in->right), div(in->bottom)};
        else if (mode == 2)
            *out = {in->left * 100, in->top * 100, in->right * 100, in->bottom * 100};
        else
            return -7;
        return 0;
    }
};

// A growable in-memory stream.
struct MemoryStream final : KIStream {
    std::vector<uint8_t> data;
    // Reads and writes share this one position, so reading back what was written takes setting it
    // to 0 or a new stream over the data, since Seek is refused.
    std::size_t pos = 0;

    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> d) : data(std::move(d)) {}

    KTResult QueryInterface(const KTClassId*, void** out) override
    {
        if (out)
            *out = nullptr;
        return -2;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KTResult Read(void* buffer, uint32_t n, uint32_t* read) override
    {
        // A read fails only if it asks for bytes at the end. With 10 bytes left, a request for 16
        // succeeds and reports 10, so the caller has to look at the count.
        if (pos >= data.size() && n > 0)
            return -100;
        const std::size_t k = std::min<std::size_t>(n, data.size() - pos);
        std::memcpy(buffer, data.data() + pos, k);
        pos += k;
        *read = uint32_t(k);
        return 0;
    }
    KTResult Write(const void* buffer, uint32_t n, uint32_t* written) override
    {
        // Bytes already there are overwritten and the vector grows by what runs past its end: 4
        // bytes at position 6 of 8 make it 10.
        if (data.size() < pos + n)
            data.resize(pos + n);
        std::memcpy(data.data() + pos, buffer, n);
        pos += n;
        *written = n;
        return 0;
    }
    KTResult Seek(int32_t, int32_t, uint32_t*) override { return -2; }
    KTResult SetSize(uint32_t) override { return -2; }
    KTResult CopyTo(KIStream*, uint32_t, uint32_t*) override { return -2; }
};
