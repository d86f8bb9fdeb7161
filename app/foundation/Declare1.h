// Program-wide state: every variable that windows and modules share, the open
// flag of every window, the settings loader and the settings file formats.
#pragma once

#include "runtime/money.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>

namespace Declare1 {

using ob::rt::Money;

// ---- Paths and names -------------------------------------------------------
inline QString Data_Path;          // the data folder, ending with "/"
inline QString Help_File;
inline QString DB_Sekisan_Path, DB_Tanka_Path;
inline QString BK_Sekisan_Path, BK_Tanka_Path;
inline QString Ini_Sekisan_Path, Ini_Tanka_Path;
inline QString MOption_File, POption_File, COption_File;
inline QString Tanni_File, Toukyu_File;
inline QString SUser_File;
inline QString User_File;
inline QString Q3Option_File;
inline QString Read_Dir, Read_File;
inline QString CSV_Dir, CSV_File;
inline QString Sekisan1_TBL, Sekisan2_TBL, Zaiseki1_TBL, Kokyaku_TBL, Index_TBL;
inline QString Mast_TBL;

// ---- Open flags of the databases and recordsets (1 while open) ------------
inline int DB_Sekisan_FLG = 0, DB_Tanka_FLG = 0;
inline int RS_Sekisan1_FLG = 0, RS_Sekisan2_FLG = 0, RS_Zaiseki1_FLG = 0, RS_Kokyaku_FLG = 0;
inline int RS_qdMitumori2_1_FLG = 0, RS_qdMitumori2_2_FLG = 0;
inline int RS_qdZaiseki1_1_FLG = 0, RS_qdZaiseki1_2_FLG = 0;

// ---- The current estimate and the screens ---------------------------------
inline int Mitumori_No = 0;        // 見積NO of the open estimate, 0 for none or a new one
inline int Kaisou = 0;             // level shown, 0 none, 1 top
inline QString KaisouPath;         // 階層パス of the level shown
inline QString KaisouPath_Up;
inline int Kaisou_Start_FLG = 0;
inline int Kaisou_Move = 0;        // 1 down, -1 up, 0 none
inline QString Sekisan_Mode;       // "sekisan" or "zaiseki"
inline int Syori_FLG = 0;
inline int DBTool1_FLG = 0;        // 1 while a maintenance command runs: no repair is offered meanwhile
inline QString Active_Form;        // name of the active child window, or "Nothing"
inline int Kokyaku_Sele = 0;
inline int Kokyaku_No1 = 0, Kokyaku_No2 = 0, Kokyaku_No3 = 0;
inline int Group_FLG = 0;
inline int IME_OFF_FLG1 = 0, IME_OFF_FLG2 = 0, IME_OFF_FLG3 = 0;
inline QString Genka_Mode;         // "原価" or "仕入原価"
inline QString Work_Mode;          // "sekisan", "zaiseki" or ""
inline QString SOption_Koumoku, SOption_Key, SOption_Jouken;
inline std::array<int, 4> SOption_Bunrui{};
inline int SOption_Saikasou = 0;
inline QString Mast_Mode;          // "sekisan", "zaiseki" or ""
inline int Mast_Page = 0;
inline int Read_Kind = 0;          // 1 structure, 12 fittings, 13 room areas
inline double Dentaku_Value = 0;
inline int Dentaku_FLG = 0;
inline int SeleM1_RTN_FLG = 0;

// The estimate tree finds its nodes by key (Modu1Tree); it keeps no table of
// node positions.

inline std::array<Money, 5> Goukei_Array{};   // amount, cost amount, profit, purchase-cost amount, final profit
inline std::array<QVariant, 6> Picture1_Pos{};
inline QString Resize_Form;
inline QString Font_Name;
inline double Font_Size = 0;
inline QString Font_Style, Font_flg, Print_Doc_Name;

// ---- Settings held in memory -----------------------------------------------
inline constexpr int List_Size = 100;           // units, grades and staff: indexes 0 to 99
inline std::array<QString, 10> MOption_Data{};
inline std::array<QString, 2> POption_Data{};
inline QString Color_No;
inline std::array<QString, List_Size> Tanni_List{};
inline int Tanni_Count = -1;
inline std::array<QString, List_Size> Toukyu_List{};
inline int Toukyu_Count = -1;
inline int User_No = 0;
inline std::array<QString, 7> User_Data{};
inline std::array<QString, List_Size> Tantou_List{};
inline int Tantou_Count = -1;
inline std::array<QString, 2> Q3Option_Data{};
inline double Tax_Rate = 0;
inline int Rieki_Kijun = 0;                     // 0 estimate price = 100 %, other cost = 100 %
inline int Tax_Keta = 0;
inline QString Tax_Marume;
inline QString Kouza1, Kouza2, Kouza3, Invoice_No;
inline QString Gengou;

// ---- Open flag of every window (1 while loaded) ---------------------------
inline int Main001_FLG = 0, Main002_FLG = 0, Main003_FLG = 0;
inline int Mitumori1_FLG = 0;
inline int Jikkou1_Open_flg = 0;
inline int KKyaku1_FLG = 0;
inline int User1_FLG = 0;
inline int SeleM1_FLG = 0;                      // 0 unloaded, 1 shown, 2 loaded but hidden
inline int SeleMast1_FLG = 0, EditMast1_FLG = 0, EditTanni_FLG = 0;
inline int NewMast1_FLG = 0, DelMast1_FLG = 0, ChaMast1_FLG = 0;
inline int Print01_Open_flg = 0, Print02_Open_flg = 0, Print03_Open_flg = 0, Print04_Open_flg = 0;
inline int PFont1_Open_flg = 0, PProgress_Open_flg = 0, PrevWindow_Open_flg = 0;
inline int Work1_FLG = 0, Work2_FLG = 0, Work3_FLG = 0, Work4_FLG = 0, Work5_FLG = 0;
inline int Work12_FLG = 0, Work13_FLG = 0;
inline int Dentaku_Open_flg = 0;
inline int MOption1_FLG = 0, SOption1_FLG = 0;
// The names some screens use for the same variables.
inline int& Jikkou1_FLG = Jikkou1_Open_flg;
inline int& PFont1_FLG = PFont1_Open_flg;
inline QString& Oya_KaisouPath = KaisouPath_Up;

// ---- Print run -------------------------------------------------------------
inline bool Printer_Open_flg = false;           // the print dialog has opened its printer object
inline bool Preview_Open_flg = false;           // the print dialog has opened its preview object

// ---- The settings loader ---------------------------------------------------
// Fills the variables above from the settings files of the current folder.
// Missing values of the shipped option files take the shipped defaults.
// Shows nothing and asks nothing. (The single-instance test runs in the
// main window's load, before this.)
void Load_Option_RTN();

// ---- Settings files --------------------------------------------------------
// File names in the data folder.
inline const QString MOption_Name = QStringLiteral("MOption.dat");
inline const QString POption_Name = QStringLiteral("POption.dat");
inline const QString COption_Name = QStringLiteral("COption.dat");
inline const QString Tanni_Name = QStringLiteral("Tanni1.dat");
inline const QString Toukyu_Name = QStringLiteral("Tanni2.dat");
inline const QString SUser_Name = QStringLiteral("SUser.dat");
inline const QString Q3Option_Name = QStringLiteral("Q3Option.dat");
inline const QString Zeiritu_Name = QStringLiteral("zeiritu.isu");
inline const QString Kouza_Name = QStringLiteral("kouza.isu");
QString User_File_Name(int userNo);            // "User1.dat" ... "User3.dat"

// The two ".isu" files always live in the data folder, wherever a file
// dialog has moved the current folder since.
QString Zeiritu_File();
QString Kouza_File();

// The shipped defaults.
const QStringList& Default_MOption_Data();
const QStringList& Default_POption_Data();
const QString& Default_Color_No();
const QStringList& Default_Tanni_List();
const QStringList& Default_Toukyu_List();
const QStringList& Default_Q3Option_Data();
const QStringList& Default_User_Data(int userNo);   // 7 company lines, then staff
inline constexpr double Default_Tax_Percent = 10;
inline constexpr int Default_Rieki_Kijun = 0;

// Reads every value of a settings file by the sequential-input rule;
// *exists tells whether the file was there and readable.
QStringList Read_Option_File(const QString& path, bool* exists = nullptr);
// Writes one quoted line per value (a double quote inside a value is
// written as "＂"), through a temporary file and a rename. False, with a
// message for the user, when the file could not be written; the old file
// then stays as it was.
bool Write_Option_File(const QString& path, const QStringList& values, QString* message = nullptr);
// "zeiritu.isu": the tax percent, then the profit-rate basis, as bare numbers.
bool Write_Zeiritu_File(const QString& path, double percent, int basis, QString* message = nullptr);
// "kouza.isu": three bank-account lines and the invoice number, each line as it is.
bool Write_Kouza_File(const QString& path, const QString& kouza1, const QString& kouza2, const QString& kouza3,
                      const QString& invoiceNo, QString* message = nullptr);
// Writes every settings file the program ships into the folder, with the
// shipped defaults; a file already there is kept unless overwrite is true.
bool Write_Default_Files(const QString& folder, bool overwrite, QString* message = nullptr);

} // namespace Declare1

// Database objects (File1)
#include "dao/Dao.h"

namespace Declare1 {

inline ob::dao::Database DB_Sekisan, DB_Tanka;
inline ob::dao::Recordset RS_Sekisan1, RS_Sekisan2, RS_Zaiseki1, RS_Kokyaku;
inline ob::dao::Recordset RS_Index, RS_Mast;
inline ob::dao::QueryDef QD_Main001;
inline ob::dao::Recordset RS_Main001;
inline ob::dao::QueryDef QD_Para;
inline ob::dao::Recordset RS_qdMitumori2_1, RS_qdMitumori2_2;
inline ob::dao::Recordset RS_qdZaiseki1_1, RS_qdZaiseki1_2;

} // namespace Declare1
