#include "forms/KeyedTree.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace ob::forms {

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
quint64 Revisions = 0;
}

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
    QTreeWidgetItem* item = nullptr;
    if (parentKey.isEmpty()) {
        item = new QTreeWidgetItem(this);
    } else {
        QTreeWidgetItem* parent = m_nodes.value(parentKey);
        if (!parent)
            return false;
        item = new QTreeWidgetItem(parent);
    }
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    m_nodes.insert(key, item);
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
    QTreeWidgetItem* item = m_nodes.value(key);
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

QString KeyedTree::KeyOf(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

} // namespace ob::forms
