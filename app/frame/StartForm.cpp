#include "StartForm.h"

#include "CTLForm1.h"
#include "Declare1.h"
#include "MDIForm1.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace StartForm {
namespace {
// The instance lock: an advisory lock on a file of the data folder, held
// for the run. The kernel ties it to the file itself, so every path that
// reaches the folder (a link, a second mount) meets the same lock, and it
// goes with the process however that ends.
const QString Lock_File = QStringLiteral("OBSeki.lock");
int g_lock = -1;
bool g_checked = false, g_prev = false;
} // namespace

bool PrevInstance()
{
    if (g_checked)
        return g_prev;
    g_checked = true;
    const QByteArray path = QFile::encodeName(QDir::current().filePath(Lock_File));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);   // made by another user, or a read-only folder
    if (fd < 0)
        return g_prev = false;   // no file to lock: nothing another start could meet either
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        g_lock = fd;
        return g_prev = false;
    }
    const int error = errno;
    ::close(fd);
    // Only a lock held by another process means another instance; a folder
    // whose file system keeps no locks lets the program run.
    return g_prev = error == EWOULDBLOCK;
}

namespace {
// Holds the main window's painting while it is laid out: the window events
// let run meanwhile (shown, maximised, resized) lay it out without drawing
// it, and it is drawn once, whole, when the hold ends. A question asked
// meanwhile ends the hold first, so that the window stands drawn behind it.
class Paint_Held : public ob::forms::Prompter {
public:
    explicit Paint_Held(QWidget& window) : m_window(window), m_prompter(ob::forms::prompter())
    {
        m_window.setUpdatesEnabled(false);
        ob::forms::setPrompter(this);
    }
    ~Paint_Held() override
    {
        ob::forms::setPrompter(&m_prompter);
        release();
    }
    Paint_Held(const Paint_Held&) = delete;
    Paint_Held& operator=(const Paint_Held&) = delete;

    ob::forms::Answer message(const QString& text, const QString& title, ob::forms::Buttons buttons,
                              ob::forms::Icon icon, ob::forms::DefaultButton defaultButton) override
    {
        release();
        return m_prompter.message(text, title, buttons, icon, defaultButton);
    }
    std::optional<QString> openFile(const ob::forms::FileRequest& request) override
    {
        release();
        return m_prompter.openFile(request);
    }
    std::optional<QString> saveFile(const ob::forms::FileRequest& request) override
    {
        release();
        return m_prompter.saveFile(request);
    }
    std::optional<QFont> chooseFont(const QFont& initial, const QString& title) override
    {
        release();
        return m_prompter.chooseFont(initial, title);
    }
    std::optional<QString> choosePrinter(const QString& title, const QStringList& printers,
                                         const QString& current) override
    {
        release();
        return m_prompter.choosePrinter(title, printers, current);
    }

private:
    void release()
    {
        if (!m_window.updatesEnabled())
            m_window.setUpdatesEnabled(true);
    }
    QWidget& m_window;
    ob::forms::Prompter& m_prompter;
};
} // namespace

void Release_Instance()
{
    if (g_lock >= 0)
        ::close(g_lock);
    g_lock = -1;
    g_checked = g_prev = false;
}

bool Form_Load(MDIForm1& main)
{
    // 1. The main window's load runs before it is drawn.
    if (!main.MDIForm_Load())
        return false;
    const Paint_Held held(main);
    // Without a window manager a maximised window keeps its own size: start
    // at the size of the screen's work area.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        main.setGeometry(screen->availableGeometry());
    main.showMaximized();
    // 2.
    ob::forms::DoEvents();
    // 3.
    Declare1::Picture1_Pos[1] = 1;
    main.MDIForm_Resize();
    // 4. The left pane as laid out for the maximised window.
    const auto pane = main.Pane_Geometry();
    for (size_t i = 0; i < pane.size(); ++i)
        Declare1::Picture1_Pos[i] = pane[i];
    // 5. The estimate list (an empty client area until the list exists).
    if (Routines::Call(Routine_Names::SeleM1_Show))
        CTLForm1::SeleM1_Size_RTN();
    return true;
}

} // namespace StartForm
