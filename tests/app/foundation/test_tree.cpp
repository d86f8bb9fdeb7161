#include "../../support/main_window_fake.h"
#include "Declare1.h"
#include "File1.h"
#include "db_fixture.h"
#include "Modu1Tree.h"
#include "forms/KeyedTree.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using Modu1::Tree_Line;

namespace {
// Detail lines of an estimate three levels deep, in 階層, ソートNO order.
std::vector<Tree_Line> fixture()
{
    std::vector<Tree_Line> out;
    QFile f(QStringLiteral(OB_FIXTURES_DIR "/tree/three_levels.tsv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith('#') || line.isEmpty())
            continue;
        const QStringList p = line.split('\t');
        out.push_back({p[0].toLongLong(), p[1], p[2].toInt(), p[3], p[4].toInt()});
    }
    return out;
}

Tree_Line line(const std::vector<Tree_Line>& lines, long long id)
{
    for (const auto& l : lines)
        if (l.ID == id)
            return l;
    ADD_FAILURE() << "no line " << id;
    return {};
}

struct TreeTest : ::testing::Test {
    ob::testsupport::Main_Window_Fake mainWindow;   // the open windows as the window table gives them
    ob::forms::KeyedTree tree;
    std::vector<Tree_Line> lines = fixture();

    void SetUp() override
    {
        Modu1::TreeView1 = &tree;
        mainWindow.windowFlags["Main001"] = 1;
        mainWindow.windowFlags["Main002"] = 0;
        Declare1::Mitumori_No = 12;
        Declare1::Kaisou = 0;
        Declare1::KaisouPath.clear();
    }
    void TearDown() override
    {
        Modu1::TreeView1 = nullptr;
        Declare1::Mitumori_No = 0;
    }
};
} // namespace

TEST_F(TreeTest, BuildsKeysOfThreeLevels)
{
    Modu1::Set_Tree_RTN(lines);
    EXPECT_EQ(tree.ChildKeys(""), (QStringList{"k", "s"}));
    EXPECT_EQ(tree.NodeText("k"), QStringLiteral("見積概要"));
    EXPECT_EQ(tree.NodeText("s"), QStringLiteral("内訳明細"));
    // Every top-level line; deeper lines only when they head a lower level.
    EXPECT_EQ(tree.ChildKeys("s"), (QStringList{"s0_1", "s0_2", "s0_3"}));
    EXPECT_EQ(tree.ChildKeys("s0_1"), QStringList{"s0_1_5"});
    EXPECT_EQ(tree.ChildKeys("s0_1_5"), QStringList{"s0_1_5_9"});   // path with blanks around it
    EXPECT_EQ(tree.ChildKeys("s0_3"), QStringList{"s0_3_7"});
    EXPECT_FALSE(tree.Exists("s0_1_6"));
    EXPECT_FALSE(tree.Exists("s0_1_5_10"));
    EXPECT_EQ(tree.NodeText("s0_1_5_9"), QStringLiteral("合板"));
    // A head line whose parent has no node is left out; the build goes on.
    EXPECT_FALSE(tree.Exists("s0_4_20"));
    EXPECT_EQ(tree.NodeCount(), 8);
    EXPECT_TRUE(tree.IsExpanded("s"));
    EXPECT_TRUE(tree.IsExpanded("s0_1_5"));
    EXPECT_EQ(tree.DropHighlightKey(), "k");
}

TEST_F(TreeTest, RemovingANodeRemovesItsSubtree)
{
    Modu1::Set_Tree_RTN(lines);
    Modu1::Del_Tree_Node_RTN(1, line(lines, 1));
    EXPECT_FALSE(tree.Exists("s0_1"));
    EXPECT_FALSE(tree.Exists("s0_1_5"));
    EXPECT_FALSE(tree.Exists("s0_1_5_9"));
    EXPECT_TRUE(tree.Exists("s0_3_7"));

    Tree_Line l7 = line(lines, 7);
    l7.Ko = 0;   // mode 0 after the line lost its lower level: nothing goes
    Modu1::Del_Tree_Node_RTN(0, l7);
    EXPECT_TRUE(tree.Exists("s0_3_7"));
    l7.Ko = 1;
    Modu1::Del_Tree_Node_RTN(0, l7);
    EXPECT_FALSE(tree.Exists("s0_3_7"));
    Modu1::Del_Tree_Node_RTN(2, line(lines, 3));   // no such mode
    EXPECT_TRUE(tree.Exists("s0_3"));
    Modu1::Del_Tree_Node_RTN(1, line(lines, 1));   // already gone: nothing happens
    EXPECT_EQ(tree.NodeCount(), 4);
}

TEST_F(TreeTest, NewEstimateAndNoLinesShowRootsOnly)
{
    Declare1::Mitumori_No = 0;
    Modu1::Set_Tree_RTN(lines);
    EXPECT_EQ(tree.NodeCount(), 2);
    EXPECT_EQ(tree.DropHighlightKey(), "");
    Declare1::Mitumori_No = 12;
    lines.clear();
    Modu1::Set_Tree_RTN(lines);
    EXPECT_EQ(tree.NodeCount(), 2);
}

TEST_F(TreeTest, NoOpenEstimateEmptiesKeysAndKeepsTree)
{
    Modu1::Set_Tree_RTN(lines);
    mainWindow.windowFlags["Main001"] = 0;
    Modu1::Set_Tree_RTN(lines);
    EXPECT_EQ(tree.NodeCount(), 8);
    EXPECT_TRUE(Modu1::Tree_Node_Keys.isEmpty());
    mainWindow.windowFlags["Main001"] = 1;
    Declare1::Kaisou = 2;
    Declare1::KaisouPath = "0_1";
    Modu1::Select_Tree_Node_RTN();
    EXPECT_EQ(tree.SelectedKey(), "");
}

TEST_F(TreeTest, SelectMarksNodeOfLevelShown)
{
    mainWindow.windowFlags["Main002"] = 1;
    Modu1::Set_Tree_RTN(lines);
    EXPECT_EQ(tree.DropHighlightKey(), "");   // left to the detail screen
    Declare1::Kaisou = 1;
    Modu1::Select_Tree_Node_RTN();
    EXPECT_EQ(tree.DropHighlightKey(), "s");
    Declare1::Kaisou = 3;
    Declare1::KaisouPath = "0_1_5";
    Modu1::Select_Tree_Node_RTN();
    EXPECT_EQ(tree.SelectedKey(), "s0_1_5");
    EXPECT_EQ(tree.DropHighlightKey(), "s0_1_5");
    Declare1::KaisouPath = "0_1_6";   // a level without a node yet
    Modu1::Select_Tree_Node_RTN();
    EXPECT_EQ(tree.SelectedKey(), "s0_1_5");
    EXPECT_EQ(tree.DropHighlightKey(), "s0_1_5");
    // Up to level 1 (上位): the level's node alone stands out.
    Declare1::Kaisou = 1;
    Modu1::Select_Tree_Node_RTN();
    EXPECT_EQ(tree.SelectedKey(), "s");
    EXPECT_EQ(tree.DropHighlightKey(), "s");
    Declare1::Kaisou = 0;
    Modu1::Select_Tree_Node_RTN();
    EXPECT_EQ(tree.DropHighlightKey(), "k");
    EXPECT_EQ(tree.SelectedKey(), "k");
    mainWindow.windowFlags["Main001"] = 0;
    Declare1::Kaisou = 1;
    Modu1::Select_Tree_Node_RTN();
    EXPECT_EQ(tree.DropHighlightKey(), "k");
}

namespace {
// Everything of a tree a user sees or the program asks: every node with its
// parent, text, whether it is open and its colours, the current node, the
// drop highlight, and the keys the program holds.
QString treeState(const ob::forms::KeyedTree& t)
{
    QStringList out;
    std::function<void(const QString&)> walk = [&](const QString& key) {
        for (const QString& k : t.ChildKeys(key)) {
            const QTreeWidgetItem* it = t.Item(k);
            out << QStringLiteral("%1<%2:%3:%4:%5").arg(k, key, t.NodeText(k)).arg(t.IsExpanded(k))
                       .arg(it->background(0).style());
            walk(k);
        }
    };
    walk(QString());
    out << "current=" + t.SelectedKey() << "drop=" + t.DropHighlightKey();
    QStringList keys;
    const QHash<QString, int> held = Modu1::Tree_Node_Keys.Entries();
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        keys << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    keys.sort();
    return (out + keys).join('\n');
}
} // namespace

// A build asked for the nodes the tree already holds keeps them: the tree is
// then exactly what a build from nothing makes, whatever was done to it
// meanwhile; a build asked for other nodes makes them.
TEST_F(TreeTest, ABuildOfTheSameLinesLeavesWhatAFreshBuildLeaves)
{
    struct Case {
        const char* name;
        int main002;
        std::function<void(ob::forms::KeyedTree&)> meanwhile;
    };
    const Case cases[] = {
        {"nothing", 0, [](ob::forms::KeyedTree&) {}},
        {"nothing, detail screen open", 1, [](ob::forms::KeyedTree&) {}},
        {"a node selected and marked", 1,
         [](ob::forms::KeyedTree& t) {
             t.SetSelectedNode("s0_1_5");
             t.SetDropHighlight("s0_1_5");
         }},
        {"nodes closed", 0,
         [](ob::forms::KeyedTree& t) {
             t.Item("s0_1")->setExpanded(false);
             t.Item("s")->setExpanded(false);
         }},
        {"the program's keys emptied", 0, [](ob::forms::KeyedTree&) { Modu1::Tree_Node_Keys.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mainWindow.windowFlags["Main002"] = c.main002;
        ob::forms::KeyedTree fresh;
        Modu1::TreeView1 = &fresh;
        Modu1::Set_Tree_RTN(lines);
        const QString want = treeState(fresh);
        Modu1::TreeView1 = &tree;
        tree.ClearNodes();
        Modu1::Set_Tree_RTN(lines);
        const QTreeWidgetItem* kept = tree.Item("s0_1");
        c.meanwhile(tree);
        Modu1::Set_Tree_RTN(lines);
        EXPECT_EQ(tree.Item("s0_1"), kept);   // the nodes stayed
        EXPECT_EQ(treeState(tree), want);
    }
    // Other lines, or a tree changed by a node added or removed, are built anew.
    std::vector<Tree_Line> renamed = lines;
    renamed[0].Meishou = QStringLiteral("改名");
    Modu1::Set_Tree_RTN(renamed);
    EXPECT_EQ(tree.NodeText("s0_1"), QStringLiteral("改名"));
    Modu1::Set_Tree_RTN(lines);
    EXPECT_EQ(tree.NodeText("s0_1"), line(lines, 1).Meishou);
    tree.RemoveNode("s0_3");
    Modu1::Set_Tree_RTN(lines);
    EXPECT_TRUE(tree.Exists("s0_3_7"));
    Modu1::Add_Tree_Node_RTN({42, "0", 1, "new", 0});
    Modu1::Set_Tree_RTN(lines);
    EXPECT_FALSE(tree.Exists("s0_42"));
    // Another tree is built whole.
    ob::forms::KeyedTree other;
    Modu1::TreeView1 = &other;
    Modu1::Set_Tree_RTN(lines);
    EXPECT_EQ(other.NodeCount(), 8);
    Modu1::TreeView1 = &tree;
}

// Lines read anew after a save, against the tree built from the lines
// before: the tree stays whenever a build from them would make the same
// nodes (same keys, parents, texts and order of making), and is made anew
// otherwise; either way it is then what a build from nothing leaves.
TEST_F(TreeTest, LinesReadAgainKeepTheTreeExactlyWhenTheyGiveTheSameNodes)
{
    using Lines = std::vector<Tree_Line>;
    const auto at = [](Lines& l, long long id) -> Tree_Line& {
        for (Tree_Line& x : l)
            if (x.ID == id)
                return x;
        ADD_FAILURE() << "no line " << id;
        return l.front();
    };
    const auto moveToFront = [](Lines& l, long long id) {
        const auto it = std::find_if(l.begin(), l.end(), [&](const Tree_Line& x) { return x.ID == id; });
        std::rotate(l.begin(), it, it + 1);
    };
    const struct Case {
        const char* name;
        std::function<void(Lines&)> change;
        bool kept;
    } cases[] = {
        {"the same lines", [](Lines&) {}, true},
        {"a node's name", [&](Lines& l) { at(l, 5).Meishou = QStringLiteral("型枠2"); }, false},
        {"the name of a line without a node", [&](Lines& l) { at(l, 10).Meishou = QStringLiteral("桟木2"); }, true},
        {"the name of a head line left out", [&](Lines& l) { at(l, 20).Meishou = QStringLiteral("x"); }, true},
        {"two top-level lines swapped", [&](Lines& l) { std::swap(l[0], l[1]); }, false},
        {"two heads of lower levels made in the other order", [&](Lines& l) { std::swap(l[3], l[5]); }, false},
        {"a line now heading a lower level", [&](Lines& l) { at(l, 6).Ko = 1; }, false},
        {"the last node's line no longer a head", [&](Lines& l) { at(l, 9).Ko = 0; }, false},
        {"a top-level line gone", [](Lines& l) { l.erase(l.begin() + 1); }, false},
        {"a line added at the end", [](Lines& l) { l.push_back({42, "0", 1, "new", 0}); }, false},
        {"a line read twice", [](Lines& l) { l.push_back(l[0]); }, true},
        {"a lower level's head before its parent's line", [&](Lines& l) { moveToFront(l, 9); }, false},
        {"a head line left out read first", [&](Lines& l) { moveToFront(l, 20); }, true},
        {"a head line moved to another parent", [&](Lines& l) { at(l, 7).Kaisou_Path = "0_2"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lines changed = lines;
        c.change(changed);
        ob::forms::KeyedTree fresh;
        Modu1::TreeView1 = &fresh;
        Modu1::Set_Tree_RTN(changed);
        const QString want = treeState(fresh);
        Modu1::TreeView1 = &tree;
        tree.ClearNodes();
        Modu1::Set_Tree_RTN(lines);
        const quint64 revision = tree.Revision();
        Modu1::Set_Tree_RTN(changed);
        EXPECT_EQ(tree.Revision() == revision, c.kept);
        EXPECT_EQ(treeState(tree), want);
    }
}

TEST_F(TreeTest, BuiltWhileTheEstimateIsOpenMarkedWhileTheDetailIsNot)
{
    // An open flag that is not 0 counts as open, whether shown (1) or
    // loaded but hidden (2).
    const struct {
        int main001, main002;
        int nodes;   // the program's keys after the build
        const char* marked;
    } cases[] = {
        {0, 0, 0, ""}, {1, 0, 8, "k"}, {2, 0, 8, "k"}, {1, 1, 8, ""}, {1, 2, 8, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.main001 << "/" << c.main002);
        ob::forms::KeyedTree fresh;
        Modu1::TreeView1 = &fresh;
        mainWindow.windowFlags = {{"Main001", c.main001}, {"Main002", c.main002}};
        Modu1::Set_Tree_RTN(lines);
        EXPECT_EQ(Modu1::Tree_Node_Keys.size(), c.nodes);
        EXPECT_EQ(fresh.DropHighlightKey(), c.marked);
    }
    Modu1::TreeView1 = &tree;
}

TEST(TreeWithoutMainWindow, NoEstimateIsOpenToBuildTheTreeOf)
{
    // The window table answers through the main window: with none, the
    // flags the windows keep are not read.
    ob::forms::KeyedTree tree;
    Modu1::TreeView1 = &tree;
    Declare1::Main001_FLG = 1;
    Declare1::Mitumori_No = 12;
    Modu1::Set_Tree_RTN(fixture());
    EXPECT_EQ(tree.NodeCount(), 0);
    EXPECT_TRUE(Modu1::Tree_Node_Keys.isEmpty());
    Modu1::TreeView1 = nullptr;
    Declare1::Main001_FLG = 0;
    Declare1::Mitumori_No = 0;
}

// The keys held are those of the nodes the program made in the tree, with
// the order of their making, until they are emptied; a node removed since is
// no longer found, and nodes of another tree are not the program's.
TEST_F(TreeTest, TheKeysHeldAreTheNodesMadeInOrderUntilEmptied)
{
    Modu1::Set_Tree_RTN(lines);
    const QHash<QString, int> built{{"k", 1},      {"s", 2},      {"s0_1", 3},     {"s0_2", 4},
                                    {"s0_3", 5},   {"s0_1_5", 6}, {"s0_3_7", 7},   {"s0_1_5_9", 8}};
    EXPECT_EQ(Modu1::Tree_Node_Keys.Entries(), built);
    EXPECT_EQ(Modu1::Tree_Node_Keys.size(), 8);
    EXPECT_EQ(Modu1::Tree_Node_Keys.value("s0_1_5"), 6);
    EXPECT_EQ(Modu1::Tree_Node_Keys.value("s0_1_6"), 0);

    Modu1::Add_Tree_Node_RTN(line(lines, 6));
    EXPECT_EQ(Modu1::Tree_Node_Keys.value("s0_1_6"), 9);
    Modu1::Del_Tree_Node_RTN(1, line(lines, 3));
    EXPECT_FALSE(Modu1::Tree_Node_Keys.contains("s0_3"));
    EXPECT_FALSE(Modu1::Tree_Node_Keys.contains("s0_3_7"));
    EXPECT_TRUE(Modu1::Tree_Node_Keys.contains("s0_1_5_9"));
    EXPECT_EQ(Modu1::Tree_Node_Keys.size(), 9);   // counted as made

    // Emptied: the nodes stay in the tree but are not held, and the level's
    // node is then not selected; what is made next is numbered from 1.
    Modu1::Tree_Node_Keys.clear();
    EXPECT_TRUE(Modu1::Tree_Node_Keys.isEmpty());
    EXPECT_TRUE(Modu1::Tree_Node_Keys.Entries().isEmpty());
    EXPECT_TRUE(tree.Exists("s0_1_5"));
    Declare1::Kaisou = 3;
    Declare1::KaisouPath = "0_1_5";
    Modu1::Select_Tree_Node_RTN();
    EXPECT_EQ(tree.SelectedKey(), "");
    Modu1::Add_Tree_Node_RTN({42, "0", 1, "new", 0});
    EXPECT_EQ(Modu1::Tree_Node_Keys.Entries(), (QHash<QString, int>{{"s0_42", 1}}));

    // A tree with the same keys that the program did not build.
    ob::forms::KeyedTree other;
    ASSERT_TRUE(other.AddNode("", "s", QStringLiteral("内訳明細")));
    ASSERT_TRUE(other.AddNode("s", "s0_42", "new"));
    Modu1::TreeView1 = &other;
    EXPECT_FALSE(Modu1::Tree_Node_Keys.contains("s0_42"));
    Modu1::TreeView1 = &tree;
    EXPECT_TRUE(Modu1::Tree_Node_Keys.contains("s0_42"));
}

TEST_F(TreeTest, AddedNodeIsFoundWhateverItsFlag)
{
    Modu1::Set_Tree_RTN(lines);
    Tree_Line l6 = line(lines, 6);   // 子 still 0 in the caller's copy
    Modu1::Add_Tree_Node_RTN(l6);
    EXPECT_EQ(tree.ParentKey("s0_1_6"), "s0_1");
    EXPECT_EQ(tree.ChildKeys("s0_1"), (QStringList{"s0_1_5", "s0_1_6"}));
    Declare1::Kaisou = 3;
    Declare1::KaisouPath = "0_1_6";
    Modu1::Select_Tree_Node_RTN();
    EXPECT_EQ(tree.SelectedKey(), "s0_1_6");
    Modu1::Add_Tree_Node_RTN({42, "0", 1, "new", 0});
    EXPECT_EQ(tree.ChildKeys("s").last(), "s0_42");
}

TEST(TreeKeys, KeyOfALine)
{
    EXPECT_EQ(Modu1::Tree_Node_Key({12, "0", 1, "", 0}), "s0_12");
    EXPECT_EQ(Modu1::Tree_Node_Key({40, " 0_12 ", 2, "", 1}), "s0_12_40");
}

// The tree read from the detail-lines query of an estimate in the database.
class TreeDbTest : public DbFixture {
protected:
    ob::testsupport::Main_Window_Fake mainWindow;
    ob::forms::KeyedTree tree;
    void SetUp() override
    {
        DbFixture::SetUp();
        makeDatabases();
        sql(Declare1::DB_Sekisan_Path,
            "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 名称) VALUES "
            "(1, 3, '0', 1, 2, 1, 'B'), (2, 3, '0', 1, 1, 0, 'A'), (4, 3, '0_1', 2, 1, 1, 'C'),"
            "(8, 3, '0_1_4', 3, 1, 0, 'D'), (9, 4, '0', 1, 1, 0, 'other estimate')");
        File1::DB_Open_RTN();
        Declare1::Mitumori_No = 3;
        mainWindow.windowFlags["Main001"] = 1;
        mainWindow.windowFlags["Main002"] = 0;
        File1::Open_qdMitumori2_1();
        Modu1::TreeView1 = &tree;
    }
    void TearDown() override
    {
        Modu1::TreeView1 = nullptr;
        DbFixture::TearDown();
    }
};

TEST_F(TreeDbTest, BuiltFromTheDetailLinesQuery)
{
    ASSERT_EQ(Declare1::RS_qdMitumori2_1_FLG, 1);
    Modu1::Set_Tree_RTN();
    EXPECT_EQ(tree.ChildKeys("s"), (QStringList{"s0_2", "s0_1"}));   // ソートNO order
    EXPECT_EQ(tree.ChildKeys("s0_1"), QStringList{"s0_1_4"});
    EXPECT_EQ(tree.NodeCount(), 5);
    EXPECT_TRUE(Declare1::RS_qdMitumori2_1.eof());   // left after its last line

    // The current line of the recordset: line 4 loses its node.
    Declare1::RS_qdMitumori2_1.findFirst(QStringLiteral("ID"), 4);
    Modu1::Del_Tree_Node_RTN(0);
    EXPECT_FALSE(tree.Exists("s0_1_4"));
    Modu1::Add_Tree_Node_RTN();
    EXPECT_TRUE(tree.Exists("s0_1_4"));
}
