/*
 * Carries out the calculator's arithmetic on three pieces of state: the display text, the running
 * value ruikei_ and the pending operator. The display text is also the entry being typed; it is
 * stripped of separators and parsed whenever a number is needed. An operator key first completes
 * the operation before it, then stores itself as pending. An error drops the running value and the
 * pending operator, and a digit, BackSpace or Clear ends it.
 */
#include "DentakuKeys.h"

#include "Modu1.h"

#include "runtime/text.h"

#include <Qt>

#include <cmath>

namespace Dentaku_Keys {

std::optional<Press> From_Key(int qtKey, const QString& text)
{
    // These keys are matched by key code first, because the character switch below has no case for
    // a blank or a control character.
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return Press{Key::Equals};
    case Qt::Key_Backspace:
        return Press{Key::BackSpace};
    case Qt::Key_Escape:
        return Press{Key::Clear};
    default:
        break;
    }
    if (text.size() != 1)
        return std::nullopt;
    const QChar c = text.at(0);
    // Just the ASCII digits pass, so the subtraction yields 0 to 9: '7' - '0' is 7. A full-width
    // digit falls through and gives nothing.
    if (c >= u'0' && c <= u'9')
        return Press{Key::Digit, c.unicode() - u'0'};
    switch (c.unicode()) {
    case u'.': return Press{Key::Point};
    case u'+': return Press{Key::Plus};
    case u'-': return Press{Key::Minus};
    case u'*': return Press{Key::Times};
    case u'/': return Press{Key::Divide};
    case u'=': return Press{Key::Equals};
    default: return std::nullopt;
    }
}

namespace {

// The number text holds 28 digits at most.
constexpr double Text_Limit = 1e28;

// The numeric value of a display text: its leading number, 0 when none.
double valueOf(const QString& plain)
{
    return ob::rt::Val(plain);
}

// The text of a result: at most 15 significant digits, "0" before the point
// of a fraction.
QString resultText(double v)
{
    // A number text may start with its point: ".5" becomes "0.5", and "-.5" becomes "-0.5" by
    // inserting the zero after the sign.
    QString t = ob::rt::NumText(v);
    if (t.startsWith(u'.'))
        t.prepend(u'0');
    else if (t.startsWith(QStringLiteral("-.")))
        t.insert(1, u'0');
    return t;
}

} // namespace

void Machine::Clear()
{
    display_ = QStringLiteral("0");
    ruikei_ = 0;
    pending_ = Key::Equals;
    justOperated_ = false;
    error_ = false;
}

QString Machine::plainDisplay() const
{
    QString plain;
    Modu1::Del_Comma_RTN(ob::rt::Trim(display_), plain);
    return plain;
}

void Machine::show(const QString& plain)
{
    Modu1::Set_Comma_RTN(plain, display_);
    if (display_.isEmpty())
        display_ = QStringLiteral("0");
}

// Dropping the running value and the pending operator along with the display lets the next digit
// start a fresh calculation.
void Machine::showError()
{
    display_ = QStringLiteral("ERROR");
    pending_ = Key::Equals;
    justOperated_ = false;
    error_ = true;
    ruikei_ = 0;
}

void Machine::Digit(int d)
{
    if (error_) {
        display_ = QStringLiteral("0");
        error_ = false;
    }
    QString e = plainDisplay();
    // After an operator the display still shows the left operand. The first digit of the next
    // number saves it in ruikei_ and restarts the entry from "0", before the length test, so a
    // long left operand does not block the new entry.
    if (justOperated_) {
        ruikei_ = valueOf(e);
        e = QStringLiteral("0");
        justOperated_ = false;
    }
    // The length is that of the plain text, so a decimal point or minus sign counts but thousands
    // separators do not.
    if (e.size() == Max_Entry_Length)
        return;
    // Drops a lone zero so that 0 then 7 gives "7"; "0." does not match and becomes "0.7".
    if (e == QLatin1String("0"))
        e.clear();
    e += QChar(u'0' + d);
    show(e);
}

void Machine::Point()
{
    const QString t = ob::rt::Trim(display_);
    if (!t.contains(u'.'))
        display_ = t + u'.';
}

void Machine::Operator(Key op)
{
    if (error_)
        return;
    QString e = plainDisplay();
    const double x = valueOf(e);
    // Computes only when a second operand has been typed; pressing "+" and then "*" merely
    // replaces the operator. For 2 + 3 * 4 =, the "*" completes 3 + 2 = 5 and the "=" then gives 4
    // * 5 = 20.
    if (pending_ != Key::Equals && !justOperated_) {
        double r = 0;
        switch (pending_) {
        case Key::Plus: r = x + ruikei_; break;
        case Key::Minus: r = ruikei_ - x; break;
        case Key::Times: r = x * ruikei_; break;
        case Key::Divide:
            if (x == 0) {
                showError();
                return;
            }
            r = ruikei_ / x;
            break;
        default: break;
        }
        // A magnitude that the number text cannot carry (only negative
        // results get this far past the limit) is an error too, never "inf".
        if (!std::isfinite(r) || std::fabs(r) >= Text_Limit) {
            showError();
            return;
        }
        e = resultText(r);
    }
    // The running value is read back from the text, not taken from r, so the next step continues
    // with the rounded digits of the result.
    ruikei_ = valueOf(e);
    // 99999999999999 + 1 exceeds Max_Value and ends as "ERROR".
    if (ruikei_ > Max_Value || !std::isfinite(ruikei_)) {
        showError();
        return;
    }
    show(e);
    if (op == Key::Equals) {
        pending_ = Key::Equals;
        justOperated_ = false;
    } else {
        pending_ = op;
        justOperated_ = true;
    }
}

// Also cancels the pending operation: 5 + 34 followed by BackSpace leaves 3, and "=" then keeps 3.
void Machine::BackSpace()
{
    pending_ = Key::Equals;
    justOperated_ = false;
    if (error_) {   // "ERROR" is no number to shorten
        Clear();
        return;
    }
    QString e = plainDisplay();
    const qsizetype n = e.size();
    if (n <= 1 || (n == 3 && valueOf(e) < 1)) {
        display_ = QStringLiteral("0");
        return;
    }
    e.chop(1);
    // The point goes together with its last decimal: "12.5" is cut to "12." and then to "12".
    if (e.endsWith(u'.'))
        e.chop(1);
    // Shortening "-5" leaves a bare sign, which is no number, so the display returns to "0".
    if (e.isEmpty() || e == QLatin1String("-")) {
        display_ = QStringLiteral("0");
        return;
    }
    show(e);
}

void Machine::Run(const Press& p)
{
    switch (p.key) {
    case Key::Digit: Digit(p.digit); break;
    case Key::Point: Point(); break;
    case Key::BackSpace: BackSpace(); break;
    case Key::Clear: Clear(); break;
    // The five operator keys arrive here; a new Key value without a case of its own would be
    // treated as an operator too.
    default: Operator(p.key); break;
    }
}

double Machine::Hand_Over_Value() const
{
    if (error_)
        return 0;
    return valueOf(plainDisplay());
}

} // namespace Dentaku_Keys
