// The print dialogs with the program's modules registered, as a user
// reaches them: the routines and modules of the program, the estimate's
// table as the budget table window offers it, the templates as the data folder.
#pragma once

#include "ReportRunSupport.h"

#include "../print/PrintTestSupport.h"

#include "PrintDialogs.h"
#include "Print_Routines.h"
#include "Routines.h"

namespace rt_fixture {

inline void Start_Print_Road(const std::function<std::shared_ptr<const GridWindow::Cells>()>& table)
{
    Declare1::Reset();
    Declare1::Color_No = QStringLiteral("1");
    Declare1::Genka_Mode = QStringLiteral("原価");
    Declare1::Data_Path = Templates_Folder() + u'/';
    Print_Run::Reset();
    Report_Modules::Clear();
    Routines::Clear();
    Print_Routines::Register();
    Reports::Register_Modules();
    Print_Dialogs::Jikkou1_Cells = table;
}

inline void End_Print_Road()
{
    Print_Run::Reset();
    Report_Modules::Clear();
    Print_Dialogs::Jikkou1_Cells = nullptr;
    Routines::Clear();
}

} // namespace rt_fixture
