#include "text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextDocument>

namespace ob::testing {

namespace {

// The text as drawn: a mnemonic's "&" is not, "&&" draws one.
QString Drawn(QString text, bool mnemonic)
{
    if (!mnemonic)
        return text;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

QString Name_Of(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString Line(const QWidget* w, const QString& text, QSize need, QSize room)
{
    return QStringLiteral("%1 \"%2\" needs %3x%4 in %5x%6")
        .arg(Name_Of(w), text)
        .arg(need.width())
        .arg(need.height())
        .arg(room.width())
        .arg(room.height());
}

// A widget wholly behind a sibling stacked above it shows nothing of itself.
bool Covered(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return false;
    const QObjectList& siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
        const auto* s = qobject_cast<const QWidget*>(siblings[i]);
        if (s && !s->isWindow() && s->isVisible() && s->geometry().contains(w->geometry()))
            return true;
    }
    return false;
}

bool Shown(const QWidget* w, const QWidget* window)
{
    return w->isVisibleTo(const_cast<QWidget*>(window)) && w->width() > 0 && !Covered(w);
}

} // namespace

QStringList Cut_Texts(QWidget* window)
{
    QStringList cut;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (w != window && !Shown(w, window))
            continue;
        const QFontMetrics fm(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
                continue;
            const QRect room = label->contentsRect();
            const QString text = Drawn(label->text(), label->buddy() != nullptr);
            QSize need;
            if (label->wordWrap())
                need = QSize(0, label->heightForWidth(label->width()));
            else
                need = QSize(fm.horizontalAdvance(text), fm.height());
            if (need.width() > room.width() || need.height() > label->height())
                cut << Line(w, text, need, room.size());
        } else if (auto* box = qobject_cast<QCheckBox*>(w); box || qobject_cast<QRadioButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            if (button->text().isEmpty())
                continue;
            const QSize need = button->sizeHint();
            if (need.width() > button->width() || fm.height() > button->height())
                cut << Line(w, Drawn(button->text(), true), need, button->size());
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            if (push->text().isEmpty())
                continue;
            // The room the style draws the caption in.
            QStyleOptionButton option;
            option.initFrom(push);
            option.text = push->text();
            if (push->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            const QString text = Drawn(push->text(), true);
            QSize need(0, 0);
            for (const QString& line : text.split(QLatin1Char('\n')))
                need.setWidth(std::max(need.width(), fm.horizontalAdvance(line)));
            need.setHeight(fm.height() * int(text.count(QLatin1Char('\n')) + 1));
            if (need.width() > room.width() || need.height() > room.height())
                cut << Line(w, text, need, room.size());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().isEmpty())
                continue;
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.lineWidth = 1;
            option.textAlignment = group->alignment();
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            // The title starts where the style puts it and must end inside the frame.
            const int need = std::max(0, title.left()) + fm.horizontalAdvance(Drawn(group->title(), true));
            if (need > group->width())
                cut << Line(w, group->title(), QSize(need, fm.height()), group->size());
        }
    }
    return cut;
}

} // namespace ob::testing
