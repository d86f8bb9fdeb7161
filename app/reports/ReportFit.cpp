#include "ReportFit.h"

#include "CWRObject.h"
#include "ControlConstants.h"

#include <QStringList>

#include <cmath>

namespace Reports {

using kt::control::CWRObject;

namespace {

constexpr double kMmPerPoint = 25.4 / 72;
// The resolution the fill lays texts out at: the kit's own layout unit.
constexpr int kLayoutDpi = 300;

struct Needed {
    double width, height;   // report units
};

Needed Laid_Out(CWRObject& object, const QString& text)
{
    object.setText(text);
    object.LayOutFor(kLayoutDpi);
    return {std::abs(object.ReqWidth()), std::abs(object.ReqHeight())};
}

int Typed_Lines(const QString& text) { return int(text.count(QLatin1Char('\n'))) + 1; }

// As many rows as `text` has typed lines, each of one character: the height
// of the text when no typed line wraps.
QString Row_Probe(const QString& text)
{
    return QStringList(Typed_Lines(text), QStringLiteral("国")).join(QStringLiteral("\r\n"));
}

// A figure's characters are narrower than a full-width character; every
// other character counts as full width.
double Em_Width(QChar c)
{
    return (c.isDigit() && c.unicode() < 0x80) || QStringLiteral(",.-()¥\\ ").contains(c) ? 0.6 : 1.0;
}

// Whether the text surely fits at `points` without asking the kit: each
// typed line, at its widest, shorter than the box and the rows, with room
// between them, lower than the box.
bool Surely_Fits(const QString& text, double points, double widthMm, double heightMm)
{
    double widest = 0, line = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            continue;
        if (c == QLatin1Char('\n')) {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += Em_Width(c);
    }
    widest = std::max(widest, line);
    const double em = points * kMmPerPoint;
    return widest * em <= widthMm * 0.9 - 0.5 && Typed_Lines(text) * em * 1.5 <= heightMm - 0.4;
}

} // namespace

double Fit_Text(CWRObject& object, const QString& text, double largest, double smallest, double mmPerUnit)
{
    const double width = std::abs(object.Width()), height = std::abs(object.Height());
    const bool multiLine = object.MultiLine();
    const double slack = 0.01 / mmPerUnit;
    const QString probe = Row_Probe(text);
    // The sizes from the object's own down to the smallest, in half points.
    std::vector<double> sizes{largest};
    for (double p = std::ceil(largest * 2 - 1) / 2; p >= smallest; p -= 0.5)
        sizes.push_back(p);
    double wrapped = 0;   // the largest size at which the text fits when a typed line wraps
    for (const double points : sizes) {
        object.setFontSize(points);
        const double rows = multiLine ? Laid_Out(object, probe).height : 0;
        const Needed needed = Laid_Out(object, text);
        const bool whole = needed.height <= height + slack && (multiLine || needed.width <= width + slack);
        if (!whole)
            continue;
        if (!multiLine || needed.height <= rows + slack)
            return points;
        if (!wrapped)
            wrapped = points;
    }
    const double points = wrapped ? wrapped : std::min(largest, smallest);
    object.setFontSize(points);
    object.setText(text);
    return points;
}

void Text_Fit::Forget(double mmPerUnit)
{
    m_own.clear();
    m_mmPerUnit = mmPerUnit;
}

Text_Fit::Own& Text_Fit::Own_Of(CWRObject& object, const QString& name)
{
    auto it = m_own.find(name);
    if (it == m_own.end()) {
        Own own;
        own.points = own.current = object.FontSize();
        own.width = std::abs(object.Width());
        own.height = std::abs(object.Height());
        own.multiLine = object.MultiLine();
        if (!own.multiLine && object.TextLayoutHorz() == kt::control::wrTEXTLAYOUTHORZ_RIGHT)   // a figure
            own.smallest = kSmallest_Figure_Points;
        it = m_own.insert(name, own);
    }
    return *it;
}

void Text_Fit::Write(CWRObject& object, const QString& name, const QString& text)
{
    Own& own = Own_Of(object, name);
    const bool sure = text.isEmpty() || own.points <= own.smallest ||
                      Surely_Fits(text, own.points, own.width * m_mmPerUnit, own.height * m_mmPerUnit);
    if (sure) {
        if (own.current != own.points) {
            object.setFontSize(own.points);
            own.current = own.points;
            own.held.reset();
        }
        if (own.held == text)
            return;
        own.held.reset();   // until the object has taken it
        object.setText(text);
        own.held = text;
        return;
    }
    own.held.reset();
    own.current = Fit_Text(object, text, own.points, own.smallest, m_mmPerUnit);
}

} // namespace Reports
