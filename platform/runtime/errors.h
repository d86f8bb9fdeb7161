// Run-time errors with the numbers the program's error traps test.
#pragma once

#include <QString>

#include <stdexcept>

namespace ob::rt {

enum ErrorNumber : int {
    ErrOverflow = 6,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrFileNotFound = 53,
    ErrInputPastEnd = 62,
    ErrDiskFull = 61,
    ErrPermissionDenied = 70,
    ErrDiskNotReady = 71,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
};

// The program's own text for a full disk (error 61), whichever layer found
// it: the database engine, a file copy or a file write.
inline QString diskFullText()
{
    return QStringLiteral("ディスクの空き容量が不足しています。");
}

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description) {}
    int number() const { return number_; }
    const QString& description() const { return description_; }

private:
    int number_;
    QString description_;
};

} // namespace ob::rt
