// The contents and index reader on any bytes: it never fails, and every
// entry it gives has a name to show.
#include "help/Sitemap.h"

#include "../FuzzCheck.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkEntries(const std::vector<ob::help::SitemapEntry>& entries)
{
    for (const auto& e : entries) {
        fuzz::check(!e.name.isEmpty());
        checkEntries(e.children);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkEntries(ob::help::ReadSitemap(bytes));
    return 0;
}
