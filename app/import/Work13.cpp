/*
 * Stages room-area records and moves them as detail lines, which is allowed only while
 * Sekisan_Mode is "sekisan"; otherwise a message is shown and nothing moves. There is one kind of
 * move and so two buttons, which makes index 1 the finishing one.
 */
#include "Work13.h"

#include "Declare1.h"
#include "RoutineNames.h"

#include "forms/Prompter.h"

namespace {
const QString Sheet_Name = QStringLiteral("Work13");
}

Work13::Work13(Exchange_File::Contents contents, QWidget* parent)
    : Exchange_Sheet(Sheet_Name, Exchange_File::Kind::Room_Area, std::move(contents),
                     {QStringLiteral("移　　動"), QStringLiteral("終　　了")}, parent)
{
}

Work13* Work13::Instance() { return Windows::Current<Work13>(Sheet_Name); }

std::vector<Exchange_Sheet::Column> Work13::Layout() const
{
    // ワーク has width 0 but still counts as column 4, which keeps 単位 at 5 and 面積 at 6 for W13_SKey.
    return {{u"分類", 700, true}, {u"階", 500, true},   {u"名　称", 2500, false},
            {u"ワーク", 0, false}, {u"単位", 700, true}, {u"面積", 1500, false}};
}

void Work13::Command1_Click(int Index)
{
    if (Index == 0) {
        if (Declare1::Sekisan_Mode != QLatin1String("sekisan")) {
            ob::forms::MsgBox(QStringLiteral("材積テーブルへは移動出来ません。"), ob::forms::Buttons::OK, QString());
            return;
        }
        Move(Staging_Moves::Room_Areas);
    } else if (Index == 1) {
        Finish();
    }
}

void Work13::Register_Routines()
{
    Register_Sheet_Of<Work13>(Sheet_Name, Exchange_File::Kind::Room_Area, Routine_Names::Work13_Show,
                             Routine_Names::Work13_Unload, Routine_Names::Work13_Work13_Resize2);
}
