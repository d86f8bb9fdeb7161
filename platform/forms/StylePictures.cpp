/*
 * Reads pictures out of Qt's own style resources as PNG and makes from them either a standard icon
 * or the frame of a group box. Both ways go through one reading function. An icon is built anew at
 * each call, while the frame's picture is kept in QPixmapCache between paints.
 */
#include "forms/StylePictures.h"

#include <QGroupBox>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>
#include <array>

namespace ob::forms {

namespace {

// Gives a null image when the resource is missing or unreadable; both callers test for it.
QImage Read_Png(const char* name)
{
    QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + QLatin1String(name),
                        QByteArrayLiteral("png"));
    // Without this the reader asks every plug-in whether it reads PNG first.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Each icon's pictures, smallest first, as Fusion adds them.
struct Icon_Pictures {
    QStyle::StandardPixmap which;
    std::array<const char*, 3> files;
};

constexpr Icon_Pictures Icons[] = {
    {QStyle::SP_ToolBarHorizontalExtensionButton, {"toolbar-ext-h-8.png", "toolbar-ext-h-16.png", "toolbar-ext-h-32.png"}},
    {QStyle::SP_ToolBarVerticalExtensionButton, {"toolbar-ext-v-5.png", "toolbar-ext-v-10.png", "toolbar-ext-v-20.png"}},
    {QStyle::SP_TitleBarMaxButton, {"titlebar-max-16.png", "titlebar-max-32.png", "titlebar-max-48.png"}},
};

// Fusion's space above a group box's frame, beside the title's height.
constexpr int Group_Box_Top_Margin = 3;

} // namespace

QIcon Plain_Standard_Icon(QStyle::StandardPixmap which, Qt::LayoutDirection direction)
{
    if (direction == Qt::RightToLeft)
        return {};
    for (const Icon_Pictures& icon : Icons) {
        if (icon.which != which)
            continue;
        QIcon made;
        for (const char* file : icon.files) {
            const QImage picture = Read_Png(file);
            // One unreadable picture gives up the whole icon, so the caller never gets one that
            // lacks a size.
            if (picture.isNull())
                return {};
            made.addPixmap(QPixmap::fromImage(picture));
        }
        return made;
    }
    return {};
}

bool Draw_Plain_Group_Box_Frame(const QStyle& style, const QStyleOption& option, QPainter& painter,
                                const QWidget* widget)
{
    static const QString key = QStringLiteral("ob-forms-plain-group-box-frame");
    QPixmap picture;
    // The cache may drop the picture at any time, so a miss is normal and simply reads it again.
    if (!QPixmapCache::find(key, &picture)) {
        const QImage image = Read_Png("fusion_groupbox.png");
        if (image.isNull())
            return false;
        picture = QPixmap::fromImage(image);
        QPixmapCache::insert(key, picture);
    }
    // The frame starts below the title row: with an indicator of 13 and a font height of 16, top
    // is 16 + 3 = 19.
    int top = std::max(style.pixelMetric(QStyle::PM_ExclusiveIndicatorHeight), option.fontMetrics.height()) +
              Group_Box_Top_Margin;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    // Without title and check box no row is kept free. A null widget, or one that is no QGroupBox,
    // keeps the full height.
    if (box && !box->isCheckable() && box->title().isEmpty())
        top = Group_Box_Top_Margin;
    // The 6-pixel corners keep their size; only the parts between them stretch.
    qDrawBorderPixmap(&painter, option.rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), picture);
    return true;
}

} // namespace ob::forms
