/*
 * Turns exchange records into the texts a staging sheet shows and the values a move writes,
 * without touching a window or grid. Sheet_Cells picks the typed view of a record by its kind and
 * builds one text per column from the small formatting functions. Shown_Whole runs the same
 * conversions over the records before a sheet opens, so that a value that cannot be shown ends in
 * a refused file and not in a half-filled grid. No function keeps state between calls.
 */
#include "StagingRows.h"

#include "Keisan.h"

#include "runtime/errors.h"
#include "runtime/text.h"

#include <QStringList>

namespace Staging_Rows {

namespace {

QString leadingZero(QString t)
{
    if (t.startsWith(u'.'))
        t.prepend(u'0');
    else if (t.startsWith(QStringLiteral("-.")))
        t.insert(1, u'0');
    return t;
}

} // namespace

QString Number_Text(double value) { return leadingZero(ob::rt::NumText(value)); }

QString Money_Text(ob::rt::Money value) { return leadingZero(value.toString()); }

QString Structure_Category_Name(int code)
{
    static const char16_t* const names[] = {u"その他",   u"部屋面積", u"部屋・構造材", u"内部建具", u"外部建具",
                                            u"建具・構造材", u"基礎", u"構造材", u"電気設備", u"給排水設備"};
    // Keeps the index inside the ten-entry table; a name added there needs the 9 raised with it,
    // or its code would still read as 不明.
    if (code < 0 || code > 9)
        return QStringLiteral("不明");
    return QString::fromUtf16(names[code]);
}

QString Room_Surface_Name(int code)
{
    switch (code) {
    case 1: return QStringLiteral("床");
    case 2: return QStringLiteral("天井");
    case 3: return QStringLiteral("壁");
    default: return QStringLiteral("不明");
    }
}

QString Fitting_Size_Text(int width, int height)
{
    const QString w = width == 0 ? QStringLiteral("   ") : QString::number(width);
    const QString h = height == 0 ? QString() : QString::number(height);
    return w + QChar(0x00D7) + h;
}

QString Template_Text(const QString& templ, const std::function<QString(int)>& cell)
{
    QString t;
    for (QChar c : templ) {
        // isDigit also accepts digits outside ASCII, such as full-width ones, whose subtraction
        // would not give 0 to 9. Those, 0, 9 and other characters yield an empty part: "1x3" with
        // "2" in column 1 and "洋室" in column 3 gives "2階・洋室".
        const int k = c.isDigit() && c.unicode() < 128 ? c.unicode() - u'0' : 0;
        QString part;
        if (k == 1) {
            const QString floor = cell(1);
            if (!floor.isEmpty())
                part = floor + QStringLiteral("階");
        } else if (k >= 2 && k <= 8) {
            part = cell(k);
        }
        if (part.isEmpty())
            continue;
        if (!t.isEmpty())
            t += QStringLiteral("・");
        t += part;
    }
    return t;
}

QString Room_Line_Name(int floor, const QString& name)
{
    QString t = floor != 0 ? QString::number(floor) + QStringLiteral("階・") : QString();
    return t + name;
}

QString Detail_Spec(const QString& grade, const QString& spec)
{
    if (!grade.isEmpty() && !spec.isEmpty())
        return grade + QStringLiteral("　") + spec;
    return grade.isEmpty() ? spec : grade;
}

// "105×90×3000" gives thickness 105, width 90, length 3000; "120×4000" has no third part, so it is
// a log with 120 as thickness and 4000 as length. A blank text returns with the quantity alone
// set.
Timber_Line Timber_From_Spec(const QString& spec, double quantity)
{
    Timber_Line t;
    t.quantity = quantity;
    const QString s = ob::rt::Trim(spec);
    if (s.isEmpty())
        return t;
    const QStringList parts = s.split(QChar(0x00D7));
    const QString a = parts.value(0), b = parts.value(1), c = parts.value(2);
    t.log = c.isEmpty();
    const double va = ob::rt::Val(a), vb = ob::rt::Val(b), vc = ob::rt::Val(c);
    if (va > 0)
        t.thickness = va;
    if (vb > 0)
        (t.log ? t.length : t.width) = vb;
    if (vc > 0)
        t.length = vc;
    // Get_Zaiseki takes millimetres and divides them itself.
    Keisan::Get_Zaiseki(t.length, t.thickness, t.width, t.volume, t.log ? 1 : 0);
    if (t.volume > 0)
        t.total = t.volume * t.quantity;
    return t;
}

namespace {
QString unlessZero(int v) { return v != 0 ? QString::number(v) : QString(); }
QString unlessZero(double v) { return v != 0 ? Number_Text(v) : QString(); }
} // namespace

QStringList Sheet_Cells(Exchange_File::Kind kind, const Exchange_File::Record& r)
{
    using Exchange_File::Kind;
    switch (kind) {
    case Kind::Structure: {
        const auto s = Exchange_File::As_Structure(r);
        return {Structure_Category_Name(s.category), s.name, s.grade, s.spec, s.unit, unlessZero(s.quantity)};
    }
    case Kind::Fittings: {
        const auto f = Exchange_File::As_Fitting(r);
        return {unlessZero(f.floor), unlessZero(f.no), f.kind, f.bunrui, f.name, Fitting_Size_Text(f.width, f.height),
                unlessZero(f.uchinori), f.accessories};
    }
    // Leaves the switch to have its row built below, so that the function ends in a return
    // whatever the kind.
    case Kind::Room_Area: break;
    }
    const auto a = Exchange_File::As_Room_Area(r);
    return {Room_Surface_Name(a.bunrui), unlessZero(a.floor), a.name, a.work, a.unit, unlessZero(a.area)};
}

Exchange_File::Contents Shown_Whole(Exchange_File::Kind kind, Exchange_File::Contents c, const QString& fileName)
{
    // Contents refused already keep their first message.
    if (!c.ok)
        return c;
    for (const Exchange_File::Record& r : c.records) {
        // The results are dropped; the calls are made for the error they may raise. The timber
        // check applies to structure records with a grade.
        try {
            (void)Sheet_Cells(kind, r);
            // A timber record's sizes give the volume its move computes.
            if (kind == Exchange_File::Kind::Structure)
                if (const auto item = Exchange_File::As_Structure(r); !item.grade.isEmpty())
                    (void)Timber_From_Spec(item.spec, item.quantity);
        } catch (const ob::rt::RuntimeError& e) {
            // r refers into c.records, so its line is copied out before c is moved from.
            const int line = r.line;
            return Exchange_File::Refused(std::move(c), fileName, line, e.description());
        }
    }
    return c;
}

} // namespace Staging_Rows
