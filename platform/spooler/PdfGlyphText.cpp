/*
 * Gives a finished PDF the glyph-to-text entries its fonts lack for characters above U+FFFF.
 * PdfFile indexes the objects, FaceFonts collects each font's glyph count and mapped codes,
 * MissingText compares them with the characters drawn, and Update appends new maps behind the
 * untouched original bytes. Any step that meets something unexpected yields no value, and
 * AddTextBeyondBmp then leaves the file as it was. Fonts and faces are paired by position alone,
 * so both must come in the same order.
 */
#include "PdfGlyphText.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace ob::spooler {

namespace {

// Reading the few objects of the file that matter here: the cross-reference
// table and trailer, the dictionaries of the fonts and the unfiltered
// streams of their glyph-to-text maps and glyph sets. Every read is bounded
// by the object's own bytes; anything not as the writer makes it gives no
// value.

constexpr int kMaxDepth = 32;

bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
// White space counts as well, so a single test finds the end of a name, number or keyword.
bool IsDelimiter(char c)
{
    return IsWhite(c) || c == '/' || c == '[' || c == ']' || c == '<' || c == '>' || c == '(' || c == ')' ||
           c == '{' || c == '}' || c == '%';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The result may equal `end`, so callers have to check it before they index.
qsizetype SkipWhite(const QByteArray& d, qsizetype i, qsizetype end)
{
    while (i < end && IsWhite(d[i]))
        ++i;
    return i;
}

// A whole unsigned number at i (advancing i), or none.
std::optional<qint64> ReadNumber(const QByteArray& d, qsizetype& i, qsizetype end)
{
    qsizetype j = i;
    qint64 value = 0;
    while (j < end && IsDigit(d[j]) && j - i < 15)
        value = value * 10 + (d[j++] - '0');
    // More than 15 digits stop the loop inside the number, and the next digit then fails this
    // test, so an oversized value is refused instead of overflowing. On failure `i` has not moved.
    if (j == i || (j < end && !IsDelimiter(d[j])))
        return std::nullopt;
    i = j;
    return value;
}

bool StartsWith(const QByteArray& d, qsizetype i, qsizetype end, const char* word)
{
    const qsizetype n = qsizetype(qstrlen(word));
    // Only a prefix is compared, and a word that would run past `end` does not match.
    return i + n <= end && d.mid(i, n) == word;
}

// The end of the value that starts at i, or −1.
qsizetype SkipValue(const QByteArray& d, qsizetype i, qsizetype end, int depth = 0)
{
    // The depth limit bounds the recursion when arrays and dictionaries are nested deeply.
    if (i >= end || depth > kMaxDepth)
        return -1;
    const char c = d[i];
    // Must be tested before the single "<" below, which would take a dictionary for a hex string.
    if (c == '<' && i + 1 < end && d[i + 1] == '<') {
        i += 2;
        for (;;) {
            i = SkipWhite(d, i, end);
            if (StartsWith(d, i, end, ">>"))
                return i + 2;
            if (i >= end || d[i] != '/')
                return -1;
            i = SkipValue(d, i, end, depth + 1);   // the key
            if (i < 0)
                return -1;
            i = SkipValue(d, SkipWhite(d, i, end), end, depth + 1);
            if (i < 0)
                return -1;
        }
    }
    if (c == '<') {
        // indexOf searches all the bytes, so a bracket found at or after `end` belongs to
        // something else and is refused.
        const qsizetype close = d.indexOf('>', i);
        return close < 0 || close >= end ? -1 : close + 1;
    }
    if (c == '[') {
        ++i;
        for (;;) {
            i = SkipWhite(d, i, end);
            if (i < end && d[i] == ']')
                return i + 1;
            i = SkipValue(d, i, end, depth + 1);
            if (i < 0)
                return -1;
        }
    }
    if (c == '(') {
        // Parentheses nest, and a backslash hides the character after it. In "(a\)b(c))" the count
        // goes 1, 2, 1, 0, and the string ends at the last parenthesis.
        int open = 0;
        for (; i < end; ++i) {
            if (d[i] == '\\')
                ++i;
            else if (d[i] == '(')
                ++open;
            else if (d[i] == ')' && --open == 0)
                return i + 1;
        }
        return -1;
    }
    if (c == '/') {
        ++i;
        while (i < end && !IsDelimiter(d[i]))
            ++i;
        return i;
    }
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') {
        qsizetype j = i + 1;
        while (j < end && !IsDelimiter(d[j]))
            ++j;
        // "N G R" is one value, a reference.
        qsizetype k = SkipWhite(d, j, end);
        // "12 0 R" is taken whole. In "[0 0 595 842]" no R follows the second number, so the value
        // ends after the first and the array loop goes on from there.
        if (k < end && IsDigit(d[k])) {
            while (k < end && IsDigit(d[k]))
                ++k;
            k = SkipWhite(d, k, end);
            if (k < end && d[k] == 'R' && (k + 1 == end || IsDelimiter(d[k + 1])))
                return k + 1;
        }
        return j;
    }
    // A stray closing bracket is no value. Without this test the loop below would return `i`
    // unmoved, and the array loop would not get past it.
    if (IsDelimiter(c))
        return -1;
    while (i < end && !IsDelimiter(d[i]))   // true, false, null
        ++i;
    return i;
}

using Entries = std::map<QByteArray, QByteArray>;

// The entries of the dictionary that starts at i, each value as written;
// `after` is where the dictionary ends.
std::optional<Entries> ReadDictionary(const QByteArray& d, qsizetype i, qsizetype end, qsizetype* after = nullptr)
{
    if (!StartsWith(d, i, end, "<<"))
        return std::nullopt;
    Entries entries;
    i += 2;
    for (;;) {
        i = SkipWhite(d, i, end);
        if (StartsWith(d, i, end, ">>")) {
            if (after)
                *after = i + 2;
            return entries;
        }
        if (i >= end || d[i] != '/')
            return std::nullopt;
        const qsizetype keyEnd = SkipValue(d, i, end);
        if (keyEnd < 0)
            return std::nullopt;
        const qsizetype valueAt = SkipWhite(d, keyEnd, end);
        // Nesting starts at 1 because this dictionary is itself the outer level.
        const qsizetype valueEnd = SkipValue(d, valueAt, end, 1);
        if (valueEnd < 0)
            return std::nullopt;
        // Keys keep their slash, as in "/Length". A repeated key takes its last value.
        entries[d.mid(i, keyEnd - i)] = d.mid(valueAt, valueEnd - valueAt);
        i = valueEnd;
    }
}

// The object a value refers to ("12 0 R", or the first of an array of them).
std::optional<int> Reference(const QByteArray& value)
{
    qsizetype i = value.startsWith('[') ? 1 : 0;
    const qsizetype end = value.size();
    i = SkipWhite(value, i, end);
    const auto number = ReadNumber(value, i, end);
    i = SkipWhite(value, i, end);
    const auto generation = ReadNumber(value, i, end);
    i = SkipWhite(value, i, end);
    // A plain number such as "512" fails here for want of a second number, which is how integer()
    // tells a value from a reference. The upper limit keeps the result within int.
    if (!number || !generation || i >= end || value[i] != 'R' || *number > 0x7FFFFFF)
        return std::nullopt;
    return int(*number);
}

// Finds objects through the cross-reference table and hands out their dictionaries and unfiltered
// streams. It keeps a reference to the bytes, which must outlive it and stay unchanged. read() has
// to succeed before the other methods are used.
class PdfFile {
public:
    explicit PdfFile(const QByteArray& bytes) : d_(bytes) {}

    // The cross-reference table the file ends with and its trailer.
    bool read()
    {
        // The last mark governs, and earlier tables are not followed. A file that Update has
        // already extended therefore shows only the rewritten maps, no fonts, and is left alone on
        // a second run.
        const qsizetype mark = d_.lastIndexOf("startxref");
        if (mark < 0)
            return false;
        qsizetype i = SkipWhite(d_, mark + 9, d_.size());
        const auto at = ReadNumber(d_, i, d_.size());
        if (!at || *at >= d_.size())
            return false;
        xref_ = qsizetype(*at);
        i = xref_;
        if (!StartsWith(d_, i, d_.size(), "xref"))
            return false;   // a cross-reference stream: not the writer's
        i = SkipWhite(d_, i + 4, d_.size());
        while (!StartsWith(d_, i, d_.size(), "trailer")) {
            // A section opens with its first object number and a count: "0 6" covers objects 0 to
            // 5. At the end of the bytes no number can be read, which also ends the loop.
            const auto first = ReadNumber(d_, i, d_.size());
            i = SkipWhite(d_, i, d_.size());
            const auto count = ReadNumber(d_, i, d_.size());
            if (!first || !count || *first + *count > 0x7FFFFFF)
                return false;
            i = SkipWhite(d_, i, d_.size());
            // Entries are exactly 20 bytes: ten digits of offset, a space, five of generation, a
            // space, the letter at index 17 and a two-byte line end.
            for (qint64 k = 0; k < *count; ++k, i += 20) {
                if (i + 20 > d_.size())
                    return false;
                qsizetype j = i;
                const auto offset = ReadNumber(d_, j, d_.size());
                if (!offset || (d_[i + 17] != 'n' && d_[i + 17] != 'f'))
                    return false;
                // Free entries are left out, as are offsets at or behind the table, since bodyOf
                // counts on objects lying before it.
                if (d_[i + 17] == 'n' && *offset < xref_)
                    objects_[int(*first + k)] = qsizetype(*offset);
            }
            i = SkipWhite(d_, i, d_.size());
        }
        const auto trailer = ReadDictionary(d_, SkipWhite(d_, i + 7, d_.size()), mark);
        if (!trailer)
            return false;
        trailer_ = *trailer;
        // The table gives only where objects start. Sorted, each start also marks the end of the
        // object before it, and the table's own offset closes the last one.
        for (const auto& [number, offset] : objects_)
            starts_.push_back(offset);
        starts_.push_back(xref_);
        std::sort(starts_.begin(), starts_.end());
        return true;
    }

    const std::map<int, qsizetype>& objects() const { return objects_; }
    const Entries& trailer() const { return trailer_; }
    qsizetype xref() const { return xref_; }

    // The dictionary of an object (of a stream, the stream's).
    std::optional<Entries> dictionary(int object) const
    {
        const auto body = bodyOf(object);
        if (!body)
            return std::nullopt;
        return ReadDictionary(d_, body->first, body->second);
    }

    // The data of a stream written without a filter.
    std::optional<QByteArray> plainStream(int object) const
    {
        const auto body = bodyOf(object);
        if (!body)
            return std::nullopt;
        qsizetype i = 0;
        const auto dict = ReadDictionary(d_, body->first, body->second, &i);
        // Filtered data would have to be decoded first, so such a stream gives no value.
        if (!dict || dict->count("/Filter") || !dict->count("/Length"))
            return std::nullopt;
        i = SkipWhite(d_, i, body->second);
        if (!StartsWith(d_, i, body->second, "stream"))
            return std::nullopt;
        i += 6;
        // Exactly one line end is skipped, because a further one would already be data.
        if (StartsWith(d_, i, body->second, "\r\n"))
            i += 2;
        else if (StartsWith(d_, i, body->second, "\n"))
            i += 1;
        else
            return std::nullopt;
        const auto length = integer(dict->at("/Length"));
        // Compared with the bytes that remain, so a declared length can't reach into the next
        // object.
        if (!length || *length > body->second - i)
            return std::nullopt;
        return d_.mid(i, qsizetype(*length));
    }

private:
    // Where an object's value starts (after "N G obj") and where its bytes end.
    std::optional<std::pair<qsizetype, qsizetype>> bodyOf(int object) const
    {
        const auto found = objects_.find(object);
        if (found == objects_.end())
            return std::nullopt;
        const qsizetype start = found->second;
        // With starts 15, 90 and 400, the object at 90 ends at 400. upper_bound also steps over a
        // second entry with the same offset, which would otherwise give an empty range.
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), start);
        const qsizetype end = next == starts_.end() ? xref_ : *next;
        qsizetype i = start;
        const auto number = ReadNumber(d_, i, end);
        i = SkipWhite(d_, i, end);
        const auto generation = ReadNumber(d_, i, end);
        i = SkipWhite(d_, i, end);
        // The number written at the offset must be the one asked for; a table that points
        // elsewhere gives no value instead of a wrong object.
        if (!number || *number != object || !generation || !StartsWith(d_, i, end, "obj"))
            return std::nullopt;
        return std::make_pair(SkipWhite(d_, i + 3, end), end);
    }

    // A number written in place or as an object of its own.
    std::optional<qint64> integer(const QByteArray& value) const
    {
        // The reference is followed one step only: the object must hold the number itself.
        if (const auto ref = Reference(value)) {
            const auto body = bodyOf(*ref);
            if (!body)
                return std::nullopt;
            qsizetype i = body->first;
            return ReadNumber(d_, i, body->second);
        }
        qsizetype i = 0;
        return ReadNumber(value, i, value.size());
    }

    const QByteArray& d_;
    std::map<int, qsizetype> objects_;
    std::vector<qsizetype> starts_;
    Entries trailer_;
    qsizetype xref_ = 0;
};

// The number of glyphs a glyph set names: its leading bits, all set.
std::optional<int> GlyphCount(const QByteArray& set)
{
    // Bits are read from the highest down, so bytes FF E0 give 11. A0 has a gap after its first
    // bit and gives no value, because MissingText needs the codes to run from 0 without holes.
    int count = 0;
    bool ended = false;
    for (const char byte : set)
        for (int bit = 7; bit >= 0; --bit) {
            const bool on = (static_cast<unsigned char>(byte) >> bit) & 1;
            if (on && ended)
                return std::nullopt;
            ended = ended || !on;
            count += on ? 1 : 0;
        }
    return count;
}

// The codes a glyph-to-text map gives text for.
std::optional<std::set<int>> MappedCodes(const QByteArray& cmap)
{
    std::vector<QByteArray> tokens;
    for (qsizetype i = 0; i < cmap.size();) {
        i = SkipWhite(cmap, i, cmap.size());
        if (i >= cmap.size())
            break;
        qsizetype j = i + 1;
        // A hex string is one token with its brackets, a square bracket is a token of its own, and
        // other text runs to white space or the next bracket. So "<0001><0041>" gives two tokens
        // without a space between them.
        if (cmap[i] == '<' && (j >= cmap.size() || cmap[j] != '<')) {
            j = cmap.indexOf('>', i);
            if (j < 0)
                return std::nullopt;
            ++j;
        } else if (cmap[i] != '[' && cmap[i] != ']') {
            while (j < cmap.size() && !IsWhite(cmap[j]) && cmap[j] != '<' && cmap[j] != '[' && cmap[j] != ']')
                ++j;
        }
        tokens.push_back(cmap.mid(i, j - i));
        i = j;
    }
    // Accepts exactly four hex digits in brackets: "<001A>" is 26, while "<1A>" is refused. Codes
    // therefore stay at or below 0xFFFF, which also bounds the range loops below.
    const auto code = [](const QByteArray& token) -> std::optional<int> {
        if (token.size() != 6 || !token.startsWith('<'))
            return std::nullopt;
        bool ok = false;
        const int value = token.mid(1, 4).toInt(&ok, 16);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    std::set<int> codes;
    std::size_t t = 0;
    // The pointers stay valid because `tokens` no longer changes from here on.
    const auto next = [&]() -> const QByteArray* { return t < tokens.size() ? &tokens[t++] : nullptr; };
    while (const QByteArray* token = next()) {
        if (*token == "beginbfchar") {
            for (;;) {
                const QByteArray* source = next();
                if (!source)
                    return std::nullopt;
                if (*source == "endbfchar")
                    break;
                const auto c = code(*source);
                // The text itself is not looked at; it only has to be there, so that the next
                // token read is again a code.
                if (!c || !next())
                    return std::nullopt;
                codes.insert(*c);
            }
        } else if (*token == "beginbfrange") {
            for (;;) {
                const QByteArray* first = next();
                if (!first)
                    return std::nullopt;
                if (*first == "endbfrange")
                    break;
                const QByteArray* last = next();
                const QByteArray* target = next();
                const auto from = code(*first);
                const auto to = last ? code(*last) : std::nullopt;
                if (!from || !to || *to < *from || !target)
                    return std::nullopt;
                // A list must hold one text for each code. For <0003> to <0005>, three items take
                // `c` from 3 to 6, which equals the last code plus one.
                if (*target == "[") {
                    int c = *from;
                    for (const QByteArray* item = next(); item && *item != "]"; item = next())
                        codes.insert(c++);
                    if (c != *to + 1)
                        return std::nullopt;
                } else {
                    // A single target stands for the whole range, both ends included.
                    for (int c = *from; c <= *to; ++c)
                        codes.insert(c);
                }
            }
        }
    }
    return codes;
}

// Pads to four digits but does not shorten, so the value must not exceed 0xFFFF.
QByteArray Hex16(unsigned value) { return QByteArray::number(value, 16).toUpper().rightJustified(4, '0'); }

// Entries of a glyph-to-text map, at most a hundred to a block.
QByteArray CharacterBlocks(const std::map<int, char32_t>& added)
{
    QByteArray blocks;
    auto it = added.begin();
    while (it != added.end()) {
        QByteArray block;
        int n = 0;
        // 250 entries make blocks of 100, 100 and 50. The count is written in front of the block,
        // so the block is built first.
        for (; it != added.end() && n < 100; ++it, ++n) {
            // The text is written as a UTF-16 surrogate pair. U+1F600 leaves 0xF600, whose upper
            // bits give D83D and lower ten bits DE00. Values below 0x10000 would wrap around here;
            // MissingText lets none through.
            const char32_t v = it->second - 0x10000;
            block += '<' + Hex16(unsigned(it->first)) + "> <" + Hex16(0xD800 + (v >> 10)) +
                     Hex16(0xDC00 + (v & 0x3FF)) + ">\n";
        }
        blocks += QByteArray::number(n) + " beginbfchar\n" + block + "endbfchar\n";
    }
    return blocks;
}

struct Font {
    int map = 0;        // the object of its glyph-to-text map
    int glyphs = 0;     // glyphs of its subset, glyph 0 included
    std::set<int> mapped;
};

// The fonts of the file made from one face each, in the order of their
// objects (the order the writer met the faces in).
std::optional<std::vector<Font>> FaceFonts(const PdfFile& pdf)
{
    std::vector<Font> fonts;
    // The map runs in ascending object number, which gives the fonts the order that MissingText
    // pairs with the faces.
    for (const auto& [object, offset] : pdf.objects()) {
        const auto dict = pdf.dictionary(object);
        if (!dict || dict->count("/Type") == 0 || dict->at("/Type") != "/Font" || dict->count("/Subtype") == 0 ||
            dict->at("/Subtype") != "/Type0")
            continue;
        Font font;
        // The glyph set lies several references away: descendant font, descriptor, then the set.
        // Each step passes a missing value on, so one test below covers the whole chain.
        const auto map = dict->count("/ToUnicode") ? Reference(dict->at("/ToUnicode")) : std::nullopt;
        const auto cid = dict->count("/DescendantFonts") ? Reference(dict->at("/DescendantFonts")) : std::nullopt;
        const auto cidFont = cid ? pdf.dictionary(*cid) : std::nullopt;
        const auto descriptorRef = cidFont && cidFont->count("/FontDescriptor")
                                       ? Reference(cidFont->at("/FontDescriptor"))
                                       : std::nullopt;
        const auto descriptor = descriptorRef ? pdf.dictionary(*descriptorRef) : std::nullopt;
        const auto setRef =
            descriptor && descriptor->count("/CIDSet") ? Reference(descriptor->at("/CIDSet")) : std::nullopt;
        const auto set = setRef ? pdf.plainStream(*setRef) : std::nullopt;
        const auto count = set ? GlyphCount(*set) : std::nullopt;
        const auto cmap = map ? pdf.plainStream(*map) : std::nullopt;
        const auto mapped = cmap ? MappedCodes(*cmap) : std::nullopt;
        // One unreadable font gives up on all of them, since leaving it out would pair the later
        // fonts with the wrong faces.
        if (!map || !count || !mapped)
            return std::nullopt;
        font.map = *map;
        font.glyphs = *count;
        font.mapped = *mapped;
        fonts.push_back(std::move(font));
    }
    return fonts;
}

// The characters beyond the BMP each font's map lacks, by code; none when
// the fonts and the faces drawn do not agree.
std::optional<std::vector<std::map<int, char32_t>>> MissingText(const std::vector<Font>& fonts,
                                                                const DrawnFaces& faces)
{
    if (fonts.size() != faces.size())
        return std::nullopt;
    std::vector<std::map<int, char32_t>> missing(fonts.size());
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        const Font& font = fonts[f];
        const std::vector<char32_t>& chars = faces[f];
        // Glyph 0 stands for no drawn character, so a face with 40 characters must have 41 glyphs.
        if (std::size_t(font.glyphs) != chars.size() + 1)
            return std::nullopt;
        for (std::size_t g = 0; g < chars.size(); ++g) {
            // The character at index 0 belongs to glyph 1, the one at index 1 to glyph 2, and so
            // on.
            const int code = int(g) + 1;
            if (font.mapped.count(code))
                continue;
            if (chars[g] <= 0xFFFF || chars[g] > 0x10FFFF)
                return std::nullopt;   // the writer maps every glyph of a BMP character
            missing[f][code] = chars[g];
        }
    }
    return missing;
}

// The update that gives each map its missing entries, appended to `bytes`.
std::optional<QByteArray> Update(const QByteArray& bytes, const PdfFile& pdf, const std::vector<Font>& fonts,
                                 const std::vector<std::map<int, char32_t>>& missing)
{
    // The first new object has to begin on a line of its own.
    QByteArray update = bytes.endsWith('\n') ? QByteArray() : QByteArray("\n");
    std::map<int, qsizetype> written;
    for (std::size_t f = 0; f < fonts.size(); ++f) {
        if (missing[f].empty())
            continue;
        // Has a value here: FaceFonts has already read this stream from the same bytes.
        QByteArray cmap = *pdf.plainStream(fonts[f].map);
        const qsizetype end = cmap.lastIndexOf("endcmap");
        if (end < 0)
            return std::nullopt;
        // The new blocks go in front of the closing keyword, so they are part of the map; the
        // entries already there stay.
        cmap.insert(end, CharacterBlocks(missing[f]));
        // Offsets count from the start of the file, hence the original size plus what has been
        // added so far. The object keeps its number, and the entry in the new table supersedes the
        // old one.
        written[fonts[f].map] = bytes.size() + update.size();
        // The length covers the map alone, without the line end in front of "endstream".
        update += QByteArray::number(fonts[f].map) + " 0 obj\n<< /Length " + QByteArray::number(cmap.size()) +
                  " >>\nstream\n" + cmap + "\nendstream\nendobj\n";
    }
    // With nothing to add there is no update, and the file is not rewritten.
    if (written.empty())
        return std::nullopt;
    const qsizetype xref = bytes.size() + update.size();
    update += "xref\n";
    // Each object gets a section of its own, so the numbers need not be consecutive. The padded
    // offset and the fixed text behind it make the required 20 bytes.
    for (const auto& [object, offset] : written)
        update += QByteArray::number(object) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') +
                  " 00000 n \n";
    update += "trailer\n<<\n";
    // The old entries carry over. /Size still holds because no new object number is used. An old
    // /Prev is left out, as the new one points to the table just read, through which readers find
    // the unchanged objects.
    for (const auto& [key, value] : pdf.trailer())
        if (key != "/Prev")
            update += key + ' ' + value + '\n';
    update += "/Prev " + QByteArray::number(pdf.xref()) + "\n>>\nstartxref\n" + QByteArray::number(xref) +
              "\n%%EOF\n";
    return bytes + update;
}

} // namespace

bool AddTextBeyondBmp(const QString& file, const DrawnFaces& faces)
{
    // Checked before the file is touched, so a document without such characters costs no reading.
    // False means only that the file was not changed, whether nothing was missing or a step
    // failed.
    const bool beyond = std::any_of(faces.begin(), faces.end(), [](const std::vector<char32_t>& chars) {
        return std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c > 0xFFFF; });
    });
    if (!beyond)
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    in.close();
    PdfFile pdf(bytes);
    // The new trailer is copied from this one, and a reader needs both entries in it.
    if (!pdf.read() || !pdf.trailer().count("/Root") || !pdf.trailer().count("/Size"))
        return false;
    const auto fonts = FaceFonts(pdf);
    const auto missing = fonts ? MissingText(*fonts, faces) : std::nullopt;
    const auto updated = missing ? Update(bytes, pdf, *fonts, *missing) : std::nullopt;
    if (!updated)
        return false;
    // QSaveFile writes to a temporary file and replaces the original only in commit(). Returning
    // before that discards the new data and keeps the old file whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(*updated) != updated->size())
        return false;
    return out.commit();
}

} // namespace ob::spooler
