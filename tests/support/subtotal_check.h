// Whether every line of an estimate that heads a lower level agrees with
// that level as the stored lines give it, read from the database file
// straight (its own connection, plain SQL): a subtotal line holds its
// level's five sums, a composite item its level's sums as unit values and
// its amounts from them by its quantity (rounded half up to the yen).
#pragma once

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <vector>

namespace ob::testsupport {

struct Stored_Line {
    long long id = 0;
    QString path, name;
    int level = 0, ko = 0, zaiseki = 0;
    double quantity = 0;
    long long genka = 0, tanka = 0, shiire = 0;   // scaled by 10,000
    long long amounts[5] = {};                    // 原価金額, 金額, 利益, 仕入原価金額, 最終利益
};

inline std::vector<Stored_Line> Read_Stored_Lines(sqlite3* db, const char* table, int no)
{
    const bool detail = QString::fromUtf8(table) == QStringLiteral("積算2");
    const QString sql =
        QStringLiteral("SELECT ID, 階層パス, 階層, %1, 原価金額, 金額, 利益, 仕入原価金額, 最終利益 FROM %2 WHERE 見積NO = %3")
            .arg(detail ? QStringLiteral("子, 材積_FLG, 数量, 原価, 単価, 仕入原価, 名称") : QStringLiteral("0, 0, 0, 0, 0, 0, 材種"),
                 QString::fromUtf8(table))
            .arg(no);
    sqlite3_stmt* st = nullptr;
    std::vector<Stored_Line> out;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Stored_Line l;
        l.id = sqlite3_column_int64(st, 0);
        l.path = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).trimmed();
        l.level = sqlite3_column_int(st, 2);
        l.ko = sqlite3_column_int(st, 3);
        l.zaiseki = sqlite3_column_int(st, 4);
        l.quantity = sqlite3_column_double(st, 5);
        l.genka = sqlite3_column_int64(st, 6);
        l.tanka = sqlite3_column_int64(st, 7);
        l.shiire = sqlite3_column_int64(st, 8);
        l.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 9)));
        for (int k = 0; k < 5; ++k)
            l.amounts[k] = sqlite3_column_int64(st, 10 + k);
        out.push_back(l);
    }
    sqlite3_finalize(st);
    return out;
}

// The names of the head lines of estimate `no` whose figures disagree with
// their levels, each with what it holds and what its level adds up to.
// Empty when everything adds up.
inline QStringList Stale_Subtotals(const QString& dbPath, int no)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("cannot open ") + dbPath};
    }
    const std::vector<Stored_Line> lines = Read_Stored_Lines(db, "積算2", no);
    const std::vector<Stored_Line> timber = Read_Stored_Lines(db, "材積1", no);
    sqlite3_close(db);
    using Sums = std::vector<long long>;
    std::map<QString, Sums> detailSums, timberSums;
    auto add = [](std::map<QString, Sums>& to, const Stored_Line& l) {
        Sums& s = to[l.path + u'|' + QString::number(l.level)];
        s.resize(5);
        for (int k = 0; k < 5; ++k)
            s[size_t(k)] += l.amounts[k];
    };
    for (const Stored_Line& l : lines)
        add(detailSums, l);
    for (const Stored_Line& t : timber)
        add(timberSums, t);
    QStringList stale;
    auto halfUp = [](double scaled) { return std::llround(scaled / 10000.0) * 10000; };
    for (const Stored_Line& l : lines) {
        if (l.ko == 0)
            continue;
        const QString key = l.path + u'_' + QString::number(l.id) + u'|' + QString::number(l.level + 1);
        const std::map<QString, Sums>& from = l.zaiseki == 1 ? timberSums : detailSums;
        const auto it = from.find(key);
        if (it == from.end())
            continue;
        const Sums& s = it->second;
        QStringList wrong;
        if (l.ko == 1) {
            for (int k = 0; k < 5; ++k)
                if (l.amounts[k] != s[size_t(k)])
                    wrong << QStringLiteral("amount %1: %2 held, %3 summed").arg(k).arg(l.amounts[k]).arg(s[size_t(k)]);
        } else {
            if (l.genka != s[0] || l.tanka != s[1] || l.shiire != s[3])
                wrong << QStringLiteral("unit values %1/%2/%3 held, %4/%5/%6 summed")
                             .arg(l.genka).arg(l.tanka).arg(l.shiire).arg(s[0]).arg(s[1]).arg(s[3]);
            if (l.amounts[1] != halfUp(double(s[1]) * l.quantity) || l.amounts[0] != halfUp(double(s[0]) * l.quantity))
                wrong << QStringLiteral("amounts %1/%2 held for quantity %3").arg(l.amounts[0]).arg(l.amounts[1]).arg(l.quantity);
        }
        if (!wrong.isEmpty())
            stale << l.name + QStringLiteral(": ") + wrong.join(QStringLiteral("; "));
    }
    return stale;
}

// The stored 金額 of a line, in yen.
inline double Stored_Amount(const QString& dbPath, long long id)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    double v = -1;
    if (sqlite3_prepare_v2(db, QStringLiteral("SELECT 金額 FROM 積算2 WHERE ID = %1").arg(id).toUtf8().constData(), -1,
                           &st, nullptr)
            == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        v = double(sqlite3_column_int64(st, 0)) / 10000.0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

} // namespace ob::testsupport
