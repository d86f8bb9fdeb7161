// A disk that runs full under the program's own database connections, for
// the tests of what a save does when space runs out.
#pragma once

#include <QString>

#include <QtGlobal>

namespace ob::testsupport {

// While one lives, every SQLite connection the process opens is known, and
// its files are written through a layer that can refuse to grow them. Two
// ways to fill the disk:
//  - pages(path): every connection on that file may not grow it by a page
//    (PRAGMA max_page_count at the pages it has now); the first write that
//    needs a new page fails as on a full disk;
//  - bytes(n): the files of every connection may grow by n bytes in all
//    (database, journal), as a folder with n bytes free; the write that
//    would pass them fails as the file system's "no space" does.
// free() gives the space back. Make it before the databases are opened.
class Full_Disk {
public:
    Full_Disk();
    ~Full_Disk();
    Full_Disk(const Full_Disk&) = delete;
    Full_Disk& operator=(const Full_Disk&) = delete;

    void pages(const QString& path);
    void bytes(qint64 n);
    void free();
};

} // namespace ob::testsupport
