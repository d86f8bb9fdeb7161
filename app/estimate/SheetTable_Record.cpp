// The records the table build reads: field names resolved once per read.
#include "SheetTable.h"

#include <atomic>

namespace SheetTable {

namespace {

quint64 nextSerial()
{
    // Incremented before it is returned, so the first layout gets 1. Being atomic, it gives
    // distinct serials even when layouts are made on several threads.
    static std::atomic<quint64> last{0};
    return ++last;
}

// Rows of one record with the fields `names` holding `values`.
std::shared_ptr<Record_Rows> ownRows(QStringList names, std::vector<QVariant> values)
{
    auto rows = std::make_shared<Record_Rows>();
    rows->layout = std::make_shared<const Record_Layout>(std::move(names));
    rows->values = std::move(values);
    return rows;
}

} // namespace

Record_Layout::Record_Layout(QStringList names) : m_names(std::move(names)), m_serial(nextSerial())
{
    m_index.reserve(m_names.size());
    for (int i = 0; i < m_names.size(); ++i)
        m_index.insert(m_names[i], i);
}

Record::Record(std::initializer_list<std::pair<QString, QVariant>> fields)
{
    QStringList names;
    std::vector<QVariant> values;
    for (const auto& [name, value] : fields) {
        const qsizetype at = names.indexOf(name);
        if (at >= 0) {
            values[size_t(at)] = value; // the last value given for a name holds
        } else {
            names << name;
            values.push_back(value);
        }
    }
    m_rows = ownRows(std::move(names), std::move(values));
}

// A record without rows and a field the layout lacks both give an invalid QVariant; nothing is
// added, unlike with operator[].
QVariant Record::value(const QString& field) const
{
    if (!m_rows)
        return {};
    const int at = m_rows->layout->indexOf(field);
    return at < 0 ? QVariant() : values()[at];
}

// Moves this record to a block of its own before handing out a writable reference, so other
// records on the same rows keep their values. A missing field is added with an empty value. The
// reference holds only until the next such call on this record, which replaces the block.
QVariant& Record::operator[](const QString& field)
{
    QStringList names;
    std::vector<QVariant> own;
    int at = -1;
    if (m_rows) {
        names = m_rows->layout->names();
        own.assign(values(), values() + names.size());
        at = m_rows->layout->indexOf(field);
    }
    if (at < 0) {
        at = int(names.size());
        names << field;
        own.emplace_back();
    }
    const std::shared_ptr<Record_Rows> rows = ownRows(std::move(names), std::move(own));
    m_rows = rows;
    // The new block holds this record alone, so its row number in the shared block no longer
    // applies.
    m_row = 0;
    return rows->values[size_t(at)];
}

} // namespace SheetTable
