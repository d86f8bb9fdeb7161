// The control's named constants as the host passes them: every constant,
// compiled into the argument of a host call, crosses with the value its
// interface gives it; the report, layer and preview members take theirs
// back unchanged.
#include "ControlTestSupport.h"

#include "ControlConstants.h"

#include <type_traits>

using namespace kt::control;

namespace {

// One row of the table. Its two numbers arrive by separate ways: passed comes out of the host
// value built from the constant, while value is typed in by hand, so a constant changed in the
// header shows up as a mismatch under its name.
struct Constant {
    const char* name;
    // ROW wraps the constant with Value::i4 and takes the integer out again, so this is the number
    // after the wrapping, not the enumerator itself.
    int32_t passed;   // what the host call carries
    // Sixty-four bits wide, so a literal beyond 32 bits stays whole and fails the comparison
    // instead of being cut to a matching number: 2147483648, typed without its minus sign, does
    // not pass for -2147483648.
    int64_t value;    // the interface's value
};

// The constant as the argument of a host call.
#define ROW(constant, value) Constant{#constant, Value::i4(constant).integer, (value)}

// The second column takes plain numbers, since a constant written there would be compared with
// itself. Numbers repeat between families (256 is wrPAPER_USER, wrPAPERBIN_USER and
// wrPRINTERSTAT_PRINT), so a failure can be placed only by its name. Some families count up,
// others give one bit to each member, as wrPRTDLGITEM does with 1, 2, 4 up to 32. There are gaps,
// as from 11 to 14 in the bins, so a value cannot be worked out from its neighbour.
const Constant Constants[] = {
    ROW(wrPRTDLGITEM_DIS_PROPERTY, 1),
    ROW(wrPRTDLGITEM_DIS_CHANGEPAPER, 2),
    ROW(wrPRTDLGITEM_DIS_SCALEPRINT, 4),
    ROW(wrPRTDLGITEM_DIS_MULTIPURINT, 8),
    ROW(wrPRTDLGITEM_DIS_SELECTPRINTER, 16),
    ROW(wrPRTDLGITEM_DIS_PAPERORIENT, 32),
    ROW(wrUNIT_METRIC, 1),
    ROW(wrUNIT_INCHI, 2),
    ROW(wrUNIT_LCPI, 3),
    ROW(wrSELPRINTER_DEFAULT, 1),
    ROW(wrSELPRINTER_REPORT, 2),
    ROW(wrSELPRINTER_DIALOG, 3),
    ROW(wrPAPER_LETTER, 1),
    ROW(wrPAPER_LETTERSMALL, 2),
    ROW(wrPAPER_TABLOID, 3),
    ROW(wrPAPER_LEDGER, 4),
    ROW(wrPAPER_LEGAL, 5),
    ROW(wrPAPER_STATEMENT, 6),
    ROW(wrPAPER_EXECUTIVE, 7),
    ROW(wrPAPER_A3, 8),
    ROW(wrPAPER_A4, 9),
    ROW(wrPAPER_A4SMALL, 10),
    ROW(wrPAPER_A5, 11),
    ROW(wrPAPER_B4, 12),
    ROW(wrPAPER_B5, 13),
    ROW(wrPAPER_FOLIO, 14),
    ROW(wrPAPER_QUARTO, 15),
    ROW(wrPAPER_10X14, 16),
    ROW(wrPAPER_11X17, 17),
    ROW(wrPAPER_NOTE, 18),
    ROW(wrPAPER_ENV_9, 19),
    ROW(wrPAPER_ENV_10, 20),
    ROW(wrPAPER_ENV_11, 21),
    ROW(wrPAPER_ENV_12, 22),
    ROW(wrPAPER_ENV_14, 23),
    ROW(wrPAPER_CSHEET, 24),
    ROW(wrPAPER_DSHEET, 25),
    ROW(wrPAPER_ESHEET, 26),
    ROW(wrPAPER_ENV_DL, 27),
    ROW(wrPAPER_ENV_C5, 28),
    ROW(wrPAPER_ENV_C3, 29),
    ROW(wrPAPER_ENV_C4, 30),
    ROW(wrPAPER_ENV_C6, 31),
    ROW(wrPAPER_ENV_C65, 32),
    ROW(wrPAPER_ENV_B4, 33),
    ROW(wrPAPER_ENV_B5, 34),
    ROW(wrPAPER_ENV_B6, 35),
    ROW(wrPAPER_ENV_ITALY, 36),
    ROW(wrPAPER_ENV_MONARCH, 37),
    ROW(wrPAPER_ENV_PERSONAL, 38),
    ROW(wrPAPER_FANFOLD_US, 39),
    ROW(wrPAPER_FANFOLD_STD_GERMAN, 40),
    ROW(wrPAPER_FANFOLD_LGL_GERMAN, 41),
    ROW(wrPAPER_ISO_B4, 42),
    ROW(wrPAPER_JAPANESE_POSTCARD, 43),
    ROW(wrPAPER_9X11, 44),
    ROW(wrPAPER_10X11, 45),
    ROW(wrPAPER_15X11, 46),
    ROW(wrPAPER_ENV_INVITE, 47),
    ROW(wrPAPER_RESERVED_48, 48),
    ROW(wrPAPER_RESERVED_49, 49),
    ROW(wrPAPER_LETTER_EXTRA, 50),
    ROW(wrPAPER_LEGAL_EXTRA, 51),
    ROW(wrPAPER_TABLOID_EXTRA, 52),
    ROW(wrPAPER_A4_EXTRA, 53),
    ROW(wrPAPER_LETTER_TRANSVERSE, 54),
    ROW(wrPAPER_A4_TRANSVERSE, 55),
    ROW(wrPAPER_LETTER_EXTRA_TRANSVERSE, 56),
    ROW(wrPAPER_A_PLUS, 57),
    ROW(wrPAPER_B_PLUS, 58),
    ROW(wrPAPER_LETTER_PLUS, 59),
    ROW(wrPAPER_A4_PLUS, 60),
    ROW(wrPAPER_A5_TRANSVERSE, 61),
    ROW(wrPAPER_B5_TRANSVERSE, 62),
    ROW(wrPAPER_A3_EXTRA, 63),
    ROW(wrPAPER_A5_EXTRA, 64),
    ROW(wrPAPER_B5_EXTRA, 65),
    ROW(wrPAPER_A2, 66),
    ROW(wrPAPER_A3_TRANSVERSE, 67),
    ROW(wrPAPER_A3_EXTRA_TRANSVERSE, 68),
    ROW(wrPAPER_USER, 256),
    ROW(wrPAPERORIENT_PORTRAIT, 1),
    ROW(wrPAPERORIENT_LANDSCAPE, 2),
    ROW(wrLAYERNUM_ONE, 1),
    ROW(wrLAYERNUM_TWO, 2),
    ROW(wrLAYERNUM_THREE, 3),
    ROW(wrLAYERNUM_FOUR, 4),
    ROW(wrLAYERNUM_FIVE, 5),
    ROW(wrLAYERZORDERNUM_ONE, 1),
    ROW(wrLAYERZORDERNUM_TWO, 2),
    ROW(wrLAYERZORDERNUM_THREE, 3),
    ROW(wrLAYERZORDERNUM_FOUR, 4),
    ROW(wrLAYERZORDERNUM_FIVE, 5),
    ROW(wrWINDOWPOS_DEFAULT, -2147483648LL),
    ROW(wrWINDOWPSIZE_DEFAULT, -2147483648LL),
    ROW(wrPREVIEWSTAT_IDLE, 16),
    ROW(wrPREVIEWSTAT_OPEN, 128),
    ROW(wrPREVIEWSTAT_PRINT, 256),
    ROW(wrPREVIEWSTAT_CANCEL, 4096),
    ROW(wrPREVTOOLITEM_LABELTREE, 1),
    ROW(wrPREVTOOLITEM_PRINT, 2),
    ROW(wrPREVTOOLITEM_TOPPAGE, 16),
    ROW(wrPREVTOOLITEM_PREVPAGE, 32),
    ROW(wrPREVTOOLITEM_NEXTPAGE, 64),
    ROW(wrPREVTOOLITEM_BOTTOMPAGE, 128),
    ROW(wrPREVTOOLITEM_SINGLEVIEW, 256),
    ROW(wrPREVTOOLITEM_MULTIVVIEW, 512),
    ROW(wrPREVTOOLITEM_MULTIHVIEW, 1024),
    ROW(wrPREVTOOLITEM_EXIT, 0x10000000),
    ROW(wrPREVDSPMODE_SINGLE, 1),
    ROW(wrPREVDSPMODE_MULTIV, 2),
    ROW(wrPREVDSPMODE_MULTIH, 3),
    ROW(wrPREVIEWMODE_OVERLAP, 1),
    ROW(wrPREVIEWMODE_CHILD, 65536),
    ROW(wrPRINTERSTAT_IDLE, 16),
    ROW(wrPRINTERSTAT_SHOWPRTDLG, 32),
    ROW(wrPRINTERSTAT_OPEN, 128),
    ROW(wrPRINTERSTAT_PRINT, 256),
    ROW(wrPRINTERSTAT_CANCEL, 4096),
    ROW(wrPAPERBIN_UPPER, 1),
    ROW(wrPAPERBIN_LOWER, 2),
    ROW(wrPAPERBIN_MIDDLE, 3),
    ROW(wrPAPERBIN_MANUAL, 4),
    ROW(wrPAPERBIN_ENVELOPE, 5),
    ROW(wrPAPERBIN_ENVMANUAL, 6),
    ROW(wrPAPERBIN_AUTO, 7),
    ROW(wrPAPERBIN_TRACTOR, 8),
    ROW(wrPAPERBIN_SMALLFMT, 9),
    ROW(wrPAPERBIN_LARGEFMT, 10),
    ROW(wrPAPERBIN_LARGECAPACITY, 11),
    ROW(wrPAPERBIN_CASSETTE, 14),
    ROW(wrPAPERBIN_FORMSOURCE, 15),
    ROW(wrPAPERBIN_USER, 256),
    ROW(wrPRINTQUALITY_DRAFT, -1),
    ROW(wrPRINTQUALITY_LOW, -2),
    ROW(wrPRINTQUALITY_MEDIUM, -3),
    ROW(wrPRINTQUALITY_HIGH, -4),
    ROW(wrPRINTCOLOR_MONOCHROME, 1),
    ROW(wrPRINTCOLOR_COLOR, 2),
    ROW(wrMULTIPRTLAYOUT_HORIZON, 1),
    ROW(wrMULTIPRTLAYOUT_VERTICAL, 2),
    ROW(wrSCALEPRTLAYOUT_TOPLEFT, 1),
    ROW(wrSCALEPRTLAYOUT_CENTER, 2),
    ROW(wrSCALEPRTLAYOUT_CENTERLINE, 3),
    ROW(wrPRTINFOSUPFLAG_ORIENTATION, 1),
    ROW(wrPRTINFOSUPFLAG_PAPERSIZE, 2),
    ROW(wrPRTINFOSUPFLAG_PAPERLENGTH, 4),
    ROW(wrPRTINFOSUPFLAG_PAPERWIDTH, 8),
    ROW(wrPRTINFOSUPFLAG_SCALE, 16),
    ROW(wrPRTINFOSUPFLAG_COPIES, 256),
    ROW(wrPRTINFOSUPFLAG_DEFAULTSOURCE, 512),
    ROW(wrPRTINFOSUPFLAG_PRINTQUALITY, 1024),
    ROW(wrPRTINFOSUPFLAG_COLOR, 2048),
    ROW(wrPRTINFOSUPFLAG_DUPLEX, 4096),
    ROW(wrPRTINFOSUPFLAG_YRESOLUTION, 8192),
    ROW(wrPRTINFOSUPFLAG_TTOPTION, 16384),
    ROW(wrPRTINFOSUPFLAG_COLLATE, 32768),
    ROW(wrPRTINFOSUPFLAG_FORMNAME, 65536),
    ROW(wrPRTINFOSUPFLAG_LOGPIXELS, 131072),
    ROW(wrPRTINFOSUPFLAG_BITSPERPEL, 262144),
    ROW(wrPRTINFOSUPFLAG_PELSWIDTH, 524288),
    ROW(wrPRTINFOSUPFLAG_PELSHEIGHT, 1048576),
    ROW(wrPRTINFOSUPFLAG_ICMMETHOD, 8388608),
    ROW(wrPRTINFOSUPFLAG_ICMINTENT, 16777216),
    ROW(wrPRTINFOSUPFLAG_MEDIATYPE, 33554432),
    ROW(wrPRTINFOSUPFLAG_DITHERTYPE, 67108864),
    ROW(wrPRTINFOSUPFLAG_PANNINGWIDTH, 134217728),
    ROW(wrPRTINFOSUPFLAG_PANNINGHEIGHT, 268435456),
    ROW(wrPRTJOBSTATUS_WAIT, 0),
    ROW(wrPRTJOBSTATUS_PAUSED, 1),
    ROW(wrPRTJOBSTATUS_ERROR, 2),
    ROW(wrPRTJOBSTATUS_DELETING, 4),
    ROW(wrPRTJOBSTATUS_SPOOLING, 8),
    ROW(wrPRTJOBSTATUS_PRINTING, 16),
    ROW(wrPRTJOBSTATUS_OFFLINE, 32),
    ROW(wrPRTJOBSTATUS_PAPEROUT, 64),
    ROW(wrPRTJOBSTATUS_PRINTED, 128),
    ROW(wrPRTJOBSTATUS_DELETED, 256),
    ROW(wrPRTJOBSTATUS_DBLOCKED_DEVQ, 512),
    ROW(wrPRTJOBSTATUS_USER_INTERVENTION, 1024),
    ROW(wrPRTJOBSTATUS_USER_RESTART, 2048),
    ROW(wrPRTJOBCONTROL_PAUSE, 1),
    ROW(wrPRTJOBCONTROL_RESUME, 2),
    ROW(wrPRTJOBCONTROL_CANCEL, 3),
    ROW(wrPRTJOBCONTROL_RESTART, 4),
    ROW(wrPRTJOBCONTROL_DELETE, 5),
    ROW(wrPRTJOBCONTROL_SENT_TO_PRINTER, 6),
    ROW(wrPRTJOBCONTROL_LAST_PAGE_EJECTED, 7),
};

#undef ROW

// Settled at compile time: an enumeration without a fixed type leaves its underlying type to the
// compiler, and these must have the signed 32 bits in which a constant is passed.
static_assert(std::is_same_v<std::underlying_type_t<wrPAPER>, int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<wrPRINTERSTAT>, int32_t>);
static_assert(std::is_same_v<std::underlying_type_t<wrPREVIEWMODE>, int32_t>);

// Each test gets a fixture of its own and with it a new control, so settings put by one test do
// not reach another. Create gets no factory here, unlike in the dispatch tests, which hand it the
// one of a fake engine.
struct ControlConstants : ::testing::Test {
    std::shared_ptr<CVORIVE30Ctrl> control = CVORIVE30Ctrl::Create();
};

} // namespace

// Works on the table alone and needs no control, hence a plain TEST instead of the fixture.
TEST(ControlConstantsTable, EveryConstantCrossesAHostCallWithItsValue)
{
    // EXPECT keeps the loop going after a mismatch, so one run names all the wrong rows. The
    // passed value is widened to 64 bits rather than the expected one narrowed.
    for (const Constant& c : Constants)
        EXPECT_EQ(int64_t(c.passed), c.value) << c.name;
}

// The report's members are reached by dispatch id, the layer's and the preview's by their typed
// methods, so both ways into the wrappers take the constants.
TEST_F(ControlConstants, TheReportLayerAndPreviewTakeTheirConstantsBack)
{
    // The control is made in a member initializer, where a fatal assertion is not possible, so it
    // is checked here before its first use.
    ASSERT_TRUE(control);
    auto report = control->CreateReport();
    ASSERT_TRUE(report);
    // A put of the constant through the member's dispatch id, read back.
    const auto round_trip = [&](int32_t dispid, int32_t constant, const char* what) {
        // A refused constant becomes an ordinary failure that names member and value, and the
        // loops below go on to the next one. Left uncaught, the exception would end the test at
        // the first refusal.
        try {
            // The second argument is the kind of call: 2 puts the value, 1 gets it.
            report->Invoke(dispid, 2, {Value::i4(constant)});
            EXPECT_EQ(report->Invoke(dispid, 1).integer, constant) << what << " " << constant;
        } catch (const ob::automation::Error& e) {
            ADD_FAILURE() << what << " " << constant << " refused: " << e.code();
        }
    };
    // Three different values in a row: if puts were dropped silently, the value read back could
    // match one of them at most.
    for (wrUNIT unit : {wrUNIT_INCHI, wrUNIT_LCPI, wrUNIT_METRIC})
        round_trip(3, unit, "Unit");
    // Counts in int32_t because an enumeration has no ++. It relies on the papers being numbered
    // from 1 to 68 without a gap; with 48 and 49 left out, 66 papers are tried.
    for (int32_t paper = wrPAPER_LETTER; paper <= wrPAPER_A3_EXTRA_TRANSVERSE; ++paper)
        if (paper != wrPAPER_RESERVED_48 && paper != wrPAPER_RESERVED_49)   // no paper of its own
            round_trip(7, paper, "PaperSize");
    // 256 lies apart from the range above, so it needs a call of its own.
    round_trip(7, wrPAPER_USER, "PaperSize");
    for (wrPAPERORIENT orient : {wrPAPERORIENT_LANDSCAPE, wrPAPERORIENT_PORTRAIT})
        round_trip(10, orient, "PaperOrientation");
    for (wrSELPRINTER mode : {wrSELPRINTER_REPORT, wrSELPRINTER_DIALOG, wrSELPRINTER_DEFAULT})
        round_trip(6, mode, "PrinterSelectMode");
    for (wrLAYERNUM n : {wrLAYERNUM_ONE, wrLAYERNUM_TWO, wrLAYERNUM_THREE, wrLAYERNUM_FOUR, wrLAYERNUM_FIVE})
        EXPECT_TRUE(report->Layer(n)) << n;
    // Layer 5 is given place 2. The numbers differ on purpose, so a getter that merely answered
    // the layer's own number would fail.
    auto layer = report->Layer(wrLAYERNUM_FIVE);
    layer->setZOrderNumber(wrLAYERZORDERNUM_TWO);
    EXPECT_EQ(layer->ZOrderNumber(), wrLAYERZORDERNUM_TWO);
    auto preview = control->CreatePreview();
    ASSERT_TRUE(preview);
    // Tried in the order 2, 3, 1, so each put has to change the mode left by the one before.
    for (wrPREVDSPMODE mode : {wrPREVDSPMODE_MULTIV, wrPREVDSPMODE_MULTIH, wrPREVDSPMODE_SINGLE}) {
        preview->setPreviewMode(mode);
        EXPECT_EQ(preview->PreviewMode(), mode);
    }
    // Both are deleted while the control is still alive; the fixture lets go of it after the test
    // body has ended.
    preview->Delete();
    report->Delete();
}
