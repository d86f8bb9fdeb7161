// What the help's pages say of the program, read for checking against the
// program itself: the captions a page names in 「」 (menu items, buttons,
// labels, window titles, exactly as the program shows them) and the
// messages it quotes in <p class="msg">; and the texts the program's
// sources hold, against which both are checked.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace Help_Text {

// Every caption a page names: the text between 「 and 」, markup removed
// (outside the quoted messages).
QStringList Captions(const QString& html);

// Every message a page quotes: the lines of each <p class="msg"> (split at
// <br>), markup removed and entities read.
QStringList Messages(const QString& html);

// Every message a page quotes, whole: the lines of each <p class="msg">
// joined by "\n".
QStringList Quoted_Messages(const QString& html);

// Whether a quoted message is, whole, the text the program shows: "○○"
// stands for any text the program puts in on that line (a name, a
// number), and line breaks of either kind are alike.
bool Says(const QString& quoted, const QString& shown);

// The page's title (its <title>), markup removed.
QString Title(const QString& html);

// The page's text as a reader sees it: markup removed, entities read,
// white space run together.
QString Plain(const QString& html);

// The string literals of C++ source text, escapes read; literals that
// follow one another with only white space between are one text. A
// menu's access key marker ("ファイル(&F)") is read as it shows ("ファイル(F)").
QStringList Literals(const QString& source);

// The texts the program shows, read from the sources under `roots`
// (folders searched for .cpp and .h files).
struct Program_Texts {
    QSet<QString> whole;        // each literal, and each of its lines
    QStringList all;            // the same, for searching inside them
    bool Has_Caption(const QString& caption) const { return whole.contains(caption); }
    bool Has_Message_Line(const QString& line) const;
};
Program_Texts Read_Program(const QStringList& roots);

// The captions and message lines of `pages` the program does not hold.
QStringList Missing(const QStringList& pages, const Program_Texts& program);

} // namespace Help_Text
