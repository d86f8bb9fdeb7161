/*
 * Runs a help file reader as a child process and turns its output into container objects.
 * RunReader spawns the reader with its standard output on a pipe, drain gathers the bytes, reap
 * collects the exit status, and parse runs only when that status reports a whole read. One
 * deadline serves both draining and reaping, and an incomplete drain makes reap kill the child.
 * Objects reach the caller only when the entire stream parses.
 */
#include "help/ReaderProcess.h"

#include "help/ReaderStream.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ob::help {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The program's help file is read in well under a second.
constexpr std::chrono::milliseconds Most_Wait = 5s;
// More than a help file holds: the reader is ended there.
constexpr qsizetype Most_Stream_Bytes = 256 * 1024 * 1024;

// Owns one file descriptor, so that each early return closes it. Copying is deleted because two
// owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // With -1 stored, a later reset or the destructor closes nothing.
        fd_ = -1;
    }

private:
    int fd_;
};

// Never negative, since poll takes a negative timeout as no limit at all; a passed deadline gives
// 0.
int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// The reader's standard output until it closes it; false when the time or
// the room runs out first.
bool drain(int fd, Clock::time_point deadline, QByteArray* out)
{
    char buffer[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, millisecondsUntil(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // Tested before the append, so the collected stream never grows past the limit.
        if (out->size() + n > Most_Stream_Bytes)
            return false;
        out->append(buffer, n);
    }
}

// The reader's exit status; -1 when it was ended or did not end in time.
int reap(pid_t pid, Clock::time_point deadline, bool endNow)
{
    if (!endNow) {
        for (;;) {
            int status = 0;
            // WNOHANG gives 0 while the reader still runs, which lets the loop look at the
            // deadline between sleeps.
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (r < 0 && errno != EINTR)
                return -1;
            if (Clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(2ms);
        }
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    // The killed child is still waited for, or it would remain as a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return -1;
}

// The caller must have checked that four bytes remain at `at`. The bytes 0B 00 00 00 give 11, the
// length of "/index.html".
quint32 get32(const QByteArray& s, qsizetype at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(s.constData() + at);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

// Each length is checked against the bytes that remain before it is used. On false, `out` may hold
// the records read so far; RunReader clears them.
bool parse(const QByteArray& s, std::vector<Container_Object>* out)
{
    using namespace reader;
    if (s.size() < 4 || !s.startsWith(QByteArray(Stream_Magic, 4)))
        return false;
    qsizetype at = 4;
    for (;;) {
        if (s.size() - at < 4)
            return false;
        const quint32 nameBytes = get32(s, at);
        at += 4;
        // The end mark must close the stream: bytes after it make the whole stream invalid.
        if (nameBytes == Stream_End)
            return at == s.size();
        // The added 4 covers the data length that is read straight after the name.
        if (nameBytes == 0 || nameBytes > Most_Name_Bytes || s.size() - at < qsizetype(nameBytes) + 4)
            return false;
        QString name = QString::fromUtf8(s.constData() + at, nameBytes);
        at += nameBytes;
        const quint32 dataBytes = get32(s, at);
        at += 4;
        // Tested before the size limit, which this mark would exceed as a plain length.
        if (dataBytes == Object_Damaged) {
            out->push_back({std::move(name), QByteArray(), true});
            continue;
        }
        if (dataBytes > Most_Object_Bytes || s.size() - at < qsizetype(dataBytes))
            return false;
        out->push_back({std::move(name), s.mid(at, dataBytes)});
        at += dataBytes;
    }
}

} // namespace

QString ReaderProgram()
{
    // The link names the running executable, so the folder does not depend on the working
    // directory.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath()
           + QStringLiteral("/ob_help_reader");
}

Read_Result ReadInReader(const QString& path, std::vector<Container_Object>* out)
{
    return RunReader(ReaderProgram(), path, Most_Wait, out);
}

Read_Result RunReader(const QString& readerProgram, const QString& path, std::chrono::milliseconds mostWait,
                      std::vector<Container_Object>* out)
{
    out->clear();
    const QByteArray program = QFile::encodeName(readerProgram);
    const QByteArray file = QFile::encodeName(path);
    int ends[2];
    // Close-on-exec keeps both pipe ends out of the reader, apart from the copy that adddup2 makes
    // as its descriptor 1.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return Read_Result::No_Reader;
    Descriptor readEnd(ends[0]), writeEnd(ends[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    // What the reader says of a refused file is of no use to the user.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(file.constData()), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, drain would never see the end of the output and would
    // wait until the deadline.
    writeEnd.reset();
    if (spawned != 0)
        return Read_Result::No_Reader;

    // Shared by both steps: if draining takes 4 of 5 seconds, reap has 1 left.
    const auto deadline = Clock::now() + mostWait;
    QByteArray stream;
    const bool whole = drain(readEnd.get(), deadline, &stream);
    readEnd.reset();
    const int status = reap(pid, deadline, !whole);
    switch (status) {
    case reader::Read_Whole:
        return parse(stream, out) ? Read_Result::Read : (out->clear(), Read_Result::Damaged);
    case reader::Not_A_Help_File:
        return Read_Result::Not_A_Help_File;
    case 127:   // the program could not be started
        return Read_Result::No_Reader;
    // Takes in reap's -1 as well as the reader's other exit codes.
    default:
        return Read_Result::Damaged;
    }
}

} // namespace ob::help
