/*
 * Sets colours and fonts on Qt widgets, builds toolbars and status bars whose parts are reached by
 * key or number, and alters push buttons for the whole application. Both colour setters end in
 * readableDisabled, which uses the contrast arithmetic to choose disabled text colours; the focus
 * mark uses the same arithmetic to choose black or white. The menu and toolbar handlers ask
 * BusyPointer at the moment they fire, so nothing has to be disconnected while the program is
 * busy.
 */
#include "forms/Controls.h"

#include "forms/Runtime.h"
#include "forms/StylePictures.h"
#include "forms/Units.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace ob::forms {

QColor buttonFaceColor() { return QApplication::palette().color(QPalette::Button); }

namespace {

// Undoes the sRGB gamma of one channel from 0 to 1: 0.5 gives about 0.214. Near black the curve is
// a straight line.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor& c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor mix(const QColor& from, const QColor& to, double t)
{
    auto m = [t](double a, double b) { return float(a + (b - a) * t); };
    return QColor::fromRgbF(m(from.redF(), to.redF()), m(from.greenF(), to.greenF()), m(from.blueF(), to.blueF()));
}

// The enabled text toned toward the ground as far as the contrast allows, at
// most halfway, so that it still looks disabled.
QColor toned(const QColor& text, const QColor& ground)
{
    constexpr double Least_Contrast = 4.5;
    // Starts at halfway and goes back 5 percent at a time, so the first colour that passes is the
    // most toned one. Black on white: 50 percent toward white has a contrast of about 3.98 and
    // fails, 45 percent has about 4.76 and is taken.
    for (int step = 10; step > 0; --step) {
        const QColor c = mix(text, ground, step * 0.05);
        if (contrast(c, ground) >= Least_Contrast)
            return c;
    }
    return text;
}

} // namespace

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 keeps the divisor above zero; black and white give 1.05 / 0.05 = 21 in either
    // order.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette readableDisabled(const QPalette& palette)
{
    QPalette p = palette;
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> texts[] = {
        {QPalette::WindowText, QPalette::Window}, {QPalette::ButtonText, QPalette::Button}, {QPalette::Text, QPalette::Base}};
    // The text is read from the active group, so calling this again on its own result starts from
    // the enabled colour and does not fade it further. The ground is the disabled one, which that
    // text will stand on.
    for (const auto& [text, ground] : texts)
        p.setColor(QPalette::Disabled, text,
                   toned(palette.color(QPalette::Active, text), palette.color(QPalette::Disabled, ground)));
    return p;
}

int TextRoom(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QMargins m = box->textMargins();
    // The box keeps two pixels free on either side of its text.
    return contents.width() - m.left() - m.right() - 4;
}

void SetFittedText(QLineEdit* box, const QString& text, double pointSize)
{
    QFont f = box->font();
    f.setPointSizeF(pointSize);
    const int room = TextRoom(box);
    // Goes down by quarter points and stops at 6, where the text may still be too wide. A size of
    // 6 or less given by the caller is used unchanged.
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(text) > room)
        f.setPointSizeF(std::max(6.0, f.pointSizeF() - 0.25));
    box->setFont(f);
    box->setText(text);
    // setText leaves the cursor at the end, which would scroll a text that is still too wide to
    // its tail.
    box->setCursorPosition(0);
}

void SetBackColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    // Without a colour group setColor writes all groups, the disabled ground included, so
    // readableDisabled has to come afterwards to measure against the new ground.
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
        p.setColor(role, c);
    w->setPalette(readableDisabled(p));
    // Widgets such as labels do not paint their ground by themselves; without this the colour
    // would not show.
    w->setAutoFillBackground(true);
}

QColor BackColor(const QWidget* w) { return w->palette().color(QPalette::Window); }

void SetForeColor(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, c);
    w->setPalette(readableDisabled(p));
}

QColor ForeColor(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

void OnMenuOpen(QMenu* menu, std::function<void()> settle)
{
    // The menu is also the context object, so the connection ends with it; whatever settle refers
    // to must live as long as the menu. While busy the menu still opens, with its items in the
    // state they already have.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [settle = std::move(settle)] {
        if (!BusyPointer::isBusy())
            settle();
    });
}

void PopupMenu(QMenu* menu, const QPoint& globalPos) { menu->popup(globalPos); }

KeyedToolBar::KeyedToolBar(QWidget* parent) : QToolBar(parent) { setMovable(false); }

QAction* KeyedToolBar::AddButton(const QString& key, const QString& caption, const QString& toolTip,
                                 const QIcon& icon)
{
    QAction* a = addAction(icon, caption);
    a->setObjectName(key);
    a->setToolTip(toolTip);
    connect(a, &QAction::triggered, this, [this, key] {
        if (!BusyPointer::isBusy())
            Q_EMIT ButtonClick(key);
    });
    // A key added twice leads to the later button here, while the earlier one stays on the bar and
    // reports the same key.
    m_buttons[key] = a;
    return a;
}

void KeyedToolBar::AddSeparator() { addSeparator(); }

QAction* KeyedToolBar::Button(const QString& key) const
{
    auto it = m_buttons.find(key);
    return it == m_buttons.end() ? nullptr : it->second;
}

void KeyedToolBar::Press(const QString& key)
{
    if (QAction* a = Button(key); a && a->isEnabled())
        a->trigger();
}

PanelStatusBar::PanelStatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(true); }

int PanelStatusBar::AddPanel(int widthTwips, Qt::Alignment align)
{
    auto* l = new QLabel(this);
    l->setAlignment(align);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (widthTwips > 0) {
        l->setMinimumWidth(twipsToPixels(widthTwips));
        addPermanentWidget(l, 0);
    } else {
        addPermanentWidget(l, 1);
    }
    l->installEventFilter(this);
    m_panels.push_back(l);
    return int(m_panels.size());
}

QLabel* PanelStatusBar::panel(int index) const
{
    // Numbers start at 1, the vector at 0; the null answer is what makes the callers ignore wrong
    // numbers.
    return index >= 1 && index <= int(m_panels.size()) ? m_panels[size_t(index - 1)] : nullptr;
}

void PanelStatusBar::SetPanelText(int index, const QString& text)
{
    if (QLabel* l = panel(index))
        l->setText(text);
}

QString PanelStatusBar::PanelText(int index) const
{
    QLabel* l = panel(index);
    return l ? l->text() : QString();
}

void PanelStatusBar::SetPanelVisible(int index, bool visible)
{
    if (QLabel* l = panel(index))
        l->setVisible(visible);
}

bool PanelStatusBar::PanelVisible(int index) const
{
    QLabel* l = panel(index);
    // isHidden rather than isVisible: a panel on a bar that is not shown yet still counts as
    // visible.
    return l && !l->isHidden();
}

void PanelStatusBar::SetPanelToolTip(int index, const QString& text)
{
    if (QLabel* l = panel(index))
        l->setToolTip(text);
}

QString PanelStatusBar::PanelToolTip(int index) const
{
    QLabel* l = panel(index);
    return l ? l->toolTip() : QString();
}

bool PanelStatusBar::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        for (size_t i = 0; i < m_panels.size(); ++i)
            if (m_panels[i] == watched)
                Q_EMIT PanelDblClick(int(i) + 1);
    }
    return QStatusBar::eventFilter(watched, e);
}

namespace {

// The application's style with a focus mark drawn over every push button
// that has the focus. On Fusion it also gives the style's own pictures read
// by the built-in PNG reader (see StylePictures.h).
class Focus_Mark_Style : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (baseIsFusion()) {
            const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
            QIcon plain = Plain_Standard_Icon(which, direction);
            if (!plain.isNull())
                return plain;
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameGroupBox && option && painter && baseIsFusion() &&
            Draw_Plain_Group_Box_Frame(*baseStyle(), *option, *painter, widget))
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus))
            return;
        const QColor face = option->palette.color(QPalette::Button);
        // The choice turns at a face luminance of about 0.18: lighter faces get black, darker ones
        // white.
        const QColor mark = contrast(face, Qt::black) >= contrast(face, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(mark, 1, Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen covers one pixel more to the right and below than the
        // rectangle's size, so 3 and -4 leave the same margin of three pixels all round; the solid
        // line lies one pixel further in.
        painter->drawRect(option->rect.adjusted(3, 3, -4, -4));
        pen.setStyle(Qt::SolidLine);
        painter->setPen(pen);
        painter->drawRect(option->rect.adjusted(4, 4, -5, -5));
        painter->restore();
    }

private:
    bool baseIsFusion() const { return baseStyle()->name().compare(u"fusion", Qt::CaseInsensitive) == 0; }
};

} // namespace

namespace {

class Enter_Presses_Button : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Qt asks with ShortcutOverride before it matches shortcuts; accepting that makes it
        // deliver the key as a KeyPress instead.
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
            return false;
        // The focused button takes the key before any shortcut of its window.
        e->accept();
        // The click belongs to KeyPress alone, or one stroke would click twice. Repeats from a
        // held key are swallowed without a click.
        if (e->type() == QEvent::KeyPress && !key->isAutoRepeat())
            button->click();
        return true;
    }
};

} // namespace

void Install_Enter_Presses_Buttons()
{
    // The filter is a child of the application object; the QPointer turns null when that goes, so
    // a later application gets its own filter.
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    installed = new Enter_Presses_Button(qApp);
    qApp->installEventFilter(installed);
}

void Install_Focus_Mark()
{
    if (dynamic_cast<Focus_Mark_Style*>(QApplication::style()))
        return;
    // The proxy takes the current style over (and owns it).
    QApplication::setStyle(new Focus_Mark_Style(QApplication::style()->name()));
}

} // namespace ob::forms
