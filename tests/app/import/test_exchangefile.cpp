// The exchange files of the sibling programs: records read as fields, files
// refused at the line of their fault, rewrites that keep every record not
// taken byte for byte; and what a record shows and becomes when moved.
#include "ExchangeFile.h"
#include "StagingRows.h"

#include "codepage/codepage.h"
#include "runtime/errors.h"
#include "small_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Exchange_File;

namespace {

QByteArray cp932(const QString& s) { return ob::codepage::encode(s).bytes; }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

TEST(ExchangeFile, StructureRecordReadsAndMovesAsTimber)
{
    const Contents c = Parse(Kind::Structure, cp932(QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n")), "a.Q2");
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    ASSERT_EQ(c.records.size(), 1u);
    const Structure_Item s = As_Structure(c.records[0]);
    EXPECT_EQ(s.category, 7);
    EXPECT_EQ(Staging_Rows::Structure_Category_Name(s.category), QStringLiteral("構造材"));
    EXPECT_EQ(s.name, QStringLiteral("柱"));
    EXPECT_EQ(s.unit, QStringLiteral("本"));
    const Staging_Rows::Timber_Line t = Staging_Rows::Timber_From_Spec(s.spec, s.quantity);
    EXPECT_FALSE(t.log);
    EXPECT_EQ(t.thickness, 105);
    EXPECT_EQ(t.width, 105);
    EXPECT_EQ(t.length, 3);
    EXPECT_DOUBLE_EQ(t.volume, 0.0331);
    EXPECT_EQ(t.quantity, 12);
    EXPECT_DOUBLE_EQ(t.total, 0.3972);
    EXPECT_EQ(Staging_Rows::Detail_Spec(s.grade, s.spec), QStringLiteral("特一　105×105×3"));
}

// Number fields read as typed numbers do: full-width digits, exponents as
// Val reads them; the empty field is 0.
TEST(ExchangeFile, NumberFieldsReadAsTypedNumbers)
{
    const std::pair<const char16_t*, double> cases[] = {
        {u"12", 12}, {u"１２", 12}, {u"－１．５", -1.5}, {u"1.5D1", 15}, {u"2e2", 200}, {u"", 0}, {u" 7 ", 7}};
    for (const auto& [field, quantity] : cases) {
        const QString line = QStringLiteral("７,\"柱\",\"\",\"\",%1,\"本\"\r\n").arg(QString::fromUtf16(field));
        const Contents c = Parse(Kind::Structure, cp932(line), "a.Q2");
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        ASSERT_EQ(c.records.size(), 1u);
        const Structure_Item s = As_Structure(c.records[0]);
        EXPECT_EQ(s.category, 7) << line.toStdString();
        EXPECT_DOUBLE_EQ(s.quantity, quantity) << line.toStdString();
    }
}

TEST(ExchangeFile, TimberSizes)
{
    struct Case {
        const char16_t* spec;
        bool log;
        double thickness, width, length, volume;
    };
    const Case cases[] = {
        {u"150×4", true, 150, 0, 4, 0.09},
        {u"150×8", true, 150, 0, 8, 0.2312},   // the 6 m rule for logs
        {u"90", true, 90, 0, 0, 0},
        {u"105×105×3×9", false, 105, 105, 3, 0.0331},
        {u"", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto t = Staging_Rows::Timber_From_Spec(QString::fromUtf16(c.spec), 2);
        SCOPED_TRACE(QString::fromUtf16(c.spec).toStdString());
        EXPECT_EQ(t.log, c.log);
        EXPECT_EQ(t.thickness, c.thickness);
        EXPECT_EQ(t.width, c.width);
        EXPECT_EQ(t.length, c.length);
        EXPECT_DOUBLE_EQ(t.volume, c.volume);
        EXPECT_DOUBLE_EQ(t.total, c.volume * 2);
    }
}

TEST(ExchangeFile, FittingsTextsAndTemplates)
{
    EXPECT_EQ(Staging_Rows::Fitting_Size_Text(780, 2000), QStringLiteral("780×2000"));
    EXPECT_EQ(Staging_Rows::Fitting_Size_Text(0, 2000), QStringLiteral("   ×2000"));
    EXPECT_EQ(Staging_Rows::Fitting_Size_Text(780, 0), QStringLiteral("780×"));
    EXPECT_EQ(Staging_Rows::Fitting_Size_Text(0, 0), QStringLiteral("   ×"));

    const Contents c = Parse(Kind::Fittings, cp932(QStringLiteral("2,5,\"片開き\",\"木製\",\"ドア\",780,2000,0,\"\"\r\n")), "a.Q3");
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    const Fitting f = As_Fitting(c.records[0]);
    const QString cells[] = {QString(), QString::number(f.floor), QString(), f.kind, f.bunrui, f.name,
                             Staging_Rows::Fitting_Size_Text(f.width, f.height), QString(), f.accessories};
    const auto cell = [&](int k) { return cells[k]; };
    EXPECT_EQ(Staging_Rows::Template_Text(QStringLiteral("136"), cell), QStringLiteral("2階・片開き・780×2000"));
    EXPECT_EQ(Staging_Rows::Template_Text(QStringLiteral("8x5"), cell), QStringLiteral("ドア"));   // empty cells add no "・"
    const QString noFloor[] = {QString(), QString(), QString(), f.kind, {}, {}, {}, {}, {}};
    EXPECT_EQ(Staging_Rows::Template_Text(QStringLiteral("13"), [&](int k) { return noFloor[k]; }), QStringLiteral("片開き"));
}

TEST(ExchangeFile, RoomAreaRecordMovesAsANamedLine)
{
    const Contents c = Parse(Kind::Room_Area, cp932(QStringLiteral("1,\"洋室\",1,\"\",12.5,\"㎡\"\r\n")), "a.Q4");
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    const Room_Area r = As_Room_Area(c.records[0]);
    EXPECT_EQ(Staging_Rows::Room_Surface_Name(r.bunrui), QStringLiteral("床"));
    EXPECT_EQ(Staging_Rows::Room_Line_Name(r.floor, r.name), QStringLiteral("1階・洋室"));
    EXPECT_EQ(r.unit, QStringLiteral("㎡"));
    EXPECT_EQ(r.area, 12.5);
    EXPECT_EQ(Staging_Rows::Room_Line_Name(0, r.name), QStringLiteral("洋室"));
    EXPECT_EQ(Staging_Rows::Room_Surface_Name(7), QStringLiteral("不明"));
}

TEST(ExchangeFile, FieldsFollowTheStreamRule)
{
    // Commas inside quotes belong to the text, unquoted values are trimmed,
    // and a record may run over two lines.
    const Contents c = Parse(Kind::Structure, cp932(QStringLiteral(" 3 ,\"a,b\",\"\",\"x\"\r\n 1.5 ,\"本\"")), "a.Q2");
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_EQ(c.records[0].fields,
              QStringList({"3", "a,b", "", "x", "1.5", QStringLiteral("本")}));
}

TEST(ExchangeFile, FilesOfLineEndsOnlyHoldNoRecord)
{
    for (const char* bytes : {"", "\r\n", "\r\n\r\n", "  \r\n"}) {
        const Contents c = Parse(Kind::Fittings, bytes, "a.Q3");
        EXPECT_TRUE(c.ok) << bytes;
        EXPECT_TRUE(c.records.empty()) << bytes;
    }
    EXPECT_EQ(Compose({}), QByteArray("\r\n"));
}

TEST(ExchangeFile, BadFilesAreRefusedAtTheLineOfTheFault)
{
    struct Case {
        Kind kind;
        QByteArray bytes;
        int line;
    };
    const QByteArray good = "7,\"a\",\"b\",\"c\",12,\"d\"\r\n";
    const Case cases[] = {
        {Kind::Structure, good + "x7,\"a\",\"b\",\"c\",12,\"d\"\r\n", 2},          // text in the category
        {Kind::Structure, good + "7,\"a\",\"b\",\"c\",1.2.3,\"d\"\r\n", 2},          // text in the quantity
        {Kind::Structure, good + good + "40000,\"a\",\"b\",\"c\",12,\"d\"\r\n", 3},  // beyond 16 bits
        {Kind::Structure, good + "7,\"a\",\"b\"\r\n", 2},                            // a short last record
        {Kind::Structure, good + "7,\"a\x81\",\"b\",\"c\",1,\"d\"\r\n", 2},          // no CP932
        {Kind::Fittings, "2,5,\"a\",\"b\",\"c\",780,2000,0\r\n", 1},
        {Kind::Fittings, "2,5,\"a\",\"b\",\"c\",78000,2000,0,\"\"\r\n", 1},
        {Kind::Room_Area, "1,\"a\",\"one\",\"\",12.5,\"m\"\r\n", 1},
        // Text after a closing quote: a doubled quote is no escape in these files.
        {Kind::Structure, good + cp932(QStringLiteral("7,\"柱 \"\"特\"\"\"\",\"b\",\"c\",12,\"d\"\r\n")), 2},
        {Kind::Fittings, "2,5,\"a\" x,\"b\",\"c\",780,2000,0,\"\"\r\n", 1},
        {Kind::Structure, good + "7,\"a\",\"b\",\"c\",\"12\"3,\"d\"\r\n", 2},
        // Beyond what a double holds: never a quantity of 0 or infinity.
        {Kind::Structure, good + "7,\"a\",\"b\",\"c\",1e999,\"d\"\r\n", 2},
        {Kind::Room_Area, "1,\"a\",1,\"\",1" + QByteArray(400, '0') + ",\"m\"\r\n", 1},
    };
    for (const Case& c : cases) {
        const Contents r = Parse(c.kind, c.bytes, QStringLiteral("/data/家.Q2"));
        EXPECT_FALSE(r.ok) << c.bytes.toStdString();
        EXPECT_EQ(r.fault_line, c.line) << c.bytes.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("家.Q2"))) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("%1 行目").arg(c.line))) << r.message.toStdString();
        EXPECT_TRUE(r.records.empty());
    }
    const Contents missing = Read(Kind::Structure, QStringLiteral("/nonexistent/a.Q2"));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.message.isEmpty());
}

// A record whose line holds too few or too many fields runs on over the
// line end, and the fault shows in a field of a later record or line: the
// file is refused at the line on which the failing record began, with that
// line's count of fields; a fault on a record's own line keeps its reason.
TEST(ExchangeFile, ALineShortOrLongOfFieldsIsToldWhereItsRecordBegan)
{
    struct Case {
        const char* what;
        Kind kind;
        QString text;
        int line;
        QString reason;
    };
    const QString good = QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n");
    const QString sill = QStringLiteral("7,\"土台\",\"特一\",\"120×120×4\",8,\"本\"\r\n");
    const QString fields = QStringLiteral("この行には欄が %1 個あります（%2 個の欄で 1 件です）。");
    const Case cases[] = {
        {"five fields on line 2", Kind::Structure, good + QStringLiteral("7,\"梁\",\"\",\"\",2\r\n") + sill, 2,
         fields.arg(5).arg(6)},
        {"seven fields on line 2", Kind::Structure, good + QStringLiteral("7,\"梁\",\"\",\"\",2,\"本\",1\r\n") + sill, 2,
         fields.arg(7).arg(6)},
        {"four fields on line 1, a name where the quantity was", Kind::Structure,
         QStringLiteral("7,\"梁\",\"\",\"\"\r\n") + sill + good, 1, fields.arg(4).arg(6)},
        {"eight fields on line 3 of fittings", Kind::Fittings,
         QStringLiteral("2,5,\"a\",\"b\",\"c\",780,2000,0,\"d\"\r\n").repeated(2)
             + QStringLiteral("2,5,\"a\",\"b\",\"c\",780,2000,0\r\n2,5,\"a\",\"b\",\"c\",780,2000,0,\"d\"\r\n"),
         3, fields.arg(8).arg(9)},
        {"a fault on the record's own line keeps its reason", Kind::Structure,
         good + QStringLiteral("7,\"梁\",\"\",\"\",x2,\"本\"\r\n") + sill, 2,
         QStringLiteral("数値の欄に「x2」があります。")},
        {"a short last record", Kind::Structure, good + QStringLiteral("7,\"梁\"\r\n"), 2,
         QStringLiteral("データが途中で終わっています。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Contents r = Parse(c.kind, cp932(c.text), QStringLiteral("/data/家.Q2"));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.records.empty());
        EXPECT_EQ(r.fault_line, c.line);
        EXPECT_EQ(r.message, QStringLiteral("/data/家.Q2 の %1 行目を読み込めません。\n").arg(c.line) + c.reason);
    }
    // A record written over two lines, each field where it belongs, still reads.
    const Contents two = Parse(Kind::Structure, cp932(QStringLiteral("7,\"梁\",\"\",\"\"\r\n2,\"本\"\r\n") + good), "a.Q2");
    ASSERT_TRUE(two.ok) << two.message.toStdString();
    EXPECT_EQ(two.records.size(), 2u);
}

// A file whose record the sheet cannot show is refused at that record's
// line, whole: no sheet opens on part of it.
TEST(ExchangeFile, RecordsThatCannotBeShownRefuseTheFile)
{
    struct Case {
        Kind kind;
        QByteArray bytes;
        int line;   // 0: shown
    };
    const QByteArray q2 = "0,\"b\",\"\",\"\",2,\"\"\r\n";
    const Case cases[] = {
        {Kind::Structure, "7,\"a\",\"\",\"\",1e308,\"\"\r\n" + q2 + q2, 1},
        {Kind::Structure, q2 + q2 + "7,\"a\",\"\",\"\",-1e40,\"\"\r\n", 3},
        {Kind::Room_Area, "1,\"a\",1,\"\",1e300,\"m\"\r\n", 1},
        {Kind::Structure, "7,\"a\",\"\",\"\",123456789012345,\"\"\r\n" + q2, 0},
        {Kind::Room_Area, "1,\"a\",1,\"\",1e-300,\"m\"\r\n", 0},
        {Kind::Fittings, "2,5,\"a\",\"b\",\"c\",32767,-32768,0,\"\"\r\n", 0},
        // Timber sizes too large for the volume: refused, never a volume of 0.
        {Kind::Structure, q2 + cp932(QStringLiteral("7,\"柱\",\"特一\",\"12345678901234×12345678901234×12345678901234\",1,\"\"\r\n")), 2},
        {Kind::Structure, q2 + cp932(QStringLiteral("7,\"柱\",\"\",\"12345678901234×12345678901234×12345678901234\",1,\"\"\r\n")), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        const Contents parsed = Parse(c.kind, c.bytes, QStringLiteral("/data/家.Q2"));
        ASSERT_TRUE(parsed.ok) << parsed.message.toStdString();
        const Contents shown = Staging_Rows::Shown_Whole(c.kind, parsed, QStringLiteral("/data/家.Q2"));
        if (c.line == 0) {
            EXPECT_TRUE(shown.ok) << shown.message.toStdString();
            EXPECT_EQ(shown.records.size(), parsed.records.size());
            continue;
        }
        EXPECT_FALSE(shown.ok);
        EXPECT_TRUE(shown.records.empty());
        EXPECT_EQ(shown.fault_line, c.line);
        EXPECT_TRUE(shown.message.startsWith(QStringLiteral("/data/家.Q2 の %1 行目を読み込めません。").arg(c.line)))
            << shown.message.toStdString();
    }
}

class Rewriting : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("house.Q2")); }
    // Unknown category 15, a quantity written "0.50", a blank line between
    // records, a character CP932 holds twice (NEC's "∵"), no final line end.
    const QByteArray original = cp932(QStringLiteral("15,\"梁\",\"\",\"\",0.50,\"本\"\r\n")) + "\r\n"
                                + cp932(QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n"))
                                + QByteArray("0,\"\x87\x9a\",\"\",\"\",0,\"\"");
};

TEST_F(Rewriting, NothingTakenLeavesTheFileByteForByte)
{
    writeAll(path(), original);
    const Contents c = Read(Kind::Structure, path());
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    ASSERT_EQ(c.records.size(), 3u);
    EXPECT_EQ(As_Structure(c.records[0]).category, 15);
    EXPECT_EQ(Staging_Rows::Structure_Category_Name(15), QStringLiteral("不明"));
    std::vector<const Record*> all;
    for (const Record& r : c.records)
        all.push_back(&r);
    QString message;
    ASSERT_TRUE(Rewrite(path(), all, c.tail, &message)) << message.toStdString();
    EXPECT_EQ(readAll(path()), original);
    EXPECT_FALSE(QFile::exists(path() + ".bak"));   // not even rewritten
}

TEST_F(Rewriting, ATakenRecordLeavesAndTheRestStaysAsRead)
{
    writeAll(path(), original);
    const Contents c = Read(Kind::Structure, path());
    ASSERT_TRUE(c.ok);
    // The timber record moved; the other two are written back in a sorted order.
    ASSERT_TRUE(Rewrite(path(), {&c.records[2], &c.records[0]}));
    EXPECT_EQ(readAll(path()), QByteArray("0,\"\x87\x9a\",\"\",\"\",0,\"\"\r\n")
                                   + cp932(QStringLiteral("15,\"梁\",\"\",\"\",0.50,\"本\"\r\n")));   // a line end after the former last record
    EXPECT_EQ(readAll(path() + ".bak"), original);
    // Everything taken: one empty line, which reads back as no record.
    ASSERT_TRUE(Rewrite(path(), {}));
    EXPECT_EQ(readAll(path()), QByteArray("\r\n"));
    EXPECT_TRUE(Read(Kind::Structure, path()).records.empty());
}

TEST(ExchangeFile, RecordsSharingALineComposeAsRead)
{
    const QByteArray bytes = "1,\"a\",1,\"\",12.5,\"m\",2,\"b\",1,\"\",3,\"m\"\r\n";
    const Contents c = Parse(Kind::Room_Area, bytes, "a.Q4");
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.records.size(), 2u);
    EXPECT_EQ(Compose({&c.records[0], &c.records[1]}, c.tail), bytes);
    // Swapped, each still reads back as the record it was.
    const Contents back = Parse(Kind::Room_Area, Compose({&c.records[1], &c.records[0]}, c.tail), "a.Q4");
    ASSERT_TRUE(back.ok);
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_EQ(back.records[0].fields, c.records[1].fields);
    EXPECT_EQ(back.records[1].fields, c.records[0].fields);
}

TEST_F(Rewriting, AFailedWriteLeavesTheFileAsItWas)
{
    writeAll(path(), original);
    const Contents c = Read(Kind::Structure, path());
    ASSERT_TRUE(c.ok);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    QString message;
    const bool written = Rewrite(path(), {&c.records[0]}, c.tail, &message);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (written)
        GTEST_SKIP() << "the folder stays writable (running as root)";
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(readAll(path()), original);
}

// A move rewrites the exchange file; on a full disk, whether the copy of the
// file as it was (".bak") or the file itself does not fit, the file stays
// byte for byte and the failure is told with the full-disk text. With room
// the same rewrite writes the whole file.
TEST(RewritingOnAFullDisk, TheFileStaysAndTheFailureIsTold)
{
    const QByteArray original = cp932(QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n"
                                                     "7,\"梁\",\"\",\"\",3,\"本\"\r\n"));
    for (const qint64 leave : {0, 4096}) {
        SCOPED_TRACE(leave);
        ob::testsupport::Small_Disk disk;
        const QString path = disk.file(QStringLiteral("house.Q2"));
        writeAll(path, original);
        const Contents c = Read(Kind::Structure, path);
        ASSERT_TRUE(c.ok);
        ASSERT_EQ(c.records.size(), 2u);
        disk.fill(leave);
        QString message;
        EXPECT_FALSE(Rewrite(path, {&c.records[1]}, c.tail, &message));
        EXPECT_TRUE(message.contains(ob::rt::diskFullText())) << message.toStdString();
        EXPECT_EQ(readAll(path), original);
        disk.free();
        ASSERT_TRUE(Rewrite(path, {&c.records[1]}, c.tail, &message)) << message.toStdString();
        EXPECT_EQ(readAll(path), cp932(QStringLiteral("7,\"梁\",\"\",\"\",3,\"本\"\r\n")));
        EXPECT_EQ(readAll(path + ".bak"), original);
    }
}

} // namespace
