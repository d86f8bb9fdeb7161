// The two estimate tables without a screen: the depth-first build with its
// closing rows, the cost-basis switch, the discount and the CSV files.
#include "SheetTable.h"

#include "DBSchema.h"
#include "GridCells.h"
#include "Modu1.h"
#include "forms/Prompter.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include "runtime/errors.h"
#include "small_disk.h"

#include <gtest/gtest.h>

using GridWindow::DataCells;
using ob::rt::Money;
using namespace SheetTable;

namespace {

Money yen(long long v) { return Money::fromInt(v); }

// An estimate tree in memory, node by node.
class Tree_Reader : public Node_Reader {
public:
    // Each node's records are held under key(), in the order they were added, and that is the
    // order in which Lines and Timber hand siblings to the build. A test that needs a certain row
    // order must therefore add siblings in that order; the order between different nodes does not
    // matter.
    QMap<QString, std::vector<Record>> lines, timber;
    QString failAt; // a node whose lines cannot be read
    // Counts calls of Lines, a failing one included, as the count goes up before the check of
    // failAt. Calls of Timber are not counted.
    int reads = 0;

    static QString key(const QString& path, int level) { return path + u'#' + QString::number(level); }
    std::vector<Record> Lines(const QString& path, int level) override
    {
        ++reads;
        if (path == failAt)
            throw Read_Error(QStringLiteral("クエリ 'qdMitumori2_2' を作成できません。"));
        // A node nobody added yields an empty list, not an error. Headings without children and
        // missing timber lists rely on this.
        return lines.value(key(path, level));
    }
    std::vector<Record> Timber(const QString& path, int level) override { return timber.value(key(path, level)); }
    // Files the record under its own 階層パス and 階層, so a record whose two values do not fit together
    // lands in a node the build does not ask for. Both must be set before the call, while other
    // fields can still be changed on the record up to that point.
    void add(const Record& r)
    {
        lines[key(r.value(QStringLiteral("階層パス")).toString(), r.value(QStringLiteral("階層")).toInt())].push_back(r);
    }
    void addTimber(const Record& r)
    {
        timber[key(r.value(QStringLiteral("階層パス")).toString(), r.value(QStringLiteral("階層")).toInt())].push_back(r);
    }
};

Record line(int id, const QString& path, int level, int ko, const QString& name, double amount, double purchaseAmount = 0,
            double costAmount = 0)
{
    return {{QStringLiteral("ID"), id},
            {QStringLiteral("階層パス"), path},
            {QStringLiteral("階層"), level},
            {QStringLiteral("子"), ko},
            {QStringLiteral("材積_FLG"), 0},
            {QStringLiteral("グループ"), 0},
            {QStringLiteral("名称"), name},
            {QStringLiteral("単位"), QStringLiteral("式")},
            {QStringLiteral("数量"), 1.0},
            {QStringLiteral("仕入原価"), purchaseAmount},
            {QStringLiteral("仕入原価金額"), purchaseAmount},
            {QStringLiteral("最終利益率"), 10.0},
            {QStringLiteral("売単価"), amount},
            {QStringLiteral("金額"), amount},
            {QStringLiteral("最終利益"), amount - purchaseAmount},
            {QStringLiteral("原価"), costAmount},
            {QStringLiteral("原価金額"), costAmount},
            {QStringLiteral("利益率"), 20.0},
            {QStringLiteral("利益"), amount - costAmount}};
}

// Three levels, a log timber line, a grouped level and level-1 amounts that
// sum to 1,300,000 against an estimate amount of 1,250,000:
//   1 基礎工事 (子 1) > 2 型枠 (子 1) > 3 合板; 4 木材 (timber list: z7 log)
//   5 諸経費 (子 2, grouped) > 6 運搬費 (グループ 1)
Tree_Reader fixture()
{
    Tree_Reader t;
    t.add(line(1, "0", 1, 1, "基礎工事", 800000, 600000, 650000));
    t.add(line(5, "0", 1, 2, "諸経費", 500000, 400000, 420000));
    t.add(line(2, "0_1", 2, 1, "型枠", 300000, 200000, 220000));
    Record wood = line(4, "0_1", 2, 1, "木材", 500000, 400000, 430000);
    // The flag sends the build to the timber list of node "0_1_4" at level 3 in place of ordinary
    // child lines. It has to be set before add, which stores a copy.
    wood[QStringLiteral("材積_FLG")] = 1;
    t.add(wood);
    t.add(line(3, "0_1_2", 3, 0, "合板", 300000, 200000, 220000));
    Record hauling = line(6, "0_5", 2, 0, "運搬費", 500000, 400000, 420000);
    hauling[QStringLiteral("グループ")] = 1;
    t.add(hauling);
    // The zero in 仕入原価金額 is set on purpose, while 最終利益 and 原価金額 are left out: a set zero must be
    // written as "0", whereas a field that is absent leaves its cell empty.
    t.addTimber({{QStringLiteral("ID"), 7},
                 {QStringLiteral("階層パス"), QStringLiteral("0_1_4")},
                 {QStringLiteral("階層"), 3},
                 {QStringLiteral("子"), 0},
                 {QStringLiteral("グループ"), 0},
                 {QStringLiteral("材種"), QStringLiteral("杉")},
                 {QStringLiteral("等級"), QStringLiteral("G")},
                 {QStringLiteral("厚"), 300},
                 {QStringLiteral("幅"), 0},
                 {QStringLiteral("長"), 4},
                 {QStringLiteral("丸太"), 1},
                 {QStringLiteral("材積合計"), 0.36},
                 {QStringLiteral("売単価"), 0.0},
                 {QStringLiteral("金額"), 500000.0},
                 {QStringLiteral("仕入原価金額"), 0.0}});
    return t;
}

// Fills the aggregate by position, so the order of the members of Build_Input matters here. The
// last value is true for an estimate that has lines; the test of an estimate without lines passes
// false itself. listPrice is not given and keeps its default.
Build_Input input(Table table, long long amount, bool groupHide = false) { return {table, groupHide, yen(amount), true}; }

// Both ends count: rows 1 to 8 give eight texts. Asking for one row past the data, as several
// tests do, proves that the build stopped there.
QStringList column(const DataCells& cells, int c, int from, int to)
{
    QStringList out;
    for (int r = from; r <= to; ++r)
        out << cells.TextMatrix(r, c);
    return out;
}

// Takes in the title row 0 and the row-number column 0 as well, so two tables compare equal only
// if their headings and numbering agree too.
QStringList allCells(const DataCells& cells)
{
    QStringList out;
    for (int r = 0; r < cells.Rows(); ++r)
        for (int c = 0; c < cells.Cols(); ++c)
            out << cells.TextMatrix(r, c);
    return out;
}

// The row count can be chosen so that a test can start with too few rows; the column count must
// match the table, since the build writes by column index.
DataCells budgetCells(int rows = 150) { return DataCells(rows, static_cast<int>(Columns(Table::Jikkou1).size())); }
DataCells sheetCells(int rows = 150) { return DataCells(rows, static_cast<int>(Columns(Table::Mitumori1).size())); }

} // namespace

// ---- Layouts ------------------------------------------------------------------

TEST(SheetTableLayout, ColumnsOfBothTables)
{
    const auto& budget = Columns(Table::Jikkou1);
    const auto& sheet = Columns(Table::Mitumori1);
    // These sizes are asserted, not just expected, because the loop below indexes the columns
    // without a range check. A shorter layout has to stop the test here.
    ASSERT_EQ(budget.size(), 21u);
    ASSERT_EQ(sheet.size(), 13u);
    struct Case { Table table; int col; const char16_t* caption; int width; CellKind kind; const char16_t* format; };
    // The columns of width 0, such as ID and the w_ ones, are not seen on screen but still hold
    // values other code reads: the switch of the cost basis trades columns 11 and 18, for example.
    // Moving a column would break every place that addresses it by number.
    const Case cases[] = {
        {Table::Jikkou1, 1, u"ID", 0, CellKind::Text, u""},
        {Table::Jikkou1, 6, u"名　称", 2200, CellKind::Text, u""},
        {Table::Jikkou1, 8, u"単位", 600, CellKind::Centred, u""},
        {Table::Jikkou1, 9, u"数量", 900, CellKind::Double, u""},
        {Table::Jikkou1, 10, u"原価", 1200, CellKind::Currency, u"#,###"},
        {Table::Jikkou1, 11, u"原価金額", 1300, CellKind::Currency, u"#,###"},
        {Table::Jikkou1, 12, u"利益率", 1400, CellKind::Double, u""},
        {Table::Jikkou1, 15, u"利益", 1400, CellKind::Currency, u"#,###"},
        {Table::Jikkou1, 18, u"w_原価金額", 0, CellKind::Currency, u""},
        {Table::Jikkou1, 20, u"w_利益", 0, CellKind::Currency, u""},
        {Table::Mitumori1, 10, u"単価", 1400, CellKind::Currency, u"#,###"},
        {Table::Mitumori1, 11, u"金額", 1400, CellKind::Currency, u"#,###"},
        {Table::Mitumori1, 12, u"備考", 2200, CellKind::Text, u""},
    };
    for (const Case& c : cases) {
        const Column& col = Columns(c.table)[c.col];
        SCOPED_TRACE(QString::fromUtf16(c.caption).toStdString());
        EXPECT_EQ(QString::fromUtf16(col.caption), QString::fromUtf16(c.caption));
        EXPECT_EQ(col.width, c.width);
        EXPECT_EQ(col.kind, c.kind);
        EXPECT_EQ(QString::fromUtf16(col.format), QString::fromUtf16(c.format));
    }
}

// The columns name their fields as plain text, so a misspelt name would compile and merely leave
// cells empty. Checking each name against the schema turns that into a failure. A column takes one
// field from a line and another from a timber line, hence the two lists.
TEST(SheetTableLayout, EveryFieldTheColumnsReadIsAFieldOfItsTable)
{
    const auto fieldsOf = [](const char16_t* table) {
        const DBSchema::Table& t = DBSchema::Table_Of(QString::fromUtf16(table));
        // The key is put in apart from the other fields, so that a column reading the key finds it
        // too.
        QStringList out{t.Key};
        for (const ob::dao::FieldDef& f : t.Fields)
            out << f.name;
        return out;
    };
    const QStringList lines = fieldsOf(u"積算2"), timber = fieldsOf(u"材積1");
    for (Table table : {Table::Jikkou1, Table::Mitumori1})
        for (const Column& c : Columns(table)) {
            // A column may have no field for one kind of line, or for both; the null pointer then
            // has nothing to check.
            if (c.lineField)
                EXPECT_TRUE(lines.contains(QString::fromUtf16(c.lineField))) << QString::fromUtf16(c.lineField).toStdString();
            if (c.timberField)
                EXPECT_TRUE(timber.contains(QString::fromUtf16(c.timberField))) << QString::fromUtf16(c.timberField).toStdString();
        }
}

// The cases fit the larger of 150 and n + 30: 119 would give 149 and stays at 150, 120 gives
// exactly 150, and 200 gives 230.
TEST(SheetTableLayout, RowCountBeforeTheBuild)
{
    const std::pair<int, int> cases[] = {{0, 150}, {119, 150}, {120, 150}, {200, 230}};
    for (auto [n, rows] : cases)
        EXPECT_EQ(Initial_Rows(n), rows) << n;
}

// The result is the row after the last one with a real ID. With IDs in rows 1 to 5 it is 6, though
// row 6 has a name. Once row 7 holds "z9" it is 8, since the scan steps over the row without an
// ID, and the "0" in row 8 does not count as an ID. An empty table gives 1, the first row below
// the titles.
TEST(SheetTableLayout, LastRowSearchReadsPastShortGaps)
{
    DataCells cells = sheetCells(40);
    for (int r = 1; r <= 5; ++r)
        cells.SetTextMatrix(r, Col_ID, QString::number(r));
    cells.SetTextMatrix(6, Col_Name, QStringLiteral("--- 材積データが見つかりません。---"));
    EXPECT_EQ(Search_Last_Row(cells), 6);
    cells.SetTextMatrix(7, Col_ID, QStringLiteral("z9"));
    cells.SetTextMatrix(8, Col_ID, QStringLiteral("0"));
    EXPECT_EQ(Search_Last_Row(cells), 8) << "a marker row inside the data does not end the scan";
    DataCells empty = sheetCells(5);
    EXPECT_EQ(Search_Last_Row(empty), 1);
}

// The zero before the decimal point is dropped (0.5 is ".5"), negative zero loses its sign, and
// large or tiny values are written out without an exponent. The values around 1e15 are there
// because general number formatting tends to change to exponents at such sizes.
TEST(SheetTableLayout, PlainNumbers)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"}, {0.5, ".5"}, {-0.25, "-.25"}, {2.5, "2.5"}, {12000, "12000"}, {-5000, "-5000"}, {0.36, ".36"}, {1e16, "10000000000000000"},
        {-0.0, "0"}, {100000, "100000"}, {999999999999999.0, "999999999999999"}, {-123456789012345.0, "-123456789012345"},
        {1e15, "1000000000000000"}, {1234.5, "1234.5"}, {-1e-7, "-.0000001"}};
    for (auto [v, text] : cases)
        EXPECT_EQ(Plain_Number(v), QString::fromLatin1(text)) << v;
}

// A grade is set off by a full-width space, and without one the text starts at the thickness. The
// two log lines have width 0 and show thickness and length alone, followed by 丸太 and a trailing
// space that belongs to the expected text.
TEST(SheetTableLayout, DimensionsOfTimberLines)
{
    const auto timber = [](QString grade, double t, double w, double l, int log) {
        return Record{{QStringLiteral("等級"), grade}, {QStringLiteral("厚"), t}, {QStringLiteral("幅"), w},
                      {QStringLiteral("長"), l}, {QStringLiteral("丸太"), log}};
    };
    EXPECT_EQ(Dimensions_Text(timber("G", 300, 0, 4, 1)), QStringLiteral("G　300 × 4 丸太 "));
    EXPECT_EQ(Dimensions_Text(timber("", 105, 105, 3, 0)), QStringLiteral("105 × 105 × 3"));
    EXPECT_EQ(Dimensions_Text(timber("G", 105, 105, 3, 0)), QStringLiteral("G　105 × 105 × 3"));
    EXPECT_EQ(Dimensions_Text(timber("", 150, 0, 4, 1)), QStringLiteral("150 × 4 丸太 "));
}

// ---- The build ------------------------------------------------------------------

TEST(SheetTableBuild, DepthFirstRowsWithTimberAndClosingRows)
{
    Tree_Reader tree = fixture();
    DataCells cells = budgetCells();
    const Build_Result res = Build(cells, tree, input(Table::Jikkou1, 1250000));
    ASSERT_TRUE(res.built);
    EXPECT_EQ(column(cells, Col_ID, 1, 8), (QStringList{"1", "2", "3", "4", "z7", "5", "6", ""}));
    EXPECT_EQ(column(cells, Col_Name, 1, 7),
              (QStringList{"基礎工事", "　型枠", "　　合板", "　木材", "　　杉", "諸経費", "　運搬費"}));
    EXPECT_EQ(cells.TextMatrix(5, Col_Spec), QStringLiteral("G　300 × 4 丸太 "));
    EXPECT_EQ(cells.TextMatrix(5, Col_Unit), QStringLiteral("ｍ3"));
    EXPECT_EQ(cells.TextMatrix(5, Col_Zaiseki), QStringLiteral("0"));
    EXPECT_EQ(cells.TextMatrix(5, Col_Qty), QStringLiteral(".36"));
    EXPECT_EQ(cells.TextMatrix(5, 11), QStringLiteral("0")) << "a timber line writes a set zero";
    EXPECT_EQ(cells.TextMatrix(1, 10), QString()) << "a line heading a lower level shows no unit cost";
    EXPECT_EQ(cells.TextMatrix(1, 13), QString());
    EXPECT_EQ(cells.TextMatrix(6, 13), QStringLiteral("500000")) << "a grouped heading keeps its unit price";

    ASSERT_EQ(res.baseRow, 8);
    // Level 1 gives 800000 + 500000 = 1300000. Adding the lower levels would count the same money
    // again, since each heading already carries the amount of its children.
    EXPECT_EQ(res.sums.Mitumori_Kin, yen(1300000)) << "only level-1 lines are summed";
    EXPECT_EQ(res.sums.Genka_Kin, yen(1000000));
    EXPECT_EQ(res.sums.W_Genka_Kin, yen(1070000));
    EXPECT_EQ(cells.TextMatrix(9, Col_Name), QString(18, u' ') + QStringLiteral("*　計　*"));
    EXPECT_EQ(cells.TextMatrix(10, Col_Name), QString(15, u' ') + QStringLiteral("*　値引き　*"));
    EXPECT_EQ(cells.TextMatrix(11, Col_Name), QString(11, u' ') + QStringLiteral("****　合計　****"));
    // The discount is the sum less the estimate amount, 1300000 − 1250000 = 50000, and it lowers
    // the profit by the same figure: 300000 becomes 250000. The other cost basis in column 20 goes
    // the same way, 1300000 − 1070000 − 50000 = 180000.
    EXPECT_EQ(column(cells, 14, 9, 11), (QStringList{"1300000", "50000", "1250000"}));
    EXPECT_EQ(column(cells, 15, 9, 11), (QStringList{"300000", "50000", "250000"}));
    EXPECT_EQ(cells.TextMatrix(11, 20), QStringLiteral("180000"));
    // Row numbers in column 0 run to the end of the grid, past the closing rows.
    EXPECT_EQ(cells.TextMatrix(149, 0), QStringLiteral("149"));

    ASSERT_EQ(res.tints.size(), 2u);
    EXPECT_EQ(res.tints[0].row, 1);
    EXPECT_EQ(res.tints[0].rgb, Tint_Heading);
    EXPECT_EQ(res.tints[1].row, 6);
    EXPECT_EQ(res.tints[1].rgb, Tint_Group);
}

TEST(SheetTableBuild, CurrencyFieldsAsTheDatabaseGivesThemWriteTheSameCells)
{
    // The database hands currency fields over as Money, not as numbers.
    Tree_Reader asDoubles = fixture(), asMoney = fixture();
    for (auto& node : asMoney.lines)
        for (Record& r : node)
            for (const char16_t* f : {u"仕入原価", u"仕入原価金額", u"売単価", u"金額", u"最終利益", u"原価", u"原価金額", u"利益"})
                r[QString::fromUtf16(f)] = QVariant::fromValue(Money::fromDouble(r.value(QString::fromUtf16(f)).toDouble()));
    for (Table table : {Table::Jikkou1, Table::Mitumori1}) {
        DataCells a(150, static_cast<int>(Columns(table).size())), b(150, static_cast<int>(Columns(table).size()));
        const Build_Result ra = Build(a, asDoubles, input(table, 1250000));
        const Build_Result rb = Build(b, asMoney, input(table, 1250000));
        EXPECT_EQ(allCells(b), allCells(a));
        EXPECT_EQ(rb.sums.Mitumori_Kin, yen(1300000));
        EXPECT_EQ(rb.baseRow, ra.baseRow);
    }
}

TEST(SheetTableBuild, GroupedLinesLeftOutKeepTheirHeading)
{
    for (Table table : {Table::Jikkou1, Table::Mitumori1}) {
        Tree_Reader tree = fixture();
        DataCells cells(150, static_cast<int>(Columns(table).size()));
        const Build_Result res = Build(cells, tree, input(table, 1250000, true));
        EXPECT_EQ(column(cells, Col_ID, 1, 7), (QStringList{"1", "2", "3", "4", "z7", "5", ""}));
        EXPECT_EQ(res.baseRow, 7);
    }
}

// The lines sum to 105000 − 5000 = 100000, which is the estimate amount, so there is no discount
// to show. The total still stands at L + 3, row 6, and not directly below the data: its place does
// not depend on whether the two rows above it are filled.
TEST(SheetTableBuild, EstimateSheetShowsLossLinesAndTotalsWithoutDiscount)
{
    Tree_Reader tree;
    tree.add(line(1, "0", 1, 0, "本体", 105000));
    tree.add(line(2, "0", 1, 0, "値引調整", -5000));
    DataCells cells = sheetCells();
    const Build_Result res = Build(cells, tree, input(Table::Mitumori1, 100000));
    EXPECT_EQ(cells.TextMatrix(2, 11), QStringLiteral("-5000"));
    EXPECT_EQ(cells.TextMatrix(2, 10), QStringLiteral("-5000"));
    ASSERT_EQ(res.baseRow, 3);
    EXPECT_EQ(column(cells, Col_Name, 3, 5), (QStringList{"", "", ""})) << "no 計 or 値引き row when the sum is the amount";
    EXPECT_EQ(cells.TextMatrix(6, 11), QStringLiteral("100000"));
    EXPECT_EQ(cells.TextMatrix(6, Col_Name), QString(11, u' ') + QStringLiteral("****　合計　****"));
}

namespace {

// A line whose timber list is missing, then a plain line.
Tree_Reader missingTimberTree()
{
    Tree_Reader tree;
    Record r = line(1, "0", 1, 1, "木材", 1000);
    r[QStringLiteral("材積_FLG")] = 1;
    tree.add(r);
    tree.add(line(2, "0", 1, 0, "雑材", 2000));
    return tree;
}

} // namespace

TEST(SheetTableBuild, MissingTimberListGivesAMessageRow)
{
    Tree_Reader tree = missingTimberTree();
    DataCells cells = sheetCells();
    const Build_Result res = Build(cells, tree, input(Table::Mitumori1, 3000));
    EXPECT_EQ(cells.TextMatrix(2, Col_Name), QStringLiteral("--- 材積データが見つかりません。---"));
    EXPECT_EQ(cells.TextMatrix(2, Col_ID), QString());
    EXPECT_EQ(cells.TextMatrix(3, Col_ID), QStringLiteral("2"));
    EXPECT_EQ(res.baseRow, 4);
}

// Ten rows are too few for 40 lines. The base row is 41 and the total stands in row 44, so the
// grid needs at least 45 rows, counting row 0; growing just enough for the lines would lose the
// closing rows.
TEST(SheetTableBuild, GridGrowsWhenItsRowsDoNotSuffice)
{
    Tree_Reader tree;
    for (int i = 1; i <= 40; ++i)
        tree.add(line(i, "0", 1, 0, QStringLiteral("行%1").arg(i), 1000));
    DataCells cells = sheetCells(10);
    const Build_Result res = Build(cells, tree, input(Table::Mitumori1, 40000));
    EXPECT_EQ(res.baseRow, 41);
    EXPECT_EQ(cells.TextMatrix(40, Col_ID), QStringLiteral("40"));
    EXPECT_GT(cells.Rows(), 44);
    EXPECT_EQ(cells.TextMatrix(44, 11), QStringLiteral("40000"));
}

// The failing node is on the third level, so "0" and "0_1" have been read without error before it.
// Even so the caller must not be left with part of an estimate that looks complete: the error
// passes on and each cell outside row 0 and column 0 is empty.
TEST(SheetTableBuild, UnreadableNodeStopsWithAnEmptyTable)
{
    Tree_Reader tree = fixture();
    tree.failAt = QStringLiteral("0_1_2");
    DataCells cells = budgetCells();
    EXPECT_THROW(Build(cells, tree, input(Table::Jikkou1, 1250000)), Read_Error);
    for (int r = 1; r < cells.Rows(); ++r)
        for (int c = 1; c < cells.Cols(); ++c)
            ASSERT_EQ(cells.TextMatrix(r, c), QString()) << r << "," << c;
}

// Without lines the build leaves before it numbers the rows, which the empty cell in column 0
// shows. A base row of 0 tells later steps that there is no table, and Apply_Discount refuses it.
TEST(SheetTableBuild, EstimateWithoutLinesWritesNothing)
{
    Tree_Reader tree;
    DataCells cells = sheetCells();
    const Build_Result res = Build(cells, tree, {Table::Mitumori1, false, yen(0), false});
    EXPECT_FALSE(res.built);
    EXPECT_EQ(res.baseRow, 0);
    EXPECT_EQ(cells.TextMatrix(1, 0), QString());
}

// Each of the 50 lines has 子 1 and no children, so the count is 1 + 50 = 51. A build that read the
// siblings again for each row it writes would go far beyond that, and with a database behind the
// reader each read is a query.
TEST(SheetTableBuild, SiblingsAreReadOncePerNode)
{
    Tree_Reader tree;
    for (int i = 1; i <= 50; ++i)
        tree.add(line(i, "0", 1, 1, QStringLiteral("親%1").arg(i), 1000));
    DataCells cells = sheetCells();
    Build(cells, tree, input(Table::Mitumori1, 50000));
    EXPECT_EQ(tree.reads, 51) << "the top node once and each empty child node once";
}

// ---- Switch and discount ----------------------------------------------------------

// A list-price estimate: each line holds its list-price amount as 原価金額
// and its discount from it as 利益 (a timber line too). The budget shows
// that set's profit as 金額 − 原価金額 and its rate from the two, so that its
// 計 − 値引き is its 合計, also after a discount typed into the table; the
// purchase-cost set and a cost-base build keep what the lines hold.
TEST(SheetTableBuild, AListPriceBudgetShowsEachAmountLessItsListPriceAmount)
{
    const auto listLine = [](int id, const QString& path, int level, int ko, const QString& name, double amount,
                             double listAmount) {
        Record r = line(id, path, level, ko, name, amount, 0, listAmount);
        // This is the list-price amount less the amount, the reverse of a profit: 100000 − 80000 =
        // 20000 for 木工事, and −5000 + 5500 = 500 for 値引調整. The opposite signs let the test tell a
        // stored discount from a computed profit.
        r[QStringLiteral("利益")] = listAmount - amount;   // the discount
        r[QStringLiteral("利益率")] = 20.0;
        return r;
    };
    Tree_Reader tree;
    tree.add(listLine(1, "0", 1, 1, "木工事", 80000, 100000));
    Record wood = listLine(2, "0_1", 2, 1, "木材", 80000, 100000);
    wood[QStringLiteral("材積_FLG")] = 1;
    tree.add(wood);
    tree.add(listLine(3, "0", 1, 0, "値引調整", -5500, -5000));
    tree.addTimber({{QStringLiteral("ID"), 9}, {QStringLiteral("階層パス"), QStringLiteral("0_1_2")},
                    {QStringLiteral("階層"), 3}, {QStringLiteral("子"), 0}, {QStringLiteral("グループ"), 0},
                    {QStringLiteral("材種"), QStringLiteral("杉")}, {QStringLiteral("金額"), 80000.0},
                    {QStringLiteral("原価金額"), 100000.0}, {QStringLiteral("利益率"), 20.0},
                    {QStringLiteral("利益"), 20000.0}});
    for (bool listPrice : {true, false}) {
        SCOPED_TRACE(listPrice ? "list price" : "cost base");
        DataCells cells = budgetCells();
        Build_Input in = input(Table::Jikkou1, 70000);
        in.listPrice = listPrice;
        const Build_Result res = Build(cells, tree, in);
        const int L = res.baseRow;
        ASSERT_EQ(L, 5);
        // Taken before the switch, while column 15 still shows the purchase-cost profit.
        // Afterwards the same figures must be found in column 20. The timber line has no 最終利益, so
        // its empty cell comes back there as "0".
        const QStringList finalProfits = column(cells, 15, 1, 4);
        QString mode = QStringLiteral("仕入原価");
        Change_Genka(cells, mode);
        // 木工事, 木材, 杉, 値引調整: profit and rate as shown.
        if (listPrice) {
            EXPECT_EQ(column(cells, 15, 1, 4), (QStringList{"-20000", "-20000", "-20000", "-500"}));
            // The rates fit −20000 against 100000, which is −20 percent, and −500 against 5500,
            // which is −9 after dropping the decimals. Neither is the 20 the lines hold.
            EXPECT_EQ(column(cells, 12, 1, 4), (QStringList{"-20", "-20", "-20", "-9"}));
            // Level 1 alone again: −20000 for 木工事 and −500 for 値引調整. The rows of 木材 and 杉 repeat
            // the first amount and are left out.
            EXPECT_EQ(res.sums.W_Rieki, yen(-20500));
        } else {
            EXPECT_EQ(column(cells, 15, 1, 4), (QStringList{"20000", "20000", "20000", "500"}));
            EXPECT_EQ(column(cells, 12, 1, 4), (QStringList{"20", "20", "20", "20"}));
        }
        EXPECT_EQ(column(cells, 20, 1, 4), (QStringList{"80000", "80000", "0", "-5500"})) << "the purchase-cost set as stored";
        EXPECT_EQ(finalProfits, (QStringList{"80000", "80000", "", "-5500"}));
        cells.SetTextMatrix(L + 2, 14, QStringLiteral("4500"));
        // The last argument is true because the table has been switched to 原価 by now; it must
        // agree with the basis shown, or the profits would be worked out from the wrong set. The
        // amounts sum to 80000 − 5500 = 74500, less 4500 gives 70000.
        ASSERT_EQ(Apply_Discount(cells, Table::Jikkou1, L, res.sums, true), yen(70000));
        const Money kei = Cell_Money(cells, L + 1, 15), nebiki = Cell_Money(cells, L + 2, 15),
                    goukei = Cell_Money(cells, L + 3, 15);
        EXPECT_EQ(nebiki, yen(4500));
        if (listPrice) {
            // 95000 is the sum of the list-price amounts of level 1, 100000 − 5000. So 計 is
            // −20500, and taking off the discount of 4500 gives −25000, the same as 70000 − 95000.
            EXPECT_EQ(kei, yen(74500 - 95000));
            EXPECT_EQ(goukei, yen(70000 - 95000)) << "合計: T − the list-price amounts";
            EXPECT_EQ(kei - nebiki, goukei);
        } else {
            EXPECT_EQ(kei, yen(20500)) << "the discounts the lines hold, summed";
        }
    }
}

// The visible cost columns trade places with the hidden w_ columns, so nothing is read again:
// 70000 and 80000 change between columns 11 and 18. The mode string is passed by reference and
// changed along with the cells, so the caller must keep the same string for the next switch.
TEST(SheetTableSwitch, OneSwitchTradesTheBasis)
{
    Tree_Reader tree;
    tree.add(line(1, "0", 1, 0, "外壁", 100000, 70000, 80000));
    tree.add(line(2, "0", 1, 1, "内装", 50000, 30000, 40000));
    tree.add(line(3, "0_2", 2, 0, "クロス", 50000, 30000, 40000));
    DataCells cells = budgetCells();
    Build(cells, tree, input(Table::Jikkou1, 150000));
    EXPECT_EQ(cells.TextMatrix(1, 11), QStringLiteral("70000"));
    EXPECT_EQ(cells.TextMatrix(1, 18), QStringLiteral("80000"));
    QString mode = QStringLiteral("仕入原価");
    Change_Genka(cells, mode);
    EXPECT_EQ(mode, QStringLiteral("原価"));
    EXPECT_EQ(cells.TextMatrix(1, 11), QStringLiteral("80000"));
    EXPECT_EQ(cells.TextMatrix(1, 18), QStringLiteral("70000"));
    EXPECT_EQ(cells.TextMatrix(2, 10), QString());
    EXPECT_EQ(cells.TextMatrix(2, 17), QStringLiteral("0"));
    const int L = Search_Last_Row(cells);
    // The base row is 4. Level-1 costs are 80000 + 40000 = 120000, without the 40000 of クロス one
    // level down, which leaves 30000 of 150000.
    EXPECT_EQ(Cell_Money(cells, L + 3, 15), yen(150000 - 120000)) << "合計 profit is T - S18";
    Change_Genka(cells, mode);
    EXPECT_EQ(mode, QStringLiteral("仕入原価"));
}

// Cells are compared by value and not by text, because an empty cell can come back from a switch
// as "0". The check in between, that one switch does change the figures, keeps the test from
// passing when the switch does nothing.
TEST(SheetTableSwitch, TwoSwitchesGiveTheFiguresBack)
{
    Tree_Reader tree = fixture();
    DataCells cells = budgetCells();
    Build(cells, tree, input(Table::Jikkou1, 1250000));
    const auto figures = [&] {
        std::vector<double> out;
        for (int r = 1; r < cells.Rows(); ++r)
            for (int c = 9; c <= 20; ++c)
                out.push_back(Cell_Value(cells, r, c));
        return out;
    };
    const std::vector<double> before = figures();
    QString mode = QStringLiteral("仕入原価");
    Change_Genka(cells, mode);
    EXPECT_NE(figures(), before);
    Change_Genka(cells, mode);
    EXPECT_EQ(figures(), before);
}

// The estimate amount equals the sum of 1300000, so the build leaves the 計 and 値引き rows empty. The
// first discount has to write their names and figures as well as the new total. The caller puts
// the discount into the amount column of L + 2 before the call, as Apply_Discount takes it from
// that cell.
TEST(SheetTableDiscount, FirstDiscountWritesTheSubtotalRows)
{
    for (Table table : {Table::Jikkou1, Table::Mitumori1}) {
        Tree_Reader tree = fixture();
        DataCells cells(150, static_cast<int>(Columns(table).size()));
        const Build_Result res = Build(cells, tree, input(table, 1300000));
        const int L = res.baseRow;
        ASSERT_EQ(cells.TextMatrix(L + 1, Col_Name), QString());
        const int amount = Amount_Col(table);
        cells.SetTextMatrix(L + 2, amount, QStringLiteral("50000"));
        const Money t = Apply_Discount(cells, table, L, res.sums, false).value();
        EXPECT_EQ(t, yen(1250000));
        EXPECT_EQ(Modu1::Yen_Text(t), QStringLiteral("¥1,250,000"));
        EXPECT_EQ(cells.TextMatrix(L + 1, amount), QStringLiteral("1300000"));
        EXPECT_EQ(cells.TextMatrix(L + 3, amount), QStringLiteral("1250000"));
        EXPECT_EQ(cells.TextMatrix(L + 2, Col_Name), QString(15, u' ') + QStringLiteral("*　値引き　*"));
        // The estimate sheet ends at column 12 and has no profit columns, so these checks apply to
        // the budget alone. The discount comes off the profit of both bases, the visible one in
        // column 15 and the hidden one in column 20.
        if (table == Table::Jikkou1) {
            EXPECT_EQ(cells.TextMatrix(L + 2, 15), QStringLiteral("50000"));
            EXPECT_EQ(Cell_Money(cells, L + 3, 15), yen(1250000 - 1000000));
            EXPECT_EQ(Cell_Money(cells, L + 3, 20), yen(1300000 - 1070000 - 50000));
        }
    }
}

// The build has already written a discount of 50000, and the typed one replaces it instead of
// adding to it: 0 brings the total back to 1300000. A discount above the sum is not cut off, so
// 1400000 gives −100000.
TEST(SheetTableDiscount, DiscountCases)
{
    struct Case { long long discount, total; };
    for (Case c : {Case{0, 1300000}, Case{50000, 1250000}, Case{1400000, -100000}}) {
        Tree_Reader tree = fixture();
        DataCells cells = budgetCells();
        const Build_Result res = Build(cells, tree, input(Table::Jikkou1, 1250000));
        cells.SetTextMatrix(res.baseRow + 2, 14, QString::number(c.discount));
        EXPECT_EQ(Apply_Discount(cells, Table::Jikkou1, res.baseRow, res.sums, false), yen(c.total)) << c.discount;
        EXPECT_EQ(Cell_Money(cells, res.baseRow + 3, 14), yen(c.total));
        EXPECT_EQ(Cell_Money(cells, res.baseRow + 2, 15), yen(c.discount));
    }
}

// Search_Last_Row gives 1 for an empty table, so rows 3 and 4 are where a discount and a total
// would stand below it. With base row 0 the typed figure is not taken and no total appears. The
// switch must not put zeros into empty rows either.
TEST(SheetTableDiscount, EmptyTableTakesNoDiscountAndNoSwitchFigures)
{
    DataCells cells = budgetCells();
    cells.SetTextMatrix(3, 14, QStringLiteral("50000"));
    EXPECT_EQ(Apply_Discount(cells, Table::Jikkou1, 0, Sums{}, false), std::nullopt);
    EXPECT_EQ(cells.TextMatrix(4, 14), QString());
    QString mode = QStringLiteral("仕入原価");
    Change_Genka(cells, mode);
    for (int r = 1; r < 10; ++r)
        for (int c : {11, 12, 15, 18, 19, 20})
            EXPECT_EQ(cells.TextMatrix(r, c), QString()) << r << "," << c;
}

// The first table has one more level-1 line, so its total stands in row 12, one below the total of
// the second. Its sum is 1301000, and 101000 off makes 1200000. The second build has to clear that
// last row, drop the typed discount and return to the purchase-cost basis, all without help from
// the caller.
TEST(SheetTableBuild, BuildingAgainAfterSwitchAndDiscountEqualsAFreshBuild)
{
    Tree_Reader tree = fixture();
    DataCells fresh = budgetCells();
    Build(fresh, tree, input(Table::Jikkou1, 1200000));

    DataCells cells = budgetCells();
    Tree_Reader longer = fixture();
    longer.add(line(8, "0", 1, 0, "追加", 1000));
    Build_Result res = Build(cells, longer, input(Table::Jikkou1, 1250000));
    QString mode = QStringLiteral("仕入原価");
    Change_Genka(cells, mode);
    cells.SetTextMatrix(res.baseRow + 2, 14, QStringLiteral("101000"));
    Apply_Discount(cells, Table::Jikkou1, res.baseRow, res.sums, true);
    Build(cells, tree, input(Table::Jikkou1, 1200000));
    EXPECT_EQ(allCells(cells), allCells(fresh));
}

TEST(SheetTableBuild, BuildingOverAFullerTableEqualsAFreshBuild)
{
    // Every kind of row of the first build meets another kind, or an empty
    // row, in the second; the cells have one column more than the table.
    Tree_Reader shorter = missingTimberTree();
    // The third line brings the sum to 6000, equal to the estimate amount, so the closing rows
    // written by the fuller table must be emptied and not just overwritten. Its 規格・仕様 falls in row
    // 4, where the fuller table has 木材 without one.
    Record spec = line(3, "0", 1, 0, "金物", 3000);
    spec[QStringLiteral("規格・仕様")] = QStringLiteral("SUS");
    shorter.add(spec);
    for (Table table : {Table::Jikkou1, Table::Mitumori1}) {
        SCOPED_TRACE(table == Table::Jikkou1 ? "Jikkou1" : "Mitumori1");
        // The extra column belongs to no field. It is filled with "x" between the builds, so a
        // build that cleared just the columns it writes would leave those marks behind and fail
        // the comparison.
        const int cols = static_cast<int>(Columns(table).size()) + 1;
        DataCells fresh(150, cols), cells(150, cols);
        Build(fresh, shorter, input(table, 6000));
        Tree_Reader fuller = fixture();
        Build(cells, fuller, input(table, 1250000));
        for (int r = 1; r < 12; ++r)
            cells.SetTextMatrix(r, cols - 1, QStringLiteral("x"));
        Build(cells, shorter, input(table, 6000));
        EXPECT_EQ(allCells(cells), allCells(fresh));
        EXPECT_EQ(cells.TextMatrix(1, Col_Name), QStringLiteral("木材"));
        EXPECT_EQ(cells.TextMatrix(2, Col_Name), QStringLiteral("--- 材積データが見つかりません。---"));
        EXPECT_EQ(cells.TextMatrix(4, Col_Spec), QStringLiteral("SUS"));
    }
}

// ---- Records ---------------------------------------------------------------------

TEST(SheetTableRecord, RecordsOfOneReadShareTheirValuesUntilOneIsChanged)
{
    auto rows = std::make_shared<Record_Rows>();
    rows->layout = std::make_shared<const Record_Layout>(QStringList{QStringLiteral("ID"), QStringLiteral("名称")});
    rows->values = {1, QStringLiteral("基礎"), 2, QStringLiteral("型枠")};
    const std::shared_ptr<const Record_Rows> read = rows;
    Record first(read, 0), second(read, 1);
    Record copy = second;
    copy[QStringLiteral("名称")] = QStringLiteral("合板");
    // This field is not in the shared layout, so the copy must gain a layout of its own as well;
    // the second record still does not know the name.
    copy[QStringLiteral("備考")] = QStringLiteral("追加");
    EXPECT_EQ(second.value(QStringLiteral("名称")).toString(), QStringLiteral("型枠"));
    EXPECT_EQ(copy.value(QStringLiteral("名称")).toString(), QStringLiteral("合板"));
    EXPECT_EQ(copy.value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(copy.value(QStringLiteral("備考")).toString(), QStringLiteral("追加"));
    EXPECT_FALSE(second.value(QStringLiteral("備考")).isValid());
    EXPECT_EQ(first.value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_FALSE(Record().value(QStringLiteral("ID")).isValid());
}

// One Field_Name is used for all the records, so a place found in one layout must not be taken
// over for another: the name is field 0 in a, field 2 in b and missing in none, which gives a null
// pointer. Asking a again shows that the miss does no lasting harm. When a name occurs twice, the
// later value wins.
TEST(SheetTableRecord, AFieldNameFindsItsFieldInRecordsOfEveryLayout)
{
    // The same name met in records whose fields stand in other places, or
    // are missing, and again in the first.
    const Field_Name name(QStringLiteral("名称"));
    const Record a{{QStringLiteral("名称"), QStringLiteral("A")}, {QStringLiteral("ID"), 1}};
    const Record b{{QStringLiteral("ID"), 2}, {QStringLiteral("子"), 0}, {QStringLiteral("名称"), QStringLiteral("B")}};
    const Record none{{QStringLiteral("ID"), 3}};
    const Record twice{{QStringLiteral("名称"), QStringLiteral("古")}, {QStringLiteral("名称"), QStringLiteral("新")}};
    const std::pair<const Record*, const char*> cases[] = {{&a, "A"}, {&b, "B"}, {&none, nullptr}, {&a, "A"}, {&twice, "新"}};
    for (auto [rec, want] : cases) {
        const QVariant* v = rec->find(name);
        if (!want) {
            EXPECT_EQ(v, nullptr);
            continue;
        }
        ASSERT_NE(v, nullptr) << want;
        EXPECT_EQ(v->toString(), QString::fromUtf8(want));
    }
}

// ---- CSV -------------------------------------------------------------------------

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so callers that
// compare contents must rule out emptiness first.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The added line covers what a CSV writer can get wrong: quotes and a comma inside the text,
// spaces at its ends, a fraction, and a unit price of 0 beside an amount of 12000. It also raises
// the level-1 sum to 1312000, so that against 1250000 the discount is 62000.
Tree_Reader csvFixture()
{
    Tree_Reader tree = fixture();
    Record quoted = line(9, "0", 1, 0, "注記 \"特\",別 ", 2.5);
    quoted[QStringLiteral("数量")] = 2.5;
    quoted[QStringLiteral("売単価")] = 0.0;
    quoted[QStringLiteral("金額")] = 12000.0;
    quoted[QStringLiteral("備考")] = QStringLiteral(" 現場 ");
    tree.add(quoted);
    return tree;
}

} // namespace

TEST(SheetTableCsv, FilesEqualTheGoldenFiles)
{
    struct Case { Table table; const char* golden; };
    for (Case c : {Case{Table::Jikkou1, "jikkou1.csv"}, Case{Table::Mitumori1, "mitumori1.csv"}}) {
        Tree_Reader tree = csvFixture();
        DataCells cells(150, static_cast<int>(Columns(c.table).size()));
        Build(cells, tree, input(c.table, 1250000));
        const QString path = QDir::current().filePath(QString::fromLatin1(c.golden));
        // A file left by an earlier run would otherwise be compared if the export wrote nothing.
        QFile::remove(path);
        ob::forms::ScriptedPrompter prompter;
        ASSERT_TRUE(Write_CSV_File(cells, c.table, path));
        EXPECT_TRUE(prompter.asked.empty());
        const QByteArray golden = readAll(QStringLiteral(OB_FIXTURES_DIR "/estimate/") + QString::fromLatin1(c.golden));
        // Without this check a missing golden file would read as empty and equal an empty export.
        ASSERT_FALSE(golden.isEmpty()) << c.golden;
        EXPECT_EQ(readAll(path), golden) << c.golden;
    }
}

// On a full disk an export leaves the file there byte for byte and tells the
// full-disk text; with room the same export writes the whole file.
TEST(SheetTableCsv, AFullDiskLeavesTheOldFileAndIsTold)
{
    ob::testsupport::Small_Disk disk;
    Tree_Reader tree = csvFixture();
    DataCells cells(150, static_cast<int>(Columns(Table::Jikkou1).size()));
    Build(cells, tree, input(Table::Jikkou1, 1250000));
    const QString path = disk.file(QStringLiteral("jikkou1.csv"));
    // The old file must be in place before the disk is filled, as there is no room for it
    // afterwards. Its short text can then be told apart from any part of a new export.
    ob::testsupport::Write_File(path, "old");
    disk.fill();
    {
        ob::forms::ScriptedPrompter prompter;
        EXPECT_FALSE(Write_CSV_File(cells, Table::Jikkou1, path));
        ASSERT_EQ(prompter.asked.size(), 1u);
        EXPECT_TRUE(prompter.asked[0].text.contains(ob::rt::diskFullText())) << prompter.asked[0].text.toStdString();
    }
    EXPECT_EQ(ob::testsupport::File_Bytes(path), QByteArray("old"));
    disk.free();
    // A new prompter starts with an empty list, so the message from the failed attempt cannot be
    // mistaken for one from this export.
    ob::forms::ScriptedPrompter prompter;
    ASSERT_TRUE(Write_CSV_File(cells, Table::Jikkou1, path));
    EXPECT_EQ(ob::testsupport::File_Bytes(path), readAll(QStringLiteral(OB_FIXTURES_DIR "/estimate/jikkou1.csv")));
}

// Two refusals with different messages: an empty table is turned away with a plain notice, and a
// table with text that cannot be written fails during the export. In both cases no file may
// remain, not even an empty or half-written one.
TEST(SheetTableCsv, EmptyTableOrUnwritableTextGivesAMessageAndNoFile)
{
    const QString path = QDir::current().filePath(QStringLiteral("empty.csv"));
    QFile::remove(path);
    DataCells cells = sheetCells();
    {
        ob::forms::ScriptedPrompter prompter;
        EXPECT_FALSE(Write_CSV_File(cells, Table::Mitumori1, path));
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("データがありません。")});
    }
    EXPECT_FALSE(QFile::exists(path));

    Tree_Reader tree;
    // The euro sign is the character that cannot be written. The export has to report it instead
    // of putting a substitute into the file unnoticed.
    tree.add(line(1, "0", 1, 0, QStringLiteral("温度 \u20ac"), 1000));
    Build(cells, tree, input(Table::Mitumori1, 1000));
    ob::forms::ScriptedPrompter prompter;
    EXPECT_FALSE(Write_CSV_File(cells, Table::Mitumori1, path));
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.startsWith(QStringLiteral("CSV ファイルを作成できませんでした。")));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("CSV 変換"));
    EXPECT_FALSE(QFile::exists(path));
}
