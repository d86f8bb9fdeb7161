/*
 * Translates queries, sort lists and a few table and index statements, written with [bracketed]
 * names, into SQL for the engine, and maps column definitions to declarations and back. The SQL
 * text is first cut into tokens by tokenize. translateSelect tries the narrow form of
 * translateSimple and otherwise falls back to expandGeneral; both follow saved queries recursively
 * and share a Ctx that collects parameters and counts nesting. parseStatement only describes a
 * statement and runs nothing. columnSql and fieldFromDecl must change together, since the second
 * reads the type words the first writes.
 */
#include "dao/JetSql.h"

#include <QSet>

namespace ob::dao::jet {
namespace {

// The text holds a name without its brackets and a string without its outer quotes. The bracketed
// flag keeps isKw and render from taking a name such as [Order] for a keyword.
struct Tok {
    enum Kind { Ident, Str, Num, Sym } kind;
    QString text;
    bool bracketed = false;
};

[[noreturn]] void syntax(const QString& sql)
{
    throw DaoError(err::Syntax, QStringLiteral("構文エラーです: %1").arg(sql));
}

bool identChar(QChar c)
{
    // Counting everything from 0x80 up keeps both halves of a surrogate pair, and full-width
    // digits, inside one name.
    return c.isLetterOrNumber() || c == u'_' || c.unicode() >= 0x80;
}

// An unclosed bracket or string is a syntax error here, while an unknown character merely becomes
// a one-character Sym and is left to the callers. For example, [a b]<>"x" gives the name a b, the
// symbol <> and the string x.
std::vector<Tok> tokenize(const QString& s)
{
    std::vector<Tok> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            ++i;
        } else if (c == u'[') {
            const int end = s.indexOf(u']', i + 1);
            if (end < 0)
                syntax(s);
            out.push_back({Tok::Ident, s.mid(i + 1, end - i - 1), true});
            i = end + 1;
        } else if (c == u'\'' || c == u'"') {
            QString v;
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    syntax(s);
                if (s[j] == c) {
                    // A doubled delimiter stands for one character of the value, so 'it''s' yields
                    // it's; the other kind of quote needs no doubling.
                    if (j + 1 < n && s[j + 1] == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                v += s[j++];
            }
            out.push_back({Tok::Str, v});
            i = j + 1;
        } else if (c.isDigit() && c.unicode() < 0x80) {
            int j = i;
            while (j < n && ((s[j].isDigit() && s[j].unicode() < 0x80) || s[j] == u'.'))
                ++j;
            out.push_back({Tok::Num, s.mid(i, j - i)});
            i = j;
        } else if (identChar(c)) {
            int j = i;
            while (j < n && identChar(s[j]))
                ++j;
            out.push_back({Tok::Ident, s.mid(i, j - i)});
            i = j;
        } else {
            // The pairs must be tried before single characters: split into two symbols, <= would
            // be rendered with a blank in the middle.
            const QString two = s.mid(i, 2);
            if (two == u"<>" || two == u"<=" || two == u">=") {
                out.push_back({Tok::Sym, two});
                i += 2;
            } else {
                out.push_back({Tok::Sym, QString(c)});
                ++i;
            }
        }
    }
    return out;
}

const QSet<QString>& keywords()
{
    // Unbracketed words listed here pass through render in upper case, before parameters and names
    // are considered. Adding a word therefore means that a column or parameter of that name is
    // only reachable in brackets.
    static const QSet<QString> k = {
        u"SELECT"_qs, u"FROM"_qs, u"WHERE"_qs, u"AND"_qs, u"OR"_qs, u"NOT"_qs, u"LEFT"_qs, u"RIGHT"_qs,
        u"INNER"_qs, u"OUTER"_qs, u"JOIN"_qs, u"ON"_qs, u"AS"_qs, u"ORDER"_qs, u"BY"_qs, u"ASC"_qs,
        u"DESC"_qs, u"LIKE"_qs, u"IS"_qs, u"NULL"_qs, u"IN"_qs, u"BETWEEN"_qs, u"DISTINCT"_qs,
        u"GROUP"_qs, u"HAVING"_qs, u"PARAMETERS"_qs, u"UNION"_qs, u"ALL"_qs};
    return k;
}

const QSet<QString>& functions()
{
    static const QSet<QString> f = {u"COUNT"_qs, u"SUM"_qs, u"MIN"_qs, u"MAX"_qs, u"AVG"_qs};
    return f;
}

bool isKw(const Tok& t, const char16_t* kw)
{
    return t.kind == Tok::Ident && !t.bracketed && t.text.compare(QString::fromUtf16(kw), Qt::CaseInsensitive) == 0;
}

bool isSym(const Tok& t, const char16_t* s)
{
    return t.kind == Tok::Sym && t.text == QString::fromUtf16(s);
}

// The state of one translation, shared by the outer query and the saved queries it expands. The
// position in params decides the placeholder number, so entries may only be appended once
// rendering has begun.
struct Ctx {
    const QueryLookup& lookup;
    std::vector<Param>& params;
    int depth = 0;
    int indexOf(const QString& name) const
    {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
};

// Strips and records a leading PARAMETERS clause; returns the rest.
std::vector<Tok> takeParameters(std::vector<Tok> toks, Ctx& ctx, const QString& sql)
{
    if (toks.empty() || !isKw(toks[0], u"PARAMETERS"))
        return toks;
    size_t i = 1;
    while (i < toks.size() && !isSym(toks[i], u";")) {
        if (toks[i].kind != Tok::Ident || i + 1 >= toks.size() || toks[i + 1].kind != Tok::Ident)
            syntax(sql);
        const QString name = toks[i].text;
        const QString type = toks[i + 1].text.toUpper();
        i += 2;
        if (i < toks.size() && isSym(toks[i], u"(")) {
            // A size after the type, as in Text(50), is skipped and not recorded.
            while (i < toks.size() && !isSym(toks[i], u")"))
                ++i;
            ++i;
        }
        // A name declared again, in any letter case or by a nested query, keeps its first type and
        // number, so both queries share one value.
        if (ctx.indexOf(name) < 0)
            ctx.params.push_back({name, type});
        if (i < toks.size() && isSym(toks[i], u","))
            ++i;
    }
    if (i >= toks.size())
        syntax(sql);
    // The rest starts after the semicolon that ends the clause; the check above makes sure there
    // is one.
    return std::vector<Tok>(toks.begin() + long(i) + 1, toks.end());
}

QString render(const std::vector<Tok>& toks, size_t from, size_t to, Ctx& ctx);

QString expandGeneral(const QString& sql, Ctx& ctx);

QString render(const std::vector<Tok>& toks, size_t from, size_t to, Ctx& ctx)
{
    QString out;
    bool glue = false;  // no blank before the next token (after '.')
    for (size_t i = from; i < to; ++i) {
        const Tok& t = toks[i];
        QString piece;
        bool noSpaceBefore = false;
        if (t.kind == Tok::Str) {
            piece = quoteString(t.text);
        } else if (t.kind == Tok::Num) {
            piece = t.text;
        } else if (t.kind == Tok::Sym) {
            if (t.text == u";")
                continue;
            piece = t.text;
            // Blanks are left out around a dot, before a comma or closing parenthesis, and next to
            // an opening one that follows a word, so the tokens of count ( * ) come out as
            // COUNT(*).
            noSpaceBefore = t.text == u"." || t.text == u"," || t.text == u")";
            if (t.text == u"(" && i > from && toks[i - 1].kind == Tok::Ident)
                noSpaceBefore = true;
        } else if (!t.bracketed && keywords().contains(t.text.toUpper())) {
            piece = t.text.toUpper();
        } else if (!t.bracketed && functions().contains(t.text.toUpper()) && i + 1 < to && isSym(toks[i + 1], u"(")) {
            // Only a following parenthesis makes the word a function; a column called Count is
            // otherwise quoted like other names.
            piece = t.text.toUpper();
        } else if (const int p = ctx.indexOf(t.text); p >= 0 && !(i > from && isSym(toks[i - 1], u"."))) {
            // Placeholders count from 1, so the first declared parameter becomes ?1. A declared
            // parameter wins over a column of the same name, except after a dot, where the name
            // belongs to a table.
            piece = QStringLiteral("?%1").arg(p + 1);
        } else {
            // Only a name directly after FROM or JOIN is looked up as a saved query. It becomes a
            // subquery under its own name as alias, so references such as q.Field elsewhere in the
            // statement still resolve.
            const bool afterFrom = i > from && (isKw(toks[i - 1], u"FROM") || isKw(toks[i - 1], u"JOIN"));
            std::optional<QString> inner;
            if (afterFrom)
                inner = ctx.lookup(t.text);
            if (inner) {
                // Stops saved queries that refer to themselves, directly or in a circle, which
                // would otherwise recurse without end. Sixteen levels are allowed; the next one is
                // a syntax error.
                if (++ctx.depth > 16)
                    syntax(t.text);
                piece = u'(' + expandGeneral(*inner, ctx) + QStringLiteral(") AS ") + quoteName(t.text);
                --ctx.depth;
            } else {
                piece = quoteName(t.text);
            }
        }
        if (!out.isEmpty() && !glue && !noSpaceBefore)
            out += u' ';
        out += piece;
        glue = t.kind == Tok::Sym && (t.text == u"." || t.text == u"(");
    }
    return out;
}

QString expandGeneral(const QString& sql, Ctx& ctx)
{
    auto toks = takeParameters(tokenize(sql), ctx, sql);
    return render(toks, 0, toks.size(), ctx);
}

// SELECT * FROM <name> [WHERE <condition>] [;]
bool translateSimple(const QString& sql, Ctx& ctx, QString* base, QStringList* conds)
{
    // Returning false means only that the statement does not have this form, not that it is wrong.
    // By then params, base and conds may be partly filled, so the caller has to drop them.
    auto toks = takeParameters(tokenize(sql), ctx, sql);
    while (!toks.empty() && isSym(toks.back(), u";"))
        toks.pop_back();
    if (toks.size() < 4 || !isKw(toks[0], u"SELECT") || !isSym(toks[1], u"*") || !isKw(toks[2], u"FROM")
        || toks[3].kind != Tok::Ident || (!toks[3].bracketed && keywords().contains(toks[3].text.toUpper())))
        return false;
    if (toks.size() > 4 && !isKw(toks[4], u"WHERE"))
        return false;
    // These words anywhere in the condition, for instance in a subquery, send the statement to the
    // general path. A bracketed field such as [Order] does not.
    for (size_t i = 5; i < toks.size(); ++i) {
        for (const char16_t* kw : {u"FROM", u"JOIN", u"ORDER", u"GROUP", u"HAVING", u"UNION", u"SELECT"})
            if (isKw(toks[i], kw))
                return false;
    }
    const QString from = toks[3].text;
    if (auto inner = ctx.lookup(from)) {
        if (++ctx.depth > 16)
            syntax(from);
        // The saved query must be simple too, and its conditions are added before the outer one.
        // If q is SELECT * FROM T WHERE a=1, then SELECT * FROM q WHERE b=2 gives base T and the
        // conditions ("a" = 1) and ("b" = 2).
        const bool ok = translateSimple(*inner, ctx, base, conds);
        --ctx.depth;
        if (!ok)
            return false;
    } else {
        *base = from;
    }
    // The parentheses keep an OR inside one condition from mixing with the AND that later joins
    // them. Rendering after the inner query was followed lets this condition use parameters
    // declared there.
    if (toks.size() > 5)
        conds->append(u'(' + render(toks, 5, toks.size(), ctx) + u')');
    return true;
}

}  // namespace

QString quoteString(const QString& s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

// A simple result carries a base table and a joined condition, which is empty without any WHERE;
// otherwise the whole statement is in general. Check simple before reading either.
Translated translateSelect(const QString& sql, const QueryLookup& lookup)
{
    Translated t;
    {
        std::vector<Param> params;
        Ctx ctx{lookup, params};
        QString base;
        QStringList conds;
        if (translateSimple(sql, ctx, &base, &conds)) {
            t.simple = true;
            t.base = base;
            t.where = conds.join(u" AND ");
            t.params = params;
            // The base is handed back unquoted, so it has not passed the check that quoteName
            // makes for the other names.
            checkName(base);
            return t;
        }
    }
    // The general path starts with a fresh list, so that parameters recorded by the failed attempt
    // cannot shift the numbering.
    std::vector<Param> params;
    Ctx ctx{lookup, params};
    t.general = expandGeneral(sql, ctx);
    // The test works on rendered text, where select is already upper case. A statement starting
    // with UPDATE is refused because that word is no listed keyword and comes out in quotes.
    if (!t.general.startsWith(u"SELECT"))
        throw DaoError(err::InvalidStatement, QStringLiteral("無効な SQL ステートメントです: %1").arg(sql));
    t.params = params;
    return t;
}

// Name desc, [No] becomes "Name" DESC, "No", and names receives Name and No in that order. An
// empty sort, or an empty item between commas, throws. Names are appended as the items are read,
// so after an exception the list may be partly filled.
QString translateSort(const QString& sort, QStringList* names)
{
    QStringList items;
    for (const QString& raw : sort.split(u',')) {
        const auto toks = tokenize(raw);
        if (toks.empty() || toks.size() > 2 || toks[0].kind != Tok::Ident)
            throw DaoError(err::InvalidArgument, QStringLiteral("並べ替えの指定が無効です: %1").arg(sort));
        QString item = quoteName(toks[0].text);
        names->append(toks[0].text);
        if (toks.size() == 2) {
            if (isKw(toks[1], u"DESC"))
                item += QStringLiteral(" DESC");
            else if (!isKw(toks[1], u"ASC"))
                throw DaoError(err::InvalidArgument, QStringLiteral("並べ替えの指定が無効です: %1").arg(sort));
        }
        items.append(item);
    }
    return items.join(u", ");
}

namespace {

// Reads one type word and an optional size in parentheses, and leaves i on the token after them. A
// size on a type other than the text ones is accepted and ignored.
FieldDef typeFromWords(const std::vector<Tok>& toks, size_t& i, const QString& sql)
{
    if (i >= toks.size() || toks[i].kind != Tok::Ident)
        syntax(sql);
    const QString w = toks[i++].text.toUpper();
    FieldDef f;
    int size = -1;
    if (i + 2 < toks.size() && isSym(toks[i], u"(") && toks[i + 1].kind == Tok::Num && isSym(toks[i + 2], u")")) {
        size = toks[i + 1].text.toInt();
        i += 3;
    }
    if (w == u"COUNTER" || w == u"AUTOINCREMENT") {
        f.type = FieldType::Long;
        f.autoIncrement = true;
    } else if (w == u"LONG" || w == u"INTEGER" || w == u"INT") {
        f.type = FieldType::Long;
    } else if (w == u"SHORT" || w == u"SMALLINT") {
        f.type = FieldType::Integer;
    } else if (w == u"CURRENCY" || w == u"MONEY") {
        f.type = FieldType::Currency;
    } else if (w == u"DOUBLE" || w == u"FLOAT") {
        f.type = FieldType::Double;
    } else if (w == u"TEXT" || w == u"VARCHAR" || w == u"CHAR") {
        // TEXT(50) is a Text field of 50 and TEXT alone a Memo, whereas VARCHAR or CHAR without a
        // size is a Text field of 255. The upper limit is checked later, in columnSql.
        f.type = size > 0 ? FieldType::Text : FieldType::Memo;
        f.size = size > 0 ? size : 0;
        if (w != u"TEXT" && size <= 0) {
            f.type = FieldType::Text;
            f.size = 255;
        }
        f.allowZeroLength = true;
    } else if (w == u"MEMO" || w == u"LONGTEXT") {
        f.type = FieldType::Memo;
        f.allowZeroLength = true;
    } else {
        syntax(sql);
    }
    return f;
}

}  // namespace

Statement parseStatement(const QString& sql)
{
    auto toks = tokenize(sql);
    while (!toks.empty() && isSym(toks.back(), u";"))
        toks.pop_back();
    if (toks.empty())
        syntax(sql);
    if (isKw(toks[0], u"SELECT") || isKw(toks[0], u"PARAMETERS"))
        throw DaoError(err::CannotExecuteSelect, QStringLiteral("選択クエリは実行できません。"));
    if (toks.size() >= 3 && isKw(toks[0], u"DROP") && isKw(toks[1], u"TABLE") && toks[2].kind == Tok::Ident
        && toks.size() == 3)
        return DropTable{toks[2].text};
    if (toks.size() >= 4 && isKw(toks[0], u"CREATE") && isKw(toks[1], u"TABLE") && toks[2].kind == Tok::Ident
        && isSym(toks[3], u"(")) {
        CreateTable ct{toks[2].text, {}};
        size_t i = 4;
        for (;;) {
            if (i >= toks.size() || toks[i].kind != Tok::Ident)
                syntax(sql);
            const QString name = toks[i++].text;
            FieldDef f = typeFromWords(toks, i, sql);
            f.name = name;
            ct.columns.push_back(f);
            if (i < toks.size() && isSym(toks[i], u",")) {
                ++i;
                continue;
            }
            // The closing parenthesis must be the last token, so anything after the column list is
            // a syntax error.
            if (i + 1 == toks.size() && isSym(toks[i], u")"))
                break;
            syntax(sql);
        }
        return ct;
    }
    if (toks.size() >= 2 && isKw(toks[0], u"CREATE")) {
        size_t i = 1;
        CreateIndex ci;
        if (isKw(toks[i], u"UNIQUE")) {
            ci.unique = true;
            ++i;
        }
        // The bound guarantees that all tokens read here exist, plus one after the opening
        // parenthesis. A CREATE that does not match falls through to the invalid statement error
        // at the end.
        if (i + 5 < toks.size() && isKw(toks[i], u"INDEX") && toks[i + 1].kind == Tok::Ident && isKw(toks[i + 2], u"ON")
            && toks[i + 3].kind == Tok::Ident && isSym(toks[i + 4], u"(")) {
            ci.index = toks[i + 1].text;
            ci.table = toks[i + 3].text;
            i += 5;
            while (i < toks.size() && !isSym(toks[i], u")")) {
                if (toks[i].kind == Tok::Ident)
                    ci.columns.append(toks[i].text);
                else if (!isSym(toks[i], u","))
                    syntax(sql);
                ++i;
            }
            if (i >= toks.size() || ci.columns.isEmpty())
                syntax(sql);
            ++i;
            // PRIMARY sets the flag; WITH, DISALLOW and NULL are accepted without changing the
            // result, and other words are syntax errors.
            for (; i < toks.size(); ++i) {
                if (isKw(toks[i], u"PRIMARY"))
                    ci.primary = true;
                else if (!isKw(toks[i], u"WITH") && !isKw(toks[i], u"DISALLOW") && !isKw(toks[i], u"NULL"))
                    syntax(sql);
            }
            return ci;
        }
    }
    throw DaoError(err::InvalidStatement, QStringLiteral("無効な SQL ステートメントです: %1").arg(sql));
}

QString columnSql(const FieldDef& f)
{
    const QString q = quoteName(f.name);
    // SQLite allows AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so this
    // case returns before type words, checks or a default are added.
    if (f.autoIncrement)
        return q + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    QString decl;
    QStringList checks;
    // The first word records the field type for fieldFromDecl, while the rest of the declaration
    // gives SQLite the wanted affinity: INT in it means integer, TEXT means text.
    switch (f.type) {
    case FieldType::Integer: decl = u"SHORT INTEGER"_qs; break;
    case FieldType::Long: decl = u"LONG INTEGER"_qs; break;
    case FieldType::Currency: decl = u"CURRENCY INTEGER"_qs; break;
    case FieldType::Double: decl = u"DOUBLE"_qs; break;
    case FieldType::Text:
        if (f.size <= 0 || f.size > 255)
            throw DaoError(err::InvalidArgument, QStringLiteral("フィールドサイズが無効です: %1").arg(f.name));
        decl = QStringLiteral("TEXT(%1)").arg(f.size);
        checks << QStringLiteral("CONSTRAINT \"ob.size\" CHECK (length(%1) <= %2)").arg(q).arg(f.size);
        break;
    case FieldType::Memo: decl = u"MEMO TEXT"_qs; break;
    }
    const bool text = f.type == FieldType::Text || f.type == FieldType::Memo;
    // SQLite does not act on the word NONEMPTY; it lets fieldFromDecl recover the setting, and the
    // CHECK enforces it. A Text field Name of size 20 starts as "Name" NONEMPTY TEXT(20), followed
    // by the size check and then this one.
    if (text && !f.allowZeroLength) {
        decl = QStringLiteral("NONEMPTY ") + decl;
        checks << QStringLiteral("CONSTRAINT \"ob.nonempty\" CHECK (%1 <> '')").arg(q);
    }
    QString sql = q + u' ' + decl;
    if (!f.defaultValue.isEmpty()) {
        if (text) {
            sql += QStringLiteral(" DEFAULT ") + quoteString(f.defaultValue);
        } else {
            bool ok = false;
            f.defaultValue.toDouble(&ok);
            if (!ok)
                throw DaoError(err::ConversionError, QStringLiteral("既定値が無効です: %1").arg(f.defaultValue));
            sql += QStringLiteral(" DEFAULT ") + f.defaultValue.trimmed();
        }
    }
    for (const QString& c : checks)
        sql += u' ' + c;
    return sql;
}

FieldDef fieldFromDecl(const QString& name, const QString& declType, const QString& dflt, bool pk)
{
    FieldDef f;
    f.name = name;
    const QString d = declType.toUpper();
    const QStringList words = d.split(u' ', Qt::SkipEmptyParts);
    // Steps over the NONEMPTY marker to the real type word. With no words left, value() gives an
    // empty string and the field ends up as Memo.
    const QString first = words.value(!words.isEmpty() && words.first() == u"NONEMPTY" ? 1 : 0);
    if (pk && d == u"INTEGER") {
        f.type = FieldType::Long;
        // The more specific words have to be tested before the search for INT below, because SHORT
        // INTEGER and CURRENCY INTEGER contain it as well. LONG INTEGER is meant to reach that
        // search.
        f.autoIncrement = true;
    } else if (first == u"SHORT") {
        f.type = FieldType::Integer;
    } else if (first == u"CURRENCY") {
        f.type = FieldType::Currency;
    } else if (first == u"DOUBLE" || first == u"REAL" || first == u"FLOAT") {
        f.type = FieldType::Double;
    } else if (first.startsWith(u"TEXT(")) {
        f.type = FieldType::Text;
        // From TEXT(50), mid(5) leaves 50) and chopped(1) leaves 50.
        f.size = first.mid(5).chopped(1).toInt();
    } else if (d.contains(u"INT")) {
        f.type = FieldType::Long;
    } else {
        f.type = FieldType::Memo;
    }
    if (f.type == FieldType::Text || f.type == FieldType::Memo)
        f.allowZeroLength = !words.contains(u"NONEMPTY"_qs);
    QString v = dflt;
    // Undoes quoteString, so the stored 'it''s' is returned as it's; a numeric default has no
    // quotes and stays as it is.
    if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\''))
        v = v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    f.defaultValue = v;
    return f;
}

}  // namespace ob::dao::jet
