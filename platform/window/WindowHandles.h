// Window handles of the report kit. The engine, the object library and the
// control pass windows as 32-bit values (a report's window, a printer's owner
// window, a preview's parent); each widget gets one handle the first time it
// is asked for, valid until the widget is destroyed. Handle 0 is never given
// out, and a handle is not given out again while the process runs.
#pragma once

#include <cstdint>

class QWidget;

namespace ob::window {

using HWND = std::uint32_t;

// The handle of a widget (0 for none).
HWND HandleOf(QWidget* widget);
// The widget of a handle: null for 0, for a handle never given out and for
// one whose widget is gone.
QWidget* FromHandle(HWND handle);
// True when the handle names an existing window.
bool IsWindow(HWND handle);

} // namespace ob::window
