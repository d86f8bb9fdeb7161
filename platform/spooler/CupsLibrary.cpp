#include "CupsLibrary.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace ob::spooler {

namespace {

struct Loaded {
    Cups_Library functions;
    std::string missing;   // what could not be loaded; empty when all is there
};

Loaded load()
{
    Loaded out;
    // Kept for the process: the library is never unloaded.
    void* library = ::dlopen(OB_CUPS_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        out.missing = why ? why : OB_CUPS_SONAME;
        return out;
    }
#define OB_CUPS_LOOKUP(name)                                                                   \
    out.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));      \
    if (!out.functions.name && out.missing.empty())                                            \
        out.missing = std::string(OB_CUPS_SONAME) + ": " + #name;
    OB_CUPS_FUNCTIONS(OB_CUPS_LOOKUP)
#undef OB_CUPS_LOOKUP
    if (!out.missing.empty())
        out.functions = Cups_Library();
    return out;
}

const Loaded& loaded()
{
    static const Loaded library = load();   // once, whichever thread comes first
    return library;
}

} // namespace

bool Cups_Available() { return loaded().missing.empty(); }

const Cups_Library& Cups()
{
    const Loaded& library = loaded();
    if (!library.missing.empty())
        throw std::runtime_error("the spooler's library cannot be loaded: " + library.missing);
    return library.functions;
}

} // namespace ob::spooler
