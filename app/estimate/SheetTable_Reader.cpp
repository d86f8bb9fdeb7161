// Reading the nodes of the open estimate for the table build.
#include "SheetTable.h"

#include "Declare1.h"
#include "File1.h"

#include "dao/Dao.h"

#include <algorithm>

namespace SheetTable {

namespace {

// Every record of rs, its fields by name: the values of all of them in one
// block, the names once.
std::vector<Record> readAll(ob::dao::Recordset& rs)
{
    const int n = rs.fieldCount();
    QStringList names;
    std::vector<ob::dao::Field> fields; // each reads its column of the current record
    for (int i = 0; i < n; ++i) {
        names << rs.fieldName(i);
        fields.push_back(rs.field(i));
    }
    auto rows = std::make_shared<Record_Rows>();
    rows->layout = std::make_shared<const Record_Layout>(std::move(names));
    if (rs.recordCount() > 0)
        rs.moveFirst();
    rows->values.reserve(size_t(std::max(rs.recordCount(), 0)) * size_t(n));
    size_t count = 0;
    for (; !rs.eof(); rs.moveNext(), ++count)
        for (const ob::dao::Field& f : fields)
            rows->values.push_back(f.value());
    const std::shared_ptr<const Record_Rows> read = std::move(rows);
    std::vector<Record> out;
    out.reserve(count);
    for (size_t r = 0; r < count; ++r)
        out.emplace_back(read, r);
    return out;
}

void selectNode(const QString& path, int level)
{
    Declare1::KaisouPath = path;
    Declare1::Kaisou = level;
}

// The records of the open estimate in `table`, read once and put under
// their node (path and level) in ソートNO order, as the node queries give
// them. They are read in the order of the lookup index, node by node.
Estimate_Reader::Tree readTree(const QString& table)
{
    Estimate_Reader::Tree tree;
    try {
        ob::dao::Recordset rs = Declare1::DB_Sekisan.openRecordset(
            QStringLiteral("SELECT * FROM %1 WHERE 見積NO = %2").arg(table).arg(Declare1::Mitumori_No),
            QStringLiteral("階層パス,階層,ソートNO"));
        const Field_Name path(QStringLiteral("階層パス")), level(QStringLiteral("階層"));
        const auto valueOf = [](const Record& rec, const Field_Name& field) {
            const QVariant* v = rec.find(field);
            return v ? *v : QVariant();
        };
        std::vector<Record>* node = nullptr;
        Estimate_Reader::Node_Key last;
        for (Record& rec : readAll(rs)) {
            Estimate_Reader::Node_Key key{valueOf(rec, path).toString(), valueOf(rec, level).toInt()};
            if (!node || key != last) {
                node = &tree[key];
                last = std::move(key);
            }
            node->push_back(std::move(rec));
        }
    } catch (const ob::dao::DaoError& e) {
        throw Read_Error(e.description());
    }
    return tree;
}

std::vector<Record> nodeOf(const Estimate_Reader::Tree& tree, const QString& path, int level)
{
    const auto it = tree.find(Estimate_Reader::Node_Key{path, level});
    return it == tree.end() ? std::vector<Record>() : *it;
}

} // namespace

Estimate_Reader::~Estimate_Reader()
{
    selectNode(QStringLiteral("0"), 1);
}

std::vector<Record> Estimate_Reader::Lines(const QString& path, int level)
{
    if (!m_lines)
        m_lines = readTree(QStringLiteral("積算2"));
    return nodeOf(*m_lines, path, level);
}

std::vector<Record> Estimate_Reader::Timber(const QString& path, int level)
{
    if (!m_timber)
        m_timber = readTree(QStringLiteral("材積1"));
    return nodeOf(*m_timber, path, level);
}

bool Estimate_Reader::Has_Lines()
{
    return Declare1::RS_qdMitumori2_1_FLG == 1 && Declare1::RS_qdMitumori2_1.isOpen()
        && Declare1::RS_qdMitumori2_1.recordCount() > 0;
}

int Estimate_Reader::Line_Count()
{
    int n = 0;
    if (Declare1::RS_qdMitumori2_1_FLG == 1 && Declare1::RS_qdMitumori2_1.isOpen())
        n += Declare1::RS_qdMitumori2_1.recordCount();
    if (Declare1::RS_qdZaiseki1_1_FLG == 1 && Declare1::RS_qdZaiseki1_1.isOpen())
        n += Declare1::RS_qdZaiseki1_1.recordCount();
    return n;
}

} // namespace SheetTable
