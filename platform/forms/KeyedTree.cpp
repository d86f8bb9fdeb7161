#include "forms/KeyedTree.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <new>

namespace ob::forms {

namespace {
quint64 Revisions = 0;
}

// A node keeps its key and its text in members of its own rather than in
// the lists of role values an item keeps: two small blocks less a node. A
// short key (as most are) is held in the node itself, a longer one in a
// string of its own; the index holds views of the nodes' keys. The text is
// still the item's display (and edit) role to the view and to every caller.
class KeyedTree::Node final : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    Node(const QString& key, const QString& text, quint64 tag)
        : QTreeWidgetItem(Type), m_keyInside(key.size() <= Key_Inside), tag(tag), m_text(text)
    {
        if (m_keyInside) {
            m_keyLength = quint8(key.size());
            std::copy_n(key.utf16(), key.size(), m_keyChars);
        } else {
            new (&m_keyString) QString(key);
        }
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() override
    {
        if (!m_keyInside)
            m_keyString.~QString();
    }

    // Valid while the node lives.
    QStringView key() const { return m_keyInside ? QStringView(m_keyChars, m_keyLength) : QStringView(m_keyString); }

    QVariant data(int column, int role) const override
    {
        if (isText(column, role))
            return m_text;
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        if (!isText(column, role)) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        QString text = value.toString();
        if (text == m_text)
            return;
        m_text = std::move(text);
        emitDataChanged();
    }

private:
    static constexpr int Key_Inside = 12;   // characters, in the room a string takes
    static bool isText(int column, int role)
    {
        return column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole);
    }
    // First, so that they fill what the item leaves of its last word.
    const bool m_keyInside;
    quint8 m_keyLength = 0;

public:
    const quint64 tag;

private:
    QString m_text;
    union {
        char16_t m_keyChars[Key_Inside];
        QString m_keyString;
    };
};

KeyedTree::KeyedTree(QWidget* parent) : QTreeWidget(parent), m_revision(++Revisions)
{
    setColumnCount(1);
    header()->hide();
    // Deep nodes keep their whole text: the pane scrolls sideways to them.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it, int) { Q_EMIT NodeClick(KeyOf(it)); });
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* it) { Q_EMIT Expand(KeyOf(it)); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) { Q_EMIT Collapse(KeyOf(it)); });
}

void KeyedTree::keyPressEvent(QKeyEvent* e)
{
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && currentItem()) {
        e->accept();
        Q_EMIT NodeClick(KeyOf(currentItem()));
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

void KeyedTree::ClearNodes()
{
    // The index holds views of the nodes' keys: emptied before they go.
    m_nodes.clear();
    clear();
    m_drop.clear();
    m_revision = ++Revisions;
}

bool KeyedTree::AddNode(const QString& parentKey, const QString& key, const QString& text, quint64 tag)
{
    if (key.isEmpty() || m_nodes.contains(key))
        return false;
    Node* parent = nullptr;
    if (!parentKey.isEmpty()) {
        parent = m_nodes.value(parentKey);
        if (!parent)
            return false;
    }
    auto* node = new Node(key, text, tag);
    // Added as a list of one: an item added alone is given room for a value
    // in every column, which a node, holding its text itself, never fills.
    (parent ? static_cast<QTreeWidgetItem*>(parent) : invisibleRootItem())->addChildren({node});
    m_nodes.insert(node->key(), node);
    m_revision = ++Revisions;
    return true;
}

void KeyedTree::forget(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    if (const auto* node = dynamic_cast<const Node*>(item)) {
        if (node->key() == m_drop)
            m_drop.clear();
        m_nodes.remove(node->key());
    }
}

bool KeyedTree::RemoveNode(const QString& key)
{
    Node* item = m_nodes.value(key);
    if (!item)
        return false;
    forget(item);
    delete item;
    m_revision = ++Revisions;
    return true;
}

QString KeyedTree::NodeText(const QString& key) const
{
    auto* it = m_nodes.value(key);
    return it ? it->text(0) : QString();
}

quint64 KeyedTree::Tag(const QString& key) const
{
    const Node* node = m_nodes.value(key);
    return node ? node->tag : 0;
}

QString KeyedTree::ParentKey(const QString& key) const
{
    auto* it = m_nodes.value(key);
    return it && it->parent() ? KeyOf(it->parent()) : QString();
}

QStringList KeyedTree::ChildKeys(const QString& key) const
{
    QStringList out;
    if (key.isEmpty()) {
        for (int i = 0; i < topLevelItemCount(); ++i)
            out << KeyOf(topLevelItem(i));
    } else if (auto* it = m_nodes.value(key)) {
        for (int i = 0; i < it->childCount(); ++i)
            out << KeyOf(it->child(i));
    }
    return out;
}

void KeyedTree::EnsureVisible(const QString& key)
{
    auto* it = m_nodes.value(key);
    for (auto* p = it ? it->parent() : nullptr; p; p = p->parent())
        p->setExpanded(true);
}

bool KeyedTree::IsExpanded(const QString& key) const
{
    auto* it = m_nodes.value(key);
    return it && it->isExpanded();
}

void KeyedTree::SetSelectedNode(const QString& key)
{
    auto* it = m_nodes.value(key);
    if (!it)
        return;
    // The selected node is one the user can see: its parents open, in view.
    EnsureVisible(key);
    setCurrentItem(it);
    scrollToItem(it);
}

QString KeyedTree::SelectedKey() const { return currentItem() ? KeyOf(currentItem()) : QString(); }

void KeyedTree::SetDropHighlight(const QString& key)
{
    if (auto* old = m_nodes.value(m_drop)) {
        old->setData(0, Qt::BackgroundRole, QVariant());
        old->setData(0, Qt::ForegroundRole, QVariant());
    }
    m_drop.clear();
    if (auto* it = m_nodes.value(key)) {
        it->setBackground(0, palette().brush(QPalette::Highlight));
        it->setForeground(0, palette().brush(QPalette::HighlightedText));
        m_drop = key;
    }
}

QTreeWidgetItem* KeyedTree::Item(const QString& key) const { return m_nodes.value(key); }

QString KeyedTree::KeyOf(const QTreeWidgetItem* item) const { return KeyView(item).toString(); }

QStringView KeyedTree::KeyView(const QTreeWidgetItem* item) const
{
    const auto* node = dynamic_cast<const Node*>(item);
    return node ? node->key() : QStringView();
}

} // namespace ob::forms
