// The control's collections of reports, previews and printers, and their
// enumerator. A collection holds a reference to each wrapper it lists, in the
// order they were added.
#pragma once

#include <cstddef>
#include <vector>

#include "ControlCore.h"

namespace kt::control {

class CWRFiles : public HostObject {
public:
    CWRFiles(const char16_t* interfaceId, size_t capacity);

    const char16_t* InterfaceId() const override { return interfaceId_; }
    const std::vector<Member>& Members() const override;

    // False when full; adding a wrapper that is listed already succeeds.
    bool AddEntry(const std::shared_ptr<EngineWrapper>& wrapper);
    void RemoveEntry(const EngineWrapper* wrapper);
    std::shared_ptr<EngineWrapper> FindByEngineObject(const void* engineObject) const;

    // Item (DISPID 0): raises kBadIndex outside 0 .. Count - 1.
    std::shared_ptr<EngineWrapper> Item(int32_t index) const;
    int32_t Count() const { return int32_t(entries_.size()); }
    size_t Capacity() const { return capacity_; }
    HostRef NewEnum() const;

    // Drops every entry (the control's end).
    std::vector<std::shared_ptr<EngineWrapper>> TakeAll();

protected:
    Value Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args) override;

private:
    const char16_t* interfaceId_;
    size_t capacity_;
    std::vector<std::shared_ptr<EngineWrapper>> entries_;
};

// Enumerator over a copy of a collection's entries.
class CWREnumValiant : public HostObject {
public:
    explicit CWREnumValiant(std::vector<std::shared_ptr<EngineWrapper>> entries, size_t current = 0);

    const char16_t* InterfaceId() const override { return u"{00020404-0000-0000-C000-000000000046}"; }
    const std::vector<Member>& Members() const override;

    // Up to `wanted` entries into `out`; 0 when all were fetched, else 1.
    int32_t Next(size_t wanted, std::vector<Value>* out, size_t* fetched);
    // 1 when the position passed the end (it then stays at the end).
    int32_t Skip(size_t n);
    int32_t Reset();
    std::shared_ptr<CWREnumValiant> Clone() const;

protected:
    Value Dispatch(int32_t, int32_t, std::vector<Value>&) override { return Value(); }

private:
    std::vector<std::shared_ptr<EngineWrapper>> entries_;
    size_t current_;
};

} // namespace kt::control
