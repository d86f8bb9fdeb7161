// The maintenance commands from the real main window's Tools menu.
#include "../frame/FrameTestSupport.h"
#include "../../support/ordinary_user.h"
#include "db_holder.h"
#include "maintenance_db.h"

#include "DBTool1.h"
#include "Estimate_Routines.h"
#include "SeleM1.h"

#include "grid/FlexGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

using ob::forms::Answer;
using ob::forms::ScriptedPrompter;

namespace {

// The other program of the tests of a file in use (db_holder.h).
TEST(Holder, Child) { maintest::Holder_Child(); }

using maintest::Exec;

// An estimate database that holds one estimate named `name`.
void Name_Estimate(const QString& file, const QString& name) { maintest::Name_Estimates(file, {name}); }

using Maintenance = frametest::FrameTest;

const char* const Items[] = {"mnuTBkup11", "mnuTBkup12", "mnuTBkup21", "mnuTBkup22", "mnuTDBComp", "mnuTDBRep"};

TEST_F(Maintenance, ToolsItemsAreLiveOnceTheCommandsRegister)
{
    MDIForm1& m = Start();
    m.Settle_Tool_Menu();
    for (const char* i : Items)
        EXPECT_FALSE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
    DBTool1::Register_Routines();
    m.Settle_Tool_Menu();
    for (const char* i : Items)
        EXPECT_TRUE(m.Item(QString::fromLatin1(i))->isEnabled()) << i;
}

// The optimisation closes the estimate list, renumbers and shows the list
// again with the new numbers.
TEST_F(Maintenance, OptimisationShowsTheRenumberedList)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path("OBSekisan10.mdb").toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (5, '五'), (9, '九');", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Estimate_Routines::Register();
    DBTool1::Register_Routines();
    MDIForm1& m = Start();
    ASSERT_EQ(Declare1::SeleM1_FLG, 1);
    ob::grid::FlexGrid& list = *SeleM1::Instance()->vsFlexGrid1;
    ASSERT_EQ(list.TextMatrix(2, 1), "9");

    ScriptedPrompter p;
    p.answers = {Answer::OK, Answer::OK};
    m.Item(QStringLiteral("mnuTDBComp"))->trigger();
    EXPECT_EQ(p.texts(), (QStringList{"データベースの最適化を開始します。", "データベースの最適化を終了しました。"}));
    EXPECT_EQ(p.unexpected, 0);
    EXPECT_EQ(Declare1::SeleM1_FLG, 1);
    EXPECT_EQ(Declare1::DB_Sekisan_FLG, 1);
    EXPECT_EQ(Declare1::DB_Tanka_FLG, 1);
    EXPECT_EQ(SeleM1::Instance()->vsFlexGrid1->TextMatrix(1, 1), "1");
    EXPECT_EQ(SeleM1::Instance()->vsFlexGrid1->TextMatrix(2, 1), "2");
    EXPECT_EQ(SeleM1::Instance()->vsFlexGrid1->TextMatrix(2, 4), "九");
}

// A backup or exit copy killed before its rename leaves its temporary
// beside the target; the program removes it when it next starts.
TEST_F(Maintenance, TheStartRemovesCopiesAnEarlierRunLeftUnfinished)
{
    for (const char* name : {"SBackUp1.mit.obtmp-Xy12Zq", "BKTanka10.mdb.obtmp-abcdef", "SBackUp1.mit.backup"}) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }
    Start();
    EXPECT_FALSE(QFileInfo::exists(path("SBackUp1.mit.obtmp-Xy12Zq")));
    EXPECT_FALSE(QFileInfo::exists(path("BKTanka10.mdb.obtmp-abcdef")));
    EXPECT_TRUE(QFileInfo::exists(path("SBackUp1.mit.backup")));
    EXPECT_EQ(Declare1::DB_Sekisan_FLG, 1);
}

// ---- Kept copies, the exit copy of a damaged file, sole use ---------------------

// The kept file a closing message names ("… は <name> として残してあります。").
QString Kept_Name(const QString& message)
{
    static const QRegularExpression kept(QStringLiteral("は (\\S+\\.mdb) として残してあります。$"));
    const QRegularExpressionMatch m = kept.match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Every database file of the folder by its tables and rows.
QMap<QString, QString> Dumps(const QString& folder)
{
    QMap<QString, QString> dumps;
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.mdb"), QStringLiteral("*.mit")}, QDir::Files))
        dumps.insert(f, maintest::Dump(QDir(folder).filePath(f)));
    return dumps;
}

// Commands used twice in a row: whatever the user had before each one is
// still in a file of its own, the one its closing message names (none for
// an empty database, which the message says), and the program end (whose
// exit copy follows the live file) keeps them all.
enum class Op { Init, Restore1, Restore2 };
struct Sequence {
    const char* name;
    std::vector<Op> ops;
};

class Twice : public frametest::FrameTest, public testing::WithParamInterface<Sequence> {};

TEST_P(Twice, EveryStateTheUserHadStaysInAFileTheMessageNames)
{
    Name_Estimate(path("OBSekisan10.mdb"), QStringLiteral("今日の仕事"));
    ASSERT_TRUE(QFile::copy(path("OBSekisan10.mdb"), path("R1.mit")));
    Name_Estimate(path("R1.mit"), QStringLiteral("控え一"));
    ASSERT_TRUE(QFile::copy(path("OBSekisan10.mdb"), path("R2.mit")));
    Name_Estimate(path("R2.mit"), QStringLiteral("控え二"));
    const QString empty = maintest::Dump(path("OBSIni.mdb"));
    DBTool1::Register_Routines();
    MDIForm1& m = Start();
    QStringList states{maintest::Dump(path("OBSekisan10.mdb"))};
    for (const Op op : GetParam().ops) {
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK};
        QString done;
        if (op == Op::Init) {
            m.Item(QStringLiteral("mnuFiniOBS"))->trigger();
            done = QStringLiteral("初期化が終了しました。\r\n初期化前のデータは ");
        } else {
            p.files.push_back(path(op == Op::Restore1 ? "R1.mit" : "R2.mit"));
            m.Item(QStringLiteral("mnuTBkup12"))->trigger();
            done = QStringLiteral("コピーが終了しました。\r\nコピー前のデータは ");
        }
        ASSERT_EQ(p.texts().size(), 2) << p.texts().join(u'|').toStdString();
        if (states.last() == empty) {
            EXPECT_TRUE(p.texts()[1].endsWith(QStringLiteral("前のデータは空だったため、コピーは残していません。")))
                << p.texts()[1].toStdString();
        } else {
            EXPECT_TRUE(p.texts()[1].startsWith(done)) << p.texts()[1].toStdString();
            const QString kept = Kept_Name(p.texts()[1]);
            ASSERT_FALSE(kept.isEmpty()) << p.texts()[1].toStdString();
            // The kept file holds what the live file held before the command.
            EXPECT_EQ(maintest::Dump(dir.filePath(kept)), states.last());
        }
        states << maintest::Dump(path("OBSekisan10.mdb"));
    }
    ScriptedPrompter p;
    p.answers = {Answer::OK};
    m.munFEND_Click();
    EXPECT_EQ(quits, 1);
    // Every state of the run is in some file of the folder.
    const QList<QString> files = Dumps(dir.path()).values();
    for (const QString& state : states)
        EXPECT_TRUE(files.contains(state)) << state.left(400).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Maintenance, Twice,
                         testing::Values(Sequence{"InitInit", {Op::Init, Op::Init}},
                                         Sequence{"RestoreRestore", {Op::Restore1, Op::Restore2}},
                                         Sequence{"InitRestore", {Op::Init, Op::Restore1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Kept copies do not pile up: after twenty uses of 初期化 the five newest
// kept copies stay, the last one named by the closing message among them.
TEST_F(Maintenance, TwentyInitialisationsKeepTheFiveNewestCopies)
{
    DBTool1::Register_Routines();
    MDIForm1& m = Start();
    QStringList named;
    for (int i = 0; i < 20; ++i) {
        Name_Estimate(path("OBSekisan10.mdb"), QStringLiteral("仕事%1").arg(i));
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK};
        m.Item(QStringLiteral("mnuFiniOBS"))->trigger();
        ASSERT_EQ(p.texts().size(), 2) << p.texts().join(u'|').toStdString();
        named << Kept_Name(p.texts()[1]);
        ASSERT_FALSE(named.last().isEmpty()) << p.texts()[1].toStdString();
        ASSERT_TRUE(QFileInfo::exists(path(named.last().toUtf8().constData())));
    }
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("OBSekisan10_初期化前_*.mdb")}, QDir::Files);
    QStringList newest = named.mid(15);
    newest.sort();
    QStringList sorted = kept;
    sorted.sort();
    EXPECT_EQ(sorted, newest);
    // Each holds what the live file held before its own 初期化.
    for (int i = 15; i < 20; ++i)
        EXPECT_TRUE(maintest::Dump(dir.filePath(named[i])).contains(QStringLiteral("仕事%1").arg(i))) << i;
    // Copies of another kind are not counted with them.
    EXPECT_TRUE(FrameDb::Kept_Copies(path("OBSekisan10.mdb"), QStringLiteral("_復元前")).isEmpty());
}

// A database the user made read-only, or one in a read-only folder, is
// left as it is by 初期化, the restores and the optimisation: each is
// refused with a message that names the file and why, and the folder stays
// as it was.
TEST_F(Maintenance, AReadOnlyDatabaseIsLeftAlone)
{
    Name_Estimate(path("OBSekisan10.mdb"), QStringLiteral("守る仕事"));
    ASSERT_TRUE(QFile::copy(path("OBSekisan10.mdb"), path("R.mit")));
    Name_Estimate(path("R.mit"), QStringLiteral("控え"));
    ASSERT_TRUE(QFile::copy(path("OBTanka10.mdb"), path("R.mst")));
    DBTool1::Register_Routines();
    MDIForm1& m = Start();
    const auto rw = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
                    | QFile::WriteOther;
    const auto x = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    const auto ro = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QString sekisanReadOnly = QStringLiteral("OBSekisan10.mdb は読み取り専用のため、書き込みできません。\r\n");
    const QString folderReadOnly = QStringLiteral("フォルダー ") + QDir::toNativeSeparators(dir.path())
                                   + QStringLiteral(" は読み取り専用のため、OBSekisan10.mdb に書き込みできません。\r\n");
    const struct {
        const char* name;
        const char* file;       // made read-only; "" for the folder
        const char* item;       // menu item
        const char* chosen;     // the restore's file
        QString expected;
    } cases[] = {
        {"初期化", "OBSekisan10.mdb", "mnuFiniOBS", "", sekisanReadOnly + QStringLiteral("初期化は行われませんでした。")},
        {"masters' 初期化", "OBTanka10.mdb", "mnuFiniOBT", "",
         QStringLiteral("OBTanka10.mdb は読み取り専用のため、書き込みできません。\r\n初期化は行われませんでした。")},
        {"restore", "OBSekisan10.mdb", "mnuTBkup12", "R.mit", sekisanReadOnly + QStringLiteral("コピーは行われませんでした。")},
        {"masters' restore", "OBTanka10.mdb", "mnuTBkup22", "R.mst",
         QStringLiteral("OBTanka10.mdb は読み取り専用のため、書き込みできません。\r\nコピーは行われませんでした。")},
        {"optimisation in a read-only folder", "", "mnuTDBComp", "", folderReadOnly + QStringLiteral("最適化は行われませんでした。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QString> before = Dumps(dir.path());
        const QStringList names = QDir(dir.path()).entryList(QDir::Files);
        const QString file = QString::fromUtf8(c.file);
        if (file.isEmpty())
            ASSERT_TRUE(QFile::setPermissions(dir.path(), ro | x));
        else {
            ASSERT_TRUE(QFile::setPermissions(dir.path(), rw | x));
            ASSERT_TRUE(QFile::setPermissions(path(c.file), ro));
        }
        const auto answered = ordinary_user::Run([&] {
            ScriptedPrompter p;
            p.answers = {Answer::OK, Answer::OK, Answer::OK, Answer::OK};
            if (*c.chosen)
                p.files.push_back(path(c.chosen));
            m.Item(QString::fromUtf8(c.item))->trigger();
            return p.texts().contains(c.expected);
        });
        QFile::setPermissions(dir.path(), rw | x);
        if (!file.isEmpty())
            QFile::setPermissions(path(c.file), rw);
        if (!answered)
            GTEST_SKIP() << "no ordinary user to check permissions with";
        EXPECT_TRUE(*answered) << c.expected.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), names);
        EXPECT_EQ(Dumps(dir.path()), before);
    }
}

// A kept copy is named by the date and time it was taken, numbered when a
// second one is taken in the same second; no name is ever used twice.
TEST(KeptCopy, EachCopyHasANameOfItsOwn)
{
    QTemporaryDir d;
    const QString live = d.filePath(QStringLiteral("OBSekisan10.mdb"));
    const QString first = FrameDb::New_Kept_Copy_Path(live, QStringLiteral("_初期化前"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^OBSekisan10_初期化前_\\d{8}_\\d{6}\\.mdb$"))
                    .match(QFileInfo(first).fileName()).hasMatch())
        << first.toStdString();
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const QString p = FrameDb::New_Kept_Copy_Path(live, QStringLiteral("_初期化前"));
        EXPECT_FALSE(names.contains(p));
        names << p;
        frametest::WriteAll(p, "kept");
    }
}

// A database damaged inside its pages (its header and schema sound) at
// program end: the exit copy of the run before stays, the user is told, and
// the repair calls the file damaged and offers that copy.
TEST_F(Maintenance, ADamagedFileNeverReplacesTheExitCopyAndTheRepairOffersIt)
{
    const qint64 shipped = QFileInfo(path("OBSekisan10.mdb")).size();
    QString lines = QStringLiteral("BEGIN; INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '良い控え');");
    for (int i = 1; i <= 2000; ++i)
        lines += QStringLiteral("INSERT INTO 積算2 (見積NO, 階層パス, 階層, ソートNO, 名称) VALUES (1, '0', 1, %1, '明細%1%2');")
                     .arg(i)
                     .arg(QString(40, u'x'));
    Exec(path("OBSekisan10.mdb"), lines + QStringLiteral("COMMIT;"));
    // A page in the middle of the lines' pages.
    const qint64 pageSize = maintest::Rows(path("OBSekisan10.mdb"), "PRAGMA page_size").toLongLong();
    const qint64 withLines = QFileInfo(path("OBSekisan10.mdb")).size();
    ASSERT_GT(withLines - shipped, 16 * pageSize);
    const qint64 damagedPage = (shipped + withLines) / 2 / pageSize * pageSize;
    DBTool1::Register_Routines();
    {
        MDIForm1& m = Start();
        ScriptedPrompter p;
        p.answers = {Answer::OK};
        m.munFEND_Click();
        EXPECT_EQ(p.texts().size(), 1);
    }
    const QByteArray good = frametest::ReadAll(path("BKSekisan10.mdb"));
    ASSERT_EQ(good, frametest::ReadAll(path("OBSekisan10.mdb")));
    {
        QFile f(path("OBSekisan10.mdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(damagedPage);
        f.write(QByteArray(pageSize, '\x5a'));
    }
    main.reset();
    StartForm::Release_Instance();
    FrameDb::Reset_Run_State();
    {
        MDIForm1& m = Start();
        ASSERT_EQ(Declare1::DB_Sekisan_FLG, 1);   // it opens
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK};
        m.munFEND_Click();
        EXPECT_EQ(quits, 2);
        ASSERT_EQ(p.texts().size(), 2) << p.texts().join(u'|').toStdString();
        EXPECT_EQ(p.texts()[1], QStringLiteral("データベースに異常があります。（OBSekisan10.mdb）\r\n"
                                               "終了時のコピー BKSekisan10.mdb は更新せず、前回のものを残しました。\r\n"
                                               "次回の起動後、「データファイル修復」でこのコピーから元に戻せます。"));
    }
    EXPECT_EQ(frametest::ReadAll(path("BKSekisan10.mdb")), good);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.obtmp-*")}, QDir::Files), QStringList());

    main.reset();
    StartForm::Release_Instance();
    FrameDb::Reset_Run_State();
    MDIForm1& m = Start();
    ScriptedPrompter p;
    p.answers = {Answer::OK, Answer::OK, Answer::OK};
    m.Item(QStringLiteral("mnuTDBRep"))->trigger();
    ASSERT_EQ(p.texts().size(), 3) << p.texts().join(u'|').toStdString();
    EXPECT_TRUE(p.texts()[1].startsWith(QStringLiteral("OBSekisan10.mdb は壊れているため、修復できません。")));
    EXPECT_TRUE(p.texts()[1].contains(path("BKSekisan10.mdb")));
    EXPECT_TRUE(p.texts()[2].startsWith(QStringLiteral("コピーが終了しました。\r\n壊れていたファイルは OBSekisan10_復元前_")));
    FrameDb::Close();
    EXPECT_EQ(maintest::Rows(path("OBSekisan10.mdb"), "SELECT count(*) FROM 積算2"), "2000");
    EXPECT_EQ(ob::dao::checkDatabase(path("OBSekisan10.mdb")), "ok");
}

// Initialisation while another program is half-way through a write to the
// database (its transaction open, part of it in the file, the old pages in
// the journal) or holds it: refused with the restore's words in one box,
// and nothing changes.
TEST_F(Maintenance, InitialisationIsRefusedWhileAnotherProgramWrites)
{
    Name_Estimate(path("OBSekisan10.mdb"), QStringLiteral("今日の仕事"));
    for (const char* how : {"spilled", "reserved", "exclusive"}) {
        SCOPED_TRACE(how);
        main.reset();
        StartForm::Release_Instance();
        FrameDb::Reset_Run_State();
        MDIForm1& m = Start();
        const QMap<QString, QString> before = Dumps(dir.path());
        const QStringList names = QDir(dir.path()).entryList(QDir::Files);
        {
            const auto holder = maintest::Hold(path("OBSekisan10.mdb"), how);
            ScriptedPrompter p;
            p.answers = {Answer::OK, Answer::OK, Answer::OK, Answer::OK};
            m.Item(QStringLiteral("mnuFiniOBS"))->trigger();
            // Refused in one box, before it asks anything.
            EXPECT_EQ(p.texts(), QStringList{QStringLiteral("OBSekisan10.mdb は他のプログラムで使用中です。\r\n初期化は行われませんでした。")});
            // The databases stay open as they were, for when the other program is done.
            EXPECT_EQ(Declare1::DB_Sekisan_FLG, 1);
            EXPECT_EQ(Declare1::DB_Tanka_FLG, 1);
            FrameDb::Close();
        }
        // The other program gone and its unfinished write rolled back by the
        // next opening: nothing was changed.
        Exec(path("OBSekisan10.mdb"), QStringLiteral("SELECT count(*) FROM 積算1"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), names);
        EXPECT_EQ(Dumps(dir.path()), before);
    }
}

// A backup killed before its rename leaves its temporary beside the backup,
// in whatever folder the user chose; the next start removes it there too
// (and nothing else of the folder's).
TEST_F(Maintenance, TheStartRemovesWhatAKilledBackupLeftInItsFolder)
{
    QTemporaryDir elsewhere;
    DBTool1::Register_Routines();
    {
        MDIForm1& m = Start();
        ScriptedPrompter p;
        p.files.push_back(elsewhere.filePath(QStringLiteral("SBackUp1.mit")));
        p.answers = {Answer::OK};
        m.Item(QStringLiteral("mnuTBkup11"))->trigger();
        ASSERT_EQ(p.texts(), QStringList{QStringLiteral("バックアップが終了しました。")});
    }
    // What a kill at the copy's rename leaves, and a file of the user's.
    for (const char* name : {"SBackUp1.mit.obtmp-Ab12Cd", "SBackUp1.mit.obtmp"})
        frametest::WriteAll(elsewhere.filePath(QString::fromLatin1(name)), "SQLite format 3");
    main.reset();
    StartForm::Release_Instance();
    FrameDb::Reset_Run_State();
    Start();
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("SBackUp1.mit.obtmp-Ab12Cd"))));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("SBackUp1.mit.obtmp"))));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("SBackUp1.mit"))));
}

} // namespace
