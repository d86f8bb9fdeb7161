#include "PrintJob.h"

#include "Answers.h"
#include "Connection.h"
#include "Devices.h"
#include "PdfGlyphText.h"
#include "gdi/GlyphLog.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "CupsLibrary.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

namespace ob::spooler {

namespace {

PdfFileChooser& pdfChooser()
{
    static PdfFileChooser* chooser = new PdfFileChooser;
    return *chooser;
}

} // namespace

QString StateReasonWords(const QStringList& keywords, bool accepting)
{
    // The printer-state-reasons keywords a user can act on, without the
    // spooler's "-report", "-warning" and "-error" endings.
    struct Known {
        const char* keyword;
        const char* words;
    };
    static constexpr Known kKnown[] = {
        {"paused", "一時停止"},
        {"media-empty", "用紙切れ"},
        {"media-needed", "用紙切れ"},
        {"media-low", "用紙残りわずか"},
        {"media-jam", "紙詰まり"},
        {"toner-empty", "トナー切れ"},
        {"marker-supply-empty", "トナー切れ"},
        {"toner-low", "トナー残りわずか"},
        {"marker-supply-low", "トナー残りわずか"},
        {"cover-open", "カバーが開いています"},
        {"door-open", "カバーが開いています"},
        {"offline", "オフライン"},
        {"connecting-to-device", "プリンターに接続中"},
        {"shutdown", "停止中"},
        {"moving-to-paused", "一時停止"},
    };
    QStringList words;
    for (QString k : keywords) {
        for (const char* end : {"-report", "-warning", "-error"})
            if (k.endsWith(QLatin1String(end)))
                k.chop(int(qstrlen(end)));
        for (const Known& known : kKnown)
            if (k == QLatin1String(known.keyword)) {
                const QString w = QString::fromUtf8(known.words);
                if (!words.contains(w))
                    words.push_back(w);
            }
    }
    if (!accepting)
        words.prepend(QStringLiteral("受付停止"));
    return words.join(QStringLiteral("、"));
}

namespace {

// Why a queue refuses jobs: the administrator's own words where they wrote
// some, else its state reasons in the user's words; empty where it says
// nothing of either (or does not answer).
QString RefusingQueueReason(Connection& connection, const QByteArray& queue)
{
    ipp_t* request = Cups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.constData());
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const kAsked[] = {"printer-state-message", "printer-state-reasons", "printer-is-accepting-jobs"};
    Cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(std::size(kAsked)),
                         nullptr, kAsked);
    connection.arm();
    ipp_t* response = Cups().cupsDoRequest(connection.http(), request, "/");
    QString message;
    QStringList reasons;
    bool accepting = true;
    if (ipp_attribute_t* a = Cups().ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        message = QString::fromUtf8(Cups().ippGetString(a, 0, nullptr)).trimmed();
    if (ipp_attribute_t* a = Cups().ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < Cups().ippGetCount(a); ++i)
            reasons.push_back(QString::fromUtf8(Cups().ippGetString(a, i, nullptr)));
    if (ipp_attribute_t* a = Cups().ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        accepting = Cups().ippGetBoolean(a, 0) != 0;
    Cups().ippDelete(response);
    // The spooler's own texts for a queue stopped or refusing without a
    // reason are no one's words.
    static const QStringList kSpoolersOwn{QStringLiteral("rejecting jobs"), QStringLiteral("reason unknown"),
                                          QStringLiteral("paused"), QStringLiteral("stopped")};
    QString plain = message.toLower();
    while (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    if (!message.isEmpty() && !kSpoolersOwn.contains(plain))
        return message;
    return StateReasonWords(reasons, accepting);
}

// Records why the spooler refused or failed a request of the job's queue.
void NoteJobFailure(Connection& connection, const QByteArray& queue)
{
    if (connection && !connection.timedOut() && Cups().cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
        NoteTrouble(Trouble::Refused, RefusingQueueReason(connection, queue), QString::fromUtf8(queue));
        return;
    }
    connection.noteFailure(QString::fromUtf8(queue));
}

} // namespace

void SetPdfFileChooser(PdfFileChooser chooser) { pdfChooser() = std::move(chooser); }

namespace {

int Hundredths(double mm) { return int(std::lround(mm * 100)); }

QByteArray spoolTitle(const JobSettings& settings)
{
    return settings.title.isEmpty() ? QByteArray("OBSeki") : settings.title.toUtf8();
}

// The options of a job: copies, colour, source and the first page's paper.
struct CupsOptions {
    cups_option_t* list = nullptr;
    int count = 0;
    CupsOptions(const JobSettings& settings, const QPageLayout& paper)
    {
        add(CUPS_COPIES, QByteArray::number(settings.copies));
        add(CUPS_PRINT_COLOR_MODE, settings.colour ? "color" : "monochrome");
        if (!settings.source.isEmpty())
            add(CUPS_MEDIA_SOURCE, settings.source.toUtf8());
        if (paper.isValid())
            for (const auto& [option, value] : JobPaperOptions(paper))
                add(option, value);
    }
    ~CupsOptions()
    {
        if (list)
            Cups().cupsFreeOptions(count, list);
    }
    CupsOptions(const CupsOptions&) = delete;
    CupsOptions& operator=(const CupsOptions&) = delete;
    void add(const QByteArray& option, const QByteArray& value)
    {
        // Without the spooler's library no job reaches a queue (its
        // connection is absent): the options are never sent.
        if (Cups_Available())
            count = Cups().cupsAddOption(option.constData(), value.constData(), count, &list);
    }
};

// Asks the queue for a job in one request on the connection (the library's
// own asks for the queue's details first, each on a connection and with a
// wait of its own); the job's number, 0 when there is none.
int CreateJob(Connection& connection, const QByteArray& queue, const QByteArray& title, const CupsOptions& options)
{
    ipp_t* request = Cups().ippNewRequest(IPP_OP_CREATE_JOB);
    char uri[HTTP_MAX_URI];
    Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                            queue.constData());
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, Cups().cupsUser());
    Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    Cups().cupsEncodeOptions2(request, options.count, options.list, IPP_TAG_OPERATION);
    Cups().cupsEncodeOptions2(request, options.count, options.list, IPP_TAG_JOB);
    connection.arm();
    const QByteArray resource = "/printers/" + queue;
    ipp_t* response = Cups().cupsDoRequest(connection.http(), request, resource.constData());
    int id = 0;
    if (Cups().cupsLastError() <= IPP_STATUS_OK_CONFLICTING && !connection.timedOut())
        if (ipp_attribute_t* a = Cups().ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            id = Cups().ippGetInteger(a, 0);
    Cups().ippDelete(response);
    return id;
}

} // namespace

QList<QPair<QByteArray, QByteArray>> JobPaperOptions(const QPageLayout& layout)
{
    const QPageSize size = layout.pageSize();
    char media[IPP_MAX_NAME] = {};
    bool turned = false;
    if (size.id() != QPageSize::Custom) {
        // Qt names a standard size portrait; the spooler's tables hold it so.
        const QSizeF mm = size.size(QPageSize::Millimeter);
        if (pwg_media_t* pwg = Cups().pwgMediaForSize(Hundredths(mm.width()), Hundredths(mm.height())))
            qstrncpy(media, pwg->pwg, sizeof media);
        turned = layout.orientation() == QPageLayout::Landscape;
    }
    if (!media[0]) {
        // A size of its own is the sheet as it is drawn, never turned: a
        // continuous form of 15 × 11 in is fed 15 in wide.
        const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
        Cups().pwgFormatSizeName(media, sizeof media, "custom", nullptr, Hundredths(mm.width()), Hundredths(mm.height()),
                          nullptr);
    }
    return {{QByteArrayLiteral("media"), QByteArray(media)},
            {QByteArrayLiteral("orientation-requested"), turned ? QByteArrayLiteral("4") : QByteArrayLiteral("3")}};
}

QPageLayout FullPageLayout(const QPageSize& size, QPageLayout::Orientation orientation)
{
    QPageLayout layout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

PrintJob::PrintJob(QString device, JobSettings settings)
    : device_(std::move(device)), settings_(std::move(settings)), ownPainter_(std::make_unique<QPainter>())
{
    if (settings_.resolution <= 0)
        settings_.resolution = 600;
    if (settings_.copies < 1)
        settings_.copies = 1;
}

PrintJob::~PrintJob()
{
    if (painter_ || reserved_)
        finish(false);
}

bool PrintJob::reserve()
{
    if (jobId_ > 0 || reserved_) {
        error_ = QStringLiteral("the job is already known to the spooler");
        return false;
    }
    std::optional<Device> dev = QueryDevice(device_);
    if (!dev) {
        error_ = QStringLiteral("unknown printer ") + device_;
        return false;
    }
    pdf_ = dev->isPdf;
    if (pdf_) {
        const PdfFileChooser& choose = pdfChooser();
        if (settings_.pdfFile.isEmpty() && choose) {
            settings_.pdfFile = choose(settings_.title);
            cancelledByUser_ = settings_.pdfFile.isEmpty();
        }
        if (settings_.pdfFile.isEmpty()) {
            error_ = QStringLiteral("no file named for the PDF printer");
            return false;
        }
    }
    reserved_ = true;
    return true;
}

void PrintJob::setTitle(const QString& title)
{
    if (jobId_ <= 0 && !painter_)
        settings_.title = title;
}

bool PrintJob::createJob()
{
    CupsOptions options(settings_, firstLayout_);
    const QByteArray name = device_.toUtf8();
    int id = 0;
    Await([&] {
        connection_ = std::make_unique<Connection>();
        if (!connection_->http()) {
            error_ = QStringLiteral("the spooler cannot be reached");
            return;
        }
        id = CreateJob(*connection_, name, spoolTitle(settings_), options);
        if (id <= 0) {
            error_ = QString::fromUtf8(Cups().cupsLastErrorString());
            NoteJobFailure(*connection_, name);
        }
    });
    if (id <= 0) {
        connection_.reset();
        return false;
    }
    jobId_ = id;
    return true;
}

bool PrintJob::startPage(const QPageLayout& layout)
{
    return painter_ ? newPage(layout) : begin(layout);
}

bool PrintJob::begin(const QPageLayout& firstPage)
{
    if (painter_) {
        error_ = QStringLiteral("the document is already open");
        return false;
    }
    firstLayout_ = firstPage;
    if (reserved_ && !pdf_ && jobId_ <= 0 && !createJob())
        return false;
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
    gdi::OpenGlyphLog(writer_.get());
    if (!ownPainter_->begin(writer_.get())) {
        gdi::CloseGlyphLog(writer_.get());
        writer_.reset();
        error_ = QStringLiteral("the document could not be started");
        return false;
    }
    painter_ = ownPainter_.get();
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
    if (!painter_) {
        // No page was drawn: a job made for pages that never came is
        // cancelled, whether or not they were to be printed.
        if (reserved_ && jobId_ > 0)
            cancel();
        reserved_ = false;
        return submitPages ? -1 : 0;
    }
    painter_->end();
    painter_ = nullptr;
    const DrawnFaces faces = gdi::CloseGlyphLog(writer_.get());
    writer_.reset();
    int result = 0;
    if (submitPages) {
        // The writer leaves characters beyond the BMP out of the document's
        // text; the glyphs drawn for them get it back before the pages leave.
        AddTextBeyondBmp(file_, faces);
        result = reserved_ ? sendReserved() : submit();
    } else if (reserved_ && jobId_ > 0)
        cancel();
    reserved_ = false;
    folder_.reset();
    return result;
}

int PrintJob::sendReserved()
{
    if (jobId_ <= 0)
        return submit(); // the PDF printer: its file was named at reserve()
    QFile file(file_);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("the document was lost: ") + file.errorString();
        cancel();
        return -1;
    }
    const QByteArray name = device_.toUtf8();
    bool sent = false;
    Await([&] {
        http_t* http = connection_ ? connection_->http() : nullptr;
        if (!http) {
            error_ = QStringLiteral("the spooler cannot be reached");
            NoteTrouble(Trouble::NotRunning, QString(), device_);
            return;
        }
        // The document and the spooler's answer to it have one wait in
        // all: a held spooler takes the first bytes into its socket and
        // lets the library wait for it to go on at each step.
        connection_->arm();
        if (Cups().cupsStartDocument(http, name.constData(), jobId_, spoolTitle(settings_).constData(), CUPS_FORMAT_PDF,
                              1) != HTTP_STATUS_CONTINUE || connection_->timedOut()) {
            error_ = QString::fromUtf8(Cups().cupsLastErrorString());
            NoteJobFailure(*connection_, name);
            return;
        }
        // Once a step has run out of the wait the next is not tried: each
        // would wait again before the library asks whether to go on.
        bool written = true;
        while (written && !file.atEnd()) {
            const QByteArray chunk = file.read(64 * 1024);
            written = Cups().cupsWriteRequestData(http, chunk.constData(), size_t(chunk.size())) == HTTP_STATUS_CONTINUE &&
                      !connection_->timedOut();
        }
        ipp_status_t status = IPP_STATUS_ERROR_INTERNAL;
        if (written)
            status = Cups().cupsFinishDocument(http, name.constData());
        // A spooler that gave no answer leaves the status as it was: the
        // timeout tells.
        if (!written || status > IPP_STATUS_OK_CONFLICTING || connection_->timedOut()) {
            error_ = QString::fromUtf8(Cups().cupsLastErrorString());
            NoteJobFailure(*connection_, name);
            return;
        }
        sent = true;
    });
    if (!sent) {
        cancel();
        return -1;
    }
    connection_.reset();
    return jobId_;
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
    CupsOptions options(settings_, firstLayout_);
    const QByteArray name = device_.toUtf8();
    const QByteArray path = QFile::encodeName(file_);
    int id = 0;
    Await([&] {
        Connection connection;
        if (!connection) {
            error_ = QStringLiteral("the spooler cannot be reached");
            return;
        }
        connection.arm();
        id = Cups().cupsPrintFile2(connection.http(), name.constData(), path.constData(), spoolTitle(settings_).constData(),
                            options.count, options.list);
        if (id <= 0) {
            error_ = QString::fromUtf8(Cups().cupsLastErrorString());
            NoteJobFailure(connection, name);
        }
    });
    if (id <= 0)
        return -1;
    jobId_ = id;
    return id;
}

std::optional<std::uint32_t> QueryJobStatus(const QString& device, int id)
{
    if (id <= 0)
        return std::nullopt;
    const QByteArray name = device.toUtf8();
    cups_job_t* jobs = nullptr;
    int count = 0;
    Await([&] {
        Connection connection;
        connection.arm();
        if (connection)
            count = Cups().cupsGetJobs2(connection.http(), &jobs, name.constData(), 0, CUPS_WHICHJOBS_ALL);
    });
    std::optional<std::uint32_t> status;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].id != id)
            continue;
        switch (jobs[i].state) {
        case IPP_JSTATE_PENDING: status = JOB_STATUS_SPOOLING; break;
        case IPP_JSTATE_HELD: status = JOB_STATUS_PAUSED; break;
        case IPP_JSTATE_PROCESSING: status = JOB_STATUS_PRINTING; break;
        case IPP_JSTATE_STOPPED: status = JOB_STATUS_PAUSED | JOB_STATUS_ERROR; break;
        case IPP_JSTATE_CANCELED: status = JOB_STATUS_DELETED; break;
        case IPP_JSTATE_ABORTED: status = JOB_STATUS_ERROR; break;
        case IPP_JSTATE_COMPLETED: status = JOB_STATUS_PRINTED; break;
        default: status = 0; break;
        }
    }
    if (count > 0)
        Cups().cupsFreeJobs(count, jobs);
    return status;
}

bool ControlJob(const QString& device, int id, JobCommand command)
{
    if (id <= 0)
        return false;
    const QByteArray name = device.toUtf8();
    bool done = false;
    Await([&] {
        Connection connection;
        if (!connection)
            return;
        connection.arm();
        if (command == JobCommand::Cancel || command == JobCommand::Delete) {
            done = Cups().cupsCancelJob2(connection.http(), name.constData(), id, command == JobCommand::Delete ? 1 : 0) ==
                   IPP_STATUS_OK;
            return;
        }
        const ipp_op_t op = command == JobCommand::Pause    ? IPP_OP_HOLD_JOB
                            : command == JobCommand::Resume ? IPP_OP_RELEASE_JOB
                                                            : IPP_OP_RESTART_JOB;
        ipp_t* request = Cups().ippNewRequest(op);
        char uri[HTTP_MAX_URI];
        Cups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", id);
        Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
        Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, Cups().cupsUser());
        Cups().ippDelete(Cups().cupsDoRequest(connection.http(), request, "/jobs"));
        done = Cups().cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
    });
    return done;
}

bool PrintJob::cancel()
{
    if (jobId_ <= 0)
        return false;
    const QByteArray name = device_.toUtf8();
    bool cancelled = false;
    // The job's own connection may have broken with the request that
    // failed: the cancel goes on a new one.
    connection_.reset();
    Await([&] {
        Connection connection;
        if (connection) {
            connection.arm();
            const ipp_status_t status = Cups().cupsCancelJob2(connection.http(), name.constData(), jobId_, 0);
            cancelled = !connection.timedOut() && status == IPP_STATUS_OK;
        }
    });
    // A spooler that does not answer now hears of it at its next answer.
    if (!cancelled && (LastTrouble() == Trouble::NotAnswering || LastTrouble() == Trouble::NotRunning))
        GiveUpJob(name, jobId_);
    return cancelled;
}

} // namespace ob::spooler
