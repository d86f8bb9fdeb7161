/*
 * Keeps an ordered list of shared wrappers with a fixed upper count and serves it to the host by
 * zero-based index, count or enumerator. Entries come in through AddEntry and leave through
 * RemoveEntry or TakeAll, and Dispatch maps host calls onto Item, Count and NewEnum. An enumerator
 * works on its own copy of the list, so later changes to the collection do not move its position
 * or its entries.
 */
#include "CWRFiles.h"

#include <algorithm>

namespace kt::control {

CWRFiles::CWRFiles(const char16_t* interfaceId, size_t capacity) : interfaceId_(interfaceId), capacity_(capacity)
{
    entries_.reserve(capacity);
}

const std::vector<Member>& CWRFiles::Members() const
{
    static const std::vector<Member> members = {
        {0, u"Item", true},
        {1, u"Count", true},
        {-4, u"_NewEnum", false},
    };
    return members;
}

bool CWRFiles::AddEntry(const std::shared_ptr<EngineWrapper>& wrapper)
{
    if (!wrapper)
        return false;
    // Tested before the capacity, so a wrapper already listed succeeds even when the list is full.
    if (std::find(entries_.begin(), entries_.end(), wrapper) != entries_.end())
        return true;
    if (entries_.size() >= capacity_)
        return false;
    entries_.push_back(wrapper);
    return true;
}

void CWRFiles::RemoveEntry(const EngineWrapper* wrapper)
{
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [wrapper](const std::shared_ptr<EngineWrapper>& e) { return e.get() == wrapper; });
    if (it == entries_.end())
        return;
    // The wrapper may end with the collection's reference: take it out of
    // the list before it goes.
    std::shared_ptr<EngineWrapper> leaving = std::move(*it);
    entries_.erase(it);
}

std::shared_ptr<EngineWrapper> CWRFiles::FindByEngineObject(const void* engineObject) const
{
    if (!engineObject)
        return nullptr;
    for (const auto& e : entries_) {
        if (e->EngineObject() == engineObject)
            return e;
    }
    return nullptr;
}

std::shared_ptr<EngineWrapper> CWRFiles::Item(int32_t index) const
{
    if (index < 0 || index >= Count())
        RaiseBadIndex();
    return entries_[size_t(index)];
}

HostRef CWRFiles::NewEnum() const
{
    return std::make_shared<CWREnumValiant>(entries_);
}

std::vector<std::shared_ptr<EngineWrapper>> CWRFiles::TakeAll()
{
    std::vector<std::shared_ptr<EngineWrapper>> all;
    // The list is empty before any reference is dropped, so a RemoveEntry made while a wrapper
    // ends finds nothing to erase.
    all.swap(entries_);
    return all;
}

Value CWRFiles::Dispatch(int32_t dispid, int32_t, std::vector<Value>& args)
{
    switch (dispid) {
    case 0: {
        const auto index = HostInteger(ArgAt(args, 0));
        if (!index)
            RaiseBadCall();
        return Value::obj(Item(*index));
    }
    case 1: return Value::i4(Count());
    default: return Value::obj(NewEnum());
    }
}

CWREnumValiant::CWREnumValiant(std::vector<std::shared_ptr<EngineWrapper>> entries, size_t current)
    : entries_(std::move(entries)), current_(std::min(current, entries_.size()))
{
}

const std::vector<Member>& CWREnumValiant::Members() const
{
    static const std::vector<Member> none;
    return none;
}

// Without `out` the position still advances. With 5 entries, position 3 and 4 wanted, it delivers
// 2 and returns 1.
int32_t CWREnumValiant::Next(size_t wanted, std::vector<Value>* out, size_t* fetched)
{
    size_t n = 0;
    if (out)
        out->clear();
    while (n < wanted && current_ < entries_.size()) {
        if (out)
            out->push_back(Value::obj(entries_[current_]));
        ++current_;
        ++n;
    }
    if (fetched)
        *fetched = n;
    return n == wanted ? 0 : 1;
}

int32_t CWREnumValiant::Skip(size_t n)
{
    // Comparing with the remainder avoids the overflow that current_ + n could have; landing
    // exactly on the end still returns 0.
    if (n > entries_.size() - current_) {
        current_ = entries_.size();
        return 1;
    }
    current_ += n;
    return 0;
}

int32_t CWREnumValiant::Reset()
{
    current_ = 0;
    return 0;
}

std::shared_ptr<CWREnumValiant> CWREnumValiant::Clone() const
{
    return std::make_shared<CWREnumValiant>(entries_, current_);
}

} // namespace kt::control
