/*
 * Maps key names to grid columns for four layouts and copies the chosen columns, cell by cell,
 * into adjacent sort columns. One table holds the column numbers of the four layouts, and
 * Entries() filters it for the layout asked for. Copy() runs the whole path: Read_Keys turns box
 * texts into entries, First_Sort_Column gives the destination, and the Cells callbacks read and
 * write the grid. An unknown layout name gives no entries, and so nothing is copied.
 */
#include "SortKeyTable.h"

#include <algorithm>

namespace Sort_Keys {

namespace {

// The four numbers are the columns of one entry in the four layouts: 原価 is column 6 in "sekisan",
// 11 in "zaiseki" and absent from both masters.
struct Row {
    const char16_t* name;
    int sekisan, zaiseki, mastSekisan, mastZaiseki;   // 0: not in that layout
    bool text;
};

// One row per entry, in list order.
constexpr Row Table[] = {
    {u"名称", 2, 0, 2, 0, true},          {u"規格・仕様", 3, 0, 3, 0, true},   {u"単位", 4, 0, 4, 0, true},
    {u"材種", 0, 2, 0, 2, true},          {u"等級", 0, 3, 0, 3, true},         {u"厚", 0, 5, 0, 5, false},
    {u"幅", 0, 6, 0, 6, false},           {u"長", 0, 7, 0, 7, false},          {u"材積", 0, 8, 0, 8, false},
    {u"数量", 5, 9, 0, 0, false},         {u"材積合計", 0, 10, 0, 0, false},   {u"原価", 6, 11, 0, 0, false},
    {u"原価金額", 7, 12, 0, 0, false},    {u"利益率", 8, 13, 0, 0, false},     {u"単価", 9, 14, 0, 0, false},
    {u"売単価", 10, 15, 0, 0, false},     {u"金額", 11, 16, 0, 0, false},      {u"利益", 12, 17, 0, 0, false},
    {u"仕入原価", 13, 18, 5, 9, false},   {u"仕入原価金額", 14, 19, 0, 0, false}, {u"最終利益率", 15, 20, 0, 0, false},
    {u"最終利益", 16, 21, 0, 0, false},   {u"原価１", 0, 0, 6, 10, false},     {u"原価２", 0, 0, 7, 11, false},
    {u"原価３", 0, 0, 8, 12, false},      {u"備考", 17, 22, 9, 13, true},
};

// The numbers returned tie in with the cases of Column() and the order of First in
// First_Sort_Column; a new layout has to be added in all three.
int Layout_Index(const QString& layout)
{
    if (layout == QLatin1String("sekisan"))
        return 0;
    if (layout == QLatin1String("zaiseki"))
        return 1;
    if (layout == QLatin1String("Mast1_sekisan"))
        return 2;
    if (layout == QLatin1String("Mast1_zaiseki"))
        return 3;
    return -1;
}

// Expects 0 to 3. Another value would be read as layout 3, which is why Entries() turns −1 away
// before calling.
int Column(const Row& row, int layout)
{
    switch (layout) {
    case 0: return row.sekisan;
    case 1: return row.zaiseki;
    case 2: return row.mastSekisan;
    default: return row.mastZaiseki;
    }
}

} // namespace

std::vector<Entry> Entries(const QString& layout)
{
    std::vector<Entry> entries;
    const int l = Layout_Index(layout);
    if (l < 0)
        return entries;
    for (const Row& row : Table)
        if (const int c = Column(row, l); c != 0)
            entries.push_back({QString::fromUtf16(row.name), c, row.text});
    return entries;
}

int First_Sort_Column(const QString& layout)
{
    static constexpr int First[] = {22, 24, 10, 14};
    const int l = Layout_Index(layout);
    return l < 0 ? 0 : First[l];
}

// The mode is passed on unchanged, so an unfamiliar mode makes a name for which Entries() is
// empty. Copy_Layout treats the same mode as timber.
QString List_Layout(const QString& activeForm, const QString& sekisanMode, const QString& workMode,
                    const QString& mastMode)
{
    if (activeForm == QLatin1String("Main002"))
        return sekisanMode;
    if (activeForm == QLatin1String("Main003"))
        return workMode;
    if (activeForm == QLatin1String("EditMast1"))
        return QStringLiteral("Mast1_") + mastMode;
    return {};
}

QString Copy_Layout(const QString& activeForm, const QString& sekisanMode, const QString& workMode,
                    const QString& mastMode)
{
    const auto pick = [](const QString& mode, const char* detail, const char* timber) {
        return QString::fromLatin1(mode == QLatin1String("sekisan") ? detail : timber);
    };
    if (activeForm == QLatin1String("Main002"))
        return pick(sekisanMode, "sekisan", "zaiseki");
    if (activeForm == QLatin1String("Main003"))
        return pick(workMode, "sekisan", "zaiseki");
    if (activeForm == QLatin1String("EditMast1"))
        return pick(mastMode, "Mast1_sekisan", "Mast1_zaiseki");
    return {};
}

std::vector<Entry> Read_Keys(const QString& layout, const QStringList& boxTexts)
{
    return Read_Keys(Entries(layout), boxTexts);
}

std::vector<Entry> Read_Keys(const std::vector<Entry>& entries, const QStringList& boxTexts)
{
    std::vector<Entry> keys;
    for (int n = 0; n < 6 && n < boxTexts.size(); ++n) {
        const QString t = boxTexts[n].trimmed();
        if (t.isEmpty() || t == No_Key)
            break;
        auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == t; });
        if (it == entries.end())
            break;   // a text that is no entry ends the keys
        // A name picked in two boxes is kept twice and takes two sort columns.
        keys.push_back(*it);
    }
    return keys;
}

// Negative zero compares equal to 0 and so also gives "0". Fifteen significant digits drop the
// binary tail: 0.1 + 0.2 becomes "0.3".
QString Number_Text(double v) { return v == 0 ? QStringLiteral("0") : QString::number(v, 'g', 15); }

// lastRow is exclusive. With the keys 名称 and 金額 in "sekisan", a row gets the text of column 2 in
// column 22 and the number of column 11 in column 23. Sort columns beyond the returned count keep
// their old contents, so a caller has to sort by that many columns and no more.
int Copy(const QString& layout, const QStringList& boxTexts, int lastRow, const Cells& cells)
{
    const std::vector<Entry> keys = Read_Keys(layout, boxTexts);
    const int first = First_Sort_Column(layout);
    for (int r = 1; r < lastRow; ++r)
        for (int n = 0; n < int(keys.size()); ++n) {
            const Entry& k = keys[size_t(n)];
            cells.set(r, first + n, k.text ? cells.text(r, k.col) : Number_Text(cells.value(r, k.col)));
        }
    return int(keys.size());
}

} // namespace Sort_Keys
