// The cells of a grid, kept sparse: a row that was never written holds no
// storage, so a grid of 8,001 rows costs little until it is filled. A filled
// row holds its texts, packed, and its check boxes, colours and alignments
// in one block, so that a level's rows cost little more than their
// characters.
#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <utility>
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

// A QString over the characters of a view, made without a copy, for
// handing a cell's text to a reader that takes a QString (a parse, a
// comparison). It must neither outlive the characters nor be kept: a copy of
// it shares them too.
inline QString unownedText(QStringView v)
{
    return v.isEmpty() ? QString() : QString::fromRawData(v.data(), v.size());
}

class GridData {
public:
    GridData();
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

    QString text(int r, int c) const { return textRef(r, c).toString(); }
    // The cell's characters where its row holds them, for reading without a
    // copy; valid until the next write to the grid's cells or rows.
    Q_ALWAYS_INLINE QStringView textRef(int r, int c) const
    {
        if (!valid(r, c))
            return {};
        const Row_Block* b = m_rows[size_t(r)].block();
        return b ? b->at(size_t(c)) : QStringView();
    }
    void setText(int r, int c, QStringView t);
    void setText(int r, int c, const QString& t) { setText(r, c, QStringView(t)); }
    // The texts of one row's cells written at once, texts[i] into column
    // cols[i] (texts are left empty): the same cells as setText of each, in
    // one pass that makes the row once. An empty text clears its cell; a
    // column outside the grid is left alone.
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
    // No text and no check box, colour or alignment of its own.
    bool rowEmpty(int r) const { return m_rows[size_t(r)].empty(); }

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
    // 8 bytes a cell where a CellExtra takes 24.
    struct Packed_Extra {
        QRgb back = 0;
        Check check = Check::None;
        signed char align = -1;
        signed char pictureAlign = -1;
        bool hasBack = false;
        static Packed_Extra of(const CellExtra& e);
        CellExtra unpacked() const;
        // Nothing but a check box (or nothing): held in one byte.
        bool checkOnly() const { return !hasBack && align == -1 && pictureAlign == -1; }
    };
    // A row's cells in one block: a header, the extras of its cells from
    // the first to the last one set (a cell between with none holds an
    // empty one), the end of each column's text up to the last non-empty
    // one, then the characters of all its texts one after another. Extras
    // that are all check boxes take a byte a cell (a column of check boxes
    // fills every row of a level), others a Packed_Extra. An end takes 8
    // bits while the row holds at most 255 characters, 16 up to 65,535,
    // else 32. An empty cell costs its end; a text or a new extra makes the
    // row anew, being short, unless the text fits the room the block was
    // made with: a row takes the room of the row above, so that rows filled
    // alike, cell by cell, are made once.
    struct Row_Block {
        quint32 roomSteps : 29;    // the block's bytes + 8, in 16-byte steps (a heap block's)
        quint32 endShift : 2;      // an end takes 1 << endShift bytes
        quint32 checksOnly : 1;    // the extras are Check bytes
        quint32 cols;              // columns with texts: the last non-empty one + 1
        qint32 extraFrom;          // the column of the first extra
        qint32 extraCount;
        static constexpr size_t MaxSteps = (size_t(1) << 29) - 1;
        size_t room() const { return size_t(roomSteps) * 16 - 8; }
        static unsigned shiftFor(size_t chars) { return chars <= 0xFF ? 0 : chars <= 0xFFFF ? 1 : 2; }
        static size_t endsAt(size_t extras, bool checks, unsigned shift)
        {
            const size_t at = sizeof(Row_Block) + extras * (checks ? 1 : sizeof(Packed_Extra));
            const size_t w = size_t(1) << shift;
            return (at + w - 1) & ~(w - 1);
        }
        static size_t charsAt(size_t extras, bool checks, size_t cols, unsigned shift)
        {
            return (endsAt(extras, checks, shift) + (cols << shift) + 1) & ~size_t(1);
        }
        static size_t bytesFor(size_t extras, bool checks, size_t cols, size_t chars)
        {
            return charsAt(extras, checks, cols, shiftFor(chars)) + chars * sizeof(char16_t);
        }
        size_t bytes() const { return bytesFor(size_t(extraCount), checksOnly, cols, chars()); }
        // The bytes the block would take with `cols2` columns of `chars2` characters.
        size_t bytesWith(size_t cols2, size_t chars2) const
        {
            return bytesFor(size_t(extraCount), checksOnly, cols2, chars2);
        }
        bool holdsExtra(int c) const { return c >= extraFrom && c - extraFrom < extraCount; }
        Packed_Extra extra(int c) const
        {
            const char* at = reinterpret_cast<const char*>(this + 1);
            const size_t i = size_t(c - extraFrom);
            if (!checksOnly)
                return reinterpret_cast<const Packed_Extra*>(at)[i];
            Packed_Extra p;
            p.check = reinterpret_cast<const Check*>(at)[i];
            return p;
        }
        // A held cell's extra written in place; a row of check bytes takes
        // only a checkOnly() one.
        void setExtra(int c, const Packed_Extra& p)
        {
            char* at = reinterpret_cast<char*>(this + 1);
            const size_t i = size_t(c - extraFrom);
            if (checksOnly)
                reinterpret_cast<Check*>(at)[i] = p.check;
            else
                reinterpret_cast<Packed_Extra*>(at)[i] = p;
        }
        const char* ends() const
        {
            return reinterpret_cast<const char*>(this) + endsAt(size_t(extraCount), checksOnly, endShift);
        }
        char* ends() { return const_cast<char*>(std::as_const(*this).ends()); }
        quint32 end(size_t c) const
        {
            switch (endShift) {
            case 0: return reinterpret_cast<const quint8*>(ends())[c];
            case 1: return reinterpret_cast<const quint16*>(ends())[c];
            default: return reinterpret_cast<const quint32*>(ends())[c];
            }
        }
        void setEnd(size_t c, quint32 v)
        {
            switch (endShift) {
            case 0: reinterpret_cast<quint8*>(ends())[c] = quint8(v); break;
            case 1: reinterpret_cast<quint16*>(ends())[c] = quint16(v); break;
            default: reinterpret_cast<quint32*>(ends())[c] = v; break;
            }
        }
        quint32 chars() const { return cols == 0 ? 0 : end(cols - 1); }
        const char16_t* characters(size_t withCols) const
        {
            return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this)
                                                     + charsAt(size_t(extraCount), checksOnly, withCols, endShift));
        }
        const char16_t* characters() const { return characters(cols); }
        Q_ALWAYS_INLINE QStringView at(size_t c) const
        {
            if (c >= cols)
                return {};
            const char* base = reinterpret_cast<const char*>(this);
            const size_t endsFrom = endsAt(size_t(extraCount), checksOnly, endShift);
            const char* e = base + endsFrom;
            quint32 from, to;
            if (endShift == 0) {
                const auto* p = reinterpret_cast<const quint8*>(e);
                from = c == 0 ? 0 : p[c - 1], to = p[c];
            } else if (endShift == 1) {
                const auto* p = reinterpret_cast<const quint16*>(e);
                from = c == 0 ? 0 : p[c - 1], to = p[c];
            } else {
                const auto* p = reinterpret_cast<const quint32*>(e);
                from = c == 0 ? 0 : p[c - 1], to = p[c];
            }
            if (to <= from)
                return {};
            const size_t charsFrom = (endsFrom + (size_t(cols) << endShift) + 1) & ~size_t(1);
            return QStringView(reinterpret_cast<const char16_t*>(base + charsFrom) + from, qsizetype(to - from));
        }
    };
    // One row's cells, held by the row: no block while it holds nothing.
    class Row_Cells {
    public:
        Row_Cells() = default;
        Row_Cells(Row_Cells&& o) noexcept;
        Row_Cells& operator=(Row_Cells&& o) noexcept;
        ~Row_Cells();
        bool empty() const { return !m_block; }
        const Row_Block* block() const { return m_block; }
        Row_Block* block() { return m_block; }
        void set(Row_Block* b);

    private:
        Row_Block* m_block = nullptr;
    };
    // Makes row r of the texts in m_views (those of its first columns,
    // trailing empty ones dropped) and `count` extras from column `from`.
    void makeRow(int r, int from, int count, const Packed_Extra* extras);
    // The row's extras of columns from .. from + count - 1 into m_extras.
    void extrasOf(const Row_Cells& row, int from, int count);
    // Row r made anew with the texts in m_views and the extras it holds.
    void makeRowTexts(int r);
    // Writes text t into cell c of block b where the block has room for it;
    // false where the row must be made anew.
    static bool writeInPlace(Row_Block& b, size_t c, QStringView t);
    // The row's texts into m_views, for its first `cols` columns.
    void viewsOf(const Row_Cells& row, size_t cols);
    void setExtra(int r, int c, void (*apply)(CellExtra&, int, const QColor&), int v, const QColor& col);

    void touch();

    std::vector<Row_Cells> m_rows;
    std::vector<ColumnProps> m_cols;
    // Scratch of the writes: the texts and the extras of the row being made.
    std::vector<QStringView> m_views;
    std::vector<Packed_Extra> m_extras;
    quint64 m_stamp = 0;
};

} // namespace ob::grid
