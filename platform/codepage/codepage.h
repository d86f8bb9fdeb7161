// The program's ANSI code page: CP932 (Japanese, the Windows-31J table).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace ob::codepage {

// Maps the characters that look alike but that CP932 holds under another
// code point: WAVE DASH, DOUBLE VERTICAL LINE, MINUS SIGN, CENT, POUND, NOT.
QString normalise(const QString& text);

// Result of an encoding: bytes, or the first character that CP932 cannot hold.
struct Encoded {
    QByteArray bytes;
    bool ok = true;
    qsizetype badIndex = -1;   // index into the normalised text
    QString badChar;           // the refused character (one or two UTF-16 units)
    QString message() const;   // user-facing explanation, empty when ok
};

// Encodes after normalise(). Nothing is ever dropped or replaced silently.
Encoded encode(const QString& text);

// Decodes CP932 bytes. A byte sequence that is not CP932 becomes U+FFFD.
QString decode(const QByteArray& bytes);

// True when every character of the text can be written in CP932.
bool canEncode(const QString& text);

} // namespace ob::codepage
