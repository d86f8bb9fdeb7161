#include "forms/KeyedTree.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace ob::forms {

namespace {
quint64 Revisions = 0;
}

// A node keeps its key and its text in members of its own rather than in
// the lists of role values an item keeps: two small blocks less a node, and
// the key is the very string the index holds. The text is still the item's
// display (and edit) role to the view and to every caller.
class KeyedTree::Node final : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    Node(const QString& key, const QString& text) : QTreeWidgetItem(Type), key(key), m_text(text) {}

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

    const QString key;

private:
    static bool isText(int column, int role)
    {
        return column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole);
    }
    QString m_text;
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
    clear();
    m_nodes.clear();
    m_drop.clear();
    m_revision = ++Revisions;
}

bool KeyedTree::AddNode(const QString& parentKey, const QString& key, const QString& text)
{
    if (key.isEmpty() || m_nodes.contains(key))
        return false;
    Node* parent = nullptr;
    if (!parentKey.isEmpty()) {
        parent = m_nodes.value(parentKey);
        if (!parent)
            return false;
    }
    auto* node = new Node(key, text);
    if (parent)
        parent->addChild(node);
    else
        addTopLevelItem(node);
    m_nodes.insert(node->key, node);
    m_revision = ++Revisions;
    return true;
}

void KeyedTree::forget(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    const QString key = KeyOf(item);
    m_nodes.remove(key);
    if (key == m_drop)
        m_drop.clear();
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

QString KeyedTree::KeyOf(const QTreeWidgetItem* item) const
{
    return item && item->type() == Node::Type ? static_cast<const Node*>(item)->key : QString();
}

} // namespace ob::forms
