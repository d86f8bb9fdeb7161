// The split of text another program put on the clipboard, over arbitrary
// bytes (as UTF-8): one row per line, no cell holding a line feed or a TAB,
// and the rows joined again by TAB and line feed give the text back but for
// the carriage returns before line feeds and a last TAB, which it drops.
#include "GridWindow.h"

#include "../FuzzCheck.h"

#include <cstdint>
#include <cstdlib>

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<QStringList> rows = GridWindow::Split_Clipboard(text);
    const qsizetype feeds = text.count(u'\n');
    const bool open = !text.isEmpty() && !text.endsWith(u'\n');
    check(qsizetype(rows.size()) == feeds + (open ? 1 : 0));
    for (const QStringList& row : rows) {
        check(!row.isEmpty());
        for (const QString& cell : row)
            check(!cell.contains(u'\n') && !cell.contains(u'\t'));
    }
    QString joined;
    for (const QStringList& row : rows)
        joined += row.join(u'\t') + u'\n';
    QString plain = text;
    if (open && plain.endsWith(u'\t'))
        plain.chop(1);
    if (open)
        plain += u'\n';
    // Carriage returns aside: the split drops the one before a line feed.
    plain.remove(u'\r');
    joined.remove(u'\r');
    check(joined == plain);
    return 0;
}
