/*
 * Stages fittings records and moves them as detail lines whose texts follow two templates held in
 * Declare1::Q3Option_Data. The second button calls the move-conditions dialog; the first refuses
 * to move until a template is filled and Sekisan_Mode is "sekisan", then passes both templates on
 * through a lambda.
 */
#include "Work12.h"

#include "Declare1.h"
#include "RoutineNames.h"
#include "Routines.h"

#include "forms/Prompter.h"

#include <QPushButton>

namespace {
const QString Sheet_Name = QStringLiteral("Work12");
}

Work12::Work12(Exchange_File::Contents contents, QWidget* parent)
    : Exchange_Sheet(Sheet_Name, Exchange_File::Kind::Fittings, std::move(contents),
                     {QStringLiteral("移　　動"), QStringLiteral("移動条件設定"), QStringLiteral("終　　了")}, parent)
{
    // The move-conditions dialog is offered once it is built.
    Command1(1).setEnabled(Routines::Has(Routine_Names::Q3Option1_ShowModal));
}

Work12* Work12::Instance() { return Windows::Current<Work12>(Sheet_Name); }

std::vector<Exchange_Sheet::Column> Work12::Layout() const
{
    // No (column 2) and 内法 (column 7) have width 0 but keep their places, so 種類 stays column 3 and
    // 付属品 column 8, as W12_SKey counts them.
    return {{u"階", 600, true},     {u"No", 0, false},     {u"種　類", 2000, false}, {u"分類", 1000, true},
            {u"名称", 2000, false}, {u"幅×高", 1800, false}, {u"内法", 0, false},    {u"付属品", 3000, false}};
}

void Work12::Command1_Click(int Index)
{
    using ob::forms::MsgBox;
    switch (Index) {
    case 0: {
        const QString name = Declare1::Q3Option_Data[0], spec = Declare1::Q3Option_Data[1];
        // One template is enough: an empty name with a filled spec passes this test.
        if (name.isEmpty() && spec.isEmpty()) {
            MsgBox(QStringLiteral("移動条件の設定を行って下さい。"), ob::forms::Buttons::OK, QString());
            return;
        }
        if (Declare1::Sekisan_Mode != QLatin1String("sekisan")) {
            MsgBox(QStringLiteral("材積テーブルへは移動出来ません。"), ob::forms::Buttons::OK, QString());
            return;
        }
        // The templates are captured by value, so the move works with the very texts checked
        // above.
        Move([name, spec](const std::vector<Exchange_File::Record>& shown, int first, int last,
                          Staging_Moves::Detail_Target& t) {
            return Staging_Moves::Fittings(shown, first, last, name, spec, t);
        });
        break;
    }
    case 1:
        Routines::Call(Routine_Names::Q3Option1_ShowModal);
        break;
    case 2:
        Finish();
        break;
    default:
        break;
    }
}

void Work12::Register_Routines()
{
    Register_Sheet_Of<Work12>(Sheet_Name, Exchange_File::Kind::Fittings, Routine_Names::Work12_Show,
                             Routine_Names::Work12_Unload, Routine_Names::Work12_Work12_Resize2);
}
