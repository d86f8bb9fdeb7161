#include "grid/CellFormat.h"

#include <QRegularExpression>
#include <cmath>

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

// Rounds the digits half away from zero to `places` decimals.
void roundTo(Decimal& d, int places)
{
    if (d.fracDigits.size() <= places)
        return;
    const bool up = d.fracDigits[places] >= u'5';
    d.fracDigits.truncate(places);
    if (!up)
        return;
    QString all = d.intDigits + d.fracDigits;
    int k = all.size() - 1;
    for (; k >= 0; --k) {
        if (all[k] == u'9') {
            all[k] = u'0';
        } else {
            all[k] = QChar(all[k].unicode() + 1);
            break;
        }
    }
    if (k < 0)
        all.prepend(u'1');
    d.intDigits = all.left(all.size() - places);
    d.fracDigits = all.right(places);
    while (d.intDigits.startsWith(u'0'))
        d.intDigits.remove(0, 1);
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
    QString t = text.trimmed();
    QString lead;
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        lead += t[i++];
    bool point = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i]))
            lead += t[i];
        else if (t[i] == u',' && !point)
            continue;
        else if (t[i] == u'.' && !point)
            point = true, lead += t[i];
        else
            break;
    }
    bool ok = false;
    double v = lead.toDouble(&ok);
    return ok ? v : 0.0;
}

QString formatCell(const QString& text, const QString& format)
{
    if (format.isEmpty())
        return text;
    auto parsed = parseStrict(text);
    if (!parsed)
        return text;
    Decimal d = *parsed;

    const int dot = format.indexOf(u'.');
    const QString intPat = dot < 0 ? format : format.left(dot);
    const QString fracPat = dot < 0 ? QString() : format.mid(dot + 1);
    const bool group = intPat.contains(u',');
    const int minInt = int(intPat.count(u'0'));
    const int minFrac = int(fracPat.count(u'0'));
    const int maxFrac = minFrac + int(fracPat.count(u'#'));

    roundTo(d, maxFrac);
    while (d.fracDigits.size() > minFrac && d.fracDigits.endsWith(u'0'))
        d.fracDigits.chop(1);
    while (d.fracDigits.size() < minFrac)
        d.fracDigits += u'0';

    QString intPart = d.intDigits;
    while (intPart.size() < minInt)
        intPart.prepend(u'0');
    if (group && intPart.size() > 3) {
        QString g;
        const int n = intPart.size();
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                g += u',';
            g += intPart[i];
        }
        intPart = g;
    }
    QString out = intPart;
    if (!d.fracDigits.isEmpty())
        out += u'.' + d.fracDigits;
    const bool zero = d.intDigits.isEmpty() && !d.fracDigits.contains(QRegularExpression("[1-9]"));
    if (d.negative && !zero && !out.isEmpty())
        out.prepend(u'-');
    return out;
}

int genericCompare(const QString& a, const QString& b)
{
    const bool ea = a.trimmed().isEmpty(), eb = b.trimmed().isEmpty();
    if (ea || eb)
        return int(eb) - int(ea) == 0 ? 0 : (ea ? -1 : 1);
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
