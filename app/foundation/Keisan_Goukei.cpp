#include "Keisan_Goukei.h"

#include "Declare1.h"
#include "Hooks.h"
#include "Keisan.h"
#include "Modu1.h"

using namespace Declare1;
using ob::dao::Recordset;

namespace Keisan {

namespace {

int Count(const Recordset& rs)
{
    return rs.isOpen() ? rs.recordCount() : 0;
}

void Add(Recordset& rs, std::array<Money, 5>& sums)
{
    const bool purchase = MOption_Data[8] == QStringLiteral("1");
    const QString names[5] = {QStringLiteral("金額"), QStringLiteral("原価金額"), QStringLiteral("利益"),
                              purchase ? QStringLiteral("仕入原価金額") : QStringLiteral("原価金額"),
                              purchase ? QStringLiteral("最終利益") : QStringLiteral("利益")};
    for (int k = 0; k < 5; ++k) {
        const ob::dao::Field f = rs[names[k]];
        if (!f.isNull())
            sums[size_t(k)] += f.money();
    }
}

}  // namespace

void Goukei_Keisan()
{
    std::array<Money, 5> sums{};
    Goukei_Array = sums;
    const int lines = Count(RS_qdMitumori2_1), timber = Count(RS_qdZaiseki1_1);
    if (lines > 0) {
        for (RS_qdMitumori2_1.moveFirst(); !RS_qdMitumori2_1.eof(); RS_qdMitumori2_1.moveNext()) {
            const int ko = RS_qdMitumori2_1[QStringLiteral("子")].toLong();
            const int group = RS_qdMitumori2_1[QStringLiteral("グループ")].toLong();
            if (ko == 1 || (ko == 0 && group == 1))
                continue;
            Add(RS_qdMitumori2_1, sums);
        }
    }
    if (timber > 0) {
        for (RS_qdZaiseki1_1.moveFirst(); !RS_qdZaiseki1_1.eof(); RS_qdZaiseki1_1.moveNext()) {
            if (RS_qdZaiseki1_1[QStringLiteral("グループ")].toLong() == 1)
                continue;
            Add(RS_qdZaiseki1_1, sums);
        }
    }
    Goukei_Array = sums;
    for (int k = 0; k < 5; ++k)
        Hooks::call(Hooks::StatusBar_Panel, 2 * k + 2, Modu1::Yen_Text(sums[size_t(k)]));
    Hooks::call(Hooks::Command1_Click);
}

std::array<QString, 5> Goukei_Box_Texts(Money amount)
{
    double tax = 0;
    Money withTax;
    Zei_Keisan(amount, tax, withTax);
    return {Modu1::Yen_Text(amount), Modu1::Yen_Text(Money::fromDouble(tax)), Modu1::Yen_Text(withTax),
            Modu1::Yen_Text(amount - Goukei_Array[3]), Modu1::Yen_Text(Goukei_Array[0] - amount)};
}

} // namespace Keisan
