// Every window the main window opens from its menus and buttons, on an
// offscreen main window: at least its designed size, inside the main
// window, every caption whole, a dialog never maximised with the window
// maximised before it and without minimise and maximise boxes; and nothing
// of it written to the program's error output.
#include "FrameTestSupport.h"

#include "ProgramRoutines.h"
#include "ReportModule.h"

#include "KKyaku1.h"
#include "Main001.h"
#include "PFont1.h"
#include "RoutineNames.h"
#include "Windows.h"

#include "forms/Units.h"
#include "grid_typing.h"
#include "text_fit.h"

#include "../../support/qt_messages.h"
#include "../../support/no_spooler.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>

#include <unistd.h>


using namespace frametest;

namespace {

// What the process writes to its error output while this lives, whoever
// writes it (the Qt message handler the recorder installs sees only Qt's).
class Error_Output {
public:
    Error_Output()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = ::dup(2);
        if (m_file)
            ::dup2(::fileno(m_file), 2);
    }
    ~Error_Output() { restore(); }
    Error_Output(const Error_Output&) = delete;
    Error_Output& operator=(const Error_Output&) = delete;

    QString text()
    {
        restore();
        if (!m_file)
            return QStringLiteral("(no capture)");
        std::rewind(m_file);
        QByteArray all;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
            all.append(buffer, qsizetype(n));
        return QString::fromLocal8Bit(all);
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    std::FILE* m_file = nullptr;
    int m_saved = -1;
};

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

    // Runs `open`, handing each modal window that is up meanwhile to `answer`.
    static void While_Modal(const std::function<void()>& open, const std::function<void(QWidget*)>& answer)
    {
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* dialog = QApplication::activeModalWidget())
                answer(dialog);
        });
        poll.start();
        open();
        poll.stop();
    }

    // Runs `open` and checks the window named `name` that it brings up: a
    // modal one while it is up (then closed), else the one shown once `open`
    // has returned (then unloaded, unless it is to stay).
    void Check_Opened(const QString& name, QSize designed, const std::function<void()>& open, bool stay = false)
    {
        bool seen = false;
        QStringList others;
        While_Modal(open, [&](QWidget* dialog) {
            if (dialog->objectName() != name || seen) {
                others << dialog->objectName();
                dialog->close();
                return;
            }
            seen = true;
            Check(name, dialog, designed);
            dialog->close();
        });
        EXPECT_TRUE(others.isEmpty()) << name.toStdString() << " brought up " << others.join(u',').toStdString();
        if (seen)
            return;
        QApplication::processEvents();
        QWidget* shown = Shown(name);
        ASSERT_NE(shown, nullptr) << name.toStdString() << " did not open";
        Check(name, shown, designed);
        if (auto* form = qobject_cast<ob::forms::Form*>(shown); form && !stay)
            form->Unload();
        QApplication::processEvents();
    }

    // The visible window of that name.
    static QWidget* Shown(const QString& name)
    {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == name && w->isVisible() && qobject_cast<ob::forms::Form*>(w))
                return w;
        return nullptr;
    }

    // A menu item or tool button of the main window, by its name.
    std::function<void()> Item(const char* name)
    {
        return [this, name] {
            QAction* action = main->Item(QString::fromLatin1(name));
            ASSERT_NE(action, nullptr) << name;
            ASSERT_TRUE(action->isEnabled()) << name;
            action->trigger();
        };
    }

    static std::function<void()> Click(QPushButton& button)
    {
        return [&button] {
            ASSERT_TRUE(button.isEnabled()) << button.objectName().toStdString();
            button.click();
        };
    }

    // A new estimate opened from the list's "新　規" with the detail
    // options taken as offered: the header shows.
    void Open_New_Estimate()
    {
        QWidget* list = Shown(QStringLiteral("SeleM1"));
        ASSERT_NE(list, nullptr);
        QPushButton* fresh = list->findChild<QPushButton*>(QStringLiteral("Command1(0)"));
        ASSERT_NE(fresh, nullptr);
        While_Modal([fresh] { fresh->click(); }, [](QWidget* dialog) {
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("更　新")) {
                    b->click();
                    return;
                }
            dialog->close();
        });
        QApplication::processEvents();
        ASSERT_NE(Shown(QStringLiteral("Main001")), nullptr);
    }

    static QSize Twips(int w, int h) { return {ob::forms::twipsToPixels(w), ob::forms::twipsToPixels(h)}; }

    int checked = 0;
    std::unique_ptr<ob::testing::Qt_Message_Recorder> recorder;
};

} // namespace

// The windows the menus open before any estimate is: each at its designed
// size (the client area of the Parts, in twips), inside the main window,
// captions whole.
TEST_F(WindowLook, WindowsOfTheMenusShowWholeAtTheirSize)
{
    ob::forms::ScriptedPrompter prompter;
    Start_Large();
    const struct {
        const char* window;
        const char* item;
        QSize designed;
    } cases[] = {
        {"SeleM1", "mnuFOpen_SeleM1", Twips(6000, 3000)},   // sized to the main window's area
        {"POption1", "mnuFPOption", Twips(4605, 1740)},
        {"Ver", "mnuHVer", Twips(5835, 2400)},
        {"MOption1", "mnuOMeisai", Twips(10155, 5205)},
        {"EditTanni", "mnuFTanni", Twips(6735, 3195)},
        {"User1", "mnuFUser", Twips(9435, 8970)},
        {"Color", "mnuOColor", Twips(5460, 3195)},
        {"ChaMast1", "mnuFChaMast", Twips(7560, 3225)},
        {"DelMast1", "mnuFDelMast", Twips(4815, 2100)},
        {"NewMast1", "mnuFNewMast", Twips(9270, 4065)},
    };
    for (const auto& c : cases)
        Check_Opened(QString::fromLatin1(c.window), c.designed, Item(c.item), c.window == std::string("SeleM1"));
    EXPECT_EQ(checked, int(std::size(cases)));
    EXPECT_TRUE(recorder->seen().isEmpty()) << recorder->text().toStdString();
}

// The windows of an open estimate, from the main window's menus, tool
// buttons and buttons and the header's own: the header, the customer
// master, the detail lines and what works on them.
TEST_F(WindowLook, WindowsOfAnOpenEstimateShowWholeAtTheirSize)
{
    ob::forms::ScriptedPrompter prompter;
    Start_Large();
    Open_New_Estimate();
    Main001& header = *Main001::Instance();
    Check(QStringLiteral("Main001"), &header, Twips(8940, 5520));
    const auto activate = [this](const char* name) {
        auto* form = qobject_cast<ob::forms::Form*>(Shown(QString::fromLatin1(name)));
        ASSERT_NE(form, nullptr) << name;
        main->mdiArea()->setActiveSubWindow(form->MdiWindow());
        QApplication::processEvents();
    };
    Check_Opened(QStringLiteral("KKyaku1"), Twips(12000, 6000), Click(header.Command1(0)));
    activate("Main001");
    Check_Opened(QStringLiteral("Dentaku"), Twips(2880, 2910), Item("ToolB_Dentaku"));
    Check_Opened(QStringLiteral("SOption1"), Twips(8265, 3555), Item("mnuOWork_Other"));
    // The tables of the estimate want its amount.
    auto* amount = main->findChild<QLineEdit*>(QStringLiteral("Text1(0)"));
    ASSERT_NE(amount, nullptr);
    amount->setText(QStringLiteral("1500000"));
    Check_Opened(QStringLiteral("Mitumori1"), Twips(12000, 6000), Item("mnuOMitumori1"));
    Check_Opened(QStringLiteral("Jikkou1"), Twips(12000, 6000), Item("mnuOJikkou1"));
    activate("Main001");
    Check_Opened(QStringLiteral("Main002"), Twips(6000, 3000), Click(main->Command2(1)), true);
    const struct {
        const char* window;
        const char* item;
        QSize designed;
    } cases[] = {
        {"Sort_Key", "mnuESKey", Twips(6900, 2640)},
        {"Dentaku", "mnuTDentaku", Twips(2880, 2910)},
        {"SeleWork1", "ToolB_Yu", Twips(4530, 1965)},
        {"Main003", "mnuOWork_All", Twips(8475, 5955)},
    };
    for (const auto& c : cases) {
        activate("Main002");
        Check_Opened(QString::fromLatin1(c.window), c.designed, Item(c.item));
    }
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

// A print run to a PDF file, from the print dialog's "印　刷": the file is
// written and nothing reaches the error output.
TEST_F(WindowLook, APrintRunToAPdfFileWritesNothingToTheErrorOutput)
{
    ob::forms::ScriptedPrompter prompter;
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("見積書.pdf"));
    prompter.files.push_back(pdf);
    Start_Large();
    Open_New_Estimate();
    main->findChild<QLineEdit*>(QStringLiteral("Text1(0)"))->setText(QStringLiteral("1500000"));
    // One line typed on the detail screen, kept as it closes.
    main->Command2(1).click();
    QApplication::processEvents();
    auto* detail = Shown(QStringLiteral("Main002"));
    ASSERT_NE(detail, nullptr);
    auto* grid = detail->findChild<ob::grid::FlexGrid*>(QStringLiteral("vsFlexGrid1"));
    ASSERT_NE(grid, nullptr);
    ob::testsupport::typeInto(*grid, 1, 2, QStringLiteral("基礎工事"));
    ob::testsupport::typeInto(*grid, 1, 5, QStringLiteral("2"));
    ob::testsupport::typeInto(*grid, 1, 6, QStringLiteral("1000"));
    Error_Output errors;
    Item("mnuFPrint")();
    PFont1* chooser = PFont1::Instance();
    ASSERT_NE(chooser, nullptr);
    chooser->Command1(1).click();
    QApplication::processEvents();
    auto* dialog = qobject_cast<ob::forms::Form*>(Shown(QStringLiteral("Print02")));
    ASSERT_NE(dialog, nullptr);
    auto* layouts = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    ASSERT_NE(layouts, nullptr);
    layouts->setCurrentIndex(layouts->findText(QStringLiteral("Ａ４　タテ")));
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("全件（内訳＋明細）印刷"))
            box->setChecked(true);
    QPushButton* print = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("印　刷"))
            print = b;
    ASSERT_NE(print, nullptr);
    ASSERT_TRUE(print->isEnabled());
    print->click();
    QApplication::processEvents();
    const QString written = errors.text();
    EXPECT_GT(QFileInfo(pdf).size(), 1000) << prompter.texts().join(u'\n').toStdString();
    EXPECT_EQ(written.toStdString(), "");
    EXPECT_TRUE(recorder->seen().isEmpty()) << recorder->text().toStdString();
}
