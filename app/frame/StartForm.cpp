#include "StartForm.h"

#include "CTLForm1.h"
#include "Declare1.h"
#include "MDIForm1.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/Runtime.h"
#include "forms/Units.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QLockFile>

#include <memory>

namespace StartForm {
namespace {
std::unique_ptr<QLockFile> g_lock;
bool g_checked = false, g_prev = false;
} // namespace

bool PrevInstance()
{
    if (g_checked)
        return g_prev;
    g_checked = true;
    const QByteArray folder = QDir::current().canonicalPath().toUtf8();
    const QString key = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
    g_lock = std::make_unique<QLockFile>(QDir::temp().filePath(QStringLiteral("OBSeki-%1.lock").arg(key)));
    g_lock->setStaleLockTime(0);   // a lock left by a crashed run is taken over
    g_prev = !g_lock->tryLock(0);
    if (g_prev)
        g_lock.reset();
    return g_prev;
}

void Release_Instance()
{
    g_lock.reset();
    g_checked = g_prev = false;
}

bool Form_Load(MDIForm1& main)
{
    // 1. The main window's load runs before it is drawn.
    if (!main.MDIForm_Load())
        return false;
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
