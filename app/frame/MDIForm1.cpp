// The main window: its controls, start-up, layout, status bar, totals panel,
// screen buttons and program end. The menus and the command dispatch are in
// MDIForm1_Menus.cpp.
#include "MDIForm1.h"

#include "PrintRun.h"

#include "CTLForm1.h"
#include "Declare1.h"
#include "FocusReturn.h"
#include "Frame.h"
#include "PrinterChoice.h"
#include "FrameBindings.h"
#include "FrameDb.h"
#include "Hooks.h"
#include "Keisan_Goukei.h"
#include "Modu1Color.h"
#include "Modu1Tree.h"
#include "Modu1.h"
#include "ProgramLook.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "StartForm.h"
#include "Windows.h"

#include "forms/Controls.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"
#include "help/HtmlHelp.h"
#include "ime/Ime.h"
#include "runtime/errors.h"
#include "runtime/text.h"
#include "spooler/Answers.h"

#include <QApplication>
#include <QFileInfo>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using ob::forms::Answer;
using ob::forms::guardedSlot;
using ob::forms::Buttons;
using ob::forms::MsgBox;
using ob::forms::placeTwips;
using ob::forms::twipsToPixels;
using ob::rt::Money;

namespace {
MDIForm1* g_instance = nullptr;

// The program end says nothing when all went well and for the errors of a
// missing file, device, disk or path (a missing database skips its copy).
bool END_RTN_Silent(int err, const QString& unnumbered)
{
    return (err == 0 && unnumbered.isEmpty()) || err == 53 || err == 68 || err == 71 || err == 76;
}

// An entry of the main window from the event loop, inside the event guard.
template <class F>
auto Entry(const char* routine, F f)
{
    return guardedSlot(QStringLiteral("MDIForm1"), QString::fromLatin1(routine), std::move(f));
}

const QString Caution = QStringLiteral("注　意");
const QString Unset = QStringLiteral("未設定");

// One exit copy at program end. A file that fails the engine's check, or
// that another program is using, keeps the copy of an earlier end, and the
// user is told why (the program ends all the same); else 0 or the copy's
// error number. Only a file that fails the check is called damaged.
int Exit_Copy(const QString& live, const QString& copy)
{
    const int err = FrameDb::Exit_Copy(live, copy);
    if (err != FrameDb::Exit_Copy_Damaged && err != FrameDb::Exit_Copy_In_Use)
        return err;
    const QString name = QFileInfo(copy).fileName();
    const bool earlier = QFileInfo::exists(copy);
    QString text;
    if (err == FrameDb::Exit_Copy_In_Use)
        text = FrameDb::In_Use_Text(live) + QStringLiteral("\r\n終了時のコピー ") + name
               + (earlier ? QStringLiteral(" は今回は更新せず、前回のものを残しました。") : QStringLiteral(" は今回は作成しませんでした。"));
    else if (earlier)
        text = QStringLiteral("データベースに異常があります。（") + QFileInfo(live).fileName() + QStringLiteral("）\r\n終了時のコピー ")
               + name + QStringLiteral(" は更新せず、前回のものを残しました。\r\n"
                                       "次回の起動後、「データファイル修復」でこのコピーから元に戻せます。");
    else
        text = QStringLiteral("データベースに異常があります。（") + QFileInfo(live).fileName()
               + QStringLiteral("）\r\n終了時のコピーは作成しませんでした。");
    MsgBox(text, Buttons::OK, Caution);
    return 0;
}

// The end could not make its exit copies because a database or its folder
// cannot be written (turned read-only during the run): which one, that the
// copies were not made, and that the data is as it was saved.
QString Exit_Copies_Not_Writable_Text(const QStringList& notMade)
{
    using namespace Declare1;
    QString why;
    for (const QString& file : {DB_Sekisan_Path, BK_Sekisan_Path, DB_Tanka_Path, BK_Tanka_Path})
        if (why.isEmpty())
            why = FrameDb::Read_Only_Text(file);
    if (why.isEmpty())
        why = QStringLiteral("終了時のコピーを書き込む権限がありません。");
    if (!notMade.isEmpty())
        why += QStringLiteral("\r\n終了時のコピー ") + notMade.join(QStringLiteral("、")) + QStringLiteral(" は今回は作成できませんでした。");
    return why + QStringLiteral("\r\nデータベースには、保存した内容がそのまま入っています。");
}

// The tree and the read-out boxes keep a white ground and black text when
// the pane around them takes a theme colour (and while they are disabled).
void Keep_Plain_Ground(QWidget* w)
{
    QPalette p = w->palette();
    const QPalette app = QApplication::palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, app.color(QPalette::Active, QPalette::Base));
        p.setColor(group, QPalette::Text, app.color(QPalette::Active, QPalette::Text));
    }
    w->setPalette(p);
}

} // namespace

MDIForm1* MDIForm1::instance() { return g_instance; }

void MDIForm1::Show_Child(ob::forms::Form& window)
{
    if (g_instance)
        window.ShowInMdi(g_instance->mdiArea());
    else
        window.Show();
}

MDIForm1::MDIForm1(QWidget* parent) : QMainWindow(parent)
{
    g_instance = this;
    setObjectName(QStringLiteral("MDIForm1"));
    ProgramLook::Apply();
    ob::forms::Install_Enter_Presses_Buttons();
    setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    buildToolbar();
    buildControls();
    m_focusReturn = new Focus_Return(*this, *m_mdi);
    buildKeys();
    buildMenus();
    Modu1::Uncheck_IME_Menu = [this](int index) {
        if (QAction* a = Item(QStringLiteral("mnuOIME_OFF(%1)").arg(index)))
            a->setChecked(false);
    };
    Modu1::TreeView1 = TreeView1;
    Modu1::Register_Set_Color_RTN(QStringLiteral("MDIForm1"),
                                  [this](short r1, short g1, short b1, short r2, short g2, short b2, short sys) {
                                      Set_Color_RTN(r1, g1, b1, r2, g2, b2, sys);
                                  });
    installServices();
    Hooks::Database_Failure = Frame::Database_Failure_RTN;
    bindReportControl();
}

void MDIForm1::Set_Color_RTN(short R1_i, short G1_i, short B1_i, short R2_i, short G2_i, short B2_i, short Sys_Color_i)
{
    const QColor c1 = Modu1::Theme_Color1(R1_i, G1_i, B1_i, Sys_Color_i);
    const QColor c2 = Modu1::Theme_Color2(R2_i, G2_i, B2_i, Sys_Color_i);
    auto paint = [&](QWidget& w) { ob::forms::SetBackColor(&w, c1); };
    Command2.ForEach([&](int, QPushButton& b) { paint(b); });
    Command3.ForEach([&](int, QPushButton& b) { paint(b); });
    Command4.ForEach([&](int, QPushButton& b) { paint(b); });
    paint(*Frame1);
    paint(*Picture1);
    Label1.ForEach([&](int, QLabel& l) { ob::forms::SetBackColor(&l, c2); });
}

MDIForm1::~MDIForm1()
{
    if (g_instance == this)
        g_instance = nullptr;
    Modu1::Uncheck_IME_Menu = nullptr;
    Modu1::Unregister_Set_Color_RTN(QStringLiteral("MDIForm1"));
    if (Modu1::TreeView1 == TreeView1)
        Modu1::TreeView1 = nullptr;
    removeServices();
    Hooks::Database_Failure = nullptr;
    Print_Run::On_Control_Created = nullptr;
    Print_Run::Chosen_Printer = nullptr;
    Print_Run::Kept_Printer = nullptr;
    if (Print_Run::Has_Control()) {
        Print_Run::VE3ZOZO1().events.PreviewPrint = nullptr;
        Print_Run::VE3ZOZO1().events.PreviewWndClose = nullptr;
    }
}

void MDIForm1::buildControls()
{
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The bar of screen buttons under the toolbar.
    Picture2 = new QWidget(central);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setFixedHeight(twipsToPixels(465));
    column->addWidget(Picture2);
    auto button = [this](ob::forms::ControlArray<QPushButton>& array, int index, double left, double width,
                         const QString& caption, const QString& tip) {
        auto* b = array.Add(index, new QPushButton(caption, Picture2));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::TabFocus);
        placeTwips(b, left, 30, width, 375);
        return b;
    };
    button(Command2, 3, 0, 735, QStringLiteral("一覧"), QStringLiteral("見積一覧選択画面"));
    button(Command2, 0, 720, 735, QStringLiteral("表紙"), QStringLiteral("表紙見積概要入力画面"));
    button(Command2, 1, 1450, 735, QStringLiteral("内訳"), QStringLiteral("内訳明細入力画面"));
    button(Command2, 2, 2220, 525, QStringLiteral("上位"), QStringLiteral("一つ上の階層に移動"));
    button(Command3, 0, 2850, 435, QStringLiteral("◀"), QStringLiteral("前のマスター"));
    for (int i = 0; i < 6; ++i)
        button(Command4, i, 3300 + 1170 * i, 1185, QStringLiteral("マスターファイル"), QStringLiteral("マスターファイル"));
    button(Command3, 1, 10350, 435, QStringLiteral("▶"), QStringLiteral("次のマスター"));
    for (int i = 0; i < 4; ++i)
        connect(&Command2(i), &QPushButton::clicked, this, Entry("Command2_Click", [this, i] { Command2_Click(i); }));
    for (int i = 0; i < 2; ++i)
        connect(&Command3(i), &QPushButton::clicked, this, Entry("Command3_Click", [this, i] { Command3_Click(i); }));
    for (int i = 0; i < 6; ++i)
        connect(&Command4(i), &QPushButton::clicked, this, Entry("Command4_Click", [this, i] { Command4_Click(i); }));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    // The left pane: estimate tree, the hidden refresh button, the totals panel.
    Picture1 = new QWidget(central);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedWidth(twipsToPixels(2775));
    Picture1->installEventFilter(this);
    row->addWidget(Picture1);
    TreeView1 = new ob::forms::KeyedTree(Picture1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setEnabled(false);
    Keep_Plain_Ground(TreeView1);
    placeTwips(TreeView1, 90, 120, 2295, 2955);
    connect(TreeView1, &ob::forms::KeyedTree::NodeClick, this,
            Entry("TreeView1_NodeClick", [this](const QString& key) { TreeView1_NodeClick(key); }));
    Command1 = new QPushButton(QStringLiteral("Command1"), Picture1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFocusPolicy(Qt::NoFocus);   // of no size: Tab passes it over
    placeTwips(Command1, 0, 0, 0, 0);
    connect(Command1, &QPushButton::clicked, this, Entry("Command1_Click", [this] { Command1_Click(); }));
    Frame1 = new QGroupBox(Picture1);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 0, 3300, 2775, 3300);
    struct Box {
        int index;
        const char16_t* caption;
        double labelTop, boxTop;
    };
    static const Box boxes[] = {{0, u"見積金額", 210, 450},
                                {4, u"値　引", 810, 1050},
                                {1, u"消費税額", 1410, 1650},
                                {2, u"見積金額（税込み）", 2010, 2250},
                                {3, u"利　益", 2610, 2850}};
    for (const Box& b : boxes) {
        auto* l = Label1.Add(b.index, new QLabel(QString::fromUtf16(b.caption), Frame1));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameStyle(QFrame::Box | QFrame::Plain);
        l->setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
        placeTwips(l, 210, b.labelTop, 1965, 255);
        auto* t = Text1.Add(b.index, new QLineEdit(Frame1));
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), Total_Box_Point_Size));
        t->setEnabled(false);
        Keep_Plain_Ground(t);
        placeTwips(t, 210, b.boxTop, 1965, 315);
        // While a totals box has the focus, Enter runs the refresh (Command1 is the default button).
        connect(t, &QLineEdit::returnPressed, this, Entry("Command1_Click", [this] { Command1_Click(); }));
    }

    m_mdi = new QMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    row->addWidget(m_mdi, 1);
    setCentralWidget(central);

    // Status bar: five label-and-value pairs.
    StatusBar1 = new ob::forms::PanelStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    const char16_t* labels[] = {u"総額", u"原価", u"利益", u"原価(仕入)", u"最終利益"};
    for (int i = 0; i < 10; ++i) {
        const bool value = i % 2 == 1;
        const int n = StatusBar1->AddPanel(0,
                                           value ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
        if (!value)
            StatusBar1->SetPanelText(n, QString::fromUtf16(labels[i / 2]));
    }
    StatusBar1->SetPanelToolTip(1, QStringLiteral("ダブルクリックで見積金額にセット"));
    connect(StatusBar1, &ob::forms::PanelStatusBar::PanelDblClick, this,
            Entry("StatusBar1_PanelDblClick", [this](int panel) { StatusBar1_PanelDblClick(panel); }));
}

double MDIForm1::ScaleWidth() const { return ob::forms::pixelsToTwips(m_mdi->viewport()->width()); }
double MDIForm1::ScaleHeight() const { return ob::forms::pixelsToTwips(m_mdi->viewport()->height()); }

// ---- Start-up --------------------------------------------------------------

bool MDIForm1::MDIForm_Load()
{
    if (StartForm::PrevInstance())
        return false;
    setWindowTitle(Frame::Main_Caption());
    Settle_Toolbar();
    Declare1::Load_Option_RTN();
    Printer_Choice::Load();
    Declare1::Syori_FLG = 0;
    // Copies that an earlier run left unfinished (stopped or killed), in the
    // data folder and the folders that backups went to.
    FrameDb::Remove_Stale_Copies_Everywhere();
    MDIForm_Load2();
    Modu1::Set_Color_Theme_RTN(QString());
    return true;
}

void MDIForm1::MDIForm_Load2()
{
    FrameDb::Open();
    Declare1::Mast_Page = 1;
    Set_Caption_To_Command4();
    Modu1::IME_Flag_Clear_RTN();
    ob::forms::DoEvents();
}

void MDIForm1::Set_Caption_To_Command4()
{
    const QStringList names = FrameDb::Index_Names();
    const int first = std::max(0, Declare1::Mast_Page - 1) * 6;
    for (int i = 0; i < 6; ++i) {
        const int n = first + i;
        const QString name = n < names.size() ? names[n] : Unset;
        Command4(i).setText(n < names.size() ? name.left(6) : Unset);
        Command4(i).setProperty("master", name);
        Command4(i).setToolTip(name == Unset ? name : name + QStringLiteral(" (") + Button_Key_Text(Command4(i)) + u')');
    }
}

// ---- Layout ----------------------------------------------------------------

void MDIForm1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    ob::forms::guarded(QStringLiteral("MDIForm1"), QStringLiteral("MDIForm_Resize"), [this] { MDIForm_Resize(); });
}

void MDIForm1::MDIForm_Resize()
{
    Declare1::Resize_Form = QStringLiteral("mdiform");
    Resize_FLG = 0;
    const QVariant& started = Declare1::Picture1_Pos[1];
    if (!started.isValid() || started.toDouble() == 0 || isMinimized())
        return;
    if (!isMaximized() && !isFullScreen()) {
        const int minPx = twipsToPixels(6000);
        const QSize outer = frameGeometry().size();
        if (outer.height() < minPx || outer.width() < minPx) {
            const QSize extra = outer - size();
            resize(std::max(outer.width(), minPx) - extra.width(), std::max(outer.height(), minPx) - extra.height());
        }
    }
    if (centralWidget() && centralWidget()->layout())
        centralWidget()->layout()->activate();
    placeTwips(Command1, ob::forms::pixelsToTwips(Command1->x()), ob::forms::pixelsToTwips(Command1->y()), 0, 0);
    if (!isMaximized() || Toolbar1->isHidden()) {
        Resize_FLG = 1;
        Resize_Picture1_RTN();
        return;
    }
    if (Declare1::Picture1_Pos[0].isValid() && Declare1::Picture1_Pos[0].toDouble() != 0) {
        std::array<double, 6> g{};
        for (size_t i = 0; i < g.size(); ++i)
            g[i] = Declare1::Picture1_Pos[i].toDouble();
        Place_Pane(g);
    } else {
        Resize_Picture1_RTN();
        return;
    }
    Declare1::Resize_Form.clear();
    if (Windows::Is_Shown(QStringLiteral("SeleM1")))
        CTLForm1::SeleM1_Size_RTN();
}

void MDIForm1::Place_Pane(const std::array<double, 6>& g)
{
    m_pane = g;
    const double frameWidth = ob::forms::pixelsToTwips(Picture1->width());
    placeTwips(Frame1, 0, g[0], frameWidth, 3300);
    placeTwips(TreeView1, g[2], g[1], std::max(0.0, g[4]), std::max(0.0, g[3]));
    placeTwips(Command1, 0, g[5], 0, 0);
}

void MDIForm1::Resize_Picture1_RTN()
{
    const double W = ob::forms::pixelsToTwips(Picture1->width());
    const double H = ob::forms::pixelsToTwips(Picture1->height());
    const double frameTop = H - 3300 - 200;
    Place_Pane({frameTop, 1, 1, frameTop - 100, W - 1, H});
    Declare1::Resize_Form.clear();
    if (Windows::Is_Shown(QStringLiteral("SeleM1")))
        CTLForm1::SeleM1_Size_RTN();
    Resize_FLG = 0;
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Picture1 && e->type() == QEvent::Resize && Resize_FLG == 1)
        ob::forms::guarded(QStringLiteral("MDIForm1"), QStringLiteral("Resize_Picture1_RTN"),
                           [this] { Resize_Picture1_RTN(); });
    return QMainWindow::eventFilter(watched, e);
}

// ---- Status bar and totals panel --------------------------------------------

void MDIForm1::StatusBar1_PanelDblClick(int panel)
{
    const QString text = StatusBar1->PanelText(panel);
    if (text != QStringLiteral("総工費") && text != QStringLiteral("総　計"))
        return;
    Text1(0).setText(StatusBar1->PanelText(2));
    Command1_Click();
}

void MDIForm1::Command1_Click()
{
    if (ob::rt::Trim(Text1(0).text()).isEmpty()) {
        for (int i = 1; i <= 4; ++i)
            Text1(i).clear();
        m_amountShown.clear();
        return;
    }
    // A text that is no amount is told; the box and the figures under it
    // keep what they showed.
    const Number_Input::Reading amount = Modu1::Yen_Reading(Text1(0).text());
    if (!amount.ok()) {
        Text1(0).setText(m_amountShown);
        MsgBox(Number_Input::Cell_Message(amount, QStringLiteral("見積金額")), Buttons::OK, Caution);
        return;
    }
    // An amount whose tax or profit leaves the money range is refused the same way.
    std::array<QString, 5> texts;
    try {
        texts = Keisan::Goukei_Box_Texts(amount.money);
    } catch (const ob::rt::RuntimeError& e) {
        if (e.number() != ob::rt::ErrOverflow)
            throw;
        Text1(0).setText(m_amountShown);
        MsgBox(Number_Input::Cell_Message({Number_Input::Status::Too_Large}, QStringLiteral("見積金額")), Buttons::OK,
               Caution);
        return;
    }
    // Every figure shows whole, in a smaller font where it needs one.
    for (int i = 0; i < 5; ++i)
        ob::forms::SetFittedText(&Text1(i), texts[size_t(i)], Total_Box_Point_Size);
    m_amountShown = texts[0];
}

void MDIForm1::Set_Total_Box(int box, const QString& text)
{
    Text1(box).setText(text);
    if (box == 0)
        m_amountShown = text;
}

// ---- Screen buttons ----------------------------------------------------------

bool MDIForm1::Is_Busy() const { return ob::forms::BusyPointer::isBusy(); }

bool MDIForm1::Ask_Close_Worksheet_If_Open()
{
    if (!Windows::Is_Shown(QStringLiteral("Main003")))
        return true;
    if (MsgBox(QStringLiteral("ワークシートを閉じます。"), Buttons::OKCancel, Caution) != Answer::OK)
        return false;
    Routines::Call(Routine_Names::Main003_Unload);
    Bring_Back_Detail();
    return true;
}

void MDIForm1::Bring_Back_Detail()
{
    const std::optional<Child_Place> place = std::exchange(m_detailUnderWorksheet, std::nullopt);
    QWidget* detail = Child_Window(QStringLiteral("Main002"));
    if (!place || !detail || !Windows::Is_Shown(QStringLiteral("Main002")))
        return;
    // The area activates some other child as the worksheet goes; that
    // happens first, then the detail screen takes its place again.
    ob::forms::DoEvents();
    auto* sub = qobject_cast<QMdiSubWindow*>(detail->parentWidget());
    if (!sub)
        return;
    if (place->state & Qt::WindowMaximized) {
        sub->showMaximized();
    } else {
        sub->showNormal();
        sub->setGeometry(place->geometry);
    }
    Bring_Detail_Forward();
}

void MDIForm1::Bring_Detail_Forward()
{
    QWidget* detail = Child_Window(QStringLiteral("Main002"));
    auto* sub = detail ? qobject_cast<QMdiSubWindow*>(detail->parentWidget()) : nullptr;
    if (!sub)
        return;
    m_mdi->setActiveSubWindow(sub);
    if (ob::grid::FlexGrid* grid = Child_Grid(QStringLiteral("Main002")))
        grid->setFocus(Qt::OtherFocusReason);
}

void MDIForm1::Command2_Click(int Index)
{
    using namespace Declare1;
    if (Is_Busy())
        return;
    if (Windows::Is_Shown(QStringLiteral("EditMast1"))) {
        MsgBox(QStringLiteral("マスターの編集を終了して下さい。"), Buttons::OK, Caution);
        return;
    }
    if (Syori_FLG == 1)
        return;
    const ob::forms::ScopedFlag busy(Syori_FLG);
    auto yield = [](int n) {
        for (int i = 0; i < n; ++i)
            ob::forms::DoEvents();
    };
    auto closeTable = [&](const QString& table, const QString& text, const QString& routine) {
        if (!Windows::Is_Shown(table))
            return true;
        if (MsgBox(text, Buttons::OKCancel, Caution) != Answer::OK)
            return false;
        Routines::Call(routine);
        yield(6);
        // A table that refuses to go (the budget table while the print
        // selection reads it) stays in front, and the button goes no further.
        return !Windows::Is_Open(table);
    };
    if (Ask_Close_Worksheet_If_Open()) {
        switch (Index) {
        case 0:
            if (Windows::Is_Shown(QStringLiteral("Main001")) && Windows::Is_Shown(QStringLiteral("Main002"))) {
                Routines::Call(Routine_Names::Main002_Unload);
                yield(3);
            }
            break;
        case 1:
            if (!closeTable(QStringLiteral("Jikkou1"), QStringLiteral("実行予算画面を終了します"), Routine_Names::Jikkou1_Unload)
                || !closeTable(QStringLiteral("Mitumori1"), QStringLiteral("見積画面を終了します"), Routine_Names::Mitumori1_Unload))
                break;
            if (Windows::Is_Shown(QStringLiteral("Main001")) && !Windows::Is_Shown(QStringLiteral("Main002"))) {
                if (Frame::Refuse_Without_Sekisan())
                    break;
                // A header that could not be stored stays in front, as it was typed.
                QVariant stored;
                Routines::Call(Routine_Names::Main001_UpDate_Sekisan1_TBL, {}, &stored);
                yield(1);
                if (stored.isValid() && !stored.toBool())
                    break;
                // A header that could not be stored has no number: its lines would belong to no estimate.
                if (Frame::Refuse_Without_Estimate_No())
                    break;
                Kaisou_Start_FLG = 1;
                Kaisou_Move = 0;
                Routines::Call(Routine_Names::Main002_Show);
                yield(6);
                // In front of whatever the area activated as a table closed.
                Bring_Detail_Forward();
            }
            break;
        case 2:
            if (Windows::Is_Shown(QStringLiteral("Main002")))
                Routines::Call(Routine_Names::Main002_Main002_Up_Kaisou);
            break;
        case 3:
            mnuFOpen_SeleM1_Click();
            break;
        default:
            break;
        }
    }
}

void MDIForm1::Command3_Click(int Index)
{
    using namespace Declare1;
    if (Is_Busy())
        return;
    const int masters = int(FrameDb::Index_Names().size());
    if (masters == 0)
        return;
    if (Index == 0) {
        if (Mast_Page <= 1)
            return;
        --Mast_Page;
        Set_Caption_To_Command4();
    } else if (masters >= 6 * Mast_Page + 1) {
        ++Mast_Page;
        Set_Caption_To_Command4();
    }
    auto markOpen = [this](const QString& theme) {
        Modu1::Set_Color_Theme_RTN(theme);
        for (int i = 0; i < 6; ++i)
            if (ob::rt::Trim(Master_Name(i)) == Mast_TBL)
                ob::forms::SetBackColor(&Command4(i), palette().color(QPalette::Dark));
    };
    if (Windows::Is_Shown(QStringLiteral("SeleMast1")))
        markOpen(QStringLiteral("SeleMast1"));
    if (Windows::Is_Shown(QStringLiteral("EditMast1")))
        markOpen(QStringLiteral("EditMast1"));
}

void MDIForm1::Command4_Click(int Index)
{
    using namespace Declare1;
    if (Is_Busy())
        return;
    if (Windows::Is_Shown(QStringLiteral("Main001")) && !Windows::Is_Shown(QStringLiteral("Main002"))) {
        MsgBox(QStringLiteral("現在入力中のデータを終了してください。"), Buttons::OK, Caution);
        return;
    }
    const QString tip = Master_Name(Index);
    if (Syori_FLG == 1 || tip == Unset)
        return;
    auto yield = [](int n) {
        for (int i = 0; i < n; ++i)
            ob::forms::DoEvents();
    };
    const QString name = ob::rt::Trim(tip);
    Modu1::Set_Color_Theme_RTN(QStringLiteral("EditMast1"));
    // Until the master windows are part of the program the buttons only page.
    if (!Routines::Has(Windows::Is_Shown(QStringLiteral("Main002")) ? Routine_Names::SeleMast1_Show : Routine_Names::EditMast1_Show))
        return;
    if (Windows::Is_Shown(QStringLiteral("Main002"))) {
        if (Windows::Is_Shown(QStringLiteral("SeleMast1"))) {
            Routines::Call(Routine_Names::SeleMast1_Unload);
            yield(6);
            if (name == Mast_TBL) {
                Mast_TBL.clear();
                Routines::Call(Routine_Names::Main002_Maximize);
                return;
            }
        }
        Routines::Call(Routine_Names::Main002_Main002_Resize, {QStringLiteral("SeleMast1")});
        Mast_TBL = name;
        if (Routines::Call(Routine_Names::SeleMast1_Show))
            CTLForm1::SeleMast1_Size_RTN();
    } else {
        if (Windows::Is_Shown(QStringLiteral("EditMast1")) && name == Mast_TBL) {
            Routines::Call(Routine_Names::EditMast1_Unload);
            yield(11);
            return;
        }
        if (MsgBox(QStringLiteral("マスターファイル(") + tip + QStringLiteral(")の編集を行いますか？"), Buttons::OKCancel,
                   Caution)
            != Answer::OK)
            return;
        if (Windows::Is_Shown(QStringLiteral("SeleM1"))) {
            CTLForm1::SeleM1_Hide_RTN();
            yield(11);
        }
        if (Windows::Is_Shown(QStringLiteral("EditMast1"))) {
            Routines::Call(Routine_Names::EditMast1_Unload);
            yield(6);
        }
        Mast_TBL = name;
        if (Routines::Call(Routine_Names::EditMast1_Show))
            CTLForm1::EditMast1_Size_RTN();
    }
    yield(1);
    if (Windows::Is_Shown(QStringLiteral("SeleMast1")) || Windows::Is_Shown(QStringLiteral("EditMast1")))
        ob::forms::SetBackColor(&Command4(Index), palette().color(QPalette::Dark));
}

void MDIForm1::TreeView1_NodeClick(const QString& key)
{
    using namespace Declare1;
    if (Syori_FLG == 1)
        return;
    const ob::forms::ScopedFlag busy(Syori_FLG);
    if (Windows::Is_Shown(QStringLiteral("Main002"))) {
        if (key == QLatin1String("k")) {
            Routines::Call(Routine_Names::Main002_Unload);
            ob::forms::DoEvents();
        } else {
            TreeView1->SetDropHighlight(QString());
            Routines::Call(Routine_Names::Main002_Main002_Tree_Click, {key});
            // The level opened takes the keys, as after F12: what is typed
            // next goes into its grid, not to the tree.
            if (Windows::Is_Shown(QStringLiteral("Main002")))
                Bring_Detail_Forward();
        }
    }
}

// ---- Program end -------------------------------------------------------------

void MDIForm1::closeEvent(QCloseEvent* e)
{
    if (m_ended) {
        e->accept();
        return;
    }
    // Asked while a print command runs, the end comes once the command is
    // over: no window it uses closes under it.
    if (ob::spooler::CommandRunning()) {
        e->ignore();
        ob::spooler::AfterCommands(Entry("MDIForm_Unload", [main = QPointer<MDIForm1>(this)] {
            if (main)
                main->close();
        }));
        return;
    }
    // 1. and 2. The help windows and the input method close first.
    ob::help::CloseAll();
    if (QWidget* active = QApplication::focusWidget(); active && ob::ime::ImeIsOpen(active))
        ob::ime::ImeOpen(active, false);
    int Cancel = 0;
    ob::forms::guarded(QStringLiteral("MDIForm1"), QStringLiteral("MDIForm_Unload"), [&] { END_RTN(Cancel); });
    if (Cancel)
        e->ignore();
    else
        e->accept();
}

void MDIForm1::END_RTN(int& Cancel)
{
    using namespace Declare1;
    if (MsgBox(QStringLiteral("積算システムを終了します。"), Buttons::OKCancel, Caution) != Answer::OK) {
        Cancel = 1;
        return;
    }
    int err = 0;
    QString errText;
    // The exit copies that are to be made and have not been yet.
    QStringList notMade;
    if (FrameDb::Sekisan_Opened_Clean())
        notMade << QFileInfo(BK_Sekisan_Path).fileName();
    if (FrameDb::Tanka_Opened_Clean())
        notMade << QFileInfo(BK_Tanka_Path).fileName();
    try {
        // Every open window closes first, each storing what it holds; one
        // that could not store it, or that the user kept, keeps the program
        // running with nothing closed.
        bool closed = false;
        {
            const ob::forms::ScopedFlag<bool> ending(Program_Ending, true);
            closed = Windows::Unload_All();
        }
        if (!closed) {
            Cancel = 1;
            return;
        }
        FrameDb::Close();
        // The exit copies: only of a database that opened cleanly in this
        // run and passes the engine's check now, so that a damaged or
        // missing file never replaces a good copy.
        if (FrameDb::Sekisan_Opened_Clean() && (err = Exit_Copy(DB_Sekisan_Path, BK_Sekisan_Path)) == 0)
            notMade.removeOne(QFileInfo(BK_Sekisan_Path).fileName());
        ob::forms::DoEvents();
        if (err == 0 && FrameDb::Tanka_Opened_Clean() && (err = Exit_Copy(DB_Tanka_Path, BK_Tanka_Path)) == 0)
            notMade.removeOne(QFileInfo(BK_Tanka_Path).fileName());
        ob::forms::DoEvents();
    } catch (...) {
        const ob::forms::CaughtError caught = ob::forms::readCaughtError(std::current_exception());
        err = caught.number;
        if (err == 0)
            errText = caught.description.isEmpty() ? QStringLiteral("?") : caught.description;
    }
    if (err == ob::rt::ErrDiskFull) {
        // Every window stored what it held before the copies began.
        QString text = ob::rt::diskFullText();
        if (!notMade.isEmpty())
            text += QStringLiteral("\r\n終了時のコピー ") + notMade.join(QStringLiteral("、")) + QStringLiteral(" は今回は作成できませんでした。");
        MsgBox(text + QStringLiteral("\r\nデータベースには、保存した内容がそのまま入っています。"), Buttons::OK,
               QStringLiteral("MDIForm.END_RTN"));
    } else if (err == ob::rt::ErrPermissionDenied) {
        MsgBox(Exit_Copies_Not_Writable_Text(notMade), Buttons::OK, Caution);
    } else if (!END_RTN_Silent(err, errText)) {
        QString text = QStringLiteral("ErrNo = ") + ob::rt::Str(double(err));
        if (!errText.isEmpty())
            text += QStringLiteral("\r\n") + errText;   // an error that carries no number
        MsgBox(text, Buttons::OK, QStringLiteral("MDIForm.END_RTN"));
    }
    m_ended = true;
    hide();
    Frame::End_Program();
}
