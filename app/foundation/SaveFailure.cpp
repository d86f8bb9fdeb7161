/*
 * Sorts a failed save by its exception and builds the message the user sees. Cause_Of reduces the
 * exception to a cause; Cause_Text, Reason and Text put more and more words around it, and
 * Failure_Of adds whether the cause may pass. Of_Files is the writing side: it encodes and writes
 * a set of files and turns an error number into the same Failure. Tell shows a Failure, while
 * Stored_Or_Told and Leave_Unstored also answer whether the caller may go on.
 */
#include "SaveFailure.h"

#include "Declare1.h"

#include "dao/Dao.h"
#include "dao/FileClaim.h"
#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "runtime/errors.h"
#include "runtime/filewrite.h"
#include "runtime/seqfile.h"

#include <QDir>
#include <QFileInfo>

namespace Save_Failure {

Cause Cause_Of(const std::exception_ptr& error)
{
    // The type behind an exception_ptr can be read only by throwing it again. The pointer must
    // hold an exception: rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const ob::dao::DaoError& e) {
        switch (e.number()) {
        case ob::dao::err::Locked: return Cause::In_Use;
        case ob::dao::err::PermissionDenied: return Cause::Read_Only;
        case ob::dao::err::DiskFull: return Cause::Disk_Full;
        default: return Cause::Other;
        }
    } catch (const ob::rt::RuntimeError& e) {
        // Runtime errors have no case for a file in use, so a failed file write comes out as disk
        // full, read-only or Other.
        switch (e.number()) {
        case ob::rt::ErrDiskFull: return Cause::Disk_Full;
        case ob::rt::ErrPermissionDenied: return Cause::Read_Only;
        default: return Cause::Other;
        }
    } catch (...) {
        return Cause::Other;
    }
}

QString Read_Only_Text(const QString& file)
{
    const QFileInfo fi(file);
    // Asks about the file as it is now, not about the error, so the answer can be empty although
    // the write was refused.
    switch (ob::dao::writeAccess(file)) {
    case ob::dao::WriteAccess::FileReadOnly:
        return fi.fileName() + QStringLiteral(" は読み取り専用のため、書き込みできません。");
    case ob::dao::WriteAccess::FolderReadOnly:
        return QStringLiteral("フォルダー ") + QDir::toNativeSeparators(fi.absolutePath())
               + QStringLiteral(" は読み取り専用のため、") + fi.fileName() + QStringLiteral(" に書き込みできません。");
    case ob::dao::WriteAccess::Writable: break;
    }
    return QString();
}

namespace {

QString Other_Reason(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ob::dao::DaoError& e) {
        return e.description();
    } catch (...) {
        const QString text = ob::forms::readCaughtError(error).description;
        return text.isEmpty() ? QStringLiteral("予期しないエラーが発生しました。") : text;
    }
}

} // namespace

QString Cause_Text(const std::exception_ptr& error, const QString& file)
{
    const QString name = QFileInfo(file).fileName();
    switch (Cause_Of(error)) {
    case Cause::In_Use: return ob::dao::inUseText(file);
    case Cause::Read_Only: {
        const QString why = Read_Only_Text(file);
        // Without a read-only mark on file or folder the refusal has another reason, such as
        // missing rights, so the general sentence names both.
        return !why.isEmpty() ? why
                              : name + QStringLiteral(" に書き込みできません。\r\n"
                                                      "データフォルダーまたはファイルが読み取り専用か、書き込みの権限がありません。");
    }
    case Cause::Disk_Full: return name + QStringLiteral(" に書き込みできません。\r\n") + ob::rt::diskFullText();
    case Cause::Other: break;
    }
    return QString();
}

QString Reason(const std::exception_ptr& error, const QString& file)
{
    switch (Cause_Of(error)) {
    case Cause::In_Use:
        return Cause_Text(error, file)
               + QStringLiteral("\r\n入力した内容は画面に残っています。そのプログラムが使い終わってから、もう一度保存して下さい。");
    case Cause::Read_Only:
        return Cause_Text(error, file)
               + QStringLiteral("\r\n入力した内容は画面に残っています。書き込みできるようにしてから、もう一度保存して下さい。");
    case Cause::Disk_Full:
        return Cause_Text(error, file)
               + QStringLiteral("\r\n入力した内容は画面に残っています。空きを作ってから、もう一度保存して下さい。");
    // Only the environment's causes tell the user that the input remains; anything else gets the
    // bare reason.
    case Cause::Other: break;
    }
    return Other_Reason(error);
}

QString Text(const QString& what, const std::exception_ptr& error, const QString& file)
{
    return what + QStringLiteral("\r\n") + Reason(error, file);
}

Failure Failure_Of(const QString& what, const std::exception_ptr& error, const QString& file)
{
    return {Text(what, error, file), Cause_Of(error) != Cause::Other};
}

Failure File_Failure_Of(const QString& what, int number, const QString& text, const QString& file)
{
    // Wrapping the number in a RuntimeError lets Cause_Of sort it: ErrDiskFull gives Disk_Full and
    // passes = true, an unlisted number gives Other and passes = false.
    return Failure_Of(what, std::make_exception_ptr(ob::rt::RuntimeError(number, text)), file);
}

std::optional<Failure> Of_Files(const QString& what, const Declare1::File_Set& files)
{
    std::vector<std::pair<QString, QByteArray>> all;
    QString message;
    // Every text is encoded before the first write, so one that cannot be encoded ends the save
    // with no file touched; passes is false, since the same text would fail again.
    for (const auto& [path, text] : files.texts) {
        std::pair<QString, QByteArray> encoded;
        if (!ob::rt::encodeTextFile(path, text, encoded, &message))
            return Failure{what + QStringLiteral("\r\n") + message, false};
        all.push_back(std::move(encoded));
    }
    all.insert(all.end(), files.bytes.begin(), files.bytes.end());
    QString failed;
    if (const int number = ob::rt::writeFilesBytes(all, &message, &failed))
        return File_Failure_Of(what, number, message, failed);
    return std::nullopt;
}

std::optional<Failure> Of_Option_File(const QString& what, const QString& path, const QStringList& values)
{
    Declare1::File_Set files;
    files.texts.emplace_back(path, Declare1::Option_Text(values));
    return Of_Files(what, files);
}

void Tell(const Failure& failure)
{
    using namespace ob::forms;
    MsgBox(failure.text, Buttons::OK, QStringLiteral("注　意"), Icon::Exclamation);
}

bool Stored_Or_Told(const std::optional<Failure>& failure)
{
    if (failure)
        Tell(*failure);
    return !failure;
}

bool Leave_Unstored(const Failure& failure, const QString& question)
{
    using namespace ob::forms;
    // !failure.passes answers for both cases here: true for a lasting cause, false for a passing
    // one while the program is not ending.
    if (!failure.passes || !Declare1::Program_Ending) {
        Tell(failure);
        return !failure.passes;
    }
    return MsgBox(failure.text + QStringLiteral("\r\n") + question, Buttons::OKCancel, QStringLiteral("注　意"),
                  Icon::Exclamation, DefaultButton::Second)
           == Answer::OK;
}

} // namespace Save_Failure
