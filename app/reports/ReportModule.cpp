#include "ReportModule.h"

#include "Main001.h"
#include "SheetTable.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "runtime/errors.h"

#include "CVORIVE30Ctrl.h"

#include <QCoreApplication>
#include <QDir>

namespace Reports {

using kt::control::CWRPreview;
using kt::control::CWRReport;

std::shared_ptr<CWRReport> Control_Members::LoadReport(const QString& path) { return m_control.LoadReport(path); }
int32_t Control_Members::LastError() { return m_control.LastError(); }
QString Control_Members::LastErrorText() { return m_control.LastErrorText(); }
void Control_Members::ClearLastError() { m_control.ClearLastError(); }

QString Failure_Message(int32_t code, const QString& text)
{
    return QStringLiteral("エラーコード：") + QString::number(code) + QStringLiteral("   ") + text;
}

namespace {

const QString kPrint = QStringLiteral("print");
const QString kView = QStringLiteral("view");
const QString kContinue = QStringLiteral("continue");
const QString kFalse = QStringLiteral("false");

// A call on a printer or preview object the run no longer has.
[[noreturn]] void No_Object()
{
    throw ob::rt::RuntimeError(91, QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。"));
}

// A clean-up step of the failure path: its own failure ends nothing.
template <class F> void Quietly(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}

} // namespace

Report_Module::Report_Module(Module_Config config) : Page_Buf(config.shape), m_config(std::move(config)) {}

QString Report_Module::Template_File(const QString& eraYear) const
{
    return Main001::Era_Label(eraYear) == QStringLiteral("平成") ? m_config.eraTemplateFile : m_config.templateFile;
}

QStringList Report_Module::Font_Objects() const
{
    QStringList names = m_config.shape.Names();
    for (const QString& skip : m_config.layoutSkips)
        names.removeAll(skip);
    return names;
}

bool Report_Module::Print_Main_RTN(Run_Host& host, const QString& mode, int16_t& reserved, int32_t& pageNo,
                                   int32_t kaipage, int16_t zeroCode)
{
    run.Last_Row = SheetTable::Search_Last_Row(*host.source.cells);
    run.Kaipage_flg = kaipage;
    run.Page_No = pageNo;
    Print_Mode = mode;
    if (run.Last_Row <= 1) {
        ob::forms::MsgBox(QStringLiteral("出力データが有りません"), ob::forms::Buttons::OK, QStringLiteral("注意"));
        return false;
    }
    run.Last_Row -= 1;
    run.zero = Zero_Rule::From_Code(zeroCode);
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
        WR_Report = host.control->LoadReport(host.dataPath + Template_File(eraYear));
        if (!WR_Report)
            No_Object();
        Frame_Name = m_config.frameName;
        if (state != kContinue)
            run.Row_No = 1;
        Set_Layout(*WR_Report, Frame_Name, Font_Objects(), host.settings);
        Run_Pages(host, *WR_Report, state);

        progress(90);
        yield();
    } catch (...) {
        Fail(host, std::current_exception(), state);
    }

    if (WR_Report) {
        Quietly([&] { WR_Report->Delete(); });
        WR_Report.reset();
    }
    Quietly([&] { host.control->ClearLastError(); });
}

void Report_Module::Run_Pages(Run_Host& host, CWRReport& /*report*/, QString& state)
{
    run.End_flg.clear();
    int32_t pageCount = 0;
    while (m_config.gather->More_Pages(run)) {
        Page_Buf.Clear();
        m_config.gather->Page(Page_Buf, run, host.source);
        Fill_Page(*WR_Report, Frame_Name, Page_Buf);
        Send_Page(host, WR_Report);
        ++run.Page_No;
        if (pageCount >= m_config.pagesPerLoad - 1 && run.Row_No <= run.Last_Row) {
            state = kContinue;
            return;
        }
        ++pageCount;
    }
    state.clear();
}

void Report_Module::Send_Page(Run_Host& host, const std::shared_ptr<CWRReport>& report)
{
    if (Print_Mode == kView) {
        const std::shared_ptr<CWRPreview> preview = host.preview ? *host.preview : nullptr;
        if (!preview)
            No_Object();
        preview->setParentLabel(0);
        preview->setLabelName(m_config.labelPrefix + QString::number(run.Page_No));
        preview->ReportPrint(report);
        return;
    }
    const auto printer = host.printer ? *host.printer : nullptr;
    if (!printer)
        No_Object();
    printer->ReportPrint(report);
}

void Report_Module::Fail(Run_Host& host, const std::exception_ptr& error, QString& state)
{
    int32_t code = 0;
    QString text;
    Quietly([&] {
        code = host.control->LastError();
        text = host.control->LastErrorText();
    });
    if (code == 0) {
        const ob::forms::CaughtError caught = ob::forms::readCaughtError(error);
        code = caught.number;
        text = caught.description;
    }
    Quietly([&] {
        ob::forms::MsgBox(Failure_Message(code, text), ob::forms::Buttons::OK,
                          QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
    });

    if (host.preview && *host.preview) {
        // Closing raises the window-closed event, whose handler forgets
        // WR_Preview: the deletion goes through this reference.
        const std::shared_ptr<CWRPreview> kept = *host.preview;
        if (host.previewOpen && *host.previewOpen) {
            Quietly([&] { kept->ClosePreview(); });
            *host.previewOpen = false;
        }
        Quietly([&] { kept->Delete(); });
        *host.preview = nullptr;
    }
    if (host.printerOpen && *host.printerOpen) {
        if (host.printer && *host.printer) {
            const auto printer = *host.printer;
            Quietly([&] { printer->ClosePrinter(false); });
        }
        *host.printerOpen = false;
    }
    if (host.printer && *host.printer) {
        const auto printer = *host.printer;
        Quietly([&] { printer->Delete(); });
        *host.printer = nullptr;
    }
    state = kFalse;
}

} // namespace Reports
