// The maintenance commands of the Tools menu: backup, restore, optimisation
// and repair, and the restore of an exit copy.
#include "DBTool1.h"

#include "DBTool1_Files.h"

#include "Declare1.h"
#include "File1.h"
#include "FrameDb.h"
#include "Hooks.h"
#include "MDIForm1.h"
#include "RoutineNames.h"
#include "Windows.h"
#include "Routines.h"
#include "SaveTarget.h"

#include "dao/FileClaim.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "runtime/errors.h"

#include <QFile>
#include <QFileInfo>

using namespace Declare1;
using ob::forms::Answer;
using ob::forms::Buttons;
using ob::forms::DefaultButton;
using ob::forms::Icon;
using ob::forms::MsgBox;

namespace DBTool1 {

namespace {

const QString Caution = QStringLiteral("注　意");
const QString Wait = QStringLiteral("しばらくお待ち下さい。");

// One family member of the backup and restore commands.
struct Family {
    Kind kind;
    const QString& live;
    QString proposed;   // the backup's proposed file name
    QString extension;  // added to a name without "."
    QString filter;
};

Family Sekisan_Family()
{
    return {Kind::Sekisan, DB_Sekisan_Path, QStringLiteral("SBackUp1.mit"), QStringLiteral(".mit"),
            QStringLiteral("バックアップDB(*.mit)|*.mit|全てのファイル(*.*)|*.*")};
}

Family Tanka_Family()
{
    return {Kind::Tanka, DB_Tanka_Path, QStringLiteral("MBackUp1.mst"), QStringLiteral(".mst"),
            QStringLiteral("バックアップDB(*.mst)|*.mst|全てのファイル(*.*)|*.*")};
}

// The progress window for the length of a command.
class Progress_Window {
public:
    Progress_Window(const QString& caption, int value)
    {
        Hooks::call(Hooks::PProgress_Show, caption, Wait);
        Hooks::call(Hooks::PProgress_Value, value);
    }
    ~Progress_Window() { Close(); }
    void Close()
    {
        if (open_)
            Hooks::call(Hooks::PProgress_Unload);
        open_ = false;
    }

private:
    bool open_ = true;
};

// Both databases opened again, as the main window does after its own load.
void Reopen()
{
    if (MDIForm1* main = MDIForm1::instance())
        main->MDIForm_Load2();
    else
        FrameDb::Open();
}

void Close_Databases()
{
    File1::DB_Close_RTN();
}

// The windows that edit data close first, each storing what it holds;
// false when one could not and stays open with it: the command is not run.
bool Close_Editing_Windows()
{
    Windows::Unload_If_Open(QStringLiteral("EditMast1"));
    Windows::Unload_If_Open(QStringLiteral("Main001"));
    if (Windows::Any_Shown({"EditMast1", "Main001"}))
        return false;
    Windows::Unload_If_Open(QStringLiteral("SeleM1"));
    return true;
}

void Show_List()
{
    if (!Windows::Is_Open(QStringLiteral("SeleM1")))
        Routines::Call(Routine_Names::SeleM1_Open);
}

// The fixed messages of the copy commands by error number.
void Report_Copy_Error(int err)
{
    if (err == 61)
        MsgBox(ob::rt::diskFullText(), Buttons::OK, QStringLiteral("エラー"));
    else if (err == 71)
        MsgBox(QStringLiteral("ディスクが準備されていません。"), Buttons::OK, QStringLiteral("エラー"));
    else if (err == 53)
        MsgBox(QStringLiteral("データベースファイルが存在しません。"), Buttons::OK, Caution);
    else
        MsgBox(QStringLiteral("指定されたドライブは無効です。"), Buttons::OK, Caution);
}

QString Same_File_Key(const QString& path)
{
    const QFileInfo fi(path);
    return (fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath()).toCaseFolded();
}

// The files the program itself keeps: the live databases and their exit copies.
bool Is_Program_File(const QString& path)
{
    const QString key = Same_File_Key(path);
    for (const QString& own : {DB_Sekisan_Path, DB_Tanka_Path, BK_Sekisan_Path, BK_Tanka_Path})
        if (!own.isEmpty() && Same_File_Key(own) == key)
            return true;
    return false;
}

QString Counts_Text(const Cleanup_Counts& c)
{
    QString text;
    if (c.Lines)
        text += QStringLiteral("\r\n所属先のない明細 %1 行を削除しました。").arg(c.Lines);
    if (c.Timber)
        text += QStringLiteral("\r\n所属先のない材積明細 %1 行を削除しました。").arg(c.Timber);
    if (c.Kokyaku_Refs)
        text += QStringLiteral("\r\n存在しない顧客への参照 %1 件を解除しました。").arg(c.Kokyaku_Refs);
    return text;
}

QString Database_Error_Text(const ob::dao::DaoError& e)
{
    // A full disk is no fault of the database.
    if (e.number() == ob::dao::err::DiskFull)
        return ob::rt::diskFullText();
    return QStringLiteral("データベースに異常があります。Err = %1\r\n").arg(e.number()) + e.description();
}

// The exit copy put back over the live file; `what` names the file it
// replaces in the closing message ("開けなかったファイル").
void Restore_Exit_Copy(const Family& f, const QString& copy, const QString& what = QStringLiteral("開けなかったファイル"));

Family Family_Of(Kind kind) { return kind == Kind::Sekisan ? Sekisan_Family() : Tanka_Family(); }

// A database does not open, or opens but is damaged inside: it cannot be
// repaired, but its exit copy can take its place, or a backup.
enum class Fault { Does_Not_Open, Damaged };
void Offer_Copies_Instead(Kind kind, Fault fault = Fault::Does_Not_Open)
{
    const Family f = Family_Of(kind);
    const QString& copy = kind == Kind::Sekisan ? BK_Sekisan_Path : BK_Tanka_Path;
    const QString live = QFileInfo(f.live).fileName();
    QString text = live + (fault == Fault::Damaged ? QStringLiteral(" は壊れているため、修復できません。")
                                                   : QStringLiteral(" を開けないため、修復できません。"));
    if (QFileInfo::exists(copy) && Database_Refusal(copy, kind).isEmpty()) {
        text += QStringLiteral("\r\n終了時のコピーがあります：\r\n") + copy + QStringLiteral("\r\nこのコピーから元に戻しますか？");
        if (MsgBox(text, Buttons::OKCancel, Caution) == Answer::OK)
            Restore_Exit_Copy(f, copy, fault == Fault::Damaged ? QStringLiteral("壊れていたファイル")
                                                               : QStringLiteral("開けなかったファイル"));
        return;
    }
    const QString command = kind == Kind::Sekisan ? QStringLiteral("見積データバックアップよりコピー")
                                                  : QStringLiteral("マスターデータバックアップよりコピー");
    MsgBox(text + QStringLiteral("\r\n「") + command + QStringLiteral("」で元に戻してください。"), Buttons::OK, Caution);
}

// Whether the engine's full check finds the open database damaged (a read
// that fails included). It runs on the connection the repair goes on with,
// whose page cache then holds what the deletion pass reads.
bool Is_Damaged(const ob::dao::Database& db)
{
    try {
        return db.check() != u"ok";
    } catch (const ob::dao::DaoError&) {
        return true;
    }
}

using Reason = File1::Open_Failure::Reason;

// A command refused because a database cannot be written or is in use: the
// reopening after it does not tell the same cause again.
void Tell_Refusal(const QString& why, const QString& notDone, Reason reason)
{
    MsgBox(why + QStringLiteral("\r\n") + notDone, Buttons::OK, Caution);
    File1::Cause_Told(reason);
}

// The database file or its folder cannot be written, or another program
// uses the file: told, with what was not done.
bool Refused_In_Use(const QString& live, const QString& notDone)
{
    if (const QString readOnly = FrameDb::Read_Only_Text(live); !readOnly.isEmpty()) {
        Tell_Refusal(readOnly, notDone, Reason::Read_Only);
        return true;
    }
    if (!ob::dao::inUseElsewhere(live))
        return false;
    Tell_Refusal(FrameDb::In_Use_Text(live), notDone, Reason::In_Use);
    return true;
}

// A command that needs the databases found one of them not open: one that
// another program uses or that cannot be written is told as such (nothing
// is replaced under it); one that is missing or damaged can be replaced by
// its exit copy.
void Not_Open(const QString& notDone)
{
    const File1::Open_Failure last = File1::Last_Open_Failure();
    const QString& live = last.Tanka ? DB_Tanka_Path : DB_Sekisan_Path;
    for (const QString& path : {DB_Sekisan_Path, DB_Tanka_Path})
        if (Refused_In_Use(path, notDone))
            return;
    if (last.Why == Reason::Read_Only) {
        MsgBox(File1::Read_Only_Message(QFileInfo(live).fileName()), Buttons::OK, Caution);
        File1::Cause_Told(Reason::Read_Only);
        return;
    }
    Offer_Copies_Instead(last.Tanka ? Kind::Tanka : Kind::Sekisan);
}

// Whether the databases a command needs are open. Ones that another program
// was using, or that could not be written, when they were last opened are
// opened again first: that program may have ended since, the file been
// made writable. What still keeps them closed is told.
bool Databases_Open(const QString& notDone, bool masters)
{
    const auto open = [masters] { return DB_Sekisan_FLG == 1 && (!masters || DB_Tanka_FLG == 1); };
    if (open())
        return true;
    const Reason why = File1::Last_Open_Failure().Why;
    if (why == Reason::In_Use || why == Reason::Read_Only) {
        Reopen();
        if (open())
            return true;
    }
    Not_Open(notDone);
    return false;
}

// ---- Backup and restore ------------------------------------------------------

// The chosen backup name: the extension added to a name without "." before
// anything is overwritten; an existing file of that name is asked about.
std::optional<QString> Backup_Target(const Family& f, const QString& chosen)
{
    return Save_Target::With_Extension(chosen, f.extension, QStringLiteral("バックアップの作成"));
}

void BackUp(const Family& f)
{
    if (!Close_Editing_Windows())
        return;
    // A file another program is writing is told before anything else, the
    // databases left as they are.
    if (!ob::dao::FileClaim::take(f.live, ob::dao::FileClaim::Use::Read)) {
        Tell_Refusal(FrameDb::In_Use_Text(f.live), QStringLiteral("バックアップは行われませんでした。"), Reason::In_Use);
        return Show_List();
    }
    Close_Databases();
    ob::forms::FileRequest r{QStringLiteral("バックアップの作成"), f.filter, Data_Path, Data_Path + f.proposed};
    const std::optional<QString> chosen = ob::forms::prompter().saveFile(r);
    const std::optional<QString> target = chosen ? Backup_Target(f, *chosen) : std::nullopt;
    if (!target) {
        Reopen();
        return;
    }
    if (Is_Program_File(*target)) {
        MsgBox(QStringLiteral("使用中のデータベースファイルにはバックアップできません。"), Buttons::OK, Caution);
        Reopen();
        return;
    }
    int err = -1;
    {
        // Nobody writes the file while it is copied.
        const ob::dao::FileClaim claim = ob::dao::FileClaim::take(f.live, ob::dao::FileClaim::Use::Read);
        if (claim)
            err = FrameDb::Copy_DB_File(f.live, *target);
    }
    if (err < 0)
        Tell_Refusal(FrameDb::In_Use_Text(f.live), QStringLiteral("バックアップは行われませんでした。"), Reason::In_Use);
    else if (err > 0)
        Report_Copy_Error(err);
    else
        MsgBox(QStringLiteral("バックアップが終了しました。"), Buttons::OK, QString());
    Reopen();
}

// Puts `source`, a database of the family's kind, in place of the live file
// (FrameDb::Replace_Live_File): checked beside the live file, the live file
// kept under a name of its own with `mark`, then renamed over it. `ask`
// comes after the check and before anything changes. 0 when done (what
// became of the live file in *done), -1 refused or cancelled (told), else
// the copy's error number.
int Replace_Live(const Family& f, const QString& source, const QString& mark, const std::function<bool()>& ask,
                 const QString& notDone, FrameDb::Replacement* done)
{
    using Outcome = FrameDb::Replacement::Outcome;
    const FrameDb::Replacement r = FrameDb::Replace_Live_File(f.live, source, mark, [&](const QString& copy) {
        if (const QString refusal = Database_Refusal(copy, f.kind); !refusal.isEmpty()) {
            MsgBox(refusal + QStringLiteral("\r\n") + notDone, Buttons::OK, Caution);
            return false;
        }
        return ask();
    });
    switch (r.outcome) {
    case Outcome::Done: *done = r; return 0;
    case Outcome::In_Use: Tell_Refusal(FrameDb::In_Use_Text(f.live), notDone, Reason::In_Use); return -1;
    case Outcome::Read_Only: Tell_Refusal(FrameDb::Read_Only_Text(f.live), notDone, Reason::Read_Only); return -1;
    case Outcome::Refused: return -1;
    case Outcome::Failed: break;
    }
    return r.err;
}

void ReStore(const Family& f)
{
    if (!Close_Editing_Windows())
        return;
    // A file that cannot be replaced now is told before a backup is chosen,
    // the databases left as they are, the list shown again.
    if (Refused_In_Use(f.live, QStringLiteral("コピーは行われませんでした。")))
        return Show_List();
    Close_Databases();
    ob::forms::FileRequest r{QStringLiteral("バックアップよりコピー"), f.filter, Data_Path, QString()};
    const std::optional<QString> chosen = ob::forms::prompter().openFile(r);
    if (chosen && !chosen->isEmpty()) {
        FrameDb::Replacement done;
        const int err = Replace_Live(
            f, *chosen, QStringLiteral("_復元前"),
            [] {
                return MsgBox(QStringLiteral("現在、使用しているデータは上書き消去されます。"), Buttons::OKCancel, Caution,
                              Icon::None, DefaultButton::Second)
                       == Answer::OK;
            },
            QStringLiteral("コピーは行われませんでした。"), &done);
        if (err == 0)
            MsgBox(FrameDb::Kept_Text(QStringLiteral("コピーが終了しました。"), QStringLiteral("コピー前のデータ"), done), Buttons::OK,
                   QString());
        else if (err > 0)
            Report_Copy_Error(err);
    }
    Reopen();
}

void Restore_Exit_Copy(const Family& f, const QString& copy, const QString& what)
{
    Close_Databases();
    FrameDb::Replacement done;
    const int err = Replace_Live(f, copy, QStringLiteral("_復元前"), [] { return true; },
                                 QStringLiteral("コピーは行われませんでした。"), &done);
    if (err == 0)
        MsgBox(FrameDb::Kept_Text(QStringLiteral("コピーが終了しました。"), what, done), Buttons::OK, QString());
    else if (err > 0)
        Report_Copy_Error(err);
    File1::DB_Open_RTN();
}

// ---- Optimisation and repair -----------------------------------------------------

void Step(const QString& name)
{
    Hooks::call(DBTool1Hooks::Step_Done, name);
}

void Optimise()
{
    if (!Close_Editing_Windows())
        return;
    // What keeps the command from running is told before it is asked for;
    // the list comes back after a refusal as after the command.
    if (!Databases_Open(QStringLiteral("最適化は行われませんでした。"), false)
        || Refused_In_Use(DB_Sekisan_Path, QStringLiteral("最適化は行われませんでした。"))
        || MsgBox(QStringLiteral("データベースの最適化を開始します。"), Buttons::OKCancel, Caution) != Answer::OK)
        return Show_List();
    Progress_Window progress(QStringLiteral("最適化"), 5);
    Cleanup_Counts counts;
    try {
        counts = Renumber_RTN();
    } catch (const ob::dao::DaoError& e) {
        progress.Close();
        MsgBox(Database_Error_Text(e) + QStringLiteral("\r\n最適化は行われませんでした。"), Buttons::OK, Caution);
        Show_List();
        return;
    }
    Step(QStringLiteral("Renumber_RTN"));
    Close_Databases();
    QStringList failed;
    const QString temp = Data_Path + FrameDb::Compact_Work_File;
    failed << Compact_File(DB_Sekisan_Path, temp, Kind::Sekisan);
    Step(QStringLiteral("Compact 見積"));
    Hooks::call(Hooks::PProgress_Value, 100);
    failed << Compact_File(DB_Tanka_Path, temp, Kind::Tanka);
    Step(QStringLiteral("Compact マスター"));
    failed.removeAll(QString());
    progress.Close();
    QString text = QStringLiteral("データベースの最適化を終了しました。") + Counts_Text(counts);
    if (!failed.isEmpty())
        text += QStringLiteral("\r\n次のファイルは圧縮できませんでした（元のまま使用できます）：\r\n") + failed.join(QStringLiteral("\r\n"));
    MsgBox(text, Buttons::OK, Caution);
    Reopen();
    Show_List();
}

void Repair()
{
    // The repair mends the estimate data; a file that does not open is
    // replaced by its copy instead, whichever of the two it is. What keeps
    // the repair from running is told before it is asked for.
    if (!Databases_Open(QStringLiteral("修復は行われませんでした。"), true))
        return;
    if (Refused_In_Use(DB_Sekisan_Path, QStringLiteral("修復は行われませんでした。")))
        return;
    if (MsgBox(QStringLiteral("データベースの修復を開始します。"), Buttons::OKCancel, Caution) != Answer::OK)
        return;
    // The opening reads the file's header and schema only: damage deeper in
    // the file is found here, and such a file is replaced by a copy instead.
    if (Is_Damaged(DB_Sekisan)) {
        Offer_Copies_Instead(Kind::Sekisan, Fault::Damaged);
        return;
    }
    Windows::Unload_If_Open(QStringLiteral("SeleM1"));
    Cleanup_Counts counts;
    {
        Progress_Window progress(QStringLiteral("修復"), 5);
        try {
            counts = Orphan_Delete_RTN();
        } catch (const ob::dao::DaoError& e) {
            progress.Close();
            MsgBox(Database_Error_Text(e) + QStringLiteral("\r\n修復は行われませんでした。"), Buttons::OK, Caution);
            Show_List();
            return;
        }
        Hooks::call(Hooks::PProgress_Value, 100);
        Close_Databases();
    }
    Reopen();
    MsgBox(QStringLiteral("データベースの修復を終了しました。") + Counts_Text(counts), Buttons::OK, Caution);
    Optimise();
    Show_List();
}

// A maintenance command runs alone: while one runs (its questions open
// nested event loops) another one is ignored.
void Exclusive(const QString& routine, const std::function<void()>& command)
{
    if (DBTool1_FLG != 0)
        return;
    ob::forms::ScopedFlag<int> busy(DBTool1_FLG);
    if (!ob::forms::guarded(QStringLiteral("DBTool1"), routine, command) && DB_Sekisan_FLG == 0 && DB_Tanka_FLG == 0)
        Reopen();
}

} // namespace

void BackUp_Sekisan_RTN() { Exclusive(QStringLiteral("BackUp_Sekisan_RTN"), [] { BackUp(Sekisan_Family()); }); }
void ReStore_Sekisan_RTN() { Exclusive(QStringLiteral("ReStore_Sekisan_RTN"), [] { ReStore(Sekisan_Family()); }); }
void BackUp_Tanka_RTN() { Exclusive(QStringLiteral("BackUp_Tanka_RTN"), [] { BackUp(Tanka_Family()); }); }
void ReStore_Tanka_RTN() { Exclusive(QStringLiteral("ReStore_Tanka_RTN"), [] { ReStore(Tanka_Family()); }); }
void DB_Saitekika_RTN() { Exclusive(QStringLiteral("DB_Saitekika_RTN"), Optimise); }
void DB_Shuufuku_RTN() { Exclusive(QStringLiteral("DB_Shuufuku_RTN"), Repair); }

void Restore_BK_Sekisan()
{
    Exclusive(QStringLiteral("Restore_BK_Sekisan"), [] { Restore_Exit_Copy(Sekisan_Family(), BK_Sekisan_Path); });
}

void Restore_BK_Tanka()
{
    Exclusive(QStringLiteral("Restore_BK_Tanka"), [] { Restore_Exit_Copy(Tanka_Family(), BK_Tanka_Path); });
}

void Register_Routines()
{
    const std::pair<QString, void (*)()> routines[] = {
        {Routine_Names::DBTool1_BackUp_Sekisan_RTN, BackUp_Sekisan_RTN}, {Routine_Names::DBTool1_ReStore_Sekisan_RTN, ReStore_Sekisan_RTN},
        {Routine_Names::DBTool1_BackUp_Tanka_RTN, BackUp_Tanka_RTN},     {Routine_Names::DBTool1_ReStore_Tanka_RTN, ReStore_Tanka_RTN},
        {Routine_Names::DBTool1_DB_Saitekika_RTN, DB_Saitekika_RTN},     {Routine_Names::DBTool1_DB_Shuufuku_RTN, DB_Shuufuku_RTN},
        {Routine_Names::DBTool1_Restore_BK_Sekisan, Restore_BK_Sekisan}, {Routine_Names::DBTool1_Restore_BK_Tanka, Restore_BK_Tanka}};
    for (const auto& [name, fn] : routines)
        Routines::RegisterVoid(name, [fn = fn](const QVariantList&) { fn(); });
}

} // namespace DBTool1
