/*
 * Declares the staging grid for standard CSV lines bound for a master. It differs from the
 * estimate grids in its target, the master editor, and in its prices: one purchase price and three
 * cost prices, with no option to hide or rename them. Move leaves the choice between a standard
 * and a timber master to the shared Move_Into_Master and supplies a routine for each.
 */
#include "Work4.h"

#include "CSVPaths.h"
#include "CSVSheet.h"
#include "StagedColumns.h"
#include "StagedMoves.h"

#include "Declare1.h"
#include "RoutineNames.h"

namespace Work4 {

namespace W4 = Staged_Columns::Work4;

namespace {

std::vector<CSV_Import::Column> Columns()
{
    using K = Staging_Cell;
    return {{QStringLiteral("RecNo"), 0, K::Text},
            {QStringLiteral("名　称"), 3000, K::Text},
            {QStringLiteral("規格・仕様"), 3000, K::Text},
            {QStringLiteral("単位"), 600, K::Centred_Text},
            {QStringLiteral("仕入原価"), 1500, K::Currency},
            {QStringLiteral("原価1"), 1500, K::Currency},
            {QStringLiteral("原価2"), 1500, K::Currency},
            {QStringLiteral("原価3"), 1500, K::Currency},
            {QStringLiteral("備　考"), 3000, K::Text}};
}

} // namespace

const CSV_Import::Staging_Declaration& Declaration()
{
    static const CSV_Import::Staging_Declaration d = [] {
        CSV_Import::Staging_Declaration d;
        d.name = QStringLiteral("Work4");
        d.target = CSV_Paths::Master_Editor();
        d.columns = Columns;
        d.sort_header = QStringLiteral("Sort_%1");
        // The eight targets skip the hidden RecNo and run in the order of the save lists below,
        // where header n names field n.
        d.target_columns = {W4::Col_Meishou, W4::Col_Kikaku, W4::Col_Tanni,  W4::Col_Shiire,
                            W4::Col_Genka1,  W4::Col_Genka2, W4::Col_Genka3, W4::Col_Bikou};
        d.save_header = {QStringLiteral("名称"),  QStringLiteral("規格"),  QStringLiteral("単位"),
                         QStringLiteral("仕入原価"), QStringLiteral("原価1"), QStringLiteral("原価2"),
                         QStringLiteral("原価3"), QStringLiteral("備考")};
        d.save_fields = {{W4::Col_Meishou, false}, {W4::Col_Kikaku, false}, {W4::Col_Tanni, false},
                         {W4::Col_Shiire, true},   {W4::Col_Genka1, true},  {W4::Col_Genka2, true},
                         {W4::Col_Genka3, true},   {W4::Col_Bikou, false}};
        d.move = Move;
        return d;
    }();
    return d;
}

void Move(CSV_Sheet& sheet)
{
    // The routines come first, standard master then timber master, and the questions follow in the
    // same order. Only the timber master has one here, since 規格 and 単位 are not moved into it.
    CSV_Paths::Move_Into_Master(sheet, {Staged_Moves::Lines_Into_Master, Staged_Moves::Lines_Into_Timber_Master, {},
                                        QStringLiteral("規格、単位は移動できません。よろしですか？")});
}

CSV_Sheet* Instance() { return CSV_Sheet::Find(QStringLiteral("Work4")); }

void Register_Routines()
{
    CSV_Sheet::Register(QStringLiteral("Work4"), {Routine_Names::Work4_Unload, Routine_Names::Work4_Resize2});
}

} // namespace Work4
