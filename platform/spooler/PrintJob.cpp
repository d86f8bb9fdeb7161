#include "PrintJob.h"

#include "Devices.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <utility>

namespace ob::spooler {

QPageLayout FullPageLayout(const QPageSize& size, QPageLayout::Orientation orientation)
{
    QPageLayout layout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

PrintJob::PrintJob(QString device, JobSettings settings) : device_(std::move(device)), settings_(std::move(settings))
{
    if (settings_.resolution <= 0)
        settings_.resolution = 600;
    if (settings_.copies < 1)
        settings_.copies = 1;
}

PrintJob::~PrintJob()
{
    if (painter_)
        finish(false);
}

bool PrintJob::begin(const QPageLayout& firstPage)
{
    if (painter_) {
        error_ = QStringLiteral("the document is already open");
        return false;
    }
    folder_ = std::make_unique<QTemporaryDir>();
    if (!folder_->isValid()) {
        error_ = QStringLiteral("no temporary folder: ") + folder_->errorString();
        return false;
    }
    file_ = folder_->filePath(QStringLiteral("job.pdf"));
    writer_ = std::make_unique<QPdfWriter>(file_);
    writer_->setResolution(settings_.resolution);
    writer_->setCreator(QStringLiteral("OBSeki"));
    writer_->setTitle(settings_.title);
    layout_ = firstPage;
    writer_->setPageLayout(firstPage);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) {
        painter_.reset();
        writer_.reset();
        error_ = QStringLiteral("the document could not be started");
        return false;
    }
    pages_ = 1;
    return true;
}

bool PrintJob::newPage(const QPageLayout& layout)
{
    if (!painter_)
        return false;
    // The writer takes a layout for the page that newPage() starts only when
    // it is set before the call; set afterwards it lands one page late.
    layout_ = layout;
    writer_->setPageLayout(layout);
    if (!writer_->newPage())
        return false;
    ++pages_;
    return true;
}

int PrintJob::finish(bool submitPages)
{
    if (!painter_)
        return submitPages ? -1 : 0;
    painter_->end();
    painter_.reset();
    writer_.reset();
    int result = 0;
    if (submitPages)
        result = submit();
    folder_.reset();
    return result;
}

int PrintJob::submit()
{
    std::optional<Device> dev = QueryDevice(device_);
    if (dev && dev->isPdf) {
        if (settings_.pdfFile.isEmpty()) {
            error_ = QStringLiteral("no file named for the PDF printer");
            return -1;
        }
        QFile::remove(settings_.pdfFile + QStringLiteral(".tmp"));
        if (!QFile::copy(file_, settings_.pdfFile + QStringLiteral(".tmp"))) {
            error_ = QStringLiteral("cannot write ") + settings_.pdfFile;
            return -1;
        }
        QFile::remove(settings_.pdfFile);
        if (!QFile::rename(settings_.pdfFile + QStringLiteral(".tmp"), settings_.pdfFile)) {
            QFile::remove(settings_.pdfFile + QStringLiteral(".tmp"));
            error_ = QStringLiteral("cannot write ") + settings_.pdfFile;
            return -1;
        }
        return 0;
    }
    if (!dev) {
        error_ = QStringLiteral("unknown printer ") + device_;
        return -1;
    }
    cups_option_t* options = nullptr;
    int count = 0;
    count = cupsAddOption(CUPS_COPIES, QByteArray::number(settings_.copies).constData(), count, &options);
    count = cupsAddOption(CUPS_PRINT_COLOR_MODE, settings_.colour ? "color" : "monochrome", count, &options);
    if (!settings_.source.isEmpty())
        count = cupsAddOption(CUPS_MEDIA_SOURCE, settings_.source.toUtf8().constData(), count, &options);
    const QByteArray name = device_.toUtf8();
    const QByteArray path = QFile::encodeName(file_);
    const QByteArray title = settings_.title.isEmpty() ? QByteArray("OBSeki") : settings_.title.toUtf8();
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), path.constData(), title.constData(), count,
                                  options);
    cupsFreeOptions(count, options);
    if (id <= 0) {
        error_ = QString::fromUtf8(cupsLastErrorString());
        return -1;
    }
    jobId_ = id;
    return id;
}

bool PrintJob::cancel()
{
    if (jobId_ <= 0)
        return false;
    const QByteArray name = device_.toUtf8();
    return cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), jobId_, 0) == IPP_STATUS_OK;
}

} // namespace ob::spooler
