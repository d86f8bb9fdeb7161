/*
 * Compares help pages with the texts of the program's source. Read_Program gathers the string
 * literals of the source files through Literals and stores them with Add_Text in a Program_Texts;
 * Missing takes the captions and message lines out of each page and lists those the program does
 * not have. Both sides are matched by regular expressions and a small scanner, not by a full HTML
 * or C++ parser. The program texts must be read before pages are checked against them.
 */
#include "HelpText.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace Help_Text {

namespace {

QString Read_Entities(QString s)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9A-Fa-f]+|[0-9]+);"));
    QString out;
    qsizetype from = 0;
    for (auto it = numeric.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        out += s.mid(from, m.capturedStart() - from);
        const QString n = m.captured(1);
        bool ok = false;
        const uint code = n.startsWith(u'x') ? n.mid(1).toUInt(&ok, 16) : n.toUInt(&ok, 10);
        // A number too large for uint leaves ok false, and the entity stays as it was written.
        out += ok ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1) : m.captured(0);
        from = m.capturedEnd();
    }
    out += s.mid(from);
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    // The ampersand comes last among the named entities: "&amp;lt;" must end as the text "&lt;",
    // and replacing it earlier would turn it into "<".
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

QString Strip_Tags(const QString& html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString s = html;
    // Tags go before entities are read; the other way round, an escaped "&lt;b&gt;" would become a
    // tag and vanish from the text.
    return Read_Entities(s.remove(tag));
}

// The text of a menu caption as it shows: "&F" is an underlined F, "&&" one "&".
QString Shown(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after "&" is taken as it is, so "(&F)" gives "(F)" and "&&" gives "&". An
        // "&" at the very end is kept.
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

void Add_Text(Program_Texts& p, const QString& text)
{
    if (text.isEmpty())
        return;
    // `all` keeps each literal as it is, for searching inside it; `whole` holds the complete forms
    // a text may appear in: as written, as a menu shows it, and each line of a text with several
    // lines.
    p.all << text;
    p.whole.insert(text);
    p.whole.insert(Shown(text));
    // "\r\n" stands first so that it counts as one break, not as two with an empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(breaks);
    if (lines.size() > 1)
        for (const QString& l : lines)
            if (!l.trimmed().isEmpty())
                p.whole.insert(l.trimmed());
}

} // namespace

QStringList Captions(const QString& html)
{
    QStringList out;
    // Quoted messages are checked as messages: their 「」 hold the program's placeholders.
    static const QRegularExpression msg(QStringLiteral("<p class=\"msg\">.*?</p>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    QString page = html;
    const QString text = Strip_Tags(page.remove(msg));
    // Neither bracket may occur inside a match, so of nested quotes only the innermost is taken:
    // 「a「b」c」 gives b.
    static const QRegularExpression quoted(QStringLiteral("「([^「」]*)」"));
    for (auto it = quoted.globalMatch(text); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

QStringList Messages(const QString& html)
{
    QStringList out;
    static const QRegularExpression msg(QStringLiteral("<p class=\"msg\">(.*?)</p>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = msg.globalMatch(html); it.hasNext();) {
        // The paragraph is split at its breaks before tags are stripped, since stripping would
        // remove the breaks and run the lines together.
        for (const QString& part : it.next().captured(1).split(br)) {
            const QString line = Strip_Tags(part).simplified();
            if (!line.isEmpty())
                out << line;
        }
    }
    return out;
}

// Like Messages, but with one entry for each paragraph, its lines joined by a newline. A paragraph
// without text still gives an entry, an empty one.
QStringList Quoted_Messages(const QString& html)
{
    QStringList out;
    static const QRegularExpression msg(QStringLiteral("<p class=\"msg\">(.*?)</p>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = msg.globalMatch(html); it.hasNext();) {
        QStringList lines;
        for (const QString& part : it.next().captured(1).split(br))
            if (const QString line = Strip_Tags(part).simplified(); !line.isEmpty())
                lines << line;
        out << lines.join(u'\n');
    }
    return out;
}

bool Says(const QString& quoted, const QString& shown)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r"));
    QString pattern;
    const QStringList pieces = quoted.split(QStringLiteral("○○"));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Each ○○ stands for at least one character and does not cross a line: "○○ not found"
        // matches "a.txt not found" but not " not found".
        if (i > 0)
            pattern += QStringLiteral("[^\n]+");
        pattern += QRegularExpression::escape(pieces[i]);
    }
    // The pattern must cover the whole text, so a quotation of only part of a message does not
    // match.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(pattern));
    QString text = shown;
    return whole.match(text.replace(breaks, QStringLiteral("\n"))).hasMatch();
}

QString Title(const QString& html)
{
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::DotMatchesEverythingOption
                                              | QRegularExpression::CaseInsensitiveOption);
    const auto m = title.match(html);
    return m.hasMatch() ? Strip_Tags(m.captured(1)).simplified() : QString();
}

QString Plain(const QString& html)
{
    static const QRegularExpression head(QStringLiteral("<head>.*?</head>"),
                                         QRegularExpression::DotMatchesEverythingOption
                                             | QRegularExpression::CaseInsensitiveOption);
    // The head is cut out with its content; stripping its tags alone would leave the title in the
    // text.
    QString s = html;
    return Strip_Tags(s.remove(head)).simplified();
}

// Walks the source with one index, `i`, which each branch moves past what it read. Adjacent
// literals are joined as the compiler does: "a" "b" gives one entry, ab, while "a", "b" gives two,
// because the comma clears `joining`. Whitespace and comments leave it set.
QStringList Literals(const QString& src)
{
    QStringList out;
    const qsizetype n = src.size();
    qsizetype i = 0;
    bool joining = false;   // the last thing read was a literal
    // Called with `i` just past the backslash; it moves `i` past the whole escape, so the caller
    // must not step again.
    auto readEscape = [&](QString& text) {
        const QChar c = i < n ? src[i++] : QChar();
        switch (c.unicode()) {
        case 'n': text += u'\n'; break;
        case 'r': text += u'\r'; break;
        case 't': text += u'\t'; break;
        case '0': text += QChar(); break;
        case 'x': {
            qsizetype j = i;
            while (j < n && j - i < 8 && QStringLiteral("0123456789abcdefABCDEF").contains(src[j]))
                ++j;
            text += QChar(src.mid(i, j - i).toUShort(nullptr, 16));
            i = j;
            break;
        }
        case 'u': {
            text += QChar(src.mid(i, 4).toUShort(nullptr, 16));
            i += 4;
            break;
        }
        default: text += c;
        }
    };
    while (i < n) {
        const QChar c = src[i];
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            while (i < n && src[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            const qsizetype end = src.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        // Character literals are skipped whole, or the quote in '"' would open a string and turn
        // the rest of the line inside out.
        if (c == u'\'') {
            // A character literal (a digit separator inside a number is never
            // followed by a closing quote within two characters).
            ++i;
            while (i < n && src[i] != u'\'' && src[i] != u'\n') {
                if (src[i] == u'\\')
                    ++i;
                ++i;
            }
            ++i;
            joining = false;
            continue;
        }
        if (c == u'"') {
            const bool raw = i > 0 && src[i - 1] == u'R';
            QString text;
            ++i;
            if (raw) {
                const qsizetype open = src.indexOf(u'(', i);
                // For R"x(a)x" the end is )x", so quotes inside the text do not close it, and its
                // backslashes are kept as they are.
                const QString delim = u')' + src.mid(i, open - i) + u'"';
                const qsizetype end = src.indexOf(delim, open);
                text = src.mid(open + 1, (end < 0 ? n : end) - open - 1);
                i = end < 0 ? n : end + delim.size();
            } else {
                // An ordinary literal also ends at a newline, so an unclosed quote does not
                // swallow the following lines.
                while (i < n && src[i] != u'"' && src[i] != u'\n') {
                    if (src[i] == u'\\') {
                        ++i;
                        readEscape(text);
                    } else {
                        text += src[i++];
                    }
                }
                ++i;
            }
            if (joining && !out.isEmpty())
                out.last() += text;
            else
                out << text;
            joining = true;
            continue;
        }
        if (!c.isSpace())
            joining = false;
        ++i;
    }
    return out;
}

bool Program_Texts::Has_Message_Line(const QString& line) const
{
    // "○○" stands where the program puts a name or a number of its own;
    // "（○○）", a name the program puts in brackets of its own.
    const QString placeholders = QString(line).replace(QStringLiteral("（○○）"), QStringLiteral("○○"));
    // Each piece around the placeholders must occur in some literal, but not all in the same one,
    // as the program may build a message from several. A line of nothing but placeholders has no
    // pieces and passes.
    for (const QString& piece : placeholders.split(QStringLiteral("○○"), Qt::SkipEmptyParts)) {
        bool found = false;
        for (const QString& t : all)
            if (t.contains(piece)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

Program_Texts Read_Program(const QStringList& roots)
{
    Program_Texts p;
    for (const QString& root : roots) {
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            // A file that cannot be opened is passed over without a report, so its texts then
            // count as absent from the program.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            for (const QString& l : Literals(QString::fromUtf8(f.readAll())))
                Add_Text(p, l);
        }
    }
    return p;
}

// Captions come back in their 「」 and message lines bare, which tells the two apart in the result.
// Each text is listed once, at the first page that has it; an empty list means everything was
// found.
QStringList Missing(const QStringList& pages, const Program_Texts& program)
{
    QStringList out;
    for (const QString& page : pages) {
        for (const QString& c : Captions(page))
            if (!program.Has_Caption(c) && !out.contains(u'「' + c + u'」'))
                out << u'「' + c + u'」';
        for (const QString& m : Messages(page))
            if (!program.Has_Message_Line(m) && !out.contains(m))
                out << m;
    }
    return out;
}

} // namespace Help_Text
