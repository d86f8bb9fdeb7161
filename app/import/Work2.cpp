/*
 * Declares the staging grid for standard CSV lines bound for the estimate and decides how its rows
 * move. The shared CSV_Sheet works from the declaration built here: columns, import targets, save
 * format and move function. Move reads Sekisan_Mode when it runs, so one grid serves detail levels
 * and timber-volume levels alike.
 */
#include "Work2.h"

#include "CSVMoves.h"
#include "CSVSheet.h"
#include "Declare1.h"
#include "RoutineNames.h"

#include "forms/Prompter.h"

namespace Work2 {

namespace {

namespace W = CSV_Moves::Standard;

std::vector<CSV_Import::Column> Columns()
{
    using K = CSV_Import::Cell_Kind;
    // The declaration stores this function, not its result, so the options are read on each call.
    // Only "1" changes the caption to 定価.
    const bool listPrice = Declare1::MOption_Data[7] == QLatin1String("1");
    // At "0" the purchase price gets width 0 instead of being left out, so 備考 stays column 9 for
    // the sort keys.
    const bool purchase = Declare1::MOption_Data[8] != QLatin1String("0");
    return {
        {QStringLiteral("RecNo"), 0, K::Text},
        {QStringLiteral("名　称"), 3000, K::Text},
        {QStringLiteral("規格・仕様"), 3000, K::Text},
        {QStringLiteral("単位"), 600, K::Centred_Text},
        {QStringLiteral("数量"), 1500, K::Double},
        {listPrice ? QStringLiteral("定価") : QStringLiteral("原価"), 1500, K::Currency},
        {QStringLiteral("単価"), 1500, K::Currency},
        {QStringLiteral("仕入原価"), purchase ? 1500 : 0, K::Currency},
        {QStringLiteral("備　考"), 3000, K::Text},
    };
}

// "移　　動": the layout of the detail level shown decides.
void Move(CSV_Sheet& sheet)
{
    if (Declare1::Sekisan_Mode == QLatin1String("sekisan")) {
        sheet.Move_Into_Detail_Screen(CSV_Moves::Standard_Lines);
    } else if (Declare1::Sekisan_Mode == QLatin1String("zaiseki")) {
        // Asked before anything is moved: an answer other than OK leaves the rows where they are.
        if (ob::forms::MsgBox(QStringLiteral("名称、備考のみ移動できます。よろしですか？"), ob::forms::Buttons::OKCancel,
                              QString())
            != ob::forms::Answer::OK)
            return;
        sheet.Move_Into_Detail_Screen(CSV_Moves::Standard_As_Timber);
    }
}

} // namespace

const CSV_Import::Staging_Declaration& Declaration()
{
    static const CSV_Import::Staging_Declaration d = [] {
        CSV_Import::Staging_Declaration d;
        d.name = QStringLiteral("Work2");
        d.target = CSV_Import::Detail_Screen();
        d.columns = Columns;
        d.target_columns = {W::Col_Meishou, W::Col_Kikaku,      W::Col_Tanni,         W::Col_Suuryou,
                            W::Col_Genka,   W::Col_Tanka,       W::Col_Shiire_Genka, W::Col_Bikou};
        d.save_header = {QStringLiteral("名称"), QStringLiteral("規格"), QStringLiteral("単位"),
                         QStringLiteral("数量"), QStringLiteral("原価"), QStringLiteral("単価"),
                         QStringLiteral("仕入原価"), QStringLiteral("備考")};
        // Entry n belongs to header n above, so both lists need the same order and length. The
        // flag is true for 数量 and the prices, false for the texts.
        d.save_fields = {{W::Col_Meishou, false}, {W::Col_Kikaku, false}, {W::Col_Tanni, false},
                         {W::Col_Suuryou, true},  {W::Col_Genka, true},   {W::Col_Tanka, true},
                         {W::Col_Shiire_Genka, true}, {W::Col_Bikou, false}};
        d.move = Move;
        return d;
    }();
    return d;
}

void Register_Routines()
{
    CSV_Sheet::Register(QStringLiteral("Work2"), {Routine_Names::Work2_Unload, Routine_Names::Work2_Work2_Resize2});
}

} // namespace Work2
