// One test of this same test binary run as a child process, for the tests
// that kill a run half-way or need a second program on the same files. The
// child is picked by its gtest filter and told what to do by environment
// variables; it may print a line to say it has reached a point. The child's
// temporary folders lie in one of the parent's, so that a child killed before
// it could clean up leaves nothing behind in the system's temporary folder.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace ob::testsupport {

class Child_Run {
public:
    Child_Run(const QString& filter, const QMap<QString, QString>& env)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        if (childTemp_.isValid())
            e.insert(QStringLiteral("TMPDIR"), childTemp_.path());
        for (auto it = env.begin(); it != env.end(); ++it)
            e.insert(it.key(), it.value());
        process_.setProcessEnvironment(e);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
        started_ = process_.waitForStarted();
        clock_.start();
    }
    ~Child_Run()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    bool started() const { return started_; }

    // Waits until the child has printed `line` (with its line end); false
    // when it ended or went quiet for `ms` first. The clock restarts there.
    bool Wait_For_Line(const QByteArray& line, int ms = 30000)
    {
        while (!out_.contains(line + '\n')) {
            if (!process_.waitForReadyRead(ms))
                return false;
            out_ += process_.readAllStandardOutput();
        }
        clock_.restart();
        return true;
    }
    // Kills the child (SIGKILL) `afterMs` after the clock started.
    void Kill_After(int afterMs)
    {
        const qint64 left = afterMs - clock_.elapsed();
        if (left > 0)
            QThread::usleep(qulonglong(left) * 1000);
        process_.kill();
    }
    void Kill() { process_.kill(); }

    struct Result {
        bool finished = false;
        bool ok = false;       // ended by itself with status 0
        bool killed = false;   // ended by a signal
        int elapsedMs = 0;     // from the start, or the last awaited line
        QByteArray out;        // what it printed
    };
    Result Wait(int ms = 120000)
    {
        Result r;
        r.finished = process_.waitForFinished(ms);
        r.elapsedMs = int(clock_.elapsed());
        r.killed = r.finished && process_.exitStatus() == QProcess::CrashExit;
        r.ok = r.finished && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
        r.out = out_ + process_.readAllStandardOutput();
        return r;
    }

private:
    QTemporaryDir childTemp_;   // outlives the process, removed after it ended
    QProcess process_;
    QElapsedTimer clock_;
    QByteArray out_;
    bool started_ = false;
};

} // namespace ob::testsupport
