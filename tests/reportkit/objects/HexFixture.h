// Reads the hand-written record fixtures: hex byte pairs, '#' starts a comment.
#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

// Turns a fixture's text into bytes line by line, cutting the comment off and reading each
// remaining token as a hex number. A file that cannot be opened gives an empty vector.
inline std::vector<std::uint8_t> ReadHexFixture(const QString& name)
{
    QFile f(QStringLiteral(OB_FIXTURES_DIR "/objects/") + name);
    std::vector<std::uint8_t> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        QByteArray line = raw;
        const int hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        for (const QByteArray& tok : line.simplified().split(' ')) {
            // A blank or comment-only line still splits into one empty token.
            if (tok.isEmpty())
                continue;
            bool ok = false;
            out.push_back(std::uint8_t(tok.toUInt(&ok, 16)));
        }
    }
    return out;
}
