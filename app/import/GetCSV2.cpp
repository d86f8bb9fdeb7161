/*
 * Declares the column-mapping dialog for timber lines of the estimate on top of the common timber
 * dialog, and registers it under its routine name. The label and message pairs go to Timber_Dialog
 * together with the callback that opens the Work3 staging sheet; caption and the condition on one
 * target are added afterwards.
 */
#include "GetCSV2.h"

#include "CSVDialog.h"
#include "CSVPaths.h"
#include "CSVSheet.h"
#include "Work3.h"

#include "Declare1.h"
#include "RoutineNames.h"

namespace GetCSV2 {

const CSV_Import::Dialog_Declaration& Declaration()
{
    // The lambda runs once, at the first call; later calls return the same object.
    static const CSV_Import::Dialog_Declaration d = [] {
        CSV_Import::Dialog_Declaration d = CSV_Paths::Timber_Dialog(
            QStringLiteral("GetCSV2"),
            {{QStringLiteral("材　種"), QStringLiteral("材種の選択を再度行って下さい。")},
             {QStringLiteral("等　級"), QStringLiteral("等級の選択を再度行って下さい。")},
             {QStringLiteral("厚(mm)"), QStringLiteral("厚の選択を再度行って下さい。")},
             {QStringLiteral("幅(mm)"), QStringLiteral("幅の選択を再度行って下さい。")},
             {QStringLiteral("長(ｍ)"), QStringLiteral("長の選択を再度行って下さい。")},
             {QStringLiteral("数量（本）"), QStringLiteral("数量の選択を再度行って下さい。")},
             {QStringLiteral("原価(定価)(/ｍ3)"), QStringLiteral("原価の選択を再度行って下さい。")},
             {QStringLiteral("単　価(/ｍ3)"), QStringLiteral("単価の選択を再度行って下さい。")},
             {QStringLiteral("仕入原価(/ｍ3)"), QStringLiteral("仕入原価の選択を再度行って下さい。")},
             {QStringLiteral("備　考"), QStringLiteral("備考の選択を再度行って下さい。")}},
            [](const CSV_Import::Mapping& m) { CSV_Sheet::Open(Work3::Declaration(), m); });
        // The index 8 used below counts from 0 and means the ninth pair above, 仕入原価. A pair put in
        // before it would shift the condition onto another row.
        d.caption = QStringLiteral("CSV 項目の選択（材積）");
        // Purchase costs not in use: the 仕入原価 row cannot be chosen.
        d.targets[8].enabled = [] { return Declare1::MOption_Data[8] != QLatin1String("0"); };
        return d;
    }();
    return d;
}

void Register_Routines() { CSV_Dialog::Register(Routine_Names::GetCSV2_Show, &Declaration); }

} // namespace GetCSV2
