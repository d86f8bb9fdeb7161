#include "ime/Ime.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QVariant>
#include <QApplication>
#include <QWidget>

namespace ob::ime {

namespace {
constexpr const char* StateProperty = "obImeOpen";

void apply(QWidget* w, bool open)
{
    w->setProperty(StateProperty, open);
    w->setAttribute(Qt::WA_InputMethodEnabled, open);
}
} // namespace

void ImeOpen(QWidget* w, bool open)
{
    if (!w)
        return;
    const bool hadFocus = w->isAncestorOf(QApplication::focusWidget()) || w->hasFocus();
    apply(w, open);
    for (QWidget* child : w->findChildren<QWidget*>())
        apply(child, open);
    if (hadFocus) {
        if (!open)
            QGuiApplication::inputMethod()->reset();
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
}

bool ImeIsOpen(const QWidget* w)
{
    if (!w)
        return false;
    const QVariant v = w->property(StateProperty);
    return v.isValid() ? v.toBool() : w->testAttribute(Qt::WA_InputMethodEnabled);
}

void ImeInherit(QWidget* editor, const QWidget* owner)
{
    if (!editor || !owner)
        return;
    const QVariant v = owner->property(StateProperty);
    if (!v.isValid())
        return;
    apply(editor, v.toBool());
    for (QWidget* child : editor->findChildren<QWidget*>())
        apply(child, v.toBool());
}

} // namespace ob::ime
