/*
 * Shows a help file in a window: contents, keywords and search on the left, the page on the right.
 * Entries in the three panes carry the path of their page, and opening one goes through showTopic,
 * which turns the path into a "chm:" address for the browser. The browser then asks loadResource
 * for the page and its pictures, which come from the HelpFile that window and browser share.
 * Damage is told in the place of whatever cannot be shown. The constructor fills the contents and
 * the index but opens no page, so the caller does that.
 */
#include "help/HelpWindow.h"

#include "help/HelpFile.h"

#include "forms/EventGuard.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ob::help {

namespace {
// The page an entry leads to. Entries without one, such as the notices about damage or an empty
// search, do nothing when opened.
constexpr int PageRole = Qt::UserRole;
// The reading of a keyword, stored in Comparable form so that findKeyword need not convert it at
// each key typed.
constexpr int ReadingRole = Qt::UserRole + 1;

template <class F>
auto Guarded(const char* routine, F entry)
{
    return ob::forms::guardedSlot(QStringLiteral("HelpWindow"), QString::fromLatin1(routine), std::move(entry));
}

// A null `parent` puts the entries at the top level of the tree; sub-entries are then added below
// the item just made.
void addEntries(QTreeWidgetItem* parent, QTreeWidget* tree, const std::vector<SitemapEntry>& entries)
{
    for (const SitemapEntry& e : entries) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, e.name);
        item->setData(0, PageRole, e.local);
        addEntries(item, tree, e.children);
    }
}

// The index's entries with their sub-entries after them, indented.
void addKeywords(QListWidget* list, const std::vector<SitemapEntry>& entries, int depth)
{
    for (const SitemapEntry& e : entries) {
        // Two spaces for each level, so an entry at depth 2 begins with four. The indent is part
        // of the item's text, and findKeyword has to trim it off.
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + e.name, list);
        item->setData(PageRole, e.local);
        item->setData(ReadingRole, Comparable(e.reading));
        addKeywords(list, e.children, depth + 1);
    }
}

QString fileNameOf(const HelpFile& file)
{
    return QFileInfo(file.path()).fileName();
}

// What is shown for a page of the file whose bytes are not the page.
QString damagedPage(const HelpFile& file, const QString& page)
{
    const QString title = file.title().isEmpty() ? QStringLiteral("ヘルプ") : file.title();
    const QString told = QStringLiteral("ヘルプファイルが壊れているため、このページ（%1）を表示できません。").arg(page.mid(1));
    // The three values go in with a single arg() call, so a "%2" inside a title is not taken for a
    // place to fill. They are escaped because names and titles may hold "<" or "&".
    return QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1><p>%2</p>"
                          "<p>プログラムを入れ直すなどして、正しい「%3」を置いてください。</p></body></html>")
        .arg(title.toHtmlEscaped(), told.toHtmlEscaped(), fileNameOf(file).toHtmlEscaped());
}

// A page with each picture of the file that cannot be read named in its
// place: one whose bytes are damaged or that the file does not hold.
QString withDamagedPicturesNamed(const HelpFile& file, const QString& page, QString html)
{
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*?\\bsrc\\s*=\\s*[\"']([^\"']*)[\"'][^>]*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QUrl base = QUrl(QStringLiteral("chm:") + page);
    // `from` moves past each picture handled, so the loop ends when no further img tag is found.
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch m = img.match(html, from);
        if (!m.hasMatch())
            return html;
        const QString src = m.captured(1);
        // In the page "/a/b.html" the source "img/c.png" becomes "chm:/a/img/c.png", whose path is
        // the one to ask the file for.
        const QUrl url = base.resolved(QUrl(src));
        const bool inFile = url.scheme() == QLatin1String("chm");
        const auto bytes = inFile ? file.read(url.path()) : std::nullopt;
        // Pictures from elsewhere are left as they stand. One from the file must also decode as an
        // image; having its bytes is not enough.
        if (!inFile || (bytes && !QImage::fromData(*bytes).isNull())) {
            from = m.capturedEnd();
            continue;
        }
        const QString told = QStringLiteral("ヘルプファイルが壊れているため、画像（%1）を表示できません。").arg(src);
        const QString named = QStringLiteral("<span class=\"damaged\">［%1］</span>").arg(told.toHtmlEscaped());
        html.replace(m.capturedStart(), m.capturedLength(), named);
        // Counted from the start of the replaced tag, as the text put in differs from it in
        // length; the match's own end no longer fits the changed html.
        from = m.capturedStart() + named.size();
    }
}
} // namespace

HelpBrowser::HelpBrowser(std::shared_ptr<HelpFile> file, QWidget* parent)
    : QTextBrowser(parent), file_(std::move(file))
{
    // Links are followed within this browser, which asks loadResource for their targets, and are
    // not handed to the desktop.
    setOpenExternalLinks(false);
    setOpenLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    // Only addresses inside the container are answered here.
    if (name.scheme() != QLatin1String("chm"))
        return {};
    // A page the contents, the index or a link name but the file does not
    // hold: the file is damaged (its name in the directory, most likely).
    if (type == QTextDocument::HtmlResource) {
        // path() leaves out the fragment, so "chm:/a.html#part" loads "/a.html"; moving to the
        // part is left to the browser.
        if (const auto html = file_->text(name.path()))
            return withDamagedPicturesNamed(*file_, name.path(), *html);
        return damagedPage(*file_, name.path());
    }
    if (!file_->holds(name.path()))
        return {};
    const auto data = file_->read(name.path());
    if (!data)
        return {};
    // Pictures are decoded here; anything else, such as a style sheet, is handed over as raw
    // bytes.
    if (type == QTextDocument::ImageResource)
        return QImage::fromData(*data);
    return *data;
}

// The browser is given the member file_, as the parameter has been moved from by then; file_ must
// therefore be declared before browser_.
HelpWindow::HelpWindow(std::shared_ptr<HelpFile> file, QWidget* owner)
    : QWidget(owner, Qt::Window), file_(std::move(file)), browser_(new HelpBrowser(file_, this))
{
    // Closing the window deletes it, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpWindow"));
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("戻る"), browser_, &QTextBrowser::backward);
    bar->addAction(QStringLiteral("進む"), browser_, &QTextBrowser::forward);
    bar->addAction(QStringLiteral("ホーム"), this, Guarded("home_triggered", [this] { showTopic(file_->defaultTopic()); }));

    panes_ = new QTabWidget(this);
    panes_->setObjectName(QStringLiteral("panes"));

    contents_ = new QTreeWidget(panes_);
    contents_->setObjectName(QStringLiteral("contents"));
    contents_->setHeaderHidden(true);
    panes_->addTab(contents_, QStringLiteral("目次"));
    // Shared by click and activation, so that the keyboard opens an entry too. A heading without a
    // page does nothing.
    auto openEntry = [this](QTreeWidgetItem* item) {
        if (const QString page = item ? item->data(0, PageRole).toString() : QString(); !page.isEmpty())
            showTopic(page);
    };
    connect(contents_, &QTreeWidget::itemClicked, this, Guarded("contents_itemClicked", openEntry));
    connect(contents_, &QTreeWidget::itemActivated, this, Guarded("contents_itemActivated", openEntry));

    auto* indexPane = new QWidget(panes_);
    auto* indexLay = new QVBoxLayout(indexPane);
    indexLay->addWidget(new QLabel(QStringLiteral("キーワードを入力してください："), indexPane));
    keyword_ = new QLineEdit(indexPane);
    keyword_->setObjectName(QStringLiteral("keyword"));
    keywords_ = new QListWidget(indexPane);
    keywords_->setObjectName(QStringLiteral("keywords"));
    keywordNotFound_ = new QLabel(QStringLiteral("該当するキーワードはありません。"), indexPane);
    keywordNotFound_->setObjectName(QStringLiteral("keywordNotFound"));
    keywordNotFound_->hide();
    auto* showKeyword = new QPushButton(QStringLiteral("表示"), indexPane);
    indexLay->addWidget(keyword_);
    indexLay->addWidget(keywordNotFound_);
    indexLay->addWidget(keywords_);
    indexLay->addWidget(showKeyword);
    panes_->addTab(indexPane, QStringLiteral("キーワード"));
    connect(keyword_, &QLineEdit::textChanged, this,
            Guarded("keyword_textChanged", [this](const QString& text) { findKeyword(text); }));
    // Opens the marked entry and not the text typed. When findKeyword has found nothing, no entry
    // is marked and Enter does nothing.
    auto openKeyword = [this] {
        if (QListWidgetItem* item = keywords_->currentItem())
            if (const QString page = item->data(PageRole).toString(); !page.isEmpty())
                showTopic(page);
    };
    connect(keyword_, &QLineEdit::returnPressed, this, Guarded("keyword_returnPressed", openKeyword));
    connect(showKeyword, &QPushButton::clicked, this, Guarded("showKeyword_clicked", openKeyword));
    connect(keywords_, &QListWidget::itemActivated, this, Guarded("keywords_itemActivated", openKeyword));

    auto* searchPane = new QWidget(panes_);
    auto* searchLay = new QVBoxLayout(searchPane);
    searchLay->addWidget(new QLabel(QStringLiteral("検索する語句を入力してください："), searchPane));
    auto* searchRow = new QHBoxLayout;
    searchBox_ = new QLineEdit(searchPane);
    searchBox_->setObjectName(QStringLiteral("searchWords"));
    auto* searchButton = new QPushButton(QStringLiteral("検索開始"), searchPane);
    searchRow->addWidget(searchBox_);
    searchRow->addWidget(searchButton);
    searchLay->addLayout(searchRow);
    results_ = new QListWidget(searchPane);
    results_->setObjectName(QStringLiteral("searchResults"));
    searchLay->addWidget(results_);
    panes_->addTab(searchPane, QStringLiteral("検索"));
    connect(searchBox_, &QLineEdit::returnPressed, this, Guarded("searchBox_returnPressed", [this] { runSearch(); }));
    connect(searchButton, &QPushButton::clicked, this, Guarded("searchButton_clicked", [this] { runSearch(); }));
    auto openResult = [this](QListWidgetItem* item) {
        if (item && !item->data(PageRole).toString().isEmpty())
            showTopic(item->data(PageRole).toString());
    };
    connect(results_, &QListWidget::itemClicked, this, Guarded("searchResults_itemClicked", openResult));
    connect(results_, &QListWidget::itemActivated, this, Guarded("searchResults_itemActivated", openResult));

    auto* split = new QSplitter(this);
    split->addWidget(panes_);
    split->addWidget(browser_);
    // The page takes the extra width when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({240, 720});

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(bar);
    lay->addWidget(split);
    // Links, back and forward change the page without passing through showTopic, so the title has
    // to follow the browser's signal.
    connect(browser_, &QTextBrowser::sourceChanged, this,
            Guarded("browser_sourceChanged", [this] { showTitle(); }));
    buildContents();
    buildIndex();
    resize(960, 640);
}

void HelpWindow::buildContents()
{
    // A damaged file gives no entries, so this notice then stands alone in the tree.
    if (file_->contentsDamaged())
        new QTreeWidgetItem(contents_, {QStringLiteral("ヘルプファイルが壊れているため、目次を表示できません。")});
    addEntries(nullptr, contents_, file_->contents());
    contents_->expandAll();
}

void HelpWindow::buildIndex()
{
    if (file_->indexDamaged())
        new QListWidgetItem(QStringLiteral("ヘルプファイルが壊れているため、キーワードを表示できません。"), keywords_);
    addKeywords(keywords_, file_->index(), 0);
}

// Marks the first entry whose name or reading begins with the typed text: "ｶｲ" is compared as "かい"
// and finds 会社 by its reading かいしゃ. It only moves the mark and opens no page.
void HelpWindow::findKeyword(const QString& text)
{
    const QString typed = Comparable(text.trimmed());
    keywordNotFound_->hide();
    // Clearing the box leaves the mark where it was.
    if (typed.isEmpty())
        return;
    for (int i = 0; i < keywords_->count(); ++i) {
        QListWidgetItem* item = keywords_->item(i);
        if (Comparable(item->text().trimmed()).startsWith(typed)
            || item->data(ReadingRole).toString().startsWith(typed)) {
            keywords_->setCurrentRow(i);
            keywords_->scrollToItem(item, QAbstractItemView::PositionAtTop);
            return;
        }
    }
    // Nothing begins so: no entry stays marked as if it did.
    keywords_->setCurrentRow(-1);
    keywords_->clearSelection();
    keywordNotFound_->show();
}

void HelpWindow::runSearch()
{
    results_->clear();
    const auto found = file_->search(searchBox_->text());
    for (const HelpFile::Found& f : found) {
        auto* item = new QListWidgetItem(f.title, results_);
        item->setData(PageRole, f.page);
    }
    // Blank input just empties the list; the notice appears only when something was typed.
    if (found.empty() && !searchBox_->text().trimmed().isEmpty())
        new QListWidgetItem(QStringLiteral("該当するトピックはありません。"), results_);
}

// Accepts a path with or without its leading slash and with a fragment: "a.html#part" opens
// "chm:/a.html#part".
void HelpWindow::showTopic(const QString& objectPath)
{
    QString path = objectPath.startsWith(u'/') ? objectPath : u'/' + objectPath;
    QString fragment;
    // The fragment is cut off first because setPath would take "#" as a part of the file's name.
    if (const qsizetype hash = path.indexOf(u'#'); hash >= 0) {
        fragment = path.mid(hash + 1);
        path.truncate(hash);
    }
    QUrl url;
    url.setScheme(QStringLiteral("chm"));
    url.setPath(path);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    // The type is given so that the browser need not work it out from the name; loadResource
    // relies on it to treat the object as a page.
    browser_->setSource(url, QTextDocument::HtmlResource);
    showTitle();
}

// The page's own title comes first, then the file's, then a fixed word, so the window is never
// without a title.
void HelpWindow::showTitle()
{
    const QString page = browser_->documentTitle();
    setWindowTitle(!page.isEmpty() ? page : !file_->title().isEmpty() ? file_->title() : QStringLiteral("ヘルプ"));
}

} // namespace ob::help
