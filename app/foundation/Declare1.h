// Program-wide state: every variable that windows and modules share, the open
// flag of every window, the settings loader and the settings file formats.
#pragma once

#include "runtime/money.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>
#include <utility>

namespace Declare1 {

using ob::rt::Money;

// The variables live in three groups, each a plain struct with the Parts'
// defaults: the settings as loaded (paths, option files, profiles, tax), the
// open estimate and its level, and the state of the windows (open flags,
// busy flags, layout); the open flags of the databases follow the database
// objects. The Parts' names below are references into them, so
// code reads and writes them as before; Reset() puts every group back to its
// defaults (a test starts from there).

inline constexpr int List_Size = 100;           // units, grades and staff: indexes 0 to 99

struct Settings_State {
    // Paths and names.
    QString Data_Path;          // the data folder, ending with "/"
    QString Help_File;
    QString DB_Sekisan_Path, DB_Tanka_Path;
    QString BK_Sekisan_Path, BK_Tanka_Path;
    QString Ini_Sekisan_Path, Ini_Tanka_Path;
    QString MOption_File, POption_File, COption_File;
    QString Tanni_File, Toukyu_File;
    QString SUser_File;
    QString User_File;
    QString Q3Option_File;
    QString Read_Dir, Read_File;
    QString CSV_Dir, CSV_File;
    QString Sekisan1_TBL, Sekisan2_TBL, Zaiseki1_TBL, Kokyaku_TBL, Index_TBL;
    QString Mast_TBL;
    bool Query_Failure_Told = false;   // the list query could not be stored: told once a run
    // Why the databases cannot be used now, as the user was last told
    // (File1::Open_Failure::Reason: read-only, in use); 0 once they open.
    int Open_Failure_Told = 0;

    // Settings held in memory.
    std::array<QString, 10> MOption_Data{};
    std::array<QString, 2> POption_Data{};
    QString Color_No;
    std::array<QString, List_Size> Tanni_List{};
    int Tanni_Count = -1;
    std::array<QString, List_Size> Toukyu_List{};
    int Toukyu_Count = -1;
    int User_No = 0;
    std::array<QString, 7> User_Data{};
    std::array<QString, List_Size> Tantou_List{};
    int Tantou_Count = -1;
    std::array<QString, 2> Q3Option_Data{};
    double Tax_Rate = 0;
    int Rieki_Kijun = 0;                     // 0 estimate price = 100 %, other cost = 100 %
    int Tax_Keta = 0;
    QString Tax_Marume;
    QString Kouza1, Kouza2, Kouza3, Invoice_No;
    QString Gengou;
};

struct Estimate_State {
    int Mitumori_No = 0;        // 見積NO of the open estimate, 0 for none or a new one
    int Kaisou = 0;             // level shown, 0 none, 1 top
    QString KaisouPath;         // 階層パス of the level shown
    QString KaisouPath_Up;
    int Kaisou_Start_FLG = 0;
    int Kaisou_Move = 0;        // 1 down, -1 up, 0 none
    QString Sekisan_Mode;       // "sekisan" or "zaiseki"
    int Kokyaku_Sele = 0;
    int Kokyaku_No1 = 0, Kokyaku_No2 = 0, Kokyaku_No3 = 0;
    int Group_FLG = 0;
    QString Genka_Mode;         // "原価" or "仕入原価"
    QString Work_Mode;          // "sekisan", "zaiseki" or ""
    // The worksheet's selection conditions: field, key and operator of the
    // value condition, the classification boxes (分類なし, 分類＿１ to ３) and
    // the level choice (0 all, 1 lowest level, 2 lowest level with groups).
    QString Jouken_Koumoku, Jouken_Key, Jouken_Enzan;
    std::array<int, 4> Bunrui_FLG{};
    int Kaisou_Sele_FLG = 0;
    QString Mast_Mode;          // "sekisan", "zaiseki" or ""
    int Mast_Page = 0;
    int Read_Kind = 0;          // 1 structure, 12 fittings, 13 room areas
    double Dentaku_Value = 0;
    std::array<Money, 5> Goukei_Array{};   // amount, cost amount, profit, purchase-cost amount, final profit
};

struct Window_State {
    int Syori_FLG = 0;
    int DBTool1_FLG = 0;        // 1 while a maintenance command runs: no repair is offered meanwhile
    bool Program_Ending = false;   // 終了 is closing the windows: one that cannot store its change may be left
    QString Active_Form;        // name of the active child window, or "Nothing"
    int IME_OFF_FLG1 = 0, IME_OFF_FLG2 = 0, IME_OFF_FLG3 = 0;
    int Dentaku_FLG = 0;
    int SeleM1_RTN_FLG = 0;
    std::array<QVariant, 6> Picture1_Pos{};
    QString Resize_Form;
    QString Font_Name;
    double Font_Size = 0;
    QString Font_Style, Font_flg, Print_Doc_Name;

    // Open flag of every window (1 while loaded).
    int Main001_FLG = 0, Main002_FLG = 0, Main003_FLG = 0;
    int Mitumori1_FLG = 0;
    int Jikkou1_Open_flg = 0;
    int KKyaku1_FLG = 0;
    int User1_FLG = 0;
    int SeleM1_FLG = 0;                      // 0 unloaded, 1 shown, 2 loaded but hidden
    int SeleMast1_FLG = 0, EditMast1_FLG = 0, EditTanni_FLG = 0;
    int NewMast1_FLG = 0, DelMast1_FLG = 0, ChaMast1_FLG = 0;
    int Print01_Open_flg = 0, Print02_Open_flg = 0, Print03_Open_flg = 0, Print04_Open_flg = 0;
    int PFont1_Open_flg = 0, PProgress_Open_flg = 0, PrevWindow_Open_flg = 0;
    int Work1_FLG = 0, Work2_FLG = 0, Work3_FLG = 0, Work4_FLG = 0, Work5_FLG = 0;
    int Work12_FLG = 0, Work13_FLG = 0;
    int Dentaku_Open_flg = 0;
    int MOption1_FLG = 0, SOption1_FLG = 0;

    // Print run.
    bool Printer_Open_flg = false;           // the print dialog has opened its printer object
    bool Preview_Open_flg = false;           // the print dialog has opened its preview object
};

// Open flags of the databases and recordsets (1 while open); they follow the
// database objects below and are cleared by the settings loader.
struct Database_State {
    int DB_Sekisan_FLG = 0, DB_Tanka_FLG = 0;
    int RS_Sekisan1_FLG = 0, RS_Sekisan2_FLG = 0, RS_Zaiseki1_FLG = 0, RS_Kokyaku_FLG = 0;
    int RS_qdMitumori2_1_FLG = 0, RS_qdMitumori2_2_FLG = 0;
    int RS_qdZaiseki1_1_FLG = 0, RS_qdZaiseki1_2_FLG = 0;
};

inline Settings_State Loaded_Settings;
inline Estimate_State Open_Estimate;
inline Window_State Window_Status;
inline Database_State Database_Flags;

// The settings, the open estimate and the windows' state back to their
// defaults. The databases, their recordsets and their open flags are not
// touched: closing them is the database module's.
void Reset();

// ---- Paths and names -------------------------------------------------------
inline QString &Data_Path = Loaded_Settings.Data_Path, &Help_File = Loaded_Settings.Help_File;
inline QString &DB_Sekisan_Path = Loaded_Settings.DB_Sekisan_Path, &DB_Tanka_Path = Loaded_Settings.DB_Tanka_Path;
inline QString &BK_Sekisan_Path = Loaded_Settings.BK_Sekisan_Path, &BK_Tanka_Path = Loaded_Settings.BK_Tanka_Path;
inline QString &Ini_Sekisan_Path = Loaded_Settings.Ini_Sekisan_Path, &Ini_Tanka_Path = Loaded_Settings.Ini_Tanka_Path;
inline QString &MOption_File = Loaded_Settings.MOption_File, &POption_File = Loaded_Settings.POption_File,
               &COption_File = Loaded_Settings.COption_File;
inline QString &Tanni_File = Loaded_Settings.Tanni_File, &Toukyu_File = Loaded_Settings.Toukyu_File;
inline QString &SUser_File = Loaded_Settings.SUser_File, &User_File = Loaded_Settings.User_File;
inline QString& Q3Option_File = Loaded_Settings.Q3Option_File;
inline QString &Read_Dir = Loaded_Settings.Read_Dir, &Read_File = Loaded_Settings.Read_File;
inline QString &CSV_Dir = Loaded_Settings.CSV_Dir, &CSV_File = Loaded_Settings.CSV_File;
inline QString &Sekisan1_TBL = Loaded_Settings.Sekisan1_TBL, &Sekisan2_TBL = Loaded_Settings.Sekisan2_TBL,
               &Zaiseki1_TBL = Loaded_Settings.Zaiseki1_TBL, &Kokyaku_TBL = Loaded_Settings.Kokyaku_TBL,
               &Index_TBL = Loaded_Settings.Index_TBL;
inline QString& Mast_TBL = Loaded_Settings.Mast_TBL;
inline bool& Query_Failure_Told = Loaded_Settings.Query_Failure_Told;
inline int& Open_Failure_Told = Loaded_Settings.Open_Failure_Told;

// ---- Open flags of the databases and recordsets ---------------------------
inline int &DB_Sekisan_FLG = Database_Flags.DB_Sekisan_FLG, &DB_Tanka_FLG = Database_Flags.DB_Tanka_FLG;
inline int &RS_Sekisan1_FLG = Database_Flags.RS_Sekisan1_FLG, &RS_Sekisan2_FLG = Database_Flags.RS_Sekisan2_FLG,
           &RS_Zaiseki1_FLG = Database_Flags.RS_Zaiseki1_FLG, &RS_Kokyaku_FLG = Database_Flags.RS_Kokyaku_FLG;
inline int &RS_qdMitumori2_1_FLG = Database_Flags.RS_qdMitumori2_1_FLG,
           &RS_qdMitumori2_2_FLG = Database_Flags.RS_qdMitumori2_2_FLG;
inline int &RS_qdZaiseki1_1_FLG = Database_Flags.RS_qdZaiseki1_1_FLG,
           &RS_qdZaiseki1_2_FLG = Database_Flags.RS_qdZaiseki1_2_FLG;

// ---- The current estimate and the screens ---------------------------------
inline int& Mitumori_No = Open_Estimate.Mitumori_No;
inline int& Kaisou = Open_Estimate.Kaisou;
inline QString& KaisouPath = Open_Estimate.KaisouPath;
inline QString& KaisouPath_Up = Open_Estimate.KaisouPath_Up;
inline int& Kaisou_Start_FLG = Open_Estimate.Kaisou_Start_FLG;
inline int& Kaisou_Move = Open_Estimate.Kaisou_Move;
inline QString& Sekisan_Mode = Open_Estimate.Sekisan_Mode;
inline int& Syori_FLG = Window_Status.Syori_FLG;
inline int& DBTool1_FLG = Window_Status.DBTool1_FLG;
inline bool& Program_Ending = Window_Status.Program_Ending;
inline QString& Active_Form = Window_Status.Active_Form;
inline int& Kokyaku_Sele = Open_Estimate.Kokyaku_Sele;
inline int &Kokyaku_No1 = Open_Estimate.Kokyaku_No1, &Kokyaku_No2 = Open_Estimate.Kokyaku_No2,
           &Kokyaku_No3 = Open_Estimate.Kokyaku_No3;
inline int& Group_FLG = Open_Estimate.Group_FLG;
inline int &IME_OFF_FLG1 = Window_Status.IME_OFF_FLG1, &IME_OFF_FLG2 = Window_Status.IME_OFF_FLG2,
           &IME_OFF_FLG3 = Window_Status.IME_OFF_FLG3;
inline QString& Genka_Mode = Open_Estimate.Genka_Mode;
inline QString& Work_Mode = Open_Estimate.Work_Mode;
inline QString &Jouken_Koumoku = Open_Estimate.Jouken_Koumoku, &Jouken_Key = Open_Estimate.Jouken_Key,
               &Jouken_Enzan = Open_Estimate.Jouken_Enzan;
inline std::array<int, 4>& Bunrui_FLG = Open_Estimate.Bunrui_FLG;
inline int& Kaisou_Sele_FLG = Open_Estimate.Kaisou_Sele_FLG;
inline QString& Mast_Mode = Open_Estimate.Mast_Mode;
inline int& Mast_Page = Open_Estimate.Mast_Page;
inline int& Read_Kind = Open_Estimate.Read_Kind;
inline double& Dentaku_Value = Open_Estimate.Dentaku_Value;
inline int& Dentaku_FLG = Window_Status.Dentaku_FLG;
inline int& SeleM1_RTN_FLG = Window_Status.SeleM1_RTN_FLG;

// The estimate tree finds its nodes by key (Modu1Tree); it keeps no table of
// node positions.

inline std::array<Money, 5>& Goukei_Array = Open_Estimate.Goukei_Array;
inline std::array<QVariant, 6>& Picture1_Pos = Window_Status.Picture1_Pos;
inline QString& Resize_Form = Window_Status.Resize_Form;
inline QString& Font_Name = Window_Status.Font_Name;
inline double& Font_Size = Window_Status.Font_Size;
inline QString &Font_Style = Window_Status.Font_Style, &Font_flg = Window_Status.Font_flg,
               &Print_Doc_Name = Window_Status.Print_Doc_Name;

// ---- Settings held in memory -----------------------------------------------
inline std::array<QString, 10>& MOption_Data = Loaded_Settings.MOption_Data;
inline std::array<QString, 2>& POption_Data = Loaded_Settings.POption_Data;
inline QString& Color_No = Loaded_Settings.Color_No;
inline std::array<QString, List_Size>& Tanni_List = Loaded_Settings.Tanni_List;
inline int& Tanni_Count = Loaded_Settings.Tanni_Count;
inline std::array<QString, List_Size>& Toukyu_List = Loaded_Settings.Toukyu_List;
inline int& Toukyu_Count = Loaded_Settings.Toukyu_Count;
inline int& User_No = Loaded_Settings.User_No;
inline std::array<QString, 7>& User_Data = Loaded_Settings.User_Data;
inline std::array<QString, List_Size>& Tantou_List = Loaded_Settings.Tantou_List;
inline int& Tantou_Count = Loaded_Settings.Tantou_Count;
inline std::array<QString, 2>& Q3Option_Data = Loaded_Settings.Q3Option_Data;
inline double& Tax_Rate = Loaded_Settings.Tax_Rate;
inline int& Rieki_Kijun = Loaded_Settings.Rieki_Kijun;
inline int& Tax_Keta = Loaded_Settings.Tax_Keta;
inline QString& Tax_Marume = Loaded_Settings.Tax_Marume;
inline QString &Kouza1 = Loaded_Settings.Kouza1, &Kouza2 = Loaded_Settings.Kouza2, &Kouza3 = Loaded_Settings.Kouza3,
               &Invoice_No = Loaded_Settings.Invoice_No;
inline QString& Gengou = Loaded_Settings.Gengou;

// ---- Open flag of every window (1 while loaded) ---------------------------
inline int &Main001_FLG = Window_Status.Main001_FLG, &Main002_FLG = Window_Status.Main002_FLG, &Main003_FLG = Window_Status.Main003_FLG;
inline int& Mitumori1_FLG = Window_Status.Mitumori1_FLG;
inline int& Jikkou1_Open_flg = Window_Status.Jikkou1_Open_flg;
inline int& KKyaku1_FLG = Window_Status.KKyaku1_FLG;
inline int& User1_FLG = Window_Status.User1_FLG;
inline int& SeleM1_FLG = Window_Status.SeleM1_FLG;
inline int &SeleMast1_FLG = Window_Status.SeleMast1_FLG, &EditMast1_FLG = Window_Status.EditMast1_FLG,
           &EditTanni_FLG = Window_Status.EditTanni_FLG;
inline int &NewMast1_FLG = Window_Status.NewMast1_FLG, &DelMast1_FLG = Window_Status.DelMast1_FLG,
           &ChaMast1_FLG = Window_Status.ChaMast1_FLG;
inline int &Print01_Open_flg = Window_Status.Print01_Open_flg, &Print02_Open_flg = Window_Status.Print02_Open_flg,
           &Print03_Open_flg = Window_Status.Print03_Open_flg, &Print04_Open_flg = Window_Status.Print04_Open_flg;
inline int &PFont1_Open_flg = Window_Status.PFont1_Open_flg, &PProgress_Open_flg = Window_Status.PProgress_Open_flg,
           &PrevWindow_Open_flg = Window_Status.PrevWindow_Open_flg;
inline int &Work1_FLG = Window_Status.Work1_FLG, &Work2_FLG = Window_Status.Work2_FLG, &Work3_FLG = Window_Status.Work3_FLG,
           &Work4_FLG = Window_Status.Work4_FLG, &Work5_FLG = Window_Status.Work5_FLG;
inline int &Work12_FLG = Window_Status.Work12_FLG, &Work13_FLG = Window_Status.Work13_FLG;
inline int& Dentaku_Open_flg = Window_Status.Dentaku_Open_flg;
inline int &MOption1_FLG = Window_Status.MOption1_FLG, &SOption1_FLG = Window_Status.SOption1_FLG;
// The names some screens use for the same variables.
inline int& Jikkou1_FLG = Window_Status.Jikkou1_Open_flg;
inline int& PFont1_FLG = Window_Status.PFont1_Open_flg;
inline QString& Oya_KaisouPath = Open_Estimate.KaisouPath_Up;

// ---- Print run -------------------------------------------------------------
inline bool& Printer_Open_flg = Window_Status.Printer_Open_flg;
inline bool& Preview_Open_flg = Window_Status.Preview_Open_flg;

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
// Both files of the user dialog's tax and bank settings, written as one: a
// failure leaves both as they were.
struct Kouza_Lines {
    QString kouza1, kouza2, kouza3, invoiceNo;
};
bool Write_Zeiritu_And_Kouza(const QString& zeirituPath, double percent, int basis, const QString& kouzaPath,
                             const Kouza_Lines& kouza, QString* message = nullptr);

// Files written together by one command, placed as one (all old or all
// new, a stopped run included): text files in CP932, others as bytes.
struct File_Set {
    std::vector<std::pair<QString, QString>> texts;
    std::vector<std::pair<QString, QByteArray>> bytes;
};
// A settings file's text: one quoted line per value, as Write_Option_File writes it.
QString Option_Text(const QStringList& values);
void Add_Zeiritu_And_Kouza(File_Set& files, const QString& zeirituPath, double percent, int basis,
                           const QString& kouzaPath, const Kouza_Lines& kouza);
// False, with the user's message (the file and the cause), when any of the
// files could not be written; all of them then stay as they were.
bool Write_File_Set(const File_Set& files, QString* message = nullptr);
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
