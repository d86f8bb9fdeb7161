/*
 * Converts whole numbers, doubles and text into a 64-bit count of ten-thousandths and back, and
 * negates, adds and subtracts on that count. Integers and doubles are scaled by 10000 and range
 * checked on the way in. Text goes first to a quick 64-bit reader and, when that declines, to the
 * exact decimal. A result that these checks find outside 64 bits raises the overflow error.
 */
#include "money.h"

#include "decimal.h"
#include "errors.h"

#include <QStringView>

#include <cfenv>
#include <cmath>
#include <limits>

namespace ob::rt {
namespace {
[[noreturn]] void overflow()
{
    throw RuntimeError(ErrOverflow, QStringLiteral("オーバーフローしました。"));
}
} // namespace

// The largest whole amount that fits is 922337203685477; one unit more overflows the scaled count.
Money Money::fromInt(std::int64_t units)
{
    std::int64_t r = 0;
    if (__builtin_mul_overflow(units, Scale, &r))
        overflow();
    return fromScaled(r);
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        overflow();
    // The product needs up to 67 bits; the 64-bit mantissa of long double
    // keeps every tie exact, and nearbyintl rounds ties to even.
    const long double scaled = static_cast<long double>(value) * 10000.0L;
    // Tested before the cast below, since converting a floating value outside the 64-bit range to
    // an integer is undefined.
    if (std::fabs(scaled) >= 9223372036854775807.0L)
        overflow();
    // nearbyintl follows the current rounding mode, so nearest is set for this one call and the
    // caller's mode is put back. 0.03125 scales to the tie 312.5 and becomes 312.
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyintl(scaled);
    std::fesetround(old);
    return fromScaled(static_cast<std::int64_t>(r));
}

namespace {

// Plain number text of at most 14 integer and 4 decimal digits, read in 64
// bits; false for anything else, which the exact reader then takes.
bool parseShort(QStringView text, Money& out)
{
    qsizetype i = 0, end = text.size();
    while (i < end && text[i] == u' ')
        ++i;
    while (end > i && text[end - 1] == u' ')
        --end;
    bool neg = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+'))
        neg = text[i++] == u'-';
    std::int64_t whole = 0, frac = 0;
    int wholeDigits = 0, fracDigits = 0, digits = 0;
    bool point = false;
    for (; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        ++digits;
        if (point) {
            if (++fracDigits > 4)
                return false;
            frac = frac * 10 + (c - u'0');
        } else {
            // Leading zeros do not count towards the 14 digits.
            if (whole == 0 && c == u'0')
                continue;
            // 14 digits scaled stay below 10^18, so the 64-bit sum further down cannot overflow.
            if (++wholeDigits > 14)
                return false;
            whole = whole * 10 + (c - u'0');
        }
    }
    // Text without a digit, such as "", "-" or ".", is declined here.
    if (digits == 0)
        return false;
    static constexpr std::int64_t Tens[] = {10000, 1000, 100, 10, 1};
    // "1.5" leaves whole 1, frac 5 and one decimal digit: 10000 + 5 * 1000 = 15000.
    const std::int64_t scaled = whole * Money::Scale + frac * Tens[fracDigits];
    out = Money::fromScaled(neg ? -scaled : scaled);
    return true;
}

} // namespace

bool Money::parse(const QString& text, Money& out)
{
    if (parseShort(text, out))
        return true;
    Decimal d;
    if (!Decimal::parse(text, d))
        return false;
    out = d.toMoney();
    return true;
}

double Money::toDouble() const
{
    return Decimal::fromMoney(*this).toDouble();
}

QString Money::toString() const
{
    // The digits written straight from the 64 bits: as the exact decimal
    // writes them, without its 128-bit arithmetic.
    char buf[32];
    char* p = buf + sizeof buf;
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart.
    const std::uint64_t a = v_ < 0 ? 0 - std::uint64_t(v_) : std::uint64_t(v_);
    std::uint64_t whole = a / Scale;
    int frac = int(a % Scale), fracDigits = 4;
    while (fracDigits > 0 && frac % 10 == 0) {
        frac /= 10;
        --fracDigits;
    }
    // Digits are written backwards from the buffer's end. 0.05 has frac 500, cut to 5 with two
    // digits left, so "5", "0" and "." give ".05".
    for (int k = 0; k < fracDigits; ++k, frac /= 10)
        *--p = char('0' + frac % 10);
    if (fracDigits > 0)
        *--p = '.';
    if (whole == 0 && fracDigits == 0)
        *--p = '0';
    for (; whole > 0; whole /= 10)
        *--p = char('0' + int(whole % 10));
    if (v_ < 0)
        *--p = '-';
    return QString::fromLatin1(p, qsizetype(buf + sizeof buf - p));
}

Money Money::operator-() const
{
    if (v_ == std::numeric_limits<std::int64_t>::min())
        overflow();
    return fromScaled(-v_);
}

Money& Money::operator+=(Money o)
{
    if (__builtin_add_overflow(v_, o.v_, &v_))
        overflow();
    return *this;
}

Money& Money::operator-=(Money o)
{
    if (__builtin_sub_overflow(v_, o.v_, &v_))
        overflow();
    return *this;
}

} // namespace ob::rt
