// The help file reader over arbitrary bytes, as a help file on disk: the
// checks of the container run here (they read the bytes themselves); a
// container they pass is read through the container library here too, as
// the reader process reads it, so that a fault of the library (a crash, a
// sanitizer report, a leak, a hang) is a finding and not a refused file.
// Then the file is opened through the reader process: a file it refuses is
// refused with a message; of one it opens, the default topic and the files
// it lists are read (a page decoded as its text).
#include "help/ContainerCheck.h"
#include "help/ContainerRead.h"
#include "help/HelpFile.h"
#include "help/ReaderStream.h"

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

// What the reader process would write of the file's objects.
void ReadAsTheReader(const QByteArray& path)
{
    using namespace ob::help::reader;
    ReadObjects(path.constData(), [](const std::string& name, const std::vector<unsigned char>& data, bool whole) {
        check(whole || data.empty());
        check(!name.empty() && name.size() <= Most_Name_Bytes && data.size() <= Most_Object_Bytes);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool passes = ob::help::reader::CheckContainer(data, size).empty();
    const QByteArray path = QFile::encodeName(InputFile());
    std::FILE* f = std::fopen(path.constData(), "wb");
    check(f && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0);
    if (passes)
        ReadAsTheReader(path);
    QString error;
    const std::unique_ptr<ob::help::HelpFile> help = ob::help::HelpFile::open(InputFile(), &error);
    if (!help) {
        check(!error.isEmpty());
        return 0;
    }
    check(passes);   // the reader gives the library nothing the checks refuse
    check(!help->defaultTopic().isEmpty());
    help->read(help->defaultTopic());
    int n = 0;
    for (const QString& name : help->files())
        if (++n <= 64)
            help->damaged(name);   // reads it, and decodes a page
    return 0;
}
