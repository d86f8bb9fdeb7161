// The CSV import's field conversions over arbitrary bytes: the file split
// into lines and fields as the staging grids read it, the fields each target
// takes by the mapping, the timber rule over 厚, 幅 and 長, the staged cells
// then read as figures, refused, moved into detail lines and into masters by
// every path (the timber rows' 規格・仕様 text made by the moves, behind
// their own checks of the sizes), and saved again. The first byte picks the
// options: bits 0-2 the three unit boxes, bit 3 "一行目を読み飛ばす", bits
// 4-7 where the mapping starts among the fields. Every move writes only rows
// between the grid's first free row and its last line row, and leaves none
// both moved and refused.
#include "CSVImport.h"
#include "CSVMoves.h"
#include "CSVReader.h"
#include "GridCells.h"
#include "StagedColumns.h"
#include "StagedMoves.h"
#include "StagingMoves.h"
#include "TimberLines.h"

#include "../FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <set>

using fuzz::check;

namespace {

constexpr int kFirstFree = 3, kLastLine = 20;

class Recording_Grid final : public Staging_Moves::Detail_Target {
public:
    explicit Recording_Grid(bool timber) : timber_(timber) {}
    bool Timber_Layout() const override { return timber_; }
    int First_Free_Row() override { return kFirstFree; }
    int Last_Line_Row() const override { return kLastLine; }
    void Set_Text(int row, int, const QString&) override { rows.insert(row); }
    void Set_Check(int row, int) override { rows.insert(row); }
    void Calculate(int row, int) override { rows.insert(row); }
    std::set<int> rows;

private:
    bool timber_;
};

void Check_Move(bool timber, const std::function<Staging_Moves::Result(Staging_Moves::Detail_Target&)>& move)
{
    Recording_Grid g(timber);
    const Staging_Moves::Result r = move(g);
    for (int row : g.rows)
        check(row >= kFirstFree && row <= kLastLine);
    for (int i : r.taken)
        check(!std::binary_search(r.refused.begin(), r.refused.end(), i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const CSV_Reader::Lines file =
        CSV_Reader::Parse_Lines(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
    if (!file.ok || file.lines.isEmpty())
        return 0;
    const int n = std::min(CSV_Reader::Field_Count(file.lines.first()), 64);
    (void)CSV_Reader::Split_Line(file.lines.first(), n, CSV_Reader::Blanks::Trimmed);

    // Eleven targets (the timber path's 材種 ... 備考), mapped to the fields in
    // turn from the field the options name; one left unmapped.
    QStringList mapping;
    for (int t = 0; t < 11; ++t)
        mapping << (n > 0 && t != 10 ? QString::number(1 + (t + (options >> 4)) % n) : QString());
    const Timber_Lines::Options units{bool(options & 1), bool(options & 2), bool(options & 4)};

    namespace W3 = Staged_Columns::Work3;
    const int first = (options & 8) ? 1 : 0;
    const int lines = std::min<int>(int(file.lines.size()) - first, 16);
    if (lines <= 0)
        return 0;
    GridWindow::DataCells staged(lines + 1, W3::Cols);
    for (int i = 0; i < lines; ++i) {
        const auto entries = CSV_Reader::Split_Line(file.lines[first + i], n, CSV_Reader::Blanks::Kept);
        const CSV_Import::Taken_Fields taken = CSV_Import::Take_Fields(entries, mapping);
        check(taken.size() == size_t(mapping.size()));
        const int row = i + 1;
        staged.SetTextMatrix(row, CSV_Moves::File_Line_Col, QString::number(first + i + 1));
        for (size_t t = 0; t < taken.size(); ++t)
            if (taken[t] && t + 2 != size_t(W3::Col_Maruta))
                staged.SetTextMatrix(row, int(t) + 2, *taken[t]);
        const Timber_Lines::Placed placed = Timber_Lines::Place({taken[3], taken[4], taken[5]}, units);
        staged.SetTextMatrix(row, W3::Col_Atsu, placed.thickness);
        staged.SetTextMatrix(row, W3::Col_Haba, placed.width);
        staged.SetTextMatrix(row, W3::Col_Naga, placed.length);
        staged.SetCellChecked(row, W3::Col_Maruta, placed.log ? ob::grid::Check::Checked : ob::grid::Check::Unchecked);
        check(!placed.log || placed.width.isEmpty());
        for (int c = 2; c < W3::Cols; ++c)
            (void)CSV_Moves::Value(staged, row, c);
        (void)CSV_Moves::Refusal(staged, row, CSV_Moves::Standard_Figures());
        check(CSV_Moves::File_Line(staged, row) == first + i + 1);
    }

    // Every move of the staged rows, over the whole sheet and backwards over a part.
    const int last = lines;
    for (const std::pair<int, int> range : {std::pair{1, last}, std::pair{last, std::max(1, last / 2)}}) {
        const int a = range.first, b = range.second;
        Check_Move(false, [&](auto& t) { return CSV_Moves::Standard_Lines(staged, a, b, t); });
        Check_Move(true, [&](auto& t) { return CSV_Moves::Standard_As_Timber(staged, a, b, t); });
        Check_Move(true, [&](auto& t) { return Staged_Moves::Timber_Into_Timber_Details(staged, a, b, t); });
        Check_Move(false, [&](auto& t) { return Staged_Moves::Timber_Into_Details(staged, a, b, t); });
        Check_Move(false, [&](auto& t) { return Staged_Moves::Lines_Into_Master(staged, a, b, t); });
        Check_Move(true, [&](auto& t) { return Staged_Moves::Lines_Into_Timber_Master(staged, a, b, t); });
        Check_Move(true, [&](auto& t) { return Staged_Moves::Timber_Into_Timber_Master(staged, a, b, t); });
        Check_Move(false, [&](auto& t) { return Staged_Moves::Timber_Into_Master(staged, a, b, t); });
    }

    // The file saved on closing, its figures bare where they read.
    CSV_Import::Staging_Declaration saved;
    saved.save_header = {QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("単価")};
    saved.save_fields = {{2, false}, {W3::Col_Suuryou, true}, {W3::Col_Tanka, true}, {W3::Col_Naga, true}};
    const QString text = CSV_Import::Save_Text(staged, saved);
    check(text.endsWith(QStringLiteral("\r\n")));
    return 0;
}
