// A tree view whose nodes carry unique keys: add a child by its parent's key,
// remove a node with its subtree, the selected node and the drop-highlight
// node (a marking of its own, apart from the selection), and the click,
// expand and collapse events reported by key.
#pragma once

#include <QHash>
#include <QTreeWidget>

namespace ob::forms {

class KeyedTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit KeyedTree(QWidget* parent = nullptr);

    // Removes every node.
    void ClearNodes();
    // Adds a node as the last child of the node `parentKey` (a root when it is
    // empty), with a number the caller keeps with it (its tag). False, and
    // nothing added, when the key is taken or empty or the parent does not
    // exist.
    bool AddNode(const QString& parentKey, const QString& key, const QString& text, quint64 tag = 0);
    // Removes the node and every node below it; false when there is none.
    bool RemoveNode(const QString& key);
    bool Exists(const QString& key) const { return m_nodes.find(key) != nullptr; }
    // Changes whenever a node is added or removed; no two trees share a value.
    quint64 Revision() const { return m_revision; }
    int NodeCount() const { return int(m_nodes.size()); }
    QString NodeText(const QString& key) const;
    // The tag the node was added with; 0 when there is no such node.
    quint64 Tag(const QString& key) const;
    QString ParentKey(const QString& key) const;
    // Keys of the children of a node ("" for the roots), in order.
    QStringList ChildKeys(const QString& key) const;
    // Expands the ancestors of the node so that it can be seen.
    void EnsureVisible(const QString& key);
    bool IsExpanded(const QString& key) const;

    // Makes the node the current one, its parents expanded and it scrolled into view.
    void SetSelectedNode(const QString& key);
    QString SelectedKey() const;
    // "" clears the drop-highlight.
    void SetDropHighlight(const QString& key);
    QString DropHighlightKey() const { return m_drop; }

    QTreeWidgetItem* Item(const QString& key) const;
    // The key of one of this tree's nodes; "" for none.
    QString KeyOf(const QTreeWidgetItem* item) const;
    // Whether KeyOf(item) is key, without a copy.
    bool KeyIs(const QTreeWidgetItem* item, QStringView key) const;

Q_SIGNALS:
    // A click on a node, or Enter on the current one.
    void NodeClick(const QString& key);
    void Expand(const QString& key);
    void Collapse(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Node;
    // The nodes by key: a table of the nodes themselves (open addressing,
    // linear probing), which hash and compare the keys they hold; 8 bytes a
    // slot, at most three slots in four taken.
    class Node_Index {
    public:
        Node_Index() = default;
        Node_Index(const Node_Index&) = delete;
        Node_Index& operator=(const Node_Index&) = delete;
        ~Node_Index();
        Node* find(QStringView key) const;
        void insert(Node* node);   // a node whose key is not held
        void remove(const Node* node);
        void clear();
        size_t size() const { return m_size; }

    private:
        size_t home(size_t hash) const { return hash & (m_capacity - 1); }
        void grow();
        Node** m_slots = nullptr;
        size_t m_capacity = 0;   // a power of two, or 0
        size_t m_size = 0;
    };
    void forget(QTreeWidgetItem* item);
    // The one index of the nodes, by views of the keys the nodes hold.
    Node_Index m_nodes;
    QString m_drop;
    quint64 m_revision;
};

} // namespace ob::forms
