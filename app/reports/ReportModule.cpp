/*
 * Carries out one print command for a report module. Print_Main_RTN sets up `run` from the host
 * and calls Print_Report_RTN once per load of the templates; each load is laid out, filled and
 * sent page by page, then deleted. The text `state` steers this: "start" goes in, "continue" asks
 * for another load, empty means done and "false" means failed. `run` keeps the row and page
 * numbers between loads, so the next load goes on where the last one stopped. One-page modules
 * make a single load and go through Run_One_Page instead.
 */
#include "ReportModule.h"

#include "ReportShapes.h"
#include "ReportShortened.h"

#include "Modu1.h"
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

// The shape and the gather rule come from the same map and line count, so the buffer's fields
// match what the rule fills.
Module_Config Config_Of(Module_Config own, const Field_Map& map, int lines,
                        const std::function<std::shared_ptr<const Gather_Rule>(Field_Map, int)>& make_gather)
{
    own.shape = Shape_Of(map, lines);
    own.gather = make_gather(map, lines);
    return own;
}

// Page_Buf must be built from `config` before the move empties it. Members are initialised in the
// order the class declares them, so Page_Buf has to stay declared ahead of m_config.
Report_Module::Report_Module(Module_Config config) : Page_Buf(config.shape), m_config(std::move(config))
{
    m_bodyNames = m_config.shape.Names();
    // With a header template the block belongs to the header page, so its names leave the body's
    // list; the body fill would otherwise look for them in the body template.
    if (!m_config.headerTemplateFile.isEmpty())
        for (const QString& name : Block_Names(m_config.block))
            m_bodyNames.removeAll(name);
}

QString Report_Module::Template_File(const QString& eraYear, const QString& frameColour) const
{
    // The estimate's rule, so that the era label and the template agree.
    const bool era = Modu1::Era_Label(eraYear) == QStringLiteral("平成");
    // "青" is blue. A module without a blue template uses its ordinary pair for that colour too.
    if (frameColour == QStringLiteral("青") && !m_config.blueTemplateFile.isEmpty())
        return era ? m_config.blueEraTemplateFile : m_config.blueTemplateFile;
    return era ? m_config.eraTemplateFile : m_config.templateFile;
}

// The skipped objects keep the template's font but are still filled, because Run_Pages fills from
// m_bodyNames.
QStringList Report_Module::Font_Objects() const
{
    QStringList names = m_bodyNames;
    for (const QString& skip : m_config.layoutSkips)
        names.removeAll(skip);
    return names;
}

bool Report_Module::Print_Main_RTN(Run_Host& host, const QString& mode, int16_t& reserved, int32_t& pageNo)
{
    // A one-page module returns before `run` is set up: no rows are counted, no lack of data is
    // reported and `pageNo` is left alone.
    if (m_config.onePage) {
        Print_Mode = mode;
        QString state;
        Print_Report_RTN(host, reserved, state);
        return state != kFalse;
    }
    run.Last_Row = host.source.cells ? SheetTable::Search_Last_Row(*host.source.cells) : 1;
    run.Kaipage_flg = host.kaipage;
    run.Zei_flg = host.Zei_flg;
    run.Page_No = pageNo;
    Print_Mode = mode;
    if (run.Last_Row <= 1) {
        if (host.noData)
            host.noData();
        return false;
    }
    // A search result of 41 leaves 40, and Row_No counts from 1 up to that. The check above has
    // already turned away 1, so at least one row remains.
    run.Last_Row -= 1;
    run.zero = m_config.zeroByFlags ? Zero_Rule::From_Flags(host.zeroFlags) : Zero_Rule::From_Code(host.zeroCode);
    // Set once per command and not per load, so a "continue" does not start it again.
    run.Koumoku_No = 0;

    QString state = QStringLiteral("start");
    Print_Report_RTN(host, reserved, state);
    if (state == kFalse)
        return false;   // the first load failed: the counter stays as it came
    while (state == kContinue)
        Print_Report_RTN(host, reserved, state);
    const bool failed = state == kFalse;
    // Page_No is one past the last page sent: three body pages from 1 on give 4. After a failure
    // in a later load it is handed back only if the module asks for that.
    if (m_config.writesBackPageNo && (!failed || m_config.writesBackAfterLaterFailure))
        pageNo = run.Page_No;
    return !failed;
}

void Report_Module::Print_Report_RTN(Run_Host& host, int16_t& /*reserved*/, QString& state)
{
    try {
        Progress_Step(host, 20);
        Progress_Step(host, 30);

        const QString eraYear = Era_Year(host);
        if (!m_config.headerTemplateFile.isEmpty())
            WR_Report_Midashi = Load(host, Header_Template_File(eraYear));
        WR_Report = Load(host, Template_File(eraYear, host.Waku_Color));
        // The new report may use another unit, so the fit is given its millimetres per unit before
        // a page is written.
        m_bodyFit.Forget(Mm_Per_Unit(*WR_Report));
        Frame_Name = m_config.frameName;
        for (int value : m_config.progressAfterLoad)
            Progress_Step(host, value);
        if (m_config.onePage)
            Run_One_Page(host);
        else
            Run_Loads_Pages(host, state);
    } catch (...) {
        // The report stays until the message has read the control's last error.
        if (host.failure)
            host.failure(std::current_exception());
        // The exception ends here; the caller learns of the failure from the state alone, which
        // also stops its loop.
        state = kFalse;
    }

    // Runs after success and failure alike. A report that was never loaded is null and skipped,
    // and each deletion has its own try, so that a failure in the first does not keep the second
    // from being deleted.
    for (std::shared_ptr<CWRReport>* report : {&WR_Report_Midashi, &WR_Report}) {
        if (!*report)
            continue;
        try {
            (*report)->Delete();
        } catch (...) {
            // The run's own failure, if any, is what was reported.
        }
        report->reset();
    }
    try {
        // Comes after the failure handler, which may still need the error, so that the next load
        // starts without an old one.
        host.control->ClearLastError();
    } catch (...) {
    }
}

QString Report_Module::Era_Year(const Run_Host& host) const
{
    // Modules that print the date choose the template by the print date's year, the others by the
    // estimate's. Without a source the year is empty.
    if (m_config.printDated)
        return host.source.printDate ? host.source.printDate()[0] : QString();
    return host.source.header ? host.source.header().eraYear : QString();
}

void Report_Module::Stamp_Print_Date(const Run_Host& host)
{
    if (!m_config.printDated)
        return;
    const std::array<QString, 3> date = host.source.printDate ? host.source.printDate() : std::array<QString, 3>{};
    // Index 0, the year, goes to "H_4" and index 2 to "H_6". This has to follow Page_Buf.Clear,
    // which would wipe the fields again.
    for (int i = 0; i < 3; ++i)
        Page_Buf.Field(QStringLiteral("H_") + QString::number(i + 4)) = date[size_t(i)];
}

void Report_Module::Progress_Step(Run_Host& host, int value) const
{
    // Progress is shown only when printing, but events are let through in every mode.
    if (Print_Mode == kPrint && host.progress)
        host.progress(value);
    if (host.yield)
        host.yield();
}

std::shared_ptr<CWRReport> Report_Module::Load(Run_Host& host, const QString& file)
{
    // The two are simply joined, so `dataPath` must end with its separator. A null report becomes
    // runtime error 91, object variable not set, and takes the same way out as other failures.
    std::shared_ptr<CWRReport> report = host.control->LoadReport(host.dataPath + file);
    if (!report)
        throw ob::rt::RuntimeError(91, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。"));
    return report;
}

void Report_Module::Run_Loads_Pages(Run_Host& host, QString& state)
{
    // Only the first load starts at row 1; a continued one keeps its row and its header decision.
    if (state != kContinue) {
        run.Row_No = 1;
        run.End_flg.clear();
        // One decision per run: the header page, its lines and its block.
        m_headerDue = WR_Report_Midashi && (m_config.headerEveryRun || run.Page_No <= 1);
    }
    if (WR_Report_Midashi) {
        Move_Frames(*WR_Report_Midashi, host.settings);
        // A module that names a header template must also set `blockPage`, which is used here
        // without a check.
        Lay_Out_Objects(*WR_Report_Midashi, m_config.blockPage->layer, m_config.blockPage->frameName,
                        m_config.blockPage->layout, host.settings);
    }
    Hide_Printed_Form(*WR_Report, m_config.layout, Print_Mode);
    Set_Layout(*WR_Report, Frame_Name, Font_Objects(), host.settings, m_config.layout.offsetDivisor);
    int32_t sent = 0;
    if (m_headerDue) {
        // Cleared at once, so that later loads of this run go on with body pages only.
        m_headerDue = false;
        Run_Header_Page(host);
        // A counted header page takes one of this load's pages.
        sent = m_config.headerCounted ? 1 : 0;
    }
    Run_Pages(host, state, sent);
    Progress_Step(host, 90);
}

void Report_Module::Tell_Shortened(Run_Host& host, const std::vector<Shortened_Text>& shortened, int32_t page,
                                   const QString& label) const
{
    if (!host.shortened)
        return;
    for (const Shortened_Text& s : shortened)
        host.shortened(Shortened_Place(s.name, m_config.shape.families, m_config.shape.lines, page, label,
                                       m_config.block.invoice));
}

void Report_Module::Run_Pages(Run_Host& host, QString& state, int32_t sent)
{
    int32_t pageCount = sent;   // pages sent from this load, less one
    while (m_config.gather->More_Pages(run)) {
        // Otherwise a short last page would still carry lines of the page before.
        Page_Buf.Clear();
        m_config.gather->Page(Page_Buf, run, host.source);
        Stamp_Print_Date(host);
        m_bodyFill.Fill(WR_Report, 2, Frame_Name, Page_Buf, m_bodyNames, m_bodyFit);
        // Before Page_No goes up, so that the place names the page just filled.
        Tell_Shortened(host, m_bodyFit.Take_Shortened(), run.Page_No, QString());
        host.sendPage(Print_Mode, WR_Report, m_config.labelPrefix + QString::number(run.Page_No));
        ++run.Page_No;
        // With 10 pages per load the tenth body page finds pageCount at 9 and asks for a new load,
        // or the ninth if a header page was counted. When no rows are left, no new load is made
        // and More_Pages decides whether another page follows.
        if (pageCount >= m_config.pagesPerLoad - 1 && run.Row_No <= run.Last_Row) {
            state = kContinue;
            return;
        }
        ++pageCount;
    }
    // A later load arrives with "continue"; left standing, it would keep the caller's loop going
    // for ever.
    state.clear();
}

} // namespace Reports
