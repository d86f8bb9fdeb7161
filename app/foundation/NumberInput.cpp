#include "NumberInput.h"

#include "runtime/errors.h"
#include "runtime/text.h"

#include <QRegularExpression>

#include <cstdint>

namespace Number_Input {

using ob::rt::Money;

namespace {

// Full-width forms and the minus sign as their plain characters; blanks out.
QString halfWidth(const QString& typed)
{
    QString t;
    t.reserve(typed.size());
    for (QChar c : typed) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            t += QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0D || u == 0x2212)
            t += u'-';
        else if (u == 0xFF0B)
            t += u'+';
        else if (u == 0xFF0C)
            t += u',';
        else if (u == 0xFF0E)
            t += u'.';
        else if (u == 0xFF25 || u == 0xFF45)
            t += u'E';
        else if (u == 0xFF24 || u == 0xFF44)
            t += u'D';
        else if (u == 0x3000 || u == u' ' || u == u'\t')
            continue;
        else
            t += c;
    }
    return t;
}

bool yenSign(const QString& t)
{
    return t.startsWith(u'\\') || t.startsWith(QChar(0x00A5)) || t.startsWith(QChar(0xFFE5));
}

QString takeSign(QString& t)
{
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        const QString s = t.left(1);
        t.remove(0, 1);
        return s;
    }
    return {};
}

// A text that is already a plain number: ASCII digits with at most one
// point, at least one digit, perhaps a leading minus ("1500", "-12.5",
// ".5", "12."). Its plain text is the text itself; when it has at most 14
// whole and 4 decimal digits and its ten-thousandths stay within the
// doubles' exact integers, its value is known exactly without parsing
// again: the ten-thousandths as money, their quotient as the double
// (correctly rounded, as the runtime's Val rounds the same decimal).
struct Plain_Number {
    bool plain = false;
    bool exact = false;
    bool negative = false;
    std::int64_t tenThousandths = 0;   // the magnitude, when exact
};

Plain_Number plainNumber(const QString& typed)
{
    const qsizetype n = typed.size();
    const QChar* c = typed.constData();
    qsizetype i = 0;
    const bool negative = n > 0 && c[0] == u'-';
    if (negative)
        ++i;
    int digits = 0, whole = 0, fraction = 0;
    bool point = false;
    std::int64_t magnitude = 0;
    for (; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u == u'.' && !point) {
            point = true;
            continue;
        }
        if (u < u'0' || u > u'9')
            return {};
        ++digits;
        if (point)
            ++fraction;
        else if (whole > 0 || u != u'0')
            ++whole;   // leading zeros do not count
        if (whole <= 14 && fraction <= 4)
            magnitude = magnitude * 10 + (u - u'0');
    }
    if (digits == 0)
        return {};   // "-", "." and "-." are no number
    Plain_Number out;
    out.plain = true;
    out.negative = negative;
    if (whole > 14 || fraction > 4)
        return out;
    static constexpr std::int64_t Tens[] = {10000, 1000, 100, 10, 1};
    magnitude *= Tens[fraction];
    if (magnitude > (std::int64_t(1) << 53))
        return out;
    out.exact = true;
    out.tenThousandths = magnitude;
    return out;
}

} // namespace

std::optional<QString> Plain_Text(const QString& typed, Exponent exponent)
{
    if (plainNumber(typed).plain)
        return typed;
    QString t = halfWidth(typed);
    QString sign = takeSign(t);
    if (yenSign(t))
        t.remove(0, 1);
    if (sign.isEmpty())   // "¥-3,000"
        sign = takeSign(t);
    // The exponent, where the field reads one: a letter E or D, an optional
    // sign and at least one digit, at the end.
    QString power;
    if (exponent == Exponent::Read) {
        static const QRegularExpression tail(QStringLiteral("[EeDd]([-+]?[0-9]+)$"));
        const QRegularExpressionMatch m = tail.match(t);
        if (m.hasMatch()) {
            power = QStringLiteral("E") + m.captured(1);
            t.truncate(m.capturedStart());
            if (t.isEmpty())
                return std::nullopt;   // "E3" alone
        }
    }
    // Thousands separators stand between digits of the whole part only.
    const qsizetype point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point), fraction = point < 0 ? QString() : t.mid(point + 1);
    static const QRegularExpression grouped(QStringLiteral("^[0-9]{1,3}(,[0-9]{3})*$|^[0-9]*$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]*$"));
    if (!grouped.match(whole).hasMatch() || !digits.match(fraction).hasMatch())
        return std::nullopt;
    QString plainWhole = whole;
    plainWhole.remove(u',');
    if (plainWhole.isEmpty() && fraction.isEmpty()) {
        if (point >= 0 || !sign.isEmpty() || !power.isEmpty())
            return std::nullopt;   // "." or "-" alone; a yen sign alone is the empty cell
        return QString();
    }
    QString out = sign == QLatin1String("-") ? QStringLiteral("-") : QString();
    out += plainWhole;
    if (point >= 0)
        out += u'.' + fraction;
    return out + power;
}

Reading Read(const QString& typed, Range range, Exponent exponent)
{
    Reading r;
    if (typed.isEmpty())
        return r;   // the empty cell is 0, read as such without the longer road
    if (const Plain_Number p = plainNumber(typed); p.exact) {
        const double magnitude = double(p.tenThousandths) / double(Money::Scale);
        r.status = Status::Number;
        r.text = typed;
        if (range == Range::Money) {
            r.money = Money::fromScaled(p.negative ? -p.tenThousandths : p.tenThousandths);
            r.value = p.tenThousandths == 0 ? 0.0 : (p.negative ? -magnitude : magnitude);
        } else {
            r.value = p.negative ? -magnitude : magnitude;   // "-0" is -0, as Val reads it
        }
        return r;
    }
    const std::optional<QString> plain = Plain_Text(typed, exponent);
    if (!plain) {
        r.status = Status::Not_A_Number;
        return r;
    }
    if (plain->isEmpty())
        return r;   // empty = 0
    const bool hasPower = plain->contains(u'E');
    try {
        if (range == Range::Money) {
            Money m;
            if (hasPower)
                m = Money::fromDouble(ob::rt::Val(*plain));
            else if (!Money::parse(*plain, m))
                throw ob::rt::RuntimeError(ob::rt::ErrOverflow, QString());
            r.money = m;
            r.value = m.toDouble();
        } else {
            r.value = ob::rt::Val(*plain);
        }
    } catch (const ob::rt::RuntimeError&) {
        r.status = Status::Too_Large;
        r.money = Money();
        r.value = 0;
        return r;
    }
    r.status = Status::Number;
    r.text = *plain;
    return r;
}

std::optional<Money> Money_Of(const QString& typed, Exponent exponent)
{
    const Reading r = Read(typed, Range::Money, exponent);
    return r.ok() ? std::optional<Money>(r.money) : std::nullopt;
}

std::optional<double> Double_Of(const QString& typed, Exponent exponent)
{
    const Reading r = Read(typed, Range::Double, exponent);
    return r.ok() ? std::optional<double>(r.value) : std::nullopt;
}

QString Cell_Message(const Reading& r, const QString& caption)
{
    if (r.status == Status::Too_Large)
        return QStringLiteral("「%1」の値が大きすぎます。").arg(caption);
    return QStringLiteral("「%1」には数値を入力して下さい。").arg(caption);
}

QString Line_Message(const Reading& r, int line, const QString& caption)
{
    return Line_Message(r, QStringLiteral("%1 行目").arg(line), caption);
}

QString Line_Message(const Reading& r, const QString& line, const QString& caption)
{
    if (r.status == Status::Too_Large)
        return QStringLiteral("%1の「%2」の値が大きすぎます。").arg(line, caption);
    return QStringLiteral("%1の「%2」は数値ではありません。").arg(line, caption);
}

QString Too_Long_Message(int line, const QString& caption, int length)
{
    return QStringLiteral("%1 行目の「%2」は %3 文字までです。").arg(line).arg(caption).arg(length);
}

namespace {
constexpr int Paste_Lines_Told = 10;
}

void Paste_Left_Cells::Add(const Reading& refused, int row, const QString& caption)
{
    if (++count_ <= Paste_Lines_Told)
        lines_ << Line_Message(refused, row, caption);
}

void Paste_Left_Cells::Add_Too_Long(int row, const QString& caption, int length)
{
    if (++count_ <= Paste_Lines_Told)
        lines_ << Too_Long_Message(row, caption, length);
}

QString Paste_Left_Cells::Message() const
{
    QString text = QStringLiteral("次の欄は貼り付けませんでした。\n") + lines_.join(u'\n');
    if (count_ > lines_.size())
        text += QStringLiteral("\nほか %1 欄").arg(count_ - lines_.size());
    return text;
}

} // namespace Number_Input
