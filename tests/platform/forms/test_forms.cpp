#include "forms/Controls.h"
#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/KeyedTree.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ob::forms;

namespace {
class ProbeForm : public Form {
public:
    using Form::Form;
    int loads = 0, unloads = 0, resizes = 0, activations = 0;
    int refuse = 0;
protected:
    void Form_Load() override { ++loads; }
    void Form_Activate() override { ++activations; }
    void Form_Resize() override { ++resizes; }
    void Form_Unload(int& Cancel) override
    {
        ++unloads;
        Cancel = refuse;
    }
};
} // namespace

TEST(Prompter, ScriptedAnswersAndRecordsQuestions)
{
    ScriptedPrompter p;
    p.answers = {Answer::Cancel, Answer::Yes};
    EXPECT_EQ(MsgBox(QStringLiteral("積算システムを終了します。"), Buttons::OKCancel), Answer::Cancel);
    EXPECT_EQ(MsgBox("q", Buttons::YesNo, QStringLiteral("注　意")), Answer::Yes);
    ASSERT_EQ(p.asked.size(), 2u);
    EXPECT_EQ(p.asked[0].text, QStringLiteral("積算システムを終了します。"));
    EXPECT_EQ(p.asked[1].title, QStringLiteral("注　意"));
    EXPECT_EQ(p.unexpected, 0);
    // A question nobody scripted is counted and answered with the first button.
    EXPECT_EQ(MsgBox("x", Buttons::OKCancel), Answer::OK);
    EXPECT_EQ(p.unexpected, 1);
}

// Enter on a box presses its default button: the first unless the caller
// names another; a button beyond the box's last falls back to the first.
// The scripted prompter records the default and answers an unscripted
// question with it.
TEST(Prompter, DefaultButtonOnScreenAndScripted)
{
    struct Case { Buttons buttons; DefaultButton def; Answer enter; };
    const Case cases[] = {
        {Buttons::OK, DefaultButton::First, Answer::OK},
        {Buttons::OK, DefaultButton::Second, Answer::OK},
        {Buttons::OKCancel, DefaultButton::First, Answer::OK},
        {Buttons::OKCancel, DefaultButton::Second, Answer::Cancel},
        {Buttons::YesNo, DefaultButton::Second, Answer::No},
        {Buttons::YesNoCancel, DefaultButton::Second, Answer::No},
        {Buttons::YesNoCancel, DefaultButton::Third, Answer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.buttons) * 10 + int(c.def));
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
        ScreenPrompter screen;
        EXPECT_EQ(screen.message("q", "t", c.buttons, Icon::None, c.def), c.enter);

        ScriptedPrompter p;
        EXPECT_EQ(MsgBox("q", c.buttons, "t", Icon::None, c.def), c.enter);
        ASSERT_EQ(p.asked.size(), 1u);
        EXPECT_EQ(p.asked[0].defaultButton, c.def);
        EXPECT_EQ(p.unexpected, 1);
    }
}

TEST(Prompter, FileDialogsCancelGivesNoValue)
{
    ScriptedPrompter p;
    p.files = {std::nullopt, QStringLiteral("/tmp/a.CSV")};
    EXPECT_FALSE(prompter().openFile({"t", "CSV (*.CSV)|*.CSV", "", ""}).has_value());
    auto f = prompter().saveFile({"t", "", "", ""});
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(*f, "/tmp/a.CSV");
    EXPECT_EQ(p.fileRequests[0].filter, "CSV (*.CSV)|*.CSV");
}

TEST(Prompter, QtFilterFromPairs)
{
    EXPECT_EQ(ScreenPrompter::qtFilter("CSV (*.CSV)|*.CSV|All|*.*"), "CSV (*.CSV);;All (*.*)");
    EXPECT_EQ(ScreenPrompter::qtFilter("Q2|*.Q2;*.q2"), "Q2 (*.Q2 *.q2)");
}

TEST(Prompter, UninstallRestoresScreenPrompter)
{
    {
        ScriptedPrompter p;
        EXPECT_EQ(&prompter(), &p);
    }
    EXPECT_NE(dynamic_cast<ScreenPrompter*>(&prompter()), nullptr);
}

TEST(Units, BgrAndRgb)
{
    struct Case { std::uint32_t bgr; int r, g, b; };
    for (const Case& c : {Case{0xFFFFC0, 192, 255, 255}, Case{0x80FFFF, 255, 255, 128}, Case{0x80FF80, 128, 255, 128},
                          Case{0x000000, 0, 0, 0}, Case{0xFF0000, 0, 0, 255}}) {
        QColor q = bgr(c.bgr);
        EXPECT_EQ(q, QColor(c.r, c.g, c.b)) << std::hex << c.bgr;
        EXPECT_EQ(RGB(c.r, c.g, c.b), c.bgr);
        EXPECT_EQ(toBgr(q), c.bgr);
    }
}

TEST(Units, TwipsByLogicalDpi)
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    EXPECT_EQ(twipsToPixels(1440), qRound(dpi));
    EXPECT_EQ(twipsToPixels(0), 0);
    EXPECT_EQ(twipsToPixels(300), qRound(300 * dpi / 1440));
    EXPECT_NEAR(pixelsToTwips(twipsToPixels(2880)), 2880, 1440 / dpi);
}

TEST(Units, FontSubstitution)
{
    EXPECT_EQ(substituteFontFamily(QStringLiteral("ＭＳ Ｐゴシック")), "IPAPGothic");
    EXPECT_EQ(substituteFontFamily(QStringLiteral("ＭＳ Ｐ明朝")), "IPAPMincho");
    EXPECT_EQ(substituteFontFamily(QStringLiteral("ＭＳ ゴシック")), "IPAGothic");
    EXPECT_EQ(substituteFontFamily(QStringLiteral("ＭＳ 明朝")), "IPAMincho");
    EXPECT_EQ(substituteFontFamily("Sans"), "Sans");
    QFont f = makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75, true);
    EXPECT_EQ(f.family(), "IPAPGothic");
    EXPECT_TRUE(f.bold());
}

TEST(FormEvents, LoadOnceUnloadCancellable)
{
    ProbeForm f("Probe");
    f.Show();
    f.Load();
    EXPECT_EQ(f.loads, 1);
    EXPECT_TRUE(f.IsLoaded());
    f.refuse = 1;
    EXPECT_FALSE(f.Unload());
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_TRUE(f.isVisible());
    f.refuse = 0;
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.unloads, 2);
    // Loading again after an unload runs the load event again.
    f.Show();
    EXPECT_EQ(f.loads, 2);
    f.Unload();
}

TEST(FormEvents, MdiChildRefusesClose)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* f = new ProbeForm("Jikkou1");
    f->ShowInMdi(&area);
    ASSERT_NE(f->MdiWindow(), nullptr);
    EXPECT_EQ(area.subWindowList().size(), 1);
    f->refuse = 1;
    f->MdiWindow()->close();   // the close box of the child window
    EXPECT_TRUE(f->IsLoaded());
    EXPECT_TRUE(f->MdiWindow()->isVisible());
    f->refuse = 0;
    EXPECT_TRUE(f->Unload());
    EXPECT_FALSE(f->MdiWindow()->isVisible());
    f->resize(300, 200);
    f->ShowInMdi(&area);
    EXPECT_EQ(f->loads, 2);
    EXPECT_GE(f->resizes, 1);
}

TEST(ControlArrays, IndexedAccessAndLookup)
{
    QWidget w;
    ControlArray<QLineEdit> Text1("Text1");
    for (int i = 0; i <= 10; ++i)
        Text1.Add(i, new QLineEdit(&w));
    Text1(3).setText("abc");
    EXPECT_EQ(Text1(3).text(), "abc");
    EXPECT_EQ(Text1(3).objectName(), "Text1(3)");
    EXPECT_EQ(Text1.LBound(), 0);
    EXPECT_EQ(Text1.UBound(), 10);
    EXPECT_EQ(Text1.IndexOf(&Text1(7)), 7);
    EXPECT_EQ(Text1.IndexOf(&w), -1);
    EXPECT_THROW(Text1(11), std::out_of_range);
}

TEST(Controls, ColoursAndBusyToolbar)
{
    QLabel l;
    SetBackColor(&l, QColor(156, 206, 255));
    EXPECT_EQ(BackColor(&l), QColor(156, 206, 255));
    SetForeColor(&l, Qt::red);
    EXPECT_EQ(ForeColor(&l), QColor(Qt::red));

    KeyedToolBar bar;
    bar.AddButton("ToolB_Add", QStringLiteral("行挿入"), QStringLiteral("行の挿入"));
    QStringList pressed;
    QObject::connect(&bar, &KeyedToolBar::ButtonClick, [&](const QString& k) { pressed << k; });
    bar.Press("ToolB_Add");
    {
        BusyPointer busy;
        EXPECT_TRUE(BusyPointer::isBusy());
        bar.Press("ToolB_Add");
    }
    EXPECT_FALSE(BusyPointer::isBusy());
    EXPECT_EQ(pressed, QStringList{"ToolB_Add"});
    EXPECT_EQ(bar.Button("ToolB_Add")->toolTip(), QStringLiteral("行の挿入"));
}

TEST(Controls, MenuSettledOnOpenAndStatusPanels)
{
    QMenu m;
    QAction* a = m.addAction("x");
    bool open = false;
    OnMenuOpen(&m, [&] { a->setEnabled(open); });
    Q_EMIT m.aboutToShow();
    EXPECT_FALSE(a->isEnabled());
    open = true;
    Q_EMIT m.aboutToShow();
    EXPECT_TRUE(a->isEnabled());

    PanelStatusBar sb;
    EXPECT_EQ(sb.AddPanel(3000), 1);
    EXPECT_EQ(sb.AddPanel(), 2);
    sb.SetPanelText(2, QStringLiteral("\u00A51,234"));
    EXPECT_EQ(sb.PanelText(2), QStringLiteral("\u00A51,234"));
    EXPECT_EQ(sb.PanelText(3), QString());

    // Panels hide and show by number, keep their texts, and report a double
    // click with their number; numbers outside the panels do nothing.
    EXPECT_EQ(sb.AddPanel(), 3);
    sb.show();
    sb.SetPanelVisible(2, false);
    sb.SetPanelVisible(9, false);
    EXPECT_FALSE(sb.PanelVisible(2));
    EXPECT_TRUE(sb.PanelVisible(1));
    EXPECT_TRUE(sb.PanelVisible(3));
    EXPECT_FALSE(sb.PanelVisible(0));
    EXPECT_EQ(sb.PanelText(2), QStringLiteral("\u00A51,234"));
    sb.SetPanelVisible(2, true);
    EXPECT_TRUE(sb.PanelVisible(2));
    sb.SetPanelToolTip(3, QStringLiteral("ダブルクリック"));
    EXPECT_EQ(sb.PanelToolTip(3), QStringLiteral("ダブルクリック"));
    EXPECT_EQ(sb.PanelToolTip(4), QString());

    std::vector<int> clicked;
    QObject::connect(&sb, &PanelStatusBar::PanelDblClick, [&](int i) { clicked.push_back(i); });
    const auto labels = sb.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    for (QLabel* l : {labels[2], labels[0]}) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), l->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(l, &dbl);
    }
    EXPECT_EQ(clicked, (std::vector<int>{3, 1}));
}

TEST(Clipboard, TextRoundTrip)
{
    Clipboard::Clear();
    Clipboard::SetText("a\tb\r\nc\td\r\n");
    EXPECT_EQ(Clipboard::GetText(), "a\tb\r\nc\td\r\n");
}

TEST(KeyedTreeView, AddByParentRemoveSubtreeHighlight)
{
    KeyedTree t;
    EXPECT_TRUE(t.AddNode("", "k", QStringLiteral("見積概要")));
    EXPECT_TRUE(t.AddNode("", "s", QStringLiteral("内訳明細")));
    EXPECT_TRUE(t.AddNode("s", "s0_1", "a"));
    EXPECT_TRUE(t.AddNode("s0_1", "s0_1_5", "b"));
    EXPECT_TRUE(t.AddNode("s0_1_5", "s0_1_5_9", "c"));
    EXPECT_TRUE(t.AddNode("s", "s0_2", "d"));
    EXPECT_FALSE(t.AddNode("s", "s0_2", "dup"));
    EXPECT_FALSE(t.AddNode("missing", "x", "x"));
    EXPECT_EQ(t.ChildKeys("s"), (QStringList{"s0_1", "s0_2"}));
    EXPECT_EQ(t.ParentKey("s0_1_5_9"), "s0_1_5");

    t.EnsureVisible("s0_1_5_9");
    EXPECT_TRUE(t.IsExpanded("s0_1"));
    EXPECT_TRUE(t.IsExpanded("s0_1_5"));

    t.SetDropHighlight("s0_1_5");
    EXPECT_EQ(t.DropHighlightKey(), "s0_1_5");
    t.SetSelectedNode("s0_2");
    EXPECT_EQ(t.SelectedKey(), "s0_2");
    EXPECT_EQ(t.DropHighlightKey(), "s0_1_5");   // apart from the selection

    EXPECT_TRUE(t.RemoveNode("s0_1"));
    EXPECT_FALSE(t.Exists("s0_1_5"));
    EXPECT_FALSE(t.Exists("s0_1_5_9"));
    EXPECT_EQ(t.DropHighlightKey(), "");
    EXPECT_EQ(t.NodeCount(), 3);
    EXPECT_FALSE(t.RemoveNode("s0_1"));
    // A removed key can be used again.
    EXPECT_TRUE(t.AddNode("s", "s0_1", "again"));

    QStringList clicked;
    QObject::connect(&t, &KeyedTree::NodeClick, [&](const QString& k) { clicked << k; });
    Q_EMIT t.itemClicked(t.Item("s0_2"), 0);
    EXPECT_EQ(clicked, QStringList{"s0_2"});
}

TEST(Prompter, PrinterAndFontDialogsScripted)
{
    ScriptedPrompter p;
    p.printers = {std::nullopt, QStringLiteral("PDF")};
    p.fonts = {QFont("IPAGothic")};
    EXPECT_FALSE(prompter().choosePrinter(QStringLiteral("プリンターの設定"), QString()).has_value());
    EXPECT_EQ(prompter().choosePrinter(QString(), QStringLiteral("事務所")).value_or(""), "PDF");
    EXPECT_EQ(p.printersOffered, (std::vector<QString>{QString(), QStringLiteral("事務所")}));
    EXPECT_EQ(prompter().chooseFont(QFont(), QString())->family(), "IPAGothic");
    EXPECT_FALSE(prompter().chooseFont(QFont(), QString()).has_value());
    EXPECT_EQ(p.unexpected, 1);
}

TEST(FormEvents, ModalShowReturnsWhenUnloaded)
{
    ProbeForm f("Color");
    QTimer::singleShot(0, &f, [&] {
        f.refuse = 1;
        f.Unload();   // refused: the dialog stays
        f.refuse = 0;
        QTimer::singleShot(0, &f, [&] { f.Unload(); });
    });
    f.ShowModal();
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.unloads, 2);
    EXPECT_FALSE(f.isVisible());
}

TEST(FormEvents, MdiChildActivation)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    area.activateWindow();
    QApplication::processEvents();
    auto* a = new ProbeForm("Main001");
    auto* b = new ProbeForm("Main002");
    a->ShowInMdi(&area);
    b->ShowInMdi(&area);
    const int before = a->activations;
    area.setActiveSubWindow(a->MdiWindow());
    EXPECT_EQ(area.activeSubWindow(), a->MdiWindow());
    EXPECT_EQ(a->activations, before + 1);
    EXPECT_GE(b->activations, 1);
}

TEST(KeyedTreeView, DeepNodesScrollSidewaysInANarrowPane)
{
    KeyedTree t;
    t.resize(160, 300);
    QString parent = "s";
    t.AddNode("", parent, QStringLiteral("内訳明細"));
    for (int level = 1; level <= 10; ++level) {
        const QString key = parent + "_" + QString::number(level);
        t.AddNode(parent, key, QStringLiteral("第%1階層の明細名称").arg(level));
        parent = key;
    }
    t.EnsureVisible(parent);
    t.show();
    QApplication::processEvents();
    EXPECT_GT(t.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(t.header()->sectionSize(0), t.viewport()->width());
}
