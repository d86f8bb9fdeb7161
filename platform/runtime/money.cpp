#include "money.h"

#include "decimal.h"
#include "errors.h"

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
    if (std::fabs(scaled) >= 9223372036854775807.0L)
        overflow();
    const int old = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyintl(scaled);
    std::fesetround(old);
    return fromScaled(static_cast<std::int64_t>(r));
}

bool Money::parse(const QString& text, Money& out)
{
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
    return Decimal::fromMoney(*this).toString();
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
