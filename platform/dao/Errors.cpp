/*
 * Builds the text carried by a DaoError and guards the names that go into SQL. quoteName runs
 * checkName before it doubles the quotes, so a refused name throws and yields no quoted text.
 */
#include "dao/Dao.h"

namespace ob::dao {

DaoError::DaoError(int number, QString description)
    : number_(number), description_(std::move(description))
{
    what_ = QStringLiteral("%1: %2").arg(number_).arg(description_).toStdString();
}

void checkName(const QString& name)
{
    // The limit counts UTF-16 units, and a blank is refused only at the front.
    bool ok = !name.isEmpty() && name.size() <= 64 && !name.startsWith(u' ');
    for (QChar c : name) {
        if (c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            ok = false;
    }
    if (!ok)
        throw DaoError(err::InvalidName, QStringLiteral("'%1' は無効な名前です。").arg(name));
}

QString quoteName(const QString& name)
{
    checkName(name);
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

}  // namespace ob::dao
