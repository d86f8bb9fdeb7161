/*
 * Declares the staging grid for timber CSV lines bound for a master. Lines are read by the same
 * shared timber reader as those for the estimate, but the price columns are the purchase price and
 * three cost prices. Move hands Move_Into_Master one routine for a standard master and one for a
 * timber master, and only the standard one comes with a question.
 */
#include "Work5.h"

#include "CSVPaths.h"
#include "CSVSheet.h"
#include "StagedColumns.h"
#include "StagedMoves.h"

#include "Declare1.h"
#include "RoutineNames.h"

namespace Work5 {

namespace W5 = Staged_Columns::Work5;

namespace {

std::vector<CSV_Import::Column> Columns()
{
    using K = Staging_Cell;
    return {{QStringLiteral("RecNo"), 0, K::Text},
            {QStringLiteral("材　種"), 3000, K::Text},
            {QStringLiteral("等級"), 1500, K::Centred_Text},
            {QStringLiteral("丸太"), 450, K::Check},
            {QStringLiteral("厚(mm)"), 1200, K::Double},
            {QStringLiteral("幅(mm)"), 1200, K::Double},
            {QStringLiteral("長(ｍ)"), 1200, K::Double},
            {QStringLiteral("仕入原価"), 1500, K::Currency},
            {QStringLiteral("原価1"), 1500, K::Currency},
            {QStringLiteral("原価2"), 1500, K::Currency},
            {QStringLiteral("原価3"), 1500, K::Currency},
            {QStringLiteral("備考"), 3000, K::Text}};
}

// Used both for the declaration's targets and by read_line, so the reader fills the columns the
// mapping was made for. 丸太, column 4, is no target, which is why the list goes from 等級 to 厚.
const std::vector<int> Target_Columns{W5::Col_Zaishu, W5::Col_Toukyu, W5::Col_Atsu,   W5::Col_Haba,
                                      W5::Col_Naga,   W5::Col_Shiire, W5::Col_Genka1, W5::Col_Genka2,
                                      W5::Col_Genka3, W5::Col_Bikou};

} // namespace

const CSV_Import::Staging_Declaration& Declaration()
{
    static const CSV_Import::Staging_Declaration d = [] {
        CSV_Import::Staging_Declaration d;
        d.name = QStringLiteral("Work5");
        d.target = CSV_Paths::Master_Editor();
        d.columns = Columns;
        d.target_columns = Target_Columns;
        d.read_line = [](CSV_Import::Row_Writer& row, const CSV_Import::Taken_Fields& taken,
                         const CSV_Import::Mapping& mapping) {
            CSV_Paths::Read_Timber_Line(row, taken, mapping, Target_Columns);
        };
        // The price captions carry the unit ｍ3, which the grid's own captions do not show. The
        // order matches save_fields below, entry by entry.
        d.save_header = {QStringLiteral("材種"), QStringLiteral("等級"), QStringLiteral("厚"),
                         QStringLiteral("幅"), QStringLiteral("長"), QStringLiteral("仕入原価(/ｍ3)"),
                         QStringLiteral("原価1(/ｍ3)"), QStringLiteral("原価2(/ｍ3)"), QStringLiteral("原価3(/ｍ3)"),
                         QStringLiteral("備考")};
        d.save_fields = {{W5::Col_Zaishu, false}, {W5::Col_Toukyu, false}, {W5::Col_Atsu, true},
                         {W5::Col_Haba, true},    {W5::Col_Naga, true},     {W5::Col_Shiire, true},
                         {W5::Col_Genka1, true},  {W5::Col_Genka2, true},   {W5::Col_Genka3, true},
                         {W5::Col_Bikou, false}};
        d.move = Move;
        return d;
    }();
    return d;
}

QString Standard_Master_Question()
{
    // A standard line has no volume to multiply by, so the user is told that the prices stay per
    // ｍ3.
    return QStringLiteral("仕入原価、原価1、原価2、原価3 は ｍ3 当りの価格のまま移動します。よろしですか？");
}

void Move(CSV_Sheet& sheet)
{
    // The question takes the third place, that of the standard master; the fourth, for a timber
    // master, stays empty because timber rows keep their layout there.
    CSV_Paths::Move_Into_Master(
        sheet, {Staged_Moves::Timber_Into_Master, Staged_Moves::Timber_Into_Timber_Master, Standard_Master_Question(), {}});
}

CSV_Sheet* Instance() { return CSV_Sheet::Find(QStringLiteral("Work5")); }

void Register_Routines()
{
    CSV_Sheet::Register(QStringLiteral("Work5"), {Routine_Names::Work5_Unload, Routine_Names::Work5_Resize2});
}

} // namespace Work5
