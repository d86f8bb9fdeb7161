// The master database without a screen: creating and deleting masters (index
// row and table together), the name checks, the editor's save and load, the
// CSV text against golden files, the timber volume and the pick into the
// detail grid's cells.
#include "mast_fixture.h"

#include "Main002Columns.h"
#include "MastColumns.h"
#include "MastPick.h"
#include "MastRows.h"

#include "codepage/codepage.h"
#include "runtime/seqfile.h"

#include <QFile>

#include <set>

using namespace Declare1;
using GridWindow::DataCells;
using ob::grid::Check;

namespace {

// A file that cannot be opened gives an empty array, so a missing golden file shows as a
// difference from the text just written.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---- Creating and deleting ----------------------------------------------------------

TEST_F(MastFixture, CreatingATimberMasterGivesItsFourteenColumnsAndSortsItLast)
{
    // The standard master is made first, so the timber master must come last in ソート order when the
    // index is read below.
    create(QStringLiteral("構造材"), false);
    create(QStringLiteral("杉材"), true, 1, 2);
    const std::vector<ob::dao::FieldDef> fields = DB_Tanka.tableDef(QStringLiteral("杉材")).fields();
    QStringList names;
    for (const auto& f : fields)
        names << f.name;
    EXPECT_EQ(names, (QStringList{"ID", "ソート", "材種", "丸太", "長", "厚", "幅", "材積", "等級", "仕入原価", "原価1",
                                  "原価2", "原価3", "備考"}));
    EXPECT_EQ(DB_Tanka.tableDef(QStringLiteral("構造材")).fields().size(), 10u);
    ob::dao::Recordset rs = DB_Tanka.openRecordset(QStringLiteral("インデックス"), QStringLiteral("ソート"));
    ASSERT_EQ(rs.recordCount(), 2);
    rs.moveLast();
    EXPECT_EQ(rs["TBL名称"].toText(), QStringLiteral("杉材"));
    // A new master takes its own ID as its sort number, which places it behind those created
    // earlier.
    EXPECT_EQ(rs["ソート"].toLong(), rs["ID"].toLong());
    EXPECT_EQ(rs["種類"].toLong(), 2);
    // The two codes given to create, 1 and 2, come back as the two price flags of the index row.
    EXPECT_EQ(rs["原価_FLG"].toLong(), 1);
    EXPECT_EQ(rs["仕入原価_FLG"].toLong(), 2);
    rs.moveFirst();
    // For the first master too the sort number may not exceed its ID.
    EXPECT_LT(rs["ソート"].toLong(), rs["ID"].toLong() + 1);
}

TEST_F(MastFixture, NamesAreCheckedInTheDialogsOrderAndAgainstTheDatabasesOwnTables)
{
    // These two masters are what the duplicate cases collide with: one in plain letters, one in
    // full-width letters.
    create(QStringLiteral("Wood"), true);
    create(QStringLiteral("ＡＢＣ"), false);
    struct Case {
        const char* name;
        const char* refusal;   // "" accepted
    };
    // The cases also fix the order of the checks. インデックス exists as a table, yet it must be refused
    // as a reserved name and not as a duplicate. Length counts characters and not bytes: sixteen
    // are too many in kanji and in plain letters alike, while fifteen kanji pass. Case is ignored
    // in full-width letters as well, so ａｂｃ collides with ＡＢＣ.
    const Case cases[] = {
        {"", "マスター名は必ず入力して下さい。"},
        {"一二三四五六七八九十一二三四五六", "マスター名は全角文字で１５文字以内で付けて下さい。"},
        {"abcdefghijklmnop", "マスター名は全角文字で１５文字以内で付けて下さい。"},
        {"一二三四五六七八九十一二三四五", ""},
        {"a b", "マスター名に空白文字は使用できません。"},
        {"内装\u3000材", "マスター名に空白文字は使用できません。"},
        {"\u3000内装", "マスター名に空白文字は使用できません。"},
        {"a]b", "マスター名に [ ] . ! ` などの記号は使用できません。"},
        {"[x", "マスター名に [ ] . ! ` などの記号は使用できません。"},
        {"v1.2", "マスター名に [ ] . ! ` などの記号は使用できません。"},
        {"インデックス", "この名前はマスター名に使用できません。"},
        {"sqlite_stat1", "この名前はマスター名に使用できません。"},
        {"Wood", "同一名のテーブルが有ります。"},
        {"wood", "同一名のテーブルが有ります。"},   // the database's own table, in other case
        {"ａｂｃ", "同一名のテーブルが有ります。"},
        {"ｗｏｏｄ", ""},                            // other width: another name
    };
    for (const Case& c : cases)
        EXPECT_EQ(MastDB::Name_Refusal(QString::fromUtf8(c.name), DB_Tanka, RS_Index), QString::fromUtf8(c.refusal))
            << c.name;
}

TEST_F(MastFixture, TheTwoHundredAndFifthMasterIsRefusedByTheNameCheck)
{
    // One transaction round the loop spares a commit for each row.
    DB_Tanka.beginTrans();
    // The index is filled directly, with no tables behind the rows, so the limit has to be found
    // by counting index rows.
    for (int i = 0; i < MastDB::Max_Masters; ++i) {
        RS_Index.addNew();
        RS_Index["TBL名称"].setValue(QStringLiteral("m%1").arg(i));
        RS_Index.update();
    }
    DB_Tanka.commitTrans();
    // The name itself is acceptable and not in use, so the refusal can come only from the number
    // of masters.
    EXPECT_EQ(MastDB::Name_Refusal(QStringLiteral("new"), DB_Tanka, RS_Index), MastDB::Msg_Max_Masters);
}

TEST_F(MastFixture, AFailedCreationLeavesNeitherIndexRowNorTable)
{
    // The hook runs between the writing of the index row and the creation of the table, the point
    // where a failure could leave one without the other.
    MastDB::After_Index_Row = [] { throw ob::dao::DaoError(ob::dao::err::DiskFull, QStringLiteral("disk full")); };
    EXPECT_THROW(create(QStringLiteral("内装"), false), ob::dao::DaoError);
    // The hook outlives the call, so it must be cleared here or the later creations would throw
    // from it as well.
    MastDB::After_Index_Row = nullptr;
    EXPECT_EQ(indexRows(), 0);
    EXPECT_FALSE(DB_Tanka.hasTable(QStringLiteral("内装")));
    // A table of that name already there (in other case): the CREATE fails,
    // and the index row goes with it.
    DB_Tanka.execute(QStringLiteral("Create Table [Stock]  ([ID] COUNTER )"));
    EXPECT_THROW(create(QStringLiteral("STOCK"), false), ob::dao::DaoError);
    EXPECT_EQ(indexRows(), 0);
    // A creation that succeeds after two failures shows that neither left anything in its way,
    // neither a row nor an unfinished transaction.
    create(QStringLiteral("内装"), false);
    EXPECT_EQ(indexRows(), 1);
}

TEST_F(MastFixture, DeletingAMasterDropsItsTableAndIndexRowTogether)
{
    create(QStringLiteral("外装"), false);
    create(QStringLiteral("内装"), true);
    MastDB::Drop_Master(DB_Tanka, RS_Index, QStringLiteral("外装"));
    EXPECT_FALSE(DB_Tanka.hasTable(QStringLiteral("外装")));
    // The other master has to survive, so the whole list of names is compared and not just the
    // absence of the dropped one.
    EXPECT_EQ(MastDB::Index_Names(RS_Index), QStringList{QStringLiteral("内装")});
    // An index row that stands for the index table itself (left by an older
    // program) goes alone: the index table stays.
    DB_Tanka.beginTrans();
    RS_Index.addNew();
    RS_Index["TBL名称"].setValue(QStringLiteral("インデックス"));
    RS_Index.update();
    DB_Tanka.commitTrans();
    MastDB::Drop_Master(DB_Tanka, RS_Index, QStringLiteral("インデックス"));
    EXPECT_TRUE(DB_Tanka.hasTable(QStringLiteral("インデックス")));
    EXPECT_EQ(MastDB::Index_Names(RS_Index), QStringList{QStringLiteral("内装")});
    // A table already gone leaves its row to remove.
    DB_Tanka.execute(QStringLiteral("DROP TABLE [内装]"));
    // The missing table must not raise an error here, or a stale row could never be removed from
    // the index.
    MastDB::Drop_Master(DB_Tanka, RS_Index, QStringLiteral("内装"));
    EXPECT_EQ(indexRows(), 0);
}

TEST_F(MastFixture, ADropTheDatabaseRefusesChangesNothing)
{
    create(QStringLiteral("外装"), false);
    // Another connection holds a write lock: the drop fails, and the row stays.
    sqlite3* other = nullptr;
    // The lock has to come from a second connection, because a connection is not blocked by its
    // own lock.
    ASSERT_EQ(sqlite3_open(DB_Tanka_Path.toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without any change to the file, so other
    // writers are refused until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(MastDB::Drop_Master(DB_Tanka, RS_Index, QStringLiteral("外装")), ob::dao::DaoError);
    // The other connection gives up its lock with nothing written, so whatever is found below is
    // the work of Drop_Master alone.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(DB_Tanka.hasTable(QStringLiteral("外装")));
    EXPECT_EQ(MastDB::Index_Names(RS_Index), QStringList{QStringLiteral("外装")});
}

// ---- Saving and loading the editor's cells ---------------------------------------------

namespace E = MastColumns::Edit_Sekisan;
namespace EZ = MastColumns::Edit_Zaiseki;

TEST_F(MastFixture, SavedLinesComeBackInSortOrderWithoutTheGaps)
{
    create(QStringLiteral("内装"), false);
    Mast_TBL = QStringLiteral("内装");
    File1::Open_Master_TBL();
    // Row 0 is not a data line, hence one row more than Max_Lines.
    DataCells cells(MastRows::Max_Lines + 1, E::Cols);
    for (int r : {1, 2, 3, 4, 5, 9})
        cells.SetTextMatrix(r, E::Col_Meishou, QStringLiteral("品%1").arg(r));
    // The thousands separator is accepted when typed but not kept: the price reads back as 12000.
    cells.SetTextMatrix(9, E::Col_Shiire, QStringLiteral("12,000"));
    cells.SetTextMatrix(2, E::Col_Genka1, QStringLiteral("-500"));
    const MastRows::Save_Result saved = MastRows::Save_Rows(DB_Tanka, RS_Mast, cells, false);
    ASSERT_TRUE(saved.ok) << saved.reason.toStdString();
    // Save_Rows changes the cells it is given: it puts the key of each newly stored record into
    // column 1, so a second save can find that record again.
    EXPECT_FALSE(cells.TextMatrix(9, 1).isEmpty());   // the new key shown
    // The master is opened anew so that the lines below are read from what was stored.
    File1::Open_Master_TBL();
    DataCells again(MastRows::Max_Lines + 1, E::Cols);
    EXPECT_EQ(MastRows::Read_Rows(RS_Mast, again, MastColumns::Edit_Table(false), nullptr), 6);
    EXPECT_EQ(again.TextMatrix(6, E::Col_Meishou), QStringLiteral("品9"));
    EXPECT_EQ(again.TextMatrix(6, E::Col_Shiire), QStringLiteral("12000"));
    EXPECT_EQ(again.TextMatrix(2, E::Col_Genka1), QStringLiteral("-500"));
    EXPECT_EQ(again.TextMatrix(1, E::Col_Shiire), QString());   // 0 shows empty
    // Emptied lines lose their records, also behind the last line.
    again.SetTextMatrix(2, E::Col_Meishou, QString());
    // One line is emptied in the middle and one at the end. Of six records four must remain, so
    // the save cannot stop at the last filled line.
    again.SetTextMatrix(6, E::Col_Meishou, QString());
    ASSERT_TRUE(MastRows::Save_Rows(DB_Tanka, RS_Mast, again, false).ok);
    EXPECT_EQ(count(DB_Tanka_Path, QStringLiteral("SELECT count(*) FROM \"内装\"")), 4);
}

// What a cell holds comes back after a save and the next opening as the
// plain text of the value stored: every kind of field of both layouts.
TEST_F(MastFixture, EveryKindOfValueComesBackAsItsPlainText)
{
    // One cell of one layout: the text typed into it and the text expected after saving and
    // reading.
    struct Case {
        bool timber;
        int col;
        const char* typed;
        const char* shown;
    };
    // The long amount is 2^63 - 1 ten-thousandths, the greatest value that 64 bits with four fixed
    // decimals can hold. A detour through a double would lose its last digits, so this case fails
    // if the price is ever converted that way.
    const Case cases[] = {
        {false, E::Col_Meishou, " ", " "},                    // a blank is kept, not trimmed
        {false, E::Col_Kikaku, "規格　仕様", "規格　仕様"},
        {false, E::Col_Shiire, "1234.5678", "1234.5678"},
        {false, E::Col_Genka1, "-0.5", "-.5"},                // as the runtime writes a fraction
        {false, E::Col_Genka2, "922,337,203,685,477.5807", "922337203685477.5807"},
        {false, E::Col_Genka3, "0", ""},                      // 0 shows empty
        {false, E::Col_Bikou, "", ""},
        {true, EZ::Col_Toukyu, "特一等", "特一等"},
        {true, EZ::Col_Atsu, "10.5", "10.5"},
        {true, EZ::Col_Haba, "-3", "-3"},
        {true, EZ::Col_Naga, "0.125", ".125"},
        {true, EZ::Col_Zaiseki, "0", ""},
        {true, EZ::Col_Shiire, "70,000", "70000"},
    };
    for (bool timber : {false, true}) {
        const QString name = timber ? QStringLiteral("木材") : QStringLiteral("内装");
        create(name, timber);
        Mast_TBL = name;
        File1::Open_Master_TBL();
        const int cols = timber ? EZ::Cols : E::Cols;
        DataCells cells(MastRows::Max_Lines + 1, cols);
        int r = 0;
        // Each case of the current layout gets a line of its own, numbered from 1 in the order of
        // the list.
        for (const Case& c : cases) {
            if (c.timber != timber)
                continue;
            ++r;
            // The name goes in first so that the line counts as filled even when the case types an
            // empty text. The first standard case then replaces its name with a single blank,
            // which must still count as a filled line.
            cells.SetTextMatrix(r, timber ? EZ::Col_Zaishu : E::Col_Meishou, QStringLiteral("品%1").arg(r));
            cells.SetTextMatrix(r, c.col, QString::fromUtf8(c.typed));
        }
        // One tick on the second timber line, to be reported once by the reading below.
        if (timber)
            cells.SetCellChecked(2, EZ::Col_Maruta, Check::Checked);
        ASSERT_TRUE(MastRows::Save_Rows(DB_Tanka, RS_Mast, cells, timber).ok);
        File1::Open_Master_TBL();
        DataCells again(MastRows::Max_Lines + 1, cols);
        std::vector<std::pair<int, int>> ticked;
        // Read_Rows returns the number of lines read and reports ticked cells through the
        // callback. Tests without ticks pass nullptr instead.
        EXPECT_EQ(MastRows::Read_Rows(RS_Mast, again, MastColumns::Edit_Table(timber),
                                      [&](int row, int col) { ticked.emplace_back(row, col); }),
                  r);
        // The count starts again and skips the same cases as the first loop, so each case meets
        // the line it was typed into.
        r = 0;
        for (const Case& c : cases) {
            if (c.timber != timber)
                continue;
            ++r;
            EXPECT_EQ(again.TextMatrix(r, c.col), QString::fromUtf8(c.shown)) << c.typed;
        }
        // The standard layout has no log column, so nothing may be reported for it.
        const std::vector<std::pair<int, int>> logs =
            timber ? std::vector<std::pair<int, int>>{{2, EZ::Col_Maruta}} : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(ticked, logs);
    }
}

// A save writes the lines whose cells differ from what is stored, and no
// other: a price, a text, a line moved (its sort number), a value held as
// another type than its field's (as a file written elsewhere may hold one).
// The log is a trigger of the file itself, so that every write counts.
TEST_F(MastFixture, ASaveWritesTheChangedLinesOnly)
{
    create(QStringLiteral("内装"), false);
    Mast_TBL = QStringLiteral("内装");
    File1::Open_Master_TBL();
    {
        DataCells cells(MastRows::Max_Lines + 1, E::Cols);
        for (int r = 1; r <= 6; ++r) {
            cells.SetTextMatrix(r, E::Col_Meishou, QStringLiteral("品%1").arg(r));
            cells.SetTextMatrix(r, E::Col_Genka1, QStringLiteral("%1.25").arg(r * 100));
            cells.SetTextMatrix(r, E::Col_Bikou, QStringLiteral("備考%1").arg(r));
        }
        ASSERT_TRUE(MastRows::Save_Rows(DB_Tanka, RS_Mast, cells, false).ok);
    }
    // A plain SQLite connection is used because the trigger and the byte value have to be put into
    // the file past the program's own database layer.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(DB_Tanka_Path.toUtf8().constData(), &raw), SQLITE_OK);
    // The trigger notes the ID of each updated record. The update that stores the bytes 31 32 in
    // 品5 fires it too, so the log is emptied last and then holds nothing but the writes of the
    // save under test.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE 書込 (ID INTEGER);"
                           "CREATE TRIGGER 書込記録 AFTER UPDATE ON 内装 BEGIN INSERT INTO 書込 VALUES (old.ID); END;"
                           "UPDATE 内装 SET 備考 = x'3132' WHERE 名称 = '品5';"
                           "DELETE FROM 書込;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    File1::Open_Master_TBL();
    DataCells cells(MastRows::Max_Lines + 1, E::Cols);
    ASSERT_EQ(MastRows::Read_Rows(RS_Mast, cells, MastColumns::Edit_Table(false), nullptr), 6);
    // Reads the key from the cells at the moment of the call, so the answer for a line changes
    // once lines have been swapped.
    const auto keyOf = [&](int r) { return cells.TextMatrix(r, 1).toInt(); };
    EXPECT_EQ(cells.TextMatrix(5, E::Col_Bikou), QStringLiteral("12"));   // bytes read as their text
    cells.SetTextMatrix(2, E::Col_Genka1, QStringLiteral("200.2500"));      // the same amount, typed anew
    cells.SetTextMatrix(3, E::Col_Genka1, QStringLiteral("301"));
    cells.SetTextMatrix(4, E::Col_Bikou, QStringLiteral("備考四"));
    cells.SetTextMatrix(6, E::Col_Meishou, QStringLiteral("品6"));           // as it was
    // Lines 1 and 6 change places.
    const int first = keyOf(1), last = keyOf(6);
    // The swap starts at column 1 so that the key moves with its line. The save then sees two
    // known records in new places, and just their sort numbers differ.
    for (int c = 1; c < E::Cols; ++c) {
        const QString t = cells.TextMatrix(1, c);
        cells.SetTextMatrix(1, c, cells.TextMatrix(6, c));
        cells.SetTextMatrix(6, c, t);
    }
    const std::set<int> expected{keyOf(3), keyOf(4), keyOf(5), first, last};
    ASSERT_TRUE(MastRows::Save_Rows(DB_Tanka, RS_Mast, cells, false).ok);
    std::set<int> written;
    ASSERT_EQ(sqlite3_open(DB_Tanka_Path.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT ID FROM 書込", -1, &st, nullptr), SQLITE_OK);
    // Counted apart from the set, since the set would hide a record written twice.
    int writes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        written.insert(sqlite3_column_int(st, 0));
        ++writes;
    }
    sqlite3_finalize(st);
    // The remark of 品5 must now be stored as text with the same content, not merely look the same
    // when read.
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT typeof(備考), 備考 FROM 内装 WHERE 名称 = '品5'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "text");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "12");
    sqlite3_finalize(st);
    sqlite3_close(raw);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(writes, 5);
    // What the cells hold is what is stored.
    File1::Open_Master_TBL();
    DataCells again(MastRows::Max_Lines + 1, E::Cols);
    ASSERT_EQ(MastRows::Read_Rows(RS_Mast, again, MastColumns::Edit_Table(false), nullptr), 6);
    // The new order must survive the reading, which shows that the sort numbers were stored with
    // the swap.
    EXPECT_EQ(again.TextMatrix(1, E::Col_Meishou), QStringLiteral("品6"));
    EXPECT_EQ(again.TextMatrix(6, E::Col_Meishou), QStringLiteral("品1"));
    EXPECT_EQ(again.TextMatrix(2, E::Col_Genka1), QStringLiteral("200.25"));
    EXPECT_EQ(again.TextMatrix(3, E::Col_Genka1), QStringLiteral("301"));
    EXPECT_EQ(again.TextMatrix(4, E::Col_Bikou), QStringLiteral("備考四"));
}

TEST_F(MastFixture, ARowTheDatabaseRefusesIsNamedAndNothingIsStored)
{
    create(QStringLiteral("内装"), false);
    Mast_TBL = QStringLiteral("内装");
    File1::Open_Master_TBL();
    DataCells cells(MastRows::Max_Lines + 1, E::Cols);
    cells.SetTextMatrix(1, E::Col_Meishou, QStringLiteral("a"));
    cells.SetTextMatrix(2, E::Col_Meishou, QString(61, u'長'));
    const MastRows::Save_Result saved = MastRows::Save_Rows(DB_Tanka, RS_Mast, cells, false);
    EXPECT_FALSE(saved.ok);
    // The number is the grid line of the refused row, so a message can point to it.
    EXPECT_EQ(saved.row, 2);
    EXPECT_EQ(count(DB_Tanka_Path, QStringLiteral("SELECT count(*) FROM \"内装\"")), 0);
    EXPECT_TRUE(cells.TextMatrix(1, 1).isEmpty());   // no key shown for a row not stored
}

TEST_F(MastFixture, OneEmptyRowRuleForTheSaveTheScanAndTheCsv)
{
    DataCells cells(40, E::Cols);
    cells.SetTextMatrix(1, E::Col_Meishou, QStringLiteral("a"));
    cells.SetTextMatrix(3, E::Col_Kikaku, QStringLiteral("規格だけ"));
    // In the standard layout a specification without a name is enough to make a line count as
    // filled.
    EXPECT_FALSE(MastRows::Row_Empty(cells, 3, false));
    EXPECT_EQ(MastRows::Search_Last_Row(cells, false), 4);
    DataCells wood(40, EZ::Cols);
    wood.SetTextMatrix(3, EZ::Col_Toukyu, QStringLiteral("特1"));
    // In the timber layout a grade alone does not fill a line. With nothing else in the grid the
    // search returns 1, the first line.
    EXPECT_TRUE(MastRows::Row_Empty(wood, 3, true));
    EXPECT_EQ(MastRows::Search_Last_Row(wood, true), 1);
}

// ---- CSV and volume --------------------------------------------------------------------

TEST_F(MastFixture, CsvTextMatchesTheGoldenCp932Files)
{
    DataCells std(30, E::Cols);
    // Writes the texts from the name column rightwards, so they must be listed in the grid's
    // column order. Columns beyond the last text stay as they were.
    auto row = [&](int r, std::initializer_list<const char*> texts) {
        int c = E::Col_Meishou;
        for (const char* t : texts)
            std.SetTextMatrix(r, c++, QString::fromUtf8(t));
    };
    // The lines bring together what a CSV writer can get wrong: separators within text and
    // numbers, a quote, blanks at both ends, a negative price and empty cells.
    row(1, {"セメント", "25kg", "袋", "12,000", "", "-500", "1,500", " a\"b "});
    row(2, {"砂, 細目"});
    row(3, {"砂利", "", "m3", "", "800"});
    row(7, {"  ブロック  "});
    const QString out = dir.filePath(QStringLiteral("s.csv"));
    ASSERT_TRUE(ob::rt::writeTextFile(out, MastRows::CSV_Text(std, false, MastRows::Search_Last_Row(std, false))));
    // The bytes are compared, so the encoding and the line ends count as much as the text.
    EXPECT_EQ(fileBytes(out), fileBytes(QStringLiteral(OB_FIXTURES_DIR "/masters/standard.csv")));

    DataCells wood(30, EZ::Cols);
    // The same filling for the timber grid. An empty string keeps the place of a column that is
    // skipped, such as the log tick, which is set separately.
    auto woodRow = [&](int r, std::initializer_list<const char*> texts) {
        int c = EZ::Col_Zaishu;
        for (const char* t : texts)
            wood.SetTextMatrix(r, c++, QString::fromUtf8(t));
    };
    woodRow(1, {"杉", "特1", "", "150", "", "6", "0.1536", "80000", "90,000"});
    wood.SetCellChecked(1, EZ::Col_Maruta, Check::Checked);
    woodRow(2, {"桧", "", "", "105", "105", "4", "0.0441", "", "", "", "", "土台"});
    wood.SetCellChecked(2, EZ::Col_Maruta, Check::Unchecked);
    // The tick of this line is never set, so a check cell in its initial state is covered beside a
    // ticked and an unticked one.
    woodRow(3, {"米松", "", "", "120", "120", "4", "0.0576"});
    // The same path is written again, so the standard text had to be compared before this point.
    ASSERT_TRUE(ob::rt::writeTextFile(out, MastRows::CSV_Text(wood, true, MastRows::Search_Last_Row(wood, true))));
    EXPECT_EQ(fileBytes(out), fileBytes(QStringLiteral(OB_FIXTURES_DIR "/masters/timber.csv")));
}

TEST_F(MastFixture, TimberVolumeFollowsTheDimensionsAndTheLogFlag)
{
    // Dimensions as typed, the log flag and the volume expected from them.
    struct Case {
        const char *atsu, *haba, *naga;
        bool log;
        double volume;
    };
    // Thickness and width are in millimetres and length in metres: 0.105 x 0.105 x 4 = 0.0441. A
    // log follows another rule: 150 by 6 gives 0.1536, which is 0.16 x 0.16 x 6 and not 0.15 x
    // 0.15 x 6. Its width is ignored, so 999 changes nothing. An empty length gives 0, and "1,200"
    // is read as 1200.
    const Case cases[] = {{"105", "105", "4", false, 0.0441}, {"150", "", "6", true, 0.1536},
                          {"150", "999", "6", true, 0.1536}, {"120", "120", "", false, 0},
                          {"1,200", "100", "1", false, 0.12}};
    for (const Case& c : cases) {
        DataCells cells(2, EZ::Cols);
        cells.SetTextMatrix(1, EZ::Col_Atsu, QString::fromUtf8(c.atsu));
        cells.SetTextMatrix(1, EZ::Col_Haba, QString::fromUtf8(c.haba));
        cells.SetTextMatrix(1, EZ::Col_Naga, QString::fromUtf8(c.naga));
        cells.SetCellChecked(1, EZ::Col_Maruta, c.log ? Check::Checked : Check::Unchecked);
        // The volumes are doubles, so the comparison allows for a few units in the last place.
        EXPECT_DOUBLE_EQ(MastRows::Row_Volume(cells, 1), c.volume) << c.atsu << " " << c.naga;
    }
}

// ---- The pick ---------------------------------------------------------------------------

namespace P = MastColumns::Pick_Sekisan;
namespace PZ = MastColumns::Pick_Zaiseki;
namespace DS = Main002Columns::Sekisan;
namespace DZ = Main002Columns::Zaiseki;

// Needs no database: the picks run between cell grids in memory, two as sources in the picker
// layouts and two as targets in the detail layouts.
struct PickCase : ::testing::Test {
    DataCells picker{12, P::Cols};
    DataCells wood{12, PZ::Cols};
    DataCells detail{41, DS::Cols};
    DataCells timberDetail{41, DZ::Cols};
    // Collects the cells that a pick asks to have ticked, as row and column. It is not cleared
    // between picks of one test.
    std::vector<std::pair<int, int>> ticks;

    void SetUp() override
    {
        for (int r = 1; r <= 10; ++r) {
            picker.SetTextMatrix(r, P::Col_Meishou, QStringLiteral("品%1").arg(r));
            // The blanks on both sides are there to show that a pick trims the specification.
            picker.SetTextMatrix(r, P::Col_Kikaku, QStringLiteral(" 規%1 ").arg(r));
            picker.SetTextMatrix(r, P::Col_Tanni, QStringLiteral("個"));
            picker.SetTextMatrix(r, P::Col_Shiire, QStringLiteral("%1").arg(r * 10));
            picker.SetTextMatrix(r, P::Col_Genka1, QStringLiteral("%1").arg(r * 100));
            picker.SetTextMatrix(r, P::Col_Genka2, QStringLiteral("%1").arg(r * 1000));
            picker.SetTextMatrix(r, P::Col_Genka3, QStringLiteral("-%1").arg(r));
        }
        auto woodRow = [&](int r, const char* grade, const char* a, const char* h, const char* n, bool log) {
            wood.SetTextMatrix(r, PZ::Col_Zaishu, QStringLiteral("杉"));
            wood.SetTextMatrix(r, PZ::Col_Toukyu, QString::fromUtf8(grade));
            wood.SetTextMatrix(r, PZ::Col_Atsu, QString::fromUtf8(a));
            wood.SetTextMatrix(r, PZ::Col_Haba, QString::fromUtf8(h));
            wood.SetTextMatrix(r, PZ::Col_Naga, QString::fromUtf8(n));
            wood.SetTextMatrix(r, PZ::Col_Zaiseki, QStringLiteral(".0441"));
            wood.SetTextMatrix(r, PZ::Col_Shiire, QStringLiteral("70000"));
            wood.SetTextMatrix(r, PZ::Col_Genka1, QStringLiteral("90000"));
            wood.SetCellChecked(r, PZ::Col_Maruta, log ? Check::Checked : Check::Unchecked);
        };
        woodRow(1, "A", "150", "105", "4", false);
        woodRow(2, "A", "150", "105", "4", true);
        woodRow(3, "", "105", "105", "3", false);
    }
    // Runs one pick of the lines first to last. As the tests use the price codes, 0, 1 and 2
    // choose 原価1, 原価2 and 原価3, 3 chooses 仕入原価, and 4 or 7 leaves the price cell empty.
    MastPick::Outcome pick(const GridWindow::Cells& from, int first, int last, const char* mast, GridWindow::Cells& into,
                           const char* sekisan, int genka, int shiire)
    {
        MastPick::Target t{into, QString::fromLatin1(sekisan), [this](int r, int c) { ticks.emplace_back(r, c); }};
        return MastPick::Set_Mast_to_Main002({from, first, last, QString::fromLatin1(mast), genka, shiire}, t);
    }
};

TEST_F(PickCase, StandardLinesTakeThePricesTheirCodesChoose)
{
    detail.SetTextMatrix(1, DS::Col_Meishou, QStringLiteral("既存"));
    ASSERT_EQ(pick(picker, 2, 3, "sekisan", detail, "sekisan", 1, 3), MastPick::Outcome::Copied);
    EXPECT_EQ(detail.TextMatrix(2, DS::Col_Meishou), QStringLiteral("品2"));
    EXPECT_EQ(detail.TextMatrix(2, DS::Col_Kikaku), QStringLiteral("規2"));
    EXPECT_EQ(detail.TextMatrix(2, DS::Col_Tanni), QStringLiteral("個"));
    EXPECT_EQ(detail.TextMatrix(2, DS::Col_Genka), QStringLiteral("2000"));      // 原価2
    EXPECT_EQ(detail.TextMatrix(3, DS::Col_Genka), QStringLiteral("3000"));
    EXPECT_EQ(detail.TextMatrix(3, DS::Col_Shiire_Genka), QStringLiteral("30"));  // 仕入原価
    // Negative prices arrive as they are; code 7 and code 4 copy nothing.
    ASSERT_EQ(pick(picker, 5, 5, "sekisan", detail, "sekisan", 2, 7), MastPick::Outcome::Copied);
    EXPECT_EQ(detail.TextMatrix(4, DS::Col_Genka), QStringLiteral("-5"));
    EXPECT_EQ(detail.TextMatrix(4, DS::Col_Shiire_Genka), QString());
    // The cost code 4 leaves its cell empty while the purchase price is still copied: the two
    // codes work independently.
    ASSERT_EQ(pick(picker, 6, 6, "sekisan", detail, "sekisan", 4, 3), MastPick::Outcome::Copied);
    EXPECT_EQ(detail.TextMatrix(5, DS::Col_Genka), QString());
    EXPECT_EQ(detail.TextMatrix(5, DS::Col_Shiire_Genka), QStringLiteral("60"));
}

TEST_F(PickCase, ALinesRowsLandInOrderAndSkipStoredLines)
{
    // Row 3 holds a stored line whose 名称 and 規格・仕様 were emptied.
    detail.SetTextMatrix(1, DS::Col_Meishou, QStringLiteral("既存"));
    // Column 1 holds the key. A line with a key is a stored one and may not be overwritten, even
    // though its name is empty.
    detail.SetTextMatrix(2, 1, QStringLiteral("57"));
    detail.SetTextMatrix(2, DS::Col_Suuryou, QStringLiteral("3"));
    ASSERT_EQ(pick(picker, 4, 9, "sekisan", detail, "sekisan", 0, 3), MastPick::Outcome::Copied);
    EXPECT_EQ(detail.TextMatrix(2, DS::Col_Meishou), QString());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(detail.TextMatrix(3 + i, DS::Col_Meishou), QStringLiteral("品%1").arg(4 + i)) << i;
}

TEST_F(PickCase, APickThatDoesNotFitWritesNothing)
{
    for (int r = 1; r <= 37; ++r)
        detail.SetTextMatrix(r, DS::Col_Meishou, QStringLiteral("x"));
    EXPECT_EQ(pick(picker, 1, 4, "sekisan", detail, "sekisan", 0, 3), MastPick::Outcome::No_Room);
    // The room has to be checked before the first line is copied, or three of the four would
    // already stand here.
    EXPECT_EQ(detail.TextMatrix(38, DS::Col_Kikaku), QString());
    EXPECT_EQ(pick(picker, 1, 3, "sekisan", detail, "sekisan", 0, 3), MastPick::Outcome::Copied);
    EXPECT_EQ(detail.TextMatrix(40, DS::Col_Meishou), QStringLiteral("品3"));
}

TEST_F(PickCase, TimberIntoStandardComposesTheKikakuText)
{
    ASSERT_EQ(pick(wood, 1, 3, "zaiseki", detail, "sekisan", 0, 3), MastPick::Outcome::Copied);
    // The text is the grade, two blanks and the dimensions joined by " X ". A log leaves out its
    // width, and an empty grade still leaves the two blanks in front.
    EXPECT_EQ(detail.TextMatrix(1, DS::Col_Kikaku), QStringLiteral("A  150 X 105 X 4"));
    EXPECT_EQ(detail.TextMatrix(2, DS::Col_Kikaku), QStringLiteral("A  150 X 4"));
    EXPECT_EQ(detail.TextMatrix(3, DS::Col_Kikaku), QStringLiteral("  105 X 105 X 3"));
    EXPECT_EQ(detail.TextMatrix(1, DS::Col_Tanni), QString());
    EXPECT_EQ(detail.TextMatrix(1, DS::Col_Genka), QStringLiteral("90000"));
    EXPECT_EQ(detail.TextMatrix(1, DS::Col_Shiire_Genka), QStringLiteral("70000"));
    EXPECT_TRUE(ticks.empty());
}

TEST_F(PickCase, TimberIntoTimberTicksLogsAndLeavesTheirWidth)
{
    ASSERT_EQ(pick(wood, 1, 2, "zaiseki", timberDetail, "zaiseki", 4, 3), MastPick::Outcome::Copied);
    EXPECT_EQ(timberDetail.TextMatrix(1, DZ::Col_Haba), QStringLiteral("105"));
    EXPECT_EQ(timberDetail.TextMatrix(2, DZ::Col_Atsu), QStringLiteral("150"));
    // The picker does hold 105 for this log; the width is dropped in the copy.
    EXPECT_EQ(timberDetail.TextMatrix(2, DZ::Col_Haba), QString());
    EXPECT_EQ(timberDetail.TextMatrix(2, DZ::Col_Naga), QStringLiteral("4"));
    EXPECT_EQ(timberDetail.TextMatrix(2, DZ::Col_Zaiseki), QStringLiteral(".0441"));
    EXPECT_EQ(ticks, (std::vector<std::pair<int, int>>{{2, DZ::Col_Maruta}}));
    EXPECT_EQ(timberDetail.TextMatrix(2, DZ::Col_Genka), QString());                   // code 4
    EXPECT_EQ(timberDetail.TextMatrix(2, DZ::Col_Shiire_Genka), QStringLiteral("70000"));  // code 3
    // Standard into timber: 材種 and the prices only.
    ASSERT_EQ(pick(picker, 1, 1, "sekisan", timberDetail, "zaiseki", 0, 3), MastPick::Outcome::Copied);
    EXPECT_EQ(timberDetail.TextMatrix(3, DZ::Col_Zaishu), QStringLiteral("品1"));
    EXPECT_EQ(timberDetail.TextMatrix(3, DZ::Col_Toukyu), QString());
    EXPECT_EQ(timberDetail.TextMatrix(3, DZ::Col_Genka), QStringLiteral("100"));
    // A master of neither layout copies nothing.
    EXPECT_EQ(pick(picker, 1, 1, "", timberDetail, "zaiseki", 0, 3), MastPick::Outcome::Nothing);
}

} // namespace

namespace {

// The column tables of the editor and the picker name fields of the master
// layouts, with kinds that hold them.
TEST(MastColumnsTest, EveryDeclaredFieldIsAColumnOfItsMasterLayout)
{
    using GridWindow::Kind;
    using ob::dao::FieldType;
    for (bool timber : {false, true}) {
        // The name given here is a placeholder; what is compared are the fields that the layout
        // defines.
        const DBSchema::Table layout = DBSchema::Master_Table(QStringLiteral("m"), timber);
        for (const GridWindow::Column_Table* table : {&MastColumns::Edit_Table(timber), &MastColumns::Pick_Table(timber)}) {
            for (const GridWindow::Column& c : table->Columns()) {
                // Columns without a field have nothing to compare, and the key is left out of the
                // check.
                if (c.field.isEmpty() || c.field == QLatin1String("ID"))
                    continue;
                const auto f = std::find_if(layout.Fields.begin(), layout.Fields.end(),
                                            [&](const ob::dao::FieldDef& d) { return d.name == c.field; });
                // Has to stop the test, since the iterator is dereferenced below.
                ASSERT_NE(f, layout.Fields.end()) << c.field.toStdString();
                const bool text = f->type == FieldType::Text;
                // Works in both directions: a text field needs a text or drop-down column, and
                // such a column needs a text field.
                EXPECT_EQ(text, c.kind == Kind::Text || c.kind == Kind::DropDown) << c.field.toStdString();
                if (c.kind == Kind::Check) {
                    // A tick is stored as a number, so its field must be a Long.
                    EXPECT_EQ(f->type, FieldType::Long);
                }
            }
        }
        // The editor stores every field but the key.
        EXPECT_EQ(MastColumns::Edit_Table(timber).Saved_Columns().size() + 1, layout.Fields.size());
    }
    EXPECT_EQ(MastColumns::Text_Length(false, MastColumns::Edit_Sekisan::Col_Tanni), 10);
    EXPECT_EQ(MastColumns::Text_Length(true, MastColumns::Edit_Zaiseki::Col_Toukyu), 30);
    // A number column has no text length, which is reported as 0.
    EXPECT_EQ(MastColumns::Text_Length(true, MastColumns::Edit_Zaiseki::Col_Atsu), 0);
}

} // namespace
