#include "dao/Dao.h"
#include "full_disk.h"
#include "../../support/raw_sql.h"
#include "runtime/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ob::dao;

namespace {

#define EXPECT_DAO_ERROR(stmt, num)                                   \
    do {                                                              \
        try {                                                         \
            stmt;                                                     \
            ADD_FAILURE() << "no error, expected " << (num);          \
        } catch (const DaoError& e) {                                 \
            EXPECT_EQ(e.number(), (num)) << e.what();                 \
        }                                                             \
    } while (0)

class DaoTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }

    // SQL run on a closed file outside the layer.
    static void Raw(const QString& path, const char* sql) { ob::testsupport::Raw_Sql(path, QString::fromUtf8(sql)); }

    // A table made the way the program makes its work tables: counter key,
    // primary index, then the fields one by one.
    static void makeTable(Database& db, const QString& name, const std::vector<FieldDef>& fields)
    {
        db.execute("Create Table [" + name + "] " + " ([ID] COUNTER )");
        db.execute("Create Unique Index [主キー] On [" + name + "] ([ID]) " + "WITH PRIMARY DISALLOW NULL");
        TableDef td = db.tableDef(name);
        for (const FieldDef& f : fields)
            td.appendField(f);
    }

    static FieldDef fd(const QString& name, FieldType t, int size = 0, const QString& dflt = {}, bool zl = true)
    {
        FieldDef f;
        f.name = name;
        f.type = t;
        f.size = size;
        f.defaultValue = dflt;
        f.allowZeroLength = zl;
        return f;
    }

    Database lines()
    {
        Database db = Database::create(file("lines.db"));
        makeTable(db, "積算2", {fd("見積NO", FieldType::Long, 0, "0"), fd("階層パス", FieldType::Memo, 0, {}, false),
                                fd("階層", FieldType::Long, 0, "0"), fd("ソートNO", FieldType::Long, 0, "0"),
                                fd("名称", FieldType::Text, 10), fd("金額", FieldType::Currency, 0, "0"),
                                fd("数量", FieldType::Double, 0, "0")});
        return db;
    }

    static qint32 add(Database& db, int no, const QString& path, int level, int sort, const QString& name = {})
    {
        Recordset rs = db.openRecordset("積算2");
        rs.addNew();
        const qint32 id = rs["ID"].toLong();
        rs["見積NO"].setValue(no);
        rs["階層パス"].setValue(path);
        rs["階層"].setValue(level);
        rs["ソートNO"].setValue(sort);
        if (!name.isNull())
            rs["名称"].setValue(name);
        rs.update();
        return id;
    }
};

TEST_F(DaoTest, OpeningNeverCreatesOrOverwrites)
{
    EXPECT_DAO_ERROR(Database::open(file("missing.mdb")), err::FileNotFound);
    EXPECT_FALSE(QFile::exists(file("missing.mdb")));

    struct Case {
        const char* name;
        QByteArray bytes;
        int error;
    };
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    QByteArray jet = QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(2028, 'x');
    const std::vector<Case> cases = {{"random", random, err::UnrecognizedFormat},
                                     {"jet", jet, err::UnrecognizedFormat},
                                     {"empty", QByteArray(), err::UnrecognizedFormat}};
    for (const Case& c : cases) {
        const QString path = file(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_DAO_ERROR(Database::open(path), c.error);
        QFile g(path);
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        EXPECT_EQ(g.readAll(), c.bytes) << c.name;
    }

    // A real database whose pages were overwritten.
    {
        Database db = lines();
        for (int i = 0; i < 200; ++i)
            add(db, 1, "0", 1, i, "x");
        db.close();
    }
    // Every page after the first: the header and the schema read fine, the
    // table's pages do not. Part of one page could fall in its free space,
    // which no read ever looks at.
    QFile f(file("lines.db"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    ASSERT_GT(size, 4096);
    f.seek(4096);
    f.write(QByteArray(size - 4096, '\xff'));
    f.close();
    try {
        Database db = Database::open(file("lines.db"));
        db.openRecordset("積算2");
        ADD_FAILURE() << "damaged file opened";
    } catch (const DaoError& e) {
        EXPECT_TRUE(e.number() == err::Corrupted || e.number() == err::UnrecognizedFormat) << e.what();
    }
    EXPECT_DAO_ERROR(Database::create(file("lines.db")), err::DatabaseExists);
}

TEST_F(DaoTest, WorkTableProtocolAndItsErrors)
{
    Database db = lines();
    EXPECT_DAO_ERROR(db.execute("Create Table [積算2]  ([ID] COUNTER )"), err::TableExists);
    EXPECT_DAO_ERROR(db.execute("DROP TABLE 無い表;"), err::TableDoesNotExist);
    EXPECT_DAO_ERROR(db.execute("SELECT * FROM 積算2"), err::CannotExecuteSelect);
    EXPECT_DAO_ERROR(db.execute("DELETE FROM 積算2"), err::InvalidStatement);
    EXPECT_DAO_ERROR(db.execute("Create Table [a]b]  ([ID] COUNTER )"), err::InvalidStatement);
    EXPECT_DAO_ERROR(db.execute("Create Table [a.b]  ([ID] COUNTER )"), err::InvalidName);
    EXPECT_DAO_ERROR(db.execute("Create Unique Index [主キー] On [無い表] ([ID]) WITH PRIMARY DISALLOW NULL"),
                     err::TableOrConstraintNotFound);

    // Columns come back in order with their types, sizes, defaults and rules.
    const auto fields = db.tableDef("積算2").fields();
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0].name, "ID");
    EXPECT_TRUE(fields[0].autoIncrement);
    EXPECT_EQ(fields[2].name, "階層パス");
    EXPECT_EQ(fields[2].type, FieldType::Memo);
    EXPECT_FALSE(fields[2].allowZeroLength);
    EXPECT_EQ(fields[5].type, FieldType::Text);
    EXPECT_EQ(fields[5].size, 10);
    EXPECT_TRUE(fields[5].allowZeroLength);
    EXPECT_EQ(fields[6].type, FieldType::Currency);
    EXPECT_EQ(fields[6].defaultValue, "0");
    EXPECT_EQ(fields[7].type, FieldType::Double);

    TableDef td = db.tableDef("積算2");
    EXPECT_DAO_ERROR(td.appendField(fd("名称", FieldType::Text, 5)), err::DuplicateFieldName);
    add(db, 1, "0", 1, 1, "a");
    td.appendField(fd("旧ID", FieldType::Long, 0, "0"));
    Recordset rs = db.openRecordset("積算2");
    EXPECT_EQ(rs["旧ID"].value().toLongLong(), 0);  // existing rows take the default
    td.deleteField("旧ID");
    td.rename("temp_s2");
    EXPECT_FALSE(db.hasTable("積算2"));
    EXPECT_TRUE(db.hasTable("TEMP_S2"));
    EXPECT_DAO_ERROR(db.openRecordset("積算2"), err::InputTableNotFound);
    EXPECT_EQ(db.openRecordset("temp_s2").fieldCount(), 8);
    // The counter goes on after the highest number.
    Recordset t = db.openRecordset("temp_s2");
    t.addNew();
    EXPECT_EQ(t["ID"].toLong(), 2);
    t.cancelUpdate();
    db.execute("DROP TABLE temp_s2;");
    EXPECT_EQ(db.tableDefNames(), QStringList());
}

TEST_F(DaoTest, FieldRulesAreEnforced)
{
    Database db = lines();
    Recordset rs = db.openRecordset("積算2");
    rs.addNew();
    EXPECT_EQ(rs["見積NO"].value().toLongLong(), 0);  // defaults show at once
    EXPECT_TRUE(rs["名称"].isNull());
    EXPECT_DAO_ERROR(rs["名称"].setValue("12345678901"), err::FieldTooSmall);
    rs["名称"].setValue("１２３４５６７８９０");  // ten characters of any width
    EXPECT_DAO_ERROR(rs["見積NO"].setValue("abc"), err::ConversionError);
    EXPECT_DAO_ERROR(rs["見積NO"].setValue(3000000000.0), err::NumericOverflow);
    EXPECT_DAO_ERROR(rs["ID"].setValue(5), err::FieldNotUpdatable);
    rs["階層パス"].setValue("");
    EXPECT_DAO_ERROR(rs.update(), err::ZeroLength);
    rs["階層パス"].setValue("0");
    rs.update();
    // The same rules hold against plain SQL.
    sqlite3* raw = nullptr;
    db.close();
    ASSERT_EQ(sqlite3_open(file("lines.db").toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(raw, "INSERT INTO 積算2 (階層パス) VALUES ('')", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_NE(sqlite3_exec(raw, "INSERT INTO 積算2 (名称) VALUES ('12345678901')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_DAO_ERROR(rs.moveFirst(), err::ObjectInvalid);
}

// A file written elsewhere may hold in a Long or Currency field what no Long
// holds: reading it as a Long is an overflow, never a wrapped number.
TEST_F(DaoTest, AStoredValueBeyondALongIsAnOverflowWhenReadAsOne)
{
    {
        Database db = lines();
        add(db, 1, "0", 0, 0);
        db.close();
    }
    struct Case {
        const char* column;
        const char* stored;
        bool overflows;
        qint32 value;
    };
    const Case cases[] = {
        {"見積NO", "2147483647", false, 2147483647},  {"見積NO", "-2147483648", false, -2147483647 - 1},
        {"見積NO", "2147483648", true, 0},            {"見積NO", "-2147483649", true, 0},
        {"見積NO", "9000000000000", true, 0},         {"見積NO", "12.0", false, 12},
        {"見積NO", "3.0e10", true, 0},                {"見積NO", "1e300", true, 0},
        {"金額", "21474836474999", false, 2147483647}, {"金額", "21474836475000", true, 0},
        {"金額", "-21474836490000", true, 0},          {"金額", "9223372036854775807", true, 0},
        {"金額", "-21474836485000", false, -2147483647 - 1},   // -2147483648.5: ties to even
        {"金額", "1e300", true, 0},
    };
    for (const Case& c : cases) {
        const auto where = ::testing::Message() << c.column << " = " << c.stored;
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file("lines.db").toUtf8().constData(), &raw), SQLITE_OK);
        const QByteArray sql = QStringLiteral("PRAGMA ignore_check_constraints = ON; UPDATE 積算2 SET %1 = %2")
                                   .arg(QString::fromUtf8(c.column), QString::fromUtf8(c.stored))
                                   .toUtf8();
        EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << where;
        sqlite3_close(raw);
        Database db = Database::open(file("lines.db"));
        Recordset rs = db.openRecordset("積算2");
        try {
            const qint32 got = rs[QString::fromUtf8(c.column)].toLong();
            EXPECT_FALSE(c.overflows) << where << " read as " << got;
            EXPECT_EQ(got, c.value) << where;
            EXPECT_EQ(rs.storedRow().toLong(rs[QString::fromUtf8(c.column)]), c.value) << where;
        } catch (const ob::rt::RuntimeError& e) {
            EXPECT_TRUE(c.overflows) << where << ": " << e.what();
            EXPECT_EQ(e.number(), ob::rt::ErrOverflow) << where;
        }
        db.close();
    }
}

TEST_F(DaoTest, MoneyIsStoredAsScaledIntegers)
{
    Database db = lines();
    struct Case {
        QVariant in;
        qint64 raw;
    };
    const std::vector<Case> cases = {{QVariant(qlonglong(12345)), 123450000},  // whole yen
                                     {QVariant::fromValue(ob::rt::Money::fromScaled(5)), 5},
                                     {QVariant(1234.5), 12345000},
                                     {QVariant(1.03125), 10312},  // 10312.5: tie to even
                                     {QVariant(1.09375), 10938},  // 10937.5: tie to even
                                     {QVariant("-1234.56785"), -12345678},
                                     {QVariant("99999999999.9999"), 999999999999999}};
    for (const Case& c : cases) {
        Recordset rs = db.openRecordset("積算2");
        rs.addNew();
        rs["階層パス"].setValue("0");
        rs["金額"].setValue(c.in);
        rs.update();
        rs.moveLast();
        EXPECT_EQ(rs["金額"].money().scaled(), c.raw) << c.in.toString().toStdString();
    }
    Recordset rs = db.openRecordset("SELECT * FROM 積算2 WHERE 金額 = 12345000");
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs["金額"].toDouble(), 1234.5);
    EXPECT_EQ(rs["金額"].money(), ob::rt::Money::fromScaled(12345000));
    EXPECT_EQ(rs["金額"].value().value<ob::rt::Money>(), ob::rt::Money::fromScaled(12345000));
    EXPECT_EQ(rs["金額"].toText(), "1234.5");
    EXPECT_EQ(rs["金額"].toLong(), 1234);  // ties to even
    // Copying a field's value keeps the amount exactly.
    Recordset copy = db.openRecordset("積算2");
    copy.addNew();
    copy["階層パス"].setValue("0");
    copy["金額"].setValue(rs["金額"].value());
    copy["数量"].setValue(rs["金額"].value());
    copy.update();
    copy.moveLast();
    EXPECT_EQ(copy["金額"].money(), ob::rt::Money::fromScaled(12345000));
    EXPECT_EQ(copy["数量"].toDouble(), 1234.5);
    copy.findLast("金額", QVariant::fromValue(ob::rt::Money::fromScaled(12345000)));
    EXPECT_FALSE(copy.noMatch());
    copy.deleteRecord();
    rs.edit();
    rs["金額"].setMoney(ob::rt::Money::fromInt(-7));
    rs.update();
    db.close();
    // Stored as plain integers that any SQLite reader sees.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file("lines.db").toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT count(*) FROM 積算2 WHERE typeof(金額) <> 'integer' OR 金額 = -70000", -1,
                                 &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

// Every kind of value reads back exactly as it was stored, by every reader,
// wherever the row's values are held: the recordset that wrote them, one
// that took the rows from it, a row read again after another recordset's
// write, and the file opened anew.
TEST_F(DaoTest, TypedValuesReadBackExactly)
{
    Database db = Database::create(file("typed.db"));
    makeTable(db, "値", {fd("額", FieldType::Currency), fd("数", FieldType::Long), fd("小", FieldType::Integer),
                         fd("量", FieldType::Double), fd("文", FieldType::Text, 60), fd("長文", FieldType::Memo)});
    using ob::rt::Money;
    const QString tabbed = QStringLiteral("見積\t明細\r\n二行目");
    const QString japanese = QStringLiteral("東京都千代田区丸の内１－１　ｶﾌﾞｼｷｶﾞｲｼｬ 様邸 ") + QString::fromUcs4(U"\U0001F3E0");
    struct Case {
        const char* what;
        std::optional<Money> money;      // 額
        std::optional<qint32> whole;     // 数
        std::optional<double> real;      // 量
        QString text;                    // 文 (null: Null)
        QString memo;                    // 長文 (null: Null)
    };
    const std::vector<Case> cases = {
        {"largest amounts", Money::fromScaled(std::numeric_limits<qint64>::max()), 2147483647, 1e300, japanese,
         QString(40000, QChar(u'長'))},
        {"smallest amounts", Money::fromScaled(std::numeric_limits<qint64>::min()), -2147483647 - 1, -5e-324, tabbed,
         QStringLiteral("a")},
        {"negative yen", Money::fromScaled(-12345678), -1, 0.1, QStringLiteral(""), QStringLiteral("")},
        {"a ten-thousandth", Money::fromScaled(1), 0, -2.5, QStringLiteral(" 前後に空白 "), japanese},
        {"nulls", std::nullopt, std::nullopt, std::nullopt, QString(), QString()},
    };
    {
        Recordset rs = db.openRecordset("値");
        for (const Case& c : cases) {
            rs.addNew();
            if (c.money)
                rs["額"].setMoney(*c.money);
            else
                rs["額"].setNull();
            rs["数"].setValue(c.whole ? QVariant(*c.whole) : QVariant());
            rs["小"].setValue(c.whole ? QVariant(qint32(*c.whole % 32768)) : QVariant());
            rs["量"].setValue(c.real ? QVariant(*c.real) : QVariant());
            rs["文"].setValue(c.text.isNull() ? QVariant() : QVariant(c.text));
            rs["長文"].setValue(c.memo.isNull() ? QVariant() : QVariant(c.memo));
            rs.update();
        }
    }
    const auto check = [&](Recordset& rs, const std::string& where) {
        ASSERT_EQ(rs.recordCount(), int(cases.size())) << where;
        rs.moveFirst();
        for (const Case& c : cases) {
            SCOPED_TRACE(where + ": " + c.what);
            ASSERT_FALSE(rs.eof());
            const StoredRow row = rs.storedRow();
            const Field money = rs["額"], whole = rs["数"], small = rs["小"], real = rs["量"], text = rs["文"],
                        memo = rs["長文"];
            EXPECT_EQ(money.isNull(), !c.money);
            EXPECT_EQ(money.money(), c.money.value_or(Money()));
            EXPECT_EQ(row.money(money), c.money.value_or(Money()));
            if (c.money) {
                EXPECT_EQ(money.value().value<Money>(), *c.money);
                EXPECT_EQ(row[money.index()].integer(), c.money->scaled());
                EXPECT_EQ(money.toText(), c.money->toString());
            } else {
                EXPECT_FALSE(money.value().isValid());
                EXPECT_EQ(money.toText(), QString());
            }
            EXPECT_EQ(whole.isNull(), !c.whole);
            EXPECT_EQ(whole.toLong(), c.whole.value_or(0));
            EXPECT_EQ(row.toLong(whole), c.whole.value_or(0));
            EXPECT_EQ(whole.value(), c.whole ? QVariant(qlonglong(*c.whole)) : QVariant());
            EXPECT_EQ(whole.toText(), c.whole ? QVariant(qlonglong(*c.whole)).toString() : QString());
            EXPECT_EQ(real.toText(), c.real ? QVariant(*c.real).toString() : QString());
            EXPECT_EQ(small.toLong(), c.whole ? *c.whole % 32768 : 0);
            EXPECT_EQ(real.isNull(), !c.real);
            const double got = real.toDouble(), want = c.real.value_or(0);
            EXPECT_EQ(std::bit_cast<quint64>(got), std::bit_cast<quint64>(want)) << got;
            EXPECT_EQ(std::bit_cast<quint64>(row.toDouble(real)), std::bit_cast<quint64>(want));
            EXPECT_EQ(text.isNull(), c.text.isNull());
            EXPECT_EQ(text.toText(), c.text);
            EXPECT_EQ(row.toText(text), c.text);
            EXPECT_EQ(text.value(), c.text.isNull() ? QVariant() : QVariant(c.text));
            EXPECT_EQ(memo.toText(), c.memo);
            EXPECT_EQ(row[memo.index()].text(), QStringView(c.memo));
            rs.moveNext();
        }
    };
    Recordset first = db.openRecordset("値");
    check(first, "written");
    Recordset second = db.openRecordset("値", "ID DESC");
    Recordset taken = db.openRecordset("値");
    check(taken, "taken from another recordset");
    // Every row written by another recordset, one field changed and changed
    // back, the others set to what they hold: the rows are read again, and
    // read the same.
    for (const int step : {-1, 1}) {
        Recordset other = db.openRecordset("値");
        for (other.moveFirst(); !other.eof(); other.moveNext()) {
            other.edit();
            other["小"].setValue(other["小"].isNull() ? QVariant() : QVariant(other["小"].toLong() + step));
            other["数"].setValue(other["数"].value());
            other["文"].setValue(other["文"].value());
            other["額"].setValue(other["額"].value());
            other.update();
        }
    }
    check(first, "read again");
    // A text edited longer and back, among values kept in place.
    first.moveFirst();
    first.edit();
    first["文"].setValue(QStringLiteral("一時的に長い名称です。") + japanese);
    first.update();
    first.edit();
    first["文"].setValue(japanese);
    first.update();
    check(first, "edited back");
    db.close();
    Database again = Database::open(file("typed.db"));
    Recordset reopened = again.openRecordset("値");
    check(reopened, "opened anew");
    // A Long or Currency read as a Long beyond its range is still an overflow.
    reopened.moveFirst();
    try {
        (void)reopened["額"].toLong();
        ADD_FAILURE() << "no overflow";
    } catch (const ob::rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), ob::rt::ErrOverflow);
    }
}

// A text a file holds reads as QString::fromUtf8 reads its bytes, whether
// they are well formed or not (written by another program, say).
TEST_F(DaoTest, StoredTextsReadAsTheirUtf8Bytes)
{
    {
        Database db = lines();
        add(db, 1, "0", 0, 0);
        db.close();
    }
    const std::vector<QByteArray> cases = {
        "plain ascii",
        QByteArray("\xE8\xA6\x8B\xE7\xA9\x8D\xE6\x9B\xB8"),         // 見積書
        QByteArray("\xEF\xBB\xBF" "BOM"),                           // a byte order mark first
        QByteArray("\xF0\x9F\x8F\xA0 house"),                       // beyond the first plane
        QByteArray("\xC3\xA9t\xC3\xA9"),                            // two-byte sequences
        QByteArray("bad \xFF byte"),                                // not UTF-8
        QByteArray("cut \xE8\xA6"),                                 // a sequence cut short
        QByteArray("overlong \xC0\xAF"),
        QByteArray("surrogate \xED\xA0\x80"),
        QByteArray("nonchar \xEF\xBF\xBE \xEF\xB7\x90"),
        QByteArray("past the end \xF4\x90\x80\x80"),
    };
    for (const QByteArray& bytes : cases) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file("lines.db").toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_exec(raw, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(raw, "UPDATE 積算2 SET 名称 = CAST(?1 AS TEXT), 階層パス = CAST(?1 AS TEXT)", -1, &st,
                                     nullptr),
                  SQLITE_OK);
        sqlite3_bind_blob(st, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(raw);
        Database db = Database::open(file("lines.db"));
        Recordset rs = db.openRecordset("積算2");
        EXPECT_EQ(rs["名称"].toText(), QString::fromUtf8(bytes)) << bytes.toHex().constData();
        EXPECT_EQ(rs["階層パス"].value(), QVariant(QString::fromUtf8(bytes))) << bytes.toHex().constData();
        db.close();
    }
}

// Texts of every length over many rows keep their characters while rows are
// added and edited and the storage grows around them.
TEST_F(DaoTest, TextsKeepTheirCharactersAsTheRowsGrow)
{
    Database db = lines();
    const auto textOf = [](int i) {
        QString t;
        for (int k = 0; k < i % 97; ++k)
            t += QChar(char16_t(u'ぁ' + (i + k) % 80));
        return t;
    };
    const auto pathOf = [](int i) { return QString(i % 500 == 0 ? 20000 : 1 + i % 7, QChar(u'0' + i % 10)); };
    Recordset rs = db.openRecordset("積算2");
    for (int i = 0; i < 3000; ++i) {
        rs.addNew();
        rs["階層パス"].setValue(pathOf(i));
        rs["名称"].setValue(textOf(i).left(10));
        rs.update();
    }
    Recordset big = db.openRecordset("積算2", "ID");
    int i = 0;
    for (big.moveFirst(); !big.eof(); big.moveNext(), ++i) {
        if (i % 3 == 0) {
            big.edit();
            big["名称"].setValue(textOf(i + 1).left(10));
            big.update();
        }
    }
    for (Recordset* r : {&rs, &big}) {
        i = 0;
        for (r->moveFirst(); !r->eof(); r->moveNext(), ++i) {
            ASSERT_EQ((*r)["階層パス"].toText(), pathOf(i)) << i;
            ASSERT_EQ((*r)["名称"].toText(), textOf(i % 3 == 0 ? i + 1 : i).left(10)) << i;
        }
        EXPECT_EQ(i, 3000);
    }
}

TEST_F(DaoTest, StoredQueriesWithParametersOverQueries)
{
    Database db = lines();
    const qint32 a = add(db, 1, "0", 1, 2, "a");
    add(db, 1, "0", 1, 1, "b");
    add(db, 1, "0_" + QString::number(a), 2, 1, "c");
    add(db, 2, "0", 1, 1, "d");

    db.createQueryDef("q1", "PARAMETERS Sele_qdMitumori_No LONG;SELECT * FROM 積算2 WHERE 見積NO = Sele_qdMitumori_No");
    EXPECT_DAO_ERROR(db.createQueryDef("q1", "SELECT * FROM 積算2"), err::ObjectExists);
    EXPECT_DAO_ERROR(db.createQueryDef("積算2", "SELECT * FROM 積算2"), err::ObjectExists);
    QueryDef q2 = db.createQueryDef("q2", "PARAMETERS Sele_qdKaisouPath TEXT, Sele_qdKaisou LONG;"
                                          "SELECT * FROM q1 WHERE 階層パス = Sele_qdKaisouPath AND 階層 = Sele_qdKaisou;");
    EXPECT_EQ(q2.parameterNames().size(), 3);
    q2.setParameter("Sele_qdKaisouPath", "0");
    q2.setParameter("Sele_qdKaisou", 1);
    EXPECT_DAO_ERROR(q2.openRecordset("ソートNO"), err::TooFewParameters);
    q2.setParameter("Sele_qdMitumori_No", 1);
    EXPECT_DAO_ERROR(q2.setParameter("Sele_x", 1), err::ItemNotFound);
    Recordset rs = q2.openRecordset("ソートNO");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs["名称"].toText(), "b");
    rs.moveNext();
    EXPECT_EQ(rs["名称"].toText(), "a");
    EXPECT_TRUE(rs.updatable());  // rows of one table stay updatable through the queries
    rs.edit();
    rs["名称"].setValue("a2");
    rs.update();
    EXPECT_EQ(db.openRecordset("積算2", "ID")["名称"].toText(), "a2");

    // Dropping a query as a table, the way the program replaces it.
    EXPECT_DAO_ERROR(db.createQueryDef("q2", "SELECT * FROM q1"), err::ObjectExists);
    db.execute("DROP TABLE q2");
    EXPECT_EQ(db.queryDefNames(), QStringList{"q1"});
    EXPECT_DAO_ERROR(db.queryDef("q2"), err::ItemNotFound);
    EXPECT_DAO_ERROR(db.openRecordset("q1"), err::TooFewParameters);
    EXPECT_FALSE(db.tableDefNames().contains("ob.querydefs"));
}

// A query held open reads the stored queries under it as they are at every
// opening, whoever replaced them meanwhile: this connection, this one in a
// transaction it then rolls back, or another connection.
TEST_F(DaoTest, AHeldQueryReadsTheStoredQueriesUnderItAsTheyAreNow)
{
    Database db = lines();
    add(db, 1, "0", 1, 1, "a");
    add(db, 2, "0", 1, 1, "b");
    add(db, 3, "0", 1, 1, "c");
    db.createQueryDef("下位", "SELECT * FROM 積算2 WHERE 見積NO = 1");
    QueryDef outer = db.createQueryDef("上位", "SELECT * FROM 下位");
    const auto names = [&] {
        QStringList out;
        Recordset rs = outer.openRecordset("ID");
        for (; !rs.eof(); rs.moveNext())
            out << rs["名称"].toText();
        return out;
    };
    const auto replaceInner = [&](const char* where) {
        db.execute("DROP TABLE 下位");
        db.createQueryDef("下位", QString("SELECT * FROM 積算2 WHERE ") + where);
    };
    EXPECT_EQ(names(), QStringList{"a"});
    EXPECT_EQ(names(), QStringList{"a"});

    replaceInner("見積NO = 2");
    EXPECT_EQ(names(), QStringList{"b"});

    db.beginTrans();
    replaceInner("見積NO >= 2");
    EXPECT_EQ(names(), QStringList({"b", "c"}));
    db.rollback();
    EXPECT_EQ(names(), QStringList{"b"});

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file("lines.db").toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE \"ob.querydefs\" SET sql = 'SELECT * FROM 積算2 WHERE 見積NO = 3' "
                                "WHERE name = '下位'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_EQ(names(), QStringList{"c"});
}

TEST_F(DaoTest, LeftJoinListsRowsWithoutPartner)
{
    Database db = Database::create(file("est.db"));
    makeTable(db, "見積", {fd("顧客NO1", FieldType::Long, 0, "0"), fd("工事名称", FieldType::Text, 100)});
    db.execute("Create Table [顧客]  ([顧客NO] COUNTER )");
    db.tableDef("顧客").appendField(fd("会社名", FieldType::Text, 80));
    Recordset k = db.openRecordset("顧客");
    k.addNew();
    const auto kno = k["顧客NO"].value();
    k["会社名"].setValue("O'Neil 工務店");
    k.update();
    Recordset h = db.openRecordset("見積");
    for (const QVariant& c : {kno, QVariant(0)}) {
        h.addNew();
        h["顧客NO1"].setValue(c);
        h["工事名称"].setValue("工事" + c.toString());
        h.update();
    }
    db.createQueryDef("一覧", "SELECT 見積.ID,見積.工事名称,顧客.会社名 FROM 見積 LEFT JOIN 顧客 ON 見積.顧客NO1 = 顧客.顧客NO ;");
    Recordset rs = db.openRecordset("一覧", "ID DESC");
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_TRUE(rs["会社名"].isNull());
    rs.moveNext();
    EXPECT_EQ(rs["会社名"].toText(), "O'Neil 工務店");
    EXPECT_FALSE(rs.updatable());
    EXPECT_DAO_ERROR(rs.edit(), err::ReadOnly);
    EXPECT_DAO_ERROR(db.openRecordset("一覧", "無い列"), err::UnknownField);
    // Find binds the value: a quote in it is just a character.
    Recordset kk = db.openRecordset("顧客");
    kk.findFirst("会社名", "O'Neil 工務店");
    EXPECT_FALSE(kk.noMatch());
    kk.findFirst("会社名", "x' OR '1'='1");
    EXPECT_TRUE(kk.noMatch());
}

// The current row read in place gives what its fields give (a Currency
// field as its scaled integer), the values set by an edit or a new row not
// yet updated included.
TEST_F(DaoTest, StoredRowReadsTheCurrentRowAsItsFields)
{
    Database db = lines();
    add(db, 1, "0", 1, 1, "一");
    add(db, 1, "0", 1, 2);  // 名称 Null
    {
        Recordset w = db.openRecordset("積算2");
        w.moveFirst();
        w.edit();
        w["金額"].setMoney(ob::rt::Money::fromScaled(1234567));
        w["数量"].setValue(2.5);
        w.update();
    }
    Recordset rs = db.openRecordset("積算2", "ID");
    const Field name = rs["名称"], amount = rs["金額"], qty = rs["数量"], sort = rs["ソートNO"];
    const auto same = [&](const char* where) {
        const StoredRow row = rs.storedRow();
        for (const Field& f : {name, qty, sort})
            EXPECT_EQ(row[f.index()], f.value()) << where << ' ' << f.name().toStdString();
        EXPECT_EQ(row[amount.index()].typeId(), QMetaType::LongLong) << where;
        EXPECT_EQ(row[amount.index()].toLongLong(), amount.money().scaled()) << where;
        // The row's readers give what the fields' readers give.
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const Field f = rs.field(i);
            SCOPED_TRACE(std::string(where) + ' ' + f.name().toStdString());
            EXPECT_EQ(row.isNull(f), f.isNull());
            EXPECT_EQ(row.toLong(f), f.toLong());
            EXPECT_EQ(row.toDouble(f), f.toDouble());
            EXPECT_EQ(row.toText(f), f.toText());
            EXPECT_EQ(row.money(f), f.money());
        }
    };
    rs.moveFirst();
    same("first");
    EXPECT_EQ(rs.storedRow()[amount.index()].toLongLong(), 1234567);
    EXPECT_EQ(rs.storedRow()[qty.index()].toDouble(), 2.5);
    rs.moveNext();
    same("second");
    EXPECT_TRUE(rs.storedRow()[name.index()].isNull());

    // A change made through another recordset is read again.
    {
        Recordset other = db.openRecordset("積算2", "ID");
        other.moveLast();
        other.edit();
        other["名称"].setValue("二");
        other.update();
    }
    EXPECT_EQ(rs.storedRow()[name.index()].toString(), "二");

    rs.edit();
    rs["数量"].setValue(7.0);
    same("edited");
    EXPECT_EQ(rs.storedRow()[qty.index()].toDouble(), 7.0);
    EXPECT_EQ(rs.storedRow()[name.index()].toString(), "二");
    rs.cancelUpdate();
    EXPECT_EQ(rs.storedRow()[qty.index()].toDouble(), 0.0);

    rs.addNew();
    rs["名称"].setValue("新");
    same("added");
    EXPECT_EQ(rs.storedRow()[name.index()].toString(), "新");
    rs.cancelUpdate();
}

// Where reading a field fails, taking the row in place fails the same way.
TEST_F(DaoTest, StoredRowFailsAsAFieldReadDoes)
{
    Database db = lines();
    for (int i = 1; i <= 3; ++i)
        add(db, 1, "0", 1, i, QString::number(i));
    struct Case {
        const char* what;
        std::function<void(Recordset&)> leave;
        int error;
    };
    const Case cases[] = {
        {"closed", [](Recordset& rs) { rs.close(); }, err::ObjectInvalid},
        {"past the last row", [](Recordset& rs) { rs.moveLast(); rs.moveNext(); }, err::NoCurrentRecord},
        {"before the first row", [](Recordset& rs) { rs.moveFirst(); rs.movePrevious(); }, err::NoCurrentRecord},
        {"deleted here", [](Recordset& rs) { rs.moveFirst(); rs.deleteRecord(); }, err::RecordDeleted},
        {"deleted through another recordset",
         [&db](Recordset& rs) {
             rs.moveLast();
             Recordset other = db.openRecordset("積算2", "ID");
             other.moveLast();
             other.deleteRecord();
         },
         err::RecordDeleted},
        {"every row deleted",
         [](Recordset& rs) {
             for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                 rs.deleteRecord();
         },
         err::NoCurrentRecord},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recordset rs = db.openRecordset("SELECT * FROM 積算2 WHERE 見積NO = 1");
        const Field name = rs["名称"];
        c.leave(rs);
        EXPECT_DAO_ERROR(name.value(), c.error);
        EXPECT_DAO_ERROR(rs.storedRow(), c.error);
    }
    // A recordset never opened.
    EXPECT_DAO_ERROR(Recordset().storedRow(), err::ObjectInvalid);
    EXPECT_DAO_ERROR(db.openRecordset("SELECT * FROM 積算2 WHERE 見積NO = 9").storedRow(), err::NoCurrentRecord);
}

TEST_F(DaoTest, KeysetWalkFindEditDelete)
{
    Database db = lines();
    for (int i = 1; i <= 6; ++i)
        add(db, i % 2 + 1, "0", 1, 10 - i, QString::number(i));
    Recordset rs = db.openRecordset("積算2");
    rs.setSort("見積NO,ソートNO DESC");
    rs = rs.openRecordset();
    QStringList order;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        order << rs["名称"].toText();
    EXPECT_EQ(order.join(','), "2,4,6,1,3,5");
    EXPECT_DAO_ERROR(rs.moveNext(), err::NoCurrentRecord);

    rs.findFirst("見積NO", 2);
    EXPECT_EQ(rs["名称"].toText(), "1");
    rs.findNext("見積NO", 2);
    EXPECT_EQ(rs["名称"].toText(), "3");
    rs.findNext("見積NO", 2);
    rs.findNext("見積NO", 2);
    EXPECT_TRUE(rs.noMatch());
    rs.findFirst("名称", QVariant());  // Null never matches
    EXPECT_TRUE(rs.noMatch());

    // Deleting while walking backwards, then forwards.
    for (rs.moveLast(); !rs.bof(); rs.movePrevious())
        if (rs["見積NO"].toLong() == 1)
            rs.deleteRecord();
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_DAO_ERROR(rs["名称"].value(), err::NoCurrentRecord);
    rs.moveFirst();
    rs.deleteRecord();
    EXPECT_DAO_ERROR(rs["名称"].value(), err::RecordDeleted);
    rs.moveNext();
    EXPECT_EQ(rs["名称"].toText(), "3");
    EXPECT_EQ(db.openRecordset("積算2").recordCount(), 2);

    // A change made through another recordset shows; a row deleted there is passed over.
    Recordset other = db.openRecordset("積算2", "ID");
    other.findFirst("名称", "3");
    other.edit();
    other["数量"].setValue(2.5);
    other.update();
    other.findFirst("名称", "5");
    other.deleteRecord();
    rs.moveFirst();
    EXPECT_EQ(rs["数量"].toDouble(), 2.5);
    rs.moveNext();
    EXPECT_TRUE(rs.eof());

    // Deleting every row while walking ends at EOF, not in an error.
    {
        Recordset all = db.openRecordset("SELECT * FROM 積算2 WHERE 見積NO = 2");
        int n = 0;
        for (all.moveFirst(); !all.eof(); all.moveNext(), ++n)
            all.deleteRecord();
        EXPECT_EQ(n, 1);
        EXPECT_TRUE(all.eof() && all.bof());
        EXPECT_EQ(all.recordCount(), 0);
    }

    // Added rows come at the end, with their counter known before Update.
    rs.addNew();
    const qint32 id = rs["ID"].toLong();
    rs["階層パス"].setValue("0");
    rs.update();
    rs.moveLast();
    EXPECT_EQ(rs["ID"].toLong(), id);
    Recordset empty = db.openRecordset("SELECT * FROM 積算2 WHERE 見積NO = 99");
    EXPECT_TRUE(empty.eof() && empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
    EXPECT_DAO_ERROR(empty.moveFirst(), err::NoCurrentRecord);
    EXPECT_DAO_ERROR(empty["名称"].setValue("x"), err::UpdateWithoutEdit);
}

TEST_F(DaoTest, EditStoresEveryFieldSetAgainstTheRowAsStoredNow)
{
    Database db = lines();
    add(db, 1, "0", 1, 1, "x");
    Recordset a = db.openRecordset("積算2"), b = db.openRecordset("積算2");
    const auto stored = [&](const char* f) { return db.openRecordset("積算2")[f].value(); };
    struct Case {
        const char* field;
        QVariant set, expect;
    } cases[] = {
        {"名称", "x", "x"},                   // the same value
        {"名称", QVariant(), QVariant()},     // Null over a value
        {"名称", "z", "z"},                   // a value over Null
        {"数量", 0, 0.0},                     // 0 over the default 0
        {"数量", 2.5, 2.5},
        {"金額", 12, QVariant::fromValue(ob::rt::Money::fromInt(12))},
        {"ソートNO", 1.0, qlonglong(1)},      // converted before it is compared
    };
    for (const Case& c : cases) {
        a.edit();
        a[c.field].setValue(c.set);
        a.update();
        EXPECT_EQ(stored(c.field), c.expect) << c.field;
        EXPECT_EQ(a[c.field].value(), c.expect) << c.field;
    }
    // Set to what it held when the edit began, but changed meanwhile
    // through another recordset: the value set is stored.
    a.edit();
    a["名称"].setValue("z");
    a["数量"].setValue(3.0);
    b.edit();
    b["名称"].setValue("y");
    b.update();
    a.update();
    EXPECT_EQ(stored("名称"), "z");
    EXPECT_EQ(stored("数量"), 3.0);
    b.moveFirst();
    EXPECT_EQ(b["名称"].toText(), "z");
    // An edit that changes nothing leaves the row as it is.
    a.edit();
    a["名称"].setValue("z");
    a.update();
    EXPECT_EQ(stored("名称"), "z");
    EXPECT_EQ(a.editMode(), Recordset::EditMode::None);
}

TEST_F(DaoTest, OpeningReadsTheRowsAsStoredNow)
{
    Database db = lines();
    for (int i = 1; i <= 3; ++i)
        add(db, 1, "0", 1, i, QString::number(i));
    Recordset a = db.openRecordset("積算2", "ソートNO"), b = db.openRecordset("積算2", "ソートNO");
    const auto names = [&](Recordset rs) {
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << rs["名称"].toText() + "/" + rs["数量"].toText();
        return out.join(',');
    };
    // Written through one recordset, while the other holds its own rows.
    a.moveFirst();
    a.edit();
    a["名称"].setValue("a");
    a["数量"].setValue(1.5);
    a.update();
    b.moveLast();
    b.edit();
    b["名称"].setValue("b");
    b.update();
    // Being edited: what is set is not stored yet.
    a.moveLast();
    a.edit();
    a["名称"].setValue("pending");
    EXPECT_EQ(names(db.openRecordset("積算2", "ソートNO")), "a/1.5,2/0,b/0");
    a.cancelUpdate();
    // Written by another connection to the file, while a recordset holds
    // every row as it was.
    const Recordset held = db.openRecordset("積算2");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file("lines.db").toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE 積算2 SET 名称 = 'x', 数量 = 9 WHERE ソートNO = 2", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_EQ(names(db.openRecordset("積算2", "ソートNO")), "a/1.5,x/9,b/0");
    EXPECT_EQ(names(db.openRecordset("SELECT * FROM 積算2 WHERE ソートNO > 1")), "x/9,b/0");
}

TEST_F(DaoTest, CountersAreNeverHandedOutTwice)
{
    Database db = lines();
    Recordset a = db.openRecordset("積算2");
    Recordset b = db.openRecordset("積算2");
    a.addNew();
    b.addNew();
    EXPECT_NE(a["ID"].toLong(), b["ID"].toLong());
    a.cancelUpdate();
    b["階層パス"].setValue("0");
    b.update();
    const qint32 last = add(db, 1, "0", 1, 1);
    EXPECT_GT(last, b.recordCount());
}

TEST_F(DaoTest, CountersTakenByAnotherConnectionAreNotHandedOut)
{
    Database db = lines();
    add(db, 1, "0", 1, 1);
    Recordset rs = db.openRecordset("積算2");
    rs.addNew();   // the counter is now known to this connection
    rs.cancelUpdate();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file("lines.db").toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO 積算2 (階層パス) VALUES ('0'), ('0'), ('0')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const qint64 taken = sqlite3_last_insert_rowid(raw);
    sqlite3_close(raw);
    rs.addNew();
    EXPECT_GT(rs["ID"].toLong(), taken);
    rs["階層パス"].setValue("0");
    EXPECT_NO_THROW(rs.update());
    EXPECT_EQ(db.openRecordset("積算2").recordCount(), 5);
}

// What a recordset shows while rows are added, changed and deleted through
// other recordsets and looked up by their key: the rows it holds keep the
// values stored, a row changed elsewhere is seen changed, a row deleted
// elsewhere is not found, a row added elsewhere is not among its rows.
TEST_F(DaoTest, HeldRowsFollowTheWritesOfOtherRecordsets)
{
    Database db = lines();
    std::vector<qint32> ids;
    for (int i = 1; i <= 4; ++i)
        ids.push_back(add(db, 1, "0", 1, i, QString::number(i)));
    Recordset held = db.openRecordset("積算2", "ソートNO");
    Recordset other = db.openRecordset("積算2", "ソートNO");
    for (int i = 0; i < 3; ++i) {
        other.addNew();
        other["階層パス"].setValue("0");
        other["名称"].setValue("new");
        other.update();
    }
    other.findFirst("ID", ids[1]);
    ASSERT_FALSE(other.noMatch());
    other.edit();
    other["名称"].setValue("two");
    other.update();
    other.findFirst("ID", ids[2]);
    other.deleteRecord();
    QStringList seen;
    for (held.moveFirst(); !held.eof(); held.moveNext())
        seen << held["名称"].toText();
    EXPECT_EQ(seen.join(','), "1,two,4");
    struct Find { qint32 id; bool found; const char* name; };
    const Find finds[] = {{ids[0], true, "1"}, {ids[1], true, "two"}, {ids[2], false, ""}, {ids[3], true, "4"},
                          {ids[3] + 1, false, ""}, {0, false, ""}};
    for (const Find& f : finds) {
        held.findFirst("ID", f.id);
        EXPECT_EQ(!held.noMatch(), f.found) << f.id;
        if (f.found)
            EXPECT_EQ(held["名称"].toText(), f.name) << f.id;
    }
    // The key found by its value as a number of another kind too.
    held.findFirst("ID", double(ids[3]));
    EXPECT_FALSE(held.noMatch());
    held.findLast("ID", ids[0]);
    EXPECT_EQ(held["名称"].toText(), "1");
}

// Fields read during an edit: a field set gives its new value, the others
// the stored one; a cancelled edit leaves the stored values.
TEST_F(DaoTest, AnEditShowsTheFieldsSetOverTheStoredRow)
{
    Database db = lines();
    add(db, 1, "0", 1, 1, "x");
    Recordset rs = db.openRecordset("積算2");
    rs.edit();
    rs["名称"].setValue("y");
    EXPECT_EQ(rs["名称"].toText(), "y");
    EXPECT_EQ(rs["階層パス"].toText(), "0");
    EXPECT_EQ(rs["ソートNO"].toLong(), 1);
    rs.cancelUpdate();
    EXPECT_EQ(rs["名称"].toText(), "x");
    rs.edit();
    rs["数量"].setValue(2.5);
    EXPECT_EQ(rs["名称"].toText(), "x");
    rs.update();
    EXPECT_EQ(db.openRecordset("積算2")["数量"].toDouble(), 2.5);
    EXPECT_EQ(db.openRecordset("積算2")["名称"].toText(), "x");
}

// The stable mark: kept while nothing is written, gone after any write to
// the file, whichever recordset or connection made it; a new read has its own.
TEST_F(DaoTest, TheStableMarkTellsWhetherRowsCanBeReadAgainUnchanged)
{
    Database db = lines();
    add(db, 1, "0", 1, 1, "x");
    add(db, 2, "0", 1, 1, "y");
    const std::function<void(Database&)> writes[] = {
        [](Database& d) {   // a field changed through another recordset
            Recordset w = d.openRecordset("積算2");
            w.edit();
            w["名称"].setValue("z");
            w.update();
        },
        [](Database& d) { add(d, 3, "0", 1, 1); },   // a row added to another estimate
        [](Database& d) {   // a row deleted
            Recordset w = d.openRecordset("SELECT * FROM 積算2 WHERE 見積NO = 3");
            w.deleteRecord();
        },
        [this](Database&) {   // another connection
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(file("lines.db").toUtf8().constData(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, "UPDATE 積算2 SET 名称 = 'w' WHERE 見積NO = 2", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(raw);
        },
        [](Database& d) {   // a transaction rolled back
            d.beginTrans();
            add(d, 4, "0", 1, 1);
            d.rollback();
        },
    };
    for (size_t i = 0; i < std::size(writes); ++i) {
        Recordset rs = db.openRecordset("SELECT * FROM 積算2 WHERE 見積NO = 1");
        const quint64 mark = rs.stableMark();
        EXPECT_NE(mark, 0u) << i;
        rs.moveFirst();
        rs.edit();
        rs["名称"].setValue(rs["名称"].toText());
        rs.update();   // changes nothing, writes nothing
        EXPECT_EQ(rs.stableMark(), mark) << i;
        EXPECT_NE(db.openRecordset("SELECT * FROM 積算2 WHERE 見積NO = 1").stableMark(), mark) << i;
        writes[i](db);
        EXPECT_EQ(rs.stableMark(), 0u) << i;
    }
    // A write through the recordset itself.
    Recordset rs = db.openRecordset("積算2");
    rs.edit();
    rs["名称"].setValue("own");
    rs.update();
    EXPECT_EQ(rs.stableMark(), 0u);
}

// A write to another table leaves the rows of one table as stored, so their
// mark stays; the rows of a join may come from the table written, so theirs
// goes. A rollback and another connection's write reach every table.
TEST_F(DaoTest, TheStableMarkOfOneTableIsKeptThroughWritesToOthers)
{
    Database db = lines();
    makeTable(db, "積算1", {fd("見積NO", FieldType::Long, 0, "0"), fd("見積金額", FieldType::Currency, 0, "0")});
    add(db, 1, "0", 1, 1, "x");
    {
        Recordset h = db.openRecordset("積算1");
        h.addNew();
        h["見積NO"].setValue(1);
        h.update();
    }
    const auto writeHeader = [](Database& d) {
        Recordset h = d.openRecordset("SELECT * FROM 積算1 WHERE 見積NO = 1");
        h.edit();
        h["見積金額"].setValue(1234.5);
        h.update();
    };
    Recordset lines = db.openRecordset("SELECT * FROM 積算2 WHERE 見積NO = 1");
    Recordset joined = db.openRecordset(
        "SELECT 積算2.名称, 積算1.見積金額 FROM 積算2 LEFT JOIN 積算1 ON 積算2.見積NO = 積算1.見積NO");
    const quint64 linesMark = lines.stableMark();
    ASSERT_NE(linesMark, 0u);
    ASSERT_NE(joined.stableMark(), 0u);

    writeHeader(db);
    EXPECT_EQ(lines.stableMark(), linesMark);
    EXPECT_EQ(joined.stableMark(), 0u);

    db.createQueryDef("qdAny", "SELECT * FROM 積算1");
    EXPECT_EQ(lines.stableMark(), linesMark);
    {
        Recordset h = db.openRecordset("積算1");
        h.addNew();
        h["見積NO"].setValue(2);
        h.update();
    }
    EXPECT_EQ(lines.stableMark(), linesMark);

    const std::function<void(Database&)> reachingEvery[] = {
        [&](Database& d) {   // a rolled-back write to the other table
            d.beginTrans();
            writeHeader(d);
            d.rollback();
        },
        [this](Database&) {
            sqlite3* raw = nullptr;
            ASSERT_EQ(sqlite3_open(file("lines.db").toUtf8().constData(), &raw), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(raw, "UPDATE 積算1 SET 見積金額 = 0", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(raw);
        },
    };
    for (size_t i = 0; i < std::size(reachingEvery); ++i) {
        Recordset again = db.openRecordset("SELECT * FROM 積算2 WHERE 見積NO = 1");
        ASSERT_NE(again.stableMark(), 0u) << i;
        reachingEvery[i](db);
        EXPECT_EQ(again.stableMark(), 0u) << i;
    }
}

// Reads of a database opened anew (another file, or the same one after
// another program wrote it) never take the mark of an earlier read, whose
// holder would take its rows for the ones stored now.
TEST_F(DaoTest, StableMarksOfDatabasesOpenedAnewAreNew)
{
    lines().close();
    std::set<quint64> marks;
    std::vector<Recordset> held;
    for (int i = 0; i < 3; ++i) {
        Database db = Database::open(file("lines.db"));
        add(db, 1, "0", 1, i + 1, "x");
        Recordset rs = db.openRecordset("SELECT * FROM 積算2 WHERE 見積NO = 1");
        ASSERT_NE(rs.stableMark(), 0u);
        EXPECT_TRUE(marks.insert(rs.stableMark()).second) << i;
        held.push_back(rs);
        db.close();
    }
}

TEST_F(DaoTest, TransactionsCommitWholeOrNothing)
{
    Database db = lines();
    Recordset rs = db.openRecordset("積算2");
    db.beginTrans();
    add(db, 1, "0", 1, 1);
    rs.addNew();
    rs["階層パス"].setValue("0");
    rs.update();
    db.rollback();
    EXPECT_EQ(db.openRecordset("積算2").recordCount(), 0);
    rs.moveFirst();  // the recordset sees the rolled back row gone
    EXPECT_TRUE(rs.eof());
    db.beginTrans();
    add(db, 1, "0", 1, 1);
    db.commitTrans();
    EXPECT_EQ(db.openRecordset("積算2").recordCount(), 1);
    EXPECT_DAO_ERROR(db.commitTrans(), err::NoTransaction);
}

// ---- Transactions that end in a failure --------------------------------------------

class TransactionFailure : public DaoTest {
protected:
    ob::testsupport::Full_Disk disk;   // before any database opens
    Database db;

    void SetUp() override
    {
        db = lines();
        for (int i = 1; i <= 3; ++i)
            add(db, 1, "0", 1, i, "old");
    }
    // The names stored, as another connection reads them.
    QString stored() const
    {
        sqlite3* raw = nullptr;
        sqlite3_open(file("lines.db").toUtf8().constData(), &raw);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT group_concat(名称, ',') FROM (SELECT 名称 FROM 積算2 ORDER BY ID)", -1, &st,
                           nullptr);
        QString out;
        if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(raw);
        return out;
    }
    static void rename(Recordset& rs, const QString& name)
    {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            rs.edit();
            rs["名称"].setValue(name);
            rs.update();
        }
    }
    // Adds lines until the disk is full.
    void fillUp()
    {
        disk.pages(file("lines.db"));
        for (int i = 0; i < 100000; ++i)
            add(db, 2, "0", 1, i, "filler");
    }
};

// A full disk inside an inner level: SQLite rolls the whole transaction back
// itself. Both levels unwind, the full disk is what is reported, and the
// rows the recordset had written are read again, so that writing the same
// values once more really stores them.
TEST_F(TransactionFailure, AFullDiskInsideAnInnerLevelUnwindsEveryLevel)
{
    Recordset rs = db.openRecordset("積算2");
    try {
        Transaction outer(db);
        rename(rs, "new");
        Transaction inner(db);
        EXPECT_EQ(db.transactionDepth(), 2);
        fillUp();
        ADD_FAILURE() << "the disk never filled";
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), err::DiskFull) << e.what();
        EXPECT_EQ(e.description(), "ディスクの空き容量が不足しています。");
    }
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(stored(), "old,old,old");
    rs.moveFirst();
    EXPECT_EQ(rs["名称"].toText(), "old");

    disk.free();
    inTransaction(db, [&] { rename(rs, "new"); });
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(stored(), "new,new,new");
}

// What an inner level's failure leaves to the level around it, when the
// caller catches it there and goes on: an error SQLite did not end the
// transaction for undoes the inner level alone; after a full disk nothing
// more is written, the outer level's writes and commit fail with the first
// error, and rolling back by hand still works.
TEST_F(TransactionFailure, AnInnerFailureCaughtInsideTheOuterLevel)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        const char* storedAfter;
        int outerError;   // 0: the outer level commits
    };
    const std::vector<Case> cases = {
        {"run-time error",
         [this] {
             add(db, 3, "0", 1, 1, "inner");
             throw ob::rt::RuntimeError(6, "オーバーフローしました。");
         },
         "old,old,old,outer", 0},
        {"full disk", [this] { fillUp(); }, "old,old,old", err::DiskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int outerError = 0;
        try {
            Transaction outer(db);
            try {
                Transaction inner(db);
                c.fail();
            } catch (const std::exception&) {
            }
            EXPECT_EQ(db.transactionDepth(), 1);
            add(db, 1, "0", 1, 9, "outer");
            outer.commit();
        } catch (const DaoError& e) {
            outerError = e.number();
        }
        EXPECT_EQ(outerError, c.outerError);
        EXPECT_EQ(db.transactionDepth(), 0);
        EXPECT_EQ(stored(), c.storedAfter);
        disk.free();
        db.close();
        QFile::remove(file("lines.db"));
        SetUp();
    }

    // By hand: the rollback of a level SQLite already ended does not fail.
    db.beginTrans();
    EXPECT_THROW(fillUp(), DaoError);
    EXPECT_DAO_ERROR(db.commitTrans(), err::DiskFull);
    db.rollback();
    EXPECT_EQ(db.transactionDepth(), 0);
    disk.free();
    db.beginTrans();
    add(db, 1, "0", 1, 4, "later");
    db.commitTrans();
    EXPECT_EQ(stored(), "old,old,old,later");
}

TEST_F(DaoTest, CompactionWritesANewFileOnly)
{
    {
        Database db = lines();
        for (int i = 0; i < 50; ++i)
            add(db, 1, "0", 1, i);
        db.close();
    }
    const QString src = file("lines.db"), dst = file("tempdb.mdb");
    EXPECT_DAO_ERROR(compactDatabase(file("none.mdb"), dst), err::FileNotFoundForCompact);
    compactDatabase(src, dst);
    EXPECT_DAO_ERROR(compactDatabase(src, dst), err::DatabaseExists);
    Database c = Database::open(dst);
    EXPECT_EQ(c.openRecordset("積算2").recordCount(), 50);
    EXPECT_EQ(Database::open(src).openRecordset("積算2").recordCount(), 50);
}

TEST_F(DaoTest, NamesAreCheckedAndQuoted)
{
    for (const char* bad : {"", " a", "a.b", "a!b", "a`b", "a[b", "a]b", "a\tb"})
        EXPECT_DAO_ERROR(checkName(QString::fromUtf8(bad)), err::InvalidName);
    EXPECT_EQ(quoteName("単価\"表"), "\"単価\"\"表\"");
    Database db = Database::create(file("m.db"));
    makeTable(db, "単価\"表", {fd("ソート", FieldType::Long, 0, "0")});
    EXPECT_EQ(db.openRecordset("単価\"表", "ソート").fieldCount(), 2);
}

}  // namespace

namespace {

// Table names are one name whatever the case of their letters, in every
// script, as the program's masters expect; the engine's own names are
// nobody's to take.
TEST_F(DaoTest, TableNamesMatchWithoutRegardToCaseInEveryScript)
{
    Database db = Database::create(file("t.db"));
    makeTable(db, "インデックス", {});
    makeTable(db, "Ａｂｃ", {});
    makeTable(db, "Ärger", {});
    struct Case {
        const char* asked;
        const char* stored;   // "" none
    };
    const Case cases[] = {{"ａｂｃ", "Ａｂｃ"}, {"ＡＢＣ", "Ａｂｃ"}, {"ärger", "Ärger"}, {"ÄRGER", "Ärger"},
                          {"インデックス", "インデックス"}, {"ｲﾝﾃﾞｯｸｽ", ""}, {"sqlite_master", ""}};
    for (const Case& c : cases) {
        const QString asked = QString::fromUtf8(c.asked);
        EXPECT_EQ(db.hasTable(asked), *c.stored != 0) << c.asked;
        if (*c.stored) {
            EXPECT_DAO_ERROR(db.execute("Create Table [" + asked + "]  ([ID] COUNTER )"), err::TableExists);
            EXPECT_EQ(db.tableDef(asked).name(), QString::fromUtf8(c.stored)) << c.asked;
        }
    }
    for (const char* reserved : {"sqlite_x", "SQLITE_stat9"})
        EXPECT_DAO_ERROR(db.execute(QStringLiteral("Create Table [%1]  ([ID] COUNTER )").arg(QString::fromUtf8(reserved))),
                         err::InvalidName);
    // A drop in other case removes the one table so named, nothing else.
    db.execute("DROP TABLE [ａＢＣ]");
    EXPECT_FALSE(db.hasTable("Ａｂｃ"));
    EXPECT_TRUE(db.hasTable("インデックス"));
    EXPECT_DAO_ERROR(db.execute("DROP TABLE [sqlite_master]"), err::TableDoesNotExist);
}

}  // namespace

// Rows are held in blocks of growing size: every row keeps its own values
// across the block edges, while rows are added, edited and found, and a
// recordset opened beside it takes the same values.
TEST_F(DaoTest, ManyRowsKeepTheirValuesAcrossAddsEditsAndFinds)
{
    Database db = lines();
    {
        Recordset rs = db.openRecordset("積算2");
        for (int i = 1; i <= 300; ++i) {
            rs.addNew();
            rs["見積NO"].setValue(1);
            rs["階層パス"].setValue(QStringLiteral("0"));
            rs["ソートNO"].setValue(i);
            rs["名称"].setValue(QStringLiteral("n%1").arg(i));
            rs["金額"].setValue(i * 10);
            rs.update();
            // The rows added before stay as they were stored.
            if (i % 61 == 0) {
                rs.moveFirst();
                for (int k = 1; k <= i; ++k, rs.moveNext())
                    ASSERT_EQ(rs["名称"].toText(), QStringLiteral("n%1").arg(k)) << i;
            }
        }
    }
    Recordset rs = db.openRecordset("積算2", "ソートNO");
    ASSERT_EQ(rs.recordCount(), 300);
    for (int k : {127, 128, 191, 192, 256}) {
        rs.findFirst("ソートNO", k);
        ASSERT_FALSE(rs.noMatch());
        rs.edit();
        rs["名称"].setValue(QStringLiteral("e%1").arg(k));
        rs.update();
    }
    Recordset beside = db.openRecordset("積算2", "ソートNO");
    for (Recordset* r : {&rs, &beside}) {
        int k = 1;
        for (r->moveFirst(); !r->eof(); r->moveNext(), ++k) {
            const bool edited = k == 127 || k == 128 || k == 191 || k == 192 || k == 256;
            EXPECT_EQ((*r)["名称"].toText(), QStringLiteral("%1%2").arg(edited ? "e" : "n").arg(k));
            EXPECT_EQ((*r)["金額"].money(), ob::rt::Money::fromInt(k * 10));
            EXPECT_EQ((*r)["ソートNO"].toLong(), k);
        }
        EXPECT_EQ(k, 301);
    }
}

// ---- Rows read by several recordsets -----------------------------------------------

// Recordsets on one table, each read while another held the rows as stored:
// a table of every field type, its rows holding Nulls, long texts and the
// values that differ only to the bit.
class SharedRows : public DaoTest {
protected:
    Database db;
    struct Line {
        QVariant number, name, memo, amount, quantity, small;
    };
    std::vector<Line> linesStored;

    void SetUp() override
    {
        db = Database::create(file("shared.db"));
        makeTable(db, "明細", {fd("番号", FieldType::Long), fd("名称", FieldType::Text, 255), fd("備考", FieldType::Memo),
                               fd("金額", FieldType::Currency), fd("数量", FieldType::Double), fd("区分", FieldType::Integer)});
        const QString longText = QString(70000, QChar(u'長')) + "end";
        linesStored = {
            {1, "一", "0", QVariant::fromValue(ob::rt::Money::fromScaled(12345678)), 2.5, 3},
            {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {3, "", longText, QVariant::fromValue(ob::rt::Money::fromScaled(-1)), -0.0, -7},
            {4, QString(255, QChar(u'x')), "短い", QVariant::fromValue(ob::rt::Money()), 1e300, 0},
            {5, "五", "", QVariant::fromValue(ob::rt::Money::fromInt(-922337203)), 0.1, 32767},
        };
        Recordset rs = db.openRecordset("明細");
        for (const Line& l : linesStored) {
            rs.addNew();
            const QVariant* v = &l.number;
            for (int i = 0; i < 6; ++i)
                rs.field(i + 1).setValue(v[i]);
            rs.update();
        }
    }
    // The fields of the current row as they read, a double to the bit.
    static QString readRow(const Recordset& rs)
    {
        QStringList out;
        for (int i = 1; i < rs.fieldCount(); ++i) {
            const Field f = rs.field(i);
            if (f.isNull()) {
                out << "Null";
            } else if (f.type() == FieldType::Double) {
                const double d = f.toDouble();
                out << QString::number(std::bit_cast<qint64>(d), 16);
            } else if (f.type() == FieldType::Currency) {
                out << QString::number(f.money().scaled());
            } else {
                out << f.toText();
            }
        }
        return out.join(u'|');
    }
    static std::string readRows(Recordset& rs, int first = 0, int last = -1)
    {
        QStringList out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out << readRow(rs);
        return out.mid(first, last < 0 ? -1 : last - first + 1).join(u'\n').toStdString();
    }
    // The rows as a recordset of their own reads them now ("WHERE ...
    // ORDER BY ..."), of those from first to last.
    std::string stored(const QString& which = "ORDER BY ID", int first = 0, int last = -1)
    {
        Recordset rs = db.openRecordset("SELECT * FROM 明細 " + which);
        return readRows(rs, first, last);
    }
    // Rows read by other recordsets and let go: their memory is written over.
    void churn()
    {
        for (int i = 0; i < 3; ++i) {
            Recordset r = db.openRecordset("SELECT ID, 名称, 備考, 数量, 金額, 番号 FROM 明細");
            readRows(r);
        }
    }
};

// A recordset that reads rows another holds as stored takes their values as
// they are held rather than a copy; they read back as stored in its own
// order, and stay when the recordset they came from is closed or gone, and
// when a third one takes them from it.
TEST_F(SharedRows, RowsTakenFromAnotherRecordsetReadAsStoredAndOutliveIt)
{
    const std::string all = stored(), bySort = stored("ORDER BY 番号 DESC");
    auto first = std::make_unique<Recordset>(db.openRecordset("明細"));
    first->moveFirst();
    Recordset second = db.openRecordset("明細", "番号 DESC");
    Recordset some = db.openRecordset("SELECT * FROM 明細 WHERE 番号 >= 3");
    EXPECT_EQ(readRows(*first), all);
    EXPECT_EQ(readRows(second), bySort);
    EXPECT_EQ(readRows(some), stored("ORDER BY ID", 2));
    // The same values, not copies of them.
    first->moveFirst();
    second.moveLast();
    for (int i = 1; i < first->fieldCount(); ++i)
        EXPECT_EQ(&first->storedRow()[i], &second.storedRow()[i]) << i;
    EXPECT_EQ(second.storedRow()[4].typeId(), QMetaType::LongLong);   // a Currency field as its scaled integer

    first->close();
    churn();
    EXPECT_EQ(readRows(second), bySort);
    first.reset();
    churn();
    EXPECT_EQ(readRows(second), bySort);
    // Taken again from the one that took them, which then goes.
    auto third = std::make_unique<Recordset>(db.openRecordset("明細"));
    second = Recordset();
    churn();
    EXPECT_EQ(readRows(*third), all);
    some.close();
    churn();
    EXPECT_EQ(readRows(*third), all);
}

// A recordset taking fewer than half the rows another one read copies them
// instead: the rows of the other one go with it, not kept alive by a few.
// One taking half of them or more shares them.
TEST_F(SharedRows, AFewRowsTakenAreCopiedSoThatTheRestGoesWithItsRecordset)
{
    auto all = std::make_unique<Recordset>(db.openRecordset("明細", "ID"));
    Recordset few = db.openRecordset("SELECT * FROM 明細 WHERE 番号 <= 2");   // 2 of 5
    Recordset most = db.openRecordset("SELECT * FROM 明細 WHERE 番号 >= 3");  // 3 of 5
    const auto sameValues = [](const Recordset& a, const Recordset& b) {
        return &a.storedRow()[2] == &b.storedRow()[2];
    };
    few.moveFirst();
    all->moveFirst();
    EXPECT_FALSE(sameValues(few, *all));
    most.moveFirst();
    all->findFirst("番号", 3);
    EXPECT_TRUE(sameValues(most, *all));
    // Rows of two recordsets in one: the two `few` holds are all of its
    // rows, the three others most of those all read.
    Recordset mixed = db.openRecordset("SELECT * FROM 明細");
    mixed.moveFirst();
    few.moveFirst();
    EXPECT_TRUE(sameValues(mixed, few));
    mixed.findFirst("番号", 5);
    all->findFirst("番号", 5);
    EXPECT_TRUE(sameValues(mixed, *all));

    all.reset();
    churn();
    EXPECT_EQ(readRows(few), stored("WHERE 番号 <= 2 ORDER BY ID"));
    EXPECT_EQ(readRows(most), stored("WHERE 番号 >= 3 ORDER BY ID"));
    EXPECT_EQ(readRows(mixed), stored());
    // One row of the five all read, then both `few` holds: the one copied.
    Recordset three = db.openRecordset("SELECT * FROM 明細 WHERE 番号 <= 3", "番号 DESC");
    EXPECT_EQ(readRows(three), stored("WHERE 番号 <= 3 ORDER BY 番号 DESC"));
    three.moveLast();
    few.moveFirst();
    EXPECT_TRUE(sameValues(three, few));
    three.moveFirst();
    most.moveFirst();
    EXPECT_FALSE(sameValues(three, most));
    // Two of those five, taken again: copied.
    Recordset two = db.openRecordset("SELECT * FROM 明細 WHERE 番号 = 3 OR 番号 = 5");
    two.moveFirst();
    most.moveFirst();
    EXPECT_FALSE(sameValues(two, most));
    EXPECT_EQ(readRows(two), stored("WHERE 番号 = 3 OR 番号 = 5 ORDER BY ID"));
}

// Rows held by more recordsets than one recordset can take the rows of: the
// rows of as many as it can take are shared, the others copied; every row
// reads as stored, through writes from a holder whose row was shared, one
// whose row was copied and the reader itself, and after the holders are gone.
TEST_F(SharedRows, RowsOfMoreRecordsetsThanOneCanTakeFromAreCopied)
{
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file("shared.db").toUtf8().constData(), &raw), SQLITE_OK);
        const char* sql = "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                          "INSERT INTO 明細 (番号, 名称, 金額) SELECT i, '名称' || i, i * 10000 FROM n";
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    const int rows = 400;
    // One recordset a row, each the only holder of its row.
    std::vector<std::unique_ptr<Recordset>> holders;
    for (int k = 1; k <= rows; ++k) {
        holders.push_back(std::make_unique<Recordset>(
            db.openRecordset(QStringLiteral("SELECT * FROM 明細 WHERE 番号 = %1").arg(k))));
        ASSERT_EQ(holders.back()->recordCount(), 1);
    }
    Recordset all = db.openRecordset("明細", "番号");
    EXPECT_EQ(readRows(all), stored("ORDER BY 番号"));
    int shared = 0;
    for (all.moveFirst(); !all.eof(); all.moveNext()) {
        const Recordset& holder = *holders[size_t(all["番号"].toLong() - 1)];
        shared += &all.storedRow()[2] == &holder.storedRow()[2];
    }
    EXPECT_GT(shared, 0);
    EXPECT_LT(shared, rows);
    // A write through a holder, whichever way its row came to `all`.
    for (int k : {1, shared, shared + 1, rows}) {
        Recordset& h = *holders[size_t(k - 1)];
        h.edit();
        h["名称"].setValue(QStringLiteral("書いた%1").arg(k));
        h.update();
    }
    EXPECT_EQ(readRows(all), stored("ORDER BY 番号"));
    all.findFirst("番号", shared + 1);
    all.edit();
    all["備考"].setValue(QStringLiteral("全体から"));
    all.update();
    EXPECT_EQ(readRows(*holders[size_t(shared)]), stored(QStringLiteral("WHERE 番号 = %1").arg(shared + 1)));
    EXPECT_EQ(readRows(*holders[0]), stored("WHERE 番号 = 1"));
    holders.clear();
    churn();
    EXPECT_EQ(readRows(all), stored("ORDER BY 番号"));
    Recordset again = db.openRecordset("明細", "番号 DESC");
    EXPECT_EQ(readRows(again), stored("ORDER BY 番号 DESC"));
}

// Whichever recordset writes a row the others hold with it, each of them
// reads what is stored: its own edit, another one's edit, a delete, a row
// added while it reads, an edit under way when another one's is written, and
// writes rolled back.
TEST_F(SharedRows, WritesToRowsHeldBySeveralRecordsetsAreSeenByEach)
{
    Recordset a = db.openRecordset("明細", "番号");
    Recordset b = db.openRecordset("明細", "番号");
    Recordset c = db.openRecordset("SELECT * FROM 明細 WHERE 番号 <= 4");
    const auto everyoneReadsStored = [&](const char* after) {
        EXPECT_EQ(readRows(a), stored("ORDER BY 番号")) << after;
        EXPECT_EQ(readRows(b), stored("WHERE 番号 < 100 ORDER BY 番号")) << after;   // not the rows a adds
        EXPECT_EQ(readRows(c), stored("WHERE 番号 <= 4 ORDER BY ID")) << after;
    };
    const auto edit = [](Recordset& rs, int number, int field, const QVariant& v) {
        rs.findFirst("番号", number);
        ASSERT_FALSE(rs.noMatch());
        rs.edit();
        rs.field(field).setValue(v);
        rs.update();
    };
    edit(b, 1, 2, "b が書いた");
    everyoneReadsStored("b's edit");
    edit(a, 3, 3, QString(90000, QChar(u'改')));
    edit(a, 3, 5, 1.0 / 3);
    everyoneReadsStored("a's edits");
    edit(c, 2, 4, QVariant::fromValue(ob::rt::Money::fromScaled(5)));
    edit(c, 2, 6, 22);
    everyoneReadsStored("c's edits");
    b.findFirst("番号", 4);
    b.deleteRecord();
    everyoneReadsStored("b's delete");

    // Rows added while a reads: the rows it holds stay as stored.
    int seen = 0;
    for (a.moveFirst(); !a.eof(); a.moveNext(), ++seen) {
        if (seen < 3) {
            a.addNew();
            a["番号"].setValue(100 + seen);
            a["備考"].setValue(QString(1000 + seen, QChar(u'追')));
            a.update();
        }
    }
    EXPECT_EQ(seen, 4 + 3);
    everyoneReadsStored("a's adds");
    Recordset d = db.openRecordset("明細", "番号");   // takes rows a and b hold, and those a added
    EXPECT_EQ(readRows(d), stored("ORDER BY 番号"));

    // a's edit under way while b writes the same row: each writes only what it set.
    a.findFirst("番号", 5);
    a.edit();
    a["名称"].setValue("a の");
    edit(b, 5, 5, 9.75);
    a.update();
    b.findFirst("番号", 5);
    EXPECT_EQ(b["名称"].toText(), "a の");
    EXPECT_EQ(b["数量"].toDouble(), 9.75);
    everyoneReadsStored("edits crossing");

    // Written and rolled back: every holder reads the rows as stored again.
    const std::string before = stored("ORDER BY 番号");
    db.beginTrans();
    edit(d, 1, 2, "消える");
    edit(b, 3, 3, QVariant());
    db.rollback();
    EXPECT_EQ(stored("ORDER BY 番号"), before);
    everyoneReadsStored("rollback");
    EXPECT_EQ(readRows(d), before);
}

// Many rows of every kind, some texts repeated from row to row, read by a
// recordset, by one that takes its rows and by one that copies a few of
// them; rows edited, deleted and added through the first two; the first one
// gone before the others read again: each reads the rows as stored.
TEST_F(SharedRows, AHundredThousandRowsReadAsStoredAfterTheirFirstReaderIsGone)
{
    constexpr int Added = 100000;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file("shared.db").toUtf8().constData(), &raw), SQLITE_OK);
        const char* sql =
            "WITH RECURSIVE n(i) AS (SELECT 6 UNION ALL SELECT i + 1 FROM n WHERE i < 100005) "
            "INSERT INTO 明細 (番号, 名称, 備考, 金額, 数量, 区分) SELECT i, "
            "CASE WHEN i % 7 = 0 THEN NULL WHEN i % 3 = 0 THEN 'm' WHEN i % 3 = 1 THEN '式' ELSE '名称' || i END, "
            "CASE WHEN i % 1000 = 0 THEN CAST(printf('%d', i) AS BLOB) WHEN i % 2 = 0 THEN '備考' || i END, "
            "CASE WHEN i % 11 <> 0 THEN i * 30000 - 1 END, i / 8.0, CASE WHEN i % 5 <> 0 THEN i % 32768 - 16384 END "
            "FROM n";
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    // The rows as stored, by 番号, as readRow gives them.
    std::map<int, QString> model;
    {
        Recordset five = db.openRecordset("SELECT * FROM 明細 WHERE 番号 <= 5");
        for (five.moveFirst(); !five.eof(); five.moveNext())
            model[five["番号"].toLong()] = readRow(five);
    }
    const auto lineOf = [](int i, const QString& name, const QString& memo, const QString& amount, const QString& kind,
                           bool quantity = true) {
        const QString q = quantity ? QString::number(std::bit_cast<qint64>(i / 8.0), 16) : QStringLiteral("Null");
        return QStringList({QString::number(i), name, memo, amount, q, kind}).join(u'|');
    };
    for (int i = 6; i < 6 + Added; ++i) {
        const QString name = i % 7 == 0 ? "Null" : i % 3 == 0 ? "m" : i % 3 == 1 ? "式" : "名称" + QString::number(i);
        const QString memo = i % 2 == 0 ? (i % 1000 == 0 ? "" : "備考") + QString::number(i) : "Null";
        model[i] = lineOf(i, name, memo, i % 11 ? QString::number(qint64(i) * 30000 - 1) : "Null",
                          i % 5 ? QString::number(i % 32768 - 16384) : "Null");
    }
    // Each line as read, against the model's lines of the numbers wanted.
    const auto expectRows = [&](Recordset& rs, std::vector<int> numbers, const char* what) {
        std::vector<QString> got;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            got.push_back(readRow(rs));
        ASSERT_EQ(got.size(), numbers.size()) << what;
        for (size_t k = 0; k < got.size(); ++k)
            ASSERT_EQ(got[k], model[numbers[k]]) << what << ", line " << k;
    };
    const auto numbersOf = [&](const std::function<bool(int)>& wanted, bool descending = false) {
        std::vector<int> out;
        for (const auto& [i, line] : model)
            if (wanted(i))
                out.push_back(i);
        if (descending)
            std::reverse(out.begin(), out.end());
        return out;
    };
    const auto everyRow = [](int) { return true; };
    const auto sampled = [](int i) { return i % 1000 == 0; };

    auto first = std::make_unique<Recordset>(db.openRecordset("明細", "番号"));
    expectRows(*first, numbersOf(everyRow), "read");
    Recordset second = db.openRecordset("明細", "番号 DESC");
    Recordset sample = db.openRecordset("SELECT * FROM 明細 WHERE 番号 % 1000 = 0");
    expectRows(second, numbersOf(everyRow, true), "taken");
    expectRows(sample, numbersOf(sampled), "copied");

    // Edited through the second one, longer, shorter and to Null.
    for (int i = 9973; i < 6 + Added; i += 9973) {
        second.findFirst("番号", i);
        ASSERT_FALSE(second.noMatch()) << i;
        second.edit();
        second["名称"].setValue(QString(200, QChar(u'改')));
        second["備考"].setValue("短");
        second["金額"].setMoney(ob::rt::Money::fromScaled(-qint64(i)));
        second["区分"].setValue(QVariant());
        second.update();
        model[i] = lineOf(i, QString(200, QChar(u'改')), "短", QString::number(-qint64(i)), "Null");
    }
    // Deleted and added through the first one.
    for (int i = 25013; i < 6 + Added; i += 25013) {
        first->findFirst("番号", i);
        ASSERT_FALSE(first->noMatch()) << i;
        first->deleteRecord();
        model.erase(i);
    }
    std::vector<int> added;
    for (int i = 200001; i <= 200003; ++i) {
        first->addNew();
        first->field(1).setValue(i);
        first->field(2).setValue(i == 200002 ? QVariant() : QVariant("m"));
        first->field(3).setValue(QString(i - 199000, QChar(u'追')));
        first->update();
        model[i] = lineOf(i, i == 200002 ? "Null" : "m", QString(i - 199000, QChar(u'追')), "Null", "Null", false);
        added.push_back(i);
    }
    const auto readBefore = [&](int i) { return std::find(added.begin(), added.end(), i) == added.end(); };
    expectRows(*first, numbersOf(everyRow), "written");

    first.reset();
    churn();
    expectRows(second, numbersOf(readBefore, true), "after the first reader went");
    expectRows(sample, numbersOf(sampled), "copied, after the first reader went");
    Recordset third = db.openRecordset("明細", "番号");
    expectRows(third, numbersOf(everyRow), "read again");
}

// ---- Values as the rows hold them ------------------------------------------

// A text repeated from row to row (a unit, the path of a level's lines),
// among texts that differ from it by a character or a byte and bytes that
// are not UTF-8, read by recordsets that share the rows, one that copies a
// few and a query of some fields: each row reads its own text, also after
// rows are written longer, shorter, to Null and to their neighbour's text
// through one of them, and after the recordsets that read them first are
// gone.
TEST_F(DaoTest, RepeatedTextsReadAsEachRowStoresThem)
{
    Database db = Database::create(file("units.db"));
    makeTable(db, "行", {fd("番号", FieldType::Long), fd("単位", FieldType::Text, 255), fd("階層パス", FieldType::Memo)});
    const QString long64 = QString(21, QChar(u'長')) + "x";   // 64 bytes of UTF-8
    const std::vector<QString> units = {"m", "m", "m2", "m", "", "", QString(), "m", "式", "式", "式 ", " 式",
                                        long64, long64, long64 + "y", long64 + "y", long64.left(20) + "y" + QChar(u'長'),
                                        "m", QString(), "m"};
    constexpr int Rows = 400;
    std::map<int, std::pair<QString, QString>> model;   // 番号: 単位, 階層パス (null: Null)
    for (int i = 0; i < Rows; ++i)
        model[i] = {units[size_t(i) % units.size()], i < 150 ? "0_1" : i < 390 ? "0_12" : i % 2 ? "0_1" : QString()};
    const auto variant = [](const QString& s) { return s.isNull() ? QVariant() : QVariant(s); };
    inTransaction(db, [&] {
        Recordset rs = db.openRecordset("行");
        for (const auto& [i, texts] : model) {
            rs.addNew();
            rs["番号"].setValue(i);
            rs["単位"].setValue(variant(texts.first));
            rs["階層パス"].setValue(variant(texts.second));
            rs.update();
        }
    });
    // Bytes another program wrote, the first three the same, the fourth
    // differing by one byte but read as the same text.
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file("units.db").toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "UPDATE 行 SET 単位 = CAST(X'626164FF' AS TEXT) WHERE 番号 BETWEEN 200 AND 202;"
                               "UPDATE 行 SET 単位 = CAST(X'626164FE' AS TEXT) WHERE 番号 = 203",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
        for (int i = 200; i <= 203; ++i)
            model[i].first = QString::fromUtf8(i < 203 ? "bad\xFF" : "bad\xFE");
    }
    // Each row as read, against the model's rows of the numbers wanted.
    const auto expectRows = [&](Recordset& rs, bool descending, const std::function<bool(int)>& wanted, const char* what) {
        std::vector<int> numbers;
        for (const auto& [i, texts] : model)
            if (wanted(i))
                numbers.push_back(i);
        if (descending)
            std::reverse(numbers.begin(), numbers.end());
        size_t k = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++k) {
            ASSERT_LT(k, numbers.size()) << what;
            const int i = numbers[k];
            ASSERT_EQ(rs["番号"].toLong(), i) << what;
            EXPECT_EQ(rs["単位"].value(), variant(model[i].first)) << what << ", row " << i;
            EXPECT_EQ(rs.storedRow()[rs["単位"].index()].text(), QStringView(model[i].first)) << what << ", row " << i;
            if (rs.fieldCount() > 3)
                EXPECT_EQ(rs["階層パス"].value(), variant(model[i].second)) << what << ", row " << i;
        }
        EXPECT_EQ(k, numbers.size()) << what;
    };
    const auto every = [](int) { return true; };
    const auto few = [](int i) { return i < 30; };

    auto all = std::make_unique<Recordset>(db.openRecordset("行", "番号"));
    auto desc = std::make_unique<Recordset>(db.openRecordset("行", "番号 DESC"));
    Recordset copied = db.openRecordset("SELECT * FROM 行 WHERE 番号 < 30");
    Recordset units_only = db.openRecordset("SELECT 番号, 単位 FROM 行 ORDER BY 番号");
    expectRows(*all, false, every, "read");
    expectRows(*desc, true, every, "taken");
    expectRows(copied, false, few, "copied");
    expectRows(units_only, false, every, "a query of some fields");

    for (int i = 1; i < Rows; i += 7) {
        desc->findFirst("番号", i);
        ASSERT_FALSE(desc->noMatch());
        desc->edit();
        QString unit;
        switch (i % 4) {
        case 0: unit = model[i].first + "延長した単位の名前"; break;
        case 1: unit = model[i].first.left(1); break;
        case 2: unit = QString(); break;
        case 3: unit = model[i - 1].first; break;
        }
        desc->field(2).setValue(variant(unit));
        desc->field(3).setValue(i % 3 ? QVariant("0_1") : QVariant());
        desc->update();
        model[i] = {unit, i % 3 ? QString("0_1") : QString()};
    }
    expectRows(*all, false, every, "written by another");
    expectRows(*desc, true, every, "written");
    expectRows(copied, false, few, "copied, written by another");
    Recordset again = db.openRecordset("SELECT 番号, 単位 FROM 行 ORDER BY 番号");
    expectRows(again, false, every, "a query of some fields read again");

    Recordset later = db.openRecordset("行", "番号");
    all.reset();
    desc.reset();
    for (int k = 0; k < 3; ++k) {
        Recordset r = db.openRecordset("SELECT 単位, 番号 FROM 行 WHERE 番号 % 2 = 1");
        for (r.moveFirst(); !r.eof(); r.moveNext())
            (void)r["単位"].toText();
    }
    expectRows(later, false, every, "after the readers before it went");
    expectRows(copied, false, few, "copied, after the readers before it went");
}

// Rows that read the same text one after another hold it as one text, and a
// value written (through the recordset that read it or one that took its
// rows, or read again after another program wrote the file) changes that
// value alone: the texts of the others, even as views taken before, stay.
TEST_F(DaoTest, ARowsTextWrittenLeavesTheSameTextOfOtherRowsAlone)
{
    Database db = Database::create(file("same.db"));
    makeTable(db, "行", {fd("番号", FieldType::Long), fd("単位", FieldType::Text, 255)});
    constexpr int Rows = 60;
    std::map<int, QString> model;   // 番号: 単位 (null: Null)
    for (int i = 0; i < Rows; ++i)
        model[i] = i < 20 ? "m" : i < 40 ? "式" : i % 2 ? "本" : "m";
    const auto variant = [](const QString& s) { return s.isNull() ? QVariant() : QVariant(s); };
    inTransaction(db, [&] {
        Recordset rs = db.openRecordset("行");
        for (const auto& [i, unit] : model) {
            rs.addNew();
            rs["番号"].setValue(i);
            rs["単位"].setValue(variant(unit));
            rs.update();
        }
    });
    const auto expectRows = [&](Recordset& rs, const char* what) {
        int k = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++k) {
            const int i = rs["番号"].toLong();
            ASSERT_TRUE(model.count(i)) << what;
            EXPECT_EQ(rs["単位"].value(), variant(model[i])) << what << ", row " << i;
            EXPECT_EQ(rs.storedRow()[rs["単位"].index()].text(), QStringView(model[i])) << what << ", row " << i;
        }
        EXPECT_EQ(k, Rows) << what;
    };
    // Views of each row's text as the first reader holds it.
    auto first = std::make_unique<Recordset>(db.openRecordset("行", "番号"));
    auto taker = std::make_unique<Recordset>(db.openRecordset("行", "番号 DESC"));
    std::map<int, QStringView> views;
    for (first->moveFirst(); !first->eof(); first->moveNext())
        views[first->field("番号").toLong()] = first->storedRow()[first->field("単位").index()].text();
    const auto expectViewsBut = [&](const std::set<int>& written, const char* what) {
        for (const auto& [i, view] : views)
            if (!written.count(i))
                EXPECT_EQ(view, QStringView(model[i])) << what << ", row " << i;
    };

    struct Rewrite {
        int row;
        QVariant unit;
        bool byTaker;
    };
    // The first reader's own writes first: its views of the rows it did not
    // write stay valid until its rows are read again after another's write.
    const std::vector<Rewrite> rewrites = {
        {5, QVariant(), false},       // Null, amid a run of the same text
        {7, "m", false},              // the text it held
        {21, "m", false},             // another row's text
        {42, "本", false},
        {0, "初めの行", false},
        {24, "式式", false},          // longer
        {3, "m延長した単位", true},
        {4, "", true},                // shorter
        {6, "式", true},
        {22, "式式式式式式式式式式", true},
        {23, QVariant(), true},
        {43, "m", true},
    };
    std::set<int> written;
    for (const Rewrite& w : rewrites) {
        Recordset& rs = w.byTaker ? *taker : *first;
        rs.findFirst("番号", w.row);
        ASSERT_FALSE(rs.noMatch());
        rs.edit();
        rs["単位"].setValue(w.unit);
        rs.update();
        model[w.row] = w.unit.isValid() ? w.unit.toString() : QString();
        written.insert(w.row);
        if (!w.byTaker)
            expectViewsBut(written, "after a write of its own");
    }
    expectRows(*first, "the first reader");
    expectRows(*taker, "the taker");
    Recordset later = db.openRecordset("行", "番号");
    expectRows(later, "a new reader");

    // A third recordset writes the table: the others read their rows again
    // where they are, values holding a text of their own and values sharing
    // one.
    for (const auto& [i, unit] : std::vector<std::pair<int, QString>>{
             {3, "m"}, {22, "m"}, {23, "m"}, {0, "m"}, {8, "式"}, {9, "式"}, {30, QString()}}) {
        later.findFirst("番号", i);
        later.edit();
        later["単位"].setValue(variant(unit));
        later.update();
        model[i] = unit;
    }
    expectRows(*taker, "the taker, after a third wrote");
    expectRows(*first, "the first reader, after a third wrote");
    for (const int i : {8, 9, 30, 31})
        written.insert(i);
    for (const int i : {10, 31, 3}) {
        first->findFirst("番号", i);
        first->edit();
        first->field("単位").setValue(QStringLiteral("本"));
        first->update();
        model[i] = "本";
        written.insert(i);
    }
    expectRows(*taker, "the taker, after more writes");

    // The readers go one after the other; the rows read again after them.
    first.reset();
    expectRows(*taker, "the taker, after the first reader went");
    expectRows(later, "the later reader, after the first reader went");
    taker.reset();
    expectRows(later, "the later reader, after the taker went");
    later.setSort("番号 DESC");
    Recordset again = later.openRecordset();
    expectRows(again, "read again");
    again.findFirst("番号", 11);
    again.edit();
    again.field("単位").setValue(QVariant());
    again.update();
    model[11] = QString();
    expectRows(again, "read again and written");
    Recordset last = db.openRecordset("SELECT 番号, 単位 FROM 行 ORDER BY 番号");
    expectRows(last, "a query of both fields");
}

// Bytes a file holds in a field (written by another program, say) read back
// as they are, of every length: by the recordset that read them, by one that
// took its rows and by one that copied a few, after the rows are read again,
// and after the first one is gone; an edit of another field of the row
// leaves them in the file.
TEST_F(DaoTest, StoredBytesReadBackAsTheyAreWhereverTheRowsAreHeld)
{
    Database db = Database::create(file("bytes.db"));
    makeTable(db, "添付", {fd("番号", FieldType::Long), fd("内容", FieldType::Memo), fd("数量", FieldType::Double)});
    std::vector<QByteArray> blobs;
    for (const int n : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 4095, 100000}) {
        QByteArray b(n, '\0');
        for (int k = 0; k < n; ++k)
            b[k] = char((k * 31 + n) & 0xff);
        blobs.push_back(b);
    }
    const int rows = int(blobs.size());
    {
        Recordset rs = db.openRecordset("添付");
        for (int i = 0; i < rows; ++i) {
            rs.addNew();
            rs["番号"].setValue(i);
            rs.update();
        }
    }
    const auto onFile = [&](const char* sql, const std::function<void(sqlite3_stmt*)>& each) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file("bytes.db").toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        each(st);
        sqlite3_finalize(st);
        sqlite3_close(raw);
    };
    onFile("UPDATE 添付 SET 内容 = ?1 WHERE 番号 = ?2", [&](sqlite3_stmt* st) {
        for (int i = 0; i < rows; ++i) {
            if (blobs[size_t(i)].isEmpty())
                sqlite3_bind_zeroblob(st, 1, 0);
            else
                sqlite3_bind_blob(st, 1, blobs[size_t(i)].constData(), int(blobs[size_t(i)].size()), SQLITE_STATIC);
            sqlite3_bind_int(st, 2, i);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_reset(st);
        }
    });
    const auto expectBytes = [&](Recordset& rs, const std::vector<int>& numbers, const char* what) {
        size_t k = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++k) {
            ASSERT_LT(k, numbers.size()) << what;
            const QByteArray& want = blobs[size_t(numbers[k])];
            SCOPED_TRACE(std::string(what) + ", " + std::to_string(want.size()) + " bytes");
            ASSERT_EQ(rs["番号"].toLong(), numbers[k]);
            const QVariant v = rs["内容"].value();
            EXPECT_EQ(v.typeId(), QMetaType::QByteArray);
            EXPECT_EQ(v.toByteArray(), want);
            const StoredValue& held = rs.storedRow()[rs["内容"].index()];
            EXPECT_EQ(held.kind(), StoredValue::Kind::Bytes);
            EXPECT_EQ(held.bytes(), want);
            EXPECT_TRUE(held.identical(held));
            EXPECT_EQ(held.text(), QStringView());
        }
        EXPECT_EQ(k, numbers.size()) << what;
    };
    std::vector<int> every, few = {0, 1, 2};
    for (int i = 0; i < rows; ++i)
        every.push_back(i);
    const std::vector<int> backwards(every.rbegin(), every.rend());

    auto first = std::make_unique<Recordset>(db.openRecordset("添付", "番号"));
    Recordset taken = db.openRecordset("添付", "番号 DESC");
    Recordset copied = db.openRecordset("SELECT * FROM 添付 WHERE 番号 < 3");
    expectBytes(*first, every, "read");
    expectBytes(taken, backwards, "taken");
    expectBytes(copied, few, "copied");
    // Values of two rows of different lengths, told apart.
    first->moveFirst();
    first->moveNext();
    const StoredValue& one = first->storedRow()[2];
    taken.moveFirst();
    EXPECT_FALSE(one.identical(taken.storedRow()[2]));

    // Another field of every row written through another recordset: each
    // row is read again.
    for (taken.moveFirst(); !taken.eof(); taken.moveNext()) {
        taken.edit();
        taken["数量"].setValue(taken["番号"].toLong() / 4.0);
        taken.update();
    }
    expectBytes(*first, every, "read again");
    expectBytes(copied, few, "copied, read again");
    onFile("SELECT 番号, typeof(内容), 内容, 数量 FROM 添付 ORDER BY 番号", [&](sqlite3_stmt* st) {
        int i = 0;
        for (; sqlite3_step(st) == SQLITE_ROW; ++i) {
            ASSERT_EQ(sqlite3_column_int(st, 0), i);
            EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "blob") << i;
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st, 2));
            EXPECT_EQ(QByteArray(p, sqlite3_column_bytes(st, 2)), blobs[size_t(i)]) << i;
            EXPECT_EQ(sqlite3_column_double(st, 3), i / 4.0);
        }
        EXPECT_EQ(i, rows);
    });
    first.reset();
    Recordset other = db.openRecordset("SELECT 数量, 番号 FROM 添付");
    for (other.moveFirst(); !other.eof(); other.moveNext())
        (void)other["数量"].toDouble();
    expectBytes(taken, backwards, "after the first reader went");
}

// The stored rows of a table as text: every value with its storage class.
static QString storedRows(const QString& path, const QString& table)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table).toUtf8().constData(), -1, &st,
                       nullptr);
    QStringList out;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            cells << QStringLiteral("%1:%2").arg(sqlite3_column_type(st, c)).arg(
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        out << cells.join(u'|');
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out.join(u'\n');
}

// A pass over a table gives every value as a recordset's field gives it, in
// the order asked, of the fields asked.
TEST_F(DaoTest, ATableReaderGivesWhatARecordsetGives)
{
    Database db = lines();
    add(db, 2, "0", 1, 3, "二");
    add(db, 1, "0_1", 2, 1, QString());
    add(db, 1, "0", 1, 2, "一");
    {
        Recordset rs = db.openRecordset("積算2");
        rs.moveFirst();
        rs.edit();
        rs["金額"].setMoney(ob::rt::Money::fromScaled(12345678));
        rs["数量"].setValue(2.5);
        rs.update();
    }
    Recordset rs = db.openRecordset("積算2", "見積NO,ソートNO");
    TableReader r(db, "積算2", {}, "見積NO,ソートNO");
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ASSERT_TRUE(r.next());
        for (int i = 0; i < rs.fieldCount(); ++i) {
            SCOPED_TRACE(rs.fieldName(i).toStdString());
            const int at = r.indexOf(rs.fieldName(i));
            EXPECT_EQ(r.value(at), rs.field(i).value());
            EXPECT_EQ(r.isNull(at), rs.field(i).isNull());
            EXPECT_EQ(r.toLong(at), rs.field(i).toLong());
            EXPECT_EQ(r.toText(at), rs.field(i).toText());
        }
    }
    EXPECT_FALSE(r.next());

    TableReader some(db, "積算2", {"名称", "id"});
    EXPECT_EQ(some.indexOf("ID"), 1);
    EXPECT_DAO_ERROR(some.indexOf("金額"), err::ItemNotFound);
    QStringList names;
    while (some.next())
        names << some.toText(0) + QString::number(some.toLong(1));
    EXPECT_EQ(names, QStringList({"二1", "2", "一3"}));
    EXPECT_DAO_ERROR((TableReader(db, "積算2", {}, "無い")), err::UnknownField);
    EXPECT_DAO_ERROR(TableReader(db, "無い表"), err::InputTableNotFound);
}

// Rows written without a recordset are stored as AddNew and Update store them:
// values converted to the field's type, unset fields at their defaults, the
// counter handing out the next key unless one is given.
TEST_F(DaoTest, ATableWriterStoresWhatAddNewStores)
{
    Database db = lines();
    const std::vector<FieldDef> layout = {fd("見積NO", FieldType::Long, 0, "0"), fd("名称", FieldType::Text, 10),
                                          fd("備考", FieldType::Memo, 0, {}, false), fd("金額", FieldType::Currency, 0, "0"),
                                          fd("数量", FieldType::Double, 0, "0")};
    makeTable(db, "a", layout);
    makeTable(db, "b", layout);
    using Row = std::vector<std::pair<QString, QVariant>>;
    const std::vector<Row> rows = {
        {{"見積NO", 3}, {"名称", "三"}, {"金額", QVariant::fromValue(ob::rt::Money::fromScaled(15000))}, {"数量", 2}},
        {{"見積NO", "12"}, {"金額", 1.23456}, {"数量", "0.5"}, {"備考", "メモ"}},
        {{"名称", QVariant()}, {"見積NO", 2.5}, {"金額", QVariant()}},
        {},
    };
    TableWriter w(db, "b");
    for (const Row& row : rows) {
        Recordset rs = db.openRecordset("a");
        rs.addNew();
        const qint64 expected = rs["ID"].toLong();
        for (const auto& [name, value] : row) {
            rs[name].setValue(value);
            w.setValue(w.indexOf(name), value);
        }
        rs.update();
        EXPECT_EQ(w.insert(), expected);
    }
    EXPECT_EQ(storedRows(file("lines.db"), "b"), storedRows(file("lines.db"), "a"));

    // Copied from a pass over a table, every value is stored as setValue
    // stores what the pass gives, odd stored values included.
    {
        sqlite3* raw = nullptr;
        sqlite3_open(file("lines.db").toUtf8().constData(), &raw);
        sqlite3_exec(raw, "INSERT INTO a (見積NO, 名称, 備考, 金額, 数量) VALUES (2.5, 'x', NULL, 1.5, 3),"
                          " (4294967296, 123, 'メモ', '12', 'abc'), (7, 'ab𝄞cdefghi', 'ｍｅｍｏ', 99, 0.25), (8, 'ab𝄞cdefg', 'x', 1, 1)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    makeTable(db, "c", layout);
    makeTable(db, "d", layout);
    TableReader from(db, "a");
    TableWriter copies(db, "c"), sets(db, "d");
    while (from.next()) {
        for (const FieldDef& f : layout) {
            const int i = from.indexOf(f.name);
            const bool text = f.type == FieldType::Text || f.type == FieldType::Memo;
            QString viaCopy, viaSet;
            try {
                text ? copies.copyText(copies.indexOf(f.name), from, i) : copies.copyValue(copies.indexOf(f.name), from, i);
            } catch (const DaoError& e) {
                viaCopy = QString::number(e.number());
            }
            try {
                sets.setValue(sets.indexOf(f.name), text ? QVariant(from.toText(i)) : from.value(i));
            } catch (const DaoError& e) {
                viaSet = QString::number(e.number());
            }
            EXPECT_EQ(viaCopy, viaSet) << f.name.toStdString();
        }
        QString a, b;
        try {
            copies.insert();
        } catch (const DaoError& e) {
            a = QString::number(e.number());
        }
        try {
            sets.insert();
        } catch (const DaoError& e) {
            b = QString::number(e.number());
        }
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(storedRows(file("lines.db"), "c"), storedRows(file("lines.db"), "d"));

    EXPECT_DAO_ERROR(w.setValue(w.indexOf("名称"), QStringLiteral("12345678901")), err::FieldTooSmall);
    w.setValue(w.indexOf("ID"), 40);
    EXPECT_EQ(w.insert(), 40);
    EXPECT_EQ(w.insert(), 41);
    EXPECT_TRUE(w.remove(40));
    EXPECT_FALSE(w.remove(40));
    EXPECT_EQ(db.openRecordset("b").recordCount(), int(rows.size()) + 1);
    EXPECT_DAO_ERROR(w.indexOf("無い"), err::ItemNotFound);
}

// A value taken over from a pass is the writer's own once copied: the pass
// may move on, to the end even, before the row is added, and a field the
// next row leaves unset gets its default again, not the value before.
TEST_F(DaoTest, AWriterKeepsWhatItCopiedWhenThePassMovesOn)
{
    Database db = lines();
    const std::vector<FieldDef> layout = {fd("見積NO", FieldType::Long, 0, "0"), fd("名称", FieldType::Text, 10),
                                          fd("数量", FieldType::Double, 0, "0")};
    makeTable(db, "a", layout);
    makeTable(db, "b", layout);
    {
        Recordset rs = db.openRecordset("a");
        for (const auto& [no, name, qty] : {std::tuple{7, "七番目の名前", 1.5}, std::tuple{8, "八", 2.5}}) {
            rs.addNew();
            rs["見積NO"].setValue(no);
            rs["名称"].setValue(QString::fromUtf8(name));
            rs["数量"].setValue(qty);
            rs.update();
        }
    }
    TableReader from(db, "a");
    TableWriter to(db, "b");
    ASSERT_TRUE(from.next());
    for (const QString& f : {QStringLiteral("見積NO"), QStringLiteral("名称"), QStringLiteral("数量")})
        to.copyValue(to.indexOf(f), from, from.indexOf(f));
    ASSERT_TRUE(from.next());
    ASSERT_FALSE(from.next());
    to.insert();
    to.setValue(to.indexOf("見積NO"), 9);
    to.insert();
    Recordset rs = db.openRecordset("b");
    ASSERT_EQ(rs.recordCount(), 2);
    rs.moveFirst();
    EXPECT_EQ(rs["見積NO"].toLong(), 7);
    EXPECT_EQ(rs["名称"].toText(), QStringLiteral("七番目の名前"));
    EXPECT_EQ(rs["数量"].value().toDouble(), 1.5);
    rs.moveNext();
    EXPECT_EQ(rs["見積NO"].toLong(), 9);
    EXPECT_TRUE(rs["名称"].value().isNull());
    EXPECT_EQ(rs["数量"].value().toDouble(), 0);
}

// The opening tells a file that is no sound database by its header and
// schema without reading every page; damage further in is met where it is
// read, and a write that meets it changes nothing.
TEST_F(DaoTest, DamageIsToldAtOpeningOrWhereItIsRead)
{
    qint64 last = 0;
    {
        Database db = lines();
        Transaction t(db);
        TableWriter w(db, "積算2");
        for (int i = 0; i < 2000; ++i) {
            w.setValue(w.indexOf("階層パス"), "0_1_2");
            w.setValue(w.indexOf("名称"), QStringLiteral("名称%1").arg(i));
            last = w.insert();
        }
        t.commit();
        db.close();
    }
    const QByteArray sound = [&] {
        QFile f(file("lines.db"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_GT(sound.size(), 8 * 4096);
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return file(name);
    };
    auto bytes = [&](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Told at opening: a schema overwritten, a file cut short.
    QByteArray schema = sound;
    schema.replace(100, 3000, QByteArray(3000, '\xa5'));
    QByteArray cut = sound.left(sound.size() / 2);
    for (const auto& [name, damaged] : {std::pair{QStringLiteral("schema.db"), schema}, std::pair{QStringLiteral("cut.db"), cut}}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = write(name, damaged);
        try {
            Database::open(path);
            ADD_FAILURE() << "opened";
        } catch (const DaoError& e) {
            EXPECT_TRUE(e.number() == err::Corrupted || e.number() == err::UnrecognizedFormat) << e.what();
        }
        EXPECT_EQ(bytes(path), damaged);
    }

    // Met where it is read: the page of the last lines overwritten.
    QByteArray leaf = sound;
    leaf.replace(leaf.size() - 4096, 4096, QByteArray(4096, '\x5a'));
    const QString path = write(QStringLiteral("leaf.db"), leaf);
    {
        Database db = Database::open(path);
        EXPECT_DAO_ERROR(db.openRecordset("積算2"), err::Corrupted);
        Transaction t(db);
        TableWriter w(db, "積算2");
        EXPECT_TRUE(w.remove(1));
        EXPECT_DAO_ERROR(w.remove(last), err::Corrupted);
    }
    EXPECT_EQ(bytes(path), leaf);
    // The full check finds it.
    try {
        EXPECT_NE(checkDatabase(path), "ok");
    } catch (const DaoError& e) {
        EXPECT_EQ(e.number(), err::Corrupted);
    }
}

// The full check, on the open connection as on a closed file, finds damage
// that no read of the rows meets: an index whose entries disagree with its
// table's rows (a quick check leaves indexes against rows out and calls
// such a file sound). A sound file is "ok" either way.
TEST_F(DaoTest, TheFullCheckFindsAnIndexThatDisagreesWithItsRows)
{
    const QString path = file("lines.db");
    {
        Database db = lines();
        for (int i = 1; i <= 30; ++i)
            add(db, i, "0", 1, 100 + i);
        db.close();
    }
    auto raw = [&](const char* sql) { Raw(path, sql); };
    raw("CREATE INDEX \"積算2_並び\" ON \"積算2\" (\"見積NO\")");
    {
        Database db = Database::open(path);
        EXPECT_EQ(db.check(), "ok");
        EXPECT_EQ(db.openRecordset("積算2").recordCount(), 30);
    }
    EXPECT_EQ(checkDatabase(path), "ok");

    // The index's entries hold 見積NO, its definition now names ソートNO.
    raw("PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = 'CREATE INDEX \"積算2_並び\" ON \"積算2\" (\"ソートNO\")' WHERE name = '積算2_並び'");
    {
        Database db = Database::open(path);
        const QString found = db.check();
        EXPECT_NE(found, "ok");
        EXPECT_TRUE(found.contains(u"積算2_並び")) << found.toStdString();
        // What the check read stays usable on the same connection.
        EXPECT_EQ(db.openRecordset("積算2").recordCount(), 30);
    }
    EXPECT_NE(checkDatabase(path), "ok");
}

namespace {

// What a file holds, as the kept copies compare it: empty only without a row
// in any table, the same digest for the same tables and rows whatever the
// layer stored of its own, another one for any change of a definition or of
// a value, its kind included.
TEST_F(DaoTest, ContentsTellAnEmptyFileAndTheSameData)
{
    const QString a = file("a.mdb");
    {
        Database db = Database::create(a);
        makeTable(db, "積算1", {fd("工事名称", FieldType::Text, 100), fd("見積金額", FieldType::Currency, 0, "0")});
        db.close();
    }
    EXPECT_TRUE(contentsOf(a).empty);
    Raw(a, "INSERT INTO 積算1 (ID, 工事名称, 見積金額) VALUES (1, '一番', 10000)");
    const Contents base = contentsOf(a);
    EXPECT_FALSE(base.empty);
    // The layer's own store of query texts is no data of the file's.
    {
        Database db = Database::open(a);
        db.createQueryDef("Main001", "SELECT * FROM 積算1");
        db.close();
    }
    EXPECT_EQ(contentsOf(a).digest, base.digest);
    const struct {
        const char* change;
        const char* undo;
    } changes[] = {
        {"UPDATE 積算1 SET 工事名称 = '二番'", "UPDATE 積算1 SET 工事名称 = '一番'"},
        {"UPDATE 積算1 SET 工事名称 = CAST('一番' AS BLOB)", "UPDATE 積算1 SET 工事名称 = '一番'"},
        {"UPDATE 積算1 SET 見積金額 = 10001", "UPDATE 積算1 SET 見積金額 = 10000"},
        {"UPDATE 積算1 SET 工事名称 = NULL", "UPDATE 積算1 SET 工事名称 = '一番'"},
        {"INSERT INTO 積算1 (ID) VALUES (2)", "DELETE FROM 積算1 WHERE ID = 2"},
        {"CREATE TABLE 顧客 (顧客NO INTEGER)", "DROP TABLE 顧客"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        Raw(a, c.change);
        EXPECT_NE(contentsOf(a).digest, base.digest);
        Raw(a, c.undo);
        EXPECT_EQ(contentsOf(a).digest, base.digest);
    }
    // Another file with the same rows holds the same data.
    const QString b = file("b.mdb");
    ASSERT_TRUE(QFile::copy(a, b));
    EXPECT_EQ(contentsOf(b).digest, base.digest);
    EXPECT_DAO_ERROR(contentsOf(file("none.mdb")), err::PathFileAccess);
}

} // namespace
