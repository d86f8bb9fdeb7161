// Small services of the window layer: letting pending paints run, the busy
// pointer and clipboard text.
#pragma once

#include <QString>

namespace ob::forms {

// Lets pending window events run once, user input excluded: progress is
// repainted, but no click or key reaches the program while a long routine
// runs.
void DoEvents();

// The hourglass pointer for the lifetime of the guard. Guards nest; while any
// is alive isBusy() is true (toolbars and menu openings then do nothing).
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    static bool isBusy();
};

namespace Clipboard {
void Clear();
void SetText(const QString& text);
QString GetText();
} // namespace Clipboard

} // namespace ob::forms
