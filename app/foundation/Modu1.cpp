/*
 * Formats numbers, amounts and dates for display, reads amounts back, and finds the child window
 * in front. An amount passes from Set_Comma_Cy_RTN through Set_Comma_RTN, and Yen_Text adds the
 * yen sign. The way back, Yen_Amount, goes through Yen_Reading to Number_Input and does not use
 * Del_Comma_RTN. The shared state is in Declare1: the IME flags and Active_Form, which
 * Get_ActiveForm_Name fills from Get_ActiveForm.
 */
#include "Modu1.h"

#include "Declare1.h"
#include "NumberInput.h"
#include "runtime/errors.h"
#include "runtime/text.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace Modu1 {

void Set_Comma_RTN(const QString& Text, QString& Result)
{
    // Text and Result must be different strings, since clearing Result would empty a Text that
    // refers to the same object.
    Result.clear();
    QString t = ob::rt::Trim(Text);
    if (t.isEmpty())
        return;
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t.remove(0, 1);
    }
    const qsizetype dot = t.indexOf(u'.');
    const QString intPart = dot < 0 ? t : t.left(dot);
    const QString fracPart = dot < 0 ? QString() : t.mid(dot);
    const qsizetype n = intPart.size();
    if (n <= 3) {
        Result = t;
    } else {
        // The first group takes the one to three digits left over: "1234567" has n = 7, so first =
        // 1 and the groups are 1, 234, 567; with n = 6 it is 3, so no comma leads.
        qsizetype first = n % 3 == 0 ? 3 : n % 3;
        Result = intPart.left(first);
        for (qsizetype i = first; i < n; i += 3)
            Result += u',' + intPart.mid(i, 3);
        Result += fracPart;
    }
    // The minus is still off here, so "-.5" is seen as ".5" and becomes "-0.5".
    if (Result.startsWith(u'.'))
        Result.prepend(u'0');
    if (negative)
        Result.prepend(u'-');
}

void Del_Comma_RTN(const QString& Text, QString& Result)
{
    Result.clear();
    QString t = ob::rt::Trim(Text);
    if (t.isEmpty())
        return;
    // The yen sign as the code page writes it, or as the screen shows it.
    if (t.startsWith(u'\\') || t.startsWith(QChar(0x00A5)) || t.startsWith(QChar(0xFFE5)))
        t.remove(0, 1);
    Result = t.remove(u',');
}

void Set_Comma_Cy_RTN(ob::rt::Money Value, QString& Result)
{
    const QString text = Value.toString();
    if (Value.sign() < 0) {
        Set_Comma_RTN(text.mid(1), Result);
        Result.prepend(u'-');
    } else {
        Set_Comma_RTN(text, Result);
    }
}

QString Yen_Text(ob::rt::Money Value)
{
    QString figure;
    Set_Comma_Cy_RTN(Value, figure);
    if (figure.startsWith(u'-'))
        return QStringLiteral("-") + QChar(0x00A5) + figure.mid(1);
    return QChar(0x00A5) + figure;
}

Number_Input::Reading Yen_Reading(const QString& Text)
{
    // The box is read as Val reads it, an exponent included.
    return Number_Input::Read(Text, Number_Input::Range::Money, Number_Input::Exponent::Read);
}

std::optional<ob::rt::Money> Yen_Amount(const QString& Text)
{
    const Number_Input::Reading r = Yen_Reading(Text);
    return r.ok() ? std::optional<ob::rt::Money>(r.money) : std::nullopt;
}

QString Era_Label(const QString& yearText)
{
    double v = 0;
    try {
        v = ob::rt::Val(Half_Width_Digits(yearText));
    } catch (const ob::rt::RuntimeError&) {
        // A failed reading counts as year 0, which falls outside the range below and gives "令和".
        v = 0;
    }
    return (v > 20 && v < 32) ? QStringLiteral("平成") : QStringLiteral("令和");
}

QString Half_Width_Digits(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
    }
    return out;
}

void Get_Today_RTN(QString& Year, QString& Month, QString& Day, const QString& Mode)
{
    // All three parts are cut from one text, so they belong to the same day; in "2024,05,09" the
    // month starts at 5 and the day at 8.
    const QString today = ob::rt::Format(ob::rt::Today(), QStringLiteral("yyyy,mm,dd"));
    Month = today.mid(5, 2);
    Day = today.mid(8, 2);
    if (Mode == QStringLiteral("和暦")) {
        // 2024 - 2018 = 6, padded to "06".
        Year = QString::number(today.left(4).toInt() - 2018);
        if (Year.size() == 1)
            Year.prepend(u'0');
    } else {
        Year = today.left(4);
    }
}

void IME_Flag_Clear_RTN()
{
    Declare1::IME_OFF_FLG1 = 0;
    Declare1::IME_OFF_FLG2 = 0;
    Declare1::IME_OFF_FLG3 = 0;
    // The hook is empty until the main window sets it; the flags are cleared either way.
    if (Uncheck_IME_Menu) {
        for (int i = 0; i < 3; ++i)
            Uncheck_IME_Menu(i);
    }
}

namespace {
// A child window that is on screen: a hidden one (the list after 閉じる) is
// no candidate, even while the area still calls it active.
QWidget* shownChild(const QMdiSubWindow* sub)
{
    // A window without an objectName is passed over too, because Active_Form identifies a window
    // by that name.
    if (!sub || sub->isHidden() || !sub->widget() || sub->widget()->isHidden() || sub->widget()->objectName().isEmpty())
        return nullptr;
    return sub->widget();
}
} // namespace

QWidget* Get_ActiveForm()
{
    // Without a QApplication there are no widgets to search, so the answer is nullptr.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        const auto areas = top->findChildren<QMdiArea*>();
        for (QMdiArea* area : areas) {
            QMdiSubWindow* active = area->activeSubWindow();
            if (!active)
                continue;
            QWidget* shown = shownChild(active);
            // The active one was hidden: the next shown window takes its place,
            // the topmost first.
            const auto stack = area->subWindowList(QMdiArea::StackingOrder);
            // StackingOrder lists the topmost window last, hence the reverse walk; it does not
            // start when the active window is itself shown.
            for (auto it = stack.crbegin(); !shown && it != stack.crend(); ++it)
                shown = shownChild(*it);
            if (shown)
                return shown;
        }
    }
    return nullptr;
}

void Get_ActiveForm_Name()
{
    QWidget* w = Get_ActiveForm();
    Declare1::Active_Form = w ? w->objectName() : QStringLiteral("Nothing");
}

void InStr_RTN(const QString& Text, const QString& Key, int& Found)
{
    Found = 0;
    if (Text.isEmpty() || Key.isEmpty())
        return;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // Near the end of Text the slice is shorter than Key and cannot match, so no bounds check
        // is needed.
        if (Text[i] == Key[0] && QStringView(Text).mid(i, Key.size()) == Key) {
            Found = 1;
            return;
        }
    }
}

} // namespace Modu1
