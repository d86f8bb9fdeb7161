#pragma once

#include <QString>

#include <utility>

namespace ob::dao {

// Sole use of a closed database file, for the steps that copy it or put
// another file in its place. It is refused while another program uses the
// file: one of the engine's locks is held on it by anyone, or its
// "-journal" (neither empty nor zeroed) or "-wal" file exists (a write in
// progress). While a claim is
// held nobody can start to read or write the file through the engine, not
// even this program: open no Database on it meanwhile. Take none while this
// program's own connection is inside a transaction on the file (the system
// ends a process's engine locks on a file when any descriptor of it closes).
class FileClaim {
public:
    FileClaim() = default;
    // Claims `path` (a missing file counts as unused and gives a held claim).
    // A claim to read it only (a copy of it) lets other programs read it too.
    enum class Use { Replace, Read };
    static FileClaim take(const QString& path, Use use = Use::Replace);
    FileClaim(FileClaim&& o) noexcept : fd_(std::exchange(o.fd_, -1)), held_(std::exchange(o.held_, false)) {}
    FileClaim& operator=(FileClaim&& o) noexcept;
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;
    ~FileClaim() { release(); }
    bool held() const { return held_; }
    explicit operator bool() const { return held_; }
    void release();

private:
    int fd_ = -1;
    bool held_ = false;
};
// True when the file is in use by another program (FileClaim::take refuses it).
bool inUseElsewhere(const QString& path);
// What the user is told of such a file: "<file name> は他のプログラムで使用中です。"
QString inUseText(const QString& path);

}  // namespace ob::dao
