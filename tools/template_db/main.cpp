// Writes the empty template databases "OBSIni.mdb" (the four tables of the
// estimate database, no rows) and "OBTIni.mdb" (the master index, no rows)
// into a folder, and gives the folder its live databases "OBSekisan10.mdb"
// and "OBTanka10.mdb" copied from them where they are missing. A live
// database already there is never touched; a template that comes out the
// same as the one there is left as it was.
#include "DBSchema.h"
#include "ReplaceFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

bool writeTemplate(const QDir& dir, const QString& name, const std::vector<DBSchema::Table>& tables)
{
    const QString target = dir.filePath(name);
    const QString temp = ob::datafiles::Temporary_For(target);
    try {
        ob::dao::Database db = ob::dao::Database::create(temp);
        for (const DBSchema::Table& t : tables)
            DBSchema::Create_Table(db, t);
        db.close();
    } catch (const ob::dao::DaoError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), e.what());
        QFile::remove(temp);
        return false;
    }
    if (!ob::datafiles::Replace_If_Changed(temp, target)) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(target));
        return false;
    }
    return true;
}

bool copyIfMissing(const QDir& dir, const QString& from, const QString& to)
{
    if (QFile::exists(dir.filePath(to)))
        return true;
    const QString temp = dir.filePath(to) + QStringLiteral(".new");
    QFile::remove(temp);
    if (!QFile::copy(dir.filePath(from), temp) || !QFile::rename(temp, dir.filePath(to))) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(dir.filePath(to)));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ob_template_db <data folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "%s: no such folder\n", argv[1]);
        return 1;
    }
    bool ok = writeTemplate(dir, QStringLiteral("OBSIni.mdb"), DBSchema::Sekisan_Tables())
              && writeTemplate(dir, QStringLiteral("OBTIni.mdb"), {DBSchema::Index_Table()});
    ok = ok && copyIfMissing(dir, QStringLiteral("OBSIni.mdb"), QStringLiteral("OBSekisan10.mdb"))
         && copyIfMissing(dir, QStringLiteral("OBTIni.mdb"), QStringLiteral("OBTanka10.mdb"));
    return ok ? 0 : 1;
}
