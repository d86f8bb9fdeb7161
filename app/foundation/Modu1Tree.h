// The estimate tree of the main window's left pane: one root for the
// estimate overview ("k"), one for the breakdown ("s"), and a node for every
// top-level detail line and every deeper line that heads a lower level.
// Nodes are found by key through the tree's index.
#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace ob::forms {
class KeyedTree;
}

namespace Modu1 {

// What the tree needs of one detail line (積算2).
struct Tree_Line {
    long long ID = 0;
    QString Kaisou_Path;   // 階層パス
    int Kaisou = 0;        // 階層
    QString Meishou;       // 名称
    int Ko = 0;            // 子
};

// The main window's tree (MDIForm1.TreeView1); the main window sets it.
inline ob::forms::KeyedTree* TreeView1 = nullptr;

// Keys of the nodes made by the last build and the additions since, with the
// order of their making; a key is found here or not at all. They are the
// keys of TreeView1's own nodes: each node the program makes carries, as its
// tag, the round of keys it was made in and its number, so that emptying the
// keys starts a new round and a node removed from the tree is no longer
// found here.
class Tree_Keys {
public:
    bool contains(const QString& key) const { return value(key) != 0; }
    // The key's number in the order of making; 0 when it is not held.
    int value(const QString& key) const;
    // The keys held since the last emptying, nodes removed since included.
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    void clear();
    // Adds the node to TreeView1 and holds its key with the next number;
    // false, and nothing held, when the tree does not add it.
    bool Add(const QString& parentKey, const QString& key, const QString& text);
    // Every key held, with its number.
    QHash<QString, int> Entries() const;

private:
    quint32 m_round = 0;   // 0: none begun
    int m_count = 0;
};
inline Tree_Keys Tree_Node_Keys;

// The key of a line's node: "s0_" & ID for a top-level line, else
// "s" & 階層パス & "_" & ID (階層パス without blanks around it).
QString Tree_Node_Key(const Tree_Line& line);

// The line on which the detail-lines recordset RS_qdMitumori2_1 stands.
Tree_Line Current_Tree_Line();
// Every line of RS_qdMitumori2_1 (all detail lines of the open estimate, in
// 階層, then ソートNO order), from its first to its last; the recordset is
// left after its last line. None when it is not open.
std::vector<Tree_Line> Read_Tree_Lines();

// Rebuilds the whole tree from RS_qdMitumori2_1 (or from the given lines).
void Set_Tree_RTN();
void Set_Tree_RTN(const std::vector<Tree_Line>& lines);
// Adds the node of the current line of RS_qdMitumori2_1 (or of the given
// line), which has just received its first lower level.
void Add_Tree_Node_RTN();
void Add_Tree_Node_RTN(const Tree_Line& line);
// Removes a line's node with every node below it: mode 1 the top-level node
// "s0_" & ID; mode 0 the node of a line whose 子 is not 0. The line is the
// current one of RS_qdMitumori2_1 unless given.
void Del_Tree_Node_RTN(int Mode);
void Del_Tree_Node_RTN(int Mode, const Tree_Line& line);
// Marks the node of the level shown (Kaisou, KaisouPath).
void Select_Tree_Node_RTN();

} // namespace Modu1
