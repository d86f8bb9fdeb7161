// Shared fixture of the frame tests: a QApplication and a fresh data folder
// per test as the current folder
// (the program's database module is bound as the program binds it).
#pragma once

#include "Declare1.h"
#include "ErrorReaders.h"
#include "Frame.h"
#include "FrameBindings.h"
#include "FrameDb.h"
#include "PrinterChoice.h"
#include "GridCommands.h"
#include "MDIForm1.h"
#include "Routines.h"
#include "StartForm.h"

#include "dao/Dao.h"
#include "forms/Form.h"
#include "forms/Prompter.h"
#include "grid/FlexGrid.h"

#include <QMdiSubWindow>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace frametest {

inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "test_frame";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    ErrorReaders::Install();
    return *a;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A master database from the shipped template whose index holds the given
// names, in that order.
inline void MakeTanka(const QString& path, const QStringList& names)
{
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QStringLiteral(OB_PRISTINE_DATA_DIR "/OBTIni.mdb"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto db = ob::dao::Database::open(path);
    auto rs = db.openRecordset(QStringLiteral("インデックス"));
    db.beginTrans();
    for (int i = 0; i < names.size(); ++i) {
        rs.addNew();
        rs[QStringLiteral("TBL名称")].setValue(names[i]);
        rs[QStringLiteral("ソート")].setValue(qlonglong(i + 1));
        rs.update();
    }
    db.commitTrans();
    rs.close();
    db.close();
}

// A child window whose grid offers the given commands; each one runs the
// routine "<window>_<role>" registered by the test, so that the tests see
// which ones the commands reach. Its grid is the one a test placed on it
// (none until then).
class Recording_Window : public ob::forms::Form, public GridWindow::Commands {
public:
    Recording_Window(const QString& name, GridWindow::Roles offered) : ob::forms::Form(name), m_offered(offered) {}

    bool Offers(GridWindow::Role role) const override { return m_offered.Has(role); }
    void AddItem() override { run(GridWindow::Role::AddItem); }
    void RemoveItem() override { run(GridWindow::Role::RemoveItem); }
    void Set_Clipboard(int Shori_flg) override { run(GridWindow::Role::Set_Clipboard, {Shori_flg}); }
    void Get_Clipboard() override { run(GridWindow::Role::Get_Clipboard); }
    void Array() override { run(GridWindow::Role::Array); }
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override { run(GridWindow::Role::Sort_RTN, {Shori_flg, Sort_Key}); }
    void Move_First_Row() override { run(GridWindow::Role::Move_First_Row); }
    void Move_Last_Row() override { run(GridWindow::Role::Move_Last_Row); }
    ob::grid::FlexGrid* Grid() const override { return findChild<ob::grid::FlexGrid*>(); }

private:
    void run(GridWindow::Role role, const QVariantList& args = {})
    {
        Routines::Call(objectName() + QLatin1Char('_') + GridWindow::Role_Name(role), args);
    }
    GridWindow::Roles m_offered;
};

// Opens a child window of that name in the main window and makes it the
// active one; the window lives as long as `forms` holds it. Its grid offers
// the given commands, each running the routine "<name>_<role>".
inline void OpenChild(MDIForm1& main, const QString& name, std::vector<std::unique_ptr<ob::forms::Form>>& forms,
                      GridWindow::Roles offered = GridWindow::Roles::All())
{
    auto form = std::make_unique<Recording_Window>(name, offered);
    form->ShowInMdi(main.mdiArea());
    form->MdiWindow()->show();
    main.mdiArea()->setActiveSubWindow(form->MdiWindow());
    forms.push_back(std::move(form));
}

// Fills a folder with the data folder as the build ships it (never the
// folder the program runs in, which holds the user's own work).
inline void Fill_Data_Folder(const QString& to)
{
    const QDir from(QStringLiteral(OB_PRISTINE_DATA_DIR));
    for (const QString& f : from.entryList(QDir::Files))
        QFile::copy(from.filePath(f), QDir(to).filePath(f));
}

// Every test starts in a fresh copy of the shipped data folder, with both
// databases present and an empty master index.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(dir.isValid());
        Fill_Data_Folder(dir.path());
        QDir::setCurrent(dir.path());
        Routines::Clear();
        FrameDb::Reset_Run_State();
        Frame::Bind_Program_Modules();
        Declare1::Reset();
        Frame::Quit = [this] { ++quits; };
        Frame::Current_Printer.clear();
        Printer_Choice::Reset();
    }
    void TearDown() override
    {
        main.reset();
        FrameDb::Close();
        FrameDb::binding() = {};
        Routines::Clear();
        StartForm::Release_Instance();
        QDir::setCurrent(QDir::tempPath());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Starts the program's main window as the program does.
    MDIForm1& Start()
    {
        main = std::make_unique<MDIForm1>();
        EXPECT_TRUE(StartForm::Form_Load(*main));
        // The program's event loop runs next and draws the window: a check
        // run in a child process (ordinary_user) must find nothing left to
        // draw, since drawing after a fork can wait on threads the child
        // does not have.
        QCoreApplication::processEvents();
        return *main;
    }

    QTemporaryDir dir;
    std::unique_ptr<MDIForm1> main;
    int quits = 0;
};

} // namespace frametest
