/*
 * Expands the KT_ENUMERATIONS list several times: into an array of item texts and one of values
 * per enumeration, then into one table row for each that ties type id, table name and texts
 * together. Lookups hand out pointers and spans into that static table, so callers own nothing.
 */
#include "WREnumerations.h"

#include "kt/KTEnumerations.h"

namespace wr {

namespace {

// Item v of each list stands at position v: the lists give their values in order.
template <std::size_t N>
constexpr bool InValueOrder(const int (&values)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (values[i] != int(i))
            return false;
    return true;
}

#define WR_ITEM_NAME(family, value, name, text) text,
#define WR_ITEM_VALUE(family, value, name, text) value,
// Rows keep texts but no values, so a text's position has to serve as its value; a list out of
// order stops the build here.
#define WR_ITEM_NAMES(family, type, table, ITEMS)                                                                      \
    constexpr const char16_t* k_##type[] = {ITEMS(WR_ITEM_NAME, family)};                                              \
    constexpr int kValues_##type[] = {ITEMS(WR_ITEM_VALUE, family)};                                                   \
    static_assert(InValueOrder(kValues_##type), #family " lists its values out of order");
KT_ENUMERATIONS(WR_ITEM_NAMES)
#undef WR_ITEM_NAMES
#undef WR_ITEM_VALUE
#undef WR_ITEM_NAME

const WREnumeration kEnumerations[] = {
#define WR_ENUMERATION(family, type, table, ITEMS) {TYPE_##type, table, k_##type},
    KT_ENUMERATIONS(WR_ENUMERATION)
#undef WR_ENUMERATION
};

} // namespace

std::span<const WREnumeration> Enumerations() { return kEnumerations; }

const WREnumeration* FindEnumeration(WRTypeId id)
{
    for (const WREnumeration& e : kEnumerations)
        if (e.typeId == id)
            return &e;
    return nullptr;
}

} // namespace wr
