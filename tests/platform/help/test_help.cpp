// The help layer on the program's own help file.
#include "help/HelpFile.h"
#include "help/HelpWindow.h"
#include "help/HtmlHelp.h"
#include "help/ReaderProcess.h"
#include "help/Sitemap.h"

#include "../../support/help_clicks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTest>
#include <QWindow>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>

#include <xcb/xcb.h>
#include <QTabWidget>
#include <QTreeWidget>

using ob::testing::ClickContentsEntry;

namespace {

const QString kChm = QStringLiteral(OB_HELP_CHM);

QString writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return name;
}

QByteArray chmBytes()
{
    QFile f(kChm);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

class HelpTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char arg0[] = "test_help";
        static char* argv[] = {arg0, nullptr};
        if (!qApp)
            new QApplication(argc, argv);
    }
    void TearDown() override { ob::help::CloseAll(); }
};

TEST_F(HelpTest, ShippedFileOpensOnItsContentsPage)
{
    QString error;
    auto f = ob::help::HelpFile::open(kChm, &error);
    ASSERT_TRUE(f) << error.toStdString();
    EXPECT_EQ(f->defaultTopic(), QStringLiteral("/index.html"));
    const auto page = f->read(QStringLiteral("index.html"));
    ASSERT_TRUE(page);
    EXPECT_TRUE(QString::fromUtf8(*page).contains(QStringLiteral("ぺるもか　ヘルプ")));
    EXPECT_FALSE(f->read(QStringLiteral("/nothing.html")));
    EXPECT_TRUE(f->files().contains(QStringLiteral("/detail.html")));
}

TEST_F(HelpTest, BadFilesGiveAMessageAndNoWindow)
{
    const QByteArray good = chmBytes();
    QByteArray noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    struct Case {
        const char* name;
        QString path;
        const char* expected;
    } cases[] = {
        {"missing", QStringLiteral("absent.chm"), "ヘルプファイルが見つかりません。"},
        {"empty", writeFile("empty.chm", {}), "ヘルプファイルを開けません。"},
        {"noise", writeFile("noise.chm", noise), "ヘルプファイルを開けません。"},
        {"header only", writeFile("head.chm", good.left(0x60)), "ヘルプファイル"},
        {"cut in half", writeFile("half.chm", good.left(good.size() / 2)), "ヘルプファイル"},
    };
    int shownCount = 0;
    for (const auto& c : cases) {
        QString error;
        const bool shown = ob::help::DisplayTopic(nullptr, c.path, &error);
        if (std::string(c.name) == "cut in half" && shown) {
            // A container cut after its first pages can still show them.
            ++shownCount;
            continue;
        }
        EXPECT_FALSE(shown) << c.name;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.expected))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(c.path)) << c.name;
    }
    EXPECT_EQ(ob::help::OpenWindowCount(), shownCount);
}

// The shipped file with one byte of its compressed section's reset table
// changed: a block's start moves 0x2E << 32 bytes on, and the block before
// it would be read on past its buffer to the end of the file.
QByteArray withResetTableEntryOutOfPlace(QByteArray chm)
{
    // The table: version 2, the block count, the entry size 8, the entries' offset 0x28.
    for (qsizetype at = chm.indexOf(QByteArray("\x08\0\0\0\x28\0\0\0", 8)); at >= 8;
         at = chm.indexOf(QByteArray("\x08\0\0\0\x28\0\0\0", 8), at + 1)) {
        const qsizetype table = at - 8;
        if (chm.mid(table, 4) != QByteArray("\x02\0\0\0", 4))
            continue;
        const auto* b = reinterpret_cast<const unsigned char*>(chm.constData() + table + 4);
        const quint32 blocks = b[0] | b[1] << 8 | b[2] << 16 | quint32(b[3]) << 24;
        EXPECT_GT(blocks, 2u);
        chm[table + 0x28 + 8 * (blocks / 2) + 4] = '\x2e';
        return chm;
    }
    ADD_FAILURE() << "no reset table in the shipped file";
    return chm;
}

// Files that made the container library write past a buffer, ask for 4 GiB
// or walk a ring of directory chunks for good: each gets the message that
// the help cannot be shown, at once, and the shipped file opens after them.
TEST_F(HelpTest, DamagedFilesAreRefusedWithTheirMessageAndTheHelpGoesOn)
{
    const QString damaged = QStringLiteral("ヘルプファイルが壊れているため、ヘルプを表示できません。");
    const QString fixtures = QStringLiteral(OB_FIXTURES_DIR "/help/");
    const QString cases[] = {
        writeFile(QStringLiteral("reset-table.chm"), withResetTableEntryOutOfPlace(chmBytes())),
        fixtures + QStringLiteral("reset-table-entry-out-of-place.chm"),
        fixtures + QStringLiteral("listing-in-a-ring.chm"),
        fixtures + QStringLiteral("chunk-of-4-gib.chm"),
        fixtures + QStringLiteral("listing-without-end.chm"),
        // The library would multiply 2 blocks by 2^31 windows in 32 bits and divide by the 0.
        fixtures + QStringLiteral("windows-per-reset-2-31.chm"),
    };
    for (const QString& path : cases) {
        const auto started = std::chrono::steady_clock::now();
        QString error;
        EXPECT_FALSE(ob::help::DisplayTopic(nullptr, path, &error)) << path.toStdString();
        EXPECT_EQ(error, damaged + u'\n' + path);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << path.toStdString();
    }
    EXPECT_EQ(ob::help::OpenWindowCount(), 0);
    QString error;
    EXPECT_TRUE(ob::help::DisplayTopic(nullptr, kChm, &error)) << error.toStdString();
}

// The text a page shows holds only characters of text: no control
// character, no character the decoder put for bytes it could not read.
bool OnlyText(const QString& shown)
{
    for (const QChar c : shown)
        if ((c.category() == QChar::Other_Control && c != u'\n' && c != u'\t') || c == QChar::ReplacementCharacter)
            return false;
    return true;
}

// A help file the library opens whose pages, contents or picture are not
// what its directory says: the file opens; each damaged page shows the
// damaged-file message under a title of its own (a page cut short or run on
// into the next page as well, and one the contents name but the directory
// lost the name of), a damaged contents file an entry saying so, a picture
// that cannot be read or that the directory lost the name of is named in
// its page; the pages still sound show as they are, and no page shown holds
// bytes that are not text of the file's encoding.
TEST_F(HelpTest, DamagedPagesOfAFileThatOpensAreToldAsDamaged)
{
    const QString message = QStringLiteral("ヘルプファイルが壊れているため、");
    const struct {
        const char* file;
        QStringList damagedPages;
        bool contentsDamaged;
        bool pictureDamaged;
    } cases[] = {
        {"page-reset-table-entry-moved.chm", {QStringLiteral("/index.html")}, false, false},
        {"page-compressed-byte-changed.chm", {QStringLiteral("/index.html")}, false, false},
        {"page-random-block.chm", {QStringLiteral("/index.html")}, false, false},
        {"page-length-runs-on.chm", {QStringLiteral("/second.html")}, false, false},
        {"page-not-html.chm", {QStringLiteral("/second.html")}, false, false},
        {"page-not-in-its-encoding.chm", {QStringLiteral("/second.html")}, false, false},
        {"page-contents-not-html.chm", {}, true, false},
        {"page-picture-cut.chm", {}, false, true},
        {"page-name-damaged.chm", {QStringLiteral("/second.html")}, false, false},
        {"page-picture-name-damaged.chm", {}, false, true},
        {"page-cut-short.chm", {QStringLiteral("/second.html")}, false, false},
        {"page-runs-into-next.chm", {QStringLiteral("/index.html")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QStringLiteral(OB_FIXTURES_DIR "/help/") + QString::fromLatin1(c.file);
        QString error;
        ASSERT_TRUE(ob::help::DisplayTopic(nullptr, path, &error)) << error.toStdString();
        ob::help::HelpWindow* w = ob::help::OpenWindow(ob::help::OpenWindowCount() - 1);
        ASSERT_NE(w, nullptr);
        const QString first = w->contentsTree()->topLevelItem(0)->text(0);
        EXPECT_EQ(first.startsWith(message), c.contentsDamaged) << first.toStdString();
        for (const QString& page : {QStringLiteral("/index.html"), QStringLiteral("/second.html")}) {
            w->showTopic(page);
            const QString shown = w->browser()->toPlainText();
            EXPECT_TRUE(OnlyText(shown)) << page.toStdString();
            EXPECT_FALSE(w->windowTitle().isEmpty()) << page.toStdString();
            if (c.damagedPages.contains(page)) {
                EXPECT_TRUE(shown.contains(message + QStringLiteral("このページ（") + page.mid(1)))
                    << page.toStdString() << ": " << shown.left(200).toStdString();
                EXPECT_EQ(w->windowTitle(), QStringLiteral("試験のヘルプ"));
                // Its bytes are not the page, or the directory has lost its name.
                EXPECT_TRUE(w->file().damaged(page) || !w->file().holds(page));
            } else {
                EXPECT_FALSE(shown.contains(message + QStringLiteral("このページ"))) << page.toStdString();
                EXPECT_EQ(w->windowTitle(), page == QLatin1String("/index.html") ? QStringLiteral("目次")
                                                                                  : QStringLiteral("二ページ目"));
                EXPECT_GT(shown.size(), 60) << page.toStdString();
            }
        }
        w->showTopic(QStringLiteral("/index.html"));
        EXPECT_EQ(w->browser()->toPlainText().contains(message + QStringLiteral("画像（pic.png）")), c.pictureDamaged);
        // The search finds words of the sound pages only.
        for (const auto& found : w->file().search(QStringLiteral("見積")))
            EXPECT_FALSE(c.damagedPages.contains(found.page)) << found.page.toStdString();
        ob::help::CloseAll();
    }
}

// What a damaged file holds that is sound reads as it was built: in the
// file whose second page leads to its picture's bytes, the long page, the
// picture and the contents; a page it does not hold is not "damaged".
TEST_F(HelpTest, TheSoundObjectsOfADamagedFileReadAsBuilt)
{
    QString error;
    auto f = ob::help::HelpFile::open(QStringLiteral(OB_FIXTURES_DIR "/help/page-not-html.chm"), &error);
    ASSERT_TRUE(f) << error.toStdString();
    EXPECT_FALSE(f->damaged(QStringLiteral("/index.html")));
    EXPECT_FALSE(f->damaged(QStringLiteral("/pic.png")));
    EXPECT_FALSE(f->damaged(QStringLiteral("/t.hhc")));
    EXPECT_FALSE(f->damaged(QStringLiteral("/nothing.html"))) << "a page the file does not hold is not damaged";
    ASSERT_TRUE(f->text(QStringLiteral("/index.html")));
    EXPECT_TRUE(f->text(QStringLiteral("/index.html"))->contains(QStringLiteral("第159節")));
    EXPECT_EQ(f->contents().size(), 2u);
    EXPECT_EQ(f->title(), QStringLiteral("試験のヘルプ"));
}

QString ShownPage(ob::help::HelpWindow* w)
{
    return w->browser()->source().path();
}

// The help asked for while a modal dialog is open is lent to it: not modal
// itself, the dialog its transient parent (so it stays in front of it), and
// it takes clicks while the dialog is open; a second dialog over the first
// takes it on and gives it back to the first; once the dialogs are closed it
// is its owner's again and still takes clicks.
TEST_F(HelpTest, HelpShownOverAModalDialogIsInFrontAndTakesClicks)
{
    QWidget owner;
    owner.setObjectName(QStringLiteral("owner"));
    owner.show();
    QDialog dialog(&owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    QString error;
    ASSERT_TRUE(ob::help::DisplayTopic(&owner, kChm, QStringLiteral("user.html"), &error)) << error.toStdString();
    ob::help::HelpWindow* w = ob::help::OpenWindow(0);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->windowHandle(), nullptr);
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_EQ(w->windowHandle()->transientParent(), dialog.windowHandle());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(ShownPage(w), QStringLiteral("/user.html"));
    ClickContentsEntry(w, 0);
    EXPECT_EQ(ShownPage(w), QStringLiteral("/index.html")) << "the open dialog blocks the help";

    // A dialog over the dialog: F1 there lends the help to it; closed, the help goes back to the first.
    QDialog second(&dialog);
    second.setWindowModality(Qt::ApplicationModal);
    second.show();
    ASSERT_TRUE(ob::help::DisplayTopic(&owner, kChm, QStringLiteral("print.html"), &error));
    ASSERT_EQ(ob::help::OpenWindowCount(), 1);
    EXPECT_EQ(w->windowHandle()->transientParent(), second.windowHandle());
    second.hide();
    QApplication::processEvents();
    EXPECT_EQ(w->windowHandle()->transientParent(), dialog.windowHandle());
    ClickContentsEntry(w, 1);
    EXPECT_EQ(ShownPage(w), QStringLiteral("/start.html")) << "the first dialog blocks the help";

    dialog.hide();
    QApplication::processEvents();
    EXPECT_EQ(w->windowHandle()->transientParent(), owner.windowHandle());
    EXPECT_TRUE(w->isVisible());
    ClickContentsEntry(w, 0);
    EXPECT_EQ(ShownPage(w), QStringLiteral("/index.html"));
}

// The window a window belongs to as the X server has it: its
// WM_TRANSIENT_FOR, 0 when it has none.
xcb_window_t TransientForOnTheServer(const QWidget* w)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !w->windowHandle())
        return 0;
    xcb_connection_t* c = x11->connection();
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, xcb_window_t(w->windowHandle()->winId()), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    xcb_window_t owner = 0;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        owner = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return owner;
}

xcb_window_t XWindowOf(const QWidget& w)
{
    return xcb_window_t(w.windowHandle()->winId());
}

// On an X server (the xvfb run of this test): the help window belongs, for
// the window manager, to the dialog it is shown over (WM_TRANSIENT_FOR is
// the dialog's window), so that a click in the dialog leaves it in front;
// to a dialog over that one while it is open, to the first again after it,
// and to the main window without a dialog, also when it is first shown
// over a dialog.
TEST_F(HelpTest, TheWindowSystemHasTheHelpBelongToTheDialogItIsShownOver)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X server: run by test_help_xvfb";
    QWidget owner;
    owner.show();
    QString error;
    ASSERT_TRUE(ob::help::DisplayTopic(&owner, kChm, QStringLiteral("user.html"), &error)) << error.toStdString();
    ob::help::HelpWindow* w = ob::help::OpenWindow(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(TransientForOnTheServer(w), XWindowOf(owner)) << "without a dialog the help belongs to the main window";

    QDialog dialog(&owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(ob::help::DisplayTopic(&owner, kChm, QStringLiteral("user.html"), &error));
    EXPECT_EQ(TransientForOnTheServer(w), XWindowOf(dialog));

    QDialog second(&dialog);
    second.setWindowModality(Qt::ApplicationModal);
    second.show();
    ASSERT_TRUE(ob::help::DisplayTopic(&owner, kChm, QStringLiteral("print.html"), &error));
    EXPECT_EQ(TransientForOnTheServer(w), XWindowOf(second));
    second.hide();
    QApplication::processEvents();
    EXPECT_EQ(TransientForOnTheServer(w), XWindowOf(dialog));
    dialog.hide();
    QApplication::processEvents();
    EXPECT_EQ(TransientForOnTheServer(w), XWindowOf(owner));

    // A help window made while the dialog is open.
    ob::help::CloseAll();
    QApplication::processEvents();
    dialog.show();
    ASSERT_TRUE(ob::help::DisplayTopic(&owner, kChm, QStringLiteral("user.html"), &error));
    w = ob::help::OpenWindow(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(TransientForOnTheServer(w), XWindowOf(dialog));
    dialog.hide();
    QApplication::processEvents();
    EXPECT_EQ(TransientForOnTheServer(w), XWindowOf(owner));
}

// The search compares words as the index does: a word in hiragana,
// katakana or half-width katakana, in full- or half-width letters of any
// case, finds the same pages.
TEST_F(HelpTest, TheSearchFindsAWordInAnyKanaAndWidth)
{
    QString error;
    auto f = ob::help::HelpFile::open(kChm, &error);
    ASSERT_TRUE(f) << error.toStdString();
    const std::vector<std::vector<const char*>> alike = {
        {"かいしゃ", "カイシャ", "ｶｲｼｬ"},
        {"きゃんせる", "キャンセル", "ｷｬﾝｾﾙ"},
        {"ぷりんたー", "プリンター", "ﾌﾟﾘﾝﾀｰ"},
        {"csv", "CSV", "ＣＳＶ", "ｃｓｖ"},
    };
    auto pagesFound = [&](const char* words) {
        std::string pages;
        for (const auto& found : f->search(QString::fromUtf8(words)))
            pages += found.page.toStdString() + ' ';
        return pages;
    };
    for (const auto& words : alike) {
        const std::string first = pagesFound(words.front());
        EXPECT_FALSE(first.empty()) << words.front();
        for (const char* w : words)
            EXPECT_EQ(pagesFound(w), first) << w << " / " << words.front();
    }
    EXPECT_NE(pagesFound("ｶｲｼｬ").find("/user.html "), std::string::npos);
}

// Where a window stands among the top-level windows of the X server, from
// the bottom; -1 when it is not one of them.
int StackedAt(const QWidget& w)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    int at = -1;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            if (children[i] == XWindowOf(w))
                at = i;
    }
    std::free(tree);
    return at;
}

// A click back into the dialog, which the window manager answers by
// activating the dialog and raising it over every window of its owner, and
// another once it is active: the help goes back in front of it each time,
// and the dialog keeps the keyboard.
TEST_F(HelpTest, TheHelpGoesBackInFrontOfItsDialogOnTheServerWhenTheDialogIsClicked)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "no X server: run by test_help_xvfb";
    QWidget owner;
    owner.show();
    QDialog dialog(&owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QString error;
    ASSERT_TRUE(ob::help::DisplayTopic(&owner, kChm, QStringLiteral("user.html"), &error)) << error.toStdString();
    ob::help::HelpWindow* w = ob::help::OpenWindow(0);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_GT(StackedAt(*w), StackedAt(dialog));

    dialog.raise();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QApplication::processEvents();
    EXPECT_GT(StackedAt(dialog), StackedAt(owner));
    EXPECT_GT(StackedAt(*w), StackedAt(dialog)) << "the help went behind the dialog";
    EXPECT_TRUE(dialog.isActiveWindow()) << "the dialog lost the keyboard";

    // A second click, the dialog active already: raised again, and the click comes after.
    dialog.raise();
    ASSERT_GT(StackedAt(dialog), StackedAt(*w));
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_GT(StackedAt(*w), StackedAt(dialog)) << "the help went behind the dialog";
    EXPECT_TRUE(dialog.isActiveWindow()) << "the dialog lost the keyboard";
}

// Whatever the reader process does, the help layer ends up with the file
// read whole or with a reason: a reader that dies, hangs, is missing or
// writes a stream that does not add up leaves nothing read.
TEST(HelpReaderProcess, ADyingHangingOrGarbledReaderLeavesTheFileUnread)
{
    using ob::help::Read_Result;
    QTemporaryDir folder;
    auto script = [&](const char* name, const char* body) {
        const QString path = folder.path() + u'/' + QString::fromLatin1(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\n") + body + '\n');
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const struct {
        const char* name;
        QString program;
        Read_Result expected;
    } cases[] = {
        {"dies", script("dies", "kill -SEGV $$"), Read_Result::Damaged},
        {"hangs", script("hangs", "printf OBHR; exec sleep 30"), Read_Result::Damaged},
        {"stream without its end", script("cut", "printf OBHR; exit 0"), Read_Result::Damaged},
        {"record longer than the stream", script("long", "printf 'OBHR\\002\\0\\0\\0/a\\377\\0\\0\\0ab\\377\\377\\377\\377'"),
         Read_Result::Damaged},
        {"no help file", script("refuses", "exit 2"), Read_Result::Not_A_Help_File},
        {"missing", folder.path() + QStringLiteral("/absent"), Read_Result::No_Reader},
        {"one object", script("one", "printf 'OBHR\\002\\0\\0\\0/a\\002\\0\\0\\0ab\\377\\377\\377\\377'"),
         Read_Result::Read},
    };
    for (const auto& c : cases) {
        std::vector<ob::help::Container_Object> objects;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(ob::help::RunReader(c.program, kChm, std::chrono::milliseconds(300), &objects), c.expected) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << c.name;
        if (c.expected == Read_Result::Read) {
            ASSERT_EQ(objects.size(), 1u);
            EXPECT_EQ(objects[0].name, QStringLiteral("/a"));
            EXPECT_EQ(objects[0].data, QByteArray("ab"));
        } else {
            EXPECT_TRUE(objects.empty()) << c.name;
        }
    }
}

TEST_F(HelpTest, DisplayShowsTheFirstTopicAndFollowsLinks)
{
    QString error;
    ASSERT_TRUE(ob::help::DisplayTopic(nullptr, kChm, &error)) << error.toStdString();
    ASSERT_EQ(ob::help::OpenWindowCount(), 1);
    auto* w = ob::help::OpenWindow(0);
    EXPECT_EQ(w->browser()->documentTitle(), QStringLiteral("ぺるもか　ヘルプ"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ぺるもか　ヘルプ"));

    w->browser()->setSource(QUrl(QStringLiteral("detail.html")));
    EXPECT_EQ(w->browser()->documentTitle(), QStringLiteral("内訳明細の入力"));
    EXPECT_TRUE(w->browser()->toPlainText().contains(QStringLiteral("十階層まで")));

    // Asking again for the same file reuses the window and shows the first topic.
    ASSERT_TRUE(ob::help::DisplayTopic(nullptr, kChm, &error));
    EXPECT_EQ(ob::help::OpenWindowCount(), 1);
    EXPECT_EQ(w->browser()->documentTitle(), QStringLiteral("ぺるもか　ヘルプ"));
}

TEST_F(HelpTest, CloseAllClosesEveryHelpWindow)
{
    QString error;
    ASSERT_TRUE(ob::help::DisplayTopic(nullptr, kChm, &error));
    QFile::remove(QStringLiteral("copy.chm"));
    ASSERT_TRUE(QFile::copy(kChm, QStringLiteral("copy.chm")));
    ASSERT_TRUE(ob::help::DisplayTopic(nullptr, QStringLiteral("copy.chm"), &error));
    EXPECT_EQ(ob::help::OpenWindowCount(), 2);
    QPointer<ob::help::HelpWindow> first = ob::help::OpenWindow(0);
    ob::help::CloseAll();
    EXPECT_EQ(ob::help::OpenWindowCount(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

// The reader of the contents and the index: nesting, attributes in any
// quoting, entities, and what it makes of bytes that are no sitemap.
TEST(Sitemap, ReadsNestedEntriesAndSkipsWhatIsNoEntry)
{
    const QByteArray nested =
        "<HTML><BODY><UL>"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"起動\"><param name=\"Local\" value=\"start.html\"></OBJECT>"
        "<UL><LI><OBJECT type='text/sitemap'><param name='Name' value='データ &amp; 設定'><param name=Local value=start.html#folder></OBJECT></UL>"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Local\" value=\"print.html\"></OBJECT>"
        "<LI><OBJECT type=\"text/other\"><param name=\"Name\" value=\"no entry\"></OBJECT>"
        "</UL></BODY></HTML>";
    const auto top = ob::help::ReadSitemap(nested);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].name, QStringLiteral("起動"));
    EXPECT_EQ(top[0].local, QStringLiteral("start.html"));
    ASSERT_EQ(top[0].children.size(), 1u);
    EXPECT_EQ(top[0].children[0].name, QStringLiteral("データ & 設定"));
    EXPECT_EQ(top[0].children[0].local, QStringLiteral("start.html#folder"));
    EXPECT_EQ(top[1].name, QStringLiteral("print.html")) << "an entry without a name shows its page";
    EXPECT_TRUE(top[1].children.empty());

    const struct {
        const char* what;
        QByteArray bytes;
        size_t entries;
    } odd[] = {
        {"empty", QByteArray(), 0},
        {"text alone", "just words < > &", 0},
        {"lists closed too often", "</UL></UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"a\"></OBJECT>", 1},
        {"lists never closed", "<UL><UL><UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"a\"></OBJECT>", 1},
        {"object never closed", "<UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"a\">", 0},
    };
    for (const auto& c : odd)
        EXPECT_EQ(ob::help::ReadSitemap(c.bytes).size(), c.entries) << c.what;
}

// The shipped file's contents lead to every page it holds, and its index
// entries to pages it holds.
TEST_F(HelpTest, ShippedContentsAndIndexLeadToItsPages)
{
    QString error;
    auto f = ob::help::HelpFile::open(kChm, &error);
    ASSERT_TRUE(f) << error.toStdString();
    QStringList inContents;
    std::function<void(const std::vector<ob::help::SitemapEntry>&)> walk = [&](const auto& entries) {
        for (const auto& e : entries) {
            inContents << QStringLiteral("/") + e.local.section(u'#', 0, 0);
            walk(e.children);
        }
    };
    const auto contents = f->contents();
    ASSERT_FALSE(contents.empty());
    walk(contents);
    for (const QString& page : f->files())
        if (page.endsWith(QLatin1String(".html")))
            EXPECT_TRUE(inContents.contains(page)) << page.toStdString() << " is not in the contents";
    const auto index = f->index();
    ASSERT_GT(index.size(), 20u);
    for (const auto& e : index)
        EXPECT_TRUE(f->read(e.local.section(u'#', 0, 0))) << e.name.toStdString() << " -> " << e.local.toStdString();
}

// The help window's three panes: the contents tree and the index list as the
// file gives them, each opening its page; the search listing the pages that
// hold every word, most hits first.
TEST_F(HelpTest, WindowShowsContentsIndexAndSearch)
{
    QString error;
    ASSERT_TRUE(ob::help::DisplayTopic(nullptr, kChm, &error)) << error.toStdString();
    ob::help::HelpWindow* w = ob::help::OpenWindow(0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->panes()->count(), 3);
    EXPECT_EQ(w->panes()->tabText(0), QStringLiteral("目次"));
    EXPECT_EQ(w->panes()->tabText(1), QStringLiteral("キーワード"));
    EXPECT_EQ(w->panes()->tabText(2), QStringLiteral("検索"));

    // Contents: the top entries of the file in order; a sub-entry opens its page at its anchor.
    QTreeWidget* tree = w->contentsTree();
    const auto contents = w->file().contents();
    ASSERT_EQ(tree->topLevelItemCount(), int(contents.size()));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        EXPECT_EQ(tree->topLevelItem(i)->text(0), contents[size_t(i)].name);
    QTreeWidgetItem* maintenance = nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == QStringLiteral("データの保守"))
            maintenance = tree->topLevelItem(i);
    ASSERT_NE(maintenance, nullptr);
    ASSERT_GT(maintenance->childCount(), 0);
    emit tree->itemClicked(maintenance->child(1), 0);
    EXPECT_EQ(w->browser()->source().path(), QStringLiteral("/maintenance.html"));
    EXPECT_EQ(w->browser()->source().fragment(), QStringLiteral("restore"));

    // Index: typing moves to the first keyword that begins with the text; Enter opens it.
    w->keywordBox()->setText(QStringLiteral("バック"));
    ASSERT_NE(w->keywordList()->currentItem(), nullptr);
    EXPECT_EQ(w->keywordList()->currentItem()->text(), QStringLiteral("バックアップ"));
    emit w->keywordBox()->returnPressed();
    EXPECT_EQ(w->browser()->source().path(), QStringLiteral("/maintenance.html"));
    EXPECT_EQ(w->windowTitle(), w->browser()->documentTitle());
    // The words a builder types lead to their pages, not to a neighbour of the same first characters.
    const struct {
        const char* typed;
        const char* keyword;
        const char* page;
    } typedWords[] = {
        {"使用者", "使用者情報", "/user.html"},
        {"印刷でき", "印刷できない", "/print.html"},
        {"キーボ", "キーボード", "/detail.html"},
        // By its reading, in hiragana, katakana or half-width katakana; Latin words by their letters in any case.
        {"かいしゃ", "会社情報", "/user.html"},
        {"カイシャ", "会社情報", "/user.html"},
        {"ｶｲｼｬ", "会社情報", "/user.html"},
        {"めいしょう", "名称（見積件名）", "/estimate.html"},
        {"enter", "Enter キー", "/detail.html"},
        // Keys by their numbers: F1 before F11 and F12.
        {"f1", "F1 キー（ヘルプ）", "/helpwindow.html"},
        {"F1", "F1 キー（ヘルプ）", "/helpwindow.html"},
        {"ｆ１", "F1 キー（ヘルプ）", "/helpwindow.html"},
        {"f11", "F11 キー", "/detail.html"},
        {"f12", "F12 キー", "/detail.html"},
    };
    for (const auto& t : typedWords) {
        w->keywordBox()->setText(QString::fromUtf8(t.typed));
        ASSERT_NE(w->keywordList()->currentItem(), nullptr) << t.typed;
        EXPECT_EQ(w->keywordList()->currentItem()->text(), QString::fromUtf8(t.keyword)) << t.typed;
        EXPECT_TRUE(w->keywordNotFound()->isHidden()) << t.typed;
        emit w->keywordBox()->returnPressed();
        EXPECT_EQ(w->browser()->source().path(), QString::fromUtf8(t.page)) << t.typed;
    }
    // A word no keyword begins with: none stays marked, and the index says nothing matched.
    for (const char* typed : {"ありえない語", "f13", "かいしゃｘ"}) {
        w->keywordBox()->setText(QStringLiteral("使用者"));
        ASSERT_NE(w->keywordList()->currentItem(), nullptr);
        w->keywordBox()->setText(QString::fromUtf8(typed));
        EXPECT_EQ(w->keywordList()->currentItem(), nullptr) << typed;
        EXPECT_TRUE(w->keywordList()->selectedItems().isEmpty()) << typed;
        EXPECT_FALSE(w->keywordNotFound()->isHidden()) << typed;
        EXPECT_EQ(w->keywordNotFound()->text(), QStringLiteral("該当するキーワードはありません。"));
        const QString shown = w->browser()->source().path();
        emit w->keywordBox()->returnPressed();
        EXPECT_EQ(w->browser()->source().path(), shown) << "Enter on no keyword opens nothing";
    }
    w->keywordBox()->setText(QStringLiteral("かい"));
    EXPECT_TRUE(w->keywordNotFound()->isHidden()) << "a match takes the word back";

    // Search: every word must be held; the page that holds them most comes first.
    const struct {
        const char* words;
        const char* first;   // nullptr: no page
    } searches[] = {
        {"ディスクの空き容量", "/messages.html"},
        {"バックアップ　_復元前", "/maintenance.html"},
        {"連帳 請求書", "/print.html"},
        {"キャンセル ＣＳＶ 選択条件", "/worksheet.html"},   // the page writes the button ｷｬﾝｾﾙ and CSV half-width
        {"ＣＳＶファイルを開く", "/import.html"},            // full-width letters find the half-width ones
        {"印刷できない", "/print.html"},
        {"キーボード", "/detail.html"},
        // Words found inside the text, and by the keywords that lead to a page.
        {"会社情報", "/user.html"},
        {"新規作成", "/estimate.html"},
        {"ありえない語句のならび", nullptr},
    };
    for (const auto& s : searches) {
        w->searchBox()->setText(QString::fromUtf8(s.words));
        w->runSearch();
        QListWidget* results = w->searchResults();
        ASSERT_GT(results->count(), 0) << s.words;
        if (!s.first) {
            EXPECT_EQ(results->count(), 1) << s.words;
            EXPECT_EQ(results->item(0)->text(), QStringLiteral("該当するトピックはありません。"));
            continue;
        }
        const auto found = w->file().search(QString::fromUtf8(s.words));
        ASSERT_FALSE(found.empty()) << s.words;
        EXPECT_EQ(found.front().page, QString::fromUtf8(s.first)) << s.words;
        for (size_t i = 1; i < found.size(); ++i)
            EXPECT_GE(found[i - 1].hits, found[i].hits);
        emit results->itemClicked(results->item(0));
        EXPECT_EQ(w->browser()->source().path(), QString::fromUtf8(s.first)) << s.words;
    }
    // One word missing from a page keeps the page out, however often the others occur.
    for (const auto& f : w->file().search(QStringLiteral("見積金額 ORBELホーム")))
        EXPECT_NE(f.page, QStringLiteral("/estimate.html"));
}

} // namespace
