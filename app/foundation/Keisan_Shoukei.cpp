/*
 * Rebuilds the figures of lines that head a lower level from the sums of that level. Rolled_Up is
 * the single rule: it turns five sums into a Parent_Figures, which Holds compares with a stored
 * line and Write puts into one. Carry_Up applies the rule along one path towards level 1, handing
 * each line's change on to the next sum in memory, while Mend_Subtotals applies it to the whole
 * estimate, deepest lines first. Both work out their figures completely before writeWanted stores
 * the ones that differ. Rounding and the sign of the profit rate follow MOption_Data, read at each
 * call.
 */
#include "Keisan_Shoukei.h"

#include "Declare1.h"
#include "File1.h"
#include "File1_Query.h"
#include "Keisan.h"

#include "dao/Dao.h"
#include "forms/Prompter.h"
#include "runtime/text.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Declare1;
using ob::dao::Recordset;
using ob::rt::Money;

namespace Keisan {

namespace {

// Holds compares this text with the stored one character by character, so a change here makes
// every subtotal line count as different and be rewritten at the next mend.
const QString Subtotal_Text = QStringLiteral("****  小計  ****");
// In the order of Level_Sums, cost first; Goukei_Array has 金額 first, so the two arrays cannot be
// exchanged index for index.
const char* const Sum_Names[5] = {"原価金額", "金額", "利益", "仕入原価金額", "最終利益"};

// To whole yen by the rule in MOption_Data[0]: 31.5 becomes 31 under "1", 32 under "2" and 32
// under anything else, which rounds half up.
Money rounded(double v)
{
    double r = 0;
    if (MOption_Data[0] == QLatin1String("1"))
        Kirisute_RTN(v, -1, r);
    else if (MOption_Data[0] == QLatin1String("2"))
        Kiriage_RTN(v, -1, r);
    else
        Shishagonyu_RTN(v, -1, r);
    return Money::fromDouble(r);
}

double rate(Money amount, Money cost)
{
    double r = 0;
    Riekiritu_Keisan2(amount, cost, r);
    return r;
}

QString name(const char* utf8) { return QString::fromUtf8(utf8); }

// A Null field never matches, not even a sum of 0, so a line with Null figures is rewritten with
// real zeros.
bool holdsMoney(Recordset& rs, const char* f, Money m)
{
    const ob::dao::Field fd = rs[name(f)];
    return !fd.isNull() && fd.money() == m;
}

// Compares exactly, without a tolerance: a rate that differs in its last digit counts as a change
// and gets the line written.
bool holdsDouble(Recordset& rs, const char* f, double d)
{
    const ob::dao::Field fd = rs[name(f)];
    return !fd.isNull() && fd.toDouble() == d;
}

bool holdsLong(Recordset& rs, const char* f, int n)
{
    const ob::dao::Field fd = rs[name(f)];
    return !fd.isNull() && fd.toLong() == n;
}

// One line of the estimate as the carrying and mending read it.
struct Line {
    int id = 0;
    QString path;        // 階層パス, trimmed
    int level = 0;       // 階層
    int ko = 0;          // 子
    int zaiseki = 0;     // 材積_FLG
    double quantity = 0; // 数量, Null as 0
    Level_Sums amounts{};
};

// Names a level by path and depth together, as in "0_12|2"; every map of levels here uses this
// form, so its lookups must build their keys through it too.
QString levelKey(const QString& path, int level) { return path + u'|' + QString::number(level); }

// The level a line heads: its lines' path and level.
QString lowerKey(const Line& l)
{
    return levelKey(l.path + u'_' + File1::Key_Text(l.id), l.level + 1);
}

// Every line of rs, one pass.
std::vector<Line> readLines(Recordset& rs)
{
    std::vector<Line> out;
    if (rs.recordCount() <= 0)
        return out;
    const ob::dao::Field id = rs[QStringLiteral("ID")], path = rs[QStringLiteral("階層パス")],
                         level = rs[QStringLiteral("階層")];
    // Only a table with the field 材積_FLG has 子, 数量 and that flag read. For the other kind the
    // three stay 0, so its lines never count as heads.
    bool detail = false;
    for (int i = 0; i < rs.fieldCount() && !detail; ++i)
        detail = rs.fieldName(i) == QStringLiteral("材積_FLG");
    std::optional<ob::dao::Field> ko, zaiseki, quantity;
    if (detail) {
        ko = rs[QStringLiteral("子")];
        zaiseki = rs[QStringLiteral("材積_FLG")];
        quantity = rs[QStringLiteral("数量")];
    }
    std::array<ob::dao::Field, 5> sums{rs[name(Sum_Names[0])], rs[name(Sum_Names[1])], rs[name(Sum_Names[2])],
                                       rs[name(Sum_Names[3])], rs[name(Sum_Names[4])]};
    out.reserve(size_t(rs.recordCount()));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const ob::dao::StoredRow row = rs.storedRow();
        Line l;
        l.id = row.toLong(id);
        l.path = ob::rt::Trim(row.toText(path));
        l.level = row.toLong(level);
        if (detail) {
            l.ko = row.toLong(*ko);
            l.zaiseki = row.toLong(*zaiseki);
            l.quantity = row.toDouble(*quantity);
        }
        for (size_t k = 0; k < 5; ++k)
            l.amounts[k] = row.money(sums[k]);
        out.push_back(std::move(l));
    }
    return out;
}

// Adds the amounts held in memory, not the stored ones, so a head corrected earlier in
// Mend_Subtotals enters its parent's sum with its new figures.
Level_Sums sumOf(const std::vector<Line>& lines, const std::vector<int>& members)
{
    Level_Sums s{};
    for (int i : members)
        for (size_t k = 0; k < 5; ++k)
            s[k] += lines[size_t(i)].amounts[k];
    return s;
}

// The figures of parent line l for its level's sums, by its kind.
Parent_Figures figuresOf(const Line& l, const Level_Sums& s)
{
    // The kind of the line is kept: 子 = 2 stays a composite item and any other head is a subtotal.
    // As both flags come from the same test, a composite item without quantity is not given the
    // quantity 1 here.
    return Rolled_Up(s, l.ko == 2, l.zaiseki == 1, l.quantity, l.ko == 2);
}

// Writes the figures wanted of the lines of rs that differ from them, each
// found by its key. Gives the number written.
int writeWanted(Recordset& rs, const QHash<int, Parent_Figures>& wanted)
{
    if (wanted.isEmpty() || rs.recordCount() <= 0)
        return 0;
    int written = 0;
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        // The hash gives the lines in no fixed order, which does no harm because the figures no
        // longer depend on one another. A key that is not found or a line that already holds its
        // figures is passed over and not counted.
        rs.findFirst(QStringLiteral("ID"), it.key());
        if (rs.noMatch() || Holds(rs, *it))
            continue;
        rs.edit();
        Write(rs, *it);
        rs.update();
        ++written;
    }
    return written;
}

// A path as the program makes them: "0", then "_" and a key, again and again.
bool plainPath(const QString& path)
{
    // Accepts "0" and "0_12_7", refuses "0__7" and "0_". The limit to codes below 128 is needed
    // because isDigit also accepts digits of other scripts, such as full-width ones. Carry_Up
    // relies on this form when it splits the path and sets its parts into SQL text.
    if (!path.startsWith(u'0'))
        return false;
    for (QChar c : path)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'_')
            return false;
    return !path.contains(QStringLiteral("__")) && !path.endsWith(u'_');
}

} // namespace

Parent_Figures Rolled_Up(const Level_Sums& S, bool grouped, bool timber, double quantity, bool wasComposite)
{
    const bool listBase = MOption_Data[7] == QLatin1String("1");
    const Money costSum = S[0], amountSum = S[1], profitSum = S[2], purchaseSum = S[3], finalSum = S[4];
    Parent_Figures f;
    f.zaiseki = timber ? 1 : 0;
    // For a grouped level the sums become the unit values and the amounts are those times the
    // quantity. With sums of cost 1000, amount 1500 and purchase 900 and a quantity of 2, the
    // amounts are 2000, 3000 and 1800, the profit 1000 and the final profit 1200. The profits are
    // taken from the rounded amounts, so they always agree with them.
    if (grouped) {
        f.ko = 2;
        f.genka = costSum;
        f.tanka = amountSum;
        f.uriTanka = amountSum;
        f.shiire = purchaseSum;
        double q = quantity;
        // A parent that was a subtotal has no quantity: as a composite item
        // it stands once for its level, so the level's amount stays in the
        // estimate.
        if (q == 0 && !wasComposite) {
            q = 1;
            f.quantity = q;
        }
        if (q != 0) {
            const Money cost = rounded(costSum.toDouble() * q), amount = rounded(amountSum.toDouble() * q),
                        purchase = rounded(purchaseSum.toDouble() * q);
            f.amounts = {cost, amount, amount - cost, purchase, amount - purchase};
            f.rate = listBase ? -rate(amount, cost) : rate(amount, cost);
            f.finalRate = rate(amount, purchase);
        } else {
            // A composite item with quantity 0 keeps zero amounts, so its rates come from the unit
            // values instead.
            f.rate = rate(amountSum, costSum);
            f.finalRate = rate(amountSum, purchaseSum);
        }
        return f;
    }
    // A subtotal takes the five sums unchanged, profits included, and has no unit values and no
    // quantity of its own. Its classes are cleared unless the level is a timber list.
    f.ko = 1;
    f.spec = Subtotal_Text;
    f.quantity = 0.0;
    f.amounts = {costSum, amountSum, profitSum, purchaseSum, finalSum};
    f.rate = listBase ? -rate(amountSum, costSum) : rate(amountSum, costSum);
    f.finalRate = rate(amountSum, purchaseSum);
    f.clearClasses = !timber;
    return f;
}

// Must test the same fields that Write sets: one left out here would stay stale in the table, and
// one left out there would make the line differ at every run. The optional parts are compared only
// when the rule sets them.
bool Holds(Recordset& rs, const Parent_Figures& f)
{
    if (!holdsLong(rs, "子", f.ko) || !holdsLong(rs, "材積_FLG", f.zaiseki))
        return false;
    if (f.spec && rs[QStringLiteral("規格・仕様")].toText() != *f.spec)
        return false;
    if (f.quantity && !holdsDouble(rs, "数量", *f.quantity))
        return false;
    if (!holdsMoney(rs, "原価", f.genka) || !holdsMoney(rs, "単価", f.tanka) || !holdsMoney(rs, "売単価", f.uriTanka)
        || !holdsMoney(rs, "仕入原価", f.shiire))
        return false;
    for (size_t k = 0; k < 5; ++k)
        if (!holdsMoney(rs, Sum_Names[k], f.amounts[k]))
            return false;
    if (!holdsDouble(rs, "利益率", f.rate) || !holdsDouble(rs, "最終利益率", f.finalRate))
        return false;
    if (f.clearClasses)
        for (const char* c : {"分類_1", "分類_2", "分類_3"})
            if (!holdsLong(rs, c, 0))
                return false;
    return true;
}

void Write(Recordset& rs, const Parent_Figures& f)
{
    rs[QStringLiteral("子")].setValue(f.ko);
    // Without a value here the stored text stays, so a composite item keeps its own specification;
    // the same goes for the quantity below.
    if (f.spec)
        rs[QStringLiteral("規格・仕様")].setValue(*f.spec);
    if (f.quantity)
        rs[QStringLiteral("数量")].setValue(*f.quantity);
    rs[QStringLiteral("原価")].setMoney(f.genka);
    rs[QStringLiteral("単価")].setMoney(f.tanka);
    rs[QStringLiteral("売単価")].setMoney(f.uriTanka);
    rs[QStringLiteral("仕入原価")].setMoney(f.shiire);
    for (size_t k = 0; k < 5; ++k)
        rs[name(Sum_Names[k])].setMoney(f.amounts[k]);
    rs[QStringLiteral("利益率")].setValue(f.rate);
    rs[QStringLiteral("最終利益率")].setValue(f.finalRate);
    if (f.clearClasses)
        for (const char* c : {"分類_1", "分類_2", "分類_3"})
            rs[name(c)].setValue(0);
    rs[QStringLiteral("材積_FLG")].setValue(f.zaiseki);
}

namespace {

// A money sum as a query gives it: Null (no line) as 0.
Money sumValue(const QVariant& v)
{
    if (v.isNull())
        return Money();
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    // A sum that does not arrive as Money is taken as a whole number already in Money's scaled
    // units, so it must not be scaled again.
    return Money::fromScaled(v.toLongLong());
}

} // namespace

int Carry_Up(int id, const QString& path, int level)
{
    // The levels from the line's own up to level 2, and the line above each
    // (the line's own level first).
    if (level <= 1 || !plainPath(path))
        return 0;
    const QStringList segments = path.split(u'_');
    // A path has one segment per level: "0" is level 1, "0_12" level 2. With any other pairing the
    // prefixes built below would name the wrong levels, so nothing is carried.
    if (segments.size() != level)
        return 0;
    QStringList levels, above;
    QHash<QString, int> stepOfKey;
    std::vector<int> aboveIds;
    for (int k = level; k >= 2; --k) {
        const QString p = segments.mid(0, k).join(u'_');
        levels << QStringLiteral("(階層パス = '%1' AND 階層 = %2)").arg(p).arg(k);
        stepOfKey.insert(levelKey(p, k), int(aboveIds.size()));
        above << segments[k - 1];
        aboveIds.push_back(segments[k - 1].toInt());
    }
    Q_UNUSED(id);
    // The sums of those levels as stored now (the line and its level written).
    std::vector<Level_Sums> sums(aboveIds.size());
    {
        // One query reads all levels before any head is written. A level without lines gives no
        // row and keeps its zero sums.
        Recordset s = DB_Sekisan.openRecordset(
            QStringLiteral("SELECT 階層パス, 階層, SUM(原価金額), SUM(金額), SUM(利益), SUM(仕入原価金額), SUM(最終利益) "
                           "FROM 積算2 WHERE 見積NO = %1 AND (%2) GROUP BY 階層パス, 階層")
                .arg(Mitumori_No)
                .arg(levels.join(QStringLiteral(" OR "))));
        if (s.recordCount() > 0)
            for (s.moveFirst(); !s.eof(); s.moveNext()) {
                const auto it = stepOfKey.constFind(levelKey(ob::rt::Trim(s.field(0).toText()), s.field(1).toLong()));
                if (it == stepOfKey.constEnd())
                    continue;
                for (int k = 0; k < 5; ++k)
                    sums[size_t(*it)][size_t(k)] = sumValue(s.field(2 + k).value());
            }
    }
    // The lines above, written through where their figures change.
    Recordset rs = DB_Sekisan.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 見積NO = %2 AND ID IN (%3)")
                                                .arg(QStringLiteral("積算2"))
                                                .arg(Mitumori_No)
                                                .arg(above.join(u',')));
    std::vector<Line> heads = readLines(rs);
    QHash<int, const Line*> byId;
    for (const Line& l : heads)
        byId.insert(l.id, &l);
    QHash<int, Parent_Figures> figures;
    // What the line below took on, carried into the sums of the level holding it.
    Level_Sums change{};
    for (size_t step = 0; step < aboveIds.size(); ++step) {
        // A break also ends the way for the lines further up, since nothing below them changes any
        // more; the figures already worked out are still written.
        const Line* a = byId.value(aboveIds[step]);
        const QString below = segments.mid(0, level - int(step)).join(u'_');
        // Only a line that heads this level of detail lines is carried; a
        // plain line or a timber head over detail lines is left as it is.
        if (!a || a->ko == 0 || a->zaiseki == 1 || lowerKey(*a) != levelKey(below, level - int(step)))
            break;
        // The stored sum still contains the old amounts of the head one step down, so only the
        // difference is added. If that head goes from 1000 to 1200, a level sum of 5000 counts as
        // 5200. At the first step the change is zero, because the caller has already written the
        // line itself.
        Level_Sums s = sums[step];
        for (size_t k = 0; k < 5; ++k)
            s[k] += change[k];
        const Parent_Figures f = figuresOf(*a, s);
        for (size_t k = 0; k < 5; ++k)
            change[k] = f.amounts[k] - a->amounts[k];
        figures.insert(a->id, f);
    }
    return writeWanted(rs, figures);
}

int Mend_Subtotals()
{
    if (!DB_Sekisan.isOpen() || Mitumori_No < 1)
        return 0;
    int written = 0;
    File1::In_Transaction(DB_Sekisan, [&] {
        Recordset rs = File1::Open_Estimate_Lines(DB_Sekisan, QStringLiteral("積算2"), Mitumori_No);
        Recordset timber = File1::Open_Estimate_Lines(DB_Sekisan, QStringLiteral("材積1"), Mitumori_No);
        std::vector<Line> lines = readLines(rs);
        const std::vector<Line> timberLines = readLines(timber);
        QHash<QString, std::vector<int>> detailLevels;
        for (size_t i = 0; i < lines.size(); ++i)
            detailLevels[levelKey(lines[i].path, lines[i].level)].push_back(int(i));
        QHash<QString, Level_Sums> timberSums;
        for (const Line& t : timberLines) {
            Level_Sums& s = timberSums[levelKey(t.path, t.level)];
            for (size_t k = 0; k < 5; ++k)
                s[k] += t.amounts[k];
        }
        std::vector<int> heads;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].ko != 0)
                heads.push_back(int(i));
        // Deepest first, because a head is itself a line of the level above and must have its new
        // amounts before that level is summed.
        std::stable_sort(heads.begin(), heads.end(),
                         [&](int a, int b) { return lines[size_t(a)].level > lines[size_t(b)].level; });
        QHash<int, Parent_Figures> wanted;
        for (int h : heads) {
            Line& l = lines[size_t(h)];
            const QString key = lowerKey(l);
            Level_Sums s{};
            if (l.zaiseki == 1) {
                const auto it = timberSums.constFind(key);
                // A head whose level has no lines is left as stored, not set to zero; the detail
                // branch below does the same.
                if (it == timberSums.constEnd())
                    continue;
                s = *it;
            } else {
                const auto it = detailLevels.constFind(key);
                if (it == detailLevels.constEnd())
                    continue;
                s = sumOf(lines, *it);
            }
            const Parent_Figures f = figuresOf(l, s);
            // Hands the new figures to the next level up: a level 2 subtotal corrected from 500 to
            // 800 enters its level 1 parent's sum as 800.
            l.amounts = f.amounts;
            wanted.insert(l.id, f);
        }
        written = writeWanted(rs, wanted);
    });
    // Reopened only after the transaction call has returned, and only when lines were written, so
    // an estimate that was already right keeps its recordset and current line.
    if (written > 0 && RS_qdMitumori2_1_FLG == 1)
        File1::Open_qdMitumori2_1();
    return written;
}

void Mend_Before_Reading(const QString& title)
{
    try {
        // The number of corrected lines is dropped, as the callers only need the reading to go on.
        Mend_Subtotals();
    } catch (const ob::dao::DaoError& e) {
        ob::forms::MsgBox(QStringLiteral("小計を修正できませんでした。\r\n") + e.description(), ob::forms::Buttons::OK,
                          title);
    }
}

} // namespace Keisan
