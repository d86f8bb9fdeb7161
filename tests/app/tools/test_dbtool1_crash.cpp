// An optimisation killed (SIGKILL) at random moments: every time the
// estimate database opens afterwards with all its estimates and lines,
// either as they were or wholly renumbered, and the master database opens.
#include "maintenance_db.h"

#include "DBTool1.h"

#include "dao/Dao.h"

#include "../../support/child_run.h"

#include <QDir>

#include <cstdio>
#include <random>

using namespace Declare1;
using namespace maintest;
using ob::forms::Answer;

namespace {

// One header carries 4 top lines, 4 * 12 = 48 children and 4 * 2 * 6 = 48 grandchildren, so
// Lines_Per_Header is 100. State() compares against these same constants, so a change to the shape
// built in Fixture_Sql() has to be matched here.
constexpr int Headers = 40, Tops = 4, Children = 12, Grandchildren = 6, Timber = 3;
constexpr int Lines_Per_Header = Tops + Tops * Children + Tops * 2 * Grandchildren;
constexpr int Rounds = 100;

// Headers 2, 5, 8 …; lines keyed with gaps; under each top line twelve
// children, two of them with six grandchildren, the first grandchild with a
// timber list. Customers 3, 6, 9 … named by every header.
QString Fixture_Sql()
{
    QString s;
    // Both counters run on across headers and are raised before use, so no ID repeats. Each top
    // line with its descendants uses up 3 + 12 * 2 + 12 = 39 IDs, which puts the last one at 10 +
    // 160 * 39 = 6250, well above the 4000 lines.
    int id = 10;
    int timber = 5;
    for (int h = 0; h < Headers; ++h) {
        const int no = 2 + 3 * h;
        // With 40 headers and 30 customers the modulo wraps, so the last ten headers name
        // customers 3 to 30 again.
        s += QStringLiteral("INSERT INTO 積算1 (見積NO, 工事名称, 顧客NO1) VALUES (%1, '工事%1', %2);").arg(no).arg(3 + 3 * (h % 30));
        QStringList rows, wood;
        for (int t = 0; t < Tops; ++t) {
            const int top = id += 3;
            rows << QStringLiteral("(%1, %2, '0', 1, %3, 1, 0, '上%1')").arg(top).arg(no).arg(t + 1);
            for (int c = 0; c < Children; ++c) {
                const int child = id += 2;
                const QString path = QStringLiteral("0_%1").arg(top);
                rows << QStringLiteral("(%1, %2, '%3', 2, %4, %5, 0, '中%1')").arg(child).arg(no).arg(path).arg(c + 1).arg(c < 2 ? 1 : 0);
                // The test on c sits in the loop condition, so only the first two children get
                // grandchildren, matching the 子 value of 1 written for them above.
                for (int g = 0; c < 2 && g < Grandchildren; ++g) {
                    const int grand = id += 1;
                    const QString gpath = path + QStringLiteral("_%1").arg(child);
                    rows << QStringLiteral("(%1, %2, '%3', 3, %4, 0, %5, '下%1')").arg(grand).arg(no).arg(gpath).arg(g + 1).arg(g == 0 ? 1 : 0);
                    for (int w = 0; g == 0 && w < Timber; ++w)
                        wood << QStringLiteral("(%1, %2, '%3_%4', 4, %5, '杉')").arg(timber += 2).arg(no).arg(gpath).arg(grand).arg(w + 1);
                }
            }
        }
        s += QStringLiteral("INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, 名称) VALUES ") + rows.join(u',')
             + QStringLiteral(";INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, ソートNO, 材種) VALUES ") + wood.join(u',')
             + u';';
    }
    // ソートNO falls from 100 to 71 while 顧客NO rises from 3 to 90, so the two orders are opposite.
    for (int k = 0; k < 30; ++k)
        s += QStringLiteral("INSERT INTO 顧客 (顧客NO, ソートNO, 会社名) VALUES (%1, %2, '社%1');").arg(3 + 3 * k).arg(100 - k);
    return s;
}

// The name is part of the filter OptimisationCrash.Child with which the parent test starts its
// child process, so the two must be renamed together.
class OptimisationCrash : public MaintenanceTest {};

// The child: one optimisation of the folder OB_CRASH_DIR, answering OK.
TEST_F(OptimisationCrash, Child)
{
    if (!Use_Crash_Folder())
        GTEST_SKIP() << "run by OptimisationCrash.KilledRunsLeaveAWholeDatabase";
    File1::DB_Open_RTN();
    ASSERT_EQ(DB_Sekisan_FLG, 1);
    prompter.answers = {Answer::OK, Answer::OK};
    // Printed after the database is open, so the kill delay counts from just before the
    // optimisation. The flush matters because piped output is normally buffered, and the parent
    // waits for this line.
    std::fputs("start\n", stdout);
    std::fflush(stdout);
    DBTool1::DB_Saitekika_RTN();
    EXPECT_EQ(prompter.texts().value(1), "データベースの最適化を終了しました。");
}

int Count(const QString& path, const char* sql) { return Rows(path, QString::fromUtf8(sql)).toInt(); }

// The state of a killed run's folder: "old", "new", or what is wrong.
QString State(const QString& folder)
{
    const QString sekisan = folder + "/OBSekisan10.mdb";
    try {
        ob::dao::Database::open(folder + "/OBTanka10.mdb").close();
        // Has to come before the counts, which should see the database as it is after recovery.
        ob::dao::Database::open(sekisan).close();   // rolls a hot journal back
    } catch (const ob::dao::DaoError& e) {
        return QStringLiteral("does not open: ") + e.description();
    }
    if (ob::dao::checkDatabase(sekisan) != u"ok")
        return QStringLiteral("check fails");
    const int headers = Count(sekisan, "SELECT COUNT(*) FROM 積算1");
    // Lines count only if their header exists. Were the headers still 2, 5 … 119 but the lines
    // renumbered 1 to 40, only 13 numbers would match and 1300 of 4000 lines be found.
    const int lines = Count(sekisan, "SELECT COUNT(*) FROM 積算2 WHERE 見積NO IN (SELECT 見積NO FROM 積算1)");
    const int wood = Count(sekisan, "SELECT COUNT(*) FROM 材積1 WHERE 見積NO IN (SELECT 見積NO FROM 積算1)");
    if (headers != Headers || lines != Headers * Lines_Per_Header || wood != Headers * Tops * 2 * Timber)
        return QStringLiteral("lost rows: %1 headers, %2 lines, %3 timber").arg(headers).arg(lines).arg(wood);
    // The fixture's highest header is 2 + 3 * 39 = 119; after renumbering it is 40, with 4000 as
    // the highest line ID.
    const int highest = Count(sekisan, "SELECT MAX(見積NO) FROM 積算1");
    if (highest == 2 + 3 * (Headers - 1))
        return QStringLiteral("old");
    if (highest == Headers && Count(sekisan, "SELECT MAX(ID) FROM 積算2") == Headers * Lines_Per_Header)
        return QStringLiteral("new");
    return QStringLiteral("mixed numbering");
}

TEST_F(OptimisationCrash, KilledRunsLeaveAWholeDatabase)
{
    sql(DB_Sekisan_Path, Fixture_Sql());
    QTemporaryDir pristine;
    for (const char* f : {"OBSekisan10.mdb", "OBTanka10.mdb"})
        ASSERT_TRUE(QFile::copy(File(f), pristine.filePath(f)));
    auto reset = [&] {
        // Clears journals and temporary files of the previous round too, and QFile::copy does not
        // overwrite an existing file.
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
        for (const char* f : {"OBSekisan10.mdb", "OBTanka10.mdb"})
            QFile::copy(pristine.filePath(f), File(f));
    };
    // Runs the child, killing it `killAfterMs` after it starts (never when negative).
    auto run = [&](int killAfterMs) {
        ob::testsupport::Child_Run child(QStringLiteral("OptimisationCrash.Child"), {{"OB_CRASH_DIR", dir.path()}});
        EXPECT_TRUE(child.started());
        child.Wait_For_Line("start");
        if (killAfterMs >= 0)
            child.Kill_After(killAfterMs);
        const ob::testsupport::Child_Run::Result r = child.Wait();
        EXPECT_TRUE(r.finished);
        // Only a run meant to reach its end reports a failure here, with the size and first 32
        // bytes of each file left behind; a killed child is expected not to be ok.
        if (killAfterMs < 0 && !r.ok)
        {
            QString files;
            for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files))
            {
                QFile head(f.filePath());
                head.open(QIODevice::ReadOnly);
                files += QStringLiteral("%1 (%2 bytes) %3\n").arg(f.fileName()).arg(f.size()).arg(QString::fromLatin1(head.read(32).toHex()));
            }
            ADD_FAILURE() << "the run to its end left:\n" << files.toStdString() << "and printed:\n"
                          << r.out.left(400).toStdString();
        }
        return std::pair{r.elapsedMs, r.ok};
    };

    reset();
    // The uninterrupted run proves the fixture can be renumbered and gives the time span from
    // which the kill moments are drawn.
    const auto [whole, ok] = run(-1);
    ASSERT_TRUE(ok);
    ASSERT_EQ(State(dir.path()).toStdString(), "new");

    std::mt19937 random(20261217u);
    // The lower bound of 1 keeps the range valid even if the run was measured as 0 ms.
    std::uniform_int_distribution<int> moment(0, std::max(1, whole));
    int olds = 0, news = 0;
    for (int round = 0; round < Rounds; ++round) {
        reset();
        const int at = moment(random);
        // The result is ignored because the child may also finish before a late kill; only the
        // state of the folder counts.
        run(at);
        const QString state = State(dir.path());
        ASSERT_TRUE(state == "old" || state == "new") << "round " << round << ", killed after " << at << " ms: "
                                                      << state.toStdString();
        (state == "old" ? olds : news) += 1;
    }
    // The split depends on timing, so it is printed and not asserted.
    std::printf("optimisation of %d ms killed %d times: %d left as they were, %d renumbered\n", whole, Rounds, olds, news);

    // A run after a killed one (a temporary file may be left) completes.
    ASSERT_TRUE(run(-1).second);
    // There was no reset before this run, so it started from whatever the last round left, old or
    // already renumbered, and must end as "new" from either.
    EXPECT_EQ(State(dir.path()).toStdString(), "new");
    EXPECT_FALSE(QFileInfo::exists(File("tempdb.mdb")));
}

} // namespace
