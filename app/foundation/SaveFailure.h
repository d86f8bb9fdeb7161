#pragma once
// Why a save into a database file failed, told as the user can act on it:
// the file in use by another program, the file or its folder read-only, the
// disk full; and that what was typed is still on the screen. Every save of
// the program tells its failure with these words, so that a lock or a full
// disk is never shown as a missing table, a routine or a bare number.

#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace Declare1 {
struct File_Set;
}

namespace Save_Failure {

// The environment, not the data, kept the save from being made.
enum class Cause { Other, In_Use, Read_Only, Disk_Full };

Cause Cause_Of(const std::exception_ptr& error);

// Why `file` (a path) cannot be written because it or its folder is
// read-only; empty when both are writable.
QString Read_Only_Text(const QString& file);

// The cause alone, naming `file`, when it is the environment's (in use,
// read-only, disk full); empty for any other.
QString Cause_Text(const std::exception_ptr& error, const QString& file);

// The reason, naming `file` where the cause is the file's, followed by what
// the user can do about it for a save whose input stays on the screen.
QString Reason(const std::exception_ptr& error, const QString& file);

// `what` ("見積データを保存できませんでした。") with the reason below it.
QString Text(const QString& what, const std::exception_ptr& error, const QString& file);

// A save that failed: what the user is told (as Text gives it), and
// whether its cause passes (another program's lock, a read-only file or
// folder, a full disk), so that what was typed is kept for the next try.
struct Failure {
    QString text;
    bool passes = false;
};
Failure Failure_Of(const QString& what, const std::exception_ptr& error, const QString& file);
// A file the file writer (filewrite.h) could not write: its error number
// and its text for a cause that is not the environment's.
Failure File_Failure_Of(const QString& what, int number, const QString& text, const QString& file);

// The save of settings the user typed: `files` written as one, or the
// failure as the user is told it, `what` ("…を保存できませんでした。")
// first and the file that could not be written named with the cause.
std::optional<Failure> Of_Files(const QString& what, const Declare1::File_Set& files);
std::optional<Failure> Of_Option_File(const QString& what, const QString& path, const QStringList& values);

// The failure in its box, titled "注　意".
void Tell(const Failure& failure);
// True for a save that failed in nothing; a failure is told first.
bool Stored_Or_Told(const std::optional<Failure>& failure);

// A window whose change could not be stored is asked to close. A cause that
// does not pass is told and the window closes: true. Else, while the
// program ends, the user may leave the change behind: `question` is asked,
// キャンセル the default, true on OK; at any other time the failure is told
// and the window stays: false.
bool Leave_Unstored(const Failure& failure, const QString& question);

} // namespace Save_Failure
