// A fresh data folder for one test: optionally filled from a fixture
// folder, made the current folder while the test runs.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// Empties and recreates a named folder under the current directory, copies a fixture's files into
// it when one is given, and makes it the process's current directory until the destructor goes
// back to the old one. Code under test that uses relative paths therefore works inside it. The
// destructor leaves the folder on disk, and the next object of the same name clears it.
class DataFolder {
public:
    explicit DataFolder(const QString& name, const QString& fixture = QString())
        : old_(QDir::currentPath())
    {
        QDir work(old_);
        QDir(work.filePath(name)).removeRecursively();
        work.mkpath(name);
        path_ = work.filePath(name);
        if (!fixture.isEmpty()) {
            const QDir src(QStringLiteral(OB_FIXTURES_DIR "/foundation/") + fixture);
            // Takes plain files on the top level only; subfolders of the fixture are not copied.
            for (const QString& f : src.entryList(QDir::Files))
                QFile::copy(src.filePath(f), QDir(path_).filePath(f));
        }
        QDir::setCurrent(path_);
    }
    ~DataFolder() { QDir::setCurrent(old_); }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    QString file(const QString& name) const { return QDir(path_).filePath(name); }
    const QString& path() const { return path_; }

    QByteArray bytes(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& content) const
    {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    }
    bool exists(const QString& name) const { return QFile::exists(file(name)); }

private:
    QString old_;
    QString path_;
};
