/*
 * Checks the names of unit-price masters and keeps each master's table in step with its row in the
 * index. Create_Master does not test the name itself, so Name_Refusal has to pass it first;
 * Drop_Master takes away both the table and the row. The functions that search the index move the
 * caller's recordset, so a caller that needs a certain row must find it again afterwards.
 */
#include "MastDB.h"

#include "DBSchema.h"
#include "Declare1.h"
#include "File1_Query.h"

#include "dao/Dao.h"

#include <algorithm>

namespace MastDB {

using ob::dao::Database;
using ob::dao::DaoError;
using ob::dao::Recordset;

namespace {
const QString Name_Field = QStringLiteral("TBL名称");

// A closing bracket, for one, would end the bracketed name early in the DROP TABLE statement of
// Drop_Master.
bool Has_Bad_Character(const QString& name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) {
        return c == u'[' || c == u']' || c == u'.' || c == u'!' || c == u'`' || c.unicode() < 0x20
            || c.unicode() == 0x7f;
    });
}
} // namespace

const QStringList& Price_Code_Items()
{
    // The position of an item is its stored code, so reordering the list would change the meaning
    // of saved rows.
    static const QStringList items{QStringLiteral("原　価 1"), QStringLiteral("原　価 2"), QStringLiteral("原　価 3"),
                                   QStringLiteral("仕入原価"), QStringLiteral("選択なし")};
    return items;
}

int Shown_Code(const QVariant& stored)
{
    bool ok = false;
    // Read as 64 bits so that the range test sees the whole number: 4294967296 gives Code_None,
    // where a cut to 32 bits would give 0.
    const qlonglong v = stored.toLongLong(&ok);
    return ok && stored.isValid() && v >= 0 && v <= 4 ? int(v) : Code_None;
}

bool Is_Reserved_Name(const QString& name)
{
    const QString index = Declare1::Index_TBL.isEmpty() ? QStringLiteral("インデックス") : Declare1::Index_TBL;
    return name.compare(index, Qt::CaseInsensitive) == 0
        || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

QString Name_Refusal(const QString& name, const Database& db, Recordset& index)
{
    if (name.isEmpty())
        return QStringLiteral("マスター名は必ず入力して下さい。");
    if (name.size() > 15)
        return QStringLiteral("マスター名は全角文字で１５文字以内で付けて下さい。");
    if (name.contains(u' ') || name.contains(QChar(0x3000)))
        return QStringLiteral("マスター名に空白文字は使用できません。");
    if (Has_Bad_Character(name))
        return QStringLiteral("マスター名に [ ] . ! ` などの記号は使用できません。");
    if (Is_Reserved_Name(name))
        return QStringLiteral("この名前はマスター名に使用できません。");
    if (db.hasTable(name))
        return Msg_Same_Name;
    if (index.recordCount() == 0)
        return {};
    if (index.recordCount() >= Max_Masters)
        return Msg_Max_Masters;
    for (index.moveFirst(); !index.eof(); index.moveNext())
        if (index[Name_Field].toText() == name)
            return Msg_Same_Name;
    return {};
}

void Create_Master(Database& db, Recordset& index, const QString& name, bool timber, int genka, int shiire)
{
    File1::In_Transaction(db, [&] {
        index.addNew();
        try {
            index[Name_Field].setValue(name);
            index[QStringLiteral("種類")].setValue(timber ? Kind_Zaiseki : Kind_Sekisan);
            // The ID is read while the new row is still being edited, so it must be there after
            // addNew and before update.
            index[QStringLiteral("ソート")].setValue(index[QStringLiteral("ID")].toLong());
            index[QStringLiteral("原価_FLG")].setValue(genka);
            index[QStringLiteral("仕入原価_FLG")].setValue(shiire);
            index.update();
        } catch (...) {
            // A failed setValue or update can leave the row in edit; that edit is dropped before
            // the exception goes on to In_Transaction.
            if (index.editMode() != Recordset::EditMode::None)
                index.cancelUpdate();
            throw;
        }
        if (After_Index_Row)
            After_Index_Row();
        DBSchema::Create_Table(db, DBSchema::Master_Table(name, timber));
    });
}

void Drop_Master(Database& db, Recordset& index, const QString& name)
{
    File1::In_Transaction(db, [&] {
        // For a reserved name the table stays, but an index row of that name is still removed
        // below.
        if (!Is_Reserved_Name(name) && db.hasTable(name))
            db.execute(QStringLiteral("DROP TABLE [") + name + u']');
        if (index.recordCount() == 0)
            return;
        for (index.moveFirst(); !index.eof(); index.moveNext()) {
            if (index[Name_Field].toText() == name) {
                // The walk ends here, since the row it stands on is gone.
                index.deleteRecord();
                break;
            }
        }
    });
}

QStringList Index_Names(Recordset& index)
{
    QStringList names;
    if (!index.isOpen() || index.recordCount() == 0)
        return names;
    for (index.moveFirst(); !index.eof(); index.moveNext())
        names << index[Name_Field].toText();
    return names;
}

} // namespace MastDB
