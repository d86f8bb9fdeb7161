#include "ExchangeFile.h"

#include "NumberInput.h"

#include "codepage/codepage.h"
#include "runtime/filewrite.h"
#include "runtime/seqfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace Exchange_File {

namespace {

enum class Type { Text, Int16, Double };

const std::vector<Type>& Layout(Kind kind)
{
    using T = Type;
    static const std::vector<Type> structure{T::Int16, T::Text, T::Text, T::Text, T::Double, T::Text};
    static const std::vector<Type> fittings{T::Int16, T::Int16, T::Text, T::Text, T::Text,
                                            T::Int16, T::Int16, T::Int16, T::Text};
    static const std::vector<Type> rooms{T::Int16, T::Text, T::Int16, T::Text, T::Double, T::Text};
    switch (kind) {
    case Kind::Structure: return structure;
    case Kind::Fittings: return fittings;
    case Kind::Room_Area: break;
    }
    return rooms;
}

// The field stream over the raw bytes. Commas, quotes and line ends are
// single bytes that never occur inside a CP932 double-byte character (its
// second byte is 0x40 or above), so the bytes can be split before decoding.
class Fields {
public:
    explicit Fields(const QByteArray& b, qsizetype from = 0) : b_(b), pos_(from) {}

    qsizetype pos() const { return pos_; }
    int line() const { return line_; }
    bool atEnd() const { return pos_ >= b_.size(); }
    // True once a quoted value was followed by more than blanks.
    bool trailing() const { return trailing_; }

    // Skips line ends (and blanks on otherwise empty lines) before a record;
    // false when only such bytes remain.
    bool skipEmptyLines()
    {
        qsizetype p = pos_;
        int line = line_;
        while (p < b_.size()) {
            const char c = b_[p];
            if (c == '\n')
                ++line;
            else if (c != '\r' && c != ' ' && c != '\t')
                break;
            ++p;
        }
        if (p >= b_.size())
            return false;
        // Back to the start of the line that holds the record.
        while (p > pos_ && b_[p - 1] != '\n')
            --p;
        pos_ = p;
        line_ = line;
        return true;
    }

    // One value; nothing past the end of the bytes.
    std::optional<QByteArray> next()
    {
        const qsizetype n = b_.size();
        while (pos_ < n && (b_[pos_] == ' ' || b_[pos_] == '\t'))
            ++pos_;
        if (pos_ >= n)
            return std::nullopt;
        if (lineEnd()) {
            skipLineEnd();
            return QByteArray();
        }
        QByteArray value;
        if (b_[pos_] == '"') {
            const qsizetype start = ++pos_;
            while (pos_ < n && b_[pos_] != '"' && !lineEnd())
                ++pos_;
            value = b_.mid(start, pos_ - start);
            if (pos_ < n && b_[pos_] == '"') {
                ++pos_;
                // Only blanks may follow the closing quote: anything else (a
                // doubled quote, text) would be dropped unseen.
                while (pos_ < n && (b_[pos_] == ' ' || b_[pos_] == '\t'))
                    ++pos_;
                if (pos_ < n && b_[pos_] != ',' && !lineEnd())
                    trailing_ = true;
            }
            while (pos_ < n && b_[pos_] != ',' && !lineEnd())
                ++pos_;
        } else {
            const qsizetype start = pos_;
            while (pos_ < n && b_[pos_] != ',' && !lineEnd())
                ++pos_;
            value = b_.mid(start, pos_ - start);
            while (!value.isEmpty() && (value.back() == ' ' || value.back() == '\t'))
                value.chop(1);
        }
        if (pos_ < n && b_[pos_] == ',')
            ++pos_;
        else
            skipLineEnd();
        return value;
    }

private:
    bool lineEnd() const { return pos_ < b_.size() && (b_[pos_] == '\r' || b_[pos_] == '\n'); }
    void skipLineEnd()
    {
        if (pos_ < b_.size() && b_[pos_] == '\r')
            ++pos_;
        if (pos_ < b_.size() && b_[pos_] == '\n') {
            ++pos_;
            ++line_;
        }
    }
    const QByteArray& b_;
    qsizetype pos_ = 0;
    int line_ = 1;
    bool trailing_ = false;
};

// A number field reads as typed numbers do, exponents as Val reads them;
// the empty field is 0.
Number_Input::Reading numberReading(const QString& t)
{
    return Number_Input::Read(t, Number_Input::Range::Double, Number_Input::Exponent::Read);
}

double numberOf(const QString& t) { return numberReading(t).value; }

// Whole numbers are read as the original runtime reads them into a 16-bit
// integer: rounded to the nearest, halves to even.
std::optional<int> int16Of(const QString& t)
{
    const double v = std::nearbyint(numberOf(t));
    if (!std::isfinite(v) || v < -32768 || v > 32767)
        return std::nullopt;
    return int(v);
}

// True when `pos` is the first byte of a line.
bool beginsLine(const QByteArray& b, qsizetype pos) { return pos == 0 || b[pos - 1] == '\n' || b[pos - 1] == '\r'; }

// The number of fields on the line that begins at `from`.
int fieldsOnLine(const QByteArray& b, qsizetype from)
{
    Fields f(b, from);
    int n = 0;
    while (f.line() == 1 && f.next())
        ++n;
    return n;
}

} // namespace

int Field_Count(Kind kind) { return int(Layout(kind).size()); }

Contents Refused(Contents c, const QString& fileName, int line, const QString& reason)
{
    c.records.clear();
    c.tail.clear();
    c.ok = false;
    c.fault_line = line;
    c.message = QStringLiteral("%1 の %2 行目を読み込めません。\n%3")
                    .arg(QDir::toNativeSeparators(fileName))
                    .arg(line)
                    .arg(reason);
    return c;
}

Contents Parse(Kind kind, const QByteArray& bytes, const QString& fileName)
{
    const std::vector<Type>& layout = Layout(kind);
    Contents c;
    Fields f(bytes);
    qsizetype start = 0;   // a record keeps the blank lines before it
    // The last record that began a line. A record that begins inside a line
    // follows one that ran on over a line end: a fault found in it, or in a
    // field on a later line, is told at the line where that one began, by
    // its count of fields when it holds not one record's.
    qsizetype lineStart = 0;
    int lineNo = 1;
    while (f.skipEmptyLines()) {
        Record r;
        r.line = f.line();
        const bool beganLine = beginsLine(bytes, f.pos());
        if (beganLine) {
            lineStart = f.pos();
            lineNo = r.line;
        }
        const auto refused = [&](int faultLine, const QString& reason) {
            if (!beganLine || faultLine != lineNo) {
                const int n = fieldsOnLine(bytes, lineStart);
                if (n != int(layout.size()))
                    return Refused(std::move(c), fileName, lineNo,
                                   QStringLiteral("この行には欄が %1 個あります（%2 個の欄で 1 件です）。")
                                       .arg(n)
                                       .arg(layout.size()));
            }
            return Refused(std::move(c), fileName, lineNo, reason);
        };
        for (Type type : layout) {
            const int line = f.line();
            const std::optional<QByteArray> raw = f.next();
            if (!raw)
                return Refused(std::move(c), fileName, lineNo, QStringLiteral("データが途中で終わっています。"));
            if (f.trailing())
                return refused(line, QStringLiteral("引用符で囲まれた文字の後に余分な文字があります。"));
            const QString value = ob::codepage::decode(*raw);
            if (value.contains(QChar(0xFFFD)))
                return refused(line, QStringLiteral("読み取れない文字があります。"));
            if (type != Type::Text) {
                const Number_Input::Reading number = numberReading(value);
                if (number.status == Number_Input::Status::Not_A_Number)
                    return refused(line, QStringLiteral("数値の欄に「%1」があります。").arg(value));
                if (!number.ok() || (type == Type::Int16 && !int16Of(value)))
                    return refused(line, QStringLiteral("数値「%1」が範囲を越えています。").arg(value));
            }
            r.fields << value;
        }
        r.raw = bytes.mid(start, f.pos() - start);
        start = f.pos();
        c.records.push_back(std::move(r));
    }
    c.tail = bytes.mid(start);
    return c;
}

Contents Read(Kind kind, const QString& path)
{
    QFile file(ob::rt::resolvePath(path));
    Contents c;
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        c.ok = false;
        c.message = QStringLiteral("%1 を読み込めません。").arg(QDir::toNativeSeparators(path));
        return c;
    }
    return Parse(kind, file.readAll(), path);
}

QByteArray Compose(const std::vector<const Record*>& records, const QByteArray& tail)
{
    QByteArray out;
    for (const Record* r : records) {
        // Only the last record of a file can lack its terminator (comma or
        // line end); it gets a line end when others follow it now.
        if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r') && !out.endsWith(','))
            out += "\r\n";
        out += r->raw;
    }
    if (out.isEmpty())
        return QByteArrayLiteral("\r\n");
    return out + tail;
}

bool Rewrite(const QString& path, const std::vector<const Record*>& records, const QByteArray& tail, QString* message)
{
    const QString target = ob::rt::resolvePath(path);
    const QByteArray bytes = Compose(records, tail);
    QFile old(target);
    if (old.exists() && old.open(QIODevice::ReadOnly)) {
        const QByteArray before = old.readAll();
        old.close();
        if (before == bytes)
            return true;   // nothing moved: the file stays untouched
        QString why;
        if (ob::rt::writeFileBytes(target + QStringLiteral(".bak"), before, &why) != 0) {
            if (message)
                *message = QStringLiteral("%1 の控えを書き込めません。ファイルは元のままです。")
                               .arg(QDir::toNativeSeparators(target + QStringLiteral(".bak")))
                           + QStringLiteral("\r\n") + why;
            return false;
        }
    }
    // The bytes as they were read, not decoded and encoded again.
    QString why;
    if (ob::rt::writeFileBytes(target, bytes, &why) != 0) {
        if (message)
            *message = QStringLiteral("%1 を書き込めません。ファイルは元のままです。").arg(QDir::toNativeSeparators(target))
                       + QStringLiteral("\r\n") + why;
        return false;
    }
    return true;
}

namespace {
int intField(const Record& r, int i) { return int16Of(r.fields.value(i)).value_or(0); }
double doubleField(const Record& r, int i) { return numberOf(r.fields.value(i)); }
} // namespace

Structure_Item As_Structure(const Record& r)
{
    return {intField(r, 0), r.fields.value(1), r.fields.value(2), r.fields.value(3), doubleField(r, 4), r.fields.value(5)};
}

Fitting As_Fitting(const Record& r)
{
    return {intField(r, 0), intField(r, 1), r.fields.value(2), r.fields.value(3), r.fields.value(4),
            intField(r, 5), intField(r, 6), intField(r, 7), r.fields.value(8)};
}

Room_Area As_Room_Area(const Record& r)
{
    return {intField(r, 0), r.fields.value(1), intField(r, 2), r.fields.value(3), doubleField(r, 4), r.fields.value(5)};
}

} // namespace Exchange_File
