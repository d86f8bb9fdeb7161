/*
 * Turns the objects of a help container into pages, titles, contents, index and search results.
 * open has the reader process fetch all objects, and the constructor sorts them into readable and
 * damaged ones; after that everything is answered from memory. Lookups go through one lower-case
 * form of the path. The system record is asked first for the default topic, the contents and the
 * index, and the file list is scanned when it gives no usable name. HTML is checked whenever it is
 * decoded, and the text for searching is gathered once, at the first search that has words.
 */
#include "help/HelpFile.h"

#include "help/ReaderProcess.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace ob::help {

namespace {
// "Page.HTM" and "/page.htm" both become "/page.htm". Storing and looking up must both use this
// form, or an object that is there is taken as missing.
QString objectKey(const QString& objectPath)
{
    QString p = objectPath.toLower();
    if (!p.startsWith(u'/'))
        p.prepend(u'/');
    return p;
}

// A name of the container's own records ("/#SYSTEM", "/$FIftiMain") or of a folder.
bool isNormalFile(const QString& name)
{
    return !name.startsWith(QLatin1String("/#")) && !name.startsWith(QLatin1String("/$")) && !name.endsWith(u'/');
}

// The contents and the index (.hhc, .hhk) are HTML too, so damaged() holds them to the same
// decoding check as pages.
bool isHtml(const QString& path)
{
    return path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive)
           || path.endsWith(QLatin1String(".hhk"), Qt::CaseInsensitive);
}

// The characters of text: no control character but tabs, line ends and form feeds.
bool isText(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u != 0x7f && !(u >= 0x80 && u < 0xa0)) || u == u'\t' || u == u'\n' || u == u'\r'
           || u == u'\f';
}

// Whether the text ends where its HTML does: at its first closing </html>,
// with nothing but white space after it. A page cut short has none; one
// whose bytes run on into the next page has that page after it.
bool endsWithItsHtml(const QString& text)
{
    static const QRegularExpression close(QStringLiteral("</html\\s*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = close.match(text);
    // "</html>" and a line end pass; "</html><html>" fails. The match is tested first because
    // without one there is no end position to start from.
    return m.hasMatch()
           && std::all_of(text.cbegin() + m.capturedEnd(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// The text of an HTML page as its own encoding reads it (its byte-order
// mark or its charset, else UTF-8); none when its bytes are not text in that
// encoding, it does not begin with a tag or does not end with its </html>.
std::optional<QString> decodeHtml(const QByteArray& bytes)
{
    QStringDecoder dec = QStringDecoder::decoderForHtml(bytes);
    // The page may name an encoding that QStringDecoder does not support; UTF-8 is tried then, and
    // malformed bytes fail the check below.
    if (!dec.isValid())
        dec = QStringDecoder(QStringDecoder::Utf8);
    // decode() works only when its result is turned into a QString, so hasError() means nothing
    // before this line has run.
    QString text = dec.decode(bytes);
    if (dec.hasError() || !std::all_of(text.cbegin(), text.cend(), isText))
        return std::nullopt;
    const qsizetype first = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); }) - text.cbegin();
    // For an empty or blank text `first` equals the size, so that test has to come before
    // text[first].
    if (first == text.size() || text[first] != u'<' || !endsWithItsHtml(text))
        return std::nullopt;
    return text;
}
} // namespace

QString Comparable(const QString& text)
{
    // Normalizing comes first: it brings half-width katakana to the full-width codes that the loop
    // below expects.
    QString out = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    // Katakana lie 0x60 above their hiragana: ｶ is カ (0x30AB) by now and becomes か (0x304B). The
    // long-vowel mark ー (0x30FC) is outside the range and stays.
    for (QChar& c : out)
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6)
            c = QChar(char16_t(c.unicode() - 0x60));
    return out;
}

HelpFile::HelpFile(QString path, std::vector<Container_Object> objects) : path_(std::move(path))
{
    // files_ keeps the names as the container spells them, while the two lookup tables use the
    // key. An object's data is moved out of the list, not copied.
    for (Container_Object& o : objects) {
        if (isNormalFile(o.name))
            files_.append(o.name);
        if (o.damaged)
            unread_.insert(objectKey(o.name));
        else
            objects_.insert(objectKey(o.name), std::move(o.data));
    }
    // Must come last, since it looks through files_ and both tables.
    defaultTopic_ = findDefaultTopic();
}

HelpFile::~HelpFile() = default;

std::unique_ptr<HelpFile> HelpFile::open(const QString& path, QString* error)
{
    // `error` may be null; the message is dropped then.
    auto fail = [&](const char* message, const QString& what) {
        if (error)
            *error = QString::fromUtf8(message).arg(what);
        return nullptr;
    };
    const QFileInfo fi(path);
    if (!fi.isFile())
        return fail("ヘルプファイルが見つかりません。\n%1", path);
    std::vector<Container_Object> objects;
    switch (ReadInReader(path, &objects)) {
    case Read_Result::Read:
        break;
    case Read_Result::No_Reader:
        return fail("ヘルプファイルを読み取るプログラムが見つかりません。\n%1", ReaderProgram());
    case Read_Result::Not_A_Help_File:
        return fail("ヘルプファイルを開けません。\n%1", path);
    case Read_Result::Damaged:
        return fail("ヘルプファイルが壊れているため、ヘルプを表示できません。\n%1", path);
    }
    std::unique_ptr<HelpFile> f(new HelpFile(path, std::move(objects)));
    // Every file that open returns therefore has a default topic, though that page itself may be
    // damaged.
    if (f->defaultTopic_.isEmpty())
        return fail("ヘルプファイルに表示できるページがありません。\n%1", path);
    return f;
}

bool HelpFile::holds(const QString& objectPath) const
{
    const QString key = objectKey(objectPath);
    return objects_.contains(key) || unread_.contains(key);
}

// An object that is not listed is missing, not damaged. For HTML each call decodes the whole text,
// so it costs as much as text().
bool HelpFile::damaged(const QString& objectPath) const
{
    return holds(objectPath) && !(isHtml(objectPath) ? text(objectPath).has_value() : read(objectPath).has_value());
}

std::optional<QString> HelpFile::text(const QString& objectPath) const
{
    const auto bytes = read(objectPath);
    return bytes ? decodeHtml(*bytes) : std::nullopt;
}

QString HelpFile::title() const
{
    return systemText(3);
}

// An empty object gives an empty array; only a missing or damaged one gives none.
std::optional<QByteArray> HelpFile::read(const QString& objectPath) const
{
    const auto it = objects_.constFind(objectKey(objectPath));
    if (it == objects_.constEnd())
        return std::nullopt;
    return *it;
}

QStringList HelpFile::files() const
{
    return files_;
}

// "index.html" becomes "/index.html"; an empty text stays empty, so that callers can tell that
// there is no entry.
QString HelpFile::systemEntry(int wanted) const
{
    QString t = systemText(wanted);
    if (!t.isEmpty() && !t.startsWith(u'/'))
        t.prepend(u'/');
    return t;
}

QString HelpFile::systemText(int wanted) const
{
    // The system record: a 4-byte version, then entries of
    // (code: uint16, length: uint16, data).
    const auto sys = read(QStringLiteral("/#SYSTEM"));
    if (!sys)
        return {};
    const auto* b = reinterpret_cast<const unsigned char*>(sys->constData());
    const qsizetype n = sys->size();
    qsizetype pos = 4;
    // An entry with the bytes 02 00 0B 00 at position 4 has code 2 and 11 bytes of data from
    // position 8, enough for "index.html" and its zero byte; the next entry begins at 19.
    while (pos + 4 <= n) {
        const int code = b[pos] | (b[pos + 1] << 8);
        const int len = b[pos + 2] | (b[pos + 3] << 8);
        pos += 4;
        // An entry that claims more bytes than the record has left ends the walk, so nothing is
        // read past the end.
        if (pos + len > n)
            break;
        // An empty entry is passed over, and a later one with the same code can still answer.
        if (code == wanted && len > 0) {
            QByteArray text(reinterpret_cast<const char*>(b + pos), len);
            const qsizetype nul = text.indexOf('\0');
            if (nul >= 0)
                text.truncate(nul);
            return QString::fromUtf8(text);
        }
        pos += len;
    }
    return {};
}

QString HelpFile::findDefaultTopic() const
{
    // A name the container does not list is ignored. A damaged page is accepted, since the window
    // shows a message in its place.
    if (const QString t = systemEntry(2); !t.isEmpty() && holds(t))
        return t;
    for (const QString& f : files()) {
        if (f.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
            || f.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            return f;
    }
    return {};
}

// The result may name a damaged file, which lets contentsDamaged and indexDamaged tell "damaged"
// from "none".
QString HelpFile::sitemapFile(int code, const QString& extension) const
{
    if (const QString named = systemEntry(code); !named.isEmpty() && holds(named))
        return named;
    for (const QString& f : files())
        if (f.endsWith(extension, Qt::CaseInsensitive))
            return f;
    return {};
}

// Missing and damaged files both give an empty list here. The check decodes the file, but
// ReadSitemap is handed the raw bytes.
std::vector<SitemapEntry> HelpFile::sitemap(int code, const QString& extension) const
{
    const QString f = sitemapFile(code, extension);
    const auto bytes = f.isEmpty() || damaged(f) ? std::nullopt : read(f);
    return bytes ? ReadSitemap(*bytes) : std::vector<SitemapEntry>{};
}

std::vector<SitemapEntry> HelpFile::contents() const
{
    return sitemap(0, QStringLiteral(".hhc"));
}

std::vector<SitemapEntry> HelpFile::index() const
{
    return sitemap(1, QStringLiteral(".hhk"));
}

bool HelpFile::contentsDamaged() const
{
    const QString f = sitemapFile(0, QStringLiteral(".hhc"));
    return !f.isEmpty() && damaged(f);
}

bool HelpFile::indexDamaged() const
{
    const QString f = sitemapFile(1, QStringLiteral(".hhk"));
    return !f.isEmpty() && damaged(f);
}

// Built at the first call and kept, as the objects do not change after the constructor. The cache
// is filled without a lock, so calls from several threads must not overlap.
const std::vector<HelpFile::Page>& HelpFile::pages() const
{
    if (pages_)
        return *pages_;
    pages_.emplace();
    // A page is found by the index's words that lead to it too.
    QHash<QString, QString> keywords;
    std::function<void(const std::vector<SitemapEntry>&)> gather = [&](const std::vector<SitemapEntry>& entries) {
        for (const SitemapEntry& e : entries) {
            // "/a.html#part" counts for "/a.html". The line breaks keep a search word, which has
            // no white space in it, from matching across two neighbouring names.
            keywords[objectKey(e.local.section(u'#', 0, 0))] += u'\n' + e.name + u'\n' + e.reading;
            gather(e.children);
        }
    };
    gather(index());
    for (const QString& f : files()) {
        if (!f.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
            && !f.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            continue;
        // Damaged pages are left out of the search.
        const auto html = text(f);
        if (!html)
            continue;
        QTextDocument doc;
        doc.setHtml(*html);
        // Without a title the list shows the path less its leading slash, but that path is not
        // searched.
        const QString title = doc.metaInformation(QTextDocument::DocumentTitle);
        // Searched as the index compares: "ＣＳＶ" finds "CSV", "ｶｲｼｬ" finds "かいしゃ".
        pages_->push_back({f, title.isEmpty() ? f.mid(1) : title,
                           Comparable(title + u'\n' + doc.toPlainText() + keywords.value(objectKey(f)))});
    }
    return *pages_;
}

std::vector<HelpFile::Found> HelpFile::search(const QString& words) const
{
    static const QRegularExpression spaces(QStringLiteral("[\\s\u3000]+"));
    const QStringList terms = Comparable(words).split(spaces, Qt::SkipEmptyParts);
    std::vector<Found> out;
    if (terms.isEmpty())
        return out;
    for (const Page& p : pages()) {
        int hits = 0;
        bool all = true;
        // For two words, a page with 3 and 2 occurrences scores 5, while one with 9 and 0 is
        // dropped.
        for (const QString& t : terms) {
            const int n = int(p.text.count(t));
            if (n == 0) {
                all = false;
                break;
            }
            hits += n;
        }
        if (all)
            out.push_back({p.path, p.title, hits});
    }
    // A stable sort keeps pages with equal hits in the order of the file.
    std::stable_sort(out.begin(), out.end(), [](const Found& a, const Found& b) { return a.hits > b.hits; });
    return out;
}

} // namespace ob::help
