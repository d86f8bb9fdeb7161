// Device contexts of the report kit: a drawing target (an image, a printer,
// a PDF writer or a painter already open on a widget) with the state the
// report objects draw with: text and background colours, the mapping from
// logical to device coordinates, the clip, and a stack of saved states.
//
// The saved states are the context's own: saving does not save the painter.
// Everything in this layer that changes the painter's pen, brush, transform
// or hints does so between a save and a restore of the painter itself, and
// draws with what it sets. The clip is the context's too: a clip of
// rectangles is put on the painter only when something is drawn, as the one
// rectangle the clips make together, so a PDF page states the clip each
// drawing needs once, not every clip of the stack at every save and restore.
// A clip of any other shape goes onto the painter at once, inside a save of
// the painter that the context's restore takes back.
//
// Each device context has a 32-bit handle, the value the engine and the
// object library pass in variants and interface calls. The handle table is
// process-wide and lives in this library, so every part of the kit finds the
// same context from the same handle. Handle 0 is never given out.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;

namespace ob::gdi {

using HDC = std::uint32_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

// Mapping modes in use: one logical unit per device pixel, or window and
// viewport extents (equal scale on both axes for the isotropic mode).
enum MapMode : std::int32_t {
    MM_TEXT = 1,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8,
};

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// 0x00BBGGRR to a colour and back.
QColor ToQColor(COLORREF c);
COLORREF FromQColor(const QColor& c);

class DeviceContext {
public:
    // Draws on the device with a painter of its own, begun here and ended
    // when the context goes.
    explicit DeviceContext(QPaintDevice* device);
    // Draws through a painter that is already active (a widget's paint
    // event); the painter stays the caller's.
    explicit DeviceContext(QPainter* painter);
    // Draws through a painter that may begin on its device only later (a
    // print job's first page), at the resolution given.
    DeviceContext(QPainter* painter, std::int32_t dpiX, std::int32_t dpiY);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // The handle of this context, and the context of a handle (null for 0,
    // for one never given out and for one whose context is gone).
    HDC handle() const { return handle_; }
    static DeviceContext* FromHandle(HDC handle);

    bool isActive() const { return painter_ && painter_->isActive(); }

    // Saved states. Save answers the new level (1 for the first save), 0 on
    // failure; Restore takes a level (positive: that level, negative: that
    // many levels back) and answers false when there is no such level.
    int Save();
    bool Restore(int level);
    int SaveLevel() const { return int(saved_.size()); }

    // Colours; each setter answers the previous colour.
    COLORREF TextColor() const { return state_.textColor; }
    COLORREF SetTextColor(COLORREF c);
    COLORREF BkColor() const { return state_.bkColor; }
    COLORREF SetBkColor(COLORREF c);

    // Mapping. SetMapMode answers the previous mode, 0 for an unknown mode.
    // The extents are kept only in the isotropic and anisotropic modes (zero
    // extents are refused); in text mode both read as 1.
    std::int32_t MapMode() const { return state_.mapMode; }
    std::int32_t SetMapMode(std::int32_t mode);
    QPoint WindowOrg() const { return state_.windowOrg; }
    QPoint ViewportOrg() const { return state_.viewportOrg; }
    QSize WindowExt() const;
    QSize ViewportExt() const;
    bool SetWindowOrg(QPoint p);
    bool SetViewportOrg(QPoint p);
    bool SetWindowExt(QSize s);
    bool SetViewportExt(QSize s);
    QPoint LPtoDP(QPoint p) const;
    QPoint DPtoLP(QPoint p) const;
    QRect LPtoDP(const QRect& r) const;  // corners mapped, then normalised
    QRect DPtoLP(const QRect& r) const;

    // Pixels per inch of the device.
    std::int32_t DpiX() const { return dpiX_; }
    std::int32_t DpiY() const { return dpiY_; }

    // Fills a rectangle with a solid colour: left and top inclusive, right
    // and bottom exclusive, in logical or in device coordinates.
    bool FillRect(const QRect& logical, COLORREF colour);
    bool FillDeviceRect(const QRect& device, COLORREF colour);

    // Limits drawing to a rectangle in device coordinates, or lifts it.
    bool SetClipDeviceRect(const QRect& device);
    void ClearClip();
    // Narrows the clip to a rectangle or to an area in device coordinates
    // (the intersection with the clip in force); the clip before comes back
    // with the next restore.
    bool IntersectClipDeviceRect(const QRect& device);
    bool IntersectClipDevicePath(const QPainterPath& device);
    // Puts the context's clip on the painter; everything that draws through
    // the painter calls it first. False when the context cannot draw.
    bool ApplyClip();

    QPainter* painter() const { return painter_; }

    // The font selected for text output (none at first); kept with the
    // saved states. SelectFont answers the font it replaces.
    const std::optional<QFont>& Font() const { return state_.font; }
    std::optional<QFont> SelectFont(std::optional<QFont> font);

private:
    // A clip: none, one device rectangle, or an area of another shape (or
    // one the painter had before the context).
    enum class ClipKind { None, Rect, Shape };
    struct Clip {
        ClipKind kind = ClipKind::None;
        QRect rect;
        bool operator==(const Clip&) const = default;
    };
    struct State {
        COLORREF textColor = 0x000000;
        COLORREF bkColor = 0xFFFFFF;
        std::int32_t mapMode = MM_TEXT;
        QPoint windowOrg{0, 0};
        QPoint viewportOrg{0, 0};
        QSize windowExt{1, 1};
        QSize viewportExt{1, 1};
        std::optional<QFont> font;
        Clip clip;
        int painterSaves = 0;   // saves of the painter made at this level
    };
    void adjustIsotropic();
    void setPainterClip(const Clip& clip);
    // Saves the painter before a clip goes onto it that only a restore of
    // the painter can take back.
    void savePainterForClip();
    void init(QPaintDevice* device);

    std::unique_ptr<QPainter> ownPainter_;
    QPainter* painter_ = nullptr;
    HDC handle_ = 0;
    std::int32_t dpiX_ = 96, dpiY_ = 96;
    State state_;
    std::vector<State> saved_;
    Clip applied_;                       // the clip the painter holds
    std::vector<Clip> appliedAtSave_;    // and held at each of the context's saves of it
    Clip initialClip_;
};

} // namespace ob::gdi
