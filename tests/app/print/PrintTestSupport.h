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

#include <gtest/gtest.h>

#include <QDir>
#include <QThread>

#include <map>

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

// The documents that arrived in the queue's folder.
inline QStringList Arrived()
{
    return QDir(spooler->outputFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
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
        const bool printing = mode == QStringLiteral("print");
        int32_t page = pageNo;
        try {
            if (printing)
                Print_Run::Progress(20);
            ob::forms::DoEvents();
            if (printing)
                Print_Run::Progress(30);
            if (fail)
                Print_Run::VE3ZOZO1().LoadReport(QDir::current().filePath(QStringLiteral("missing.v30")));
            kt::control::HeldReport report(Print_Run::VE3ZOZO1().CreateReport());
            report->Layer(1)->Create(0x4001, 10, 10, 50, 30);
            report->Layer(2)->Create(0x4001, 80, 80, 40, 40);
            for (int i = 0; i < pages; ++i)
                Print_Run::Send_Page(mode, report.get(), QStringLiteral("P ") + QString::number(page++));
            if (printing)
                Print_Run::Progress(90);
        } catch (...) {
            Print_Run::Driver_Failure(std::current_exception());
            return false;
        }
        if (write_back)
            pageNo = page;
        return true;
    }
};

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

} // namespace printtest
