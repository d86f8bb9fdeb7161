// The sequential-file reader and writer: field stream, line forms, CP932,
// CR LF, and rewriting through a temporary file.
#include <gtest/gtest.h>

#include "codepage/codepage.h"
#include "runtime/seqfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ob::rt;

namespace {
// A file that cannot be opened gives the same empty result as an empty one, so callers compare
// with content that is not empty.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Returns void because ASSERT_TRUE leaves the function with a plain return. A failure here ends
// this helper but not the test that called it.
void writeBytes(const QString& path, const QByteArray& b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
} // namespace

TEST(SeqFile, InputFieldStream)
{
    struct Case { const char16_t* text; QStringList values; };
    // Blanks around an unquoted field are dropped, but the full-width space U+3000 is kept. An
    // empty line is one empty field. Whatever follows a closing quote is skipped up to the comma,
    // so "q"rest,next gives q and next, and a quote left open ends with its line.
    const Case cases[] = {
        {u"\"abc\"\r\n", {"abc"}},
        {u"\"a,b\"\r\n\"c\"\r\n", {"a,b", "c"}},
        {u" 10 \r\n 1 \r\n", {"10", "1"}},
        {u"a,b , c\r\n", {"a", "b", "c"}},
        {u"\r\n\"x\"\r\n", {"", "x"}},
        {u"\"q\"rest,next\r\n", {"q", "next"}},
        {u"\"open\r\nnext\r\n", {"open", "next"}},
        {u"lf\nonly\n", {"lf", "only"}},
        {u"\"last\"", {"last"}},
        {u"　全角　\r\n", {"　全角　"}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        SeqReader r(QString::fromUtf16(c.text));
        EXPECT_EQ(r.inputAll(), c.values) << QString::fromUtf16(c.text).toStdString();
        EXPECT_TRUE(r.atEnd());
        // Having read the last field is not yet an error. pastEnd turns true only after one more
        // input() finds nothing, which lets a caller tell a finished file from one read too far.
        EXPECT_FALSE(r.pastEnd());
        r.input();
        EXPECT_TRUE(r.pastEnd());
    }
}

TEST(SeqFile, LineInputKeepsCommasQuotesAndBlanks)
{
    SeqReader r(QStringLiteral(" 銀行,支店 \"普通\" \r\n\r\nlast"));
    EXPECT_EQ(r.lineInput(), QStringLiteral(" 銀行,支店 \"普通\" "));
    // The empty middle line counts as a line of its own and must not be skipped. A null QString
    // compares equal to an empty one.
    EXPECT_EQ(r.lineInput(), QString());
    EXPECT_EQ(r.lineInput(), QStringLiteral("last"));
    EXPECT_TRUE(r.atEnd());
}

TEST(SeqFile, WriterLineForms)
{
    SeqWriter w;
    w.writeQuoted(QStringLiteral("1"));
    // A quote inside the text would end the field when read back, so the writer replaces it with
    // the full-width ＂. The expected text shows this change is permanent, as the reader does not
    // undo it.
    w.writeQuoted(QStringLiteral("株式会社　\"見積\""));
    w.writeQuotedFields({QStringLiteral("a"), QStringLiteral("b,c")});
    // A printed number has a blank after it and, unless negative, one before it in place of the
    // sign: " 10 " but "-2.5 ".
    w.printNumber(10);
    w.printNumber(-2.5);
    w.printNumber(0.08);
    w.printText(QStringLiteral("みずほ銀行,本店"));
    EXPECT_EQ(w.text(), QStringLiteral("\"1\"\r\n\"株式会社　＂見積＂\"\r\n\"a\",\"b,c\"\r\n 10 \r\n-2.5 \r\n .08 \r\nみずほ銀行,本店\r\n"));
    SeqReader r(w.text());
    // Seven lines come back as nine fields: the quoted pair gives two, and the comma in the
    // unquoted last line splits it as well.
    EXPECT_EQ(r.inputAll(), (QStringList{"1", "株式会社　＂見積＂", "a", "b,c", "10", "-2.5", ".08", "みずほ銀行", "本店"}));
}

TEST(SeqFile, RoundTripThroughAFileInCp932)
{
    const QString path = QDir::current().filePath(QStringLiteral("round.dat"));
    SeqWriter w;
    // These cover characters that differ between variants of the Japanese encoding, half-width
    // kana with a comma inside, and an empty value, which must survive as a field.
    const QStringList values{QStringLiteral("㎡"), QStringLiteral("～"), QStringLiteral("①"), QStringLiteral("ｶﾅ,漢字"), QString()};
    for (const QString& v : values)
        w.writeQuoted(v);
    QString msg;
    ASSERT_TRUE(w.commit(path, &msg)) << msg.toStdString();
    const QByteArray bytes = readBytes(path);
    // The exact bytes are checked because a reader and writer sharing one wrong table would still
    // round-trip: ㎡ must be 87 75 and ～ must be 81 60.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\"\x87\x75\"\r\n\"\x81\x60\"\r\n")));
    SeqReader r;
    ASSERT_TRUE(r.open(path));
    EXPECT_EQ(r.inputAll(), values);
    // Rewriting the decoded text gives the same bytes.
    SeqWriter again;
    for (const QString& v : values)
        again.writeQuoted(v);
    ASSERT_TRUE(again.commit(path));
    EXPECT_EQ(readBytes(path), bytes);
}

TEST(SeqFile, FailedWriteKeepsTheOldFile)
{
    const QString path = QDir::current().filePath(QStringLiteral("keep.dat"));
    writeBytes(path, "\"old\"\r\n");
    SeqWriter w;
    // CP932 has no euro sign, so encoding fails. The old content must survive, and the message
    // must show the character at fault.
    w.writeQuoted(QStringLiteral("€ cannot be written"));
    QString msg;
    EXPECT_FALSE(w.commit(path, &msg));
    EXPECT_TRUE(msg.contains(QStringLiteral("€")));
    EXPECT_EQ(readBytes(path), QByteArray("\"old\"\r\n"));

    // A folder that cannot be written: the message names the file.
    QDir().mkpath(QStringLiteral("locked"));
    const QString locked = QDir::current().filePath(QStringLiteral("locked/x.dat"));
    writeBytes(locked, "\"old\"\r\n");
    // Taking write permission from the folder blocks creating the temporary file, even though
    // x.dat itself stays writable.
    QFile::setPermissions(QStringLiteral("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    SeqWriter w2;
    w2.writeQuoted(QStringLiteral("new"));
    const bool ok = w2.commit(locked, &msg);
    // Restored before the checks, so the folder stays usable whether or not they pass.
    QFile::setPermissions(QStringLiteral("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!ok) {
        EXPECT_TRUE(msg.contains(QStringLiteral("x.dat")));
        EXPECT_EQ(readBytes(locked), QByteArray("\"old\"\r\n"));
    } // (as root the folder stays writable; the write then simply succeeds)
    // No temporary file is left behind.
    const QStringList left = QDir(QStringLiteral("locked")).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("x.dat")});
}

TEST(SeqFile, MissingFileAndCaseInsensitiveNames)
{
    SeqReader r;
    EXPECT_FALSE(r.open(QDir::current().filePath(QStringLiteral("none.dat"))));
    EXPECT_EQ(r.errorNumber(), 53);
    // A reader that failed to open counts as being at its end, so a loop that reads until atEnd
    // stops at once.
    EXPECT_TRUE(r.atEnd());

    QDir().mkpath(QStringLiteral("win"));
    writeBytes(QStringLiteral("win/MOPTION.DAT"), "\"1\"\r\n");
    // The stored name differs in case, so opening has to find the existing entry. The reader whose
    // last open failed is used again here.
    ASSERT_TRUE(r.open(QStringLiteral("win/MOption.dat")));
    EXPECT_EQ(r.input(), QStringLiteral("1"));
    SeqWriter w;
    w.writeQuoted(QStringLiteral("2"));
    ASSERT_TRUE(w.commit(QStringLiteral("win/MOption.dat")));
    // The commit must replace the existing entry and keep its spelling. On a case-sensitive file
    // system, writing to the name as given would leave a second file beside it.
    EXPECT_EQ(QDir(QStringLiteral("win")).entryList(QDir::Files), QStringList{QStringLiteral("MOPTION.DAT")});
    EXPECT_EQ(readBytes(QStringLiteral("win/MOPTION.DAT")), QByteArray("\"2\"\r\n"));
}
