/*
 * Fits the common table window to the execution budget through its overridden hooks. Genka_Mode
 * ties them together: After_Build() sets it, the change routine hands it to SheetTable along with
 * the cells, and Cost_Shown() and the popup menu read it.
 */
#include "Jikkou1.h"

#include "Declare1.h"
#include "RoutineNames.h"
#include "MainWindowServices.h"
#include "Routines.h"
#include "Windows.h"

#include "grid/FlexGrid.h"

#include <QCursor>

using namespace Declare1;

Jikkou1::Jikkou1(QWidget* parent)
    : Table_Window(QStringLiteral("Jikkou1"), QStringLiteral("実行予算書テーブル"), SheetTable::Table::Jikkou1,
                   Jikkou1_FLG, parent)
{
}

Jikkou1::~Jikkou1() = default;

void Jikkou1::After_Build() { Genka_Mode = QStringLiteral("仕入原価"); }

void Jikkou1::Jikkou1_Change_Genka() { SheetTable::Change_Genka(Cells(), Genka_Mode); }

bool Jikkou1::Cost_Shown() const { return Genka_Mode == QStringLiteral("原価"); }

// The option dialog stores "1" here when the list-price basis is ticked.
bool Jikkou1::List_Price_Base() const { return MOption_Data[7] == QStringLiteral("1"); }

// The table is the print run's source: it stays while the print-document
// selection is open, and then covers the client area.
bool Jikkou1::Unload_Refused() const { return Windows::Is_Shown(QStringLiteral("PFont1")); }

void Jikkou1::Before_Resize()
{
    if (Windows::Is_Shown(QStringLiteral("PFont1")))
        Main_Window::Current().Fill_Client_Area(*this);
}

void Jikkou1::Grid_Mouse_Down(int Button)
{
    // The option dialog stores "0" in value 8 when the purchase-cost items are off; the menu then
    // stays closed, as it does for buttons other than 2.
    if (MOption_Data[8] == QStringLiteral("0") || Button != 2)
        return;
    Main_Window::Current().Popup_Genka_Menu(QCursor::pos(), Genka_Mode);
}

// ---- Names the main window calls -------------------------------------------------------

Table_Window::Routine_List Jikkou1::Routine_Table(const std::function<Jikkou1*()>& window)
{
    Routine_List list = Common_Routines(QStringLiteral("Jikkou1"), [window]() -> Table_Window* { return window(); });
    list.emplace_back(Routine_Names::Jikkou1_Change_Genka, [window](const QVariantList&) {
        window()->Jikkou1_Change_Genka();
        return QVariant();
    });
    return list;
}

Jikkou1* Jikkou1::Instance() { return Windows::Single<Jikkou1>(); }

Jikkou1* Jikkou1::Loaded()
{
    Jikkou1* table = Windows::Existing<Jikkou1>();
    // The object can exist while its form is not loaded, so both are tested.
    return table && table->IsLoaded() ? table : nullptr;
}

void Jikkou1::Register_Routines()
{
    // The function is passed, not a window: the change routine asks for the table at each call.
    for (auto& [name, fn] : Routine_Table(&Instance))
        Routines::Register(name, fn);
}
