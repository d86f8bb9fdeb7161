#pragma once
// The program's help calls: show a help file's first topic in a help window,
// and close every help window.
#include <QString>

class QWidget;

namespace ob::help {

class HelpWindow;

// Shows the default topic of the help file at `path` in a help window owned
// by `owner`; a window already showing that file is raised and shows the
// topic again. On failure returns false and sets *error to a message for the
// user; nothing is shown then.
bool DisplayTopic(QWidget* owner, const QString& path, QString* error);

// The same at one topic of the file ("detail.html", "print.html#cover");
// the default topic when `topic` is empty or the file does not hold it.
bool DisplayTopic(QWidget* owner, const QString& path, const QString& topic, QString* error);

// Closes every open help window.
void CloseAll();

// The open help windows (for tests and for the frame's end routine).
int OpenWindowCount();
HelpWindow* OpenWindow(int index);

} // namespace ob::help
