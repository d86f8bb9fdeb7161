// The CSV reader of the CSV import: line ends and code pages, the field
// split of the mapping dialog (blanks trimmed, "空欄") and of the staging
// grids (texts as they stand), fields beyond the first line's count, and the
// saved line form reading back the same.
#include "CSVReader.h"

#include "codepage/codepage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace CSV_Reader;

namespace {

QByteArray cp932(const QString& s) { return ob::codepage::encode(s).bytes; }

struct Expected {
    const char16_t* text;
    const char* number;   // "" for an entry the line does not reach
};

QStringList texts(const std::vector<Entry>& e)
{
    QStringList t;
    for (const Entry& x : e)
        t << x.text;
    return t;
}

struct Split_Case {
    const char16_t* line;
    int n;   // 0: counted on the line itself
    Blanks blanks;
    std::vector<Expected> entries;
};

TEST(CSVReader, SplitsFieldsByTheQuoteRule)
{
    const Split_Case cases[] = {
        // The dialog's entries of a first line: trimmed, "空欄" for a field without characters.
        {u"a,,\"b,c\", d ", 0, Blanks::Trimmed, {{u"a", "1"}, {u"空欄", "2"}, {u"b,c", "3"}, {u"d", "4"}, {u"", ""}}},
        // The same line read into a staging grid: texts unchanged, the empty field empty.
        {u"a,,\"b,c\", d ", 0, Blanks::Kept, {{u"a", "1"}, {u"", "2"}, {u"b,c", "3"}, {u" d ", "4"}, {u"", ""}}},
        // A trailing comma stores no entry for the field after it.
        {u"x,y,", 0, Blanks::Trimmed, {{u"x", "1"}, {u"y", "2"}, {u"", ""}}},
        // A field of blanks only is empty, not "空欄".
        {u"  ,z", 0, Blanks::Trimmed, {{u"", "1"}, {u"z", "2"}}},
        // A doubled quote inside a quoted field reads as one quote.
        {u"\"12\"\"word\",b", 0, Blanks::Kept, {{u"12\"word", "1"}, {u"b", "2"}}},
        {u"\"\"\"a\"\"\"", 0, Blanks::Kept, {{u"\"a\"", "1"}}},
        {u"\"\",x", 0, Blanks::Kept, {{u"", "1"}, {u"x", "2"}}},
        // Blanks before an opening quote make it text, and the commas after it belong to the field.
        {u" \"p,q\" r,s", 0, Blanks::Kept, {{u" \"p,q\" r", "1"}, {u"s", "2"}, {u"", ""}}},
        // A lone quote in the middle of a field stays and opens the quoted part.
        {u"ab\"c,d\"e,f", 0, Blanks::Kept, {{u"ab\"c,d\"e", "1"}, {u"f", "2"}, {u"", ""}}},
        // Ending inside quotes with a comma: the last field is not stored.
        {u"a,\"b,", 0, Blanks::Kept, {{u"a", "1"}, {u"", ""}, {u"", ""}}},
        // A later line with fewer fields than the first: the rest stays empty.
        {u"1,2", 4, Blanks::Kept, {{u"1", "1"}, {u"2", "2"}, {u"", ""}, {u"", ""}}},
        // A later line with more fields: the extra ones are ignored.
        {u"1,2,3,4,5", 2, Blanks::Kept, {{u"1", "1"}, {u"2", "2"}}},
        // An empty line.
        {u"", 3, Blanks::Kept, {{u"", ""}, {u"", ""}, {u"", ""}}},
    };
    for (const Split_Case& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        const int n = c.n ? c.n : Field_Count(line);
        const std::vector<Entry> got = Split_Line(line, n, c.blanks);
        SCOPED_TRACE(line.toStdString());
        ASSERT_EQ(got.size(), c.entries.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, QString::fromUtf16(c.entries[i].text)) << "entry " << i + 1;
            EXPECT_EQ(got[i].number, QString::fromLatin1(c.entries[i].number)) << "entry " << i + 1;
        }
    }
}

TEST(CSVReader, FieldCountIsEveryCommaPlusOne)
{
    EXPECT_EQ(Field_Count(QStringLiteral("a,,\"b,c\", d ")), 5);
    EXPECT_EQ(Field_Count(QStringLiteral("x,y,")), 3);
    EXPECT_EQ(Field_Count(QStringLiteral("solo")), 1);
}

TEST(CSVReader, LinesEndAtCrLfLoneCrOrBareLf)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"", {}},
        {cp932(QStringLiteral("名称,数量,単価\r\n釘,3,1500\r\n")), {QStringLiteral("名称,数量,単価"), QStringLiteral("釘,3,1500")}},
        // UTF-8 with its byte-order mark; the mark is no part of the first field.
        {QByteArray("\xEF\xBB\xBF") + QStringLiteral("名称,単価\r\n").toUtf8(), {QStringLiteral("名称,単価")}},
        // A line end inside a field that opens with a quote belongs to the field.
        {cp932(QStringLiteral("\"フローリング\n（12mm）\",3\r\n釘,1\r\n")),
         {QStringLiteral("\"フローリング\n（12mm）\",3"), QStringLiteral("釘,1")}},
        {"a,\"x\r\ny\r\nz\",b\r\nc", {"a,\"x\r\ny\r\nz\",b", "c"}},
        {"\"p\"\"\nq\",r\n", {"\"p\"\"\nq\",r"}},       // a doubled quote keeps the field open
        {"\"\"\"\"\n\"\",r\n", {"\"\"\"\"", "\"\",r"}},  // four quotes: a field of one quote, closed
        // A quote that never closes, or one in the middle of a field, keeps no line end.
        {"\"open,a\nb,c\n", {"\"open,a", "b,c"}},
        {"ab\"c,d\ne\"f\n", {"ab\"c,d", "e\"f"}},
        {" \"x\ny\"\n", {" \"x", "y\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse_Lines(c.bytes).lines, c.lines) << c.bytes.toStdString();
}

// A file without the byte-order mark is CP932, unless it is UTF-8 and no
// plausible CP932; bytes that are neither are refused with their line.
TEST(CSVReader, TheCodePageIsTakenFromTheBytes)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList lines;   // empty: refused
        int line;            // the line named when refused
    };
    const QString text = QStringLiteral("名称,規格,単位\r\nフローリング,12mm,㎡\r\n");
    const QStringList lines{QStringLiteral("名称,規格,単位"), QStringLiteral("フローリング,12mm,㎡")};
    const Case cases[] = {
        {"UTF-8 without the mark", text.toUtf8(), lines, 0},
        {"the same in CP932", cp932(text), lines, 0},
        {"ASCII", "a,b\r\n", {"a,b"}, 0},
        // Half-width katakana in CP932 can look like two-byte UTF-8 ("ﾂｱ" is C2 B1, "±"): CP932 stays.
        {"CP932 that is also UTF-8", cp932(QStringLiteral("ﾂｱ,1\r\n")), {QStringLiteral("ﾂｱ,1")}, 0},
        {"neither, on line 3", "a\r\nb\r\n\x81\x20x\r\n", {}, 3},
        {"UTF-8 cut short after the mark", QByteArray("\xEF\xBB\xBF" "a\n\xE5\x90"), {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines got = Parse_Lines(c.bytes);
        if (c.lines.isEmpty()) {
            EXPECT_FALSE(got.ok);
            EXPECT_TRUE(got.lines.isEmpty());
            EXPECT_EQ(got.error_number, Undecodable);
            EXPECT_EQ(got.error_text, QStringLiteral("ファイルの %1 行目に読み取れない文字があります。").arg(c.line));
        } else {
            EXPECT_TRUE(got.ok) << got.error_text.toStdString();
            EXPECT_EQ(got.lines, c.lines);
        }
    }
    // Random bytes are no text: nothing to stage.
    QByteArray noise(200 * 1024, '\0');
    quint32 x = 12345;
    for (char& b : noise) {
        x = x * 1664525u + 1013904223u;
        b = char(x >> 24);
    }
    const Lines junk = Parse_Lines(noise);
    EXPECT_FALSE(junk.ok);
    EXPECT_TRUE(junk.lines.isEmpty());
}

TEST(CSVReader, ReadsAFileOrTellsWhyNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932(QStringLiteral("名称\r\n釘\r\n")));
    f.close();
    const Lines ok = Read_Lines(path);
    ASSERT_TRUE(ok.ok);
    EXPECT_EQ(ok.lines, (QStringList{QStringLiteral("名称"), QStringLiteral("釘")}));
    const Lines missing = Read_Lines(dir.filePath(QStringLiteral("gone.csv")));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error_number, 53);
    EXPECT_FALSE(missing.error_text.isEmpty());
}

// The first line read alone, without the lines after it, is the file's
// first line: within one block, across blocks, and where a quoted field's
// line end belongs to it because its quote closes far later.
TEST(CSVReader, TheFirstLineIsReadAloneAsTheFileReadsIt)
{
    QTemporaryDir dir;
    const QByteArray wide = QByteArray("f,").repeated(100000) + "\"x\r\n" + QByteArray(200000, 'y') + "\",z\r\nnext\r\n";
    const QByteArray files[] = {
        "a\r\nb\r\n", "a\rb", "a\nb\n", "\r\n", "", "no end",
        cp932(QStringLiteral("名称,数量,単価\r\n釘,3,1500\r\n")),
        QByteArray("\xEF\xBB\xBF") + QStringLiteral("名称,単価\r\n").toUtf8(),
        QByteArray("\xEF\xBB\xBF\"q\"\r\n"),
        QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\"\n\"zz\n"),   // the second mark is dropped too
        cp932(QStringLiteral("\"フローリング\n（12mm）\",3\r\n釘,1\r\n")),
        "a,\"x\r\ny\r\nz\",b\r\nc", "\"p\"\"\nq\",r\n", "\"\"\"\"\n\"\",r\n",
        "\"open,a\nb,c\n", "ab\"c,d\ne\"f\n", " \"x\ny\"\n", "a,\"b\"", "a,\"b\"\"",
        QByteArray("g,").repeated(150000) + "\r\n1,2\r\n", wide,
    };
    int i = 0;
    for (const QByteArray& bytes : files) {
        const QString path = dir.filePath(QStringLiteral("f%1.csv").arg(i++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const Lines whole = Parse_Lines(bytes);
        const Lines first = Read_First_Line(path);
        SCOPED_TRACE(bytes.left(40).toStdString());
        ASSERT_TRUE(first.ok) << first.error_text.toStdString();
        EXPECT_EQ(first.lines, whole.lines.mid(0, 1));
    }
    // What follows the first line is not read: bytes of no code page there
    // are left for the staging grid to refuse.
    const QString later = dir.filePath(QStringLiteral("later.csv"));
    QFile f(later);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a,b\r\nc\r\n\x81\x20x\r\n");
    f.close();
    EXPECT_EQ(Read_First_Line(later).lines, QStringList{"a,b"});
    EXPECT_FALSE(Read_Lines(later).ok);
    EXPECT_EQ(Read_First_Line(dir.filePath(QStringLiteral("gone.csv"))).error_number, 53);
}

TEST(CSVReader, SavedLineFormReadsBackTheSame)
{
    const QStringList fields{QStringLiteral("12\"word"), QString(), QStringLiteral("a,b"), QStringLiteral("\""),
                             QStringLiteral(" lead"), QStringLiteral("end\"")};
    QStringList quoted;
    for (const QString& t : fields)
        quoted << Quoted(t);
    const QString line = quoted.join(u',') + u',' + Bare_Number(12.5) + u',' + Bare_Number(1200);
    EXPECT_EQ(Quoted(QStringLiteral("12\"word")), QStringLiteral("\"12\"\"word\""));
    EXPECT_EQ(Bare_Number(1200), QStringLiteral("1200"));
    EXPECT_EQ(Bare_Number(12.5), QStringLiteral("12.5"));
    const std::vector<Entry> back = Split_Line(line, Field_Count(line), Blanks::Kept);
    QStringList want = fields;
    want << QStringLiteral("12.5") << QStringLiteral("1200");
    EXPECT_EQ(texts(back).mid(0, want.size()), want);
}

} // namespace
