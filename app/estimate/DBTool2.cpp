#include "DBTool2.h"

#include "SaveFailure.h"

#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "Modu1.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "runtime/errors.h"

#include <QStringList>
#include <vector>

using ob::dao::Database;
using ob::dao::DaoError;
using ob::dao::Recordset;

namespace DBTool2 {
namespace {

const QString Warning_Title = QStringLiteral("注　意");

enum class Kind { Number, Text, AsIs };
struct Copied_Field {
    QString name;
    Kind kind;
};

// The fields of a line table after 見積NO and 階層パス, in table order, as the
// schema declares them: text fields as text, the others as numbers (Null
// copied as 0). The timber lines copy level, order and child flag as they
// are, Null included.
std::vector<Copied_Field> Copied_Fields(const QString& table)
{
    const DBSchema::Table& t = DBSchema::Table_Of(table);
    const bool timber = table == QStringLiteral("材積1");
    std::vector<Copied_Field> out;
    for (const ob::dao::FieldDef& f : t.Fields) {
        if (f.name == QStringLiteral("見積NO") || f.name == QStringLiteral("階層パス"))
            continue;
        Kind kind = f.type == ob::dao::FieldType::Text ? Kind::Text : Kind::Number;
        if (timber && (f.name == QStringLiteral("階層") || f.name == QStringLiteral("ソートNO") || f.name == QStringLiteral("子")))
            kind = Kind::AsIs;
        out.push_back({f.name, kind});
    }
    return out;
}

const std::vector<Copied_Field>& Sekisan2_Fields()
{
    static const std::vector<Copied_Field> fields = Copied_Fields(QStringLiteral("積算2"));
    return fields;
}

const std::vector<Copied_Field>& Zaiseki1_Fields()
{
    static const std::vector<Copied_Field> fields = Copied_Fields(QStringLiteral("材積1"));
    return fields;
}

QString F(const char16_t* name) { return QString::fromUtf16(name); }

// One copied field: where it is read and where it is written, each on its
// recordset's current line.
struct Field_Copy {
    Kind kind;
    ob::dao::Field from, to;
};

void Copy_Field(const Field_Copy& f)
{
    const QVariant v = f.from.value();
    ob::dao::Field to = f.to;   // a handle: setting through it sets the line's field
    switch (f.kind) {
    case Kind::Number:
        to.setValue(v.isNull() ? QVariant(qlonglong(0)) : v);
        break;
    case Kind::Text:
        to.setValue(v.isNull() ? QString() : v.toString());
        break;
    case Kind::AsIs:
        if (v.isNull())
            to.setNull();
        else
            to.setValue(v);
        break;
    }
}

// The lines of one estimate, in the order levels first, then sort number.
Recordset Open_Lines(Database& db, const QString& table, int no)
{
    return File1::Open_Estimate_Lines(db, table, no, QStringLiteral("階層,ソートNO"));
}

// Adds the new header through the recordset standing on the old one; gives
// the new 見積NO.
int Copy_Sekisan1_RTN(Recordset& rs)
{
    static const char16_t* const texts[] = {u"担当者", u"工事名称", u"現場地番", u"工事概要", u"支払条件", u"備考"};
    static const char16_t* const amounts[] = {u"総工費", u"見積金額", u"原価金額", u"仕入原価金額"};
    static const char16_t* const modes[] = {u"原価・定価", u"仕入原価"};
    static const char16_t* const numbers[] = {u"工事NO", u"顧客NO1", u"顧客NO2", u"顧客NO3"};
    static const char16_t* const dates[] = {u"有効期限日", u"工事契約日", u"工事開始予定日",
                                            u"工事完了予定日", u"工事開始日", u"工事完了日", u"引渡日"};
    std::vector<QString> textValues;
    for (auto n : texts)
        textValues.push_back(rs[F(n)].toText());
    std::vector<ob::rt::Money> amountValues;
    for (auto n : amounts)
        amountValues.push_back(rs[F(n)].money());
    std::vector<int> modeValues;
    for (auto n : modes)
        modeValues.push_back(rs[F(n)].toLong() == 1 ? 1 : 0);

    QString year, month, day;
    Modu1::Get_Today_RTN(year, month, day, QStringLiteral("和暦"));

    rs.addNew();
    const int newNo = rs[QStringLiteral("見積NO")].toLong();
    for (size_t i = 0; i < std::size(texts); ++i)
        rs[F(texts[i])].setValue(textValues[i]);
    for (size_t i = 0; i < std::size(amounts); ++i)
        rs[F(amounts[i])].setMoney(amountValues[i]);
    for (size_t i = 0; i < std::size(modes); ++i)
        rs[F(modes[i])].setValue(qlonglong(modeValues[i]));
    for (auto n : numbers)
        rs[F(n)].setValue(qlonglong(0));
    rs[QStringLiteral("見積作成日")].setValue(year + u'/' + month + u'/' + day);
    for (auto n : dates)
        rs[F(n)].setValue(QStringLiteral("00/00/00"));
    rs.update();
    return newNo;
}

struct Added_Line {
    qint32 newId;
    QString oldPath;
};

// The path with the IDs the map holds replaced, as Rewrite_Path() gives it;
// `complete` is cleared when a component looks like an ID the map does not
// (yet) hold.
QString Rewrite_Known(const QString& Old_Path, const Id_Map& Map, bool& complete)
{
    QStringList parts = Old_Path.split(u'_');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const QString id = parts[i].trimmed();
        const qint32 old = id.toInt(&ok);
        if (!ok || QString::number(old) != id)
            continue;
        auto it = Map.find(old);
        if (it != Map.end())
            parts[i] = QString::number(it->second);
        else
            complete = false;
    }
    return parts.join(u'_');
}

// Copies every line of the old estimate into the table. Fills the map of
// line IDs when one is given, else `known` is the whole map. Lines come
// levels first, so a line's ancestors are mapped before it is added and it
// is stored with its new path at once; a line whose path names an ID not
// mapped yet keeps its old path and is given back for Put_Paths().
// `to` is left holding the new estimate's lines.
std::vector<Added_Line> Copy_Lines(Database& db, const QString& table, int oldNo, int newNo,
                                   const std::vector<Copied_Field>& fields, Id_Map* ids, const Id_Map& known,
                                   Recordset& to)
{
    std::vector<Added_Line> added;
    Recordset from = Open_Lines(db, table, oldNo);
    // The new estimate's own lines (none yet): adding through them leaves
    // the other estimates' lines unread.
    to = Open_Lines(db, table, newNo);
    if (from.recordCount() == 0)
        return added;
    std::vector<Field_Copy> copies;
    for (const Copied_Field& f : fields)
        copies.push_back({f.kind, from[f.name], to[f.name]});
    const ob::dao::Field fromId = from[QStringLiteral("ID")], fromPath = from[QStringLiteral("階層パス")],
                         toId = to[QStringLiteral("ID")];
    ob::dao::Field toNo = to[QStringLiteral("見積NO")], toPath = to[QStringLiteral("階層パス")];
    for (from.moveFirst(); !from.eof(); from.moveNext()) {
        to.addNew();
        const qint32 newId = toId.toLong();
        toNo.setValue(qlonglong(newNo));
        if (ids)
            (*ids)[fromId.toLong()] = newId;
        const QString path = fromPath.toText();
        if (!path.isEmpty()) {
            // The old path is set first: it is checked as the stored one.
            toPath.setValue(path);
            bool complete = true;
            const QString rewritten = Rewrite_Known(path, known, complete);
            if (complete) {
                if (rewritten != path)
                    toPath.setValue(rewritten);
            } else {
                added.push_back({newId, path});
            }
        }
        for (const Field_Copy& f : copies)
            Copy_Field(f);
        to.update();
    }
    return added;
}

// Gives each line left with its old path the path of its new ancestors;
// rs holds the new lines.
void Put_Paths(Recordset& rs, const std::vector<Added_Line>& added, const Id_Map& ids)
{
    std::map<qint32, QString> paths;
    for (const Added_Line& a : added)
        paths[a.newId] = Rewrite_Path(a.oldPath, ids);
    if (paths.empty() || rs.recordCount() == 0)
        return;
    const ob::dao::Field id = rs[QStringLiteral("ID")];
    ob::dao::Field path = rs[QStringLiteral("階層パス")];
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        auto it = paths.find(id.toLong());
        if (it == paths.end() || it->second == path.toText())
            continue;
        rs.edit();
        path.setValue(it->second);
        rs.update();
    }
}

// Work tables an interrupted copy of an earlier version may have left.
void Drop_Old_Work_Tables(Database& db)
{
    for (const QString& t : {QStringLiteral("Temp_Z1"), QStringLiteral("Temp_S2")})
        if (db.hasTable(t))
            db.execute(QStringLiteral("DROP TABLE %1;").arg(t));
}

// The number of a caught error, whichever layer raised it; 0 for none.
int Error_Number(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DaoError& e) {
        return e.number();
    } catch (...) {
        return ob::forms::readCaughtError(error).number;
    }
}

} // namespace

QString Rewrite_Path(const QString& Old_Path, const Id_Map& Map)
{
    bool complete = true;
    return Rewrite_Known(Old_Path, Map, complete);
}

bool Copy_Mitumori_RTN()
{
    using Declare1::Mitumori_No;
    Database& db = Declare1::DB_Sekisan;
    const int oldNo = Mitumori_No;
    Save_Mitumori_No = oldNo;
    New_Mitumori_No = 0;

    try {
        int found = 0;
        if (oldNo != 0 && db.isOpen()) {
            // The one header copied, not every estimate's.
            File1::Open_Sekisan1_Header(oldNo);
            File1::Find_Sekisan1_No(oldNo, found);
        }
        if (found == 0) {
            ob::forms::MsgBox(QStringLiteral("選択が無効です。"), ob::forms::Buttons::OK, Warning_Title,
                              ob::forms::Icon::Exclamation);
            Mitumori_No = 0;
            File1::Close_Sekisan1_TBL();
            return false;
        }
        Recordset& header = Declare1::RS_Sekisan1;

        int newNo = 0;
        ob::dao::inTransaction(db, [&] {
            Drop_Old_Work_Tables(db);
            newNo = Copy_Sekisan1_RTN(header);

            Id_Map ids;
            Recordset newLines;
            const auto lines =
                Copy_Lines(db, Declare1::Sekisan2_TBL, oldNo, newNo, Sekisan2_Fields(), &ids, ids, newLines);
            Put_Paths(newLines, lines, ids);
            // Timber lines hang under detail lines: their paths name detail IDs.
            const auto timber =
                Copy_Lines(db, Declare1::Zaiseki1_TBL, oldNo, newNo, Zaiseki1_Fields(), nullptr, ids, newLines);
            Put_Paths(newLines, timber, ids);
        });
        File1::Close_Sekisan1_TBL();
        New_Mitumori_No = newNo;
        ob::forms::DoEvents();
        return true;
    } catch (...) {
        // Nothing of the copy stays: the transaction took the header and
        // the lines back out.
        const int errNo = Error_Number(std::current_exception());
        File1::Close_Sekisan1_TBL();
        // A file in use, read-only or on a full disk in the program's own
        // words, naming the file; else the error's own number, whichever
        // layer raised it.
        const QString number = errNo != 0 ? QStringLiteral(" %1").arg(errNo) : QString();
        QString cause = Save_Failure::Cause_Text(std::current_exception(), Declare1::DB_Sekisan_Path);
        if (cause.isEmpty())
            cause = QStringLiteral("データベースに異常があります。Err =") + number;
        ob::forms::MsgBox(cause + QStringLiteral("\nコピー新規は行われませんでした。"), ob::forms::Buttons::OK,
                          Warning_Title, ob::forms::Icon::Exclamation);
        return false;
    }
}

} // namespace DBTool2
