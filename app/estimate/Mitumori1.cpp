#include "Mitumori1.h"

#include "Declare1.h"
#include "Routines.h"

#include <QPointer>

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

namespace {
// The window goes with the main window that holds it; a later one is made anew.
QPointer<Mitumori1> g_table;
}

Mitumori1* Mitumori1::Instance()
{
    if (!g_table) {
        g_table = new Mitumori1;
        g_table->Host = Main_Window_Host();
    }
    return g_table;
}

Mitumori1* Mitumori1::Loaded() { return g_table && g_table->IsLoaded() ? g_table.data() : nullptr; }

void Mitumori1::Register_Routines()
{
    for (auto& [name, fn] : Routine_Table(&Instance))
        Routines::Register(name, fn);
}
