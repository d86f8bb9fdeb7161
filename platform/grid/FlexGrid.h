// The grid control of the program's windows on a QTableView: row 0 and
// column 0 are fixed header cells, the other cells hold text shown through
// column formats, with check boxes, per-cell colours and alignment, drop-down
// lists while editing, a logical cursor (Row, Col) that may stand on a hidden
// column, and the events of the windows' handlers. Writes from code raise no
// edit event; a user's edit raises BeforeEdit, then AfterEdit.
#pragma once

#include "grid/GridData.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>

#include <algorithm>
#include <functional>

namespace ob::grid {

class GridModel;
class GridDelegate;
class FrozenColumns;

enum class FillStyle { Single = 0, Repeat = 1 };
enum class SortSetting { None = 0, GenericAscending = 1, GenericDescending = 2 };
enum class UserResizing { None = 0, Columns = 1, Rows = 2, Both = 3 };

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Size. Setting 1 row and 1 column discards every cell and format.
    int Rows() const { return m_data.Rows(); }
    int Cols() const { return m_data.Cols(); }
    void SetRows(int n);
    void SetCols(int n);
    // The grid as SetRows(1), SetCols(1), SetRows(rows), SetCols(Cols()) leave
    // it (every cell, cell format and column setting discarded, the cursor on
    // the first cell), except that the columns keep their widths and stay
    // shown or hidden: they are not taken out of the view and back, which
    // has the view measure them all again.
    void ClearAll(int rows);
    int FixedRows() const { return 1; }
    // Columns fixed at the left edge, the row-number column included: with
    // more than 1 the columns left of the edge stay in place while the grid
    // scrolls sideways; their cells stay ordinary cells.
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int n);
    // The view that shows the fixed columns over the grid while more than the
    // row-number column is fixed, else null.
    QTableView* FrozenView() const;

    // Cells.
    QString TextMatrix(int r, int c) const { return m_data.text(r, c); }
    // The text where the grid holds it, for reading many cells at once;
    // valid until the next write to the grid's cells or rows.
    Q_ALWAYS_INLINE QStringView TextRef(int r, int c) const { return m_data.textRef(r, c); }
    // Changes at every write to the grid's cells or rows.
    quint64 DataStamp() const { return m_data.stamp(); }
    void SetTextMatrix(int r, int c, const QString& text);
    // A row's texts written at once (GridData::setRowTexts): for filling
    // many rows from stored data.
    void SetRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts);
    double ValueMatrix(int r, int c) const;
    // The current cell's text; setting it fills the selection when FillStyle is Repeat.
    QString Text() const { return TextMatrix(m_row, m_col); }
    void SetText(const QString& text);
    Check CellChecked() const { return m_data.check(m_row, m_col); }
    void SetCellChecked(Check v);
    Check CellCheckedAt(int r, int c) const { return m_data.check(r, c); }
    // Check boxes, back colours over a block of cells at once.
    void SetCellCheckedRange(int r1, int c1, int r2, int c2, Check v);
    void SetCellBackColor(const QColor& c);
    void SetCellBackColorRange(int r1, int c1, int r2, int c2, const QColor& c);
    QColor CellBackColorAt(int r, int c) const { return m_data.extra(r, c).back; }
    void SetCellAlignment(int a);
    void SetCellPictureAlignment(int a);
    FillStyle GetFillStyle() const { return m_fill; }
    void SetFillStyle(FillStyle f) { m_fill = f; }
    // Shown text of a cell (through its column format).
    QString DisplayText(int r, int c) const;

    // Columns and rows.
    int ColWidth(int c) const;
    void SetColWidth(int c, int twips);
    bool ColumnVisible(int c) const;
    DataType ColDataType(int c) const { return m_data.column(c).type; }
    void SetColDataType(int c, DataType t);
    QString ColFormat(int c) const { return m_data.column(c).format; }
    void SetColFormat(int c, const QString& f);
    int ColAlignment(int c) const { return m_data.column(c).align; }
    void SetColAlignment(int c, int a);
    void SetFixedAlignment(int c, int a);
    int RowHeight(int r) const;
    // r = -1 gives every row the height.
    void SetRowHeight(int r, int twips);
    int RowHeightMin() const { return m_rowHeightMin; }
    void SetRowHeightMin(int twips);
    bool ExtendLastCol() const;
    void SetExtendLastCol(bool on);
    UserResizing AllowUserResizing() const { return m_resizing; }
    void SetAllowUserResizing(UserResizing r);

    // Colours.
    QColor BackColor() const;
    void SetBackColor(const QColor& c);
    QColor BackColorAlternate() const;
    void SetBackColorAlternate(const QColor& c);
    QColor BackColorFixed() const;
    void SetBackColorFixed(const QColor& c);

    // Cursor and selection.
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    int RowSel() const { return m_rowSel; }
    int ColSel() const { return m_colSel; }
    void SetRow(int r);
    void SetCol(int c);
    void SetRowSel(int r);
    void SetColSel(int c);
    void Select(int row, int col, int rowSel = -1, int colSel = -1);
    CellRange Selection() const;
    int TopRow() const;
    void SetTopRow(int r);
    void ShowCell(int r, int c);

    // Editing.
    bool Editable() const { return m_editable; }
    void SetEditable(bool on) { m_editable = on; }
    QString ComboList() const { return m_comboList; }
    void SetComboList(const QString& list) { m_comboList = list; }
    // The most characters the next editor takes (0: no limit); set by the
    // BeforeEdit handler like the drop-down list.
    int EditMaxLength() const { return m_editMaxLength; }
    void SetEditMaxLength(int n) { m_editMaxLength = std::max(n, 0); }
    // The cells Tab and Shift+Tab stop at: the next or the previous shown
    // cell, along the row and on into the rows after or before it, for
    // which takesEdit answers true (a window's display-only and refused
    // cells answer false). Without it every shown cell is a stop.
    void SetTabStops(std::function<bool(int row, int col)> takesEdit) { m_tabStop = std::move(takesEdit); }
    // Starts editing the current cell as a user would (BeforeEdit may
    // refuse); a check-box cell is toggled by the user only.
    void EditCell();
    bool IsEditing() const;
    // The editor's widget while a cell is edited.
    QWidget* Editor() const;
    // Ends the user's edit as a click on another cell ends it: what the
    // input method is composing goes in, the text is stored and AfterEdit
    // raised. Nothing while no cell is edited.
    void FinishEdit();

    // Rows: an item of TAB-separated texts added at `index` (-1: at the end).
    void AddItem(const QString& item, int index = -1);
    void RemoveItem(int index);

    // While a long fill of the grid lives, the repaints it asks for are
    // coalesced: the grid is repainted at most once every Held_Repaint_Ms
    // when the fill yields to the event queue, and once more when the last
    // hold ends.
    class Repaint_Hold {
    public:
        explicit Repaint_Hold(FlexGrid& grid);
        ~Repaint_Hold();
        Repaint_Hold(const Repaint_Hold&) = delete;
        Repaint_Hold& operator=(const Repaint_Hold&) = delete;

    private:
        FlexGrid& m_grid;
    };
    static constexpr int Held_Repaint_Ms = 250;
    // Removes the data rows first .. last in one step, as RemoveItem would
    // remove each of them.
    void RemoveItems(int first, int last);
    void Clear(ClearWhere where = ClearWhere::Everywhere, ClearWhat what = ClearWhat::Everything);
    // Sorts the selected rows (Row..RowSel) by the selected columns (Col..ColSel).
    void Sort(SortSetting s);
    void SortRows(int r1, int r2, int c1, int c2, SortSetting s);

    const GridData& Data() const { return m_data; }

    // User actions as the view performs them (tests call them too).
    void userToggleCheck(int r, int c);

Q_SIGNALS:
    void BeforeEdit(int Row, int Col, bool& Cancel);
    void AfterEdit(int Row, int Col);
    void RowColChange();
    void SelChange();
    void DblClick();
    // A left-button click on a cell, after the cursor moved there.
    void Click();
    // Button 1 left, 2 right, 4 middle; Shift 1, Ctrl 2, Alt 4; X, Y in twips.
    void MouseDown(int Button, int Shift, double X, double Y);
    void AfterUserResize(int Row, int Col);
    void GotFocus();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* e) override;

private:
    friend class GridDelegate;
    friend class FrozenColumns;
    bool editIn(QTableView* view, const QModelIndex& index, EditTrigger trigger, QEvent* event);
    void frozenCloseEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
    void raisePendingAfterEdit();
    // Closes the editor of `view` first, then raises the edit's AfterEdit,
    // then moves the cursor as Tab or Shift+Tab asked: the handler and its
    // messages run once, with no editor left open under them.
    void finishEdit(QTableView* view, QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
    void clearCellByUser();
    bool extendRowSelection(int key);
    // A key that moves or types, pressed while the cursor stands on a
    // hidden column: the cursor first goes to the nearest shown column of
    // its row. True when that move was all the key asked for.
    bool leaveHiddenColumn(const QKeyEvent& e);
    int shownColumnNear(int c) const;
    QModelIndex nextTabStop(int step) const;
    void openDropDownOnClick(QMouseEvent* e);
    // Opens the editor of the current cell idx when it offers a list, with
    // the list shown when listAlways or when the cell takes no typing.
    bool openDropDown(const QModelIndex& idx, bool listAlways);
    bool isFrozenColumn(int modelCol) const;
    void syncFrozenColumns();
    void syncFrozenRows();
    void placeFrozen();
    void emitMouseDown(QWidget* from, QMouseEvent* e);
    void scheduleRepaint();
    void flushRepaint();
    void applyCursorToView();
    void setCursor4(int r, int c, int rs, int cs);
    void forSelection(const std::function<void(int, int)>& f);
    QModelIndex modelIndex(int r, int c) const;
    void commitUserEdit(int r, int c, const QString& text);
    void abandonEdit();
    // What the input method composes in the open editor goes into the
    // editor, before anything moves or ends the edit: while the first key's
    // word is composed the grid keeps the focus, so the editor would be
    // closed without it.
    void commitComposition();
    // What the input method sends while the grid has the focus: Qt's, or
    // handed on to the open editor.
    void handOnInputMethodEvent(QInputMethodEvent* e);
    // Who hands the input method's events on to the editor m_imeEditor
    // while the grid keeps the focus: Qt while the first word typed into
    // the cell is composed, the grid itself once that word is committed.
    enum class Ime_Hand_On { None, By_Qt, By_Grid };
    // Whether the grid hands on to the editor open now.
    bool handsOnToEditor() const
    {
        return m_imeHandOn == Ime_Hand_On::By_Grid && m_imeEditor && Editor() == m_imeEditor;
    }
    void watchWindowClose();
    void rowHeaderPressed(int section);
    void rowHeaderEntered(int section);
    void applyResizeModes();
    bool allowEditStart(int r, int c);

    GridData m_data;
    GridModel* m_model;
    GridDelegate* m_delegate;
    int m_row = 0, m_col = 0, m_rowSel = 0, m_colSel = 0;
    FillStyle m_fill = FillStyle::Single;
    bool m_editable = false;
    QString m_comboList;
    int m_editMaxLength = 0;
    bool m_closingEditor = false;
    bool m_popupOnOpen = false;
    int m_rowHeightMin = 0;
    UserResizing m_resizing = UserResizing::None;
    bool m_syncing = false;
    bool m_repaintPosted = false;
    int m_repaintHolds = 0;
    bool m_repaintHeld = false;     // a repaint asked for while held waits
    QElapsedTimer m_sinceHeldRepaint;
    bool m_forceEdit = false;
    bool m_rowHeaderPress = false;
    int m_editRow = -1, m_editCol = -1;
    bool m_pendingAfterEdit = false;
    int m_userResizeRow = -2, m_userResizeCol = -2;
    bool m_headerMouseDown = false;
    bool m_headerShift = false;
    int m_fixedCols = 1;
    FrozenColumns* m_frozen = nullptr;
    bool m_allRowsResizing = false;
    std::function<bool(int, int)> m_tabStop;
    Ime_Hand_On m_imeHandOn = Ime_Hand_On::None;
    QPointer<QWidget> m_imeEditor;
    bool m_imeOverriding = false;
};

} // namespace ob::grid
