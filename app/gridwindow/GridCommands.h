// The grid-window commands as one typed interface: the main window asks the
// active child window for it and runs the command the user chose. A window
// offers the commands that apply to it (Offers); a command it does not offer
// is ignored by the caller.
#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>

class QWidget;

namespace ob::grid {
class FlexGrid;
}

namespace GridWindow {

enum class Role {
    AddItem,
    RemoveItem,
    Set_Clipboard,
    Get_Clipboard,
    Array,
    Sort_RTN,
    Move_First_Row,
    Move_Last_Row,
    Search_Last_Row,
};

// The role's routine name behind the window's name ("AddItem" in
// "Main002_AddItem").
QString Role_Name(Role role);

class Commands {
public:
    virtual ~Commands() = default;

    virtual bool Offers(Role role) const = 0;

    virtual void AddItem() {}
    virtual void RemoveItem() {}
    // Shori_flg 1 copy, 2 cut.
    virtual void Set_Clipboard(int Shori_flg) { (void)Shori_flg; }
    virtual void Get_Clipboard() {}
    virtual void Array() {}
    virtual void Sort_RTN(const QString& Shori_flg, int Sort_Key) { (void)Shori_flg, (void)Sort_Key; }
    virtual void Move_First_Row() {}
    virtual void Move_Last_Row() {}
    virtual int Search_Last_Row() const { return 1; }

    // The window's grid, for the commands that work on its cursor cell or its
    // cells directly (fixing the columns up to the cursor, the calculator's
    // value, the six-key sort); nullptr for a window without one.
    virtual ob::grid::FlexGrid* Grid() const { return nullptr; }
};

// The commands of a window widget, or nullptr when it offers none.
Commands* Commands_Of(QWidget* window);
// The grid the window answers, or nullptr (no window, no commands, no grid).
ob::grid::FlexGrid* Grid_Of(QWidget* window);

// Runs one command with the arguments its routine takes (Set_Clipboard: 1
// copy or 2 cut; Sort_RTN: the order and the key); Search_Last_Row's row is
// left unused.
void Run(Commands& commands, Role role, const QVariant& arg1 = {}, const QVariant& arg2 = {});

// A set of roles, for windows that declare which of them they offer.
class Roles {
public:
    Roles(std::initializer_list<Role> roles);
    static Roles All();
    bool Has(Role role) const { return (m_bits >> int(role)) & 1U; }

private:
    Roles() = default;
    unsigned m_bits = 0;
};

} // namespace GridWindow
