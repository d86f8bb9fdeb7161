// A grid cell drawn as the style draws an item of a view, its text from a
// layout kept for it. Shaping a text is most of what painting a cell costs,
// and the style shapes each cell's text several times a paint (to size it,
// to see whether it must be elided, to draw it); a grid paints the same
// cells again at every repaint, scroll and grab of its window.
//
// A layout is kept for the text as it is drawn: the text, the font, the
// width it is drawn in, its alignment and elide mode, so a changed text,
// a resized column or another font simply finds no layout and makes one.
// The least recently drawn layouts are let go beyond the capacity.
#pragma once

#include <QCache>
#include <QFont>
#include <QSize>
#include <QString>
#include <QTextLayout>

class QPainter;
class QStyleOptionViewItem;
class QWidget;

namespace ob::grid {

class CellTextLayouts {
public:
    explicit CellTextLayouts(int capacity = Default_Capacity);

    // Draws the item `opt` describes as widget's style draws the control
    // CE_ItemViewItem (its background, selection and focus by the style
    // itself), the text from a kept layout. Items the kept layouts do not
    // cover (wrapped or several lines, an icon, a check indicator, right to
    // left, in editing, with the focus mark drawn over the text, a selection
    // only as wide as the text) are drawn by the style alone.
    void drawItem(QPainter* p, const QStyleOptionViewItem& opt, const QWidget* widget);

    // Whether drawItem draws the text of `opt` from a kept layout.
    static bool drawnFromLayout(const QStyleOptionViewItem& opt);

    int count() const { return int(m_layouts.size()); }
    void clear() { m_layouts.clear(); }

    // About a screen of cells of a wide window; a layout takes 1-2 KB.
    static constexpr int Default_Capacity = 1024;

private:
    struct Key {
        QString text;
        QFont font;
        int width;
        int alignment;
        int elideMode;
        bool operator==(const Key& o) const
        {
            return width == o.width && alignment == o.alignment && elideMode == o.elideMode && text == o.text
                && font == o.font;
        }
        friend size_t qHash(const Key& k, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, k.text, k.width, k.alignment, k.elideMode, k.font);
        }
    };
    // The text as drawn (elided where it does not fit), laid out on one
    // line of the text's width, and the size of the whole text's layout,
    // by which the style places the line in the cell's height.
    struct Entry {
        QTextLayout layout;
        QSize wholeSize;
    };
    const Entry& entryFor(const QString& text, const QFont& font, int width, Qt::Alignment alignment,
                          Qt::TextElideMode elide);

    QCache<Key, Entry> m_layouts;
};

} // namespace ob::grid
