// Shared helpers of the control's tests.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "Automation.h"
#include "CVORIVE30Ctrl.h"

namespace kttest {

using ob::automation::Error;

// The error a statement raises (a failed expectation when it raises none).
template <class F> Error Raised(F&& statement)
{
    try {
        statement();
    } catch (const Error& e) {
        return e;
    }
    ADD_FAILURE() << "nothing was raised";
    return Error(0, 0, u"");
}

// Rows of a tab-separated fixture, without its comment lines.
inline std::vector<QStringList> FixtureRows(const QString& name)
{
    std::vector<QStringList> rows;
    QFile f(QStringLiteral(OB_FIXTURES_DIR "/control/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.isEmpty() && !text.startsWith(u'#'))
            rows.push_back(text.split(u'\t'));
    }
    return rows;
}

} // namespace kttest
