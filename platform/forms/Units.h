// Geometry in twips and colours as BGR values, each converted in one place.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>

class QWidget;

namespace ob::forms {

inline constexpr int TwipsPerInch = 1440;

// Twips to device-independent pixels by the logical DPI of the primary
// screen (96 when there is none); rounded to the nearest pixel.
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);
QRect twipsRect(double left, double top, double width, double height);
// Places a widget at a position and size given in twips.
void placeTwips(QWidget* w, double left, double top, double width, double height);

// A colour literal in blue-green-red order (&HFFFFC0 is red 192, green 255,
// blue 255) and back.
QColor bgr(std::uint32_t value);
std::uint32_t toBgr(const QColor& c);
// RGB(r, g, b) as the BGR value.
constexpr std::uint32_t RGB(int r, int g, int b)
{
    return std::uint32_t(r & 0xFF) | (std::uint32_t(g & 0xFF) << 8) | (std::uint32_t(b & 0xFF) << 16);
}

// Centres a dialog over its owner's window: left = the owner's left edge +
// half the owner's width − half the dialog's width, top likewise. A dialog
// as wide or as tall as its owner keeps the system's position.
void centreOverOwner(QWidget* dialog);

// The text a window's title bar is given for a title: Qt shows the program's
// name in place of an empty title, so an empty one is given as one blank.
QString windowTitleText(const QString& title);

// Font families of the settings and templates to the installed ones
// ("ＭＳ Ｐゴシック" → IPAPGothic, ...); other names stay as they are.
QString substituteFontFamily(const QString& family);
QFont makeFont(const QString& family, double pointSize, bool bold = false, bool italic = false);

} // namespace ob::forms
