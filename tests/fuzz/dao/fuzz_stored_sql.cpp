// The SQL texts a database file brings with it, over arbitrary bytes: its
// stored queries (which may read one another), a sort order, a statement and
// a column's declared type. The input is split at NUL bytes: the first piece
// is the query read, the following ones the stored queries Q1, Q2, ... it
// may name; the first two also serve as the declared type and the default.
// A text the layer cannot read is its own error (DaoError); nothing else
// may escape, crash or hang.
#include "dao/Dao.h"
#include "dao/JetSql.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList pieces;
    for (const QByteArray& p : bytes.split('\0'))
        pieces << QString::fromUtf8(p);
    const QString sql = pieces.value(0);
    const auto lookup = [&](const QString& name) -> std::optional<QString> {
        if (!name.startsWith(u'Q', Qt::CaseInsensitive))
            return std::nullopt;
        bool ok = false;
        const int k = name.mid(1).toInt(&ok);
        if (!ok || k < 1 || k >= pieces.size())
            return std::nullopt;
        return pieces[k];
    };
    using namespace ob::dao;
    try {
        (void)jet::translateSelect(sql, lookup);
    } catch (const DaoError&) {
    }
    try {
        QStringList names;
        (void)jet::translateSort(sql, &names);
    } catch (const DaoError&) {
    }
    try {
        (void)jet::parseStatement(sql);
    } catch (const DaoError&) {
    }
    try {
        (void)jet::fieldFromDecl(QStringLiteral("f"), pieces.value(1), pieces.value(2), size % 2 == 0);
    } catch (const DaoError&) {
    }
    return 0;
}
