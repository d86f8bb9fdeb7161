// Result codes of the report kit: one numbering for engine, object library
// and control. 0 is success, every failure is negative.
#pragma once

#include <cstdint>

using KTResult = int32_t;

// An unscoped enum with KTResult as its fixed type: the names are visible wherever the header is
// included, and a function returning KTResult can return one without a cast. The values share one
// number space, so a new code needs a negative number that no other entry uses.
enum : KTResult {
    KT_OK = 0,
    KT_ERR_UNDEFINED = -1,
    KT_ERR_NOINTERFACE = -2,
    KT_ERR_NOCLASS = -3,
    KT_ERR_POINTER = -4,
    KT_ERR_MEMORY = -5,
    KT_ERR_MEMBER = -6,
    KT_ERR_PARAM = -7,
    KT_ERR_RANGE = -8,
    KT_ERR_LOGIC = -9,
    KT_ERR_INVALID = -10,
    KT_ERR_ORDER = -11,
    KT_ERR_REFUSED = -12,

    // streams and container files
    KT_ERR_ENDOFSTREAM = -100,
    // The numbers leave gaps, as here from -100 to -111, so compare codes by name or by sign. They
    // are no use as a table index, and a neighbouring number need not exist.
    KT_ERR_FILEIO = -111,
    KT_ERR_FILEOPEN = -112,
    KT_ERR_EXISTS = -113,
    KT_ERR_NOTFOUND = -114,
    KT_ERR_ACCESS = -115,
    KT_ERR_STREAMMODE = -116,
    KT_ERR_NEWERVERSION = -120,

    KT_ERR_NOCTRL = -10000,
    KT_ERR_BADCTRL = -10001,
    KT_ERR_LISTREAD = -10002,
    KT_ERR_CONVERT = -10003,
    KT_ERR_LISTALLOC = -10005,
    KT_ERR_HEAPALLOC = -10006,
    KT_ERR_HEAPFREE = -10007,

    KT_ERR_NOPRINTER = -10101,
    KT_ERR_ENUMPRINTERS = -10102,
    KT_ERR_PRINTERINFO = -10103,
    KT_ERR_PAPERSIZE = -10113,

    KT_ERR_DCMAPPING = -10204,

    KT_ERR_NOBRUSH = -10302,
    KT_ERR_PATHLENGTH = -10303,
    KT_ERR_DUPLICATENAME = -10304,
    KT_ERR_NOTCONTAINER = -10305,
    KT_ERR_BADNAME = -10306,
    KT_ERR_NOOBJECT = -10308,
    KT_ERR_CTRLNOTLOADED = -10309,
    KT_ERR_CLASSFLAGS = -10310,
    KT_ERR_SELECTCANCEL = -10311,
    KT_ERR_LIMIT = -10312,

    // saving and loading reports
    KT_ERR_STREAMOPEN = -19000,
    KT_ERR_DAMAGED = -19001,
    KT_ERR_NOFILENAME = -19002,
    KT_ERR_OBJECTSAVE = -19003,
    KT_ERR_TEMPFILE = -19004,
    KT_ERR_REPLACE = -19005,
    KT_ERR_OBJECTLOAD = -19006,

    // object library
    KT_ERR_RECORDBUFFER = -20001,
};
