#include "help/HelpWindow.h"

#include "help/HelpFile.h"

#include "forms/EventGuard.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ob::help {

namespace {
constexpr int PageRole = Qt::UserRole;

template <class F>
auto Guarded(const char* routine, F entry)
{
    return ob::forms::guardedSlot(QStringLiteral("HelpWindow"), QString::fromLatin1(routine), std::move(entry));
}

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
        auto* item = new QListWidgetItem(QString(depth * 2, u' ') + e.name, list);
        item->setData(PageRole, e.local);
        addKeywords(list, e.children, depth + 1);
    }
}
} // namespace

HelpBrowser::HelpBrowser(std::shared_ptr<HelpFile> file, QWidget* parent)
    : QTextBrowser(parent), file_(std::move(file))
{
    setOpenExternalLinks(false);
    setOpenLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (name.scheme() != QLatin1String("chm"))
        return {};
    const auto data = file_->read(name.path());
    if (!data)
        return {};
    if (type == QTextDocument::HtmlResource) {
        QStringDecoder dec = QStringDecoder::decoderForHtml(*data);
        if (!dec.isValid())
            dec = QStringDecoder(QStringDecoder::Utf8);
        return QString(dec.decode(*data));
    }
    if (type == QTextDocument::ImageResource)
        return QImage::fromData(*data);
    return *data;
}

HelpWindow::HelpWindow(std::shared_ptr<HelpFile> file, QWidget* owner)
    : QWidget(owner, Qt::Window), file_(std::move(file)), browser_(new HelpBrowser(file_, this))
{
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
    auto* showKeyword = new QPushButton(QStringLiteral("表示"), indexPane);
    indexLay->addWidget(keyword_);
    indexLay->addWidget(keywords_);
    indexLay->addWidget(showKeyword);
    panes_->addTab(indexPane, QStringLiteral("キーワード"));
    // Typing moves to the first keyword that begins with the text.
    connect(keyword_, &QLineEdit::textChanged, this, Guarded("keyword_textChanged", [this](const QString& text) {
        const QString typed = text.trimmed();
        for (int i = 0; i < keywords_->count(); ++i)
            if (!typed.isEmpty() && keywords_->item(i)->text().trimmed().startsWith(typed, Qt::CaseInsensitive)) {
                keywords_->setCurrentRow(i);
                keywords_->scrollToItem(keywords_->item(i));
                return;
            }
    }));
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
    split->setStretchFactor(1, 1);
    split->setSizes({240, 720});

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(bar);
    lay->addWidget(split);
    connect(browser_, &QTextBrowser::sourceChanged, this,
            Guarded("browser_sourceChanged", [this] { setWindowTitle(browser_->documentTitle()); }));
    buildContents();
    buildIndex();
    resize(960, 640);
}

void HelpWindow::buildContents()
{
    addEntries(nullptr, contents_, file_->contents());
    contents_->expandAll();
}

void HelpWindow::buildIndex()
{
    addKeywords(keywords_, file_->index(), 0);
}

void HelpWindow::runSearch()
{
    results_->clear();
    const auto found = file_->search(searchBox_->text());
    for (const HelpFile::Found& f : found) {
        auto* item = new QListWidgetItem(f.title, results_);
        item->setData(PageRole, f.page);
    }
    if (found.empty() && !searchBox_->text().trimmed().isEmpty())
        new QListWidgetItem(QStringLiteral("該当するトピックはありません。"), results_);
}

void HelpWindow::showTopic(const QString& objectPath)
{
    QString path = objectPath.startsWith(u'/') ? objectPath : u'/' + objectPath;
    QString fragment;
    if (const qsizetype hash = path.indexOf(u'#'); hash >= 0) {
        fragment = path.mid(hash + 1);
        path.truncate(hash);
    }
    QUrl url;
    url.setScheme(QStringLiteral("chm"));
    url.setPath(path);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    browser_->setSource(url, QTextDocument::HtmlResource);
    setWindowTitle(browser_->documentTitle());
}

} // namespace ob::help
