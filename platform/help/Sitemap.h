#pragma once
// The contents (.hhc) and index (.hhk) of a help file: nested lists of
// entries, each a name and the page it shows.
#include <QByteArray>
#include <QString>
#include <vector>

namespace ob::help {

struct SitemapEntry {
    QString name;
    QString local;   // the page inside the help file ("start.html#folder"); empty for a heading
    QString reading; // an index entry's reading in kana ("かいしゃじょうほう"), when the file gives one
    std::vector<SitemapEntry> children;
};

// Reads a sitemap file: <UL> lists of <LI><OBJECT type="text/sitemap"> with
// <param name="Name"> and <param name="Local"> (an index's entries also
// with <param name="Reading">), nested to any depth. Text outside those and unknown tags are skipped; a list left open ends with the
// file. Never fails: bytes that are no sitemap give no entries.
std::vector<SitemapEntry> ReadSitemap(const QByteArray& bytes);

} // namespace ob::help
