/*
 * Shows structure records as a six-column staging sheet and moves them into the level of lines the
 * user works on. Layout gives the shared Exchange_Sheet its columns, and the button handler starts
 * a move only when Declare1::Sekisan_Mode fits the button: "sekisan" for detail lines, "zaiseki"
 * for timber volume.
 */
#include "Work1.h"

#include "Declare1.h"
#include "RoutineNames.h"

#include "forms/Prompter.h"

namespace {
const QString Sheet_Name = QStringLiteral("Work1");
}

Work1::Work1(Exchange_File::Contents contents, QWidget* parent)
    : Exchange_Sheet(Sheet_Name, Exchange_File::Kind::Structure, std::move(contents),
                     {QStringLiteral("移　　動"), QStringLiteral("移　　動　（材　積）"), QStringLiteral("終　　了")}, parent)
{
}

Work1* Work1::Instance() { return Windows::Current<Work1>(Sheet_Name); }

std::vector<Exchange_Sheet::Column> Work1::Layout() const
{
    // The order fixes the grid's column numbers from 1 (分類 1 to 数量 6). W1_SKey names its sort keys
    // by these numbers, so both have to change together.
    return {{u"分類", 1500, false}, {u"名　称", 3000, false}, {u"等級", 1000, true},
            {u"規格・仕様", 3000, false}, {u"単位", 1000, true}, {u"数量", 1000, false}};
}

void Work1::Command1_Click(int Index)
{
    using ob::forms::MsgBox;
    const bool sekisan = Declare1::Sekisan_Mode == QLatin1String("sekisan");
    switch (Index) {
    case 0:
        if (!sekisan) {
            MsgBox(QStringLiteral("移動(材積)ボタンを押してください。"), ob::forms::Buttons::OK, QString());
            return;
        }
        Move(Staging_Moves::Structure_As_Details);
        break;
    case 1:
        if (Declare1::Sekisan_Mode != QLatin1String("zaiseki")) {
            MsgBox(QStringLiteral("移動ボタンを押してください。"), ob::forms::Buttons::OK, QString());
            return;
        }
        Move(Staging_Moves::Structure_As_Timber);
        break;
    case 2:
        Finish();
        break;
    default:
        break;
    }
}

void Work1::Register_Routines()
{
    Register_Sheet_Of<Work1>(Sheet_Name, Exchange_File::Kind::Structure, Routine_Names::Work1_Show,
                             Routine_Names::Work1_Unload, Routine_Names::Work1_Work1_Resize2);
}
