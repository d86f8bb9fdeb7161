/*
 * Compares a finished temporary file with its target in blocks of 64 KiB, then either drops it or
 * renames it over the target. The caller writes the file between Temporary_For and
 * Replace_If_Changed.
 */
#include "ReplaceFile.h"

#include <QFile>

#include <cstdio>

namespace ob::datafiles {

namespace {

bool Same_Bytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    // A target that does not exist yet fails to open and so counts as different, which leads on to
    // the rename.
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

} // namespace

QString Temporary_For(const QString& target)
{
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    return temp;
}

bool Replace_If_Changed(const QString& temp, const QString& target, QString* error)
{
    if (Same_Bytes(temp, target)) {
        QFile::remove(temp);
        return true;
    }
    // rename(2) replaces the target in one step; QFile::rename refuses an existing one.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        if (error)
            *error = QStringLiteral("rename to %1").arg(target);
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace ob::datafiles
