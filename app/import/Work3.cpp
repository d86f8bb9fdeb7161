/*
 * Declares the staging grid for timber CSV lines bound for the estimate. Imported lines go through
 * the shared timber reader, which is told the target columns, and Move picks the routine for the
 * level shown: straight into timber details, or after a question into standard details. The
 * declaration is built on first use and shared from then on.
 */
#include "Work3.h"

#include "CSVPaths.h"
#include "CSVSheet.h"
#include "StagedColumns.h"
#include "StagedMoves.h"

#include "Declare1.h"
#include "RoutineNames.h"

namespace Work3 {

namespace W3 = Staged_Columns::Work3;

namespace {

std::vector<CSV_Import::Column> Columns()
{
    using K = Staging_Cell;
    const bool listPrice = Declare1::MOption_Data[7] == QLatin1String("1");
    const bool purchase = Declare1::MOption_Data[8] != QLatin1String("0");
    // RecNo is column 1 with width 0, so the visible columns start at 2, the numbering W3_SKey
    // relies on. A hidden 仕入原価 also keeps its place, at 11.
    return {{QStringLiteral("RecNo"), 0, K::Text},
            {QStringLiteral("材　種"), 3000, K::Text},
            {QStringLiteral("等級"), 1500, K::Centred_Text},
            {QStringLiteral("丸太"), 450, K::Check},
            {QStringLiteral("厚(mm)"), 1200, K::Double},
            {QStringLiteral("幅(mm)"), 1200, K::Double},
            {QStringLiteral("長(ｍ)"), 1200, K::Double},
            {QStringLiteral("数量"), 600, K::Double},
            {listPrice ? QStringLiteral("定価") : QStringLiteral("原価"), 1500, K::Currency},
            {QStringLiteral("単価"), 1500, K::Currency},
            {QStringLiteral("仕入原価"), purchase ? 1500 : 0, K::Currency},
            {QStringLiteral("備考"), 3000, K::Text}};
}

// One list serves as the declaration's targets and as the columns given to the reader, so the two
// cannot drift apart. 丸太 is left out, as the log mark is no import target.
const std::vector<int> Target_Columns{W3::Col_Zaishu, W3::Col_Toukyu, W3::Col_Atsu,   W3::Col_Haba,
                                      W3::Col_Naga,   W3::Col_Suuryou, W3::Col_Genka, W3::Col_Tanka,
                                      W3::Col_Shiire, W3::Col_Bikou};

} // namespace

const CSV_Import::Staging_Declaration& Declaration()
{
    static const CSV_Import::Staging_Declaration d = [] {
        CSV_Import::Staging_Declaration d;
        d.name = QStringLiteral("Work3");
        d.target = CSV_Import::Detail_Screen();
        d.columns = Columns;
        d.target_columns = Target_Columns;
        d.read_line = [](CSV_Import::Row_Writer& row, const CSV_Import::Taken_Fields& taken,
                         const CSV_Import::Mapping& mapping) {
            CSV_Paths::Read_Timber_Line(row, taken, mapping, Target_Columns);
        };
        // The saved header says 原価 even when the grid's caption is 定価, and it marks the prices as
        // per ｍ3. 丸太 is not among the saved fields.
        d.save_header = {QStringLiteral("材種"), QStringLiteral("等級"), QStringLiteral("厚"),
                         QStringLiteral("幅"), QStringLiteral("長"), QStringLiteral("数量"),
                         QStringLiteral("原価(/ｍ3)"), QStringLiteral("単価(/ｍ3)"), QStringLiteral("仕入原価(/ｍ3)"),
                         QStringLiteral("備考")};
        d.save_fields = {{W3::Col_Zaishu, false}, {W3::Col_Toukyu, false}, {W3::Col_Atsu, true},
                         {W3::Col_Haba, true},    {W3::Col_Naga, true},     {W3::Col_Suuryou, true},
                         {W3::Col_Genka, true},   {W3::Col_Tanka, true},    {W3::Col_Shiire, true},
                         {W3::Col_Bikou, false}};
        d.move = Move;
        return d;
    }();
    return d;
}

void Move(CSV_Sheet& sheet)
{
    if (Declare1::Sekisan_Mode == QLatin1String("zaiseki")) {
        sheet.Move_Into_Detail_Screen(Staged_Moves::Timber_Into_Timber_Details);
    } else if (Declare1::Sekisan_Mode == QLatin1String("sekisan")) {
        // Only this direction asks first, because standard detail lines do not receive the three
        // prices; declining leaves the sheet unchanged.
        if (CSV_Paths::Confirm(QStringLiteral("原価、単価、仕入原価は移動出来ません。よろしですか？")))
            sheet.Move_Into_Detail_Screen(Staged_Moves::Timber_Into_Details);
    }
}

CSV_Sheet* Instance() { return CSV_Sheet::Find(QStringLiteral("Work3")); }

void Register_Routines()
{
    CSV_Sheet::Register(QStringLiteral("Work3"), {Routine_Names::Work3_Unload, Routine_Names::Work3_Work3_Resize2});
}

} // namespace Work3
