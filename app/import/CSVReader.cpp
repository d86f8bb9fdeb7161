#include "CSVReader.h"

#include "codepage/codepage.h"
#include "runtime/errors.h"
#include "runtime/seqfile.h"
#include "runtime/text.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace CSV_Reader {

namespace {

struct Decoded {
    bool ok = true;
    QString text;
    int bad_line = 0;   // the line of the first byte that is no character
};

// The offset of the first byte that does not begin a well-formed UTF-8
// character (no overlong form, no surrogate, nothing beyond U+10FFFF, no
// sequence cut short); -1 when there is none.
qsizetype firstBadUtf8(QByteArrayView b)
{
    // The well-formed sequences by their first byte: how many bytes follow
    // and the range of the second one (the others run from 80 to BF).
    struct Lead {
        uchar first, last;
        int more;
        uchar lo, hi;
    };
    static const Lead leads[] = {{0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
                                 {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
                                 {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F}};
    const qsizetype n = b.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = uchar(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const Lead* lead = std::find_if(std::begin(leads), std::end(leads),
                                        [c](const Lead& l) { return c >= l.first && c <= l.last; });
        if (lead == std::end(leads) || i + lead->more >= n)
            return i;
        for (int k = 1; k <= lead->more; ++k) {
            const uchar t = uchar(b[i + k]);
            if (k == 1 ? (t < lead->lo || t > lead->hi) : (t < 0x80 || t > 0xBF))
                return i;
        }
        i += lead->more + 1;
    }
    return -1;
}

// The line (from 1) of a position: line ends before it counted as the
// lines are (CR LF, lone CR, bare LF).
template <class Text>
int lineAt(const Text& text, qsizetype pos)
{
    int line = 1;
    for (qsizetype i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

// A file with the byte-order mark is UTF-8. Otherwise CP932, unless the
// bytes are UTF-8 (with characters beyond ASCII) and no plausible CP932:
// not CP932 at all, or UTF-8 that holds kana, kanji or full-width forms
// (CP932 text practically never reads as such). Bytes that are neither
// are refused at their line.
Decoded decodeFile(const QByteArray& bytes)
{
    static const QByteArray Bom("\xEF\xBB\xBF", 3);
    Decoded d;
    if (bytes.startsWith(Bom)) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(Bom.size());
        if (const qsizetype bad = firstBadUtf8(body); bad >= 0) {
            d.ok = false;
            d.bad_line = lineAt(body, bad);
            return d;
        }
        d.text = QString::fromUtf8(body);
        return d;
    }
    const QString cp932 = ob::codepage::decode(bytes);
    const qsizetype bad = cp932.indexOf(QChar(0xFFFD));
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
    if (!ascii && firstBadUtf8(bytes) < 0) {
        const QString utf8 = QString::fromUtf8(bytes);
        const bool wide = std::any_of(utf8.begin(), utf8.end(), [](QChar c) { return c.unicode() >= 0x0800; });
        if (bad >= 0 || wide) {
            d.text = utf8;
            return d;
        }
    }
    if (bad >= 0) {
        d.ok = false;
        d.bad_line = lineAt(cp932, bad);
        return d;
    }
    d.text = cp932;
    return d;
}

// Whether a quoted part open at position from (just after its opening
// quote) closes before the end of the text: at a run of an odd number of
// quotes, since inside quotes each pair reads as one quote of the text.
std::vector<bool> quoteClosesFrom(const QString& text)
{
    const qsizetype n = text.size();
    std::vector<bool> closes(size_t(n) + 1, false);
    qsizetype run = 0;    // quotes from i to the end of their run
    bool after = false;   // closes just after that run
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (text[i] != u'"') {
            run = 0;
            closes[size_t(i)] = closes[size_t(i) + 1];
            continue;
        }
        if (run++ == 0)
            after = closes[size_t(i) + 1];
        closes[size_t(i)] = run % 2 == 1 || after;
    }
    return closes;
}

// Where the line rule stands as it reads a line character by character: at
// a field's start, between quotes, in a field that opened with a quote.
struct Line_Scan {
    bool fieldStart = true, inQuotes = false, quotedField = false;

    // Reads the character at i (quoteFollows: the next one is a quote);
    // true when it is a line end. A doubled quote between quotes is one
    // quote of the text: i moves onto its second quote.
    template <class Char>
    bool Line_End(Char c, bool quoteFollows, qsizetype& i)
    {
        if (c == Char('"')) {
            if (inQuotes && quoteFollows) {
                ++i;
            } else if (inQuotes) {
                inQuotes = false;
            } else {
                inQuotes = true;
                quotedField = fieldStart;
            }
            fieldStart = false;
            return false;
        }
        if (c == Char(',') && !inQuotes) {
            fieldStart = true;
            return false;
        }
        fieldStart = false;
        return c == Char('\r') || c == Char('\n');
    }
};

// Splits the text into lines. A line end inside a field that opens with a
// quote belongs to the field, as spreadsheets write a cell's line break,
// when that quote closes later in the file; a quote that never closes, or
// one that opens in the middle of a field, keeps no line end.
QStringList splitLines(const QString& text)
{
    const std::vector<bool> closes = quoteClosesFrom(text);
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    Line_Scan scan;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!scan.Line_End(c, i + 1 < n && text[i + 1] == u'"', i))
            continue;
        const bool crlf = c == u'\r' && i + 1 < n && text[i + 1] == u'\n';
        if (scan.inQuotes && scan.quotedField && closes[size_t(i)]) {
            if (crlf)
                ++i;
            continue;
        }
        lines << text.mid(start, i - start);
        if (crlf)
            ++i;
        start = i + 1;
        scan = Line_Scan();
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

} // namespace

Lines Parse_Lines(const QByteArray& bytes)
{
    Lines result;
    const Decoded d = decodeFile(bytes);
    if (!d.ok) {
        result.ok = false;
        result.error_number = Undecodable;
        result.error_text = QStringLiteral("ファイルの %1 行目に読み取れない文字があります。").arg(d.bad_line);
        return result;
    }
    result.lines = splitLines(d.text);
    return result;
}

namespace {

Lines Refused(int number, const QString& text)
{
    Lines result;
    result.ok = false;
    result.error_number = number;
    result.error_text = text;
    return result;
}

Lines Read_Error(const QFile& f)
{
    return Refused(ob::rt::ErrPathFileAccess, QStringLiteral("ファイルを読み込めません。") + f.errorString());
}

// The file opened for reading, or the reason it cannot be.
std::optional<Lines> Open_For_Reading(const QString& path, QFile& f)
{
    const QString resolved = ob::rt::resolvePath(path);
    f.setFileName(resolved);
    if (!QFileInfo::exists(resolved))
        return Refused(ob::rt::ErrFileNotFound, QStringLiteral("ファイルが見つかりません。"));
    if (!f.open(QIODevice::ReadOnly))
        return Read_Error(f);
    return std::nullopt;
}

} // namespace

Lines Read_Lines(const QString& path)
{
    QFile f;
    if (std::optional<Lines> refused = Open_For_Reading(path, f))
        return *refused;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return Read_Error(f);
    return Parse_Lines(bytes);
}

qsizetype First_Line_Bytes(QByteArrayView bytes)
{
    // The states of splitLines over bytes: the quote, the comma and the
    // line ends are single bytes in both code pages, never part of a
    // character of two or more bytes.
    static const QByteArrayView Bom("\xEF\xBB\xBF", 3);
    const qsizetype n = bytes.size();
    // The mark, and a second one the UTF-8 decoding drops as well.
    qsizetype i = 0;
    if (bytes.startsWith(Bom))
        i = bytes.sliced(Bom.size()).startsWith(Bom) ? 2 * Bom.size() : Bom.size();
    Line_Scan scan;
    for (; i < n; ++i) {
        const char c = bytes[i];
        if (c == '"' && scan.inQuotes && i + 1 >= n)
            return 0;   // whether the quote is doubled is not known yet
        if (!scan.Line_End(c, i + 1 < n && bytes[i + 1] == '"', i))
            continue;
        if (scan.inQuotes && scan.quotedField)
            return Rest_Decides;
        if (c == '\r' && i + 1 >= n)
            return 0;   // a line feed may follow
        return i + (c == '\r' && bytes[i + 1] == '\n' ? 2 : 1);
    }
    return 0;
}

Lines Read_First_Line(const QString& path)
{
    QFile f;
    if (std::optional<Lines> refused = Open_For_Reading(path, f))
        return *refused;
    QByteArray bytes;
    qsizetype end = 0;
    // Blocks that double, so that a long line is scanned a few times only.
    for (qint64 block = 64 * 1024; end == 0 && !f.atEnd(); block *= 2) {
        const QByteArray more = f.read(block);
        if (f.error() != QFileDevice::NoError)
            return Read_Error(f);
        if (more.isEmpty())
            break;
        bytes += more;
        end = First_Line_Bytes(bytes);
    }
    if (end == Rest_Decides) {
        bytes += f.readAll();
        if (f.error() != QFileDevice::NoError)
            return Read_Error(f);
    }
    Lines result = Parse_Lines(end > 0 ? bytes.left(end) : bytes);
    if (result.ok && result.lines.size() > 1)
        result.lines = QStringList{result.lines.front()};
    return result;
}

int Field_Count(const QString& firstLine) { return int(firstLine.count(u',')) + 1; }

std::vector<Entry> Split_Line(const QString& line, int n, Blanks blanks)
{
    std::vector<Entry> entries(std::max(n, 0));
    QString w;
    bool inQuotes = false;
    int k = 1;
    const auto store = [&] {
        if (k > n)
            return;   // a field the first line has no place for
        Entry& e = entries[k - 1];
        if (blanks == Blanks::Trimmed)
            e.text = w.isEmpty() ? QString::fromUtf16(Empty_Field_Text) : ob::rt::Trim(w);
        else
            e.text = w;
        e.number = QString::number(k);
    };
    const qsizetype L = line.size();
    for (qsizetype i = 0; i < L; ++i) {
        const QChar c = line[i];
        const bool last = i == L - 1;
        if (c == u',') {
            if (inQuotes) {
                w += c;
            } else {
                store();
                ++k;
                w.clear();
            }
        } else if (c == u'"') {
            if (inQuotes && !last && line[i + 1] == u'"') {
                // A doubled quote inside a quoted field: one quote of the text.
                w += c;
                ++i;
                if (i == L - 1)
                    store();
                continue;
            }
            inQuotes = !inQuotes;
            if (last) {
                store();
                w.clear();
            } else if (line[i + 1] != u',' && !w.isEmpty()) {
                w += c;
            }
        } else {
            w += c;
            if (last)
                store();
        }
    }
    return entries;
}

QString Quoted(const QString& text)
{
    QString q = text;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

int Line_Ends_In(const QString& line)
{
    int n = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'\r') {
            ++n;
            if (i + 1 < line.size() && line[i + 1] == u'\n')
                ++i;
        } else if (line[i] == u'\n') {
            ++n;
        }
    }
    return n;
}

QString Bare_Number(double value) { return ob::rt::NumText(value); }

} // namespace CSV_Reader
