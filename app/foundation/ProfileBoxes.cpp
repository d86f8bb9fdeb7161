/*
 * Turns a typed invoice registration number into its stored form in three steps: blanks cut from
 * both ends, full-width characters mapped by Half_Width, then length and digits checked.
 */
#include "ProfileBoxes.h"

namespace Profile_Boxes {

namespace {

bool Blank(QChar c) { return c == u' ' || c == QChar(0x3000); }

// A full-width digit or letter as its half-width form.
QChar Half_Width(QChar c)
{
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
        return QChar(u'0' + (c.unicode() - 0xFF10));
    if (c == QChar(0xFF34) || c == QChar(0xFF54))   // Ｔ ｔ
        return QChar(c == QChar(0xFF34) ? u'T' : u't');
    return c;
}

} // namespace

std::optional<QString> Registration_Number(const QString& typed)
{
    qsizetype first = 0, end = typed.size();
    while (first < end && Blank(typed[first]))
        ++first;
    while (end > first && Blank(typed[end - 1]))
        --end;
    if (first == end)
        return QString();
    QString number;
    for (qsizetype i = first; i < end; ++i)
        number += Half_Width(typed[i]);
    // number has at least one character here, because a text of blanks alone has already returned.
    if (number[0] == u't')
        number[0] = u'T';
    if (number.size() != 14 || number[0] != u'T')
        return std::nullopt;
    // A 14-character text with a blank among its digits fails here.
    for (qsizetype i = 1; i < number.size(); ++i)
        if (number[i] < u'0' || number[i] > u'9')
            return std::nullopt;
    return number;
}

} // namespace Profile_Boxes
