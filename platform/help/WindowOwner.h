#pragma once
// The window a help window belongs to, as Qt has it and as the window
// system does.
class QWindow;

namespace ob::help {

// Makes `owner` the window `window` belongs to (none: null): Qt's transient
// parent, by which a modal `owner` does not block it, and on X11 its
// WM_TRANSIENT_FOR, by which the window manager keeps it in front of
// `owner`. Qt writes that property only as it maps a window of a dialog's
// type and takes it away from any other; so it is written here, once the
// native window exists, and again whenever the owner changes.
void Set_Owner(QWindow* window, QWindow* owner);

} // namespace ob::help
