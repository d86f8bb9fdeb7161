/*
 * Connects a host to the report engine: calls go in by member number, engine events come out as
 * callbacks. Create obtains the engine, gives it a site and subscribes the sink. The typed
 * methods, such as LoadReport, call Invoke with the numbers that Dispatch switches on, and the
 * member functions behind it call the engine and pass its result code to the shared last-error
 * state. New wrappers are entered in collections held by core_, where OnEngineEvent finds them
 * again by their engine object. FinalRelease unsubscribes and detaches those wrappers before it
 * gives up the engine.
 */
#include "CVORIVE30Ctrl.h"

#include <algorithm>

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>

#include "EngineModule.h"

namespace kt::control {

namespace av = ob::automation;

namespace {

constexpr size_t kPreviewCapacity = 200;
constexpr size_t kReportCapacity = 500;
constexpr size_t kPrinterCapacity = 200;

// Null when the value holds no object or one of another type, so the typed creation methods answer
// null in that case.
template <class T> std::shared_ptr<T> ObjectOf(const Value& v) { return std::dynamic_pointer_cast<T>(v.object); }

// The engine's 16-bit boolean of an event argument: held in the variant or
// at the address it carries.
int16_t* EventFlag(KTVariant& arg)
{
    if (arg.vt == av::VT_BOOL)
        return &arg.boolVal;
    // This address may itself be null, and the first case points into the argument itself, so
    // callers test the pointer and use it only during the event.
    if (arg.vt == av::VT_BYREF_BOOL || arg.vt == (av::VT_BYREF | av::VT_I2) || arg.vt == av::VT_PTR)
        return arg.pboolVal;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- sink

KTResult CWREvent::QueryInterface(const KTClassId* iid, void** out)
{
    if (!out)
        return -4;
    *out = nullptr;
    // No reference is counted for the pointer handed out: the sink is a member of the control and
    // lives exactly as long as it does.
    if (!iid || !(*iid == kt::IID_KTEngineEvents))
        return -2;
    *out = static_cast<KIDispatch*>(this);
    return 0;
}

KTResult CWREvent::Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant*)
{
    if (kind != av::INVOKE_METHOD)
        return -6;
    // Event 21001 and events 22001 to 22012 are accepted; 22013, for example, is answered with -6
    // like a wrong kind of call.
    if (member != 21001 && (member < 22001 || member > 22012))
        return -6;
    // Without a control to tell, the event counts as handled (0), not as an unknown member (-6).
    if (!control_)
        return 0;
    try {
        return control_->OnEngineEvent(member, kind, args);
    } catch (...) {
        // A host handler's error stays on the host's side of the event.
        return 0;
    }
}

// ---------------------------------------------------------------- control

CVORIVE30Ctrl::CVORIVE30Ctrl() : core_(std::make_shared<ControlCore>()) {}

std::shared_ptr<CVORIVE30Ctrl> CVORIVE30Ctrl::Create(KTCreateObjectProc factory)
{
    // When connecting fails, the half-built control is destroyed on return; its core_->engine is
    // still null then, so FinalRelease in the destructor has nothing to undo.
    std::shared_ptr<CVORIVE30Ctrl> control(new CVORIVE30Ctrl());
    if (control->ConnectEngine(factory ? factory : &KCreateObject) != 0)
        return nullptr;
    return control;
}

CVORIVE30Ctrl::~CVORIVE30Ctrl()
{
    FinalRelease();
}

// ---------------------------------------------------------------- host

QPixmap CVORIVE30Ctrl::ControlIcon()
{
    return QPixmap(QStringLiteral(":/KT3AXCL/icon1.png"));
}

void CVORIVE30Ctrl::OnDraw(QPainter& painter, const QRect& bounds, bool designMode) const
{
    if (!designMode)
        return;
    const QPixmap icon = ControlIcon();
    if (icon.isNull())
        painter.fillRect(bounds, Qt::white);
    else
        painter.drawPixmap(bounds.topLeft(), icon);
}

QSize CVORIVE30Ctrl::OwnExtent()
{
    // Pixels to 0.01 mm at the screen's resolution, rounded as MulDiv rounds.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen 96 dpi is assumed, and the lower bound of 1 keeps the division below from
    // dividing by zero.
    const int dpiX = screen ? std::max(1, int(screen->logicalDotsPerInchX() + 0.5)) : 96;
    const int dpiY = screen ? std::max(1, int(screen->logicalDotsPerInchY() + 0.5)) : 96;
    // Adding half the dpi rounds to the nearest unit: 32 pixels at 96 dpi give (81280 + 48) / 96 =
    // 847, which is 8.47 mm.
    auto himetric = [](int pixels, int dpi) { return (pixels * 2540 + dpi / 2) / dpi; };
    return QSize(himetric(32, dpiX), himetric(32, dpiY));
}

// The size a host asks for is ignored; the extent stays that of a 32 by 32 pixel icon.
void CVORIVE30Ctrl::SetExtent(QSize)
{
    extent_ = OwnExtent();
}

void CVORIVE30Ctrl::ResetExtent()
{
    extent_ = OwnExtent();
}

// Returns 0 or the code of the first step that failed. A step that reports success but yields no
// object counts as -40001. Calling it again on a connected control does nothing.
int32_t CVORIVE30Ctrl::ConnectEngine(KTCreateObjectProc factory)
{
    if (core_->engine)
        return 0;
    void* out = nullptr;
    int32_t r = factory(&kt::CLSID_KTEngine30, &kt::CLSID_KTEngine30, &out);
    if (r != 0 || !out)
        return r != 0 ? r : -40001;
    KIDispatch* engine = static_cast<KIDispatch*>(out);
    // Drops the engine reference obtained from the factory. Each step releases its own interface
    // before testing the result, so this is the only reference left to give back.
    auto fail = [&](int32_t code) {
        engine->Release();
        return code;
    };

    void* object = nullptr;
    r = engine->QueryInterface(&kt::IID_KIObject, &object);
    if (r != 0 || !object)
        return fail(r != 0 ? r : -40001);
    r = static_cast<WIObject*>(object)->SetSite(&site_);
    static_cast<WIObject*>(object)->Release();
    if (r != 0)
        return fail(r);

    void* container = nullptr;
    r = engine->QueryInterface(&kt::IID_KIConnectionPointContainer, &container);
    if (r != 0 || !container)
        return fail(r != 0 ? r : -40001);
    KIConnectionPoint* point = nullptr;
    r = static_cast<KIConnectionPointContainer*>(container)->FindConnectionPoint(&kt::IID_KTEngineEvents, &point);
    static_cast<KIConnectionPointContainer*>(container)->Release();
    if (r != 0 || !point)
        return fail(r != 0 ? r : -40001);
    // The cookie identifies this subscription; FinalRelease needs it to unsubscribe.
    r = point->Advise(&sink_, &cookie_);
    point->Release();
    if (r != 0)
        return fail(r);

    core_->previews = std::make_shared<CWRFiles>(u"{05112E40-9648-11D3-81D3-00902710EA39}", kPreviewCapacity);
    core_->reports = std::make_shared<CWRFiles>(u"{05112E43-9648-11D3-81D3-00902710EA39}", kReportCapacity);
    core_->printers = std::make_shared<CWRFiles>(u"{05112E46-9648-11D3-81D3-00902710EA39}", kPrinterCapacity);
    // Stored last, so a non-null engine in the core means that the sink is subscribed and the
    // three collections exist.
    core_->engine = engine;
    return 0;
}

// May run more than once: the first run clears core_->engine, so a later one, such as the
// destructor's after an explicit call, returns at once.
void CVORIVE30Ctrl::FinalRelease()
{
    KIDispatch* engine = core_->engine;
    if (!engine)
        return;
    sink_.Disconnect();
    void* container = nullptr;
    // Failing to reach the connection point skips only the unsubscribing; the wrappers are still
    // detached and the engine is still released.
    if (engine->QueryInterface(&kt::IID_KIConnectionPointContainer, &container) == 0 && container) {
        KIConnectionPoint* point = nullptr;
        if (static_cast<KIConnectionPointContainer*>(container)->FindConnectionPoint(&kt::IID_KTEngineEvents, &point) == 0
            && point) {
            point->Unadvise(cookie_);
            point->Release();
        }
        static_cast<KIConnectionPointContainer*>(container)->Release();
    }
    // Every wrapper lets go of its engine object while the engine is there;
    // wrappers the host still holds answer as objects that are gone.
    for (const auto& collection : {core_->previews, core_->printers, core_->reports}) {
        if (!collection)
            continue;
        for (const auto& wrapper : collection->TakeAll()) {
            if (auto* report = dynamic_cast<CWRReport*>(wrapper.get()))
                report->Detach();
            else if (auto* preview = dynamic_cast<CWRPreview*>(wrapper.get()))
                preview->Detach();
            else if (auto* printer = dynamic_cast<CWRPrinter*>(wrapper.get()))
                printer->Detach();
        }
    }
    // Cleared before the reference is dropped, so code that runs during Release already finds no
    // engine in the shared core.
    core_->engine = nullptr;
    engine->Release();
}

const std::vector<Member>& CVORIVE30Ctrl::Members() const
{
    // These numbers must agree with the cases in Dispatch. A number without a case there ends in
    // the default branch, as -552 does on purpose of showing the about box.
    static const std::vector<Member> members = {
        {1, u"TempPath"},          {2, u"ReportPath"},           {500, u"PrinterDevices", true},
        {501, u"CreatePrinter"},   {502, u"CreateReportPrinter"}, {503, u"LoadReport"},
        {504, u"CreateReport"},    {505, u"CreatePreview"},      {506, u"PrinterName"},
        {507, u"PrinterDeviceName"}, {520, u"WRPreviews", true}, {521, u"WRPrinters", true},
        {522, u"WRReports", true}, {550, u"ClearLastError"},     {551, u"LastError", true},
        {552, u"LastErrorText", true}, {-552, u"AboutBox"},
    };
    return members;
}

std::shared_ptr<CWRPrinter> CVORIVE30Ctrl::CreatePrinter(const Value& printerName)
{
    return ObjectOf<CWRPrinter>(Invoke(501, 0, {printerName}));
}

std::shared_ptr<CWRPrinter> CVORIVE30Ctrl::CreateReportPrinter(const std::shared_ptr<CWRReport>& report,
                                                               int32_t hWnd, const Value& dlgItem)
{
    return ObjectOf<CWRPrinter>(Invoke(502, 0, {Value::obj(report), Value::i4(hWnd), dlgItem}));
}

std::shared_ptr<CWRReport> CVORIVE30Ctrl::LoadReport(const QString& fileName)
{
    return ObjectOf<CWRReport>(Invoke(503, 0, {Value::str(fileName)}));
}

std::shared_ptr<CWRReport> CVORIVE30Ctrl::CreateReport()
{
    return ObjectOf<CWRReport>(Invoke(504, 0));
}

std::shared_ptr<CWRPreview> CVORIVE30Ctrl::CreatePreview()
{
    return ObjectOf<CWRPreview>(Invoke(505, 0));
}

Value CVORIVE30Ctrl::PathProperty(int32_t member, int32_t kind, const Value& value)
{
    LastErrorState& last = core_->lastError;
    if (kind == av::INVOKE_PROPERTYPUT) {
        const auto text = HostString(value);
        if (!text)
            RaiseBadPropertyValue();
        KitString path(*text);
        if (!path.ok())
            last.CheckResult(-40000);
        int32_t r = EnginePut(core_->engine, member, path.value());
        // The engine's -7 is reported as -40005, the code the creation members below use for an
        // argument of the wrong kind.
        if (r == -7)
            r = -40005;
        last.CheckResult(r);
        modified_ = true;
        return Value();
    }
    KitValue result = KitValue::empty();
    const int32_t r = EngineGet(core_->engine, member, &result);
    if (r != 0) {
        // The variant is cleared before the error is passed on, so it holds nothing if CheckResult
        // raises.
        av::clearVariant(result);
        last.CheckResult(r);
    }
    last.SetLastResult(0);
    return Value::str(TakeString(result));
}

Value CVORIVE30Ctrl::CreatePrinterMember(const Value& name)
{
    auto printer = std::make_shared<CWRPrinter>(core_);
    // A name passed by reference is followed one level; after that only a string or a missing
    // argument is accepted.
    const Value& v = (name.kind == Value::ByRef && name.target) ? *name.target : name;
    if (v.kind != Value::Missing && v.kind != Value::Str)
        core_->lastError.CheckResult(-40005);
    // A missing name and a null string get the same fallback text, so a name is passed in either
    // case. CreateReportPrinterMember passes nullopt and a report instead.
    int32_t r = printer->AttachPrinter(v.kind == Value::Str && !v.text.isNull() ? v.text : QStringLiteral(""),
                                       nullptr, 0, 0);
    // The printer enters the collection only after it was attached; a refused entry turns the
    // success into -40000. Reports and previews follow the same order.
    if (r == 0 && !core_->printers->AddEntry(printer))
        r = -40000;
    core_->lastError.CheckResult(r);
    return Value::obj(printer);
}

Value CVORIVE30Ctrl::CreateReportPrinterMember(std::vector<Value>& args)
{
    const Value& item = ArgAt(args, 2);
    uint32_t items = 0;
    // Only a plain I2 or I4 is taken. Unlike the report argument, a value passed by reference is
    // not followed here and gives -40005.
    if (item.kind == Value::I2 || item.kind == Value::I4)
        items = uint32_t(item.integer);
    else if (item.kind != Value::Missing)
        core_->lastError.CheckResult(-40005);
    const Value& reportArg = ArgAt(args, 0);
    const Value& held = (reportArg.kind == Value::ByRef && reportArg.target) ? *reportArg.target : reportArg;
    // The interface id is compared before the cast: an object of another kind is a bad call, while
    // one with the right id that is not a usable CWRReport gives -40001.
    if (held.kind != Value::Object || !held.object
        || QString::fromUtf16(held.object->InterfaceId()) != QStringLiteral("{F15D630F-90C0-11D3-81CB-00902710EA39}"))
        RaiseBadCall();
    auto report = AsWrapper<CWRReport>(held);
    if (!report)
        core_->lastError.CheckResult(-40001);
    const auto window = HostInteger(ArgAt(args, 1));
    if (!window)
        RaiseBadCall();
    auto printer = std::make_shared<CWRPrinter>(core_);
    // A report wrapper whose engine object is gone gives -40001 without AttachPrinter being
    // called.
    int32_t r = report->EngineReport()
                    ? printer->AttachPrinter(std::nullopt, report->EngineReport(), uint32_t(*window), items)
                    : -40001;
    if (r == 0 && !core_->printers->AddEntry(printer))
        r = -40000;
    core_->lastError.CheckResult(r);
    return Value::obj(printer);
}

// Serves two members: 503 passes a file name, 504 passes nullopt for a report that comes from no
// file.
Value CVORIVE30Ctrl::LoadReportMember(const std::optional<QString>& fileName)
{
    auto report = std::make_shared<CWRReport>(core_);
    int32_t r = report->AttachReport(fileName);
    if (r == 0 && !core_->reports->AddEntry(report))
        r = -40000;
    core_->lastError.CheckResult(r);
    return Value::obj(report);
}

Value CVORIVE30Ctrl::CreatePreviewMember()
{
    auto preview = std::make_shared<CWRPreview>(core_);
    int32_t r = preview->AttachPreview();
    // Being in this collection is what lets events reach the preview: OnEngineEvent drops those
    // whose object it cannot find there.
    if (r == 0 && !core_->previews->AddEntry(preview))
        r = -40000;
    core_->lastError.CheckResult(r);
    return Value::obj(preview);
}

Value CVORIVE30Ctrl::PrinterNameMember(int32_t member, const Value& index)
{
    const auto n = HostInteger(index);
    if (!n)
        RaiseBadCall();
    KitValue result = KitValue::empty();
    // The index is sent unsigned and without a range check here, so -1 reaches the engine as
    // 4294967295 and the engine's result code decides.
    const int32_t r = EngineMethod(core_->engine, member, {KitValue::ui4(uint32_t(*n))}, &result);
    if (r != 0) {
        av::clearVariant(result);
        core_->lastError.CheckResult(r);
    }
    core_->lastError.SetLastResult(0);
    return Value::str(TakeString(result));
}

Value CVORIVE30Ctrl::Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args)
{
    // A property put carries its value as the last argument. With no arguments index 0 is used,
    // because size() - 1 would wrap around.
    const Value& value = ArgAt(args, args.empty() ? 0 : args.size() - 1);
    switch (dispid) {
    // The engine numbers the paths the other way round: TempPath is 1 here and 2 there, ReportPath
    // 2 here and 1 there. In the same way 506 maps to 10007 and 507 to 10006.
    case 1: return PathProperty(2, kind, value);
    case 2: return PathProperty(1, kind, value);
    case 500: {
        KitValue count = KitValue::empty();
        core_->lastError.CheckResult(EngineGet(core_->engine, 3, &count));
        return Value::i4(int32_t(count.ulVal));
    }
    case 501: return CreatePrinterMember(ArgAt(args, 0));
    case 502: return CreateReportPrinterMember(args);
    case 503: {
        const auto name = HostString(ArgAt(args, 0));
        // A missing or empty name is refused before a wrapper is made, so it cannot be mistaken
        // for CreateReport.
        if (!name || name->isEmpty())
            RaiseBadCall();
        return LoadReportMember(*name);
    }
    case 504: return LoadReportMember(std::nullopt);
    case 505: return CreatePreviewMember();
    case 506: return PrinterNameMember(10007, ArgAt(args, 0));
    case 507: return PrinterNameMember(10006, ArgAt(args, 0));
    case 520: return Value::obj(core_->previews);
    case 521: return Value::obj(core_->printers);
    case 522: return Value::obj(core_->reports);
    case 550: ClearLastError(); return Value();
    case 551: return Value::i4(LastError());
    case 552: return Value::str(LastErrorText());
    default:
        // A host without windows (a test, a tool) has no about box to show.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QMessageBox::about(nullptr, QStringLiteral("KoltaTrine"),
                               QStringLiteral("KoltaTrine 3.0 Control\nVidoDova"));
        return Value();
    }
}

QMap<QString, QString> CVORIVE30Ctrl::SaveProperties()
{
    QMap<QString, QString> saved;
    saved.insert(QStringLiteral("ReportPath"), ReportPath());
    saved.insert(QStringLiteral("TempPath"), TempPath());
    return saved;
}

void CVORIVE30Ctrl::LoadProperties(const QMap<QString, QString>& properties, uint32_t version)
{
    // Properties of another version are ignored without an error, and a key that is absent leaves
    // the current path as it is.
    if (version != 0x00010000)
        return;
    if (properties.contains(QStringLiteral("ReportPath")))
        setReportPath(properties.value(QStringLiteral("ReportPath")));
    if (properties.contains(QStringLiteral("TempPath")))
        setTempPath(properties.value(QStringLiteral("TempPath")));
}

// The first argument must be the engine object the event is about. The answer is 0 on every path,
// so an event that is malformed or concerns an unknown object is simply dropped.
KTResult CVORIVE30Ctrl::OnEngineEvent(int32_t event, int32_t, KTArgList* args)
{
    const int32_t count = (args && args->args) ? args->count : 0;
    if (count < 1 || args->args[0].vt != av::VT_DISPATCH)
        return 0;
    const void* engineObject = args->args[0].pdispVal;
    if (event == 21001) {
        auto printer = std::dynamic_pointer_cast<CWRPrinter>(core_->printers->FindByEngineObject(engineObject));
        if (printer && events.PrinterPrintCancel)
            events.PrinterPrintCancel(printer);
        return 0;
    }
    // This shared pointer keeps the wrapper alive while the handler runs, even if the handler
    // gives up the last other reference.
    auto preview = std::dynamic_pointer_cast<CWRPreview>(core_->previews->FindByEngineObject(engineObject));
    if (!preview)
        return 0;
    auto simple = [&](const std::function<void(const std::shared_ptr<CWRPreview>&)>& handler) {
        if (handler)
            handler(preview);
    };
    switch (event) {
    case 22001:
        if (events.PreviewPrint && count >= 3)
            events.PreviewPrint(preview, int32_t(args->args[1].ulVal), int32_t(args->args[2].ulVal));
        break;
    case 22002: simple(events.PreviewNextBtnClick); break;
    case 22003: simple(events.PreviewPrevBtnClick); break;
    case 22004: simple(events.PreviewTopBtnClick); break;
    case 22005: simple(events.PreviewLastBtnClick); break;
    case 22006: simple(events.PreviewCancelBtnClick); break;
    case 22007: {
        int16_t* answer = count >= 2 ? EventFlag(args->args[1]) : nullptr;
        // The answer starts at 0 whatever the engine's flag held, so without a handler printing is
        // not cancelled. A handler's nonzero value, such as -1, is written back as 1.
        int16_t cancel = 0;
        if (events.PreviewPrintBtnClick)
            events.PreviewPrintBtnClick(preview, cancel);
        if (answer)
            *answer = cancel != 0 ? 1 : 0;
        break;
    }
    case 22008: {
        int16_t* answer = count >= 2 ? EventFlag(args->args[1]) : nullptr;
        // Here the engine's own value is the starting point, or 1 if it gave no flag. It is
        // written back unchanged in form, so without a handler the engine keeps its own answer.
        int16_t canClose = answer ? *answer : 1;
        if (events.PreviewQueryWndClose)
            events.PreviewQueryWndClose(preview, canClose);
        if (answer)
            *answer = canClose;
        break;
    }
    case 22009:
        // The handler runs before the entry is removed, so the host can still find the preview in
        // the collection while it is being told.
        simple(events.PreviewWndClose);
        // The window is gone: the collection lets go of the preview, so a
        // host that forgets it without Delete does not fill the collection.
        core_->previews->RemoveEntry(preview.get());
        break;
    case 22010: simple(events.PreviewViewChange); break;
    case 22011: simple(events.PreviewMouseLClick); break;
    case 22012: simple(events.PreviewMouseRClick); break;
    default: break;
    }
    return 0;
}

// Deletes the held report unless its engine object is already gone. Errors of Delete must not get
// out, since an exception leaving a destructor ends the program.
HeldReport::~HeldReport()
{
    if (!report_)
        return;
    try {
        if (report_->EngineReport())
            report_->Delete();
    } catch (...) {
        // The run's own failure is what the driver reports.
    }
}

} // namespace kt::control
