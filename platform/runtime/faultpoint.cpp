/*
 * Counts how often each named step is reached, notes it in a log if one is asked for, and kills
 * the process at the planned count. The plan and its counts are shared by all threads, so
 * faultPoint takes its lock before touching them.
 */
#include "runtime/faultpoint.h"

#include <QByteArray>
#include <QFile>
#include <QHash>

#include <csignal>
#include <mutex>

namespace ob::rt {

namespace {

struct Plan {
    QByteArray step;        // empty: no kill asked for
    int at = 0;
    QString log;            // empty: nothing noted
    QHash<QByteArray, int> reached;
};

Plan& plan()
{
    static Plan p = [] {
        Plan r;
        const QByteArray at = qgetenv("OB_FAULT_AT");
        // The last colon separates the count; without a positive count no kill is planned.
        const qsizetype colon = at.lastIndexOf(':');
        if (colon > 0) {
            bool ok = false;
            const int n = at.mid(colon + 1).toInt(&ok);
            if (ok && n > 0) {
                r.step = at.left(colon);
                r.at = n;
            }
        }
        r.log = QFile::decodeName(qgetenv("OB_FAULT_LOG"));
        return r;
    }();
    return p;
}

} // namespace

void faultPoint(const char* step)
{
    static std::mutex guard;
    const std::lock_guard lock(guard);
    Plan& p = plan();
    if (p.step.isEmpty() && p.log.isEmpty())
        return;
    const QByteArray name(step);
    const int n = ++p.reached[name];
    // Logged before the kill, and closed by the end of this block, since SIGKILL runs no
    // destructors.
    if (!p.log.isEmpty()) {
        QFile f(p.log);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append))
            f.write(name + ':' + QByteArray::number(n) + '\n');
    }
    if (n == p.at && name == p.step)
        std::raise(SIGKILL);
}

} // namespace ob::rt
