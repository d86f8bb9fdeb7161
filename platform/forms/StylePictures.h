#pragma once

#include <QIcon>
#include <QStyle>

class QPainter;
class QStyleOption;
class QWidget;

namespace ob::forms {

// Qt's Fusion style makes a few standard icons (the tool bar's and menu
// bar's extension arrow, a title bar's maximise button) and a group box's
// frame from pictures of its own, each read by whichever image reader
// claims it. The first such read loads every image-format plug-in Qt has,
// with all their libraries (JPEG, TIFF, WebP ...), though the pictures are
// PNG: about 30 libraries at the main window's construction. These give
// the same pictures read by the built-in PNG reader alone.

// The icon `which` as Fusion makes it from its pictures, for a left-to-right
// layout. A null icon for any other icon, for a right-to-left layout and
// when a picture cannot be read: the caller then asks the style itself.
QIcon Plain_Standard_Icon(QStyle::StandardPixmap which, Qt::LayoutDirection direction);

// Draws a group box's frame as Fusion does, `style` being Fusion. False,
// with nothing drawn, when its picture cannot be read.
bool Draw_Plain_Group_Box_Frame(const QStyle& style, const QStyleOption& option, QPainter& painter,
                                const QWidget* widget);

} // namespace ob::forms
