// The file side of the maintenance: which files may stand in for a live
// database, and the replacement of a live database file by a checked one
// written beside it (compaction and restore).
#include "DBTool1_Files.h"

#include "DBSchema.h"
#include "FrameDb.h"

#include "dao/Dao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace DBTool1 {

namespace {

std::vector<DBSchema::Table> Tables_Of(Kind kind)
{
    if (kind == Kind::Tanka)
        return {DBSchema::Index_Table()};
    return DBSchema::Sekisan_Tables();
}

QString Kind_Name(Kind kind)
{
    return kind == Kind::Sekisan ? QStringLiteral("見積データ") : QStringLiteral("マスターデータ");
}

bool Has_Layout(ob::dao::Database& db, const DBSchema::Table& t)
{
    if (!db.hasTable(t.Name))
        return false;
    QStringList names;
    for (const ob::dao::FieldDef& f : db.tableDef(t.Name).fields())
        names << f.name;
    if (!names.contains(t.Key))
        return false;
    return std::all_of(t.Fields.begin(), t.Fields.end(), [&](const ob::dao::FieldDef& f) { return names.contains(f.name); });
}

bool Sync_File(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString Database_Refusal(const QString& path, Kind kind)
{
    const QString notOurs = QStringLiteral("選択されたファイルは") + Kind_Name(kind) + QStringLiteral("のファイルではありません。");
    QString check;
    try {
        check = ob::dao::checkDatabase(path);
    } catch (const ob::dao::DaoError& e) {
        if (e.number() == ob::dao::err::UnrecognizedFormat)
            return notOurs;
        return QStringLiteral("選択されたファイルは壊れています。");
    }
    if (check != u"ok")
        return QStringLiteral("選択されたファイルは壊れています。");
    try {
        ob::dao::Database db = ob::dao::Database::open(path);
        for (const DBSchema::Table& t : Tables_Of(kind))
            if (!Has_Layout(db, t))
                return notOurs;
    } catch (const ob::dao::DaoError&) {
        return QStringLiteral("選択されたファイルは壊れています。");
    }
    return {};
}

QString Beside(const QString& live, const QString& name)
{
    return QFileInfo(live).absoluteDir().filePath(name);
}

QString Kept_Copy_Path(const QString& live, const QString& mark)
{
    const QFileInfo li(live);
    return li.absoluteDir().filePath(li.completeBaseName() + mark + QLatin1Char('.') + li.suffix());
}

int Put_In_Place(const QString& checked, const QString& live)
{
    if (!Sync_File(checked))
        return 75;
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(checked).constData(), QFile::encodeName(live).constData(), ec);
    if (ec)
        return ec == std::errc::no_space_on_device ? 61 : ec == std::errc::permission_denied ? 70 : 75;
    Sync_File(QFileInfo(live).absolutePath());
    return 0;
}

int Remove_Stale(const QString& temp)
{
    if (QFileInfo::exists(temp) && !QFile::remove(temp))
        return 70;
    return 0;
}

QString Compact_File(const QString& live, const QString& temp, Kind kind)
{
    const QString name = QFileInfo(live).fileName();
    if (Remove_Stale(temp) != 0)
        return name + QStringLiteral("：") + QFileInfo(temp).fileName() + QStringLiteral(" を削除できません。");
    try {
        ob::dao::compactDatabase(live, temp);
    } catch (const ob::dao::DaoError& e) {
        QFile::remove(temp);
        return name + QStringLiteral("：") + e.description();
    }
    if (!Database_Refusal(temp, kind).isEmpty()) {
        QFile::remove(temp);
        return name + QStringLiteral("：最適化したファイルを確認できませんでした。");
    }
    if (const int err = Put_In_Place(temp, live)) {
        QFile::remove(temp);
        return name + QStringLiteral("：置き換えできませんでした。(Err = %1)").arg(err);
    }
    return {};
}

} // namespace DBTool1
