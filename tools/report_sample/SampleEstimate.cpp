/*
 * Turns an outline of lines, from the renovation sample or a CSV file, into table cells and then
 * into page buffers. Build hands the lines to an Outline_Reader, which answers the table build's
 * questions from a map keyed by parent path and level; Gather_All then runs a module's gather rule
 * over the finished cells. The lines must stand in depth-first order, because parents and the
 * automatic 子 flag are worked out from neighbours in the list.
 */
#include "SampleEstimate.h"

#include "CSVReader.h"

#include <cmath>

namespace Report_Sample {

using ob::rt::Money;
using SheetTable::Record;

// parentPath[n] holds the path under which the next line of level n is filed. A level-1 line with
// ID 1 goes under "0#1" and sets parentPath[2] to "0_1"; a level-2 line after it, ID 2, goes under
// "0_1#2" and sets parentPath[3] to "0_1_2". Each line writes the slot one below its own, so the
// 12 slots hold levels up to 10.
Outline_Reader::Outline_Reader(const std::vector<Line>& lines)
{
    std::vector<QString> parentPath(12, QStringLiteral("0"));
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const int id = int(i) + 1;
        int ko = l.ko;
        if (ko < 0)
            ko = (i + 1 < lines.size() && lines[i + 1].level > l.level) ? 1 : 0;
        const QString path = parentPath[size_t(l.level)];
        parentPath[size_t(l.level) + 1] = path + u'_' + QString::number(id);
        Record r{{QStringLiteral("ID"), id},
                 {QStringLiteral("階層パス"), path},
                 {QStringLiteral("階層"), l.level},
                 {QStringLiteral("子"), ko},
                 {QStringLiteral("材積_FLG"), 0},
                 {QStringLiteral("グループ"), 0},
                 {QStringLiteral("名称"), l.name},
                 {QStringLiteral("規格・仕様"), l.spec},
                 {QStringLiteral("単位"), l.unit},
                 {QStringLiteral("数量"), l.qty},
                 {QStringLiteral("売単価"), l.price},
                 {QStringLiteral("金額"), l.amount},
                 {QStringLiteral("備考"), l.remarks},
                 {QStringLiteral("仕入原価"), l.cost},
                 {QStringLiteral("仕入原価金額"), l.costAmount},
                 {QStringLiteral("最終利益率"), l.rate},
                 {QStringLiteral("最終利益"), l.profit.value_or(l.amount)},
                 {QStringLiteral("原価"), l.cost},
                 {QStringLiteral("原価金額"), l.costAmount},
                 {QStringLiteral("利益率"), l.rate},
                 {QStringLiteral("利益"), l.profit.value_or(l.amount)}};
        m_nodes[path + u'#' + QString::number(l.level)].push_back(r);
    }
}

std::vector<Record> Outline_Reader::Lines(const QString& path, int level)
{
    // value() gives an empty list for an unknown key, so a line without children needs no entry in
    // the map.
    return m_nodes.value(path + u'#' + QString::number(level));
}

double Level1_Sum(const std::vector<Line>& lines)
{
    double sum = 0;
    for (const Line& l : lines)
        if (l.level == 1)
            sum += l.amount;
    return sum;
}

Reports::Report_Source Estimate::Source() const
{
    // The two lambdas read the header and the amount box when they are called, so a later change
    // to this estimate shows in a source already made.
    Reports::Report_Source s;
    s.cells = cells.get();
    s.header = [this] { return header; };
    s.estimateAmount = [this] { return amountBox; };
    return s;
}

Estimate Build(const std::vector<Line>& lines, std::optional<double> amount)
{
    Estimate e;
    const int cols = int(SheetTable::Columns(SheetTable::Table::Jikkou1).size());
    e.cells = std::make_shared<GridWindow::DataCells>(SheetTable::Initial_Rows(int(lines.size())), cols);
    // An amount of 0 counts as given; the level-1 sum is used only when there is no amount at all.
    const double a = amount ? *amount : Level1_Sum(lines);
    Outline_Reader reader(lines);
    SheetTable::Build_Input input{SheetTable::Table::Jikkou1, false, Money::fromDouble(a), !lines.empty()};
    e.built = SheetTable::Build(*e.cells, reader, input);
    // The box text is cut to whole yen, has no commas and takes a backslash as its yen sign:
    // 1500.9 becomes "\1500".
    e.amountBox = QStringLiteral("\\") + QString::number(qint64(a));
    return e;
}

std::vector<Line> Lines_Of(int n, int level, const QString& prefix, double amount)
{
    std::vector<Line> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({level, prefix + QString::number(i), 1, amount, amount});
    return out;
}

std::vector<Line> Renovation_Lines(int detailPages)
{
    struct Work {
        const char16_t* name;
        const char16_t* spec;
        const char16_t* unit;
        double qty;
        double price;
    };
    static const Work works[] = {
        {u"既存床材撤去・処分", u"フローリング　12ｍｍ", u"ｍ2", 32.5, 1800},
        {u"下地合板張り", u"構造用合板　12ｍｍ", u"ｍ2", 32.5, 3200},
        {u"複合フローリング張り", u"オーク突板　ワックス不要", u"ｍ2", 32.5, 8900},
        {u"巾木取付", u"ＭＤＦ　Ｈ６０", u"ｍ", 28, 1250},
        {u"クロス張替え", u"量産品　防カビ", u"ｍ2", 96.4, 1100},
        {u"照明器具交換", u"ＬＥＤシーリング　調光", u"台", 4, 18500},
        {u"コンセント増設", u"２口　アース付", u"箇所", 3, 9800},
        {u"システムキッチン", u"Ｉ型　２５５０　食洗機付", u"式", 1, 1285000},
    };
    static const char16_t* items[] = {u"仮設工事", u"解体工事", u"木工事", u"内装工事", u"電気設備工事", u"住宅設備工事"};
    std::vector<Line> lines;
    // About 25 rows a detail page: one item and its lines take one page.
    const int itemCount = std::max(1, detailPages);
    for (int i = 0; i < itemCount; ++i) {
        // The six item names repeat with a number from the second round on: i = 6 gives "仮設工事2"
        // and i = 12 gives "仮設工事3".
        const QString item = QString::fromUtf16(items[i % 6]) + (i >= 6 ? QString::number(i / 6 + 1) : QString());
        std::vector<Line> below;
        double sum = 0, costSum = 0;
        // The eight works are gone through in turn until there are 23 lines, which with the
        // heading makes 24 rows for the item.
        for (int k = 0; k < 23; ++k) {
            const Work& w = works[k % 8];
            const double amount = w.qty * w.price;
            Line l{2, QString::fromUtf16(w.name), w.qty, w.price, amount, 0, QString::fromUtf16(w.spec),
                   QString::fromUtf16(w.unit), k % 5 == 0 ? QStringLiteral("別途打合せ") : QString()};
            // The budget's figures: a cost of three quarters of the price.
            l.cost = std::round(w.price * 0.75);
            // The unit cost is rounded before it is multiplied. A price of 1,250 and a quantity of
            // 28 give a cost of 938 (from 937.5), a cost amount of 26,264 and, from the amount of
            // 35,000, a profit of 8,736.
            l.costAmount = std::round(l.cost * w.qty);
            l.profit = amount - l.costAmount;
            // A percentage to one decimal: 8,736 / 35,000 is 0.2496, times 1000 rounds to 250, and
            // the rate is 25.0.
            l.rate = std::round(*l.profit / amount * 1000) / 10;
            below.push_back(l);
            sum += amount;
            costSum += l.costAmount;
        }
        // The heading carries the totals of its lines and no unit price, and its rate comes from
        // those totals, not from the lines' rates. It is pushed before them to keep the
        // depth-first order, so that its ko of -1 turns into 1 in the reader.
        Line heading{1, item, 1, 0, sum, -1, QString(), QStringLiteral("式"), QString()};
        heading.costAmount = costSum;
        heading.profit = sum - costSum;
        heading.rate = std::round((sum - costSum) / sum * 1000) / 10;
        lines.push_back(heading);
        lines.insert(lines.end(), below.begin(), below.end());
    }
    return lines;
}

double Renovation_Amount(const std::vector<Line>& lines) { return Level1_Sum(lines) - 12345; }

namespace {

// A figure as the screen shows it: thousands commas, a minus sign or
// parentheses, a yen sign before it. An empty text is no figure.
std::optional<double> Figure(QString text)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    // The backslash, U+00A5 and U+FFE5 all count as a yen sign. The parentheses are already off
    // here, so "(\1,500)" reads as -1500, while "\(1,500)" is no figure.
    if (text.startsWith(u'\\') || text.startsWith(QChar(0x00A5)) || text.startsWith(QChar(0xFFE5)))
        text = text.mid(1);
    text.remove(u',');
    bool ok = false;
    const double v = text.toDouble(&ok);   // C locale, never the user's
    if (!ok || text.isEmpty() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

} // namespace

std::optional<std::vector<Line>> Lines_From_Csv(const QByteArray& bytes, QString* error)
{
    const auto fail = [&](int line, const QString& what) -> std::optional<std::vector<Line>> {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(line).arg(what);
        return std::nullopt;
    };
    // The CSV import's reader reads a file as UTF-8 by its byte-order mark.
    static const QByteArray bom("\xEF\xBB\xBF");
    const CSV_Reader::Lines read = CSV_Reader::Parse_Lines(bytes.startsWith(bom) ? bytes : bom + bytes);
    if (!read.ok) {
        if (error)
            *error = read.error_text;
        return std::nullopt;
    }
    const QStringList& rows = read.lines;
    if (rows.isEmpty() || rows.front().trimmed() != kLinesHeader)
        return fail(1, QStringLiteral("the header row must be \"%1\"").arg(kLinesHeader));
    constexpr int kFields = 8;
    constexpr int kDeepest = 10;
    std::vector<Line> lines;
    for (int n = 1; n < rows.size(); ++n) {
        const int lineNo = n + 1;
        if (rows[n].trimmed().isEmpty())
            continue;
        if (CSV_Reader::Field_Count(rows[n]) < kFields)
            return fail(lineNo, QStringLiteral("%1 fields, not %2").arg(CSV_Reader::Field_Count(rows[n])).arg(kFields));
        const std::vector<CSV_Reader::Entry> f = CSV_Reader::Split_Line(rows[n], kFields, CSV_Reader::Blanks::Kept);
        bool ok = false;
        const int level = f[0].text.trimmed().toInt(&ok);
        // A line may lie at most one level below the one before it, and the first must be level 1,
        // so that each line has a parent. After a level-2 line, levels 1 to 3 are allowed. The
        // limit of 10 also keeps Outline_Reader within its path slots.
        const int deepest = lines.empty() ? 1 : std::min(lines.back().level + 1, kDeepest);
        if (!ok || level < 1 || level > deepest)
            return fail(lineNo, QStringLiteral("階層 \"%1\" must be a whole number from 1 to %2").arg(f[0].text).arg(deepest));
        Line l;
        l.level = level;
        l.name = f[1].text.trimmed();
        l.spec = f[2].text.trimmed();
        l.unit = f[3].text.trimmed();
        l.remarks = f[7].text.trimmed();
        const struct {
            int field;
            const char16_t* caption;
            double* value;
        } figures[] = {{4, u"数量", &l.qty}, {5, u"単価", &l.price}, {6, u"金額", &l.amount}};
        // 金額 comes last because an empty one is worked out from the two figures before it: 2 at
        // 1,500 gives 3,000. An empty 数量 becomes 0, not the default 1 of a Line, and then makes an
        // empty 金額 0 as well.
        for (const auto& g : figures) {
            const QString text = f[std::size_t(g.field)].text.trimmed();
            if (text.isEmpty()) {
                *g.value = g.field == 6 ? l.qty * l.price : 0;
                continue;
            }
            const std::optional<double> v = Figure(text);
            if (!v)
                return fail(lineNo, QStringLiteral("%1 \"%2\" is not a figure").arg(QString::fromUtf16(g.caption), text));
            *g.value = *v;
        }
        // The file has no cost columns, so the costs and the rate stay 0 and the profit, left
        // unset, is later taken as the amount.
        lines.push_back(l);
    }
    if (lines.empty())
        return fail(rows.size(), QStringLiteral("the file holds no line"));
    return lines;
}

std::vector<Reports::Page_Buffer> Gather_All(const Reports::Module_Config& config, const Estimate& e, int32_t kaipage,
                                             int16_t zeroCode, int32_t firstPage)
{
    return Gather_All(config, e, kaipage, Reports::Zero_Rule::From_Code(zeroCode), firstPage);
}

std::vector<Reports::Page_Buffer> Gather_All(const Reports::Module_Config& config, const Estimate& e, int32_t kaipage,
                                             const Reports::Zero_Rule& zero, int32_t firstPage)
{
    Reports::Run_State state;
    state.Last_Row = SheetTable::Search_Last_Row(*e.cells) - 1;
    state.Kaipage_flg = kaipage;
    state.zero = zero;
    state.Page_No = firstPage;
    std::vector<Reports::Page_Buffer> pages;
    Reports::Page_Buffer buffer(config.shape);
    // A module with a header page starts a run at page 1 or below with it.
    state.Header_Page = !config.headerTemplateFile.isEmpty() && firstPage <= 1;
    // The page cap ends the loop even if a gather rule goes on asking for pages.
    while (config.gather->More_Pages(state) && pages.size() < 100000) {
        buffer.Clear();
        config.gather->Page(buffer, state, e.Source());
        // Only the first round can be the header page. The buffer is stored as a copy, since the
        // next round clears and fills it again.
        state.Header_Page = false;
        pages.push_back(buffer);
        ++state.Page_No;
    }
    return pages;
}

} // namespace Report_Sample
