#pragma once
// Read access to a compiled HTML help container (.chm). The container is
// read whole when it is opened, by the help file reader in a process of its
// own (ReaderProcess.h): a damaged file never reaches into this one.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "help/Sitemap.h"

namespace ob::help {

struct Container_Object;

// Text as the index and the search compare it: in compatibility form (full-
// and half-width letters and digits alike, half-width katakana as
// katakana), letter case folded, katakana as hiragana.
QString Comparable(const QString& text);

class HelpFile {
public:
    ~HelpFile();
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;

    // Opens the container; on failure returns null and sets *error to a
    // message for the user (missing file, not a help file, a damaged one).
    static std::unique_ptr<HelpFile> open(const QString& path, QString* error);

    const QString& path() const { return path_; }
    // The topic shown first ("/index.html"); from the container's system
    // record, else the first HTML page it holds.
    QString defaultTopic() const { return defaultTopic_; }
    // The file's own title (its system record's), empty when it has none.
    QString title() const;
    // Whether the container lists the object, readable or damaged.
    bool holds(const QString& objectPath) const;
    // Bytes of one object by its path inside the container ("/a.html");
    // none when the file does not hold it or its bytes could not be read back.
    std::optional<QByteArray> read(const QString& objectPath) const;
    // Whether the container lists the object but its bytes are not what it
    // holds: they could not be read back whole, or, for a page, the contents
    // or the index, they do not decode to text in the page's encoding or are
    // no HTML whole (they end before its </html>, or run on after it).
    bool damaged(const QString& objectPath) const;
    // The text of a page, the contents or the index, decoded; none when the
    // file does not hold it or it is damaged.
    std::optional<QString> text(const QString& objectPath) const;
    // Paths of every normal file in the container.
    QStringList files() const;

    // The contents and the index as the file provides them (its .hhc and
    // .hhk, named by its system record, else the first of each it holds);
    // empty when it has none.
    std::vector<SitemapEntry> contents() const;
    std::vector<SitemapEntry> index() const;
    // Whether the file has contents (an index) that are damaged.
    bool contentsDamaged() const;
    bool indexDamaged() const;

    // One page found by a search: its path, its title, how often the words occur.
    struct Found {
        QString page;
        QString title;
        int hits = 0;
    };
    // The pages whose title, text or index words (the keywords leading to
    // the page, with their readings) hold every word of `words` (split at
    // spaces, each found anywhere inside the text; compared as Comparable
    // gives them: ｶｲｼｬ, カイシャ and かいしゃ alike), most hits first, then in
    // the order of the file.
    std::vector<Found> search(const QString& words) const;

private:
    HelpFile(QString path, std::vector<Container_Object> objects);
    QString findDefaultTopic() const;
    // The text of the system record's entry `code` (0 contents, 1 index, 2
    // default topic, 3 title); systemEntry reads it as a path inside the file.
    QString systemText(int code) const;
    QString systemEntry(int code) const;
    QString sitemapFile(int code, const QString& extension) const;
    std::vector<SitemapEntry> sitemap(int code, const QString& extension) const;
    struct Page {
        QString path, title, text;   // text: the title, the text and the index words, Comparable
    };
    const std::vector<Page>& pages() const;
    mutable std::optional<std::vector<Page>> pages_;

    QString path_;
    QStringList files_;                 // the normal files, in the order of the file
    QHash<QString, QByteArray> objects_; // by path in lower case
    QSet<QString> unread_;               // listed, bytes not read back whole; by path in lower case
    QString defaultTopic_;
};

} // namespace ob::help
