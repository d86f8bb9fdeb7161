// The application object a fuzz target needs for fonts and image plugins,
// made once before the first input, on no screen.
#pragma once

#include <QGuiApplication>

#include <cstdlib>

namespace fuzz {

inline void Start_Gui_Application()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

} // namespace fuzz
