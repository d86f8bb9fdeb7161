// A site with a frame container, for the tests and the fuzz target of frames.
#pragma once

#include "DeviceContext.h"
#include "ObjectTestSupport.h"

#include <vector>

// A site whose frame container draws the given children the way the engine
// does: the offset read from the colours and the context restored, then
// each child drawn with the same offset in a save of its own.
struct FrameSite : FakeSite, WIFrameContainer {
    std::vector<WIObjectView*> children;
    int drawCalls = 0, endCalls = 0;
    bool offered = true;
    int32_t seenX = 0, seenY = 0;
    KTResult QueryInterface(const KTClassId* iid, void** out) override
    {
        if (offered && *iid == kt::IID_WIFrameContainer) {
            *out = static_cast<WIFrameContainer*>(this);
            return 0;
        }
        *out = nullptr;
        return -2;
    }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KTResult DrawChildren(KTDC h, KTDC ref, const KTRect*, WIObjectView* caller, uint32_t flags) override
    {
        ++drawCalls;
        auto* dc = ob::gdi::DeviceContext::FromHandle(h);
        if (caller) {
            seenX = int32_t(dc->TextColor());
            seenY = int32_t(dc->BkColor());
            dc->Restore(-1);
        }
        KTResult all = 0;
        for (WIObjectView* child : children) {
            dc->Save();
            dc->SetTextColor(uint32_t(seenX));
            dc->SetBkColor(uint32_t(seenY));
            if (child->Draw(h, ref, nullptr, 0, flags) != 0)
                all = -1;
        }
        return all;
    }
    KTResult EndChildren(KTDC h, KTDC, const KTRect*, WIObjectView* caller, uint32_t) override
    {
        ++endCalls;
        if (caller)
            ob::gdi::DeviceContext::FromHandle(h)->Restore(-1);
        return 0;
    }
};
