// Reading the original SQL dialect: bracketed names, PARAMETERS clauses,
// stored queries read by other queries, and the few DDL statements the
// program runs, turned into SQLite statements.
#pragma once

#include "dao/Dao.h"

#include <functional>
#include <optional>
#include <variant>

namespace ob::dao::jet {

struct Param {
    QString name;
    QString type;  // upper-case type word of the PARAMETERS clause
};

// A SELECT ready for SQLite. A simple query (all columns of one table, an
// optional condition, possibly through other simple stored queries) is kept
// as its table and condition, so that its rows can be updated; any other is
// kept whole and read only. Parameters appear as ?1, ?2, ... in params order.
struct Translated {
    bool simple = false;
    QString base;     // simple: the table
    QString where;    // simple: the condition, SQLite text, may be empty
    QString general;  // otherwise: the whole SELECT
    std::vector<Param> params;
};

using QueryLookup = std::function<std::optional<QString>(const QString& name)>;

Translated translateSelect(const QString& sql, const QueryLookup& lookup);

// "階層,ソートNO DESC" -> quoted ORDER BY items; every name is returned in
// names for checking against the columns.
QString translateSort(const QString& sort, QStringList* names);

struct CreateTable {
    QString table;
    std::vector<FieldDef> columns;
};
struct CreateIndex {
    QString index, table;
    QStringList columns;
    bool unique = false, primary = false;
};
struct DropTable {
    QString name;
};
using Statement = std::variant<CreateTable, CreateIndex, DropTable>;

// Error 3065 for a SELECT, 3129 for a statement of another kind.
Statement parseStatement(const QString& sql);

// Column definition for CREATE TABLE and ADD COLUMN.
QString columnSql(const FieldDef& f);
// Declared type as this layer writes it, read back into a definition.
FieldDef fieldFromDecl(const QString& name, const QString& declType, const QString& dflt, bool pk);

QString quoteString(const QString& s);

}  // namespace ob::dao::jet
