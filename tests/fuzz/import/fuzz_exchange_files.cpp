// The three exchange-file readers over arbitrary bytes: the first byte picks
// the kind. A file that is read must give back its own bytes when nothing
// is taken from it, and every record must hold its kind's number of fields.
#include "ExchangeFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using Exchange_File::Kind;
    const Kind kinds[] = {Kind::Structure, Kind::Fittings, Kind::Room_Area};
    const Kind kind = kinds[data[0] % 3];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const Exchange_File::Contents c = Exchange_File::Parse(kind, bytes, QStringLiteral("fuzz.q"));
    if (!c.ok)
        return 0;
    std::vector<const Exchange_File::Record*> all;
    QByteArray joined;
    for (const auto& r : c.records) {
        if (r.fields.size() != Exchange_File::Field_Count(kind))
            std::abort();
        all.push_back(&r);
        joined += r.raw;
        (void)Exchange_File::As_Structure(r);
        (void)Exchange_File::As_Fitting(r);
        (void)Exchange_File::As_Room_Area(r);
    }
    if (joined + c.tail != bytes)
        std::abort();
    if (!all.empty() && Exchange_File::Compose(all, c.tail) != bytes)
        std::abort();
    return 0;
}
