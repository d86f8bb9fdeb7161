/*
 * Holds the table of report templates and answers questions about it. Build fills the table once,
 * at the first call of Inventory, from small helpers that spell out the object names; the lookups,
 * file names and required objects are all derived from that one shared, constant list. A
 * template's objects are its singles, an optional image, and each line family repeated for every
 * line.
 */
#include "TemplateInventory.h"

namespace ob::templates {

namespace {

// Both ends are included: "H_", 1, 4 gives H_1 to H_4. If last is below first the list is empty.
QStringList Range(const QString& prefix, int first, int last)
{
    QStringList names;
    for (int n = first; n <= last; ++n)
        names << prefix + QString::number(n);
    return names;
}

// 4 + 8 + 5 + 5 + 3 = 25 names; with the image that makes the 26 objects entered for each cover.
QStringList CoverSingles()
{
    return Range(QStringLiteral("H_"), 1, 4) + Range(QStringLiteral("K_"), 1, 8) +
           Range(QStringLiteral("Zei_"), 1, 5) + Range(QStringLiteral("U_"), 1, 5) +
           QStringList{QStringLiteral("YUBIN"), QStringLiteral("TEL"), QStringLiteral("FAX")};
}

QStringList PageHeader() { return Range(QStringLiteral("H_"), 1, 6); }
QStringList PageHeaderWithoutTitle() { return QStringList{QStringLiteral("H_1")} + Range(QStringLiteral("H_"), 3, 6); }

// With five tax lines and no bank this gives 5 + 5 + 8 + 5 + 3 = 26 names; with seven and the
// bank's four, 32.
QStringList HeaderPageSingles(int taxLines, bool bank)
{
    QStringList names = PageHeaderWithoutTitle() + Range(QStringLiteral("Zei_"), 1, taxLines);
    if (bank)
        names += QStringList{QStringLiteral("Furi1"), QStringLiteral("Furi2"), QStringLiteral("Furi3"),
                             QStringLiteral("Furi5")};
    names += Range(QStringLiteral("Ko_"), 1, 8) + Range(QStringLiteral("U_"), 1, 5);
    names += QStringList{QStringLiteral("YUBIN"), QStringLiteral("TEL"), QStringLiteral("FAX")};
    return names;
}

// The order is the order of the printed columns, and DescribeForm assigns its widths by position.
// The number of families also matters: it picks the columns of a first page by whether there are
// eight.
const QStringList kDetail{"N_", "M_", "K_", "T_", "S_", "Ta_", "Ki_", "Te_"};
const QStringList kBreakdown{"N_", "M_", "T_", "S_", "Ta_", "Ki_", "Te_"};
const QStringList kBudgetDetail{"N_", "M_", "K_", "T_", "S_", "G_", "GK_", "R_", "Ta_", "Ki_", "Ri_", "Te_"};
const QStringList kBudgetBreakdown{"N_", "M_", "JK_", "R_", "MK_", "RK_", "Te_"};

std::vector<TemplateEntry> Build()
{
    const QString L1 = kFormFrame, L2 = kDataFrame;
    std::vector<TemplateEntry> t;
    for (const char* paper : {"A4", "B5"})
        for (const char* variant : {"1", "2"})
            for (const char* colour : {"B", "C"}) {
                // Compared as strings, because == on two char pointers would compare addresses.
                const bool a4 = QLatin1String(paper) == QLatin1String("A4");
                // The values follow the order of TemplateEntry's fields. The count, here 26, is
                // written out and not computed, so it must be changed along with singles, families
                // or lines. The blue and the black cover share one module.
                t.push_back({QString::fromLatin1(paper) + colour + "Hyou" + variant, a4 ? kPaperA4 : kPaperJisB5,
                             kLandscape, kUnitMm, L1, CoverSingles(), true, {}, 0, 26,
                             QStringLiteral("P%1Hyoushi%2").arg(paper, variant)});
            }
    t.push_back({"A4TateM1", kPaperA4, kPortrait, kUnitMm, L2, PageHeader(), false, kDetail, 26, 214, "PMA4Tate1"});
    t.push_back({"A4TateU1", kPaperA4, kPortrait, kUnitMm, L2, PageHeader(), false, kBreakdown, 26, 188, "PUA4Tate1"});
    for (const char* v : {"1", "2"}) {
        t.push_back({QStringLiteral("A4MTateM%1").arg(v), kPaperA4, kPortrait, kUnitMm, L2, HeaderPageSingles(5, false),
                     true, kDetail, 16, 155, QStringLiteral("PMA4MTate%1").arg(v)});
    }
    for (const char* v : {"1", "2"}) {
        t.push_back({QStringLiteral("A4MTateU%1").arg(v), kPaperA4, kPortrait, kUnitMm, L2, HeaderPageSingles(5, false),
                     true, kBreakdown, 16, 139, QStringLiteral("PUA4MTate%1").arg(v)});
    }
    t.push_back({"A4SMTateM1", kPaperA4, kPortrait, kUnitMm, L2, HeaderPageSingles(7, true), true, kDetail, 16, 161,
                 "PMA4SMTate1"});
    // Loads through the same module as A4SMTateM1, and DocumentTitle relies on that to call it an
    // invoice.
    t.push_back({"A4STateM1", kPaperA4, kPortrait, kUnitMm, L2, PageHeader(), false, kDetail, 26, 214, "PMA4SMTate1"});
    t.push_back({"A4SMTateU1", kPaperA4, kPortrait, kUnitMm, L2, HeaderPageSingles(7, true), true, kBreakdown, 16, 145,
                 "PUA4SMTate1"});
    t.push_back({"A4STateU1", kPaperA4, kPortrait, kUnitMm, L2, PageHeader(), false, kBreakdown, 26, 188, "PUA4SMTate1"});
    t.push_back({"A4BYoko1", kPaperA4, kLandscape, kUnitMm, L2, PageHeader(), false, kDetail, 17, 142, "PMA4Yoko1"});
    t.push_back({"A4CYoko1", kPaperA4, kLandscape, kUnitMm, L2, PageHeader(), false, kDetail, 17, 142, "PUA4Yoko1"});
    t.push_back({"B5BYoko1", kPaperJisB5, kLandscape, kUnitMm, L2, PageHeader(), false, kDetail, 15, 126, "PMB5Yoko1"});
    t.push_back({"B5CYoko1", kPaperJisB5, kLandscape, kUnitMm, L2, PageHeader(), false, kDetail, 15, 126, "PUB5Yoko1"});
    t.push_back({"Hisago383", kPaperCustom, kPortrait, kUnitInch, L2, PageHeader(), false, kDetail, 16, 134,
                 "PUHisago383"});
    t.push_back({"LA4JM1", kPaperA4, kLandscape, kUnitMm, L2, PageHeaderWithoutTitle(), false, kBudgetDetail, 17, 209,
                 "PMLA4J1"});
    t.push_back({"LA4JU1", kPaperA4, kLandscape, kUnitMm, L2, PageHeaderWithoutTitle(), false, kBudgetBreakdown, 17, 124,
                 "PULA4J1"});
    return t;
}

} // namespace

const std::vector<TemplateEntry>& Inventory()
{
    // Built on first use and never changed afterwards, so pointers to its entries stay valid until
    // the program ends.
    static const std::vector<TemplateEntry> entries = Build();
    return entries;
}

// Wants the exact name without "Q" and ".v30": "A4TateM1" is found, "QA4TateM1" is not. Returns
// null for an unknown name, which the caller must test.
const TemplateEntry* FindTemplate(const QString& name)
{
    for (const TemplateEntry& e : Inventory())
        if (e.name == name)
            return &e;
    return nullptr;
}

QString FileName(const TemplateEntry& entry, bool eraQ)
{
    return (eraQ ? QStringLiteral("Q") : QString()) + entry.name + QStringLiteral(".v30");
}

// Each plain file is followed directly by its twin, as in A4TateM1.v30, QA4TateM1.v30.
QStringList TemplateFiles()
{
    QStringList files;
    for (const TemplateEntry& e : Inventory())
        files << FileName(e, false) << FileName(e, true);
    return files;
}

QString LineObject(const QString& family, int line) { return family + QString::number(line); }

// For A4TateM1 this yields 6 singles and 8 * 26 = 208 cells, the 214 of its count. A cover has no
// families, so the last loop adds nothing.
std::vector<RequiredObject> RequiredObjects(const TemplateEntry& entry)
{
    std::vector<RequiredObject> objects;
    for (const QString& name : entry.singles)
        objects.push_back({name, ObjectKind::Text});
    if (entry.image)
        objects.push_back({QStringLiteral("I_1"), ObjectKind::Image});
    for (const QString& family : entry.families)
        for (int line = 1; line <= entry.lines; ++line)
            objects.push_back({LineObject(family, line), ObjectKind::Text});
    return objects;
}

// Goes by the module, not the template's name. An entry that matches none of the tests is titled
// as an estimate.
QString DocumentTitle(const TemplateEntry& entry)
{
    if (entry.module.contains(QLatin1String("Hyoushi")))
        return QStringLiteral("表紙");
    if (entry.module.contains(QLatin1String("SMTate")))
        return QStringLiteral("請求書");
    if (entry.module.contains(QLatin1String("LA4J")))
        return QStringLiteral("実行予算書");
    return QStringLiteral("御見積書");
}

// Matches the whole prefix with its underscore. The item number "N_" is not among them, so it is
// not right-aligned.
bool IsFigureFamily(const QString& family)
{
    static const QStringList figures{"S_", "Ta_", "Ki_", "G_", "GK_", "R_", "Ri_", "JK_", "MK_", "RK_"};
    return figures.contains(family);
}

} // namespace ob::templates
