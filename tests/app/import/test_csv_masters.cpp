// The CSV import into unit-price masters, opened from the File menu while
// the master editor shows a master: GetCSV3/Work4 with standard lines and
// GetCSV4/Work5 with timber lines, below the editor; moves into the
// editor's grid by the layout of the master open, stored with the master
// when the editor closes, which closes either staging grid.
#include "../frame/FrameTestSupport.h"
#include "../tools/sort_key_dialogs.h"

#include "CSVDialog.h"
#include "CSVSheet.h"
#include "EditMast1.h"
#include "GetCSV3.h"
#include "GetCSV4.h"
#include "MastColumns.h"
#include "MastDB.h"
#include "Mast_Routines.h"
#include "StagedColumns.h"
#include "StagedMoves.h"
#include "StagingSortKey.h"
#include "Work4.h"
#include "Work5.h"
#include "Windows.h"

#include "codepage/codepage.h"
#include "grid/FlexGrid.h"

#include <QCheckBox>
#include <QComboBox>

using namespace frametest;
using sortkeytest::Answer_Next;
using sortkeytest::Column;
using ob::forms::Answer;

namespace {

namespace MS = MastColumns::Edit_Sekisan;
namespace MZ = MastColumns::Edit_Zaiseki;
namespace W4 = Staged_Columns::Work4;
namespace W5 = Staged_Columns::Work5;

QByteArray cp932(const QString& s) { return ob::codepage::encode(s).bytes; }

// The targets of the two dialogs, named by the first line of the files.
const QStringList Standard_Names{"名称", "規格", "単位", "仕入原価", "原価1", "原価2", "原価3", "備考"};
const QStringList Timber_Names{"材種", "等級", "厚", "幅", "長", "仕入原価", "原価1", "原価2", "原価3", "備考"};

class CSVMasters : public FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;

    void SetUp() override
    {
        FrameTest::SetUp();
        Start();
        Mast_Routines::Register();
        GetCSV3::Register_Routines();
        Work4::Register_Routines();
        GetCSV4::Register_Routines();
        Work5::Register_Routines();
        main->show();
        MastDB::Create_Master(Declare1::DB_Tanka, Declare1::RS_Index, QStringLiteral("内装"), false, 0, 3);
        MastDB::Create_Master(Declare1::DB_Tanka, Declare1::RS_Index, QStringLiteral("木材"), true, 0, 3);
        main->Set_Caption_To_Command4();
        Declare1::SeleM1_FLG = 0;
        dir = QDir::currentPath();
    }
    void TearDown() override
    {
        for (const char* name : {"Work4", "Work5"})
            if (CSV_Sheet* w = CSV_Sheet::Find(QString::fromLatin1(name))) {
                prompter.answers.push_front(Answer::Cancel);
                w->Unload();
            }
        if (Declare1::EditMast1_FLG == 1)
            EditMast1::Instance()->Unload();
        QApplication::processEvents();
        FrameTest::TearDown();
    }

    // The master of button k in the editor (the editor asked first).
    EditMast1& openMaster(int k)
    {
        prompter.answers.push_back(Answer::OK);
        main->Command4_Click(k);
        QApplication::processEvents();
        EXPECT_EQ(Declare1::EditMast1_FLG, 1);
        return *EditMast1::Instance();
    }
    QString file(const char* name, const QString& text)
    {
        const QString path = dir + u'/' + QString::fromLatin1(name);
        WriteAll(path, cp932(text));
        return path;
    }
    // The File menu's CSV command: the dialog, every target mapped to the
    // field named, the options given ticked, converted.
    CSV_Sheet* stage(const char* dialog, const char* sheet, const QString& path, const QStringList& names,
                     std::initializer_list<int> options = {})
    {
        prompter.files.push_back(path);
        main->mnuFRead2_Click();
        QApplication::processEvents();
        CSV_Dialog* d = CSV_Dialog::Find(QString::fromLatin1(dialog));
        if (!d)
            return nullptr;
        for (int t = 0; t < names.size(); ++t)
            d->Combo1(t).setEditText(names[t]);
        for (int k : options)
            d->Checks(k).setChecked(true);
        d->Check1->setChecked(true);
        d->Command1_Click(0);
        QApplication::processEvents();
        return CSV_Sheet::Find(QString::fromLatin1(sheet));
    }
    // Standard lines of the text given staged from a file of that name (Work4).
    CSV_Sheet* stageLines(const char* name, const QString& text)
    {
        return stage("GetCSV3", "Work4", file(name, text), Standard_Names);
    }
    void move(CSV_Sheet& w, int first, int last)
    {
        w.vsFlexGrid1->Select(first, 1, last, 1);
        w.Command1_Click(0);
        QApplication::processEvents();
    }
    QString lastMessage() const { return prompter.asked.empty() ? QString() : prompter.asked.back().text; }

    QString dir;
};

// The program end with a staging grid open below the master editor: the
// master is stored with the line moved into it, and the grid offers its
// rows left as its own closing does.
struct Sheet_At_End {
    int button;
    const char* dialog;
    const char* sheet;
    const char16_t* csv;
    QStringList names;
    std::initializer_list<int> options;
    const char* master;
    const char* field;
};

class CSVMastersAtEnd : public CSVMasters {
protected:
    void end_with(const Sheet_At_End& c)
    {
        EditMast1& editor = openMaster(c.button);
        const QString path = file("lines.csv", QString::fromUtf16(c.csv));
        CSV_Sheet* w = stage(c.dialog, c.sheet, path, c.names, c.options);
        ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
        move(*w, 1, 1);
        ASSERT_EQ(editor.vsFlexGrid1->TextMatrix(1, 2), QStringLiteral("桧"));
        prompter.answers = {Answer::OK, Answer::OK, Answer::OK};   // the end; save the rows left; done
        prompter.files = {dir + QStringLiteral("/rest")};
        prompter.asked.clear();
        main->close();
        QApplication::processEvents();
        EXPECT_EQ(quits, 1) << prompter.texts().join(u'|').toStdString();
        EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("積算システムを終了します。"),
                                                 QStringLiteral("CSVファイルを保存しますか？"),
                                                 QStringLiteral("保存が終了しました。")}));
        EXPECT_EQ(*Windows::Open_Flag(QString::fromLatin1(c.sheet)), 0);
        EXPECT_EQ(Declare1::EditMast1_FLG, 0);
        EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/rest.CSV")));
        auto db = ob::dao::Database::open(dir + QStringLiteral("/OBTanka10.mdb"));
        auto rs = db.openRecordset(QString::fromUtf8(c.master));
        QStringList stored;
        for (; !rs.eof(); rs.moveNext())
            stored << rs[QString::fromUtf8(c.field)].toText();
        EXPECT_EQ(stored, QStringList{QStringLiteral("桧")});
    }
};

// The grid of standard lines closes with the editor.
TEST_F(CSVMastersAtEnd, StandardLinesGrid)
{
    end_with({0, "GetCSV3", "Work4",
              u"名称,規格,単位,仕入原価,原価1,原価2,原価3,備考\r\n桧,特一,本,100,200,300,400,乾燥\r\n杉,,本,,500,,,\r\n",
              Standard_Names, {}, "内装", "名称"});
}

// The grid of timber lines stays open after the editor, and closes itself.
TEST_F(CSVMastersAtEnd, TimberLinesGrid)
{
    end_with({1, "GetCSV4", "Work5",
              u"材種,等級,厚,幅,長,仕入原価,原価1,原価2,原価3,備考\r\n桧,特一,200,0,4000,9000,10000,0,12000,丸\r\n"
              u"杉,一等,105,105,3000,,500,,,\r\n",
              Timber_Names, {4}, "木材", "材種"});
}

TEST_F(CSVMasters, StandardLinesGoIntoTheStandardMasterAndAreStoredWithIt)
{
    EditMast1& editor = openMaster(0);
    ASSERT_EQ(Declare1::Mast_Mode, QStringLiteral("sekisan"));
    ob::grid::FlexGrid& m = *editor.vsFlexGrid1;
    m.SetTextMatrix(1, MS::Col_Meishou, QStringLiteral("既存"));
    CSV_Sheet* w = stageLines("lines.csv", QStringLiteral("名称,規格,単位,仕入原価,原価1,原価2,原価3,備考\r\n"
                                                          "釘,N50,箱,800,\"1,000\",0,-50,鉄\r\n"
                                                          ",名無し,個,,700,,,\r\n"
                                                          "鋲,,本,,30,,,\r\n"));
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(Declare1::Work4_FLG, 1);
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    ASSERT_EQ(g.Cols(), 16);
    EXPECT_EQ(g.TextMatrix(0, W4::Col_Genka1), QStringLiteral("原価1"));
    EXPECT_EQ(g.TextMatrix(0, W4::Col_Sort_1), QStringLiteral("Sort_1"));
    // Below the master editor, which keeps the upper half.
    EXPECT_LE(editor.MdiWindow()->geometry().bottom(), w->MdiWindow()->y());

    move(*w, 1, 3);
    EXPECT_EQ(lastMessage(), Staged_Moves::Nameless_Message(QStringLiteral("名称"), 1));
    EXPECT_EQ(m.TextMatrix(2, MS::Col_Meishou), QStringLiteral("釘"));
    EXPECT_EQ(m.TextMatrix(2, MS::Col_Kikaku), QStringLiteral("N50"));
    EXPECT_EQ(m.TextMatrix(2, MS::Col_Tanni), QStringLiteral("箱"));
    EXPECT_EQ(m.ValueMatrix(2, MS::Col_Shiire), 800);
    EXPECT_EQ(m.ValueMatrix(2, MS::Col_Genka1), 1000);
    EXPECT_EQ(m.TextMatrix(2, MS::Col_Genka2), QString());   // 原価2 0 leaves the cell empty
    EXPECT_EQ(m.ValueMatrix(2, MS::Col_Genka3), -50);
    EXPECT_EQ(m.TextMatrix(2, MS::Col_Bikou), QStringLiteral("鉄"));
    EXPECT_EQ(m.TextMatrix(3, MS::Col_Meishou), QStringLiteral("鋲"));
    EXPECT_EQ(m.TextMatrix(3, 0), QStringLiteral("3"));
    EXPECT_EQ(m.Row(), 3);   // the cursor on the last line
    // The row without 名称 stayed and is not mixed into the next move.
    ASSERT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.TextMatrix(1, W4::Col_Kikaku), QStringLiteral("名無し"));
    m.SetTextMatrix(4, MS::Col_Genka1, QString());
    move(*w, 2, 2);   // the empty row of the skipped line
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(m.TextMatrix(4, MS::Col_Meishou), QString());

    // Closing the editor stores the master, then offers the rows left.
    prompter.answers = {Answer::Cancel};
    main->Command4_Click(0);
    QApplication::processEvents();
    EXPECT_EQ(Declare1::EditMast1_FLG, 0);
    EXPECT_EQ(Declare1::Work4_FLG, 0);
    EXPECT_EQ(lastMessage(), QStringLiteral("CSVファイルを保存しますか？"));
    ob::dao::Recordset rs = Declare1::DB_Tanka.openRecordset(QStringLiteral("内装"), QStringLiteral("ソート"));
    ASSERT_EQ(rs.recordCount(), 3);
    rs.moveNext();
    EXPECT_EQ(rs[QStringLiteral("名称")].toText(), QStringLiteral("釘"));
    EXPECT_EQ(rs[QStringLiteral("原価1")].toDouble(), 1000);
    EXPECT_EQ(rs[QStringLiteral("原価2")].toDouble(), 0);
}

// (Work4 opens only over a standard master, and closes with the editor, so
// its move into a timber master is tested without a screen.)
TEST_F(CSVMasters, TheRowsLeftAreSavedWithTheMasterColumns)
{
    EditMast1& editor = openMaster(0);
    CSV_Sheet* w = stageLines("lines.csv", QStringLiteral("名称,規格,単位,仕入原価,原価1,原価2,原価3,備考\r\n"
                                                          "杉,特一,本,100,200,300,400,乾燥\r\n"
                                                          "檜,,本,,500,,,\r\n"));
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    move(*w, 1, 1);
    EXPECT_EQ(editor.vsFlexGrid1->TextMatrix(1, MS::Col_Meishou), QStringLiteral("杉"));

    // "終　　了": the rows left saved under "rest"; the editor maximised.
    prompter.answers = {Answer::OK, Answer::OK};
    prompter.files = {dir + QStringLiteral("/rest")};
    w->Command1_Click(1);
    QApplication::processEvents();
    EXPECT_EQ(Declare1::Work4_FLG, 0);
    EXPECT_TRUE(editor.MdiWindow()->isMaximized());
    EXPECT_EQ(ReadAll(dir + QStringLiteral("/rest.CSV")),
              cp932(QStringLiteral("\"名称\",\"規格\",\"単位\",\"仕入原価\",\"原価1\",\"原価2\",\"原価3\",\"備考\"\r\n"
                                   "\"檜\",\"\",\"本\",0,500,0,0,\"\"\r\n")));
}

TEST_F(CSVMasters, TimberLinesGoIntoATimberMasterAndTheSheetClosesWithIt)
{
    EditMast1& timber = openMaster(1);
    ASSERT_EQ(Declare1::Mast_Mode, QStringLiteral("zaiseki"));
    const QString path = file("wood.csv", QStringLiteral("材種,等級,厚,幅,長,仕入原価,原価1,原価2,原価3,備考\r\n"
                                                         "桧,特一,200,0,4000,9000,10000,0,12000,丸\r\n"
                                                         "杉,一等,105,105,3000,,500,,,\r\n"));
    CSV_Sheet* w = stage("GetCSV4", "Work5", path, Timber_Names, {4});
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    ASSERT_EQ(g.Cols(), 19);
    EXPECT_EQ(g.TextMatrix(0, W5::Col_Shiire), QStringLiteral("仕入原価"));
    EXPECT_EQ(g.TextMatrix(1, W5::Col_Naga), QStringLiteral("4"));   // mm to m
    EXPECT_EQ(g.CellCheckedAt(1, W5::Col_Maruta), ob::grid::Check::Checked);
    move(*w, 1, 1);
    ob::grid::FlexGrid& m = *timber.vsFlexGrid1;
    EXPECT_EQ(m.TextMatrix(1, MZ::Col_Zaishu), QStringLiteral("桧"));
    EXPECT_EQ(m.CellCheckedAt(1, MZ::Col_Maruta), ob::grid::Check::Checked);
    EXPECT_EQ(m.TextMatrix(1, MZ::Col_Haba), QString());
    EXPECT_EQ(m.ValueMatrix(1, MZ::Col_Naga), 4);
    EXPECT_EQ(m.ValueMatrix(1, MZ::Col_Zaiseki), 0.16);
    EXPECT_EQ(m.ValueMatrix(1, MZ::Col_Genka1), 10000);
    EXPECT_EQ(m.TextMatrix(1, MZ::Col_Genka2), QString());

    // Another master: the timber master is stored, and Work5 closes with
    // it, offering the rows left.
    prompter.answers = {Answer::OK, Answer::Cancel};
    const size_t asked = prompter.asked.size();
    main->Command4_Click(0);
    QApplication::processEvents();
    ASSERT_EQ(Declare1::Mast_Mode, QStringLiteral("sekisan"));
    EXPECT_EQ(Declare1::Work5_FLG, 0);
    EXPECT_EQ(CSV_Sheet::Find(QStringLiteral("Work5")), nullptr);
    ASSERT_EQ(prompter.asked.size(), asked + 2);
    EXPECT_EQ(prompter.asked[asked + 1].text, QStringLiteral("CSVファイルを保存しますか？"));
    ob::dao::Recordset rs = Declare1::DB_Tanka.openRecordset(QStringLiteral("木材"), QStringLiteral("ソート"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs[QStringLiteral("材積")].toDouble(), 0.16);
    EXPECT_EQ(rs[QStringLiteral("丸太")].toLong() != 0, true);
}

// Figures as files write them go into the master; a line whose figure does
// not read is told by its row and column, stays on the sheet marked, and
// nothing of it reaches the master or its table.
TEST_F(CSVMasters, AFigureThatDoesNotReadKeepsItsLineOnTheSheetMarked)
{
    EditMast1& editor = openMaster(0);
    CSV_Sheet* w = stageLines("prices.csv", QStringLiteral("名称,規格,単位,仕入原価,原価1,原価2,原価3,備考\r\n"
                                                           "釘,,本,\"¥2,000\",１，５００,,,\r\n"
                                                           "板,,枚,,abc,,,\r\n"));
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    prompter.asked.clear();
    prompter.answers.push_back(Answer::OK);
    move(*w, 1, 2);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("次の行は移動しませんでした。\nファイルの 3 行目の「原価1」は数値ではありません。")});
    ob::grid::FlexGrid& m = *editor.vsFlexGrid1;
    EXPECT_EQ(m.TextMatrix(1, MS::Col_Meishou), QStringLiteral("釘"));
    EXPECT_EQ(m.ValueMatrix(1, MS::Col_Shiire), 2000);
    EXPECT_EQ(m.ValueMatrix(1, MS::Col_Genka1), 1500);
    EXPECT_EQ(m.TextMatrix(2, MS::Col_Meishou), QString());
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    EXPECT_EQ(g.TextMatrix(1, W4::Col_Meishou), QStringLiteral("板"));
    EXPECT_EQ(g.CellBackColorAt(1, W4::Col_Meishou), CSV_Sheet::Refused_Row_Color);

    // Stored with the master as it closes: the line that moved only.
    prompter.answers = {Answer::Cancel};
    main->Command4_Click(0);
    QApplication::processEvents();
    EXPECT_EQ(Declare1::EditMast1_FLG, 0);
    ob::dao::Recordset rs = Declare1::DB_Tanka.openRecordset(QStringLiteral("内装"), QStringLiteral("ソート"));
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs[QStringLiteral("名称")].toText(), QStringLiteral("釘"));
    EXPECT_EQ(rs[QStringLiteral("仕入原価")].toDouble(), 2000);
    EXPECT_EQ(rs[QStringLiteral("原価1")].toDouble(), 1500);
}

// Prices move into the master exactly as the file writes them, to the
// ten-thousandth (the ends of the money range too), and are stored so when
// the master closes; one whose rounding leaves the range stays on the
// sheet, told by its line of the file, and the master's save stores the rest.
TEST_F(CSVMasters, PricesMoveExactlyAndOneBeyondTheRangeStaysNamedByItsLine)
{
    EditMast1& editor = openMaster(0);
    CSV_Sheet* w = stageLines("edge.csv", QStringLiteral("名称,規格,単位,仕入原価,原価1,原価2,原価3,備考\r\n"
                                                         "端,,本,922337203685477.5807,-922337203685477.5807,0.0001,"
                                                         "\"1,234,567.89\",\r\n"
                                                         "外,,本,922337203685477.58075,,,,\r\n"
                                                         "中,,本,,12.34567,,,\r\n"));
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    prompter.asked.clear();
    move(*w, 1, 3);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("次の行は移動しませんでした。\nファイルの 3 行目の「仕入原価」の値が大きすぎます。")});
    ob::grid::FlexGrid& m = *editor.vsFlexGrid1;
    struct Cell {
        int row, col;
        const char* text;
    };
    const Cell moved[] = {{1, MS::Col_Shiire, "922337203685477.5807"}, {1, MS::Col_Genka1, "-922337203685477.5807"},
                          {1, MS::Col_Genka2, "0.0001"},               {1, MS::Col_Genka3, "1234567.89"},
                          {2, MS::Col_Meishou, "中"},                  {2, MS::Col_Genka1, "12.3457"}};
    for (const Cell& c : moved)
        EXPECT_EQ(m.TextMatrix(c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    ASSERT_GE(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, W4::Col_Meishou), QStringLiteral("外"));
    EXPECT_EQ(g.CellBackColorAt(1, W4::Col_Meishou), CSV_Sheet::Refused_Row_Color);

    prompter.answers = {Answer::Cancel};
    main->Command4_Click(0);
    QApplication::processEvents();
    EXPECT_EQ(Declare1::EditMast1_FLG, 0);
    EXPECT_FALSE(prompter.texts().join(u'|').contains(QStringLiteral("保存できませんでした"))) << prompter.texts().join(u'|').toStdString();
    ob::dao::Recordset rs = Declare1::DB_Tanka.openRecordset(QStringLiteral("内装"), QStringLiteral("ソート"));
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs[QStringLiteral("仕入原価")].money().toString(), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(rs[QStringLiteral("原価1")].money().toString(), QStringLiteral("-922337203685477.5807"));
    EXPECT_EQ(rs[QStringLiteral("原価2")].money(), ob::rt::Money::fromScaled(1));
    rs.moveNext();
    EXPECT_EQ(rs[QStringLiteral("原価1")].money().toString(), QStringLiteral("12.3457"));
}

TEST_F(CSVMasters, ClosingTheEditorClosesEitherStagingGrid)
{
    struct Case {
        int button;
        const char* dialog;
        const char* sheet;
        const char* csv;
        QStringList names;
        int* flag;
    };
    const Case cases[] = {
        {0, "GetCSV3", "Work4", "名称\r\n釘\r\n", {"名称"}, &Declare1::Work4_FLG},
        {1, "GetCSV4", "Work5", "材種\r\n杉\r\n", {"材種"}, &Declare1::Work5_FLG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        openMaster(c.button);
        CSV_Sheet* w = stage(c.dialog, c.sheet, file("close.csv", QString::fromUtf8(c.csv)), c.names);
        ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
        ASSERT_EQ(*c.flag, 1);
        prompter.answers = {Answer::Cancel};
        EditMast1::Instance()->Unload();
        QApplication::processEvents();
        EXPECT_EQ(Declare1::EditMast1_FLG, 0);
        EXPECT_EQ(*c.flag, 0);
        EXPECT_EQ(CSV_Sheet::Find(QString::fromLatin1(c.sheet)), nullptr);
        EXPECT_EQ(lastMessage(), QStringLiteral("CSVファイルを保存しますか？"));
    }
}

TEST_F(CSVMasters, AMoveThatDoesNotFitIntoTheMasterIsRefused)
{
    EditMast1& editor = openMaster(0);
    ob::grid::FlexGrid& m = *editor.vsFlexGrid1;
    const int last = m.Rows() - 1;
    m.SetTextMatrix(last - 1, MS::Col_Meishou, QStringLiteral("最後から二行目"));
    CSV_Sheet* w = stage("GetCSV3", "Work4", file("two.csv", QStringLiteral("名称\r\nA\r\nB\r\n")), {"名称"});
    ASSERT_NE(w, nullptr);
    move(*w, 1, 2);
    EXPECT_EQ(lastMessage(), Staged_Moves::No_Master_Room_Message());
    EXPECT_EQ(w->vsFlexGrid1->Rows(), 4);
    EXPECT_EQ(m.TextMatrix(last, MS::Col_Meishou), QString());
    move(*w, 1, 1);
    EXPECT_EQ(m.TextMatrix(last, MS::Col_Meishou), QStringLiteral("A"));
}

TEST_F(CSVMasters, TheTimberStagingGridSortsFromTheEditMenu)
{
    openMaster(1);
    CSV_Sheet* w = stage("GetCSV4", "Work5", file("sort.csv", QStringLiteral("材種,厚\r\n杉,90\r\n桧,105\r\n松,12\r\n")),
                         {"材種", "", "厚"});
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    g.Select(1, W5::Col_Atsu);
    main->mdiArea()->setActiveSubWindow(w->MdiWindow());
    main->Edit_Command(MDIForm1::EditCommand::SortDesc, MDIForm1::Route::Edit);
    // By value: 105, 90, 12, then the empty row the skipped line left.
    EXPECT_EQ(g.TextMatrix(1, W5::Col_Zaishu), QStringLiteral("桧"));
    EXPECT_EQ(g.TextMatrix(2, W5::Col_Zaishu), QStringLiteral("杉"));
    EXPECT_EQ(g.TextMatrix(3, W5::Col_Zaishu), QStringLiteral("松"));
    EXPECT_EQ(g.TextMatrix(3, 0), QStringLiteral("3"));
}

TEST_F(CSVMasters, TheTimberStagingGridSortsByTheKeysOfItsDialog)
{
    Staging_Sort_Key::Register_Routines();
    openMaster(1);
    CSV_Sheet* w = stage("GetCSV4", "Work5", file("keys.csv", QStringLiteral("材種,厚\r\n杉,90\r\n桧,105\r\n松,12\r\n")),
                         {"材種", "", "厚"});
    ASSERT_NE(w, nullptr) << prompter.texts().join(u'|').toStdString();
    ob::grid::FlexGrid& g = *w->vsFlexGrid1;
    main->mdiArea()->setActiveSubWindow(w->MdiWindow());
    QApplication::processEvents();
    // 厚 descending from the popup menu: by value, the empty row the skipped line left last.
    Answer_Next<W5_SKey>(1, {QStringLiteral("厚")});
    main->Edit_Command(MDIForm1::EditCommand::SortKey, MDIForm1::Route::Popup3);
    EXPECT_EQ(Column(g, W5::Col_Zaishu), (QStringList{"桧", "杉", "松", ""}));
    EXPECT_EQ(Column(g, W5::Col_Sort_1), (QStringList{"105", "90", "12", ""}));
    // 材種 ascending from the Edit menu; a typed key that is no entry ends the keys.
    Answer_Next<W5_SKey>(0, {QStringLiteral("材種"), QStringLiteral("樹種"), QStringLiteral("厚")});
    main->Edit_Command(MDIForm1::EditCommand::SortKey, MDIForm1::Route::Edit);
    EXPECT_EQ(Column(g, W5::Col_Zaishu), (QStringList{"", "杉", "松", "桧"}));
    EXPECT_EQ(Column(g, 0), (QStringList{"1", "2", "3", "4"}));
}

} // namespace
