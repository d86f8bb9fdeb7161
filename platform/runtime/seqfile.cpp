/*
 * Reads a decoded text file as a stream of values or lines, and builds quoted or printed lines in
 * memory for writing. The reader loads everything in one go and then moves a single position
 * forward, which value and line reads share, so they can be mixed. The writer touches no file
 * until its commit, which passes through the same path as the free functions: find the target,
 * encode, then hand all the bytes to the file writer.
 */
#include "seqfile.h"

#include "codepage/codepage.h"
#include "errors.h"
#include "filewrite.h"
#include "text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ob::rt {

namespace {
const QString CrLf = QStringLiteral("\r\n");
}

// Only the last part of the path is matched without regard to case; the folder itself must exist
// as spelled. The first matching entry is taken.
QString resolvePath(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return path;
    const QDir dir = fi.absoluteDir();
    if (!dir.exists())
        return path;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries) {
        if (e.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    }
    return path;
}

// The earlier text and position are cleared first, so a reader can be reused and one whose open
// failed is at its end.
bool SeqReader::open(const QString& path)
{
    text_.clear();
    pos_ = 0;
    pastEnd_ = false;
    errorNumber_ = 0;
    errorText_.clear();
    QFile f(resolvePath(path));
    if (!f.exists()) {
        errorNumber_ = ErrFileNotFound;
        errorText_ = QStringLiteral("ファイルが見つかりません。(%1)").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        errorNumber_ = ErrPathFileAccess;
        errorText_ = QStringLiteral("ファイルを読み込めません。(%1)").arg(QDir::toNativeSeparators(path));
        return false;
    }
    text_ = codepage::decode(f.readAll());
    return true;
}

bool SeqReader::atLineEnd() const
{
    return pos_ < text_.size() && (text_[pos_] == u'\r' || text_[pos_] == u'\n');
}

// CR LF, a lone CR and a lone LF each count as one line end.
void SeqReader::skipLineEnd()
{
    if (pos_ < text_.size() && text_[pos_] == u'\r')
        ++pos_;
    if (pos_ < text_.size() && text_[pos_] == u'\n')
        ++pos_;
}

QString SeqReader::input()
{
    // pastEnd is set only by a read that starts at the end, not by the one that takes the last
    // value.
    if (atEnd()) {
        pastEnd_ = true;
        return {};
    }
    const qsizetype n = text_.size();
    while (pos_ < n && (text_[pos_] == u' ' || text_[pos_] == u'\t'))
        ++pos_;
    if (pos_ >= n)
        return {};
    if (atLineEnd()) {
        skipLineEnd();
        return {};
    }
    QString value;
    if (text_[pos_] == u'"') {
        ++pos_;
        const qsizetype start = pos_;
        // A quoted value whose closing quote is absent stops at the line end and does not run into
        // the next line.
        while (pos_ < n && text_[pos_] != u'"' && text_[pos_] != u'\r' && text_[pos_] != u'\n')
            ++pos_;
        value = text_.mid(start, pos_ - start);
        if (pos_ < n && text_[pos_] == u'"')
            ++pos_;
        // For "a,b"x,c the value is a,b; the x is skipped here and the comma below, so the next
        // read starts at c.
        while (pos_ < n && text_[pos_] != u',' && !atLineEnd())
            ++pos_;
    } else {
        const qsizetype start = pos_;
        while (pos_ < n && text_[pos_] != u',' && !atLineEnd())
            ++pos_;
        value = RTrim(text_.mid(start, pos_ - start));
        while (value.endsWith(u'\t'))
            value.chop(1);
    }
    // Just one separator is consumed. After "a," at a line's end the next read meets the line end
    // and gives an empty value.
    if (pos_ < n && text_[pos_] == u',')
        ++pos_;
    else
        skipLineEnd();
    return value;
}

QString SeqReader::lineInput()
{
    if (atEnd()) {
        pastEnd_ = true;
        return {};
    }
    const qsizetype start = pos_;
    while (pos_ < text_.size() && !atLineEnd())
        ++pos_;
    const QString line = text_.mid(start, pos_ - start);
    skipLineEnd();
    return line;
}

// Ends because each input() call moves the position forward while text remains. pastEnd stays as
// it was, since no read starts at the end.
QStringList SeqReader::inputAll()
{
    QStringList values;
    while (!atEnd())
        values << input();
    return values;
}

void SeqWriter::writeQuoted(const QString& value)
{
    writeQuotedFields({value});
}

void SeqWriter::writeQuotedFields(const QStringList& values)
{
    QStringList quoted;
    // Each value is taken by copy because replace() changes the string in place.
    for (QString v : values)
        quoted << u'"' + v.replace(u'"', QChar(0xFF02)) + u'"';
    text_ += quoted.join(u',') + CrLf;
}

void SeqWriter::printNumber(double value)
{
    text_ += Str(value) + u' ' + CrLf;
}

void SeqWriter::printText(const QString& text)
{
    text_ += text + CrLf;
}

bool SeqWriter::commit(const QString& path, QString* message) const
{
    return writeTextFile(path, text_, message);
}

bool writeTextFile(const QString& path, const QString& text, QString* message)
{
    return writeTextFiles({{path, text}}, message);
}

bool encodeTextFile(const QString& path, const QString& text, std::pair<QString, QByteArray>& out, QString* message)
{
    // Resolved before writing, so a file whose name differs only in case is replaced and no second
    // one appears beside it.
    const QString target = resolvePath(path);
    const codepage::Encoded enc = codepage::encode(text);
    if (!enc.ok) {
        if (message)
            *message = enc.message() + QStringLiteral("\r\n(") + QDir::toNativeSeparators(target) + u')';
        return false;
    }
    out = {target, enc.bytes};
    return true;
}

bool writeTextFiles(const std::vector<std::pair<QString, QString>>& files, QString* message)
{
    std::vector<std::pair<QString, QByteArray>> encoded;
    // Every text is encoded before the first write, so a character without a form in the code page
    // stops the whole set with no file touched.
    for (const auto& [path, text] : files) {
        if (!encodeTextFile(path, text, encoded.emplace_back(), message))
            return false;
    }
    return writeFilesBytes(encoded, message) == 0;
}

} // namespace ob::rt
