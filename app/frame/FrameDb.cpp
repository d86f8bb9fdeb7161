#include "FrameDb.h"

#include "Declare1.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace FrameDb {
namespace {
bool g_sekisanOpened = false, g_sekisanFailed = false;
bool g_tankaOpened = false, g_tankaFailed = false;
} // namespace

Binding& binding()
{
    static Binding b;
    return b;
}

void Open()
{
    if (binding().DB_Open_RTN)
        binding().DB_Open_RTN();
    const bool sekisan = Sekisan_In_Use();
    const bool tanka = Declare1::DB_Tanka_FLG == 1 && (!binding().Tanka_Ready || binding().Tanka_Ready());
    (sekisan ? g_sekisanOpened : g_sekisanFailed) = true;
    (tanka ? g_tankaOpened : g_tankaFailed) = true;
}

void Close()
{
    if (binding().Close_Tables)
        binding().Close_Tables();
    if (binding().DB_Close_RTN)
        binding().DB_Close_RTN();
}

QStringList Index_Names()
{
    if (Declare1::DB_Tanka_FLG != 1 || !binding().Index_Names)
        return {};
    return binding().Index_Names();
}

bool Sekisan_In_Use()
{
    return Declare1::DB_Sekisan_FLG == 1 && (!binding().Sekisan_Ready || binding().Sekisan_Ready());
}

bool Sekisan_Opened_Clean() { return g_sekisanOpened && !g_sekisanFailed; }
bool Tanka_Opened_Clean() { return g_tankaOpened && !g_tankaFailed; }

void Reset_Run_State()
{
    g_sekisanOpened = g_sekisanFailed = g_tankaOpened = g_tankaFailed = false;
}

int Copy_DB_File(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.exists())
        return 53;
    if (!in.open(QIODevice::ReadOnly))
        return 75;
    const QFileInfo ti(target);
    if (ti.exists() && !ti.isWritable())
        return 70;   // a copy the user protected stays as it is
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.error() == QFileDevice::PermissionsError || !QFileInfo(ti.absolutePath()).isWritable() ? 70 : 75;
    QByteArray buf;
    while (!(buf = in.read(1 << 20)).isEmpty()) {
        if (out.write(buf) != buf.size()) {
            out.cancelWriting();
            const QStorageInfo st(ti.absolutePath());
            return st.bytesAvailable() < buf.size() ? 61 : 75;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return 75;
    }
    if (!out.commit()) {
        const QStorageInfo st(ti.absolutePath());
        return st.bytesAvailable() < in.size() ? 61 : 75;
    }
    return 0;
}

} // namespace FrameDb
