// The engine library frame: exports, class catalogue, the list of live
// engines, the object library loaded by name, the device-context registry.
#pragma once

#include <string>

#include "kt/KTInterfaces.h"

namespace kt::engine {

class KTEngine30;

KTResult LoadControlLibrary(KTEngine30* engine);
int UnregisterEngine(KTEngine30* engine);
KTGetClassInfoProc GetControlClassInfoProc();
KTCreateObjectProc GetControlCreateObjectProc();

int RegisterPrintDC(KTDC dc, void* printer);
void UnregisterPrintDC(int index);
int FindPrintDC(KTDC dc, void** printer);

// File name of the object library as the dynamic loader looks it up.
constexpr const char* kControlLibraryFile = "libKTCTRL30.so";
// The object library's name as the engine reports it.
constexpr const char16_t* kControlLibraryName = u"KTCTRL30.DLL";

// Library start-up and shut-down (run when the library is loaded and
// unloaded; callable by tests).
void ProcessAttach();
void ProcessDetach();

// Test hooks: the file the next load looks for, and forgetting a loaded
// object library so that the next engine loads again.
void SetControlLibraryFileForTesting(const std::string& file);
void UnloadControlLibraryForTesting();
int EngineListSlotsForTesting();
int EngineListFindForTesting(const KTEngine30* engine);

} // namespace kt::engine

extern "C" {
KTResult KGetClassInfo(KIClassImplInfo** out);
KTResult KCreateObject(const KTClassId* clsid, const KTClassId* iid, void** out);
}
