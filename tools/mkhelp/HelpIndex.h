// The help's keyword index: its source lists each keyword with its reading
// (in kana, as a Japanese index gives it) and its page; the index compiled
// into the help file lists them in reading order (五十音順), not in the
// order of their characters' codes.
#pragma once

#include <QString>
#include <vector>

namespace Help_Index {

struct Keyword {
    QString reading;   // "しようしゃじょうほう"; words in Latin letters are read as written ("csv")
    QString name;      // "使用者情報"
    QString local;     // "user.html", "print.html#cannot"
};

// The source: one keyword a line, reading TAB keyword TAB page; blank
// lines and lines beginning with "#" are skipped. A line that is not so
// sets *error (its number and what is wrong) and nothing is answered.
std::vector<Keyword> Read_Source(const QString& text, QString* error);

// The order of an index: by the reading's sounds first (katakana as
// hiragana, small kana as large ones, voiced and half-voiced marks aside,
// a long-vowel mark as the vowel it lengthens), then unvoiced before voiced
// before half-voiced and small before large, then the keyword. Letters and
// digits come before kana; a number goes by its value ("F1 キー", "F5 キー",
// "F11 キー").
bool Reading_Before(const Keyword& a, const Keyword& b);

// The keywords in reading order.
std::vector<Keyword> Sorted(std::vector<Keyword> keywords);

// The index file (.hhk) of the keywords, in the order given, each with its
// reading (so that the help finds a keyword by its reading typed in kana).
QString Sitemap(const std::vector<Keyword>& keywords);

} // namespace Help_Index
