/*
 * Makes the estimate database on demand and copies it into a benchmark's folder. A copy of the
 * ready file is emptied of its estimates and customers and refilled in one transaction, then
 * renamed into place, so a finished file is reused by later runs. The numbers of rows come from
 * one constant shape, and the varied values from one number sequence. The order in which values
 * are drawn is therefore part of the result: one draw more or less changes everything filled after
 * it.
 */
#include "LargeEstimateFile.h"

#include "PlainSqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdint>
#include <cstdio>

namespace benchdata {

namespace {

const Large_File_Shape Shape;

// A fixed sequence of numbers, so that every build makes the same file.
class Sequence {
public:
    // Gives 0 to below - 1; `below` must be positive, as the remainder divides by it. The shift
    // drops the low bits, which repeat after short periods in a generator of this kind, and the 31
    // bits left fit an int.
    int Next(int below)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state_ >> 33) % std::uint64_t(below));
    }

private:
    std::uint64_t state_ = 20260401;
};

constexpr std::array Item_Names{"外部足場架払", "ベタ基礎 配筋", "土台 桧 防腐処理", "ガルバリウム鋼板葺",
                                "窯業系サイディング張", "クロス貼 量産品", "給排水配管 一式", "照明器具取付",
                                "アルミサッシ 複層硝子", "玄関土間 モルタル金鏝"};
constexpr std::array Specs{"W910×H2400", "105角 L=4000", "厚0.35 横葺", "t=16 縦張", "防火認定品", "呼び径20"};
constexpr std::array Units{"式", "ｍ2", "本", "ｍ", "箇所", "枚"};
constexpr std::array Woods{"杉", "桧", "米松", "ホワイトウッド", "米栂"};

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) { return plainsqlite::prepare(db, sql); }

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which the callers need because
// many pass temporaries. An empty array is stored as an empty text, not as NULL.
void Text(sqlite3* db, sqlite3_stmt* st, int i, const QByteArray& s)
{
    plainsqlite::bindCheck(db, sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT));
}

void Int(sqlite3* db, sqlite3_stmt* st, int i, qint64 v) { plainsqlite::bindCheck(db, sqlite3_bind_int64(st, i, v)); }

void Real(sqlite3* db, sqlite3_stmt* st, int i, double v) { plainsqlite::bindCheck(db, sqlite3_bind_double(st, i, v)); }

constexpr qint64 Yen = 10000;   // money columns hold ten-thousandths

// Holds one prepared insert for each table and the running keys. Customers() comes before the
// Estimate() calls, whose headers refer to the customer numbers. The connection is borrowed and
// must outlive the object.
class Filler {
public:
    explicit Filler(sqlite3* db) : db_(db)
    {
        customer_ = Prepare(db, "INSERT INTO 顧客 (顧客NO, ソートNO, 会社名ﾌﾘｶﾞﾅ, 会社名, 顧客名ﾌﾘｶﾞﾅ, 顧客名, 〒番号, 住所, 電話, FAX) "
                                "VALUES (?1, ?2, 'ﾔﾏﾀﾞｺｳﾑﾃﾝ', ?3, 'ﾔﾏﾀﾞﾀﾛｳ', '山田太郎', '100-0001', ?4, '03-1234-5678', '03-1234-5679')");
        header_ = Prepare(db, "INSERT INTO 積算1 (見積NO, 工事NO, 担当者, 顧客NO1, 顧客NO2, 工事名称, 現場地番, 工事概要, 支払条件, "
                              "見積作成日, 有効期限日, 総工費, 見積金額, 原価金額, 仕入原価金額, 備考, 原価・定価, 仕入原価) "
                              "VALUES (?1, ?2, '営業部 佐藤', ?3, ?4, ?5, ?6, '木造二階建て 延床 120.5ｍ2 新築', "
                              "'契約時 30% 上棟時 30% 完成時 40%', '08/04/01', '08/05/01', ?7, ?7, ?8, ?8, ?9, 1, 0)");
        // Numbered parameters fill several columns from one bind: ?15 is both unit prices, and
        // ?12, ?13, ?14 and ?17 serve the purchase and final columns as well.
        line_ = Prepare(db, "INSERT INTO 積算2 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材積_FLG, 名称, 規格・仕様, 単位, 数量, "
                            "原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, 最終利益, 備考, "
                            "グループ, 分類_1, 分類_2, 分類_3) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                            "?14, ?15, ?15, ?16, ?17, ?12, ?13, ?14, ?17, ?18, ?19, ?20, ?21, 0)");
        timber_ = Prepare(db, "INSERT INTO 材積1 (ID, 見積NO, 階層パス, 階層, ソートNO, 子, 材種, 丸太, 長, 厚, 幅, 材積, 等級, 数量, "
                              "材積合計, 原価, 原価金額, 利益率, 単価, 売単価, 金額, 利益, 仕入原価, 仕入原価金額, 最終利益率, "
                              "最終利益, 備考, グループ) VALUES (?1, ?2, ?3, ?4, ?5, 0, ?6, 0, 4.0, 0.105, 0.105, ?7, '特一等', "
                              "?8, ?9, ?10, ?11, 0.25, ?12, ?12, ?13, ?14, ?10, ?11, 0.25, ?14, '', 1)");
    }

    // sqlite3_close refuses a connection with unfinalized statements, so this must run before Make
    // closes it.
    ~Filler()
    {
        for (sqlite3_stmt* st : {customer_, header_, line_, timber_})
            sqlite3_finalize(st);
    }

    void Customers()
    {
        for (int k = 0; k < Shape.Customers; ++k) {
            // Customer numbers are the odd ones, 1, 3, 5 and so on up to 399 for 200 customers;
            // the headers draw theirs by the same formula and so hit an existing customer.
            Int(db_, customer_, 1, 1 + 2 * k);
            Int(db_, customer_, 2, 10 * (1 + seq_.Next(Shape.Customers)));
            Text(db_, customer_, 3, QStringLiteral("山田工務店 第%1営業所").arg(k + 1).toUtf8());
            Text(db_, customer_, 4, QStringLiteral("東京都千代田区千代田%1丁目%2番地").arg(1 + k % 9).arg(k + 1).toUtf8());
            plainsqlite::stepDone(db_, customer_);
        }
    }

    void Estimate(int e)
    {
        // Each estimate has its own pair of numbers, 1 or 2 for e = 0 and 3 or 4 for e = 1, so
        // numbers rise and never repeat.
        const qint64 no = 1 + 2 * e + seq_.Next(2);   // estimates deleted in between
        no_ = no;
        Int(db_, header_, 1, no);
        Int(db_, header_, 2, 1000 + e);
        Int(db_, header_, 3, 1 + 2 * seq_.Next(Shape.Customers));
        Int(db_, header_, 4, seq_.Next(4) == 0 ? 1 + 2 * seq_.Next(Shape.Customers) : 0);
        Text(db_, header_, 5, QStringLiteral("%1様邸 新築工事").arg(e + 1).toUtf8());
        Text(db_, header_, 6, QStringLiteral("埼玉県さいたま市浦和区高砂%1-%2-%3").arg(1 + e % 5).arg(e % 30).arg(e % 17).toUtf8());
        // The header's amounts follow from e alone; they are not sums of the lines below.
        Int(db_, header_, 7, (20'000'000 + 1000 * e) * Yen);
        Int(db_, header_, 8, (15'000'000 + 800 * e) * Yen);
        Text(db_, header_, 9, e % 3 == 0 ? QByteArray("地盤調査の結果により基礎仕様を変更する場合があります。") : QByteArray());
        plainsqlite::stepDone(db_, header_);
        timberLeft_ = Shape.Timber;
        for (int t = 1; t <= Shape.Tops; ++t) {
            // A line's path is its parent's path with the parent's ID added: under a top line with
            // ID 5 the path is "0_5", and under that one's child 7 it is "0_5_7".
            const qint64 top = Line("0", 1, t, true);
            const QByteArray topPath = "0_" + QByteArray::number(top);
            for (int m = 1; m <= Shape.Middles; ++m) {
                const qint64 middle = Line(topPath, 2, m, true);
                const QByteArray middlePath = topPath + '_' + QByteArray::number(middle);
                for (int l = 1; l <= Shape.Leaves; ++l) {
                    // Only the first leaf of a middle line takes timber, ten lines at most, so 30
                    // timber lines use the first three middle lines.
                    const bool timber = timberLeft_ > 0 && l == 1;
                    const qint64 leaf = Line(middlePath, 3, l, false, timber);
                    if (timber)
                        Timber(middlePath + '_' + QByteArray::number(leaf));
                }
            }
        }
    }

private:
    qint64 Line(const QByteArray& path, int level, int sort, bool parent, bool timber = false)
    {
        // IDs usually rise by 1, and about one time in eight by 2 to 4. The counter runs on
        // through all estimates, keeping IDs unique in the table.
        id_ += 1 + (seq_.Next(8) == 0 ? 1 + seq_.Next(3) : 0);   // lines deleted in between
        const int item = seq_.Next(int(Item_Names.size()));
        // A leaf's quantity is a whole number from 1 to 100 or, about one time in four, a multiple
        // of 0.25 up to 100.75.
        const double quantity = parent ? 1 : seq_.Next(4) == 0 ? 1 + seq_.Next(400) / 4.0 : 1 + seq_.Next(100);
        const qint64 cost = parent ? 0 : (500 + 10 * seq_.Next(5000)) * Yen;
        // A quarter on the cost is a fifth of the price, matching the 0.2 bound below: cost 1,000
        // yen, price 1,250, profit 250.
        const qint64 price = cost + cost / 4;
        Int(db_, line_, 1, id_);
        Int(db_, line_, 2, no_);
        Text(db_, line_, 3, path);
        Int(db_, line_, 4, level);
        Int(db_, line_, 5, sort);
        Int(db_, line_, 6, parent ? 1 : 0);
        Int(db_, line_, 7, timber ? 1 : 0);
        Text(db_, line_, 8, Item_Names[size_t(item)]);
        Text(db_, line_, 9, Specs[size_t(seq_.Next(int(Specs.size())))]);
        Text(db_, line_, 10, Units[size_t(seq_.Next(int(Units.size())))]);
        Real(db_, line_, 11, quantity);
        Int(db_, line_, 12, cost);
        // Costs are multiples of 10 yen and quantities of 0.25, so these products are exact and
        // the cast cuts nothing off: amount less cost amount equals profit.
        Int(db_, line_, 13, qint64(cost * quantity));
        Real(db_, line_, 14, 0.2);
        Int(db_, line_, 15, price);
        Int(db_, line_, 16, qint64(price * quantity));
        Int(db_, line_, 17, qint64((price - cost) * quantity));
        Text(db_, line_, 18, seq_.Next(3) == 0 ? QByteArray("現場搬入費 別途") : QByteArray());
        Int(db_, line_, 19, 1 + item);
        Int(db_, line_, 20, level);
        Int(db_, line_, 21, sort);
        plainsqlite::stepDone(db_, line_);
        return id_;
    }

    void Timber(const QByteArray& path)
    {
        for (int k = 1; k <= 10 && timberLeft_ > 0; ++k, --timberLeft_) {
            wood_ += 1 + seq_.Next(2);
            const double quantity = 1 + seq_.Next(40);
            // The same length, thickness and width stand as literals in the timber insert; change
            // them together.
            const double volume = 4.0 * 0.105 * 0.105;
            const qint64 cost = (60'000 + 100 * seq_.Next(400)) * Yen;
            Int(db_, timber_, 1, wood_);
            Int(db_, timber_, 2, no_);
            Text(db_, timber_, 3, path);
            Int(db_, timber_, 4, 4);
            Int(db_, timber_, 5, k);
            Text(db_, timber_, 6, Woods[size_t(seq_.Next(int(Woods.size())))]);
            Real(db_, timber_, 7, volume);
            Real(db_, timber_, 8, quantity);
            Real(db_, timber_, 9, volume * quantity);
            Int(db_, timber_, 10, cost);
            // The volume has no exact binary form, so these amounts are truncated, and cost plus
            // profit may miss the sale amount by a ten-thousandth of a yen.
            Int(db_, timber_, 11, qint64(cost * volume * quantity));
            Int(db_, timber_, 12, cost + cost / 4);
            Int(db_, timber_, 13, qint64((cost + cost / 4) * volume * quantity));
            Int(db_, timber_, 14, qint64(cost / 4 * volume * quantity));
            plainsqlite::stepDone(db_, timber_);
        }
    }

    sqlite3* db_;
    sqlite3_stmt *customer_, *header_, *line_, *timber_;
    Sequence seq_;
    qint64 no_ = 0, id_ = 0, wood_ = 0;
    int timberLeft_ = 0;
};

void Make(const QString& pristine, const QString& path)
{
    // Filled under another name, so a run that stops halfway leaves no incomplete file at `path`.
    // The leftover is removed first because QFile::copy does not overwrite.
    const QString temp = path + QStringLiteral(".making");
    QFile::remove(temp);
    if (!QFile::copy(pristine, temp)) {
        std::fprintf(stderr, "large file: cannot copy %s\n", qPrintable(pristine));
        std::abort();
    }
    sqlite3* db = plainsqlite::open(temp);
    // Without the one transaction, every insert would be committed to disk by itself, for some
    // 280,000 rows.
    plainsqlite::exec(db, "BEGIN; DELETE FROM 積算2; DELETE FROM 材積1; DELETE FROM 積算1; DELETE FROM 顧客;");
    {
        // The block ends the statements' life before the commit and the close.
        Filler fill(db);
        fill.Customers();
        for (int e = 0; e < Shape.Estimates; ++e)
            fill.Estimate(e);
    }
    plainsqlite::exec(db, "COMMIT");
    plainsqlite::check(db, sqlite3_close(db), "close");
    // QFile::rename does not replace an existing file.
    QFile::remove(path);
    if (!QFile::rename(temp, path))
        std::abort();
}

const QString Pristine = QStringLiteral(OB_PRISTINE_DATA_DIR);

// OB_BENCH_DATA_DIR from the environment names the folder for a build folder
// the run may not write; without it, the build folder's bench-data.
QString Bench_Data_Folder()
{
    // A variable set to an empty text counts as not set.
    const QString set = qEnvironmentVariable("OB_BENCH_DATA_DIR");
    return set.isEmpty() ? QStringLiteral(OB_BENCH_DATA_DIR) : set;
}
const QString Sekisan_Name = QStringLiteral("OBSekisan10.mdb");

} // namespace

QString Large_Estimate_File()
{
    // The folder's name changes with the shape of the file it holds.
    const QString folder = (Bench_Data_Folder() + QStringLiteral("/large-%1x%2")).arg(Shape.Estimates).arg(Shape.Lines_Per_Estimate());
    const QString path = folder + u'/' + Sekisan_Name;
    // Made again when missing or older than the ready file. A change to the filling code alone
    // does not trigger this; the kept file must then be deleted by hand.
    if (!QFileInfo::exists(path) || QFileInfo(path).lastModified() < QFileInfo(Pristine + u'/' + Sekisan_Name).lastModified()) {
        QDir().mkpath(folder);
        std::fprintf(stderr, "making the large estimate file %s ...\n", qPrintable(path));
        Make(Pristine + u'/' + Sekisan_Name, path);
    }
    return path;
}

void Copy_Large_Data_Folder(const QString& folder)
{
    const QString large = Large_Estimate_File();
    for (const QString& f : QDir(Pristine).entryList(QDir::Files)) {
        // QFile::copy fails on an existing target, hence the removal. `folder` itself must exist
        // already, or the copy aborts the run.
        QFile::remove(folder + u'/' + f);
        if (!QFile::copy(f == Sekisan_Name ? large : Pristine + u'/' + f, folder + u'/' + f))
            std::abort();
    }
}

// Worked out from the shape without opening the file: 300 × 900 = 270,000 lines and 300 × 30 =
// 9,000 timber lines. The timber count holds while an estimate's middle lines, at ten each, have
// room for it.
Large_File_Rows Large_File_Row_Counts()
{
    const int lines = Shape.Estimates * Shape.Lines_Per_Estimate();
    return {Shape.Estimates, lines, Shape.Estimates * Shape.Timber, Shape.Customers};
}

} // namespace benchdata
