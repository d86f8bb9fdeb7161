#include "grid/CellText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextOption>

#include <memory>

namespace ob::grid {

namespace {

// One line of the text at the width, as the style lays out an item's text.
void Lay_Out_One_Line(QTextLayout& layout, const QString& text, const QFont& font, const QTextOption& option,
                      int width)
{
    layout.setText(text);
    layout.setFont(font);
    // The shaped glyphs stay with the layout, for every later draw.
    layout.setCacheEnabled(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

// Characters that make the style's layout more than one line, or that the
// style's elision reads as the start of another variant of the text.
bool Has_More_Than_One_Line(const QString& text)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0x9c)
            return true;
    }
    return false;
}

} // namespace

CellTextLayouts::CellTextLayouts(int capacity) : m_layouts(capacity) {}

bool CellTextLayouts::drawnFromLayout(const QStyleOptionViewItem& opt)
{
    using F = QStyleOptionViewItem;
    if (opt.text.isEmpty() || !(opt.features & F::HasDisplay))
        return false;
    if (opt.features & (F::WrapText | F::HasDecoration | F::HasCheckIndicator))
        return false;
    // The focus mark goes over the text: the current cell is drawn by the
    // style, one cell a paint.
    if (opt.direction != Qt::LeftToRight || (opt.state & (QStyle::State_Editing | QStyle::State_HasFocus)))
        return false;
    // Else the text's own size places its selection and focus mark.
    if (!opt.showDecorationSelected)
        return false;
    return !Has_More_Than_One_Line(opt.text);
}

const CellTextLayouts::Entry& CellTextLayouts::entryFor(const QString& text, const QFont& font, int width,
                                                        Qt::Alignment alignment, Qt::TextElideMode elide)
{
    Key key{text, font, width, int(alignment), int(elide)};
    if (const Entry* kept = m_layouts.object(key))
        return *kept;
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(QStyle::visualAlignment(Qt::LeftToRight, alignment));
    auto entry = std::make_unique<Entry>();
    Lay_Out_One_Line(entry->layout, text, font, option, width);
    entry->wholeSize = entry->layout.boundingRect().size().toSize();
    const QTextLine line = entry->layout.lineAt(0);
    if (line.isValid() && line.naturalTextWidth() > width) {
        const QString shown = QFontMetrics(font).elidedText(text, elide, width);
        Lay_Out_One_Line(entry->layout, shown, font, option, width);
    }
    Entry* kept = entry.release();
    m_layouts.insert(std::move(key), kept);
    return *kept;
}

void CellTextLayouts::drawItem(QPainter* p, const QStyleOptionViewItem& opt, const QWidget* widget)
{
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!drawnFromLayout(opt) || !style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, widget)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, widget);
        return;
    }
    // The style draws all but the text: where the selection and the focus
    // mark cover the whole item, the text's place does not depend on the
    // text.
    QStyleOptionViewItem bare = opt;
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &bare, p, widget);

    const QRect display = style->subElementRect(QStyle::SE_ItemViewItemText, &bare, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = display.adjusted(margin, 0, -margin, 0);
    const Entry& entry = entryFor(opt.text, opt.font, textRect.width(), opt.displayAlignment, opt.textElideMode);
    const QRect lineRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment, entry.wholeSize, textRect);

    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPalette::ColorRole role = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
    p->save();
    p->setClipRect(opt.rect);
    p->setPen(opt.palette.color(group, role));
    entry.layout.draw(p, QPointF(textRect.x(), lineRect.top()));
    p->restore();
}

} // namespace ob::grid
