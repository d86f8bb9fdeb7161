#include "grid/GridData.h"

#include "grid/CellFormat.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace ob::grid {

namespace {

// Makes v hold n cells, its room grown to exactly n (or to `like` for a row
// that holds none yet): a row takes no more room than its cells.
template <class T>
void growTo(std::pmr::vector<T>& v, size_t n, size_t like)
{
    if (v.capacity() < n)
        v.reserve(v.empty() ? std::max(n, like) : n);
    v.resize(n);
}

} // namespace

GridData::GridData() : m_pool(std::make_unique<std::pmr::unsynchronized_pool_resource>())
{
    touch();
    m_rows.resize(1);
    m_cols.resize(1);
}

GridData::GridData(GridData&& o) noexcept
    : m_pool(std::exchange(o.m_pool, std::make_unique<std::pmr::unsynchronized_pool_resource>())),
      m_rows(std::move(o.m_rows)), m_cols(std::move(o.m_cols)), m_stamp(o.m_stamp)
{
    o.m_rows.clear();
    o.m_cols.clear();
}

GridData& GridData::operator=(GridData&& o) noexcept
{
    if (this == &o)
        return *this;
    m_rows.clear();   // back into this grid's pool while it lives
    m_rows = std::move(o.m_rows);
    std::swap(m_pool, o.m_pool);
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
    // A grid cut down to a fraction of its rows gives their room back: the
    // rows kept move into a new pool and the old one goes whole, so that
    // the rows cut only let their texts go and give nothing back one by one.
    if (before >= 1024 && size_t(n) * 4 < before) {
        for (size_t r = size_t(n); r < before; ++r)
            if (Row* cut = m_rows[r].release())
                std::destroy(cut->text.begin(), cut->text.end());   // its room goes with the pool
        m_rows.resize(size_t(n));
        m_rows.shrink_to_fit();
        Repack();
    } else {
        m_rows.resize(size_t(n));
    }
    if (Rows() == 1 && Cols() == 1) {
        m_rows[0].reset();
        m_cols[0] = ColumnProps();
    }
}

void GridData::SetCols(int n)
{
    touch();
    n = std::max(n, 0);
    for (auto& r : m_rows) {
        if (!r)
            continue;
        if (int(r->text.size()) > n)
            r->text.resize(size_t(n));
        if (r->extraFrom >= n)
            r->extra.clear();
        else if (r->extraFrom + int(r->extra.size()) > n)
            r->extra.resize(size_t(n - r->extraFrom));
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

const QString& GridData::textRef(int r, int c) const
{
    static const QString empty;
    if (!valid(r, c) || !m_rows[size_t(r)])
        return empty;
    const auto& t = m_rows[size_t(r)]->text;
    return size_t(c) < t.size() ? t[size_t(c)] : empty;
}

void GridData::touch()
{
    static quint64 writes = 0;
    m_stamp = ++writes;
}

void GridData::Repack()
{
    // Declared before the copies: should a copy fail, they go first and the
    // grid stays as it was.
    auto pool = std::make_unique<std::pmr::unsynchronized_pool_resource>();
    std::vector<Row_Ptr> fresh(m_rows.size());
    std::pmr::polymorphic_allocator<Row> alloc(pool.get());
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Row* old = m_rows[r].get();
        if (!old)
            continue;
        fresh[r] = Row_Ptr(alloc.new_object<Row>(pool.get()), Row_Release{pool.get()});
        fresh[r]->text.assign(old->text.begin(), old->text.end());
        fresh[r]->extra.assign(old->extra.begin(), old->extra.end());
        fresh[r]->extraFrom = old->extraFrom;
    }
    m_rows.swap(fresh);
    fresh.clear();          // the old rows back into the old pool,
    m_pool.swap(pool);      // which goes at the end of this scope
}

void GridData::Row_Release::operator()(Row* r) const
{
    std::pmr::polymorphic_allocator<Row>(pool).delete_object(r);
}

GridData::Row& GridData::row(int r)
{
    touch();
    auto& p = m_rows[size_t(r)];
    if (!p) {
        std::pmr::polymorphic_allocator<Row> alloc(m_pool.get());
        p = Row_Ptr(alloc.new_object<Row>(m_pool.get()), Row_Release{m_pool.get()});
    }
    return *p;
}

void GridData::setText(int r, int c, const QString& t)
{
    touch();
    if (!valid(r, c))
        return;
    if (t.isEmpty() && (!m_rows[size_t(r)] || size_t(c) >= m_rows[size_t(r)]->text.size()))
        return;
    auto& v = row(r).text;
    if (v.capacity() <= size_t(c)) {
        const QString kept = t;   // growing moves the cells, and t may be one of them
        // A new row takes the room of the row above; a row outgrowing its
        // room takes room for every column, as a grid filled column by column
        // would otherwise grow each row at every one.
        const Row* above = rowAbove(r);
        v.reserve(std::max(size_t(c) + 1, v.empty() ? (above ? above->text.size() : 0) : m_cols.size()));
        v.resize(size_t(c) + 1);
        v[size_t(c)] = kept;
        return;
    }
    if (v.size() <= size_t(c))
        v.resize(size_t(c) + 1);   // within its room: no cell moves
    v[size_t(c)] = t;
}

void GridData::setRowTexts(int r, const std::vector<int>& cols, std::vector<QString>& texts)
{
    touch();
    if (r < 0 || r >= Rows())
        return;
    const size_t n = std::min(cols.size(), texts.size());
    size_t end = 0;   // behind the last column that gets a text
    for (size_t i = 0; i < n; ++i)
        if (!texts[i].isEmpty() && cols[i] >= 0 && cols[i] < Cols())
            end = std::max(end, size_t(cols[i]) + 1);
    Row* p = m_rows[size_t(r)].get();
    if (end == 0 && !p)
        return;
    std::pmr::vector<QString>* v = nullptr;
    if (end > 0) {
        v = &row(r).text;
        if (v->capacity() < end) {
            const Row* above = rowAbove(r);
            v->reserve(std::max(end, v->empty() ? (above ? above->text.size() : 0) : m_cols.size()));
        }
        if (v->size() < end)
            v->resize(end);
    } else {
        v = &p->text;
    }
    for (size_t i = 0; i < n; ++i) {
        const int c = cols[i];
        if (c < 0 || c >= Cols() || size_t(c) >= v->size())
            continue;   // outside the grid, or an empty text behind the row's cells
        (*v)[size_t(c)] = std::move(texts[i]);
        texts[i] = QString();
    }
}

CellExtra GridData::extra(int r, int c) const
{
    if (!valid(r, c) || !m_rows[size_t(r)])
        return {};
    const Packed_Extra* e = m_rows[size_t(r)]->extraAt(c);
    return e ? e->unpacked() : CellExtra();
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
    Packed_Extra& e = row(r).extraFor(c, rowAbove(r));
    CellExtra cell = e.unpacked();
    apply(cell, v, col);
    e = Packed_Extra::of(cell);
}

GridData::Packed_Extra& GridData::Row::extraFor(int c, const Row* above)
{
    if (extra.empty()) {
        extraFrom = c;
        const bool alike = above && above->extraFrom == c;
        growTo(extra, 1, alike ? above->extra.size() : 0);
    } else if (c < extraFrom) {
        const size_t before = size_t(extraFrom - c);
        std::pmr::vector<Packed_Extra> wider(extra.get_allocator());
        wider.reserve(before + extra.size());
        wider.resize(before);
        wider.insert(wider.end(), extra.begin(), extra.end());
        extra = std::move(wider);
        extraFrom = c;
    } else if (size_t(c - extraFrom) >= extra.size()) {
        growTo(extra, size_t(c - extraFrom) + 1, 0);
    }
    return extra[size_t(c - extraFrom)];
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
    m_rows.insert(m_rows.begin() + at, nullptr);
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
    const bool data = what != ClearWhat::Formatting;
    const bool format = what != ClearWhat::Data;
    const bool whole = where == ClearWhere::Everywhere && data && format;
    for (int r = std::max(r1, 0); r <= r2 && r < Rows(); ++r) {
        auto& p = m_rows[size_t(r)];
        if (!p)
            continue;
        if (whole) {
            p.reset();
            continue;
        }
        for (int c = std::max(c1, 0); c <= c2; ++c) {
            if (data && size_t(c) < p->text.size())
                p->text[size_t(c)].clear();
            if (format && p->extraAt(c))
                p->extra[size_t(c - p->extraFrom)] = Packed_Extra();
        }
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
    std::vector<Row_Ptr> moved(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        moved[size_t(i)] = std::move(m_rows[size_t(r1 + order[size_t(i)])]);
    for (int i = 0; i < n; ++i)
        m_rows[size_t(r1 + i)] = std::move(moved[size_t(i)]);
}

} // namespace ob::grid
