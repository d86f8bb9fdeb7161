#include "Modu1Tree.h"

#include "Declare1.h"
#include "forms/KeyedTree.h"
#include "forms/Runtime.h"
#include "runtime/text.h"

namespace Modu1 {

namespace {
const QString Key_Gaiyou = QStringLiteral("k");
const QString Key_Uchiwake = QStringLiteral("s");

QString trimmedPath(const Tree_Line& line) { return ob::rt::Trim(line.Kaisou_Path); }

// Adds the node of a line under its parent; a line whose parent has no node
// (a lower level whose head line lost its flag) is left out rather than
// stopping the build.
bool addLineNode(const Tree_Line& line)
{
    const QString path = trimmedPath(line);
    const QString parent = path == u"0" ? Key_Uchiwake : Key_Uchiwake + path;
    const QString key = Tree_Node_Key(line);
    if (!TreeView1->AddNode(parent, key, line.Meishou))
        return false;
    TreeView1->EnsureVisible(key);
    Tree_Node_Keys.insert(key, int(Tree_Node_Keys.size()) + 1);
    return true;
}

bool known(const QString& key) { return Tree_Node_Keys.contains(key) && TreeView1->Exists(key); }
} // namespace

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
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.push_back(Current_Tree_Line());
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
    if (Declare1::Main001_FLG == 0 || !TreeView1) {
        Tree_Node_Keys.clear();
        return;
    }
    if (Declare1::Mitumori_No == 0) {
        Set_Tree_RTN(std::vector<Tree_Line>());
        return;
    }
    Set_Tree_RTN(Read_Tree_Lines());
}

void Set_Tree_RTN(const std::vector<Tree_Line>& lines)
{
    Tree_Node_Keys.clear();
    if (Declare1::Main001_FLG == 0 || !TreeView1)
        return;
    TreeView1->ClearNodes();
    TreeView1->setRootIsDecorated(true);
    TreeView1->AddNode(QString(), Key_Gaiyou, QStringLiteral("見積概要"));
    Tree_Node_Keys.insert(Key_Gaiyou, 1);
    TreeView1->AddNode(QString(), Key_Uchiwake, QStringLiteral("内訳明細"));
    Tree_Node_Keys.insert(Key_Uchiwake, 2);
    if (Declare1::Mitumori_No == 0 || lines.empty())
        return;
    for (const Tree_Line& line : lines) {
        if (trimmedPath(line) == u"0" || line.Ko > 0)
            addLineNode(line);
    }
    if (Declare1::Main002_FLG == 0) {
        TreeView1->SetDropHighlight(QString());
        TreeView1->SetDropHighlight(Key_Gaiyou);
    }
}

void Add_Tree_Node_RTN() { Add_Tree_Node_RTN(Current_Tree_Line()); }

void Add_Tree_Node_RTN(const Tree_Line& line)
{
    if (TreeView1)
        addLineNode(line);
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
    if (Declare1::Main001_FLG == 0 || !TreeView1)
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
