/*
 * Declares the column-mapping dialog for standard detail lines and registers it under its routine
 * name. The declaration is plain data plus callbacks: the dialog gets its rows from the targets,
 * and convert passes the finished mapping on to the staging sheet that Work2 declares.
 */
#include "GetCSV.h"

#include "CSVDialog.h"
#include "CSVSheet.h"
#include "Declare1.h"
#include "RoutineNames.h"
#include "Work2.h"

namespace GetCSV {

namespace {
// Without an enabled function the target keeps an empty one, which callers must tell from one that
// answers false.
CSV_Import::Target row(const char16_t* label, const char16_t* message, std::function<bool()> enabled = {})
{
    CSV_Import::Target t;
    t.label = QString::fromUtf16(label);
    t.message = QString::fromUtf16(message);
    t.enabled = std::move(enabled);
    return t;
}
} // namespace

const CSV_Import::Dialog_Declaration& Declaration()
{
    // Built at the first call and kept, so the returned reference stays valid.
    static const CSV_Import::Dialog_Declaration d = [] {
        CSV_Import::Dialog_Declaration d;
        d.name = QStringLiteral("GetCSV");
        d.caption = QStringLiteral("CSV 項目の選択（明細）");
        d.width = 6555;
        d.height = 5070;
        // The option is read at each call, not when the declaration is built, so a later change of
        // it still counts.
        const auto purchaseInUse = [] { return Declare1::MOption_Data[8] != QLatin1String("0"); };
        d.targets = {
            row(u"名　称", u"名称の選択を再度行って下さい。"),
            row(u"規　格", u"規格の選択を再度行って下さい。"),
            row(u"単　位", u"単位の選択を再度行って下さい。"),
            row(u"数　量", u"数量の選択を再度行って下さい。"),
            row(u"原価又は定価", u"原価の選択を再度行って下さい。"),
            row(u"単　価", u"単価の選択を再度行って下さい。"),
            row(u"仕入原価", u"仕入原価の選択を再度行って下さい。", purchaseInUse),
            row(u"備　考", u"備考の選択を再度行って下さい。"),
        };
        d.convert = [](const CSV_Import::Mapping& m) { CSV_Sheet::Open(Work2::Declaration(), m); };
        return d;
    }();
    return d;
}

void Register_Routines() { CSV_Dialog::Register(Routine_Names::GetCSV_Show, &Declaration); }

} // namespace GetCSV
