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
// short key of characters up to U+00FF (as most are: "s0_" and a number of
// up to eight digits) is held in the node itself, a byte a character, in the
// word the item leaves free and a word after the text; a longer one in a
// string of its own. The node takes 136 bytes, one heap step of 16 under the
// 152 a key held as UTF-16 took. The text is still the item's display (and
// edit) role to the view and to every caller.
class KeyedTree::Node final : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    Node(const QString& key, const QString& text, quint64 tag) : QTreeWidgetItem(Type), tag(tag), m_text(text)
    {
        if (!heldInside(key)) {
            m_keyLength = Long_Key;
            m_keyString = new QString(key);
            return;
        }
        m_keyLength = quint8(key.size());
        for (qsizetype i = 0; i < key.size(); ++i)
            byteAt(i) = char(key[i].unicode());
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() override
    {
        if (m_keyLength == Long_Key)
            delete m_keyString;
    }

    QString key() const
    {
        if (m_keyLength == Long_Key)
            return *m_keyString;
        QString out(m_keyLength, Qt::Uninitialized);
        for (int i = 0; i < m_keyLength; ++i)
            out[i] = QChar(uchar(byteAt(i)));
        return out;
    }
    bool keyIs(QStringView k) const
    {
        if (m_keyLength == Long_Key)
            return *m_keyString == k;
        if (k.size() != m_keyLength)
            return false;
        for (int i = 0; i < m_keyLength; ++i)
            if (k[i].unicode() != uchar(byteAt(i)))
                return false;
        return true;
    }
    // The key's hash, as keyHash gives it for the key's characters.
    size_t hash() const
    {
        if (m_keyLength == Long_Key)
            return keyHash(*m_keyString);
        char16_t chars[Key_Inside];
        for (int i = 0; i < m_keyLength; ++i)
            chars[i] = char16_t(uchar(byteAt(i)));
        return keyHash(QStringView(chars, m_keyLength));
    }
    static size_t keyHash(QStringView k) { return qHash(k, size_t(0)); }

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
    static constexpr int Head_Bytes = 3, Tail_Bytes = 8;
    static constexpr int Key_Inside = Head_Bytes + Tail_Bytes;   // characters
    static constexpr quint8 Long_Key = 0xff;
    static bool heldInside(const QString& key)
    {
        return key.size() <= Key_Inside
            && std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() <= 0xff; });
    }
    static bool isText(int column, int role)
    {
        return column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole);
    }
    char& byteAt(int i) { return i < Head_Bytes ? m_keyHead[i] : m_keyTail[i - Head_Bytes]; }
    char byteAt(int i) const { return i < Head_Bytes ? m_keyHead[i] : m_keyTail[i - Head_Bytes]; }

    // First, so that they fill what the item leaves of its last word.
    quint8 m_keyLength = 0;   // characters held inside, or Long_Key
    char m_keyHead[Head_Bytes] = {};

public:
    const quint64 tag;

private:
    QString m_text;
    union {
        char m_keyTail[Tail_Bytes];
        QString* m_keyString;
    };
};
// ---- the index ----

KeyedTree::Node_Index::~Node_Index() { delete[] m_slots; }

KeyedTree::Node* KeyedTree::Node_Index::find(QStringView key) const
{
    if (m_size == 0)
        return nullptr;
    for (size_t i = home(Node::keyHash(key));; i = (i + 1) & (m_capacity - 1)) {
        Node* n = m_slots[i];
        if (!n || n->keyIs(key))
            return n;
    }
}

void KeyedTree::Node_Index::insert(Node* node)
{
    if ((m_size + 1) * 4 > m_capacity * 3)
        grow();
    size_t i = home(node->hash());
    while (m_slots[i])
        i = (i + 1) & (m_capacity - 1);
    m_slots[i] = node;
    ++m_size;
}

void KeyedTree::Node_Index::grow()
{
    const size_t old = m_capacity;
    Node** before = m_slots;
    m_capacity = old ? old * 2 : 16;
    m_slots = new Node*[m_capacity]();
    for (size_t i = 0; i < old; ++i) {
        if (Node* n = before[i]) {
            size_t j = home(n->hash());
            while (m_slots[j])
                j = (j + 1) & (m_capacity - 1);
            m_slots[j] = n;
        }
    }
    delete[] before;
}

void KeyedTree::Node_Index::remove(const Node* node)
{
    if (m_size == 0)
        return;
    const size_t mask = m_capacity - 1;
    size_t i = home(node->hash());
    while (m_slots[i] != node) {
        if (!m_slots[i])
            return;
        i = (i + 1) & mask;
    }
    // The nodes after it in its run move up into the gap where their own
    // home allows, so that every node stays reachable from its home.
    for (size_t j = (i + 1) & mask; m_slots[j]; j = (j + 1) & mask) {
        const size_t h = home(m_slots[j]->hash());
        const bool between = i <= j ? (i < h && h <= j) : (i < h || h <= j);
        if (!between) {
            m_slots[i] = m_slots[j];
            i = j;
        }
    }
    m_slots[i] = nullptr;
    --m_size;
}

void KeyedTree::Node_Index::clear()
{
    delete[] m_slots;
    m_slots = nullptr;
    m_capacity = 0;
    m_size = 0;
}

KeyedTree::KeyedTree(QWidget* parent) : QTreeWidget(parent), m_revision(++Revisions)
{
    static_assert(sizeof(QTreeWidgetItem) != 96 || sizeof(Node) == 136, "a node's key fills the word its item leaves");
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
    // The index holds the nodes: emptied before they go.
    m_nodes.clear();
    clear();
    m_drop.clear();
    m_revision = ++Revisions;
}

bool KeyedTree::AddNode(const QString& parentKey, const QString& key, const QString& text, quint64 tag)
{
    if (key.isEmpty() || m_nodes.find(key))
        return false;
    Node* parent = nullptr;
    if (!parentKey.isEmpty()) {
        parent = m_nodes.find(parentKey);
        if (!parent)
            return false;
    }
    auto* node = new Node(key, text, tag);
    // Added as a list of one: an item added alone is given room for a value
    // in every column, which a node, holding its text itself, never fills.
    (parent ? static_cast<QTreeWidgetItem*>(parent) : invisibleRootItem())->addChildren({node});
    m_nodes.insert(node);
    m_revision = ++Revisions;
    return true;
}

void KeyedTree::forget(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    if (const auto* node = dynamic_cast<const Node*>(item)) {
        if (!m_drop.isEmpty() && node->keyIs(m_drop))
            m_drop.clear();
        m_nodes.remove(node);
    }
}

bool KeyedTree::RemoveNode(const QString& key)
{
    Node* item = m_nodes.find(key);
    if (!item)
        return false;
    forget(item);
    delete item;
    m_revision = ++Revisions;
    return true;
}

QString KeyedTree::NodeText(const QString& key) const
{
    auto* it = m_nodes.find(key);
    return it ? it->text(0) : QString();
}

quint64 KeyedTree::Tag(const QString& key) const
{
    const Node* node = m_nodes.find(key);
    return node ? node->tag : 0;
}

QString KeyedTree::ParentKey(const QString& key) const
{
    auto* it = m_nodes.find(key);
    return it && it->parent() ? KeyOf(it->parent()) : QString();
}

QStringList KeyedTree::ChildKeys(const QString& key) const
{
    QStringList out;
    if (key.isEmpty()) {
        for (int i = 0; i < topLevelItemCount(); ++i)
            out << KeyOf(topLevelItem(i));
    } else if (auto* it = m_nodes.find(key)) {
        for (int i = 0; i < it->childCount(); ++i)
            out << KeyOf(it->child(i));
    }
    return out;
}

void KeyedTree::EnsureVisible(const QString& key)
{
    auto* it = m_nodes.find(key);
    for (auto* p = it ? it->parent() : nullptr; p; p = p->parent())
        p->setExpanded(true);
}

bool KeyedTree::IsExpanded(const QString& key) const
{
    auto* it = m_nodes.find(key);
    return it && it->isExpanded();
}

void KeyedTree::SetSelectedNode(const QString& key)
{
    auto* it = m_nodes.find(key);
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
    if (auto* old = m_nodes.find(m_drop)) {
        old->setData(0, Qt::BackgroundRole, QVariant());
        old->setData(0, Qt::ForegroundRole, QVariant());
    }
    m_drop.clear();
    if (auto* it = m_nodes.find(key)) {
        it->setBackground(0, palette().brush(QPalette::Highlight));
        it->setForeground(0, palette().brush(QPalette::HighlightedText));
        m_drop = key;
    }
}

QTreeWidgetItem* KeyedTree::Item(const QString& key) const { return m_nodes.find(key); }

QString KeyedTree::KeyOf(const QTreeWidgetItem* item) const
{
    const auto* node = dynamic_cast<const Node*>(item);
    return node ? node->key() : QString();
}

bool KeyedTree::KeyIs(const QTreeWidgetItem* item, QStringView key) const
{
    const auto* node = dynamic_cast<const Node*>(item);
    return node ? node->keyIs(key) : key.isEmpty();
}

} // namespace ob::forms
