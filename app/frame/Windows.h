// Every window of the program, once: its name, the open flag it keeps in
// Declare1 while it is loaded, and the routines that show and unload it.
// Is_Open reads the flag; Show and Unload run the window's routines, and do
// nothing (false) for a window that is not built yet.
#pragma once

#include <QString>

#include <vector>

namespace Windows {

struct Window {
    QString name;
    int* open_flag;       // 0 unloaded; 1 shown (SeleM1: 2 loaded but hidden)
    const QString* show;  // nullptr: the window is shown modal by a command of its own
    const QString* unload;
};

const std::vector<Window>& All();
const Window* Find(const QString& name);

bool Is_Open(const QString& name);
bool Show(const QString& name);
bool Unload(const QString& name);
// Unloads the window when it is open.
void Unload_If_Open(const QString& name);

} // namespace Windows
