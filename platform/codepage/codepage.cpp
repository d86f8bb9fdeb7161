/*
 * Converts between Qt's UTF-16 strings and CP932 bytes through iconv. Encoding first swaps a few
 * look-alike characters for the ones the table holds, then stops at the first character it cannot
 * write and reports it; decoding puts a replacement character in place of bad input and carries
 * on. Both run the same loop: iconv advances its input and output pointers, and an error code
 * tells whether to enlarge the buffer or deal with the input. Each call opens its own converter,
 * so calls share no state.
 */
#include "codepage.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace ob::codepage {
namespace {

struct IconvHandle {
    iconv_t h;
    IconvHandle(const char* to, const char* from) : h(iconv_open(to, from))
    {
        // Throwing here means the destructor never runs, so iconv_close is not given the failed
        // handle.
        if (h == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("CP932 conversion is not available (glibc iconv)");
    }
    ~IconvHandle() { iconv_close(h); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
};

} // namespace

QString normalise(const QString& text)
{
    QString out = text;
    // Each swap is one UTF-16 unit for one, so the length stays the same and an index into the
    // result also fits the original text.
    for (QChar& c : out) {
        switch (c.unicode()) {
        case 0x301C: c = QChar(0xFF5E); break; // WAVE DASH -> FULLWIDTH TILDE
        case 0x2016: c = QChar(0x2225); break; // DOUBLE VERTICAL LINE -> PARALLEL TO
        case 0x2212: c = QChar(0xFF0D); break; // MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
        case 0x00A2: c = QChar(0xFFE0); break; // CENT
        case 0x00A3: c = QChar(0xFFE1); break; // POUND
        case 0x00AC: c = QChar(0xFFE2); break; // NOT
        default: break;
        }
    }
    return out;
}

QString Encoded::message() const
{
    if (ok)
        return {};
    // toUcs4 joins a surrogate pair into one code point, so the message shows U+1F600 rather than
    // two halves; shorter codes are padded, as in U+00E9.
    const uint code = badChar.isEmpty() ? 0u : badChar.toUcs4().value(0);
    return QStringLiteral("文字「%1」(U+%2) はファイルに書き込めません。")
        .arg(badChar, QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

Encoded encode(const QString& text)
{
    Encoded result;
    const QString norm = normalise(text);
    if (norm.isEmpty())
        return result;
    IconvHandle cv("CP932", "UTF-16LE");
    QByteArray in(reinterpret_cast<const char*>(norm.utf16()), norm.size() * 2);
    QByteArray out;
    out.resize(norm.size() * 2 + 16);
    char* inp = in.data();
    size_t inLeft = size_t(in.size());
    char* outp = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        size_t r = iconv(cv.h, &inp, &inLeft, &outp, &outLeft);
        if (r != size_t(-1))
            break;
        if (errno == E2BIG) {
            // Resizing may move the buffer, so the offset is taken first; the input pointer stays
            // put and conversion resumes there.
            const qsizetype used = outp - out.data();
            out.resize(out.size() * 2);
            outp = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: the character at inp cannot be written.
        const qsizetype idx = (inp - in.data()) / 2;
        // iconv leaves inp at the start of the refused character: 6 bytes in is index 3. The bytes
        // converted so far are not returned.
        result.ok = false;
        result.badIndex = idx;
        const QChar c = norm.at(idx);
        if (c.isHighSurrogate() && idx + 1 < norm.size())
            result.badChar = norm.mid(idx, 2);
        else
            result.badChar = QString(c);
        return result;
    }
    out.resize(outp - out.data());
    result.bytes = out;
    return result;
}

QString decode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    IconvHandle cv("UTF-16LE", "CP932");
    QByteArray in = bytes;
    QByteArray out;
    out.resize(bytes.size() * 2 + 16);
    char* inp = in.data();
    size_t inLeft = size_t(in.size());
    char* outp = out.data();
    size_t outLeft = size_t(out.size());
    const char replacement[2] = {char(0xFD), char(0xFF)};
    while (inLeft > 0) {
        size_t r = iconv(cv.h, &inp, &inLeft, &outp, &outLeft);
        if (r != size_t(-1))
            break;
        // With no room for the replacement the buffer grows first, and the same bad byte is met
        // again on the next pass.
        if (errno == E2BIG || outLeft < 2) {
            const qsizetype used = outp - out.data();
            out.resize(out.size() * 2 + 16);
            outp = out.data() + used;
            outLeft = size_t(out.size() - used);
            continue;
        }
        // Not CP932: one replacement character, skip one byte.
        if (outLeft < 2)
            continue;
        *outp++ = replacement[0];
        *outp++ = replacement[1];
        outLeft -= 2;
        // Only one byte is skipped, so the next is tried afresh: 41 81 20 gives "A", U+FFFD and a
        // space.
        ++inp;
        --inLeft;
    }
    const qsizetype used = outp - out.data();
    return QString(reinterpret_cast<const QChar*>(out.constData()), used / 2);
}

// Does the whole conversion and discards the bytes; a caller that needs them can call encode and
// test ok.
bool canEncode(const QString& text)
{
    return encode(text).ok;
}

} // namespace ob::codepage
