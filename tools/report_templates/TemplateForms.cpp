/*
 * Turns one inventory entry into the full list of items on its printed form: rules, boxes,
 * captions and named data fields, in millimetres. DescribeForm sets paper, colour and frames, then
 * picks by the entry's name a cover, a first page with customer and company blocks above a table,
 * or a body page of header and table. These layouts write through a Builder that appends to the
 * description's item list, so the order of calls is the order of the items. Line families and line
 * counts come from the entry and cell names from LineObject, which keeps the form in step with the
 * inventory.
 */
#include "TemplateForms.h"

#include <QPointF>

#include <cmath>

namespace ob::templates {

namespace {

constexpr uint32_t kBlack = 0x000000;
// Blue sits in the high byte: 0xA0 blue, 0x50 green, no red.
constexpr uint32_t kBlue = 0xA05000;   // 0x00BBGGRR
// Taken off at both edges: A4 portrait leaves a frame of 210 - 16 = 194 by 297 - 16 = 281 mm, and
// the fixed coordinates of the first page are laid out for that size.
constexpr double kMargin = 8.0;        // paper edge to frame

// One table column. The family is the prefix of its cells' object names, and the width in mm
// includes the small inset of each cell.
struct Column {
    QString family;
    QString heading;
    double width;
};

// What the page header's objects mean on one template.
struct HeaderRoles {
    // These are object names, not values. An empty title means that the template has no title
    // object; PageHeader then falls back on fixed wording.
    QString number, title, page, year, month, day;
};

// Appends to a description it does not own, so the FormDescription must outlive the Builder. Only
// fields and the logo set `data`; boxes, rules and captions stay artwork.
class Builder {
public:
    explicit Builder(FormDescription& d) : d_(d) {}

    void box(const QRectF& r, double width = 0.3)
    {
        FormItem i;
        i.type = FormItem::Type::Box;
        i.mm = r;
        i.lineWidth = width;
        d_.items.push_back(i);
    }
    void line(QPointF a, QPointF b, double width = 0.3)
    {
        FormItem i;
        i.type = FormItem::Type::Line;
        // The two ends become a rectangle, so `a` must not lie to the right of or below `b`. A
        // horizontal rule has height zero, for which QRectF::isEmpty() is true; items can't be
        // filtered by that test.
        i.mm = QRectF(a, b);
        i.lineWidth = width;
        d_.items.push_back(i);
    }
    // Fixed wording is set in Mincho, while a field keeps FormItem's Gothic default unless its
    // caller changes the font.
    void caption(const QRectF& r, const QString& text, double points = 9, Align align = Align::Left)
    {
        FormItem i;
        i.mm = r;
        i.text = text;
        i.font = kMincho;
        i.points = points;
        i.align = align;
        d_.items.push_back(i);
    }
    // Returns the stored item so that the caller can set text, bold or wrapping on it. The
    // reference points into the vector and is good only until the next item is added, which may
    // move the storage: finish with it before calling the Builder again.
    FormItem& field(const QString& name, const QRectF& r, double points = 9, Align align = Align::Left)
    {
        FormItem i;
        i.data = true;
        i.name = name;
        i.mm = r;
        i.points = points;
        i.align = align;
        d_.items.push_back(i);
        return d_.items.back();
    }
    // The logo: a box of height to width 1 : 3, the profile's own shape,
    // which the picture fills keeping its ratio.
    void image(const QRectF& r)
    {
        FormItem i;
        i.type = FormItem::Type::Image;
        i.data = true;
        i.name = QStringLiteral("I_1");
        i.mm = r;
        d_.items.push_back(i);
    }

private:
    FormDescription& d_;
};

QString EraText(bool eraQ) { return eraQ ? QStringLiteral("平成") : QStringLiteral("令和"); }

// Matches first pages (A4SMTate...) and body pages (A4STate...) alike, so both date themselves as
// invoices.
bool Invoice(const TemplateEntry& e) { return e.name.startsWith(QLatin1String("A4S")); }

// Era caption, year, month and day from `x` on one line; an invoice's date
// is the date of the invoice and says so before its era.
void DateLine(Builder& b, const FormDescription& d, double x, double y, const HeaderRoles& r, double h = 6)
{
    // An invoice's line takes 10 + 10 + 8 + 31 = 59 mm, the others 12 + 9 + 31 = 52. The narrower
    // era and year make room for the extra caption inside the 60 mm block of PageHeader.
    double era = 12, year = 9;
    if (Invoice(*d.entry)) {
        b.caption({x, y, 10, h}, QStringLiteral("請求日"), 8);
        x += 10;
        era = 10;
        year = 8;
    }
    // A named data object although its text is fixed here; RequiredObjects does not list it.
    b.field(kEraCaption, {x, y, era, h}, 9, Align::Centre).text = EraText(d.eraQ);
    x += era;
    b.field(r.year, {x, y, year, h}, 9, Align::Right);
    x += year;
    b.caption({x, y, 5, h}, QStringLiteral("年"));
    b.field(r.month, {x + 5, y, 8, h}, 9, Align::Right);
    b.caption({x + 13, y, 5, h}, QStringLiteral("月"));
    b.field(r.day, {x + 18, y, 8, h}, 9, Align::Right);
    b.caption({x + 26, y, 5, h}, QStringLiteral("日"));
}

// The caption's width comes off the field: PageHeader passes 58 and 16, which leaves 42 mm for the
// number. The rule at y + 6.3 has to stay above the date, which PageHeader starts at 7.
void NumberLine(Builder& b, double x, double y, double width, const QString& name, double captionWidth = 20)
{
    b.caption({x, y, captionWidth, 6}, QStringLiteral("見積番号"));
    b.field(name, {x + captionWidth, y, width - captionWidth, 6});
    b.line({x, y + 6.3}, {x + width, y + 6.3});
}

// The page header of a body page: page number at the left, title in the
// middle, number and date at the right, all within 13 mm of the top. The
// title and its underline keep clear of the number and date block.
void PageHeader(Builder& b, const FormDescription& d, double w, const HeaderRoles& r, const QString& formTitle)
{
    constexpr double kBlock = 60;   // the number and date block at the right
    b.field(r.page, {0, 0, 14, 6}, 9, Align::Right);
    b.caption({14, 0, 6, 6}, QStringLiteral("頁"));
    // The title is centred on the page and gives way to the block. At w = 194 the second term is
    // 194 - 60 - 2 - 97 = 35, so the title runs from 62 to 132 and the block starts at 134. At w =
    // 281 it would be 78.5, and the limit of 50 applies.
    const double half = std::min(50.0, w - kBlock - 2 - w / 2);
    const QRectF title(w / 2 - half, 0, 2 * half, 11);
    // A title object wins over formTitle. Only the budget forms, whose roles have no title object,
    // pass a wording.
    if (!r.title.isEmpty()) {
        FormItem& t = b.field(r.title, title, 16, Align::Centre);
        t.font = kMincho;
        t.bold = true;
    } else if (!formTitle.isEmpty()) {
        b.caption(title, formTitle, 16, Align::Centre);
    }
    b.line({w / 2 - half + 6, 11.6}, {w / 2 + half - 6, 11.6}, 0.6);
    NumberLine(b, w - kBlock, 0, kBlock - 2, r.number, 16);
    DateLine(b, d, w - kBlock, 7, r);
}

// Figures go to the right so that their digits line up, the item number and unit to the centre.
// Any other family, even one unknown here, counts as text and starts at the left.
Align AlignOf(const QString& family)
{
    if (IsFigureFamily(family))
        return Align::Right;
    if (family == QLatin1String("N_") || family == QLatin1String("T_"))
        return Align::Centre;
    return Align::Left;
}

// The fonts of a table's line fields: the texts (名称, 規格, 単位, 摘要)
// break into the rows their cell holds; the item number and the figures
// print on one row.
struct LineFonts {
    double text, figure;
};

// The table of line families: its rules and headings on the form, one data
// object per cell. The columns are wide enough that, at these fonts or a
// size down to 7 points, the longest texts the screens take print whole: 40
// characters of 名称 (also at level 10, after nine blanks of indentation)
// and 規格, 4 of 単位, 20 of 摘要, "1,234.5678", "(999,999,999,999)" and 9999.
void LineTable(Builder& b, const TemplateEntry& e, const std::vector<Column>& columns, QPointF origin,
               double headingHeight, double pitch, LineFonts fonts)
{
    // The pitch on the grid of the report's unit, so that every line lies
    // the same number of units below the one above it.
    const double quantum = e.unit == kUnitInch ? 0.0254 : 0.01;
    // On the inch form a pitch of 14 mm is 551.18 units, so it becomes 551 * 0.0254 = 13.9954 mm;
    // 9.5 on a millimetre form is on the grid already. The height, rules and cells below all use
    // the rounded value, otherwise they would drift apart down the page.
    pitch = std::round(pitch / quantum) * quantum;
    double width = 0;
    for (const Column& c : columns)
        width += c.width;
    const double height = headingHeight + pitch * e.lines;
    b.box({origin, QSizeF(width, height)}, 0.8);
    b.line({origin.x(), origin.y() + headingHeight}, {origin.x() + width, origin.y() + headingHeight}, 0.6);
    // Stops one short because the outer box already draws the bottom edge. The column rules skip
    // the left edge for the same reason.
    for (int line = 1; line < e.lines; ++line) {
        const double y = origin.y() + headingHeight + pitch * line;
        b.line({origin.x(), y}, {origin.x() + width, y}, 0.2);
    }
    double x = origin.x();
    for (const Column& c : columns) {
        if (x > origin.x())
            b.line({x, origin.y()}, {x, origin.y() + height}, 0.3);
        b.caption({x, origin.y(), c.width, headingHeight}, c.heading, 8, Align::Centre);
        const Align align = AlignOf(c.family);
        // The item number is neither a figure nor a wrapping text: it is centred, but stays on one
        // row in the figure font.
        const bool text = !IsFigureFamily(c.family) && c.family != QLatin1String("N_");
        for (int line = 1; line <= e.lines; ++line) {
            const QRectF cell(x + 0.5, origin.y() + headingHeight + pitch * (line - 1) + 0.3, c.width - 1.0,
                              pitch - 0.6);
            FormItem& f = b.field(LineObject(c.family, line), cell, text ? fonts.text : fonts.figure, align);
            if (text) {
                f.multiLine = true;
                f.wordWrap = true;
                // Zero or more replaces the kit's own margin, so the room for the rows is known:
                // 8.9 - 0.2 = 8.7 mm at a pitch of 9.5.
                f.rowMargin = 0.1;
            }
        }
        x += c.width;
    }
}

// The heading of a column; "R_" is the profit rate on both budget forms.
QString Heading(const QString& family)
{
    // A family without an entry gets an empty heading and no error, so a new family in the
    // inventory needs a pair here too.
    static const QList<QPair<QString, QString>> headings{
        {"N_", "No."},        {"M_", "名　　称"},   {"K_", "規　　格"},   {"T_", "単位"},
        {"S_", "数　量"},     {"Ta_", "単　価"},    {"Ki_", "金　　額"},  {"Te_", "摘　　要"},
        {"G_", "原価単価"},   {"GK_", "原価金額"},  {"R_", "利益率"},     {"Ri_", "粗利金額"},
        {"JK_", "実行金額"},  {"MK_", "見積金額"},  {"RK_", "利益金額"}};
    for (const auto& h : headings)
        if (h.first == family)
            return h.second;
    return QString();
}

// Pairs families and widths by position. `widths` must have at least as many values as the entry
// has families, since the index is not checked; a different order of families needs the same
// change in the widths.
std::vector<Column> Columns(const TemplateEntry& e, const std::vector<double>& widths)
{
    std::vector<Column> columns;
    for (int i = 0; i < e.families.size(); ++i)
        columns.push_back({e.families[i], Heading(e.families[i]), widths[std::size_t(i)]});
    return columns;
}

// Looks at the last character only, so any cover or first page whose name ends in 2 loses its
// title and wording.
bool GeneralPurpose(const TemplateEntry& e) { return e.name.endsWith(QLatin1Char('2')); }
const HeaderRoles kBodyRoles{"H_1", "H_2", "H_3", "H_4", "H_5", "H_6"};
// H_2 is left out, as in the inventory's PageHeaderWithoutTitle.
const HeaderRoles kHeaderPageRoles{"H_1", "", "H_3", "H_4", "H_5", "H_6"};
// The continuous form swaps two names: H_1 is the page and H_3 the number, the reverse of the body
// pages.
const HeaderRoles kContinuousRoles{"H_3", "H_2", "H_1", "H_4", "H_5", "H_6"};

// ------------------------------------------------------------------ covers

void CoverForm(Builder& b, FormDescription& d)
{
    const TemplateEntry& e = *d.entry;
    const bool general = GeneralPurpose(e);
    // The border fills the A4 landscape frame of 281 by 194 mm. A B5 cover is drawn with the same
    // numbers and shrunk afterwards by DescribeForm.
    b.box({0, 0, 281, 194}, 1.0);
    if (!general) {
        b.caption({80, 4, 121, 16}, QStringLiteral("御　見　積　書"), 26, Align::Centre);
        b.line({85, 21}, {196, 21}, 0.6);
        b.line({85, 22.2}, {196, 22.2}, 0.3);
    }
    NumberLine(b, 200, 26, 79, QStringLiteral("H_1"));
    // A cover has only four H_ objects, so its date starts at H_2. DateLine reads just the year,
    // month and day; the other roles are there to fill their places.
    DateLine(b, d, 200, 34, {"H_1", "", "", "H_2", "H_3", "H_4"});

    FormItem& customer = b.field(QStringLiteral("K_1"), {4, 27, 136, 23}, 12);
    customer.multiLine = true;
    customer.underline = true;
    b.line({4, 51}, {140, 51}, 0.6);
    if (!general)
        b.caption({4, 54, 136, 6}, QStringLiteral("下記の通り御見積申し上げます。"), 10);
    b.box({4, 63, 136, 14}, 0.8);
    b.caption({6, 64, 34, 12}, general ? QStringLiteral("金　　額") : QStringLiteral("御見積金額"), 12);
    b.field(QStringLiteral("K_2"), {40, 64, 98, 12}, 16, Align::Right).bold = true;
    b.field(QStringLiteral("Zei_1"), {84, 79, 56, 6}).text = QStringLiteral("（消費税別途）");
    b.field(QStringLiteral("Zei_2"), {4, 86, 26, 6}).text = QStringLiteral("税抜金額");
    b.field(QStringLiteral("Zei_4"), {30, 86, 52, 6}, 9, Align::Right);
    b.field(QStringLiteral("Zei_3"), {4, 93, 26, 6}).text = QStringLiteral("消費税額");
    b.field(QStringLiteral("Zei_5"), {30, 93, 52, 6}, 9, Align::Right);
    b.line({4, 99.5}, {82, 99.5});

    // Each row closes with a rule 0.5 mm below its cell: K_3 ends at 104 + 12 + 0.5 = 116.5, clear
    // of K_4 at 118. Changing a height means moving the rows below it by hand.
    struct Row { const char* name; const char* caption; double top, height; bool multi; };
    const Row rows[] = {{"K_3", "工事名称", 104, 12, true}, {"K_4", "工事場所", 118, 12, true},
                        {"K_5", "工事概要", 132, 12, true}, {"K_6", "工　　期", 146, 6, false},
                        {"K_7", "支払条件", 154, 6, false}, {"K_8", "有効期限", 162, 6, false}};
    for (const Row& r : rows) {
        // The captions are Japanese text in narrow literals and need fromUtf8; the object names
        // are plain ASCII.
        b.caption({4, r.top, 26, r.height}, QString::fromUtf8(r.caption));
        b.field(QString::fromLatin1(r.name), {30, r.top, 166, r.height}).multiLine = r.multi;
        b.line({4, r.top + r.height + 0.5}, {196, r.top + r.height + 0.5});
    }

    // The logo stands where the company name does: with a logo the name is not printed.
    b.image({200, 80, 78, 26});
    FormItem& company = b.field(QStringLiteral("U_1"), {200, 80, 79, 26}, 16);
    company.multiLine = true;
    company.bold = true;
    b.field(QStringLiteral("YUBIN"), {200, 108, 7, 6});
    b.field(QStringLiteral("U_2"), {207, 108, 40, 6});
    b.field(QStringLiteral("U_3"), {200, 115, 79, 12}).multiLine = true;
    b.field(QStringLiteral("TEL"), {200, 128, 12, 6});
    b.field(QStringLiteral("U_4"), {212, 128, 67, 6});
    b.field(QStringLiteral("FAX"), {200, 135, 12, 6});
    b.field(QStringLiteral("U_5"), {212, 135, 67, 6});
    // Boxes 25 mm wide at steps of 27; the last ends at 279, 2 mm inside the border.
    for (double x : {200.0, 227.0, 254.0})
        b.box({x, 166, 25, 24});
}

// ------------------------------------------------------------------ header pages

void HeaderPageForm(Builder& b, FormDescription& d, const std::vector<double>& widths)
{
    const TemplateEntry& e = *d.entry;
    const bool general = GeneralPurpose(e), invoice = Invoice(e);
    // The invoices' headers show the customer's address and postcode where
    // the estimates show payment terms and validity.
    const bool addressed = invoice;
    // Width of the A4 portrait frame. The number and date start at 194 - 78 = 116, the left edge
    // of the company block below them.
    const double w = 194;
    if (!general) {
        b.caption({40, 0, 114, 12}, invoice ? QStringLiteral("請　　求　　書") : QStringLiteral("御　見　積　書"), 22,
                  Align::Centre);
        b.line({50, 13}, {144, 13}, 0.6);
    }
    b.field(QStringLiteral("H_3"), {0, 0, 14, 6}, 9, Align::Right);
    b.caption({14, 0, 6, 6}, QStringLiteral("頁"));
    NumberLine(b, w - 78, 15, 76, QStringLiteral("H_1"));
    DateLine(b, d, w - 78, 22, kHeaderPageRoles);

    FormItem& customer = b.field(QStringLiteral("Ko_1"), {0, 28, 110, 16}, 11);
    customer.multiLine = true;
    customer.underline = true;
    b.line({0, 44.5}, {110, 44.5}, 0.6);
    if (!general)
        b.caption({0, 45.5, 110, 5},
                  invoice ? QStringLiteral("下記の通り御請求申し上げます。") : QStringLiteral("下記の通り御見積申し上げます。"));
    b.box({0, 51, 110, 12}, 0.8);
    b.caption({2, 52, 28, 10},
              general ? QStringLiteral("金　　額") : invoice ? QStringLiteral("御請求金額") : QStringLiteral("御見積金額"), 11);
    b.field(QStringLiteral("Ko_2"), {30, 52, 78, 10}, 16, Align::Right).bold = true;
    b.field(QStringLiteral("Zei_1"), {72, 64, 38, 5}).text = QStringLiteral("（消費税別途）");
    b.field(QStringLiteral("Zei_2"), {0, 64, 22, 5}).text = QStringLiteral("税抜金額");
    b.field(QStringLiteral("Zei_4"), {22, 64, 48, 5}, 9, Align::Right);
    b.field(QStringLiteral("Zei_3"), {0, 70, 22, 5}).text = QStringLiteral("消費税額");
    b.field(QStringLiteral("Zei_5"), {22, 70, 48, 5}, 9, Align::Right);
    // HeaderPageSingles lists these two only when it is given seven tax lines, as it is for the
    // invoices. Asking the entry, not its name, keeps form and inventory together.
    if (e.singles.contains(QStringLiteral("Zei_6"))) {
        b.field(QStringLiteral("Zei_6"), {0, 76, 22, 5});
        b.field(QStringLiteral("Zei_7"), {22, 76, 48, 5}, 9, Align::Right);
    }
    b.line({0, 81.5}, {70, 81.5});

    struct Row { const char* name; const char* caption; const char* addressedCaption; double top, height; bool multi; };
    const Row rows[] = {{"Ko_3", "工事名称", "工事名称", 83, 8, true}, {"Ko_4", "工事場所", "工事場所", 92, 8, true},
                        {"Ko_5", "工事概要", "工事概要", 101, 8, true}, {"Ko_6", "工　　期", "工　　期", 110, 5, false},
                        {"Ko_7", "支払条件", "御 住 所", 116, 8, true}, {"Ko_8", "有効期限", "郵便番号", 125, 5, false}};
    for (const Row& r : rows) {
        b.caption({0, r.top, 20, r.height}, QString::fromUtf8(addressed ? r.addressedCaption : r.caption));
        b.field(QString::fromLatin1(r.name), {20, r.top, 90, r.height}).multiLine = r.multi;
        b.line({0, r.top + r.height + 0.4}, {110, r.top + r.height + 0.4});
    }

    // The company block. On an estimate the logo stands where the company
    // name does (with a logo the name is not printed); an invoice names its
    // issuer under the logo.
    const bool bank = e.singles.contains(QStringLiteral("Furi1"));
    // From here `y` is the running top of the next row. With bank lines it reaches 117 at the last
    // row, whose rule at 122.5 clears the table at 131; a taller row must leave that gap.
    double y = 30;
    if (bank) {
        b.image({116, y, 39, 13});
        y += 14;
    } else {
        b.image({116, y, 78, 26});
    }
    const double nameHeight = bank ? 13 : 26;
    FormItem& company = b.field(QStringLiteral("U_1"), {116, y, 78, nameHeight}, 16);
    company.multiLine = true;
    company.bold = true;
    y += nameHeight + 1;
    b.field(QStringLiteral("YUBIN"), {116, y, 6, 5});
    b.field(QStringLiteral("U_2"), {122, y, 34, 5});
    y += 6;
    b.field(QStringLiteral("U_3"), {116, y, 78, 9.5}).multiLine = true;
    y += 10.5;
    b.field(QStringLiteral("TEL"), {116, y, 10, 5});
    b.field(QStringLiteral("U_4"), {126, y, 68, 5});
    y += 6;
    b.field(QStringLiteral("FAX"), {116, y, 10, 5});
    b.field(QStringLiteral("U_5"), {126, y, 68, 5});
    y += 6;
    if (bank) {
        b.caption({116, y, 78, 4.5}, QStringLiteral("お振込先"));
        y += 5;
        for (const char* line : {"Furi1", "Furi2", "Furi3"}) {
            b.field(QString::fromLatin1(line), {116, y, 78, 8}).multiLine = true;
            y += 8.5;
        }
        // The caption goes with the number: both only where the invoice states its tax.
        b.field(QStringLiteral("Zei_8"), {116, y, 20, 5}).text = QStringLiteral("登録番号");
        b.field(QStringLiteral("Furi5"), {136, y, 58, 5});
        b.line({116, y + 5.5}, {194, y + 5.5});
    } else {
        // Placed at a fixed height: without bank lines `y` has only come to 85.5, and the boxes
        // end at 124, above the table.
        for (double x : {142.0, 168.0})
            b.box({x, 100, 24, 24});
    }
    // The table ends at 131 + 7 + 16 * 8.5 = 274 of the frame's 281 mm, so there is no room for
    // another line at this pitch.
    LineTable(b, e, Columns(e, widths), {1, 131}, 7, 8.5, {6.5, 7.5});
}

// ------------------------------------------------------------------ page sizes

struct PageSize { double width, height; };

// Sizes are held upright and swapped for landscape, so B5 landscape gives 257 by 182. Any paper
// code other than the two tested is taken as A4.
PageSize PaperOf(const TemplateEntry& e)
{
    double w = 210, h = 297;
    if (e.paper == kPaperJisB5) {
        w = 182;
        h = 257;
    } else if (e.paper == kPaperCustom) {
        w = kContinuousFormWidth / 10.0;
        h = kContinuousFormLength / 10.0;
    }
    if (e.orientation == kLandscape)
        std::swap(w, h);
    return {w, h};
}

// Shrinks positions and sizes of all items, but type size only for the artwork: data fields keep
// their points, and rules keep their thickness. It must run after the last item is added, and only
// once.
void Scale(FormDescription& d, double s)
{
    for (FormItem& i : d.items) {
        i.mm = QRectF(i.mm.x() * s, i.mm.y() * s, i.mm.width() * s, i.mm.height() * s);
        if (!i.data)
            i.points *= s;
    }
}

} // namespace

FormDescription DescribeForm(const TemplateEntry& e, bool eraQ)
{
    FormDescription d;
    d.file = FileName(e, eraQ);
    // Only the address is kept, so the entry must outlive the description. Those of Inventory()
    // last as long as the program; a temporary would not.
    d.entry = &e;
    d.eraQ = eraQ;
    // The third character carries the colour in names such as A4CHyou1 and B5CYoko1.
    d.colour = e.name.mid(2, 1) == QLatin1String("C") ? kBlue : kBlack;
    const PageSize page = PaperOf(e);
    d.pageWidthMm = page.width;
    d.pageHeightMm = page.height;
    const QRectF inner(kMargin, kMargin, page.width - 2 * kMargin, page.height - 2 * kMargin);
    // Both frames get the same rectangle, so a coordinate means the same spot for artwork and
    // data.
    d.frames.push_back({kFormFrame, 1, inner});
    // Covers name the form frame as their data frame and so have one frame only.
    if (e.dataFrame == kDataFrame)
        d.frames.push_back({kDataFrame, 2, inner});
    Builder b(d);
    const double w = inner.width();

    // The A4 portrait columns, shared by the body pages and the header pages.
    const std::vector<double> portraitDetail{9, 44, 38.5, 9.5, 16, 27, 27, 22};
    const std::vector<double> portraitBreakdown{9, 55, 9.5, 16, 27, 27, 45.5};
    if (e.name.contains(QLatin1String("Hyou"))) {
        CoverForm(b, d);
        // For B5 the ratios are 241 / 281 = 0.858 and 166 / 194 = 0.856. The smaller is used, so
        // that the border fits both ways.
        if (e.paper == kPaperJisB5)
            Scale(d, std::min(w / 281.0, inner.height() / 194.0));
    } else if (e.name.startsWith(QLatin1String("A4MTate")) || e.name.startsWith(QLatin1String("A4SMTate"))) {
        // Eight families mean a table with the K_ column, seven one without it.
        HeaderPageForm(b, d, e.families.size() == 8 ? portraitDetail : portraitBreakdown);
    } else if (e.name.startsWith(QLatin1String("A4TateM")) || e.name.startsWith(QLatin1String("A4STateM"))) {
        PageHeader(b, d, w, kBodyRoles, QString());
        LineTable(b, e, Columns(e, portraitDetail), {1, 16}, 7, 9.5, {7, 7.5});
    } else if (e.name.startsWith(QLatin1String("A4TateU")) || e.name.startsWith(QLatin1String("A4STateU"))) {
        PageHeader(b, d, w, kBodyRoles, QString());
        LineTable(b, e, Columns(e, portraitBreakdown), {1, 16}, 7, 9.5, {7, 7.5});
    } else if (e.name.startsWith(QLatin1String("A4")) && e.name.contains(QLatin1String("Yoko"))) {
        // Has to come before the plain "Yoko" test, which the A4 names would match as well and
        // then get the narrower B5 columns.
        PageHeader(b, d, w, kBodyRoles, QString());
        LineTable(b, e, Columns(e, {10.5, 70, 66, 11, 17.5, 29.5, 29.5, 40}), {3, 16}, 7, 9.5, {8, 8});
    } else if (e.name.contains(QLatin1String("Yoko"))) {
        PageHeader(b, d, w, kBodyRoles, QString());
        LineTable(b, e, Columns(e, {8.5, 64, 51.5, 9.5, 17, 29.5, 29.5, 28}), {3, 16}, 6, 8.5, {7, 8});
    } else if (e.name == QLatin1String("Hisago383")) {
        PageHeader(b, d, w, kContinuousRoles, QString());
        LineTable(b, e, Columns(e, {12, 80, 60, 14, 33, 36, 40, 72}), {3, 18}, 8, 14, {10, 10});
    } else if (e.name == QLatin1String("LA4JM1")) {
        PageHeader(b, d, w, kHeaderPageRoles, QStringLiteral("実　行　予　算　書"));
        LineTable(b, e, Columns(e, {8.5, 44, 37.5, 8.5, 16, 25.5, 25.5, 15, 25.5, 25.5, 25.5, 22}), {2, 16}, 7, 9.5,
                  {7, 7});
    } else {
        // Of the present inventory only LA4JU1 gets here. A new name that none of the tests above
        // match would also take this layout and its seven widths.
        PageHeader(b, d, w, kHeaderPageRoles, QStringLiteral("実行予算内訳書"));
        LineTable(b, e, Columns(e, {11, 65, 31, 28, 31, 31, 62}), {14, 16}, 7, 9.5, {8.5, 8.5});
    }
    return d;
}

} // namespace ob::templates
