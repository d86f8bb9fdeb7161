// The names under which windows and modules reach each other's routines
// ("Main002.Show", "Jikkou1_Change_Genka"), each declared once here with the
// window that offers it. Callers use the constants; a test checks that every
// name is registered by its window, or that the window is one of those not
// yet built (and then the menu items that need it are disabled).
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// X(constant, name, window)
#define OB_ROUTINE_NAMES(X) \
    X(ChaMast1_ShowModal, "ChaMast1.ShowModal", "ChaMast1") \
    X(DBTool1_BackUp_Sekisan_RTN, "DBTool1.BackUp_Sekisan_RTN", "DBTool1") \
    X(DBTool1_BackUp_Tanka_RTN, "DBTool1.BackUp_Tanka_RTN", "DBTool1") \
    X(DBTool1_DB_Saitekika_RTN, "DBTool1.DB_Saitekika_RTN", "DBTool1") \
    X(DBTool1_DB_Shuufuku_RTN, "DBTool1.DB_Shuufuku_RTN", "DBTool1") \
    X(DBTool1_ReStore_Sekisan_RTN, "DBTool1.ReStore_Sekisan_RTN", "DBTool1") \
    X(DBTool1_ReStore_Tanka_RTN, "DBTool1.ReStore_Tanka_RTN", "DBTool1") \
    X(DBTool1_Restore_BK_Sekisan, "DBTool1.Restore_BK_Sekisan", "DBTool1") \
    X(DBTool1_Restore_BK_Tanka, "DBTool1.Restore_BK_Tanka", "DBTool1") \
    X(DelMast1_ShowModal, "DelMast1.ShowModal", "DelMast1") \
    X(Dentaku_ShowModal, "Dentaku.ShowModal", "Dentaku") \
    X(EditMast1_EditMast1_OutPut_CSV, "EditMast1.EditMast1_OutPut_CSV", "EditMast1") \
    X(EditMast1_Show, "EditMast1.Show", "EditMast1") \
    X(EditMast1_Unload, "EditMast1.Unload", "EditMast1") \
    X(EditTanni_ShowModal, "EditTanni.ShowModal", "EditTanni") \
    X(GetCSV_Show, "GetCSV.Show", "GetCSV") \
    X(GetCSV2_Show, "GetCSV2.Show", "GetCSV2") \
    X(GetCSV3_Show, "GetCSV3.Show", "GetCSV3") \
    X(GetCSV4_Show, "GetCSV4.Show", "GetCSV4") \
    X(Jikkou1_Jikkou1_OutPut_CSV, "Jikkou1.Jikkou1_OutPut_CSV", "Jikkou1") \
    X(Jikkou1_Set_Data_RTN_Sekisan, "Jikkou1.Set_Data_RTN_Sekisan", "Jikkou1") \
    X(Jikkou1_Show, "Jikkou1.Show", "Jikkou1") \
    X(Jikkou1_Unload, "Jikkou1.Unload", "Jikkou1") \
    X(Jikkou1_Change_Genka, "Jikkou1_Change_Genka", "Jikkou1") \
    X(Jikkou1_Search_Last_Row, "Jikkou1_Search_Last_Row", "Jikkou1") \
    X(KKyaku1_KKyaku1_OutPut_CSV, "KKyaku1.KKyaku1_OutPut_CSV", "KKyaku1") \
    X(KKyaku1_Show, "KKyaku1.Show", "KKyaku1") \
    X(KKyaku1_Unload, "KKyaku1.Unload", "KKyaku1") \
    X(MOption1_ShowModal, "MOption1.ShowModal", "MOption1") \
    X(Main001_Set_Slot_Texts, "Main001.Set_Slot_Texts", "Main001") \
    X(Main001_Show, "Main001.Show", "Main001") \
    X(Main001_Unload, "Main001.Unload", "Main001") \
    X(Main001_UpDate_Sekisan1_TBL, "Main001.UpDate_Sekisan1_TBL", "Main001") \
    X(Main002_Clear_Grid, "Main002.Clear_Grid", "Main002") \
    X(Main002_Group_Allowed, "Main002.Group_Allowed", "Main002") \
    X(Main002_Main002_Resize, "Main002.Main002_Resize", "Main002") \
    X(Main002_Main002_Set_vsF1_Zaiseki, "Main002.Main002_Set_vsF1_Zaiseki", "Main002") \
    X(Main002_Main002_Tree_Click, "Main002.Main002_Tree_Click", "Main002") \
    X(Main002_Main002_Up_Kaisou, "Main002.Main002_Up_Kaisou", "Main002") \
    X(Main002_Maximize, "Main002.Maximize", "Main002") \
    X(Main002_Select_Cell, "Main002.Select_Cell", "Main002") \
    X(Main002_Set_Data_RTN2_Zaiseki, "Main002.Set_Data_RTN2_Zaiseki", "Main002") \
    X(Main002_Set_FixedCols, "Main002.Set_FixedCols", "Main002") \
    X(Main002_Set_Group_Color, "Main002.Set_Group_Color", "Main002") \
    X(Main002_Set_from_Dentaku, "Main002.Set_from_Dentaku", "Main002") \
    X(Main002_Zaiseki_Table_RTN, "Main002.Zaiseki_Table_RTN", "Main002") \
    X(Main002_Show, "Main002.Show", "Main002") \
    X(Main002_Unload, "Main002.Unload", "Main002") \
    X(Main002_Search_Last_Row, "Main002_Search_Last_Row", "Main002") \
    X(Main003_Form_Load2, "Main003.Form_Load2", "Main003") \
    X(Main003_Main003_OutPut_CSV, "Main003.Main003_OutPut_CSV", "Main003") \
    X(Main003_Set_from_Dentaku, "Main003.Set_from_Dentaku", "Main003") \
    X(Main003_Show, "Main003.Show", "Main003") \
    X(Main003_Unload, "Main003.Unload", "Main003") \
    X(Main003_Shoukei_Keisan, "Main003_Shoukei_Keisan", "Main003") \
    X(Mitumori1_Mitumori1_OutPut_CSV, "Mitumori1.Mitumori1_OutPut_CSV", "Mitumori1") \
    X(Mitumori1_Set_Data_RTN_Sekisan, "Mitumori1.Set_Data_RTN_Sekisan", "Mitumori1") \
    X(Mitumori1_Show, "Mitumori1.Show", "Mitumori1") \
    X(Mitumori1_Unload, "Mitumori1.Unload", "Mitumori1") \
    X(Mitumori1_Search_Last_Row, "Mitumori1_Search_Last_Row", "Mitumori1") \
    X(NewMast1_ShowModal, "NewMast1.ShowModal", "NewMast1") \
    X(PFont1_Show, "PFont1.Show", "PFont1") \
    X(PFont1_Unload, "PFont1.Unload", "PFont1") \
    X(POption1_ShowModal, "POption1.ShowModal", "POption1") \
    X(PrevWindow_Unload, "PrevWindow.Unload", "PrevWindow") \
    X(Q3Option1_ShowModal, "Q3Option1.ShowModal", "Q3Option1") \
    X(SOption1_ShowModal, "SOption1.ShowModal", "SOption1") \
    X(SeleM1_Clear_Grid, "SeleM1.Clear_Grid", "SeleM1") \
    X(SeleM1_Open, "SeleM1.Open", "SeleM1") \
    X(SeleM1_SeleM1_Set_Data_to_vsF1, "SeleM1.SeleM1_Set_Data_to_vsF1", "SeleM1") \
    X(SeleM1_SeleM1_Set_vsF1, "SeleM1.SeleM1_Set_vsF1", "SeleM1") \
    X(SeleM1_Show, "SeleM1.Show", "SeleM1") \
    X(SeleM1_Unload, "SeleM1.Unload", "SeleM1") \
    X(SeleMast1_SeleMast1_Resize2, "SeleMast1.SeleMast1_Resize2", "SeleMast1") \
    X(SeleMast1_SeleMast1_Set_vsF1, "SeleMast1.SeleMast1_Set_vsF1", "SeleMast1") \
    X(SeleMast1_Show, "SeleMast1.Show", "SeleMast1") \
    X(SeleMast1_Unload, "SeleMast1.Unload", "SeleMast1") \
    X(SeleWork1_ShowModal, "SeleWork1.ShowModal", "SeleWork1") \
    X(Sort_Key_ShowModal, "Sort_Key.ShowModal", "Sort_Key") \
    X(User1_ShowModal, "User1.ShowModal", "User1") \
    X(W12_SKey_ShowModal, "W12_SKey.ShowModal", "W12_SKey") \
    X(W13_SKey_ShowModal, "W13_SKey.ShowModal", "W13_SKey") \
    X(W1_SKey_ShowModal, "W1_SKey.ShowModal", "W1_SKey") \
    X(W2_SKey_ShowModal, "W2_SKey.ShowModal", "W2_SKey") \
    X(W3_SKey_ShowModal, "W3_SKey.ShowModal", "W3_SKey") \
    X(W4_SKey_ShowModal, "W4_SKey.ShowModal", "W4_SKey") \
    X(W5_SKey_ShowModal, "W5_SKey.ShowModal", "W5_SKey") \
    X(Work1_Show, "Work1.Show", "Work1") \
    X(Work1_Unload, "Work1.Unload", "Work1") \
    X(Work1_Work1_Resize2, "Work1.Work1_Resize2", "Work1") \
    X(Work12_Show, "Work12.Show", "Work12") \
    X(Work12_Unload, "Work12.Unload", "Work12") \
    X(Work12_Work12_Resize2, "Work12.Work12_Resize2", "Work12") \
    X(Work13_Show, "Work13.Show", "Work13") \
    X(Work13_Unload, "Work13.Unload", "Work13") \
    X(Work13_Work13_Resize2, "Work13.Work13_Resize2", "Work13") \
    X(Work2_Unload, "Work2.Unload", "Work2") \
    X(Work2_Work2_Resize2, "Work2.Work2_Resize2", "Work2") \
    X(Work3_Unload, "Work3.Unload", "Work3") \
    X(Work3_Work3_Resize2, "Work3.Work3_Resize2", "Work3") \
    X(Work4_Resize2, "Work4_Resize2", "Work4") \
    X(Work4_Unload, "Work4.Unload", "Work4") \
    X(Work5_Resize2, "Work5_Resize2", "Work5") \
    X(Work5_Unload, "Work5.Unload", "Work5")

namespace Routine_Names {

// Turns one row of the list into a string constant and leaves the window out: the row for
// Main002_Show becomes a QString of that name holding "Main002.Show". Being inline, the constant
// can stand in a header included by many sources and still be one object. The second argument must
// be a string literal, as QStringLiteral takes nothing else. Two rows with the same constant fail
// to compile, but two constants with the same text do not, so a copied row needs its text checked
// as well.
#define OB_ROUTINE_NAME(id, name, window) inline const QString id = QStringLiteral(name);
// Declares the whole list at once. A caller that misspells a constant is stopped by the compiler,
// where a misspelled text would go unnoticed until the call. The text cannot be worked out from
// the constant: Work4_Unload holds "Work4.Unload" with a dot, while Work4_Resize2 holds
// "Work4_Resize2" without one. In the list, each row but the last must end in a backslash, or the
// macro stops there. The helper macro is undefined afterwards so that the table in the source file
// can define it again with another meaning.
OB_ROUTINE_NAMES(OB_ROUTINE_NAME)
#undef OB_ROUTINE_NAME

struct Called {
    // The text a routine is called by, taken from the constant itself, so the two cannot differ.
    // This field must stay first: All() fills the struct by position, and as both fields are
    // strings, swapping them would still compile and exchange names and windows throughout the
    // table.
    QString name;
    // Kept as its own value because it cannot be had by cutting the name at its dot:
    // "Jikkou1_Change_Genka" and "Work5_Resize2" have none. Several entries may share a window, as
    // the Main002 rows do, so this is no unique key.
    QString window;
};

// Every name above with its window.
const std::vector<Called>& All();

// The windows and dialogs that are not part of the program yet: nobody
// registers their routines, and what needs them stays disabled.
const QStringList& Unbuilt_Windows();
// Expects the window's name, such as "Work5", and not a routine's, such as "Work5.Unload"; the
// comparison is exact and heeds case. A name that is in no list gives false just as a built window
// does, so false does not prove that the window exists. While the list is empty the answer is
// false for every name.
bool Is_Unbuilt(const QString& window);

} // namespace Routine_Names
