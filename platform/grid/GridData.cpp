/*
 * Holds the grid's cells row by row: each row owns at most one heap block with the texts of its
 * cells end to end and, for one run of columns, their check boxes, colours and alignments; a row
 * without a block is empty. A write first tries to change the block where it stands. Otherwise
 * viewsOf and extrasOf gather the row's content into the shared buffers m_views and m_extras, and
 * makeRow builds a new block from them, so these calls must run in that order with no other row's
 * work between them. Writes go through touch, whose stamp tells readers that what they took from
 * the grid may be out of date.
 */
#include "grid/GridData.h"

#include "grid/CellFormat.h"

#include <algorithm>
#include <limits>
#include <new>
#include <numeric>
#include <utility>

namespace ob::grid {

// ---- a row's block ---------------------------------------------------------------

GridData::Row_Cells::Row_Cells(Row_Cells&& o) noexcept : m_block(std::exchange(o.m_block, nullptr)) {}

GridData::Row_Cells& GridData::Row_Cells::operator=(Row_Cells&& o) noexcept
{
    if (this != &o)
        set(std::exchange(o.m_block, nullptr));
    return *this;
}

GridData::Row_Cells::~Row_Cells() { set(nullptr); }

// Frees the block held and takes ownership of b, which must not be the block already held. Blocks
// are raw memory from operator new and are freed without running destructors, so what makeRow puts
// in them must not need one.
void GridData::Row_Cells::set(Row_Block* b)
{
    ::operator delete(std::exchange(m_block, b));
}

// ---- the grid ----------------------------------------------------------------------

GridData::GridData()
{
    // A new grid gets a stamp of its own, so two fresh grids can be told apart by it.
    touch();
    m_rows.resize(1);
    m_cols.resize(1);
}

// The cells go over without being copied and the stamp goes with them. The source is left with no
// rows and no columns, not with the single header cell of a new grid. The buffers m_views and
// m_extras stay behind, as they carry nothing from one call to the next.
GridData::GridData(GridData&& o) noexcept
    : m_rows(std::move(o.m_rows)), m_cols(std::move(o.m_cols)), m_stamp(o.m_stamp)
{
    o.m_rows.clear();
    o.m_cols.clear();
}

GridData& GridData::operator=(GridData&& o) noexcept
{
    if (this == &o)
        return *this;
    m_rows = std::move(o.m_rows);
    m_cols = std::move(o.m_cols);
    m_stamp = o.m_stamp;
    o.m_rows.clear();
    o.m_cols.clear();
    return *this;
}

void GridData::SetRows(int n)
{
    touch();
    n = std::max(n, 0);
    const size_t before = m_rows.size();
    m_rows.resize(size_t(n));
    // A grid cut down to a fraction of its rows gives their room back.
    if (before >= 1024 && size_t(n) * 4 < before)
        m_rows.shrink_to_fit();
    // Reached from either side: whichever of SetRows and SetCols brings the grid to one row and
    // one column discards the last cell and its column settings.
    if (Rows() == 1 && Cols() == 1) {
        m_rows[0].set(nullptr);
        m_cols[0] = ColumnProps();
    }
}

// Only rows whose block reaches past the new width are made anew; a wider grid leaves the blocks
// alone, since a block need not cover all columns.
void GridData::SetCols(int n)
{
    touch();
    n = std::max(n, 0);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Row_Block* b = m_rows[r].block();
        if (!b)
            continue;
        // How many of the row's extras lie left of column n. With extras for columns 2 to 5
        // (extraFrom 2, extraCount 4) and n = 4, min(4, 4 - 2) keeps 2 of them; with n = 2 none is
        // kept.
        const int extras = b->extraFrom >= n ? 0 : std::min(b->extraCount, n - b->extraFrom);
        if (b->cols > quint32(n) || extras != b->extraCount) {
            viewsOf(m_rows[r], std::min(size_t(b->cols), size_t(n)));
            extrasOf(m_rows[r], b->extraFrom, extras);
            makeRow(int(r), b->extraFrom, extras, m_extras.data());
        }
    }
    m_cols.resize(size_t(n));
    if (Rows() == 1 && Cols() == 1) {
        m_rows[0].set(nullptr);
        m_cols[0] = ColumnProps();
    }
}

// Puts the column settings back to their defaults with only the width carried over. The cells are
// not touched.
void GridData::resetColumns()
{
    touch();
    for (ColumnProps& p : m_cols) {
        ColumnProps fresh;
        fresh.widthTwips = p.widthTwips;
        p = fresh;
    }
}

// The counter is shared by all grids, so a stamp is not used twice, not even by another grid.
// Several writers call this before they check their arguments: a new stamp means the cells may
// have changed, not that they did.
void GridData::touch()
{
    static quint64 writes = 0;
    m_stamp = ++writes;
}

// Fills m_views with the row's first cols texts, empty ones where the block ends earlier. The
// views point into the block, so they hold only until the row gets another one.
void GridData::viewsOf(const Row_Cells& row, size_t cols)
{
    m_views.assign(cols, QStringView());
    if (const Row_Block* b = row.block())
        for (size_t c = 0; c < std::min(cols, size_t(b->cols)); ++c)
            m_views[c] = b->at(c);
}

// Builds the row's block from the texts in m_views and the count extras for the columns from
// `from` on. Trailing empty texts are not stored, and a row left with neither text nor extras
// gives up its block. Both throws and the allocation come before the row is changed, so on failure
// it keeps its old content.
void GridData::makeRow(int r, int from, int count, const Packed_Extra* extras)
{
    size_t cols = m_views.size();
    while (cols > 0 && m_views[cols - 1].isEmpty())
        --cols;
    Row_Cells& row = m_rows[size_t(r)];
    if (cols == 0 && count == 0) {
        row.set(nullptr);
        m_views.clear();
        return;
    }
    size_t chars = 0;
    for (size_t c = 0; c < cols; ++c)
        chars += size_t(m_views[c].size());
    if (chars > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
    // When no extra holds more than a check box, just the Check values are stored, which takes
    // less room. With count 0 this is true as well.
    const bool checks = std::all_of(extras, extras + count, [](const Packed_Extra& e) { return e.checkOnly(); });
    const size_t bytes = Row_Block::bytesFor(size_t(count), checks, cols, chars);
    // Room to grow is guessed from the row above, as rows filled one after another tend to be
    // alike, but capped so that one long row does not swell the short ones below. With 60 bytes
    // needed and 100 above, the cap is 60 * 4 + 128 = 368, so room is 100; steps is (100 + 23) /
    // 16 = 7 and 7 * 16 - 8 = 104 bytes are asked for.
    size_t room = bytes;
    if (const Row_Block* above = r > 0 ? m_rows[size_t(r - 1)].block() : nullptr)
        room = std::max(room, std::min(above->bytes(), bytes * 4 + 128));
    const size_t steps = (room + 8 + 15) / 16;   // all of the heap's block: a heap block takes 8 bytes and 16-byte steps
    if (steps > Row_Block::MaxSteps)
        throw std::bad_alloc();
    auto* b = static_cast<Row_Block*>(::operator new(steps * 16 - 8));
    b->roomSteps = quint32(steps);
    b->endShift = Row_Block::shiftFor(chars);
    b->checksOnly = checks;
    b->cols = quint32(cols);
    b->extraFrom = count > 0 ? from : 0;
    b->extraCount = count;
    for (int i = 0; i < count; ++i) {
        if (checks)
            reinterpret_cast<Check*>(b + 1)[i] = extras[i].check;
        else
            new (reinterpret_cast<Packed_Extra*>(b + 1) + i) Packed_Extra(extras[i]);
    }
    // Asked for only after the header fields are set: where the characters start depends on the
    // number of columns. Each end is the running total, so the texts "ab", "" and "c" get the ends
    // 2, 2 and 3.
    auto* out = const_cast<char16_t*>(b->characters());
    quint32 at = 0;
    for (size_t c = 0; c < cols; ++c) {
        const QStringView v = m_views[c];
        std::copy_n(v.utf16(), v.size(), out + at);
        at += quint32(v.size());
        b->setEnd(c, at);
    }
    row.set(b);   // the old block goes only now: the texts and extras may be in it
    m_views.clear();
}

// Fills m_extras with count entries for the columns from `from` on; columns the block holds no
// extra for get the default. These are copies, unlike the views of viewsOf.
void GridData::extrasOf(const Row_Cells& row, int from, int count)
{
    m_extras.assign(size_t(std::max(count, 0)), Packed_Extra());
    if (const Row_Block* b = row.block())
        for (int i = 0; i < count; ++i)
            if (b->holdsExtra(from + i))
                m_extras[size_t(i)] = b->extra(from + i);
}

// Writes the text of cell c into the block without a new allocation, or returns false with the
// block unchanged, and the caller then makes the row anew. With the texts "ab", "cd", "e" (ends 2,
// 4, 5), writing "xyz" to cell 1 gives from 2, was 2 and chars 6: "e" moves from 4 to 5, and the
// ends become 2, 5, 6.
bool GridData::writeInPlace(Row_Block& b, size_t c, QStringView t)
{
    const size_t cols = b.cols;
    const quint32 held = b.chars();
    const auto length = [&b](size_t i) { return b.end(i) - (i == 0 ? 0 : b.end(i - 1)); };
    const quint32 from = c < cols ? (c == 0 ? 0 : b.end(c - 1)) : held;   // where the cell's text starts
    const quint32 was = c < cols ? length(c) : 0;
    const size_t chars = size_t(held) - was + size_t(t.size());
    size_t cols2 = std::max(cols, c + 1);
    // With the texts "ab", "", "c", clearing cell 2 takes cols2 from 2 down to 1, as cell 1 is
    // empty too. This keeps the rule of makeRow that the last stored text is not empty.
    if (t.isEmpty() && c + 1 == cols)   // the last text cleared: the empty ones before it go too
        for (cols2 = c; cols2 > 0 && length(cols2 - 1) == 0; --cols2) {}
    // The ends are stored in a form chosen by the number of characters, so a total that needs
    // another form cannot be written here. A row left with nothing goes to makeRow, which drops
    // the block.
    if (Row_Block::shiftFor(chars) != b.endShift || (cols2 == 0 && b.extraCount == 0))
        return false;
    if (b.bytesWith(cols2, chars) > b.room())
        return false;
    const auto* lo = reinterpret_cast<const char*>(&b);
    const auto* at = reinterpret_cast<const char*>(t.data());
    if (!t.isEmpty() && at >= lo && at < lo + b.room())
        return false;   // a text of this row: read while the row is made anew
    auto* oldChars = const_cast<char16_t*>(b.characters(cols));
    auto* newChars = const_cast<char16_t*>(b.characters(cols2));
    const quint32 behind = from + was;   // the texts after the cell start here
    // The texts after the cell first: where the ends grow they move right
    // past the place of the texts before it.
    std::memmove(newChars + from + t.size(), oldChars + behind, (held - behind) * sizeof(char16_t));
    if (newChars != oldChars)
        std::memmove(newChars, oldChars, from * sizeof(char16_t));
    // The ends are written only after all characters have moved: with more columns the new ends
    // lie where characters stood before.
    std::copy_n(t.utf16(), t.size(), newChars + from);
    const qint64 grown = qint64(t.size()) - qint64(was);
    for (size_t i = c + 1; i < std::min(cols, cols2); ++i)
        b.setEnd(i, quint32(qint64(b.end(i)) + grown));
    // Columns skipped between the old last text and c become empty texts, which end where the new
    // text starts.
    for (size_t i = cols; i < c; ++i)
        b.setEnd(i, from);
    if (c < cols2)
        b.setEnd(c, from + quint32(t.size()));
    b.cols = quint32(cols2);
    return true;
}

// Makes the row anew with the texts in m_views and the extras it has now; m_views must be filled
// first.
void GridData::makeRowTexts(int r)
{
    const Row_Block* b = m_rows[size_t(r)].block();
    const int from = b ? b->extraFrom : 0, count = b ? b->extraCount : 0;
    extrasOf(m_rows[size_t(r)], from, count);
    makeRow(r, from, count, m_extras.data());
}

void GridData::setText(int r, int c, QStringView t)
{
    touch();
    if (!valid(r, c))
        return;
    const Row_Cells& row = m_rows[size_t(r)];
    const Row_Block* held = row.block();
    const size_t cols = held ? held->cols : 0;
    // Cells behind the last stored text are empty already, so clearing one needs no block.
    if (t.isEmpty() && size_t(c) >= cols)
        return;
    if (held && held->at(size_t(c)) == t)
        return;   // a cell written with the text it holds
    if (Row_Block* b = m_rows[size_t(r)].block(); b && writeInPlace(*b, size_t(c), t))
        return;
    // The slow way: t replaces one view among those of the old texts. t may itself point into this
    // row's block, which makeRow frees only after copying.
    viewsOf(row, std::max(cols, size_t(c) + 1));
    m_views[size_t(c)] = t;
    makeRowTexts(r);
}

// Writes texts[i] to column cols[i] with at most one new block for the whole row. Columns outside
// the grid are skipped, and of a column named twice the later text stays. The strings taken are
// left empty; with a row outside the grid they stay as they were.
void GridData::setRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts)
{
    touch();
    if (r < 0 || r >= Rows())
        return;
    const size_t n = std::min(cols.size(), texts.size());
    const Row_Cells& row = m_rows[size_t(r)];
    const size_t held = row.block() ? row.block()->cols : 0;
    size_t end = held;   // behind the last column that gets a text
    bool changes = false;
    for (size_t i = 0; i < n; ++i) {
        const int c = cols[i];
        if (c < 0 || c >= Cols())
            continue;
        if (!texts[i].isEmpty())
            end = std::max(end, size_t(c) + 1), changes = true;
        else if (size_t(c) < held)
            changes = true;
    }
    if (changes) {
        // end is at most Cols(), so the test against it below also keeps out columns beyond the
        // grid. With 3 texts held and one new text for column 5, end is 6 and columns 3 and 4
        // become empty.
        viewsOf(row, end);
        for (size_t i = 0; i < n; ++i)
            if (cols[i] >= 0 && size_t(cols[i]) < end)
                m_views[size_t(cols[i])] = texts[i];
        makeRowTexts(r);
    }
    // Emptied only now, because until the row was made m_views pointed into these strings.
    for (size_t i = 0; i < n; ++i)
        texts[i] = QString();
}

CellExtra GridData::extra(int r, int c) const
{
    if (!valid(r, c))
        return {};
    const Row_Block* b = m_rows[size_t(r)].block();
    return b && b->holdsExtra(c) ? b->extra(c).unpacked() : CellExtra();
}

GridData::Packed_Extra GridData::Packed_Extra::of(const CellExtra& e)
{
    Packed_Extra p;
    // A flag of its own is needed because fully transparent black also has the value 0, and it is
    // a colour that was set, unlike no colour at all.
    p.hasBack = e.back.isValid();
    p.back = p.hasBack ? e.back.rgba() : 0;
    p.check = e.check;
    p.align = e.align;
    p.pictureAlign = e.pictureAlign;
    return p;
}

CellExtra GridData::Packed_Extra::unpacked() const
{
    CellExtra e;
    e.check = check;
    if (hasBack)
        e.back = QColor::fromRgba(back);
    e.align = align;
    e.pictureAlign = pictureAlign;
    return e;
}

// Changes one property of a cell's extras: the current ones are unpacked, or defaults taken, apply
// changes its one field, and the result is packed again. That way setting a colour keeps the check
// box and the alignments.
void GridData::setExtra(int r, int c, void (*apply)(CellExtra&, int, const QColor&), int v, const QColor& col)
{
    if (!valid(r, c))
        return;
    touch();
    Row_Cells& row = m_rows[size_t(r)];
    Row_Block* b = row.block();
    const bool held = b && b->holdsExtra(c);
    CellExtra cell = held ? b->extra(c).unpacked() : CellExtra();
    apply(cell, v, col);
    const Packed_Extra p = Packed_Extra::of(cell);
    // A block that stores only check boxes has no place for a colour or an alignment, so it can
    // take p in place only if p is a mere check box too.
    if (held && (!b->checksOnly || p.checkOnly())) {
        b->setExtra(c, p);
        return;
    }
    // The row made anew: for a cell its extras do not reach yet, or with
    // full extras where a check box row gets a colour or an alignment.
    int from = c, to = c + 1;
    // A row's extras are one unbroken run, so it is stretched to reach c. With extras for columns
    // 2 and 3, writing column 6 gives from 2 and to 7; columns 4 and 5 get defaults.
    if (b && b->extraCount > 0) {
        from = std::min(b->extraFrom, c);
        to = std::max(b->extraFrom + b->extraCount, c + 1);
    } else if (const Row_Block* above = r > 0 ? m_rows[size_t(r - 1)].block() : nullptr;
               above && above->extraCount > 0 && above->extraFrom == c) {
        // Rows set alike (a column of check boxes down a level) are made
        // at once for the cells the row above holds.
        to = std::max(to, std::min(c + above->extraCount, Cols()));
    }
    extrasOf(row, from, to - from);
    m_extras[size_t(c - from)] = p;
    viewsOf(row, b ? b->cols : 0);
    makeRow(r, from, to - from, m_extras.data());
}

void GridData::setCheck(int r, int c, Check v)
{
    setExtra(r, c, [](CellExtra& e, int x, const QColor&) { e.check = Check(x); }, int(v), {});
}
void GridData::setBack(int r, int c, const QColor& v)
{
    setExtra(r, c, [](CellExtra& e, int, const QColor& x) { e.back = x; }, 0, v);
}
void GridData::setAlign(int r, int c, int v)
{
    // Alignments are kept in a signed char, so v has to lie within -128 to 127.
    setExtra(r, c, [](CellExtra& e, int x, const QColor&) { e.align = (signed char)x; }, v, {});
}
void GridData::setPictureAlign(int r, int c, int v)
{
    setExtra(r, c, [](CellExtra& e, int x, const QColor&) { e.pictureAlign = (signed char)x; }, v, {});
}

// The new row has no block, and the rows behind it move by their block pointers only. A negative
// place means the front here, unlike the -1 of FlexGrid::AddItem; Rows() adds at the end.
void GridData::insertRow(int at)
{
    touch();
    at = std::clamp(at, 0, Rows());
    m_rows.insert(m_rows.begin() + at, Row_Cells());
}

void GridData::removeRow(int at)
{
    removeRows(at, 1);
}

void GridData::removeRows(int first, int count)
{
    touch();
    // A range that starts before row 0 loses that part instead of being shifted: first = -2 with
    // count = 5 removes rows 0 to 2.
    const int from = std::max(first, 0), to = std::min(first + std::max(count, 0), Rows());
    if (from < to)
        m_rows.erase(m_rows.begin() + from, m_rows.begin() + to);
}

// Clears texts, extras or both within the chosen block of cells; the column settings stay. Check
// boxes are part of the extras, so they go with the formatting and survive a clearing of the data
// alone.
void GridData::clear(ClearWhere where, ClearWhat what, const CellRange& sel, int fixedRows, int fixedCols)
{
    touch();
    int r1 = 0, c1 = 0, r2 = Rows() - 1, c2 = Cols() - 1;
    if (where == ClearWhere::Scrollable)
        r1 = fixedRows, c1 = fixedCols;
    else if (where == ClearWhere::Selection)
        r1 = sel.row1, c1 = sel.col1, r2 = sel.row2, c2 = sel.col2;
    // Has to be done before the casts to size_t below, where a negative column would become a huge
    // one.
    c1 = std::max(c1, 0);
    const bool data = what != ClearWhat::Formatting;
    const bool format = what != ClearWhat::Data;
    const bool whole = where == ClearWhere::Everywhere && data && format;
    for (int r = std::max(r1, 0); r <= r2 && r < Rows(); ++r) {
        Row_Cells& row = m_rows[size_t(r)];
        if (row.empty())
            continue;
        if (whole) {
            row.set(nullptr);
            continue;
        }
        if (const Row_Block* b = row.block(); data && size_t(c1) < b->cols && c1 <= c2) {
            viewsOf(row, b->cols);
            for (size_t c = size_t(c1); c <= size_t(c2) && c < m_views.size(); ++c)
                m_views[c] = QStringView();
            makeRowTexts(r);
        }
        // The block is fetched again because makeRowTexts has replaced or dropped the one looked
        // at above. Extras are reset in place, so the row's run keeps its length.
        if (Row_Block* b = row.block(); format && b)
            for (int c = std::max(c1, b->extraFrom); c <= c2 && c < b->extraFrom + b->extraCount; ++c)
                b->setExtra(c, Packed_Extra());
    }
}

// Sorts rows r1 to r2 by the columns c1 to c2, the leftmost deciding first. The row range is cut
// to the grid, while a column range that does not fit leaves the order as it is. Whole blocks
// change places, so check boxes and colours travel with their texts.
void GridData::sortRows(int r1, int r2, int c1, int c2, bool descending)
{
    touch();
    r1 = std::max(r1, 0);
    r2 = std::min(r2, Rows() - 1);
    if (r2 <= r1 || c1 < 0 || c2 >= Cols() || c1 > c2)
        return;
    // Keys are read once per row: empty, number or text, as the generic order says.
    struct Key {
        int kind;   // 0 empty, 1 number, 2 text
        double number;
        QString text;
    };
    const int n = r2 - r1 + 1, k = c2 - c1 + 1;
    std::vector<Key> keys(static_cast<size_t>(n) * static_cast<size_t>(k));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < k; ++j) {
            const QString t = text(r1 + i, c1 + j);
            Key& key = keys[size_t(i) * size_t(k) + size_t(j)];
            if (t.trimmed().isEmpty()) {
                key.kind = 0;
            } else if (auto v = cellNumber(t)) {
                key.kind = 1, key.number = *v;
            } else {
                key.kind = 2, key.text = t;
            }
        }
    }
    auto compare = [&](int a, int b) {
        for (int j = 0; j < k; ++j) {
            const Key& x = keys[size_t(a) * size_t(k) + size_t(j)];
            const Key& y = keys[size_t(b) * size_t(k) + size_t(j)];
            // The kinds come first: ascending, the cells "b", "", "10", "9" end up as "", "9",
            // "10", "b", with 9 before 10 because they compare as numbers. Descending turns this
            // round, so empty cells come last. Texts compare by character code, which puts "Z"
            // before "a".
            int d = x.kind - y.kind;
            if (d == 0 && x.kind == 1)
                d = x.number < y.number ? -1 : x.number > y.number ? 1 : 0;
            else if (d == 0 && x.kind == 2)
                d = QString::compare(x.text, y.text, Qt::CaseSensitive);
            if (d != 0)
                return descending ? d > 0 : d < 0;
        }
        return false;
    };
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Rows with equal keys keep their present order, in both directions, so sorting by one column
    // and then by another keeps the first order within equal values.
    std::stable_sort(order.begin(), order.end(), compare);
    // order[i] is the old place, counted from r1, of the row that belongs at place i. The rows go
    // out to a second list first, as moving them directly would overwrite rows still to be placed.
    std::vector<Row_Cells> moved(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        moved[size_t(i)] = std::move(m_rows[size_t(r1 + order[size_t(i)])]);
    for (int i = 0; i < n; ++i)
        m_rows[size_t(r1 + i)] = std::move(moved[size_t(i)]);
}

} // namespace ob::grid
