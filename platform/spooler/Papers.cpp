/*
 * Translates between paper codes, Qt page sizes and sizes in tenths of a millimetre, using one
 * table for both directions. A measured size becomes a code in two steps, PageSizeOfTenthsMm and
 * then CodeOfPageSize, which gives 0 for a custom size. The first matching row wins, so a code or
 * id should stand in the table only once.
 */
#include "Papers.h"

#include <cmath>

namespace ob::spooler {

namespace {

struct CodeAndId {
    int code;
    QPageSize::PageSizeId id;
};

// Only codes whose paper is exactly one of Qt's standard sizes. Codes for
// rotated or transverse variants are left out: they are the same paper.
constexpr CodeAndId kCodes[] = {
    {1, QPageSize::Letter},     {3, QPageSize::Tabloid},   {4, QPageSize::Ledger},
    {5, QPageSize::Legal},      {7, QPageSize::Executive}, {8, QPageSize::A3},
    {9, QPageSize::A4},         {11, QPageSize::A5},       {12, QPageSize::JisB4},
    {13, QPageSize::JisB5},     {42, QPageSize::B4},         {19, QPageSize::Envelope9}, {20, QPageSize::Envelope10}, {21, QPageSize::Envelope11},
    {22, QPageSize::Envelope12}, {23, QPageSize::Envelope14}, {24, QPageSize::AnsiC},
    {25, QPageSize::AnsiD},     {26, QPageSize::AnsiE},    {27, QPageSize::EnvelopeDL},
    {28, QPageSize::EnvelopeC5}, {29, QPageSize::EnvelopeC3}, {30, QPageSize::EnvelopeC4},
    {31, QPageSize::EnvelopeC6}, {32, QPageSize::EnvelopeC65}, {33, QPageSize::EnvelopeB4},
    {34, QPageSize::EnvelopeB5}, {35, QPageSize::EnvelopeB6}, {37, QPageSize::EnvelopeMonarch},
    {38, QPageSize::EnvelopePersonal}, {43, QPageSize::Postcard}, {66, QPageSize::A2},
    {69, QPageSize::DoublePostcard}, {70, QPageSize::A6}, {71, QPageSize::EnvelopeKaku2},
    {72, QPageSize::EnvelopeKaku3}, {73, QPageSize::EnvelopeChou3}, {74, QPageSize::EnvelopeChou4},
    {88, QPageSize::JisB6},     {91, QPageSize::EnvelopeYou4},
};

} // namespace

QPageSize PageSizeOfCode(int code)
{
    for (const auto& c : kCodes)
        if (c.code == code)
            return QPageSize(c.id);
    return QPageSize();
}

int CodeOfPageSize(const QPageSize& size)
{
    if (!size.isValid())
        return 0;
    for (const auto& c : kCodes)
        if (c.id == size.id())
            return c.code;
    return 0;
}

QPageSize PageSizeOfTenthsMm(int width, int length)
{
    if (width <= 0 || length <= 0)
        return QPageSize();
    const QSizeF mm(width / 10.0, length / 10.0);
    // Exact within a tenth of a millimetre, so neighbouring standards (JIS and
    // ISO B5 differ by 6 mm) never stand in for each other.
    const QPageSize::PageSizeId id = QPageSize::id(mm, QPageSize::Millimeter, QPageSize::ExactMatch);
    if (id != QPageSize::Custom)
        return QPageSize(id);
    // A second pass accepts sides that rounding left a tenth off: the limit of 0.15 mm lets 0.1
    // through and stops 0.2.
    for (const auto& c : kCodes) {
        const QSizeF s = QPageSize::size(c.id, QPageSize::Millimeter);
        if (std::abs(s.width() - mm.width()) < 0.15 && std::abs(s.height() - mm.height()) < 0.15)
            return QPageSize(c.id);
    }
    // ExactMatch keeps Qt from replacing the size with a nearby standard one.
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

QSize TenthsMmOf(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // Rounded, not cut off: 215.9 mm times 10 may come out just under 2159, and a plain cast would
    // make it 2158.
    return QSize(int(std::lround(mm.width() * 10)), int(std::lround(mm.height() * 10)));
}

} // namespace ob::spooler
