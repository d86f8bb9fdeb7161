#include "grid/CellFormat.h"

#include "runtime/errors.h"
#include "runtime/text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ob::grid {

namespace {

struct Decimal {
    bool negative = false;
    QString intDigits;    // no leading zeros, may be empty
    QString fracDigits;
};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Splits a strict number text into sign and digits.
std::optional<Decimal> parseStrict(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    Decimal d;
    int i = 0;
    if (t[i] == u'-' || t[i] == u'+') {
        d.negative = t[i] == u'-';
        ++i;
    }
    bool any = false;
    for (; i < t.size() && (isDigit(t[i]) || t[i] == u','); ++i) {
        if (t[i] == u',') {
            if (!any)
                return std::nullopt;
            continue;
        }
        d.intDigits += t[i];
        any = true;
    }
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && isDigit(t[i]); ++i) {
            d.fracDigits += t[i];
            any = true;
        }
    }
    if (!any || i != t.size())
        return std::nullopt;
    while (d.intDigits.startsWith(u'0'))
        d.intDigits.remove(0, 1);
    return d;
}

} // namespace

std::optional<double> cellNumber(const QString& text)
{
    auto d = parseStrict(text);
    if (!d)
        return std::nullopt;
    const QString plain = (d->negative ? "-" : "") + (d->intDigits.isEmpty() ? "0" : d->intDigits) + "."
                          + (d->fracDigits.isEmpty() ? "0" : d->fracDigits);
    return plain.toDouble();
}

double cellValue(const QString& text)
{
    // The leading number: sign, digits with the grouping commas dropped, one
    // point. It is all ASCII, so it is read from a small byte buffer.
    const QStringView t = QStringView(text).trimmed();
    std::string lead;   // short numbers stay in the string's own buffer
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        lead += char(t[i++].unicode());
    bool point = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i]))
            lead += char(t[i].unicode());
        else if (t[i] == u',' && !point)
            continue;
        else if (t[i] == u'.' && !point)
            point = true, lead += '.';
        else
            break;
    }
    const char* first = lead.data();
    const char* last = first + lead.size();
    if (first != last && *first == '+')
        ++first;
    double v = 0;
    if (const auto [end, ec] = std::from_chars(first, last, v); ec == std::errc() && end == last && first != last)
        return v;
    // What the byte reader refuses ("", "-", ".", out of range) reads as before.
    bool ok = false;
    v = QString::fromLatin1(lead).toDouble(&ok);
    return ok ? v : 0.0;
}

QString formatCell(const QString& text, const QString& format)
{
    if (format.isEmpty())
        return text;
    const auto value = cellNumber(text);
    if (!value)
        return text;
    QString out;
    try {
        out = ob::rt::Format(*value, format);
    } catch (const ob::rt::RuntimeError&) {
        // A figure beyond what the pattern can show (1e308) is shown as it
        // was read: painting a cell never fails.
        return text;
    }
    // A pattern with optional decimals leaves a bare point behind a whole
    // number ("1,234."); the grid shows the number without it.
    if (out.endsWith(u'.'))
        out.chop(1);
    if (out == u"-")
        out.clear();
    return out;
}

int genericCompare(const QString& a, const QString& b)
{
    const bool ea = a.trimmed().isEmpty(), eb = b.trimmed().isEmpty();
    if (ea && eb)
        return 0;
    if (ea || eb)
        return ea ? -1 : 1;
    auto na = cellNumber(a), nb = cellNumber(b);
    if (na && nb)
        return *na < *nb ? -1 : *na > *nb ? 1 : 0;
    if (na)
        return -1;
    if (nb)
        return 1;
    return QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace ob::grid
