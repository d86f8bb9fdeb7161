#include "ReportModule.h"

#include "ReportShapes.h"

#include "Main001.h"
#include "SheetTable.h"
#include "runtime/errors.h"

#include "CVORIVE30Ctrl.h"

namespace Reports {

using kt::control::CWRReport;

std::shared_ptr<CWRReport> Control_Members::LoadReport(const QString& path) { return m_control.LoadReport(path); }
int32_t Control_Members::LastError() { return m_control.LastError(); }
QString Control_Members::LastErrorText() { return m_control.LastErrorText(); }
void Control_Members::ClearLastError() { m_control.ClearLastError(); }

namespace {

const QString kPrint = QStringLiteral("print");
const QString kContinue = QStringLiteral("continue");
const QString kFalse = QStringLiteral("false");

} // namespace

Module_Config Config_Of(Module_Config own, const Field_Map& map, int lines,
                        const std::function<std::shared_ptr<const Gather_Rule>(Field_Map, int)>& make_gather)
{
    own.shape = Shape_Of(map, lines);
    own.gather = make_gather(map, lines);
    return own;
}

Report_Module::Report_Module(Module_Config config) : Page_Buf(config.shape), m_config(std::move(config)) {}

QString Report_Module::Template_File(const QString& eraYear, const QString& frameColour) const
{
    // The screen's own rule, so that the era label and the template agree.
    const bool era = Main001::Era_Label(eraYear) == QStringLiteral("平成");
    if (frameColour == QStringLiteral("青") && !m_config.blueTemplateFile.isEmpty())
        return era ? m_config.blueEraTemplateFile : m_config.blueTemplateFile;
    return era ? m_config.eraTemplateFile : m_config.templateFile;
}

QStringList Report_Module::Font_Objects() const
{
    QStringList names = m_config.shape.Names();
    for (const QString& skip : m_config.layoutSkips)
        names.removeAll(skip);
    return names;
}

bool Report_Module::Print_Main_RTN(Run_Host& host, const QString& mode, int16_t& reserved, int32_t& pageNo)
{
    run.Last_Row = host.source.cells ? SheetTable::Search_Last_Row(*host.source.cells) : 1;
    run.Kaipage_flg = host.kaipage;
    run.Page_No = pageNo;
    Print_Mode = mode;
    if (run.Last_Row <= 1) {
        if (host.noData)
            host.noData();
        return false;
    }
    run.Last_Row -= 1;
    run.zero = m_config.zeroByFlags ? Zero_Rule::From_Flags(host.zeroFlags) : Zero_Rule::From_Code(host.zeroCode);
    run.Koumoku_No = 0;

    QString state = QStringLiteral("start");
    do
        Print_Report_RTN(host, reserved, state);
    while (state == kContinue);
    if (state == kFalse)
        return false;
    if (m_config.writesBackPageNo)
        pageNo = run.Page_No;
    return true;
}

void Report_Module::Print_Report_RTN(Run_Host& host, int16_t& /*reserved*/, QString& state)
{
    try {
        const auto progress = [&](int value) {
            if (Print_Mode == kPrint && host.progress)
                host.progress(value);
        };
        const auto yield = [&] {
            if (host.yield)
                host.yield();
        };
        progress(20);
        yield();
        progress(30);
        yield();

        const QString eraYear = host.source.header ? host.source.header().eraYear : QString();
        WR_Report = host.control->LoadReport(host.dataPath + Template_File(eraYear, host.Waku_Color));
        if (!WR_Report)
            throw ob::rt::RuntimeError(91, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。"));
        Frame_Name = m_config.frameName;
        for (int value : m_config.progressAfterLoad) {
            progress(value);
            yield();
        }
        if (state != kContinue)
            run.Row_No = 1;
        Hide_Printed_Form(*WR_Report, m_config.layout, Print_Mode);
        Set_Layout(*WR_Report, Frame_Name, Font_Objects(), host.settings, m_config.layout.offsetDivisor);
        Run_Pages(host, state);

        progress(90);
        yield();
    } catch (...) {
        // The report stays until the message has read the control's last error.
        if (host.failure)
            host.failure(std::current_exception());
        state = kFalse;
    }

    if (WR_Report) {
        try {
            WR_Report->Delete();
        } catch (...) {
            // The run's own failure, if any, is what was reported.
        }
        WR_Report.reset();
    }
    try {
        host.control->ClearLastError();
    } catch (...) {
    }
}

void Report_Module::Run_Pages(Run_Host& host, QString& state)
{
    run.End_flg.clear();
    int32_t pageCount = 0;   // pages sent from this load, less one
    while (m_config.gather->More_Pages(run)) {
        Page_Buf.Clear();
        m_config.gather->Page(Page_Buf, run, host.source);
        Fill_Page(*WR_Report, Frame_Name, Page_Buf);
        host.sendPage(Print_Mode, WR_Report, m_config.labelPrefix + QString::number(run.Page_No));
        ++run.Page_No;
        if (pageCount >= m_config.pagesPerLoad - 1 && run.Row_No <= run.Last_Row) {
            state = kContinue;
            return;
        }
        ++pageCount;
    }
    state.clear();
}

} // namespace Reports
