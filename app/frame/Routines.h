// The routines and windows of the screens that the main window reaches by
// name: the grid routines of the edit commands ("Main002_AddItem"), the
// showing and unloading of windows ("SeleM1.Open", "Main002.Unload") and
// the dialogs ("Sort_Key.ShowModal"). A screen registers what it offers when
// it is built; a command whose routine is not registered does nothing, and
// the menu items that need one stay disabled.
//
// Names the frame calls (arguments in brackets):
//  - grid routines of the edit commands, "<Window>_<role>" for the windows
//    SeleM1, Main002, Main003, EditMast1, KKyaku1, Mitumori1, Jikkou1, Work1
//    to Work5, Work12, Work13 and the roles Set_Clipboard (1 copy, 2 cut),
//    Get_Clipboard, Array, Sort_RTN ("a" or "d", 0), AddItem, RemoveItem,
//    Move_First_Row, Move_Last_Row; Jikkou1_Change_Genka,
//    Main003_Shoukei_Keisan, Main002_Search_Last_Row (gives the row),
//    Work4_Resize2 and Work5_Resize2 (top, height in twips);
//  - windows: "<Window>.Show", "<Window>.Unload" (SeleM1, Main001, Main002,
//    Main003, EditMast1, SeleMast1, Mitumori1, Jikkou1, PFont1, Work1,
//    Work12, Work13, GetCSV to GetCSV4), "SeleM1.Open" (the list-opening
//    routine), "SeleM1.Clear_Grid" (empties the list and closes its
//    recordset), "SeleM1.SeleM1_Set_vsF1", "SeleM1.SeleM1_Set_Data_to_vsF1",
//    "SeleMast1.SeleMast1_Set_vsF1";
//  - modal dialogs: "<Dialog>.ShowModal" (NewMast1, ChaMast1, DelMast1,
//    EditTanni, User1, POption1, MOption1, Color, SOption1, Dentaku,
//    SeleWork1, Sort_Key, W1_SKey, W2_SKey, W3_SKey, W4_SKey, W5_SKey,
//    W12_SKey, W13_SKey);
//  - Main002: Main002_Up_Kaisou, Main002_Tree_Click (node key),
//    Main002_Resize ("SeleMast1"), Maximize, Main002_Set_vsF1_Zaiseki,
//    Set_Data_RTN2_Zaiseki, Clear_Grid, Select_Cell (row, col),
//    Set_Group_Color, Set_FixedCols (count), Set_from_Dentaku;
//    Main003.Form_Load2 (mode), Main003.Set_from_Dentaku;
//    Main001.UpDate_Sekisan1_TBL; Mitumori1 and Jikkou1
//    .Set_Data_RTN_Sekisan;
//  - CSV output: "<Window>.<Window>_OutPut_CSV" (KKyaku1, Main003, Jikkou1,
//    Mitumori1, EditMast1);
//  - maintenance: DBTool1.BackUp_Sekisan_RTN, ReStore_Sekisan_RTN,
//    BackUp_Tanka_RTN, ReStore_Tanka_RTN, DB_Saitekika_RTN, DB_Shuufuku_RTN,
//    Restore_BK_Sekisan and Restore_BK_Tanka (put the exit copy back).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace Routines {

using Fn = std::function<QVariant(const QVariantList& args)>;

void Register(const QString& name, Fn fn);
void Unregister(const QString& name);
bool Has(const QString& name);
// Runs the routine; false when none is registered under the name. The
// routine's result goes to *result when asked for.
bool Call(const QString& name, const QVariantList& args = {}, QVariant* result = nullptr);
// Registers a routine that returns nothing.
void RegisterVoid(const QString& name, std::function<void(const QVariantList& args)> fn);
// Every registered name (tests).
QStringList Names();
void Clear();

} // namespace Routines
