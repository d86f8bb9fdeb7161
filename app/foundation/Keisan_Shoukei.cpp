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

const QString Subtotal_Text = QStringLiteral("****  小計  ****");
const char* const Sum_Names[5] = {"原価金額", "金額", "利益", "仕入原価金額", "最終利益"};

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

bool holdsMoney(Recordset& rs, const char* f, Money m)
{
    const ob::dao::Field fd = rs[name(f)];
    return !fd.isNull() && fd.money() == m;
}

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
    return Rolled_Up(s, l.ko == 2, l.zaiseki == 1, l.quantity, l.ko == 2);
}

// Writes the figures wanted of the lines of rs that differ from them; one
// pass. Gives the number written.
int writeWanted(Recordset& rs, const QHash<int, Parent_Figures>& wanted)
{
    if (wanted.isEmpty() || rs.recordCount() <= 0)
        return 0;
    const ob::dao::Field id = rs[QStringLiteral("ID")];
    int written = 0, seen = 0;
    for (rs.moveFirst(); !rs.eof() && seen < wanted.size(); rs.moveNext()) {
        const auto it = wanted.constFind(rs.storedRow().toLong(id));
        if (it == wanted.constEnd())
            continue;
        ++seen;
        if (Holds(rs, *it))
            continue;
        rs.edit();
        Write(rs, *it);
        rs.update();
        ++written;
    }
    return written;
}

} // namespace

Parent_Figures Rolled_Up(const Level_Sums& S, bool grouped, bool timber, double quantity, bool wasComposite)
{
    const bool listBase = MOption_Data[7] == QLatin1String("1");
    const Money costSum = S[0], amountSum = S[1], profitSum = S[2], purchaseSum = S[3], finalSum = S[4];
    Parent_Figures f;
    f.zaiseki = timber ? 1 : 0;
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
            f.rate = rate(amountSum, costSum);
            f.finalRate = rate(amountSum, purchaseSum);
        }
        return f;
    }
    f.ko = 1;
    f.spec = Subtotal_Text;
    f.quantity = 0.0;
    f.amounts = {costSum, amountSum, profitSum, purchaseSum, finalSum};
    f.rate = listBase ? -rate(amountSum, costSum) : rate(amountSum, costSum);
    f.finalRate = rate(amountSum, purchaseSum);
    f.clearClasses = !timber;
    return f;
}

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

int Carry_Up(Recordset& rs, int id)
{
    std::vector<Line> lines = readLines(rs);
    QHash<int, int> byId;
    for (size_t i = 0; i < lines.size(); ++i)
        byId.insert(lines[i].id, int(i));
    // The chain above the line: each ancestor with the level below it that
    // leads to the line.
    struct Step {
        int ancestor;
        QString key;   // the level below the ancestor
        std::vector<int> members;
    };
    std::vector<Step> chain;
    QHash<QString, int> stepOfKey;
    for (auto at = byId.constFind(id); at != byId.constEnd() && chain.size() < 10;) {
        const Line& l = lines[size_t(*at)];
        if (l.path == QLatin1String("0") || l.level <= 1)
            break;
        const int pid = int(ob::rt::Val(l.path.mid(l.path.lastIndexOf(u'_') + 1)));
        const auto up = byId.constFind(pid);
        if (up == byId.constEnd())
            break;
        const Line& a = lines[size_t(*up)];
        // Only a line that heads a level of detail lines is carried; a
        // plain line or a timber head over detail lines is left as it is.
        if (a.ko == 0 || a.zaiseki == 1 || lowerKey(a) != levelKey(l.path, l.level))
            break;
        stepOfKey.insert(levelKey(l.path, l.level), int(chain.size()));
        chain.push_back({*up, levelKey(l.path, l.level), {}});
        at = up;
    }
    if (chain.empty())
        return 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto it = stepOfKey.constFind(levelKey(lines[i].path, lines[i].level));
        if (it != stepOfKey.constEnd())
            chain[size_t(*it)].members.push_back(int(i));
    }
    QHash<int, Parent_Figures> wanted;
    for (const Step& step : chain) {
        Line& a = lines[size_t(step.ancestor)];
        const Parent_Figures f = figuresOf(a, sumOf(lines, step.members));
        a.amounts = f.amounts;
        wanted.insert(a.id, f);
    }
    return writeWanted(rs, wanted);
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
        std::stable_sort(heads.begin(), heads.end(),
                         [&](int a, int b) { return lines[size_t(a)].level > lines[size_t(b)].level; });
        QHash<int, Parent_Figures> wanted;
        for (int h : heads) {
            Line& l = lines[size_t(h)];
            const QString key = lowerKey(l);
            Level_Sums s{};
            if (l.zaiseki == 1) {
                const auto it = timberSums.constFind(key);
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
            l.amounts = f.amounts;
            wanted.insert(l.id, f);
        }
        written = writeWanted(rs, wanted);
    });
    if (written > 0 && RS_qdMitumori2_1_FLG == 1)
        File1::Open_qdMitumori2_1();
    return written;
}

void Mend_Before_Reading(const QString& title)
{
    try {
        Mend_Subtotals();
    } catch (const ob::dao::DaoError& e) {
        ob::forms::MsgBox(QStringLiteral("小計を修正できませんでした。\r\n") + e.description(), ob::forms::Buttons::OK,
                          title);
    }
}

} // namespace Keisan
