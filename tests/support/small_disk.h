// A folder on a small file system of its own that a test fills up, for the
// tests of what a save does when the disk runs full.
//
// Where the test can mount one (a mount namespace of the test process's own,
// entered before main while the process has one thread), the folder is a
// tmpfs of the size asked for: every write of the program meets the real
// "no space left" of the system, cut-short writes included. Where it
// cannot, the folder is an ordinary one and fill() refuses every write to a
// new file the program is making there (Full_Disk_For_Copies: its
// temporaries are "<target>.obtmp-XXXXXX"). OB_SMALL_DISK_UNMOUNTED set in
// the environment asks for the second way.
#pragma once

#include <QString>

#include <QtGlobal>

#include <memory>

namespace ob::testsupport {

class Full_Disk_For_Copies;

class Small_Disk {
public:
    explicit Small_Disk(qint64 bytes = 64 * 1024);
    ~Small_Disk();
    Small_Disk(const Small_Disk&) = delete;
    Small_Disk& operator=(const Small_Disk&) = delete;

    // Whether the folder is a file system of its own (else: see above).
    bool mounted() const { return mounted_; }
    const QString& path() const { return path_; }
    QString file(const QString& name) const;

    // Takes the free space until `leave` bytes (rounded up to whole pages of
    // 4 KiB) are left.
    void fill(qint64 leave = 0);
    // Gives the space taken by fill() back.
    void free();

private:
    QString path_;
    bool mounted_ = false;
    std::unique_ptr<Full_Disk_For_Copies> refusal_;
};

// A file's bytes ("" for a missing one), for comparing before and after.
QByteArray File_Bytes(const QString& path);
void Write_File(const QString& path, const QByteArray& bytes);

} // namespace ob::testsupport
