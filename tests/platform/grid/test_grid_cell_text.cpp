// Cells drawn from kept text layouts look exactly as the style draws them:
// each case is drawn both ways and compared pixel by pixel, for one item and
// for a whole grid; after a cell's text, a column's width or the font
// changes, the grid draws the new look, not a kept one.
#include "grid/CellText.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <gtest/gtest.h>

#include <functional>

using namespace ob::grid;

namespace {

// The first pixel where two images differ, or "same".
std::string Where_Images_Differ(const QImage& a, const QImage& b)
{
    // Sizes are compared first because the loops below are bounded by the first image alone and
    // read the second at the same coordinates.
    if (a.size() != b.size())
        return "sizes differ";
    // Both images are brought to one pixel format, so a difference found below is one of colour
    // and not of how the two were stored.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            if (x.pixel(i, j) != y.pixel(i, j))
                return "first difference at " + std::to_string(i) + "," + std::to_string(j);
    return "same";
}

// Pixels of the text's colour (neither the background nor the focus mark).
int Pixels_Not(const QImage& img, QRgb background)
{
    // Each pixel whose value differs from the given one adds 1, so smoothed glyph edges and a fill
    // of another colour count too; the caller only asks whether the sum is above zero.
    int n = 0;
    const QImage x = img.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i)
            n += x.pixel(i, j) != background;
    return n;
}

// One row of the case table below. The name serves both the failure messages and, with its
// punctuation replaced, the test's name; an empty adjust leaves the option as option() built it.
struct Item_Case {
    const char* name;
    QString text;
    int width;
    Qt::Alignment align;
    std::function<void(QStyleOptionViewItem&)> adjust;
};

class Item : public ::testing::TestWithParam<Item_Case> {
protected:
    // The item of the case in a view's cell, as the view's delegate gives it.
    QStyleOptionViewItem option(const QWidget& view) const
    {
        const Item_Case& c = GetParam();
        QStyleOptionViewItem opt;
        opt.initFrom(&view);
        opt.widget = &view;
        // The offset leaves a margin of 3 pixels at the sides and 2 above and below in the image
        // made by drawn(): a width of 200 gives a 206 x 26 image with the item at x 3 to 202.
        // Anything painted outside the item therefore shows up in the comparison as well.
        opt.rect = QRect(3, 2, c.width, 22);
        opt.text = c.text;
        opt.features = QStyleOptionViewItem::HasDisplay;
        opt.displayAlignment = c.align;
        opt.textElideMode = Qt::ElideRight;
        opt.backgroundBrush = QColor(255, 255, 255);
        // The view is never shown, so initFrom() cannot find it in an active window; the state is
        // set by hand, and the cases for inactive and disabled items take the flags off again in
        // adjust.
        opt.state |= QStyle::State_Enabled | QStyle::State_Active;
        opt.viewItemPosition = QStyleOptionViewItem::Middle;
        // Asked of the view's own style, since with a style sheet another style answers. The
        // answer matters: drawnFromLayout() refuses an item whose selection is only as wide as its
        // text.
        opt.showDecorationSelected = view.style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, &view);
        if (c.adjust)
            c.adjust(opt);
        // Must follow adjust, which may replace the font: measured with the old one, the large
        // bold case would be elided and placed by the wrong widths.
        opt.fontMetrics = QFontMetrics(opt.font);
        return opt;
    }
    // Runs the given drawing on a fresh white image, so nothing of an earlier drawing shows
    // through. The painter is ended before the image is returned, as an image should not be handed
    // on while it is still being painted on.
    static QImage drawn(const std::function<void(QPainter&)>& draw, int width)
    {
        QImage img(width + 6, 26, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        draw(p);
        p.end();
        return img;
    }
};

TEST_P(Item, IsDrawnAsTheStyleDrawsIt)
{
    for (const bool sheet : {false, true}) {
        QTableView view;
        // A grid with coloured fixed cells carries a style sheet, which
        // puts the sheet's style in front of the application's.
        if (sheet)
            view.setStyleSheet("QHeaderView::section { background-color: #c0c0c0; }");
        // A widget is normally polished when it is first shown. This one stays hidden, so the
        // sheet's effect on font and palette has to be brought in before option() reads them.
        view.ensurePolished();
        const QStyleOptionViewItem opt = option(view);
        // Without this a case that the layouts do not cover could pass without testing what it is
        // meant to.
        ASSERT_TRUE(CellTextLayouts::drawnFromLayout(opt)) << GetParam().name;
        // New for each pass, so that the count checked below belongs to this pass alone: round 0
        // lays the text out, and round 1 must find that layout and add none.
        CellTextLayouts layouts;
        const QImage byStyle = drawn([&](QPainter& p) { view.style()->drawControl(QStyle::CE_ItemViewItem, &opt, &p, &view); },
                                     GetParam().width);
        // Twice: the second from the kept layout.
        for (int round = 0; round < 2; ++round) {
            const QImage fromLayout = drawn([&](QPainter& p) { layouts.drawItem(&p, opt, &view); }, GetParam().width);
            EXPECT_EQ(Where_Images_Differ(byStyle, fromLayout), "same")
                << GetParam().name << (sheet ? ", style sheet" : "") << ", round " << round;
        }
        EXPECT_EQ(layouts.count(), 1);
        // Two blank images would also compare equal. Pixel (1, 1) lies in the margin outside the
        // item, so it gives the white the image was filled with.
        EXPECT_GT(Pixels_Not(byStyle, byStyle.pixel(1, 1)), 0) << GetParam().name << ": nothing drawn";
    }
}

// Called from the case's adjust, so the application's font is read when the test runs and not when
// the table of cases is built.
QFont Bold_Large()
{
    QFont f = QApplication::font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 5);
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cells, Item,
    ::testing::Values(
        Item_Case{"left", "見積 No.1042 田中様邸", 200, Qt::AlignLeft | Qt::AlignVCenter, {}},
        Item_Case{"money right", "12,345,678", 120, Qt::AlignRight | Qt::AlignVCenter, {}},
        Item_Case{"centred top", "セット", 90, Qt::AlignHCenter | Qt::AlignTop, {}},
        Item_Case{"bottom", "m2", 60, Qt::AlignLeft | Qt::AlignBottom, {}},
        Item_Case{"elided right", "とても長い工事名称が列の幅に収まらない場合", 90, Qt::AlignLeft | Qt::AlignVCenter, {}},
        Item_Case{"elided money", "1,234,567,890,123", 50, Qt::AlignRight | Qt::AlignVCenter, {}},
        Item_Case{"elided middle", "abcdefghijklmnopqrstuvwxyz", 70, Qt::AlignLeft | Qt::AlignVCenter,
                  [](QStyleOptionViewItem& o) { o.textElideMode = Qt::ElideMiddle; }},
        Item_Case{"narrower than its text", "12345", 22, Qt::AlignRight | Qt::AlignVCenter, {}},
        Item_Case{"selected", "選択された行", 120, Qt::AlignLeft | Qt::AlignVCenter,
                  [](QStyleOptionViewItem& o) { o.state |= QStyle::State_Selected; }},
        Item_Case{"selected inactive", "選択された行", 120, Qt::AlignLeft | Qt::AlignVCenter,
                  [](QStyleOptionViewItem& o) { o.state = (o.state | QStyle::State_Selected) & ~QStyle::State_Active; }},
        Item_Case{"selected right elided", "9,876,543,210", 60, Qt::AlignRight | Qt::AlignVCenter,
                  [](QStyleOptionViewItem& o) { o.state |= QStyle::State_Selected; }},
        Item_Case{"disabled", "使えない", 100, Qt::AlignLeft | Qt::AlignVCenter,
                  [](QStyleOptionViewItem& o) { o.state &= ~QStyle::State_Enabled; }},
        Item_Case{"coloured back and text", "赤字", 100, Qt::AlignLeft | Qt::AlignVCenter,
                  [](QStyleOptionViewItem& o) {
                      o.backgroundBrush = QColor(255, 255, 192);
                      o.palette.setColor(QPalette::Text, QColor(200, 0, 0));
                  }},
        Item_Case{"bold large font", "太字 Bold", 110, Qt::AlignLeft | Qt::AlignVCenter,
                  [](QStyleOptionViewItem& o) { o.font = Bold_Large(); }},
        Item_Case{"tab and trailing blanks", "a\tb  ", 100, Qt::AlignRight | Qt::AlignVCenter, {}}),
    [](const ::testing::TestParamInfo<Item_Case>& i) {
        // GoogleTest accepts only letters, digits and underscores here, so "money right" becomes
        // "money_right". Names must still differ from each other after the replacement. The cast
        // is needed because isalnum() is undefined for negative char values.
        std::string n = i.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(CellTextLayouts, LeavesToTheStyleWhatTheKeptLayoutsDoNotCover)
{
    // The starting option is one the layouts do accept, which is checked first; each entry then
    // changes a single thing, so a refusal can only come from that change.
    QStyleOptionViewItem opt;
    opt.text = "one line";
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.direction = Qt::LeftToRight;
    opt.showDecorationSelected = true;
    EXPECT_TRUE(CellTextLayouts::drawnFromLayout(opt));
    // A line break is listed in both forms, as a "\n" and as Qt's LineSeparator. The character
    // 0x9c separates a longer from a shorter wording of the same text, between which Qt chooses by
    // the room there is.
    const std::vector<std::pair<const char*, std::function<void(QStyleOptionViewItem&)>>> others = {
        {"two lines", [](QStyleOptionViewItem& o) { o.text = QString("one") + QChar::LineSeparator + "two"; }},
        {"new line", [](QStyleOptionViewItem& o) { o.text = "one\ntwo"; }},
        {"variants", [](QStyleOptionViewItem& o) { o.text = QString("long") + QChar(0x9c) + "short"; }},
        {"wrapped", [](QStyleOptionViewItem& o) { o.features |= QStyleOptionViewItem::WrapText; }},
        {"icon", [](QStyleOptionViewItem& o) { o.features |= QStyleOptionViewItem::HasDecoration; }},
        {"check", [](QStyleOptionViewItem& o) { o.features |= QStyleOptionViewItem::HasCheckIndicator; }},
        {"right to left", [](QStyleOptionViewItem& o) { o.direction = Qt::RightToLeft; }},
        {"editing", [](QStyleOptionViewItem& o) { o.state |= QStyle::State_Editing; }},
        {"focus", [](QStyleOptionViewItem& o) { o.state |= QStyle::State_HasFocus; }},
        {"empty", [](QStyleOptionViewItem& o) { o.text.clear(); }},
        {"selection as wide as the text", [](QStyleOptionViewItem& o) { o.showDecorationSelected = false; }},
    };
    for (const auto& [name, change] : others) {
        // A fresh copy each time, or the changes would add up and the first refusal would hide all
        // later ones.
        QStyleOptionViewItem o = opt;
        change(o);
        EXPECT_FALSE(CellTextLayouts::drawnFromLayout(o)) << name;
    }
}

TEST(CellTextLayouts, KeepsNoMoreThanItsCapacity)
{
    QTableView view;
    CellTextLayouts layouts(8);
    QImage img(100, 30, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QStyleOptionViewItem opt;
    opt.initFrom(&view);
    opt.widget = &view;
    opt.rect = QRect(0, 0, 100, 24);
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    opt.showDecorationSelected = true;
    // Thirty different texts go through room for eight. Exactly 8 must remain: a store that
    // emptied itself whenever it was full would end with 6, as 30 = 3 x 8 + 6.
    for (int i = 0; i < 30; ++i) {
        opt.text = QString::number(i);
        layouts.drawItem(&p, opt, &view);
    }
    EXPECT_EQ(layouts.count(), 8);
}

// The plain delegate of a view, and the check box as the grid places it
// (at the cell's left, centred in its height): the look the grid's cells
// had before their texts were kept.
class Plain_Delegate : public QStyledItemDelegate {
public:
    explicit Plain_Delegate(FlexGrid& g) : m_grid(g) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant cs = index.data(Qt::CheckStateRole);
        if (!cs.isValid()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the flag left on, the style would draw a box of its own and move the text aside for
        // it. Taken off, the text gets the whole cell and the box is drawn over it afterwards.
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        QStyle* s = m_grid.style();
        s->drawControl(QStyle::CE_ItemViewItem, &opt, p, &m_grid);
        QStyleOptionViewItem box = opt;
        const QSize size(s->pixelMetric(QStyle::PM_IndicatorWidth, &option, &m_grid),
                         s->pixelMetric(QStyle::PM_IndicatorHeight, &option, &m_grid));
        // The box starts 2 pixels inside the cell. For a 13-pixel box in a cell 20 high at the
        // origin that gives x = 2 and y = 20/2 - 13/2 = 4.
        box.rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, size,
                                       option.rect.adjusted(2, 0, -2, 0));
        // initStyleOption() has already set one of these from the check state, so they are cleared
        // before exactly one is set. Any state other than Checked is drawn as off.
        box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        box.state |= Qt::CheckState(cs.toInt()) == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        s->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, p, &m_grid);
    }

private:
    FlexGrid& m_grid;
};

// A list of estimates as the start window shows it: numbers, names too long
// for their column, right-aligned money, a check column, coloured fixed
// cells, alternate rows, one coloured cell and a selected block.
struct Grid : ::testing::Test {
    // The grid must be declared before the delegate, which keeps a reference to it: members are
    // built in this order and destroyed in reverse.
    FlexGrid g;
    Plain_Delegate plain{g};

    void SetUp() override
    {
        g.resize(640, 300);
        g.SetRows(12);
        g.SetCols(6);
        g.SetColWidth(1, 900);
        g.SetColWidth(2, 1500);
        g.SetColWidth(3, 1200);
        g.SetColWidth(4, 900);
        g.SetColWidth(5, 1400);
        g.SetColFormat(3, "#,###");
        g.SetColAlignment(3, AlignRightCenter);
        g.SetBackColorFixed(QColor(192, 192, 192));
        g.SetBackColorAlternate(QColor(240, 248, 255));
        // Row 0 is left to the headings. Every third row has no date, so empty cells are drawn
        // among filled ones; row 5 gets "2026/12/05".
        for (int r = 1; r < 12; ++r) {
            g.SetTextMatrix(r, 1, QString::number(1000 + r));
            g.SetTextMatrix(r, 2, QString("株式会社 山田工務店 第%1期 新築工事").arg(r));
            g.SetTextMatrix(r, 3, QString::number(1234567 * r));
            g.SetTextMatrix(r, 5, r % 3 ? QString("2026/12/%1").arg(r, 2, 10, QChar('0')) : QString());
        }
        // The whole column is unchecked first and rows 2 to 4 are checked over it; the other order
        // would wipe them. Row 3 then also gets a text, the one cell with both a box and words.
        g.SetCellCheckedRange(1, 4, 11, 4, Check::Unchecked);
        g.SetCellCheckedRange(2, 4, 4, 4, Check::Checked);
        g.SetTextMatrix(3, 4, "済");
        g.SetCellBackColorRange(5, 2, 5, 2, QColor(255, 220, 220));
        g.Select(6, 1, 7, 3);
        g.show();
        QApplication::processEvents();
    }
    QImage byGrid() { return g.grab().toImage(); }
    QImage byStyle()
    {
        // setItemDelegate() takes no ownership, so the grid's own delegate survives the swap. It
        // has to be put back before returning, or byGrid() would compare the plain look with
        // itself.
        QAbstractItemDelegate* own = g.itemDelegate();
        g.setItemDelegate(&plain);
        const QImage img = g.grab().toImage();
        g.setItemDelegate(own);
        return img;
    }
    void expectAsTheStyleDraws(const char* after)
    {
        const QImage a = byStyle();
        EXPECT_EQ(Where_Images_Differ(a, byGrid()), "same") << after;
    }
};

TEST_F(Grid, IsDrawnAsTheStyleDrawsItAndAgainFromTheKeptTexts)
{
    expectAsTheStyleDraws("first paint");
    expectAsTheStyleDraws("second paint");
}

TEST_F(Grid, DrawsTheNewLookAfterATextAWidthOrTheFontChanged)
{
    // The changes are applied one after another to the same grid, so each builds on those before
    // it. The first two alter a single digit: 1002 becomes 2002, and 4938268 becomes 4938267.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        // The same width of text, so that only the kept layout tells.
        {"a cell's text", [&] { g.SetTextMatrix(2, 1, "2002"); }},
        {"a money cell's text", [&] { g.SetTextMatrix(4, 3, "4938267"); }},
        {"a text elided no more", [&] { g.SetTextMatrix(8, 2, "短い名前"); }},
        {"a column narrowed", [&] { g.SetColWidth(2, 1100); }},
        {"a money column widened", [&] { g.SetColWidth(3, 1500); }},
        {"the font", [&] {
             QFont f = g.font();
             f.setPointSize(f.pointSize() + 2);
             g.setFont(f);
         }},
        {"a column's format", [&] { g.SetColFormat(3, ""); }},
    };
    for (const auto& [what, change] : changes) {
        // Taken right before the change, this also makes the grid draw the old look once more, so
        // there is something out of date to be replaced.
        const QImage before = byGrid();
        change();
        QApplication::processEvents();
        const QImage after = byGrid();
        // If the change altered no pixel, the comparison that follows would hold even for a grid
        // still drawing its old texts.
        EXPECT_NE(Where_Images_Differ(before, after), "same") << what << ": the change shows nowhere";
        expectAsTheStyleDraws(what);
    }
}

TEST_F(Grid, DrawsTheCurrentCellsFocusAsTheStyleDoes)
{
    // An item only carries the focus state while its view has the keyboard focus.
    // drawnFromLayout() refuses such an item, so the current cell is drawn differently from its
    // neighbours and needs its own comparison.
    g.activateWindow();
    g.setFocus();
    g.Select(4, 3);
    QApplication::processEvents();
    expectAsTheStyleDraws("focus on a money cell");
    g.Select(9, 2);
    QApplication::processEvents();
    expectAsTheStyleDraws("focus on an elided name");
}

} // namespace
