// The protocol shared by the stored parameter queries of File1 and File2.
#pragma once

#include "dao/Dao.h"

#include <utility>
#include <vector>

namespace File1 {

struct Query_Spec {
    QString Name;
    QString Sql;
    std::vector<std::pair<QString, QVariant>> Parameters;  // set in this order
    QString Sort;
};

// Creates the stored query afresh (an existing one, error 3012, is dropped
// with "DROP TABLE <name>" and created again; a failing drop reaches the
// caller) and opens its sorted recordset; sets the flag to 1. Any other
// failure ends it with the recordset closed, the flag at 0 and the reason in
// Open_Error (empty after an open that worked), for the caller to tell.
void Open_Para_Query(const Query_Spec& spec, ob::dao::Recordset& rs, int& flag);
extern QString Open_Error;
void Close_Query(ob::dao::Recordset& rs, int& flag);
// Keeps an estimate's lines query open when it was opened on the open
// estimate and nothing has been written since it was read: it then stands on
// its first line, Open_Error is empty and the answer is true. False: the
// caller opens it anew.
bool Keep_Lines_Query(ob::dao::Recordset& rs, int flag, int openedOn);

// The two stored queries each line table has, with the current estimate,
// level and path as their parameters: the lines of the estimate in `table`
// sorted by level and order, and of those (the query `source`) the lines
// of the current level below the current path, sorted by order.
Query_Spec Estimate_Lines_Query(const QString& name, const QString& table);
Query_Spec Level_Lines_Query(const QString& name, const QString& source);

// Found is 1 when a row of rs holds value in field (that row becomes the
// current one), else 0.
void Find_Field(ob::dao::Recordset& rs, const QString& field, const QVariant& value, int& Found);
// The first step of a one-record deletion: on an empty recordset false with
// Deleted left as it is; else Deleted = 0 and true when the record with
// field = value is found (and current).
bool Find_For_Delete(ob::dao::Recordset& rs, const QString& field, const QVariant& value, int& Deleted);

// Runs fn in one transaction of the database: all or nothing, whatever
// ends fn (see ob::dao::Transaction).
template <typename Fn>
void In_Transaction(ob::dao::Database& db, Fn&& fn)
{
    ob::dao::inTransaction(db, std::forward<Fn>(fn));
}

} // namespace File1
