#pragma once
// Runs the help file reader (ob_help_reader, beside the program) on one
// container and takes what it writes: every object of the file, by name.
// The reader gets a few seconds; one that runs longer is ended, and a
// reader that dies, overruns or writes a stream that does not add up
// leaves the file unread.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <vector>

namespace ob::help {

struct Container_Object {
    QString name;   // "/index.html", "/#SYSTEM"
    QByteArray data;
    bool damaged = false;   // listed, but its bytes could not be read back whole
};

enum class Read_Result {
    Read,            // every object the container lists
    No_Reader,       // the reader program is missing or cannot start
    Not_A_Help_File, // the library cannot open it
    Damaged,         // refused by the checks, or the reader died or took too long
};

Read_Result ReadInReader(const QString& path, std::vector<Container_Object>* out);

// The same with a reader program of the caller's and a wait of its own.
Read_Result RunReader(const QString& program, const QString& path, std::chrono::milliseconds mostWait,
                      std::vector<Container_Object>* out);

// Where the reader is looked for: the folder of the running program.
QString ReaderProgram();

} // namespace ob::help
