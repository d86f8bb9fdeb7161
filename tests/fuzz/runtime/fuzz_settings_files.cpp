// The settings files' reader over arbitrary bytes, as a file in the data
// folder holds them: decoded from CP932, read value by value ("Input #") and
// line by line ("Line Input #"), each value taken as a number as the
// settings reader does. Every reading ends; no line read holds a line end;
// the values, written back in the quoted form, read back the same.
#include "codepage/codepage.h"
#include "runtime/errors.h"
#include "runtime/seqfile.h"
#include "runtime/text.h"

#include "../FuzzCheck.h"

#include <cstdint>
#include <cstdlib>

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = ob::codepage::decode(bytes);

    ob::rt::SeqReader values(text);
    const QStringList all = values.inputAll();
    check(values.atEnd());
    for (const QString& v : all) {
        try {
            (void)ob::rt::Val(v);
        } catch (const ob::rt::RuntimeError&) {
            // a number too large is the runtime's own error
        }
    }

    ob::rt::SeqReader lines(text);
    qsizetype count = 0;
    while (!lines.atEnd()) {
        const QString line = lines.lineInput();
        check(!line.contains(u'\r') && !line.contains(u'\n'));
        check(++count <= text.size());
    }

    // The quoted form keeps every value; a double quote inside one is
    // written as the full-width mark.
    ob::rt::SeqWriter writer;
    writer.writeQuotedFields(all);
    ob::rt::SeqReader again(writer.text());
    const QStringList reread = again.inputAll();
    check(reread.size() == all.size() || (all.isEmpty() && reread.size() <= 1));
    for (qsizetype i = 0; i < all.size() && i < reread.size(); ++i) {
        QString expected = all[i];
        expected.replace(u'"', QChar(0xFF02));
        check(reread[i] == expected);
    }
    return 0;
}
