/*
 * Shows a modeless dialog for a print job and carries the user's press back to the printer. The
 * button leads to CancelJob, which fires an engine event and marks the job cancelled. The abort
 * procedure serves pending GUI events, so that a press can arrive, and then reads that state to
 * tell whether the job goes on.
 */
#include "CancelDialog.h"
#include "WindowHandles.h"
#include "forms/EventGuard.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

#include "Engine.h"
#include "EngineModule.h"
#include "Printer.h"

namespace kt::engine {

using namespace ob::automation;

namespace {

// Dialog units of the resource at 9-point text: about 1.5 × 1.9 pixels.
QRect DialogUnits(int x, int y, int w, int h)
{
    // Integer division cuts the fraction: the 227 by 71 dialog becomes 340 by 133 pixels.
    return QRect(x * 3 / 2, y * 15 / 8, w * 3 / 2, h * 15 / 8);
}

bool OnGuiThread()
{
    // The cast gives null when there is no QApplication, for instance under a plain
    // QCoreApplication, and the answer is then false.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

} // namespace

CancelDialog::CancelDialog(KTPrinter30* printer, QWidget* parent) : QDialog(parent), printer_(printer)
{
    setModal(false);
    setFont(QFont(QStringLiteral("IPAPGothic"), 9));
    setFixedSize(DialogUnits(0, 0, 227, 71).size());
    message_ = new QPlainTextEdit(this);
    message_->setReadOnly(true);
    message_->setFrameStyle(QFrame::NoFrame);
    message_->setGeometry(DialogUnits(13, 14, 201, 21));
    button_ = new QPushButton(QStringLiteral("印刷中止(&C)"), this);
    button_->setGeometry(DialogUnits(89, 44, 50, 18));
    button_->setDefault(true);
    connect(button_, &QPushButton::clicked, this,
            ob::forms::guardedSlot(QStringLiteral("CancelDialog"), QStringLiteral("Cancel_Click"), [this] { pressed(); }));
}

void CancelDialog::setCaption(const QString& text) { setWindowTitle(text); }

void CancelDialog::setMessage(const QString& text)
{
    message_->setPlainText(text);
    // The alignment is set on the document, as QPlainTextEdit has no alignment property of its
    // own.
    if (auto* doc = message_->document())
        doc->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
}

void CancelDialog::setButtonShown(bool shown)
{
    button_->setVisible(shown);
    button_->setDefault(shown);
}

void CancelDialog::pressed()
{
    // The flag is read at the time of the press, so clearing it later disarms a button that is
    // still showing.
    if (printer_ && printer_->cancelButton_)
        printer_->CancelJob();
}

KTResult KTPrinter30::createCancelDialog()
{
    // A job that wants no dialog counts as success, whatever the thread; only a wanted dialog
    // fails off the GUI thread.
    if (!cancelDlg_)
        return 0;
    if (!OnGuiThread())
        return -11005;
    // Over the window given to OpenPrinter while it is still a window,
    // centred on it; without one the dialog stands alone, on top.
    QWidget* owner = ob::window::FromHandle(ownerWindow_);
    auto dialog = std::make_unique<CancelDialog>(this, owner ? owner->window() : nullptr);
    if (owner) {
        const QRect area = owner->window()->frameGeometry();
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
    } else {
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    dialog->setCaption(cancelDlgCaption_ ? QString::fromStdU16String(*cancelDlgCaption_) : QString());
    dialog->setMessage(cancelDlgMessage_ ? QString::fromStdU16String(*cancelDlgMessage_) : QString());
    dialog->setButtonShown(cancelButton_ != 0);
    dialog->show();
    // Paints at once instead of waiting for the event loop to deliver a paint event.
    dialog->repaint();
    cancelWindow_ = std::move(dialog);
    return 0;
}

void KTPrinter30::destroyCancelDialog()
{
    cancelWindow_.reset();
}

KTResult KTPrinter30::CancelJob()
{
    const uint16_t s = state_.load();
    // A second cancel finds kStateCancelled and gets -9, so the event is not fired again.
    if (s != kStateOpen && s != kStatePrinting)
        return -9;
    if (KTEngine30* e = engine_) {
        // The event goes out before the state changes, so a handler still finds the job open or
        // printing. The list points at the local `arg` and must not be kept beyond the call.
        KTVariant arg = KTVariant::dispatch(this);
        KTArgList list{&arg, 1};
        e->FireEngineEvent(21001, &list);
    }
    state_ = kStateCancelled;
    return 0;
}

void KTPrinter30::PumpPrintMessages()
{
    // Only a dialog on screen needs serving, and only its own thread can.
    if (cancelWindow_ && OnGuiThread())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool KTPrinter30::PrintAbortProc()
{
    // Pumping comes first: a press handled here sets the state read on the next line, so the job
    // stops in this same call.
    PumpPrintMessages();
    return state_ != kStateCancelled;
}

bool PrintAbortProc(KTDC dc)
{
    void* found = nullptr;
    // A device context with no printer behind it has nothing to cancel, so its job goes on.
    if (FindPrintDC(dc, &found) < 0 || !found)
        return true;
    return static_cast<KTPrinter30*>(found)->PrintAbortProc();
}

} // namespace kt::engine
