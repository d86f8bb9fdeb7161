// The main window's menus, toolbar and popup menus: their items, the rules
// that enable them when a menu opens, and the commands, the edit commands
// dispatched by the active child window's name.
#include "MDIForm1.h"

#include "Color.h"
#include "Declare1.h"
#include "File1.h"
#include "Frame.h"
#include "FrameDb.h"
#include "Keisan.h"
#include "File2.h"
#include "Keisan_Goukei.h"
#include "Keisan_Shoukei.h"
#include "Modu1.h"
#include "PrinterChoice.h"
#include "RoutineNames.h"
#include "Routines.h"
#include "Ver.h"
#include "Windows.h"
#include "WorkTool1.h"

#include "GridCommands.h"

#include "dao/FileClaim.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"
#include "HelpTopics.h"
#include "help/HelpKey.h"
#include "help/HtmlHelp.h"
#include "runtime/text.h"
#include "spooler/Answers.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QPushButton>

#include <exception>

using ob::forms::Answer;
using ob::forms::Buttons;
using ob::forms::MsgBox;
using ob::forms::DefaultButton;
using ob::forms::Icon;
using ob::forms::prompter;

namespace {
const QString Caution = QStringLiteral("注　意");

// Runs a routine of another window inside the event guard: a failure is
// told in the program's style, naming the window and the routine, and
// answers false, so that the command does not go on as if it had run.
// False also when no routine is registered under the name.
bool Safe_Call(const QString& name, const QVariantList& args = {}, QVariant* result = nullptr)
{
    // Splits at the first dot only to name the place in a failure message: "A.B" is told as window
    // A, routine B. A name without a dot, or with one at the very start, is told whole under
    // MDIForm1. Routines::Call still gets the full name.
    const qsizetype dot = name.indexOf(u'.');
    const QString form = dot > 0 ? name.left(dot) : QStringLiteral("MDIForm1");
    const QString routine = dot > 0 ? name.mid(dot + 1) : name;
    bool ran = false;
    // The order matters: guarded must run before ran is read, since the lambda sets it. The answer
    // is true only if nothing failed and Call found and ran the routine, so both conditions are
    // needed.
    return ob::forms::guarded(form, routine, [&] { ran = Routines::Call(name, args, result); }) && ran;
}

// The menu bar locked for its lifetime, however the command ends.
class Menu_Lock {
public:
    // Menu_Lock_RTN sets a plain state and counts nothing. If two locks were alive at once, the
    // end of the inner one would enable the menus under the outer one, so a command holds one lock
    // and does not call another that takes its own.
    explicit Menu_Lock(MDIForm1& main) : m_main(main) { m_main.Menu_Lock_RTN(1); }
    ~Menu_Lock() { m_main.Menu_Lock_RTN(0); }
    // A copy would unlock the menus at its own end, while the first lock still stood, so copying
    // is ruled out.
    Menu_Lock(const Menu_Lock&) = delete;
    Menu_Lock& operator=(const Menu_Lock&) = delete;

private:
    MDIForm1& m_main;
};

// Wraps the body of a slot in the event guard, so that a failure inside a menu or toolbar handler
// is reported under MDIForm1 and the given routine name and does not travel into Qt's event loop.
template <class F>
auto Entry(const QString& routine, F f)
{
    return ob::forms::guardedSlot(QStringLiteral("MDIForm1"), routine, std::move(f));
}

// The answer says only that the dialog's routine ran, not what the user chose in it. A choice
// comes back through the Declare1 globals, such as Read_Kind or Dentaku_FLG, which the caller
// clears before the call.
bool Modal(const QString& dialog) { return Safe_Call(dialog); }

// The master picker or a staging sheet shares the client area with the detail entry.
bool Sharing_Window_Shown()
{
    // Callers that would open one of these windows, or read a file into one, return without a
    // message while this is true.
    return Windows::Any_Shown({"SeleMast1", "Work1", "Work12", "Work13", "Work2", "Work3", "Work4", "Work5"});
}

} // namespace

// ---- Building ------------------------------------------------------------------

QAction* MDIForm1::addItem(QMenu* menu, const QString& name, const QString& caption, void (MDIForm1::*slot)())
{
    // The name is the key under which Item() and the Settle rules find the action later, so it
    // must be unique: a second item of the same name would take the place of the first in m_items.
    // With no slot the action is returned unconnected, and the caller connects a handler that
    // needs arguments of its own.
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    m_items[name] = a;
    if (slot)
        connect(a, &QAction::triggered, this,
                Entry(name + QStringLiteral("_Click"), [this, slot] { (this->*slot)(); }));
    return a;
}

QMenu* MDIForm1::addMenu(QMenu* parent, const QString& name, const QString& caption)
{
    // Without a parent the menu goes on the menu bar; with one it becomes a submenu of it.
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(name);
    m_menus[name] = m;
    // The menu's own action is kept among the items too, so that a whole menu can be disabled by
    // name: Menu_Lock_RTN does it with "mnuFile", and the File rule with the submenu "mnuFR".
    m_items[name] = m->menuAction();
    return m;
}

QAction* MDIForm1::Item(const QString& name) const
{
    // An unknown name gives nullptr. The Settle rules and Menu_Lock_RTN use the result without a
    // check, so each name in their lists must be one that buildMenus has added; a renamed item has
    // to be renamed there as well.
    auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
}

QMenu* MDIForm1::Menu(const QString& name) const
{
    // The popup menus are found here as well, but they are entered by hand in buildMenus and,
    // unlike menus made by addMenu, have no entry in m_items.
    auto it = m_menus.find(name);
    return it == m_menus.end() ? nullptr : it->second;
}

// One item may be entered several times with different routines; it is then left enabled only if
// all of them are registered, because disableUnlanded disables it for any one that is missing.
void MDIForm1::requireRoutine(const QString& item, const QString& routine) { m_requires.emplace_back(item, routine); }

// Items whose window is not part of the program yet stay disabled; the
// others are enabled before a menu's own rule runs.
void MDIForm1::disableUnlanded()
{
    // A name without an action is passed over, so a requirement may be recorded before its item
    // exists. Only disabling happens here, which lets this run last in a Settle rule and overrule
    // whatever the rule enabled.
    for (const auto& [item, routine] : m_requires)
        if (QAction* a = Item(item); a && !Routines::Has(routine))
            a->setEnabled(false);
}

// The counterpart of disableUnlanded, run first. It enables an item as soon as one of its routines
// is registered, so it must be followed by disableUnlanded: a button that needs two routines and
// has one would otherwise stay enabled.
void MDIForm1::enableLanded()
{
    for (const auto& [item, routine] : m_requires)
        if (QAction* a = Item(item); a && Routines::Has(routine))
            a->setEnabled(true);
}

void MDIForm1::buildMenus()
{
    using E = EditCommand;
    // ファイル
    QMenu* f = addMenu(nullptr, QStringLiteral("mnuFile"), QStringLiteral("ファイル(&F)"));
    addItem(f, QStringLiteral("mnuFOpen_SeleM1"), QStringLiteral("見積一覧選択画面"), &MDIForm1::mnuFOpen_SeleM1_Click);
    f->addSeparator();
    addItem(f, QStringLiteral("mnuFNewMast"), QStringLiteral("新規(マスター登録)"), &MDIForm1::mnuFNewMast_Click);
    addItem(f, QStringLiteral("mnuFChaMast"), QStringLiteral("マスター選択変更"), &MDIForm1::mnuFChaMast_Click);
    addItem(f, QStringLiteral("mnuFDelMast"), QStringLiteral("マスター削除"), &MDIForm1::mnuFDelMast_Click);
    f->addSeparator();
    QMenu* ini = addMenu(f, QStringLiteral("mnuFini"), QStringLiteral("使用データの初期化"));
    addItem(ini, QStringLiteral("mnuFiniOBS"), QStringLiteral("積算データの初期化"), &MDIForm1::mnuFiniOBS_Click);
    addItem(ini, QStringLiteral("mnuFiniOBT"), QStringLiteral("マスターの初期化"), &MDIForm1::mnuFiniOBT_Click);
    f->addSeparator();
    addItem(f, QStringLiteral("mnuFTanni"), QStringLiteral("単位・等級ファイル変更"), &MDIForm1::mnuFTanni_Click);
    f->addSeparator();
    addItem(f, QStringLiteral("mnuFUser"), QStringLiteral("使用者情報"), &MDIForm1::mnuFUser_Click);
    f->addSeparator();
    addItem(f, QStringLiteral("mnuFPrint"), QStringLiteral("印刷"), &MDIForm1::mnuFPrint_Click);
    // This item has no required routine and stands in no list of the File rule, so it stays
    // enabled whatever window is open.
    addItem(f, QStringLiteral("mnuFPrinter"), QStringLiteral("プリンターの設定"), &MDIForm1::mnuFPrinter_Click);
    addItem(f, QStringLiteral("mnuFPOption"), QStringLiteral("印刷位置調整"), &MDIForm1::mnuFPOption_Click);
    f->addSeparator();
    QMenu* r = addMenu(f, QStringLiteral("mnuFR"), QStringLiteral("ファイルの読み込み"));
    addItem(r, QStringLiteral("mnuFRead1"), QStringLiteral("ORBELホーム　構造"), &MDIForm1::mnuFRead1_Click);
    addItem(r, QStringLiteral("mnuFRead12"), QStringLiteral("ORBELホーム　建具"), &MDIForm1::mnuFRead12_Click);
    addItem(r, QStringLiteral("mnuFRead13"), QStringLiteral("ORBELホーム　面積"), &MDIForm1::mnuFRead13_Click);
    addItem(r, QStringLiteral("mnuFRead2"), QStringLiteral("CSV ファイル"), &MDIForm1::mnuFRead2_Click);
    addItem(f, QStringLiteral("mnuFCSV"), QStringLiteral("CSV ファイルの作成"), &MDIForm1::mnuFCSV_Click);
    f->addSeparator();
    // The key is spelled "munFEND", like its slot; a lookup through Item() must use the same
    // spelling.
    addItem(f, QStringLiteral("munFEND"), QStringLiteral("終了"), &MDIForm1::munFEND_Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The items are settled just before the menu appears, not when windows open or close. Between
    // two openings they keep the state of the last one, which is why the commands check the
    // windows again themselves.
    ob::forms::OnMenuOpen(f, Entry(QStringLiteral("mnuFile_Click"), [this] { Settle_File_Menu(); }));

    // 編集
    QMenu* e = addMenu(nullptr, QStringLiteral("mnuEdit"), QStringLiteral("編集(&E)"));
    // Adds an item without a slot and connects it here, because its handler needs the command and
    // the route it came by. Both are captured by value: the lambda lives as long as the action,
    // long after buildMenus has returned.
    auto edit = [this](QMenu* m, const QString& name, const QString& caption, EditCommand c, Route route) {
        QAction* a = addItem(m, name, caption);
        connect(a, &QAction::triggered, this,
                Entry(name + QStringLiteral("_Click"), [this, c, route] { Edit_Command(c, route); }));
        return a;
    };
    edit(e, QStringLiteral("mnuECopy"), QStringLiteral("コピー"), E::Copy, Route::Edit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    edit(e, QStringLiteral("mnuECut"), QStringLiteral("切り取り"), E::Cut, Route::Edit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    e->addSeparator();
    edit(e, QStringLiteral("mnuEPaste"), QStringLiteral("貼り付け"), E::Paste, Route::Edit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    e->addSeparator();
    edit(e, QStringLiteral("mnuEArray"), QStringLiteral("整理"), E::Array, Route::Edit);
    e->addSeparator();
    QMenu* es = addMenu(e, QStringLiteral("mnuESort"), QStringLiteral("ソート"));
    edit(es, QStringLiteral("mnuESAsc"), QStringLiteral("昇順"), E::SortAsc, Route::Edit);
    edit(es, QStringLiteral("mnuESDesc"), QStringLiteral("降順"), E::SortDesc, Route::Edit);
    edit(es, QStringLiteral("mnuESKey"), QStringLiteral("複数 Key 指定"), E::SortKey, Route::Edit);
    e->addSeparator();
    edit(e, QStringLiteral("mnuEAddItem"), QStringLiteral("行挿入"), E::AddItem, Route::Edit);
    edit(e, QStringLiteral("mnuERemoveItem"), QStringLiteral("行削除"), E::RemoveItem, Route::Edit);
    e->addSeparator();
    edit(e, QStringLiteral("mnuEMoveFirst"), QStringLiteral("先頭の行に移動"), E::MoveFirst, Route::Edit);
    edit(e, QStringLiteral("mnuEMoveLast"), QStringLiteral("最後の行に移動"), E::MoveLast, Route::Edit);
    ob::forms::OnMenuOpen(e, Entry(QStringLiteral("mnuEdit_Click"), [this] { Settle_Edit_Menu(); }));

    // 表示
    QMenu* v = addMenu(nullptr, QStringLiteral("mnuVisible"), QStringLiteral("表示(&V)"));
    addItem(v, QStringLiteral("mnuVFix"), QStringLiteral("列固定"), &MDIForm1::mnuVFix_Click);
    v->addSeparator();
    addItem(v, QStringLiteral("mnuVUnFix"), QStringLiteral("固定解除"), &MDIForm1::mnuVUnFix_Click);
    v->addSeparator();
    addItem(v, QStringLiteral("mnuVShiire1"), QStringLiteral("仕入原価の非表示"), &MDIForm1::mnuVShiire1_Click);
    addItem(v, QStringLiteral("mnuVShiire2"), QStringLiteral("仕入原価の表示"), &MDIForm1::mnuVShiire2_Click);
    v->addSeparator();
    addItem(v, QStringLiteral("mnuVToolBar1"), QStringLiteral("ツールバーの非表示"), &MDIForm1::mnuVToolBar1_Click);
    addItem(v, QStringLiteral("mnuVToolBar2"), QStringLiteral("ツールバーの表示"), &MDIForm1::mnuVToolBar2_Click);
    ob::forms::OnMenuOpen(v, Entry(QStringLiteral("mnuVisible_Click"), [this] { Settle_View_Menu(); }));

    // オプション
    QMenu* o = addMenu(nullptr, QStringLiteral("mnuOption"), QStringLiteral("オプション(&O)"));
    addItem(o, QStringLiteral("mnuOZaiseki"), QStringLiteral("材積ﾃｰﾌﾞﾙ"), &MDIForm1::mnuOZaiseki_Click);
    o->addSeparator();
    // Qt flips the mark of a checkable action before it emits triggered, so mnuOGroup_Click finds
    // it already changed and sets it again from the grouping that is really in force.
    addItem(o, QStringLiteral("mnuOGroup"), QStringLiteral("グループ化"), &MDIForm1::mnuOGroup_Click)->setCheckable(true);
    o->addSeparator();
    QMenu* w = addMenu(o, QStringLiteral("mnuOWork"), QStringLiteral("ワークシート"));
    const std::pair<const char*, const char16_t*> works[] = {{"mnuOWork_Sele", u"選択範囲"},
                                                             {"mnuOWork_All", u"編集中全データ"},
                                                             {"mnuOWork_AllData", u"全データ（材積除く）"},
                                                             {"mnuOWork_Zaiseki", u"全データ（材積）"},
                                                             {"mnuOWork_Other", u"その他"}};
    // Runs in step with the table above: entry i is the argument that item i hands to
    // mnuOWork_Click. Item 2, mnuOWork_AllData, sends "data_all_sekisan". An item added to one
    // array must be added at the same place in the other, and the loop's 5 raised.
    const char* how[] = {"sele", "all", "data_all_sekisan", "data_all_zaiseki", "other"};
    for (int i = 0; i < 5; ++i) {
        QAction* a = addItem(w, QString::fromLatin1(works[i].first), QString::fromUtf16(works[i].second));
        const QString h = QString::fromLatin1(how[i]);
        connect(a, &QAction::triggered, this,
                Entry(QStringLiteral("mnuOWork_Click"), [this, h] { mnuOWork_Click(h); }));
    }
    o->addSeparator();
    addItem(o, QStringLiteral("mnuOMitumori1"), QStringLiteral("見積書"), &MDIForm1::mnuOMitumori1_Click);
    addItem(o, QStringLiteral("mnuOJikkou1"), QStringLiteral("実行予算書"), &MDIForm1::mnuOJikkou1_Click);
    o->addSeparator();
    QMenu* ime = addMenu(o, QStringLiteral("mnuOIME"), QStringLiteral("IME起動オプション"));
    const char16_t* imes[] = {u"名称・材種欄 OFF", u"規格・仕様欄 OFF", u"備考欄 OFF"};
    for (int i = 0; i < 3; ++i) {
        // The index is part of the name, giving "mnuOIME_OFF(0)" to "mnuOIME_OFF(2)";
        // mnuOIME_OFF_Click builds the same text to find its items.
        QAction* a = addItem(ime, QStringLiteral("mnuOIME_OFF(%1)").arg(i), QString::fromUtf16(imes[i]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this,
                Entry(QStringLiteral("mnuOIME_OFF_Click"), [this, i] { mnuOIME_OFF_Click(i); }));
    }
    o->addSeparator();
    addItem(o, QStringLiteral("mnuOSokohi"), QStringLiteral("再計算"), &MDIForm1::mnuOSokohi_Click);
    o->addSeparator();
    addItem(o, QStringLiteral("mnuOMeisai"), QStringLiteral("明細入力オプション"), &MDIForm1::mnuOMeisai_Click);
    o->addSeparator();
    addItem(o, QStringLiteral("mnuOColor"), QStringLiteral("画面イメージの変更"), &MDIForm1::mnuOColor_Click);
    ob::forms::OnMenuOpen(o, Entry(QStringLiteral("mnuOption_Click"), [this] { Settle_Option_Menu(); }));

    // ツール
    QMenu* t = addMenu(nullptr, QStringLiteral("mnuTool"), QStringLiteral("ツール(&T)"));
    const std::pair<const char*, const char16_t*> tools[] = {
        {"mnuTBkup11", u"見積データバックアップ"},           {"mnuTBkup12", u"見積データバックアップよりコピー"},
        {"mnuTBkup21", u"マスターデータバックアップ"},       {"mnuTBkup22", u"マスターデータバックアップよりコピー"},
        {"mnuTDBComp", u"データファイル最適化"},             {"mnuTDBRep", u"データファイル修復"}};
    // Paired with the table above by position: entry i is the routine behind tool i. A change of
    // order in one array alone would put a restore behind the caption of a backup.
    const QString toolRoutines[] = {Routine_Names::DBTool1_BackUp_Sekisan_RTN, Routine_Names::DBTool1_ReStore_Sekisan_RTN,
                                    Routine_Names::DBTool1_BackUp_Tanka_RTN,   Routine_Names::DBTool1_ReStore_Tanka_RTN,
                                    Routine_Names::DBTool1_DB_Saitekika_RTN,   Routine_Names::DBTool1_DB_Shuufuku_RTN};
    for (int i = 0; i < 6; ++i) {
        QAction* a = addItem(t, QString::fromLatin1(tools[i].first), QString::fromUtf16(tools[i].second));
        // Only a reference into a local array, but the handler below captures it by value, so each
        // action owns a copy of the name after the array is gone.
        const QString& routine = toolRoutines[i];
        connect(a, &QAction::triggered, this,
                Entry(a->objectName() + QStringLiteral("_Click"), [this, routine] { mnuTool_Maintenance(routine); }));
        // The tools record their required routine here, beside the item, and so are not in the
        // list at the end of this method.
        requireRoutine(a->objectName(), routine);
        // A separator after each pair (i = 1, 3 and 5): estimate data, master data and the two
        // file tools, with the last one setting off the calculator.
        if (i == 1 || i == 3 || i == 5)
            t->addSeparator();
    }
    addItem(t, QStringLiteral("mnuTDentaku"), QStringLiteral("電卓"), &MDIForm1::mnuTDentaku_Click);
    ob::forms::OnMenuOpen(t, Entry(QStringLiteral("mnuTool_Click"), [this] { Settle_Tool_Menu(); }));

    // ヘルプ
    QMenu* h = addMenu(nullptr, QStringLiteral("mnuHelp"), QStringLiteral("ヘルプ(&H)"));
    addItem(h, QStringLiteral("mnuHHelp"), QStringLiteral("ぺるもか　ヘルプ"), &MDIForm1::mnuHHelp_Click);
    h->addSeparator();
    addItem(h, QStringLiteral("mnuHVer"), QStringLiteral("バージョン情報"), &MDIForm1::mnuHVer_Click);
    // F1 in any window: the help at that window's page.
    ob::help::InstallHelpKey(this, [this](QWidget* receiver) { Help_Key(receiver); });

    // The three popup menus of the grid windows (never on the menu bar).
    QMenu* p1 = new QMenu(this);
    // The window owns the popup as its QObject parent. It is entered in m_menus by hand, because
    // addMenu would hang it on the menu bar; its items still go through addItem and are found by
    // name like any other.
    p1->setObjectName(QStringLiteral("PopM1_mnuFile"));
    m_menus[p1->objectName()] = p1;
    edit(p1, QStringLiteral("PopM1_Copy"), QStringLiteral("コピー"), E::Copy, Route::Popup1);
    edit(p1, QStringLiteral("PopM1_Cut"), QStringLiteral("切り取り"), E::Cut, Route::Popup1);
    p1->addSeparator();
    edit(p1, QStringLiteral("PopM1_Paste"), QStringLiteral("貼り付け"), E::Paste, Route::Popup1);
    p1->addSeparator();
    edit(p1, QStringLiteral("PopM1_Array"), QStringLiteral("整理"), E::Array, Route::Popup1);
    p1->addSeparator();
    // Made directly on the popup and entered below in m_menus alone, so Menu("PopM1_Sort") finds
    // it while Item("PopM1_Sort") gives nullptr.
    QMenu* p1s = p1->addMenu(QStringLiteral("ソート"));
    p1s->setObjectName(QStringLiteral("PopM1_Sort"));
    m_menus[p1s->objectName()] = p1s;
    edit(p1s, QStringLiteral("PopM1_SAsc"), QStringLiteral("昇順"), E::SortAsc, Route::Popup1);
    edit(p1s, QStringLiteral("PopM1_SDesc"), QStringLiteral("降順"), E::SortDesc, Route::Popup1);
    edit(p1s, QStringLiteral("PopM1_SKey"), QStringLiteral("複数Key指定"), E::SortKey, Route::Popup1);
    p1->addSeparator();
    edit(p1, QStringLiteral("PopM1_AddItem"), QStringLiteral("行挿入"), E::AddItem, Route::Popup1);
    edit(p1, QStringLiteral("PopM1_RemoveItem"), QStringLiteral("行削除"), E::RemoveItem, Route::Popup1);

    QMenu* p2 = new QMenu(this);
    p2->setObjectName(QStringLiteral("PopM2_mnuFile"));
    m_menus[p2->objectName()] = p2;
    addItem(p2, QStringLiteral("PopM2_Genka"), QStringLiteral("原価"), &MDIForm1::PopM2_Genka_Click)->setCheckable(true);
    addItem(p2, QStringLiteral("PopM2_SGenka"), QStringLiteral("仕入原価"), &MDIForm1::PopM2_SGenka_Click)->setCheckable(true);

    QMenu* p3 = new QMenu(this);
    p3->setObjectName(QStringLiteral("PopM3_mnuFile"));
    m_menus[p3->objectName()] = p3;
    // The commands are the same as in the other menus, but sent with Route::Popup3, so the tables
    // in Targets can tell which popup a sort came from.
    edit(p3, QStringLiteral("PopM3_SAsc"), QStringLiteral("ソート昇順"), E::SortAsc, Route::Popup3);
    edit(p3, QStringLiteral("PopM3_SDesc"), QStringLiteral("ソート降順"), E::SortDesc, Route::Popup3);
    edit(p3, QStringLiteral("PopM3_SKey"), QStringLiteral("複数Key指定"), E::SortKey, Route::Popup3);

    // Items whose windows are not built yet.
    const std::pair<const char*, QString> needs[] = {
        {"mnuFOpen_SeleM1", Routine_Names::SeleM1_Open},     {"mnuFNewMast", Routine_Names::NewMast1_ShowModal},
        {"mnuFChaMast", Routine_Names::ChaMast1_ShowModal},  {"mnuFDelMast", Routine_Names::DelMast1_ShowModal},
        {"mnuFTanni", Routine_Names::EditTanni_ShowModal},   {"mnuFUser", Routine_Names::User1_ShowModal},
        {"mnuFPrint", Routine_Names::PFont1_Show},           {"mnuFPOption", Routine_Names::POption1_ShowModal},
        {"mnuFRead1", Routine_Names::Work1_Show},            {"mnuFRead12", Routine_Names::Work12_Show},
        {"mnuFRead13", Routine_Names::Work13_Show},          {"mnuFRead2", Routine_Names::GetCSV_Show},
        {"mnuOZaiseki", Routine_Names::Main002_Main002_Set_vsF1_Zaiseki}, {"mnuOGroup", Routine_Names::Main002_Set_Group_Color},
        {"mnuOWork", Routine_Names::Main003_Show},           {"mnuOWork_Other", Routine_Names::SOption1_ShowModal},
        {"mnuOMitumori1", Routine_Names::Mitumori1_Show},
        {"mnuOJikkou1", Routine_Names::Jikkou1_Show},
        {"mnuOMeisai", Routine_Names::MOption1_ShowModal},
        {"mnuVFix", Routine_Names::Main002_Set_FixedCols},   {"mnuVUnFix", Routine_Names::Main002_Set_FixedCols},
        {"mnuVShiire1", Routine_Names::Main002_Show},        {"mnuVShiire2", Routine_Names::Main002_Show},
        {"mnuTDentaku", Routine_Names::Dentaku_ShowModal},
        {"mnuESKey", Routine_Names::Sort_Key_ShowModal},     {"PopM1_SKey", Routine_Names::Sort_Key_ShowModal},
        {"PopM3_SKey", Routine_Names::Sort_Key_ShowModal},
    };
    for (const auto& [item, routine] : needs)
        requireRoutine(QString::fromLatin1(item), routine);
    // Gives the items their state before any menu has been opened. Each opening settles them anew,
    // so a routine registered later needs no further step here.
    disableUnlanded();
}

void MDIForm1::buildToolbar()
{
    Toolbar1 = new ob::forms::KeyedToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    // 420 twips, at 1440 to the inch, are 28 pixels on a screen of 96 dpi.
    Toolbar1->setFixedHeight(ob::forms::twipsToPixels(420));
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    struct B {
        const char* key;
        const char16_t* caption;
        const char16_t* tip;
    };
    static const B buttons[] = {
        {"ToolB_Sele", u"一覧", u"見積一覧選択画面"}, {"ToolB_Prt", u"印刷", u"印刷"},
        {"ToolB_Yu", u"構造", u"ORBELホーム 構造データ"}, {"ToolB_CSV", u"CSV", u"ＣＳＶ読み込み"},
        {"ToolB_Copy", u"コピー", u"コピー"},       {"ToolB_Cut", u"切取", u"切り取り"},
        {"ToolB_Paste", u"貼付", u"張り付け"},      {"ToolB_Array", u"整理", u"整理"},
        {"ToolB_SortA", u"昇順", u"ソート昇順"},    {"ToolB_SortD", u"降順", u"ソート降順"},
        {"ToolB_Add", u"挿入", u"行挿入"},          {"ToolB_Del", u"削除", u"行削除"},
        {"ToolB_MoveFirst", u"先頭", u"先頭の行に移動"}, {"ToolB_MoveLast", u"最後", u"最後の行に移動"},
        {"ToolB_Dentaku", u"電卓", u"電卓"},        {"ToolB_ReCalc", u"再計算", u"再計算"},
    };
    int n = 0;
    for (const B& b : buttons) {
        // n is the position of the button about to be added, so the separators stand before
        // ToolB_Yu (2), ToolB_Copy (4), ToolB_SortA (8), ToolB_Add (10) and ToolB_Dentaku (14). A
        // button inserted in the table shifts the later ones, and these numbers have to follow.
        if (n == 2 || n == 4 || n == 8 || n == 10 || n == 14)
            Toolbar1->AddSeparator();
        QAction* a =
            Toolbar1->AddButton(QString::fromLatin1(b.key), QString::fromUtf16(b.caption), QString::fromUtf16(b.tip));
        // Puts the button beside the menu items, so that the required routines can disable it
        // through Item(). The list below names buttons by their key, which works as long as the
        // action's object name is that key.
        m_items[a->objectName()] = a;
        ++n;
    }
    // Buttons whose windows are not built yet stay disabled, as their menu items do.
    const std::pair<const char*, QString> needs[] = {
        {"ToolB_Prt", Routine_Names::PFont1_Show},       {"ToolB_Yu", Routine_Names::SeleWork1_ShowModal}, {"ToolB_Yu", Routine_Names::Work1_Show},
        {"ToolB_CSV", Routine_Names::GetCSV_Show},       {"ToolB_Dentaku", Routine_Names::Dentaku_ShowModal}};
    // Only records what the buttons need; nothing is disabled yet. The next disableUnlanded, as in
    // Settle_Toolbar, applies it. ToolB_Yu stands twice in the list because it needs both the
    // choice dialog and the window it leads to.
    for (const auto& [item, routine] : needs)
        requireRoutine(QString::fromLatin1(item), routine);
    connect(Toolbar1, &ob::forms::KeyedToolBar::ButtonClick, this,
            Entry(QStringLiteral("Toolbar1_ButtonClick"), [this](const QString& key) { Toolbar1_ButtonClick(key); }));
}

// ---- Edit commands ---------------------------------------------------------------

namespace {
using Cmd = MDIForm1::EditCommand;
using Route = MDIForm1::Route;

// One bit for each way a command can arrive, so that a table row can allow several at once. ETP1
// is 1 + 2 + 4 = 7: a command from Popup3 (8) gives 7 & 8 = 0 and passes the row by, while with
// ALL (15) it matches.
enum RouteMask { E = 1, T = 2, P1 = 4, P3 = 8, ETP1 = E | T | P1, ETP3 = E | T | P3, ALL = E | T | P1 | P3 };

// One row of the dispatch tables: a window, by object name, and the routes by which the command
// reaches it. A refusal is looked at first, then a dialog; a row with neither runs the command on
// the window's grid.
struct Target {
    const char* window;
    int routes;
    const QString* dialog = nullptr;  // shown modal instead of a routine
    const char16_t* refusal = nullptr; // title of "このウィンドーには対応していません。"
};

// The role is what a window is asked for in Offers and what names the place in a failure message.
// Commands that differ only by an argument share one: Copy and Cut are both Set_Clipboard, and the
// three sorts are Sort_RTN.
GridWindow::Role Role(Cmd c)
{
    using GridWindow::Role;
    switch (c) {
    case Cmd::Copy:
    case Cmd::Cut: return Role::Set_Clipboard;
    case Cmd::Paste: return Role::Get_Clipboard;
    case Cmd::Array: return Role::Array;
    case Cmd::SortAsc:
    case Cmd::SortDesc:
    case Cmd::SortKey: return Role::Sort_RTN;
    case Cmd::AddItem: return Role::AddItem;
    case Cmd::RemoveItem: return Role::RemoveItem;
    case Cmd::MoveFirst: return Role::Move_First_Row;
    case Cmd::MoveLast: return Role::Move_Last_Row;
    }
    // Reached only with a value outside the enumeration, since each command has its case above;
    // the return satisfies the compiler. A new command needs a case here, in Run and in Targets.
    return Role::Sort_RTN;
}

// Runs the command on the window's grid.
void Run(GridWindow::Commands& grid, Cmd c)
{
    // Copy and cut are the same call with 1 or 2, and the sort direction goes as "a" or "d".
    // SortKey does nothing here, because each of its rows in Targets carries a dialog or a refusal
    // and Edit_Command returns before it gets this far.
    switch (c) {
    case Cmd::Copy: grid.Set_Clipboard(1); break;
    case Cmd::Cut: grid.Set_Clipboard(2); break;
    case Cmd::Paste: grid.Get_Clipboard(); break;
    case Cmd::Array: grid.Array(); break;
    case Cmd::SortAsc: grid.Sort_RTN(QStringLiteral("a"), 0); break;
    case Cmd::SortDesc: grid.Sort_RTN(QStringLiteral("d"), 0); break;
    case Cmd::SortKey: break;   // a dialog of its own
    case Cmd::AddItem: grid.AddItem(); break;
    case Cmd::RemoveItem: grid.RemoveItem(); break;
    case Cmd::MoveFirst: grid.Move_First_Row(); break;
    case Cmd::MoveLast: grid.Move_Last_Row(); break;
    }
}

// Which windows each command reaches, and by which routes.
const std::vector<Target>& Targets(Cmd c)
{
    // The tables are static, built at the first call and handed out by reference. The windows in
    // this one take copy, cut, paste, array and row removal by every route.
    static const std::vector<Target> grids = {{"Main002", ALL}, {"Main003", ALL}, {"EditMast1", ALL}, {"KKyaku1", ALL}};
    // The list window sorts only from the menu and the toolbar. The grid windows add the first
    // popup, and the Work windows the third, which is the popup holding only sorts.
    static const std::vector<Target> sorts = {
        {"SeleM1", E | T},   {"Main002", ETP1}, {"Main003", ETP1}, {"EditMast1", ETP1}, {"KKyaku1", ETP1},
        {"Work1", ETP3},     {"Work2", ETP3},   {"Work3", ETP3},   {"Work4", ETP3},     {"Work5", ETP3},
        {"Work12", ETP3},    {"Work13", ETP3}};
    // Each window is paired with the key dialog that serves it: three share one, and each Work
    // window has its own. KKyaku1 has no dialog but a title, so there the user is told that the
    // window does not support the command.
    static const std::vector<Target> sortKey = {
        {"Main002", ALL, &Routine_Names::Sort_Key_ShowModal}, {"Main003", ALL, &Routine_Names::Sort_Key_ShowModal}, {"EditMast1", ALL, &Routine_Names::Sort_Key_ShowModal},
        {"KKyaku1", ALL, nullptr, u"複数キーでのソート"},
        {"Work1", ALL, &Routine_Names::W1_SKey_ShowModal},    {"Work2", ALL, &Routine_Names::W2_SKey_ShowModal},    {"Work3", ALL, &Routine_Names::W3_SKey_ShowModal},
        {"Work4", ALL, &Routine_Names::W4_SKey_ShowModal},    {"Work5", ALL, &Routine_Names::W5_SKey_ShowModal},    {"Work12", ALL, &Routine_Names::W12_SKey_ShowModal},
        {"Work13", ALL, &Routine_Names::W13_SKey_ShowModal}};
    // KKyaku1 is listed for the popup alone, and with a refusal: chosen there, the command is
    // answered by a message. From the Edit menu or the toolbar no row matches, so nothing happens
    // at all.
    static const std::vector<Target> addItem = {
        {"Main002", ETP1}, {"Main003", ETP1}, {"EditMast1", ETP1}, {"KKyaku1", P1, nullptr, u"行挿入"}};
    // Moving to the first or last row changes no data, so it also reaches the list and both table
    // windows, which take no other edit command or only sorts.
    static const std::vector<Target> moves = {{"SeleM1", ALL},    {"Main002", ALL}, {"Main003", ALL},
                                              {"EditMast1", ALL}, {"Mitumori1", ALL}, {"Jikkou1", ALL},
                                              {"Work1", ALL},     {"Work2", ALL}};
    switch (c) {
    case Cmd::Copy:
    case Cmd::Cut:
    case Cmd::Paste:
    case Cmd::Array:
    case Cmd::RemoveItem: return grids;
    case Cmd::SortAsc:
    case Cmd::SortDesc: return sorts;
    case Cmd::SortKey: return sortKey;
    case Cmd::AddItem: return addItem;
    case Cmd::MoveFirst:
    case Cmd::MoveLast: return moves;
    }
    return grids;
}

int Mask(Route r)
{
    switch (r) {
    case Route::Edit: return E;
    case Route::Toolbar: return T;
    case Route::Popup1: return P1;
    case Route::Popup3: return P3;
    }
    // For a value outside the enumeration: 0 shares no bit with any row, so no window is reached.
    return 0;
}
} // namespace

// Finds the active window's row in the command's table and acts on the first one that also allows
// the route. When no row fits, because no window is active, the window is not listed or the route
// is not allowed, the command ends silently.
void MDIForm1::Edit_Command(EditCommand command, Route route)
{
    QWidget* window = Modu1::Get_ActiveForm();
    const QString active = window ? window->objectName() : QStringLiteral("Nothing");
    // Kept in the shared global as well, for other code that reads the active window's name; with
    // no window it becomes "Nothing", which no table lists.
    Declare1::Active_Form = active;
    for (const Target& t : Targets(command)) {
        if (active != QLatin1String(t.window) || !(t.routes & Mask(route)))
            continue;
        if (t.refusal) {
            MsgBox(QStringLiteral("このウィンドーには対応していません。"), Buttons::OK, QString::fromUtf16(t.refusal));
            return;
        }
        if (t.dialog) {
            Modal(*t.dialog);
            return;
        }
        // A window that does not offer the command ignores it.
        GridWindow::Commands* grid = GridWindow::Commands_Of(window);
        // Being listed in Targets is not enough: the window must also have a command interface and
        // offer this role. Both are checked before Run, which uses the interface without any
        // check.
        const GridWindow::Role role = Role(command);
        if (!grid || !grid->Offers(role))
            return;
        // A failure inside the grid's command is reported under the window's name, an underscore
        // and the role's name, so the message tells which window failed although the guard stands
        // here.
        ob::forms::guarded(QStringLiteral("MDIForm1"), active + QLatin1Char('_') + GridWindow::Role_Name(role),
                           [&] { Run(*grid, command); });
        return;
    }
}

void MDIForm1::Toolbar1_ButtonClick(const QString& key)
{
    using namespace Declare1;
    // A click is dropped, not kept for later, while the main window counts as busy.
    if (Is_Busy())
        return;
    // These buttons go through Edit_Command with Route::Toolbar and follow the same tables as the
    // menu. The remaining keys call the menu handlers below, so a button and its menu item share
    // their checks. A key found in neither place does nothing.
    static const std::pair<const char*, Cmd> edits[] = {
        {"ToolB_Copy", Cmd::Copy},       {"ToolB_Cut", Cmd::Cut},         {"ToolB_Paste", Cmd::Paste},
        {"ToolB_Array", Cmd::Array},     {"ToolB_SortA", Cmd::SortAsc},   {"ToolB_SortD", Cmd::SortDesc},
        {"ToolB_Add", Cmd::AddItem},     {"ToolB_Del", Cmd::RemoveItem},  {"ToolB_MoveFirst", Cmd::MoveFirst},
        {"ToolB_MoveLast", Cmd::MoveLast}};
    for (const auto& [k, c] : edits)
        if (key == QLatin1String(k)) {
            Edit_Command(c, Route::Toolbar);
            return;
        }
    if (key == QLatin1String("ToolB_Sele"))
        mnuFOpen_SeleM1_Click();
    else if (key == QLatin1String("ToolB_Prt"))
        mnuFPrint_Click();
    else if (key == QLatin1String("ToolB_CSV"))
        mnuFRead2_Click();
    else if (key == QLatin1String("ToolB_Dentaku"))
        mnuTDentaku_Click();
    else if (key == QLatin1String("ToolB_ReCalc"))
        mnuOSokohi_Click();
    else if (key == QLatin1String("ToolB_Yu")) {
        if (!Windows::Is_Open(QStringLiteral("Main002")) || Sharing_Window_Shown())
            return;
        // The dialog answers through Read_Kind. It is cleared first, so that a choice left from an
        // earlier reading is not taken for an answer when the user leaves the dialog without
        // choosing.
        Read_Kind = 0;
        Modal(Routine_Names::SeleWork1_ShowModal);
        // Only 1, 12 and 13 lead on; any other value ends the command. The handlers go through
        // Read_Sibling_File, which checks the windows once more and sets Read_Kind to the same
        // number.
        if (Read_Kind == 1)
            mnuFRead1_Click();
        else if (Read_Kind == 12)
            mnuFRead12_Click();
        else if (Read_Kind == 13)
            mnuFRead13_Click();
    }
}

void MDIForm1::PopM2_Genka_Click()
{
    // Change_Genka switches between the two costs and takes no target, so each item calls it only
    // when the other cost is in force. Choosing the cost already shown must do nothing, or it
    // would switch away from it.
    if (Declare1::Genka_Mode == QStringLiteral("仕入原価"))
        Safe_Call(Routine_Names::Jikkou1_Change_Genka);
}

void MDIForm1::PopM2_SGenka_Click()
{
    if (Declare1::Genka_Mode == QStringLiteral("原価"))
        Safe_Call(Routine_Names::Jikkou1_Change_Genka);
}

// Starts from everything enabled and takes items away according to the active window. For a window
// without a rule here the items stay enabled, and Edit_Command ignores those that do not reach it.
void MDIForm1::Settle_Edit_Menu()
{
    const char* all[] = {"mnuECopy",    "mnuECut",        "mnuEPaste",     "mnuEArray",    "mnuESort",
                         "mnuEAddItem", "mnuERemoveItem", "mnuEMoveFirst", "mnuEMoveLast"};
    enableLanded();
    for (const char* n : all)
        Item(QString::fromLatin1(n))->setEnabled(true);
    // Must come before the comparisons below: they read Declare1::Active_Form, which would
    // otherwise still hold the window of an earlier command.
    Modu1::Get_ActiveForm_Name();
    if (Declare1::Active_Form == QLatin1String("SeleM1")) {
        // What remains for the list is sorting and moving to the first or last row, the same
        // commands that Targets gives it.
        for (const char* n : {"mnuECopy", "mnuECut", "mnuEPaste", "mnuEArray", "mnuEAddItem", "mnuERemoveItem"})
            Item(QString::fromLatin1(n))->setEnabled(false);
    } else if (Declare1::Active_Form == QLatin1String("Main001")) {
        // The header has no row in any table of Targets, so no edit command could reach it.
        for (const char* n : all)
            Item(QString::fromLatin1(n))->setEnabled(false);
    }
    // Last on purpose: the loop above enabled items without asking whether their routines are
    // registered.
    disableUnlanded();
}

void MDIForm1::Settle_Toolbar()
{
    // No window is looked at here. A button without a required routine, such as ToolB_Copy, keeps
    // the state it has.
    enableLanded();
    disableUnlanded();
}

// ---- File menu ----------------------------------------------------------------------

void MDIForm1::Settle_File_Menu()
{
    enableLanded();
    using namespace Declare1;
    auto set = [this](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names)
            Item(QString::fromLatin1(n))->setEnabled(on);
    };
    // The items that work on the masters and the basic data. They are switched together: off while
    // an estimate is open and off while a master is being edited.
    const auto masters = {"mnuFNewMast", "mnuFChaMast", "mnuFDelMast", "mnuFini", "mnuFTanni", "mnuFUser"};
    set({"mnuFOpen_SeleM1", "mnuFNewMast", "mnuFChaMast", "mnuFDelMast", "mnuFini", "mnuFTanni", "mnuFUser",
         "mnuFPrint", "mnuFPOption", "mnuFR", "mnuFRead1", "mnuFRead12", "mnuFRead13", "mnuFRead2", "mnuFCSV"},
        true);
    // With the list on screen there is no estimate to print or to read into, so those items go
    // off, while the master items stay on from the list above.
    if (Windows::Is_Shown(QStringLiteral("SeleM1"))) {
        set({"mnuFOpen_SeleM1", "mnuFPrint", "mnuFR", "mnuFCSV"}, false);
    } else {
        Item(QStringLiteral("mnuFPrint"))->setEnabled(Windows::Is_Open(QStringLiteral("Main001")));
        set(masters, !Windows::Is_Open(QStringLiteral("Main001")));
        // Comes after the line that sets the master items by the open estimate, which would
        // otherwise enable them again.
        if (Windows::Is_Shown(QStringLiteral("EditMast1")))
            set(masters, false);
        // Three cases for reading. With the detail screen shown all four items stay; with only the
        // master editor shown the CSV item alone stays, as mnuFRead2_Click can read into a master;
        // with neither, all four go off.
        if (!Windows::Is_Shown(QStringLiteral("Main002")) && !Windows::Is_Shown(QStringLiteral("EditMast1")))
            set({"mnuFRead1", "mnuFRead12", "mnuFRead13", "mnuFRead2"}, false);
        else if (!Windows::Is_Shown(QStringLiteral("Main002")))
            set({"mnuFRead1", "mnuFRead12", "mnuFRead13"}, false);
    }
    disableUnlanded();
}

void MDIForm1::mnuFOpen_SeleM1_Click() { Safe_Call(Routine_Names::SeleM1_Open); }

void MDIForm1::mnuFNewMast_Click()
{
    using namespace Declare1;
    // Asked again at the click and left without a message, since a window can have opened since
    // the menu was last settled.
    if (Windows::Any_Shown({"Main002", "EditMast1", "NewMast1"}))
        return;
    if (Windows::Is_Shown(QStringLiteral("SeleM1")))
        Safe_Call(Routine_Names::SeleM1_Unload);
    // The limit is checked before the dialog opens: with 203 masters one more may be registered,
    // with 204 the message comes instead.
    if (FrameDb::Index_Names().size() < 204)
        Modal(Routine_Names::NewMast1_ShowModal);
    else
        MsgBox(QStringLiteral("登録可能なマスターは２０４種まで｡ "), Buttons::OK, QStringLiteral("マスター登録"));
}

void MDIForm1::mnuFChaMast_Click()
{
    using namespace Declare1;
    if (!Windows::Any_Shown({"SeleMast1", "EditMast1", "NewMast1"}))
        Modal(Routine_Names::ChaMast1_ShowModal);
}

void MDIForm1::mnuFDelMast_Click()
{
    Modal(Routine_Names::DelMast1_ShowModal);
    // The focus goes to the first master button however the dialog ended.
    Command4(0).setFocus();
}

void MDIForm1::mnuFiniOBS_Click() { Initialise_Database(true); }
void MDIForm1::mnuFiniOBT_Click() { Initialise_Database(false); }

// Resets the estimate data or the masters to the empty template. The live
// file is kept as a copy beside it first, and the question defaults to
// キャンセル, so that one stray Enter loses nothing.
void MDIForm1::Initialise_Database(bool sekisan)
{
    using namespace Declare1;
    // The windows that work on the data are unloaded before anything is asked. Each goes through
    // its own unload routine, which may store its contents or leave the window standing.
    if (Windows::Is_Shown(QStringLiteral("EditMast1")))
        Safe_Call(Routine_Names::EditMast1_Unload);
    if (Windows::Is_Shown(QStringLiteral("Main001")))
        Safe_Call(Routine_Names::Main001_Unload);
    if (Windows::Is_Open(QStringLiteral("SeleM1")))
        Safe_Call(Routine_Names::SeleM1_Unload);
    // A window that did not close (its save failed) keeps the databases open.
    if (Windows::Is_Shown(QStringLiteral("EditMast1")) || Windows::Is_Shown(QStringLiteral("Main001")))
        return;
    // The flag picks the live file here and its template further down; both must follow the same
    // flag, or one database would be replaced by the empty form of the other.
    const QString live = sekisan ? DB_Sekisan_Path : DB_Tanka_Path;
    using Reason = File1::Open_Failure::Reason;
    // Joins the reason to the sentence that no initialisation took place, so it may be used only
    // on paths that have left the live file as it was.
    const auto refused = [&](const QString& why) {
        MsgBox(why + QStringLiteral("\r\n初期化は行われませんでした。"), Buttons::OK, Caution);
    };
    // What keeps the command from running is told before it is asked for,
    // and the databases stay as they are: a database the user made
    // read-only is left alone, one another program uses is not replaced
    // under it.
    // The list comes back after a refusal, as after the command.
    if (const QString readOnly = FrameDb::Read_Only_Text(live); !readOnly.isEmpty()) {
        refused(readOnly);
        Safe_Call(Routine_Names::SeleM1_Open);
        return;
    }
    // Asked while the program's own connection is still open, so that a refusal needs no
    // reopening: these early exits only bring the list back.
    if (ob::dao::inUseElsewhere(live)) {
        refused(FrameDb::In_Use_Text(live));
        Safe_Call(Routine_Names::SeleM1_Open);
        return;
    }
    // The file cannot be replaced while the program itself holds it open. From here on each way
    // out, including cancel and a missing template, has to go through MDIForm_Load2, or the
    // program would be left without its databases.
    FrameDb::Close();
    // The data is lost on OK: キャンセル is the default button.
    if (MsgBox(QStringLiteral("現在、使用しているデータは消去されます。"), Buttons::OKCancel, Caution, Icon::Exclamation,
               DefaultButton::Second)
        != Answer::OK) {
        MDIForm_Load2();
        return;
    }
    const QString templ = sekisan ? Ini_Sekisan_Path : Ini_Tanka_Path;
    // Turns an error number into a message: 61 tells of too little free space, 71 of a disk that
    // is not ready, and any other number is told as an invalid drive.
    auto report = [](int err) {
        if (err == 61)
            MsgBox(QStringLiteral("ディスクの空き容量が不足しています。"), Buttons::OK, QStringLiteral("エラー"));
        else if (err == 71)
            MsgBox(QStringLiteral("ディスクが準備されていません。"), Buttons::OK, QStringLiteral("エラー"));
        else
            MsgBox(QStringLiteral("指定されたドライブは無効です。"), Buttons::OK, Caution);
    };
    // Checked before the replacement touches anything, so the message can truthfully say that no
    // data was erased.
    if (!QFileInfo::exists(templ)) {
        MsgBox(QStringLiteral("初期化用のデータベースファイル（") + QFileInfo(templ).fileName()
                   + QStringLiteral("）が見つかりません。\r\nデータは消去していません。"),
               Buttons::OK, Caution);
        MDIForm_Load2();
        return;
    }
    // Under the sole use of the file, as a restore: refused while another
    // program uses it; the live file is kept under a name of its own unless
    // it holds nothing, or what the newest copy kept before holds.
    using Outcome = FrameDb::Replacement::Outcome;
    // The last argument is the mark in the name of the copy that is kept. In use and read-only are
    // looked for again in the outcome, although both were asked above, because the file's state
    // can have changed while the question stood open.
    const FrameDb::Replacement r = FrameDb::Replace_Live_File(live, templ, QStringLiteral("_初期化前"));
    // (Another program that took the file since is told once: the reopening
    // below does not tell it again.)
    if (r.outcome == Outcome::In_Use) {
        refused(FrameDb::In_Use_Text(live));
        // Has to be noted before MDIForm_Load2 runs, since it is the reopening that would tell the
        // same cause a second time.
        File1::Cause_Told(Reason::In_Use);
    } else if (r.outcome == Outcome::Read_Only) {
        refused(FrameDb::Read_Only_Text(live));
        File1::Cause_Told(Reason::Read_Only);
    } else if (r.outcome == Outcome::Done)
        MsgBox(FrameDb::Kept_Text(QStringLiteral("初期化が終了しました。"), QStringLiteral("初期化前のデータ"), r), Buttons::OK,
               QString());
    else
        report(r.err);
    // Runs after success and failure alike, because the databases were closed before the question.
    MDIForm_Load2();
}

void MDIForm1::mnuFTanni_Click()
{
    if (!Windows::Is_Shown(QStringLiteral("Main001")) && !Windows::Is_Open(QStringLiteral("EditTanni")))
        Modal(Routine_Names::EditTanni_ShowModal);
}

void MDIForm1::mnuFUser_Click()
{
    if (!Windows::Is_Shown(QStringLiteral("User1")))
        Modal(Routine_Names::User1_ShowModal);
}

void MDIForm1::mnuFPrint_Click()
{
    using namespace Declare1;
    // Without the print dialog nothing is closed for a print that cannot run.
    if (!Windows::Is_Open(QStringLiteral("Main001")) || !Routines::Has(Routine_Names::PFont1_Show))
        return;
    // The worksheet is unloaded before the detail screen it can lie over. The order also keeps the
    // amount check for later, when no window is left in front of the amount box that gets the
    // focus.
    if (Windows::Is_Shown(QStringLiteral("Main003")))
        Safe_Call(Routine_Names::Main003_Unload);
    if (Windows::Is_Shown(QStringLiteral("Main002")))
        Safe_Call(Routine_Names::Main002_Unload);
    if (Windows::Is_Shown(QStringLiteral("Main002")))   // the level could not be stored and the user kept it
        return;
    if (Amount_Missing())
        return;
    // Opens the table if it is not there yet. mnuOJikkou1_Click can refuse, for instance while the
    // other table is shown, and returns nothing, so the next check asks whether the window really
    // exists.
    if (!Windows::Is_Open(QStringLiteral("Jikkou1")))
        mnuOJikkou1_Click();
    // Every document reads the table: without it there is nothing to print.
    if (!Windows::Is_Open(QStringLiteral("Jikkou1")) || Windows::Is_Open(QStringLiteral("PFont1")))
        return;
    Safe_Call(Routine_Names::PFont1_Show);
}

// The printer setup keeps the choice in the program's own settings; the
// system's default printer is never changed.
void MDIForm1::mnuFPrinter_Click() { Printer_Choice::Choose(); }

void MDIForm1::mnuFPOption_Click() { Modal(Routine_Names::POption1_ShowModal); }

void MDIForm1::Read_Sibling_File(int kind)
{
    using namespace Declare1;
    if (!Windows::Is_Open(QStringLiteral("Main002")) || Sharing_Window_Shown())
        return;
    // Read_File_RTN takes no argument: the kind of file, 1, 12 or 13, reaches it through this
    // global, which must therefore be set just before the call.
    Read_Kind = kind;
    WorkTool1::Read_File_RTN();
}

void MDIForm1::mnuFRead1_Click() { Read_Sibling_File(1); }
void MDIForm1::mnuFRead12_Click() { Read_Sibling_File(12); }
void MDIForm1::mnuFRead13_Click() { Read_Sibling_File(13); }

void MDIForm1::mnuFRead2_Click()
{
    using namespace Declare1;
    if (Sharing_Window_Shown())
        return;
    // The detail screen comes first, so with both windows shown the file is read into the estimate
    // and not into the master. With neither shown the command ends silently.
    if (Windows::Is_Shown(QStringLiteral("Main002")))
        WorkTool1::Read_CSV_RTN();
    else if (Windows::Is_Shown(QStringLiteral("EditMast1")))
        WorkTool1::Read_Mast_CSV_RTN();
}

void MDIForm1::mnuFCSV_Click()
{
    Modu1::Get_ActiveForm_Name();
    const QString a = Declare1::Active_Form;
    // Holds the address of each routine name, so the table copies no strings. The window active at
    // the click decides, not merely one that is open.
    const std::pair<const char*, const QString*> outputs[] = {
        {"KKyaku1", &Routine_Names::KKyaku1_KKyaku1_OutPut_CSV}, {"Main003", &Routine_Names::Main003_Main003_OutPut_CSV},
        {"Jikkou1", &Routine_Names::Jikkou1_Jikkou1_OutPut_CSV}, {"Mitumori1", &Routine_Names::Mitumori1_Mitumori1_OutPut_CSV},
        {"EditMast1", &Routine_Names::EditMast1_EditMast1_OutPut_CSV}};
    // A listed window whose routine is not registered does not match, so it falls through to the
    // same message as a window without CSV output.
    for (const auto& [w, routine] : outputs)
        if (a == QLatin1String(w) && Routines::Has(*routine)) {
            Safe_Call(*routine);
            return;
        }
    MsgBox(QStringLiteral("このウィンドーは実行できません。"), Buttons::OK, QStringLiteral("CSV 変換"));
}

void MDIForm1::munFEND_Click()
{
    // Chosen while a print command runs: the window's close ends the
    // program once the command is over.
    if (ob::spooler::CommandRunning()) {
        close();
        return;
    }
    // END_RTN needs the variable to report a cancel. Nothing is done with it here: after a cancel
    // the command simply ends and the program goes on.
    int Cancel = 0;
    END_RTN(Cancel);
}

void MDIForm1::mnuHHelp_Click()
{
    QString error;
    if (!ob::help::DisplayTopic(this, Declare1::Help_File, &error))
        MsgBox(error, Buttons::OK, Caution);
}

void MDIForm1::Help_Key(QWidget* receiver)
{
    // Refreshes Active_Form, from which Topic_For chooses the page together with the widget that
    // had the key.
    Modu1::Get_ActiveForm_Name();
    QString error;
    if (!ob::help::DisplayTopic(this, Declare1::Help_File, Help_Topics::Topic_For(receiver, Declare1::Active_Form), &error))
        MsgBox(error, Buttons::OK, Caution);
}

void MDIForm1::mnuHVer_Click()
{
    Ver dialog(this);
    dialog.ShowModal();
}

// ---- Options menu -----------------------------------------------------------------------

void MDIForm1::Settle_Option_Menu()
{
    enableLanded();
    using namespace Declare1;
    auto set = [this](std::initializer_list<const char*> names, bool on) {
        for (const char* n : names)
            Item(QString::fromLatin1(n))->setEnabled(on);
    };
    // Includes the submenu itself, so that with no estimate open the whole worksheet submenu goes
    // grey and not just its entries.
    const auto works = {"mnuOWork", "mnuOWork_Sele", "mnuOWork_All", "mnuOWork_AllData", "mnuOWork_Zaiseki",
                        "mnuOWork_Other"};
    set({"mnuOZaiseki", "mnuOGroup", "mnuOMitumori1", "mnuOJikkou1", "mnuOSokohi", "mnuOMeisai"}, true);
    set(works, true);
    if (Windows::Is_Shown(QStringLiteral("SeleM1"))) {
        set({"mnuOZaiseki", "mnuOGroup", "mnuOWork", "mnuOMitumori1", "mnuOJikkou1", "mnuOSokohi"}, false);
        // Needed before this early return as well; without it the items enabled at the top would
        // stay enabled even if their routine is not registered.
        disableUnlanded();
        return;
    }
    const bool open = Windows::Is_Open(QStringLiteral("Main001"));
    set({"mnuOMitumori1", "mnuOJikkou1"}, open);
    set(works, open);
    // The reverse of the items around it: the options of the detail entry can be changed only
    // while no estimate is open, and mnuOMeisai_Click keeps to that too.
    Item(QStringLiteral("mnuOMeisai"))->setEnabled(!open);
    if (Windows::Is_Shown(QStringLiteral("Main002"))) {
        // At the first level nothing can be grouped, so a mark left from a deeper level is removed
        // when the menu opens.
        if (Kaisou <= 1)
            Item(QStringLiteral("mnuOGroup"))->setChecked(false);
        set({"mnuOMitumori1", "mnuOJikkou1", "mnuOWork_AllData", "mnuOWork_Zaiseki"}, false);
    } else {
        set({"mnuOZaiseki", "mnuOGroup", "mnuOWork_Sele", "mnuOWork_All"}, false);
    }
    // Only one worksheet can be open, so its five entries go off; the submenu itself still opens
    // and shows them grey.
    if (Windows::Is_Shown(QStringLiteral("Main003")))
        set({"mnuOWork_Sele", "mnuOWork_All", "mnuOWork_AllData", "mnuOWork_Zaiseki", "mnuOWork_Other"}, false);
    if (Windows::Is_Shown(QStringLiteral("EditMast1"))) {
        set({"mnuOZaiseki"}, true);
        set({"mnuOSokohi"}, false);
    }
    disableUnlanded();
}

void MDIForm1::mnuOZaiseki_Click()
{
    using namespace Declare1;
    // Three silent exits: the detail screen is not shown, it already shows this table, or it
    // stands at the first level, which has none.
    if (!Windows::Is_Shown(QStringLiteral("Main002")) || Sekisan_Mode == QLatin1String("zaiseki") || Kaisou <= 1)
        return;
    // The detail screen decides: a level that still holds stored lines is
    // saved first or refused.
    Safe_Call(Routine_Names::Main002_Zaiseki_Table_RTN);
}

void MDIForm1::mnuOGroup_Click()
{
    using namespace Declare1;
    if (!Windows::Is_Open(QStringLiteral("Main002")))
        return;
    QAction* item = Item(QStringLiteral("mnuOGroup"));
    if (Kaisou > 1) {
        // The detail screen refuses to group a level whose lines have lower levels.
        QVariant allowed = true;
        // The question is put only when grouping is about to be switched on; ungrouping is not
        // refused. If no such routine is registered, Call answers false, the refusal is skipped
        // and the grouping goes ahead.
        if (Group_FLG != 1 && Routines::Call(Routine_Names::Main002_Group_Allowed, {}, &allowed) && !allowed.toBool()) {
            // The click has already set the mark, so it has to be taken back when the grouping is
            // refused.
            item->setChecked(false);
            return;
        }
        // Switched before Set_Group_Color is called, which takes no argument. Any value but 1
        // counts as ungrouped and becomes 1.
        Group_FLG = Group_FLG == 1 ? 0 : 1;
        Safe_Call(Routine_Names::Main002_Set_Group_Color);
        // Set from the flag and not left to Qt's flip, so the mark is right after a call from code
        // too, where nothing has flipped it.
        item->setChecked(Group_FLG == 1);
        MsgBox(Group_FLG == 1 ? QStringLiteral("グループ化しました。") : QStringLiteral("グループ化を解除しました。"),
               Buttons::OK, Caution);
    } else {
        item->setChecked(false);
    }
}

void MDIForm1::mnuOWork_Click(const QString& how)
{
    using namespace Declare1;
    if (how == QLatin1String("other")) {
        if (Windows::Is_Open(QStringLiteral("Main001")))
            Modal(Routine_Names::SOption1_ShowModal);
        return;
    }
    // "sele" and "all" take the lines of the level in the detail screen; the two "data_all" forms
    // take the whole estimate and need no detail screen.
    const bool fromLevel = how == QLatin1String("sele") || how == QLatin1String("all");
    // A second worksheet is not opened. One over the whole estimate also waits until the detail
    // screen is closed, while one from the level needs that screen and so skips the second test.
    if (Windows::Is_Open(QStringLiteral("Main003")) || (!fromLevel && Windows::Is_Open(QStringLiteral("Main002"))))
        return;
    ob::forms::BusyPointer busy;
    if (fromLevel && Windows::Is_Shown(QStringLiteral("Main002"))) {
        // Cleared first, so that a place kept for an earlier worksheet cannot be used if the
        // detail window is not found now.
        m_detailUnderWorksheet.reset();
        // The state and place belong to the MDI frame, which is the parent of the form, so they
        // are taken from there. This has to happen before the worksheet is shown over it.
        if (QWidget* detail = Child_Window(QStringLiteral("Main002")))
            if (QWidget* sub = detail->parentWidget())
                m_detailUnderWorksheet = Child_Place{sub->windowState(), sub->geometry()};
        Work_Mode = Sekisan_Mode;
        // The filling follows only if the window came up; otherwise Form_Load2 would work on a
        // worksheet that is not there.
        if (Safe_Call(Routine_Names::Main003_Show))
            Safe_Call(Routine_Names::Main003_Form_Load2, {how});
    } else if (!fromLevel && Windows::Is_Shown(QStringLiteral("Main001"))) {
        // The two whole-estimate choices are told apart by Work_Mode alone, as Form_Load2 gets
        // "data_all" for both: "data_all_sekisan" gives "sekisan", and what remains gives
        // "zaiseki". It must be set before the worksheet is shown.
        Work_Mode = how == QLatin1String("data_all_sekisan") ? QStringLiteral("sekisan") : QStringLiteral("zaiseki");
        if (Safe_Call(Routine_Names::Main003_Show))
            Safe_Call(Routine_Names::Main003_Form_Load2, {QStringLiteral("data_all")});
    }
}

// The checks shared by the two table items: an open estimate without the
// detail screen, an estimate amount, and the other table closed.
bool MDIForm1::Table_Allowed(const QString& otherTable, const QString& refusal)
{
    using namespace Declare1;
    // Amount_Missing stands last because it shows a message and moves the focus; it must not run
    // when one of the silent tests has already refused.
    if (!Windows::Is_Open(QStringLiteral("Main001")) || Windows::Is_Shown(QStringLiteral("Main002")) || Amount_Missing())
        return false;
    if (Windows::Is_Shown(otherTable)) {
        MsgBox(refusal, Buttons::OK, Caution);
        return false;
    }
    return true;
}

bool MDIForm1::Amount_Missing()
{
    if (Text1(0).text().isEmpty()) {
        MsgBox(QStringLiteral("見積金額を入力して下さい。"), Buttons::OK, Caution);
        Text1(0).setFocus();
        return true;
    }
    // Typed and left without Enter: an amount, or told like a missing one.
    const Number_Input::Reading amount = Modu1::Yen_Reading(Text1(0).text());
    // Any text that reads as an amount passes. Otherwise the answer is true, as for an empty box,
    // so a caller stops in both cases and the message has already been given.
    if (amount.ok())
        return false;
    MsgBox(Number_Input::Cell_Message(amount, QStringLiteral("見積金額")), Buttons::OK, Caution);
    Text1(0).setFocus();
    return true;
}

void MDIForm1::mnuOMitumori1_Click()
{
    using namespace Declare1;
    if (!Table_Allowed(QStringLiteral("Jikkou1"), QStringLiteral("実行予算画面を閉じて下さい。")))
        return;
    ob::forms::BusyPointer busy;
    // Declared after the busy pointer and so ended before it. Both last to the end of the method,
    // whichever way it is left.
    const Menu_Lock lock(*this);
    // A table already open is left as it is and not filled again. The data follows only if the
    // window could be shown.
    if (!Windows::Is_Open(QStringLiteral("Mitumori1")) && Safe_Call(Routine_Names::Mitumori1_Show)) {
        // Lets waiting events through, so that the new window can appear before the filling
        // starts. The menus are locked meanwhile, so that no other command is opened from the menu
        // bar in between.
        ob::forms::DoEvents();
        Safe_Call(Routine_Names::Mitumori1_Set_Data_RTN_Sekisan);
    }
}

void MDIForm1::mnuOJikkou1_Click()
{
    using namespace Declare1;
    if (!Table_Allowed(QStringLiteral("Mitumori1"), QStringLiteral("見積書画面を閉じて下さい。")))
        return;
    ob::forms::BusyPointer busy;
    const Menu_Lock lock(*this);
    // There is no test for a table already open: choosing the item again shows the window and
    // fills it anew, unlike mnuOMitumori1_Click.
    if (Safe_Call(Routine_Names::Jikkou1_Show)) {
        ob::forms::DoEvents();
        Safe_Call(Routine_Names::Jikkou1_Set_Data_RTN_Sekisan);
        // Without purchase costs the table shows the cost set; the switch
        // itself names the basis it leaves in Genka_Mode.
        if (MOption_Data[8] == QLatin1String("0"))
            Safe_Call(Routine_Names::Jikkou1_Change_Genka);
    }
}

void MDIForm1::mnuOIME_OFF_Click(int Index)
{
    QAction* a = Item(QStringLiteral("mnuOIME_OFF(%1)").arg(Index));
    // A checkable action has already changed its mark when it was triggered
    // from the menu; a call from code reverses it here.
    if (sender() != a)
        a->setChecked(!a->isChecked());
    // All three flags are read again from the marks, not only the one clicked, so flags and marks
    // cannot drift apart.
    Declare1::IME_OFF_FLG1 = Item(QStringLiteral("mnuOIME_OFF(0)"))->isChecked() ? 1 : 0;
    Declare1::IME_OFF_FLG2 = Item(QStringLiteral("mnuOIME_OFF(1)"))->isChecked() ? 1 : 0;
    Declare1::IME_OFF_FLG3 = Item(QStringLiteral("mnuOIME_OFF(2)"))->isChecked() ? 1 : 0;
}

void MDIForm1::mnuOSokohi_Click()
{
    using namespace Declare1;
    if (!Windows::Is_Open(QStringLiteral("Main001")))
        return;
    // With the worksheet shown only its own subtotals are worked out again; the stored estimate
    // and its totals are left for a recalculation without it.
    if (Windows::Is_Shown(QStringLiteral("Main003"))) {
        Safe_Call(Routine_Names::Main003_Shoukei_Keisan);
        return;
    }
    if (Windows::Is_Shown(QStringLiteral("Main002"))) {
        // The recalculation works on stored lines, so the detail screen has to be closed and its
        // level stored first; a cancel leaves everything as it was.
        if (MsgBox(QStringLiteral("明細入力ウィンドーを閉じます。"), Buttons::OKCancel, Caution) != Answer::OK)
            return;
        Safe_Call(Routine_Names::Main002_Unload);
        if (Windows::Is_Shown(QStringLiteral("Main002")))   // the level could not be stored and the user kept it
            return;
    }
    // Subtotals first, the deepest level first, so that the totals and
    // everything printed read the same figures.
    const QString title = QStringLiteral("総計再計算");
    int mended = 0;
    try {
        mended = Keisan::Mend_Subtotals();
    } catch (const ob::dao::DaoError& e) {
        // The totals are worked out even when the subtotals could not be mended, and before the
        // message, so the figures are current with what is stored when the user reads it.
        Keisan::Goukei_Keisan();
        MsgBox(QStringLiteral("小計を修正できませんでした。\r\n") + e.description(), Buttons::OK, title);
        return;
    }
    Keisan::Goukei_Keisan();
    // The count decides the text: 3 mended rows are named with their number, while 0 gives only
    // the notice that the work is finished.
    MsgBox(mended > 0 ? QStringLiteral("小計の行を %1 行修正しました。\r\n終了しました。").arg(mended)
                      : QStringLiteral("終了しました。"),
           Buttons::OK, title);
}

void MDIForm1::mnuOMeisai_Click()
{
    if (!Windows::Is_Shown(QStringLiteral("MOption1")) && !Windows::Is_Shown(QStringLiteral("Main001")))
        Modal(Routine_Names::MOption1_ShowModal);
}

void MDIForm1::mnuOColor_Click()
{
    Color dialog(this);
    dialog.ShowModal();
}

void MDIForm1::Menu_Lock_RTN(int Lock_flg)
{
    // Only 1 locks; any other value unlocks. The six menus are switched as a whole, and the Settle
    // rules touch only the entries inside them, so unlocking does not upset a state those rules
    // have set.
    for (const char* n : {"mnuFile", "mnuEdit", "mnuVisible", "mnuOption", "mnuTool", "mnuHelp"})
        Item(QString::fromLatin1(n))->setEnabled(Lock_flg != 1);
}

// ---- View menu ----------------------------------------------------------------------------

QWidget* MDIForm1::Child_Window(const QString& name) const
{
    // Answers the first child whose form has this object name, whether it is visible or not, and
    // the form itself, not the MDI frame around it.
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == name)
            return sub->widget();
    return nullptr;
}

ob::grid::FlexGrid* MDIForm1::Child_Grid(const QString& window) const
{
    // The lookup gives nullptr for a window that is not in the area, so callers check the grid
    // before they use it.
    return GridWindow::Grid_Of(Child_Window(window));
}

void MDIForm1::Settle_View_Menu()
{
    enableLanded();
    using namespace Declare1;
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // main window is not on the screen, and the wrong one of the two items would then be offered.
    const bool shown = !Toolbar1->isHidden();
    Item(QStringLiteral("mnuVToolBar1"))->setEnabled(shown);
    Item(QStringLiteral("mnuVToolBar2"))->setEnabled(!shown);
    const auto grid = {"mnuVFix", "mnuVUnFix", "mnuVShiire1", "mnuVShiire2"};
    for (const char* n : grid)
        Item(QString::fromLatin1(n))->setEnabled(!Windows::Is_Shown(QStringLiteral("SeleM1")));
    if (!Windows::Is_Shown(QStringLiteral("SeleM1"))) {
        if (!Windows::Is_Open(QStringLiteral("Main002"))) {
            Item(QStringLiteral("mnuVFix"))->setEnabled(false);
            Item(QStringLiteral("mnuVUnFix"))->setEnabled(false);
        }
        // Both cost items need option 8 at "1" and option 7 at anything but "1". With "1" in both,
        // or "0" in option 8, they go off.
        if (MOption_Data[8] != QLatin1String("1") || MOption_Data[7] == QLatin1String("1")) {
            Item(QStringLiteral("mnuVShiire1"))->setEnabled(false);
            Item(QStringLiteral("mnuVShiire2"))->setEnabled(false);
        }
    }
    disableUnlanded();
}

void MDIForm1::mnuVFix_Click()
{
    if (!Windows::Is_Shown(QStringLiteral("Main002")))
        return;
    ob::grid::FlexGrid* grid = Child_Grid(QStringLiteral("Main002"));
    if (!grid)
        return;
    const int col = grid->Col(), cols = grid->Cols();
    // Columns count from 0 and Set_FixedCols takes a number of columns, so the current one is
    // included: in column 3 the call gets 4. Column 0 is passed over, as are positions outside the
    // grid.
    if (col > 0 && col <= cols - 1)
        Safe_Call(Routine_Names::Main002_Set_FixedCols, {col + 1});
}

void MDIForm1::mnuVUnFix_Click()
{
    // Releasing means going back to one fixed column, the first, not to none.
    if (Windows::Is_Shown(QStringLiteral("Main002")))
        Safe_Call(Routine_Names::Main002_Set_FixedCols, {1});
}

void MDIForm1::mnuVShiire1_Click()
{
    if (Windows::Is_Shown(QStringLiteral("Main002")))
        Safe_Call(Routine_Names::Main002_Set_Shiire_Visible, {false});
}

void MDIForm1::mnuVShiire2_Click()
{
    if (Windows::Is_Shown(QStringLiteral("Main002")))
        Safe_Call(Routine_Names::Main002_Set_Shiire_Visible, {true});
}

void MDIForm1::mnuVToolBar1_Click()
{
    Toolbar1->setVisible(false);
    // The layout has to take in the change of the toolbar before the left pane is laid out again,
    // or it would be measured against the old inner area.
    ob::forms::DoEvents();
    Resize_Picture1_RTN();
}

void MDIForm1::mnuVToolBar2_Click()
{
    Toolbar1->setVisible(true);
    ob::forms::DoEvents();
    MDIForm_Resize();
}

// ---- Tools menu -------------------------------------------------------------------------

void MDIForm1::Settle_Tool_Menu()
{
    enableLanded();
    // Offered only over an estimate or a master, the places where mnuTDentaku_Click has somewhere
    // to put a result.
    Item(QStringLiteral("mnuTDentaku"))->setEnabled(Windows::Is_Shown(QStringLiteral("Main001")) || Windows::Is_Shown(QStringLiteral("EditMast1")));
    disableUnlanded();
}

void MDIForm1::mnuTool_Maintenance(const QString& routine)
{
    // The tools copy, restore or repair whole database files, so they do not start while an
    // estimate or a master is being edited. Here the user is told why, as the Tools rule leaves
    // these items enabled.
    if (Windows::Is_Shown(QStringLiteral("Main001")) || Windows::Is_Shown(QStringLiteral("EditMast1"))) {
        MsgBox(QStringLiteral("編集中の画面を終了してください。"), Buttons::OK, QStringLiteral("注意"));
        return;
    }
    Safe_Call(routine);
}

void MDIForm1::mnuTDentaku_Click()
{
    using namespace Declare1;
    Modu1::Get_ActiveForm_Name();
    // A copy, taken before the dialog opens: Active_Form is shared and can be rewritten while the
    // dialog runs, and the result belongs to the window that was active at the click.
    const QString active = Active_Form;
    if (active != QLatin1String("Main002") && active != QLatin1String("Main003") && active != QLatin1String("Main001")
        && active != QLatin1String("EditMast1"))
        return;
    // Cleared first, so that 0 after the dialog means no value was handed over and the command
    // ends there.
    Dentaku_FLG = 0;
    if (!Modal(Routine_Names::Dentaku_ShowModal) || Dentaku_FLG == 0)
        return;
    const QString value = ob::rt::NumText(Dentaku_Value);
    // Asked again after the dialog, because the window has to be still on the screen to take the
    // value. The detail screen and the worksheet get no argument here; only the two branches below
    // use the text.
    if (active == QLatin1String("Main002") && Windows::Is_Shown(QStringLiteral("Main002"))) {
        Safe_Call(Routine_Names::Main002_Set_from_Dentaku);
    } else if (active == QLatin1String("Main003") && Windows::Is_Shown(QStringLiteral("Main003"))) {
        Safe_Call(Routine_Names::Main003_Set_from_Dentaku);
    } else if (active == QLatin1String("Main001")) {
        if (MsgBox(QStringLiteral("見積金額にセットします。"), Buttons::OKCancel, QStringLiteral("電卓")) == Answer::OK) {
            Text1(0).setText(value);
            // Setting the text alone does not take the amount over; this runs the same step as the
            // button beside the box.
            Command1_Click();
        }
    } else if (active == QLatin1String("EditMast1") && Windows::Is_Shown(QStringLiteral("EditMast1"))) {
        // Not into the row numbers, the hidden key or column 4 (単位, or the 丸太 check box).
        ob::grid::FlexGrid* grid = Child_Grid(QStringLiteral("EditMast1"));
        // Row 0 holds the headings, so it is left out along with the columns named above.
        if (grid && grid->Row() != 0 && grid->Col() != 0 && grid->Col() != 1 && grid->Col() != 4)
            grid->SetTextMatrix(grid->Row(), grid->Col(), value);
    }
}
