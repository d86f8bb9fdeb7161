#include "File1.h"
#include "DBSchema.h"

#include <QFileInfo>

#include "Declare1.h"
#include "File1_Query.h"
#include "File2.h"
#include "Hooks.h"
#include "Modu1Tree.h"

#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "runtime/errors.h"
#include "runtime/text.h"

#include <algorithm>

using namespace Declare1;
using ob::dao::DaoError;
using ob::dao::Recordset;
namespace forms = ob::forms;

namespace File1 {

namespace {

const QString Title_Chuui = QStringLiteral("注　意");

void Open_Table(ob::dao::Database& db, const QString& table, const QString& sort, Recordset& rs, int* flag)
{
    if (flag && *flag == 1)
        rs.close();
    rs = db.openRecordset(table, sort);
    if (flag)
        *flag = 1;
}

void Close_Table(Recordset& rs, int& flag)
{
    if (flag != 0) {
        rs.close();
        flag = 0;
    }
}

// Deletes the lines of rs whose path is the prefix or lies below it.
void Delete_Below(Recordset& rs, const QString& prefix)
{
    if (!rs.isOpen() || rs.recordCount() == 0)
        return;
    const QString below = prefix + QStringLiteral("_");
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString path = rs[QStringLiteral("階層パス")].toText();
        if (path == prefix || path.startsWith(below))
            rs.deleteRecord();
    }
}

}  // namespace

QString Key_Text(int id)
{
    return QString::number(id);
}

bool Master_Name_OK(const QString& name)
{
    if (name.isEmpty() || name.size() > 15)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == u' ' || c == QChar(0x3000) || c == u'[' || c == u']' || c == u'.' || c == u'!' || c == u'`'
               || c.unicode() < 0x20 || c.unicode() == 0x7f;
    });
}

void Find_Field(Recordset& rs, const QString& field, const QVariant& value, int& Found)
{
    Found = 0;
    if (rs.recordCount() == 0)
        return;
    rs.moveFirst();
    rs.findFirst(field, value);
    Found = rs.noMatch() ? 0 : 1;
}

bool Find_For_Delete(Recordset& rs, const QString& field, const QVariant& value, int& Deleted)
{
    if (rs.recordCount() == 0)
        return false;
    Deleted = 0;
    int Found = 0;
    Find_Field(rs, field, value, Found);
    return Found == 1;
}

// ---- Stored queries -------------------------------------------------------

namespace {

// Why the last stored query could not be made (0: it was).
struct Query_Failure {
    int number = 0;
    QString description;
} Last_Query_Failure;

// Creates the stored query; false when that fails but for an existing one
// (3012), which reaches the caller.
bool Create_Query(const QString& name, const QString& sql, ob::dao::QueryDef& qd)
{
    try {
        qd = DB_Sekisan.createQueryDef(name, sql);
        return true;
    } catch (const DaoError& e) {
        if (e.number() != ob::dao::err::ObjectExists) {
            Last_Query_Failure = {e.number(), e.description()};
            return false;
        }
        throw;
    }
}

// For the user: why the estimate database could not take a query the
// program stores in it (the query itself is the program's own business).
QString Query_Failure_Text()
{
    const QString file = QFileInfo(DB_Sekisan_Path).fileName();
    const QString cannotWrite = file + QStringLiteral(" に書き込みできません。\r\n");
    switch (Last_Query_Failure.number) {
    case ob::dao::err::DiskFull: return cannotWrite + ob::rt::diskFullText();
    case ob::dao::err::PermissionDenied:
        return cannotWrite + QStringLiteral("データフォルダーまたはファイルが読み取り専用か、書き込みの権限がありません。");
    case ob::dao::err::Locked: return Last_Query_Failure.description;   // the file in use, named
    default: break;
    }
    return file + QStringLiteral(" を読み書きできません。")
           + (Last_Query_Failure.description.isEmpty() ? QString() : QStringLiteral("\r\n") + Last_Query_Failure.description);
}

// Creates the stored query afresh in the estimate database: one that exists
// (3012) is dropped with "DROP TABLE <name>" and created again; a failing
// drop reaches the caller, undone. False when the creation fails otherwise.
// The drop and the creation are one transaction: one synced write of the
// file instead of two.
bool Recreate_Query(const QString& name, const QString& sql, ob::dao::QueryDef& qd)
{
    Last_Query_Failure = {};
    // A stored query of that name and text already is what would be made:
    // it is taken as it is, without a write of the file.
    try {
        ob::dao::QueryDef existing = DB_Sekisan.queryDef(name);
        if (existing.sql() == sql) {
            qd = existing;
            return true;
        }
    } catch (const DaoError&) {
    }
    try {
        return Create_Query(name, sql, qd);
    } catch (const DaoError&) {
    }
    bool created = false;
    try {
        In_Transaction(DB_Sekisan, [&] {
            for (;;) {
                DB_Sekisan.execute(QStringLiteral("DROP TABLE ") + name);
                try {
                    created = Create_Query(name, sql, qd);
                    return;
                } catch (const DaoError&) {
                }
            }
        });
    } catch (const DaoError& e) {
        Last_Query_Failure = {e.number(), e.description()};
        throw;
    }
    return created;
}

} // namespace

Query_Spec Estimate_Lines_Query(const QString& name, const QString& table)
{
    return {name,
            QStringLiteral("PARAMETERS Sele_qdMitumori_No LONG;") + QStringLiteral("SELECT * FROM ") + table
                + QStringLiteral(" WHERE 見積NO = Sele_qdMitumori_No"),
            {{QStringLiteral("Sele_qdMitumori_No"), Mitumori_No}},
            QStringLiteral("階層,ソートNO")};
}

Query_Spec Level_Lines_Query(const QString& name, const QString& source)
{
    return {name,
            QStringLiteral("PARAMETERS Sele_qdKaisouPath TEXT, Sele_qdKaisou LONG;") + QStringLiteral("SELECT * FROM ")
                + source + QStringLiteral(" WHERE 階層パス = Sele_qdKaisouPath AND 階層 = Sele_qdKaisou;"),
            {{QStringLiteral("Sele_qdKaisouPath"), KaisouPath},
             {QStringLiteral("Sele_qdKaisou"), Kaisou},
             {QStringLiteral("Sele_qdMitumori_No"), Mitumori_No}},
            QStringLiteral("ソートNO")};
}

QString Open_Error;

void Open_Para_Query(const Query_Spec& spec, Recordset& rs, int& flag)
{
    if (flag == 1) {
        rs.close();
        flag = 0;
    }
    Open_Error.clear();
    bool stored = false;
    try {
        stored = Recreate_Query(spec.Name, spec.Sql, QD_Para);
    } catch (const DaoError&) {
    }
    if (!stored) {
        Open_Error = Query_Failure_Text();
        return;
    }
    try {
        QD_Para.close();
        QD_Para = DB_Sekisan.queryDef(spec.Name);
        for (const auto& [name, value] : spec.Parameters)
            QD_Para.setParameter(name, value);
        rs = QD_Para.openRecordset(spec.Sort);
        flag = 1;
    } catch (const DaoError& e) {
        rs.close();
        flag = 0;
        Open_Error = e.description();
    }
}

void Close_Query(Recordset& rs, int& flag)
{
    Close_Table(rs, flag);
}

namespace {
bool Main001_Unstored = false;     // the list reads its statement instead of the stored query
} // namespace

QString Main001_Sql()
{
    return QStringLiteral("SELECT 積算1.見積NO,積算1.工事NO,積算1.見積作成日,積算1.工事名称,積算1.現場地番,積算1.工事概要,")
           + QStringLiteral("積算1.顧客NO1,顧客.顧客NO,顧客.会社名,顧客.顧客名,顧客.住所,顧客.電話 ")
           + QStringLiteral("FROM 積算1 LEFT JOIN 顧客 ") + QStringLiteral("ON 積算1.顧客NO1 = 顧客.顧客NO ;");
}

QString Main001_Source() { return Main001_Unstored ? Main001_Sql() : QStringLiteral("Main001"); }

bool Main001_Ready() { return DB_Sekisan_FLG == 1 && (QD_Main001.isOpen() || Main001_Unstored); }

void Open_Main001_QD()
{
    const QString sql = Main001_Sql();
    Main001_Unstored = false;
    bool stored = false;
    try {
        stored = Recreate_Query(QStringLiteral("Main001"), sql, QD_Main001);
    } catch (const DaoError&) {
    }
    if (!stored) {
        // The estimates are listed all the same, from the statement itself;
        // why the query could not be stored is told once a run.
        QD_Main001.close();
        Main001_Unstored = true;
        if (!Query_Failure_Told) {
            Query_Failure_Told = true;
            forms::MsgBox(Query_Failure_Text() + QStringLiteral("\r\n見積の一覧はそのまま表示します。"),
                          forms::Buttons::OK, Title_Chuui);
        }
        return;
    }
    try {
        QD_Main001.close();
        QD_Main001 = DB_Sekisan.queryDef(QStringLiteral("Main001"));
    } catch (const DaoError&) {
    }
    // No recordset is opened on it here: opening one reads every estimate,
    // and the list reads them itself when it fills its grid, where a list
    // that cannot be read is handled.
}

namespace {
int Lines_Mitumori_No = 0;   // the estimate whose lines qdMitumori2_1 was opened on
}

void Open_qdMitumori2_1()
{
    Open_Para_Query(Estimate_Lines_Query(QStringLiteral("qdMitumori2_1"), QStringLiteral("積算2")), RS_qdMitumori2_1,
                    RS_qdMitumori2_1_FLG);
    Lines_Mitumori_No = Mitumori_No;
}

bool Keep_Lines_Query(Recordset& rs, int flag, int openedOn)
{
    if (flag != 1 || !rs.isOpen() || openedOn != Mitumori_No || rs.stableMark() == 0)
        return false;
    Open_Error.clear();
    if (rs.recordCount() > 0)
        rs.moveFirst();
    return true;
}

void Reopen_qdMitumori2_1()
{
    if (!Keep_Lines_Query(RS_qdMitumori2_1, RS_qdMitumori2_1_FLG, Lines_Mitumori_No))
        Open_qdMitumori2_1();
}

void Open_qdMitumori2_2()
{
    Open_Para_Query(Level_Lines_Query(QStringLiteral("qdMitumori2_2"), QStringLiteral("qdMitumori2_1")),
                    RS_qdMitumori2_2, RS_qdMitumori2_2_FLG);
}

void Close_qdMitumori2_2()
{
    Close_Query(RS_qdMitumori2_2, RS_qdMitumori2_2_FLG);
}

void Close_qdMitumori2_1()
{
    Close_qdMitumori2_2();
    Close_Query(RS_qdMitumori2_1, RS_qdMitumori2_1_FLG);
}

// ---- Databases ------------------------------------------------------------

QString Read_Only_Message(const QString& file)
{
    return file + QStringLiteral(" に書き込みできません。\r\n")
           + QStringLiteral("データフォルダーまたはファイルが読み取り専用か（読み取り専用の媒体を含む）、書き込みの権限がありません。\r\n")
           + QStringLiteral("データベースは開いていません。書き込みできる場所で起動して下さい。");
}

QString In_Use_Message(const QString& file)
{
    return file + QStringLiteral(" は他のプログラムで使用中です。\r\n")
           + QStringLiteral("データベースは開いていません。使用しているプログラムを終了してから、もう一度起動して下さい。");
}

namespace {
// A database made before the line tables had their lookup index gets it on
// first open. The index only speeds the queries up: when it cannot be made
// (a full disk, say) the database is used as it is.
void Add_Lookup_Indexes()
{
    try {
        DBSchema::Ensure_Lookup_Indexes(DB_Sekisan);
    } catch (const DaoError&) {
    }
}

// A file that opens but lacks a table or column of its kind is damaged.
void Check_Layout(ob::dao::Database& db, bool (*has_layout)(ob::dao::Database&))
{
    if (!has_layout(db))
        throw DaoError(ob::dao::err::Corrupted,
                       QStringLiteral("データベースのテーブルの構成が違います。(%1)").arg(db.path()));
}

// The database that failed to open stays closed, so that what follows the
// failure turns to that one.
void Close_Failed(bool tanka)
{
    if (tanka) {
        RS_Index.close();
        if (DB_Tanka_FLG == 1)
            DB_Tanka.close();
        DB_Tanka_FLG = 0;
    } else {
        DB_Close_RTN();
    }
}
} // namespace

namespace {
Open_Failure Last_Failure;
}

Open_Failure Last_Open_Failure() { return Last_Failure; }

void Cause_Told(Open_Failure::Reason why) { Open_Failure_Told = int(why); }

void DB_Open_RTN()
{
    using Reason = Open_Failure::Reason;
    enum class Stage { Sekisan, Tanka, List, Index } stage = Stage::Sekisan;
    Last_Failure = {};
    try {
        DB_Sekisan = ob::dao::Database::open(DB_Sekisan_Path);
        DB_Sekisan_FLG = 1;
        Check_Layout(DB_Sekisan, DBSchema::Has_Sekisan_Layout);
        Add_Lookup_Indexes();
        stage = Stage::Tanka;
        DB_Tanka = ob::dao::Database::open(DB_Tanka_Path);
        DB_Tanka_FLG = 1;
        Check_Layout(DB_Tanka, DBSchema::Has_Tanka_Layout);
        stage = Stage::List;
        Open_Main001_QD();
        stage = Stage::Index;
        Open_Index_TBL();
        Open_Failure_Told = 0;
    } catch (const DaoError& e) {
        const bool tanka = stage == Stage::Tanka || stage == Stage::Index;
        const QString file = QFileInfo(tanka ? DB_Tanka_Path : DB_Sekisan_Path).fileName();
        const int n = e.number();
        Last_Failure = {n == ob::dao::err::FileNotFound      ? Reason::Missing
                        : n == ob::dao::err::PermissionDenied ? Reason::Read_Only
                        : n == ob::dao::err::Locked           ? Reason::In_Use
                                                              : Reason::Damaged,
                        tanka};
        if (e.number() == ob::dao::err::FileNotFound) {
            Open_Failure_Told = 0;
            forms::MsgBox(QStringLiteral("データベースファイルが存在しません。"), forms::Buttons::OK, Title_Chuui);
        } else if (e.number() == ob::dao::err::PermissionDenied || e.number() == ob::dao::err::Locked) {
            // Intact but not ours to write now: neither damaged nor to be
            // repaired or replaced; nothing stays open for writing.
            DB_Close_RTN();
            // Told once: a command refused for it reopens the files again.
            if (Open_Failure_Told != int(Last_Failure.Why))
                forms::MsgBox(e.number() == ob::dao::err::Locked ? In_Use_Message(file) : Read_Only_Message(file),
                              forms::Buttons::OK, Title_Chuui);
            Cause_Told(Last_Failure.Why);
        } else {
            Open_Failure_Told = 0;
            if (stage != Stage::List)
                Close_Failed(tanka);
            // A sound estimate database beside a damaged master database
            // still lists its estimates.
            if (stage == Stage::Tanka && DB_Sekisan_FLG == 1)
                Open_Main001_QD();
            const QString told = QStringLiteral("データベースに異常があります。（") + file + QStringLiteral("）");
            // A maintenance command that reopens the files handles the failure itself.
            if (DBTool1_FLG == 0 && Hooks::Database_Failure)
                Hooks::Database_Failure(told);
            else
                forms::MsgBox(told, forms::Buttons::OK, Title_Chuui);
        }
    }
}

void Close_Estimate_Recordsets()
{
    Close_qdMitumori2_1();
    File2::Close_qdZaiseki1_1();
    Close_Sekisan1_TBL();
    Close_Sekisan2_TBL();
    Close_Kokyaku_TBL();
    Close_Zaiseki1_TBL();
}

void DB_Close_RTN()
{
    Close_Estimate_Recordsets();
    // The list query goes with its database: a later opening that fails
    // leaves none behind for the list to read.
    QD_Main001.close();
    if (DB_Sekisan_FLG == 1) {
        DB_Sekisan.close();
        DB_Sekisan_FLG = 0;
    }
    if (DB_Tanka_FLG == 1) {
        DB_Tanka.close();
        DB_Tanka_FLG = 0;
    }
}

// ---- Table recordsets -----------------------------------------------------

void Open_Sekisan1_TBL() { Open_Table(DB_Sekisan, Sekisan1_TBL, QStringLiteral("見積NO"), RS_Sekisan1, &RS_Sekisan1_FLG); }
void Open_Sekisan1_Header(int No)
{
    if (RS_Sekisan1_FLG == 1)
        RS_Sekisan1.close();
    RS_Sekisan1 = Open_Estimate_Lines(DB_Sekisan, Sekisan1_TBL, No, QStringLiteral("見積NO"));
    RS_Sekisan1_FLG = 1;
}
void Open_Sekisan2_TBL() { Open_Table(DB_Sekisan, Sekisan2_TBL, QStringLiteral("見積NO"), RS_Sekisan2, &RS_Sekisan2_FLG); }
void Open_Zaiseki1_TBL() { Open_Table(DB_Sekisan, Zaiseki1_TBL, QStringLiteral("見積NO"), RS_Zaiseki1, &RS_Zaiseki1_FLG); }
void Open_Kokyaku_TBL() { Open_Table(DB_Sekisan, Kokyaku_TBL, QStringLiteral("ソートNO"), RS_Kokyaku, &RS_Kokyaku_FLG); }
void Close_Sekisan1_TBL() { Close_Table(RS_Sekisan1, RS_Sekisan1_FLG); }
void Close_Sekisan2_TBL() { Close_Table(RS_Sekisan2, RS_Sekisan2_FLG); }
void Close_Zaiseki1_TBL() { Close_Table(RS_Zaiseki1, RS_Zaiseki1_FLG); }
void Close_Kokyaku_TBL() { Close_Table(RS_Kokyaku, RS_Kokyaku_FLG); }
void Open_Index_TBL() { Open_Table(DB_Tanka, Index_TBL, QStringLiteral("ソート"), RS_Index, nullptr); }

void Open_Master_TBL()
{
    if (!Master_Name_OK(Mast_TBL))
        throw DaoError(ob::dao::err::InvalidName, QStringLiteral("'%1' はマスター名として使用できません。").arg(Mast_TBL));
    Open_Table(DB_Tanka, Mast_TBL, QStringLiteral("ソート"), RS_Mast, nullptr);
}

int Count_Master_Lines()
{
    if (!Master_Name_OK(Mast_TBL))
        throw DaoError(ob::dao::err::InvalidName, QStringLiteral("'%1' はマスター名として使用できません。").arg(Mast_TBL));
    Recordset rs = DB_Tanka.openRecordset(QStringLiteral("SELECT COUNT(*) AS 件数 FROM [%1]").arg(Mast_TBL));
    const int n = rs.eof() ? 0 : rs[QStringLiteral("件数")].toLong();
    rs.close();
    return n;
}

// ---- Look-ups -------------------------------------------------------------

void Find_Sekisan1_No(int No, int& Found) { Find_Field(RS_Sekisan1, QStringLiteral("見積NO"), No, Found); }
void Find_Kokyaku_No(int No, int& Found) { Find_Field(RS_Kokyaku, QStringLiteral("顧客NO"), No, Found); }
void Find_Mitumori2_ID(int ID, int& Found) { Find_Field(RS_qdMitumori2_1, QStringLiteral("ID"), ID, Found); }
void Find_Mitumori2_2_ID(int ID, int& Found) { Find_Field(RS_qdMitumori2_2, QStringLiteral("ID"), ID, Found); }
void Find_Master_ID(int ID, int& Found) { Find_Field(RS_Mast, QStringLiteral("ID"), ID, Found); }
void Find_Index_TBL(const QString& Name, int& Found) { Find_Field(RS_Index, QStringLiteral("TBL名称"), Name, Found); }

// ---- Deletions ------------------------------------------------------------

void Delete_Sekisan2_RTN(int ID, int& Deleted)
{
    if (!Find_For_Delete(RS_qdMitumori2_1, QStringLiteral("ID"), ID, Deleted))
        return;
    // Any lower level, grouped (2) or not (1), goes with its line.
    const bool below = RS_qdMitumori2_1[QStringLiteral("子")].toLong() != 0;
    if (below
        && forms::MsgBox(QStringLiteral("下位のﾚｺｰﾄﾞも削除されます。"), forms::Buttons::OKCancel, Title_Chuui)
               == forms::Answer::Cancel)
        return;
    forms::DoEvents();
    Delete_Sekisan2_Lines(ID, Deleted);
    if (below)
        Modu1::Set_Tree_RTN();
    if (RS_qdMitumori2_2_FLG == 1)
        Open_qdMitumori2_2();
}

bool Sekisan2_Has_Lower_Level(int ID)
{
    int Found = 0;
    if (RS_qdMitumori2_1.recordCount() > 0)
        Find_Mitumori2_ID(ID, Found);
    return Found == 1 && RS_qdMitumori2_1[QStringLiteral("子")].toLong() != 0;
}

void Delete_Sekisan2_Lines(int ID, int& Deleted)
{
    int Found = 0;
    if (RS_qdMitumori2_1.recordCount() > 0)
        Find_Mitumori2_ID(ID, Found);
    if (Found != 1)
        return;
    const bool below = RS_qdMitumori2_1[QStringLiteral("子")].toLong() != 0;
    if (below && RS_qdZaiseki1_1_FLG != 1)
        File2::Open_qdZaiseki1_1();
    In_Transaction(DB_Sekisan, [&] {
        if (below) {
            const QString prefix = ob::rt::Trim(RS_qdMitumori2_1[QStringLiteral("階層パス")].toText())
                                   + QStringLiteral("_") + Key_Text(ID);
            Delete_Below(RS_qdMitumori2_1, prefix);
            Delete_Below(RS_qdZaiseki1_1, prefix);
        }
        int Again = 0;
        Find_Mitumori2_ID(ID, Again);
        if (Again == 1) {
            RS_qdMitumori2_1.deleteRecord();
            Deleted = 1;
        }
    });
}

void Delete_Kokyaku_RTN(int No, int& Deleted)
{
    if (!Find_For_Delete(RS_Kokyaku, QStringLiteral("顧客NO"), No, Deleted))
        return;
    In_Transaction(DB_Sekisan, [&] {
        Open_Sekisan1_TBL();
        if (RS_Sekisan1.recordCount() > 0) {
            for (RS_Sekisan1.moveFirst(); !RS_Sekisan1.eof(); RS_Sekisan1.moveNext()) {
                bool editing = false;
                for (const char* slot : {"顧客NO1", "顧客NO2", "顧客NO3"}) {
                    ob::dao::Field f = RS_Sekisan1[QString::fromUtf8(slot)];
                    if (!f.isNull() && f.toLong() == No) {
                        if (!editing)
                            RS_Sekisan1.edit();
                        editing = true;
                        f.setValue(0);
                    }
                }
                if (editing)
                    RS_Sekisan1.update();
            }
            Close_Sekisan1_TBL();
        }
        RS_Kokyaku.deleteRecord();
        Deleted = 1;
    });
}

void Delete_Master_RTN(int ID, int& Deleted)
{
    if (RS_Mast.recordCount() == 0)
        return;
    Deleted = 0;
    int Found = 0;
    Find_Master_ID(ID, Found);
    if (Found == 1) {
        RS_Mast.deleteRecord();
        Deleted = 1;
    }
}

Recordset Open_Estimate_Lines(ob::dao::Database& db, const QString& table, int no, const QString& sort)
{
    return db.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 見積NO = %2").arg(table).arg(no), sort);
}

void Delete_Mitumori_RTN(int F, int L, const std::function<int(int row)>& Row_Mitumori_No)
{
    // The question names how many estimates go, so a selection wider than
    // intended is seen before anything is deleted.
    const int count = L - F + 1;
    if (count <= 0)
        return;
    if (forms::MsgBox(QStringLiteral("選択されたデータを削除します。\r\n（見積 %1 件）").arg(count),
                      forms::Buttons::OKCancel, Title_Chuui)
        == forms::Answer::Cancel)
        return;
    Hooks::call(Hooks::PProgress_Show, QStringLiteral("削除"), QStringLiteral("しばらくお待ち下さい。"));
    forms::DoEvents();
    // A failure still takes the progress window away; the estimates deleted
    // before it stay deleted, the one at hand is kept whole.
    struct Unload {
        ~Unload()
        {
            Close_Sekisan1_TBL();
            Close_Sekisan2_TBL();
            Close_Zaiseki1_TBL();
            Hooks::call(Hooks::PProgress_Unload);
            forms::DoEvents();
        }
    } unload;
    int k = 1;
    for (int r = F; r <= L; ++r, ++k) {
        Hooks::call(Hooks::PProgress_Value, std::min(100, int(100LL * k / std::max(count, 1))));
        forms::DoEvents();
        const int no = Row_Mitumori_No(r);
        In_Transaction(DB_Sekisan, [&] {
            // Only this estimate's lines and header are read, whatever else
            // the file holds.
            for (const QString& table : {Zaiseki1_TBL, Sekisan2_TBL, Sekisan1_TBL}) {
                Recordset rs = Open_Estimate_Lines(DB_Sekisan, table, no);
                if (rs.recordCount() == 0)
                    continue;
                for (rs.moveLast(); !rs.bof(); rs.movePrevious())
                    rs.deleteRecord();
            }
        });
    }
    Hooks::call(Hooks::PProgress_Value, 100);
}

} // namespace File1
