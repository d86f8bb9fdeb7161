// CP932 encoding and decoding: the characters Japanese settings files hold.
#include <gtest/gtest.h>

#include "codepage/codepage.h"

#include <QFile>

using namespace ob::codepage;

namespace {
// Bytes may be spaced for reading, because fromHex skips characters that are not hex digits: "41
// 81" gives two bytes.
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }
}

TEST(Codepage, EncodesTableOfCharacters)
{
    struct Case { const char16_t* text; const char* bytes; };
    const Case cases[] = {
        {u"ABC 123", "41424320313233"},
        {u"\\", "5c"},                       // the yen sign of the code page
        {u"¥", "5c"},                        // U+00A5 is written as that same byte
        {u"面積", "96ca90cf"},
        {u"㎡", "8775"},
        {u"～", "8160"},
        {u"①", "8740"},
        {u"　", "8140"},                      // ideographic space
        {u"ｶﾅ", "b6c5"},                      // half-width katakana
        {u"〜", "8160"},                      // wave dash -> fullwidth tilde
        {u"‖", "8161"},
        {u"−", "817c"},
        {u"¢£¬", "8191 8192 81ca"},
        {u"\r\n", "0d0a"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // toHex() puts no separator between bytes, so the table's spaces are dropped before
        // comparing: "8191 8192 81ca" becomes "8191819281ca".
        QByteArray want = QByteArray(c.bytes).replace(' ', "");
        const Encoded e = encode(text);
        EXPECT_TRUE(e.ok) << text.toStdString();
        EXPECT_EQ(e.bytes.toHex(), want) << text.toStdString();
    }
}

TEST(Codepage, DecodesWhatItEncodes)
{
    // Samples need characters that come back as themselves. A wave dash could not stand here: it
    // shares 8160 with the fullwidth tilde, and decoding yields the tilde.
    const QString samples[] = {
        QStringLiteral("株式会社　見積　㎡～①②Ⅲ"),
        QStringLiteral("ﾌﾘｶﾞﾅ ｱｲｳ"),
        QStringLiteral("＂引用＂"),
        QStringLiteral("髙﨑"),               // IBM extension characters
    };
    for (const QString& s : samples) {
        const Encoded e = encode(s);
        ASSERT_TRUE(e.ok) << s.toStdString();
        EXPECT_EQ(decode(e.bytes), s);
    }
}

TEST(Codepage, RefusesWhatItCannotHold)
{
    // `bad` is the whole character: U+1F600 takes two UTF-16 units, and both are expected in
    // badChar, with `index` at the first.
    struct Case { QString text; qsizetype index; QString bad; };
    const Case cases[] = {
        {QStringLiteral("ab€cd"), 2, QStringLiteral("€")},
        {QStringLiteral("x") + QString::fromUcs4(U"\U0001F600"), 1, QString::fromUcs4(U"\U0001F600")},
        {QStringLiteral("한"), 0, QStringLiteral("한")},
    };
    for (const Case& c : cases) {
        const Encoded e = encode(c.text);
        EXPECT_FALSE(e.ok) << c.text.toStdString();
        EXPECT_EQ(e.badIndex, c.index) << c.text.toStdString();
        EXPECT_EQ(e.badChar, c.bad);
        EXPECT_TRUE(e.message().contains(c.bad));
        // No partial result is left: "ab" before the euro sign is encodable, yet bytes stays
        // empty.
        EXPECT_TRUE(e.bytes.isEmpty());
        EXPECT_FALSE(canEncode(c.text));
    }
}

TEST(Codepage, BrokenBytesBecomeReplacementCharacters)
{
    // A lead byte with no trail byte, then plain text.
    EXPECT_EQ(decode(hex("41 81")), QStringLiteral("A") + QChar(0xFFFD));
    // 0x41 lies in the trail byte range, so 81 41 is read as one pair and 42 remains as "B"; only
    // that last character is compared.
    EXPECT_EQ(decode(hex("81 41 42")).right(1), QStringLiteral("B"));
    EXPECT_TRUE(decode(QByteArray()).isEmpty());
}

TEST(Codepage, FixtureRoundTripsByteForByte)
{
    QFile f(QStringLiteral(OB_FIXTURES_DIR "/codepage/marks.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString text = decode(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("㎡～①")));
    const Encoded e = encode(text);
    ASSERT_TRUE(e.ok);
    // CP932 has two codes for some characters, so this holds only while the fixture uses the code
    // encode() picks.
    EXPECT_EQ(e.bytes, bytes);
}

TEST(Codepage, LongTextGrowsBuffers)
{
    QString s;
    // Each round adds 5 UTF-16 units and 8 bytes (4+1+1+2), so the text reaches 25,000 units and
    // 40,000 bytes.
    for (int i = 0; i < 5000; ++i)
        s += QStringLiteral("見積ｱa①");
    const Encoded e = encode(s);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(decode(e.bytes), s);
}
