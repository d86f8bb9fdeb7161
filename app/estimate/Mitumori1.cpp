/*
 * Supplies the single estimate table window and registers its routines by name; the table
 * behaviour itself comes from Table_Window.
 */
#include "Mitumori1.h"

#include "Declare1.h"
#include "Routines.h"

#include "Windows.h"

Mitumori1::Mitumori1(QWidget* parent)
    : Table_Window(QStringLiteral("Mitumori1"), QStringLiteral("見積書テーブル"), SheetTable::Table::Mitumori1,
                   Declare1::Mitumori1_FLG, parent)
{
}

Mitumori1::~Mitumori1() = default;

Table_Window::Routine_List Mitumori1::Routine_Table(const std::function<Mitumori1*()>& window)
{
    return Common_Routines(QStringLiteral("Mitumori1"), [window]() -> Table_Window* { return window(); });
}

Mitumori1* Mitumori1::Instance() { return Windows::Single<Mitumori1>(); }

Mitumori1* Mitumori1::Loaded()
{
    // Existing can give nullptr, so the pointer is tested before IsLoaded.
    Mitumori1* table = Windows::Existing<Mitumori1>();
    return table && table->IsLoaded() ? table : nullptr;
}

void Mitumori1::Register_Routines()
{
    // Instance is passed as a function, not called here.
    for (auto& [name, fn] : Routine_Table(&Instance))
        Routines::Register(name, fn);
}
