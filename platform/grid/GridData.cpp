#include "grid/GridData.h"

#include "grid/CellFormat.h"

#include <algorithm>
#include <limits>
#include <new>
#include <numeric>
#include <utility>

namespace ob::grid {

// ---- a row's blocks --------------------------------------------------------------

quint32 GridData::Text_Block::end(size_t c) const
{
    const auto* ends = reinterpret_cast<const char*>(this + 1);
    return wide() ? reinterpret_cast<const quint32*>(ends)[c] : reinterpret_cast<const quint16*>(ends)[c];
}

const char16_t* GridData::Text_Block::characters() const
{
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this + 1) + endsBytes());
}

QStringView GridData::Text_Block::at(size_t c) const
{
    if (c >= cols)
        return {};
    const quint32 from = c == 0 ? 0 : end(c - 1), to = end(c);
    return to > from ? QStringView(characters() + from, qsizetype(to - from)) : QStringView();
}

GridData::Row_Cells::Row_Cells(Row_Cells&& o) noexcept
    : m_texts(std::exchange(o.m_texts, nullptr)), m_extras(std::exchange(o.m_extras, nullptr))
{
}

GridData::Row_Cells& GridData::Row_Cells::operator=(Row_Cells&& o) noexcept
{
    if (this != &o) {
        reset();
        m_texts = std::exchange(o.m_texts, nullptr);
        m_extras = std::exchange(o.m_extras, nullptr);
    }
    return *this;
}

GridData::Row_Cells::~Row_Cells() { reset(); }

void GridData::Row_Cells::setTexts(Text_Block* b)
{
    ::operator delete(std::exchange(m_texts, b));
}

void GridData::Row_Cells::setExtras(Extra_Block* b)
{
    ::operator delete(std::exchange(m_extras, b));
}

void GridData::Row_Cells::reset()
{
    setTexts(nullptr);
    setExtras(nullptr);
}

// ---- the grid ----------------------------------------------------------------------

GridData::GridData()
{
    touch();
    m_rows.resize(1);
    m_cols.resize(1);
}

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
    if (Rows() == 1 && Cols() == 1) {
        m_rows[0].reset();
        m_cols[0] = ColumnProps();
    }
}

void GridData::SetCols(int n)
{
    touch();
    n = std::max(n, 0);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        Row_Cells& row = m_rows[r];
        if (const Text_Block* t = row.texts(); t && t->cols > quint32(n)) {
            viewsOf(row, size_t(n));
            rebuildTexts(int(r));
        }
        if (Extra_Block* e = row.extras()) {
            if (e->from >= n)
                row.setExtras(nullptr);
            else
                e->count = std::min(e->count, n - e->from);
        }
    }
    m_cols.resize(size_t(n));
    if (Rows() == 1 && Cols() == 1) {
        m_rows[0].reset();
        m_cols[0] = ColumnProps();
    }
}

void GridData::resetColumns()
{
    touch();
    for (ColumnProps& p : m_cols) {
        ColumnProps fresh;
        fresh.widthTwips = p.widthTwips;
        p = fresh;
    }
}

QStringView GridData::textRef(int r, int c) const
{
    if (!valid(r, c))
        return {};
    const Text_Block* t = m_rows[size_t(r)].texts();
    return t ? t->at(size_t(c)) : QStringView();
}

void GridData::touch()
{
    static quint64 writes = 0;
    m_stamp = ++writes;
}

void GridData::viewsOf(const Row_Cells& row, size_t cols)
{
    m_views.assign(cols, QStringView());
    if (const Text_Block* t = row.texts())
        for (size_t c = 0; c < std::min(cols, size_t(t->cols)); ++c)
            m_views[c] = t->at(c);
}

void GridData::rebuildTexts(int r)
{
    size_t cols = m_views.size();
    while (cols > 0 && m_views[cols - 1].isEmpty())
        --cols;
    Row_Cells& row = m_rows[size_t(r)];
    if (cols == 0) {
        row.setTexts(nullptr);
        m_views.clear();
        return;
    }
    size_t chars = 0;
    for (size_t c = 0; c < cols; ++c)
        chars += size_t(m_views[c].size());
    if (chars > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
    const bool wide = chars > 0xFFFF;
    const size_t bytes = sizeof(Text_Block) + cols * (wide ? 4 : 2) + chars * sizeof(char16_t);
    auto* t = static_cast<Text_Block*>(::operator new(bytes));
    t->cols = quint32(cols);
    t->chars = quint32(chars);
    char* ends = reinterpret_cast<char*>(t + 1);
    auto* out = const_cast<char16_t*>(t->characters());
    quint32 at = 0;
    for (size_t c = 0; c < cols; ++c) {
        const QStringView v = m_views[c];
        std::copy_n(v.utf16(), v.size(), out + at);
        at += quint32(v.size());
        if (wide)
            reinterpret_cast<quint32*>(ends)[c] = at;
        else
            reinterpret_cast<quint16*>(ends)[c] = quint16(at);
    }
    row.setTexts(t);   // the old block goes only now: the views may be in it
    m_views.clear();
}

void GridData::setText(int r, int c, QStringView t)
{
    touch();
    if (!valid(r, c))
        return;
    const Row_Cells& row = m_rows[size_t(r)];
    const Text_Block* held = row.texts();
    const size_t cols = held ? held->cols : 0;
    if (t.isEmpty() && size_t(c) >= cols)
        return;
    if (held && held->at(size_t(c)) == t)
        return;   // a cell written with the text it holds
    viewsOf(row, std::max(cols, size_t(c) + 1));
    m_views[size_t(c)] = t;
    rebuildTexts(r);
}

void GridData::setRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts)
{
    touch();
    if (r < 0 || r >= Rows())
        return;
    const size_t n = std::min(cols.size(), texts.size());
    const Row_Cells& row = m_rows[size_t(r)];
    const size_t held = row.texts() ? row.texts()->cols : 0;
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
        viewsOf(row, end);
        for (size_t i = 0; i < n; ++i)
            if (cols[i] >= 0 && size_t(cols[i]) < end)
                m_views[size_t(cols[i])] = texts[i];
        rebuildTexts(r);
    }
    for (size_t i = 0; i < n; ++i)
        texts[i] = QString();
}

CellExtra GridData::extra(int r, int c) const
{
    if (!valid(r, c))
        return {};
    const Extra_Block* e = m_rows[size_t(r)].extras();
    const Packed_Extra* p = e ? e->at(c) : nullptr;
    return p ? p->unpacked() : CellExtra();
}

GridData::Packed_Extra GridData::Packed_Extra::of(const CellExtra& e)
{
    Packed_Extra p;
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

void GridData::setExtra(int r, int c, void (*apply)(CellExtra&, int, const QColor&), int v, const QColor& col)
{
    if (!valid(r, c))
        return;
    touch();
    Packed_Extra& e = extraFor(r, c);
    CellExtra cell = e.unpacked();
    apply(cell, v, col);
    e = Packed_Extra::of(cell);
}

GridData::Packed_Extra& GridData::extraFor(int r, int c)
{
    Row_Cells& row = m_rows[size_t(r)];
    Extra_Block* held = row.extras();
    if (held && held->at(c))
        return held->cells()[c - held->from];
    int from = c, to = c + 1;
    if (held) {
        from = std::min(held->from, c);
        to = std::max(held->from + held->count, c + 1);
    } else if (const Extra_Block* above = r > 0 ? m_rows[size_t(r - 1)].extras() : nullptr;
               above && above->from == c) {
        // Rows set alike (a column of check boxes down a level) are made
        // at once for the cells the row above holds.
        to = std::max(to, std::min(c + above->count, Cols()));
    }
    const size_t count = size_t(to - from);
    auto* e = static_cast<Extra_Block*>(::operator new(sizeof(Extra_Block) + count * sizeof(Packed_Extra)));
    e->from = from;
    e->count = int(count);
    std::uninitialized_fill_n(e->cells(), count, Packed_Extra());
    if (held)
        std::copy_n(held->cells(), held->count, e->cells() + (held->from - from));
    row.setExtras(e);
    return e->cells()[c - from];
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
    setExtra(r, c, [](CellExtra& e, int x, const QColor&) { e.align = (signed char)x; }, v, {});
}
void GridData::setPictureAlign(int r, int c, int v)
{
    setExtra(r, c, [](CellExtra& e, int x, const QColor&) { e.pictureAlign = (signed char)x; }, v, {});
}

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
    const int from = std::max(first, 0), to = std::min(first + std::max(count, 0), Rows());
    if (from < to)
        m_rows.erase(m_rows.begin() + from, m_rows.begin() + to);
}

void GridData::clear(ClearWhere where, ClearWhat what, const CellRange& sel, int fixedRows, int fixedCols)
{
    touch();
    int r1 = 0, c1 = 0, r2 = Rows() - 1, c2 = Cols() - 1;
    if (where == ClearWhere::Scrollable)
        r1 = fixedRows, c1 = fixedCols;
    else if (where == ClearWhere::Selection)
        r1 = sel.row1, c1 = sel.col1, r2 = sel.row2, c2 = sel.col2;
    c1 = std::max(c1, 0);
    const bool data = what != ClearWhat::Formatting;
    const bool format = what != ClearWhat::Data;
    const bool whole = where == ClearWhere::Everywhere && data && format;
    for (int r = std::max(r1, 0); r <= r2 && r < Rows(); ++r) {
        Row_Cells& row = m_rows[size_t(r)];
        if (row.empty())
            continue;
        if (whole) {
            row.reset();
            continue;
        }
        if (const Text_Block* t = row.texts(); data && t && size_t(c1) < t->cols && c1 <= c2) {
            viewsOf(row, t->cols);
            for (size_t c = size_t(c1); c <= size_t(c2) && c < m_views.size(); ++c)
                m_views[c] = QStringView();
            rebuildTexts(r);
        }
        if (Extra_Block* e = row.extras(); format && e)
            for (int c = std::max(c1, e->from); c <= c2 && c < e->from + e->count; ++c)
                e->cells()[c - e->from] = Packed_Extra();
    }
}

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
    std::stable_sort(order.begin(), order.end(), compare);
    std::vector<Row_Cells> moved(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        moved[size_t(i)] = std::move(m_rows[size_t(r1 + order[size_t(i)])]);
    for (int i = 0; i < n; ++i)
        m_rows[size_t(r1 + i)] = std::move(moved[size_t(i)]);
}

} // namespace ob::grid
