/*
 * Passes event processing, the wait cursor and clipboard text on to Qt. The guards share one
 * counter, so only the outermost sets and restores the cursor.
 */
#include "forms/Runtime.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>

namespace ob::forms {

namespace {
int g_busy = 0;
} // namespace

void DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyPointer::BusyPointer()
{
    // The count rises even where there is no QApplication to show a cursor, so isBusy() holds
    // there too.
    if (g_busy++ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyPointer::~BusyPointer()
{
    if (--g_busy == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

bool BusyPointer::isBusy() { return g_busy > 0; }

namespace Clipboard {
void Clear() { QGuiApplication::clipboard()->clear(); }
void SetText(const QString& text) { QGuiApplication::clipboard()->setText(text); }
QString GetText() { return QGuiApplication::clipboard()->text(); }
} // namespace Clipboard

} // namespace ob::forms
