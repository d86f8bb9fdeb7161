/*
 * Exercises the window toolkit against real Qt widgets: prompts and dialogs, colours, units, form
 * events, control arrays, bars and the keyed tree. A ScriptedPrompter becomes the current prompter
 * as soon as it is made and stays so until it is destroyed; tests queue its answers before a call
 * and read the recorded questions after it. Calls that block in a modal loop need a timer armed
 * beforehand to act from inside that loop. ProbeForm counts the events a form receives, and the
 * larger tree tests compare the tree with a simple record of what it should hold.
 */
#include "forms/Controls.h"
#include "forms/ControlArray.h"
#include "forms/Form.h"
#include "forms/KeyedTree.h"
#include "forms/Prompter.h"
#include "forms/Runtime.h"
#include "forms/Units.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <memory>
#include <stdexcept>
#include <utility>

using namespace ob::forms;

namespace {
// Counts the events it receives and can refuse to be unloaded, so a test can tell how often an
// event ran and not only what state the form ended in.
class ProbeForm : public Form {
public:
    using Form::Form;
    int loads = 0, unloads = 0, resizes = 0, activations = 0;
    // Copied into Cancel at each unload: 0 lets the form go, 1 keeps it loaded.
    int refuse = 0;
protected:
    void Form_Load() override { ++loads; }
    void Form_Activate() override { ++activations; }
    void Form_Resize() override { ++resizes; }
    void Form_Unload(int& Cancel) override
    {
        // Counted before the answer is given, so refused unloads count too: one refusal and one
        // success make 2.
        ++unloads;
        Cancel = refuse;
    }
};
} // namespace

// Answers are taken from the queue in order, Cancel for the first question and Yes for the second.
// MsgBox() is not handed the prompter; it finds the installed one by itself.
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
    // `enter` is the answer that pressing Enter must give, on the screen and from the scripted
    // prompter alike.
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
        // message() blocks until the box is closed, so the key press has to be queued first; the
        // timer then fires inside the box's own event loop, when the box is the active modal
        // widget. Sending the event straight to the box makes the test independent of keyboard
        // focus.
        QTimer::singleShot(0, [] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
        ScreenPrompter screen;
        EXPECT_EQ(screen.message("q", "t", c.buttons, Icon::None, c.def), c.enter);

        // No answers are queued, so the question is counted as unexpected and answered with the
        // default button, which must match what Enter gave on the screen. Note the argument order:
        // MsgBox() takes the buttons before the title, message() after it.
        ScriptedPrompter p;
        EXPECT_EQ(MsgBox("q", c.buttons, "t", Icon::None, c.def), c.enter);
        ASSERT_EQ(p.asked.size(), 1u);
        EXPECT_EQ(p.asked[0].defaultButton, c.def);
        EXPECT_EQ(p.unexpected, 1);
    }
}

// A box whose text is shorter than its title still shows the whole title;
// an empty title stays blank (Qt would show the program's name instead).
TEST(Prompter, MessageBoxShowsItsWholeTitleOrABlank)
{
    struct Case { const char* text; const char* title; const char* shown; };
    const Case cases[] = {
        {"終了しました。", "総計再計算", "総計再計算"},
        {"選択画面を再表示します。", "", " "},
        {"OK", "エラーが発生しました", "エラーが発生しました"},
    };
    for (const Case& c : cases) {
        int width = 0;
        QString shown;
        // Width and title are read while the box is open, because nothing of it is left to ask
        // once message() has returned.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            width = box->width();
            shown = box->windowTitle();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &press);
        });
        ScreenPrompter screen;
        screen.message(QString::fromUtf8(c.text), QString::fromUtf8(c.title), Buttons::OK, Icon::Information,
                       DefaultButton::First);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.title;
        EXPECT_GE(width, ScreenPrompter::widthForTitle(QString::fromUtf8(c.title))) << c.title;
    }
    // The least width holds the title in a larger bold font and the title bar's buttons.
    QFont bold = QApplication::font();
    // The bound is the title's width in the application's bold font plus 3 * 24 = 72 pixels;
    // widthForTitle() has to exceed it, not just reach it.
    bold.setBold(true);
    EXPECT_GT(ScreenPrompter::widthForTitle(QStringLiteral("総計再計算")),
              QFontMetrics(bold).horizontalAdvance(QStringLiteral("総計再計算")) + 3 * 24);
}

// The caption and the window title part ways for an empty text: Caption() gives back the empty
// string that was set, while the window carries a single space. Any other caption goes to both
// unchanged.
TEST(Forms, EmptyCaptionShowsABlankTitle)
{
    Form f(QStringLiteral("MyMSG1"));
    f.SetCaption(QString());
    EXPECT_EQ(f.Caption(), QString());
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" "));
    f.SetCaption(QStringLiteral("使用者情報"));
    EXPECT_EQ(f.Caption(), QStringLiteral("使用者情報"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("使用者情報"));
}

// Open and save requests draw on the same queue. A nullopt in it stands for a cancelled dialog,
// which must come back as no value and not as an empty path.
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

// Every pattern list the program's file dialogs pass, in the original's form.
struct FilterCase {
    // Input: descriptions and patterns in turn, divided by bars, with semicolons between the
    // patterns of one entry.
    const char* filter;
    // The filter string Qt must get: entries joined by ";;", patterns in brackets and divided by
    // spaces.
    const char* qt;
};
// The rows fix the rules of the conversion. Patterns already named in the description are not
// added twice, but "Q2|*.Q2;*.q2" gains them and becomes "Q2 (*.Q2 *.q2)". One or two closing bars
// add no empty entry, the space inside "( *.tif)" goes, and a list without a description gives the
// brackets alone.
const FilterCase Program_Filters[] = {
    {"画像(*.BMP;*.JPG)|*.BMP;*.JPG|", "画像(*.BMP *.JPG)"},
    {"Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|TIFF ( *.tif)|*.tif|All Files (*.*)|*.*||",
     "Bitmap (*.bmp);;JPEG (*.jpg);;TIFF (*.tif);;All Files (*.*)"},
    {"ORBELホーム 構造ファイル (*.Q2)|*.Q2|", "ORBELホーム 構造ファイル (*.Q2)"},
    {"ORBELホーム 建具ファイル (*.Q3)|*.Q3|", "ORBELホーム 建具ファイル (*.Q3)"},
    {"ORBELホーム 面積ファイル (*.Q4)|*.Q4|", "ORBELホーム 面積ファイル (*.Q4)"},
    {"CSV ファイル (*.CSV)|*.CSV|", "CSV ファイル (*.CSV)"},
    {"CSV ファイル (*.csv)|*.csv|", "CSV ファイル (*.csv)"},
    {"CSVファイル(*.CSV)|*.CSV", "CSVファイル(*.CSV)"},
    {"テキスト ファイル (*.txt)|*.txt|", "テキスト ファイル (*.txt)"},
    {"バックアップDB(*.mit)|*.mit|全てのファイル(*.*)|*.*", "バックアップDB(*.mit);;全てのファイル(*.*)"},
    {"バックアップDB(*.mst)|*.mst|全てのファイル(*.*)|*.*", "バックアップDB(*.mst);;全てのファイル(*.*)"},
    {"CSV (*.CSV)|*.CSV|All|*.*", "CSV (*.CSV);;All (*.*)"},
    {"Q2|*.Q2;*.q2", "Q2 (*.Q2 *.q2)"},
    {"*.CSV;*.TXT", "(*.CSV *.TXT)"},
    {"", ""},
};

TEST(Prompter, QtFilterFromPairs)
{
    for (const FilterCase& c : Program_Filters)
        EXPECT_EQ(ScreenPrompter::qtFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.qt)) << c.filter;
}

// The names the open dialog lists in `dir` under its first filter.
QStringList listedFiles(QFileDialog& dialog, const QString& dir)
{
    // Qt's own dialog keeps its file system model as a child object, and this function reads the
    // listing from there. A dialog without that model gives an empty list, which fails the
    // caller's comparison.
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return {};
    const QModelIndex root = model->index(dir);
    QStringList names;
    // The model reads the folder in the background, so the names arrive through the event loop and
    // have to be waited for. The loop leaves at the twelfth round at the earliest (attempt 11),
    // and only when something is listed, so that a first, incomplete listing is not taken for the
    // result; it gives up after 200 rounds.
    for (int attempt = 0; attempt < 200; ++attempt) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (model->canFetchMore(root))
            model->fetchMore(root);
        // Started afresh in each round, since rows may have come or gone in the meantime.
        names.clear();
        for (int i = 0; i < model->rowCount(root); ++i)
            names << model->fileName(model->index(i, 0, root));
        if (attempt > 10 && !names.isEmpty())
            break;
        QThread::msleep(5);
    }
    // Sorted because the order of the model's rows is not what is being checked; the caller sorts
    // its expected names likewise.
    names.sort();
    return names;
}

// The same folder is listed under each filter, and the case of an ending must not matter either
// way: "*.CSV" and "*.csv" both list e.CSV, f.csv and g.Csv.
TEST(Prompter, FileDialogListsEachFilterWhateverTheCase)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // No two names differ in case alone, so the files stay apart on a file system that ignores
    // case too. note.txt matches none of the filters and must not turn up.
    const QStringList files = {"a.Q2", "b.q2", "c.Q3", "d.q4", "e.CSV", "f.csv", "g.Csv", "h.mit",
                               "i.MIT", "j.mst", "logo.bmp", "LOGO2.BMP", "photo.Jpg", "note.txt"};
    // Only the names count, so opening a file for writing and leaving it empty is enough.
    for (const QString& f : files) {
        QFile out(tmp.filePath(f));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* filter;
        QStringList listed;
    };
    const Case cases[] = {
        {"画像(*.BMP;*.JPG)|*.BMP;*.JPG|", {"LOGO2.BMP", "logo.bmp", "photo.Jpg"}},
        {"ORBELホーム 構造ファイル (*.Q2)|*.Q2|", {"a.Q2", "b.q2"}},
        {"ORBELホーム 建具ファイル (*.Q3)|*.Q3|", {"c.Q3"}},
        {"ORBELホーム 面積ファイル (*.Q4)|*.Q4|", {"d.q4"}},
        {"CSV ファイル (*.CSV)|*.CSV|", {"e.CSV", "f.csv", "g.Csv"}},
        {"CSV ファイル (*.csv)|*.csv|", {"e.CSV", "f.csv", "g.Csv"}},
        {"バックアップDB(*.mit)|*.mit|全てのファイル(*.*)|*.*", {"h.mit", "i.MIT"}},
        {"バックアップDB(*.mst)|*.mst|全てのファイル(*.*)|*.*", {"j.mst"}},
    };
    for (const Case& c : cases) {
        QFileDialog dialog;
        ScreenPrompter::prepareFileDialog(dialog, {"t", QString::fromUtf8(c.filter), tmp.path(), ""}, false);
        // listedFiles() depends on this option: a native dialog would have no QFileSystemModel to
        // look into.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QStringList want = c.listed;
        want.sort();
        EXPECT_EQ(listedFiles(dialog, tmp.path()).join(' ').toStdString(), want.join(' ').toStdString()) << c.filter;
    }
}

// The scripted prompter takes itself out when its scope ends. Were it to stay installed, later
// calls of prompter() would reach a destroyed object.
TEST(Prompter, UninstallRestoresScreenPrompter)
{
    {
        ScriptedPrompter p;
        EXPECT_EQ(&prompter(), &p);
    }
    EXPECT_NE(dynamic_cast<ScreenPrompter*>(&prompter()), nullptr);
}

// The contrast runs from 1 for equal colours to 21 for black and white and does not depend on
// which of the two is the ground. The bounds leave a little room for rounding; #777777 on white
// falls just around 4.5, the limit the tests below ask for.
TEST(Colours, ContrastOfColours)
{
    struct Case { QColor a, b; double least, most; };
    const Case cases[] = {
        {Qt::black, Qt::white, 20.9, 21.1},
        {Qt::white, Qt::black, 20.9, 21.1},
        {QColor(0x77, 0x77, 0x77), Qt::white, 4.4, 4.6},
        {QColor(0xbe, 0xbe, 0xbe), QColor(0xef, 0xef, 0xef), 1.0, 1.8},   // Qt's own disabled text
        {Qt::red, Qt::red, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        const double k = contrast(c.a, c.b);
        EXPECT_GE(k, c.least) << c.a.name().toStdString() << " on " << c.b.name().toStdString();
        EXPECT_LE(k, c.most) << c.a.name().toStdString() << " on " << c.b.name().toStdString();
    }
}

TEST(Colours, DisabledTextsReadOnLightAndDarkGrounds)
{
    QPalette dark;
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
        dark.setColor(role, QColor(0x30, 0x30, 0x30));
    // setColor() without a group sets the colour for every group, so disabled ButtonText and Text
    // begin equal to the enabled ones. They read well enough, but must be changed to look
    // disabled.
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, QColor(0xf0, 0xf0, 0xf0));
    // The opposite difficulty: 0x40 on a ground of 0x30 can hardly be told apart and has to be
    // made lighter.
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette palettes[] = {fusion->standardPalette(), dark};
    const std::pair<QPalette::ColorRole, QPalette::ColorRole> roles[] = {
        {QPalette::WindowText, QPalette::Window}, {QPalette::ButtonText, QPalette::Button}, {QPalette::Text, QPalette::Base}};
    for (const QPalette& given : palettes) {
        const QPalette p = readableDisabled(given);
        for (const auto& [text, ground] : roles) {
            const QColor d = p.color(QPalette::Disabled, text);
            EXPECT_GE(contrast(d, p.color(QPalette::Disabled, ground)), 4.5) << int(text);
            EXPECT_NE(d, p.color(QPalette::Active, text)) << "a disabled text still looks disabled";
            EXPECT_EQ(p.color(QPalette::Active, text), given.color(QPalette::Active, text));
        }
    }
}

// A control given a back colour keeps its disabled caption readable on it,
// whatever its fore colour, as long as the enabled caption reads there.
TEST(Colours, BackColourKeepsDisabledTextReadable)
{
    // Each fore colour reads well on its back colour when enabled, so there is room for a disabled
    // shade between the two; light and dark grounds both occur.
    struct Case { QColor fore, back; };
    const Case cases[] = {{Qt::black, QColor(156, 206, 206)}, {Qt::black, Qt::white},
                          {Qt::black, QColor(255, 255, 192)}, {Qt::white, QColor(0x20, 0x20, 0x60)},
                          {QColor(0, 0, 128), QColor(192, 255, 255)}};
    for (const Case& c : cases) {
        QLabel label(QStringLiteral("自動入力"));
        SetForeColor(&label, c.fore);
        SetBackColor(&label, c.back);
        // Read only after both setters have run, since the disabled shade depends on fore and back
        // colour together.
        const QColor disabled = label.palette().color(QPalette::Disabled, QPalette::WindowText);
        EXPECT_GE(contrast(disabled, c.back), 4.5) << c.back.name().toStdString();
        EXPECT_NE(disabled, c.fore) << c.back.name().toStdString();
    }
}

// A focused button shows a mark that stands out on its face in every theme
// colour (and the system's), where the style alone drew little or none.
TEST(Colours, AFocusedButtonShowsAMarkOnEveryFace)
{
    Install_Focus_Mark();
    const QColor faces[] = {QColor(0, 206, 206), QColor(156, 206, 206), QColor(148, 206, 99), buttonFaceColor(),
                            QColor(0x20, 0x20, 0x60)};
    for (const QColor& face : faces) {
        SCOPED_TRACE(face.name().toStdString());
        QWidget window;
        window.resize(200, 80);
        // The second button is there to take the focus, so that the first can be pictured without
        // it.
        auto* other = new QPushButton(QStringLiteral("他"), &window);
        other->setGeometry(110, 10, 80, 25);
        auto* button = new QPushButton(QStringLiteral("内訳"), &window);
        button->setGeometry(10, 10, 80, 25);
        SetBackColor(button, face);
        window.show();
        window.activateWindow();
        // A widget has the focus only while its window is active; without this wait the two
        // pictures could come out the same.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QApplication::processEvents();
        // The same button is pictured twice with nothing but the focus changed in between, so a
        // pixel that differs belongs to the mark.
        const QImage plain = button->grab().toImage();
        // The focus is given as if by the Tab key, the way a keyboard user arrives at the button.
        button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(button->hasFocus());
        const QImage focused = button->grab().toImage();
        ASSERT_EQ(plain.size(), focused.size());
        int marked = 0;
        // A pixel counts if the focus changed it and it also has a contrast of at least 3 against
        // the face. A faint change of shade therefore does not pass for a mark.
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                if (focused.pixel(x, y) != plain.pixel(x, y) && contrast(focused.pixelColor(x, y), face) >= 3)
                    ++marked;
        // The outline of an 80 by 25 button is 2 * (80 + 25) - 4 = 206 pixels long, so 100 asks
        // for roughly half of it.
        EXPECT_GE(marked, 100) << "pixels of the mark that stand out on the face";
    }
}

// Enter on the current node is a click on it; a node made the selected one
// is shown, its parents opened.
TEST(KeyedTreeKeys, EnterClicksTheCurrentNodeAndTheSelectedNodeIsShown)
{
    KeyedTree tree;
    ASSERT_TRUE(tree.AddNode(QString(), QStringLiteral("s"), QStringLiteral("内訳明細")));
    ASSERT_TRUE(tree.AddNode(QStringLiteral("s"), QStringLiteral("s0_1"), QStringLiteral("基礎")));
    ASSERT_TRUE(tree.AddNode(QStringLiteral("s0_1"), QStringLiteral("s0_1_2"), QStringLiteral("土工事")));
    // Closed first, so that the open parents found below can only come from SetSelectedNode().
    tree.collapseAll();
    tree.SetSelectedNode(QStringLiteral("s0_1_2"));
    EXPECT_EQ(tree.SelectedKey(), QStringLiteral("s0_1_2"));
    EXPECT_TRUE(tree.IsExpanded(QStringLiteral("s")));
    EXPECT_TRUE(tree.IsExpanded(QStringLiteral("s0_1")));
    QStringList clicked;
    QObject::connect(&tree, &KeyedTree::NodeClick, [&](const QString& key) { clicked << key; });
    // Return clicks the selected node. Up only moves to the row above, here the parent s0_1, and
    // reports no click; the keypad's Enter then clicks that one. Two clicks are expected from
    // three keys.
    QTest::keyClick(&tree, Qt::Key_Return);
    QTest::keyClick(&tree, Qt::Key_Up);
    QTest::keyClick(&tree, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicked, (QStringList{QStringLiteral("s0_1_2"), QStringLiteral("s0_1")}));
}

TEST(Units, BgrAndRgb)
{
    // The lowest byte is red and the highest blue: 0xFFFFC0 has C0 = 192 as red and FF = 255 as
    // green and blue. The three functions are checked against one another, so swapped bytes in any
    // one would show.
    struct Case { std::uint32_t bgr; int r, g, b; };
    for (const Case& c : {Case{0xFFFFC0, 192, 255, 255}, Case{0x80FFFF, 255, 255, 128}, Case{0x80FF80, 128, 255, 128},
                          Case{0x000000, 0, 0, 0}, Case{0xFF0000, 0, 0, 255}}) {
        QColor q = bgr(c.bgr);
        EXPECT_EQ(q, QColor(c.r, c.g, c.b)) << std::hex << c.bgr;
        EXPECT_EQ(RGB(c.r, c.g, c.b), c.bgr);
        EXPECT_EQ(toBgr(q), c.bgr);
    }
}

// An inch has 1440 twips, and the pixels follow the screen's logical resolution: at 96 dots per
// inch, 300 twips are 300 * 96 / 1440 = 20 pixels.
TEST(Units, TwipsByLogicalDpi)
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    EXPECT_EQ(twipsToPixels(1440), qRound(dpi));
    EXPECT_EQ(twipsToPixels(0), 0);
    EXPECT_EQ(twipsToPixels(300), qRound(300 * dpi / 1440));
    // Rounding to whole pixels loses a part, so the way back may miss by up to one pixel, which is
    // 1440 / dpi twips or 15 at 96 dots per inch.
    EXPECT_NEAR(pixelsToTwips(twipsToPixels(2880)), 2880, 1440 / dpi);
}

// The names to be replaced are spelt with full-width letters and must match as such. A family
// without a substitute is returned unchanged, and makeFont() applies the substitution by itself,
// so its callers pass the old name.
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
    // Show() has already loaded the form, so this second request must not run the load event
    // again.
    f.Load();
    EXPECT_EQ(f.loads, 1);
    EXPECT_TRUE(f.IsLoaded());
    f.refuse = 1;
    // A refusal is told to the caller by false and leaves the form both loaded and visible, as if
    // nothing had been asked.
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
    // The form outlives its unloading: it is hidden, resized and shown again below through the
    // same pointer, so unloading must not delete it.
    auto* f = new ProbeForm("Jikkou1");
    f->ShowInMdi(&area);
    ASSERT_NE(f->MdiWindow(), nullptr);
    EXPECT_EQ(area.subWindowList().size(), 1);
    f->refuse = 1;
    // Closing the child window goes through the close event and not through Unload(), yet
    // Form_Unload must have its say there as well.
    f->MdiWindow()->close();   // the close box of the child window
    EXPECT_TRUE(f->IsLoaded());
    EXPECT_TRUE(f->MdiWindow()->isVisible());
    f->refuse = 0;
    EXPECT_TRUE(f->Unload());
    EXPECT_FALSE(f->MdiWindow()->isVisible());
    f->resize(300, 200);
    // Showing an unloaded form again loads it anew, which brings the load count to 2.
    f->ShowInMdi(&area);
    EXPECT_EQ(f->loads, 2);
    EXPECT_GE(f->resizes, 1);
}

namespace {
// A window whose load-time events fail: each throws a runtime error of its own.
class FailingForm : public Form {
public:
    using Form::Form;
    // Switched off at the end of the test, so that the form can be unloaded at last.
    bool failUnload = true;
protected:
    void Form_Activate() override { throw std::runtime_error("activate"); }
    void Form_Resize() override { throw std::runtime_error("resize"); }
    // Cancel is left untouched, so the exception alone is what keeps the window open.
    void Form_Unload(int&) override
    {
        if (failUnload)
            throw std::runtime_error("unload");
    }
};
} // namespace

// The activate, resize and unload events come from the event loop: what they
// throw is shown with the window's name and goes no further; an unload that
// failed keeps the window open.
TEST(FormEvents, FailingEventsAreShownAndGoNoFurther)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* f = new FailingForm(QStringLiteral("KKyaku1"));
    ScriptedPrompter p;
    // More answers than are likely to be needed, as the number of activate and resize events
    // depends on how Qt lays the window out.
    p.answers.assign(8, Answer::OK);
    ASSERT_NO_THROW(f->ShowInMdi(&area));
    ASSERT_NO_THROW(f->resize(420, 300));
    ASSERT_NO_THROW(f->MdiWindow()->close());
    EXPECT_TRUE(f->IsLoaded());
    EXPECT_TRUE(f->MdiWindow()->isVisible());
    const QStringList shown = p.texts();
    // Only the beginning of some message is looked for, for each routine: neither the order of the
    // messages nor how many there are is settled.
    for (const char* routine : {"Form_Activate", "Form_Resize", "Form_Unload"})
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& t) {
            return t.startsWith(QStringLiteral("エラーが発生しました。(KKyaku1:%1)").arg(QLatin1String(routine)));
        })) << routine << "\n" << shown.join(u'|').toStdString();
    f->failUnload = false;
    EXPECT_TRUE(f->Unload());
    EXPECT_FALSE(f->IsLoaded());
}

// A load event that fails leaves the window able to resize, unload and load again.
TEST(FormEvents, FailedLoadLeavesNoBusyLoad)
{
    class FailingLoad : public ProbeForm {
    public:
        using ProbeForm::ProbeForm;
        bool fail = true;
    protected:
        void Form_Load() override
        {
            // The base class counts the load before the throw, so the failed attempt is included
            // in the 2 expected at the end.
            ProbeForm::Form_Load();
            // exchange() clears the flag and yields its old value, so the first load throws and
            // the next one goes through.
            if (std::exchange(fail, false))
                throw std::runtime_error("load");
        }
    } f("SeleM1");
    // Called directly, Load() passes the error on to its caller; it is not turned into a message
    // as with the events above.
    EXPECT_THROW(f.Load(), std::runtime_error);
    f.show();
    QApplication::processEvents();
    // Pending events were processed first, so the resizes of showing the window are already in
    // this count and the next resize must add exactly one. A form that still took itself to be
    // loading would add none.
    const int before = f.resizes;
    f.resize(320, 240);
    EXPECT_EQ(f.resizes, before + 1);
    // The form can be unloaded after the failed load, and only then does Load() start afresh.
    EXPECT_TRUE(f.Unload());
    f.Load();
    EXPECT_EQ(f.loads, 2);
    EXPECT_TRUE(f.IsLoaded());
    f.Unload();
}

// An element is reached by its index, carries it in its object name as "Text1(3)", and can be
// traced back from its address. A widget that is not an element gives -1, while an index that was
// never added throws.
TEST(ControlArrays, IndexedAccessAndLookup)
{
    QWidget w;
    ControlArray<QLineEdit> Text1("Text1");
    // The edits are children of `w`, which deletes them; the array serves for access by index.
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
        // While a BusyPointer exists the toolbar drops a press instead of keeping it for later, so
        // the list still holds one entry after the scope ends.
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
    // The handler runs each time the menu is about to show, so the action follows `open` as it
    // stands then. Emitting aboutToShow() does what opening the menu would, without a popup that
    // blocks.
    OnMenuOpen(&m, [&] { a->setEnabled(open); });
    Q_EMIT m.aboutToShow();
    EXPECT_FALSE(a->isEnabled());
    open = true;
    Q_EMIT m.aboutToShow();
    EXPECT_TRUE(a->isEnabled());

    PanelStatusBar sb;
    // Panels are numbered from 1 in the order they are added, and AddPanel() returns the number.
    EXPECT_EQ(sb.AddPanel(3000), 1);
    EXPECT_EQ(sb.AddPanel(), 2);
    sb.SetPanelText(2, QStringLiteral("\u00A51,234"));
    EXPECT_EQ(sb.PanelText(2), QStringLiteral("\u00A51,234"));
    // Reading a panel that does not exist gives an empty text, not an error.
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
    // findChildren() lists children in the order they were made, so labels[0] is panel 1 and
    // labels[2] is panel 3. The exact count guards that mapping against further labels.
    const auto labels = sb.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);
    // Clicked out of order, the last panel before the first, so a handler that merely counted
    // clicks would report 1, 2 and fail.
    for (QLabel* l : {labels[2], labels[0]}) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), l->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(l, &dbl);
    }
    EXPECT_EQ(clicked, (std::vector<int>{3, 1}));
}

// Tabs and CR LF line ends must come back exactly, the closing one included.
TEST(Clipboard, TextRoundTrip)
{
    Clipboard::Clear();
    Clipboard::SetText("a\tb\r\nc\td\r\n");
    EXPECT_EQ(Clipboard::GetText(), "a\tb\r\nc\td\r\n");
}

// Keys are unique in the whole tree and a parent must exist before its children. AddNode() answers
// false otherwise and leaves the tree as it was, so s0_2 is listed once among the children.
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

    // Showing a node means opening every node above it, at whatever depth.
    t.EnsureVisible("s0_1_5_9");
    EXPECT_TRUE(t.IsExpanded("s0_1"));
    EXPECT_TRUE(t.IsExpanded("s0_1_5"));

    t.SetDropHighlight("s0_1_5");
    EXPECT_EQ(t.DropHighlightKey(), "s0_1_5");
    t.SetSelectedNode("s0_2");
    EXPECT_EQ(t.SelectedKey(), "s0_2");
    EXPECT_EQ(t.DropHighlightKey(), "s0_1_5");   // apart from the selection

    // Removal takes the whole subtree: of six nodes s0_1, s0_1_5 and s0_1_5_9 go and three stay.
    // The highlight was on one of those removed, so it must be cleared and not point at a deleted
    // item.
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
    // Emits the tree widget's own signal in place of a mouse click; the tree turns the item into
    // its key and passes that on as NodeClick.
    Q_EMIT t.itemClicked(t.Item("s0_2"), 0);
    EXPECT_EQ(clicked, QStringList{"s0_2"});
}

// The printer dialog offers the printer alone, in Japanese, with "OK" and
// "キャンセル"; it starts on the current printer (the first where that is
// not offered) and answers the one chosen.
TEST(Prompter, ThePrinterDialogOffersOnlyThePrinter)
{
    const QStringList printers{QStringLiteral("ob-a4"), QStringLiteral("ob-b5"), QStringLiteral("PDF")};
    PrinterDialog dialog(QStringLiteral("プリンターの設定"), printers, QStringLiteral("ob-b5"));
    EXPECT_EQ(dialog.printer(), QStringLiteral("ob-b5"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("キャンセル"));
    // Collects the words of all buttons and labels, whatever their kind, so an option added to the
    // dialog would be noticed by the count of three: two buttons and one label.
    QStringList texts;
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        if (const auto* b = qobject_cast<const QAbstractButton*>(w))
            texts << b->text();
        if (const auto* l = qobject_cast<const QLabel*>(w))
            texts << l->text();
    }
    EXPECT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    // Each text is either "OK" or contains a character from U+3000 to U+9FFF, the range that takes
    // in kana and the common kanji.
    for (const QString& t : texts)
        EXPECT_TRUE(t == QStringLiteral("OK") || t.contains(QRegularExpression(QStringLiteral("[\\x{3000}-\\x{9fff}]"))))
            << t.toStdString();
    EXPECT_EQ(dialog.findChildren<QComboBox*>().size(), 1);
    EXPECT_TRUE(dialog.findChildren<QSpinBox*>().isEmpty());
    EXPECT_TRUE(dialog.findChildren<QCheckBox*>().isEmpty());
    dialog.printerBox()->setCurrentIndex(2);
    EXPECT_EQ(dialog.printer(), QStringLiteral("PDF"));
    // A current printer that is not in the list leads to the first one offered, so printer() does
    // not return a name the user could not have chosen.
    PrinterDialog unknown(QString(), printers, QStringLiteral("gone"));
    EXPECT_EQ(unknown.printer(), QStringLiteral("ob-a4"));
}

TEST(Prompter, PrinterAndFontDialogsScripted)
{
    ScriptedPrompter p;
    // The first request is cancelled by the nullopt and the second answered with "PDF".
    p.printers = {std::nullopt, QStringLiteral("PDF")};
    p.fonts = {QFont("IPAGothic")};
    const QStringList offered{QStringLiteral("事務所"), QStringLiteral("PDF")};
    EXPECT_FALSE(prompter().choosePrinter(QStringLiteral("プリンターの設定"), offered, QString()).has_value());
    EXPECT_EQ(prompter().choosePrinter(QString(), offered, QStringLiteral("事務所")).value_or(""), "PDF");
    // The prompter records both the current printer passed in and the list offered, so a caller's
    // arguments can be checked as well as its use of the answer.
    EXPECT_EQ(p.printersOffered, (std::vector<QString>{QString(), QStringLiteral("事務所")}));
    EXPECT_EQ(p.printerLists, (std::vector<QStringList>{offered, offered}));
    EXPECT_EQ(prompter().chooseFont(QFont(), QString())->family(), "IPAGothic");
    EXPECT_FALSE(prompter().chooseFont(QFont(), QString()).has_value());
    // Only the second font request counts as unexpected, because the queue was empty; the scripted
    // cancel of the printer does not.
    EXPECT_EQ(p.unexpected, 1);
}

TEST(FormEvents, ModalShowReturnsWhenUnloaded)
{
    ProbeForm f("Color");
    // ShowModal() blocks until the form is unloaded, so the unloading is queued before the call.
    // The refused attempt must leave the modal loop running; the inner timer, which fires on a
    // later turn of that loop, then ends it. That makes two unload events.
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
    // Showing `b` last made it the active one. The count is taken here, so the activation of `a`
    // adds exactly one, whatever happened while both were being shown.
    const int before = a->activations;
    area.setActiveSubWindow(a->MdiWindow());
    EXPECT_EQ(area.activeSubWindow(), a->MdiWindow());
    EXPECT_EQ(a->activations, before + 1);
    EXPECT_GE(b->activations, 1);
}

// A node's text is its item's display and edit role, to the view as to any
// caller, and follows a change made through the item; its other roles are
// the item's own. Only the tree's own nodes have a key.
TEST(KeyedTreeView, ANodesTextIsItsItemsRoleAndFollowsAChange)
{
    KeyedTree t;
    ASSERT_TRUE(t.AddNode("", "s", QStringLiteral("内訳明細")));
    ASSERT_TRUE(t.AddNode("s", "s0_1", QStringLiteral("基礎工事")));
    QTreeWidgetItem* item = t.Item("s0_1");
    // The inner index is the first top-level row, "s", and the outer one its first child. The next
    // check makes sure that this is the node meant.
    const QModelIndex index = t.model()->index(0, 0, t.model()->index(0, 0));
    ASSERT_EQ(t.itemFromIndex(index), item);
    for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)})
        EXPECT_EQ(t.model()->data(index, role).toString(), QStringLiteral("基礎工事")) << role;

    // Each change of text must be announced exactly once: a view that hears nothing keeps drawing
    // the old text, and setting an equal text should cause no redrawing.
    int changes = 0;
    QObject::connect(t.model(), &QAbstractItemModel::dataChanged, [&] { ++changes; });
    item->setText(0, QStringLiteral("改名"));
    EXPECT_EQ(t.NodeText("s0_1"), QStringLiteral("改名"));
    EXPECT_EQ(t.model()->data(index).toString(), QStringLiteral("改名"));
    EXPECT_EQ(changes, 1);
    item->setData(0, Qt::EditRole, QStringLiteral("改名"));   // the same text: no change
    EXPECT_EQ(changes, 1);
    item->setToolTip(0, QStringLiteral("ヒント"));
    EXPECT_EQ(t.model()->data(index, Qt::ToolTipRole).toString(), QStringLiteral("ヒント"));
    EXPECT_EQ(item->text(0), QStringLiteral("改名"));
    EXPECT_EQ(t.KeyOf(item), "s0_1");
    EXPECT_EQ(t.ChildKeys("s"), QStringList{"s0_1"});
    // A tag goes with its node and with it only.
    ASSERT_TRUE(t.AddNode("s", "s0_2", QStringLiteral("仮設工事"), quint64(7) << 32 | 3));
    // 7 << 32 | 3 is 30064771075, which needs more than 32 bits; a tag cut to an int would come
    // back as 3. A node added without a tag has 0, and so has a key that is no longer there.
    EXPECT_EQ(t.Tag("s0_2"), quint64(7) << 32 | 3);
    EXPECT_EQ(t.Tag("s0_1"), 0u);
    EXPECT_TRUE(t.RemoveNode("s0_2"));
    EXPECT_EQ(t.Tag("s0_2"), 0u);

    // This item belongs to no tree and merely has a text that looks like a key. It must not be
    // taken for the node s0_1.
    QTreeWidgetItem foreign(QStringList{QStringLiteral("s0_1")});
    EXPECT_EQ(t.KeyOf(&foreign), "");
    EXPECT_EQ(t.KeyOf(nullptr), "");
}

// Keys short and long, at the edge of what a node holds in itself and past
// it, Japanese ones among them: each found, reported, removed with its
// subtree and used again, and nothing found once the tree is emptied.
TEST(KeyedTreeView, KeysOfEveryLengthAreFoundAndForgotten)
{
    // Each key becomes the child of the one before it, so the list is a single branch seven levels
    // deep.
    const QString chain[] = {
        QStringLiteral("s"),
        QStringLiteral("s0_12345678"),                      // 11 characters
        QStringLiteral("s0_123456789"),                     // 12
        QStringLiteral("s0_1234567890"),                    // 13
        QStringLiteral("階層"),
        QStringLiteral("s0_12_3456_78901_234567_8901234"),
        QStringLiteral("内訳明細の階層パスの長い鍵"),
    };
    KeyedTree t;
    QString parent;
    for (const QString& key : chain) {
        SCOPED_TRACE(key.toStdString());
        // The text is the key with a mark added, so mixing up key and text would show.
        ASSERT_TRUE(t.AddNode(parent, key, key + u'!'));
        // The duplicate is tried at the top level, not under the same parent: a key may occur once
        // in the whole tree.
        EXPECT_FALSE(t.AddNode(QString(), key, QStringLiteral("dup")));
        EXPECT_EQ(t.ParentKey(key), parent);
        EXPECT_EQ(t.KeyOf(t.Item(key)), key);
        EXPECT_EQ(t.NodeText(key), key + u'!');
        parent = key;
    }
    EXPECT_FALSE(t.Exists(QStringLiteral("s0_12345678901")));   // a key of another length
    EXPECT_FALSE(t.Exists(QStringLiteral("s0_12345")));
    t.SetSelectedNode(chain[6]);
    EXPECT_EQ(t.SelectedKey(), chain[6]);
    t.SetDropHighlight(chain[5]);
    // Entry 3 goes and with it 4, 5 and 6, which hang below; 0 to 2 remain. The highlight was on
    // entry 5 and is therefore cleared.
    ASSERT_TRUE(t.RemoveNode(chain[3]));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(t.Exists(chain[i]), i < 3) << i;
    EXPECT_EQ(t.DropHighlightKey(), "");
    EXPECT_EQ(t.NodeCount(), 3);
    // A removed key comes back under a different parent, so nothing of its old place may linger.
    ASSERT_TRUE(t.AddNode(chain[2], chain[5], QStringLiteral("again")));
    EXPECT_EQ(t.ChildKeys(chain[2]), QStringList{chain[5]});
    t.ClearNodes();
    for (const QString& key : chain)
        EXPECT_FALSE(t.Exists(key));
    EXPECT_EQ(t.NodeCount(), 0);
    EXPECT_TRUE(t.AddNode(QString(), chain[3], QStringLiteral("after")));
}

// Keys of every shape the nodes hold (inside, a byte a character, up to 11
// characters of U+00FF at most; the rest in a string of their own), added,
// found and removed with their subtrees in thousands of fixed pseudo-random
// steps against a plain map of keys to parents and texts: the index must
// find exactly the nodes the map holds, through its growth and through
// removals that leave gaps in its runs.
TEST(KeyedTreeView, EveryKeyIsFoundAsAPlainMapHoldsIt)
{
    QStringList pool;
    // 7919 and 100000 have no common factor, so the 400 numbers are all different: i = 13 gives
    // 102947 and thus "s0_2947".
    for (int i = 0; i < 400; ++i)
        pool << QStringLiteral("s0_%1").arg(i * 7919 % 100000);
    // Besides the lengths around the limit, these include keys that would fall together if
    // characters were cut to one byte: U+0101 would become 01 and U+0100 would become 00, and both
    // of those keys are present too. The one with a zero needs its length given, as fromUtf8()
    // would otherwise stop there.
    const QString odd[] = {
        QStringLiteral("s"),
        QStringLiteral("s0_12345678"),                          // 11: inside
        QStringLiteral("s0_123456789"),                         // 12
        QStringLiteral("s0_12345679"),
        QStringLiteral("s0_1234567"),
        QString::fromUtf8("\xc3\xa9t\xc3\xa9"),                 // "été": inside
        QString::fromUtf8("\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf\xc3\xbf"),  // 11 x U+00FF
        QString::fromUtf8("s\xc4\x81"),                         // U+0101: its own string
        QString::fromUtf8("s\xc4\x80"),                         // U+0100
        QString::fromUtf8("s\x01"),                             // what U+0101 would be cut to
        QString::fromUtf8("s\x00", 2),
        QStringLiteral("階層"),
        QStringLiteral("内訳明細の階層パスの長い鍵"),
        QStringLiteral("s0_12_3456_78901_234567_8901234"),
    };
    for (const QString& k : odd)
        pool << k;

    struct Held {
        QString parent, text;
    };
    // Holds what the tree should contain. Each step is applied to both, and the answers of
    // AddNode() and RemoveNode() are judged by it.
    QHash<QString, Held> model;
    KeyedTree t;
    std::mt19937 random(70);
    // Gives a number from 0 to n - 1; n must be above zero, so callers with an empty model have to
    // avoid it.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Goes through the whole pool, not just the nodes present, because a key wrongly found is as
    // much an error as one that is lost.
    const auto check = [&](int step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(t.NodeCount(), model.size());
        for (const QString& key : pool) {
            const auto it = model.constFind(key);
            ASSERT_EQ(t.Exists(key), it != model.constEnd()) << key.toStdString();
            if (it == model.constEnd()) {
                EXPECT_EQ(t.Item(key), nullptr);
                continue;
            }
            const QTreeWidgetItem* item = t.Item(key);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(t.KeyOf(item), key);
            EXPECT_TRUE(t.KeyIs(item, key));
            // A key longer by one character and one shorter by one must both be told apart from
            // the node's own, so comparing a common beginning is not enough.
            EXPECT_FALSE(t.KeyIs(item, key + u'x'));
            EXPECT_FALSE(t.KeyIs(item, QStringView(key).chopped(1)));
            EXPECT_EQ(t.ParentKey(key), it->parent);
            EXPECT_EQ(t.NodeText(key), it->text);
        }
    };
    // Does for the model what RemoveNode() does for the tree: children first, then the key itself.
    // It is a std::function because a lambda cannot call itself by name. keys() returns a list of
    // its own, so removing entries during the recursion does not disturb the loop.
    const std::function<void(const QString&)> forget = [&](const QString& key) {
        for (const QString& child : model.keys())
            if (model.value(child).parent == key)
                forget(child);
        model.remove(key);
    };
    for (int step = 0; step < 4000; ++step) {
        const QString key = pool[pick(int(pool.size()))];
        // Of 100 possible values, 0 to 64 add a node, 65 to 98 remove one and 99 empties the tree.
        // Adding prevails, so the tree grows between the rare clearings.
        const int what = pick(100);
        if (what < 65) {
            // A node goes to the top level if there is no other or in one of three cases;
            // otherwise any node held may be its parent. The test for an empty model comes first
            // and keeps pick() from dividing by zero.
            const QString parent = model.isEmpty() || pick(3) == 0 ? QString() : model.keys()[pick(int(model.size()))];
            // The step's number is part of the text, so a node added again cannot pass with the
            // text of its predecessor.
            const QString text = QStringLiteral("名称%1").arg(step);
            const bool added = t.AddNode(parent, key, text);
            ASSERT_EQ(added, !model.contains(key)) << step;
            if (added)
                model.insert(key, {parent, text});
        } else if (what < 99) {
            // Compared before the model is changed: RemoveNode() must answer true exactly for keys
            // that were there.
            ASSERT_EQ(t.RemoveNode(key), model.contains(key)) << step;
            if (model.contains(key))
                forget(key);
        } else {
            t.ClearNodes();
            model.clear();
        }
        // A full check visits every key of the pool, so it is made at every 97th step and then
        // after each of the last 99, from 3901 on.
        if (step % 97 == 0 || step > 3900)
            check(step);
    }
    check(-1);
    // An item that is not one of the tree's nodes, or no item at all, has the empty key, in
    // agreement with KeyOf(). The foreign item's text does not count, even though it looks like a
    // key.
    EXPECT_TRUE(t.KeyIs(nullptr, u""));
    EXPECT_FALSE(t.KeyIs(nullptr, u"s"));
    QTreeWidgetItem foreign(QStringList{QStringLiteral("s0_1")});
    EXPECT_TRUE(t.KeyIs(&foreign, u""));
    EXPECT_FALSE(t.KeyIs(&foreign, u"s0_1"));
}

// Thousands of nodes under one parent, as an estimate's lines are: every
// one found by its key and removed one by one from the first, the last and
// the middle, the others still found after each removal.
TEST(KeyedTreeView, ManyNodesAreFoundAndRemovedOneByOne)
{
    KeyedTree t;
    ASSERT_TRUE(t.AddNode(QString(), QStringLiteral("s"), QStringLiteral("内訳明細")));
    const int n = 9000;
    for (int i = 1; i <= n; ++i)
        ASSERT_TRUE(t.AddNode(QStringLiteral("s"), QStringLiteral("s0_%1").arg(i), QStringLiteral("名称%1").arg(i)));
    EXPECT_EQ(t.NodeCount(), n + 1);
    std::vector<int> order;
    // Takes the keys from both ends towards the middle: 1, 9000, 2, 8999 and so on to 4500, 4501.
    // The inner condition would matter for an odd n, where both ends meet on one key that must not
    // be listed twice.
    for (int lo = 1, hi = n; lo <= hi; ++lo, --hi) {
        order.push_back(lo);
        if (hi != lo)
            order.push_back(hi);
    }
    // Indexed by the number in the key, which starts at 1, hence one element more than there are
    // keys.
    std::vector<bool> gone(size_t(n) + 1);
    for (size_t k = 0; k < order.size(); ++k) {
        const int i = order[k];
        ASSERT_TRUE(t.RemoveNode(QStringLiteral("s0_%1").arg(i))) << i;
        gone[size_t(i)] = true;
        // Looking up all 9000 keys after each of 9000 removals would take 81 million look-ups. The
        // full scan is made after every 1500th removal and after the last two, where k is 8998 and
        // 8999.
        if (k % 1500 == 0 || k + 3 > order.size()) {
            for (int j = 1; j <= n; ++j) {
                const QString key = QStringLiteral("s0_%1").arg(j);
                ASSERT_EQ(t.Exists(key), !gone[size_t(j)]) << j << " after " << i;
                if (!gone[size_t(j)])
                    ASSERT_EQ(t.NodeText(key), QStringLiteral("名称%1").arg(j));
            }
        }
    }
    // Only the parent is left, now without children.
    EXPECT_EQ(t.NodeCount(), 1);
    EXPECT_EQ(t.ChildKeys(QStringLiteral("s")), QStringList());
}

TEST(KeyedTreeView, DeepNodesScrollSidewaysInANarrowPane)
{
    KeyedTree t;
    t.resize(160, 300);
    QString parent = "s";
    t.AddNode("", parent, QStringLiteral("内訳明細"));
    // Every level hangs under the previous one and its key extends that one's, giving s_1, s_1_2
    // and so on. At the tenth level the indentation adds to the text's width.
    for (int level = 1; level <= 10; ++level) {
        const QString key = parent + "_" + QString::number(level);
        t.AddNode(parent, key, QStringLiteral("第%1階層の明細名称").arg(level));
        parent = key;
    }
    t.EnsureVisible(parent);
    t.show();
    QApplication::processEvents();
    // A scroll range above zero means that the hidden part can be reached. The column must also be
    // wider than the pane, as one fitted to the pane would cut the deep names off instead.
    EXPECT_GT(t.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(t.header()->sectionSize(0), t.viewport()->width());
}
