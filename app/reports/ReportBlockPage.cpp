// The pages of a report module that carry the block: the cover, a module's
// one page, and the header page a detail module sends before its body pages.
#include "ReportModule.h"

#include "CWRReport.h"

namespace Reports {

namespace {

// The gather lays the header page's lines while this lives.
class Header_Page_Lines {
public:
    explicit Header_Page_Lines(Run_State& state) : m_state(state) { m_state.Header_Page = true; }
    ~Header_Page_Lines() { m_state.Header_Page = false; }
    Header_Page_Lines(const Header_Page_Lines&) = delete;
    Header_Page_Lines& operator=(const Header_Page_Lines&) = delete;

private:
    Run_State& m_state;
};

Screen_Texts Screen_Of(const Run_Host& host) { return host.source.screen ? host.source.screen() : Screen_Texts{}; }

} // namespace

QString Report_Module::Header_Template_File(const QString& eraYear) const
{
    const bool era = Era_Of(eraYear, QString()) == QStringLiteral("平成");
    return era ? m_config.headerEraTemplateFile : m_config.headerTemplateFile;
}

Block_Options Report_Module::Options_Of(const Run_Host& host) const
{
    return {host.Kaisha_Keishou, host.Kokyaku_Keishou, host.Zei_flg};
}

// A logo named in the profile whose file is not found is left out: the page
// prints with the company name, and the print command warns once.
QString Report_Module::Logo_Path(Run_Host& host, const QString& name) const
{
    if (name.isEmpty())
        return QString();
    const QString path = host.logoFile ? host.logoFile(name) : QString();
    if (path.isEmpty() && host.logoMissing)
        host.logoMissing();
    return path;
}

void Report_Module::Run_One_Page(Run_Host& host)
{
    const Screen_Texts screen = Screen_Of(host);
    const Block_Page& page = *m_config.blockPage;
    Page_Buf.Clear();
    Write_Cover_Header(Page_Buf, screen);
    Write_Block(Page_Buf, m_config.block, screen, Options_Of(host));
    Move_Frames(*WR_Report, host.settings, 1, Moved_Frames::Form_Only);
    Lay_Out_Objects(*WR_Report, page.layer, page.frameName, page.layout, host.settings);
    Tell_Shortened(host, Fill_Block_Page(*WR_Report, page, Page_Buf, host.Zei_flg, Logo_Path(host, screen.user[6])), 0,
                   page.label);
    host.sendPage(Print_Mode, WR_Report, page.label);
}

void Report_Module::Run_Header_Page(Run_Host& host)
{
    Progress_Step(host, 70);
    Progress_Step(host, 80);
    const Screen_Texts screen = Screen_Of(host);
    const Block_Page& page = *m_config.blockPage;
    Page_Buf.Clear();
    {
        const Header_Page_Lines lines(run);
        m_config.gather->Page(Page_Buf, run, host.source);
    }
    Stamp_Print_Date(host);
    Write_Block(Page_Buf, m_config.block, screen, Options_Of(host));
    Tell_Shortened(host,
                   Fill_Block_Page(*WR_Report_Midashi, page, Page_Buf, host.Zei_flg, Logo_Path(host, screen.user[6])),
                   run.Page_No, page.label);
    ++run.Page_No;
    host.sendPage(Print_Mode, WR_Report_Midashi, page.label);
}

} // namespace Reports
