// Reading the nodes of the open estimate for the table build.
#include "SheetTable.h"

#include "Declare1.h"
#include "File1.h"
#include "File1_Query.h"
#include "File2.h"

#include "dao/Dao.h"

namespace SheetTable {

namespace {

std::vector<Record> readAll(ob::dao::Recordset& rs, int flag, const QString& query)
{
    if (flag != 1 || !rs.isOpen())
        throw Read_Error(File1::Open_Error.isEmpty()
                             ? QStringLiteral("クエリ '%1' を開けません。").arg(query)
                             : File1::Open_Error);
    std::vector<Record> out;
    const int n = rs.fieldCount();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << rs.fieldName(i);
    if (rs.recordCount() > 0)
        rs.moveFirst();
    while (!rs.eof()) {
        Record rec;
        rec.reserve(n);
        for (int i = 0; i < n; ++i)
            rec.insert(names[i], rs.field(i).value());
        out.push_back(std::move(rec));
        rs.moveNext();
    }
    return out;
}

void selectNode(const QString& path, int level)
{
    Declare1::KaisouPath = path;
    Declare1::Kaisou = level;
}

} // namespace

Estimate_Reader::~Estimate_Reader()
{
    selectNode(QStringLiteral("0"), 1);
}

std::vector<Record> Estimate_Reader::Lines(const QString& path, int level)
{
    selectNode(path, level);
    try {
        File1::Open_qdMitumori2_2();
        return readAll(Declare1::RS_qdMitumori2_2, Declare1::RS_qdMitumori2_2_FLG, QStringLiteral("qdMitumori2_2"));
    } catch (const Read_Error&) {
        throw;
    } catch (const ob::dao::DaoError& e) {
        throw Read_Error(e.description());
    }
}

std::vector<Record> Estimate_Reader::Timber(const QString& path, int level)
{
    selectNode(path, level);
    try {
        File2::Open_qdZaiseki1_2();
        return readAll(Declare1::RS_qdZaiseki1_2, Declare1::RS_qdZaiseki1_2_FLG, QStringLiteral("qdZaiseki1_2"));
    } catch (const Read_Error&) {
        throw;
    } catch (const ob::dao::DaoError& e) {
        throw Read_Error(e.description());
    }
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
