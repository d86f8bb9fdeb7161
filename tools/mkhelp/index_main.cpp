// Writes the help's keyword index (.hhk) from its source, in reading order.
//   ob_help_index SOURCE OUTPUT
#include "HelpIndex.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>

// Returns 2 for a wrong argument count, 1 for any later failure. The source is parsed before the
// output is opened, so a bad source leaves an existing index untouched.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ob_help_index SOURCE OUTPUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "ob_help_index: cannot read %s\n", argv[1]);
        return 1;
    }
    QString error;
    const auto keywords = Help_Index::Read_Source(QString::fromUtf8(in.readAll()), &error);
    // An empty result is the only failure test; an empty `error` then reads as "no keyword".
    if (keywords.empty()) {
        std::fprintf(stderr, "ob_help_index: %s: %s\n", argv[1], error.isEmpty() ? "no keyword" : qPrintable(error));
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    // QFile buffers writes, so a full disk may show only at the flush.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || out.write(Help_Index::Sitemap(Help_Index::Sorted(keywords)).toUtf8()) < 0 || !out.flush()) {
        std::fprintf(stderr, "ob_help_index: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
