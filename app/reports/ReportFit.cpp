#include "ReportFit.h"

#include "CWRObject.h"

#include <QStringList>

#include <cmath>

namespace Reports {

using kt::control::CWRObject;

namespace {

constexpr double kMmPerPoint = 25.4 / 72;
// The rows of an underlined text stand this share of its size apart, so
// that each underline (a tenth of the size thick) keeps a clear gap above
// the row below it at every size the text shrinks to.
constexpr double kUnderline_Gap_Em = 0.25;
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
bool Surely_Fits(const QString& text, double points, double widthMm, double heightMm, double gapEm)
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
    return widest * em <= widthMm * 0.9 - 0.5 && Typed_Lines(text) * em * (1.5 + gapEm) <= heightMm - 0.4;
}

// The object's size, and with an underline the room between its rows.
void Set_Points(CWRObject& object, double points, bool underlined, double mmPerUnit)
{
    object.setFontSize(points);
    if (underlined)
        object.setRowInterval(points * kMmPerPoint * kUnderline_Gap_Em / mmPerUnit);
}

} // namespace

namespace {

struct Trial {
    bool whole = false;        // the rows lie wholly inside the box
    bool ownRows = false;      // and every typed line keeps a row of its own
};

Trial Try(CWRObject& object, const QString& text, bool multiLine, double width, double height, double slack)
{
    const Needed needed = Laid_Out(object, text);
    Trial t;
    t.whole = needed.height <= height + slack && (multiLine || needed.width <= width + slack);
    if (t.whole)
        t.ownRows = !multiLine || needed.height <= Laid_Out(object, Row_Probe(text)).height + slack;
    return t;
}

// Where a text may be cut: never inside a character of two units or
// between the two halves of a line break.
bool Cuts_Whole(const QString& text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return true;
    if (text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return false;
    return !(text[at] == QLatin1Char('\n') && text[at - 1] == QLatin1Char('\r'));
}

// The first `length` units of `text` and the mark, without the line breaks
// and blanks the cut leaves at its end.
QString Shortened(const QString& text, qsizetype length)
{
    QString head = text.left(length);
    while (!head.isEmpty() && (head.back() == QLatin1Char('\r') || head.back() == QLatin1Char('\n') ||
                               head.back() == QLatin1Char(' ') || head.back() == QChar(0x3000)))
        head.chop(1);
    return head + kShortened_Mark;
}

// The longest beginning of `text` that, with the mark, the box holds whole
// at the object's present size; the mark alone, or nothing, when no
// beginning does.
QString Longest_Beginning(CWRObject& object, const QString& text, bool multiLine, double width, double height,
                          double slack)
{
    qsizetype fits = 0, fails = text.size();   // the longest known to fit, the shortest known not to
    while (fails - fits > 1) {
        qsizetype middle = fits + (fails - fits) / 2;
        while (middle > fits && !Cuts_Whole(text, middle))
            --middle;
        if (middle == fits) {
            // No whole cut between them but one just above: try that.
            middle = fits + 1;
            while (middle < fails && !Cuts_Whole(text, middle))
                ++middle;
            if (middle >= fails)
                break;
        }
        if (Try(object, Shortened(text, middle), multiLine, width, height, slack).whole)
            fits = middle;
        else
            fails = middle;
    }
    const QString best = Shortened(text, fits);
    if (fits > 0 || Try(object, best, multiLine, width, height, slack).whole)
        return best;
    return QString();
}

} // namespace

Fitted Fit_Text(CWRObject& object, const QString& text, double largest, double smallest, double mmPerUnit)
{
    const double width = std::abs(object.Width()), height = std::abs(object.Height());
    const bool multiLine = object.MultiLine();
    const bool underlined = object.FontUnderLine();
    const double slack = 0.01 / mmPerUnit;
    // The sizes from the object's own down to the smallest, in half points.
    std::vector<double> sizes{largest};
    for (double p = std::ceil(largest * 2 - 1) / 2; p >= smallest; p -= 0.5)
        sizes.push_back(p);
    double wrapped = 0;   // the largest size at which the text fits when a typed line wraps
    for (const double points : sizes) {
        Set_Points(object, points, underlined, mmPerUnit);
        const Trial t = Try(object, text, multiLine, width, height, slack);
        if (!t.whole)
            continue;
        if (t.ownRows) {
            object.setText(text);   // the probe of the rows may be in it
            return {points, text, false};
        }
        if (!wrapped)
            wrapped = points;
    }
    if (wrapped) {
        Set_Points(object, wrapped, underlined, mmPerUnit);
        object.setText(text);
        return {wrapped, text, false};
    }
    const double points = std::min(largest, smallest);
    Set_Points(object, points, underlined, mmPerUnit);
    const QString shown = Longest_Beginning(object, text, multiLine, width, height, slack);
    object.setText(shown);
    return {points, shown, true};
}

void Text_Fit::Forget(double mmPerUnit)
{
    m_own.clear();
    m_shortened.clear();
    m_mmPerUnit = mmPerUnit;
}

Text_Fit::Own& Text_Fit::Own_Of(CWRObject& object, const QString& name)
{
    auto it = m_own.find(name);
    if (it == m_own.end()) {
        Own own;
        own.points = own.current = object.FontSize();
        own.underlined = object.FontUnderLine();
        own.width = std::abs(object.Width());
        own.height = std::abs(object.Height());
        it = m_own.insert(name, own);
    }
    return *it;
}

bool Text_Fit::Write(CWRObject& object, const QString& name, const QString& text)
{
    Own& own = Own_Of(object, name);
    const double gap = own.underlined ? kUnderline_Gap_Em : 0;
    const bool sure =
        text.isEmpty() || Surely_Fits(text, own.points, own.width * m_mmPerUnit, own.height * m_mmPerUnit, gap);
    if (sure) {
        if (own.current != own.points || (own.underlined && !own.spaced)) {
            Set_Points(object, own.points, own.underlined, m_mmPerUnit);
            own.current = own.points;
            own.spaced = true;
            own.held.reset();
        }
        if (own.held == text)
            return true;
        own.held.reset();   // until the object has taken it
        object.setText(text);
        own.held = text;
        return true;
    }
    own.held.reset();
    const Fitted fitted = Fit_Text(object, text, own.points, kSmallest_Points, m_mmPerUnit);
    own.current = fitted.points;
    own.spaced = true;
    if (fitted.shortened)
        m_shortened.push_back({name, text});
    return !fitted.shortened;
}

std::vector<Shortened_Text> Text_Fit::Take_Shortened()
{
    std::vector<Shortened_Text> taken;
    taken.swap(m_shortened);
    return taken;
}

} // namespace Reports
