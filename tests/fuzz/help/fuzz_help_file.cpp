// The help file reader over arbitrary bytes, as a help file on disk: the
// checks of the container run here (they read the bytes themselves), then
// the file is opened through the reader process; a file it refuses is
// refused with a message; of one it opens, the default topic and the files
// it lists are read (a page decoded as its text).
#include "help/ContainerCheck.h"
#include "help/HelpFile.h"

#include "../FuzzCheck.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

using fuzz::check;

namespace {

const QString& InputFile()
{
    static QTemporaryDir folder;
    static const QString path = folder.path() + QStringLiteral("/input.chm");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ob::help::reader::CheckContainer(data, size);
    std::FILE* f = std::fopen(QFile::encodeName(InputFile()).constData(), "wb");
    check(f && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0);
    QString error;
    const std::unique_ptr<ob::help::HelpFile> help = ob::help::HelpFile::open(InputFile(), &error);
    if (!help) {
        check(!error.isEmpty());
        return 0;
    }
    check(!help->defaultTopic().isEmpty());
    help->read(help->defaultTopic());
    int n = 0;
    for (const QString& name : help->files())
        if (++n <= 64)
            help->damaged(name);   // reads it, and decodes a page
    return 0;
}
