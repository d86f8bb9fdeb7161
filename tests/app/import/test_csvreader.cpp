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
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse_Lines(c.bytes), c.lines) << c.bytes.toStdString();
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
