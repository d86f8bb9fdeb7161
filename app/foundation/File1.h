// Opening and closing of the estimate and master databases, the stored
// queries of the estimate database, the table recordsets, the look-ups by
// key and the deletions of lines, customers, master rows and estimates.
// The objects live in Declare1; the timber-volume queries are in File2.
#pragma once

#include <QString>

#include "dao/Dao.h"

#include <functional>

namespace File1 {

// The lines of estimate `no` in a line table (積算2 or 材積1) of `db`, or its
// header in 積算1, in `sort` order; only that estimate's rows are read.
ob::dao::Recordset Open_Estimate_Lines(ob::dao::Database& db, const QString& table, int no,
                                       const QString& sort = {});

// Opens both databases, the list query and the master index. A missing
// file, a database that cannot be written or that another program is using
// (nothing then stays open, nothing is offered) and a damaged one are each
// told in their own words, naming the file; the second of two openings in a
// row that fail because the files cannot be written, or are in use, says
// nothing more (see Cause_Told). A file that opens but lacks a table or column
// of its kind counts as damaged. A damaged database is left closed (the
// failure routine then offers its exit copy); when both files opened and
// only the list query failed, both stay open and the repair is offered.
void DB_Open_RTN();
// What the user is told of a database that cannot be written.
QString Read_Only_Message(const QString& file);
// What the user is told of a database that another program is using.
QString In_Use_Message(const QString& file);
// How the last opening went: which database it stopped at and why.
struct Open_Failure {
    enum class Reason { None, Missing, Read_Only, In_Use, Damaged } Why = Reason::None;
    bool Tanka = false;   // the master database, else the estimate database
};
Open_Failure Last_Open_Failure();
// The user has just been told that a database cannot be written now
// (Read_Only) or that another program is using it (In_Use), by a command
// that refused for it: the reopening that follows, failing for that same
// cause, does not tell it again. An opening that succeeds ends this.
void Cause_Told(Open_Failure::Reason why);
void DB_Close_RTN();
// The recordsets of the estimate database that the program keeps open, closed;
// the database itself stays open.
void Close_Estimate_Recordsets();

// The list query Main001 stored in the estimate database; where it cannot
// be stored (a full disk) the list reads its statement instead and the user
// is told why, once a run.
void Open_Main001_QD();
// What the estimate list opens: "Main001", or its statement where the query
// could not be stored.
QString Main001_Source();
QString Main001_Sql();
// The estimate database open and its list readable.
bool Main001_Ready();
void Open_qdMitumori2_1();
// Opens qdMitumori2_1 again unless it already holds the open estimate's
// lines as they are stored (nothing written since they were read); either
// way it then stands on its first line.
void Reopen_qdMitumori2_1();
void Open_qdMitumori2_2();
void Close_qdMitumori2_1();
void Close_qdMitumori2_2();

void Open_Sekisan1_TBL();
// RS_Sekisan1 on the header of estimate `No` alone (no row when there is
// none), however many estimates the file holds; rows added through it are
// stored as through the whole table.
void Open_Sekisan1_Header(int No);
void Open_Sekisan2_TBL();
void Open_Zaiseki1_TBL();
void Open_Kokyaku_TBL();
void Close_Sekisan1_TBL();
void Close_Sekisan2_TBL();
void Close_Zaiseki1_TBL();
void Close_Kokyaku_TBL();
void Open_Index_TBL();
// The master named by Mast_TBL; a name that breaks the master-name rules is
// refused with error 3125.
void Open_Master_TBL();
// The number of lines of the master Mast_TBL, counted without reading them.
int Count_Master_Lines();

void Find_Sekisan1_No(int No, int& Found);
void Find_Kokyaku_No(int No, int& Found);
void Find_Mitumori2_ID(int ID, int& Found);
void Find_Mitumori2_2_ID(int ID, int& Found);
void Find_Master_ID(int ID, int& Found);
void Find_Index_TBL(const QString& Name, int& Found);

// Callers set Deleted to 0 first; it stays untouched when the recordset is empty.
void Delete_Sekisan2_RTN(int ID, int& Deleted);
// The two halves of Delete_Sekisan2_RTN for a caller that has asked its
// questions already: whether line ID is stored with a lower level (whose
// deletion the question is about), and the deletion of the line with every
// line below it, in one transaction, with no question and no yield.
bool Sekisan2_Has_Lower_Level(int ID);
void Delete_Sekisan2_Lines(int ID, int& Deleted);
void Delete_Kokyaku_RTN(int No, int& Deleted);
void Delete_Master_RTN(int ID, int& Deleted);
// Rows F to L of the estimate list; Row_Mitumori_No gives the 見積NO that a
// row of the list holds.
void Delete_Mitumori_RTN(int F, int L, const std::function<int(int row)>& Row_Mitumori_No);

// The master-name rules: 1 to 15 characters, no half-width or ideographic
// blank, none of [ ] . ! ` or a control character.
bool Master_Name_OK(const QString& name);

// Number text of a key as the paths hold it.
QString Key_Text(int id);

} // namespace File1
