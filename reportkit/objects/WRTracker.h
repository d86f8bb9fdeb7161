// The designer's tracker: the outline that follows a dragged handle. Qt
// cannot draw with XOR onto a window outside its paint event, so the
// outline lives on a transparent overlay over the site's window; drawing
// it again at the same place erases it, as the XOR outline does.
#pragma once

#include "kt/KTInterfaces.h"

#include <QPointer>
#include <QWidget>

namespace wr {

enum class WRTrackerShape { Rectangle, Line, Ellipse };

class WRTrackerOverlay final : public QWidget {
public:
    explicit WRTrackerOverlay(QWidget* window);
    // Shows the outline (window pixels) or, when it is the one shown, erases it.
    void Toggle(WRTrackerShape shape, const KTRect& r, std::uint32_t colour);
    void Hide();
    bool Showing() const { return showing_; }
    KTRect Outline() const { return rect_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    WRTrackerShape shape_ = WRTrackerShape::Rectangle;
    KTRect rect_{};
    std::uint32_t colour_ = 0;
    bool showing_ = false;
};

// What the object part keeps while a handle is dragged.
struct WRTrackState {
    bool tracking = false;
    bool shift = false;
    KTRect unsnapped{};   // report units
    KTRect snapped{};
    KTRect trackerPx{};   // window pixels
    bool drawn = false;
    QPoint pointer;       // handle-window pixels
    QPointer<QWidget> focusBefore;
    QPointer<WRTrackerOverlay> overlay;
};

} // namespace wr
