/*
 * Asks the CUPS spooler for its queues, and for what one queue supports, and copies the answers
 * into Qt values that outlive the library's own structures. The public queue queries, apart from
 * LookAtQueues, run a "Now" counterpart inside Await. That counterpart builds a DestList, which
 * sends one request and owns the destinations until it goes out of scope. QueryDevice then makes a
 * second exchange on the list's connection for papers, custom range and capabilities. An answer
 * without queues brings in the PDF pseudo printer, while a missing answer gives an empty result,
 * so callers can tell the two apart.
 */
#include "Devices.h"

#include "Answers.h"
#include "Connection.h"
#include "Papers.h"

#include "CupsLibrary.h"

#include <QDir>
#include <QFile>
#include <QPair>

#include <iterator>
#include <memory>

namespace ob::spooler {

namespace {

// What the list keeps of each queue, as the library's own list of
// destinations names them: the options the rest of the layer reads.
constexpr const char* kQueueAttributes[] = {
    "printer-name",      "printer-make-and-model", "device-uri",          "printer-location",
    "printer-info",      "printer-state",          "printer-state-reasons", "printer-state-message",
    "printer-type",      "printer-uri-supported",  "printer-is-accepting-jobs",
};

// The queue the user made their own default, as the spooler's library
// finds it: LPDEST, PRINTER, then the "Default" line of the options files
// (the system's, then the user's own).
QByteArray UserDefaultQueue()
{
    // The first usable variable wins and its instance suffix is cut off, so "office/draft" gives
    // "office". PRINTER holding just "lp" is passed over, while LPDEST holding "lp" is taken.
    for (const char* variable : {"LPDEST", "PRINTER"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty() && !(value == "lp" && qstrcmp(variable, "PRINTER") == 0))
            return value.split('/').front();
    }
    QByteArray found;
    const QByteArray serverRoot = qEnvironmentVariableIsSet("CUPS_SERVERROOT") ? qgetenv("CUPS_SERVERROOT")
                                                                              : QByteArray("/etc/cups");
    // The order matters: a later "Default" line replaces an earlier one, so the user's file
    // overrides the system's. A file that can't be opened is skipped.
    for (const QString& path : {QString::fromLocal8Bit(serverRoot) + QStringLiteral("/lpoptions"),
                                QDir::homePath() + QStringLiteral("/.cups/lpoptions")}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            // simplified() folds runs of blanks, so the queue is the second word however the line
            // is spaced. Options after it are ignored.
            const QList<QByteArray> words = file.readLine().simplified().split(' ');
            if (words.size() >= 2 && words[0].toLower() == "default")
                found = words[1].split('/').front();
        }
    }
    return found;
}

// The spooler's queues in one request (the library's own list asks twice,
// and waits twice for a spooler that does not answer), with the options
// the rest of the layer reads; freed with the holder. `answered` is false
// when the spooler could not be asked or gave no answer in time (the
// trouble is recorded); the list is then empty.
struct DestList {
    Connection connection;
    cups_dest_t* dests = nullptr;
    int count = 0;
    bool answered = false;
    explicit DestList(Connection::Kind kind = Connection::Kind::Command) : connection(kind)
    {
        // Without a connection, absent() decides whether this counts as an answer. If it does, the
        // list is empty but valid, and callers fall back to the PDF printer.
        if (!connection) {
            answered = connection.absent();
            return;
        }
        ipp_t* request = Cups().ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
        Cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                             int(std::size(kQueueAttributes)), nullptr, kQueueAttributes);
        Cups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                            Cups().cupsUser());
        connection.arm();
        // cupsDoRequest frees the request itself, so only the response is left to delete.
        ipp_t* response = Cups().cupsDoRequest(connection.http(), request, "/");
        // No queue is an answer too: "not found".
        const ipp_status_t status = Cups().cupsLastError();
        // Status codes up to OK_CONFLICTING are the successful ones. A timeout overrules even a
        // response that did arrive, so a partial list is not taken for a full one.
        answered = !connection.timedOut() && (response || status == IPP_STATUS_ERROR_NOT_FOUND) &&
                   (status <= IPP_STATUS_OK_CONFLICTING || status == IPP_STATUS_ERROR_NOT_FOUND);
        if (!answered) {
            Cups().ippDelete(response);
            connection.noteFailure();
            return;
        }
        readQueues(response);
        Cups().ippDelete(response);
        const QByteArray mine = UserDefaultQueue();
        if (!mine.isEmpty())
            if (cups_dest_t* own = Cups().cupsGetDest(mine.constData(), nullptr, count, dests)) {
                // The user's own default replaces the spooler's, but only when that queue is in
                // the list; otherwise the mark set by readQueues stays. Clearing the other marks
                // first leaves a single default.
                for (int i = 0; i < count; ++i)
                    dests[i].is_default = 0;
                own->is_default = 1;
            }
        connection.answered();
    }
    ~DestList()
    {
        if (dests)
            Cups().cupsFreeDests(count, dests);
    }
    // A copy would free the same destinations a second time.
    DestList(const DestList&) = delete;
    DestList& operator=(const DestList&) = delete;

private:
    // One destination per printer group of the answer, its attributes as
    // options; the spooler's default marked in its printer type.
    void readQueues(ipp_t* response)
    {
        QList<QPair<QByteArray, QByteArray>> options;
        QByteArray name;
        bool isDefault = false;
        // Ends one printer group. Its attributes are gathered first because the name may arrive
        // after some of them, and cupsAddDest needs the name. A group without a name is dropped,
        // and clearing the state keeps its values out of the next group.
        const auto flush = [&] {
            if (!name.isEmpty()) {
                count = Cups().cupsAddDest(name.constData(), nullptr, count, &dests);
                // cupsAddDest may move the array and need not append, so the entry is looked up
                // again by name instead of being taken from the end.
                if (cups_dest_t* dest = Cups().cupsGetDest(name.constData(), nullptr, count, dests)) {
                    for (const auto& [option, value] : options)
                        dest->num_options = Cups().cupsAddOption(option.constData(), value.constData(),
                                                                 dest->num_options, &dest->options);
                    dest->is_default = isDefault ? 1 : 0;
                }
            }
            options.clear();
            name.clear();
            isDefault = false;
        };
        for (ipp_attribute_t* a = Cups().ippFirstAttribute(response); a; a = Cups().ippNextAttribute(response)) {
            const char* attribute = Cups().ippGetName(a);
            // Groups are parted by an attribute without a name, which closes the current printer.
            // Flushing again with nothing gathered does no harm.
            if (!attribute || Cups().ippGetGroupTag(a) != IPP_TAG_PRINTER) {
                flush();
                continue;
            }
            const QByteArray key(attribute);
            if (key == "printer-name") {
                name = Cups().ippGetString(a, 0, nullptr);
                continue;
            }
            // There is no `continue` here: the type is also stored below as an ordinary option.
            if (key == "printer-type")
                isDefault = (Cups().ippGetInteger(a, 0) & CUPS_PRINTER_DEFAULT) != 0;
            // Numbers (the state, the type) as numbers, the rest as text.
            const ipp_tag_t tag = Cups().ippGetValueTag(a);
            // queryNow reads the state back with toInt(), so it has to be stored as "5"; as text
            // it would be a keyword such as "stopped".
            if (tag == IPP_TAG_ENUM || tag == IPP_TAG_INTEGER) {
                options.push_back({key, QByteArray::number(Cups().ippGetInteger(a, 0))});
                continue;
            }
            // Several values are joined with commas, which queryNow relies on when it splits the
            // state reasons. Text beyond the buffer is cut off.
            char value[2048];
            Cups().ippAttributeString(a, value, sizeof value);
            options.push_back({key, QByteArray(value)});
        }
        // No separator follows the last group, so it has to be closed here.
        flush();
    }
};

// Owns the capability record of one destination and borrows the connection. `info` stays null when
// the library gives no record, so it must be tested before use.
struct DestInfo {
    cups_dinfo_t* info = nullptr;
    http_t* http = nullptr;
    DestInfo(http_t* connection, cups_dest_t* dest) : http(connection) { info = Cups().cupsCopyDestInfo(http, dest); }
    ~DestInfo()
    {
        if (info)
            Cups().cupsFreeDestInfo(info);
    }
    DestInfo(const DestInfo&) = delete;
    DestInfo& operator=(const DestInfo&) = delete;
};

// A missing option reads as an empty string, which toInt() turns into 0 and split() into no parts.
// Only attributes listed in kQueueAttributes are requested, so a new option read here must be
// added there.
QString option(const cups_dest_t* dest, const char* name)
{
    const char* v = Cups().cupsGetOption(name, dest->num_options, dest->options);
    return v ? QString::fromUtf8(v) : QString();
}

// Papers offered when the spooler names none (a raw queue, the PDF printer).
QList<PaperEntry> standardPapers()
{
    QList<PaperEntry> list;
    // A4 (9) stands first because index 0 serves as the default paper wherever this list is used.
    // Each code needs a row in the table of Papers.cpp, or its size would be invalid.
    for (int code : {9, 8, 11, 12, 13, 1, 5, 43}) {
        const QPageSize size = PageSizeOfCode(code);
        list.push_back({code, size.key(), TenthsMmOf(size), QMarginsF()});
    }
    return list;
}

// Appends the queue's papers and looks for the default among them. `defaultPaper` is left alone
// when none matches, so the caller sets it to -1 beforehand to notice that.
void readPapers(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, Device& d)
{
    const int count = Cups().cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t media{};
        if (!Cups().cupsGetDestMediaByIndex(http, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &media))
            continue;
        // The spooler measures in hundredths of a millimetre.
        const QSize tenths((media.width + 5) / 10, (media.length + 5) / 10);
        // Rounding turns 21000 × 29700 into 2100 × 2970, and a side of 4 or less into 0. A size
        // with such a side is dropped.
        if (tenths.isEmpty())
            continue;
        // The code comes from the measurements and not from the spooler's name: 1820 × 2570 gives
        // 13. A size without a code gets 256 and is then known by its width and length alone.
        const int code = CodeOfPageSize(PageSizeOfTenthsMm(tenths.width(), tenths.height()));
        d.papers.push_back({code == 0 ? kUserDefinedPaper : code, QString::fromUtf8(media.media), tenths,
                            QMarginsF(media.left / 100.0, media.top / 100.0, media.right / 100.0,
                                      media.bottom / 100.0)});
    }
    // The default is matched by name against the papers kept above, so one that was dropped there
    // has no effect. If a name occurs twice, the later entry wins.
    cups_size_t def{};
    if (Cups().cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &def))
        for (int i = 0; i < d.papers.size(); ++i)
            if (d.papers[i].name == QString::fromUtf8(def.media))
                d.defaultPaper = i;
}

// The supported media list mixes ordinary sizes with the two bounds of the custom range, told
// apart by prefix. A bound that is not reported leaves its size empty.
void readCustomRange(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, Device& d)
{
    ipp_attribute_t* media = Cups().cupsFindDestSupported(http, dest, info, CUPS_MEDIA);
    for (int i = 0; media && i < Cups().ippGetCount(media); ++i) {
        const char* keyword = Cups().ippGetString(media, i, nullptr);
        if (!keyword)
            continue;
        const QString k = QString::fromUtf8(keyword);
        const bool isMin = k.startsWith(QLatin1String("custom_min_"));
        const bool isMax = k.startsWith(QLatin1String("custom_max_"));
        if (!isMin && !isMax)
            continue;
        // The library may reuse this result's storage on its next call, so the sides are copied
        // out at once. For "custom_min_3x5in" it holds 7620 × 12700, which becomes 762 × 1270.
        pwg_media_t* pwg = Cups().pwgMediaForPWG(keyword);
        if (!pwg)
            continue;
        const QSize tenths((pwg->width + 5) / 10, (pwg->length + 5) / 10);
        (isMin ? d.minCustomTenthsMm : d.maxCustomTenthsMm) = tenths;
    }
}

// Each attribute is optional, and what the queue does not report keeps the value a new Device has:
// one copy, no colour, no sources, no resolutions.
void readCapabilities(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, Device& d)
{
    if (ipp_attribute_t* copies = Cups().cupsFindDestSupported(http, dest, info, CUPS_COPIES)) {
        int upper = 1;
        // Only the upper bound is used, so a range of 1 to 99 gives 99 copies.
        Cups().ippGetRange(copies, 0, &upper);
        d.maxCopies = upper > 0 ? upper : 1;
    }
    if (ipp_attribute_t* colour = Cups().cupsFindDestSupported(http, dest, info, CUPS_PRINT_COLOR_MODE))
        for (int i = 0; i < Cups().ippGetCount(colour); ++i)
            if (const char* mode = Cups().ippGetString(colour, i, nullptr))
                if (QByteArray(mode) == "color" || QByteArray(mode) == "auto")
                    d.colour = true;
    // The position is passed on so that keywords without a known code still get different codes
    // within one queue.
    if (ipp_attribute_t* sources = Cups().cupsFindDestSupported(http, dest, info, CUPS_MEDIA_SOURCE))
        for (int i = 0; i < Cups().ippGetCount(sources); ++i)
            if (const char* source = Cups().ippGetString(sources, i, nullptr))
                d.bins.push_back({BinCodeOf(QString::fromUtf8(source), i), QString::fromUtf8(source)});
    if (ipp_attribute_t* res = Cups().cupsFindDestSupported(http, dest, info, "printer-resolution"))
        for (int i = 0; i < Cups().ippGetCount(res) && i < 99; ++i) {
            int down = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            int across = Cups().ippGetResolution(res, i, &down, &units);
            // Values per centimetre are converted and rounded: 118 gives 299.72, stored as 300.
            if (units == IPP_RES_PER_CM) {
                across = int(across * 2.54 + 0.5);
                down = int(down * 2.54 + 0.5);
            }
            if (across > 0 && down > 0)
                d.resolutions.push_back(QSize(across, down));
        }
}

// The copy limit stays 1, and sources and custom range stay empty. Default paper 0 is A4, the
// first of the standard papers.
Device pdfDevice()
{
    Device d;
    d.name = kPdfDeviceName;
    d.driver = QStringLiteral("PDF");
    d.port = QStringLiteral("file:");
    d.isDefault = true;
    d.isPdf = true;
    d.colour = true;
    d.papers = standardPapers();
    d.defaultPaper = 0;
    d.resolutions = {QSize(600, 600)};
    return d;
}

// Declared ahead because the public functions use them before their definitions, which stand in
// the second unnamed namespace below; both blocks are the same namespace.
QList<DeviceSummary> summariesNow(bool& answered);
QStringList namesNow(bool& answered);
QString defaultNameNow(bool& answered);
std::optional<QueueNames> lookNow();
std::optional<Device> queryNow(const QString& name);

} // namespace

// Several keywords share a code ("top", "tray-1" and "main" are all 1), so a code does not lead
// back to one keyword. An unknown keyword at index 4 gives 260, above the codes in the table, but
// that number depends on its place in the queue's list.
int BinCodeOf(const QString& keyword, int index)
{
    struct Known {
        const char* keyword;
        int code;
    };
    static constexpr Known kKnown[] = {
        {"top", 1},      {"tray-1", 1}, {"main", 1},  {"bottom", 2}, {"tray-2", 2}, {"middle", 3},
        {"tray-3", 3},   {"manual", 4}, {"envelope", 5}, {"auto", 7}, {"large-capacity", 11},
    };
    for (const auto& k : kKnown)
        if (keyword == QLatin1String(k.keyword))
            return k.code;
    return 256 + index;
}

// The work writes to locals, and the caller's flag is set only afterwards, so `answered` may be
// null. `given` starts false, so work that does not set it counts as no answer.
QList<DeviceSummary> DeviceSummaries(bool* answered)
{
    QList<DeviceSummary> out;
    bool given = false;
    Await([&] { out = summariesNow(given); });
    if (answered)
        *answered = given;
    return out;
}

QStringList DeviceNames(bool* answered)
{
    QStringList names;
    bool given = false;
    Await([&] { names = namesNow(given); });
    if (answered)
        *answered = given;
    return names;
}

QString DefaultDeviceName(bool* answered)
{
    QString name;
    bool given = false;
    Await([&] { name = defaultNameNow(given); });
    if (answered)
        *answered = given;
    return name;
}

// Runs directly on the calling thread, without Await.
std::optional<QueueNames> LookAtQueues() { return lookNow(); }

std::optional<Device> QueryDevice(const QString& name)
{
    std::optional<Device> device;
    Await([&] { device = queryNow(name); });
    return device;
}

namespace {

QList<DeviceSummary> summariesNow(bool& answered)
{
    DestList list;
    QList<DeviceSummary> out;
    answered = list.answered;
    // Returning here keeps the PDF entry for an answered, empty list; a failed request must not
    // look like a system without printers.
    if (!list.answered)
        return out;
    for (int i = 0; i < list.count; ++i)
        if (!list.dests[i].instance)
            out.push_back({QString::fromUtf8(list.dests[i].name), option(&list.dests[i], "printer-make-and-model"),
                           option(&list.dests[i], "device-uri")});
    if (out.isEmpty())
        out.push_back({kPdfDeviceName, QStringLiteral("PDF"), QStringLiteral("file:")});
    return out;
}

QStringList namesNow(bool& answered)
{
    DestList list;
    QStringList names;
    answered = list.answered;
    if (!list.answered)
        return names;
    for (int i = 0; i < list.count; ++i)
        if (!list.dests[i].instance)
            names.push_back(QString::fromUtf8(list.dests[i].name));
    if (names.isEmpty())
        names.push_back(kPdfDeviceName);
    return names;
}

QString defaultNameNow(bool& answered)
{
    DestList list;
    answered = list.answered;
    if (!list.answered)
        return QString();
    // A null name asks for the destination marked as default, a mark DestList has already settled
    // between user and spooler.
    if (cups_dest_t* def = Cups().cupsGetDest(nullptr, nullptr, list.count, list.dests))
        return QString::fromUtf8(def->name);
    for (int i = 0; i < list.count; ++i)
        if (!list.dests[i].instance)
            return QString::fromUtf8(list.dests[i].name);
    return kPdfDeviceName;
}

// Names and default come from one list, so the default is one of the names returned.
std::optional<QueueNames> lookNow()
{
    DestList list(Connection::Kind::Quiet);
    if (!list.answered)
        return std::nullopt;
    QueueNames out;
    for (int i = 0; i < list.count; ++i)
        if (!list.dests[i].instance)
            out.names.push_back(QString::fromUtf8(list.dests[i].name));
    if (cups_dest_t* def = Cups().cupsGetDest(nullptr, nullptr, list.count, list.dests))
        out.defaultName = QString::fromUtf8(def->name);
    if (out.names.isEmpty())
        out.names.push_back(kPdfDeviceName);
    if (out.defaultName.isEmpty())
        out.defaultName = out.names.front();
    return out;
}

std::optional<Device> queryNow(const QString& name)
{
    DestList list;
    if (!list.answered)
        return std::nullopt;
    const QByteArray utf8 = name.toUtf8();
    // `dest` points into the list and is valid only while `list` lives.
    cups_dest_t* dest = Cups().cupsGetDest(utf8.constData(), nullptr, list.count, list.dests);
    if (!dest) {
        // A real queue called "PDF" is found above and wins over the pseudo printer.
        if (name == kPdfDeviceName)
            return pdfDevice();
        return std::nullopt;
    }
    Device d;
    d.name = QString::fromUtf8(dest->name);
    d.isDefault = dest->is_default != 0;
    d.driver = option(dest, "printer-make-and-model");
    d.port = option(dest, "device-uri");
    d.location = option(dest, "printer-location");
    // Any other number, or a missing state read as 0, leaves the device idle.
    const int state = option(dest, "printer-state").toInt();
    if (state == 4)
        d.state = DeviceState::Processing;
    else if (state == 5)
        d.state = DeviceState::Stopped;
    for (const QString& reason : option(dest, "printer-state-reasons").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (reason != QLatin1String("none"))
            d.stateReasons.push_back(reason);
    d.defaultPaper = -1;
    // The capability query is an exchange of its own, so the connection is armed again before it.
    list.connection.arm();
    DestInfo info(list.connection.http(), dest);
    // A missing record alone is no failure: the queue then goes on with standard papers and
    // default capabilities. Only a timeout or a connection error gives no value.
    if (!info.info && (list.connection.timedOut() || Cups().httpError(list.connection.http()) != 0)) {
        list.connection.noteFailure(name);
        return std::nullopt;
    }
    if (info.info) {
        readPapers(list.connection.http(), dest, info.info, d);
        readCustomRange(list.connection.http(), dest, info.info, d);
        readCapabilities(list.connection.http(), dest, info.info, d);
    }
    if (d.papers.isEmpty())
        d.papers = standardPapers();
    // `papers` has at least one entry by now, so index 0 is valid.
    if (d.defaultPaper < 0)
        d.defaultPaper = 0;
    return d;
}

} // namespace

} // namespace ob::spooler
