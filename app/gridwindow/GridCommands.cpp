/*
 * Leads from a window widget and a chosen Role to the call that carries it out. Commands_Of finds
 * the interface and Run picks the method. Run does not ask Offers, so its caller has to do that
 * first.
 */
#include "GridCommands.h"

#include <QWidget>

namespace GridWindow {

QString Role_Name(Role role)
{
    switch (role) {
    case Role::AddItem: return QStringLiteral("AddItem");
    case Role::RemoveItem: return QStringLiteral("RemoveItem");
    case Role::Set_Clipboard: return QStringLiteral("Set_Clipboard");
    case Role::Get_Clipboard: return QStringLiteral("Get_Clipboard");
    case Role::Array: return QStringLiteral("Array");
    case Role::Sort_RTN: return QStringLiteral("Sort_RTN");
    case Role::Move_First_Row: return QStringLiteral("Move_First_Row");
    case Role::Move_Last_Row: return QStringLiteral("Move_Last_Row");
    case Role::Search_Last_Row: return QStringLiteral("Search_Last_Row");
    }
    return {};
}

// A cast across to a second base class, which works for windows that derive from both; a null
// window gives nullptr.
Commands* Commands_Of(QWidget* window) { return dynamic_cast<Commands*>(window); }

ob::grid::FlexGrid* Grid_Of(QWidget* window)
{
    Commands* c = Commands_Of(window);
    return c ? c->Grid() : nullptr;
}

void Run(Commands& c, Role role, const QVariant& arg1, const QVariant& arg2)
{
    // An argument left out converts to 0 or to an empty string.
    switch (role) {
    case Role::AddItem: c.AddItem(); break;
    case Role::RemoveItem: c.RemoveItem(); break;
    case Role::Set_Clipboard: c.Set_Clipboard(arg1.toInt()); break;
    case Role::Get_Clipboard: c.Get_Clipboard(); break;
    case Role::Array: c.Array(); break;
    case Role::Sort_RTN: c.Sort_RTN(arg1.toString(), arg2.toInt()); break;
    case Role::Move_First_Row: c.Move_First_Row(); break;
    case Role::Move_Last_Row: c.Move_Last_Row(); break;
    case Role::Search_Last_Row: (void)c.Search_Last_Row(); break;
    }
}

Roles::Roles(std::initializer_list<Role> roles)
{
    // Each role sets the bit of its enum value: Array is 4, so it sets 16.
    for (Role r : roles)
        m_bits |= 1U << int(r);
}

Roles Roles::All()
{
    Roles r;
    // Search_Last_Row must stay the last role in the enum: its value 8 gives 511, the nine bits 0
    // to 8. A role placed behind it would be left out.
    r.m_bits = (1U << (int(Role::Search_Last_Row) + 1)) - 1;
    return r;
}

} // namespace GridWindow
