// The master windows as Qt widgets offscreen: the editor (layout, volume on
// dimension edits, saving at closing and reopening, failed opens and saves,
// deletions, paste, CSV), the picker (rows shown, picks into the detail
// grid) and the dialogs of the master index.
#include "mast_fixture.h"

#include "EditMast1.h"
#include "Main002Columns.h"
#include "MastColumns.h"
#include "MastDialogs.h"
#include "MastRows.h"
#include "SeleMast1.h"

#include "forms/Controls.h"
#include "forms/Runtime.h"
#include "runtime/errors.h"
#include "small_disk.h"
#include "runtime/text.h"
#include "grid/FlexGrid.h"
#include "grid_typing.h"

#include <QApplication>
#include <QFile>

using namespace Declare1;
using ob::forms::Answer;
using ob::grid::Check;

namespace {

namespace EZ = MastColumns::Edit_Zaiseki;
namespace E = MastColumns::Edit_Sekisan;

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class EditMast1Test : public MastFixture {
protected:
    std::unique_ptr<EditMast1> editor;

    void TearDown() override
    {
        if (editor && EditMast1_FLG == 1)
            editor->Unload();
        editor.reset();
        MastFixture::TearDown();
    }
    ob::grid::FlexGrid& grid() { return *editor->vsFlexGrid1; }
    void open(const QString& name)
    {
        editor = std::make_unique<EditMast1>();
        Mast_TBL = name;
        editor->Show();
    }
    // A cell typed by the user: its text, then the after-edit event.
    void type(int r, int c, const QString& text)
    {
        grid().Select(r, c);
        grid().SetTextMatrix(r, c, text);
        editor->vsFlexGrid1_AfterEdit(r, c);
    }
    int rows(const QString& master)
    {
        return count(DB_Tanka_Path, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(master));
    }
};

TEST_F(EditMast1Test, ATimberMasterComputesItsVolumeAndComesBackInSortOrder)
{
    create(QStringLiteral("杉材"), true);
    addRow(QStringLiteral("杉材"), 2, {{QStringLiteral("材種"), QStringLiteral("二番")}, {QStringLiteral("丸太"), 1}});
    addRow(QStringLiteral("杉材"), 1, {{QStringLiteral("材種"), QStringLiteral("一番")}, {QStringLiteral("材積"), 0.5}});
    open(QStringLiteral("杉材"));
    ASSERT_EQ(EditMast1_FLG, 1);
    EXPECT_EQ(Mast_Mode, QStringLiteral("zaiseki"));
    EXPECT_EQ(grid().Cols(), EZ::Cols);
    EXPECT_EQ(grid().Rows(), MastRows::Max_Lines + 1);
    EXPECT_EQ(grid().TextMatrix(0, EZ::Col_Shiire), QStringLiteral("仕入原価(/m3)"));
    EXPECT_EQ(grid().TextMatrix(1, EZ::Col_Zaishu), QStringLiteral("一番"));
    EXPECT_EQ(grid().TextMatrix(1, EZ::Col_Zaiseki), QStringLiteral(".5"));   // as stored, not recomputed
    EXPECT_EQ(grid().CellCheckedAt(2, EZ::Col_Maruta), Check::Checked);
    EXPECT_EQ(grid().CellCheckedAt(1, EZ::Col_Maruta), Check::Unchecked);
    EXPECT_EQ(grid().TextMatrix(100, 0), QStringLiteral("100"));

    type(3, EZ::Col_Zaishu, QStringLiteral("三番"));
    type(3, EZ::Col_Atsu, QStringLiteral("105"));
    EXPECT_EQ(grid().TextMatrix(3, EZ::Col_Zaiseki), QStringLiteral("0"));   // 長 still missing
    type(3, EZ::Col_Haba, QStringLiteral("105"));
    type(3, EZ::Col_Naga, QStringLiteral("4"));
    EXPECT_EQ(grid().TextMatrix(3, EZ::Col_Zaiseki), QStringLiteral(".0441"));
    grid().SetCellCheckedRange(3, EZ::Col_Maruta, 3, EZ::Col_Maruta, Check::Checked);
    editor->vsFlexGrid1_AfterEdit(3, EZ::Col_Maruta);
    EXPECT_EQ(grid().TextMatrix(3, EZ::Col_Zaiseki), QStringLiteral(".0441"));   // the box alone changes nothing
    type(3, EZ::Col_Atsu, QStringLiteral("150"));
    type(3, EZ::Col_Naga, QStringLiteral("6"));
    EXPECT_EQ(grid().TextMatrix(3, EZ::Col_Zaiseki), QStringLiteral(".1536"));

    ASSERT_TRUE(editor->Unload());
    EXPECT_EQ(EditMast1_FLG, 0);
    EXPECT_TRUE(Mast_Mode.isEmpty());
    EXPECT_TRUE(Mast_TBL.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("杉材")), 3);
    open(QStringLiteral("杉材"));
    EXPECT_EQ(grid().TextMatrix(1, EZ::Col_Zaishu), QStringLiteral("一番"));
    EXPECT_EQ(grid().TextMatrix(2, EZ::Col_Zaishu), QStringLiteral("二番"));
    EXPECT_EQ(grid().TextMatrix(3, EZ::Col_Zaishu), QStringLiteral("三番"));
    EXPECT_EQ(grid().TextMatrix(3, EZ::Col_Zaiseki), QStringLiteral(".1536"));
    EXPECT_EQ(grid().CellCheckedAt(3, EZ::Col_Maruta), Check::Checked);
}

// Prices and sizes typed as people type them: full-width digits and
// commas are taken, a text that is no number or too large for its field is
// told by the cell's caption and the cell keeps what it held; what reaches
// the table after closing is what the cells show.
TEST_F(EditMast1Test, TypedPricesAndSizesAreReadOrRefusedByTheirCell)
{
    struct Case {
        bool timber;
        int col;
        const char* typed;
        const char* shown;     // the cell afterwards ("500" / "150": the old value kept)
        const char* message;   // empty: none
        double stored;
        double sides = 105;    // 幅 and 長 (mm and m) of a timber row
    };
    const Case cases[] = {
        {false, E::Col_Genka1, "１２３４", "1234", "", 1234},
        {false, E::Col_Genka1, "１，２００", "1200", "", 1200},
        {false, E::Col_Shiire, "¥2,000", "2000", "", 2000},
        {false, E::Col_Genka1, "1e999", "500", "「原価1」には数値を入力して下さい。", 500},
        {false, E::Col_Genka2, "abc", "500", "「原価2」には数値を入力して下さい。", 500},
        {false, E::Col_Genka3, "99999999999999999", "500", "「原価3」の値が大きすぎます。", 500},
        {false, E::Col_Genka1, "", "", "", 0},   // empty = 0
        {false, E::Col_Genka2, "1.23456", "1.2346", "", 1.2346},   // shown as stored
        {true, EZ::Col_Atsu, "１０５", "105", "", 105},
        {true, EZ::Col_Atsu, "12abc", "150", "「厚(mm)」には数値を入力して下さい。", 150},
        {true, EZ::Col_Shiire, "１２３４", "1234", "", 1234},
        // sizes beyond the volume's arithmetic are too large, never a volume of 0
        {true, EZ::Col_Atsu, "12345678901234", "150", "「厚(mm)」の値が大きすぎます。", 150, 12345678901234.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString name = (c.timber ? QStringLiteral("杉材%1") : QStringLiteral("部材%1")).arg(++n);
        const QString field = MastColumns::Edit_Table(c.timber).At(c.col)->field;
        create(name, c.timber);
        addRow(name, 1,
               c.timber ? std::vector<std::pair<QString, QVariant>>{{QStringLiteral("材種"), QStringLiteral("杉")},
                                                                    {QStringLiteral("厚"), 150},
                                                                    {QStringLiteral("幅"), c.sides},
                                                                    {QStringLiteral("長"), c.sides},
                                                                    {field, 150}}
                        : std::vector<std::pair<QString, QVariant>>{{QStringLiteral("名称"), QStringLiteral("柱")},
                                                                    {field, 500}});
        open(name);
        prompter.asked.clear();
        ob::testsupport::typeInto(grid(), 1, c.col, QString::fromUtf8(c.typed));
        EXPECT_EQ(grid().TextMatrix(1, c.col), QString::fromUtf8(c.shown));
        if (*c.message)
            EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(u'|').toStdString();
        ASSERT_TRUE(editor->Unload());
        editor.reset();
        ob::dao::Recordset rs = DB_Tanka.openRecordset(name);
        ASSERT_EQ(rs.recordCount(), 1);
        const ob::dao::Field f = rs[field];
        if (MastColumns::Edit_Table(c.timber).At(c.col)->kind == GridWindow::Kind::Money)
            EXPECT_EQ(f.money(), ob::rt::Money::fromDouble(c.stored));
        else
            EXPECT_DOUBLE_EQ(f.toDouble(), c.stored);
        rs.close();
    }
}

// The unit column offers the unit list and takes typing: what is typed is
// taken on Enter as it stands, an item of the list or not.
TEST_F(EditMast1Test, ATypedUnitIsTakenOnEnterAsItStands)
{
    Tanni_List[0] = QStringLiteral("m2");
    Tanni_List[1] = QStringLiteral("m");
    Tanni_List[2] = QStringLiteral("本");
    Tanni_Count = 2;
    create(QStringLiteral("部材"), false);
    open(QStringLiteral("部材"));
    QApplication::processEvents();
    for (const char* typed : {"m2", "m", "M2", "kg"}) {
        ob::testsupport::typeKeys(grid(), 1, E::Col_Tanni, QString::fromUtf8(typed));
        EXPECT_FALSE(grid().IsEditing()) << typed;
        EXPECT_EQ(grid().TextMatrix(1, E::Col_Tanni), QString::fromUtf8(typed));
    }
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join(u'|').toStdString();
}

// A paste takes the numbers it can read and leaves the other cells alone, told once.
TEST_F(EditMast1Test, PasteLeavesCellsWhoseNumbersDoNotRead)
{
    create(QStringLiteral("部材"), false);
    open(QStringLiteral("部材"));
    ob::forms::Clipboard::SetText(QStringLiteral("柱\t\t\t１，２００\t1e999\t３００\r\n"));
    grid().Select(1, E::Col_Meishou);
    editor->EditMast1_Get_Clipboard();
    EXPECT_EQ(grid().TextMatrix(1, E::Col_Shiire), QStringLiteral("1200"));
    EXPECT_EQ(grid().TextMatrix(1, E::Col_Genka1), QString());
    EXPECT_EQ(grid().TextMatrix(1, E::Col_Genka2), QStringLiteral("300"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("次の欄は貼り付けませんでした。\n"
                                                           "1 行目の「原価1」は数値ではありません。")});

    // Texts longer than their fields and prices beyond the money range are
    // left out the same way, each told by its row and column; the row keeps
    // what it held, the fields that fit land.
    prompter.asked.clear();
    ob::forms::Clipboard::SetText(QString(61, u'名') + "\t" + QString(61, u'規') + "\t" + QString(11, u'本') + "\t"
                                  + "922337203685477.5808\t" + "922337203685477.5807\r\n");
    grid().Select(1, E::Col_Meishou);
    editor->EditMast1_Get_Clipboard();
    EXPECT_EQ(grid().TextMatrix(1, E::Col_Meishou), QStringLiteral("柱"));
    EXPECT_EQ(grid().TextMatrix(1, E::Col_Kikaku), QString());
    EXPECT_EQ(grid().TextMatrix(1, E::Col_Tanni), QString());
    EXPECT_EQ(grid().TextMatrix(1, E::Col_Shiire), QStringLiteral("1200"));
    EXPECT_EQ(grid().TextMatrix(1, E::Col_Genka1), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("次の欄は貼り付けませんでした。\n"
                                                           "1 行目の「名　称」は 60 文字までです。\n"
                                                           "1 行目の「規格・仕様」は 60 文字までです。\n"
                                                           "1 行目の「単位」は 10 文字までです。\n"
                                                           "1 行目の「仕入原価」の値が大きすぎます。")});
}

// A size pasted whose volume cannot be computed is left out as a typed one
// is, named by its row and column; the row keeps its size.
TEST_F(EditMast1Test, APastedSizeBeyondTheVolumesArithmeticIsLeftOut)
{
    create(QStringLiteral("杉材"), true);
    addRow(QStringLiteral("杉材"), 1,
           {{QStringLiteral("材種"), QStringLiteral("杉")}, {QStringLiteral("厚"), 150},
            {QStringLiteral("幅"), 12345678901234.0}, {QStringLiteral("長"), 12345678901234.0}});
    open(QStringLiteral("杉材"));
    prompter.asked.clear();
    ob::forms::Clipboard::SetText(QStringLiteral("12345678901234\r\n"));
    grid().Select(1, EZ::Col_Atsu);
    editor->EditMast1_Get_Clipboard();
    EXPECT_EQ(grid().TextMatrix(1, EZ::Col_Atsu), QStringLiteral("150"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("次の欄は貼り付けませんでした。\n"
                                                           "1 行目の「厚(mm)」の値が大きすぎます。")});
}

TEST_F(EditMast1Test, AnEditorThatDidNotOpenWritesNoTableWhenItCloses)
{
    create(QStringLiteral("杉材"), true);
    addRow(QStringLiteral("杉材"), 1, {{QStringLiteral("材種"), QStringLiteral("一番")}});
    Mast_Mode = QStringLiteral("zaiseki");
    open(QStringLiteral("ない"));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("該当するマスターファイルが有りません。")});
    EXPECT_EQ(EditMast1_FLG, 0);
    EXPECT_TRUE(Mast_Mode.isEmpty());
    EXPECT_TRUE(editor->Unload());
    EXPECT_EQ(rows(QStringLiteral("杉材")), 1);
    EXPECT_EQ(editor->Search_Last_Row(), 1);
    editor->EditMast1_Array();   // commands do nothing without a master
}

TEST_F(EditMast1Test, AMasterLargerThanTheGridIsNotOpened)
{
    create(QStringLiteral("大"), false);
    DB_Tanka.beginTrans();
    ob::dao::Recordset rs = DB_Tanka.openRecordset(QStringLiteral("大"));
    for (int i = 0; i <= MastRows::Max_Lines; ++i) {
        rs.addNew();
        rs[QStringLiteral("名称")].setValue(QStringLiteral("x"));
        rs.update();
    }
    DB_Tanka.commitTrans();
    rs.close();
    open(QStringLiteral("大"));
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains(QStringLiteral("8000")));
    EXPECT_EQ(EditMast1_FLG, 0);
    EXPECT_TRUE(editor->Unload());
    EXPECT_EQ(rows(QStringLiteral("大")), MastRows::Max_Lines + 1);
}

TEST_F(EditMast1Test, ASaveTheDatabaseRefusesKeepsTheEditorOpenAndNamesTheRow)
{
    create(QStringLiteral("内装"), false);
    open(QStringLiteral("内装"));
    grid().SetTextMatrix(1, E::Col_Meishou, QStringLiteral("a"));
    grid().SetTextMatrix(4, E::Col_Meishou, QString(61, u'長'));   // longer than 名称 holds
    EXPECT_FALSE(editor->Unload());
    EXPECT_EQ(EditMast1_FLG, 1);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("マスターを保存できませんでした。\n4 行目："))) << prompter.texts()[0].toStdString();
    EXPECT_EQ(rows(QStringLiteral("内装")), 0);
    grid().SetTextMatrix(4, E::Col_Meishou, QStringLiteral("b"));
    EXPECT_TRUE(editor->Unload());
    EXPECT_EQ(rows(QStringLiteral("内装")), 2);
}

// A price beyond the money range stops the save like any other refusal: the
// editor stays, nothing is stored, no transaction is left open. Mended, the
// save is committed (another connection sees it), and so is what is saved
// afterwards: a new master outlives the closing of the databases. Typing
// refuses such a price, so the cell is written as code writes it.
TEST_F(EditMast1Test, APriceBeyondTheMoneyRangeLeavesNoTransactionOpen)
{
    create(QStringLiteral("内装"), false);
    addRow(QStringLiteral("内装"), 1, {{QStringLiteral("名称"), QStringLiteral("既存")}});
    open(QStringLiteral("内装"));
    type(2, E::Col_Meishou, QStringLiteral("追加"));
    grid().SetTextMatrix(2, E::Col_Shiire, QStringLiteral("999999999999999"));
    EXPECT_FALSE(editor->Unload());
    EXPECT_EQ(EditMast1_FLG, 1);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(prompter.texts()[0], QStringLiteral("マスターを保存できませんでした。\n2 行目：オーバーフローしました。"));
    EXPECT_EQ(DB_Tanka.transactionDepth(), 0);
    EXPECT_EQ(rows(QStringLiteral("内装")), 1);

    type(2, E::Col_Shiire, QStringLiteral("1500"));
    EXPECT_TRUE(editor->Unload());
    EXPECT_EQ(DB_Tanka.transactionDepth(), 0);
    EXPECT_EQ(count(DB_Tanka_Path, QStringLiteral("SELECT 仕入原価 / 10000 FROM 内装 WHERE 名称 = '追加'")), 1500);

    NewMast1 d;
    d.Load();
    d.Text1->setText(QStringLiteral("杉材"));
    d.Command1_Click(0);
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("マスター 杉材 を作成しました。"));
    d.Unload();
    File1::DB_Close_RTN();
    EXPECT_EQ(rows(QStringLiteral("内装")), 2);
    EXPECT_EQ(count(DB_Tanka_Path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = '杉材'")), 1);
    EXPECT_EQ(count(DB_Tanka_Path, QStringLiteral("SELECT count(*) FROM インデックス WHERE TBL名称 = '杉材'")), 1);
}

TEST_F(EditMast1Test, DeletingRowsDeletesTheirRecordsAtOnce)
{
    create(QStringLiteral("内装"), false);
    for (int i = 1; i <= 5; ++i)
        addRow(QStringLiteral("内装"), i, {{QStringLiteral("名称"), QStringLiteral("品%1").arg(i)}});
    open(QStringLiteral("内装"));
    grid().Select(3, 2, 4, 2);
    editor->EditMast1_RemoveItem();
    EXPECT_EQ(rows(QStringLiteral("内装")), 3);
    EXPECT_EQ(grid().TextMatrix(3, E::Col_Meishou), QStringLiteral("品5"));
    // A tidy removes a row whose 名称 and 規格・仕様 were emptied, with its record.
    grid().SetTextMatrix(1, E::Col_Meishou, QString());
    grid().SetTextMatrix(1, E::Col_Shiire, QStringLiteral("500"));
    editor->EditMast1_Array();
    EXPECT_EQ(rows(QStringLiteral("内装")), 2);
    EXPECT_EQ(grid().TextMatrix(1, E::Col_Meishou), QStringLiteral("品2"));
}

TEST_F(EditMast1Test, PasteLeavesTextsLongerThanTheirFieldsAndTheLogBox)
{
    create(QStringLiteral("杉材"), true);
    open(QStringLiteral("杉材"));
    ob::forms::Clipboard::SetText(QString(70, u'杉') + QStringLiteral("\t特1\t丸太\t105\r\n"));
    grid().Select(1, EZ::Col_Zaishu);
    editor->EditMast1_Get_Clipboard();
    // The 材種 is not cut: the cell is left, and told.
    EXPECT_EQ(grid().TextMatrix(1, EZ::Col_Zaishu), QString());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("次の欄は貼り付けませんでした。\n"
                                                           "1 行目の「材　種」は 60 文字までです。")});
    EXPECT_EQ(grid().TextMatrix(1, EZ::Col_Toukyu), QStringLiteral("特1"));
    EXPECT_EQ(grid().TextMatrix(1, EZ::Col_Maruta), QString());
    EXPECT_EQ(grid().CellCheckedAt(1, EZ::Col_Maruta), Check::Unchecked);
    EXPECT_EQ(grid().TextMatrix(1, EZ::Col_Atsu), QStringLiteral("105"));
    EXPECT_EQ(grid().TextMatrix(1, EZ::Col_Zaiseki), QString());   // a paste computes nothing
    // Inserted rows of a timber master get an unticked box.
    grid().Select(1, EZ::Col_Zaishu, 2, EZ::Col_Zaishu);
    editor->EditMast1_AddItem();
    EXPECT_EQ(grid().CellCheckedAt(1, EZ::Col_Maruta), Check::Unchecked);
    EXPECT_EQ(grid().TextMatrix(3, EZ::Col_Toukyu), QStringLiteral("特1"));
}

// On a full disk the export leaves the file there byte for byte and tells
// the full-disk text; with room the same export writes the whole file.
TEST_F(EditMast1Test, CsvOutputOnAFullDiskLeavesTheOldFileAndIsTold)
{
    ob::testsupport::Small_Disk disk;
    create(QStringLiteral("内装"), false);
    open(QStringLiteral("内装"));
    const QString path = disk.file(QStringLiteral("out.csv"));
    ob::testsupport::Write_File(path, "old contents\r\n");
    grid().SetTextMatrix(2, E::Col_Meishou, QStringLiteral("床"));
    disk.fill();
    prompter.files.push_back(path);
    editor->EditMast1_OutPut_CSV();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.contains(ob::rt::diskFullText())) << prompter.asked[0].text.toStdString();
    EXPECT_EQ(fileBytes(path), QByteArray("old contents\r\n"));
    disk.free();
    prompter.files.push_back(path);
    editor->EditMast1_OutPut_CSV();
    EXPECT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(fileBytes(path).endsWith("\"\x8f\xb0\",\"\",\"\",\"0\",\"0\",\"0\",\"0\",\"\"\r\n"));   // "床"
}

TEST_F(EditMast1Test, CsvOutputWritesTheGridOrLeavesAnExistingFileAlone)
{
    create(QStringLiteral("内装"), false);
    open(QStringLiteral("内装"));
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents\r\n");
    }
    grid().SetTextMatrix(21, E::Col_Meishou, QStringLiteral("下"));   // below twenty empty rows: still a line
    grid().SetTextMatrix(21, E::Col_Meishou, QString());
    prompter.files.push_back(path);
    editor->EditMast1_OutPut_CSV();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("データがありません。")});
    EXPECT_EQ(fileBytes(path), QByteArray("old contents\r\n"));
    grid().SetTextMatrix(2, E::Col_Meishou, QStringLiteral("a\"b"));
    prompter.files.push_back(path);
    editor->EditMast1_OutPut_CSV();
    EXPECT_EQ(fileBytes(path), QByteArray("\"\x96\xbc\x8f\xcc\",\"\x8b\x4b\x8a\x69\x81\x45\x8e\x64\x97\x6c\",\"\x92\x50\x88\xca\","
                                          "\"\x8e\x64\x93\xfc\x8c\xb4\x89\xbf\",\"\x8c\xb4\x89\xbf\x82\x50\","
                                          "\"\x8c\xb4\x89\xbf\x82\x51\",\"\x8c\xb4\x89\xbf\x82\x52\",\"\x94\xf5\x8d\x6c\"\r\n"
                                          "\"\",\"\",\"\",\"0\",\"0\",\"0\",\"0\",\"\"\r\n"
                                          "\"a\"\"b\",\"\",\"\",\"0\",\"0\",\"0\",\"0\",\"\"\r\n"));
    EXPECT_EQ(prompter.fileRequests.back().fileName, path);   // the name offered again
}

// ---- The picker ----------------------------------------------------------------------

// The detail grid's cells as the picker reaches them.
class Forwarding final : public GridWindow::Cells {
public:
    explicit Forwarding(GridWindow::Cells& c) : m_c(c) {}
    int Rows() const override { return m_c.Rows(); }
    int Cols() const override { return m_c.Cols(); }
    void SetRows(int n) override { m_c.SetRows(n); }
    QString TextMatrix(int r, int c) const override { return m_c.TextMatrix(r, c); }
    QStringView TextRef(int r, int c) const override { return m_c.TextRef(r, c); }
    void SetTextMatrix(int r, int c, const QString& t) override { m_c.SetTextMatrix(r, c, t); }
    Check CellCheckedAt(int r, int c) const override { return m_c.CellCheckedAt(r, c); }
    int ColWidth(int c) const override { return m_c.ColWidth(c); }

private:
    GridWindow::Cells& m_c;
};

class SeleMast1Test : public MastFixture {
protected:
    GridWindow::DataCells detail{101, Main002Columns::Sekisan::Cols};
    std::unique_ptr<SeleMast1> picker;
    int lastRowMoves = 0, renumbers = 0;

    void SetUp() override
    {
        MastFixture::SetUp();
        SeleMast1_Detail& d = SeleMast1::Detail();
        d.Cells = [this] { return std::make_unique<Forwarding>(detail); };
        d.Tick = [this](int r, int c) { detail.SetCellChecked(r, c, Check::Checked); };
        d.Move_Last_Row = [this] { ++lastRowMoves; };
        d.Reset_LineNo = [this] { ++renumbers; };
        Main002_FLG = 1;
        Sekisan_Mode = QStringLiteral("sekisan");
    }
    void TearDown() override
    {
        if (picker && SeleMast1_FLG == 1)
            picker->Unload();
        picker.reset();
        SeleMast1::Detail() = {};
        MastFixture::TearDown();
    }
    ob::grid::FlexGrid& grid() { return *picker->vsFlexGrid1; }
    void open(const QString& name)
    {
        picker = std::make_unique<SeleMast1>();
        Mast_TBL = name;
        picker->Show();
        picker->SeleMast1_Set_vsF1();
    }
};

namespace P = MastColumns::Pick_Sekisan;
namespace DS = Main002Columns::Sekisan;

TEST_F(SeleMast1Test, ThePickerShowsPricesAsPlainNumbersAndPicksTheSelectionInOrder)
{
    create(QStringLiteral("内装"), false, 1, 3);
    for (int i = 1; i <= 10; ++i)
        addRow(QStringLiteral("内装"), i,
               {{QStringLiteral("名称"), QStringLiteral("品%1").arg(i)}, {QStringLiteral("仕入原価"), i == 1 ? 0 : 700},
                {QStringLiteral("原価1"), 1200}, {QStringLiteral("原価2"), i == 2 ? -500 : 12000}});
    open(QStringLiteral("内装"));
    EXPECT_EQ(Mast_Mode, QStringLiteral("sekisan"));
    EXPECT_EQ(grid().Cols(), P::Cols);
    EXPECT_EQ(grid().Rows(), 11);
    EXPECT_EQ(grid().TextMatrix(1, P::Col_Shiire), QString());
    EXPECT_EQ(grid().TextMatrix(1, P::Col_Genka1), QStringLiteral("1200"));
    EXPECT_EQ(grid().TextMatrix(2, P::Col_Genka2), QStringLiteral("-500"));
    EXPECT_EQ(grid().TextMatrix(3, P::Col_Genka2), QStringLiteral("12000"));

    grid().Select(9, 1, 4, 1);   // dragged upwards
    picker->Command1_Click(0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(detail.TextMatrix(1 + i, DS::Col_Meishou), QStringLiteral("品%1").arg(4 + i)) << i;
    EXPECT_EQ(detail.TextMatrix(1, DS::Col_Genka), QStringLiteral("12000"));       // 原価_FLG 1: 原価2
    EXPECT_EQ(detail.TextMatrix(1, DS::Col_Shiire_Genka), QStringLiteral("700"));  // 仕入原価_FLG 3
    EXPECT_EQ(lastRowMoves, 1);
    EXPECT_EQ(renumbers, 1);
    // The codes are read at every pick.
    int found = 0;
    File1::Find_Index_TBL(QStringLiteral("内装"), found);
    RS_Index.edit();
    RS_Index[QStringLiteral("原価_FLG")].setValue(7);
    RS_Index.update();
    grid().Select(2, 1);
    picker->Set_Mast_to_Main002();
    EXPECT_EQ(detail.TextMatrix(7, DS::Col_Meishou), QStringLiteral("品2"));
    EXPECT_EQ(detail.TextMatrix(7, DS::Col_Genka), QString());
    // With the detail screen closed the button does nothing.
    Main002_FLG = 0;
    picker->Command1_Click(0);
    EXPECT_EQ(detail.TextMatrix(8, DS::Col_Meishou), QString());
    ASSERT_TRUE(picker->Unload());
    EXPECT_TRUE(Mast_Mode.isEmpty());
    EXPECT_EQ(Mast_TBL, QStringLiteral("内装"));
    EXPECT_EQ(SeleMast1_FLG, 0);
}

TEST_F(SeleMast1Test, ATimberPickerShowsLogsTicked)
{
    create(QStringLiteral("杉材"), true);
    addRow(QStringLiteral("杉材"), 1, {{QStringLiteral("材種"), QStringLiteral("杉")}, {QStringLiteral("丸太"), 2}});
    addRow(QStringLiteral("杉材"), 2, {{QStringLiteral("材種"), QStringLiteral("桧")}, {QStringLiteral("厚"), 105.0}});
    open(QStringLiteral("杉材"));
    EXPECT_EQ(Mast_Mode, QStringLiteral("zaiseki"));
    EXPECT_EQ(grid().CellCheckedAt(1, MastColumns::Pick_Zaiseki::Col_Maruta), Check::Checked);
    EXPECT_EQ(grid().CellCheckedAt(2, MastColumns::Pick_Zaiseki::Col_Maruta), Check::Unchecked);
    EXPECT_EQ(grid().TextMatrix(2, MastColumns::Pick_Zaiseki::Col_Atsu), QStringLiteral("105"));
}

// ---- The dialogs of the master index ----------------------------------------------------

TEST_F(MastFixture, NewMast1CreatesMastersAndRefusesBadNamesWithTheirMessages)
{
    NewMast1 d;
    d.Load();
    EXPECT_EQ(NewMast1_FLG, 1);
    EXPECT_EQ(d.Combo1(0).currentText(), QStringLiteral("原　価 1"));
    EXPECT_EQ(d.Combo1(1).currentText(), QStringLiteral("仕入原価"));
    d.Check1(1).setChecked(true);
    d.Check1_Click(1);
    EXPECT_FALSE(d.Check1(0).isChecked());
    d.Combo1_Click(0, 2);
    d.Text1->setText(QStringLiteral("  杉材  "));
    d.Command1_Click(0);
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("マスター 杉材 を作成しました。"));
    EXPECT_TRUE(d.Text1->text().isEmpty());
    EXPECT_EQ(DB_Tanka.tableDef(QStringLiteral("杉材")).fields().size(), 14u);
    EXPECT_EQ(d.VSFlexGrid1->TextMatrix(1, 1), QStringLiteral("杉材"));
    int found = 0;
    File1::Find_Index_TBL(QStringLiteral("杉材"), found);
    EXPECT_EQ(RS_Index[QStringLiteral("原価_FLG")].toLong(), 2);
    EXPECT_EQ(RS_Index[QStringLiteral("仕入原価_FLG")].toLong(), 3);

    const std::pair<const char*, const char*> refused[] = {
        {" 杉]材 ", "マスター名に [ ] . ! ` などの記号は使用できません。"},
        {"杉 材", "マスター名に空白文字は使用できません。"},
        {"一二三四五六七八九十一二三四五六", "マスター名は全角文字で１５文字以内で付けて下さい。"},
        {"杉材", "同一名のテーブルが有ります。"},
        {"インデックス", "この名前はマスター名に使用できません。"}};
    for (const auto& [name, message] : refused) {
        d.Text1->setText(QString::fromUtf8(name));
        d.Command1_Click(0);
        EXPECT_EQ(prompter.asked.back().text, QString::fromUtf8(message)) << name;
        EXPECT_EQ(prompter.asked.back().title, QStringLiteral("注　意"));
        EXPECT_EQ(d.Text1->text(), ob::rt::Trim(QString::fromUtf8(name)));
    }
    EXPECT_EQ(indexRows(), 1);
    d.Unload();
    EXPECT_EQ(NewMast1_FLG, 0);
}

TEST_F(MastFixture, ChaMast1ShowsAndChangesTheCodesOfTheChosenMaster)
{
    create(QStringLiteral("外装"), false, 0, 3);
    create(QStringLiteral("内装"), false, 2, 3);
    ChaMast1 d;
    d.Load();
    ASSERT_EQ(d.Combo1->count(), 2);
    d.Combo1->setCurrentIndex(1);
    d.Combo1_Click();
    EXPECT_EQ(d.Combo2(0).currentText(), QStringLiteral("原　価 3"));
    EXPECT_EQ(d.Combo2(1).currentText(), QStringLiteral("仕入原価"));
    d.Combo2_Click(0, 1);
    d.Combo2_Click(1, 4);
    d.Command1_Click(0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("更新しました。")});
    int found = 0;
    File1::Find_Index_TBL(QStringLiteral("内装"), found);
    EXPECT_EQ(RS_Index[QStringLiteral("原価_FLG")].toLong(), 1);
    EXPECT_EQ(RS_Index[QStringLiteral("仕入原価_FLG")].toLong(), 4);
    // A name typed without choosing it: its codes are shown, nothing stored.
    d.Combo1->setEditText(QStringLiteral(" 外装 "));
    d.Command1_Click(0);
    EXPECT_EQ(d.Combo2(0).currentText(), QStringLiteral("原　価 1"));
    EXPECT_EQ(d.Shown_Master(), QStringLiteral("外装"));
    EXPECT_EQ(prompter.texts().size(), 1u);
    d.Command1_Click(0);
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("更新しました。"));
    // An unknown name.
    d.Combo1->setEditText(QStringLiteral("ない"));
    d.Command1_Click(0);
    EXPECT_EQ(prompter.texts().back(), QStringLiteral("該当するマスターファイルが有りません。"));
    EXPECT_TRUE(d.Combo1->currentText().isEmpty());
    EXPECT_EQ(d.Genka_Code, 4);
}

TEST_F(MastFixture, DelMast1DeletesOnlyAChosenMasterAfterTheQuestion)
{
    create(QStringLiteral("外装"), false);
    create(QStringLiteral("内装"), true);
    DelMast1 d;
    d.Load();
    ASSERT_EQ(d.Combo1->count(), 2);
    d.Combo1->setEditText(QStringLiteral("外装"));   // typed: nothing chosen
    d.Command1_Click(0);
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_TRUE(d.Combo1->currentText().isEmpty());
    d.Combo1_Choose(0);
    prompter.answers.push_back(Answer::Cancel);
    d.Command1_Click(0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("マスターファイル(外装)を削除します。")});
    EXPECT_TRUE(DB_Tanka.hasTable(QStringLiteral("外装")));
    d.Combo1_Choose(0);
    prompter.answers.push_back(Answer::OK);
    d.Command1_Click(0);
    EXPECT_FALSE(DB_Tanka.hasTable(QStringLiteral("外装")));
    EXPECT_EQ(MastDB::Index_Names(RS_Index), QStringList{QStringLiteral("内装")});
    EXPECT_EQ(d.Combo1->count(), 1);
}

} // namespace

#include "ime_typing.h"

#include <QInputMethodEvent>
#include <QTest>

namespace {

// Every text cell of both layouts, entered as a user enters it, answers the
// input method as its option says; the other columns are closed.
TEST_F(EditMast1Test, EveryCellAnswersTheInputMethodByItsColumnsOption)
{
    auto set = [](int name, int spec, int remarks) {
        IME_OFF_FLG1 = name, IME_OFF_FLG2 = spec, IME_OFF_FLG3 = remarks;
    };
    for (bool timber : {false, true}) {
        const QString name = timber ? QStringLiteral("杉材") : QStringLiteral("部材");
        create(name, timber);
        open(name);
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        auto option = [timber](int c) { return MastColumns::Ime_Switch(timber, c); };
        ob::testsupport::expectCellsFollowTheirSwitches(grid(), 1, set, option, option, timber ? "timber" : "standard");
        editor->Unload();
    }
}

// A word composed in 名称 and not yet committed, then a click on another
// cell: the word is the first cell's, once, and closing the editor stores
// it; the editor opened by the word's first key (the grid keeps the focus)
// or by F2.
TEST_F(EditMast1Test, AWordBeingComposedIsKeptWhenAnotherCellIsClicked)
{
    using namespace ob::testsupport;
    create(QStringLiteral("部材"), false);
    open(QStringLiteral("部材"));
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    IME_OFF_FLG1 = 0;
    struct Case {
        Cell_Opening how;
        int row, clickRow, clickCol;
        const char* word;
    } cases[] = {
        {Cell_Opening::First_Key, 1, 1, E::Col_Kikaku, "ゆか"},
        {Cell_Opening::First_Key, 2, 4, E::Col_Meishou, "かべ"},
        {Cell_Opening::F2, 3, 3, E::Col_Bikou, "はり"},
    };
    for (const Case& c : cases) {
        const QString word = QString::fromUtf8(c.word);
        ASSERT_TRUE(imeComposeInCell(grid(), c.row, E::Col_Meishou, word, c.how)) << c.word;
        clickCell(grid(), c.clickRow, c.clickCol);
        EXPECT_EQ(grid().Row(), c.clickRow) << c.word;
        EXPECT_EQ(grid().TextMatrix(c.row, E::Col_Meishou), word);
    }
    EXPECT_TRUE(grid().TextMatrix(4, E::Col_Meishou).isEmpty());
    editor->Unload();
    for (const Case& c : cases)
        EXPECT_EQ(count(DB_Tanka_Path,
                        QStringLiteral("SELECT count(*) FROM \"部材\" WHERE 名称 = '%1'").arg(QString::fromUtf8(c.word))),
                  1)
            << c.word;
}

// 名称 (材種 of a timber master) of an empty row typed as a Japanese user
// types it: ゆか converted to 床, then かべ at once (its first key commits
// 床), Enter, Enter. Every key is the row's, whichever way the input method
// delivers that commit, and closing the editor stores it.
TEST_F(EditMast1Test, AWordTypedStraightAfterAConversionKeepsEveryKey)
{
    using namespace ob::testsupport;
    IME_OFF_FLG1 = 0;
    const struct {
        bool timber;
        const char* master;
        const char* field;
        int col;
    } layouts[] = {{false, "部材", "名称", E::Col_Meishou}, {true, "杉材", "材種", EZ::Col_Zaishu}};
    for (const auto& l : layouts) {
        create(QString::fromUtf8(l.master), l.timber);
        open(QString::fromUtf8(l.master));
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        int row = 0;
        for (const Implicit_Commit shape : {Implicit_Commit::Commit_Then_Composition, Implicit_Commit::One_Event}) {
            imeSetImplicitCommit(shape);
            const QString typed = imeTypeSentence(grid(), ++row, l.col, {{"yuka", "床"}, {"kabe"}});
            EXPECT_EQ(grid().TextMatrix(row, l.col), typed) << l.master << ", shape " << int(shape);
        }
        imeSetImplicitCommit(Implicit_Commit::Commit_Then_Composition);
        editor->Unload();
        EXPECT_EQ(count(DB_Tanka_Path, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2 = '床ｋａｂｅ'")
                                           .arg(QString::fromUtf8(l.master), QString::fromUtf8(l.field))),
                  2)
            << l.master;
    }
}

// Under the real Japanese input method (tools/ime/live-check.sh): the first
// word of an empty row, typed straight into 名称 (the grid keeps the focus
// while it is composed), then a click on another cell; closing the editor
// stores every word once.
TEST_F(EditMast1Test, LiveTheFirstWordOfARowIsKeptWhenAnotherCellIsClicked)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    create(QStringLiteral("部材"), false);
    open(QStringLiteral("部材"));
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    IME_OFF_FLG1 = 0;
    auto centre = [&](int r, int c) { return grid().visualRect(grid().model()->index(r - 1, c - 1)).center(); };
    grid().setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(editor.get()));
    const struct {
        int row, clickRow, clickCol;
        const char* keys;
        const char* word;
    } cases[] = {{1, 1, E::Col_Kikaku, "yuka", "ゆか"}, {2, 4, E::Col_Meishou, "kabe", "かべ"}};
    for (const auto& c : cases) {
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, centre(c.row, E::Col_Meishou));
        QTest::qWait(300);
        const bool editingBefore = grid().IsEditing();
        ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("120"), QString::fromLatin1(c.keys)}));
        QTest::qWait(800);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, centre(c.clickRow, c.clickCol));
        QTest::qWait(1200);
        std::printf("%s typed into 名称 of row %d (editing before: %d), then a click on row %d column %d: 名称 [%s], "
                    "the clicked cell [%s]\n",
                    c.keys, c.row, int(editingBefore), c.clickRow, c.clickCol,
                    qPrintable(grid().TextMatrix(c.row, E::Col_Meishou)), qPrintable(grid().TextMatrix(c.clickRow, c.clickCol)));
        EXPECT_EQ(grid().TextMatrix(c.row, E::Col_Meishou), QString::fromUtf8(c.word));
    }
    if (grid().IsEditing())
        QTest::keyClick(grid().Editor(), Qt::Key_Escape);
    editor->Unload();
    for (const auto& c : cases) {
        const int stored = count(DB_Tanka_Path, QStringLiteral("SELECT count(*) FROM \"部材\" WHERE 名称 = '%1'")
                                                    .arg(QString::fromUtf8(c.word)));
        std::printf("stored in 部材: %d row(s) named [%s]\n", stored, c.word);
        EXPECT_EQ(stored, 1) << c.word;
    }
}

// Under the real Japanese input method (tools/ime/live-check.sh): 名称 of an
// empty row, not edited, then yuka Space kabe Enter Enter: the row holds
// ゆか's conversion and かべ, once, and closing the editor stores it.
TEST_F(EditMast1Test, LiveAWordTypedStraightAfterAConversionKeepsEveryKey)
{
    using namespace ob::testsupport;
    if (!liveInputMethod())
        GTEST_SKIP() << "no Japanese input method on an X display (tools/ime/live-check.sh)";
    create(QStringLiteral("部材"), false);
    open(QStringLiteral("部材"));
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    IME_OFF_FLG1 = 0;
    grid().setFocus();
    QTest::qWait(300);
    ASSERT_TRUE(liveFocusAndOpen(editor.get()));
    clickCell(grid(), 1, E::Col_Meishou);
    QTest::qWait(300);
    ASSERT_FALSE(grid().IsEditing());
    ASSERT_TRUE(liveTypeKeys(QStringLiteral("yuka <space> kabe <Return> <Return>")));
    QTest::qWait(500);
    const QString name = grid().TextMatrix(1, E::Col_Meishou);
    editor->Unload();
    const int stored = count(DB_Tanka_Path, QStringLiteral("SELECT count(*) FROM \"部材\" WHERE 名称 = '%1'").arg(name));
    std::printf("yuka Space kabe Enter Enter in 名称 of row 1: [%s]; stored in 部材: %d row(s)\n", qPrintable(name), stored);
    EXPECT_TRUE(name.endsWith(QStringLiteral("かべ"))) << qPrintable(name);
    EXPECT_GT(name.size(), 2);
    EXPECT_EQ(stored, 1);
}

} // namespace
