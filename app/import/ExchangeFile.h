// The exchange files of the sibling programs: structure ".Q2" (six fields),
// fittings ".Q3" (nine) and room areas ".Q4" (six), in CP932 with CR LF,
// read as a stream of comma-separated fields, texts between double quotes.
//
// Each record keeps its bytes as they stand in the file, so that a rewrite
// writes the records not taken exactly as they were read: the file changes
// only by the records that were moved out of it. A file that cannot be read
// whole (text in a numeric field, a number outside its range, a short last
// record, bytes that are no CP932) is refused with the line on which the
// failing record began and is never rewritten. Where a record ran on over a
// line end (a line short of fields, or holding more), the fault shows in a
// later field; the message then names that line and its count of fields.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace Exchange_File {

enum class Kind { Structure, Fittings, Room_Area };

int Field_Count(Kind kind);

struct Record {
    QStringList fields;   // as read: quotes dropped, unquoted values trimmed
    QByteArray raw;       // the record's bytes in the file, its line end included
    int line = 0;         // line of the file on which the record begins
};

struct Contents {
    std::vector<Record> records;
    QByteArray tail;      // line ends after the last record
    bool ok = true;
    int fault_line = 0;   // the line on which the failing record began
    QString message;      // for the user: names the file and the line
};

// The contents refused at a line: no record, the message naming the file
// and the line, then the reason.
Contents Refused(Contents c, const QString& fileName, int line, const QString& reason);

// Parses the bytes of a file; fileName only goes into the message.
Contents Parse(Kind kind, const QByteArray& bytes, const QString& fileName);
// Reads and parses a file; a missing or unreadable file is a failure too.
Contents Read(Kind kind, const QString& path);

// Writes the records in the order given, each as it was read, then the
// file's tail of line ends; one empty line (CR LF) when there is no record. The old file is first copied to
// path + ".bak", then replaced through a temporary file and a rename, so a
// failed write leaves it as it was. False with a message otherwise.
bool Rewrite(const QString& path, const std::vector<const Record*>& records, const QByteArray& tail = {},
             QString* message = nullptr);
QByteArray Compose(const std::vector<const Record*>& records, const QByteArray& tail = {});

// The fields of a record by kind (the record has been checked by Parse).
struct Structure_Item {
    int category = 0;
    QString name, grade, spec;
    double quantity = 0;
    QString unit;
};
struct Fitting {
    int floor = 0, no = 0;
    QString kind, bunrui, name;
    int width = 0, height = 0, uchinori = 0;
    QString accessories;
};
struct Room_Area {
    int bunrui = 0;
    QString name;
    int floor = 0;
    QString work;
    double area = 0;
    QString unit;
};
Structure_Item As_Structure(const Record& r);
Fitting As_Fitting(const Record& r);
Room_Area As_Room_Area(const Record& r);

} // namespace Exchange_File
