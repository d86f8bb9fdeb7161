// Runs a check as an ordinary user. The administrator passes every
// permission check, so a file or folder without write permission is
// read-only only for someone else: as root the check runs in a child process
// that has given up its rights (user and group "nobody"). The child answers
// by its exit code; nothing it prints reaches the test's report.
#pragma once

#include <functional>
#include <optional>

#include <cstdio>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ordinary_user {

// The check's answer; nothing when no ordinary user can be taken on.
inline std::optional<bool> Run(const std::function<bool()>& check)
{
    if (geteuid() != 0)
        return check();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0 || geteuid() == 0)
            _exit(3);
        bool ok = false;
        try {
            ok = check();
        } catch (...) {
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 3)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

} // namespace ordinary_user
