#include "CSVImport.h"

#include "codepage/codepage.h"
#include "NumberInput.h"
#include "StagingRows.h"

#include "runtime/errors.h"
#include "runtime/filewrite.h"
#include "runtime/seqfile.h"
#include "runtime/text.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace CSV_Import {

Taken_Fields Take_Fields(const std::vector<CSV_Reader::Entry>& entries, const QStringList& mapping)
{
    Taken_Fields taken(mapping.size());
    for (qsizetype t = 0; t < mapping.size(); ++t) {
        const QString& number = mapping[t];
        if (number.isEmpty() || mapping.indexOf(number) < t)
            continue;   // unmapped, or the field serves an earlier target
        for (const CSV_Reader::Entry& e : entries)
            if (e.number == number) {
                taken[t] = e.text;
                break;
            }
    }
    return taken;
}

namespace {

QString Bare_Or_Quoted(const QString& cell)
{
    // A decimal of at most four places within the money range (every price)
    // is written exactly; any other figure as the double it reads as.
    if (const Number_Input::Reading m = Number_Input::Read(cell, Number_Input::Range::Money);
        m.status == Number_Input::Status::Number) {
        const qsizetype point = m.text.indexOf(u'.');
        if (point < 0 || m.text.size() - point - 1 <= 4)
            return Staging_Rows::Money_Text(m.money);
    }
    if (const std::optional<double> v = Number_Input::Double_Of(cell, Number_Input::Exponent::Read)) {
        try {
            return CSV_Reader::Bare_Number(*v);
        } catch (const ob::rt::RuntimeError& e) {
            if (e.number() != ob::rt::ErrOverflow)
                throw;
        }
    }
    return CSV_Reader::Quoted(cell);
}

} // namespace

QString Header_Name(const QString& text)
{
    const QString plain = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString name;
    name.reserve(plain.size());
    for (const QChar c : plain)
        if (!c.isSpace())
            name += c;
    return name;
}

QStringList Target_Names(const Target& target)
{
    QStringList names{Header_Name(target.label)};
    // "名称の選択を再度行って下さい。": the message calls the target by its short name.
    const qsizetype end = target.message.indexOf(QStringLiteral("の選択"));
    if (end > 0)
        names << Header_Name(target.message.left(end));
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

QString Save_Text(const GridWindow::Cells& cells, const Staging_Declaration& declaration)
{
    const QString crlf = QStringLiteral("\r\n");
    if (cells.Rows() <= 1)
        return crlf;
    QStringList header;
    for (const QString& h : declaration.save_header)
        header << CSV_Reader::Quoted(h);
    QString text = header.join(u',') + crlf;
    // The rows after the last one that holds something are no lines of the
    // file (the sheet keeps an empty row at its end when the file's first
    // line was skipped): they are not written.
    const auto empty = [&](int r) {
        return std::all_of(declaration.save_fields.begin(), declaration.save_fields.end(),
                           [&](const Save_Field& f) { return ob::rt::Trim(cells.TextMatrix(r, f.column)).isEmpty(); });
    };
    int last = cells.Rows() - 1;
    while (last >= 1 && empty(last))
        --last;
    for (int r = 1; r <= last; ++r) {
        QStringList fields;
        for (const Save_Field& f : declaration.save_fields) {
            const QString cell = cells.TextMatrix(r, f.column);
            // A figure is written as its number; one that does not read, or
            // has no plain decimal form ("1e300": its row was left on the sheet
            // for it), keeps its text, quoted, so that the file gives it back
            // as it was.
            fields << (f.number ? Bare_Or_Quoted(cell) : CSV_Reader::Quoted(cell));
        }
        text += fields.join(u',') + crlf;
    }
    return text;
}

Save_Result Write_Saved_File(const QString& path, const QString& text)
{
    const ob::codepage::Encoded enc = ob::codepage::encode(text);
    if (!enc.ok)
        return {-1, enc.message()};
    const QString target = ob::rt::resolvePath(path);
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return {-1, QStringLiteral("保存先のフォルダがありません。(") + QDir::toNativeSeparators(folder) + u')'};
    const QStorageInfo storage(folder);
    if (storage.isValid() && !storage.isReady())
        return {ob::rt::ErrDiskNotReady, QString()};
    QString why;
    switch (const int err = ob::rt::writeFileBytes(target, enc.bytes, &why)) {
    case 0: return {};
    case ob::rt::ErrDiskFull: return {err, why};
    default: return {-1, why};
    }
}

Save_Message Save_Failure_Message(const QString& path, const Save_Result& result)
{
    switch (result.error_number) {
    case ob::rt::ErrDiskFull: return {QStringLiteral("ディスクの空き容量が不足しています。"), QStringLiteral("エラー")};
    case ob::rt::ErrDiskNotReady: return {QStringLiteral("ディスクが準備されていません。"), QStringLiteral("エラー")};
    default:
        return {QStringLiteral("CSVファイルを保存できませんでした。\r\n") + QDir::toNativeSeparators(path)
                    + (result.cause.isEmpty() ? QString() : QStringLiteral("\r\n") + result.cause),
                QStringLiteral("注　意")};
    }
}

QString Unreadable_File_Message(const QString& path, const QString& error_text)
{
    return QStringLiteral("CSVファイルを読み込めません。\r\n") + QFileInfo(path).fileName() + QStringLiteral("\r\n")
           + error_text;
}

} // namespace CSV_Import
