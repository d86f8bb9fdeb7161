#include "Keisan_Goukei.h"

#include "Declare1.h"
#include "MainWindowServices.h"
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

// The five summed fields of rs, looked up once; they follow its current line.
struct Sum_Fields {
    std::array<ob::dao::Field, 5> f;
    explicit Sum_Fields(Recordset& rs)
        : f{field(rs, 0), field(rs, 1), field(rs, 2), field(rs, 3), field(rs, 4)}
    {
    }
    static ob::dao::Field field(Recordset& rs, int k)
    {
        const bool purchase = MOption_Data[8] == QStringLiteral("1");
        const QString names[5] = {QStringLiteral("金額"), QStringLiteral("原価金額"), QStringLiteral("利益"),
                                  purchase ? QStringLiteral("仕入原価金額") : QStringLiteral("原価金額"),
                                  purchase ? QStringLiteral("最終利益") : QStringLiteral("利益")};
        return rs[names[k]];
    }
    void add(std::array<Money, 5>& sums) const
    {
        for (int k = 0; k < 5; ++k)
            if (!f[size_t(k)].isNull())
                sums[size_t(k)] += f[size_t(k)].money();
    }
};

// The read a recordset's rows come from while nothing has been written
// since (0 for a closed one, or one written to or read before a write).
quint64 Read_Mark(const Recordset& rs)
{
    return rs.isOpen() ? rs.stableMark() : 0;
}

// The sums of the last count and the reads they were counted from: lines
// not written since give the same sums to the yen.
struct Counted {
    quint64 linesMark = 0, timberMark = 0;
    bool purchase = false;
    std::array<Money, 5> sums{};
};
Counted Last_Count;

// Leaves a recordset after its last line, as counting its lines leaves it.
void Past_Last(Recordset& rs)
{
    if (Count(rs) > 0) {
        rs.moveLast();
        rs.moveNext();
    }
}

std::array<Money, 5> Count_Lines()
{
    std::array<Money, 5> sums{};
    const int lines = Count(RS_qdMitumori2_1), timber = Count(RS_qdZaiseki1_1);
    if (lines > 0) {
        const Sum_Fields add(RS_qdMitumori2_1);
        const ob::dao::Field ko_f = RS_qdMitumori2_1[QStringLiteral("子")],
                             group_f = RS_qdMitumori2_1[QStringLiteral("グループ")];
        for (RS_qdMitumori2_1.moveFirst(); !RS_qdMitumori2_1.eof(); RS_qdMitumori2_1.moveNext()) {
            const int ko = ko_f.toLong();
            const int group = group_f.toLong();
            if (ko == 1 || (ko == 0 && group == 1))
                continue;
            add.add(sums);
        }
    }
    if (timber > 0) {
        const Sum_Fields add(RS_qdZaiseki1_1);
        const ob::dao::Field group_f = RS_qdZaiseki1_1[QStringLiteral("グループ")];
        for (RS_qdZaiseki1_1.moveFirst(); !RS_qdZaiseki1_1.eof(); RS_qdZaiseki1_1.moveNext()) {
            if (group_f.toLong() == 1)
                continue;
            add.add(sums);
        }
    }
    return sums;
}

}  // namespace

void Goukei_Keisan()
{
    Goukei_Array = {};
    const quint64 linesMark = Read_Mark(RS_qdMitumori2_1), timberMark = Read_Mark(RS_qdZaiseki1_1);
    const bool purchase = MOption_Data[8] == QStringLiteral("1");
    const bool counted = linesMark != 0 && linesMark == Last_Count.linesMark && timberMark == Last_Count.timberMark
                         && (timberMark != 0 || Count(RS_qdZaiseki1_1) == 0) && purchase == Last_Count.purchase;
    std::array<Money, 5> sums{};
    if (counted) {
        sums = Last_Count.sums;
        Past_Last(RS_qdMitumori2_1);
        Past_Last(RS_qdZaiseki1_1);
    } else {
        Last_Count = Counted{};
        sums = Count_Lines();
        Last_Count = Counted{linesMark, timberMark, purchase, sums};
    }
    Goukei_Array = sums;
    for (int k = 0; k < 5; ++k)
        Main_Window::Current().Set_Panel_Text(2 * k + 2, Modu1::Yen_Text(sums[size_t(k)]));
    Main_Window::Current().Recompute_Totals();
}

std::array<Money, 5> Line_Amounts(Recordset& rs)
{
    std::array<Money, 5> amounts{};
    Sum_Fields(rs).add(amounts);
    return amounts;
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
