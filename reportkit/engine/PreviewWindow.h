// The preview's windows: the frame with its toolbar, index tree, drawing
// window with scroll bars and status bar; the page-range dialog of the print
// button and the progress dialog with its cancel button.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>

// Declares the widgets of a print preview and the dialog that asks which pages to print. The frame
// and its drawing widget each keep a pointer to one KTDisplay30, whose state they show and to
// which they answer. The frame hands out its parts through plain accessors, so code outside can
// fill and move them, and the refresh methods bring single parts up to date. The range dialog
// works on its own copy of a PageRange, which the caller reads back once the dialog is accepted.
class QAction;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kt::engine {

class KTDisplay30;

// Toolbar command ids.
enum PreviewCommand : int {
    // The enum is unscoped, so a value passes without a cast to action() and command(), which take
    // an int.
    CmdExit = 40001,
    CmdTopPage = 40002,
    CmdPrevPage = 40003,
    CmdNextPage = 40004,
    CmdLastPage = 40005,
    CmdMultiV = 40006,
    CmdMultiH = 40007,
    CmdPrint = 40008,
    CmdSingle = 40009,
    CmdLabelTree = 40010,
};

class PreviewCanvas final : public QWidget {
public:
    PreviewCanvas(KTDisplay30* preview, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void click(Qt::MouseButton button);
    KTDisplay30* preview_;
};

class PreviewWindow final : public QWidget {
public:
    PreviewWindow(KTDisplay30* preview, QWidget* parent, bool child);
    ~PreviewWindow() override;

    void setToolBarVisible(bool on);
    void setStatusBarVisible(bool on);
    void setTreeVisible(bool on);
    void refreshToolbar();
    void refreshZoomText();
    void refreshPageText();
    void insertTreeEntry(int32_t parentValue, const QString& text, int32_t value);
    void selectTreeEntry(int32_t page);

    PreviewCanvas* canvas() const { return canvas_; }
    QScrollBar* vertical() const { return vertical_; }
    QScrollBar* horizontal() const { return horizontal_; }
    QToolBar* toolBar() const { return toolBar_; }
    QAction* action(int command) const;
    QLabel* zoomPart() const { return zoomPart_; }
    QLabel* pagePart() const { return pagePart_; }
    QTreeWidget* tree() const { return tree_; }
    int treeWidth() const { return treeWidth_; }
    // The window forgets its preview when the preview closes it.
    void detach() { preview_ = nullptr; }
    void scrollBy(QScrollBar* bar, int delta);

    // Progress dialog.
    void showProgress();
    void closeProgress();
    QDialog* progress() const { return progress_; }
    void refreshProgress();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildToolBar();
    void command(int id);
    void treeSelectionChanged();
    QTreeWidgetItem* findEntry(int32_t value) const;

    // Null after detach(), so the frame's handlers have to test it before use.
    KTDisplay30* preview_;
    bool child_;
    QToolBar* toolBar_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    PreviewCanvas* canvas_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    QWidget* statusBar_ = nullptr;
    QLabel* zoomPart_ = nullptr;
    QLabel* pagePart_ = nullptr;
    std::map<int, QAction*> actions_;
    // A QPointer turns null by itself when the dialog is destroyed, so progress() can return null
    // but not a dangling pointer.
    QPointer<QDialog> progress_;
    int treeWidth_ = 100;
    bool selecting_ = false;
};

// The page-range dialog: the choice and the range, or none when cancelled.
struct PageRange {
    // The defaults describe all pages of a one-page document, which keeps first and last within
    // pageCount.
    int choice = 0;     // 0 all pages, 1 current page, 2 given range
    int first = 1;
    int last = 1;
    int pageCount = 1;
};
class PageRangeDialog final : public QDialog {
public:
    PageRangeDialog(const PageRange& range, QWidget* owner);
    PageRange range() const { return range_; }
    // Qt closes the dialog with the accepted result only when this override calls on to
    // QDialog::accept(), so input can be checked before that call.
    void accept() override;

private:
    void follow();
    // Held by value: the caller's range stays as it was, and range() returns another copy.
    PageRange range_;
    QRadioButton* all_;
    QRadioButton* current_;
    QRadioButton* given_;
    QLineEdit* first_;
    QLineEdit* last_;
};

} // namespace kt::engine
