// A disk that runs full under the program's plain file copies (the exit
// copies, backups and restores), for the tests of what a copy tells when
// space runs out.
#pragma once

namespace ob::testsupport {

// While one lives, every write(2) of this process to a copy being made (a
// file the program names "<target>.obtmp-XXXXXX") fails as the file system
// does when it has no space left (ENOSPC); every other file is written as
// ever. Linking this library puts its write in front of the C library's
// for the whole test binary.
class Full_Disk_For_Copies {
public:
    Full_Disk_For_Copies();
    ~Full_Disk_For_Copies();
    Full_Disk_For_Copies(const Full_Disk_For_Copies&) = delete;
    Full_Disk_For_Copies& operator=(const Full_Disk_For_Copies&) = delete;
    // The writes refused so far.
    int refused() const;
};

} // namespace ob::testsupport
