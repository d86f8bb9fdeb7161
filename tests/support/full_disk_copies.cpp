/*
 * Defines write() for the whole process. While a holder keeps the shared flag set, a descriptor
 * whose /proc link names a copy gets ENOSPC; other writes go on to the kernel.
 */
#include "full_disk_copies.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

namespace ob::testsupport {
namespace {

std::atomic<bool> g_full{false};
std::atomic<int> g_refused{0};

// Whether fd is open on a copy being made, by the name the program gives it.
bool Is_Copy(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    // readlink does not end the text itself, hence the byte kept free above.
    target[n] = '\0';
    return std::strstr(target, ".obtmp-") != nullptr;
}

} // namespace

Full_Disk_For_Copies::Full_Disk_For_Copies()
{
    g_refused = 0;
    g_full = true;
}

Full_Disk_For_Copies::~Full_Disk_For_Copies() { g_full = false; }

int Full_Disk_For_Copies::refused() const { return g_refused; }

} // namespace ob::testsupport

extern "C" ssize_t write(int fd, const void* buf, size_t n)
{
    using namespace ob::testsupport;
    if (g_full.load(std::memory_order_relaxed) && Is_Copy(fd)) {
        ++g_refused;
        errno = ENOSPC;
        return -1;
    }
    // A system call, because calling write() would come back here.
    return ::syscall(SYS_write, fd, buf, n);
}
