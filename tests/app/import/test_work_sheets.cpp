// The staging sheets under a new estimate's detail-entry screen, opened from
// the File menu: records moved into the detail grid, the file rewritten with
// the rest byte for byte when the sheet closes, a bad file refused; the main
// window's sort commands and six-key sort dialogs on each sheet.
#include "../estimate/DetailScreen.h"
#include "../tools/sort_key_dialogs.h"

#include "Dentaku.h"
#include "SeleWork1.h"
#include "StagingSortKey.h"
#include "Work1.h"
#include "Work12.h"
#include "Work13.h"
#include "Windows.h"

#include "Main002Columns.h"

#include "codepage/codepage.h"
#include "forms/EventGuard.h"

#include <QMenu>
#include <QRadioButton>
#include <QTimer>

#include <functional>

using namespace detailtest;
using sortkeytest::Answer_Next;
using sortkeytest::Column;

namespace {

namespace S = Main002Columns::Sekisan;

QByteArray cp932(const QString& s) { return ob::codepage::encode(s).bytes; }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

class Sheets : public DetailScreen {};

TEST_F(Sheets, MoveRecordsIntoTheDetailGridAndRewriteTheRest)
{
    SeleWork1::Register_Routines();
    Work1::Register_Routines();
    Work12::Register_Routines();
    Work13::Register_Routines();
    ASSERT_EQ(Sekisan_Mode, QStringLiteral("sekisan"));
    const QString dir = QDir::currentPath();

    // ---- structure file: the first and third records move as detail lines.
    const QString q2 = dir + QStringLiteral("/house.Q2");
    const QByteArray pillar = cp932(QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n"));
    const QByteArray unknown = cp932(QStringLiteral("15,\"梁\",\"\",\"\",0.50,\"本\"\r\n"));
    const QByteArray floor = cp932(QStringLiteral("2,\"床\",\"\",\"合板\",3,\"㎡\"\r\n"));
    writeAll(q2, pillar + unknown + floor);
    prompter.files.push_back(q2);
    main->mnuFRead1_Click();
    QApplication::processEvents();
    ASSERT_EQ(Work1_FLG, 1) << prompter.texts().join(u'|').toStdString();
    Work1* w1 = Work1::Instance();
    ASSERT_NE(w1, nullptr);
    ob::grid::FlexGrid& g1 = *w1->vsFlexGrid1;
    ASSERT_EQ(g1.Rows(), 4);
    EXPECT_EQ(g1.TextMatrix(1, 1), QStringLiteral("構造材"));
    EXPECT_EQ(g1.TextMatrix(1, 6), QStringLiteral("12"));
    EXPECT_EQ(g1.TextMatrix(2, 1), QStringLiteral("不明"));
    EXPECT_EQ(g1.TextMatrix(2, 6), QStringLiteral("0.5"));
    g1.Select(1, 1, 1, 1);
    w1->Command1_Click(0);
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Meishou), QStringLiteral("柱"));
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Kikaku), QStringLiteral("特一　105×105×3"));
    EXPECT_EQ(grid().TextMatrix(1, S::Col_Tanni), QStringLiteral("本"));
    EXPECT_EQ(grid().ValueMatrix(1, S::Col_Suuryou), 12);
    ASSERT_EQ(g1.Rows(), 3);
    EXPECT_EQ(g1.TextMatrix(1, 2), QStringLiteral("梁"));
    EXPECT_EQ(g1.TextMatrix(2, 0), QStringLiteral("2"));   // renumbered
    // The timber button refuses while detail lines are shown.
    const size_t asked = prompter.asked.size();
    w1->Command1_Click(1);
    ASSERT_EQ(prompter.asked.size(), asked + 1);
    EXPECT_EQ(prompter.asked.back().text, QStringLiteral("移動ボタンを押してください。"));
    // The sheet's popup menu and its one row height.
    Q_EMIT g1.MouseDown(2, 0, 100, 100);
    QMenu* popup = main->Menu(QStringLiteral("PopM3_mnuFile"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
    g1.SetRowHeight(1, 200);
    Q_EMIT g1.AfterUserResize(1, -1);
    EXPECT_GE(g1.RowHeight(2), 290);
    EXPECT_EQ(g1.RowHeight(2), g1.RowHeight(1));
    w1->Command1_Click(2);   // 終　　了
    QApplication::processEvents();
    EXPECT_EQ(Work1_FLG, 0);
    EXPECT_EQ(readAll(q2), unknown + floor);          // the rest exactly as read
    EXPECT_EQ(readAll(q2 + ".bak"), pillar + unknown + floor);

    // ---- sorted by 数量 (by value) through the Edit menu: the file follows the sheet's order.
    prompter.files.push_back(q2);
    main->mnuFRead1_Click();
    QApplication::processEvents();
    ASSERT_EQ(Work1_FLG, 1);
    w1 = Work1::Instance();
    w1->vsFlexGrid1->Select(1, 6);
    if (QMdiSubWindow* sub = w1->MdiWindow())
        main->mdiArea()->setActiveSubWindow(sub);
    main->Edit_Command(MDIForm1::EditCommand::SortDesc, MDIForm1::Route::Edit);
    EXPECT_EQ(w1->vsFlexGrid1->TextMatrix(1, 2), QStringLiteral("床"));
    EXPECT_EQ(w1->vsFlexGrid1->TextMatrix(1, 0), QStringLiteral("1"));
    // By the hidden key columns: 名称, then 単位.
    w1->Set_Sort_Key({2, 5, 0, 0, 0, 0});
    EXPECT_EQ(w1->vsFlexGrid1->TextMatrix(1, 7), QStringLiteral("床"));
    w1->Sort_RTN(QStringLiteral("dd"), 2);
    EXPECT_EQ(w1->vsFlexGrid1->TextMatrix(1, 2), QStringLiteral("梁"));
    w1->Sort_RTN(QStringLiteral("aa"), 2);
    EXPECT_EQ(w1->vsFlexGrid1->TextMatrix(1, 2), QStringLiteral("床"));
    EXPECT_EQ(w1->vsFlexGrid1->Row(), 1);
    EXPECT_EQ(w1->vsFlexGrid1->Col(), 1);
    w1->Command1_Click(2);
    QApplication::processEvents();
    EXPECT_EQ(readAll(q2), floor + unknown);

    // ---- fittings file with the template "136" for the name.
    const QString q3 = dir + QStringLiteral("/house.Q3");
    writeAll(q3, cp932(QStringLiteral("2,5,\"片開き\",\"木製\",\"ドア\",780,2000,0,\"\"\r\n")));
    Q3Option_Data = {QStringLiteral("136"), QString()};
    prompter.files.push_back(q3);
    main->mnuFRead12_Click();
    QApplication::processEvents();
    ASSERT_EQ(Work12_FLG, 1) << prompter.texts().join(u'|').toStdString();
    Work12* w12 = Work12::Instance();
    EXPECT_EQ(w12->vsFlexGrid1->TextMatrix(1, 6), QStringLiteral("780×2000"));
    w12->vsFlexGrid1->Select(1, 1, 1, 1);
    w12->Command1_Click(0);
    EXPECT_EQ(grid().TextMatrix(2, S::Col_Meishou), QStringLiteral("2階・片開き・780×2000"));
    w12->Command1_Click(2);
    QApplication::processEvents();
    EXPECT_EQ(readAll(q3), QByteArray("\r\n"));   // an emptied sheet leaves one empty line

    // ---- room areas.
    const QString q4 = dir + QStringLiteral("/house.Q4");
    writeAll(q4, cp932(QStringLiteral("1,\"洋室\",1,\"\",12.5,\"㎡\"\r\n")));
    prompter.files.push_back(q4);
    main->mnuFRead13_Click();
    QApplication::processEvents();
    ASSERT_EQ(Work13_FLG, 1) << prompter.texts().join(u'|').toStdString();
    Work13* w13 = Work13::Instance();
    w13->vsFlexGrid1->Select(1, 1, 1, 1);
    w13->Command1_Click(0);
    EXPECT_EQ(grid().TextMatrix(3, S::Col_Meishou), QStringLiteral("1階・洋室"));
    EXPECT_EQ(grid().TextMatrix(3, S::Col_Tanni), QStringLiteral("㎡"));
    EXPECT_EQ(grid().ValueMatrix(3, S::Col_Suuryou), 12.5);
    w13->Command1_Click(1);
    QApplication::processEvents();

    // ---- a bad file: told with its name and line, no sheet, never rewritten.
    const QByteArray bad = pillar + QByteArray("x,\"a\",\"b\",\"c\",1,\"d\"\r\n");
    writeAll(q2, bad);
    prompter.files.push_back(q2);
    main->mnuFRead1_Click();
    QApplication::processEvents();
    EXPECT_EQ(Work1_FLG, 0);
    ASSERT_FALSE(prompter.asked.empty());
    EXPECT_TRUE(prompter.asked.back().text.contains(QStringLiteral("house.Q2"))) << prompter.asked.back().text.toStdString();
    EXPECT_TRUE(prompter.asked.back().text.contains(QStringLiteral("2 行目"))) << prompter.asked.back().text.toStdString();
    EXPECT_EQ(readAll(q2), bad);

    // ---- the calculator hands "5 + 3 貼り付け" over as 3 into the cursor's 数量 cell.
    Dentaku::Register_Routines();
    if (QMdiSubWindow* sub = Main002::Instance()->MdiWindow())
        main->mdiArea()->setActiveSubWindow(sub);
    grid().Select(1, S::Col_Suuryou);
    QTimer::singleShot(0, main.get(), [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<Dentaku*>(w); d && d->IsLoaded()) {
                for (char c : std::string("5+3"))
                    QTest::keyClick(d, c);
                d->Command5_Click();
            }
    });
    main->mnuTDentaku_Click();
    EXPECT_EQ(Dentaku_FLG, 1);
    EXPECT_EQ(grid().ValueMatrix(1, S::Col_Suuryou), 3);

    // ---- the kind choice: "閉じる" leaves 0, "確　定" gives the option's kind.
    {
        SeleWork1 d;
        QTimer::singleShot(0, &d, [&] { d.Command1_Click(1); });
        d.ShowModal();
        EXPECT_EQ(Read_Kind, 0);
    }
    {
        SeleWork1 d;
        QTimer::singleShot(0, &d, [&] {
            d.Option1(2).setChecked(true);
            d.Command1_Click(0);
        });
        d.ShowModal();
        EXPECT_EQ(Read_Kind, 13);
    }
}

// The program end with a staging sheet open: the line moved into the detail
// grid is stored with the level, the sheet's file keeps the rest, and both
// are there after the end.
TEST_F(Sheets, TheProgramEndStoresTheMovedLineAndTheSheetsRest)
{
    Work1::Register_Routines();
    const QString q2 = QDir::currentPath() + QStringLiteral("/house.Q2");
    const QByteArray pillar = cp932(QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n"));
    const QByteArray floor = cp932(QStringLiteral("2,\"床\",\"\",\"合板\",3,\"㎡\"\r\n"));
    writeAll(q2, pillar + floor);
    prompter.files.push_back(q2);
    main->mnuFRead1_Click();
    QApplication::processEvents();
    ASSERT_EQ(Work1_FLG, 1) << prompter.texts().join(u'|').toStdString();
    Work1* w1 = Work1::Instance();
    w1->vsFlexGrid1->Select(1, 1, 1, 1);
    w1->Command1_Click(0);
    ASSERT_EQ(grid().TextMatrix(1, S::Col_Meishou), QStringLiteral("柱"));
    prompter.asked.clear();
    prompter.answers = {ob::forms::Answer::OK};
    main->close();
    QApplication::processEvents();
    EXPECT_EQ(quits, 1) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("積算システムを終了します。")});
    EXPECT_EQ(Work1_FLG, 0);
    EXPECT_EQ(readAll(q2), floor);
    auto db = ob::dao::Database::open(QDir::currentPath() + QStringLiteral("/OBSekisan10.mdb"));
    auto rs = db.openRecordset(QStringLiteral("積算2"));
    QStringList names;
    for (; !rs.eof(); rs.moveNext())
        names << rs[QStringLiteral("名称")].toText();
    EXPECT_TRUE(names.contains(QStringLiteral("柱"))) << names.join(u'|').toStdString();
}

TEST_F(Sheets, TheSortCommandsAndKeyDialogsOfTheMainWindowReachEachSheet)
{
    Work1::Register_Routines();
    Work12::Register_Routines();
    Work13::Register_Routines();
    Staging_Sort_Key::Register_Routines();
    const QString dir = QDir::currentPath();
    using Cmd = MDIForm1::EditCommand;
    using Route = MDIForm1::Route;
    const auto activate = [this](Staging_Sheet& s) {
        if (QMdiSubWindow* sub = s.MdiWindow())
            main->mdiArea()->setActiveSubWindow(sub);
        QApplication::processEvents();
    };

    // ---- structure sheet: "複数Key指定" of its popup menu, 名称 descending.
    const QString q2 = dir + QStringLiteral("/house.Q2");
    const QByteArray a = cp932(QStringLiteral("7,\"梁\",\"\",\"\",9,\"本\"\r\n"));
    const QByteArray b = cp932(QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n"));
    const QByteArray c = cp932(QStringLiteral("6,\"土台\",\"\",\"\",100,\"本\"\r\n"));
    writeAll(q2, a + b + c);
    prompter.files.push_back(q2);
    main->mnuFRead1_Click();
    QApplication::processEvents();
    Work1* w1 = Work1::Instance();
    ASSERT_NE(w1, nullptr);
    activate(*w1);
    Answer_Next<W1_SKey>(1, {QStringLiteral("数量")});
    main->Edit_Command(Cmd::SortKey, Route::Popup3);
    EXPECT_EQ(Column(*w1->vsFlexGrid1, 2), (QStringList{"土台", "柱", "梁"}));
    // Cancelled: nothing moves.
    Answer_Next<W1_SKey>(2, {QStringLiteral("名称")});
    main->Edit_Command(Cmd::SortKey, Route::Edit);
    EXPECT_EQ(Column(*w1->vsFlexGrid1, 2), (QStringList{"土台", "柱", "梁"}));
    w1->Command1_Click(2);
    QApplication::processEvents();
    EXPECT_EQ(readAll(q2), c + b + a);   // the file follows the sheet's order

    // ---- fittings sheet: 階 then 名称 from the Edit menu.
    const QString q3 = dir + QStringLiteral("/house.Q3");
    writeAll(q3, cp932(QStringLiteral("1,1,\"片開き\",\"木製\",\"ドア\",780,2000,0,\"\"\r\n"
                                      "2,2,\"引違い\",\"アルミ\",\"窓\",1690,1170,0,\"網戸\"\r\n"
                                      "1,3,\"引違い\",\"アルミ\",\"窓\",1690,1170,0,\"網戸\"\r\n")));
    prompter.files.push_back(q3);
    main->mnuFRead12_Click();
    QApplication::processEvents();
    Work12* w12 = Work12::Instance();
    ASSERT_NE(w12, nullptr);
    activate(*w12);
    Answer_Next<W12_SKey>(1, {QStringLiteral("階"), QStringLiteral("名称")});
    main->Edit_Command(Cmd::SortKey, Route::Edit);
    EXPECT_EQ(Column(*w12->vsFlexGrid1, 1), (QStringList{"2", "1", "1"}));
    EXPECT_EQ(Column(*w12->vsFlexGrid1, 5), (QStringList{"窓", "窓", "ドア"}));
    w12->Command1_Click(2);
    QApplication::processEvents();

    // ---- room-area sheet: 昇順 of the Edit menu and of the popup menu on
    // the cursor column, then 面積 descending through its key dialog.
    const QString q4 = dir + QStringLiteral("/house.Q4");
    writeAll(q4, cp932(QStringLiteral("1,\"洋室\",1,\"\",12.5,\"㎡\"\r\n"
                                      "1,\"居間\",1,\"\",100,\"㎡\"\r\n"
                                      "1,\"和室\",2,\"\",9,\"㎡\"\r\n")));
    prompter.files.push_back(q4);
    main->mnuFRead13_Click();
    QApplication::processEvents();
    Work13* w13 = Work13::Instance();
    ASSERT_NE(w13, nullptr);
    activate(*w13);
    w13->vsFlexGrid1->Select(1, 6);
    main->Edit_Command(Cmd::SortAsc, Route::Edit);
    EXPECT_EQ(Column(*w13->vsFlexGrid1, 6), (QStringList{"9", "12.5", "100"}));
    w13->vsFlexGrid1->Select(1, 3);
    main->Edit_Command(Cmd::SortDesc, Route::Popup3);
    EXPECT_EQ(Column(*w13->vsFlexGrid1, 3), (QStringList{"洋室", "居間", "和室"}));
    Answer_Next<W13_SKey>(1, {QStringLiteral("面積")});
    main->Edit_Command(Cmd::SortKey, Route::Popup3);
    EXPECT_EQ(Column(*w13->vsFlexGrid1, 6), (QStringList{"100", "12.5", "9"}));
    w13->Command1_Click(1);
    QApplication::processEvents();
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(u'|').toStdString();
}

// A file with a number no sheet cell can show, or a record short of fields,
// is refused whole from the File menu, with its name and the line on which
// the failing record began: no sheet opens, nothing reaches the
// detail grid and the file is never rewritten.
TEST_F(Sheets, AFileThatCannotBeShownOpensNoSheet)
{
    Work1::Register_Routines();
    Work13::Register_Routines();
    const QString dir = QDir::currentPath();
    struct Case {
        void (MDIForm1::*read)();
        const char* file;
        const char16_t* text;
        int* flag;
        int line;
    };
    const Case cases[] = {
        {&MDIForm1::mnuFRead1_Click, "absurd.Q2",
         u"7,\"柱\",\"特一\",\"105×105×3\",1e308,\"本\"\r\n7,\"梁\",\"\",\"\",2,\"本\"\r\n"
         u"7,\"桁\",\"\",\"\",3,\"本\"\r\n",
         &Work1_FLG, 1},
        {&MDIForm1::mnuFRead13_Click, "absurd.Q4", u"1,\"洋室\",1,\"\",12.5,\"㎡\"\r\n1,\"和室\",1,\"\",1e300,\"㎡\"\r\n",
         &Work13_FLG, 2},
        // Five fields on line 2: the fault shows on line 3, the record began on line 2.
        {&MDIForm1::mnuFRead1_Click, "short.Q2",
         u"7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n7,\"梁\",\"\",\"\",2\r\n"
         u"7,\"土台\",\"特一\",\"120×120×4\",8,\"本\"\r\n",
         &Work1_FLG, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir + u'/' + QString::fromLatin1(c.file);
        const QByteArray bytes = cp932(QString::fromUtf16(c.text));
        writeAll(path, bytes);
        prompter.files.push_back(path);
        prompter.answers.push_back(ob::forms::Answer::OK);
        const size_t asked = prompter.asked.size();
        (main.get()->*c.read)();
        QApplication::processEvents();
        EXPECT_EQ(*c.flag, 0);
        EXPECT_EQ(Work1::Instance(), nullptr);
        EXPECT_EQ(Work13::Instance(), nullptr);
        ASSERT_EQ(prompter.asked.size(), asked + 1) << prompter.texts().join(u'|').toStdString();
        const QString told = prompter.asked.back().text;
        EXPECT_TRUE(told.contains(QString::fromLatin1(c.file))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("%1 行目").arg(c.line))) << told.toStdString();
        EXPECT_EQ(grid().TextMatrix(1, S::Col_Meishou), QString());
        EXPECT_EQ(readAll(path), bytes);
        EXPECT_FALSE(QFileInfo::exists(path + ".bak"));
    }
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(u'|').toStdString();
}

// A sheet whose rows could not all be filled (made past the File menu's
// check) leaves its file as it is when it closes: no record is written in
// the place of another.
TEST_F(Sheets, ASheetNotFilledWholeNeverRewritesItsFile)
{
    const QString path = QDir::currentPath() + QStringLiteral("/half.Q2");
    const QByteArray bytes = cp932(QStringLiteral("7,\"柱\",\"\",\"\",1e308,\"本\"\r\n7,\"梁\",\"\",\"\",2,\"本\"\r\n"
                                                 "7,\"桁\",\"\",\"\",3,\"本\"\r\n"));
    writeAll(path, bytes);
    Read_File = path;
    auto* sheet = new Work1(Exchange_File::Parse(Exchange_File::Kind::Structure, bytes, path), main.get());
    prompter.answers.push_back(ob::forms::Answer::OK);
    EXPECT_FALSE(ob::forms::guarded(QStringLiteral("MDIForm1"), QStringLiteral("mnuFRead1_Click"),
                                    [&] { Windows::Show_Child_Once(sheet, false); }));
    QApplication::processEvents();
    ASSERT_EQ(Work1::Instance(), sheet);
    sheet->Unload();
    QApplication::processEvents();
    EXPECT_EQ(readAll(path), bytes);
    EXPECT_FALSE(QFileInfo::exists(path + ".bak"));
}

// Each sheet opened from the File menu is the window table's: shown while
// it is open (and then the File menu reads no other file), its window the
// table's current one until it is gone; unloaded through the table it is
// closed and a new one opens from the menu.
TEST_F(Sheets, EachSheetsOpenStateIsTheWindowTables)
{
    Work1::Register_Routines();
    Work12::Register_Routines();
    Work13::Register_Routines();
    const QString dir = QDir::currentPath();
    struct Case {
        const char* window;
        void (MDIForm1::*read)();
        const char* file;
        const char16_t* text;
        std::function<Staging_Sheet*()> instance;
    };
    const Case cases[] = {
        {"Work1", &MDIForm1::mnuFRead1_Click, "house.Q2", u"7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n",
         [] { return Work1::Instance(); }},
        {"Work12", &MDIForm1::mnuFRead12_Click, "house.Q3", u"2,5,\"片開き\",\"木製\",\"ドア\",780,2000,0,\"\"\r\n",
         [] { return Work12::Instance(); }},
        {"Work13", &MDIForm1::mnuFRead13_Click, "house.Q4", u"1,\"洋室\",1,\"\",12.5,\"㎡\"\r\n",
         [] { return Work13::Instance(); }},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.window);
        const QString path = dir + u'/' + QString::fromLatin1(c.file);
        writeAll(path, cp932(QString::fromUtf16(c.text)));
        EXPECT_FALSE(Windows::Is_Open(name)) << c.window;
        EXPECT_EQ(Windows::Current(name), nullptr) << c.window;
        prompter.files.push_back(path);
        (main.get()->*c.read)();
        QApplication::processEvents();
        ASSERT_TRUE(Windows::Is_Shown(name)) << c.window << prompter.texts().join(u'|').toStdString();
        Staging_Sheet* sheet = c.instance();
        ASSERT_NE(sheet, nullptr) << c.window;
        EXPECT_EQ(Windows::Current<Staging_Sheet>(name), sheet) << c.window;
        EXPECT_EQ(*Windows::Open_Flag(name), 1) << c.window;

        // While it is shown the File menu opens no sheet, not even another one.
        for (const Case& other : cases) {
            prompter.files.push_back(path);
            (main.get()->*other.read)();
            QApplication::processEvents();
            EXPECT_EQ(c.instance(), sheet) << c.window;
            if (&other != &c) {
                EXPECT_FALSE(Windows::Is_Open(QString::fromLatin1(other.window))) << other.window;
            }
            prompter.files.clear();
        }

        ASSERT_TRUE(Windows::Unload(name)) << c.window;
        EXPECT_FALSE(Windows::Is_Open(name)) << c.window;
        QApplication::processEvents();
        EXPECT_EQ(Windows::Current(name), nullptr) << c.window;
        EXPECT_EQ(c.instance(), nullptr) << c.window;

        // Once closed, the menu opens a new one.
        prompter.files.push_back(path);
        (main.get()->*c.read)();
        QApplication::processEvents();
        ASSERT_TRUE(Windows::Is_Shown(name)) << c.window;
        ASSERT_NE(c.instance(), nullptr) << c.window;
        c.instance()->Unload();
        QApplication::processEvents();
        EXPECT_FALSE(Windows::Is_Open(name)) << c.window;
    }
    EXPECT_EQ(prompter.unexpected, 0) << prompter.texts().join(u'|').toStdString();
}

} // namespace
