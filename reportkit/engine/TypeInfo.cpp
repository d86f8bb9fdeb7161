/*
 * Describes the automation types of the engine as constant tables and answers queries about their
 * functions, parameters and properties. The tables are built once; a holder wraps each in a
 * KTTypeInfoBase, which reads its shared spec and sends identity and reference counting through
 * the holder to the engine. Callers fetch descriptors by index and give them back to the matching
 * release method, or fetch names by local number. From one table they reach another through the
 * holder, by handle or by class id.
 */
#include "TypeInfo.h"

#include <new>

#include "EngineHelpers.h"

namespace kt::engine {

namespace {

// Type codes of results, parameters and properties. OBJ is treated specially when descriptors are
// filled: the handle of the referred type is passed on with it, and any other code gets 0.
constexpr int16_t I2 = 2, I4 = 3, STR = 8, BOOL = 11, ANY = 12, UI2 = 18, UI4 = 19, OBJ = 29, CLSID = 72;
constexpr int16_t NOTHING = 1;

// Id of the class table, which has no class id of its own; TableByClassId refuses it.
const KTClassId kNoId{0, 0};

// Each entry gives the handle, id, kind, functions, properties, the handles GetRefTypeInfo may
// follow and, for the class table, a flag. The order of functions and properties sets the indexes
// of GetFuncDesc and GetVarDesc, so inserting a row shifts those behind it, while local numbers
// stay. The strings are what GetNames hands out, so changing one changes what callers see.
std::vector<TableSpec> BuildSpecs()
{
    std::vector<TableSpec> t;

    // The class table has no members, just the two types it implements. Its flag switches on
    // GetImplTypeFlags and GetRefTypeOfImplType, and makes GetNames refuse.
    t.push_back({TYPE_Class, kNoId, 0, {}, {}, {TYPE_Engine, TYPE_EngineEvents}, true});

    const ParamSpec preview{u"Preview", OBJ, TYPE_Preview};
    const ParamSpec printer{u"Printer", OBJ, TYPE_Printer};
    const ParamSpec report{u"Report", OBJ, TYPE_Report};
    const ParamSpec layer{u"LayerNumber", UI2};
    const ParamSpec drawObject{u"DrawObject", OBJ, TYPE_Object};
    // Events differ in number, name and parameters alone; the result type is NOTHING, without a
    // referred type.
    auto event = [](int32_t n, const char16_t* name, std::vector<ParamSpec> p) {
        return FunctionSpec{n, name, NOTHING, 0, std::move(p)};
    };
    // The event parameters refer to previews, printers, reports and objects, so these four handles
    // must be in the list at the end, or GetRefTypeInfo would answer -6 for them.
    t.push_back({TYPE_EngineEvents, kt::IID_KTEngineEvents, 3,
                 {event(1, u"PreviewOnPrint", {preview, {u"PrintMode", I4}, {u"StartPage", UI4}, {u"EndPage", UI4}}),
                  event(2, u"PreviewOnNextPage", {preview}),
                  event(3, u"PreviewOnPrevPage", {preview}),
                  event(4, u"PreviewOnTopPage", {preview}),
                  event(5, u"PreviewOnLastPage", {preview}),
                  event(6, u"PreviewOnCancel", {preview}),
                  event(7, u"PrintCancel", {printer}),
                  event(8, u"PrintEnd", {printer}),
                  event(9, u"RptObjAtive", {report, layer, drawObject, {u"LeaveActive", BOOL}}),
                  event(10, u"RptObjUIAtive", {report, layer, drawObject, {u"LeaveUIActive", BOOL}}),
                  event(11, u"RptObjDeative", {report, layer, drawObject, {u"LeaveDeactive", BOOL}}),
                  event(12, u"RptObjUIDeative", {report, layer, drawObject, {u"LeaveDeactive", BOOL}}),
                  event(13, u"RptObjClose", {report, layer, drawObject}),
                  event(14, u"ReportClose", {report, {u"LeaveClose", BOOL}}),
                  event(15, u"RptObjPosRectChange",
                        {report, layer, drawObject, {u"Top", I4}, {u"Left", I4}, {u"Bottom", I4}, {u"Right", I4}}),
                  event(16, u"RptObjPosRectChanging",
                        {report, layer, drawObject, {u"Top", I4}, {u"Left", I4}, {u"Bottom", I4}, {u"Right", I4},
                         {u"ModifyFlag", BOOL}}),
                  event(17, u"RptObjSetMenu", {report, layer, drawObject, {u"hMenu", UI4}, {u"hWnd", UI4}}),
                  event(18, u"RptObjRemoveMenu", {report, layer, drawObject, {u"hMenu", UI4}})},
                 {},
                 {TYPE_Printer, TYPE_Preview, TYPE_Report, TYPE_Object}});

    // Functions count from 500 and properties from 1, so a local number means one member within a
    // table and GetNames can search both lists. Four of the five properties are writable and count
    // twice, which makes 4 * 2 + 1 = 9 variables.
    t.push_back({TYPE_Engine, kt::CLSID_KTEngine30, 3,
                 {{500, u"CreatePreview", OBJ, TYPE_Preview, {}},
                  {501, u"CreatePrinter", OBJ, TYPE_Printer, {{u"Source", ANY}}},
                  {502, u"CreateFile", OBJ, TYPE_ViewFile, {{u"FileName", ANY}}},
                  {503, u"CreateReport", OBJ, TYPE_Report, {{u"FileName", ANY}}},
                  {504, u"PrinterDeviceName", STR, 0, {{u"Number", I2}}},
                  {505, u"PrinterName", STR, 0, {{u"Number", I2}}},
                  {506, u"PrinterPortName", STR, 0, {{u"Number", I2}}}},
                 {{1, u"CurrentPath", true, STR},
                  {2, u"TempPath", true, STR},
                  {3, u"PrinterDevices", false, UI4},
                  {4, u"DefaultUserID", true, STR},
                  {5, u"DefaultUserPassword", true, STR}},
                 {TYPE_Printer, TYPE_Preview, TYPE_ViewFile, TYPE_Report}});

    const ParamSpec startPage{u"StartPage", UI4};
    const ParamSpec endPage{u"EndPage", UI4};
    // Index and local number drift apart here. The first five properties are read-only and take
    // variable indexes 0 to 4; CancelDlgCaption, local number 6, is writable and takes index 5 for
    // put and 6 for get.
    t.push_back({TYPE_Printer, kt::CLSID_KTPrinter30, 3,
                 {{501, u"OpenPrinter", NOTHING, 0, {}},
                  {502, u"ClosePrinter", NOTHING, 0, {{u"JobCancel", BOOL}}},
                  {503, u"Close", NOTHING, 0, {}},
                  {504, u"GetPaper", NOTHING, 0, {{u"SEQNumber", UI2}}},
                  {505, u"GetSource", NOTHING, 0, {{u"SEQNumber", UI2}}},
                  {506, u"GetJobStatus", NOTHING, 0, {{u"JobNumber", UI4}}},
                  {507, u"SetJobStatus", NOTHING, 0, {{u"JobNumber", UI4}, {u"Status", UI4}}},
                  {508, u"Print", NOTHING, 0, {{u"ReportObject", OBJ, TYPE_Report}}},
                  {509, u"ShowPrtSelectDlg", NOTHING, 0, {{u"ParentWnd", UI4}}},
                  {510, u"UpdateInfo", NOTHING, 0, {}},
                  {511, u"FilePrint", NOTHING, 0, {{u"FileObject", OBJ, TYPE_ViewFile}, startPage, endPage}},
                  {512, u"PreviewPrint", NOTHING, 0, {{u"PreviewObject", OBJ, TYPE_Preview}, startPage, endPage}}},
                 {{1, u"SupportPapers", false, I2},       {2, u"SupportSources", false, I2},
                  {3, u"InfoSize", false, UI2},           {4, u"PrinterName", false, STR},
                  {5, u"DeviceName", false, STR},         {6, u"CancelDlgCaption", true, STR},
                  {7, u"CancelDlg", true, BOOL},          {8, u"CancelDlgMessage", true, STR},
                  {9, u"CancelButton", true, BOOL},       {11, u"Status", false, UI2},
                  {12, u"MinPaperWidth", false, I2},      {13, u"MinPaperLength", false, I2},
                  {14, u"MaxPaperWidth", false, I2},      {15, u"MaxPaperLength", false, I2},
                  {16, u"PaperSize", true, I2},           {17, u"PaperWidth", true, I2},
                  {18, u"PaperLength", true, I2},         {19, u"Source", true, I2},
                  {20, u"Orientation", true, UI2},        {21, u"Copies", true, UI2},
                  {22, u"Quality", true, I2},             {23, u"Color", true, UI2},
                  {24, u"ASyncMode", true, BOOL},         {25, u"PageCount", false, UI4},
                  {26, u"MultiPrint", true, BOOL},        {27, u"MultiPrintLayout", true, UI2},
                  {28, u"Scale", true, UI2},              {29, u"JobName", true, STR},
                  {30, u"JobNumber", false, UI4},         {31, u"MinTopMargin", false, I2},
                  {32, u"MinLeftMargin", false, I2},      {33, u"MinBottomMargin", false, I2},
                  {34, u"MinRightMargin", false, I2},     {35, u"hDC", false, UI4}},
                 {TYPE_Preview, TYPE_ViewFile, TYPE_Report}});

    // Local numbers may have gaps, as between Title (13) and CancelButton (15), so they cannot be
    // derived from the position in the list.
    t.push_back({TYPE_Preview, kt::CLSID_KTDisplay30, 3,
                 {{501, u"OpenPreview", NOTHING, 0, {{u"Style", UI4}}},
                  {502, u"ClosePreview", NOTHING, 0, {}},
                  {503, u"Close", NOTHING, 0, {}},
                  {504, u"Print", NOTHING, 0, {{u"Report", OBJ, TYPE_Report}}},
                  {505, u"FilePrint", NOTHING, 0, {{u"FileObj", OBJ, TYPE_ViewFile}, startPage, endPage}}},
                 {{1, u"WindowTop", true, I4},        {2, u"WindowLeft", true, I4},
                  {3, u"WindowRight", true, I4},      {4, u"WindowBottom", true, I4},
                  {5, u"WindowMax", true, BOOL},      {6, u"WindowMin", true, BOOL},
                  {7, u"ParentWindow", true, UI4},    {8, u"Status", false, UI2},
                  {9, u"PageCount", false, UI4},      {10, u"Page", true, UI4},
                  {11, u"Tools", true, UI4},          {12, u"Zoom", true, UI2},
                  {13, u"Title", true, STR},          {15, u"CancelButton", true, BOOL},
                  {16, u"CancelMessage", true, STR},  {17, u"CancelDlg", true, BOOL},
                  {18, u"CancelDlgTitle", true, STR}, {19, u"hDC", false, UI4},
                  {20, u"ReportIndexLevel", true, UI4}},
                 {TYPE_ViewFile, TYPE_Report}});

    // The view file is not part of this system: its table describes nothing.
    t.push_back({TYPE_ViewFile, kt::CLSID_KTFile30, 3, {}, {}, {}});

    // The Layers property starts the path down to the single object: Layers gives a Layer by
    // number, its Objects property gives the collection, and that gives an Object by item.
    t.push_back({TYPE_Report, kt::CLSID_KTReport30, 3,
                 {{501, u"Draw", NOTHING, 0,
                   {{u"hDCDraw", UI4}, {u"hDCAttr", UI4}, {u"Top", I4}, {u"Left", I4}, {u"Bottom", I4},
                    {u"Right", I4}, {u"DrawFlags", UI4}}},
                  {502, u"VirtualReport", NOTHING, 0, {{u"GrpObject", OBJ, TYPE_Object}}},
                  {503, u"Save", NOTHING, 0, {{u"FileName", STR}, {u"WriteMode", BOOL}}},
                  {504, u"IsDirty", NOTHING, 0, {}},
                  {505, u"ClearData", NOTHING, 0, {}},
                  {506, u"Reload", NOTHING, 0, {}}},
                 {{1, u"FileName", false, STR},          {2, u"Title", true, STR},
                  {3, u"Unit", true, UI2},               {4, u"OnGrid", true, BOOL},
                  {5, u"GridView", true, BOOL},          {6, u"GridInterval", true, UI4},
                  {7, u"GridPitch", true, UI4},          {8, u"CPI", true, UI2},
                  {9, u"CPL", true, UI2},                {10, u"PrinterName", true, STR},
                  {11, u"PrinterDeviceName", true, STR}, {12, u"PrinterSelectMode", true, UI2},
                  {13, u"PaperSize", true, I2},          {14, u"PaperLength", true, I4},
                  {15, u"PaperWidth", true, I4},         {16, u"PaperOrientation", true, I2},
                  {17, u"PrintPaperSize", false, I2},    {18, u"PrintPaperLength", false, I4},
                  {19, u"PrintPaperWidth", false, I4},   {20, u"PrinterInfoSize", false, UI2},
                  {21, u"PrinterInfo", true, ANY},       {22, u"Source", true, I2},
                  {23, u"Color", true, UI2},             {24, u"Copies", true, UI2},
                  {25, u"Quality", true, I2},            {26, u"Memo", true, STR},
                  {27, u"Layers", false, OBJ, TYPE_Layers}, {28, u"BackImage", true, STR},
                  {29, u"hWnd", true, UI4}},
                 {TYPE_Report, TYPE_Layers, TYPE_Object}});

    // Has properties but no functions: one read-only and two writable ones make 5 variables.
    t.push_back({TYPE_Layer, kt::CLSID_KTLayer30, 3, {},
                 {{1, u"Objects", false, OBJ, TYPE_Objects}, {2, u"ZOder", true, UI2}, {3, u"Visible", true, BOOL}},
                 {TYPE_Objects}});

    t.push_back({TYPE_Layers, kt::CLSID_KTLayers30, 3,
                 {{501, u"Layer", OBJ, TYPE_Layer, {{u"Number", UI4}}}, {502, u"ClearData", NOTHING, 0, {}}},
                 {{1, u"Count", false, UI2}},
                 {TYPE_Layer}});

    const ParamSpec anObject{u"Object", OBJ, TYPE_Object};
    // DrawObject is an OBJ that names no referred type, and the list of handles is empty, so
    // GetRefTypeInfo answers -2 for this table.
    t.push_back({TYPE_Object, kt::CLSID_KTObject30, 3,
                 {{501, u"Close", NOTHING, 0, {}}},
                 {{1, u"DrawObject", false, OBJ}, {2, u"Name", true, STR}, {3, u"Visible", true, BOOL},
                  {4, u"Top", true, I4}, {5, u"Left", true, I4}, {6, u"Botoom", true, I4}, {7, u"Right", true, I4}},
                 {}});

    // CreateObject takes a type id and four coordinates, so its descriptor carries an array of 5
    // parameters; MoveObject differs from CopyObject in giving no object back.
    t.push_back({TYPE_Objects, kt::CLSID_KTObjects30, 3,
                 {{501, u"Object", OBJ, TYPE_Object, {{u"Item", ANY}}},
                  {502, u"CreateObject", OBJ, TYPE_Object,
                   {{u"ObjType", CLSID}, {u"Top", I4}, {u"Left", I4}, {u"Bottom", I4}, {u"Right", I4}}},
                  {503, u"CopyObject", OBJ, TYPE_Object, {anObject}},
                  {504, u"MoveObject", NOTHING, 0, {anObject}}},
                 {{1, u"Count", false, UI2}},
                 {TYPE_Object}});
    return t;
}

} // namespace

const std::vector<TableSpec>& EngineTableSpecs()
{
    // Built on the first call and left unchanged after that. The table objects keep pointers into
    // this vector, so it must not be changed or copied per caller.
    static const std::vector<TableSpec> specs = BuildSpecs();
    return specs;
}

// ---- a table ----

KTResult KTTypeInfoBase::QueryInterface(const KTClassId* iid, void** out)
{
    // A table has no identity of its own: the question goes through the holder to the engine,
    // which decides what it answers.
    return holder_ ? holder_->QueryInterface(iid, out) : -1;
}

// A table keeps no count. A reference to it is a reference to the engine, so each AddRef on a
// table must be matched by a Release on a table or on the engine.
int32_t KTTypeInfoBase::AddRef() { return holder_ ? holder_->AddRef() : 0; }
int32_t KTTypeInfoBase::Release() { return holder_ ? holder_->Release() : 1; }

std::vector<KTTypeInfoBase::VarEntry> KTTypeInfoBase::variables() const
{
    // A writable property yields two entries, put before get, and a read-only one yields just get.
    // GetTypeAttr takes its count from here and GetVarDesc its indexes, so the two agree. The
    // entries point into the constant spec and stay valid after the list is gone.
    std::vector<VarEntry> list;
    for (const PropertySpec& p : spec_->properties) {
        if (p.writable)
            list.push_back({&p, ob::automation::INVOKE_PROPERTYPUT});
        list.push_back({&p, ob::automation::INVOKE_PROPERTYGET});
    }
    return list;
}

KTResult KTTypeInfoBase::GetTypeAttr(KTTypeAttr** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    auto* attr = new (std::nothrow) KTTypeAttr{};
    if (!attr)
        return -5;
    attr->size = sizeof(KTTypeAttr);
    attr->classId[0] = spec_->id.word1;
    attr->classId[1] = spec_->id.word2;
    attr->kind = spec_->kind;
    attr->functionCount = uint16_t(spec_->functions.size());
    attr->variableCount = uint16_t(variables().size());
    // These are the two types that GetRefTypeOfImplType names for indexes 0 and 1.
    attr->implTypeCount = spec_->classTable ? 2 : 0;
    *out = attr;
    return 0;
}

KTResult KTTypeInfoBase::GetFuncDesc(int32_t index, KTFuncDesc** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    // The index is the position in the list, not the local number: in the engine's table, index 0
    // is function 500.
    if (index < 0 || size_t(index) >= spec_->functions.size())
        return -7;
    const FunctionSpec& f = spec_->functions[size_t(index)];
    // Braces zero the descriptor, so params stays null for a function without parameters and
    // ReleaseFuncDesc can delete it either way.
    auto* desc = new (std::nothrow) KTFuncDesc{};
    if (!desc)
        return -5;
    desc->localNumber = f.local;
    desc->methodKind = 1;
    desc->resultType = f.resultType;
    desc->resultRefType = f.resultType == OBJ ? f.resultRef : 0;
    desc->paramCount = int16_t(f.params.size());
    if (!f.params.empty()) {
        desc->params = new (std::nothrow) KTParamDesc[f.params.size()]{};
        if (!desc->params) {
            // The caller has not received the descriptor yet, so it must be freed here.
            delete desc;
            return -5;
        }
        for (size_t i = 0; i < f.params.size(); ++i) {
            desc->params[i].typeCode = f.params[i].type;
            desc->params[i].refType = f.params[i].type == OBJ ? f.params[i].ref : 0;
        }
    }
    *out = desc;
    return 0;
}

KTResult KTTypeInfoBase::GetVarDesc(int32_t index, KTVarDesc** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    const auto list = variables();
    if (index < 0 || size_t(index) >= list.size())
        return -7;
    auto* desc = new (std::nothrow) KTVarDesc{};
    if (!desc)
        return -5;
    // Put and get of one property give descriptors that differ just in access.
    const VarEntry& v = list[size_t(index)];
    desc->localNumber = v.property->local;
    desc->access = v.access;
    desc->one = 1;
    desc->typeCode = v.property->type;
    desc->refType = v.property->type == OBJ ? v.property->ref : 0;
    *out = desc;
    return 0;
}

KTResult KTTypeInfoBase::ReleaseTypeAttr(KTTypeAttr* attr)
{
    delete attr;
    return 0;
}

KTResult KTTypeInfoBase::ReleaseFuncDesc(KTFuncDesc* desc)
{
    // The descriptor owns its parameter array, so the array goes first, while the pointer to it
    // can still be read. A null descriptor is accepted.
    if (desc)
        delete[] desc->params;
    delete desc;
    return 0;
}

KTResult KTTypeInfoBase::ReleaseVarDesc(KTVarDesc* desc)
{
    delete desc;
    return 0;
}

KTResult KTTypeInfoBase::GetNames(int32_t local, KTBstr* names, int32_t capacity, int32_t* count)
{
    if (spec_->classTable)
        return -2;
    if (!count || (capacity > 0 && !names))
        return -4;
    *count = 0;
    // Every slot is cleared before the search, so an unknown number (-6) leaves no stale pointers
    // behind.
    for (int32_t i = 0; i < capacity; ++i)
        names[i] = nullptr;

    std::vector<const char16_t*> wanted;
    // The name of the function comes first and its parameters follow in order: 504 in the engine's
    // table gives PrinterDeviceName, then Number. A property gives its name alone.
    for (const FunctionSpec& f : spec_->functions) {
        if (f.local == local) {
            wanted.push_back(f.name);
            for (const ParamSpec& p : f.params)
                wanted.push_back(p.name);
        }
    }
    for (const PropertySpec& p : spec_->properties)
        if (p.local == local)
            wanted.push_back(p.name);
    if (wanted.empty())
        return -6;

    int32_t stored = 0;
    for (const char16_t* name : wanted) {
        // A short array is not an error; the rest is left out. With capacity 1, 504 gives just
        // PrinterDeviceName and a count of 1.
        if (stored >= capacity)
            break;
        names[stored] = NewString(name);
        if (!names[stored]) {
            // Gives back the strings made so far, so that a failed call leaves the caller nothing
            // to free; the count is still 0.
            for (int32_t i = 0; i < stored; ++i) {
                ob::automation::freeString(names[i]);
                names[i] = nullptr;
            }
            return -5;
        }
        ++stored;
    }
    *count = stored;
    return 0;
}

KTResult KTTypeInfoBase::GetRefTypeInfo(KTTypeHandle type, KITypeInfo** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    // A table without references answers -2, which sets it apart from a handle that is not in the
    // list (-6).
    if (spec_->refers.empty())
        return -2;
    bool refers = false;
    for (KTTypeHandle h : spec_->refers)
        refers = refers || h == type;
    if (!refers)
        return -6;
    if (!holder_)
        return -1;
    // TableByHandle hands the table out without a reference, so the caller's one is added here.
    // TableByClassId adds its own.
    const KTResult r = holder_->TableByHandle(type, out);
    if (r == 0)
        (*out)->AddRef();
    return r;
}

KTResult KTTypeInfoBase::GetImplTypeFlags(int32_t index, int32_t* flags)
{
    if (!spec_->classTable)
        return -2;
    if (!flags)
        return -4;
    // The indexes match GetRefTypeOfImplType: 0 is the engine, 1 its events.
    if (index != 0 && index != 1)
        return -6;
    *flags = index == 0 ? 1 : 3;
    return 0;
}

KTResult KTTypeInfoBase::GetRefTypeOfImplType(int32_t index, KTTypeHandle* type)
{
    if (!spec_->classTable)
        return -2;
    if (!type)
        return -4;
    if (index != 0 && index != 1)
        return -6;
    *type = index == 0 ? TYPE_Engine : TYPE_EngineEvents;
    return 0;
}

// ---- the holder ----

KTTypeInfo30::KTTypeInfo30(KIUnknown* engine) : engine_(engine)
{
    // One table object per spec, in the same order. Each keeps the address of its spec, which is
    // valid because the spec vector is static.
    for (const TableSpec& spec : EngineTableSpecs())
        tables_.push_back(new KTTypeInfoBase(this, &spec));
}

KTTypeInfo30::~KTTypeInfo30()
{
    // Deleted directly, because Release on a table would lower the engine's count instead of
    // freeing the table.
    for (KTTypeInfoBase* t : tables_)
        delete t;
}

KTResult KTTypeInfo30::QueryInterface(const KTClassId* iid, void** out)
{
    return engine_->QueryInterface(iid, out);
}

int32_t KTTypeInfo30::AddRef() { return engine_->AddRef(); }
int32_t KTTypeInfo30::Release() { return engine_->Release(); }

KTResult KTTypeInfo30::TableByHandle(KTTypeHandle type, KITypeInfo** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    // The table goes out without AddRef; a caller that passes it on must add the reference, as
    // GetRefTypeInfo does.
    for (KTTypeInfoBase* t : tables_) {
        if (t->handle() == type) {
            *out = t;
            return 0;
        }
    }
    return -6;
}

KTResult KTTypeInfo30::TableByClassId(const KTClassId& id, KITypeInfo** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    // The events table is refused by id and is reached by handle instead. Without the kNoId test
    // an empty id would match the class table.
    if (id == kt::IID_KTEngineEvents || id == kNoId)
        return -6;
    for (KTTypeInfoBase* t : tables_) {
        if (t->classId() == id) {
            *out = t;
            t->AddRef();
            return 0;
        }
    }
    return -6;
}

KTResult OwnedTypeInfo(KIUnknown* owner, const KTClassId& cls, KIUnknown** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    if (!owner)
        return -9;
    void* p = nullptr;
    // QueryInterface adds a reference on success, which the Release below gives back on every path
    // after the null check.
    KTResult r = owner->QueryInterface(&kt::IID_KITypeInfo, &p);
    if (r != 0 || !p)
        return r != 0 ? r : -1;
    // The void pointer holds a KITypeInfo, so it is cast to that first and then down. The owner
    // must therefore answer this id with a KTTypeInfoBase; another implementation would break the
    // cast.
    auto* classTable = static_cast<KTTypeInfoBase*>(static_cast<KITypeInfo*>(p));
    KITypeInfo* table = nullptr;
    r = classTable->holder() ? classTable->holder()->TableByClassId(cls, &table) : -1;
    // Released after the lookup, since the holder is reached through this table. The table found
    // carries its own reference from TableByClassId, which passes to the caller.
    classTable->Release();
    if (r == 0)
        *out = table;
    return r;
}

} // namespace kt::engine
