// The help layer on the program's own help file.
#include "help/HelpFile.h"
#include "help/HelpWindow.h"
#include "help/HtmlHelp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>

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

// A damaged file whose listing of files runs on without end (found by the
// fuzz target): opening it ends, with a bounded listing or a message.
TEST_F(HelpTest, AFileWhoseListingRunsOnWithoutEndStillOpensOrIsRefused)
{
    QString error;
    const auto f = ob::help::HelpFile::open(QStringLiteral(OB_FIXTURES_DIR "/help/listing-without-end.chm"), &error);
    if (f)
        EXPECT_LE(f->files().size(), 65536);
    else
        EXPECT_TRUE(error.startsWith(QStringLiteral("ヘルプファイル"))) << error.toStdString();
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
    EXPECT_TRUE(w->browser()->toPlainText().contains(QStringLiteral("十段まで")));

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

} // namespace
