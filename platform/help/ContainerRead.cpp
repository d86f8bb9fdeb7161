/*
 * Lists a container's objects first and fetches their bytes second, so that the walk through the
 * directory is over before any object is unpacked.
 */
#include "help/ContainerRead.h"

#include "help/ReaderStream.h"

#include <chm_lib.h>

namespace ob::help::reader {

namespace {

int collect(chmFile*, chmUnitInfo* ui, void* context)
{
    auto* units = static_cast<std::vector<chmUnitInfo>*>(context);
    units->push_back(*ui);
    // The unit that brings the list to Most_Objects is kept and ends the walk.
    return units->size() < Most_Objects ? CHM_ENUMERATOR_CONTINUE : CHM_ENUMERATOR_SUCCESS;
}

} // namespace

bool ReadObjects(const char* path, const Take_Object& take)
{
    chmFile* h = chm_open(path);
    if (!h)
        return false;
    std::vector<chmUnitInfo> units;
    chm_enumerate(h, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_SPECIAL | CHM_ENUMERATE_FILES, collect, &units);
    std::vector<unsigned char> data;
    for (chmUnitInfo& ui : units) {
        const std::string name = ui.path;
        if (name.empty() || name.size() > Most_Name_Bytes || ui.length > Most_Object_Bytes)
            continue;
        // One buffer serves every object, so what `take` receives holds good only until it
        // returns.
        data.resize(std::size_t(ui.length));
        const bool whole = ui.length == 0
                           || chm_retrieve_object(h, &ui, data.data(), 0, LONGINT64(ui.length)) == LONGINT64(ui.length);
        if (!whole)
            data.clear();
        take(name, data, whole);
    }
    chm_close(h);
    return true;
}

} // namespace ob::help::reader
