// Every window the main window opens from its menus and buttons, on an
// offscreen main window: at least its designed size, inside the main
// window, every caption whole, a dialog never maximised with the window
// maximised before it and without minimise and maximise boxes; and nothing
// of it written to the program's error output.
#include "FrameTestSupport.h"

#include "ProgramRoutines.h"
#include "ReportModule.h"

#include "KKyaku1.h"
#include "PFont1.h"
#include "RoutineNames.h"
#include "Windows.h"

#include "forms/Units.h"
#include "text_fit.h"

#include "../../support/qt_messages.h"

#include <QAction>
#include <QApplication>
#include <QTimer>


using namespace frametest;

namespace {

class WindowLook : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Program_Routines::Register_All();
        Reports::Register_Modules();
        recorder = std::make_unique<ob::testing::Qt_Message_Recorder>();
    }
    void TearDown() override
    {
        recorder.reset();
        FrameTest::TearDown();
    }

    MDIForm1& Start_Large()
    {
        MDIForm1& m = Start();
        m.showNormal();
        m.setGeometry(0, 0, 1400, 1000);
        QApplication::processEvents();
        return m;
    }

    // The checks on one shown window: `form` inside its frame window.
    void Check(const QString& what, QWidget* form, QSize designed)
    {
        SCOPED_TRACE(what.toStdString());
        ASSERT_NE(form, nullptr);
        QApplication::processEvents();
        EXPECT_GE(form->width(), designed.width());
        EXPECT_GE(form->height(), designed.height());
        auto* owner = qobject_cast<ob::forms::Form*>(form);
        QMdiSubWindow* sub = owner ? owner->MdiWindow() : nullptr;
        if (sub) {
            const QRect inside = main->mdiArea()->viewport()->rect();
            EXPECT_TRUE(inside.contains(sub->geometry()))
                << "child at " << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height();
            if (owner->IsFixedSize()) {
                EXPECT_FALSE(sub->isMaximized());
                EXPECT_FALSE(sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            }
        } else {
            QWidget* window = form->window();
            EXPECT_TRUE(main->frameGeometry().contains(window->frameGeometry()))
                << "window at " << window->x() << "," << window->y() << " " << window->width() << "x"
                << window->height();
            EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        }
        const QStringList cut = ob::testing::Cut_Texts(form);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        ++checked;
    }

    // Triggers a menu item whose dialog is modal: the dialog is checked
    // while it is up, then closed.
    void Check_Modal(const QString& item, QSize designed)
    {
        QAction* action = main->Item(item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || seen)
                return;
            seen = true;
            Check(item, dialog, designed);
            dialog->close();
        });
        poll.start();
        action->trigger();
        poll.stop();
        EXPECT_TRUE(seen) << item.toStdString() << " showed no modal window";
    }

    static QSize Twips(int w, int h) { return {ob::forms::twipsToPixels(w), ob::forms::twipsToPixels(h)}; }

    int checked = 0;
    std::unique_ptr<ob::testing::Qt_Message_Recorder> recorder;
};

} // namespace

TEST_F(WindowLook, MenuDialogsShowWholeAtTheirSize)
{
    ob::forms::ScriptedPrompter prompter;
    Start_Large();
    // A fixed dialog is no smaller than its client area of the Parts.
    Check_Modal(QStringLiteral("mnuFPOption"), Twips(4605, 1740));
    Check_Modal(QStringLiteral("mnuHVer"), QSize(1, 1));
    Check_Modal(QStringLiteral("mnuOMeisai"), QSize(1, 1));
    Check_Modal(QStringLiteral("mnuFTanni"), QSize(1, 1));
    EXPECT_EQ(checked, 4);
    EXPECT_TRUE(recorder->seen().isEmpty()) << recorder->text().toStdString();
}

// The customer master that the header's "選択" buttons open is a window of
// its own size, not a title bar.
TEST_F(WindowLook, TheCustomerMasterOpensAtItsSize)
{
    ob::forms::ScriptedPrompter prompter;
    Start_Large();
    ASSERT_TRUE(Routines::Call(Routine_Names::KKyaku1_Show));
    ob::forms::Form* master = KKyaku1::Instance();
    ASSERT_NE(master, nullptr);
    Check(QStringLiteral("KKyaku1"), master, Twips(12000, 6000));
    master->Unload();
    EXPECT_TRUE(recorder->seen().isEmpty()) << recorder->text().toStdString();
}

// The print road with the estimate list maximised: the chooser and each
// print dialog it opens appear at their own size in the middle, never
// maximised, and keep themselves in front (a connection that is made).
TEST_F(WindowLook, PrintDialogsOpenAtTheirOwnSizeOverAMaximisedWindow)
{
    ob::forms::ScriptedPrompter prompter;
    MDIForm1& m = Start_Large();
    QMdiSubWindow* list = nullptr;
    for (QMdiSubWindow* sub : m.mdiArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == QLatin1String("SeleM1"))
            list = sub;
    ASSERT_NE(list, nullptr);
    list->showMaximized();
    m.mdiArea()->setActiveSubWindow(list);
    QApplication::processEvents();
    ASSERT_TRUE(list->isMaximized());

    ASSERT_TRUE(Routines::Call(Routine_Names::PFont1_Show));
    PFont1* chooser = PFont1::Instance();
    ASSERT_NE(chooser, nullptr);
    Check(QStringLiteral("PFont1"), chooser, Twips(4650, 4260));
    const QRect area = m.mdiArea()->viewport()->rect();
    EXPECT_LE(std::abs(chooser->MdiWindow()->geometry().center().x() - area.center().x()), 2);
    EXPECT_LE(std::abs(chooser->MdiWindow()->geometry().center().y() - area.center().y()), 2);

    // Another window taking the focus: the chooser takes it back.
    m.mdiArea()->setActiveSubWindow(list);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(m.mdiArea()->activeSubWindow(), chooser->MdiWindow());
    EXPECT_FALSE(chooser->MdiWindow()->isMaximized());
    EXPECT_TRUE(list->isMaximized()) << "the list behind keeps its state";

    const struct {
        int button;
        const char* name;
        QSize designed;
    } dialogs[] = {{1, "Print02", Twips(7095, 4620)}, {2, "Print04", QSize(1, 1)}, {3, "Print03", QSize(1, 1)}};
    int opened = 0;
    for (const auto& d : dialogs) {
        if (!chooser->Command1(d.button).isEnabled())
            continue;
        chooser->Command1(d.button).click();
        QApplication::processEvents();
        ob::forms::Form* dialog = nullptr;
        for (QMdiSubWindow* sub : m.mdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == QLatin1String(d.name) && sub->isVisible())
                dialog = qobject_cast<ob::forms::Form*>(sub->widget());
        ASSERT_NE(dialog, nullptr) << d.name;
        Check(QString::fromLatin1(d.name), dialog, d.designed);
        // The list taking the focus: the dialog comes back in front, at its size.
        m.mdiArea()->setActiveSubWindow(list);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        EXPECT_EQ(m.mdiArea()->activeSubWindow(), dialog->MdiWindow()) << d.name;
        EXPECT_FALSE(dialog->MdiWindow()->isMaximized()) << d.name;
        ++opened;
        dialog->Unload();
    }
    EXPECT_GE(opened, 1) << "the estimate dialog's button is enabled with the program's modules";
    chooser->Unload();
    EXPECT_TRUE(recorder->seen().isEmpty()) << recorder->text().toStdString();
}
