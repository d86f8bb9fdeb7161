// What the program does with a header (表紙) or a customer master whose
// change cannot be stored: another program holds the estimate database, its
// folder turned read-only, the disk full. Each case runs the real program
// offscreen: the change is typed, the fault comes, the user leaves the window
// the way the case says. One box names the file and the cause, the window
// stays with what was typed and the command goes no further; once the fault
// is gone the same way out stores it.
#include "listed_names.h"
#include "../frame/FrameTestSupport.h"

#include "../tools/db_holder.h"
#include "../tools/maintenance_db.h"
#include "../../support/ordinary_user.h"
#include "small_disk.h"

#include "Color.h"
#include "EditTanni.h"
#include "KKyaku1.h"
#include "KKyaku1Columns.h"
#include "MOption1.h"
#include "Main001.h"
#include "POption1.h"
#include "ProgramRoutines.h"
#include "SeleM1.h"
#include "SeleM1Columns.h"
#include "User1.h"
#include "Windows.h"

#include "grid/FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

// Texts in a failure shown as the user reads them.
void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace Declare1;
using ob::forms::Answer;
using ob::forms::ScriptedPrompter;

namespace {

// The other program of the cases of a file in use (db_holder.h).
TEST(Holder, Child) { maintest::Holder_Child(); }

enum class Fault { Lock, Read_Only_Folder, Full_Disk };
enum class Change { Name, New_Estimate, Customer_Slot, Customer_Master };
enum class Way { List, Detail, Ctrl_W, End, Cancel_Button, Choose_Customer };

struct Case {
    const char* name;
    Fault fault;
    Change change;
    Way way;
};

const char* const Typed = "変えた名前";
const char* const Typed_Company = "社90改";

// What the user read must name the cause, never a missing table, a
// routine, a row or a bare number.
QStringList Problems_Of_Box(const QStringList& texts, Fault fault)
{
    QStringList problems;
    if (texts.size() != 1) {
        problems << QStringLiteral("boxes: ") + texts.join(u'|');
        return problems;
    }
    const QString& t = texts[0];
    const char* cause = fault == Fault::Lock               ? "OBSekisan10.mdb は他のプログラムで使用中です。"
                        : fault == Fault::Read_Only_Folder ? "は読み取り専用のため、OBSekisan10.mdb に書き込みできません。"
                                                           : "OBSekisan10.mdb に書き込みできません。\r\nディスクの空き容量が不足しています。";
    if (!t.contains(QString::fromUtf8(cause)))
        problems << QStringLiteral("no cause: ") + t;
    if (!t.contains(QStringLiteral("入力した内容は画面に残っています。")))
        problems << QStringLiteral("not told the input stays: ") + t;
    for (const char* inner : {"ErrNo", "エラーが発生しました", "見つかりません", "クエリ", "Main001", "SeleM1", "行目",
                              "ロックされています", "attempt", "readonly", "No ="})
        if (t.contains(QString::fromUtf8(inner)))
            problems << QStringLiteral("names ") + QString::fromUtf8(inner) + QStringLiteral(": ") + t;
    return problems;
}

class HeaderFaults : public frametest::FrameTest {
protected:
    QString folder;   // where the program runs
    QString db() const { return QDir(folder).filePath(QStringLiteral("OBSekisan10.mdb")); }

    // The program started in `where` with one stored estimate and one
    // customer; its window is shown only for keys (a check run as another
    // user in a child process must draw nothing: see FrameTest::Start).
    void Start_In(const QString& where, bool shown)
    {
        folder = where;
        for (const char* f : {"OBSekisan10.mdb", "OBTanka10.mdb"}) {
            const QString to = QDir(where).filePath(QString::fromUtf8(f));
            if (where != dir.path()) {
                QFile::remove(to);
                ASSERT_TRUE(QFile::copy(path(f), to));
            }
        }
        maintest::Name_Estimates(db(), {QStringLiteral("元の名前")});
        maintest::Exec(db(), QStringLiteral("DELETE FROM 顧客; INSERT INTO 顧客 (顧客NO, 会社名, ソートNO) VALUES (90, '社90', 1);"
                                            "UPDATE 積算1 SET 顧客NO1 = 90;"));
        QDir::setCurrent(where);
        Program_Routines::Register_All();
        Start();
        if (shown) {
            main->show();
            main->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        }
        QApplication::processEvents();
        ASSERT_EQ(DB_Sekisan_FLG, 1);
        ASSERT_EQ(SeleM1_FLG, 1);
    }

    // The program's windows closed and the program gone, back in the test's folder.
    void Stop()
    {
        ScriptedPrompter quiet;
        quiet.answers = {Answer::OK, Answer::OK, Answer::OK};
        for (const char* w : {"KKyaku1", "Main002", "Main001"})
            Windows::Unload_If_Shown(QString::fromUtf8(w));
        main.reset();
        FrameDb::Close();
        StartForm::Release_Instance();
        FrameDb::Reset_Run_State();
        Declare1::Reset();
        QDir::setCurrent(dir.path());
    }

    Main001& header() { return *Main001::Instance(); }

    // The change of the case typed, before any fault.
    void Type_Change(Change change)
    {
        SeleM1& list = *SeleM1::Instance();
        if (change == Change::New_Estimate) {
            // 新　規, and 更　新 in the options that come up.
            QTimer::singleShot(0, [] {
                if (QWidget* options = QApplication::activeModalWidget())
                    for (QPushButton* b : options->findChildren<QPushButton*>())
                        if (b->text() == QStringLiteral("更　新"))
                            b->click();
            });
            list.Command1(SeleM1::New).click();
        } else {
            list.vsFlexGrid1->Select(1, 2);
            list.Command1(SeleM1::Select).click();
        }
        QApplication::processEvents();
        ASSERT_EQ(Main001_FLG, 1);
        if (change == Change::Name || change == Change::New_Estimate)
            header().Text1(11).setText(QString::fromUtf8(Typed));
        if (change == Change::Customer_Slot)
            header().Text2(1).setText(QString::fromUtf8(Typed_Company));
        if (change == Change::Customer_Master) {
            header().Command1(0).click();   // 選択 of the first slot
            QApplication::processEvents();
            ASSERT_EQ(KKyaku1_FLG, 1);
            KKyaku1::Instance()->vsFlexGrid1->SetTextMatrix(1, KKyaku1Columns::Col_Kaisha, QString::fromUtf8(Typed_Company));
        }
    }

    // The way out of the case.
    void Leave(Way way)
    {
        switch (way) {
        case Way::List: main->Command2(3).click(); break;
        case Way::Detail: main->Command2(1).click(); break;
        case Way::Ctrl_W: {
            header().Text1(11).setFocus();
            QApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
            break;
        }
        case Way::End: main->munFEND_Click(); break;
        case Way::Cancel_Button: KKyaku1::Instance()->Command1(2).click(); break;
        case Way::Choose_Customer: header().Command1(0).click(); break;   // 選択: the slots are stored first
        }
        QApplication::processEvents();
    }

    // What the screen shows of the change, and what the file holds of it.
    static QString Shown(Change change)
    {
        if (change == Change::Customer_Master)
            return KKyaku1_FLG == 1 ? KKyaku1::Instance()->vsFlexGrid1->TextMatrix(1, KKyaku1Columns::Col_Kaisha) : QString();
        if (Main001_FLG != 1)
            return QString();
        Main001& h = *Main001::Instance();
        return change == Change::Customer_Slot ? h.Text2(1).text() : h.Text1(11).text();
    }
    QString Stored(Change change) const
    {
        switch (change) {
        case Change::Name: return maintest::Rows(db(), "SELECT 工事名称 FROM 積算1 ORDER BY 見積NO");
        case Change::New_Estimate: return maintest::Rows(db(), "SELECT 工事名称 FROM 積算1 ORDER BY 見積NO");
        case Change::Customer_Slot:
        case Change::Customer_Master: return maintest::Rows(db(), "SELECT 会社名 FROM 顧客 ORDER BY 顧客NO");
        }
        return {};
    }
    static QString Expected(Change change)
    {
        switch (change) {
        case Change::Name: return QString::fromUtf8(Typed);
        case Change::New_Estimate: return QStringLiteral("元の名前;") + QString::fromUtf8(Typed);
        case Change::Customer_Slot:
        case Change::Customer_Master: return QString::fromUtf8(Typed_Company);
        }
        return {};
    }
    static int Open_Flag(Change change) { return change == Change::Customer_Master ? KKyaku1_FLG : Main001_FLG; }

    // The way out under the fault: one box, the window open with the
    // change, nothing stored, the program running.
    QStringList Under_Fault(const Case& c)
    {
        QStringList problems;
        const QString before = Stored(c.change);
        const int quitsBefore = quits;
        ScriptedPrompter p;
        // 終了's question, then キャンセル to the end without the change.
        p.answers = c.way == Way::End ? std::deque<Answer>{Answer::OK, Answer::Cancel} : std::deque<Answer>{Answer::OK};
        Leave(c.way);
        QStringList texts = p.texts();
        if (c.way == Way::End && !texts.isEmpty() && texts[0] == QStringLiteral("積算システムを終了します。"))
            texts.removeFirst();
        problems << Problems_Of_Box(texts, c.fault);
        if (Open_Flag(c.change) != 1)
            problems << QStringLiteral("the window closed");
        if (Shown(c.change) != QString::fromUtf8(c.change == Change::Name || c.change == Change::New_Estimate ? Typed : Typed_Company))
            problems << QStringLiteral("shown: ") + Shown(c.change);
        if (quits != quitsBefore)
            problems << QStringLiteral("the program ended");
        if (c.way == Way::Detail && Main002_FLG != 0)
            problems << QStringLiteral("the detail opened");
        if (c.way == Way::Choose_Customer && KKyaku1_FLG != 0)
            problems << QStringLiteral("the master opened");
        if (Stored(c.change) != before)
            problems << QStringLiteral("stored: ") + Stored(c.change);
        return problems;
    }

    // The same way out once the fault is gone: stored, the command done.
    QStringList After_Fault(const Case& c)
    {
        QStringList problems;
        const int quitsBefore = quits;
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK};
        Leave(c.way);
        QStringList texts = p.texts();
        if (c.way == Way::End && !texts.isEmpty())
            texts.removeFirst();
        if (!texts.isEmpty())
            problems << QStringLiteral("boxes after: ") + texts.join(u'|');
        if (Stored(c.change) != Expected(c.change))
            problems << QStringLiteral("not stored: ") + Stored(c.change);
        if (c.way == Way::End && quits != quitsBefore + 1)
            problems << QStringLiteral("the program did not end");
        if ((c.way == Way::List || c.way == Way::Ctrl_W) && (Main001_FLG != 0 || SeleM1_FLG != 1))
            problems << QStringLiteral("the list is not shown");
        if (c.way == Way::Detail && Main002_FLG != 1)
            problems << QStringLiteral("the detail is not shown");
        if (c.way == Way::Cancel_Button && KKyaku1_FLG != 0)
            problems << QStringLiteral("the master is still open");
        if (c.way == Way::Choose_Customer && KKyaku1_FLG != 1)
            problems << QStringLiteral("the master did not open");
        return problems;
    }
};

// An ordinary user's folder: the check (run as that user) turns it
// read-only and back.
void Give_To_Ordinary_User(const QString& folder)
{
    if (geteuid() != 0)
        return;
    (void)chown(folder.toLocal8Bit().constData(), 65534, 65534);
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        (void)chown(QDir(folder).filePath(f).toLocal8Bit().constData(), 65534, 65534);
}

// The disk of a case on a full disk, else none; false when the machine
// gives the test no file system of its own to fill.
bool Disk_For(Fault fault, const char* name, std::unique_ptr<ob::testsupport::Small_Disk>& disk)
{
    if (fault != Fault::Full_Disk)
        return true;
    disk = std::make_unique<ob::testsupport::Small_Disk>(8 * 1024 * 1024);
    if (!disk->mounted())
        std::fprintf(stderr, "%s: no file system of the test's own to fill\n", name);
    return disk->mounted();
}

// `under` while the fault is there (a second program's lock on `db`, the
// folder `where` read-only, the disk full), then `after` once it is gone;
// each gives the problems it found. The read-only folder's checks run as
// an ordinary user, in a child process.
void Check_Fault(const char* name, Fault fault, const QString& db, const QString& where, ob::testsupport::Small_Disk* disk,
                 const std::function<QStringList()>& under, const std::function<QStringList()>& after)
{
    switch (fault) {
    case Fault::Lock: {
        {
            const auto holder = maintest::Hold(db, "exclusive");
            EXPECT_EQ(under(), QStringList());
        }
        EXPECT_EQ(after(), QStringList());
        break;
    }
    case Fault::Full_Disk:
        disk->fill();
        EXPECT_EQ(under(), QStringList());
        disk->free();
        EXPECT_EQ(after(), QStringList());
        break;
    case Fault::Read_Only_Folder: {
        Give_To_Ordinary_User(where);
        const QByteArray folderName = where.toLocal8Bit();
        const auto answered = ordinary_user::Run([&] {
            const auto report = [&](const char* when, const QStringList& problems) {
                for (const QString& p : problems)
                    std::fprintf(stderr, "%s, %s: %s\n", name, when, p.toUtf8().constData());
                return problems.isEmpty();
            };
            chmod(folderName.constData(), 0555);
            const bool fine = report("under the fault", under());
            chmod(folderName.constData(), 0755);
            return report("after the fault", after()) && fine;
        });
        if (!answered)
            std::fprintf(stderr, "%s: no ordinary user to check permissions with\n", name);
        else
            EXPECT_TRUE(*answered);
        break;
    }
    }
}

const Case Cases[] = {
    {"名称 under a lock, 一覧", Fault::Lock, Change::Name, Way::List},
    {"名称 under a lock, 内訳", Fault::Lock, Change::Name, Way::Detail},
    {"名称 under a lock, Ctrl+W", Fault::Lock, Change::Name, Way::Ctrl_W},
    {"名称 under a lock, 終了", Fault::Lock, Change::Name, Way::End},
    {"a new estimate under a lock, 一覧", Fault::Lock, Change::New_Estimate, Way::List},
    {"a new estimate under a lock, 終了", Fault::Lock, Change::New_Estimate, Way::End},
    {"a customer slot under a lock, 一覧", Fault::Lock, Change::Customer_Slot, Way::List},
    {"a customer slot under a lock, 選択", Fault::Lock, Change::Customer_Slot, Way::Choose_Customer},
    {"顧客マスタ under a lock, ｷｬﾝｾﾙ", Fault::Lock, Change::Customer_Master, Way::Cancel_Button},
    {"顧客マスタ under a lock, 終了", Fault::Lock, Change::Customer_Master, Way::End},
    {"名称 on a full disk, 一覧", Fault::Full_Disk, Change::Name, Way::List},
    {"a new estimate on a full disk, 終了", Fault::Full_Disk, Change::New_Estimate, Way::End},
    {"顧客マスタ on a full disk, ｷｬﾝｾﾙ", Fault::Full_Disk, Change::Customer_Master, Way::Cancel_Button},
    {"名称 in a read-only folder, 一覧", Fault::Read_Only_Folder, Change::Name, Way::List},
    {"a customer slot in a read-only folder, 一覧", Fault::Read_Only_Folder, Change::Customer_Slot, Way::List},
    {"顧客マスタ in a read-only folder, ｷｬﾝｾﾙ", Fault::Read_Only_Folder, Change::Customer_Master, Way::Cancel_Button},
};

TEST_F(HeaderFaults, TheChangeStaysOnTheScreenUntilItCanBeStored)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ob::testsupport::Small_Disk> disk;
        QTemporaryDir own;
        if (!Disk_For(c.fault, c.name, disk))
            continue;
        const QString where = disk ? disk->path() : own.path();
        ASSERT_NO_FATAL_FAILURE(Start_In(where, c.way == Way::Ctrl_W));
        ASSERT_NO_FATAL_FAILURE(Type_Change(c.change));
        if (c.fault == Fault::Read_Only_Folder) {
            main->hide();   // nothing drawn in the child
            QApplication::processEvents();
        }
        Check_Fault(c.name, c.fault, db(), where, disk.get(), [&] { return Under_Fault(c); }, [&] { return After_Fault(c); });
        Stop();   // the next case starts a program of its own
    }
}

} // namespace

namespace {

using listtest::Listed_Names;

// The list shown while another program holds the file: one box says so,
// and the list is read again the next time it is asked for, instead of
// staying empty for the rest of the run.
TEST_F(HeaderFaults, TheListIsReadAgainAfterAReadingThatMetALock)
{
    ASSERT_NO_FATAL_FAILURE(Start_In(dir.path(), false));
    SeleM1& list = *SeleM1::Instance();
    ASSERT_EQ(Listed_Names(), QStringList{QStringLiteral("元の名前")});
    {
        const auto holder = maintest::Hold(db(), "exclusive");
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK};
        list.Command1(SeleM1::Close).click();   // 閉じる
        main->Command2(3).click();              // 一覧
        QApplication::processEvents();
        ASSERT_EQ(p.texts().size(), 1) << p.texts().join(u'|').toStdString();
        EXPECT_EQ(p.texts()[0], QStringLiteral("見積の一覧を読み込めませんでした。\r\nOBSekisan10.mdb は他のプログラムで使用中です。"
                                               "\r\nそのプログラムが使い終わってから、もう一度一覧を表示して下さい。"));
        EXPECT_EQ(p.asked[0].title, QStringLiteral("注　意"));
        EXPECT_EQ(SeleM1_FLG, 1);
        EXPECT_EQ(Listed_Names(), QStringList());
    }
    ScriptedPrompter p;
    main->Command2(3).click();
    QApplication::processEvents();
    EXPECT_EQ(p.texts(), QStringList());
    EXPECT_EQ(Listed_Names(), QStringList{QStringLiteral("元の名前")});
}

} // namespace

namespace {

// 終了 with the estimate database turned read-only during the run: the box
// says which file cannot be written and that the exit copies were not made.
TEST_F(HeaderFaults, TheEndWithADatabaseTurnedReadOnlySaysSoAndThatNoExitCopyWasMade)
{
    QTemporaryDir own;
    ASSERT_NO_FATAL_FAILURE(Start_In(own.path(), false));
    Give_To_Ordinary_User(own.path());
    const QByteArray file = db().toLocal8Bit();
    const QString copy = QDir(own.path()).filePath(QStringLiteral("BKSekisan10.mdb"));
    const auto answered = ordinary_user::Run([&] {
        chmod(file.constData(), 0444);
        ScriptedPrompter p;
        p.answers = {Answer::OK, Answer::OK};
        main->munFEND_Click();
        const QStringList expected{
            QStringLiteral("積算システムを終了します。"),
            QStringLiteral("OBSekisan10.mdb は読み取り専用のため、書き込みできません。\r\n"
                           "終了時のコピー BKSekisan10.mdb、BKTanka10.mdb は今回は作成できませんでした。\r\n"
                           "データベースには、保存した内容がそのまま入っています。")};
        if (p.texts() != expected)
            std::fprintf(stderr, "told: %s\n", p.texts().join(u'|').toUtf8().constData());
        return p.texts() == expected && !QFileInfo::exists(copy);
    });
    if (!answered)
        GTEST_SKIP() << "no ordinary user to check permissions with";
    EXPECT_TRUE(*answered);
}

} // namespace

namespace {

// Clicks the button of that caption in the modal dialog that comes up next.
void Click_In_Next_Dialog(const QString& caption)
{
    QTimer::singleShot(0, [caption] {
        if (QWidget* dialog = QApplication::activeModalWidget())
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == caption)
                    b->click();
    });
}

// The list's commands that change the estimate database, under another
// program's lock: one box names the file and the cause (no routine, no
// bare number, nothing called damaged), nothing changes, and the same
// command once the lock is gone does its work.
TEST_F(HeaderFaults, TheListsCommandsUnderALockSayTheFileIsInUseAndChangeNothing)
{
    const struct {
        const char* name;
        SeleM1::Button button;
        const char* failure;
        const char* after;   // the estimates then
    } commands[] = {
        {"削除", SeleM1::Delete, "見積データを削除できませんでした。\r\nOBSekisan10.mdb は他のプログラムで使用中です。", ""},
        {"コピー新規", SeleM1::Copy, "OBSekisan10.mdb は他のプログラムで使用中です。\nコピー新規は行われませんでした。",
         "元の名前;元の名前"},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        QTemporaryDir own;
        ASSERT_NO_FATAL_FAILURE(Start_In(own.path(), false));
        const auto run = [&] {
            SeleM1& list = *SeleM1::Instance();
            list.vsFlexGrid1->Select(1, 2);
            if (c.button == SeleM1::Copy)
                Click_In_Next_Dialog(QStringLiteral("Ｏ　Ｋ"));
            list.Command1(c.button).click();
            QApplication::processEvents();
        };
        {
            const auto holder = maintest::Hold(db(), "exclusive");
            ScriptedPrompter p;
            p.answers = {Answer::OK, Answer::OK, Answer::OK, Answer::OK};
            run();
            EXPECT_EQ(p.texts().count(QString::fromUtf8(c.failure)), 1) << p.texts().join(u'|').toStdString();
            for (const QString& t : p.texts())
                for (const char* inner : {"ErrNo", "エラーが発生しました", "異常", "見つかりません", "Err =", "SeleM1"})
                    EXPECT_FALSE(t.contains(QString::fromUtf8(inner))) << t.toStdString();
        }
        EXPECT_EQ(maintest::Rows(db(), "SELECT 工事名称 FROM 積算1 ORDER BY 見積NO"), QStringLiteral("元の名前"));
        {
            ScriptedPrompter p;
            p.answers = {Answer::OK, Answer::OK, Answer::OK, Answer::OK};
            main->Command2(3).click();   // 一覧: the list read again
            run();
            EXPECT_EQ(p.texts().count(QString::fromUtf8(c.failure)), 0) << p.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(maintest::Rows(db(), "SELECT 工事名称 FROM 積算1 ORDER BY 見積NO"), QString::fromUtf8(c.after));
        Stop();
    }
}

} // namespace

namespace {

// The settings windows' saves under the same three faults. A settings file
// is no database: another program's lock on the estimate database keeps
// none of them from being stored. A read-only folder or a full disk keeps
// the window open with what was chosen, one box names the file and the
// cause, and the same button once the fault is gone stores it.
enum class Settings_Window { User, Colour, Print_Offsets, Units, Detail_Options };

struct Settings_Case {
    const char* name;
    Fault fault;
    Settings_Window window;
};

// One settings window as the user meets it: opened, a value changed, saved
// with its button; what it shows of the change and what its file holds.
// It is loaded, not shown: a check run as another user in a child process
// must draw nothing.
class Settings_Form {
public:
    explicit Settings_Form(Settings_Window w) : window(w) {}

    void Open_And_Change()
    {
        switch (window) {
        case Settings_Window::User:
            user = std::make_unique<User1>();
            user->Load();
            user->Text1(0).setText(QStringLiteral("変えた会社"));
            break;
        case Settings_Window::Colour:
            colour = std::make_unique<Color>();
            colour->Load();
            colour->Combo1->setCurrentIndex(colour->Combo1->findText(QStringLiteral("2")));
            Q_EMIT colour->Combo1->activated(colour->Combo1->currentIndex());
            break;
        case Settings_Window::Print_Offsets:
            offsets = std::make_unique<POption1>();
            offsets->Load();
            offsets->Text1(0).setText(QStringLiteral("3"));
            break;
        case Settings_Window::Units:
            units = std::make_unique<EditTanni>();
            units->Load();
            units->Check1(0).click();
            units->VSFlexGrid1->SetTextMatrix(1, 1, QStringLiteral("箱"));
            break;
        case Settings_Window::Detail_Options:
            options = std::make_unique<MOption1>();
            options->Load();
            options->Check0(2).click();
            break;
        }
    }
    void Save()
    {
        switch (window) {
        case Settings_Window::User: user->Command1(0).click(); break;
        case Settings_Window::Colour: colour->Command1(0).click(); break;
        case Settings_Window::Print_Offsets: offsets->Command2(0).click(); break;
        case Settings_Window::Units: units->Command1(0).click(); break;
        case Settings_Window::Detail_Options: options->Command1(0).click(); break;
        }
        QApplication::processEvents();
    }
    // The change as the window shows it; empty once the window is gone (the
    // unit editor stays open and empties its grid after a save).
    QString Shown() const
    {
        switch (window) {
        case Settings_Window::User: return user->IsLoaded() ? user->Text1(0).text() : QString();
        case Settings_Window::Colour: return colour->IsLoaded() ? colour->Combo1->currentText() : QString();
        case Settings_Window::Print_Offsets: return offsets->IsLoaded() ? offsets->Text1(0).text() : QString();
        case Settings_Window::Units: return units->Tanni_Mode().isEmpty() ? QString() : units->VSFlexGrid1->TextMatrix(1, 1);
        case Settings_Window::Detail_Options:
            return options->IsLoaded() && options->Check0(2).isChecked() ? QStringLiteral("2") : QString();
        }
        return {};
    }
    QString Typed() const
    {
        switch (window) {
        case Settings_Window::User: return QStringLiteral("変えた会社");
        case Settings_Window::Colour: return QStringLiteral("2");
        case Settings_Window::Print_Offsets: return QStringLiteral("3");
        case Settings_Window::Units: return QStringLiteral("箱");
        case Settings_Window::Detail_Options: return QStringLiteral("2");
        }
        return {};
    }
    // The first value of its file.
    QString Stored() const { return Declare1::Read_Option_File(File()).value(0); }
    // Its file; the profile's save writes the tax percent's file first.
    QString File() const
    {
        switch (window) {
        case Settings_Window::User: return Declare1::User_File;
        case Settings_Window::Colour: return Declare1::COption_File;
        case Settings_Window::Print_Offsets: return Declare1::POption_File;
        case Settings_Window::Units: return Declare1::Tanni_File;
        case Settings_Window::Detail_Options: return Declare1::MOption_File;
        }
        return {};
    }
    QString Named_File() const
    {
        return QFileInfo(window == Settings_Window::User ? Declare1::Zeiritu_File() : File()).fileName();
    }
    void Close()
    {
        for (ob::forms::Form* f : std::initializer_list<ob::forms::Form*>{user.get(), colour.get(), offsets.get(),
                                                                          units.get(), options.get()})
            if (f && f->IsLoaded())
                f->Unload();
    }

private:
    Settings_Window window;
    std::unique_ptr<User1> user;
    std::unique_ptr<Color> colour;
    std::unique_ptr<POption1> offsets;
    std::unique_ptr<EditTanni> units;
    std::unique_ptr<MOption1> options;
};

QStringList Problems_Of_Settings_Box(const QStringList& texts, Fault fault, const QString& file)
{
    QStringList problems;
    if (texts.size() != 1)
        return {QStringLiteral("boxes: ") + texts.join(u'|')};
    const QString& t = texts[0];
    const QString cause = fault == Fault::Read_Only_Folder
                              ? QStringLiteral("は読み取り専用のため、") + file + QStringLiteral(" に書き込みできません。")
                              : file + QStringLiteral(" に書き込みできません。\r\nディスクの空き容量が不足しています。");
    if (!t.contains(cause))
        problems << QStringLiteral("no cause: ") + t;
    if (!t.contains(QStringLiteral("を保存できませんでした。")) || !t.contains(QStringLiteral("入力した内容は画面に残っています。")))
        problems << QStringLiteral("not told what stays: ") + t;
    for (const char* inner : {"ErrNo", "エラーが発生しました", "RTN", "行目", "エラー番号", "attempt", "No ="})
        if (t.contains(QString::fromUtf8(inner)))
            problems << QStringLiteral("names ") + QString::fromUtf8(inner) + QStringLiteral(": ") + t;
    return problems;
}

const Settings_Case Settings_Cases[] = {
    {"使用者情報 under a lock", Fault::Lock, Settings_Window::User},
    {"色の設定 under a lock", Fault::Lock, Settings_Window::Colour},
    {"印刷位置補正 under a lock", Fault::Lock, Settings_Window::Print_Offsets},
    {"単位・等級 under a lock", Fault::Lock, Settings_Window::Units},
    {"明細入力オプション under a lock", Fault::Lock, Settings_Window::Detail_Options},
    {"使用者情報 in a read-only folder", Fault::Read_Only_Folder, Settings_Window::User},
    {"色の設定 in a read-only folder", Fault::Read_Only_Folder, Settings_Window::Colour},
    {"印刷位置補正 in a read-only folder", Fault::Read_Only_Folder, Settings_Window::Print_Offsets},
    {"単位・等級 in a read-only folder", Fault::Read_Only_Folder, Settings_Window::Units},
    {"明細入力オプション in a read-only folder", Fault::Read_Only_Folder, Settings_Window::Detail_Options},
    {"使用者情報 on a full disk", Fault::Full_Disk, Settings_Window::User},
    {"色の設定 on a full disk", Fault::Full_Disk, Settings_Window::Colour},
    {"印刷位置補正 on a full disk", Fault::Full_Disk, Settings_Window::Print_Offsets},
    {"単位・等級 on a full disk", Fault::Full_Disk, Settings_Window::Units},
    {"明細入力オプション on a full disk", Fault::Full_Disk, Settings_Window::Detail_Options},
};

TEST_F(HeaderFaults, ASettingsSaveKeepsTheWindowWithTheChangeUntilItCanBeStored)
{
    for (const Settings_Case& c : Settings_Cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ob::testsupport::Small_Disk> disk;
        QTemporaryDir own;
        if (!Disk_For(c.fault, c.name, disk))
            continue;
        const QString where = disk ? disk->path() : own.path();
        ASSERT_NO_FATAL_FAILURE(Start_In(where, false));
        Settings_Form form(c.window);
        form.Open_And_Change();
        const QString before = form.Stored();
        ASSERT_NE(before, form.Typed());
        // Under the fault: one box, the change on the screen, the file as it was.
        const auto under = [&] {
            QStringList problems;
            ScriptedPrompter p;
            p.answers = {Answer::OK, Answer::OK};
            form.Save();
            problems << Problems_Of_Settings_Box(p.texts(), c.fault, form.Named_File());
            if (form.Shown() != form.Typed())
                problems << QStringLiteral("shown: ") + form.Shown();
            if (form.Stored() != before)
                problems << QStringLiteral("stored: ") + form.Stored();
            return problems;
        };
        // Once it is gone: stored by the same button, no box.
        const auto after = [&] {
            QStringList problems;
            ScriptedPrompter p;
            p.answers = {Answer::OK, Answer::OK};
            form.Save();
            if (!p.texts().isEmpty())
                problems << QStringLiteral("boxes after: ") + p.texts().join(u'|');
            if (form.Stored() != form.Typed())
                problems << QStringLiteral("not stored: ") + form.Stored();
            return problems;
        };
        if (c.fault == Fault::Read_Only_Folder) {
            main->hide();   // nothing drawn in the child
            QApplication::processEvents();
        }
        // A settings file is stored under another program's lock at once.
        if (c.fault == Fault::Lock)
            Check_Fault(c.name, c.fault, db(), where, disk.get(), after, [] { return QStringList(); });
        else
            Check_Fault(c.name, c.fault, db(), where, disk.get(), under, after);
        form.Close();
        Stop();
    }
}

} // namespace
