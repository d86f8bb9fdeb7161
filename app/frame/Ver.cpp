/*
 * Builds a small fixed-size dialog with a painted logo, a few labels and an OK button, all laid
 * out in twips and converted to pixels. The constructor creates and places the controls; Form_Load
 * later fills in the version number and positions the dialog from the main window's size. The two
 * static helpers compute that text and position without touching any widget.
 */
#include "Ver.h"

#include "Frame.h"
#include "MDIForm1.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

using ob::forms::makeFont;
using ob::forms::placeTwips;

namespace {
constexpr double Width = 5835, Height = 2400;
const QString Gothic = QStringLiteral("ＭＳ Ｐゴシック");

// Paints the logo in code, so no image file is needed. The pixmap has the same size in twips as
// Image1, so it fills the label without scaling.
QPixmap Logo()
{
    QPixmap pm(ob::forms::twipsToPixels(3465), ob::forms::twipsToPixels(1020));
    pm.fill(QColor(0x1f, 0x4e, 0x79));
    QPainter p(&pm);
    p.setPen(Qt::white);
    p.setFont(makeFont(Gothic, 20, true, true));
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("ORBEL"));
    return pm;
}
} // namespace

Ver::Ver(QWidget* parent) : ob::forms::Form(QStringLiteral("Ver"), parent)
{
    SetCaption(QStringLiteral("バージョン情報"));
    SetBorderStyle(BorderStyle::FixedDialog);
    setFont(makeFont(Gothic, 10.5));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(Logo());
    placeTwips(Image1, 0, 0, 3465, 1020);   // designed at top −120: the part above the window is never seen
    Label1 = new QLabel(QStringLiteral("ＯＲＢＥＬホーム"), this);
    Label1->setFont(makeFont(Gothic, 14.25, true, true));
    Label4 = new QLabel(QStringLiteral("ぺるもか"), this);
    Label4->setFont(makeFont(Gothic, 18, true, true));
    Label2 = new QLabel(this);
    Label3 = new QLabel(QStringLiteral("見積作成システム"), this);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setDefault(true);
    for (auto [w, name] : {std::pair<QWidget*, const char*>{Label1, "Label1"}, {Label2, "Label2"}, {Label3, "Label3"},
                           {Label4, "Label4"}, {Command1, "Command1"}})
        w->setObjectName(QString::fromLatin1(name));
    // Sizes the two labels to their text, so this has to follow the setting of text and font; a
    // later change of either would need it again.
    Label1->adjustSize();
    Label4->adjustSize();
    Label1->move(ob::forms::twipsToPixels(3600), ob::forms::twipsToPixels(120));
    Label4->move(ob::forms::twipsToPixels(3600), ob::forms::twipsToPixels(480));
    placeTwips(Label2, 2040, 1200, 1800, 255);
    placeTwips(Label3, 1080, 1560, 3570, 255);
    placeTwips(Command1, 1920, 1920, 1812, 396);
    connect(Command1, &QPushButton::clicked, this,
            [this] { ob::forms::guarded(Name(), QStringLiteral("Command1_Click"), [this] { Unload(); }); });
    setFixedSize(ob::forms::twipsToPixels(Width), ob::forms::twipsToPixels(Height));
}

// Pads the minor number with zeros to two digits: 3 and 7 give "3.07", 3 and 70 give "3.70".
QString Ver::Version_Text(int major, int minor)
{
    return QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + QString::number(major) + QLatin1Char('.')
           + QStringLiteral("%1").arg(minor, 2, 10, QLatin1Char('0'));
}

// Centres the dialog across the width but puts its bottom edge at half the height. A main window
// of 20000 by 12000 with a dialog of 5835 by 2400 gives x = 10000 - 2917.5 = 7082.5 and y = 6000 -
// 2400 = 3600.
QPointF Ver::Position(double mainWidth, double mainHeight, double width, double height)
{
    return {mainWidth / 2 - width / 2, mainHeight / 2 - height};
}

void Ver::Form_Load()
{
    // Without a main window the dialog is not moved, but the version text is still set.
    if (MDIForm1* main = MDIForm1::instance()) {
        const QRect outer = main->frameGeometry();
        const QPointF at = Position(ob::forms::pixelsToTwips(outer.width()), ob::forms::pixelsToTwips(outer.height()),
                                    Width, Height);
        move(ob::forms::twipsToPixels(at.x()), ob::forms::twipsToPixels(at.y()));
    }
    Label2->setText(Version_Text(Frame::App_Major, Frame::App_Minor));
}
