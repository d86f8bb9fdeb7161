#include "Modu1Tree.h"

#include "Declare1.h"
#include "MainWindowServices.h"
#include "forms/KeyedTree.h"
#include "forms/Runtime.h"
#include "runtime/text.h"

#include <QSet>

namespace Modu1 {

namespace {
const QString Key_Gaiyou = QStringLiteral("k");
const QString Key_Uchiwake = QStringLiteral("s");

// The tree belongs to the estimate screens: it is built while the estimate
// is open and highlights the summary while the detail entry is not.
bool isOpen(const QString& window) { return Main_Window::Current().Is_Window_Open(window); }
bool estimateOpen() { return isOpen(QStringLiteral("Main001")); }
bool detailOpen() { return isOpen(QStringLiteral("Main002")); }

QString trimmedPath(const Tree_Line& line) { return ob::rt::Trim(line.Kaisou_Path); }

// A line's node: its parent's key, its key and its text.
struct Line_Node {
    QString parent, key, text;
};

// Whether a line has a node: every top-level line, and a deeper line that
// heads a lower level.
bool hasNode(const Tree_Line& line) { return line.Ko > 0 || trimmedPath(line) == u"0"; }

Line_Node lineNode(const Tree_Line& line)
{
    const QString path = trimmedPath(line);
    return {path == u"0" ? Key_Uchiwake : Key_Uchiwake + path, Tree_Node_Key(line), line.Meishou};
}

// Adds a line's node under its parent; a line whose parent has no node
// (a lower level whose head line lost its flag) is left out rather than
// stopping the build.
bool addNode(const Line_Node& node)
{
    if (!Tree_Node_Keys.Add(node.parent, node.key, node.text))
        return false;
    TreeView1->EnsureVisible(node.key);
    return true;
}

bool known(const QString& key) { return Tree_Node_Keys.contains(key) && TreeView1->Exists(key); }

// The last build of the tree and what it left: a build of a tree that has
// not changed since, asked for lines that give the same nodes, leaves the
// same tree, so the nodes are kept instead of made anew.
struct Last_Build {
    const ob::forms::KeyedTree* tree = nullptr;
    quint64 revision = 0;
    bool withLines = false;  // an estimate was open and had lines
    // The lines' nodes made, in the order of their making; valid while the
    // tree keeps its revision.
    std::vector<const QTreeWidgetItem*> made;
    QStringList parents;     // of the nodes made, each once, in order
    Tree_Keys keys;
    quint64 linesMark = 0;   // of RS_qdMitumori2_1 when read, 0 if not
    int mitumoriNo = 0;
};
Last_Build Built;

bool sameTree() { return Built.tree == TreeView1 && Built.revision == TreeView1->Revision(); }

// What a build does besides making the nodes, for a tree whose nodes stay.
void keepNodes()
{
    Tree_Node_Keys = Built.keys;
    TreeView1->setRootIsDecorated(true);
    // A fresh build has no current node and its nodes' parents open.
    TreeView1->setCurrentItem(nullptr);
    TreeView1->clearSelection();
    for (const QString& key : std::as_const(Built.parents))
        for (QTreeWidgetItem* p = TreeView1->Item(key); p; p = p->parent())
            if (!p->isExpanded())
                p->setExpanded(true);
    TreeView1->SetDropHighlight(QString());
    if (Built.withLines && !detailOpen())
        TreeView1->SetDropHighlight(Key_Gaiyou);
}

// Whether a build from `lines` would make the very tree the last build made
// (the tree unchanged since): the nodes it would make, in the same order,
// under the same parents, with the same texts. A line whose node a build
// leaves out (its key made already, or its parent not made yet) does not
// count; the keys of the last build tell which nodes it had made so far.
bool makesTheBuiltTree(const std::vector<Tree_Line>& lines)
{
    const ob::forms::KeyedTree& tree = *TreeView1;
    const int roots = 2;   // numbered 1 and 2 in the keys, before the lines'
    size_t next = 0;       // of Built.made
    const auto madeSoFar = [&](const QString& key) {
        const int number = Built.keys.value(key);
        return number != 0 && size_t(number) <= next + roots;
    };
    for (const Tree_Line& line : lines) {
        if (!hasNode(line))
            continue;
        const Line_Node node = lineNode(line);
        if (next < Built.made.size()) {
            const QTreeWidgetItem* item = Built.made[next];
            if (tree.KeyIs(item, node.key) && tree.KeyIs(item->parent(), node.parent)
                && item->text(0) == node.text) {
                ++next;
                continue;
            }
        }
        if (madeSoFar(node.key) || (node.parent != Key_Uchiwake && !madeSoFar(node.parent)))
            continue;   // a build leaves it out
        return false;   // a node the last build did not make here
    }
    return next == Built.made.size();
}
} // namespace

namespace {
quint32 Key_Rounds = 0;

quint64 tagOf(quint32 round, int number) { return quint64(round) << 32 | quint32(number); }
} // namespace

int Tree_Keys::value(const QString& key) const
{
    if (m_round == 0 || !TreeView1)
        return 0;
    const quint64 tag = TreeView1->Tag(key);
    return tag >> 32 == m_round ? int(quint32(tag)) : 0;
}

void Tree_Keys::clear()
{
    m_round = ++Key_Rounds;
    m_count = 0;
}

bool Tree_Keys::Add(const QString& parentKey, const QString& key, const QString& text)
{
    if (!TreeView1)
        return false;
    if (m_round == 0)
        clear();
    if (!TreeView1->AddNode(parentKey, key, text, tagOf(m_round, m_count + 1)))
        return false;
    ++m_count;
    return true;
}

QHash<QString, int> Tree_Keys::Entries() const
{
    QHash<QString, int> out;
    QStringList keys = TreeView1 ? TreeView1->ChildKeys(QString()) : QStringList();
    while (!keys.isEmpty()) {
        const QString key = keys.takeLast();
        if (const int number = value(key))
            out.insert(key, number);
        keys << TreeView1->ChildKeys(key);
    }
    return out;
}

Tree_Line Current_Tree_Line()
{
    const ob::dao::Recordset& rs = Declare1::RS_qdMitumori2_1;
    Tree_Line l;
    l.ID = rs[QStringLiteral("ID")].toLong();
    l.Kaisou_Path = rs[QStringLiteral("階層パス")].toText();
    l.Kaisou = rs[QStringLiteral("階層")].toLong();
    l.Meishou = rs[QStringLiteral("名称")].toText();
    l.Ko = rs[QStringLiteral("子")].toLong();
    return l;
}

std::vector<Tree_Line> Read_Tree_Lines()
{
    std::vector<Tree_Line> out;
    ob::dao::Recordset& rs = Declare1::RS_qdMitumori2_1;
    if (Declare1::RS_qdMitumori2_1_FLG == 0 || !rs.isOpen() || rs.recordCount() == 0)
        return out;
    out.reserve(size_t(rs.recordCount()));
    const ob::dao::Field id = rs[QStringLiteral("ID")], path = rs[QStringLiteral("階層パス")],
                         level = rs[QStringLiteral("階層")], name = rs[QStringLiteral("名称")],
                         ko = rs[QStringLiteral("子")];
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.push_back({id.toLong(), path.toText(), level.toLong(), name.toText(), ko.toLong()});
    return out;
}

QString Tree_Node_Key(const Tree_Line& line)
{
    const QString path = trimmedPath(line);
    if (path == u"0")
        return QStringLiteral("s0_") + QString::number(line.ID);
    return Key_Uchiwake + path + u'_' + QString::number(line.ID);
}

void Set_Tree_RTN()
{
    if (!estimateOpen() || !TreeView1) {
        Tree_Node_Keys.clear();
        return;
    }
    if (Declare1::Mitumori_No == 0) {
        Set_Tree_RTN(std::vector<Tree_Line>());
        return;
    }
    // Lines not written since the last build read them give the same nodes.
    ob::dao::Recordset& rs = Declare1::RS_qdMitumori2_1;
    const quint64 mark = Declare1::RS_qdMitumori2_1_FLG == 1 && rs.isOpen() ? rs.stableMark() : 0;
    if (mark != 0 && mark == Built.linesMark && Built.mitumoriNo == Declare1::Mitumori_No && sameTree()) {
        // Left after its last line, as reading the lines leaves it.
        if (rs.recordCount() > 0) {
            rs.moveLast();
            rs.moveNext();
        }
        keepNodes();
        return;
    }
    Set_Tree_RTN(Read_Tree_Lines());
    Built.linesMark = mark;
}

void Set_Tree_RTN(const std::vector<Tree_Line>& lines)
{
    Tree_Node_Keys.clear();
    Built.linesMark = 0;
    if (!estimateOpen() || !TreeView1)
        return;
    const bool withLines = Declare1::Mitumori_No != 0 && !lines.empty();
    if (sameTree() && Built.withLines == withLines && (!withLines || makesTheBuiltTree(lines))) {
        Built.mitumoriNo = Declare1::Mitumori_No;
        keepNodes();
        return;
    }
    Built = Last_Build();
    TreeView1->ClearNodes();
    TreeView1->setRootIsDecorated(true);
    Tree_Node_Keys.Add(QString(), Key_Gaiyou, QStringLiteral("見積概要"));
    Tree_Node_Keys.Add(QString(), Key_Uchiwake, QStringLiteral("内訳明細"));
    if (withLines) {
        QSet<QString> parents;
        for (const Tree_Line& line : lines) {
            if (!hasNode(line))
                continue;
            const Line_Node node = lineNode(line);
            if (!addNode(node))
                continue;
            Built.made.push_back(TreeView1->Item(node.key));
            if (!parents.contains(node.parent)) {
                parents.insert(node.parent);
                Built.parents << node.parent;
            }
        }
        Built.made.shrink_to_fit();
        if (!detailOpen()) {
            TreeView1->SetDropHighlight(QString());
            TreeView1->SetDropHighlight(Key_Gaiyou);
        }
    }
    Built.tree = TreeView1;
    Built.revision = TreeView1->Revision();
    Built.withLines = withLines;
    Built.keys = Tree_Node_Keys;
    Built.mitumoriNo = Declare1::Mitumori_No;
}

void Add_Tree_Node_RTN() { Add_Tree_Node_RTN(Current_Tree_Line()); }

void Add_Tree_Node_RTN(const Tree_Line& line)
{
    if (TreeView1)
        addNode(lineNode(line));
}

void Del_Tree_Node_RTN(int Mode) { Del_Tree_Node_RTN(Mode, Current_Tree_Line()); }

void Del_Tree_Node_RTN(int Mode, const Tree_Line& line)
{
    if (!TreeView1)
        return;
    QString key;
    if (Mode == 1)
        key = QStringLiteral("s0_") + QString::number(line.ID);
    else if (Mode == 0 && line.Ko != 0)
        key = Key_Uchiwake + trimmedPath(line) + u'_' + QString::number(line.ID);
    if (key.isEmpty())
        return;
    const bool found = known(key);
    ob::forms::DoEvents();
    if (found)
        TreeView1->RemoveNode(key);
}

void Select_Tree_Node_RTN()
{
    if (!estimateOpen() || !TreeView1)
        return;
    // The node of the level shown is the tree's current node too, so that
    // one node stands out.
    if (Declare1::Kaisou == 0 || Declare1::Kaisou == 1) {
        const QString& key = Declare1::Kaisou == 0 ? Key_Gaiyou : Key_Uchiwake;
        TreeView1->SetSelectedNode(key);
        TreeView1->SetDropHighlight(key);
        return;
    }
    const QString key = Key_Uchiwake + Declare1::KaisouPath;
    const bool found = known(key);
    ob::forms::DoEvents();
    if (!found)
        return;
    TreeView1->SetSelectedNode(key);
    TreeView1->SetDropHighlight(key);
}

} // namespace Modu1
