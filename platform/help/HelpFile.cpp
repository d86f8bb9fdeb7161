#include "help/HelpFile.h"

#include <QFileInfo>
#include <chm_lib.h>

namespace ob::help {

HelpFile::HelpFile(chmFile* h, QString path) : h_(h), path_(std::move(path))
{
    defaultTopic_ = findDefaultTopic();
}

HelpFile::~HelpFile()
{
    if (h_)
        chm_close(h_);
}

std::unique_ptr<HelpFile> HelpFile::open(const QString& path, QString* error)
{
    const QFileInfo fi(path);
    if (!fi.isFile()) {
        if (error)
            *error = QStringLiteral("ヘルプファイルが見つかりません。\n%1").arg(path);
        return nullptr;
    }
    chmFile* h = chm_open(QFile::encodeName(path).constData());
    if (!h) {
        if (error)
            *error = QStringLiteral("ヘルプファイルを開けません。\n%1").arg(path);
        return nullptr;
    }
    std::unique_ptr<HelpFile> f(new HelpFile(h, path));
    if (f->defaultTopic_.isEmpty()) {
        if (error)
            *error = QStringLiteral("ヘルプファイルに表示できるページがありません。\n%1").arg(path);
        return nullptr;
    }
    return f;
}

std::optional<QByteArray> HelpFile::read(const QString& objectPath) const
{
    QString p = objectPath;
    if (!p.startsWith(u'/'))
        p.prepend(u'/');
    chmUnitInfo ui;
    if (chm_resolve_object(h_, p.toUtf8().constData(), &ui) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    if (ui.length > 64u * 1024u * 1024u)
        return std::nullopt;
    QByteArray data(static_cast<qsizetype>(ui.length), '\0');
    const LONGINT64 got = chm_retrieve_object(h_, &ui, reinterpret_cast<unsigned char*>(data.data()), 0,
                                              static_cast<LONGINT64>(ui.length));
    if (got != static_cast<LONGINT64>(ui.length))
        return std::nullopt;
    return data;
}

namespace {
// A damaged container's listing can run on without end (its chunks chained
// in a ring): the listing stops after more files than a help file holds.
constexpr qsizetype Most_Files = 65536;

int collect(chmFile*, chmUnitInfo* ui, void* context)
{
    auto* out = static_cast<QStringList*>(context);
    out->append(QString::fromUtf8(ui->path));
    return out->size() < Most_Files ? CHM_ENUMERATOR_CONTINUE : CHM_ENUMERATOR_SUCCESS;
}
} // namespace

QStringList HelpFile::files() const
{
    QStringList out;
    chm_enumerate(h_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &out);
    return out;
}

QString HelpFile::findDefaultTopic() const
{
    // The system record: a 4-byte version, then entries of
    // (code: uint16, length: uint16, data). Code 2 is the default topic.
    if (const auto sys = read(QStringLiteral("/#SYSTEM"))) {
        const auto* b = reinterpret_cast<const unsigned char*>(sys->constData());
        const qsizetype n = sys->size();
        qsizetype pos = 4;
        while (pos + 4 <= n) {
            const int code = b[pos] | (b[pos + 1] << 8);
            const int len = b[pos + 2] | (b[pos + 3] << 8);
            pos += 4;
            if (pos + len > n)
                break;
            if (code == 2 && len > 0) {
                QByteArray topic(reinterpret_cast<const char*>(b + pos), len);
                const qsizetype nul = topic.indexOf('\0');
                if (nul >= 0)
                    topic.truncate(nul);
                QString t = QString::fromUtf8(topic);
                if (!t.startsWith(u'/'))
                    t.prepend(u'/');
                if (read(t))
                    return t;
            }
            pos += len;
        }
    }
    for (const QString& f : files()) {
        if (f.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)
            || f.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
            return f;
    }
    return {};
}

} // namespace ob::help
