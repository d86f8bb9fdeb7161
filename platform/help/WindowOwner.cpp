/*
 * Records a window's owner twice, in Qt and, where xcb is built in and in use, directly on the
 * native X11 window.
 */
#include "help/WindowOwner.h"

#include <QGuiApplication>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace ob::help {

namespace {
#if QT_CONFIG(xcb)
void writeTransientFor(QWindow* window, QWindow* owner)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Without an X11 connection or a native window there is nothing to write to; Qt's own record
    // still stands.
    if (!connection || !window->handle())
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (owner && owner->handle()) {
        const auto ownerId = static_cast<xcb_window_t>(owner->winId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &ownerId);
    } else {
        xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    // Requests wait in a buffer, so the change is sent at once.
    xcb_flush(connection);
}
#else
void writeTransientFor(QWindow*, QWindow*) {}
#endif
} // namespace

void Set_Owner(QWindow* window, QWindow* owner)
{
    if (!window)
        return;
    window->setTransientParent(owner);
    writeTransientFor(window, owner);
}

} // namespace ob::help
