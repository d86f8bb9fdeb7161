/*
 * Implements the small square widgets that mark an object's grab points. The handle number picks
 * the object name and cursor, and the widget centres itself on the point it is given. Key and
 * mouse events are translated into message codes with packed parameters and go through pass to the
 * object, which decides what a drag means; the widget does not move itself.
 */
#include "WRHandleWindow.h"

#include "WindowHandles.h"
#include "forms/EventGuard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace wr {

namespace {

struct HandleClass {
    const char* name;
    Qt::CursorShape cursor;
};

// Opposite handles share a class because they resize along the same axis. Numbers not listed, such
// as the middle of a line, get the move cursor.
HandleClass ClassOf(int32_t handle)
{
    switch (handle) {
    case HandleRightMiddle:
    case HandleLeftMiddle: return {"WrCtrlWestEast", Qt::SizeHorCursor};
    case HandleTopMiddle:
    case HandleBottomMiddle: return {"WrCtrlNorthSouth", Qt::SizeVerCursor};
    case HandleTopRight:
    case HandleBottomLeft: return {"WrCtrlNorthWestSouthEast", Qt::SizeBDiagCursor};
    case HandleTopLeft:
    case HandleBottomRight: return {"WrCtrlNorthEastSouthWest", Qt::SizeFDiagCursor};
    case HandleLineStart:
    case HandleLineEnd: return {"WrCtrlCross", Qt::CrossCursor};
    default: return {"WrCtrlDummy", Qt::SizeAllCursor};
    }
}

// Key-down and mouse parameters as the object reads them: the point packed
// into the low and high 16 bits.
intptr_t PointParam(QPoint p) { return intptr_t((uint32_t(uint16_t(p.x()))) | (uint32_t(uint16_t(p.y())) << 16)); }

// The bits follow the Win32 mouse-message flags for left, right, Shift and Control; other buttons
// are not reported.
uintptr_t ButtonState(Qt::MouseButtons b, Qt::KeyboardModifiers m)
{
    uintptr_t w = 0;
    if (b & Qt::LeftButton)
        w |= 0x0001;
    if (b & Qt::RightButton)
        w |= 0x0002;
    if (m & Qt::ShiftModifier)
        w |= 0x0004;
    if (m & Qt::ControlModifier)
        w |= 0x0008;
    return w;
}

} // namespace

const char* HandleWindowClass(int32_t handle) { return ClassOf(handle).name; }

WRHandleWindow::WRHandleWindow(QWidget* parent, WIObject* object, int32_t handle, QPoint point)
    : QWidget(parent), object_(object), handle_(handle)
{
    setObjectName(QString::fromLatin1(ClassOf(handle).name));
    setWindowTitle(QStringLiteral("ZovaZudaza V3 Control Glob"));
    setCursor(ClassOf(handle).cursor);
    setFocusPolicy(Qt::ClickFocus);
    // paintEvent fills the whole rectangle, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    // Half of kSize is subtracted so the square straddles the point: (100, 50) puts the corner at
    // (97, 47).
    setGeometry(point.x() - 3, point.y() - 3, kSize, kSize);
    show();
}

void WRHandleWindow::moveTo(QPoint point)
{
    const QPoint corner(point.x() - 3, point.y() - 3);
    if (pos() != corner)
        move(corner);
    if (isHidden())
        show();
}

void WRHandleWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 255));
}

void WRHandleWindow::pass(uint32_t msg, uintptr_t wparam, QPoint at)
{
    // Keys and the mouse on a handle come from the event loop.
    if (object_)
        ob::forms::guarded(objectName(), QStringLiteral("HandleMessage"),
                           [&] { object_->OnHandleMessage(handle_, msg, wparam, PointParam(at)); });
}

void WRHandleWindow::keyPressEvent(QKeyEvent* e) { pass(kMsgKeyDown, uintptr_t(e->key()), QPoint()); }
void WRHandleWindow::keyReleaseEvent(QKeyEvent* e) { pass(kMsgKeyUp, uintptr_t(e->key()), QPoint()); }
// Positions are relative to the handle, and a drag can leave it, so coordinates may be negative;
// -1 is packed as 0xFFFF.
void WRHandleWindow::mouseMoveEvent(QMouseEvent* e)
{
    pass(kMsgMouseMove, ButtonState(e->buttons(), e->modifiers()), e->position().toPoint());
}
void WRHandleWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        pass(kMsgLButtonDown, ButtonState(e->buttons(), e->modifiers()), e->position().toPoint());
}
void WRHandleWindow::mouseReleaseEvent(QMouseEvent* e)
{
    // On release Qt's buttons() no longer includes the released button, so the left bit is clear
    // here, while it is set on the press.
    if (e->button() == Qt::LeftButton)
        pass(kMsgLButtonUp, ButtonState(e->buttons(), e->modifiers()), e->position().toPoint());
}

// A missing site, a failed call and a zero handle all give null, so callers have one case to test.
QWidget* SiteWindow(WIContainer* site)
{
    if (!site)
        return nullptr;
    uint32_t window = 0;
    if (site->GetWindow(&window) != 0 || window == 0)
        return nullptr;
    return ob::window::FromHandle(window);
}

} // namespace wr
