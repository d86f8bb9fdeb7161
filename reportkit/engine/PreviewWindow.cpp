/*
 * Builds the Qt frame around a preview's pages: a drawing canvas with two scroll bars, a
 * page-label tree, a tool bar, a status line, a progress dialog and a page-range dialog. User
 * input travels from a widget through ob::forms::guarded into a call on the KTDisplay30 object,
 * which holds the page, zoom and view state. The refresh methods carry that state back, reading it
 * from the preview and writing it into the buttons and texts. The frame itself keeps little beyond
 * the tree width and a flag that stops a tree selection made by code from acting as a user's
 * choice.
 */
#include "PreviewWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Preview.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"

namespace kt::engine {

namespace {

// Serves both as the frame's object name and as the form name handed to the guards around its
// handlers.
const QString kForm = QStringLiteral("KtDsply30FramClass");

// A separator row has null texts, so code must test command for 0 before it reads label or tip.
struct ButtonRow {
    int command;
    const char16_t* label;
    const char16_t* tip;
    bool checkable;
};

// Toolbar buttons in order; 0 stands for a separator.
const ButtonRow kButtons[] = {
    {0, nullptr, nullptr, false},
    {CmdExit, u"終了", u"プレビューを終了します。", false},
    {0, nullptr, nullptr, false},
    {CmdLabelTree, u"見出", u"見出しの表示非表示を行います。", true},
    {0, nullptr, nullptr, false},
    {CmdTopPage, u"先頭", u"先頭のページを表示します。", false},
    {CmdPrevPage, u"前頁", u"前ページを表示します。", false},
    {CmdNextPage, u"次頁", u"次ページを表示します。", false},
    {CmdLastPage, u"最終", u"最終ページを表示します。", false},
    {0, nullptr, nullptr, false},
    {CmdSingle, u"単独", u"1ページで表示を行います。", true},
    {CmdMultiV, u"上下", u"上下に２ページ表示を行います。", true},
    {CmdMultiH, u"左右", u"左右に２ページ表示を行います。", true},
    {0, nullptr, nullptr, false},
    {CmdPrint, u"印刷", u"印刷を行います。", false},
};

// The text must end in a zero character, because fromUtf16 is given no length.
QString Text(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

// ---- drawing window ----

PreviewCanvas::PreviewCanvas(KTDisplay30* preview, QWidget* parent) : QWidget(parent), preview_(preview)
{
    // StrongFocus lets both a click and the Tab key bring the keyboard to the canvas, which its
    // key handler depends on.
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so PaintPages has to cover the whole
    // client area or old pixels stay visible.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
}

void PreviewCanvas::paintEvent(QPaintEvent*)
{
    ob::forms::guarded(kForm, QStringLiteral("Paint"), [&] {
        QPainter painter(this);
        preview_->PaintPages(painter, size());
    });
}

void PreviewCanvas::resizeEvent(QResizeEvent*)
{
    // The scroll ranges are brought up to date before the zoom is fitted, and the fit is skipped
    // when that step returns anything but 0 or the preview is in another state. The repaint is
    // requested in either case.
    ob::forms::guarded(kForm, QStringLiteral("Size"), [&] {
        if (preview_->UpdateScrollRanges() == 0) {
            if (preview_->state() == PreviewOpen || preview_->state() == PreviewCancel) {
                // AutoScale refits on every size change.
                preview_->FitZoom(true);
            }
        }
        update();
    });
}

// Shared by the mouse and the keypad zoom keys: the left button passes true to MouseZoom, any
// other button false. Taking the focus first means the arrow keys work on the canvas right after a
// click.
void PreviewCanvas::click(Qt::MouseButton button)
{
    setFocus();
    preview_->MouseZoom(button == Qt::LeftButton);
}

void PreviewCanvas::mousePressEvent(QMouseEvent* e)
{
    ob::forms::guarded(kForm, QStringLiteral("MouseDown"), [&] {
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            click(e->button());
    });
}

// Qt delivers the second press of a quick pair as a double click instead of a press, so without
// this forwarding every other fast click would not zoom.
void PreviewCanvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    mousePressEvent(e);
}

// A key that returns from the switch counts as handled and goes no further. The default branch
// passes the key to QWidget, which leaves it unaccepted, so Qt offers it to the parent widgets and
// so to the frame's own key handler.
void PreviewCanvas::keyPressEvent(QKeyEvent* e)
{
    ob::forms::guarded(kForm, QStringLiteral("KeyDown"), [&] {
        // The preview may have no window at this moment, and the scroll bars are reached only
        // through it.
        auto* frame = preview_->window();
        if (!frame)
            return;
        const bool keypad = e->modifiers() & Qt::KeypadModifier;
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        switch (e->key()) {
        case Qt::Key_Up: frame->scrollBy(frame->vertical(), -20); return;
        case Qt::Key_Down: frame->scrollBy(frame->vertical(), 20); return;
        case Qt::Key_Left: frame->scrollBy(frame->horizontal(), -20); return;
        case Qt::Key_Right: frame->scrollBy(frame->horizontal(), 20); return;
        // Plus and minus zoom only with Ctrl on the numeric keypad; without both modifiers the key
        // is swallowed and nothing happens.
        case Qt::Key_Plus:
            if (keypad && ctrl)
                click(Qt::LeftButton);
            return;
        case Qt::Key_Minus:
            if (keypad && ctrl)
                click(Qt::RightButton);
            return;
        default:
            QWidget::keyPressEvent(e);
        }
    });
}

void PreviewCanvas::wheelEvent(QWheelEvent* e)
{
    ob::forms::guarded(kForm, QStringLiteral("MouseWheel"), [&] {
        auto* frame = preview_->window();
        if (!frame)
            return;
        // Only the sign of the wheel movement counts, so a fast turn reported as one large delta
        // still moves 20, the same distance as an arrow key.
        const int delta = e->angleDelta().y() < 0 ? 20 : -20;
        // A page step of 20 marks a bar that can be scrolled. The constructor sets both to 0, so
        // the wheel does nothing until a step is changed. The vertical bar is preferred, and the
        // horizontal one moves only when the vertical is not at 20.
        if (frame->vertical()->pageStep() == 20)
            frame->scrollBy(frame->vertical(), delta);
        else if (frame->horizontal()->pageStep() == 20)
            frame->scrollBy(frame->horizontal(), delta);
    });
}

// ---- frame ----

PreviewWindow::PreviewWindow(KTDisplay30* preview, QWidget* parent, bool child)
    : QWidget(parent, child ? Qt::Widget : Qt::Window), preview_(preview), child_(child)
{
    setObjectName(kForm);
    setMinimumSize(300, 200);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    buildToolBar();
    layout->addWidget(toolBar_);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    tree_ = new QTreeWidget(splitter_);
    tree_->setHeaderHidden(true);
    tree_->setIndentation(10);
    // This signal also fires when code changes the current item, which is why treeSelectionChanged
    // checks the selecting_ flag.
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            ob::forms::guardedSlot(kForm, QStringLiteral("TreeSelChange"), [this] { treeSelectionChanged(); }));

    auto* pane = new QWidget(splitter_);
    auto* grid = new QGridLayout(pane);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    canvas_ = new PreviewCanvas(preview, pane);
    vertical_ = new QScrollBar(Qt::Vertical, pane);
    horizontal_ = new QScrollBar(Qt::Horizontal, pane);
    // Both bars start with an empty range, so scrollBy has no effect until real ranges are set.
    // Any later change of value repaints the canvas, whether it came from a drag, a key or the
    // wheel.
    for (QScrollBar* bar : {vertical_, horizontal_}) {
        bar->setRange(0, 0);
        bar->setPageStep(0);
        bar->setSingleStep(20);
        connect(bar, &QScrollBar::valueChanged, this,
                ob::forms::guardedSlot(kForm, QStringLiteral("Scroll"), [this] { canvas_->update(); }));
    }
    grid->addWidget(canvas_, 0, 0);
    grid->addWidget(vertical_, 0, 1);
    grid->addWidget(horizontal_, 1, 0);
    splitter_->addWidget(tree_);
    splitter_->addWidget(pane);
    // Only the pane at index 1 stretches, so a wider frame gives its extra room to the pages and
    // the tree keeps its width.
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({treeWidth_, 1000});
    connect(splitter_, &QSplitter::splitterMoved, this,
            ob::forms::guardedSlot(kForm, QStringLiteral("SplitterMoved"), [this](int pos, int) {
                // The width is remembered only while the tree is showing, so a handle position
                // reported for a hidden tree cannot overwrite the width that setTreeVisible
                // restores.
                if (tree_->isVisible())
                    treeWidth_ = pos;
            }));
    layout->addWidget(splitter_, 1);

    statusBar_ = new QWidget(this);
    auto* parts = new QHBoxLayout(statusBar_);
    parts->setContentsMargins(2, 1, 2, 1);
    parts->addStretch(1);
    zoomPart_ = new QLabel(statusBar_);
    zoomPart_->setFixedWidth(85);
    pagePart_ = new QLabel(statusBar_);
    // With the fixed 85 of the zoom part this leaves 135, so both parts together take at least 220
    // pixels before spacing.
    pagePart_->setMinimumWidth(220 - 85);
    parts->addWidget(zoomPart_);
    parts->addWidget(pagePart_);
    layout->addWidget(statusBar_);
}

PreviewWindow::~PreviewWindow()
{
    // The dialog is a child of the frame and would otherwise go later, in the QWidget destructor,
    // when the PreviewWindow part is already gone. Deleting null does nothing.
    delete progress_.data();
}

void PreviewWindow::buildToolBar()
{
    // Separators get the keys 1000, 1001 and so on in table order, and refreshToolbar addresses
    // them by these numbers: 1001 follows the exit button, 1002 the label tree, 1003 the last-page
    // button and 1004 the side-by-side view. Adding or moving a separator row in kButtons shifts
    // the numbers, so both places must change together.
    int separator = 1000;
    for (const ButtonRow& row : kButtons) {
        QAction* a;
        if (row.command == 0) {
            a = toolBar_->addSeparator();
            actions_[separator++] = a;
            continue;
        }
        a = toolBar_->addAction(Text(row.label));
        a->setToolTip(Text(row.tip));
        a->setCheckable(row.checkable);
        a->setData(row.command);
        actions_[row.command] = a;
        // The command is copied into the lambda by value, since the slot runs long after this loop
        // has ended.
        const int id = row.command;
        connect(a, &QAction::triggered, this,
                ob::forms::guardedSlot(kForm, QStringLiteral("Command"), [this, id] { command(id); }));
    }
}

// Returns null for an unknown number. refreshToolbar uses the result unchecked, so each command
// and separator it lists must have a row in kButtons.
QAction* PreviewWindow::action(int command) const
{
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

void PreviewWindow::command(int id)
{
    if (!preview_)
        return;
    switch (id) {
    // Closing goes through closeEvent, so the exit button asks the preview the same question as
    // the window's own close box.
    case CmdExit: close(); break;
    case CmdTopPage: preview_->CommandTopPage(); break;
    case CmdPrevPage: preview_->CommandPrevPage(); break;
    case CmdNextPage: preview_->CommandNextPage(); break;
    case CmdLastPage: preview_->CommandLastPage(); break;
    case CmdMultiV: preview_->CommandView(2); break;
    case CmdMultiH: preview_->CommandView(3); break;
    case CmdSingle: preview_->CommandView(1); break;
    case CmdPrint: preview_->CommandPrint(); break;
    // Qt toggles a checkable action before it sends triggered, so isChecked already gives the
    // state the user wants.
    case CmdLabelTree: preview_->CommandLabelTree(action(CmdLabelTree)->isChecked()); break;
    default: break;
    }
}

void PreviewWindow::closeEvent(QCloseEvent* e)
{
    // Starting from true means a child window, which skips the question, is allowed to close; only
    // a false answer from QueryClose keeps the frame open.
    bool mayClose = true;
    ob::forms::guarded(kForm, QStringLiteral("Close"), [&] {
        if (preview_ && !child_)
            mayClose = preview_->QueryClose();
    });
    if (!mayClose) {
        e->ignore();
        return;
    }
    e->accept();
    // The close destroys the frame: the preview forgets it and closes.
    if (preview_) {
        // The lambda holds its own copy of the pointer instead of the frame, because the preview
        // lets go of the frame during this call. Nothing after it may touch a member.
        KTDisplay30* p = preview_;
        ob::forms::guarded(kForm, QStringLiteral("Destroy"), [p] { p->WindowDestroyed(); });
    }
}

void PreviewWindow::keyPressEvent(QKeyEvent* e)
{
    // These keys take QWidget's default handling. The rest are sent to the parent widget by hand,
    // because Qt stops passing keys upward at a top-level window and a host's parent would never
    // see them. Without a parent they are dropped.
    if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown || e->key() == Qt::Key_Up) {
        QWidget::keyPressEvent(e);
        return;
    }
    if (parentWidget())
        QApplication::sendEvent(parentWidget(), e);
}

// The bar clamps the sum to its range: at value 10 a step of -20 ends at the minimum, 0 if the
// range starts there. When the value does not change, no signal is sent and no repaint follows.
void PreviewWindow::scrollBy(QScrollBar* bar, int delta)
{
    bar->setValue(bar->value() + delta);
}

void PreviewWindow::setToolBarVisible(bool on) { toolBar_->setVisible(on); }
void PreviewWindow::setStatusBarVisible(bool on) { statusBar_->setVisible(on); }

void PreviewWindow::setTreeVisible(bool on)
{
    tree_->setVisible(on);
    // The pane gets at least 1 pixel, since the splitter can be narrower than the saved width: 100
    // wide with a tree of 150 would otherwise give -50.
    if (on)
        splitter_->setSizes({treeWidth_, std::max(1, splitter_->width() - treeWidth_)});
}

// Visibility comes from the item bits, enabling from the page position. On page 1 of 3 the first
// and previous buttons are off, next and last on; on page 3 of 3 it is the reverse; at page 0 all
// four and print are off. The preview's initial mask 0x100007F3 contains all ten bits used here.
void PreviewWindow::refreshToolbar()
{
    if (!preview_)
        return;
    const uint32_t items = preview_->toolBarItems();
    const bool shown = preview_->currentPage() > 0;
    const bool notLast = shown && preview_->currentPage() < preview_->pageCount();
    struct Row { int command; uint32_t bit; bool enabled; std::optional<bool> checked; int separator; };
    const Row rows[] = {
        {CmdExit, ToolExit, true, {}, 1001},
        {CmdLabelTree, ToolLabelTree, true, preview_->labelTreeWindow(), 1002},
        {CmdSingle, ToolSingleView, true, !preview_->multiView(), 0},
        {CmdMultiV, ToolMultiVView, true, preview_->multiView() && preview_->multiViewVertical(), 0},
        {CmdMultiH, ToolMultiHView, true, preview_->multiView() && !preview_->multiViewVertical(), 1004},
        {CmdPrint, ToolPrint, shown, {}, 0},
        {CmdTopPage, ToolTopPage, preview_->currentPage() > 1, {}, 0},
        {CmdPrevPage, ToolPrevPage, preview_->currentPage() > 1, {}, 0},
        {CmdNextPage, ToolNextPage, notLast, {}, 0},
        {CmdLastPage, ToolBottomPage, notLast, {}, 1003},
    };
    for (const Row& r : rows) {
        QAction* a = action(r.command);
        a->setVisible((items & r.bit) != 0);
        a->setEnabled(r.enabled);
        // Rows without a check state are left alone. setChecked sends toggled but not triggered,
        // so a refresh does not run the command again.
        if (r.checked)
            a->setChecked(*r.checked);
        // A separator shares the bit of the row that names it, so hiding that button also hides
        // the line after it.
        if (r.separator)
            action(r.separator)->setVisible((items & r.bit) != 0);
    }
}

void PreviewWindow::refreshZoomText()
{
    if (preview_)
        zoomPart_->setText(QStringLiteral("Zoom: %1%").arg(preview_->zoom()));
}

void PreviewWindow::refreshPageText()
{
    if (preview_)
        pagePart_->setText(QStringLiteral("Page : %1/%2").arg(preview_->currentPage()).arg(preview_->pageCount()));
}

// Returns null when no entry carries the value. If several do, the first in search order wins.
QTreeWidgetItem* PreviewWindow::findEntry(int32_t value) const
{
    // Depth first from the first root entry: an entry, its children, its next sibling.
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> search = [&](QTreeWidgetItem* item) -> QTreeWidgetItem* {
        if (item->data(0, Qt::UserRole).toInt() == value)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (auto* found = search(item->child(i)))
                return found;
        return nullptr;
    };
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        if (auto* found = search(tree_->topLevelItem(i)))
            return found;
    return nullptr;
}

void PreviewWindow::insertTreeEntry(int32_t parentValue, const QString& text, int32_t value)
{
    // An empty label becomes a single space.
    const QString label = text.isEmpty() ? QStringLiteral(" ") : text;
    // Parent 0 asks for a root entry. A parent value that is not in the tree also leads to a root
    // entry, so parents must be inserted before their children to get the nesting.
    QTreeWidgetItem* parent = parentValue != 0 ? findEntry(parentValue) : nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, label);
    item->setData(0, Qt::UserRole, value);
    if (parent)
        parent->setExpanded(true);
}

void PreviewWindow::selectTreeEntry(int32_t page)
{
    // While the flag is up, the selection signal returns early; otherwise showing a page would
    // select its entry, which would call GoToPage again.
    const ob::forms::ScopedFlag selecting(selecting_, true);
    QTreeWidgetItem* item = findEntry(page);
    // A page without a label gives null here, which clears the current entry instead of leaving
    // the previous page marked.
    tree_->setCurrentItem(item);
    if (item)
        tree_->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

void PreviewWindow::treeSelectionChanged()
{
    if (selecting_ || !preview_)
        return;
    QTreeWidgetItem* item = tree_->currentItem();
    // The value stored with an entry is the page number to show. No current item counts as 0, and
    // 0 does not navigate.
    const int value = item ? item->data(0, Qt::UserRole).toInt() : 0;
    if (value != 0)
        preview_->GoToPage(value);
}

// ---- progress dialog ----

void PreviewWindow::showProgress()
{
    // A second call keeps the dialog that is already up, so at most one exists at a time.
    if (progress_)
        return;
    auto* dialog = new QDialog(this, Qt::Dialog);
    dialog->setObjectName(QStringLiteral("KTDsp30PrevPrtDlg"));
    dialog->resize(340, 115);
    auto* layout = new QVBoxLayout(dialog);
    auto* message = new QTextEdit(dialog);
    message->setObjectName(QStringLiteral("message"));
    message->setReadOnly(true);
    message->setAlignment(Qt::AlignCenter);
    auto* cancel = new QPushButton(QStringLiteral("印刷中止(&C)"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setDefault(true);
    layout->addWidget(message);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, ob::forms::guardedSlot(kForm, QStringLiteral("Cancel"), [this] {
                if (preview_)
                    preview_->CommandCancel();
            }));
    // The member must be set before the refresh, which returns at once when there is no dialog and
    // would leave the title and message empty.
    progress_ = dialog;
    refreshProgress();
    dialog->show();
    // The refresh may have hidden the cancel button, so it takes the focus only when it is really
    // showing.
    if (cancel->isVisible())
        cancel->setFocus();
}

void PreviewWindow::refreshProgress()
{
    if (!progress_ || !preview_)
        return;
    progress_->setWindowTitle(preview_->cancelCaption());
    auto* message = progress_->findChild<QTextEdit*>(QStringLiteral("message"));
    message->setPlainText(preview_->cancelMessage());
    // The alignment is applied again because setPlainText replaces the document's content and the
    // centring must hold for the new text.
    message->setAlignment(Qt::AlignCenter);
    progress_->findChild<QPushButton*>(QStringLiteral("cancel"))->setVisible(preview_->cancelButton());
}

void PreviewWindow::closeProgress()
{
    delete progress_.data();
}

// ---- page-range dialog ----

PageRangeDialog::PageRangeDialog(const PageRange& range, QWidget* owner) : QDialog(owner), range_(range)
{
    setObjectName(QStringLiteral("KTDsp30PrevPrtDlg"));
    setWindowTitle(QStringLiteral("印刷"));
    auto* layout = new QHBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("印刷方法"), this);
    auto* g = new QGridLayout(group);
    all_ = new QRadioButton(QStringLiteral("全て印刷 (&A)"), group);
    current_ = new QRadioButton(QStringLiteral("現在のページを印刷(&N)"), group);
    given_ = new QRadioButton(QStringLiteral("指定したページを印刷(&C)"), group);
    first_ = new QLineEdit(group);
    last_ = new QLineEdit(group);
    for (QLineEdit* e : {first_, last_}) {
        // Five characters match the validator's upper limit of 99999. The validator also lets 0
        // through, so accept has to reject it.
        e->setMaxLength(5);
        e->setValidator(new QIntValidator(0, 99999, e));
        e->setEnabled(false);
    }
    first_->setObjectName(QStringLiteral("first"));
    last_->setObjectName(QStringLiteral("last"));
    first_->setText(QString::number(range.first));
    last_->setText(QString::number(range.last));
    g->addWidget(all_, 0, 0, 1, 4);
    g->addWidget(current_, 1, 0, 1, 4);
    g->addWidget(given_, 2, 0, 1, 4);
    // Each caption's mnemonic takes the focus to its box.
    auto* from = new QLabel(QStringLiteral("開始(&S)"), group);
    from->setBuddy(first_);
    auto* to = new QLabel(QStringLiteral("終了(&E)"), group);
    to->setBuddy(last_);
    g->addWidget(from, 3, 0);
    g->addWidget(first_, 3, 1);
    g->addWidget(to, 3, 2);
    g->addWidget(last_, 3, 3);
    layout->addWidget(group);
    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("印刷(&P)"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    (range.choice == 0 ? all_ : range.choice == 1 ? current_ : given_)->setChecked(true);
    // Switching the choice toggles two buttons, one off and one on, so follow runs twice; it only
    // reads the current state, so the repeat changes nothing.
    for (QRadioButton* b : {all_, current_, given_})
        connect(b, &QRadioButton::toggled, this,
                ob::forms::guardedSlot(QStringLiteral("KTDsp30PrevPrtDlg"), QStringLiteral("Range_Click"), [this] { follow(); }));
    // accept is virtual, so this connection reaches the override below and its checks run before
    // the dialog closes.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PageRangeDialog::follow()
{
    first_->setEnabled(given_->isChecked());
    last_->setEnabled(given_->isChecked());
}

// Closes the dialog only when the input passes; after a message it stays open for correction. The
// range is stored before the checks, so a caller should use it only once the dialog has been
// accepted.
void PageRangeDialog::accept()
{
    bool done = false;
    ob::forms::guarded(QStringLiteral("KTDsp30PrevPrtDlg"), QStringLiteral("OK"), [&] {
        range_.choice = all_->isChecked() ? 0 : current_->isChecked() ? 1 : 2;
        // An empty box converts to 0 and is then caught by the same test as a typed 0.
        range_.first = first_->text().toInt();
        range_.last = last_->text().toInt();
        // Only the given range is checked. With 10 pages, 5 to 3 fails the first test, 3 to 12
        // fails the second, and 3 to 3 passes as a single page.
        if (range_.choice == 2) {
            const QString title = QStringLiteral("入力エラー");
            if (range_.first == 0 || range_.last == 0 || range_.last < range_.first) {
                ob::forms::MsgBox(QStringLiteral("開始ページと終了ページの関係に矛盾があります。"),
                                  ob::forms::Buttons::OK, title, ob::forms::Icon::Information);
                return;
            }
            if (range_.last > range_.pageCount) {
                ob::forms::MsgBox(QStringLiteral("開始ページ又は、終了ページの指定に誤りがあります。"),
                                  ob::forms::Buttons::OK, title, ob::forms::Icon::Information);
                return;
            }
        }
        done = true;
    });
    if (done)
        QDialog::accept();
}

} // namespace kt::engine
