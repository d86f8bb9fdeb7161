// Sequential text files in the ANSI code page (CP932) with CR LF line ends:
// the field stream of "Input #", whole lines of "Line Input #", and the
// "Write #" and "Print #" line forms. A rewritten file goes to a temporary
// file in the same folder and is renamed over the old one, so a failed write
// leaves the old file as it was.
#pragma once

#include "money.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace ob::rt {

// Finds a file whose name differs only in case (a data folder copied from
// Windows); returns the path unchanged when it exists or nothing matches.
QString resolvePath(const QString& path);

class SeqReader {
public:
    SeqReader() = default;
    explicit SeqReader(const QString& text) : text_(text) {}

    // Reads and decodes the whole file. False when it is missing (error 53)
    // or cannot be read (error 75); errorNumber() and errorText() tell which.
    bool open(const QString& path);

    bool atEnd() const { return pos_ >= text_.size(); }
    // One value by the "Input #" rule: leading blanks and tabs skipped; a
    // value that starts with a double quote runs to the next one (commas
    // kept) and the rest up to the next comma or line end is skipped; any
    // other value runs to the next comma or line end, its trailing blanks
    // dropped; an empty line gives an empty value. Past the end gives ""
    // and sets pastEnd().
    QString input();
    // One whole line ("Line Input #"), without its line end.
    QString lineInput();
    // Every value up to the end of the file.
    QStringList inputAll();

    bool pastEnd() const { return pastEnd_; }
    int errorNumber() const { return errorNumber_; }
    const QString& errorText() const { return errorText_; }

private:
    bool atLineEnd() const;
    void skipLineEnd();
    QString text_;
    qsizetype pos_ = 0;
    bool pastEnd_ = false;
    int errorNumber_ = 0;
    QString errorText_;
};

class SeqWriter {
public:
    // "Write #" with one text: the value between double quotes. A double
    // quote inside the value cannot be read back, so it is written as the
    // full-width "＂".
    void writeQuoted(const QString& value);
    // "Write #" with several values: texts quoted as above, joined by ",".
    void writeQuotedFields(const QStringList& values);
    // "Print #" of a number: a blank before a value that is not negative and
    // one blank after it (10 gives " 10 ").
    void printNumber(double value);
    // "Print #" of a text: the text as it is.
    void printText(const QString& text);

    const QString& text() const { return text_; }

    // Encodes in CP932 and replaces the file through a temporary file and a
    // rename. False, with a message for the user, when a character cannot be
    // written in the code page or the file cannot be written; the old file
    // then stays as it was.
    bool commit(const QString& path, QString* message = nullptr) const;

private:
    QString text_;
};

// Writes text (already in its line form) to a file in CP932 through the
// program's file writer (filewrite.h); the commit step of SeqWriter. False,
// with the user's message (the full-disk text on a full disk), when the file
// could not be written whole; the old file then stays as it was.
bool writeTextFile(const QString& path, const QString& text, QString* message = nullptr);
// A text file's target and bytes as writeTextFile writes them; false, with
// the user's message, when the text has no form in CP932.
bool encodeTextFile(const QString& path, const QString& text, std::pair<QString, QByteArray>& out,
                    QString* message = nullptr);
// Several text files written as one (writeFilesBytes): a failure leaves all
// of them as they were.
bool writeTextFiles(const std::vector<std::pair<QString, QString>>& files, QString* message = nullptr);

} // namespace ob::rt
