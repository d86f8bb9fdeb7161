/*
 * Declares the column-mapping dialog for timber lines of a master and registers it under its
 * routine name. Timber_Dialog gets the ten label and message pairs and the callback that opens the
 * Work5 staging sheet.
 */
#include "GetCSV4.h"

#include "CSVDialog.h"
#include "CSVPaths.h"
#include "CSVSheet.h"
#include "Work5.h"

#include "RoutineNames.h"

namespace GetCSV4 {

const CSV_Import::Dialog_Declaration& Declaration()
{
    // Runs once, at the first call, so the declaration is shared by later callers and must not
    // depend on passing state.
    static const CSV_Import::Dialog_Declaration d = [] {
        CSV_Import::Dialog_Declaration d = CSV_Paths::Timber_Dialog(
            QStringLiteral("GetCSV4"),
            {{QStringLiteral("材　種"), QStringLiteral("材種の選択を再度行って下さい。")},
             {QStringLiteral("等　級"), QStringLiteral("等級の選択を再度行って下さい。")},
             {QStringLiteral("厚(mm)"), QStringLiteral("厚の選択を再度行って下さい。")},
             {QStringLiteral("幅(mm)"), QStringLiteral("幅の選択を再度行って下さい。")},
             {QStringLiteral("長(ｍ)"), QStringLiteral("長の選択を再度行って下さい。")},
             {QStringLiteral("仕入原価(/ｍ3)"), QStringLiteral("仕入原価の選択を再度行って下さい。")},
             {QStringLiteral("原価1(/ｍ3)"), QStringLiteral("原価1の選択を再度行って下さい。")},
             {QStringLiteral("原価2(/ｍ3)"), QStringLiteral("原価2の選択を再度行って下さい。")},
             {QStringLiteral("原価3(/ｍ3)"), QStringLiteral("原価3の選択を再度行って下さい。")},
             {QStringLiteral("備　考"), QStringLiteral("備考の選択を再度行って下さい。")}},
            [](const CSV_Import::Mapping& m) { CSV_Sheet::Open(Work5::Declaration(), m); });
        // Only the caption is added to the common dialog: unlike GetCSV2, no target is tied to the
        // purchase option.
        d.caption = QStringLiteral("CSV 項目の選択（材積マスター）");
        return d;
    }();
    return d;
}

void Register_Routines() { CSV_Dialog::Register(Routine_Names::GetCSV4_Show, &Declaration); }

} // namespace GetCSV4
