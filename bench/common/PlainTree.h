// The main window's tree of an estimate done the plainest way, for the
// anchors of the saves that rebuild it: a QTreeWidget holding the summary and
// detail roots and a node for every line that has one (each first-level
// line, and each line heading a lower level), keyed by path and ID as the
// program keys them and showing the line's name. After a save the lines read
// anew give the nodes; the tree is made anew when they differ from the nodes
// it holds and kept when they are the same, as the program's rebuild does.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace benchsupport {

class Plain_Tree {
public:
    // `lines` is the statement the lines are read back with; its columns
    // ID, 階層パス, 子 and 名称 give the nodes.
    explicit Plain_Tree(sqlite3_stmt* lines)
        : m_id(column(lines, "ID")), m_path(column(lines, "階層パス")), m_ko(column(lines, "子")),
          m_name(column(lines, "名称"))
    {
    }

    // Before the lines are read.
    void Begin() { m_read.clear(); }

    // One line as read.
    void Add(sqlite3_stmt* row)
    {
        const QByteArray path = bytes(row, m_path).trimmed();
        const bool top = path == "0";
        if (!top && sqlite3_column_int64(row, m_ko) <= 0)
            return;
        const QByteArray id = QByteArray::number(sqlite3_column_int64(row, m_id));
        m_read.push_back({top ? QByteArray("s") : "s" + path, "s" + path + '_' + id, bytes(row, m_name)});
    }

    // After the read: the tree made anew from the nodes read when they are
    // not the ones it holds. True when it was made anew.
    bool Finish()
    {
        if (m_built && m_read == m_held)
            return false;
        m_widget.clear();
        m_items.clear();
        addNode(nullptr, "k", QStringLiteral("見積概要"));
        QTreeWidgetItem* detail = addNode(nullptr, "s", QStringLiteral("内訳明細"));
        detail->setExpanded(true);
        for (const Node& node : m_read) {
            QTreeWidgetItem* parent = m_items.value(node.parent);
            if (!parent || m_items.contains(node.key))
                continue;   // a head without its parent's node is left out, as the program leaves it
            addNode(parent, node.key, QString::fromUtf8(node.text));
            parent->setExpanded(true);
        }
        m_held.swap(m_read);
        m_built = true;
        return true;
    }

    // The nodes the tree holds, the two roots with them.
    int Node_Count() const { return int(m_items.size()); }

private:
    struct Node {
        QByteArray parent, key, text;
        bool operator==(const Node&) const = default;
    };

    static int column(sqlite3_stmt* st, const char* name)
    {
        for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
            if (std::strcmp(sqlite3_column_name(st, c), name) == 0)
                return c;
        std::fprintf(stderr, "the lines read have no column %s\n", name);
        std::abort();
    }
    static QByteArray bytes(sqlite3_stmt* row, int c)
    {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(row, c)), sqlite3_column_bytes(row, c));
    }
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QByteArray& key, const QString& text)
    {
        auto* item = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(&m_widget, {text});
        m_items.insert(key, item);
        return item;
    }

    const int m_id, m_path, m_ko, m_name;
    QTreeWidget m_widget;
    QHash<QByteArray, QTreeWidgetItem*> m_items;
    std::vector<Node> m_held, m_read;
    bool m_built = false;
};

} // namespace benchsupport
