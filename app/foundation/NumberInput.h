// Numbers that people type and files bring: one reading for every number
// cell, box and file field of the program.
//
// Full-width digits, signs, point and comma are made plain, blanks (also the
// ideographic one) dropped, a leading yen sign ("\", "¥", "￥", after or
// before the sign) taken off, and thousands separators accepted between
// groups of three digits of the whole part ("¥3,000" is 3000, "－１２．５"
// is -12.5). An exponent ("1e3", "1D3") is read only where the field reads
// its figures as the runtime's Val does; elsewhere it is no number. The
// empty text (or a yen sign alone) is 0. A text that is no number, or a value beyond what the
// field can store (money ±922,337,203,685,477.5807, the double range), is
// refused: the caller tells the user (Cell_Message, Line_Message) and keeps
// what it held before.
#pragma once

#include "runtime/money.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Number_Input {

// What the field stores.
enum class Range { Money, Double };
// Whether an exponent belongs to the number.
enum class Exponent { Refused, Read };

enum class Status { Number, Empty, Not_A_Number, Too_Large };

// A refusal is written with its status alone ({Status::Too_Large}): every
// other member has its empty value.
struct Reading {
    Status status = Status::Empty;
    QString text{};          // the plain number text ("-1234.5", "1e3"); empty for the empty text
    double value = 0;        // the value; 0 when empty or refused
    ob::rt::Money money{};   // the value as money (Range::Money only)
    bool ok() const { return status == Status::Number || status == Status::Empty; }
};

// The typed text made plain (as above, no range checked); the empty text
// stays empty; no value for a text that is no number.
std::optional<QString> Plain_Text(const QString& typed, Exponent exponent = Exponent::Refused);

// The number of the text for a field of the range given.
Reading Read(const QString& typed, Range range, Exponent exponent = Exponent::Refused);

// The value, or none when refused: shortcuts of Read.
std::optional<ob::rt::Money> Money_Of(const QString& typed, Exponent exponent = Exponent::Refused);
std::optional<double> Double_Of(const QString& typed, Exponent exponent = Exponent::Refused);

// The message of a refused reading for the cell or box of that caption:
// "「原価1」には数値を入力して下さい。", "「原価1」の値が大きすぎます。".
QString Cell_Message(const Reading& r, const QString& caption);
// The same for a field of a line of a staging sheet or a file:
// "3 行目の「単価」は数値ではありません。", "3 行目の「単価」の値が大きすぎます。".
QString Line_Message(const Reading& r, int line, const QString& caption);
// The same with the line named by its own words ("ファイルの 3 行目").
QString Line_Message(const Reading& r, const QString& line, const QString& caption);
// The cells a paste left as they were, told once after it, each by its row
// and caption: a field that is no number or too large for its cell, a text
// longer than its field.
class Paste_Left_Cells {
public:
    void Add(const Reading& refused, int row, const QString& caption);
    void Add_Too_Long(int row, const QString& caption, int length);
    bool Empty() const { return count_ == 0; }
    // "次の欄は貼り付けませんでした。\n2 行目の「原価」は数値ではありません。\n
    // 3 行目の「名称」は 100 文字までです。"; a long list ends with how many more.
    QString Message() const;

private:
    QStringList lines_;
    int count_ = 0;
};
// The line of a text too long for its field: "3 行目の「名称」は 100 文字までです。".
QString Too_Long_Message(int line, const QString& caption, int length);

} // namespace Number_Input
