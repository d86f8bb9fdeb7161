/*
 * Chooses a sample text for each text object of a template and writes it into a loaded report.
 * FillSample takes the names from RequiredObjects, finds each object inside the template's data
 * frame, sets the larger font where it applies and then writes what SampleText returns. SampleText
 * tries the line families first, then the header names, then the special payee cells and last the
 * fixed table, so an earlier rule hides a later one for the same name.
 */
#include "TemplateSamples.h"

#include "Layers.h"
#include "Objects.h"
#include "Report.h"

#include <QHash>

namespace ob::templates {

using namespace kt::engine;
namespace av = ob::automation;
using av::Variant;

namespace {

QString ClosingRowName() { return QString(11, QLatin1Char(' ')) + QStringLiteral("****　合計　****　　"); }

// Built on the first call and shared from then on. A name not listed yields an empty string, which
// FillSample takes as nothing to write.
const QHash<QString, QString>& Fixed()
{
    static const QHash<QString, QString> texts{
        {"K_1", "甲建設\r\n工事部 御中\r\n乙 様"},
        {"Ko_1", "甲建設\r\n工事部 御中\r\n乙 様"},
        {"K_2", "¥-1,234,567,890-"},
        {"Ko_2", "¥-1,234,567,890-"},
        {"Zei_4", "-1,234,567,890-"},
        {"Zei_5", "-1,234,567,890-"},
        {"Zei_6", " 10%対象額"},
        {"Zei_7", "-1,234,567,890-"},
        {"K_3", "（仮称）丙様邸新築工事\r\n第二期 外構工事"},
        {"Ko_3", "（仮称）丙様邸新築工事\r\n第二期 外構工事"},
        {"K_4", "東京都千代田区一番町一丁目2番3号\r\n丁ビル4階"},
        {"Ko_4", "東京都千代田区一番町一丁目2番3号\r\n丁ビル4階"},
        {"K_5", "木造2階建て　延床面積120.5㎡\r\n解体工事・付帯工事を含む"},
        {"Ko_5", "木造2階建て　延床面積120.5㎡\r\n解体工事・付帯工事を含む"},
        {"K_6", "令和 8 年 12 月 10 日　～　令和　9　年　12　月　31　日"},
        {"Ko_6", "令和 8 年 12 月 10 日　～　令和　9　年　12　月　31　日"},
        {"K_7", "出来高払い（月末締め翌月末払い）"},
        {"K_8", "令和　9　年　12　月　31　日"},
        {"U_1", "株式会社\r\n丙住宅工房"},
        {"U_2", "100-0001"},
        {"U_3", "東京都千代田区一番町一丁目2番3号\r\n丁ビル4階"},
        {"U_4", "03-1234-5678"},
        {"U_5", "03-1234-5679"},
        {"YUBIN", "〒"},
        {"TEL", "ＴＥＬ"},
        {"FAX", "ＦＡＸ"},
        {"Furi1", "甲銀行　本店営業部"},
        {"Furi2", "普通預金　1234567"},
        {"Furi3", "カ）ヘイジュウタクコウボウ"},
        {"Furi5", "T1234567890123"},
        {"H_1", "20261217-0001"},
        {"H_4", "31"},
        {"H_5", "12"},
        {"H_6", "31"},
    };
    return texts;
}

// The cover tests must stay first: further down, H_2 would give the title and H_3 the number 999.
// An empty result sends SampleText on to the fixed table, which is how H_5 and H_6 get their
// values.
QString HeaderText(const TemplateEntry& e, const QString& name)
{
    const bool cover = e.name.contains(QLatin1String("Hyou"));
    const bool continuous = e.name == QLatin1String("Hisago383");
    if (cover && (name == QLatin1String("H_2") || name == QLatin1String("H_4")))
        return QStringLiteral("31");
    if (cover && name == QLatin1String("H_3"))
        return QStringLiteral("12");
    if (name == QLatin1String("H_2"))
        return QStringLiteral("明　細　書");
    // On Hisago383 the two header cells trade places: H_1 takes 999 and H_3 the value the table
    // keeps under H_1. On other forms that are not covers H_3 takes 999 and H_1 falls through to
    // the table.
    if (name == QLatin1String(continuous ? "H_1" : "H_3"))
        return QStringLiteral("999");
    if (continuous && name == QLatin1String("H_3"))
        return Fixed().value(QStringLiteral("H_1"));
    return QString();
}

QString LineText(const TemplateEntry& e, const QString& family, int line)
{
    // The widest figures the screens take: a quantity or rate of 99,999.99,
    // a negative amount of twelve digits.
    if (family == QLatin1String("S_") || family == QLatin1String("R_"))
        return QStringLiteral("99,999.99");
    if (IsFigureFamily(family))
        return QStringLiteral("(999,999,999,999)");
    // The last line carries the closing row's name: with e.lines at 20, M_20 gets it and M_1 to
    // M_19 get the ordinary text.
    if (family == QLatin1String("M_"))
        return line == e.lines ? ClosingRowName() : QStringLiteral("基礎工事（ベタ基礎）");
    if (family == QLatin1String("N_"))
        return QString::number(line);
    if (family == QLatin1String("K_"))
        return QStringLiteral("W1,820×H2,000");
    if (family == QLatin1String("T_"))
        return QStringLiteral("ｍ２");
    if (family == QLatin1String("Te_"))
        return QStringLiteral("別途工事");
    return QString();
}

KTResult Put(KIDispatch* d, int32_t id, Variant v) { return av::invoke(d, id, av::INVOKE_PROPERTYPUT, {v}, nullptr); }

} // namespace

bool SixteenPoints(const TemplateEntry& entry, const QString& name)
{
    if (entry.families.contains(name.left(2)))
        return false;   // K_2 of a line family is a 規格・仕様 cell
    return name == QLatin1String("K_2") || name == QLatin1String("Ko_2") || name == QLatin1String("U_1");
}

QString SampleText(const TemplateEntry& e, const QString& name)
{
    const bool cover = e.name.contains(QLatin1String("Hyou"));
    for (const QString& family : e.families)
        if (name.startsWith(family) && !cover) {
            bool ok = false;
            const int line = name.mid(family.size()).toInt(&ok);
            if (ok)
                return LineText(e, family, line);
        }
    if (name.startsWith(QLatin1String("H_"))) {
        const QString h = HeaderText(e, name);
        if (!h.isEmpty())
            return h;
    }
    // These two tests must come before the plain Ko_7 and Ko_8 below, which would otherwise put
    // the payment terms and the date into cells that hold an address and a postal code here.
    if (name == QLatin1String("Ko_7") && e.singles.contains(QStringLiteral("Furi5")) &&
        e.name.contains(QLatin1String("TateU")))
        return QStringLiteral("東京都千代田区一番町一丁目2番3号");
    if (name == QLatin1String("Ko_8") && e.singles.contains(QStringLiteral("Furi5")) &&
        e.name.contains(QLatin1String("TateU")))
        return QStringLiteral("〒100-0001");
    if (name == QLatin1String("Ko_7"))
        return Fixed().value(QStringLiteral("K_7"));
    if (name == QLatin1String("Ko_8"))
        return Fixed().value(QStringLiteral("K_8"));
    return Fixed().value(name);
}

KTObject30* FindDataObject(KTReport30* report, const TemplateEntry& e, const QString& name)
{
    // Must agree with the data layer WriteTemplate chooses: its layers 2 and 1 are the indexes 1
    // and 0 here.
    const int layer = e.dataFrame == kDataFrame ? 1 : 0;
    KTObjects30& objects = report->layers().layer(layer).objects();
    KTObject30* o = nullptr;
    // The name is looked up with its frame in front, as "frame.name", so an object of the same
    // name outside that frame is not meant.
    if (objects.FindObjectByName((e.dataFrame + QLatin1Char('.') + name).toStdU16String(), nullptr, &o) != 0)
        return nullptr;
    return o;
}

bool SetText(KTObject30* object, const QString& text)
{
    const av::BStr s = av::allocString(text.toStdU16String());
    const KTResult r = Put(object->libraryObject(), 300, Variant::str(s));
    // Freed whether or not the put succeeded, and only after it has returned.
    av::freeString(s);
    return r == 0;
}

bool SetFontSize(KTObject30* object, float points)
{
    Variant font = Variant::empty();
    // pdispVal may be read only once the type says the variant holds an object, so this test
    // guards the put below.
    if (av::invoke(object->libraryObject(), -512, av::INVOKE_PROPERTYGET, {}, &font) != 0 || font.vt != av::VT_DISPATCH)
        return false;
    Variant size = Variant::empty();
    size.vt = av::VT_R4;
    size.fltVal = points;
    return Put(font.pdispVal, 3, size) == 0;
}

bool FillSample(KTReport30* report, const TemplateEntry& e)
{
    bool ok = true;
    for (const RequiredObject& required : RequiredObjects(e)) {
        if (required.kind != ObjectKind::Text)
            continue;
        KTObject30* o = FindDataObject(report, e, required.name);
        if (!o) {
            // A missing object makes the result false, but the remaining ones are still filled.
            ok = false;
            continue;
        }
        // The call stands before "&& ok" on purpose: the other way round, one earlier failure
        // would skip the writing of all later objects.
        if (SixteenPoints(e, required.name))
            ok = SetFontSize(o, 16.0f) && ok;
        const QString text = SampleText(e, required.name);
        if (!text.isEmpty())
            ok = SetText(o, text) && ok;
    }
    return ok;
}

} // namespace ob::templates
