#pragma once
// The help key: F1 pressed in any window of the program hands the widget
// the key went to (the one with the focus, or the window itself) to the
// program's routine, which opens the help at that window's page.
#include <QObject>
#include <functional>

class QWidget;

namespace ob::help {

// Installs the key on the application for as long as `owner` lives; the
// routine runs inside the event guard.
void InstallHelpKey(QObject* owner, std::function<void(QWidget* receiver)> show);

} // namespace ob::help
