// The benchmarks run the program's windows without its main window. While
// one of these lives it answers, as the main window does, which of the
// estimate windows are open, from their open flags; every other service
// does nothing.
#pragma once

#include "Declare1.h"
#include "MainWindowServices.h"

#include <QString>

namespace benchsupport {

class Open_Windows : public Main_Window::Services {
public:
    bool Is_Window_Shown(const QString& name) override
    {
        const int* flag = Flag(name);
        return flag && *flag == 1;
    }
    bool Is_Window_Open(const QString& name) override
    {
        const int* flag = Flag(name);
        return flag && *flag != 0;
    }

private:
    static const int* Flag(const QString& name)
    {
        if (name == QLatin1String("Main001"))
            return &Declare1::Main001_FLG;
        if (name == QLatin1String("Main002"))
            return &Declare1::Main002_FLG;
        return nullptr;
    }

    Main_Window::Installed m_installed{*this};
};

} // namespace benchsupport
