// A database file opened from disk, over arbitrary bytes, and every value of
// its rows: the file is opened as the program opens its data files, each
// table is read whole through a recordset (every field as a value, a Long, a
// double, a text and an amount) and through a table reader, and each stored
// query is opened, every parameter it takes given 1, and its rows read. A
// file or a value the layer cannot read is its own error (DaoError, or the
// run-time error of a value no Long holds); nothing else may escape, crash
// or hang.
#include "dao/Dao.h"
#include "runtime/errors.h"

#include "../FuzzCheck.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>

using namespace ob::dao;

namespace {

const QString& InputFile()
{
    static QTemporaryDir folder;
    static const QString path = folder.path() + QStringLiteral("/input.mdb");
    return path;
}

// Runs one read; the layer's own refusals end it, anything else escapes.
template <class Read>
void Refusable(Read&& read)
{
    try {
        read();
    } catch (const DaoError&) {
    } catch (const ob::rt::RuntimeError& e) {
        fuzz::check(e.number() == ob::rt::ErrOverflow);
    }
}

constexpr int kRowsRead = 200;   // of each table, so that a large file stays quick

void ReadFields(const Recordset& rs)
{
    for (int i = 0; i < rs.fieldCount(); ++i) {
        const Field f = rs.field(i);
        Refusable([&] { (void)f.value(); });
        Refusable([&] { (void)f.isNull(); });
        Refusable([&] { (void)f.toLong(); });
        Refusable([&] { (void)f.toDouble(); });
        Refusable([&] { (void)f.toText(); });
        Refusable([&] { (void)f.money(); });
    }
}

void ReadTable(const Database& db, const QString& name)
{
    Refusable([&] {
        Recordset rs = db.openRecordset(name);
        (void)rs.recordCount();
        for (int n = 0; n < kRowsRead && !rs.eof(); ++n) {
            ReadFields(rs);
            rs.moveNext();
        }
        if (rs.recordCount() > 0) {
            rs.moveLast();
            ReadFields(rs);
        }
    });
    Refusable([&] {
        TableReader reader(db, name);
        for (int n = 0; n < kRowsRead && reader.next(); ++n)
            for (const FieldDef& f : db.tableDef(name).fields()) {
                const int i = reader.indexOf(f.name);
                Refusable([&] { (void)reader.value(i); });
                Refusable([&] { (void)reader.toLong(i); });
                Refusable([&] { (void)reader.toText(i); });
            }
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile::remove(InputFile());
    std::FILE* out = std::fopen(QFile::encodeName(InputFile()).constData(), "wb");
    fuzz::check(out && std::fwrite(data, 1, size, out) == size && std::fclose(out) == 0);
    Refusable([&] {
        Database db = Database::open(InputFile());
        QStringList tables;
        Refusable([&] { tables = db.tableDefNames(); });
        for (const QString& name : tables)
            ReadTable(db, name);
        QStringList queries;
        Refusable([&] { queries = db.queryDefNames(); });
        for (const QString& name : queries)
            Refusable([&] {
                QueryDef q = db.queryDef(name);
                for (const QString& parameter : q.parameterNames())
                    q.setParameter(parameter, 1);
                Recordset rs = q.openRecordset();
                for (int n = 0; n < kRowsRead && !rs.eof(); ++n) {
                    ReadFields(rs);
                    rs.moveNext();
                }
            });
        db.close();
    });
    return 0;
}
