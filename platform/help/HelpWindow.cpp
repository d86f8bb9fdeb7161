#include "help/HelpWindow.h"

#include "help/HelpFile.h"

#include <QImage>
#include <QStringDecoder>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

namespace ob::help {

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
    auto* bar = new QToolBar(this);
    bar->addAction(QStringLiteral("戻る"), browser_, &QTextBrowser::backward);
    bar->addAction(QStringLiteral("進む"), browser_, &QTextBrowser::forward);
    bar->addAction(QStringLiteral("目次"), this, [this] { showTopic(file_->defaultTopic()); });
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(bar);
    lay->addWidget(browser_);
    connect(browser_, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(browser_->documentTitle()); });
    resize(720, 560);
}

void HelpWindow::showTopic(const QString& objectPath)
{
    QUrl url;
    url.setScheme(QStringLiteral("chm"));
    url.setPath(objectPath.startsWith(u'/') ? objectPath : u'/' + objectPath);
    browser_->setSource(url, QTextDocument::HtmlResource);
    setWindowTitle(browser_->documentTitle());
}

} // namespace ob::help
