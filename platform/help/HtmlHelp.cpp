#include "help/HtmlHelp.h"

#include "help/HelpFile.h"
#include "help/HelpWindow.h"
#include "help/WindowOwner.h"

#include "forms/EventGuard.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWindow>
#include <vector>

namespace ob::help {

namespace {
std::vector<QPointer<HelpWindow>>& windows()
{
    static std::vector<QPointer<HelpWindow>> list;
    std::erase_if(list, [](const QPointer<HelpWindow>& w) { return w.isNull(); });
    return list;
}
} // namespace

bool DisplayTopic(QWidget* owner, const QString& path, QString* error)
{
    return DisplayTopic(owner, path, QString(), error);
}

namespace {
QString topicIn(const HelpFile& file, const QString& topic)
{
    return !topic.isEmpty() && file.holds(topic.section(u'#', 0, 0)) ? topic : file.defaultTopic();
}

// The window of the help window's owner (the main window), if any.
QWindow* ownerWindow(const HelpWindow* help)
{
    const QWidget* owner = help->parentWidget();
    return owner ? owner->window()->windowHandle() : nullptr;
}

// While a modal dialog is open, the help window shown over it is lent to it:
// it belongs to the dialog (Set_Owner), so that the dialog does not block it
// and it stays in front of the dialog, also when the dialog is clicked. When
// the dialog is hidden it goes to the modal dialog still open under it, else
// back to its owner.
class Modal_Lend : public QObject {
public:
    // Lends `help` to the modal dialog in front, or gives it to its owner
    // when none is open.
    static void Follow(HelpWindow* help)
    {
        auto* lend = dynamic_cast<Modal_Lend*>(help->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly));
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == help || (modal && !modal->windowHandle()))
            modal = nullptr;
        if (!modal) {
            if (lend)
                lend->giveBack();
            else
                Set_Owner(help->windowHandle(), ownerWindow(help));
            return;
        }
        if (!lend)
            lend = new Modal_Lend(help);
        lend->lendTo(modal);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window manager raises a modal dialog that is clicked or
        // activated over every window of its owner, the help that belongs to
        // it too: the help goes back in front, and the dialog keeps the keyboard.
        const bool raised = (watched == modalWindow_ && event->type() == QEvent::MouseButtonPress)
                            || (watched == modal_ && event->type() == QEvent::WindowActivate);
        if (raised && help_->isVisible())
            ob::forms::guarded(QStringLiteral("HelpWindow"), QStringLiteral("Modal_Raised"), [&] { help_->raise(); });
        if (watched == modal_ && event->type() == QEvent::Hide) {
            stopWatching();
            // Once the hidden dialog has left the modal stack.
            QMetaObject::invokeMethod(
                this, [help = help_] { ob::forms::guarded(QStringLiteral("HelpWindow"), QStringLiteral("Modal_Hide"),
                                                          [&] { Follow(help); }); },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    explicit Modal_Lend(HelpWindow* help) : QObject(help), help_(help) { setObjectName(Name()); }

    static QString Name() { return QStringLiteral("modalLend"); }

    void lendTo(QWidget* modal)
    {
        if (modal_ != modal) {
            stopWatching();
            // The dialog itself for its activation and hiding, its window for
            // the clicks in any of its controls.
            modal_ = modal;
            modalWindow_ = modal->windowHandle();
            modal->installEventFilter(this);
            modalWindow_->installEventFilter(this);
        }
        Set_Owner(help_->windowHandle(), modal->windowHandle());
    }

    void giveBack()
    {
        stopWatching();
        Set_Owner(help_->windowHandle(), ownerWindow(help_));
        deleteLater();
    }

    void stopWatching()
    {
        if (modal_)
            modal_->removeEventFilter(this);
        if (modalWindow_)
            modalWindow_->removeEventFilter(this);
        modal_ = nullptr;
        modalWindow_ = nullptr;
    }

    HelpWindow* help_;
    QPointer<QWidget> modal_;
    QPointer<QWindow> modalWindow_;
};

void bringToFront(HelpWindow* w)
{
    w->show();
    if (w->windowHandle())
        Modal_Lend::Follow(w);
    w->raise();
    w->activateWindow();
}
} // namespace

bool DisplayTopic(QWidget* owner, const QString& path, const QString& topic, QString* error)
{
    const QString canonical = QFileInfo(path).absoluteFilePath();
    for (const auto& w : windows()) {
        if (QFileInfo(w->file().path()).absoluteFilePath() == canonical) {
            w->showTopic(topicIn(w->file(), topic));
            bringToFront(w);
            return true;
        }
    }
    std::shared_ptr<HelpFile> file = HelpFile::open(path, error);
    if (!file)
        return false;
    auto* w = new HelpWindow(file, owner);
    w->showTopic(topicIn(*file, topic));
    bringToFront(w);
    windows().emplace_back(w);
    return true;
}

void CloseAll()
{
    for (const auto& w : windows())
        if (w)
            w->close();
    windows().clear();
}

int OpenWindowCount()
{
    return static_cast<int>(windows().size());
}

HelpWindow* OpenWindow(int index)
{
    auto& list = windows();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index].data() : nullptr;
}

} // namespace ob::help
