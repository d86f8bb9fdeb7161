// Shared pieces of the print dialog tests: a private spooler with one
// queue, an execution budget table of a given number of lines, and report
// entries for tests that send their pages the way the report drivers do
// (progress 20, 30, 90; one page per call of Send_Page; the failure path).
#pragma once

#include "PrintDialogs.h"
#include "PrintRun.h"
#include "ReportModules.h"

#include "Declare1.h"
#include "Hooks.h"
#include "PProgress.h"
#include "Print_Routines.h"
#include "Routines.h"

#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "private_cups.h"
#include "window/WindowHandles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <map>
#include <optional>

namespace printtest {

inline ob::testing::PrivateCups* spooler = nullptr;

struct OneQueue : ::testing::Environment {
    void SetUp() override
    {
        spooler = new ob::testing::PrivateCups;
        ASSERT_TRUE(spooler->start()) << spooler->error().toStdString();
        ASSERT_TRUE(spooler->addQueue(QStringLiteral("ob-office"))) << spooler->error().toStdString();
    }
    void TearDown() override
    {
        Print_Run::Reset();
        Print_Run::Set_Control(nullptr);
        delete spooler;
        spooler = nullptr;
    }
};

// Events served until the print dialogs' look at the printers has ended,
// so that its connection is not counted with a command's.
inline void Wait_For_Printer_Look()
{
    QElapsedTimer t;
    t.start();
    while (Print_Dialogs::Looking_At_Printers() && t.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

// Records, with each message, whether the progress window was still shown.
struct Watching_Prompter : ob::forms::ScriptedPrompter {
    std::vector<int> progress_shown;
    ob::forms::Answer message(const QString& text, const QString& title, ob::forms::Buttons buttons,
                              ob::forms::Icon icon, ob::forms::DefaultButton defaultButton) override
    {
        progress_shown.push_back(Declare1::PProgress_Open_flg);
        return ScriptedPrompter::message(text, title, buttons, icon, defaultButton);
    }
};

// The documents that arrived in the queue's folder.
inline QStringList Arrived()
{
    return QDir(spooler->outputFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Page n (from 1) of a PDF rendered at 50 dpi.
inline QImage Page_Image(const QString& pdf, int page)
{
    const QString prefix = pdf + QStringLiteral("-p") + QString::number(page);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"),
                                          QString::number(page), QStringLiteral("-l"), QString::number(page),
                                          QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    p.waitForFinished(60000);
    return QImage(prefix + QStringLiteral(".png"));
}

// Whether the point 2 mm inside the corner (x, y) mm holds dark ink.
inline bool Inked_At(const QImage& page, double x, double y)
{
    const double dots = 50 / 25.4;
    const QRgb c = page.pixel(int((x + 2) * dots), int((y + 2) * dots));
    return qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128;
}

// A table of `lines` line rows (keys 1…) and the closing rows.
inline std::shared_ptr<GridWindow::DataCells> Table_Of(int lines)
{
    auto cells = std::make_shared<GridWindow::DataCells>(lines + 40, 21);
    for (int r = 1; r <= lines; ++r) {
        cells->SetTextMatrix(r, 1, QString::number(r));
        cells->SetTextMatrix(r, 6, QStringLiteral("行") + QString::number(r));
    }
    cells->SetTextMatrix(lines + 1, 6, QStringLiteral("*　計　*"));
    return cells;
}

// A report entry for tests.
struct Test_Module {
    int pages = 1;            // pages of one run
    bool fail = false;        // a template that cannot be loaded
    bool write_back = true;   // hands the next page number back
    bool escape = false;      // lets an error escape after its first page
    bool refuse = false;      // answers False without a word, nothing sent
    int calls = 0;
    std::vector<int32_t> first_pages;
    std::vector<Print_Run::Print_Data> seen;

    bool operator()(QWidget*, QString& mode, int16_t&, int32_t& pageNo)
    {
        ++calls;
        first_pages.push_back(pageNo);
        seen.push_back(Print_Run::Data());
        int32_t last = 0;
        Print_Run::Search_Last_Row(last);
        if (last <= 1) {
            Print_Run::Show_No_Data();
            return false;
        }
        if (refuse)
            return false;
        const bool printing = mode == QStringLiteral("print");
        int32_t page = pageNo;
        // The report is let go after the failure path has read the
        // control's last error, as the drivers do.
        std::optional<kt::control::HeldReport> held;
        try {
            if (printing)
                Print_Run::Progress(20);
            ob::forms::DoEvents();
            if (printing)
                Print_Run::Progress(30);
            if (fail)
                Print_Run::VE3ZOZO1().LoadReport(QDir::current().filePath(QStringLiteral("missing.v30")));
            const kt::control::HeldReport& report = held.emplace(Print_Run::VE3ZOZO1().CreateReport());
            // Black boxes: the printed form on layer 1, the data on layer 2.
            for (const auto& [layer, at, size] : {std::tuple{1, 10.0, 30.0}, std::tuple{2, 80.0, 40.0}}) {
                const auto box = report->Layer(layer)->Create(0x4001, at, at, size, size);
                box->Invoke(103, 2, {kt::control::Value::i4(0)});             // BackColor black
                box->Invoke(104, 2, {kt::control::Value::boolean(false)});    // BackTransparence off
            }
            for (int i = 0; i < pages; ++i)
                Print_Run::Send_Page(mode, report.get(), QStringLiteral("P ") + QString::number(page++));
            if (escape)
                throw std::logic_error("an error the entry does not handle");
            if (printing)
                Print_Run::Progress(90);
        } catch (const std::logic_error&) {
            throw;
        } catch (...) {
            Print_Run::Driver_Failure(std::current_exception());
            return false;
        }
        if (write_back)
            pageNo = page;
        return true;
    }
};

// Whether the engine finds a preview's parent window through the program's
// handle table (previews can then be opened in PrevWindow).
inline bool Previews_Take_Handles()
{
    // A handle that names no native window, so that only the table can know it.
    std::vector<std::unique_ptr<QWidget>> probes;
    ob::window::HWND handle = 0;
    do {
        probes.push_back(std::make_unique<QWidget>());
        handle = ob::window::HandleOf(probes.back().get());
    } while (QWidget::find(WId(handle)));
    try {
        const std::shared_ptr<Print_Run::CWRPreview> preview = Print_Run::VE3ZOZO1().CreatePreview();
        preview->setParentWindow(int32_t(handle));
        preview->Delete();
        return true;
    } catch (...) {
        Print_Run::VE3ZOZO1().ClearLastError();
        return false;
    }
}
#define OB_NEEDS_PREVIEW_HANDLES()                                                                 \
    if (!printtest::Previews_Take_Handles())                                                       \
    GTEST_SKIP() << "the engine does not find preview parents through the handle table yet"

struct PrintDialogTest : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    std::map<QString, Test_Module> modules;
    std::shared_ptr<GridWindow::DataCells> table = Table_Of(5);
    std::vector<int> progress;

    void SetUp() override
    {
        Declare1::Reset();
        Declare1::Color_No = QStringLiteral("1");
        Declare1::Genka_Mode = QStringLiteral("原価");
        Print_Run::Reset();
        Report_Modules::Clear();
        Routines::Clear();
        Print_Routines::Register();
        // The progress window as the program shows it, its values recorded.
        Hooks::PProgress_Value = [this](int v) {
            progress.push_back(v);
            PProgress::Set_Value(v);
        };
        Print_Dialogs::Jikkou1_Cells = [this]() -> std::shared_ptr<const GridWindow::Cells> { return table; };
    }
    void TearDown() override
    {
        Print_Run::Reset();
        Report_Modules::Clear();
        Hooks::PProgress_Show = nullptr;
        Hooks::PProgress_Value = nullptr;
        Hooks::PProgress_Unload = nullptr;
        Print_Dialogs::Jikkou1_Cells = nullptr;
        Routines::Clear();
    }
    // Registers test entries under the names of real modules.
    void Provide(std::initializer_list<const char*> names)
    {
        for (const char* n : names) {
            const QString name = QString::fromLatin1(n);
            modules[name];
            Report_Modules::Register(name, [this, name](QWidget* d, QString& m, int16_t& r, int32_t& p) {
                return modules[name](d, m, r, p);
            });
        }
    }
};

// A print dialog of type D shown offscreen over the test entries: Open()
// makes a fresh one, as the document chooser does.
template <class D> struct Dialog_Test : PrintDialogTest {
    std::unique_ptr<D> dialog;
    void Open()
    {
        if (dialog)
            dialog->Unload();
        dialog = std::make_unique<D>();
        dialog->Show();
    }
    void TearDown() override
    {
        if (dialog)
            dialog->Unload();
        dialog.reset();
        PrintDialogTest::TearDown();
    }
    // The options as the print command reads them.
    Print_Run::Print_Data Options()
    {
        Print_Run::Print_Data d;
        dialog->Read_Options(d);
        return d;
    }
};

} // namespace printtest
