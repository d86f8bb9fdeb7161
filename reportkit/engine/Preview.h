// The preview object: shows the pages a host formats into it in a window of
// its own, pages through them, zooms, shows one or two pages and an index
// tree of page labels, and hands single pages to a printer object.
#pragma once

#include <QPainter>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "PageStore.h"
#include "kt/KTInterfaces.h"

namespace kt::engine {

class KTEngine30;
class KTReport30;
class PreviewWindow;

// States of a preview.
enum PreviewState : uint16_t {
    PreviewNew = 1,
    PreviewIdle = 16,
    PreviewOpen = 128,
    PreviewPrint = 256,
    PreviewCancel = 4096,
};

// Toolbar item bits.
enum PreviewToolItem : uint32_t {
    ToolExit = 0x10000000,
    ToolLabelTree = 0x1,
    ToolPrint = 0x2,
    ToolTopPage = 0x10,
    ToolPrevPage = 0x20,
    ToolNextPage = 0x40,
    ToolBottomPage = 0x80,
    ToolSingleView = 0x100,
    ToolMultiVView = 0x200,
    ToolMultiHView = 0x400,
};

inline constexpr int32_t kWindowDefault = int32_t(0x80000000u);
inline constexpr uint32_t kOpenOverlap = 1;
inline constexpr uint32_t kOpenChild = 0x10000;

// Where the pages lie on the canvas (units: screen pixels at 100 %).
struct CanvasLayout {
    QRect first;
    std::optional<QRect> second;
    QSize canvas;
};
// Page size in units from a record and the device's pixels per inch.
QSize PageUnits(const PageRecord& page, int dpiX, int dpiY);
CanvasLayout LayoutCanvas(QSize first, std::optional<QSize> second, bool vertical);

class KTDisplay30 final : public KIDispatch {
public:
    explicit KTDisplay30(KTEngine30* engine);
    ~KTDisplay30();

    // Initialisation after construction: Idle on success.
    KTResult Init();
    // A live preview of this process, recognised without reading freed memory.
    static KTDisplay30* FindLive(const void* handle);
    // Destruction by the engine (without the busy test).
    void DestroyByEngine();

    KTResult QueryInterface(const KTClassId* iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;
    KTResult GetTypeInfo(KIUnknown** out) override;
    KTResult GetMemberId(const char16_t*, int32_t*) override { return -2; }
    KTResult Invoke(int32_t member, int32_t kind, KTArgList* args, KTVariant* result) override;

    uint16_t state() const { return state_; }
    int32_t pageCount() const { return store_.count(); }
    int32_t currentPage() const { return currentPage_; }
    uint16_t zoom() const { return zoom_; }
    const PageStore& store() const { return store_; }
    PreviewWindow* window() const { return window_.get(); }

    // The printer's side of printing one stored page.
    void BeginPagePrint();
    void EndPagePrint();
    KTResult GetPageRecord(int32_t page, PageRecord* out) const { return store_.GetPageRecord(page, out); }
    // Draws stored page n with the print-layer switches.
    KTResult DrawStoredPage(uint32_t dc, int32_t page);

    // Display operations (also used by the window).
    KTResult GoToPage(int32_t page);
    KTResult SetZoom(uint32_t zoom, bool repaint);
    KTResult FitZoom(bool repaint);
    KTResult UpdateScrollRanges();
    void ScrollToPageStart();
    void PaintPages(QPainter& painter, QSize client);
    KTResult SetMultiView(bool on, bool vertical, bool repaint);
    std::optional<CanvasLayout> currentLayout() const;
    QPoint canvasOrigin() const;   // device pixels in the drawing window

    // Window commands.
    void CommandTopPage();
    void CommandPrevPage();
    void CommandNextPage();
    void CommandLastPage();
    void CommandView(int mode); // 1 single, 2 vertical, 3 side by side
    void CommandPrint();
    void CommandLabelTree(bool on);
    void CommandCancel();
    bool QueryClose();
    void MouseZoom(bool left);
    void WindowDestroyed();

    bool labelTreeWindow() const { return labelTree_; }
    bool multiView() const { return multiView_; }
    bool multiViewVertical() const { return multiViewVertical_; }
    uint32_t toolBarItems() const { return toolBarItems_; }
    bool enableMouseScale() const { return mouseScale_; }
    int32_t offsetX() const { return offsetX_; }
    int32_t offsetY() const { return offsetY_; }
    QString windowCaption() const;
    QString cancelMessage() const;
    QString cancelCaption() const;
    bool cancelButton() const { return cancelButton_; }

private:
    struct CacheEntry {
        std::optional<PageRecord> record;
        KTReport30* report = nullptr;
    };

    KTResult get(int32_t member, KTVariant* result);
    KTResult put(int32_t member, const KTVariant& v);
    KTResult method(int32_t member, KTArgList* args, KTVariant* result);
    KTResult OpenPreview(uint32_t mode);
    KTResult ClosePreview();
    KTResult Delete();
    // Gives up windows, pages and cached reports and leaves the live table.
    void Dispose();
    KTResult ReportPrint(KIDispatch* report);
    KTResult FormatReport(KIDispatch* report);
    KTResult ShowCancelDlg();
    KTResult LoadEntry(CacheEntry& entry);
    void ReleaseEntry(CacheEntry& entry);
    KTResult DrawReportOn(KTReport30* report, uint32_t dc, const std::array<int32_t, 5>& layers);
    KTResult Fire(int32_t event, std::initializer_list<KTVariant> extra);
    void PumpProgress();

    // The lock (and the busy flag when asked) for one entry from the host or
    // the window. When the host destroyed the preview inside the entry (its
    // engine went in an event handler), the end touches nothing of it.
    class EntryScope {
    public:
        EntryScope(KTDisplay30& preview, bool busy);
        ~EntryScope();
        EntryScope(const EntryScope&) = delete;
        EntryScope& operator=(const EntryScope&) = delete;
        bool gone() const { return alive_.expired(); }

    private:
        KTDisplay30& preview_;
        std::weak_ptr<bool> alive_;
        bool busy_;
        int32_t before_ = 0;
    };

    mutable std::recursive_mutex lock_;
    KTEngine30* owner_;
    std::array<int32_t, 5> previewLayer_{1, 1, 1, 1, 1};
    std::array<int32_t, 5> printLayer_{1, 1, 1, 1, 1};
    int32_t busy_ = 0;
    int32_t childMode_ = 0;
    int32_t windowLeft_ = kWindowDefault, windowTop_ = kWindowDefault;
    int32_t windowWidth_ = kWindowDefault, windowHeight_ = kWindowDefault;
    bool maxWindow_ = false, minWindow_ = false;
    bool cancelButton_ = true;
    uint32_t parentWindow_ = 0;
    uint16_t state_ = PreviewNew;
    int32_t parentLabel_ = -1;
    uint16_t zoom_ = 100;
    bool autoScale_ = true;
    bool labelTree_ = false, statusBar_ = true, toolBar_ = true;
    int32_t currentPage_ = 0;
    uint32_t toolBarItems_ = 0x100007F3;
    std::optional<std::u16string> caption_ = u"印刷プレビュー";
    std::optional<std::u16string> cancelMessage_ = u"印刷中です。";
    std::optional<std::u16string> cancelCaption_ = u"印刷中";
    std::optional<std::u16string> labelName_;
    bool mouseScale_ = true;
    bool multiView_ = false, multiViewVertical_ = false;
    int32_t offsetX_ = 0, offsetY_ = 0;
    CacheEntry current_, next_;
    PageStore store_;
    std::unique_ptr<PreviewWindow> window_;
    bool closing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace kt::engine
