// Comma-separated files of the CSV import: the file's lines and the split of
// one line into its fields, by the rule the column-mapping dialogs and the
// staging grids share, and the line form of the file a staging grid saves.
//
// Lines end at CR LF, at a lone CR or at a bare LF, except inside a field
// that opens with a double quote: there a line end belongs to the field's
// text (a cell with a line break), so long as the quote closes. A file that
// starts with the UTF-8 byte-order mark is read as UTF-8; one without it in
// CP932, unless its bytes are UTF-8 and no plausible CP932. Bytes that are
// neither are refused with their line.
//
// The split: fields are separated by commas outside double quotes. A field's
// opening quote and its closing quote (before a comma or at the line's end)
// are dropped; inside a quoted field a doubled quote reads as one quote; any
// other quote stays in the text and still opens or closes the quoted part,
// so blanks before an opening quote make both quotes part of the text. A
// line has as many entries as the first line of its file has commas, plus
// one; fields beyond them are ignored, entries the line does not reach stay
// empty and carry no field number.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace CSV_Reader {

// The text that stands for a field without any character in the dialog's lists.
inline constexpr char16_t Empty_Field_Text[] = u"空欄";

// The error number of bytes that are no text in either code page.
inline constexpr int Undecodable = -1;

struct Lines {
    bool ok = true;
    int error_number = 0;   // 53 file not found, 75 cannot be read, Undecodable
    QString error_text;     // for the user; names the line of undecodable bytes
    QStringList lines;      // without their line ends (those inside a quoted field stay)
};

// The line ends a line holds inside its quoted fields (CR LF counts once).
int Line_Ends_In(const QString& line);

// Decodes the bytes of a file and splits them into lines. A file that ends
// with a line end has no empty line after it; an empty file has no line.
Lines Parse_Lines(const QByteArray& bytes);
Lines Read_Lines(const QString& path);

// Where the first line of a file's bytes ends: the number of bytes that
// hold it with its line end, for Parse_Lines to read it alone; 0 when the
// bytes hold no end of it yet; Rest_Decides when the line reaches a line
// end inside a field that opens with a quote, which belongs to the field
// when the quote closes anywhere later in the file.
inline constexpr qsizetype Rest_Decides = -1;
qsizetype First_Line_Bytes(QByteArrayView bytes);
// The first line of a file (or none for an empty file), read without
// reading the lines after it; the bytes up to it decide the code page.
Lines Read_First_Line(const QString& path);

// The number of entries of every line of a file: the commas of its first
// line, also those between quotes, plus one.
int Field_Count(const QString& firstLine);

enum class Blanks {
    Trimmed,   // the dialog: blanks around a field removed, "空欄" for a field without characters
    Kept,      // the staging grids: the text as it stands, empty for an empty field
};

struct Entry {
    QString text;
    QString number;   // the field's place in the line ("1", "2", ...); empty when not reached
};

// Splits a line into n entries.
std::vector<Entry> Split_Line(const QString& line, int n, Blanks blanks);

// The line form of a saved file: a text between double quotes with its
// quotes doubled, a number bare as plain decimal text ("1200", "12.5", ".5"),
// fields joined by commas.
QString Quoted(const QString& text);
QString Bare_Number(double value);

} // namespace CSV_Reader
