// Estimates for the report tests: an outline of lines (level, name, figures)
// built into the execution budget table's cells by the table's own build,
// with its closing rows, and the header screen's fields beside it.
#pragma once

#include "GridCells.h"
#include "ReportGather.h"
#include "SheetTable.h"

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

namespace rt_fixture {

using ob::rt::Money;
using SheetTable::Record;

// One line of an estimate in depth-first order. `ko` < 0: 1 when the next
// line lies deeper, else 0.
struct Line {
    int level = 1;
    QString name;
    double qty = 1;
    double price = 0;
    double amount = 0;
    int ko = -1;
    QString spec;
    QString unit = QStringLiteral("式");
    QString remarks;
};

class Outline_Reader final : public SheetTable::Node_Reader {
public:
    explicit Outline_Reader(const std::vector<Line>& lines)
    {
        std::vector<QString> parentPath(12, QStringLiteral("0"));
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            const int id = int(i) + 1;
            int ko = l.ko;
            if (ko < 0)
                ko = (i + 1 < lines.size() && lines[i + 1].level > l.level) ? 1 : 0;
            const QString path = parentPath[size_t(l.level)];
            parentPath[size_t(l.level) + 1] = path + u'_' + QString::number(id);
            Record r{{QStringLiteral("ID"), id},
                     {QStringLiteral("階層パス"), path},
                     {QStringLiteral("階層"), l.level},
                     {QStringLiteral("子"), ko},
                     {QStringLiteral("材積_FLG"), 0},
                     {QStringLiteral("グループ"), 0},
                     {QStringLiteral("名称"), l.name},
                     {QStringLiteral("規格・仕様"), l.spec},
                     {QStringLiteral("単位"), l.unit},
                     {QStringLiteral("数量"), l.qty},
                     {QStringLiteral("売単価"), l.price},
                     {QStringLiteral("金額"), l.amount},
                     {QStringLiteral("備考"), l.remarks},
                     {QStringLiteral("仕入原価"), 0.0},
                     {QStringLiteral("仕入原価金額"), 0.0},
                     {QStringLiteral("最終利益率"), 0.0},
                     {QStringLiteral("最終利益"), l.amount},
                     {QStringLiteral("原価"), 0.0},
                     {QStringLiteral("原価金額"), 0.0},
                     {QStringLiteral("利益率"), 0.0},
                     {QStringLiteral("利益"), l.amount}};
            m_nodes[path + u'#' + QString::number(l.level)].push_back(r);
        }
    }
    std::vector<Record> Lines(const QString& path, int level) override
    {
        return m_nodes.value(path + u'#' + QString::number(level));
    }
    std::vector<Record> Timber(const QString&, int) override { return {}; }

private:
    QMap<QString, std::vector<Record>> m_nodes;
};

// The sum of the level-1 amounts: the estimate amount of an estimate without discount.
inline double Level1_Sum(const std::vector<Line>& lines)
{
    double sum = 0;
    for (const Line& l : lines)
        if (l.level == 1)
            sum += l.amount;
    return sum;
}

// An estimate: its table cells, its header boxes and its amount box.
struct Estimate {
    std::shared_ptr<GridWindow::DataCells> cells;
    Reports::Header_Texts header{QStringLiteral(" 1024"), QStringLiteral("07"), QStringLiteral("04"),
                                 QStringLiteral("01")};
    QString amountBox;
    SheetTable::Build_Result built;

    Reports::Report_Source Source() const
    {
        Reports::Report_Source s;
        s.cells = cells.get();
        s.header = [this] { return header; };
        s.estimateAmount = [this] { return amountBox; };
        return s;
    }
};

// Builds the table as the execution budget window does, for an estimate
// amount of `amount` (the level-1 sum when not given: no discount).
inline Estimate Build(const std::vector<Line>& lines, std::optional<double> amount = std::nullopt)
{
    Estimate e;
    const int cols = int(SheetTable::Columns(SheetTable::Table::Jikkou1).size());
    e.cells = std::make_shared<GridWindow::DataCells>(SheetTable::Initial_Rows(int(lines.size())), cols);
    const double a = amount ? *amount : Level1_Sum(lines);
    Outline_Reader reader(lines);
    SheetTable::Build_Input input{SheetTable::Table::Jikkou1, false, Money::fromDouble(a), !lines.empty()};
    e.built = SheetTable::Build(*e.cells, reader, input);
    e.amountBox = QStringLiteral("\\") + QString::number(qint64(a));
    return e;
}

// `n` lines of level `level`, named "<prefix>1" …
inline std::vector<Line> Lines_Of(int n, int level, const QString& prefix, double amount = 1000)
{
    std::vector<Line> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({level, prefix + QString::number(i), 1, amount, amount});
    return out;
}

} // namespace rt_fixture
