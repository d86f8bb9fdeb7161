/*
 * Works on values of the form m_ / 10^s_, so 12.5 is held as mantissa 125 with one decimal. The
 * factories and operators build an unnormalised pair and hand it to the private constructor, where
 * fit() brings it within bounds and strips trailing zeros. Rounding goes through shiftDown, which
 * roundTo, toMoney and the operators share. A value whose integer part does not fit raises a
 * RuntimeError instead of wrapping, while parse reports it by returning false.
 */
#include "decimal.h"

#include "errors.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace ob::rt {
namespace {

using I = __int128;

constexpr int MaxScale = 30;

I pow10(int n)
{
    // Built once, on the first call. 10^38 is the last power of ten a signed 128-bit integer
    // holds, so callers keep n within 0 to 38.
    static const auto table = [] {
        std::array<I, 39> t{};
        t[0] = 1;
        for (int i = 1; i < 39; ++i)
            t[i] = t[i - 1] * 10;
        return t;
    }();
    return table[size_t(n)];
}

constexpr I makeLimit()
{
    I v = 1;
    for (int i = 0; i < 36; ++i)
        v *= 10;
    return v;
}
// A 128-bit integer reaches about 1.7 * 10^38, so a bound of 10^36 leaves room to add two
// mantissas or to multiply one by ten before fit() looks at the result.
constexpr I Limit = makeLimit();   // |mantissa| stays below this

I iabs(I v) { return v < 0 ? -v : v; }

[[noreturn]] void overflow()
{
    throw RuntimeError(ErrOverflow, QStringLiteral("オーバーフローしました。"));
}

// Divides by 10^drop with the given rounding.
I shiftDown(I m, int drop, Decimal::Rounding mode)
{
    if (drop <= 0)
        return m;
    // The cut-off keeps r * 2 below from overflowing: a remainder under 10^37 can be doubled, one
    // near 10^38 could not. A mantissa below 10^36 is then far less than half a unit, so only Up
    // gives anything but zero.
    if (drop > 37)
        return mode == Decimal::Rounding::Up && m != 0 ? (m > 0 ? 1 : -1) : 0;
    const I div = pow10(drop);
    I q = m / div;
    const I r = iabs(m % div);
    const int sgn = m < 0 ? -1 : 1;
    bool inc = false;
    switch (mode) {
    case Decimal::Rounding::Truncate: break;
    case Decimal::Rounding::HalfUp: inc = r * 2 >= div; break;
    case Decimal::Rounding::Up: inc = r != 0; break;
    // Dividing 25 by 10 leaves q = 2 and r = 5, an exact tie, and the even 2 stays; 35 leaves q =
    // 3, which becomes 4.
    case Decimal::Rounding::HalfEven: inc = r * 2 > div || (r * 2 == div && (q % 2) != 0); break;
    }
    if (inc)
        q += sgn;
    return q;
}

std::string digits(I v)   // v >= 0
{
    if (v == 0)
        return "0";
    std::string s;
    while (v > 0) {
        s.push_back(char('0' + int(v % 10)));
        v /= 10;
    }
    return std::string(s.rbegin(), s.rend());
}

} // namespace

void Decimal::fit()
{
    // Decimals are given up while there are any; digits before the point are not, so a whole
    // number of 10^36 or more ends in overflow().
    while (s_ > MaxScale || (iabs(m_) >= Limit && s_ > 0)) {
        m_ = shiftDown(m_, 1, Rounding::HalfEven);
        --s_;
    }
    if (iabs(m_) >= Limit)
        overflow();
    // Gives equal values one form, 1.50 becoming 15 with one decimal, and lets toString write no
    // trailing zeros.
    while (s_ > 0 && m_ % 10 == 0) {
        m_ /= 10;
        --s_;
    }
    if (m_ == 0)
        s_ = 0;
}

Decimal Decimal::fromInt(std::int64_t v) { return Decimal(I(v), 0); }

Decimal Decimal::fromMoney(Money m) { return Decimal(I(m.scaled()), 4); }

Decimal Decimal::fromDouble(double v)
{
    if (!std::isfinite(v))
        overflow();
    if (v == 0)
        return {};
    char buf[64];
    // One digit before the point and 14 after it make 15 significant digits. 0.7 reads as
    // 7.00000000000000e-01, so m is 700000000000000 and scale 15, which fit() reduces to 7 with
    // one decimal.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    const std::string text(buf, res.ptr);   // "-d.dddddddddddddde+XX"
    const auto e = text.find('e');
    const int exp = std::atoi(text.c_str() + e + 1);
    I m = 0;
    bool neg = false;
    for (size_t i = 0; i < e; ++i) {
        const char c = text[i];
        if (c == '-')
            neg = true;
        else if (c >= '0' && c <= '9')
            m = m * 10 + (c - '0');
    }
    // m holds 15 digits: value = m * 10^(exp - 14)
    int scale = 14 - exp;
    if (scale < 0) {
        // 15 digits and 21 zeros make 36 digits, the longest mantissa below Limit.
        if (-scale > 21)
            overflow();
        m *= pow10(-scale);
        scale = 0;
    }
    if (neg)
        m = -m;
    return Decimal(m, scale);
}

bool Decimal::parse(QStringView text, Decimal& out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    qsizetype end = n;
    while (end > i && text[end - 1] == u' ')
        --end;
    bool neg = false;
    if (i < end && (text[i] == u'-' || text[i] == u'+')) {
        neg = text[i] == u'-';
        ++i;
    }
    I m = 0;
    int scale = 0;
    bool point = false;
    int nDigits = 0;
    for (; i < end; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        ++nDigits;
        // Leading zeros before the point add nothing. After the point they have to count: in
        // "0.05" the first 0 raises scale to 1 and the 5 makes it 2.
        if (m == 0 && c == u'0' && !point)
            continue;
        // Another digit would reach Limit. An integer digit that cannot be kept makes the text
        // unreadable, and out stays unchanged.
        if (iabs(m) >= Limit / 10) {
            if (point)
                continue;          // decimals beyond what we keep are dropped
            return false;
        }
        m = m * 10 + (c - u'0');
        if (point)
            ++scale;
    }
    if (nDigits == 0)
        return false;
    out = Decimal(neg ? -m : m, scale);
    return true;
}

QString Decimal::toString() const
{
    if (m_ == 0)
        return QStringLiteral("0");
    std::string d = digits(iabs(m_));
    std::string intPart, frac;
    if (int(d.size()) > s_) {
        intPart = d.substr(0, d.size() - size_t(s_));
        frac = d.substr(d.size() - size_t(s_));
    } else {
        // 5 with three decimals has fewer digits than decimals, so zeros are put in front: ".005".
        frac = std::string(size_t(s_) - d.size(), '0') + d;
    }
    std::string out = m_ < 0 ? "-" : "";
    out += intPart;
    if (!frac.empty())
        out += "." + frac;
    return QString::fromLatin1(out.c_str());
}

double Decimal::toDouble() const
{
    // from_chars wants a digit before the point and no sign.
    const QString text = toString();
    const bool neg = text.startsWith(u'-');
    QString body = neg ? text.mid(1) : text;
    if (body.startsWith(u'.'))
        body.prepend(u'0');
    const QByteArray t = body.toLatin1();
    double v = 0;
    std::from_chars(t.constData(), t.constData() + t.size(), v);
    return neg ? -v : v;
}

Money Decimal::toMoney() const
{
    I m = m_;
    if (s_ > 4)
        m = shiftDown(m_, s_ - 4, Rounding::HalfEven);
    else if (iabs(m_) > I(INT64_MAX) / pow10(4 - s_))
        overflow();
    else
        m = m_ * pow10(4 - s_);
    // Needed for the rounded branch, whose result may still be far beyond 64 bits; the other
    // branch was checked before multiplying.
    if (m > I(INT64_MAX) || m < I(INT64_MIN))
        overflow();
    return Money::fromScaled(std::int64_t(m));
}

Decimal Decimal::roundTo(int decimals, Rounding mode) const
{
    if (decimals >= s_)
        return *this;
    const I q = shiftDown(m_, s_ - decimals, mode);
    if (decimals >= 0)
        return Decimal(q, decimals);
    // Tested before multiplying back. For -2 with HalfUp, 1234.5 (12345, one decimal) drops three
    // digits to q = 12 and returns 1200.
    if (-decimals > 35 || iabs(q) >= Limit / pow10(-decimals)) {
        if (q == 0)
            return {};
        overflow();
    }
    return Decimal(q * pow10(-decimals), 0);
}

bool Decimal::hasDigitsBelow(int decimals) const
{
    if (decimals >= s_)
        return false;
    const int drop = s_ - decimals;
    // The whole mantissa lies below the place asked for, and pow10 has no entry that far.
    if (drop > 37)
        return m_ != 0;
    return m_ % pow10(drop) != 0;
}

Decimal Decimal::operator-() const { return Decimal(-m_, s_); }

int Decimal::compare(const Decimal& a, const Decimal& b)
{
    return (a - b).sign();
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    using R = Decimal::Rounding;
    I am = a.m_, bm = b.m_;
    int as = a.s_, bs = b.s_;
    // Bring both to the finer scale; when that would overflow, round the
    // finer one down instead.
    while (as != bs) {
        if (as < bs) {
            // Each pass narrows the gap by one. 1.5 + 0.25 turns 15 into 150 and adds 25, giving
            // 175 with two decimals.
            if (iabs(am) < Limit / 10) { am *= 10; ++as; }
            else { bm = shiftDown(bm, 1, R::HalfEven); --bs; }
        } else {
            if (iabs(bm) < Limit / 10) { bm *= 10; ++bs; }
            else { am = shiftDown(am, 1, R::HalfEven); --as; }
        }
    }
    return Decimal(am + bm, as);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b)
{
    using R = Decimal::Rounding;
    I am = a.m_, bm = b.m_;
    int as = a.s_, bs = b.s_;
    I r = 0;
    // Only a product too big for 128 bits costs digits, taken from the operand with more decimals.
    // One with none is never chosen, as both being 0 has already raised the error.
    while (__builtin_mul_overflow(am, bm, &r)) {
        if (as == 0 && bs == 0)
            overflow();
        if (as >= bs) { am = shiftDown(am, 1, R::HalfEven); --as; }
        else { bm = shiftDown(bm, 1, R::HalfEven); --bs; }
    }
    return Decimal(r, as + bs);
}

Decimal operator/(const Decimal& a, const Decimal& b)
{
    if (b.m_ == 0)
        throw RuntimeError(ErrDivisionByZero, QStringLiteral("0 で除算しました。"));
    if (a.m_ == 0)
        return {};
    constexpr int Target = 24;
    const I num = iabs(a.m_), den = iabs(b.m_);
    I q = num / den;
    I r = num % den;
    // value = q.digits * 10^(b.s - a.s)
    int frac = 0;
    const int shift = b.s_ - a.s_;
    // Long division, one digit a pass, until it comes out even, 24 decimals are reached or q is
    // full. 1 / 0.04 has num 1, den 4 and shift 2; two passes give q = 25 and a scale of 0.
    while (r != 0 && frac + (-shift) < Target && q < Limit / 10) {
        r *= 10;
        q = q * 10 + r / den;
        r %= den;
        ++frac;
    }
    int scale = frac - shift;
    // Happens when the divisor has more decimals and the division ends early: 100 / 0.5 gives q =
    // 20 with scale -1, hence 200.
    if (scale < 0) {
        if (q != 0 && (-scale > 35 || q >= Limit / pow10(-scale)))
            overflow();
        q *= pow10(-scale);
        scale = 0;
    }
    const bool neg = (a.m_ < 0) != (b.m_ < 0);
    return Decimal(neg ? -q : q, scale);
}

} // namespace ob::rt
