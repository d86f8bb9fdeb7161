// What the user is told, on the real windows, when a database is in use by
// another program, the disk is full, a database is damaged or its folder is
// read-only: one message that names the file and the true cause, and no
// routine name, query name or bare error number. And the copies 初期化 keeps
// of a database, which keep the real data.
#include "../estimate/listed_names.h"
#include "FrameTestSupport.h"

#include "../estimate/DetailScreen.h"
#include "../tools/db_holder.h"
#include "../tools/maintenance_db.h"
#include "../../support/ordinary_user.h"
#include "small_disk.h"

#include "DBTool1.h"
#include "Estimate_Routines.h"
#include "Main002Columns.h"
#include "SeleM1.h"
#include "SeleM1Columns.h"

#include "runtime/errors.h"

#include <QDir>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cstdio>

// Texts in a failure shown as the user reads them.
void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using ob::forms::Answer;
using ob::forms::ScriptedPrompter;

namespace {

// The other program of the tests of a file in use (db_holder.h).
TEST(Holder, Child) { maintest::Holder_Child(); }

using maintest::Name_Estimates;

using listtest::Listed_Names;

// Nothing the user reads names a routine, a query or a bare error number,
// and a database that is only in use is not called damaged.
void Expect_Only_The_Cause(const QStringList& texts)
{
    for (const QString& t : texts) {
        for (const char* inner : {"ErrNo", "エラーが発生しました", "MDIForm1:", "Main001", "qdMitumori", "クエリ", "ロックされています"})
            EXPECT_FALSE(t.contains(QString::fromUtf8(inner))) << t.toStdString();
    }
}

void Expect_Not_Called_Damaged(const QStringList& texts)
{
    for (const QString& t : texts)
        for (const char* word : {"異常", "修復", "元に戻", "壊れて"})
            EXPECT_FALSE(t.contains(QString::fromUtf8(word))) << t.toStdString();
}

class Causes : public frametest::FrameTest {
protected:
    // The program ended and started again in the same folder.
    MDIForm1& Restart()
    {
        main.reset();
        FrameDb::Close();
        StartForm::Release_Instance();
        FrameDb::Reset_Run_State();
        Declare1::Reset();
        return Start();
    }
};

// ---- A database another program holds -------------------------------------------

// 終了 while another program holds a database (BEGIN EXCLUSIVE in another
// process): the user is told it is in use and that its exit copy was not
// made this time; nothing calls it damaged or advises a restore, and the
// next start lists every estimate. Another program that only reads the
// file does not keep its copy from being made.
TEST_F(Causes, TheEndWhileAnotherProgramHoldsADatabaseSaysItIsInUse)
{
    const struct {
        const char* held;
        const char* how;
        const char* copy;
        bool earlierCopy;
        const char* expected;   // nullptr: the copy is made, nothing told
    } cases[] = {
        {"OBSekisan10.mdb", "exclusive", "BKSekisan10.mdb", true,
         "OBSekisan10.mdb は他のプログラムで使用中です。\r\n終了時のコピー BKSekisan10.mdb は今回は更新せず、前回のものを残しました。"},
        {"OBTanka10.mdb", "exclusive", "BKTanka10.mdb", false,
         "OBTanka10.mdb は他のプログラムで使用中です。\r\n終了時のコピー BKTanka10.mdb は今回は作成しませんでした。"},
        {"OBSekisan10.mdb", "shared", "BKSekisan10.mdb", true, nullptr},
    };
    Estimate_Routines::Register();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " " + c.how);
        const bool sekisan = QString::fromUtf8(c.held) == "OBSekisan10.mdb";
        const QString other = sekisan ? path("OBTanka10.mdb") : path("OBSekisan10.mdb");
        const QString otherCopy = sekisan ? path("BKTanka10.mdb") : path("BKSekisan10.mdb");
        QFile::remove(path(c.copy));
        QFile::remove(otherCopy);
        Name_Estimates(path("OBSekisan10.mdb"), {QStringLiteral("前回")});
        if (c.earlierCopy) {
            ASSERT_TRUE(QFile::copy(path(c.held), path(c.copy)));
        }
        const QByteArray earlier = frametest::ReadAll(path(c.copy));
        Name_Estimates(path("OBSekisan10.mdb"), {QStringLiteral("一番"), QStringLiteral("二番"), QStringLiteral("三番")});
        MDIForm1& m = Restart();
        const int quitsBefore = quits;
        {
            const auto holder = maintest::Hold(path(c.held), c.how);
            ScriptedPrompter p;
            p.answers = {Answer::OK, Answer::OK, Answer::OK};
            m.munFEND_Click();
            EXPECT_EQ(quits, quitsBefore + 1);
            if (!c.expected) {
                EXPECT_EQ(p.texts(), QStringList{QStringLiteral("積算システムを終了します。")});
                EXPECT_EQ(maintest::Dump(path(c.copy)), maintest::Dump(path(c.held)));
                continue;
            }
            ASSERT_EQ(p.texts().size(), 2) << p.texts().join(u'|').toStdString();
            EXPECT_EQ(p.texts()[1], QString::fromUtf8(c.expected));
            EXPECT_EQ(p.asked[1].buttons, ob::forms::Buttons::OK);
            Expect_Not_Called_Damaged(p.texts());
            Expect_Only_The_Cause(p.texts());
            EXPECT_EQ(frametest::ReadAll(path(c.copy)), earlier);
        }
        // The other database's exit copy is made as at every end.
        EXPECT_EQ(frametest::ReadAll(otherCopy), frametest::ReadAll(other));
        ScriptedPrompter p;
        Restart();
        EXPECT_EQ(p.texts(), QStringList());
        EXPECT_EQ(Listed_Names(), (QStringList{"一番", "二番", "三番"}));
    }
}

// A database another program was using when the program started is no
// database that cannot be opened: once that program has ended, the next
// maintenance command opens it and runs, and no exit copy is offered in
// its place.
TEST_F(Causes, ADatabaseInUseAtTheStartIsOpenedByTheNextCommandOnceFree)
{
    Name_Estimates(path("OBSekisan10.mdb"), {QStringLiteral("一番")});
    ASSERT_TRUE(QFile::copy(path("OBSekisan10.mdb"), path("BKSekisan10.mdb")));
    DBTool1::Register_Routines();
    Estimate_Routines::Register();
    for (const char* item : {"mnuTDBComp", "mnuTDBRep"}) {
        SCOPED_TRACE(item);
        MDIForm1* m = nullptr;
        {
            const auto holder = maintest::Hold(path("OBSekisan10.mdb"), "exclusive");
            ScriptedPrompter p;
            p.answers = {Answer::OK};
            m = &Restart();
            EXPECT_EQ(p.texts(), QStringList{File1::In_Use_Message(QStringLiteral("OBSekisan10.mdb"))});
            ASSERT_EQ(Declare1::DB_Sekisan_FLG, 0);
        }
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK, Answer::OK, Answer::OK};
        m->Item(QString::fromUtf8(item))->trigger();
        ASSERT_GE(p.texts().size(), 2) << p.texts().join(u'|').toStdString();
        EXPECT_TRUE(p.texts()[0].endsWith(QStringLiteral("を開始します。"))) << p.texts()[0].toStdString();
        EXPECT_EQ(p.texts().last(), QStringLiteral("データベースの最適化を終了しました。"));
        for (const QString& t : p.texts())
            for (const char* word : {"開けない", "元に戻", "使用中"})
                EXPECT_FALSE(t.contains(QString::fromUtf8(word))) << t.toStdString();
        EXPECT_EQ(Declare1::DB_Sekisan_FLG, 1);
        EXPECT_EQ(Listed_Names(), QStringList{QStringLiteral("一番")});
    }
}

namespace S = Main002Columns::Sekisan;

class LockedSave : public detailtest::DetailScreen {};

// A level saved while another program holds the estimate database: one
// message names the file and the cause; the edit stays on the screen and is
// stored by the next level change once the other program has let go.
TEST_F(LockedSave, OneMessageNamesTheFileAndTheEditStaysUntilTheLockIsGone)
{
    grid().SetTextMatrix(1, S::Col_Meishou, QStringLiteral("基礎工事"));
    grid().SetTextMatrix(1, S::Col_Suuryou, QStringLiteral("2"));
    {
        const auto holder = maintest::Hold(path("OBSekisan10.mdb"), "exclusive");
        prompter.asked.clear();
        prompter.answers = {Answer::OK, Answer::OK, Answer::OK};
        Q_EMIT main->TreeView1->NodeClick(QStringLiteral("s"));
        QApplication::processEvents();
        ASSERT_EQ(prompter.texts().size(), 1) << prompter.texts().join(u'|').toStdString();
        EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("明細を保存できませんでした。\r\nOBSekisan10.mdb は他のプログラムで使用中です。")))
            << prompter.texts()[0].toStdString();
        EXPECT_FALSE(prompter.texts()[0].contains(QStringLiteral("行目")));
        Expect_Only_The_Cause(prompter.texts());
        ASSERT_EQ(Declare1::Main002_FLG, 1);
        EXPECT_EQ(grid().TextMatrix(1, S::Col_Meishou), QStringLiteral("基礎工事"));
    }
    prompter.asked.clear();
    Q_EMIT main->TreeView1->NodeClick(QStringLiteral("s"));
    QApplication::processEvents();
    EXPECT_EQ(prompter.texts(), QStringList());
    FrameDb::Close();
    EXPECT_EQ(maintest::Rows(path("OBSekisan10.mdb"), "SELECT 名称, 数量 FROM 積算2"), "基礎工事|2.0");
}

// ---- A full disk ---------------------------------------------------------------------

// 終了 on a full disk keeps the title the program end has always had and
// says that the exit copies were not made and that the databases hold what
// was saved (which they do).
TEST_F(Causes, TheEndOnAFullDiskSaysTheExitCopiesWereNotMadeAndTheDataIsSaved)
{
    ob::testsupport::Small_Disk disk(8 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no file system of the test's own to fill";
    for (const char* f : {"OBSekisan10.mdb", "OBTanka10.mdb"})
        ASSERT_TRUE(QFile::copy(path(f), disk.file(QString::fromUtf8(f))));
    Name_Estimates(disk.file("OBSekisan10.mdb"), {QStringLiteral("一番"), QStringLiteral("二番")});
    QDir::setCurrent(disk.path());
    Estimate_Routines::Register();
    MDIForm1& m = Restart();
    ASSERT_EQ(Declare1::DB_Sekisan_FLG, 1);
    disk.fill();
    {
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK};
        m.munFEND_Click();
        ASSERT_EQ(p.texts().size(), 2) << p.texts().join(u'|').toStdString();
        EXPECT_EQ(p.asked[1].title, QStringLiteral("MDIForm.END_RTN"));
        EXPECT_EQ(p.texts()[1], ob::rt::diskFullText()
                                    + QStringLiteral("\r\n終了時のコピー BKSekisan10.mdb、BKTanka10.mdb は今回は作成できませんでした。"
                                                     "\r\nデータベースには、保存した内容がそのまま入っています。"));
    }
    main.reset();
    FrameDb::Close();
    EXPECT_EQ(maintest::Rows(disk.file("OBSekisan10.mdb"), "SELECT 工事名称 FROM 積算1 ORDER BY 見積NO"), "一番;二番");
    EXPECT_EQ(QDir(disk.path()).entryList({QStringLiteral("*.obtmp-*")}, QDir::Files), QStringList());
    disk.free();
    QDir::setCurrent(dir.path());
}

// ---- A damaged database ------------------------------------------------------------

// A database that does not open because it is damaged: one box, naming the
// file, with what the user can do about it.
TEST_F(Causes, ADamagedDatabaseIsOneBoxThatNamesTheFile)
{
    const struct {
        const char* file;
        bool copy;   // an exit copy is there
        const char* rest;
    } cases[] = {
        {"OBTanka10.mdb", true, "\r\n終了時のコピーがあります：\r\n%1\r\nこのコピーから元に戻しますか？"},
        {"OBTanka10.mdb", false, "\r\n終了時のコピーはありません。\r\n「マスターデータバックアップよりコピー」で元に戻してください。"},
        {"OBSekisan10.mdb", false, "\r\n終了時のコピーはありません。\r\n「見積データバックアップよりコピー」で元に戻してください。"},
    };
    DBTool1::Register_Routines();
    Estimate_Routines::Register();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.copy ? " with its copy" : ""));
        const QString file = QString::fromUtf8(c.file);
        const QString copy = path(file.startsWith(u"OBTanka") ? "BKTanka10.mdb" : "BKSekisan10.mdb");
        QFile::remove(path("BKTanka10.mdb"));
        QFile::remove(path("BKSekisan10.mdb"));
        if (c.copy) {
            ASSERT_TRUE(QFile::copy(path(c.file), copy));
        }
        {
            QFile f(path(c.file));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(100, 'x'));   // its header
        }
        const QByteArray damaged = frametest::ReadAll(path(c.file));
        ScriptedPrompter p;
        p.answers = {Answer::Cancel};
        Restart();
        ASSERT_EQ(p.texts().size(), 1) << p.texts().join(u'|').toStdString();
        const QString rest = QString::fromUtf8(c.rest);
        EXPECT_EQ(p.texts()[0], QStringLiteral("データベースに異常があります。（") + file + QStringLiteral("）")
                                    + (c.copy ? rest.arg(copy) : rest));
        Expect_Only_The_Cause(p.texts());
        EXPECT_EQ(frametest::ReadAll(path(c.file)), damaged);
        main.reset();
        FrameDb::Close();
        StartForm::Release_Instance();
        QFile::remove(path(c.file));
        QFile::copy(QStringLiteral(OB_PRISTINE_DATA_DIR "/") + file, path(c.file));
    }
}

// ---- A read-only folder --------------------------------------------------------------

// In a folder the program cannot write, the start says so once; every
// command that would change a database is then refused in one box of its
// own, before any question or file dialog, and a command that only reads
// still works, with no word of the start's message again.
TEST_F(Causes, InAReadOnlyFolderEachRefusalIsOneBoxBeforeAnyQuestion)
{
    ASSERT_TRUE(QFile::copy(path("OBSekisan10.mdb"), path("R.mit")));
    ASSERT_TRUE(QFile::copy(path("OBTanka10.mdb"), path("R.mst")));
    QTemporaryDir elsewhere;
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                     | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(elsewhere.path(), all));
    for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
        QFile::setPermissions(path(f.toUtf8().constData()), all & ~(QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    DBTool1::Register_Routines();
    Estimate_Routines::Register();
    MDIForm1& m = Start();
    const QString folder = QStringLiteral("フォルダー ") + QDir::toNativeSeparators(dir.path()) + QStringLiteral(" は読み取り専用のため、");
    const QString sekisan = folder + QStringLiteral("OBSekisan10.mdb に書き込みできません。\r\n");
    const QString tanka = folder + QStringLiteral("OBTanka10.mdb に書き込みできません。\r\n");
    const struct {
        const char* item;
        QString chosen;   // the file the dialog gives, if it is shown
        QString told;
    } commands[] = {
        {"mnuFiniOBS", {}, sekisan + QStringLiteral("初期化は行われませんでした。")},
        {"mnuFiniOBT", {}, tanka + QStringLiteral("初期化は行われませんでした。")},
        {"mnuTBkup12", path("R.mit"), sekisan + QStringLiteral("コピーは行われませんでした。")},
        {"mnuTBkup22", path("R.mst"), tanka + QStringLiteral("コピーは行われませんでした。")},
        {"mnuTDBComp", {}, sekisan + QStringLiteral("最適化は行われませんでした。")},
        {"mnuTDBRep", {}, sekisan + QStringLiteral("修復は行われませんでした。")},
        {"mnuTBkup11", QDir(elsewhere.path()).filePath(QStringLiteral("S.mit")), QStringLiteral("バックアップが終了しました。")},
    };
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly));
    // The list the refusals bring back is drawn nowhere in the child.
    m.hide();
    QCoreApplication::processEvents();
    const auto answered = ordinary_user::Run([&] {
        bool ok = true;
        auto report = [&](const char* what, const QStringList& texts) {
            std::fprintf(stderr, "%s: %s\n", what, texts.join(u'|').toUtf8().constData());
            ok = false;
        };
        if (Declare1::SeleM1_FLG == 0)
            report("the list at start", {});
        {
            ScriptedPrompter p;
            p.answers = {Answer::OK, Answer::OK};
            FrameDb::Close();
            m.MDIForm_Load2();   // as the program starts in this folder
            if (p.texts() != QStringList{File1::Read_Only_Message(QStringLiteral("OBSekisan10.mdb"))})
                report("start", p.texts());
        }
        for (const auto& c : commands) {
            ScriptedPrompter p;
            p.answers = {Answer::OK, Answer::OK, Answer::OK, Answer::OK};
            if (!c.chosen.isEmpty())
                p.files.push_back(c.chosen);
            m.Item(QString::fromUtf8(c.item))->trigger();
            if (p.texts() != QStringList{c.told})
                report(c.item, p.texts());
            // The databases stay closed; the list comes back after every refusal.
            if (Declare1::DB_Sekisan_FLG != 0 || Declare1::DB_Tanka_FLG != 0)
                report(c.item, {QStringLiteral("a database open")});
            if (c.told.endsWith(QStringLiteral("は行われませんでした。")) && Declare1::SeleM1_FLG != 1)
                report(c.item, {QStringLiteral("the list not shown")});
        }
        return ok;
    });
    QFile::setPermissions(dir.path(), all);
    if (!answered)
        GTEST_SKIP() << "no ordinary user to check permissions with";
    EXPECT_TRUE(*answered);
    EXPECT_TRUE(QFileInfo::exists(QDir(elsewhere.path()).filePath(QStringLiteral("S.mit"))));
}

// ---- Kept copies ---------------------------------------------------------------------

QString Kept_Name(const QString& message)
{
    static const QRegularExpression kept(QStringLiteral("は (\\S+\\.mdb) として残してあります。$"));
    const QRegularExpressionMatch m = kept.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

QStringList Kept_Before_Init(const QString& folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("OBSekisan10_初期化前_*.mdb")}, QDir::Files);
    names.sort();
    return names;
}

// 初期化 of a database that holds nothing keeps no copy of it, and neither
// does one of a database that holds what the newest kept copy holds: the
// copy of the builder's estimates is never pushed out by copies of nothing.
// The closing message says which.
TEST_F(Causes, InitialisationKeepsCopiesOnlyOfDataNotKeptAlready)
{
    Name_Estimates(path("OBSekisan10.mdb"), {QStringLiteral("工務店の見積")});
    ASSERT_TRUE(QFile::copy(path("OBSekisan10.mdb"), path("R.mit")));
    DBTool1::Register_Routines();
    MDIForm1& m = Start();
    auto init = [&] {
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK};
        m.Item(QStringLiteral("mnuFiniOBS"))->trigger();
        EXPECT_EQ(p.texts().size(), 2) << p.texts().join(u'|').toStdString();
        return p.texts().value(1);
    };
    const QString first = init();
    const QString kept = Kept_Name(first);
    ASSERT_FALSE(kept.isEmpty()) << first.toStdString();
    EXPECT_TRUE(maintest::Dump(path(kept.toUtf8().constData())).contains(QStringLiteral("工務店の見積")));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(init(), QStringLiteral("初期化が終了しました。\r\n初期化前のデータは空だったため、コピーは残していません。"));
    }
    EXPECT_EQ(Kept_Before_Init(dir.path()), QStringList{kept});
    // The same estimates again (restored from a backup): the copy that holds
    // them is named, and no second one is made.
    {
        ScriptedPrompter p;
        p.files.push_back(path("R.mit"));
        p.answers = {Answer::OK, Answer::OK};
        m.Item(QStringLiteral("mnuTBkup12"))->trigger();
        ASSERT_EQ(p.texts().size(), 2) << p.texts().join(u'|').toStdString();
        EXPECT_EQ(p.texts()[1], QStringLiteral("コピーが終了しました。\r\nコピー前のデータは空だったため、コピーは残していません。"));
    }
    EXPECT_EQ(init(), QStringLiteral("初期化が終了しました。\r\n初期化前のデータは、前に残した ") + kept
                          + QStringLiteral(" と同じため、新しいコピーは残していません。"));
    EXPECT_EQ(Kept_Before_Init(dir.path()), QStringList{kept});
    // Anything else is kept as before.
    Name_Estimates(path("OBSekisan10.mdb"), {QStringLiteral("別の見積")});
    const QString other = Kept_Name(init());
    ASSERT_FALSE(other.isEmpty());
    EXPECT_EQ(Kept_Before_Init(dir.path()).size(), 2);
    EXPECT_TRUE(maintest::Dump(path(other.toUtf8().constData())).contains(QStringLiteral("別の見積")));
}

} // namespace
