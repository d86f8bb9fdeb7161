/*
 * Declares the column-mapping dialog for standard lines of a master and registers it under its
 * routine name. Its targets come from a table of labels and messages, and convert passes the
 * mapping to the staging sheet that Work4 declares.
 */
#include "GetCSV3.h"

#include "CSVDialog.h"
#include "CSVSheet.h"
#include "Work4.h"

#include "RoutineNames.h"

namespace GetCSV3 {

const CSV_Import::Dialog_Declaration& Declaration()
{
    static const CSV_Import::Dialog_Declaration d = [] {
        CSV_Import::Dialog_Declaration d;
        d.name = QStringLiteral("GetCSV3");
        d.caption = QStringLiteral("CSV 項目の選択（マスター）");
        // Each pair is the row's label and the message that asks for its column again; the order
        // here is the order of the targets.
        const std::pair<QString, QString> targets[] = {
            {QStringLiteral("名　称"), QStringLiteral("名称の選択を再度行って下さい。")},
            {QStringLiteral("規　格"), QStringLiteral("規格の選択を再度行って下さい。")},
            {QStringLiteral("単　位"), QStringLiteral("単位の選択を再度行って下さい。")},
            {QStringLiteral("仕入原価"), QStringLiteral("仕入原価の選択を再度行って下さい。")},
            {QStringLiteral("原 価 1"), QStringLiteral("原価1の選択を再度行って下さい。")},
            {QStringLiteral("原 価 2"), QStringLiteral("原価2の選択を再度行って下さい。")},
            {QStringLiteral("原 価 3"), QStringLiteral("原価3の選択を再度行って下さい。")},
            {QStringLiteral("備　考"), QStringLiteral("備考の選択を再度行って下さい。")}};
        // No enabled function is set, so 仕入原価 does not depend on the purchase option here, unlike
        // in GetCSV.
        for (const auto& [label, message] : targets) {
            CSV_Import::Target t;
            t.label = label;
            t.message = message;
            d.targets.push_back(std::move(t));
        }
        d.convert = [](const CSV_Import::Mapping& m) { CSV_Sheet::Open(Work4::Declaration(), m); };
        return d;
    }();
    return d;
}

void Register_Routines() { CSV_Dialog::Register(Routine_Names::GetCSV3_Show, &Declaration); }

} // namespace GetCSV3
