// The report modules in the program: the print run of Print_Run, the data
// its print command took, the program's report control, and the entries in
// the print dialogs' table of modules.
#include "ReportModule.h"

#include "PA4Hyoushi1.h"
#include "PA4Hyoushi2.h"
#include "PB5Hyoushi1.h"
#include "PB5Hyoushi2.h"
#include "PMA4MTate1.h"
#include "PMA4MTate2.h"
#include "PMA4SMTate1.h"
#include "PUA4SMTate1.h"
#include "PMA4Tate1.h"
#include "PUA4MTate1.h"
#include "PUA4MTate2.h"
#include "PUA4Tate1.h"
#include "PMA4Yoko1.h"
#include "PUA4Yoko1.h"
#include "PMB5Yoko1.h"
#include "PUB5Yoko1.h"
#include "PMHisago383.h"
#include "PUHisago383.h"
#include "PMLA4J1.h"
#include "PULA4J1.h"

#include "Declare1.h"
#include "PrintRun.h"
#include "ReportModules.h"
#include "User1.h"
#include "forms/Runtime.h"

namespace Reports {

namespace {

// Null until Set_Report_Control puts one in; while set, it is used instead of the program's own.
// It is a bare pointer that nothing here deletes, so whoever sets it keeps the object alive until
// it is set back to null.
Report_Control* g_control = nullptr;

Report_Control& Program_Control()
{
    if (g_control)
        return *g_control;
    // The program's control is made on first use and lives as long as the
    // program; a test that replaces it puts its own control in front.
    static std::unique_ptr<Control_Members> members;
    // The control that `members` wraps, compared by address: when VE3ZOZO1 hands out a different
    // control, the wrapper is built anew instead of forwarding to the earlier one.
    static kt::control::CVORIVE30Ctrl* bound = nullptr;
    kt::control::CVORIVE30Ctrl& control = Print_Run::VE3ZOZO1();
    if (!members || bound != &control) {
        // This destroys the earlier wrapper, and a Run_Host holds only its address, so a host must
        // not be kept in use across a change of control.
        members = std::make_unique<Control_Members>(control);
        bound = &control;
    }
    return *members;
}

// The print options as the layout reads them: Move_Frames takes offsets[0] as the move down and
// offsets[1] as the move to the right.
Print_Settings Settings_Of(const Print_Run::Print_Data& d)
{
    Print_Settings s;
    s.offsets = d.POption_Data;
    s.fontName = d.Font_Name;
    s.fontSize = d.Font_Size;
    s.fontStyle = d.Font_Style;
    s.fontFlg = d.Font_flg;
    return s;
}

// The entry as the print dialogs call it, on the program's host.
Report_Modules::Entry Entry_Of(Report_Module& (*module)())
{
    // The host is made at each call, not at registration, so every print works from the print data
    // of that moment. `mode`, `reserved` and `pageNo` are references, which is how the page number
    // that Print_Main_RTN writes back reaches the dialog.
    return [module](QWidget* /*dialog*/, QString& mode, int16_t& reserved, int32_t& pageNo) {
        Run_Host host = Program_Host();
        return module().Print_Main_RTN(host, mode, reserved, pageNo);
    };
}

} // namespace

// Null goes back to the program's own control. Hosts made earlier keep the control they were
// given.
void Set_Report_Control(Report_Control* control) { g_control = control; }

// Gathers what one print run needs. The plain members are taken from the print data now, while the
// lambdas read or act when the run calls them, so a change made to the print data during a run
// reaches only what the lambdas fetch.
Run_Host Program_Host()
{
    const Print_Run::Print_Data& data = Print_Run::Data();
    Run_Host host;
    host.control = &Program_Control();
    host.sendPage = [](const QString& mode, const std::shared_ptr<kt::control::CWRReport>& report,
                       const QString& label) { Print_Run::Send_Page(mode, report, label); };
    host.progress = [](int value) { Print_Run::Progress(value); };
    // Progress_Step calls this after each step, so pending window events are handled in the middle
    // of a run.
    host.yield = [] { ob::forms::DoEvents(); };
    host.noData = [] { Print_Run::Show_No_Data(); };
    host.shortened = [](const QString& place) { Print_Run::Note_Shortened(place); };
    host.failure = [](const std::exception_ptr& error) { Print_Run::Driver_Failure(error); };
    host.dataPath = Declare1::Data_Path;
    host.settings = Settings_Of(data);
    // The print data keep the table; the host has only its address, so the table must stay in
    // place until the run ends. With null here Print_Main_RTN reports no data, except for one-page
    // modules, which never look at it there.
    host.source.cells = data.Table.get();
    host.source.header = [] {
        const auto& t = Print_Run::Data().Main001_Text1;
        // Filled by position from the texts 1 to 4, leaving out 0, so the order of members in
        // Header_Texts matters.
        return Header_Texts{t[1], t[2], t[3], t[4]};
    };
    host.source.estimateAmount = [] { return Print_Run::Data().Totals[0]; };
    host.kaipage = data.Kaipage_flg;
    // This code and the flags in `zeroFlags` are both handed over; the module's `zeroByFlags`
    // decides which of them Print_Main_RTN uses.
    host.zeroCode = data.Zero_flg;
    host.Waku_Color = data.Waku_Color;
    host.source.screen = [] {
        const Print_Run::Print_Data& d = Print_Run::Data();
        // Also filled by position: the order here must follow the members of Screen_Texts.
        return Screen_Texts{d.Main001_Text1, d.Main001_Text2, d.Main001_Text5, d.Main001_Text5_3_Visible,
                            d.Totals,        d.User_Data,     Declare1::Gengou,
                            {d.Kouza1, d.Kouza2, d.Kouza3},   d.Invoice_No,       d.Tax_Rate};
    };
    // Three texts: Era_Year chooses the template by the first, and Stamp_Print_Date prints them as
    // "H_4" to "H_6".
    host.source.printDate = [] { return Print_Run::Data().Print_Date; };
    host.Kaisha_Keishou = data.Kaisha_Keishou;
    host.Kokyaku_Keishou = data.Kokyaku_Keishou;
    host.Zei_flg = data.Zei_flg;
    host.logoFile = [](const QString& name) { return User1_Logo::Logo_File(name); };
    host.logoMissing = [] {
        // The message says that the image file was not found, under the title "Caution".
        Print_Run::Warn_Once(QStringLiteral("画像ファイルが見つかりません。"), QStringLiteral("注　意"));
    };
    host.zeroFlags = data.Zero_flg3;
    return host;
}

// Each string goes with the module of the same name, so the two must change together. Entry_Of
// only captures the function's address, so no module is asked for until its entry is called.
void Register_Modules()
{
    Report_Modules::Register(QStringLiteral("PMA4Tate1"), Entry_Of(&PMA4Tate1::Module), true);
    Report_Modules::Register(QStringLiteral("PUA4Tate1"), Entry_Of(&PUA4Tate1::Module), true);
    Report_Modules::Register(QStringLiteral("PMA4Yoko1"), Entry_Of(&PMA4Yoko1::Module), true);
    Report_Modules::Register(QStringLiteral("PUA4Yoko1"), Entry_Of(&PUA4Yoko1::Module), true);
    Report_Modules::Register(QStringLiteral("PMB5Yoko1"), Entry_Of(&PMB5Yoko1::Module), true);
    Report_Modules::Register(QStringLiteral("PUB5Yoko1"), Entry_Of(&PUB5Yoko1::Module), true);
    Report_Modules::Register(QStringLiteral("PA4Hyoushi1"), Entry_Of(&PA4Hyoushi1::Module), true);
    Report_Modules::Register(QStringLiteral("PA4Hyoushi2"), Entry_Of(&PA4Hyoushi2::Module), true);
    Report_Modules::Register(QStringLiteral("PB5Hyoushi1"), Entry_Of(&PB5Hyoushi1::Module), true);
    Report_Modules::Register(QStringLiteral("PB5Hyoushi2"), Entry_Of(&PB5Hyoushi2::Module), true);
    Report_Modules::Register(QStringLiteral("PMA4MTate1"), Entry_Of(&PMA4MTate1::Module), true);
    Report_Modules::Register(QStringLiteral("PMA4MTate2"), Entry_Of(&PMA4MTate2::Module), true);
    Report_Modules::Register(QStringLiteral("PUHisago383"), Entry_Of(&PUHisago383::Module), true);
    Report_Modules::Register(QStringLiteral("PMHisago383"), Entry_Of(&PMHisago383::Module), true);
    Report_Modules::Register(QStringLiteral("PULA4J1"), Entry_Of(&PULA4J1::Module), true);
    Report_Modules::Register(QStringLiteral("PMLA4J1"), Entry_Of(&PMLA4J1::Module), true);
    Report_Modules::Register(QStringLiteral("PMA4SMTate1"), Entry_Of(&PMA4SMTate1::Module), true);
    Report_Modules::Register(QStringLiteral("PUA4SMTate1"), Entry_Of(&PUA4SMTate1::Module), true);
    Report_Modules::Register(QStringLiteral("PUA4MTate1"), Entry_Of(&PUA4MTate1::Module), true);
    Report_Modules::Register(QStringLiteral("PUA4MTate2"), Entry_Of(&PUA4MTate2::Module), true);
}

} // namespace Reports
