/*
 * Turns the names picked in a sort dialog into grid columns and has the active staging sheet
 * sorted by them. One key list serves both directions: Shown_Names makes the box entries from it,
 * and Read maps the box texts back to columns. The sheet receives the columns through Set_Sort_Key
 * before its Sort_RTN is told how many of them count.
 */
#include "StagingSortKey.h"

#include "Declare1.h"
#include "Modu1.h"
#include "RoutineNames.h"
#include "SortKeyTable.h"
#include "Windows.h"

#include "runtime/text.h"

namespace Staging_Sort_Keys {

QStringList Shown_Names(const Key_List& keys, bool listPriceBase)
{
    QStringList names;
    // A key without a list-price name keeps its ordinary one even when the list-price base is on.
    for (const Key& k : keys)
        names << QString::fromUtf16(listPriceBase && k.listPriceName ? k.listPriceName : k.name);
    return names;
}

Chosen Read(const Key_List& keys, const QStringList& boxTexts)
{
    // Both names of a key read as that key, whichever the list shows.
    std::vector<Sort_Keys::Entry> entries;
    for (const Key& k : keys) {
        entries.push_back({QString::fromUtf16(k.name), k.col, true});
        if (k.listPriceName)
            entries.push_back({QString::fromUtf16(k.listPriceName), k.col, true});
    }
    Chosen chosen;
    // The columns are packed from the front in the order Read_Keys gives them, so Key_Count is
    // both the next free place and the number of leading sort columns to use.
    for (const Sort_Keys::Entry& e : Sort_Keys::Read_Keys(entries, boxTexts))
        chosen.cols[size_t(chosen.Key_Count++)] = e.col;
    return chosen;
}

bool List_Price_Base() { return ob::rt::Val(Declare1::MOption_Data[7]) != 0; }

} // namespace Staging_Sort_Keys

Staging_Sort_Key::Staging_Sort_Key(const QString& name, const QString& sheet, const Staging_Sort_Keys::Key_List& keys,
                                   QWidget* parent)
    : Sort_Key_Dialog(name, {6900, 120, 150, {1740, 3030, 4290}}, parent), sheet_(sheet), keys_(keys)
{
}

void Staging_Sort_Key::Set_Key_List_RTN()
{
    Fill_Key_Lists(Staging_Sort_Keys::Shown_Names(keys_, Staging_Sort_Keys::List_Price_Base()));
}

int Staging_Sort_Key::Get_Sort_Key_RTN(Staging_Sort_Target& sheet)
{
    const Staging_Sort_Keys::Chosen chosen = Staging_Sort_Keys::Read(keys_, Box_Texts());
    sheet.Set_Sort_Key(chosen.cols);
    return chosen.Key_Count;
}

void Staging_Sort_Key::Sort_RTN(const QString& Shori_flg)
{
    Staging_Sort_Target* sheet = Target();
    if (!sheet)
        return;
    const int Key_Count = Get_Sort_Key_RTN(*sheet);
    // The sheet's own Sort_RTN would raise a count of 0 to 1 and sort by a column no key was
    // copied to, so the call stops here.
    if (Key_Count < 1)
        return;
    sheet->Sort_RTN(Shori_flg, Key_Count);
}

Staging_Sort_Target* Staging_Sort_Key::Target() const
{
    QWidget* window = Modu1::Get_ActiveForm();
    // The active window has to carry the name of the sheet this dialog was made for; with any
    // other window in front the sort does nothing.
    if (!window || window->objectName() != sheet_)
        return nullptr;
    // The sort interface is no QWidget, so the cast crosses between base classes and gives null
    // for a window that does not implement it.
    return dynamic_cast<Staging_Sort_Target*>(window);
}

// Ties each routine name to the dialog class it shows; a further dialog of this family needs its
// own line here to be reachable by name.
void Staging_Sort_Key::Register_Routines()
{
    Windows::Register_Modal<W1_SKey>(Routine_Names::W1_SKey_ShowModal, QStringLiteral("W1_SKey"));
    Windows::Register_Modal<W12_SKey>(Routine_Names::W12_SKey_ShowModal, QStringLiteral("W12_SKey"));
    Windows::Register_Modal<W13_SKey>(Routine_Names::W13_SKey_ShowModal, QStringLiteral("W13_SKey"));
    Windows::Register_Modal<W2_SKey>(Routine_Names::W2_SKey_ShowModal, QStringLiteral("W2_SKey"));
    Windows::Register_Modal<W3_SKey>(Routine_Names::W3_SKey_ShowModal, QStringLiteral("W3_SKey"));
    Windows::Register_Modal<W4_SKey>(Routine_Names::W4_SKey_ShowModal, QStringLiteral("W4_SKey"));
    Windows::Register_Modal<W5_SKey>(Routine_Names::W5_SKey_ShowModal, QStringLiteral("W5_SKey"));
}
