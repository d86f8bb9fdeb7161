/*
 * Decides line by line whether an estimate line passes the selection conditions. Keep_Sekisan and
 * Keep_Zaiseki start with a keep flag of 1 and hand it to the checks, which read the record's
 * fields by name through the caller's function. A detail line goes through the value,
 * classification and level conditions, a timber line through the value condition alone. kindOf
 * settles how a field is compared, and SOption1 uses the same sorting of fields to check a key
 * before accepting it.
 */
#include "Main003Jouken.h"

#include "Declare1.h"
#include "Modu1.h"
#include "NumberInput.h"

#include "runtime/text.h"

#include <QStringList>

#include <algorithm>

namespace Main003Jouken {

namespace {

enum class FieldKind { None, Text, Number, Log };

// The same name can differ by table: 等級 is text and 長 a number for timber, while both give None
// for detail lines, so a condition on them drops nothing there.
FieldKind kindOf(const QString& field, bool timber)
{
    static const QStringList sekisanText{"名称", "規格・仕様", "単位", "備考"};
    static const QStringList timberText{"材種", "等級", "備考"};
    static const QStringList numbers{"数量",   "原価",         "原価金額",   "利益率",  "単価", "売単価",
                                     "金額",   "利益",         "仕入原価",   "仕入原価金額", "最終利益率", "最終利益"};
    static const QStringList timberOnlyNumbers{"長", "厚", "幅", "材積"};
    if ((timber ? timberText : sekisanText).contains(field))
        return FieldKind::Text;
    if (numbers.contains(field) || (timber && timberOnlyNumbers.contains(field)))
        return FieldKind::Number;
    if (timber && field == u"丸太")
        return FieldKind::Log;
    return FieldKind::None;
}

} // namespace

bool Is_Number_Field(const QString& field, bool timber) { return kindOf(field, timber) == FieldKind::Number; }

std::optional<double> Number_Key(const QString& key)
{
    // SOption1 reads the key with the same exponent mode before accepting it; the two must change
    // together.
    return Number_Input::Double_Of(key, Number_Input::Exponent::Read);
}

namespace {

// -1, 0, 1 as the field compares with the key.
template <typename T>
int order(const T& a, const T& b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// True when the comparison `op` holds for the ordering `cmp` (field against key).
bool holds(const QString& op, int cmp, bool& known)
{
    known = true;
    if (op == QLatin1String("="))
        return cmp == 0;
    if (op == QLatin1String(">"))
        return cmp > 0;
    if (op == QLatin1String("<"))
        return cmp < 0;
    if (op == QLatin1String(">="))
        return cmp >= 0;
    if (op == QLatin1String("<="))
        return cmp <= 0;
    if (op == QLatin1String("<>"))
        return cmp != 0;
    // An unknown operator answers true with known off, so that it drops no line.
    known = false;
    return true;
}

void valueCondition(const Conditions& c, const Record& rec, short& Keep_FLG, bool timber)
{
    const FieldKind kind = kindOf(c.Jouken_Koumoku, timber);
    if (kind == FieldKind::None)
        return;
    const QVariant v = rec(c.Jouken_Koumoku);
    if (c.Jouken_Enzan == u"部分一致") {
        if (kind != FieldKind::Text)
            return;
        int found = 0;
        Modu1::InStr_RTN(v.isValid() ? v.toString() : QString(), c.Jouken_Key, found);
        if (found == 0)
            Keep_FLG = 0;
        return;
    }
    // The key plays no part here: "=" keeps the lines whose value is 1 and "<>" the others. A
    // missing value counts as not 1, so "=" drops it, unlike the comparisons below.
    if (kind == FieldKind::Log) {
        const bool log = v.isValid() && v.toDouble() == 1;
        if (c.Jouken_Enzan == QLatin1String("=") && !log)
            Keep_FLG = 0;
        else if (c.Jouken_Enzan == QLatin1String("<>") && log)
            Keep_FLG = 0;
        return;
    }
    if (!v.isValid() || v.isNull())
        return;   // a field without a value is never dropped by a comparison
    // Text compares by character code (QString's operator<: UTF-16 units); a
    // number with the key read as typed numbers are. A key that is no number
    // (the dialog refuses one) drops nothing rather than comparing as 0.
    int cmp = 0;
    if (kind == FieldKind::Text) {
        cmp = order(v.toString(), c.Jouken_Key);
    } else {
        const std::optional<double> key = Number_Key(c.Jouken_Key);
        if (!key)
            return;
        cmp = order(v.toDouble(), *key);
    }
    bool known = false;
    // holds must run first, because it sets known; the left-to-right order of && ensures that. A
    // quantity of 5 against ">=" and key 10 gives cmp -1, and the line is dropped.
    if (!holds(c.Jouken_Enzan, cmp, known) && known)
        Keep_FLG = 0;
}

// The value of a classification field: 1 set, 0 not set, -1 no value.
int classification(const Record& rec, const char* field)
{
    const QVariant v = rec(QString::fromUtf8(field));
    if (!v.isValid() || v.isNull())
        return -1;
    return v.toDouble() == 1 ? 1 : 0;
}

} // namespace

Conditions Current()
{
    using namespace Declare1;
    // The members are filled by position and the first three are all strings, so a changed order
    // would still compile. The result is a copy that later changes to the variables don't reach.
    return {Jouken_Koumoku, Jouken_Key, Jouken_Enzan, Bunrui_FLG, Kaisou_Sele_FLG};
}

void Check_Jouken_Sekisan(const Conditions& c, const Record& rec, short& Keep_FLG) { valueCondition(c, rec, Keep_FLG, false); }
void Check_Jouken_Zaiseki(const Conditions& c, const Record& rec, short& Keep_FLG) { valueCondition(c, rec, Keep_FLG, true); }

// Keeps a line that matches at least one ticked class, overwriting whatever verdict the flag held.
// Index 0 needs all three fields to be present and not 1, so the values 0, 0 and none match no
// class and the line is dropped.
void Check_Bunrui(const Conditions& c, const Record& rec, short& Keep_FLG)
{
    Keep_FLG = 0;
    const int b1 = classification(rec, "分類_1"), b2 = classification(rec, "分類_2"), b3 = classification(rec, "分類_3");
    const bool matches[4] = {b1 == 0 && b2 == 0 && b3 == 0, b1 == 1, b2 == 1, b3 == 1};
    for (int i = 0; i < 4; ++i)
        if (c.Bunrui_FLG[size_t(i)] == 1 && matches[i]) {
            Keep_FLG = 1;
            return;
        }
}

void Check_Kaisou(const Conditions& c, const Record& rec, short& Keep_FLG)
{
    const QVariant ko = rec(QStringLiteral("子")), group = rec(QStringLiteral("グループ"));
    if (!ko.isValid() || ko.isNull())
        return;
    const double k = ko.toDouble();
    // Level 1 keeps only lines whose 子 is 0. Level 2 drops 子 = 1 and also 子 = 0 when グループ is 1; a
    // line with 子 = 2 stays, and a missing グループ counts as not grouped.
    if (c.Kaisou_Sele_FLG == 1) {
        if (k != 0)
            Keep_FLG = 0;
    } else if (c.Kaisou_Sele_FLG == 2) {
        const bool grouped = group.isValid() && !group.isNull() && group.toDouble() == 1;
        if ((k == 0 && grouped) || k == 1)
            Keep_FLG = 0;
    }
}

bool Keep_Sekisan(const Conditions& c, const Record& rec)
{
    short keep = 1;
    if (!c.Jouken_Enzan.isEmpty())
        Check_Jouken_Sekisan(c, rec, keep);
    // The class check runs only with a box ticked, since with none it would drop every line, and
    // only while keep is 1, since it could turn an earlier 0 back to 1.
    if (keep == 1 && std::find(c.Bunrui_FLG.begin(), c.Bunrui_FLG.end(), 1) != c.Bunrui_FLG.end())
        Check_Bunrui(c, rec, keep);
    if (keep == 1 && c.Kaisou_Sele_FLG != 0)
        Check_Kaisou(c, rec, keep);
    return keep == 1;
}

bool Keep_Zaiseki(const Conditions& c, const Record& rec)
{
    short keep = 1;
    if (!c.Jouken_Enzan.isEmpty())
        Check_Jouken_Zaiseki(c, rec, keep);
    return keep == 1;
}

const QStringList& Sekisan_Fields()
{
    // Each name must also stand in kindOf's lists, spelled alike, or choosing it would filter
    // nothing.
    static const QStringList f{"名称",     "規格・仕様",   "単位",       "数量",     "原価",   "原価金額",
                               "利益率",   "単価",         "売単価",     "金額",     "利益",   "仕入原価",
                               "仕入原価金額", "最終利益率", "最終利益",   "備考"};
    return f;
}

const QStringList& Zaiseki_Fields()
{
    static const QStringList f{"材種",   "丸太",     "長",       "厚",       "幅",   "材積",     "等級",
                               "数量",   "原価",     "原価金額", "利益率",   "単価", "売単価",   "金額",
                               "利益",   "仕入原価", "仕入原価金額", "最終利益率", "最終利益", "備考"};
    return f;
}

} // namespace Main003Jouken
