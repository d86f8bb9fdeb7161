// The spooler's client library, loaded at its first use rather than with
// the program: a start that prints nothing never loads it, nor the twenty
// libraries it brings. Every call of the layer into it goes through Cups().
#pragma once

#include <cups/cups.h>

namespace ob::spooler {

// The functions the layer calls, each under its own name and type.
#define OB_CUPS_FUNCTIONS(X)                                                                                 \
    X(cupsAddDest) X(cupsAddOption) X(cupsCancelJob2) X(cupsCopyDestInfo) X(cupsDoRequest)                 \
    X(cupsEncodeOptions2) X(cupsEncryption) X(cupsFindDestSupported) X(cupsFinishDocument) X(cupsFreeDestInfo) X(cupsFreeDests)    \
    X(cupsFreeJobs) X(cupsFreeOptions) X(cupsGetDest) X(cupsGetDestMediaByIndex) X(cupsGetDestMediaCount)    \
    X(cupsGetDestMediaDefault) X(cupsGetJobs2) X(cupsGetOption) X(cupsLastError)            \
    X(cupsLastErrorString) X(cupsPrintFile2) X(cupsServer) X(cupsStartDocument) X(cupsUser)                  \
    X(cupsWriteRequestData) X(httpAssembleURIf) X(httpClose) X(httpConnect2) X(httpError) X(httpSetTimeout)  \
    X(ippAddString) X(ippAddStrings) X(ippAttributeString) X(ippDelete) X(ippFindAttribute) X(ippFirstAttribute) \
    X(ippGetBoolean) X(ippGetCount) X(ippGetGroupTag) X(ippGetInteger) X(ippGetName) X(ippGetRange)            \
    X(ippGetResolution) X(ippGetString) X(ippGetValueTag) X(ippNewRequest) X(ippNextAttribute) X(ippPort) X(pwgFormatSizeName)  \
    X(pwgMediaForPWG) X(pwgMediaForSize)

struct Cups_Library {
#define OB_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    OB_CUPS_FUNCTIONS(OB_CUPS_POINTER)
#undef OB_CUPS_POINTER
};

// Loads the library once (from any thread); false when it or one of its
// functions is missing: the machine then has no spooler to print on.
bool Cups_Available();
// The library's functions; throws std::runtime_error, saying what is
// missing, when Cups_Available() is false.
const Cups_Library& Cups();

} // namespace ob::spooler
