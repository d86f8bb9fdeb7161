#include "forms/Form.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>

namespace ob::forms {

Form::Form(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    connect(qApp, &QApplication::focusChanged, this,
            guardedSlot(name, QStringLiteral("Focus_Changed"), [this](QWidget*, QWidget* now) {
                if (now && isAncestorOf(now))
                    m_lastControl = now;
            }));
}

QWidget* Form::LastControl() const
{
    QWidget* last = m_lastControl.data();
    return last && last->isVisible() && last->isEnabled() ? last : nullptr;
}

Form::~Form()
{
    if (m_modal)
        m_modal->quit();
}

void Form::Load()
{
    if (m_loaded || m_inLoad)
        return;
    m_loaded = true;
    {
        const ScopedFlag inLoad(m_inLoad, true);
        Form_Load();
    }
    Q_EMIT loaded();
}

void Form::Show()
{
    Load();
    if (!m_loaded)
        return;
    show();
    raise();
    activateWindow();
}

void Form::ShowModal()
{
    Load();
    if (!m_loaded)
        return;
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    QEventLoop loop;
    m_modal = &loop;
    if (isVisible())
        loop.exec();
    m_modal = nullptr;
}

namespace {

// The area places a child it shows first where it overlaps the others
// least, even partly beyond its own edge: the child is moved back inside,
// as far as its size lets it.
void KeepInside(QMdiSubWindow& sub, const QRect& free)
{
    const QRect at = sub.geometry();
    const int x = std::clamp(at.x(), 0, std::max(0, free.width() - at.width()));
    const int y = std::clamp(at.y(), 0, std::max(0, free.height() - at.height()));
    if (x != at.x() || y != at.y())
        sub.move(x, y);
}

} // namespace

bool Form::IsFixedSize() const { return minimumSize() == maximumSize() && minimumWidth() > 0; }

void Form::ShowInMdi(QMdiArea* area)
{
    if (!m_sub) {
        m_area = area;
        // A form of its own size (fixed, or given one before it is shown)
        // keeps it: the child window is the form's size and its frame, not
        // the size hint of a form without a layout, which is nothing.
        const bool sized = testAttribute(Qt::WA_Resized) || IsFixedSize();
        const QSize inner = size();
        m_sub = new QMdiSubWindow;
        m_sub->setWidget(this);
        m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
        if (IsFixedSize())
            m_sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                  | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        area->addSubWindow(m_sub);
        if (sized)
            m_sub->resize(inner.grownBy(m_sub->contentsMargins()));
        if (IsFixedSize()) {
            // A dialog opens in the middle of the area, and is never
            // maximised with the window that was maximised before it.
            const QRect free = area->viewport()->rect();
            m_sub->move(std::max(0, (free.width() - m_sub->width()) / 2),
                        std::max(0, (free.height() - m_sub->height()) / 2));
            connect(m_sub, &QMdiSubWindow::windowStateChanged, this,
                    guardedSlot(Name(), QStringLiteral("Form_Resize"), [this](Qt::WindowStates, Qt::WindowStates now) {
                        if (now & (Qt::WindowMaximized | Qt::WindowMinimized))
                            QTimer::singleShot(0, m_sub, guardedSlot(Name(), QStringLiteral("Form_Resize"), [this] {
                                                   if (m_sub)
                                                       m_sub->showNormal();
                                               }));
                    }));
        }
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (w && w == m_sub && m_loaded) {
                guarded(Name(), QStringLiteral("Form_Activate"), [this] { Form_Activate(); });
                Q_EMIT activated();
            }
        });
    }
    Load();
    if (!m_loaded)
        return;
    const DialogActivation keepSize(*this);
    const bool placed = m_sub->isVisible();
    show();
    m_sub->show();
    if (!placed && !m_sub->isMaximized())
        KeepInside(*m_sub, area->viewport()->rect());
    area->setActiveSubWindow(m_sub);
}

// The area maximises a child it shows or activates after a maximised one; a
// dialog stays at its size over it, and the maximised window stays so.
Form::DialogActivation::DialogActivation(Form& form)
    : m_area(form.m_sub && form.IsFixedSize() ? form.m_sub->mdiArea() : nullptr)
{
    if (!m_area)
        return;
    m_keep = m_area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    m_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
}

Form::DialogActivation::~DialogActivation()
{
    if (m_area)
        m_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, m_keep);
}

void Form::ActivateInMdi()
{
    QMdiArea* area = m_sub ? m_sub->mdiArea() : nullptr;
    if (!area)
        return;
    // Taken first: the area puts the focus where it thinks fit as it activates.
    const QPointer<QWidget> last = LastControl();
    const DialogActivation keepSize(*this);
    area->setActiveSubWindow(m_sub);
    if (last && last->isVisible() && last->isEnabled() && !last->hasFocus())
        last->setFocus(Qt::OtherFocusReason);
}

void Form::Hide()
{
    FrameWindow()->hide();
    if (m_modal)
        m_modal->quit();
}

bool Form::Unload()
{
    if (!m_loaded)
        return true;
    if (m_sub)
        return m_sub->close() || !m_loaded;
    close();
    return !m_loaded;
}

QWidget* Form::FrameWindow() { return m_sub ? static_cast<QWidget*>(m_sub) : this; }

void Form::SetCaption(const QString& caption)
{
    m_caption = caption;
    setWindowTitle(windowTitleText(caption));
    if (m_sub)
        m_sub->setWindowTitle(windowTitleText(caption));
}

QString Form::Caption() const { return m_caption; }

void Form::SetGeometryTwips(double left, double top, double width, double height)
{
    FrameWindow()->setGeometry(twipsRect(left, top, width, height));
}

void Form::SetBorderStyle(BorderStyle style)
{
    if (style == BorderStyle::FixedDialog) {
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                       | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
        setFixedSize(size());
    } else {
        setWindowFlags(Qt::Window);
    }
}

double Form::ScaleWidth() const { return pixelsToTwips(width()); }
double Form::ScaleHeight() const { return pixelsToTwips(height()); }

void Form::closeEvent(QCloseEvent* e)
{
    if (!m_loaded) {
        e->accept();
        return;
    }
    // An unload that fails keeps the window open: what it did not store is
    // still on the screen.
    int cancel = 0;
    if (!guarded(Name(), QStringLiteral("Form_Unload"), [&] { Form_Unload(cancel); }))
        cancel = 1;
    if (cancel) {
        e->ignore();
        return;
    }
    m_loaded = false;
    e->accept();
    if (m_modal)
        m_modal->quit();
    Q_EMIT unloaded();
}

void Form::SetCancelButton(QAbstractButton* button) { m_cancel = button; }

void Form::keyPressEvent(QKeyEvent* e)
{
    const bool plainEscape = e->key() == Qt::Key_Escape
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plainEscape && m_cancel && m_loaded) {
        e->accept();
        if (m_cancel->isEnabled() && m_cancel->isVisibleTo(this))
            m_cancel->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Form::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_loaded && !m_inLoad)
        guarded(Name(), QStringLiteral("Form_Resize"), [this] { Form_Resize(); });
}

bool Form::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !m_sub && m_loaded) {
        guarded(Name(), QStringLiteral("Form_Activate"), [this] { Form_Activate(); });
        Q_EMIT activated();
    }
    if (e->type() == QEvent::Hide && m_modal && !m_sub)
        m_modal->quit();
    return QWidget::event(e);
}

} // namespace ob::forms
