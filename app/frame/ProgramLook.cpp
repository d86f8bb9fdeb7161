/*
 * Paints the window icon in code and sets it for the whole application, with the focus mark and an
 * adjusted palette. QPixmap needs a running QApplication, so Apply must come after that is
 * constructed.
 */
#include "ProgramLook.h"

#include "forms/Controls.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ProgramLook {

namespace {

const QColor Program_Blue(0x1f, 0x4e, 0x79);   // the blue of the version dialog's logo

QPixmap House(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Every measure below is a fraction of the side, so one drawing serves all sizes.
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(Program_Blue);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);
    // Roof and walls in white, a blue door.
    QPainterPath roof;
    roof.moveTo(s * 0.5, s * 0.14);
    roof.lineTo(s * 0.88, s * 0.48);
    roof.lineTo(s * 0.12, s * 0.48);
    roof.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(roof);
    // The walls start just above the roof's base, at 29.44 against 30.72 for size 64, so no gap
    // shows between them.
    p.drawRect(QRectF(s * 0.24, s * 0.46, s * 0.52, s * 0.38));
    p.setBrush(Program_Blue);
    p.drawRect(QRectF(s * 0.44, s * 0.62, s * 0.13, s * 0.22));
    return pm;
}

} // namespace

QIcon Program_Icon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(House(size));
    return icon;
}

void Apply()
{
    QApplication::setWindowIcon(Program_Icon());
    ob::forms::Install_Focus_Mark();
    QApplication::setPalette(ob::forms::readableDisabled(QApplication::palette()));
}

} // namespace ProgramLook
