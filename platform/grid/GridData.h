// The cells of a grid, kept sparse: a row that was never written holds no
// storage, so a grid of 8,001 rows costs little until it is filled. The rows
// and their cell arrays come from the grid's own pool, so that a filled grid
// is made and let go in a few large blocks rather than three allocations a
// row.
#pragma once

#include <QColor>
#include <QString>
#include <memory>
#include <memory_resource>
#include <vector>

namespace ob::grid {

enum class DataType { Text, Double, Currency, Long, Boolean };

// Alignment settings, numbered as the windows give them (4 = centred both ways).
enum Alignment {
    AlignLeftTop = 0, AlignLeftCenter = 1, AlignLeftBottom = 2,
    AlignCenterTop = 3, AlignCenterCenter = 4, AlignCenterBottom = 5,
    AlignRightTop = 6, AlignRightCenter = 7, AlignRightBottom = 8,
    AlignGeneral = 9,   // numbers right, other text left
};

// The check box of a cell: none, checked, unchecked, grayed.
enum class Check : signed char { None = 0, Checked = 1, Unchecked = 2, Grayed = 3 };

struct CellExtra {
    Check check = Check::None;
    QColor back;                  // invalid: the grid's colours
    signed char align = -1;       // -1: the column's
    signed char pictureAlign = -1;
    bool empty() const { return check == Check::None && !back.isValid() && align < 0 && pictureAlign < 0; }
};

struct ColumnProps {
    int widthTwips = -1;          // -1: the grid's default width
    DataType type = DataType::Text;
    QString format;
    int align = AlignGeneral;
    int fixedAlign = -1;          // -1: as `align`
};

// Which cells a clear reaches and what it removes.
enum class ClearWhere { Everywhere = 0, Scrollable = 1, Selection = 2 };
enum class ClearWhat { Everything = 0, Formatting = 1, Data = 2 };

struct CellRange {
    int row1, col1, row2, col2;   // inclusive, normalised
};

class GridData {
public:
    GridData();
    // The rows move with their pool; the grid moved from is left with no rows.
    GridData(GridData&& o) noexcept;
    GridData& operator=(GridData&& o) noexcept;
    GridData(const GridData&) = delete;
    GridData& operator=(const GridData&) = delete;

    int Rows() const { return int(m_rows.size()); }
    int Cols() const { return int(m_cols.size()); }
    void SetRows(int n);
    void SetCols(int n);
    // Every column's settings but its width back to those of a new column.
    void resetColumns();

    QString text(int r, int c) const { return textRef(r, c); }
    // The cell's text where it is held; valid until a cell of its row is
    // written.
    const QString& textRef(int r, int c) const;
    void setText(int r, int c, const QString& t);
    // The texts of one row's cells written at once, texts[i] into column
    // cols[i] (taken from texts, which are left empty): the same cells as
    // setText of each, in one pass that makes the row's room once. An empty
    // text clears its cell; a column outside the grid is left alone.
    void setRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts);
    CellExtra extra(int r, int c) const;
    Check check(int r, int c) const { return extra(r, c).check; }
    void setCheck(int r, int c, Check v);
    void setBack(int r, int c, const QColor& v);
    void setAlign(int r, int c, int v);
    void setPictureAlign(int r, int c, int v);

    ColumnProps& column(int c) { return m_cols[size_t(c)]; }
    const ColumnProps& column(int c) const { return m_cols[size_t(c)]; }

    // Changes at every write to the cells or rows (texts, check boxes,
    // colours, rows added, removed, moved or cleared); no two grids share a
    // value.
    quint64 stamp() const { return m_stamp; }

    bool valid(int r, int c) const { return r >= 0 && c >= 0 && r < Rows() && c < Cols(); }
    bool rowEmpty(int r) const { return !m_rows[size_t(r)]; }

    // Inserts an empty row before row `at` (at == Rows() appends).
    void insertRow(int at);
    void removeRow(int at);
    // Removes rows first .. first + count - 1 (those that exist).
    void removeRows(int first, int count);
    void clear(ClearWhere where, ClearWhat what, const CellRange& selection, int fixedRows, int fixedCols);
    // Stable sort of rows r1..r2 by the columns c1..c2 (keys left to right),
    // generic order, ascending or descending; whole rows move.
    void sortRows(int r1, int r2, int c1, int c2, bool descending);

private:
    // A cell's extras as a row holds them: the colour as its 8-bit RGBA,
    // 8 bytes a cell where a CellExtra takes 24 (a column of check boxes
    // fills every row of a level).
    struct Packed_Extra {
        QRgb back = 0;
        Check check = Check::None;
        signed char align = -1;
        signed char pictureAlign = -1;
        bool hasBack = false;
        static Packed_Extra of(const CellExtra& e);
        CellExtra unpacked() const;
    };
    // A row holds its cells' texts up to the last one written, and the
    // extras of its cells from the first to the last one set (extra[0] is
    // the cell in column extraFrom): a level's rows fill a dozen columns
    // and set check boxes in three, of a grid of about thirty.
    struct Row {
        explicit Row(std::pmr::memory_resource* pool) : text(pool), extra(pool) {}
        std::pmr::vector<QString> text;
        std::pmr::vector<Packed_Extra> extra;
        int extraFrom = 0;
        const Packed_Extra* extraAt(int c) const
        {
            const size_t i = size_t(c - extraFrom);
            return c >= extraFrom && i < extra.size() ? &extra[i] : nullptr;
        }
        Packed_Extra& extraFor(int c, const Row* above);
    };
    // Gives a row back to the pool it came from.
    struct Row_Release {
        std::pmr::memory_resource* pool = nullptr;
        void operator()(Row* r) const;
    };
    using Row_Ptr = std::unique_ptr<Row, Row_Release>;
    Row& row(int r);
    // The row above r when it holds cells: a row's cells take the room its
    // upper neighbour's took, so that rows filled alike are made at once.
    const Row* rowAbove(int r) const { return r > 0 ? m_rows[size_t(r - 1)].get() : nullptr; }
    void setExtra(int r, int c, void (*apply)(CellExtra&, int, const QColor&), int v, const QColor& col);

    void touch();
    // The rows moved into a new pool, the old one (and the room of rows
    // taken away) given back.
    void Repack();

    // Declared before the rows: it outlives them.
    std::unique_ptr<std::pmr::unsynchronized_pool_resource> m_pool;
    std::vector<Row_Ptr> m_rows;
    std::vector<ColumnProps> m_cols;
    quint64 m_stamp = 0;
};

} // namespace ob::grid
