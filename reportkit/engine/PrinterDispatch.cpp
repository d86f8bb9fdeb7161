// Member dispatch of the printer: the argument and result types of every
// property and method, then the member's own code.
#include "Printer.h"

namespace kt::engine {

using namespace ob::automation;

namespace {

// Ties a member id to the one variant type its get answers and its put accepts; VT_EMPTY doubles
// as the mark for a direction the member lacks.
struct PropertyType {
    int32_t id;
    uint16_t get;  // VT_EMPTY: no get
    uint16_t put;  // VT_EMPTY: no put
};

// Invoke consults this table before getProperty or putProperty, so a member handled there stays
// out of reach through Invoke until it has a row here. Id 1010 has no row and answers -6; 1048 and
// 1049 can be put but not read.
constexpr PropertyType kProperties[] = {
    {1001, VT_I2, VT_EMPTY},     {1002, VT_I2, VT_EMPTY},     {1003, VT_UI2, VT_EMPTY},
    {1004, VT_BSTR, VT_EMPTY},   {1005, VT_BSTR, VT_EMPTY},   {1006, VT_BSTR, VT_BSTR},
    {1007, VT_BOOL, VT_BOOL},    {1008, VT_BSTR, VT_BSTR},    {1009, VT_BOOL, VT_BOOL},
    {1011, VT_UI2, VT_EMPTY},    {1012, VT_I2, VT_EMPTY},     {1013, VT_I2, VT_EMPTY},
    {1014, VT_I2, VT_EMPTY},     {1015, VT_I2, VT_EMPTY},     {1016, VT_I2, VT_I2},
    {1017, VT_I2, VT_I2},        {1018, VT_I2, VT_I2},        {1019, VT_I2, VT_I2},
    {1020, VT_UI2, VT_UI2},      {1021, VT_UI2, VT_UI2},      {1022, VT_I2, VT_I2},
    {1023, VT_UI2, VT_UI2},      {1024, VT_BOOL, VT_BOOL},    {1025, VT_UI4, VT_EMPTY},
    {1026, VT_BOOL, VT_BOOL},    {1027, VT_UI2, VT_UI2},      {1028, VT_UI2, VT_UI2},
    {1029, VT_BSTR, VT_BSTR},    {1030, VT_UI4, VT_EMPTY},    {1031, VT_I2, VT_EMPTY},
    {1032, VT_I2, VT_EMPTY},     {1033, VT_I2, VT_EMPTY},     {1034, VT_I2, VT_EMPTY},
    {1035, VT_UI4, VT_EMPTY},    {1036, VT_BOOL, VT_BOOL},    {1037, VT_BOOL, VT_BOOL},
    {1038, VT_UI2, VT_UI2},      {1039, VT_BOOL, VT_EMPTY},   {1040, VT_BOOL, VT_EMPTY},
    {1041, VT_BOOL, VT_EMPTY},   {1042, VT_BOOL, VT_EMPTY},   {1043, VT_BOOL, VT_EMPTY},
    {1044, VT_BOOL, VT_EMPTY},   {1045, VT_BOOL, VT_EMPTY},   {1046, VT_BOOL, VT_EMPTY},
    {1047, VT_UI4, VT_EMPTY},    {1048, VT_EMPTY, VT_I2},     {1049, VT_EMPTY, VT_I2},
};

const PropertyType* propertyOf(int32_t id)
{
    for (const auto& p : kProperties)
        if (p.id == id)
            return &p;
    return nullptr;
}

} // namespace

// A result slot is required for every kind, puts included, and is tested first. Errors come back
// as negative codes: -6 for a member that does not exist in that direction, -7 for arguments or a
// kind that do not fit.
KTResult KTPrinter30::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result)
{
    if (!result)
        return -4;
    // A null list, a zero count and a null array all become the same empty list, so the code below
    // can read list->count without testing pointers again.
    const bool haveArgs = args && args->count > 0 && args->args;
    KTArgList none{nullptr, 0};
    KTArgList* list = haveArgs ? args : &none;
    if (kind == INVOKE_PROPERTYPUT) {
        // The count is tested before the member, so a put with two values answers -7 even for an
        // unknown id.
        if (list->count != 1)
            return -7;
        const PropertyType* p = propertyOf(member);
        if (!p || p->put == VT_EMPTY)
            return -6;
        // Types must be equal; nothing is converted. A VT_I4 for member 1016, which is listed as
        // VT_I2, is refused with -7. putProperty relies on this when it reads the union.
        if (list->args[0].vt != p->put)
            return -7;
        return putProperty(member, list->args[0]);
    }
    if (kind == INVOKE_PROPERTYGET) {
        const PropertyType* p = propertyOf(member);
        if (!p || p->get == VT_EMPTY)
            return -6;
        *result = KTVariant{};
        // The declared type is set before and after the call, because getProperty can return an
        // error without touching the result. A failed get of 1001 still leaves a VT_I2.
        result->vt = p->get;
        const KTResult r = getProperty(member, result);
        result->vt = p->get;
        return r;
    }
    if (kind == INVOKE_METHOD)
        return method(member, list, result);
    return -7;
}

KTResult KTPrinter30::method(int32_t member, KTArgList* args, KTVariant* result)
{
    *result = KTVariant::null();
    // Shared path of the four list members: argument type, then range, then state, then the answer
    // under the lock. With three entries, indexes 0 to 2 pass and 3 gives -8; the range test comes
    // before the state test, so it decides the code when both would fail.
    const auto index = [&](size_t count, auto answer) -> KTResult {
        if (!argsMatch(args, {VT_UI2}))
            return -7;
        const uint16_t i = args->args[0].uiVal;
        if (i >= count)
            return -8;
        if (state_ == kStateConstructed)
            return -10301;
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return answer(i);
    };
    switch (member) {
    case 11001:
        if (!argsMatch(args, {VT_UI4}))
            return -7;
        return OpenPrinter(args->args[0].ulVal);
    case 11002:
        if (!argsMatch(args, {VT_BOOL}))
            return -7;
        return ClosePrinter(args->args[0].boolVal != 0);
    case 11003:
        if (!argsMatch(args, {}))
            return -7;
        return Delete();
    case 11004:
        return index(paperCodes_.size(), [&](uint16_t i) {
            *result = KTVariant::ui2(paperCodes_[i]);
            return 0;
        });
    case 11005:
        // The result becomes a null string before the index is checked, so a refused call still
        // answers VT_BSTR and not the null variant set at the top. A failed allocation gives -5.
        result->vt = VT_BSTR;
        result->bstrVal = nullptr;
        return index(paperNames_.size(), [&](uint16_t i) {
            result->bstrVal = allocString(paperNames_[i]);
            return result->bstrVal ? 0 : -5;
        });
    case 11006:
        return index(binCodes_.size(), [&](uint16_t i) {
            *result = KTVariant::ui2(uint16_t(binCodes_[i]));
            return 0;
        });
    case 11007:
        result->vt = VT_BSTR;
        result->bstrVal = nullptr;
        return index(binNames_.size(), [&](uint16_t i) {
            result->bstrVal = allocString(binNames_[i]);
            return result->bstrVal ? 0 : -5;
        });
    case 11008: {
        if (!argsMatch(args, {VT_UI4}))
            return -7;
        // The status is stored in the result even on failure; jobStatus zeroes it first, so an
        // error comes with a VT_UI4 of 0.
        uint32_t status = 0;
        const KTResult r = jobStatus(args->args[0].ulVal, &status);
        *result = KTVariant::ui4(status);
        return r;
    }
    case 11009:
        if (!argsMatch(args, {VT_UI4, VT_UI4}))
            return -7;
        return controlJob(args->args[0].ulVal, args->args[1].ulVal);
    case 11010:
        if (!argsMatch(args, {VT_DISPATCH}))
            return -7;
        // With asynchronous mode on, a successful start is reported as -10400, so a nonzero code
        // here is not necessarily a failure.
        return StartAsyncReportPrint(args->args[0].pdispVal);
    case 11012:
        if (!argsMatch(args, {VT_DISPATCH, VT_UI4}))
            return -7;
        return PrintPreviewPage(args->args[0].pdispVal, args->args[1].ulVal);
    case 11013: {
        if (!argsMatch(args, {VT_UI4, VT_UI4}))
            return -7;
        int16_t accepted = 0;
        const KTResult r = ShowDlg(args->args[0].ulVal, args->args[1].ulVal, &accepted);
        *result = KTVariant::boolean(accepted);
        return r;
    }
    case 11014:
        if (!argsMatch(args, {}))
            return -7;
        return UpdateInfo();
    case 11015:
        if (!argsMatch(args, {}))
            return -7;
        return ClearInfo();
    case 11016:
        if (!argsMatch(args, {VT_PTR}))
            return -7;
        return GetPrinterInfo(args->args[0].byref);
    case 11017:
        if (!argsMatch(args, {VT_PTR}))
            return -7;
        return SetPrinterInfo(args->args[0].byref);
    case 11018: {
        if (!argsMatch(args, {VT_I2, VT_I2}))
            return -7;
        // Starts at -1, the value that PrintPage also reads as no matching paper.
        int16_t code = -1;
        const KTResult r = FindPaperCode(args->args[0].iVal, args->args[1].iVal, &code);
        *result = KTVariant::i2(code);
        return r;
    }
    case 11019:
        if (!argsMatch(args, {VT_DISPATCH}))
            return -7;
        return FormatReport(args->args[0].pdispVal);
    // Both members share one query and differ in the flag alone: 11020 passes true and 11021
    // passes false.
    case 11020:
    case 11021: {
        if (!argsMatch(args, {VT_I2}))
            return -7;
        int16_t value = 0;
        const KTResult r = GetPaperDimension(args->args[0].iVal, member == 11020, &value);
        *result = KTVariant::i2(value);
        return r;
    }
    default:
        return -6;
    }
}

} // namespace kt::engine
