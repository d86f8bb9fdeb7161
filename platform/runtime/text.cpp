/*
 * Turns text into numbers and numbers, amounts and dates into text, independently of the user's
 * locale. Reading takes the longest numeric start of the text and ignores what follows. Writing a
 * double places 15 significant digits by hand and leaves extreme sizes to the exact decimal; the
 * pattern formats for numbers all meet in one routine working on that decimal. The current date
 * comes from the clock unless an override, held in one static shared by its setter and reader, is
 * valid.
 */
#include "text.h"

#include "decimal.h"
#include "errors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <cmath>
#include <cstdint>
#include <string>

namespace ob::rt {

// Blanks, tabs and line feeds are skipped even between digits, so "1 2 3" gives 123. Text that
// does not start with a number gives 0.
double Val(const QString& text)
{
    std::string s;   // the number's characters, blanks left out
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n'))
            ++i;
    };
    skipBlanks();
    if (i + 1 < n && text[i] == u'&') {
        const QChar k = text[i + 1].toUpper();
        const int base = k == u'H' ? 16 : (k == u'O' ? 8 : 0);
        if (base != 0) {
            i += 2;
            std::int64_t v = 0;
            for (; i < n; ++i) {
                if (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n')
                    continue;
                const char16_t c = text[i].unicode();
                int d = -1;
                if (c >= u'0' && c <= u'9')
                    d = c - u'0';
                else if (c >= u'a' && c <= u'f')
                    d = c - u'a' + 10;
                else if (c >= u'A' && c <= u'F')
                    d = c - u'A' + 10;
                // "&O178" stops at the 8 and gives 15; "&H" with no digit after it gives 0.
                if (d < 0 || d >= base)
                    break;
                v = v * base + d;
                // Stopping once the value passes 32 bits keeps the 64-bit accumulator from
                // overflowing on a long run of digits.
                if (v > 0xFFFFFFFFll)
                    break;
            }
            return double(v);
        }
    }
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        if (text[i] == u'-')
            s += '-';
        ++i;
    }
    bool point = false, anyDigit = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        if (c >= u'0' && c <= u'9') {
            s += char(c);
            // A second point ends the number: "1.2.3" gives 1.2.
            anyDigit = true;
        } else if (c == u'.' && !point) {
            s += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0;
    // D marks an exponent as E does, but strtod knows only e, so the exponent is rebuilt: "1D3"
    // becomes "1e3".
    if (i < n && (text[i] == u'E' || text[i] == u'e' || text[i] == u'D' || text[i] == u'd')) {
        std::string e = "e";
        qsizetype j = i + 1;
        while (j < n && (text[j] == u' ' || text[j] == u'\t' || text[j] == u'\n'))
            ++j;
        if (j < n && (text[j] == u'-' || text[j] == u'+')) {
            e += char(text[j].unicode());
            ++j;
        }
        bool expDigit = false;
        for (; j < n; ++j) {
            const char16_t c = text[j].unicode();
            if (c == u' ' || c == u'\t' || c == u'\n')
                continue;
            if (c < u'0' || c > u'9')
                break;
            e += char(c);
            expDigit = true;
        }
        // An exponent mark without digits is dropped, so "12e" and "12e+" give 12.
        if (expDigit)
            s += e;
    }
    // strtod in the C locale, whatever the user's locale says.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise be taken for this call's.
    errno = 0;
    const double v = strtod_l(s.c_str(), nullptr, cLocale);
    // ERANGE also reports underflow. The size test lets a tiny result through, as for "1e-400",
    // and raises the error only for a huge one.
    if (errno == ERANGE && std::fabs(v) > 1)
        throw RuntimeError(ErrOverflow, QStringLiteral("オーバーフローしました。"));
    return v;
}

QString NumText(double value)
{
    // The 15 significant digits placed around the point as the exact decimal
    // places them; values whose digits reach beyond 14 integer places or 30
    // decimals go through the exact decimal.
    if (value == 0 || !std::isfinite(value))
        return Decimal::fromDouble(value).toString();
    // A whole number of at most 15 digits: its 15 significant digits are
    // its own, written out without a point.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        // 16 places hold 15 digits and a sign. Zero was handled above, so at least one digit is
        // written.
        char16_t whole[16];
        char16_t* p = whole + 16;
        for (auto n = static_cast<std::uint64_t>(std::fabs(value)); n > 0; n /= 10)
            *--p = char16_t(u'0' + n % 10);
        if (value < 0)
            *--p = u'-';
        return QString(reinterpret_cast<const QChar*>(p), whole + 16 - p);
    }
    char sci[32];
    // One digit before the point and 14 after it make the 15 significant digits. 0.1 + 0.2 becomes
    // 3.00000000000000e-01 and ends up as ".3". The last byte of the buffer is kept for the
    // terminator.
    const auto res = std::to_chars(sci, sci + sizeof sci - 1, value, std::chars_format::scientific, 14);
    *res.ptr = '\0'; // the exponent is read up to here and no further
    const char* e = std::find(sci, res.ptr, 'e');
    const int exp = std::atoi(e + 1);
    // Judged on the exponent after rounding: 999999999999999.9 is below 1e15 but rounds up to
    // exponent 15. At exponent -16 the last of the 15 digits is the 30th decimal.
    if (exp > 14 || exp < -16)
        return Decimal::fromDouble(value).toString();
    char digits[15];
    int n = 0;
    for (const char* c = sci; c < e; ++c)
        if (*c >= '0' && *c <= '9')
            digits[n++] = *c;
    // Trailing zeros go, so n counts the digits that must be shown.
    while (n > 0 && digits[n - 1] == '0')
        --n;
    char buf[48];
    int k = 0;
    if (value < 0)
        buf[k++] = '-';
    // 1234.5 has digits 12345 and exponent 3: four digits go before the point and "5" after it.
    // Zeros fill in when rounding left fewer digits than integer places.
    if (exp >= 0) {
        for (int i = 0; i <= exp; ++i)
            buf[k++] = i < n ? digits[i] : '0';
        if (n > exp + 1) {
            buf[k++] = '.';
            for (int i = exp + 1; i < n; ++i)
                buf[k++] = digits[i];
        }
    } else {
        // 0.05 has exponent -2, so one zero follows the point and the result is ".05".
        buf[k++] = '.';
        for (int i = 0; i < -exp - 1; ++i)
            buf[k++] = '0';
        for (int i = 0; i < n; ++i)
            buf[k++] = digits[i];
    }
    return QString::fromLatin1(buf, k);
}

QString NumText(Money value)
{
    return value.toString();
}

// The leading blank stands where a negative value has its minus sign.
QString Str(double value)
{
    const QString t = NumText(value);
    return value >= 0 ? QLatin1Char(' ') + t : t;
}

QString Str(Money value)
{
    const QString t = NumText(value);
    return value.sign() >= 0 ? QLatin1Char(' ') + t : t;
}

QString LTrim(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i);
}

// Only the ordinary space is removed; tabs and full-width spaces stay.
QString RTrim(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

QString Trim(const QString& text)
{
    return LTrim(RTrim(text));
}

namespace {

// The pattern is used only for its counts of 0 and #, a comma before the point and the point
// itself; its other characters do not reach the result. With "#,##0.00", 1234.5 becomes
// "1,234.50".
QString formatDecimal(const Decimal& value, const QString& pattern)
{
    if (pattern.isEmpty())
        return value.toString();
    const qsizetype dot = pattern.indexOf(u'.');
    const QString intPat = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);
    const bool grouping = intPat.contains(u',');
    const int minInt = int(intPat.count(u'0'));
    const int minFrac = int(fracPat.count(u'0'));
    const int maxFrac = int(fracPat.count(u'0') + fracPat.count(u'#'));

    // Rounded before the text is split, so a carry out of the decimals reaches the integer digits.
    const Decimal r = value.roundTo(maxFrac, Decimal::Rounding::HalfUp);
    QString t = r.toString();              // "-12.5", ".5", "0"
    const bool neg = t.startsWith(u'-');
    if (neg)
        t.remove(0, 1);
    const qsizetype p = t.indexOf(u'.');
    QString ip = p < 0 ? t : t.left(p);
    QString fp = p < 0 ? QString() : t.mid(p + 1);
    // A lone zero is cleared so that only a 0 in the pattern brings it back: zero gives "" with
    // "#" and "0" with "0".
    if (ip == QLatin1String("0"))
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(u'0');
    while (fp.size() < minFrac)
        fp.append(u'0');
    if (grouping && ip.size() > 3) {
        QString g;
        const qsizetype n = ip.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A comma goes in wherever a multiple of three digits remains: of four digits, before
            // the second.
            if (i > 0 && (n - i) % 3 == 0)
                g += u',';
            g += ip[i];
        }
        ip = g;
    }
    QString out = ip;
    // The point is written whenever the pattern has one, so 5 with "0.##" gives "5.".
    if (dot >= 0)
        out += u'.' + fp;
    // A negative value that rounds to zero is shown without a sign.
    if (neg && !r.isZero())
        out.prepend(u'-');
    return out;
}

QDate& todayOverride()
{
    static QDate d;
    return d;
}

} // namespace

QString Format(double value, const QString& pattern)
{
    return formatDecimal(Decimal::fromDouble(value), pattern);
}

QString Format(Money value, const QString& pattern)
{
    return formatDecimal(Decimal::fromMoney(value), pattern);
}

// Runs of y, m and d in either case are replaced and other characters copied. For 5 March 2024,
// "yyyy/mm/dd" gives "2024/03/05" and "m/d" gives "3/5".
QString Format(const QDate& date, const QString& pattern)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    auto run = [&](QChar c) {
        qsizetype j = i;
        while (j < n && pattern[j].toLower() == c)
            ++j;
        return j - i;
    };
    while (i < n) {
        const QChar c = pattern[i].toLower();
        if (c == u'y') {
            const qsizetype k = run(u'y');
            // One or two y give the two-digit year, three or more the four-digit one.
            out += k >= 3 ? QString::number(date.year()).rightJustified(4, u'0')
                          : QString::number(date.year() % 100).rightJustified(2, u'0');
            i += k;
        } else if (c == u'm') {
            const qsizetype k = run(u'm');
            out += k >= 2 ? QString::number(date.month()).rightJustified(2, u'0') : QString::number(date.month());
            i += k;
        } else if (c == u'd') {
            const qsizetype k = run(u'd');
            out += k >= 2 ? QString::number(date.day()).rightJustified(2, u'0') : QString::number(date.day());
            i += k;
        } else {
            out += pattern[i];
            ++i;
        }
    }
    return out;
}

int Year(const QDate& d) { return d.year(); }
int Month(const QDate& d) { return d.month(); }
int Day(const QDate& d) { return d.day(); }

QDate Today()
{
    return todayOverride().isValid() ? todayOverride() : QDate::currentDate();
}

// An invalid date, such as QDate(), ends the override and Today() follows the clock again.
void setTodayForTesting(const QDate& d)
{
    todayOverride() = d;
}

} // namespace ob::rt
