// A database file that another program uses: the opening says so and
// offers nothing, and restore, repair and optimisation refuse to touch it,
// whether the other program holds a lock on it, is half-way through a write
// that has already reached the file (its journal beside it), or a journal
// lies beside it.
#include "db_holder.h"
#include "maintenance_db.h"

#include "DBTool1.h"
#include "Hooks.h"

#include "dao/Dao.h"

#include "../../support/child_run.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <functional>

using namespace Declare1;
using namespace maintest;
using ob::forms::Answer;

namespace {

// The other program (db_holder.h).
TEST(Holder, Child) { Holder_Child(); }

class InUse : public MaintenanceTest {
protected:
    std::unique_ptr<ob::testsupport::Child_Run> holder;

    void SetUp() override
    {
        MaintenanceTest::SetUp();
        sql(DB_Sekisan_Path, Known_Keys);
        // Exit copies that differ from the live files, and a backup.
        ASSERT_TRUE(QFile::copy(DB_Sekisan_Path, BK_Sekisan_Path));
        ASSERT_TRUE(QFile::copy(DB_Tanka_Path, BK_Tanka_Path));
        sql(BK_Sekisan_Path, "DELETE FROM 積算1 WHERE 見積NO = 12;");
        ASSERT_TRUE(QFile::copy(BK_Sekisan_Path, File("R.mit")));
        ASSERT_TRUE(QFile::copy(BK_Tanka_Path, File("R.mst")));
        DBTool1::Register_Routines();
        Hooks::Database_Failure = Frame::Database_Failure_RTN;
    }
    void TearDown() override
    {
        holder.reset();
        Hooks::Database_Failure = nullptr;
        MaintenanceTest::TearDown();
    }
    void Hold(const QString& file, const char* how) { holder = maintest::Hold(file, how); }
    void Release()
    {
        holder.reset();
    }
    // What the data folder holds, file by file; with `dumps` the two live
    // databases by their tables (this program's opening writes its query
    // texts into the file) and no journal files.
    QMap<QString, QByteArray> Folder(bool dumps = false) const
    {
        QMap<QString, QByteArray> files;
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (dumps && (f.endsWith("-journal") || f.endsWith("-wal")))
                continue;
            const bool live = f == "OBSekisan10.mdb" || f == "OBTanka10.mdb";
            files.insert(f, dumps && live ? Dump(File(f)).toUtf8() : Bytes(File(f)));
        }
        return files;
    }
    // Restore from a backup, restore of the exit copy by way of the repair,
    // the repair, optimisation, and the exit copy's restore itself.
    void Try_Every_Command(bool tanka)
    {
        prompter.files.push_back(File(tanka ? "R.mst" : "R.mit"));
        prompter.answers = {Answer::OK, Answer::OK, Answer::OK, Answer::OK, Answer::OK, Answer::OK, Answer::OK};
        tanka ? DBTool1::ReStore_Tanka_RTN() : DBTool1::ReStore_Sekisan_RTN();
        DBTool1::DB_Shuufuku_RTN();
        DBTool1::DB_Saitekika_RTN();
        tanka ? DBTool1::Restore_BK_Tanka() : DBTool1::Restore_BK_Sekisan();
    }
};

bool Told(const QStringList& texts, const QString& text)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.startsWith(text); });
}

// Another program holds the file while this
// one starts; the opening waits for it, then says who has the file, and
// nothing is offered or changed, also when its write has reached the file.
TEST_F(InUse, TheOpeningSaysSoAndNothingIsOfferedOrChanged)
{
    File1::DB_Close_RTN();
    const QString pristine = Dump(DB_Sekisan_Path);
    struct Case {
        const char* file;
        const char* how;
    };
    for (const Case c : {Case{"OBSekisan10.mdb", "exclusive"}, Case{"OBSekisan10.mdb", "spilled"}, Case{"OBTanka10.mdb", "exclusive"}}) {
        SCOPED_TRACE(std::string(c.file) + " " + c.how);
        Hold(File(c.file), c.how);
        if (QString::fromLatin1(c.how) == "spilled")
            ASSERT_TRUE(QFileInfo::exists(File("OBSekisan10.mdb-journal")));
        const QMap<QString, QByteArray> before = Folder();
        prompter.asked.clear();
        File1::DB_Open_RTN();
        EXPECT_EQ(prompter.texts(), QStringList{File1::In_Use_Message(QString::fromUtf8(c.file))});
        EXPECT_EQ(prompter.asked.at(0).title, "注　意");
        EXPECT_EQ(DB_Sekisan_FLG, 0);
        EXPECT_EQ(DB_Tanka_FLG, 0);
        // Every command that would replace or rewrite a file refuses.
        prompter.asked.clear();
        Try_Every_Command(QString::fromUtf8(c.file) == "OBTanka10.mdb");
        const QStringList texts = prompter.texts();
        EXPECT_TRUE(Told(texts, QString::fromUtf8(c.file) + " は他のプログラムで使用中です。")) << texts.join("\n").toStdString();
        for (const QString& t : texts) {
            EXPECT_FALSE(t.startsWith("現在、使用しているデータは上書き消去されます。"));
            EXPECT_FALSE(t.startsWith("コピーが終了しました。"));
            EXPECT_FALSE(t.contains("を終了しました。")) << t.toStdString();
            EXPECT_FALSE(t.contains("このコピーから元に戻しますか")) << t.toStdString();
        }
        EXPECT_EQ(Folder(), before);
        Release();
        File1::DB_Close_RTN();
        // The other program's unfinished write is rolled back: the data is as it was.
        File1::DB_Open_RTN();
        EXPECT_EQ(DB_Sekisan_FLG, 1);
        EXPECT_EQ(DB_Tanka_FLG, 1);
        File1::DB_Close_RTN();
        EXPECT_EQ(ob::dao::checkDatabase(DB_Sekisan_Path), "ok");
        EXPECT_EQ(Dump(DB_Sekisan_Path), pristine);
        prompter.asked.clear();
    }
}

// A lock that lets this program open the file (another program reading it or
// beginning a write), or a journal of a write beside it: restore, repair and
// optimisation each refuse before changing anything.
TEST_F(InUse, MaintenanceRefusesAFileAnotherProgramUses)
{
    struct Command {
        const char* name;
        std::function<void()> run;
        int told;   // which message is the refusal: each refuses before it asks anything
        const char* notDone;
    };
    const Command commands[] = {
        {"restore", [] { DBTool1::ReStore_Sekisan_RTN(); }, 0, "コピーは行われませんでした。"},
        {"repair", [] { DBTool1::DB_Shuufuku_RTN(); }, 0, "修復は行われませんでした。"},
        {"optimise", [] { DBTool1::DB_Saitekika_RTN(); }, 0, "最適化は行われませんでした。"},
        // A backup only reads: another program reading too does not stop it.
        {"backup", [] { DBTool1::BackUp_Sekisan_RTN(); }, 0, "バックアップは行われませんでした。"},
    };
    // (A journal lying beside with no lock on the file is either passed over
    // or rolled back by the engine's next read; the claim's own test holds it.)
    for (const char* c : {"reserved", "shared"}) {
        SCOPED_TRACE(c);
        const QString how = QString::fromLatin1(c);
        if (!how.startsWith(u'-'))
            Hold(DB_Sekisan_Path, c);
        for (const Command& command : commands) {
            SCOPED_TRACE(command.name);
            File1::DB_Open_RTN();
            File1::DB_Close_RTN();   // the query texts written, as in use
            File1::DB_Open_RTN();
            if (how.startsWith(u'-')) {
                QFile j(DB_Sekisan_Path + how);
                ASSERT_TRUE(j.open(QIODevice::WriteOnly));
            }
            const QMap<QString, QByteArray> before = Folder(true);
            prompter.asked.clear();
            const bool backup = QString::fromLatin1(command.name) == "backup";
            prompter.files.push_back(File(backup ? "B.mit" : "R.mit"));
            prompter.answers = {Answer::OK, Answer::OK};
            command.run();
            File1::DB_Close_RTN();
            if (backup && how == "shared") {
                EXPECT_EQ(prompter.texts().value(0), "バックアップが終了しました。");
                EXPECT_EQ(Dump(File("B.mit")), Dump(DB_Sekisan_Path));
                QFile::remove(File("B.mit"));
            } else {
                EXPECT_EQ(prompter.texts().value(command.told),
                          "OBSekisan10.mdb は他のプログラムで使用中です。\r\n" + QString::fromUtf8(command.notDone))
                    << prompter.texts().join("\n").toStdString();
            }
            EXPECT_EQ(Folder(true), before);
            QFile::remove(DB_Sekisan_Path + how);
            prompter.files.clear();
        }
        Release();
    }
}

} // namespace
