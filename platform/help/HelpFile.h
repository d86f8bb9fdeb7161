#pragma once
// Read access to a compiled HTML help container (.chm).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct chmFile;

namespace ob::help {

class HelpFile {
public:
    ~HelpFile();
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;

    // Opens the container; on failure returns null and sets *error to a
    // message for the user (missing file, or not a readable help file).
    static std::unique_ptr<HelpFile> open(const QString& path, QString* error);

    const QString& path() const { return path_; }
    // The topic shown first ("/index.html"); from the container's system
    // record, else the first HTML page it holds.
    QString defaultTopic() const { return defaultTopic_; }
    // Bytes of one object by its path inside the container ("/a.html").
    std::optional<QByteArray> read(const QString& objectPath) const;
    // Paths of every normal file in the container.
    QStringList files() const;

private:
    HelpFile(chmFile* h, QString path);
    QString findDefaultTopic() const;

    chmFile* h_;
    QString path_;
    QString defaultTopic_;
};

} // namespace ob::help
