// The CSV reader over arbitrary bytes: a file is refused with its line or
// read into lines that hold a line end only inside a quoted field; every
// line splits into exactly as many entries as the first line counts, both
// ways, with field numbers that run from 1 without a gap; and the entries of
// a line, written back in the saved line form, read back the same, also as
// a file of that one line; and the first line found without the rest of
// the file is the file's first line.
#include "CSVReader.h"

#include "../FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const CSV_Reader::Lines file = CSV_Reader::Parse_Lines(bytes);
    // The first line read alone, up to its end: the same line wherever the
    // code page does not depend on the rest (ASCII, or UTF-8 by its mark).
    const qsizetype end = CSV_Reader::First_Line_Bytes(bytes);
    check(end == CSV_Reader::Rest_Decides || (end >= 0 && end <= bytes.size()));
    if (end > 0) {
        const CSV_Reader::Lines first = CSV_Reader::Parse_Lines(bytes.left(end));
        const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
        if (ascii || (bytes.startsWith("\xEF\xBB\xBF") && first.ok && file.ok))
            check(first.ok && file.ok && first.lines.size() == 1 && first.lines.front() == file.lines.value(0));
    }
    if (!file.ok) {
        check(file.lines.isEmpty() && file.error_text.contains(QStringLiteral("行目")));
        return 0;
    }
    const QStringList& lines = file.lines;
    if (lines.isEmpty())
        return 0;
    const int n = CSV_Reader::Field_Count(lines.front());
    check(n >= 1);
    for (const QString& line : lines) {
        // A line end inside a line stands in a field that opened with a quote.
        const auto firstEnd = std::find_if(line.begin(), line.end(), [](QChar c) { return c == u'\r' || c == u'\n'; });
        const QString before = line.left(firstEnd - line.begin());
        check(firstEnd == line.end() || before.startsWith(u'"') || before.contains(QStringLiteral(",\"")));
        for (const auto blanks : {CSV_Reader::Blanks::Trimmed, CSV_Reader::Blanks::Kept}) {
            const auto entries = CSV_Reader::Split_Line(line, n, blanks);
            check(int(entries.size()) == n);
            bool reached = true;
            for (int i = 0; i < n; ++i) {
                const bool numbered = !entries[i].number.isEmpty();
                check(!numbered || (reached && entries[i].number == QString::number(i + 1)));
                if (!numbered) {
                    check(entries[i].text.isEmpty());
                    reached = false;
                }
            }
        }
        // Saved and read again: the same texts in the same places.
        const auto kept = CSV_Reader::Split_Line(line, n, CSV_Reader::Blanks::Kept);
        QStringList saved;
        for (const auto& e : kept)
            saved << CSV_Reader::Quoted(e.text);
        const QString again = saved.join(u',');
        const auto reread = CSV_Reader::Split_Line(again, CSV_Reader::Field_Count(again), CSV_Reader::Blanks::Kept);
        check(reread.size() >= kept.size());
        for (size_t i = 0; i < kept.size(); ++i)
            check(reread[i].text == kept[i].text && reread[i].number == QString::number(int(i) + 1));
        const CSV_Reader::Lines one = CSV_Reader::Parse_Lines(QByteArray("\xEF\xBB\xBF") + again.toUtf8());
        check(one.ok && one.lines == QStringList{again});
    }
    return 0;
}
