/*
 * Converts lengths between twips and pixels and colours between BGR values and QColor, and helps
 * with window placement, titles and fonts. Both length conversions ask for the screen's DPI at
 * each call, so nothing is cached.
 */
#include "forms/Units.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ob::forms {

namespace {
double logicalDpi()
{
    if (auto* s = QGuiApplication::primaryScreen())
        return s->logicalDotsPerInch();
    return 96.0;
}
} // namespace

// At 96 DPI a pixel is 15 twips: 100 twips give 6.67, so 7 pixels, which convert back to 105.
int twipsToPixels(double twips) { return int(std::lround(twips * logicalDpi() / TwipsPerInch)); }
double pixelsToTwips(int pixels) { return pixels * TwipsPerInch / logicalDpi(); }

QRect twipsRect(double left, double top, double width, double height)
{
    // Position and size are rounded apart: left 8 and width 8 give 1 + 1, a right edge at 2,
    // though 16 twips alone give 1.
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

void placeTwips(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(twipsRect(left, top, width, height));
}

void centreOverOwner(QWidget* dialog)
{
    const QWidget* owner = dialog && dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner)
        return;
    const QRect o = owner->frameGeometry();
    const QSize s = dialog->frameGeometry().size();
    const int left = o.width() / 2 - s.width() / 2, top = o.height() / 2 - s.height() / 2;
    // Both offsets must be positive: a 400 x 600 dialog over an 800 x 600 owner has top 0 and is
    // not moved at all.
    if (left > 0 && top > 0)
        dialog->move(o.topLeft() + QPoint(left, top));
}

QString windowTitleText(const QString& title) { return title.isEmpty() ? QStringLiteral(" ") : title; }

QColor bgr(std::uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }
std::uint32_t toBgr(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

QString substituteFontFamily(const QString& family)
{
    struct Pair { const char16_t* from; const char* to; };
    static const Pair table[] = {
        {u"ＭＳ Ｐゴシック", "IPAPGothic"},
        {u"ＭＳ Ｐ明朝", "IPAPMincho"},
        {u"ＭＳ ゴシック", "IPAGothic"},
        {u"ＭＳ 明朝", "IPAMincho"},
    };
    // Blanks are trimmed for the comparison only; an unknown name goes back as it came.
    const QString f = family.trimmed();
    for (const auto& p : table)
        if (f == QString::fromUtf16(p.from))
            return QString::fromLatin1(p.to);
    return family;
}

QFont makeFont(const QString& family, double pointSize, bool bold, bool italic)
{
    QFont f(substituteFontFamily(family));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace ob::forms
