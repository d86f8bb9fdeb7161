// The help file reader: reads every object of a compiled help container
// (.chm) in a process of its own and writes them to standard output (the
// stream of ReaderStream.h), for the help layer of the program. A damaged
// container can make the container library write out of bounds, ask for
// gigabytes or loop for good; here that ends this process and nothing
// else. The container is checked first (ContainerCheck.h), its time and
// memory are limited, and the program waits a bounded time for it.
//   ob_help_reader FILE
#include "help/ContainerCheck.h"
#include "help/ContainerRead.h"
#include "help/ReaderStream.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace ob::help::reader;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// Reading the program's help file takes a fraction of a second and a few MiB.
constexpr rlim_t Most_Seconds = 4;
constexpr rlim_t Most_Memory = 1024ull * 1024 * 1024;
constexpr long Most_File_Bytes = 512l * 1024 * 1024;

void limit()
{
    const rlimit cpu{Most_Seconds, Most_Seconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    // The sanitizers reserve terabytes of address space for themselves.
    if (!Sanitized) {
        const rlimit memory{Most_Memory, Most_Memory};
        setrlimit(RLIMIT_AS, &memory);
    }
}

[[noreturn]] void finish(int status)
{
    std::fflush(stdout);
    // Nothing is left to release that the system does not take back.
    std::_Exit(status);
}

bool readWhole(const char* path, std::vector<unsigned char>* out)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && size <= Most_File_Bytes && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize(std::size_t(size));
        ok = std::fread(out->data(), 1, out->size(), f) == out->size();
    }
    std::fclose(f);
    return ok;
}

void put32(std::uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, stdout);
}

} // namespace

int main(int argc, char** argv)
{
    limit();
    if (argc != 2)
        finish(Usage);
    std::vector<unsigned char> bytes;
    if (!readWhole(argv[1], &bytes))
        finish(Not_A_Help_File);
    if (bytes.size() < 4 || std::string(reinterpret_cast<const char*>(bytes.data()), 4) != "ITSF")
        finish(Not_A_Help_File);
    if (const std::string fault = CheckContainer(bytes.data(), bytes.size()); !fault.empty()) {
        std::fprintf(stderr, "ob_help_reader: %s: %s\n", argv[1], fault.c_str());
        finish(Damaged);
    }
    bytes = {};

    // The stream counts only when the reader ends with Read_Whole.
    std::fwrite(Stream_Magic, 1, sizeof Stream_Magic, stdout);
    const bool opened = ReadObjects(argv[1], [](const std::string& name, const std::vector<unsigned char>& data, bool whole) {
        put32(std::uint32_t(name.size()));
        std::fwrite(name.data(), 1, name.size(), stdout);
        put32(whole ? std::uint32_t(data.size()) : Object_Damaged);
        std::fwrite(data.data(), 1, data.size(), stdout);
    });
    if (!opened)
        finish(Not_A_Help_File);
    put32(Stream_End);
    const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    finish(written ? Read_Whole : Damaged);
}
