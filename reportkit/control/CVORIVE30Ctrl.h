// The report control: owns one engine, hands out the wrappers of its
// reports, previews and printers, keeps the last error and passes the
// engine's preview and printer events to its host.
#pragma once

#include <QMap>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <functional>

class QPainter;

#include "CWRFiles.h"
#include "ControlConstants.h"
#include "CWRLayer.h"
#include "CWRObject.h"
#include "CWRPreview.h"
#include "CWRPrinter.h"
#include "CWRReport.h"
#include "ControlCore.h"

namespace kt::control {

// Registration name and identities of the control.
inline constexpr const char16_t* kProgId = u"VE3ZOZO.VE3ZOZOCtrl.1";
inline constexpr const char16_t* kControlClassId = u"{9A2D6DE6-8DA1-11D3-81C7-00902710EA39}";
inline constexpr const char16_t* kEventInterfaceId = u"{9A2D6DE5-8DA1-11D3-81C7-00902710EA39}";

// The control's events (IVE3ZOZOEvents), as callbacks of the host.
// `Cancel` starts as 0 and `CanClose` as the engine's value; what the host
// leaves in them goes back to the engine.
struct ControlEvents {
    std::function<void(const std::shared_ptr<CWRPreview>&, int32_t startPage, int32_t endPage)> PreviewPrint;
    std::function<void(const std::shared_ptr<CWRPreview>&)> PreviewNextBtnClick;
    std::function<void(const std::shared_ptr<CWRPreview>&)> PreviewPrevBtnClick;
    std::function<void(const std::shared_ptr<CWRPreview>&)> PreviewTopBtnClick;
    std::function<void(const std::shared_ptr<CWRPreview>&)> PreviewLastBtnClick;
    std::function<void(const std::shared_ptr<CWRPreview>&)> PreviewCancelBtnClick;
    std::function<void(const std::shared_ptr<CWRPreview>&, int16_t& cancel)> PreviewPrintBtnClick;
    std::function<void(const std::shared_ptr<CWRPreview>&, int16_t& canClose)> PreviewQueryWndClose;
    std::function<void(const std::shared_ptr<CWRPreview>&)> PreviewWndClose;
    std::function<void(const std::shared_ptr<CWRPreview>&)> PreviewViewChange;
    std::function<void(const std::shared_ptr<CWRPreview>&)> PreviewMouseLClick;
    std::function<void(const std::shared_ptr<CWRPreview>&)> PreviewMouseRClick;
    std::function<void(const std::shared_ptr<CWRPrinter>&)> PrinterPrintCancel;
};

class CVORIVE30Ctrl;

// The sink the control advises on the engine's connection point.
class CWREvent final : public KIDispatch {
public:
    explicit CWREvent(CVORIVE30Ctrl* control) : control_(control) {}
    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    KTResult GetTypeInfo(KIUnknown**) override { return -2; }
    KTResult GetMemberId(const char16_t*, int32_t*) override { return -2; }
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;
    void Disconnect() { control_ = nullptr; }

private:
    CVORIVE30Ctrl* control_;
};

// The container site the control hands the engine: constant answers.
class WContainerTmp final : public WIContainer {
public:
    KTResult QueryInterface(const KTClassId*, void**) override { return -1; }
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    KTResult RequestSelect(int16_t*) override { return 0; }
    KTResult RequestEdit(int16_t*) override { return 0; }
    KTResult RequestDeselect(int16_t*) override { return 0; }
    KTResult RequestEndEdit(int16_t*) override { return 0; }
    KTResult NotifyRectChanged(KTRect*, const KTRect*, const KTRect*) override { return 0; }
    KTResult AdjustTrackRect(uint32_t*, KTRect*, const KTRect*) override { return 0; }
    KTResult GetWindow(uint32_t*) override { return -1; }
    KTResult SiteRequest(uint32_t*) override { return -1; }
    KTResult SetMenu(uint32_t, uint32_t*) override { return -1; }
    KTResult RemoveMenu(uint32_t, uint32_t, uint32_t) override { return -1; }
    KTResult SiteNotify(uint32_t) override { return -1; }
    KTResult RequestRect(KTRect*) override { return -1; }
    KTResult RequestRect2(KTRect*) override { return -1; }
    KTResult RequestRect3(KTRect*) override { return -1; }
    KTResult NotifyDestroy() override { return 0; }
    KTResult OnPropertyChanged(int32_t) override { return 0; }
    KTResult InvalidateRect(const KTRect*) override { return 0; }
    KTResult ConvertRect(const KTRect*, KTRect*, int32_t) override { return -1; }
};

class CVORIVE30Ctrl : public HostObject {
public:
    // A control connected to a new engine made by `factory` (the engine
    // library's KCreateObject unless another is given); null when the
    // connection fails.
    static std::shared_ptr<CVORIVE30Ctrl> Create(KTCreateObjectProc factory = nullptr);
    ~CVORIVE30Ctrl() override;

    const char16_t* InterfaceId() const override { return u"{9A2D6DE4-8DA1-11D3-81C7-00902710EA39}"; }
    const std::vector<Member>& Members() const override;

    // The host's last release: the wrappers let go of their engine objects
    // while the engine is there, then the engine goes. Safe to repeat.
    void FinalRelease();

    ControlEvents events;

    QString TempPath() { return Invoke(1, 1).text; }
    void setTempPath(const QString& v) { Invoke(1, 2, {Value::str(v)}); }
    QString ReportPath() { return Invoke(2, 1).text; }
    void setReportPath(const QString& v) { Invoke(2, 2, {Value::str(v)}); }
    int32_t PrinterDevices() { return Invoke(500, 1).integer; }
    std::shared_ptr<CWRPrinter> CreatePrinter(const Value& printerName = Value::missing());
    std::shared_ptr<CWRPrinter> CreateReportPrinter(const std::shared_ptr<CWRReport>& report, int32_t hWnd,
                                                    const Value& dlgItem = Value::missing());
    std::shared_ptr<CWRReport> LoadReport(const QString& fileName);
    std::shared_ptr<CWRReport> CreateReport();
    std::shared_ptr<CWRPreview> CreatePreview();
    QString PrinterName(int32_t index) { return Invoke(506, 0, {Value::i4(index)}).text; }
    QString PrinterDeviceName(int32_t index) { return Invoke(507, 0, {Value::i4(index)}).text; }
    std::shared_ptr<CWRFiles> WRPreviews() const { return core_->previews; }
    std::shared_ptr<CWRFiles> WRPrinters() const { return core_->printers; }
    std::shared_ptr<CWRFiles> WRReports() const { return core_->reports; }
    void ClearLastError() { core_->lastError.Clear(); }
    int32_t LastError() const { return core_->lastError.Code(); }
    QString LastErrorText() const { return core_->lastError.Text(); }

    // Saved properties "ReportPath" and "TempPath", with the property-set
    // version 0x00010000; loading applies only that version.
    QMap<QString, QString> SaveProperties();
    void LoadProperties(const QMap<QString, QString>& properties, uint32_t version);
    bool modified() const { return modified_; }

    // Drawing on the host. At run time the control is invisible and draws
    // nothing; on a design surface its icon stands at the top-left corner
    // of its bounds, or the bounds are filled white when there is no icon.
    void OnDraw(QPainter& painter, const QRect& bounds, bool designMode) const;
    static QPixmap ControlIcon();
    // The control's extent on its host in 0.01 mm: 32 x 32 pixels of the
    // screen, kept whatever extent the host asks for.
    QSize Extent() const { return extent_; }
    void SetExtent(QSize requested);
    void ResetExtent();
    static QSize OwnExtent();

    // Engine events, as the sink receives them.
    KTResult OnEngineEvent(int32_t event, int32_t kind, KTArgList* args);

protected:
    Value Dispatch(int32_t dispid, int32_t kind, std::vector<Value>& args) override;

private:
    CVORIVE30Ctrl();
    int32_t ConnectEngine(KTCreateObjectProc factory);
    Value PathProperty(int32_t member, int32_t kind, const Value& value);
    Value CreatePrinterMember(const Value& name);
    Value CreateReportPrinterMember(std::vector<Value>& args);
    Value LoadReportMember(const std::optional<QString>& fileName);
    Value CreatePreviewMember();
    Value PrinterNameMember(int32_t member, const Value& index);

    CorePtr core_;
    int32_t cookie_ = 0;
    CWREvent sink_{this};
    WContainerTmp site_;
    bool modified_ = false;
    QSize extent_ = OwnExtent();
};

// A report a driver holds for one run: Delete runs however the run ends, so
// the report collection never fills with reports nobody deletes.
class HeldReport {
public:
    explicit HeldReport(std::shared_ptr<CWRReport> report) : report_(std::move(report)) {}
    ~HeldReport();
    HeldReport(const HeldReport&) = delete;
    HeldReport& operator=(const HeldReport&) = delete;
    CWRReport* operator->() const { return report_.get(); }
    const std::shared_ptr<CWRReport>& get() const { return report_; }

private:
    std::shared_ptr<CWRReport> report_;
};

} // namespace kt::control
