/*
 * Turns the object name of a shortened text into a place a user can find on paper. Shortened_Place
 * first tries the name as a line of the given families and only then as a field of the block,
 * because both use names such as "K_4". The caption tables fall back to the name itself, so an
 * unlisted object still gets a readable place.
 */
#include "ReportShortened.h"

#include <QHash>

namespace Reports {

QString Line_Caption(const QString& family)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("N_"), QStringLiteral("No.")},    {QStringLiteral("M_"), QStringLiteral("名称")},
        {QStringLiteral("K_"), QStringLiteral("規格・仕様")}, {QStringLiteral("T_"), QStringLiteral("単位")},
        {QStringLiteral("S_"), QStringLiteral("数量")},    {QStringLiteral("Ta_"), QStringLiteral("単価")},
        {QStringLiteral("Ki_"), QStringLiteral("金額")},   {QStringLiteral("Te_"), QStringLiteral("備考")}};
    return captions.value(family, family);
}

QString Block_Caption(const QString& name, bool invoice)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("1"), QStringLiteral("宛名")},     {QStringLiteral("2"), QStringLiteral("金額")},
        {QStringLiteral("3"), QStringLiteral("工事名称")}, {QStringLiteral("4"), QStringLiteral("工事場所")},
        {QStringLiteral("5"), QStringLiteral("工事概要")}, {QStringLiteral("6"), QStringLiteral("工期")},
        {QStringLiteral("7"), QStringLiteral("支払条件")}, {QStringLiteral("8"), QStringLiteral("有効期限")}};
    // These names are matched whole and before the numbered ones, as they do not follow the prefix
    // and number pattern.
    static const QHash<QString, QString> own{
        {QStringLiteral("U_1"), QStringLiteral("会社名")},    {QStringLiteral("U_2"), QStringLiteral("〒番号")},
        {QStringLiteral("U_3"), QStringLiteral("住所")},      {QStringLiteral("U_4"), QStringLiteral("電話番号")},
        {QStringLiteral("U_5"), QStringLiteral("ＦＡＸ番号")}, {QStringLiteral("Furi1"), QStringLiteral("口座１")},
        {QStringLiteral("Furi2"), QStringLiteral("口座２")},  {QStringLiteral("Furi3"), QStringLiteral("口座３")},
        {QStringLiteral("Furi5"), QStringLiteral("インボイス制度登録番号")},
        {QStringLiteral("H_1"), QStringLiteral("見積番号")}};
    if (const auto it = own.find(name); it != own.end())
        return *it;
    // The two prefixes share one table, so "K_4" and "Ko_4" both give 工事場所. "Ko_4" does not begin
    // with "K_", so the order of the prefixes does not matter.
    for (const char* prefix : {"K_", "Ko_"}) {
        const QString p = QString::fromLatin1(prefix);
        if (name.startsWith(p) && captions.contains(name.mid(p.size()))) {
            const QString n = name.mid(p.size());
            // On an invoice the fields 7 and 8 hold other data than the table says, so they are
            // renamed before the lookup.
            if (invoice && n == QLatin1String("7"))
                return QStringLiteral("御住所");
            if (invoice && n == QLatin1String("8"))
                return QStringLiteral("郵便番号");
            return captions.value(n);
        }
    }
    return name;
}

QString Shortened_Place(const QString& name, const QStringList& families, int lines, int32_t page,
                        const QString& label, bool invoice)
{
    for (const QString& family : families) {
        if (!name.startsWith(family))
            continue;
        bool number = false;
        const int line = name.mid(family.size()).toInt(&number);
        // With "M_" among the families, "M_5" on page 2 gives "2 ページ 5 行目：名称". A number outside 1
        // to `lines` is not taken as a line and goes on to the block captions.
        if (number && line >= 1 && line <= lines)
            return QStringLiteral("%1 ページ %2 行目：%3").arg(page).arg(line).arg(Line_Caption(family));
    }
    const QString caption = Block_Caption(name, invoice);
    // Without a label the caption stands alone, with no leading "：".
    return label.isEmpty() ? caption : label + QStringLiteral("：") + caption;
}

} // namespace Reports
