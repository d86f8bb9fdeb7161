// The one reading of typed and file numbers: one table of texts, each read
// for a money field and a double field, with and without exponents.
#include <gtest/gtest.h>

#include "NumberInput.h"

#include "runtime/text.h"

#include <cmath>
#include <cstring>
#include <optional>

using namespace Number_Input;
using ob::rt::Money;

namespace {

// What a text reads as: the plain text and value, or the refusal.
struct Want {
    Status status;
    const char* text = "";
    double value = 0;
};
constexpr Want no{Status::Not_A_Number};
constexpr Want big{Status::Too_Large};
constexpr Want empty{Status::Empty};
Want num(const char* text, double value) { return {Status::Number, text, value}; }

struct Case {
    const char* typed;
    Want money, dbl, moneyVal, dblVal;   // without exponents, then as Val reads them
};

void check(const char* typed, Range range, Exponent e, const Want& want, const char* what)
{
    const Reading r = Read(QString::fromUtf8(typed), range, e);
    ASSERT_EQ(int(r.status), int(want.status)) << typed << " " << what;
    EXPECT_EQ(r.text, QString::fromUtf8(want.text)) << typed << " " << what;
    EXPECT_DOUBLE_EQ(r.value, want.value) << typed << " " << what;
    if (range == Range::Money && r.ok()) {
        // Exactly the decimal written, never through a double.
        Money exact;
        if (!Money::parse(r.text, exact))
            exact = Money::fromDouble(want.value);
        EXPECT_EQ(r.money, r.text.isEmpty() ? Money() : exact) << typed << " " << what;
    }
}

} // namespace

TEST(NumberInput, OneTableForEveryField)
{
    const Case cases[] = {
        // plain and full-width
        {"1234", num("1234", 1234), num("1234", 1234), num("1234", 1234), num("1234", 1234)},
        {"１２３４", num("1234", 1234), num("1234", 1234), num("1234", 1234), num("1234", 1234)},
        {"１，２００", num("1200", 1200), num("1200", 1200), num("1200", 1200), num("1200", 1200)},
        {"－１２．５", num("-12.5", -12.5), num("-12.5", -12.5), num("-12.5", -12.5), num("-12.5", -12.5)},
        {"＋７", num("7", 7), num("7", 7), num("7", 7), num("7", 7)},
        {"\u2212" "3", num("-3", -3), num("-3", -3), num("-3", -3), num("-3", -3)},
        {" 1 500　", num("1500", 1500), num("1500", 1500), num("1500", 1500), num("1500", 1500)},
        {".5", num(".5", .5), num(".5", .5), num(".5", .5), num(".5", .5)},
        {"12.", num("12.", 12), num("12.", 12), num("12.", 12), num("12.", 12)},
        // plain already: the text is its own plain text
        {"-12.5", num("-12.5", -12.5), num("-12.5", -12.5), num("-12.5", -12.5), num("-12.5", -12.5)},
        {"-.5", num("-.5", -.5), num("-.5", -.5), num("-.5", -.5), num("-.5", -.5)},
        {"007", num("007", 7), num("007", 7), num("007", 7), num("007", 7)},
        {"-0", num("-0", 0), num("-0", 0), num("-0", 0), num("-0", 0)},
        {"0.0001", num("0.0001", .0001), num("0.0001", .0001), num("0.0001", .0001), num("0.0001", .0001)},
        {"12.34567", num("12.34567", 12.3457), num("12.34567", 12.34567), num("12.34567", 12.3457),
         num("12.34567", 12.34567)},
        {"99999999999999.9999", num("99999999999999.9999", 99999999999999.9999),
         num("99999999999999.9999", 99999999999999.9999), num("99999999999999.9999", 99999999999999.9999),
         num("99999999999999.9999", 99999999999999.9999)},
        // yen signs, before or after the sign
        {"\\2,000", num("2000", 2000), num("2000", 2000), num("2000", 2000), num("2000", 2000)},
        {"¥3,000", num("3000", 3000), num("3000", 3000), num("3000", 3000), num("3000", 3000)},
        {"￥１２", num("12", 12), num("12", 12), num("12", 12), num("12", 12)},
        {"-¥5,000", num("-5000", -5000), num("-5000", -5000), num("-5000", -5000), num("-5000", -5000)},
        {"¥-5,000", num("-5000", -5000), num("-5000", -5000), num("-5000", -5000), num("-5000", -5000)},
        // empty = 0
        {"", empty, empty, empty, empty},
        {"  　", empty, empty, empty, empty},
        // exponents only where the field reads them
        {"1e3", no, no, num("1E3", 1000), num("1E3", 1000)},
        {"１Ｅ３", no, no, num("1E3", 1000), num("1E3", 1000)},
        {"2.5D-1", no, no, num("2.5E-1", .25), num("2.5E-1", .25)},
        {"1e", no, no, no, no},
        {"e3", no, no, no, no},
        // no number
        {"abc", no, no, no, no},
        {"12abc", no, no, no, no},
        {"-", no, no, no, no},
        {".", no, no, no, no},
        {"¥", empty, empty, empty, empty},   // the sign alone: an empty cell
        {"1,50", no, no, no, no},
        {"1.2.3", no, no, no, no},
        {"--3", no, no, no, no},
        {"-.", no, no, no, no},
        {"1-", no, no, no, no},
        {"&H10", no, no, no, no},
        // beyond what the field stores
        {"99999999999999999", big, num("99999999999999999", 1e17), big, num("99999999999999999", 1e17)},
        {"922337203685477.5807", num("922337203685477.5807", 922337203685477.5807),
         num("922337203685477.5807", 922337203685477.5807), num("922337203685477.5807", 922337203685477.5807),
         num("922337203685477.5807", 922337203685477.5807)},
        {"-922337203685477.5807", num("-922337203685477.5807", -922337203685477.5807),
         num("-922337203685477.5807", -922337203685477.5807), num("-922337203685477.5807", -922337203685477.5807),
         num("-922337203685477.5807", -922337203685477.5807)},
        {"-922337203685477.5808", big, num("-922337203685477.5808", -922337203685477.5808), big,
         num("-922337203685477.5808", -922337203685477.5808)},
        {"922337203685477.5808", big, num("922337203685477.5808", 922337203685477.5808), big,
         num("922337203685477.5808", 922337203685477.5808)},
        {"1e999", no, no, big, big},
        {"1e300", no, no, big, num("1E300", 1e300)},
    };
    for (const Case& c : cases) {
        check(c.typed, Range::Money, Exponent::Refused, c.money, "money");
        check(c.typed, Range::Double, Exponent::Refused, c.dbl, "double");
        check(c.typed, Range::Money, Exponent::Read, c.moneyVal, "money, Val");
        check(c.typed, Range::Double, Exponent::Read, c.dblVal, "double, Val");
    }
}

// Texts that are plain numbers already are read without making them plain;
// their values must be exactly those of the general reading: Val's for a
// double field, the exact money's for a money field, on both sides of the
// digits that shortcut takes.
TEST(NumberInput, PlainTextsReadExactlyAsTheGeneralReading)
{
    const char* texts[] = {
        "0.1", "0.3", "-0.7", "1234.5678", "12.", ".5", "007.50", "1500", "-3",
        "900719925474.0992", "900719925474.0993", "-900719925474.0993", "99999999999999.9999",
        "12345678901234", "123456789012345", "0.00001", "1.00005", "0.0001", "-0",
    };
    for (const char* typed : texts) {
        const QString text = QString::fromLatin1(typed);
        const Reading d = Read(text, Range::Double), m = Read(text, Range::Money);
        ASSERT_EQ(int(d.status), int(Status::Number)) << typed;
        ASSERT_EQ(int(m.status), int(Status::Number)) << typed;
        EXPECT_EQ(d.text, text) << typed;
        EXPECT_EQ(m.text, text) << typed;
        const double val = ob::rt::Val(text);
        EXPECT_EQ(std::memcmp(&d.value, &val, sizeof val), 0) << typed << " " << d.value << " " << val;
        Money exact;
        ASSERT_TRUE(Money::parse(text, exact)) << typed;
        EXPECT_EQ(m.money, exact) << typed;
        const double money = exact.toDouble();
        EXPECT_EQ(std::memcmp(&m.value, &money, sizeof money), 0) << typed << " " << m.value << " " << money;
    }
}

// A double field refuses what the double range cannot hold, written out in digits too.
TEST(NumberInput, DoubleRangeWrittenOut)
{
    const QString huge = QStringLiteral("1") + QString(400, u'0');
    EXPECT_EQ(int(Read(huge, Range::Double).status), int(Status::Too_Large));
    EXPECT_EQ(int(Read(huge, Range::Money).status), int(Status::Too_Large));
    EXPECT_FALSE(Double_Of(huge).has_value());
    EXPECT_EQ(Double_Of(QStringLiteral("１０５")), 105.0);
    EXPECT_EQ(Money_Of(QStringLiteral("")), Money());
}

TEST(NumberInput, MessagesNameTheCellOrTheLine)
{
    const Reading notNumber = Read(QStringLiteral("abc"), Range::Money);
    const Reading tooLarge = Read(QStringLiteral("99999999999999999"), Range::Money);
    EXPECT_EQ(Cell_Message(notNumber, QStringLiteral("原価1")), QStringLiteral("「原価1」には数値を入力して下さい。"));
    EXPECT_EQ(Cell_Message(tooLarge, QStringLiteral("原価1")), QStringLiteral("「原価1」の値が大きすぎます。"));
    EXPECT_EQ(Line_Message(notNumber, 3, QStringLiteral("単価")), QStringLiteral("3 行目の「単価」は数値ではありません。"));
    EXPECT_EQ(Line_Message(tooLarge, 3, QStringLiteral("単価")), QStringLiteral("3 行目の「単価」の値が大きすぎます。"));
}

// A paste that left cells tells them in one message, in the order the paste
// met them; past ten, how many more.
TEST(NumberInput, APasteTellsTheCellsItLeftInOneMessage)
{
    Paste_Left_Cells left;
    EXPECT_TRUE(left.Empty());
    left.Add(Read(QStringLiteral("abc"), Range::Money), 2, QStringLiteral("原価"));
    left.Add_Too_Long(3, QStringLiteral("名称"), 100);
    left.Add(Read(QStringLiteral("1") + QString(308, u'0'), Range::Money), 4, QStringLiteral("単価"));
    EXPECT_FALSE(left.Empty());
    EXPECT_EQ(left.Message(), QStringLiteral("次の欄は貼り付けませんでした。\n"
                                             "2 行目の「原価」は数値ではありません。\n"
                                             "3 行目の「名称」は 100 文字までです。\n"
                                             "4 行目の「単価」の値が大きすぎます。"));
    for (int r = 5; r <= 14; ++r)
        left.Add_Too_Long(r, QStringLiteral("単位"), 10);
    const QStringList lines = left.Message().split(u'\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[10], QStringLiteral("11 行目の「単位」は 10 文字までです。"));
    EXPECT_EQ(lines[11], QStringLiteral("ほか 3 欄"));
}
