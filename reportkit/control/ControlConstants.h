// The named constants of the control's automation interfaces, as a host
// passes them to the members of the control, its reports, layers, previews
// and printers (the values cross unchanged). There is no type library with
// class identities on this platform: the host includes this header, and
// nothing stands in for the library's registration.
#pragma once

#include "kt/KTEnumerations.h"

#include <cstdint>

namespace kt::control {

// Items of the printer dialog switched off (CreateReportPrinter's DlgItem).
enum wrPRTDLGITEM : int32_t {
    wrPRTDLGITEM_DIS_PROPERTY = 1,
    wrPRTDLGITEM_DIS_CHANGEPAPER = 2,
    wrPRTDLGITEM_DIS_SCALEPRINT = 4,
    wrPRTDLGITEM_DIS_MULTIPURINT = 8,
    wrPRTDLGITEM_DIS_SELECTPRINTER = 16,
    wrPRTDLGITEM_DIS_PAPERORIENT = 32,
};

// ---- Reports ---------------------------------------------------------------

enum wrUNIT : int32_t {
    wrUNIT_METRIC = 1,
    wrUNIT_INCHI = 2,
    wrUNIT_LCPI = 3,
};

enum wrSELPRINTER : int32_t {
    wrSELPRINTER_DEFAULT = 1,
    wrSELPRINTER_REPORT = 2,
    wrSELPRINTER_DIALOG = 3,
};

// The paper codes of a printer's device settings, and a size of the user's.
enum wrPAPER : int32_t {
    wrPAPER_LETTER = 1,
    wrPAPER_LETTERSMALL = 2,
    wrPAPER_TABLOID = 3,
    wrPAPER_LEDGER = 4,
    wrPAPER_LEGAL = 5,
    wrPAPER_STATEMENT = 6,
    wrPAPER_EXECUTIVE = 7,
    wrPAPER_A3 = 8,
    wrPAPER_A4 = 9,
    wrPAPER_A4SMALL = 10,
    wrPAPER_A5 = 11,
    wrPAPER_B4 = 12,
    wrPAPER_B5 = 13,
    wrPAPER_FOLIO = 14,
    wrPAPER_QUARTO = 15,
    wrPAPER_10X14 = 16,
    wrPAPER_11X17 = 17,
    wrPAPER_NOTE = 18,
    wrPAPER_ENV_9 = 19,
    wrPAPER_ENV_10 = 20,
    wrPAPER_ENV_11 = 21,
    wrPAPER_ENV_12 = 22,
    wrPAPER_ENV_14 = 23,
    wrPAPER_CSHEET = 24,
    wrPAPER_DSHEET = 25,
    wrPAPER_ESHEET = 26,
    wrPAPER_ENV_DL = 27,
    wrPAPER_ENV_C5 = 28,
    wrPAPER_ENV_C3 = 29,
    wrPAPER_ENV_C4 = 30,
    wrPAPER_ENV_C6 = 31,
    wrPAPER_ENV_C65 = 32,
    wrPAPER_ENV_B4 = 33,
    wrPAPER_ENV_B5 = 34,
    wrPAPER_ENV_B6 = 35,
    wrPAPER_ENV_ITALY = 36,
    wrPAPER_ENV_MONARCH = 37,
    wrPAPER_ENV_PERSONAL = 38,
    wrPAPER_FANFOLD_US = 39,
    wrPAPER_FANFOLD_STD_GERMAN = 40,
    wrPAPER_FANFOLD_LGL_GERMAN = 41,
    wrPAPER_ISO_B4 = 42,
    wrPAPER_JAPANESE_POSTCARD = 43,
    wrPAPER_9X11 = 44,
    wrPAPER_10X11 = 45,
    wrPAPER_15X11 = 46,
    wrPAPER_ENV_INVITE = 47,
    wrPAPER_RESERVED_48 = 48,
    wrPAPER_RESERVED_49 = 49,
    wrPAPER_LETTER_EXTRA = 50,
    wrPAPER_LEGAL_EXTRA = 51,
    wrPAPER_TABLOID_EXTRA = 52,
    wrPAPER_A4_EXTRA = 53,
    wrPAPER_LETTER_TRANSVERSE = 54,
    wrPAPER_A4_TRANSVERSE = 55,
    wrPAPER_LETTER_EXTRA_TRANSVERSE = 56,
    wrPAPER_A_PLUS = 57,
    wrPAPER_B_PLUS = 58,
    wrPAPER_LETTER_PLUS = 59,
    wrPAPER_A4_PLUS = 60,
    wrPAPER_A5_TRANSVERSE = 61,
    wrPAPER_B5_TRANSVERSE = 62,
    wrPAPER_A3_EXTRA = 63,
    wrPAPER_A5_EXTRA = 64,
    wrPAPER_B5_EXTRA = 65,
    wrPAPER_A2 = 66,
    wrPAPER_A3_TRANSVERSE = 67,
    wrPAPER_A3_EXTRA_TRANSVERSE = 68,
    wrPAPER_USER = 256,
};

enum wrPAPERORIENT : int32_t {
    wrPAPERORIENT_PORTRAIT = 1,
    wrPAPERORIENT_LANDSCAPE = 2,
};

enum wrLAYERNUM : int32_t {
    wrLAYERNUM_ONE = 1,
    wrLAYERNUM_TWO = 2,
    wrLAYERNUM_THREE = 3,
    wrLAYERNUM_FOUR = 4,
    wrLAYERNUM_FIVE = 5,
};

// ---- Layers ----------------------------------------------------------------

enum wrLAYERZORDERNUM : int32_t {
    wrLAYERZORDERNUM_ONE = 1,
    wrLAYERZORDERNUM_TWO = 2,
    wrLAYERZORDERNUM_THREE = 3,
    wrLAYERZORDERNUM_FOUR = 4,
    wrLAYERZORDERNUM_FIVE = 5,
};

// ---- Previews --------------------------------------------------------------

enum wrWINDOWPOS : int32_t {
    wrWINDOWPOS_DEFAULT = INT32_MIN,
};

enum wrWINDOWSIZE : int32_t {
    wrWINDOWPSIZE_DEFAULT = INT32_MIN,   // spelled so
};

enum wrPREVIEWSTAT : int32_t {
    wrPREVIEWSTAT_IDLE = 16,
    wrPREVIEWSTAT_OPEN = 128,
    wrPREVIEWSTAT_PRINT = 256,
    wrPREVIEWSTAT_CANCEL = 4096,
};

// Buttons of the preview's toolbar (bits).
enum wrPREVTOOLITEM : int32_t {
    wrPREVTOOLITEM_LABELTREE = 1,
    wrPREVTOOLITEM_PRINT = 2,
    wrPREVTOOLITEM_TOPPAGE = 16,
    wrPREVTOOLITEM_PREVPAGE = 32,
    wrPREVTOOLITEM_NEXTPAGE = 64,
    wrPREVTOOLITEM_BOTTOMPAGE = 128,
    wrPREVTOOLITEM_SINGLEVIEW = 256,
    wrPREVTOOLITEM_MULTIVVIEW = 512,
    wrPREVTOOLITEM_MULTIHVIEW = 1024,
    wrPREVTOOLITEM_EXIT = 0x10000000,
};

// How the preview shows its pages (PreviewMode).
enum wrPREVDSPMODE : int32_t {
    wrPREVDSPMODE_SINGLE = 1,
    wrPREVDSPMODE_MULTIV = 2,
    wrPREVDSPMODE_MULTIH = 3,
};

// How the preview's window is opened (OpenPreview).
enum wrPREVIEWMODE : int32_t {
    wrPREVIEWMODE_OVERLAP = 1,
    wrPREVIEWMODE_CHILD = 65536,
};

// ---- Printers --------------------------------------------------------------

enum wrPRINTERSTAT : int32_t {
    wrPRINTERSTAT_IDLE = 16,
    wrPRINTERSTAT_SHOWPRTDLG = 32,
    wrPRINTERSTAT_OPEN = 128,
    wrPRINTERSTAT_PRINT = 256,
    wrPRINTERSTAT_CANCEL = 4096,
};

enum wrPAPERBIN : int32_t {
    wrPAPERBIN_UPPER = 1,
    wrPAPERBIN_LOWER = 2,
    wrPAPERBIN_MIDDLE = 3,
    wrPAPERBIN_MANUAL = 4,
    wrPAPERBIN_ENVELOPE = 5,
    wrPAPERBIN_ENVMANUAL = 6,
    wrPAPERBIN_AUTO = 7,
    wrPAPERBIN_TRACTOR = 8,
    wrPAPERBIN_SMALLFMT = 9,
    wrPAPERBIN_LARGEFMT = 10,
    wrPAPERBIN_LARGECAPACITY = 11,
    wrPAPERBIN_CASSETTE = 14,
    wrPAPERBIN_FORMSOURCE = 15,
    wrPAPERBIN_USER = 256,
};

enum wrPRINTQUALITY : int32_t {
    wrPRINTQUALITY_DRAFT = -1,
    wrPRINTQUALITY_LOW = -2,
    wrPRINTQUALITY_MEDIUM = -3,
    wrPRINTQUALITY_HIGH = -4,
};

enum wrPRINTCOLOR : int32_t {
    wrPRINTCOLOR_MONOCHROME = 1,
    wrPRINTCOLOR_COLOR = 2,
};

enum wrMULTIPRTLAYOUT : int32_t {
    wrMULTIPRTLAYOUT_HORIZON = 1,
    wrMULTIPRTLAYOUT_VERTICAL = 2,
};

enum wrSCALEPRTLAYOUT : int32_t {
    wrSCALEPRTLAYOUT_TOPLEFT = 1,
    wrSCALEPRTLAYOUT_CENTER = 2,
    wrSCALEPRTLAYOUT_CENTERLINE = 3,
};

// Which settings of a printer information block are given (bits).
enum wrPRTINFOSUPFLAG : int32_t {
    wrPRTINFOSUPFLAG_ORIENTATION = 1,
    wrPRTINFOSUPFLAG_PAPERSIZE = 2,
    wrPRTINFOSUPFLAG_PAPERLENGTH = 4,
    wrPRTINFOSUPFLAG_PAPERWIDTH = 8,
    wrPRTINFOSUPFLAG_SCALE = 16,
    wrPRTINFOSUPFLAG_COPIES = 256,
    wrPRTINFOSUPFLAG_DEFAULTSOURCE = 512,
    wrPRTINFOSUPFLAG_PRINTQUALITY = 1024,
    wrPRTINFOSUPFLAG_COLOR = 2048,
    wrPRTINFOSUPFLAG_DUPLEX = 4096,
    wrPRTINFOSUPFLAG_YRESOLUTION = 8192,
    wrPRTINFOSUPFLAG_TTOPTION = 16384,
    wrPRTINFOSUPFLAG_COLLATE = 32768,
    wrPRTINFOSUPFLAG_FORMNAME = 65536,
    wrPRTINFOSUPFLAG_LOGPIXELS = 131072,
    wrPRTINFOSUPFLAG_BITSPERPEL = 262144,
    wrPRTINFOSUPFLAG_PELSWIDTH = 524288,
    wrPRTINFOSUPFLAG_PELSHEIGHT = 1048576,
    wrPRTINFOSUPFLAG_ICMMETHOD = 8388608,
    wrPRTINFOSUPFLAG_ICMINTENT = 16777216,
    wrPRTINFOSUPFLAG_MEDIATYPE = 33554432,
    wrPRTINFOSUPFLAG_DITHERTYPE = 67108864,
    wrPRTINFOSUPFLAG_PANNINGWIDTH = 134217728,
    wrPRTINFOSUPFLAG_PANNINGHEIGHT = 268435456,
};

// The state of a print job (bits; WAIT is none of them).
enum wrPRTJOBSTATUS : int32_t {
    wrPRTJOBSTATUS_WAIT = 0,
    wrPRTJOBSTATUS_PAUSED = 1,
    wrPRTJOBSTATUS_ERROR = 2,
    wrPRTJOBSTATUS_DELETING = 4,
    wrPRTJOBSTATUS_SPOOLING = 8,
    wrPRTJOBSTATUS_PRINTING = 16,
    wrPRTJOBSTATUS_OFFLINE = 32,
    wrPRTJOBSTATUS_PAPEROUT = 64,
    wrPRTJOBSTATUS_PRINTED = 128,
    wrPRTJOBSTATUS_DELETED = 256,
    wrPRTJOBSTATUS_DBLOCKED_DEVQ = 512,
    wrPRTJOBSTATUS_USER_INTERVENTION = 1024,
    wrPRTJOBSTATUS_USER_RESTART = 2048,
};

enum wrPRTJOBCONTROL : int32_t {
    wrPRTJOBCONTROL_PAUSE = 1,
    wrPRTJOBCONTROL_RESUME = 2,
    wrPRTJOBCONTROL_CANCEL = 3,
    wrPRTJOBCONTROL_RESTART = 4,
    wrPRTJOBCONTROL_DELETE = 5,
    wrPRTJOBCONTROL_SENT_TO_PRINTER = 6,
    wrPRTJOBCONTROL_LAST_PAGE_EJECTED = 7,
};

// ---- Objects ---------------------------------------------------------------

// The values of the objects' enumerated properties (LineType, MeshType,
// TextLayoutHorz, ZoomMode, ...), from the same lists as the object
// library's enumeration tables: wrLINETYPE_SOLID = 0 ... wrLINETYPE_WAVE = 8
// and so on. (Qt's moc, which reads the headers that include this one, does
// not expand such lists and needs none of them.)
#ifndef Q_MOC_RUN
#define KT_CONTROL_CONSTANT(family, value, name, text) family##_##name = value,
#define KT_CONTROL_FAMILY(family, type, table, ITEMS)                                                                  \
    enum family : int32_t { ITEMS(KT_CONTROL_CONSTANT, family) };
KT_ENUMERATIONS(KT_CONTROL_FAMILY)

// The border properties' line types, published a second time under names of
// their own with the same values.
enum wrBORDERTYPE : int32_t { KT_LINETYPE_ITEMS(KT_CONTROL_CONSTANT, wrBORDERTYPE) };
#undef KT_CONTROL_FAMILY
#undef KT_CONTROL_CONSTANT

// Named by the control as well, though the image object takes neither.
inline constexpr wrIMGLOADMODE wrIMGLOADMODE_GIF = wrIMGLOADMODE(4);
inline constexpr wrIMGLOADMODE wrIMGLOADMODE_EMF = wrIMGLOADMODE(5);
#endif

// The font's character set (a plain number, no enumeration of the library).
enum wrCHARSET : int32_t {
    wrCHARSET_ANSI = 0,
    wrCHARSET_DEFAULT = 1,
    wrCHARSET_SYMBOL = 2,
    wrCHARSET_SHIFTJIS = 128,
};

} // namespace kt::control
