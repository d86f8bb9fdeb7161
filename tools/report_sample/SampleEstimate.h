// Estimates made from an outline of lines (level, name, figures), built into
// the execution budget table's cells by the table's own build with its
// closing rows, and the header screen's fields beside them: the sample the
// page renderer and the benchmark print, and the fixtures of the report
// modules' tests.
#pragma once

#include "GridCells.h"
#include "ReportGather.h"
#include "ReportModule.h"
#include "SheetTable.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace Report_Sample {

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
    // The budget's figures: cost, cost amount, profit rate and profit (the
    // amount when not given).
    double cost = 0;
    double costAmount = 0;
    double rate = 0;
    std::optional<double> profit = std::nullopt;
};

// The estimate tree of an outline, node by node, as the table's build reads it.
class Outline_Reader final : public SheetTable::Node_Reader {
public:
    explicit Outline_Reader(const std::vector<Line>& lines);
    std::vector<SheetTable::Record> Lines(const QString& path, int level) override;
    std::vector<SheetTable::Record> Timber(const QString&, int) override { return {}; }

private:
    QMap<QString, std::vector<SheetTable::Record>> m_nodes;
};

// The sum of the level-1 amounts: the estimate amount of an estimate without discount.
double Level1_Sum(const std::vector<Line>& lines);

// An estimate: its table cells, its header boxes and its amount box.
struct Estimate {
    std::shared_ptr<GridWindow::DataCells> cells;
    Reports::Header_Texts header{QStringLiteral(" 1024"), QStringLiteral("07"), QStringLiteral("04"),
                                 QStringLiteral("01")};
    QString amountBox;
    SheetTable::Build_Result built;
    // The block's texts that replace the sample's, by the keys of a header
    // file ("logo": a file name in the data folder).
    QMap<QString, QString> replaced;

    // What a module reads of it (the estimate must outlive the source).
    Reports::Report_Source Source() const;
};

// Builds the table as the execution budget window does, for an estimate
// amount of `amount` (the level-1 sum when not given: no discount).
Estimate Build(const std::vector<Line>& lines, std::optional<double> amount = std::nullopt);

// `n` lines of level `level`, named "<prefix>1" …
std::vector<Line> Lines_Of(int n, int level, const QString& prefix, double amount = 1000);

// A renovation estimate of items with their lower lines, long names and
// remarks, grown to about `detailPages` detail pages; a discount of 12,345.
std::vector<Line> Renovation_Lines(int detailPages);
double Renovation_Amount(const std::vector<Line>& lines);

// The lines of a UTF-8 CSV file with the header row
// "階層,名称,規格,単位,数量,単価,金額,備考": 階層 1 for an item, 2 … for its
// lines in depth-first order, figures as the screen shows them ("1,500",
// "(12,000)"), an empty 金額 the 数量 times the 単価. Nothing, and `error`
// naming the line, when the file is not such a file.
std::optional<std::vector<Line>> Lines_From_Csv(const QByteArray& bytes, QString* error);

// The header row of such a file.
inline const QString kLinesHeader = QStringLiteral("階層,名称,規格,単位,数量,単価,金額,備考");

// Every page a module's gather rule makes for the estimate, as its driver
// asks for them: cleared, gathered, while the rule wants more.
std::vector<Reports::Page_Buffer> Gather_All(const Reports::Module_Config& config, const Estimate& e,
                                             int32_t kaipage = 0, int16_t zeroCode = 0, int32_t firstPage = 1);
// The same under a zero rule of its own (the budget's three flags).
std::vector<Reports::Page_Buffer> Gather_All(const Reports::Module_Config& config, const Estimate& e,
                                             int32_t kaipage, const Reports::Zero_Rule& zero, int32_t firstPage = 1);

} // namespace Report_Sample
