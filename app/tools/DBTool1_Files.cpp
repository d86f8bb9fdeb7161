// The file side of the maintenance: which files may stand in for a live
// database, and the replacement of a live database file by a checked one
// written beside it (the compaction).
#include "DBTool1_Files.h"

#include "DBSchema.h"
#include "FrameDb.h"

#include "dao/Dao.h"
#include "dao/FileClaim.h"
#include "runtime/faultpoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DBTool1 {

namespace {

QString Kind_Name(Kind kind)
{
    return kind == Kind::Sekisan ? QStringLiteral("見積データ") : QStringLiteral("マスターデータ");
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
        if (!(kind == Kind::Tanka ? DBSchema::Has_Tanka_Layout(db) : DBSchema::Has_Sekisan_Layout(db)))
            return notOurs;
    } catch (const ob::dao::DaoError&) {
        return QStringLiteral("選択されたファイルは壊れています。");
    }
    return {};
}

namespace {
// The file's header: the engine counts every change of the file in it.
QByteArray Header(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(100) : QByteArray();
}
} // namespace

QString Compact_File(const QString& live, const QString& temp, Kind kind)
{
    const QString name = QFileInfo(live).fileName();
    QByteArray before;
    if (const ob::dao::FileClaim claim = ob::dao::FileClaim::take(live))
        before = Header(live);
    else
        return name + QStringLiteral("：他のプログラムで使用中です。");
    if (FrameDb::Remove_Left_Over(temp) != 0)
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
    // Nobody may have written the file since it was compacted, nor start now.
    const ob::dao::FileClaim claim = ob::dao::FileClaim::take(live);
    if (!claim || Header(live) != before) {
        QFile::remove(temp);
        return name + QStringLiteral("：他のプログラムで使用中です。");
    }
    if (const int err = FrameDb::Replace_File(temp, live)) {
        QFile::remove(temp);
        return name + QStringLiteral("：置き換えできませんでした。(Err = %1)").arg(err);
    }
    return {};
}

} // namespace DBTool1
