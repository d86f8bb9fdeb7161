// Selection-handle windows of the designer: small blue squares on the site's
// window that pass the keys and the left mouse button to their object.
#pragma once

#include "kt/KTInterfaces.h"

#include <QWidget>

namespace wr {

// Window messages a handle passes on (the codes its object expects).
inline constexpr uint32_t kMsgKeyDown = 0x0100;
inline constexpr uint32_t kMsgKeyUp = 0x0101;
inline constexpr uint32_t kMsgMouseMove = 0x0200;
inline constexpr uint32_t kMsgLButtonDown = 0x0201;
inline constexpr uint32_t kMsgLButtonUp = 0x0202;

// Handle numbers: 0-7 around a rectangle from the top left, clockwise;
// 16, 17, 18 start, end and middle of a line.
enum WRHandle : int32_t {
    HandleTopLeft = 0, HandleTopMiddle, HandleTopRight, HandleRightMiddle,
    HandleBottomRight, HandleBottomMiddle, HandleBottomLeft, HandleLeftMiddle,
    HandleLineStart = 16, HandleLineEnd = 17, HandleLineMiddle = 18,
};

// The window class a handle belongs to, by handle number.
const char* HandleWindowClass(int32_t handle);

class WRHandleWindow final : public QWidget {
public:
    static constexpr int kSize = 6;
    // A visible child of `parent` with its top-left corner at point - 3.
    WRHandleWindow(QWidget* parent, WIObject* object, int32_t handle, QPoint point);
    int32_t handle() const { return handle_; }
    void moveTo(QPoint point);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void pass(uint32_t msg, uintptr_t wparam, QPoint at);
    WIObject* object_;
    int32_t handle_;
};

// The site's window as a widget, or null when the site shows none.
QWidget* SiteWindow(WIContainer* site);

} // namespace wr
