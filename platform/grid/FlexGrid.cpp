#include "grid/FlexGrid.h"

#include "forms/EventGuard.h"
#include "forms/Units.h"
#include "grid/CellFormat.h"
#include "grid/CellText.h"
#include "grid/GridModel.h"
#include "ime/Ime.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <memory>
#include <utility>

namespace ob::grid {

using ob::forms::pixelsToTwips;
using ob::forms::twipsToPixels;

namespace {
constexpr int DefaultColWidthTwips = 960;
} // namespace

namespace {

// A cell's drop-down list is as wide as its longest entry, so that units
// like "m2", "m3" and "セット" read whole however narrow the column is.
void Fit_List_To_Entries(QComboBox& cb)
{
    QAbstractItemView* view = cb.view();
    int width = view->sizeHintForColumn(0) + 2 * view->frameWidth();
    if (cb.count() > cb.maxVisibleItems())
        width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    view->setMinimumWidth(width);
}

} // namespace

// Editors (text box or drop-down list by ComboList) and check boxes drawn at
// the cell's picture alignment.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(FlexGrid* g, QObject* parent) : QStyledItemDelegate(parent), m_grid(g) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        const QString list = m_grid->m_comboList;
        const int maxLength = m_grid->m_editMaxLength > 0 ? m_grid->m_editMaxLength : 32767;
        QWidget* w = nullptr;
        if (list.isEmpty()) {
            auto* e = new QLineEdit(parent);
            e->setFrame(false);
            e->setMaxLength(maxLength);
            w = e;
        } else {
            auto* cb = new QComboBox(parent);
            const bool typing = list.startsWith(u'|');
            cb->setEditable(typing);
            cb->addItems((typing ? list.mid(1) : list).split(u'|'));
            if (cb->lineEdit()) {
                // What is typed is taken as it stands: no item completes it
                // and Enter adds nothing to the list.
                cb->setCompleter(nullptr);
                cb->setInsertPolicy(QComboBox::NoInsert);
                cb->lineEdit()->setMaxLength(maxLength);
            }
            if (m_grid->m_popupOnOpen)
                QTimer::singleShot(0, cb, [cb] {
                    if (cb->isVisible())
                        cb->showPopup();
                });
            w = cb;
        }
        ob::ime::ImeInherit(w, m_grid);
        m_editor = w;
        return w;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString t = index.data(Qt::EditRole).toString();
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(t);
        } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
            if (cb->isEditable()) {
                // The typed key replaces the unit, as in every other cell.
                cb->setEditText(t);
                cb->lineEdit()->selectAll();
            } else
                cb->setCurrentIndex(cb->findText(t));
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QString t;
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            t = e->text();
        } else if (auto* cb = qobject_cast<QComboBox*>(editor)) {
            // A list without typing takes one of its items; with none
            // chosen the cell keeps its text.
            if (cb->lineEdit())
                t = cb->lineEdit()->text();
            else if (cb->currentIndex() >= 0)
                t = cb->currentText();
            else
                return;
        }
        model->setData(index, t, Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
        if (auto* cb = qobject_cast<QComboBox*>(editor))
            Fit_List_To_Entries(*cb);
    }

    QRect checkRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        const QWidget* w = m_grid;
        QStyle* s = w->style();
        const int iw = s->pixelMetric(QStyle::PM_IndicatorWidth, &option, w);
        const int ih = s->pixelMetric(QStyle::PM_IndicatorHeight, &option, w);
        const CellExtra e = m_grid->m_data.extra(index.row() + 1, index.column() + 1);
        const Qt::Alignment a = GridModel::qtAlign(e.pictureAlign >= 0 ? int(e.pictureAlign) : int(AlignLeftCenter), false);
        return QStyle::alignedRect(Qt::LeftToRight, a, QSize(iw, ih), option.rect.adjusted(2, 0, -2, 0));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QVariant cs = index.data(Qt::CheckStateRole);
        if (!cs.isValid()) {
            m_texts.drawItem(p, opt, option.widget);
            return;
        }
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const QWidget* w = m_grid;
        m_texts.drawItem(p, opt, w);
        QStyleOptionViewItem box = opt;
        box.rect = checkRect(option, index);
        box.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        const auto state = Qt::CheckState(cs.toInt());
        if (state == Qt::Checked)
            box.state |= QStyle::State_On;
        else if (state == Qt::PartiallyChecked)
            box.state |= QStyle::State_NoChange;
        else
            box.state |= QStyle::State_Off;
        w->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, p, w);
    }

    mutable QPointer<QWidget> m_editor;

private:
    FlexGrid* m_grid;
    mutable CellTextLayouts m_texts;
};

// The fixed columns left of the edge, shown by a second view laid over the
// grid's left part: same model, same selection and cursor, its own editors.
// Focus stays with the grid, so keys always reach the grid first.
class FrozenColumns : public QTableView {
public:
    explicit FrozenColumns(FlexGrid* g) : QTableView(g), m_grid(g), m_delegate(new GridDelegate(g, this))
    {
        setModel(g->model());
        setSelectionModel(g->selectionModel());
        setItemDelegate(m_delegate);
        setSelectionMode(g->selectionMode());
        setSelectionBehavior(g->selectionBehavior());
        setEditTriggers(g->editTriggers());
        setWordWrap(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFocusPolicy(Qt::ClickFocus);
        setFocusProxy(g);
        verticalHeader()->hide();
        auto* hh = horizontalHeader();
        hh->setMinimumSectionSize(1);
        hh->setSectionsClickable(false);
        hh->setHighlightSections(false);
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        viewport()->setPalette(g->viewport()->palette());
    }

    bool baseEdit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
    {
        return QTableView::edit(index, trigger, event);
    }
    void baseCloseEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
    {
        QTableView::closeEditor(editor, hint);
    }
    bool editing() const { return state() == EditingState; }
    void baseCommitData(QWidget* editor) { QTableView::commitData(editor); }
    void baseInputMethodEvent(QInputMethodEvent* e) { QTableView::inputMethodEvent(e); }
    QWidget* editor() const { return editing() ? m_delegate->m_editor.data() : nullptr; }
    void initOption(QStyleOptionViewItem* o) const { initViewItemOption(o); }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        return m_grid->editIn(this, index, trigger, event);
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        m_grid->frozenCloseEditor(editor, hint);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_grid->commitComposition();
        m_grid->emitMouseDown(viewport(), e);
        if (e->button() != Qt::RightButton)
            QTableView::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QTableView::mouseDoubleClickEvent(e);
        if (e->button() == Qt::LeftButton)
            Q_EMIT m_grid->DblClick();
    }

private:
    FlexGrid* m_grid;
    GridDelegate* m_delegate;
};

namespace {

// A header of the grid: the grid gives its headers fixed sizes (the row
// numbers' column a width, the captions' row a height), so the view's
// measure of every section's contents, which it would clamp to that size,
// is not taken: with a few hundred rows it is most of a change of the grid.
class Fixed_Size_Header : public QHeaderView {
public:
    Fixed_Size_Header(Qt::Orientation o, QWidget* parent) : QHeaderView(o, parent)
    {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override
    {
        if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
            return {minimumWidth(), defaultSectionSize()};
        if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight())
            return {defaultSectionSize(), minimumHeight()};
        return QHeaderView::sizeHint();
    }
};

} // namespace

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent)
{
    setHorizontalHeader(new Fixed_Size_Header(Qt::Horizontal, this));
    setVerticalHeader(new Fixed_Size_Header(Qt::Vertical, this));
    m_model = new GridModel(m_data, this);
    m_model->onUserEdit = [this](int r, int c, const QString& t) { commitUserEdit(r, c, t); };
    m_delegate = new GridDelegate(this, this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(true);

    auto* vh = verticalHeader();
    auto* hh = horizontalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    hh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(fontMetrics().height() + 6);
    vh->setMinimumSectionSize(1);
    hh->setMinimumSectionSize(1);
    hh->setDefaultSectionSize(twipsToPixels(DefaultColWidthTwips));
    hh->setFixedHeight(vh->defaultSectionSize());
    hh->setSectionsClickable(false);
    hh->setHighlightSections(false);
    vh->setHighlightSections(false);
    vh->setFixedWidth(twipsToPixels(DefaultColWidthTwips));
    vh->setSectionsClickable(true);
    disconnect(vh, SIGNAL(sectionPressed(int)), this, SLOT(selectRow(int)));
    disconnect(vh, SIGNAL(sectionEntered(int)), this, SLOT(_q_selectRow(int)));
    connect(vh, &QHeaderView::sectionPressed, this, &FlexGrid::rowHeaderPressed);
    connect(vh, &QHeaderView::sectionEntered, this, &FlexGrid::rowHeaderEntered);
    connect(vh, &QHeaderView::sectionDoubleClicked, this, [this](int) { Q_EMIT DblClick(); });
    connect(vh, &QHeaderView::sectionResized, this, [this](int s, int, int n) {
        if (m_headerMouseDown)
            m_userResizeRow = s + 1;
        if (m_frozen && !m_allRowsResizing)
            m_frozen->verticalHeader()->resizeSection(s, n);
    });
    connect(hh, &QHeaderView::sectionResized, this, [this](int s, int, int n) {
        if (m_headerMouseDown) {
            m_userResizeCol = s + 1;
            if (s + 1 < Cols())
                m_data.column(s + 1).widthTwips = int(std::lround(pixelsToTwips(n)));
        }
        if (m_frozen && isFrozenColumn(s) && n > 0) {
            m_frozen->setColumnWidth(s, n);
            placeFrozen();
        }
    });
    vh->viewport()->installEventFilter(this);
    hh->viewport()->installEventFilter(this);
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this,
                ob::forms::guardedSlot(QStringLiteral("FlexGrid"), QStringLiteral("ScrollBar_ActionTriggered"),
                                       [this](int) { commitComposition(); }));
    ob::ime::ImeKeepComposition(this);
    SetBackColor(Qt::white);
}

FlexGrid::~FlexGrid()
{
    // The view of the fixed columns calls back into the grid: it goes first,
    // and is no longer the grid's while it goes (its header's events pass
    // the grid's event filter).
    delete std::exchange(m_frozen, nullptr);
}

QModelIndex FlexGrid::modelIndex(int r, int c) const
{
    if (r < 1 || c < 1 || r >= Rows() || c >= Cols())
        return {};
    return m_model->index(r - 1, c - 1);
}

FlexGrid::Repaint_Hold::Repaint_Hold(FlexGrid& grid) : m_grid(grid)
{
    if (m_grid.m_repaintHolds++ == 0)
        m_grid.m_sinceHeldRepaint.start();
}

FlexGrid::Repaint_Hold::~Repaint_Hold()
{
    if (--m_grid.m_repaintHolds == 0 && m_grid.m_repaintHeld) {
        m_grid.m_repaintHeld = false;
        m_grid.scheduleRepaint();
    }
}

void FlexGrid::scheduleRepaint()
{
    if (m_repaintPosted)
        return;
    if (m_repaintHolds > 0) {
        if (m_sinceHeldRepaint.elapsed() < Held_Repaint_Ms) {
            m_repaintHeld = true;
            return;
        }
        m_sinceHeldRepaint.restart();
        m_repaintHeld = false;
    }
    m_repaintPosted = true;
    QMetaObject::invokeMethod(this, &FlexGrid::flushRepaint, Qt::QueuedConnection);
}

void FlexGrid::flushRepaint()
{
    m_repaintPosted = false;
    viewport()->update();
    verticalHeader()->viewport()->update();
    horizontalHeader()->viewport()->update();
    if (m_frozen) {
        m_frozen->viewport()->update();
        m_frozen->horizontalHeader()->viewport()->update();
    }
}

// ---- size ----

void FlexGrid::SetRows(int n)
{
    abandonEdit();
    {
        const ob::forms::ScopedFlag q(m_syncing, true);
        m_model->setRows(std::max(n, 1));
        if (Rows() == 1 && Cols() == 1)
            m_model->setCols(1);
    }
    setCursor4(std::min(m_row, Rows() - 1), m_col, std::min(m_rowSel, Rows() - 1), m_colSel);
    scheduleRepaint();
}

void FlexGrid::SetCols(int n)
{
    abandonEdit();
    {
        const ob::forms::ScopedFlag q(m_syncing, true);
        const int before = Cols();
        m_model->setCols(std::max(n, 1));
        for (int c = before; c < Cols(); ++c)
            setColumnHidden(c - 1, false);
        if (Rows() == 1 && Cols() == 1)
            m_model->setRows(1);
    }
    syncFrozenColumns();
    setCursor4(m_row, std::min(m_col, Cols() - 1), m_rowSel, std::min(m_colSel, Cols() - 1));
    scheduleRepaint();
}

void FlexGrid::ClearAll(int rows)
{
    abandonEdit();
    {
        const ob::forms::ScopedFlag q(m_syncing, true);
        m_model->setRows(1);
        m_data.clear(ClearWhere::Everywhere, ClearWhat::Everything, Selection(), FixedRows(), 1);
        m_data.resetColumns();
    }
    // The cursor moves as the four size changes would move it.
    setCursor4(std::min(m_row, 0), m_col, std::min(m_rowSel, 0), m_colSel);
    setCursor4(m_row, 0, m_rowSel, 0);
    {
        const ob::forms::ScopedFlag q(m_syncing, true);
        m_model->setRows(std::max(rows, 1));
    }
    syncFrozenColumns();
    scheduleRepaint();
}

// ---- cells ----

void FlexGrid::SetTextMatrix(int r, int c, const QString& text)
{
    m_data.setText(r, c, text);
    scheduleRepaint();
}

void FlexGrid::SetRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts)
{
    m_data.setRowTexts(r, cols, texts);
    scheduleRepaint();
}

double FlexGrid::ValueMatrix(int r, int c) const { return cellValue(m_data.text(r, c)); }

QString FlexGrid::DisplayText(int r, int c) const
{
    return m_data.valid(r, c) ? formatCell(m_data.text(r, c), m_data.column(c).format) : QString();
}

void FlexGrid::forSelection(const std::function<void(int, int)>& f)
{
    if (m_fill == FillStyle::Single) {
        f(m_row, m_col);
        return;
    }
    const CellRange s = Selection();
    for (int r = s.row1; r <= s.row2; ++r)
        for (int c = s.col1; c <= s.col2; ++c)
            f(r, c);
}

void FlexGrid::SetText(const QString& text)
{
    forSelection([&](int r, int c) { m_data.setText(r, c, text); });
    scheduleRepaint();
}

void FlexGrid::SetCellChecked(Check v)
{
    forSelection([&](int r, int c) { m_data.setCheck(r, c, v); });
    scheduleRepaint();
}

void FlexGrid::SetCellCheckedRange(int r1, int c1, int r2, int c2, Check v)
{
    for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
        for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
            m_data.setCheck(r, c, v);
    scheduleRepaint();
}

void FlexGrid::SetCellBackColor(const QColor& col)
{
    forSelection([&](int r, int c) { m_data.setBack(r, c, col); });
    scheduleRepaint();
}

void FlexGrid::SetCellBackColorRange(int r1, int c1, int r2, int c2, const QColor& col)
{
    for (int r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
        for (int c = std::min(c1, c2); c <= std::max(c1, c2); ++c)
            m_data.setBack(r, c, col);
    scheduleRepaint();
}

void FlexGrid::SetCellAlignment(int a)
{
    forSelection([&](int r, int c) { m_data.setAlign(r, c, a); });
    scheduleRepaint();
}

void FlexGrid::SetCellPictureAlignment(int a)
{
    forSelection([&](int r, int c) { m_data.setPictureAlign(r, c, a); });
    scheduleRepaint();
}

// ---- columns and rows ----

int FlexGrid::ColWidth(int c) const
{
    if (c < 0 || c >= Cols())
        return 0;
    const int w = m_data.column(c).widthTwips;
    return w >= 0 ? w : DefaultColWidthTwips;
}

void FlexGrid::SetColWidth(int c, int twips)
{
    if (c < 0 || c >= Cols())
        return;
    twips = std::max(twips, 0);
    m_data.column(c).widthTwips = twips;
    if (c == 0) {
        verticalHeader()->setVisible(twips > 0);
        verticalHeader()->setFixedWidth(twipsToPixels(twips));
        placeFrozen();
        return;
    }
    if (twips == 0) {
        setColumnHidden(c - 1, true);
    } else {
        setColumnHidden(c - 1, false);
        setColumnWidth(c - 1, twipsToPixels(twips));
    }
    if (isFrozenColumn(c - 1))
        syncFrozenColumns();
}

bool FlexGrid::ColumnVisible(int c) const
{
    if (c == 0)
        return verticalHeader()->isVisible();
    return c > 0 && c < Cols() && !isColumnHidden(c - 1);
}

void FlexGrid::SetColDataType(int c, DataType t)
{
    if (c >= 0 && c < Cols())
        m_data.column(c).type = t;
}

void FlexGrid::SetColFormat(int c, const QString& f)
{
    if (c >= 0 && c < Cols())
        m_data.column(c).format = f, scheduleRepaint();
}

void FlexGrid::SetColAlignment(int c, int a)
{
    if (c >= 0 && c < Cols())
        m_data.column(c).align = a, scheduleRepaint();
}

void FlexGrid::SetFixedAlignment(int c, int a)
{
    if (c >= 0 && c < Cols())
        m_data.column(c).fixedAlign = a, scheduleRepaint();
}

int FlexGrid::RowHeight(int r) const
{
    if (r == 0)
        return int(std::lround(pixelsToTwips(horizontalHeader()->height())));
    if (r < 0 || r >= Rows())
        return 0;
    return int(std::lround(pixelsToTwips(verticalHeader()->sectionSize(r - 1))));
}

void FlexGrid::SetRowHeight(int r, int twips)
{
    const int px = std::max(twipsToPixels(std::max(twips, m_rowHeightMin)), 1);
    if (r == -1) {
        {
            const ob::forms::ScopedFlag q(m_allRowsResizing, true);
            verticalHeader()->setDefaultSectionSize(px);
        }
        horizontalHeader()->setFixedHeight(px);
        syncFrozenRows();
    } else if (r == 0) {
        horizontalHeader()->setFixedHeight(px);
        placeFrozen();
    } else if (r > 0 && r < Rows()) {
        verticalHeader()->resizeSection(r - 1, px);
    }
}

void FlexGrid::SetRowHeightMin(int twips)
{
    m_rowHeightMin = std::max(twips, 0);
    const int px = twipsToPixels(m_rowHeightMin);
    {
        const ob::forms::ScopedFlag q(m_allRowsResizing, true);
        verticalHeader()->setMinimumSectionSize(std::max(px, 1));
        if (verticalHeader()->defaultSectionSize() < px)
            verticalHeader()->setDefaultSectionSize(px);
    }
    if (horizontalHeader()->height() < px)
        horizontalHeader()->setFixedHeight(px);
    syncFrozenRows();
}

bool FlexGrid::ExtendLastCol() const { return horizontalHeader()->stretchLastSection(); }
void FlexGrid::SetExtendLastCol(bool on) { horizontalHeader()->setStretchLastSection(on); }

void FlexGrid::SetAllowUserResizing(UserResizing r)
{
    m_resizing = r;
    applyResizeModes();
}

void FlexGrid::applyResizeModes()
{
    const bool cols = m_resizing == UserResizing::Columns || m_resizing == UserResizing::Both;
    const bool rows = m_resizing == UserResizing::Rows || m_resizing == UserResizing::Both;
    horizontalHeader()->setSectionResizeMode(cols ? QHeaderView::Interactive : QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(rows ? QHeaderView::Interactive : QHeaderView::Fixed);
    if (m_frozen)
        m_frozen->horizontalHeader()->setSectionResizeMode(cols ? QHeaderView::Interactive : QHeaderView::Fixed);
    if (ExtendLastCol())
        horizontalHeader()->setStretchLastSection(true);
}

// ---- colours ----

QColor FlexGrid::BackColor() const { return m_model->backColor; }
void FlexGrid::SetBackColor(const QColor& c)
{
    m_model->backColor = c;
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Base, c);
    viewport()->setPalette(p);
    if (m_frozen)
        m_frozen->viewport()->setPalette(p);
    scheduleRepaint();
}

QColor FlexGrid::BackColorAlternate() const { return m_model->backColorAlternate; }
void FlexGrid::SetBackColorAlternate(const QColor& c)
{
    m_model->backColorAlternate = c;
    scheduleRepaint();
}

QColor FlexGrid::BackColorFixed() const
{
    return m_model->backColorFixed.isValid() ? m_model->backColorFixed : palette().color(QPalette::Button);
}

void FlexGrid::SetBackColorFixed(const QColor& c)
{
    m_model->backColorFixed = c;
    const QString n = c.name();
    setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; border: none;"
                                 " border-right: 1px solid #a0a0a0; border-bottom: 1px solid #a0a0a0; }"
                                 " QTableCornerButton::section { background-color: %1; border: none;"
                                 " border-right: 1px solid #a0a0a0; border-bottom: 1px solid #a0a0a0; }")
                      .arg(n));
    scheduleRepaint();
}

// ---- cursor and selection ----

CellRange FlexGrid::Selection() const
{
    return {std::min(m_row, m_rowSel), std::min(m_col, m_colSel), std::max(m_row, m_rowSel),
            std::max(m_col, m_colSel)};
}

void FlexGrid::applyCursorToView()
{
    const ob::forms::ScopedFlag syncing(m_syncing, true);
    const QModelIndex cur = modelIndex(m_row, m_col);
    if (cur.isValid()) {
        selectionModel()->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
        const CellRange s = Selection();
        const QModelIndex tl = modelIndex(std::max(s.row1, 1), std::max(s.col1, 1));
        const QModelIndex br = modelIndex(s.row2, s.col2);
        if (tl.isValid() && br.isValid())
            selectionModel()->select(QItemSelection(tl, br), QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->clearSelection();
    } else {
        selectionModel()->clear();
    }
}

void FlexGrid::setCursor4(int r, int c, int rs, int cs)
{
    auto clampR = [this](int v) { return std::clamp(v, 0, std::max(Rows() - 1, 0)); };
    auto clampC = [this](int v) { return std::clamp(v, 0, std::max(Cols() - 1, 0)); };
    r = clampR(r), rs = clampR(rs), c = clampC(c), cs = clampC(cs);
    const bool moved = r != m_row || c != m_col;
    const bool sel = moved || rs != m_rowSel || cs != m_colSel;
    m_row = r, m_col = c, m_rowSel = rs, m_colSel = cs;
    applyCursorToView();
    if (moved)
        Q_EMIT RowColChange();
    if (sel)
        Q_EMIT SelChange();
}

void FlexGrid::SetRow(int r) { setCursor4(r, m_col, r, m_col); }
void FlexGrid::SetCol(int c) { setCursor4(m_row, c, m_row, c); }
void FlexGrid::SetRowSel(int r) { setCursor4(m_row, m_col, r, m_colSel); }
void FlexGrid::SetColSel(int c) { setCursor4(m_row, m_col, m_rowSel, c); }

void FlexGrid::Select(int row, int col, int rowSel, int colSel)
{
    setCursor4(row, col, rowSel < 0 ? row : rowSel, colSel < 0 ? col : colSel);
}

int FlexGrid::TopRow() const { return std::max(rowAt(0), 0) + 1; }

void FlexGrid::SetTopRow(int r)
{
    const int c = std::max(columnAt(0), 0) + 1;
    if (auto idx = modelIndex(r, c); idx.isValid())
        scrollTo(idx, QAbstractItemView::PositionAtTop);
}

void FlexGrid::ShowCell(int r, int c)
{
    if (!ColumnVisible(c))
        c = std::max(columnAt(0), 0) + 1;
    if (auto idx = modelIndex(r, c); idx.isValid())
        scrollTo(idx);
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || m_rowHeaderPress || !current.isValid())
        return;
    const int r = current.row() + 1, c = current.column() + 1;
    if (r == m_row && c == m_col)
        return;
    m_row = r, m_col = c, m_rowSel = r, m_colSel = c;
    Q_EMIT RowColChange();
}

void FlexGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (m_syncing || m_rowHeaderPress)
        return;
    const QItemSelection all = selectionModel()->selection();
    int rs = m_row, cs = m_col;
    if (!all.isEmpty()) {
        int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
        for (const QItemSelectionRange& rg : all) {
            top = std::min(top, rg.top() + 1), bottom = std::max(bottom, rg.bottom() + 1);
            left = std::min(left, rg.left() + 1), right = std::max(right, rg.right() + 1);
        }
        rs = m_row == top ? bottom : top;
        cs = m_col == left ? right : left;
    }
    if (rs == m_rowSel && cs == m_colSel)
        return;
    m_rowSel = rs, m_colSel = cs;
    Q_EMIT SelChange();
}

void FlexGrid::rowHeaderPressed(int section)
{
    m_rowHeaderPress = false;
    const int r = section + 1;
    // Shift+click on a row number takes the rows up to it into the selection.
    if (m_headerShift && m_col == 1 && m_colSel == Cols() - 1 && m_row > 0)
        setCursor4(m_row, 1, r, Cols() - 1);
    else
        setCursor4(r, 1, r, Cols() - 1);
}

void FlexGrid::rowHeaderEntered(int section)
{
    if (QApplication::mouseButtons() & Qt::LeftButton)
        setCursor4(m_row, 1, section + 1, Cols() - 1);
}

// ---- editing ----

bool FlexGrid::allowEditStart(int r, int c)
{
    if (r < 1 || c < 1 || r >= Rows() || c >= Cols() || !ColumnVisible(c))
        return false;
    bool cancel = false;
    Q_EMIT BeforeEdit(r, c, cancel);
    return !cancel && m_editable;
}

void FlexGrid::userToggleCheck(int r, int c)
{
    const Check before = m_data.check(r, c);
    if (before == Check::None || !allowEditStart(r, c))
        return;
    m_data.setCheck(r, c, before == Check::Checked ? Check::Unchecked : Check::Checked);
    scheduleRepaint();
    Q_EMIT AfterEdit(r, c);
}

bool FlexGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A cell of a fixed column is edited where it is seen: in the view of the
    // fixed columns.
    const bool frozen = index.isValid() && isFrozenColumn(index.column()) && !m_frozen->isColumnHidden(index.column());
    return editIn(frozen ? static_cast<QTableView*>(m_frozen) : this, index, trigger, event);
}

bool FlexGrid::editIn(QTableView* view, const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    auto base = [&](EditTrigger t) {
        return view == this ? QTableView::edit(index, t, event) : m_frozen->baseEdit(index, t, event);
    };
    if (!index.isValid())
        return base(trigger);
    const int r = index.row() + 1, c = index.column() + 1;
    if (m_data.check(r, c) != Check::None) {
        // A check box has no text to edit: a click on the box or the space
        // bar toggles it, EditCell leaves it alone.
        bool toggle = false;
        if (event && event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            QStyleOptionViewItem opt;
            initViewItemOption(&opt);
            opt.rect = view->visualRect(index);
            toggle = me->button() == Qt::LeftButton
                     && m_delegate->checkRect(opt, index).contains(me->position().toPoint());
        } else if (event && event->type() == QEvent::KeyPress) {
            toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        }
        if (toggle)
            userToggleCheck(r, c);
        return toggle;
    }
    const bool start = m_forceEdit || trigger == AnyKeyPressed || trigger == EditKeyPressed
                       || trigger == AllEditTriggers;
    if (IsEditing()) {
        const bool here = view == this ? state() == EditingState : m_frozen->editing();
        return here ? base(trigger) : false;
    }
    if (!start)
        return base(trigger);
    if (!allowEditStart(r, c))
        return false;
    m_editRow = r, m_editCol = c;
    m_pendingAfterEdit = false;
    return base(m_forceEdit ? AllEditTriggers : trigger);
}

void FlexGrid::EditCell()
{
    const QModelIndex idx = modelIndex(m_row, m_col);
    if (!idx.isValid() || IsEditing())
        return;
    const ob::forms::ScopedFlag forced(m_forceEdit, true);
    edit(idx, AllEditTriggers, nullptr);
}

bool FlexGrid::IsEditing() const { return state() == EditingState || (m_frozen && m_frozen->editing()); }

QWidget* FlexGrid::Editor() const
{
    if (state() == EditingState)
        return m_delegate->m_editor.data();
    return m_frozen ? m_frozen->editor() : nullptr;
}

void FlexGrid::commitComposition()
{
    if (QWidget* e = Editor())
        ob::ime::ImeCommitComposition(e);
}

void FlexGrid::FinishEdit()
{
    commitComposition();
    QWidget* e = Editor();
    if (!e)
        return;
    QTableView* view = state() == EditingState ? static_cast<QTableView*>(this) : m_frozen;
    if (view == this)
        commitData(e);
    else
        m_frozen->baseCommitData(e);
    finishEdit(view, e, QAbstractItemDelegate::SubmitModelCache);
}

void FlexGrid::abandonEdit()
{
    // The input method is left composing nothing, the edit is given up.
    commitComposition();
    if (state() == EditingState) {
        if (QWidget* e = m_delegate->m_editor.data()) {
            m_pendingAfterEdit = false;
            QTableView::closeEditor(e, QAbstractItemDelegate::RevertModelCache);
        }
    } else if (QWidget* e = m_frozen ? m_frozen->editor() : nullptr) {
        m_pendingAfterEdit = false;
        m_frozen->baseCloseEditor(e, QAbstractItemDelegate::RevertModelCache);
    }
}

void FlexGrid::commitUserEdit(int r, int c, const QString& text)
{
    m_data.setText(r, c, text);
    m_editRow = r, m_editCol = c;
    m_pendingAfterEdit = true;
    scheduleRepaint();
}

void FlexGrid::raisePendingAfterEdit()
{
    if (m_pendingAfterEdit) {
        m_pendingAfterEdit = false;
        Q_EMIT AfterEdit(m_editRow, m_editCol);
    }
}

void FlexGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    finishEdit(this, editor, hint);
}

void FlexGrid::frozenCloseEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    finishEdit(m_frozen, editor, hint);
}

void FlexGrid::finishEdit(QTableView* view, QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Closing the editor moves the focus, and the editor's focus-out closes
    // it again: that second close finds the editor on its way out.
    if (m_closingEditor)
        return;
    const bool move = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    const auto closeHint = move ? QAbstractItemDelegate::NoHint : hint;
    {
        const ob::forms::ScopedFlag q(m_closingEditor, true);
        if (view == this)
            QTableView::closeEditor(editor, closeHint);
        else
            m_frozen->baseCloseEditor(editor, closeHint);
    }
    const QPointer<FlexGrid> self(this);
    raisePendingAfterEdit();
    if (!self || !move || IsEditing())
        return;
    // Tab and Shift+Tab move through the columns, the fixed ones included,
    // to the next of the window's stops.
    const QModelIndex next =
        moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!next.isValid())
        return;
    const QPersistentModelIndex p(next);
    selectionModel()->setCurrentIndex(p, QItemSelectionModel::ClearAndSelect);
    if (self && p.isValid() && (p.flags() & Qt::ItemIsEditable))
        edit(p, AllEditTriggers, nullptr);
}

void FlexGrid::clearCellByUser()
{
    const int r = m_row, c = m_col;
    if (IsEditing() || !modelIndex(r, c).isValid() || m_data.check(r, c) != Check::None)
        return;
    if (!allowEditStart(r, c) || m_data.text(r, c).isEmpty())
        return;
    commitUserEdit(r, c, QString());
    raisePendingAfterEdit();
}

// Shift+Up and Shift+Down while whole rows are selected take the next row
// into the selection.
bool FlexGrid::extendRowSelection(int key)
{
    if (m_col != 1 || m_colSel != Cols() - 1 || Rows() < 2)
        return false;
    const int rs = std::clamp(m_rowSel + (key == Qt::Key_Down ? 1 : -1), 1, Rows() - 1);
    setCursor4(m_row, m_col, rs, m_colSel);
    if (const QModelIndex idx = modelIndex(rs, std::max(columnAt(0), 0) + 1); idx.isValid())
        QTableView::scrollTo(idx);
    return true;
}

void FlexGrid::keyPressEvent(QKeyEvent* e)
{
    // A key the input method passes on while the grid composes for its
    // editor (Tab, Enter, an arrow) finds the word in the editor.
    commitComposition();
    if (handsOnToEditor()) {
        // The input method composes nothing now: the editor takes the
        // focus, and the key, as if it had had them all along.
        m_imeHandOn = Ime_Hand_On::None;
        const QPointer<QWidget> editor = m_imeEditor;
        editor->setFocus(Qt::OtherFocusReason);
        if (editor)
            QCoreApplication::sendEvent(editor, e);
        return;
    }
    if (!IsEditing()) {
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
            clearCellByUser();
            e->accept();
            return;
        }
        if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && e->modifiers() == Qt::ShiftModifier
            && extendRowSelection(e->key())) {
            e->accept();
            return;
        }
        // Alt+Down opens the drop-down list of a cell that offers one.
        if (e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier && openDropDown(currentIndex(), true)) {
            e->accept();
            return;
        }
        if (leaveHiddenColumn(*e)) {
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

// The hidden columns hold what the windows keep for themselves: a key
// pressed there (after a click on a row number, or with the cursor put
// there by code) would be lost, and the arrows would not move.
bool FlexGrid::leaveHiddenColumn(const QKeyEvent& e)
{
    if (m_row < 1 || ColumnVisible(m_col))
        return false;
    bool sideways = false, moves = true;
    switch (e.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        sideways = true;
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_F2:
        break;
    default:
        moves = false;
        break;
    }
    const bool typed = !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                       && !e.text().isEmpty() && e.text().at(0).isPrint();
    if (!moves && !typed)
        return false;
    const int c = shownColumnNear(m_col);
    if (c == m_col)
        return false;
    setCursor4(m_row, c, m_row, c);
    return sideways;
}

int FlexGrid::shownColumnNear(int c) const
{
    for (int d = c + 1; d < Cols(); ++d)
        if (ColumnVisible(d))
            return d;
    for (int d = c - 1; d >= 1; --d)
        if (ColumnVisible(d))
            return d;
    return c;
}

QModelIndex FlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (m_tabStop && (action == MoveNext || action == MovePrevious))
        return nextTabStop(action == MoveNext ? 1 : -1);
    return QTableView::moveCursor(action, modifiers);
}

QModelIndex FlexGrid::nextTabStop(int step) const
{
    const int rows = Rows(), cols = Cols();
    int r = m_row, c = m_col;
    if (r < 1)
        r = 1, c = step > 0 ? 0 : cols;
    for (qint64 left = qint64(rows) * cols; left > 0; --left) {
        c += step;
        if (c >= cols)
            c = 1, ++r;
        else if (c < 1)
            c = cols - 1, --r;
        if (r < 1 || r >= rows)
            return {};
        if (ColumnVisible(c) && m_tabStop(r, c))
            return modelIndex(r, c);
    }
    return {};
}

// The first key of a word typed into a cell that is not edited opens its
// editor, and Qt hands what the input method composes on to it while the
// grid keeps the focus; at the word's commit it gives the editor the focus.
// The input method, told of that change, drops what it is composing then:
// the next word's first key when a conversion is committed by it (床, then
// k of かべ). So the grid keeps the focus at that commit and hands the input
// method's events on itself, until the input method passes a key on
// (keyPressEvent). Whatever the input method sends reaches the editor once,
// in order, a commit with the next word's composition in one event too.
void FlexGrid::inputMethodEvent(QInputMethodEvent* e)
{
    handOnInputMethodEvent(e);
    // The editor, which has no focus, cannot tell the input method that its
    // caret moved: the grid, which answers for it, does.
    updateMicroFocus(Qt::ImQueryInput);
}

// The input method asks the object with the focus where to stand its
// window (under the caret) and what text is around the caret. While a
// cell's editor is open and the grid keeps the focus, handing the input
// method's words on, the editor answers, its places given in the grid's
// own coordinates; whether the input method is open, and how, stays the
// grid's switch. With no editor open, the current cell as it is seen (a
// fixed column's in the view of the fixed columns), not the view's place of
// it inside its scrolled area.
QVariant FlexGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const bool place =
        query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle || query == Qt::ImInputItemClipRectangle;
    if (QWidget* editor = Editor(); editor && query != Qt::ImEnabled && query != Qt::ImHints) {
        const QVariant answer = editor->inputMethodQuery(query);
        if (!place)
            return answer;
        return answer.toRectF().translated(editor->mapTo(this, QPoint()));
    }
    const QModelIndex current = currentIndex();
    if (query != Qt::ImCursorRectangle || !current.isValid())
        return QTableView::inputMethodQuery(query);
    const bool frozen = isFrozenColumn(current.column()) && !m_frozen->isColumnHidden(current.column());
    const QTableView* view = frozen ? static_cast<const QTableView*>(m_frozen) : this;
    return QRectF(view->visualRect(current).translated(view->viewport()->mapTo(this, QPoint())));
}

void FlexGrid::handOnInputMethodEvent(QInputMethodEvent* e)
{
    QWidget* editor = Editor();
    const bool commits = !e->commitString().isEmpty();
    const bool composes = !e->preeditString().isEmpty();
    // Qt's handling, by the view the current cell is edited in (a fixed
    // column's in the view of the fixed columns).
    const QModelIndex current = currentIndex();
    auto qtHandles = [&] {
        if (current.isValid() && isFrozenColumn(current.column()) && !m_frozen->isColumnHidden(current.column()))
            m_frozen->baseInputMethodEvent(e);
        else
            QTableView::inputMethodEvent(e);
    };
    if (!editor) {
        qtHandles();
        QWidget* opened = Editor();
        m_imeEditor = opened;
        m_imeHandOn = opened && composes ? Ime_Hand_On::By_Qt : Ime_Hand_On::None;
        // A commit alone opens the editor, with the focus, without giving it the text.
        if (opened && commits && !composes)
            QCoreApplication::sendEvent(opened, e);
        return;
    }
    if (m_imeHandOn != Ime_Hand_On::By_Qt || editor != m_imeEditor) {
        // The grid has the focus while its editor is open: what the input
        // method sends is the editor's.
        m_imeEditor = editor;
        m_imeHandOn = Ime_Hand_On::By_Grid;
        QCoreApplication::sendEvent(editor, e);
        return;
    }
    if (!commits) {
        // Composed on, or given up (the editor then takes the focus).
        qtHandles();
        if (!composes)
            m_imeHandOn = Ime_Hand_On::None;
        return;
    }
    // The first word is committed: Qt hands it on and would give the editor
    // the focus, unless it takes none.
    const QPointer<QWidget> kept(editor);
    const Qt::FocusPolicy policy = editor->focusPolicy();
    editor->setFocusPolicy(Qt::NoFocus);
    qtHandles();
    if (kept)
        kept->setFocusPolicy(policy);
    m_imeHandOn = kept && Editor() == kept ? Ime_Hand_On::By_Grid : Ime_Hand_On::None;
}

// ---- rows ----

void FlexGrid::AddItem(const QString& item, int index)
{
    const int at = index < 0 ? Rows() : std::clamp(index, 1, Rows());
    abandonEdit();
    {
        const ob::forms::ScopedFlag q(m_syncing, true);
        m_model->insertRow(at);
    }
    const QStringList fields = item.split(u'\t');
    for (int c = 0; c < fields.size() && c < Cols(); ++c)
        m_data.setText(at, c, fields[c]);
    setCursor4(m_row, m_col, m_rowSel, m_colSel);
    applyCursorToView();
    scheduleRepaint();
}

void FlexGrid::RemoveItem(int index)
{
    RemoveItems(index, index);
}

void FlexGrid::RemoveItems(int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, Rows() - 1);
    if (first > last)
        return;
    abandonEdit();
    {
        const ob::forms::ScopedFlag q(m_syncing, true);
        m_model->removeGridRows(first, last);
    }
    setCursor4(std::min(m_row, Rows() - 1), m_col, std::min(m_rowSel, Rows() - 1), m_colSel);
    applyCursorToView();
    scheduleRepaint();
}

void FlexGrid::Clear(ClearWhere where, ClearWhat what)
{
    // The columns fixed by SetFixedCols stay ordinary cells: only the
    // row-number column is a header column.
    m_data.clear(where, what, Selection(), FixedRows(), 1);
    scheduleRepaint();
}

void FlexGrid::Sort(SortSetting s)
{
    const CellRange sel = Selection();
    SortRows(sel.row1, sel.row2, sel.col1, sel.col2, s);
}

void FlexGrid::SortRows(int r1, int r2, int c1, int c2, SortSetting s)
{
    if (s == SortSetting::None)
        return;
    r1 = std::max(std::min(r1, r2), FixedRows());
    r2 = std::max(r1, r2);
    abandonEdit();
    {
        const ob::forms::ScopedFlag q(m_syncing, true);
        m_model->aboutToRelayout();
        m_data.sortRows(r1, r2, std::min(c1, c2), std::max(c1, c2), s == SortSetting::GenericDescending);
        m_model->relayoutDone();
    }
    applyCursorToView();
    scheduleRepaint();
}

// ---- mouse, focus, headers ----

namespace {
int vbButton(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}
int vbShift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}
} // namespace

void FlexGrid::emitMouseDown(QWidget* from, QMouseEvent* e)
{
    const QPoint p = from->mapTo(this, e->position().toPoint());
    Q_EMIT MouseDown(vbButton(e->button()), vbShift(e->modifiers()), pixelsToTwips(p.x()), pixelsToTwips(p.y()));
}

void FlexGrid::mousePressEvent(QMouseEvent* e)
{
    commitComposition();
    emitMouseDown(viewport(), e);
    if (e->button() == Qt::RightButton)
        return;
    QTableView::mousePressEvent(e);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QPointer<FlexGrid> self(this);
    if (e->modifiers() == Qt::NoModifier)
        openDropDownOnClick(e);
    if (self && indexAt(e->position().toPoint()).isValid())
        Q_EMIT Click();
}

// One click on the current cell that offers a drop-down list opens it. A
// list that also takes typing opens as its editor, the list behind its
// button (or Alt+Down): a key typed next goes into the cell.
void FlexGrid::openDropDownOnClick(QMouseEvent* e)
{
    openDropDown(indexAt(e->position().toPoint()), false);
}

bool FlexGrid::openDropDown(const QModelIndex& idx, bool listAlways)
{
    if (!idx.isValid() || IsEditing() || isFrozenColumn(idx.column()))
        return false;
    const int r = idx.row() + 1, c = idx.column() + 1;
    if (r != m_row || c != m_col || m_data.check(r, c) != Check::None)
        return false;
    if (!allowEditStart(r, c) || m_comboList.isEmpty())
        return false;
    m_editRow = r, m_editCol = c;
    m_pendingAfterEdit = false;
    const ob::forms::ScopedFlag q(m_popupOnOpen, listAlways || !m_comboList.startsWith(u'|'));
    QTableView::edit(idx, AllEditTriggers, nullptr);
    return true;
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        Q_EMIT DblClick();
}

bool FlexGrid::event(QEvent* e)
{
    // The focus or the window goes elsewhere while the grid composes for its
    // editor: the word goes into the editor first.
    if (e->type() == QEvent::FocusAboutToChange || e->type() == QEvent::FocusOut
        || e->type() == QEvent::WindowDeactivate)
        commitComposition();
    if (e->type() == QEvent::ShortcutOverride && handsOnToEditor() && !m_imeOverriding) {
        // The keys the editor keeps from shortcuts (Escape, Ctrl+C) are
        // its own while the grid hands on to it, as if it had the focus.
        const ob::forms::ScopedFlag q(m_imeOverriding, true);
        const std::unique_ptr<QEvent> asked(e->clone());
        QCoreApplication::sendEvent(m_imeEditor, asked.get());
        if (asked->isAccepted()) {
            e->accept();
            return true;
        }
    }
    const bool handedOn = e->type() == QEvent::FocusOut && handsOnToEditor()
                          && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason;
    const bool done = QTableView::event(e);
    if (handedOn) {
        // The editor the grid hands on to never had the focus: it takes it
        // now, or the edit ends as the editor's own focus-out would end it.
        m_imeHandOn = Ime_Hand_On::None;
        const QWidget* f = QApplication::focusWidget();
        if (!f || (f != m_imeEditor && !m_imeEditor->isAncestorOf(f)))
            FinishEdit();
    }
    return done;
}

void FlexGrid::showEvent(QShowEvent* e)
{
    QTableView::showEvent(e);
    watchWindowClose();
}

void FlexGrid::hideEvent(QHideEvent* e)
{
    commitComposition();
    QTableView::hideEvent(e);
}

void FlexGrid::wheelEvent(QWheelEvent* e)
{
    commitComposition();
    QTableView::wheelEvent(e);
}

// Every widget the grid is in is watched for its close (a window inside
// another closes on its own); a filter installed again is kept once.
void FlexGrid::watchWindowClose()
{
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        p->installEventFilter(this);
}

void FlexGrid::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    Q_EMIT GotFocus();
}

bool FlexGrid::eventFilter(QObject* o, QEvent* e)
{
    const bool vertical = o == verticalHeader()->viewport();
    const bool horizontal =
        o == horizontalHeader()->viewport() || (m_frozen && o == m_frozen->horizontalHeader()->viewport());
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isAncestorOf(this)) {
        // The window the grid is in closes: the edit goes in before the
        // window's own closing code looks at the cells.
        if (e->type() == QEvent::Close)
            FinishEdit();
        return false;
    }
    if (vertical || horizontal) {
        if (e->type() == QEvent::MouseButtonPress) {
            commitComposition();
            m_headerMouseDown = true;
            m_headerShift = static_cast<QMouseEvent*>(e)->modifiers() & Qt::ShiftModifier;
            if (vertical)
                m_rowHeaderPress = true;
            m_userResizeRow = m_userResizeCol = -2;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            m_headerMouseDown = false;
            m_rowHeaderPress = false;
            const int row = m_userResizeRow, col = m_userResizeCol;
            m_userResizeRow = m_userResizeCol = -2;
            if (row != -2)
                Q_EMIT AfterUserResize(row, -1);
            else if (col != -2)
                Q_EMIT AfterUserResize(-1, col);
        }
    }
    return QTableView::eventFilter(o, e);
}

// ---- fixed columns ----

bool FlexGrid::isFrozenColumn(int modelCol) const { return m_frozen && modelCol >= 0 && modelCol < m_fixedCols - 1; }

QTableView* FlexGrid::FrozenView() const { return m_frozen; }

void FlexGrid::SetFixedCols(int n)
{
    n = std::max(n, 1);
    if (n == m_fixedCols)
        return;
    abandonEdit();
    m_fixedCols = n;
    if (n == 1) {
        delete std::exchange(m_frozen, nullptr);   // see ~FlexGrid
        return;
    }
    if (!m_frozen) {
        m_frozen = new FrozenColumns(this);
        applyResizeModes();
        m_frozen->horizontalHeader()->viewport()->installEventFilter(this);
        auto* mine = verticalScrollBar();
        auto* theirs = m_frozen->verticalScrollBar();
        connect(theirs, &QScrollBar::valueChanged, mine, &QScrollBar::setValue);
        connect(mine, &QScrollBar::valueChanged, theirs, &QScrollBar::setValue);
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int s, int, int w) {
            if (isFrozenColumn(s) && w > 0 && !isColumnHidden(s))
                setColumnWidth(s, w);
        });
        syncFrozenRows();
        m_frozen->show();
    }
    syncFrozenColumns();
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    ShowCell(m_row, m_col);
}

void FlexGrid::syncFrozenColumns()
{
    if (!m_frozen)
        return;
    for (int c = 0, n = m_model->columnCount({}); c < n; ++c) {
        const bool shown = c < m_fixedCols - 1 && !isColumnHidden(c);
        m_frozen->setColumnHidden(c, !shown);
        if (shown)
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    placeFrozen();
}

// Row heights of the grid copied to the fixed columns (after every row got a
// new height at once; single rows follow as they change).
void FlexGrid::syncFrozenRows()
{
    if (!m_frozen)
        return;
    QHeaderView* mine = verticalHeader();
    QHeaderView* theirs = m_frozen->verticalHeader();
    theirs->setMinimumSectionSize(mine->minimumSectionSize());
    theirs->setDefaultSectionSize(mine->defaultSectionSize());
    for (int r = 0, n = mine->count(); r < n; ++r)
        if (mine->sectionSize(r) != theirs->sectionSize(r))
            theirs->resizeSection(r, mine->sectionSize(r));
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void FlexGrid::placeFrozen()
{
    if (!m_frozen)
        return;
    QHeaderView* hh = m_frozen->horizontalHeader();
    hh->setFixedHeight(horizontalHeader()->height());
    const int x = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    const int w = std::min(hh->length(), viewport()->width());
    m_frozen->setGeometry(x, frameWidth(), w, viewport()->height() + horizontalHeader()->height());
    m_frozen->setVisible(w > 0);
}

// What the fixed columns cover is not painted underneath them.
void FlexGrid::paintEvent(QPaintEvent* e)
{
    if (!m_frozen || !m_frozen->isVisible()) {
        QTableView::paintEvent(e);
        return;
    }
    const QRect covered = m_frozen->geometry().translated(-viewport()->pos());
    const QRegion rest = e->region().subtracted(covered);
    if (rest.isEmpty())
        return;
    QPaintEvent narrowed(rest);
    QTableView::paintEvent(&narrowed);
}

void FlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFrozen();
}

void FlexGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!m_frozen || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar* h = horizontalScrollBar();
    if (isFrozenColumn(index.column())) {
        // A fixed column is always in sight: only the rows scroll.
        const int keep = h->value();
        QTableView::scrollTo(index, hint);
        h->setValue(keep);
        return;
    }
    QTableView::scrollTo(index, hint);
    if (isColumnHidden(index.column()))
        return;
    // A cell scrolled under the fixed columns comes out to their right.
    const int edge = m_frozen->width();
    while (columnViewportPosition(index.column()) < edge && h->value() > h->minimum())
        h->setValue(h->value() - 1);
}

} // namespace ob::grid
