// For tests that link the frame: a main-window fake answers which windows
// are open from the program's window table, as the main window does.
#pragma once

#include "Windows.h"
#include "main_window_fake.h"

namespace ob::testsupport {

inline void Answer_From_Window_Table(Main_Window_Fake& fake)
{
    fake.openFlag = [](const QString& name) {
        const int* flag = Windows::Open_Flag(name);
        return flag ? *flag : 0;
    };
}

} // namespace ob::testsupport
