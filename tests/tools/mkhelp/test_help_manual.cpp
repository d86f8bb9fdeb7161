// The shipped help file as the program's manual: every caption and message
// it names is the program's own, its contents reach a place for every menu
// item and every window of the program, its links and pictures resolve, and
// its pictures are the program's windows as their code draws them now.
#include "FrameTestSupport.h"

#include "File1.h"
#include "File2.h"
#include "HelpIndex.h"
#include "HelpText.h"
#include "HelpTopics.h"
#include "Main002.h"
#include "PrintRun.h"
#include "ReportBlock.h"
#include "ProgramRoutines.h"
#include "WindowShots.h"
#include "Windows.h"
#include "Work1.h"
#include "Work12.h"
#include "Work13.h"

#include "help/HelpFile.h"
#include "help/HelpWindow.h"
#include "help/HtmlHelp.h"
#include "spooler/Answers.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QToolBar>

#include <sqlite3.h>

#include <functional>
#include <map>

namespace {

const QString kChm = QStringLiteral(OB_HELP_CHM);

struct Manual {
    std::unique_ptr<ob::help::HelpFile> file;
    std::map<QString, QString> pages;   // path ("/start.html") -> text
    QStringList inContents;             // the pages the contents lead to, in order
};

const Manual& Shipped()
{
    static Manual m = [] {
        Manual out;
        QString error;
        out.file = ob::help::HelpFile::open(kChm, &error);
        if (!out.file)
            return out;
        for (const QString& f : out.file->files())
            if (f.endsWith(QLatin1String(".html")))
                out.pages[f] = QString::fromUtf8(*out.file->read(f));
        std::function<void(const std::vector<ob::help::SitemapEntry>&)> walk = [&](const auto& entries) {
            for (const auto& e : entries) {
                const QString page = u'/' + e.local.section(u'#', 0, 0);
                if (!out.inContents.contains(page))
                    out.inContents << page;
                walk(e.children);
            }
        };
        walk(out.file->contents());
        return out;
    }();
    return m;
}

QStringList Page_Texts()
{
    QStringList out;
    for (const auto& [path, text] : Shipped().pages)
        out << text;
    return out;
}

const Help_Text::Program_Texts& Program()
{
    static const Help_Text::Program_Texts p = Help_Text::Read_Program(
        {QStringLiteral(OB_SOURCE_DIR "/app"), QStringLiteral(OB_SOURCE_DIR "/platform"),
         QStringLiteral(OB_SOURCE_DIR "/reportkit")});
    return p;
}

// The pages of the contents that name `caption` in 「」.
QStringList Pages_Naming(const QString& caption)
{
    QStringList out;
    for (const QString& page : Shipped().inContents) {
        const auto it = Shipped().pages.find(page);
        if (it != Shipped().pages.end() && Help_Text::Captions(it->second).contains(caption))
            out << page;
    }
    return out;
}

// A menu caption as it shows: "ファイル(&F)" reads "ファイル(F)".
QString Shown(QString text)
{
    static const QRegularExpression key(QStringLiteral("&(.)"));
    return text.replace(key, QStringLiteral("\\1"));
}

class HelpManual : public frametest::FrameTest {};

TEST(HelpCaptions, EveryCaptionAndMessageTheHelpNamesIsTheProgramsOwn)
{
    ASSERT_TRUE(Shipped().file);
    ASSERT_GE(Shipped().pages.size(), 12u);
    const QStringList missing = Help_Text::Missing(Page_Texts(), Program());
    EXPECT_TRUE(missing.isEmpty()) << "named by the help, not found in the program:\n"
                                   << missing.join(u'\n').toStdString();
}

// The check is no formality: for each caption the help names, a program
// without that text (as when the caption is changed in the program) is
// reported, and so is a program whose message reads otherwise.
TEST(HelpCaptions, ACaptionChangedInTheProgramIsReported)
{
    QStringList named;
    for (const QString& page : Page_Texts())
        for (const QString& c : Help_Text::Captions(page))
            if (!named.contains(c))
                named << c;
    ASSERT_GT(named.size(), 300);
    const QStringList pages = Page_Texts();
    int checked = 0;
    for (const QString& c : named) {
        Help_Text::Program_Texts changed = Program();
        if (!changed.whole.remove(c))
            continue;   // reported by the test above
        const QStringList missing = Help_Text::Missing(pages, changed);
        EXPECT_TRUE(missing.contains(u'「' + c + u'」')) << c.toStdString();
        ++checked;
    }
    EXPECT_EQ(checked, named.size());

    Help_Text::Program_Texts changed = Program();
    for (QString& t : changed.all)
        t.replace(QStringLiteral("ディスクの空き容量が不足しています。"), QStringLiteral("ディスクがいっぱいです。"));
    EXPECT_TRUE(Help_Text::Missing(pages, changed).contains(QStringLiteral("ディスクの空き容量が不足しています。")));
}

// Every page is in the contents, every link and picture of a page leads to
// something the file holds (a page's anchor too), and each picture is a
// picture.
TEST(HelpCaptions, ContentsLinksAndPicturesResolve)
{
    const Manual& m = Shipped();
    ASSERT_TRUE(m.file);
    for (const auto& [path, text] : m.pages)
        EXPECT_TRUE(m.inContents.contains(path)) << path.toStdString() << " is in no entry of the contents";
    static const QRegularExpression href(QStringLiteral("<a href=\"([^\"#]*)(?:#([^\"]*))?\""));
    static const QRegularExpression img(QStringLiteral("<img src=\"([^\"]*)\""));
    std::function<void(const std::vector<ob::help::SitemapEntry>&)> entries = [&](const auto& list) {
        for (const auto& e : list) {
            const QString page = u'/' + e.local.section(u'#', 0, 0), anchor = e.local.section(u'#', 1);
            ASSERT_TRUE(m.pages.count(page)) << e.local.toStdString();
            if (!anchor.isEmpty())
                EXPECT_TRUE(m.pages.at(page).contains(QStringLiteral("name=\"%1\"").arg(anchor))) << e.local.toStdString();
            entries(e.children);
        }
    };
    entries(m.file->contents());
    entries(m.file->index());
    for (const auto& [path, text] : m.pages) {
        for (auto it = href.globalMatch(text); it.hasNext();) {
            const auto l = it.next();
            const QString page = l.captured(1).isEmpty() ? path : u'/' + l.captured(1);
            ASSERT_TRUE(m.pages.count(page)) << path.toStdString() << " links to " << l.captured(0).toStdString();
            if (!l.captured(2).isEmpty())
                EXPECT_TRUE(m.pages.at(page).contains(QStringLiteral("name=\"%1\"").arg(l.captured(2))))
                    << path.toStdString() << " links to " << l.captured(0).toStdString();
        }
        for (auto it = img.globalMatch(text); it.hasNext();) {
            const QString src = it.next().captured(1);
            const auto bytes = m.file->read(u'/' + src);
            ASSERT_TRUE(bytes) << path.toStdString() << ": " << src.toStdString();
            EXPECT_FALSE(QImage::fromData(*bytes).isNull()) << src.toStdString();
        }
    }
}

// Every item of the main window's menus, popup menus and toolbar is named
// on a page of the contents.
TEST_F(HelpManual, EveryMenuItemOfTheMainWindowHasItsPlace)
{
    MDIForm1& m = Start();
    QStringList unnamed;
    int items = 0;
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || a->text().isEmpty())
                continue;
            ++items;
            if (Pages_Naming(Shown(a->text())).isEmpty())
                unnamed << Shown(a->text());
            if (a->menu())
                walk(a->menu());
        }
    };
    for (QAction* top : m.menuBar()->actions()) {
        ++items;
        if (Pages_Naming(Shown(top->text())).isEmpty())
            unnamed << Shown(top->text());
        if (top->menu())
            walk(top->menu());
    }
    for (const char* popup : {"PopM1_mnuFile", "PopM2_mnuFile", "PopM3_mnuFile"}) {
        QMenu* menu = m.Menu(QString::fromLatin1(popup));
        ASSERT_NE(menu, nullptr) << popup;
        walk(menu);
    }
    for (QToolBar* bar : m.findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (!a->isSeparator() && !a->text().isEmpty()) {
                ++items;
                if (Pages_Naming(a->text()).isEmpty())
                    unnamed << a->text();
            }
    for (QPushButton* b : m.findChildren<QPushButton*>())
        if (b->isVisible() && b->objectName().startsWith(QLatin1String("Command2")))
            if (++items; Pages_Naming(b->text()).isEmpty())
                unnamed << b->text();
    EXPECT_GT(items, 90);
    EXPECT_TRUE(unnamed.isEmpty()) << "no page of the contents names:\n" << unnamed.join(u'\n').toStdString();
}

// Every window and dialog the program opens has its place: the caption it
// shows (its title, or for a window titled by data its own button or
// frame) is named on a page of the contents. A window the program gains
// without a place here fails the test.
TEST(HelpCaptions, EveryWindowAndDialogHasItsPlace)
{
    const std::map<QString, QString> shown = {
        {QStringLiteral("SeleM1"), QStringLiteral("選択画面")},
        {QStringLiteral("Main001"), QStringLiteral("顧客・概要")},
        {QStringLiteral("Main002"), QStringLiteral("明細入力")},
        {QStringLiteral("Main003"), QStringLiteral("ワークシート")},
        {QStringLiteral("KKyaku1"), QStringLiteral("顧客マスタ")},
        {QStringLiteral("SeleMast1"), QStringLiteral("閉　じ　る")},      // titled by the master's name
        {QStringLiteral("EditMast1"), QStringLiteral("原価1")},           // titled by the master's name
        {QStringLiteral("Mitumori1"), QStringLiteral("見積書テーブル")},
        {QStringLiteral("Jikkou1"), QStringLiteral("実行予算書テーブル")},
        {QStringLiteral("PFont1"), QStringLiteral("印刷書類選択")},
        {QStringLiteral("Work1"), QStringLiteral("移　　動　（材　積）")},   // the staging sheets are titled by their names
        {QStringLiteral("Work2"), QStringLiteral("移　　動")},
        {QStringLiteral("Work3"), QStringLiteral("移　　動")},
        {QStringLiteral("Work4"), QStringLiteral("移　　動")},
        {QStringLiteral("Work5"), QStringLiteral("移　　動")},
        {QStringLiteral("Work12"), QStringLiteral("移動条件設定")},
        {QStringLiteral("Work13"), QStringLiteral("終　　了")},
        {QStringLiteral("User1"), QStringLiteral("使用者情報")},
        {QStringLiteral("MOption1"), QStringLiteral("明細入力オプション設定")},
        {QStringLiteral("SOption1"), QStringLiteral("選択条件")},
        {QStringLiteral("EditTanni"), QStringLiteral("単位・等級")},
        {QStringLiteral("NewMast1"), QStringLiteral("新規マスターの作成")},
        {QStringLiteral("DelMast1"), QStringLiteral("マスター削除")},
        {QStringLiteral("ChaMast1"), QStringLiteral("マスター選択項目の変更")},
        {QStringLiteral("Dentaku"), QStringLiteral("電卓")},
        {QStringLiteral("PProgress"), QStringLiteral("印刷中")},
        {QStringLiteral("PrevWindow"), QStringLiteral("画面出力")},   // titled "<document>　印刷プレビュー"
        {QStringLiteral("Print01"), QStringLiteral("表紙印刷")},
        {QStringLiteral("Print02"), QStringLiteral("見積書印刷")},
        {QStringLiteral("Print03"), QStringLiteral("実行予算書印刷")},
        {QStringLiteral("Print04"), QStringLiteral("請求書印刷")},
        // Dialogs outside the window table.
        {QStringLiteral("Ver"), QStringLiteral("バージョン情報")},
        {QStringLiteral("Color"), QStringLiteral("画面イメージの変更")},
        {QStringLiteral("POption1"), QStringLiteral("印刷位置補正")},
        {QStringLiteral("SeleWork1"), QStringLiteral("ファイル選択")},
        {QStringLiteral("Q3Option1"), QStringLiteral("移動条件設定")},
        {QStringLiteral("Sort_Key"), QStringLiteral("ソート Key の 選択")},
        {QStringLiteral("W_SKey"), QStringLiteral("複数Key指定")},      // the staging sheets' sort dialogs
        {QStringLiteral("MyMSG1"), QStringLiteral("コピー新規")},
        {QStringLiteral("GetCSV"), QStringLiteral("CSV 項目の選択（明細）")},   // the column-mapping dialogs
        {QStringLiteral("CSVFile"), QStringLiteral("CSVファイルを開く")},
        {QStringLiteral("PdfFile"), QStringLiteral("PDF ファイルの保存")},
        {QStringLiteral("Backup"), QStringLiteral("バックアップの作成")},
        {QStringLiteral("Restore"), QStringLiteral("バックアップよりコピー")},
        {QStringLiteral("Help"), QStringLiteral("目次")},
    };
    for (const Windows::Window& w : Windows::All())
        EXPECT_TRUE(shown.count(w.name)) << w.name.toStdString() << " has no place in the help";
    for (const auto& [window, caption] : shown) {
        EXPECT_TRUE(Program().Has_Caption(caption)) << window.toStdString() << ": " << caption.toStdString();
        EXPECT_FALSE(Pages_Naming(caption).isEmpty())
            << window.toStdString() << ": no page of the contents names 「" << caption.toStdString() << "」";
    }
}

// The keyword index holds the words a builder looks up, each leading to its
// page, and lists every keyword of its source in reading order.
TEST(HelpCaptions, TheIndexHasABuildersWordsInReadingOrder)
{
    const Manual& m = Shipped();
    ASSERT_TRUE(m.file);
    const auto index = m.file->index();
    auto first = [&](const QString& word) -> QString {
        for (const auto& e : index)
            if (e.name.startsWith(word))
                return e.local;
        return {};
    };
    const struct {
        const char* word;
        const char* page;   // nullptr: any page
    } words[] = {
        {"使用者情報", "user.html"}, {"会社情報", "user.html"}, {"消費税率", "user.html#rate"},
        {"消費税", "user.html#rate"}, {"用紙", nullptr}, {"税込", "estimate.html#amount"},
        {"新規作成", "estimate.html#list"}, {"印刷できない", "print.html#cannot"}, {"キーボード", "detail.html#keys"},
        {"小計", "detail.html#levels"}, {"番号", nullptr}, {"選択画面", "estimate.html#list"},
        {"顧客・概要", "estimate.html#header"}, {"明細入力", "detail.html"}, {"印刷書類選択", "print.html#start"},
        {"合計", "estimate.html#amount"}, {"保存", "detail.html#levels"}, {"削除", nullptr}, {"税抜", "print.html#common"},
        {"端数", "detail.html#options"}, {"総額", "estimate.html#amount"}, {"名称", "estimate.html#header"},
        {"はじめての見積", "first.html"}, {"F1 キー", "helpwindow.html"},
    };
    for (const auto& w : words) {
        const QString local = first(QString::fromUtf8(w.word));
        EXPECT_FALSE(local.isEmpty()) << w.word << " is not in the index";
        if (w.page)
            EXPECT_EQ(local, QString::fromUtf8(w.page)) << w.word;
    }

    QFile source(QStringLiteral(OB_SOURCE_DIR "/tools/mkhelp/src/keywords.txt"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QString error;
    const auto keywords = Help_Index::Read_Source(QString::fromUtf8(source.readAll()), &error);
    ASSERT_FALSE(keywords.empty()) << error.toStdString();
    QStringList inFile, inReadingOrder;
    for (const auto& e : index)
        inFile << e.name;
    for (const auto& k : Help_Index::Sorted(keywords))
        inReadingOrder << k.name;
    EXPECT_EQ(inFile, inReadingOrder);
    EXPECT_LT(inFile.indexOf(QStringLiteral("バックアップ")), inFile.indexOf(QStringLiteral("表紙")))
        << "ば reads as は, before ひ";
    EXPECT_LT(inFile.indexOf(QStringLiteral("キーボード")), inFile.indexOf(QStringLiteral("起動")))
        << "ー reads as い, before ど";
    // The words in Latin letters (the keys among them) together at the head, before every word read in kana.
    qsizetype latin = 0;
    while (latin < inFile.size() && inFile[latin].front().unicode() < 0x80)
        ++latin;
    for (qsizetype i = latin; i < inFile.size(); ++i)
        EXPECT_GE(inFile[i].front().unicode(), 0x80u) << inFile[i].toStdString() << " is not at the Latin head";
    for (const char* key : {"Enter キー", "Tab キー", "F1 キー（ヘルプ）", "F12 キー", "Esc キー"})
        EXPECT_LT(inFile.indexOf(QString::fromUtf8(key)), latin) << key;
    // No two entries alike: each tells which page it leads to.
    QStringList seen;
    for (const QString& name : inFile) {
        EXPECT_FALSE(seen.contains(name)) << name.toStdString() << " twice";
        seen << name;
    }
}

// What the pages state of the program, checked on the program: the master
// items greyed while an estimate is open, the maintenance tasks refused
// while it is, and the second question of the repair.
TEST_F(HelpManual, WhatThePagesStateOfTheProgramHolds)
{
    const Manual& manual = Shipped();
    ASSERT_TRUE(manual.file);
    auto states = [&](const char* page, const char* phrase) {
        EXPECT_TRUE(Help_Text::Plain(manual.pages.at(QString::fromUtf8(page))).contains(QString::fromUtf8(phrase)))
            << page << " does not say: " << phrase;
    };
    Program_Routines::Register_All();
    MDIForm1& m = Start();
    ob::forms::ScriptedPrompter prompter;

    // An estimate open, the list put away as opening one from it does.
    Windows::Unload_If_Open(QStringLiteral("SeleM1"));
    Declare1::Mitumori_No = 0;
    ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
    QApplication::processEvents();
    states("/master.html", "「新規(マスター登録)」「マスター選択変更」「マスター削除」は灰色になり、選べません");
    m.Settle_File_Menu();
    for (const char* item : {"mnuFNewMast", "mnuFChaMast", "mnuFDelMast"})
        EXPECT_FALSE(m.Item(QString::fromLatin1(item))->isEnabled()) << item;

    states("/maintenance.html", "「ツール(T)」メニューの保守の作業は「編集中の画面を終了してください。」と答えて始まりません");
    prompter.answers = {ob::forms::Answer::OK};
    m.Item(QStringLiteral("mnuTDBComp"))->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("編集中の画面を終了してください。")});
    Windows::Unload_If_Open(QStringLiteral("Main001"));
    QApplication::processEvents();

    states("/maintenance.html", "続けて「データベースの最適化を開始します。」ともう一度尋ねる");
    prompter.asked.clear();
    prompter.answers = {ob::forms::Answer::OK, ob::forms::Answer::OK, ob::forms::Answer::Cancel};
    m.Item(QStringLiteral("mnuTDBRep"))->trigger();
    QApplication::processEvents();
    const QStringList asked = prompter.texts();
    ASSERT_EQ(asked.size(), 3) << asked.join(u'|').toStdString();
    EXPECT_EQ(asked[0], QStringLiteral("データベースの修復を開始します。"));
    EXPECT_TRUE(asked[1].startsWith(QStringLiteral("データベースの修復を終了しました。")));
    EXPECT_EQ(asked[2], QStringLiteral("データベースの最適化を開始します。"));

    states("/maintenance.html", "保存先のフォルダーやドライブがない（USB メモリーを抜いた、フォルダーを消したなど）ときは「指定されたドライブは無効です。」と出て、バックアップは作られません");
    prompter.asked.clear();
    prompter.answers = {ob::forms::Answer::OK, ob::forms::Answer::OK};
    const QString nowhere = path("no-such-folder/SBackUp1.mit");
    prompter.files = {nowhere};
    m.Item(QStringLiteral("mnuTBkup11"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(prompter.texts().contains(QStringLiteral("指定されたドライブは無効です。"))) << prompter.texts().join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

bool Quotes(const QString& page, const QString& shown);

// What the pages state of the help itself and of the invoice's tax, checked
// on the program: every message the help gives when it cannot open a file
// is named on the help's page, and so is the one it shows for a damaged
// page; an invoice printed without tax but with a registration number
// states its tax under the caption the page names.
TEST_F(HelpManual, TheHelpsMessagesAndTheInvoicesTaxAreAsThePagesSay)
{
    const Manual& manual = Shipped();
    ASSERT_TRUE(manual.file);
    const QString helpPage = manual.pages.at(QStringLiteral("/helpwindow.html"));
    const QStringList named = Help_Text::Captions(helpPage);
    QTemporaryDir folder;
    const QString junk = folder.filePath(QStringLiteral("junk.chm"));
    frametest::WriteAll(junk, QByteArray(4096, 'x'));
    const QString fixtures = QStringLiteral(OB_FIXTURES_DIR "/help/");
    for (const QString& path : {folder.filePath(QStringLiteral("absent.chm")), junk,
                                fixtures + QStringLiteral("listing-in-a-ring.chm")}) {
        QString error;
        ASSERT_FALSE(ob::help::HelpFile::open(path, &error)) << path.toStdString();
        EXPECT_TRUE(named.contains(error.section(u'\n', 0, 0))) << "helpwindow.html does not name " << error.toStdString();
    }
    QString error;
    ASSERT_TRUE(ob::help::DisplayTopic(nullptr, fixtures + QStringLiteral("page-not-html.chm"), &error));
    ob::help::HelpWindow* w = ob::help::OpenWindow(0);
    w->showTopic(QStringLiteral("/second.html"));
    const QStringList shown = w->browser()->toPlainText().split(u'\n');
    const auto told = std::find_if(shown.begin(), shown.end(), [](const QString& l) { return l.contains(QStringLiteral("このページ")); });
    ASSERT_NE(told, shown.end());
    EXPECT_TRUE(Quotes(QStringLiteral("/helpwindow.html"), *told)) << told->toStdString();
    ob::help::CloseAll();

    const QString print = Help_Text::Plain(manual.pages.at(QStringLiteral("/print.html")));
    EXPECT_TRUE(print.contains(QStringLiteral("「含まない」を選んでも、使用者情報にインボイス制度登録番号が入っていれば、消費税額は「")
                               + Reports::kSeparate_Tax_Caption + u'」'));
    EXPECT_TRUE(Reports::Invoice_States_Tax(0, QStringLiteral("T1234567890123")));
    EXPECT_FALSE(Reports::Invoice_States_Tax(0, QString()));
    EXPECT_TRUE(print.contains(QStringLiteral("登録番号が入っていないときは、「含まない」では消費税の行も登録番号も印刷されません")));
}

// What the help's own page says of the help key and the index, checked on
// the program: a dialog of the main window without a page opens the page of
// the window under it, and with none the first page; the index names a word
// it has no keyword for with the text the page quotes.
TEST(HelpCaptions, TheHelpKeyAndTheIndexDoWhatTheHelpsPageSays)
{
    frametest::app();
    const Manual& manual = Shipped();
    ASSERT_TRUE(manual.file);
    const QString page = Help_Text::Plain(manual.pages.at(QStringLiteral("/helpwindow.html")));
    EXPECT_TRUE(page.contains(QStringLiteral("説明のページがないダイアログでは、その下に開いている画面のページが開きます。")));
    EXPECT_TRUE(page.contains(QStringLiteral("どの画面も開いていないときは、最初のページ（目次）が開きます。")));
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("MDIForm1"));
    QDialog withoutPage(&mainWindow);
    auto* field = new QLineEdit(&withoutPage);
    EXPECT_EQ(Help_Topics::Topic_For(field, QStringLiteral("Main003")), Help_Topics::Topic_Of(QStringLiteral("Main003")));
    EXPECT_TRUE(Help_Topics::Topic_For(field, QString()).isEmpty()) << "no page: the help's first page";

    QString error;
    ASSERT_TRUE(ob::help::DisplayTopic(nullptr, kChm, &error)) << error.toStdString();
    ob::help::HelpWindow* w = ob::help::OpenWindow(0);
    EXPECT_EQ(w->browser()->source().path(), manual.file->defaultTopic());
    w->keywordBox()->setText(QStringLiteral("ありえない語"));
    EXPECT_FALSE(w->keywordNotFound()->isHidden());
    EXPECT_TRUE(page.contains(u'「' + w->keywordNotFound()->text() + u'」')) << w->keywordNotFound()->text().toStdString();
    ob::help::CloseAll();
}

// Whether a page quotes the text the program shows: one of its quoted
// messages, or one line of one, is that text (Help_Text::Says).
bool Quotes(const QString& page, const QString& shown)
{
    for (const QString& quoted : Help_Text::Quoted_Messages(Shipped().pages.at(page))) {
        if (Help_Text::Says(quoted, shown))
            return true;
        for (const QString& line : quoted.split(u'\n'))
            if (Help_Text::Says(line, shown))
                return true;
    }
    return false;
}

// What the page says of printing that fails, said by the program in each
// case: the second line of the message for each trouble of the print
// service, as the print run makes it.
TEST(HelpCaptions, ThePrintingTroublesAreQuotedAsTheProgramSaysThem)
{
    ASSERT_TRUE(Shipped().file);
    using ob::spooler::Trouble;
    const struct {
        Trouble trouble;
        const char* reason;
        const char* queue;
        int code;
    } cases[] = {
        {Trouble::NotAnswering, "", "", 10105},   // before the printer is opened
        {Trouble::NotAnswering, "", "", 12003},   // in the middle of the job
        {Trouble::NotRunning, "", "", 10105},
        {Trouble::NotRunning, "", "", 12003},
        {Trouble::Refused, "メンテナンス中", "事務所", 12004},
        {Trouble::NoPaper, "B5", "事務所", 13002},
        {Trouble::None, "", "", 13002},
    };
    for (const auto& c : cases) {
        ob::spooler::NoteTrouble(c.trouble, QString::fromUtf8(c.reason), QString::fromUtf8(c.queue));
        const QString shown = Print_Run::Next_Step(c.code);
        ASSERT_FALSE(shown.isEmpty()) << int(c.trouble) << " " << c.code;
        EXPECT_TRUE(Quotes(QStringLiteral("/print.html"), shown))
            << "print.html does not quote what the program says: " << shown.toStdString();
    }
    ob::spooler::ClearTrouble();
}

// The main window's keys as the page's table gives them: each cell of keys
// ("F5", "Alt+←、Alt+→", "Ctrl+1 ～ Ctrl+6") read as the key sequences it names.
std::vector<std::pair<QKeySequence, QString>> Keys_Of_Table(const QString& html)
{
    static const QRegularExpression table(QStringLiteral("<table class=\"keys\"[^>]*>(.*?)</table>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression row(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td></tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression range(QStringLiteral("^(.*\\+)(\\d) ～ \\1(\\d)$"));
    std::vector<std::pair<QKeySequence, QString>> out;
    const auto key = [](QString text) {
        text.replace(u'←', QStringLiteral("Left")).replace(u'→', QStringLiteral("Right"));
        return QKeySequence::fromString(text, QKeySequence::PortableText);
    };
    for (auto t = table.globalMatch(html); t.hasNext();) {
        for (auto r = row.globalMatch(t.next().captured(1)); r.hasNext();) {
            const auto m = r.next();
            const QString what = Help_Text::Plain(m.captured(2));
            for (const QString& piece : Help_Text::Plain(m.captured(1)).split(u'、')) {
                if (const auto n = range.match(piece.trimmed()); n.hasMatch()) {
                    for (int d = n.captured(2).toInt(); d <= n.captured(3).toInt(); ++d)
                        out.emplace_back(key(n.captured(1) + QString::number(d)), what);
                } else {
                    out.emplace_back(key(piece.trimmed()), what);
                }
            }
        }
    }
    return out;
}

// The page's table of the main window's keys is the main window's keys:
// every key it binds is in the table and every key of the table is bound;
// a button's key is the one its tooltip names, and the table's row of that
// key names the button.
TEST_F(HelpManual, TheMainWindowsKeysAreThoseThePageLists)
{
    ASSERT_TRUE(Shipped().file);
    frametest::MakeTanka(path("OBTanka10.mdb"), {QStringLiteral("原価1"), QStringLiteral("建具")});
    MDIForm1& m = Start();
    const auto listed = Keys_Of_Table(Shipped().pages.at(QStringLiteral("/detail.html")));
    ASSERT_GT(listed.size(), 10u);
    QList<QKeySequence> bound;
    for (QShortcut* s : m.findChildren<QShortcut*>())
        if (s->parent() == &m)
            bound << s->key();
    auto rowOf = [&](const QKeySequence& k) -> QString {
        for (const auto& [key, what] : listed)
            if (key == k)
                return what;
        return {};
    };
    for (const QKeySequence& k : bound)
        EXPECT_FALSE(rowOf(k).isEmpty()) << "the page does not list " << k.toString().toStdString();
    for (const auto& [key, what] : listed) {
        EXPECT_FALSE(key.isEmpty()) << what.toStdString();
        EXPECT_TRUE(bound.contains(key)) << "the main window has no key " << key.toString().toStdString();
    }
    int buttons = 0;
    for (QPushButton* b : m.findChildren<QPushButton*>()) {
        const QString keyText = b->property("key").toString();
        if (keyText.isEmpty())
            continue;
        ++buttons;
        SCOPED_TRACE(keyText.toStdString());
        const QString master = b->property("master").toString();
        if (master == QStringLiteral("未設定")) {
            // A slot without a master says so, and so does the page.
            EXPECT_EQ(b->toolTip(), master);
            EXPECT_TRUE(rowOf(QKeySequence::fromString(keyText)).contains(QStringLiteral("「未設定」")));
            continue;
        }
        ASSERT_TRUE(b->toolTip().endsWith(QStringLiteral(" (") + keyText + u')')) << b->toolTip().toStdString();
        const QString named = b->toolTip().chopped(keyText.size() + 3);
        const QString row = rowOf(QKeySequence::fromString(QString(keyText).replace(u'←', QStringLiteral("Left"))
                                                               .replace(u'→', QStringLiteral("Right")),
                                                           QKeySequence::PortableText));
        if (!master.isEmpty()) {
            EXPECT_EQ(named, master);
            EXPECT_TRUE(row.contains(QStringLiteral("マスターのボタン"))) << row.toStdString();
            continue;
        }
        EXPECT_TRUE(row.contains(u'「' + b->text() + u'」') || row.contains(u'「' + named + u'」'))
            << "the row of the key names neither 「" << b->text().toStdString() << "」 nor 「" << named.toStdString()
            << "」: " << row.toStdString();
    }
    EXPECT_EQ(buttons, 12) << "four screen buttons, two page buttons, six master buttons";
}

// The import page's table of the staging sheets' keys is the sheets' own:
// each button of the structure, fittings and room sheets (a CSV sheet has
// their 移　　動 and 終　　了) names in its tooltip the key the page gives
// it, every row of the table is a button of a sheet, and the tooltip the
// page shows as an example is the button's.
TEST_F(HelpManual, TheStagingSheetsKeysAreThoseTheImportPageLists)
{
    ASSERT_TRUE(Shipped().file);
    const QString page = Shipped().pages.at(QStringLiteral("/import.html"));
    const qsizetype at = page.indexOf(QStringLiteral("name=\"keys\""));
    ASSERT_GE(at, 0);
    const QString table = page.mid(at, page.indexOf(QStringLiteral("</table>"), at) - at);
    static const QRegularExpression row(QStringLiteral("<tr><td>([^<]+)</td><td>「([^」]+)」"));
    std::map<QString, QString> listed;   // button -> key
    for (auto it = row.globalMatch(table); it.hasNext();) {
        const auto m = it.next();
        listed[m.captured(2)] = m.captured(1);
    }
    ASSERT_EQ(listed.size(), 4u);
    Start();
    Work1 structure({});
    Work12 fittings({});
    Work13 rooms({});
    QStringList found;
    for (Staging_Sheet* sheet : std::initializer_list<Staging_Sheet*>{&structure, &fittings, &rooms}) {
        for (int i = 0; i < sheet->Command1.Count(); ++i) {
            const QPushButton& b = sheet->Command1(i);
            SCOPED_TRACE(sheet->Name().toStdString() + " " + b.text().toStdString());
            const auto key = listed.find(b.text());
            ASSERT_NE(key, listed.end()) << "the page lists no key for the button";
            EXPECT_TRUE(b.toolTip().endsWith(QStringLiteral(" (") + key->second + u')')) << b.toolTip().toStdString();
            found << b.text();
        }
    }
    for (const auto& [button, key] : listed)
        EXPECT_TRUE(found.contains(button)) << "no sheet has the button " << button.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("（「移　　動」のボタンなら ") + structure.Command1(0).toolTip() + u'）'));
}

void Exec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
}

// What the detail page says of 再計算 and of F12, on an estimate whose
// subtotal line was saved not adding up: 再計算 says, in the words the page
// quotes, that it corrected it, then that there was nothing to correct; the
// detail screen has the key F12.
TEST_F(HelpManual, RecalculationAndTheDetailKeysAreAsThePageSays)
{
    const Manual& manual = Shipped();
    ASSERT_TRUE(manual.file);
    const QString page = QStringLiteral("/detail.html");
    const QString plain = Help_Text::Plain(manual.pages.at(page));
    Program_Routines::Register_All();
    MDIForm1& m = Start();
    ob::forms::ScriptedPrompter prompter;
    // 浴室工事 holds 洗面台 (250,000 as stored ×10,000) but was saved with 1.
    Exec(Declare1::DB_Sekisan_Path,
         "INSERT INTO 積算1 (見積NO, 工事名称) VALUES (1, '浴室改修');"
         "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, グループ, 名称, 規格・仕様, 単位, 数量, "
         "原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益) VALUES "
         "(1, 1, '0', 1, 1, 1, 0, 0, '浴室工事', '****  小計  ****', '式', 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0),"
         "(2, 1, '0_1', 2, 1, 0, 0, 0, '洗面台', '', '台', 1, 250000000, 250000000, 25, 333333333, 333333333, "
         "333333333, 83333333, 250000000, 250000000, 25, 83333333);");
    Windows::Unload_If_Open(QStringLiteral("SeleM1"));
    Declare1::Mitumori_No = 1;
    File1::Open_qdMitumori2_1();
    File2::Open_qdZaiseki1_1();
    ASSERT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
    QApplication::processEvents();

    m.mnuOSokohi_Click();
    ASSERT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("総計再計算"));
    EXPECT_TRUE(plain.contains(QStringLiteral("（題名「総計再計算」）")));
    EXPECT_TRUE(Quotes(page, prompter.asked[0].text))
        << "detail.html does not quote what 再計算 says: " << prompter.asked[0].text.toStdString();
    prompter.asked.clear();
    m.mnuOSokohi_Click();
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("終了しました。"));
    EXPECT_TRUE(plain.contains(QStringLiteral("直す行がなかったときは「終了しました。」とだけ出ます")));

    EXPECT_TRUE(plain.contains(QStringLiteral("F12 キー：カーソルのある行の下の階層を開きます")));
    m.Command2(1).click();   // 内訳
    QApplication::processEvents();
    ASSERT_NE(Main002::Instance(), nullptr);
    bool f12 = false;
    for (QShortcut* s : Main002::Instance()->findChildren<QShortcut*>())
        f12 = f12 || s->key() == QKeySequence(Qt::Key_F12);
    EXPECT_TRUE(f12) << "the detail screen has no key F12";
    Windows::Unload_If_Open(QStringLiteral("Main002"));
    Windows::Unload_If_Open(QStringLiteral("Main001"));
    QApplication::processEvents();
}

// F1 has a page for every window of the program, and each page it opens
// (with its anchor) is in the shipped file.
TEST(HelpCaptions, EveryWindowsHelpKeyOpensAPageOfTheFile)
{
    const Manual& m = Shipped();
    ASSERT_TRUE(m.file);
    for (const Windows::Window& w : Windows::All())
        EXPECT_FALSE(Help_Topics::Topic_Of(w.name).isEmpty()) << w.name.toStdString() << " has no page for F1";
    auto leadsToAPage = [&](const QString& window, const QString& topic) {
        const QString page = u'/' + topic.section(u'#', 0, 0), anchor = topic.section(u'#', 1);
        ASSERT_TRUE(m.pages.count(page)) << window.toStdString() << ": " << topic.toStdString();
        if (!anchor.isEmpty())
            EXPECT_TRUE(m.pages.at(page).contains(QStringLiteral("name=\"%1\"").arg(anchor)))
                << window.toStdString() << ": " << topic.toStdString();
    };
    for (const auto& [window, topic] : Help_Topics::Table())
        leadsToAPage(window, topic);
    // The common dialogs by the titles the program gives them.
    for (const auto& [title, topic] : Help_Topics::Dialog_Table()) {
        EXPECT_TRUE(Program().Has_Caption(title)) << title.toStdString() << " is no title of the program";
        leadsToAPage(title, topic);
    }
}

// The file's pictures are those the windows' code draws now: the tour run
// again gives the same pictures, every picture the tour takes is in the
// file and shown on a page, and a window whose layout changes gives a
// different picture.
TEST_F(HelpManual, PicturesAreTheWindowsAsTheyAreDrawnNow)
{
    const Manual& m = Shipped();
    ASSERT_TRUE(m.file);
    // Pictures that show today's date follow the day the file was made.
    const QStringList dated = {QStringLiteral("main001.png"), QStringLiteral("main_amount.png"),
                               QStringLiteral("print04.png")};
    QString movedFile;
    const auto shots = Window_Shots::Take_All([&](const QString& file, QWidget* window) {
        if (file != QStringLiteral("user1.png"))
            return;
        auto* button = window->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        button->move(button->pos() + QPoint(16, 8));
        movedFile = file;
    });
    ASSERT_GT(shots.size(), 20u);
    ASSERT_EQ(movedFile, QStringLiteral("user1.png"));
    QString allPages;
    for (const auto& [path, text] : m.pages)
        allPages += text;
    for (const Window_Shots::Shot& s : shots) {
        SCOPED_TRACE(s.file.toStdString());
        EXPECT_TRUE(allPages.contains(QStringLiteral("images/") + s.file)) << "no page shows it";
        const auto bytes = m.file->read(QStringLiteral("/images/") + s.file);
        ASSERT_TRUE(bytes) << "not in the help file";
        const QImage shipped = QImage::fromData(*bytes).convertToFormat(QImage::Format_ARGB32);
        const QImage now = s.image.convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(shipped.isNull());
        if (s.file == movedFile)
            EXPECT_NE(shipped, now) << "a moved button gives another picture";
        else if (!dated.contains(s.file))
            EXPECT_EQ(shipped, now) << "the help's picture is not the window as it is drawn now";
        EXPECT_GE(now.width(), 100);
        EXPECT_GE(now.height(), 60);
    }
}

} // namespace
