#include "MastRows.h"

#include "Declare1.h"
#include "SaveFailure.h"

#include "KKyaku1.h"
#include "Keisan.h"
#include "GridWindow.h"
#include "MastColumns.h"

#include "dao/Dao.h"
#include "forms/EventGuard.h"
#include "runtime/errors.h"
#include "runtime/money.h"
#include "runtime/text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <optional>

namespace MastRows {

using GridWindow::Cells;
using GridWindow::Column;
using GridWindow::Column_Table;
using GridWindow::Kind;
using ob::rt::Money;

namespace {

// A figure beyond what its field stores stops the save (the typed and pasted
// roads refuse it before, so only a cell written some other way holds one);
// a text that is no number is stored as 0.
const Number_Input::Reading& Storable(const Number_Input::Reading& r)
{
    if (r.status == Number_Input::Status::Too_Large)
        throw ob::rt::RuntimeError(ob::rt::ErrOverflow, QStringLiteral("オーバーフローしました。"));
    return r;
}

Money Cell_Money(const QString& text) { return Number_Input::Money_Of(text).value_or(Money()); }

Money Stored_Money(const QString& text)
{
    return Storable(Number_Input::Read(text, Number_Input::Range::Money)).money;
}

double Stored_Number(const QString& text)
{
    return Storable(Number_Input::Read(text, Number_Input::Range::Double)).value;
}

// The text of a price or a number of one column, the last one made kept:
// the lines of a master mostly repeat their prices, and a repeated text is
// shared instead of made again.
struct Column_Text {
    bool made = false;
    quint64 bits = 0;   // the amount's scaled integer, or the double's bits
    QString text;
    template <typename Make>
    const QString& of(quint64 value, Make make)
    {
        if (!made || value != bits) {
            text = make();
            bits = value;
            made = true;
        }
        return text;
    }
};

// The text field f of a stored row shows in the grid, or empty when it
// holds nothing. The values the layer holds as the field's own type are
// read as they are held.
QString Shown(const ob::dao::StoredRow& row, const ob::dao::Field& f, ob::dao::FieldType type, Kind kind,
             Column_Text& made)
{
    using Stored = ob::dao::StoredValue::Kind;
    const ob::dao::StoredValue& v = row[f.index()];
    if (v.isNull())
        return {};
    switch (kind) {
    case Kind::Money: {
        const Money m = type == ob::dao::FieldType::Currency && v.kind() == Stored::Integer ? Money::fromScaled(v.integer())
                                                                                            : row.money(f);
        if (m == Money())
            return {};
        return made.of(quint64(m.scaled()), [&] { return ob::rt::NumText(m); });
    }
    case Kind::Number: {
        const double d = type != ob::dao::FieldType::Currency && v.kind() == Stored::Real ? v.real() : row.toDouble(f);
        if (d == 0)
            return {};
        return made.of(std::bit_cast<quint64>(d), [&] { return ob::rt::NumText(d); });
    }
    case Kind::Check: return {};
    default: return v.kind() == Stored::Text ? v.toString() : row.toText(f);
    }
}

void Store(ob::dao::Field& f, const Column& c, const Cells& cells, int r)
{
    const QString text = cells.TextMatrix(r, c.col);
    switch (c.kind) {
    case Kind::Money: f.setMoney(Stored_Money(text)); break;
    case Kind::Number: f.setValue(Stored_Number(text)); break;
    case Kind::Check: f.setValue(cells.CellCheckedAt(r, c.col) == ob::grid::Check::Checked ? 1 : 0); break;
    default: f.setValue(text); break;
    }
}

// What storing cell (r, c.col) into field f of a row would change: nothing
// when the field already holds exactly the value Store() would give it (the
// update would leave it as it is); otherwise the field is stored, and the
// layer checks and writes it as any value set. A price is read once, here,
// and kept in money for the store. A value the layer would refuse (a text
// too long for its field, an empty text a field does not take) counts as a
// change, so that the save stops on it as before.
struct Cell_Change {
    bool changed = true;
    std::optional<Money> money;
};

struct Saved_Field {
    ob::dao::Field field;
    ob::dao::FieldType type;
    int size;
    bool takesEmpty;
};

Cell_Change Change_Of(const ob::dao::StoredRow& row, const Saved_Field& saved, const Column& c, const Cells& cells, int r)
{
    using ob::dao::FieldType;
    using Stored = ob::dao::StoredValue::Kind;
    struct Def {
        const Saved_Field& s;
        FieldType type() const { return s.type; }
        int size() const { return s.size; }
        bool allowsZeroLength() const { return s.takesEmpty; }
        int index() const { return s.field.index(); }
    } f{saved};
    const ob::dao::StoredValue& v = row[f.index()];
    // Read here and let go: the view of the cell is valid while no cell is written.
    const QString text = ob::grid::unownedText(cells.TextRef(r, c.col));
    Cell_Change out;
    switch (c.kind) {
    case Kind::Money: {
        const Money m = Stored_Money(text);
        out.money = m;
        out.changed = !(f.type() == FieldType::Currency && v.kind() == Stored::Integer && v.integer() == m.scaled());
        break;
    }
    case Kind::Number: {
        const double d = Stored_Number(text);
        out.changed = !(f.type() == FieldType::Double && v.kind() == Stored::Real
                        && std::bit_cast<quint64>(v.real()) == std::bit_cast<quint64>(d));
        break;
    }
    case Kind::Check: {
        const qint64 checked = cells.CellCheckedAt(r, c.col) == ob::grid::Check::Checked ? 1 : 0;
        out.changed = !((f.type() == FieldType::Long || f.type() == FieldType::Integer) && v.kind() == Stored::Integer
                        && v.integer() == checked);
        break;
    }
    default: {
        const bool textField = f.type() == FieldType::Text || f.type() == FieldType::Memo;
        const bool takes = (f.type() == FieldType::Memo || text.size() <= f.size()) && (!text.isEmpty() || f.allowsZeroLength());
        out.changed = !(textField && takes && v.kind() == Stored::Text && v.text() == text);
        break;
    }
    }
    return out;
}

void Store_Change(ob::dao::Field& f, const Column& c, const Cells& cells, int r, const Cell_Change& change)
{
    if (change.money)
        f.setMoney(*change.money);
    else
        Store(f, c, cells, r);
}

int Key_Of(const Cells& cells, int r)
{
    const double v = Cell_Number(ob::grid::unownedText(cells.TextRef(r, 1)));
    return v >= 1 && v <= 2147483647.0 ? int(v) : 0;
}

} // namespace

double Cell_Number(const QString& text) { return Number_Input::Double_Of(text).value_or(0); }

std::optional<Number_Input::Reading> Typed_Value(bool timber, int c, const QString& text)
{
    const Column* col = MastColumns::Edit_Table(timber).At(c);
    if (!col || c <= 1)
        return std::nullopt;
    if (col->kind == Kind::Money) {
        // A price shows what the master stores: to the ten-thousandth.
        Number_Input::Reading r = Number_Input::Read(text, Number_Input::Range::Money);
        if (r.status == Number_Input::Status::Number)
            r.text = r.money.toString();
        return r;
    }
    if (col->kind == Kind::Number)
        return Number_Input::Read(text, Number_Input::Range::Double);
    return std::nullopt;
}

int Read_Rows(ob::dao::Recordset& rs, Cells& cells, const Column_Table& table,
              const std::function<void(int r, int c)>& tick)
{
    if (rs.recordCount() == 0)
        return 0;
    const std::vector<const Column*> columns = table.Loaded_Columns();
    std::vector<ob::dao::Field> fields;
    std::vector<ob::dao::FieldType> types;
    for (const Column* c : columns) {
        fields.push_back(rs[c->field]);
        types.push_back(fields.back().type());
    }
    // One pass over the stored values: each row's texts made and written
    // into the grid at once.
    std::vector<int> cols;
    std::vector<QString> texts;
    std::vector<Column_Text> made(columns.size());
    cols.reserve(columns.size());
    texts.reserve(columns.size());
    int r = 1;
    for (rs.moveFirst(); !rs.eof() && r < cells.Rows(); rs.moveNext(), ++r) {
        const ob::dao::StoredRow row = rs.storedRow();
        cols.clear();
        texts.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column* c = columns[i];
            const ob::dao::Field& f = fields[i];
            if (c->kind == Kind::Check) {
                if (tick && !row.isNull(f) && row.toLong(f) != 0)
                    tick(r, c->col);
                continue;
            }
            QString text = Shown(row, f, types[i], c->kind, made[i]);
            if (!text.isEmpty()) {
                cols.push_back(c->col);
                texts.push_back(std::move(text));
            }
        }
        cells.SetRowTexts(r, cols, texts);
    }
    return r - 1;
}

bool Row_Empty(const Cells& cells, int r, bool timber)
{
    return GridWindow::Row_Is_Empty(cells, r, MastColumns::Edit_Table(timber).Empty_Row_Columns());
}

int Search_Last_Row(const Cells& cells, bool timber)
{
    return GridWindow::Search_Last_Row(cells, MastColumns::Edit_Table(timber).Empty_Row_Columns());
}

Save_Result Save_Rows(ob::dao::Database& db, ob::dao::Recordset& rs, Cells& cells, bool timber)
{
    const Column_Table& table = MastColumns::Edit_Table(timber);
    const std::vector<const Column*> saved = table.Saved_Columns();
    const std::vector<int> emptyColumns = table.Empty_Row_Columns();
    const int end = GridWindow::Search_Last_Row(cells, emptyColumns);
    // The lines by their keys, and the keys of the emptied rows.
    QHash<int, int> rowOfKey;
    QSet<int> emptied;
    std::vector<int> lines;
    rowOfKey.reserve(cells.Rows());
    for (int r = 1; r < cells.Rows(); ++r) {
        const int id = Key_Of(cells, r);
        if (GridWindow::Row_Is_Empty(cells, r, emptyColumns)) {
            if (id > 0)
                emptied.insert(id);
        } else if (r < end) {
            lines.push_back(r);
            if (id > 0 && !rowOfKey.contains(id))
                rowOfKey.insert(id, r);
        }
    }
    std::vector<std::pair<int, int>> added;   // row, new key
    Save_Result result;
    int at = 0;
    try {
        ob::dao::inTransaction(db, [&] {
            ob::dao::Field key = rs[QStringLiteral("ID")], sort = rs[QStringLiteral("ソート")];
            std::vector<ob::dao::Field> fields;
            for (const Column* c : saved)
                fields.push_back(rs[c->field]);
            auto fill = [&](int r) {
                at = r;
                sort.setValue(r);
                for (size_t i = 0; i < saved.size(); ++i)
                    Store(fields[i], *saved[i], cells, r);
                rs.update();
            };
            // A stored line: only the fields whose value differs are set,
            // and a line that differs in none is left as it is.
            std::vector<Cell_Change> changes(saved.size());
            std::vector<Saved_Field> defs;
            for (const ob::dao::Field& f : fields)
                defs.push_back({f, f.type(), f.size(), f.allowsZeroLength()});
            auto refill = [&](int r) {
                at = r;
                const ob::dao::StoredRow row = rs.storedRow();
                const ob::dao::StoredValue& stored = row[sort.index()];
                const bool sortChanged = !(stored.kind() == ob::dao::StoredValue::Kind::Integer && stored.integer() == r);
                bool any = sortChanged;
                for (size_t i = 0; i < saved.size(); ++i) {
                    changes[i] = Change_Of(row, defs[i], *saved[i], cells, r);
                    any = any || changes[i].changed;
                }
                if (!any)
                    return;
                rs.edit();
                if (sortChanged)
                    sort.setValue(r);
                for (size_t i = 0; i < saved.size(); ++i)
                    if (changes[i].changed)
                        Store_Change(fields[i], *saved[i], cells, r, changes[i]);
                rs.update();
            };
            std::vector<char> done(size_t(cells.Rows()), 0);   // per grid row: stored
            if (rs.recordCount() > 0) {
                for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                    const int id = key.toLong();
                    if (emptied.contains(id)) {
                        rs.deleteRecord();
                        continue;
                    }
                    const auto it = rowOfKey.constFind(id);
                    if (it == rowOfKey.constEnd() || done[size_t(it.value())])
                        continue;
                    done[size_t(it.value())] = 1;
                    refill(it.value());
                }
            }
            for (int r : lines) {
                if (done[size_t(r)])
                    continue;
                rs.addNew();
                added.emplace_back(r, key.toLong());
                fill(r);
            }
        });
    } catch (...) {
        // Whatever stopped the save (the database, a price beyond the money
        // range), the transaction has been rolled back.
        if (rs.editMode() != ob::dao::Recordset::EditMode::None)
            rs.cancelUpdate();
        result.ok = false;
        result.row = at;
        // A file in use, read-only or on a full disk: no line of it is at
        // fault, and the cause is told in the program's words.
        if (Save_Failure::Cause_Of(std::current_exception()) != Save_Failure::Cause::Other) {
            result.row = 0;
            result.reason = Save_Failure::Reason(std::current_exception(), Declare1::DB_Tanka_Path);
            return result;
        }
        try {
            throw;
        } catch (const ob::dao::DaoError& e) {
            result.reason = e.description();
        } catch (...) {
            result.reason = ob::forms::readCaughtError(std::current_exception()).description;
        }
        return result;
    }
    for (const auto& [r, id] : added)
        cells.SetTextMatrix(r, 1, QString::number(id));
    return result;
}

QString CSV_Text(const Cells& cells, bool timber, int last)
{
    using namespace MastColumns;
    struct Field {
        const char16_t* header;
        int col;
        Kind kind;
    };
    static const std::vector<Field> standard{
        {u"名称", Edit_Sekisan::Col_Meishou, Kind::Text},   {u"規格・仕様", Edit_Sekisan::Col_Kikaku, Kind::Text},
        {u"単位", Edit_Sekisan::Col_Tanni, Kind::Text},     {u"仕入原価", Edit_Sekisan::Col_Shiire, Kind::Money},
        {u"原価１", Edit_Sekisan::Col_Genka1, Kind::Money}, {u"原価２", Edit_Sekisan::Col_Genka2, Kind::Money},
        {u"原価３", Edit_Sekisan::Col_Genka3, Kind::Money}, {u"備考", Edit_Sekisan::Col_Bikou, Kind::Text}};
    static const std::vector<Field> wood{
        {u"材種", Edit_Zaiseki::Col_Zaishu, Kind::Text},    {u"等級", Edit_Zaiseki::Col_Toukyu, Kind::Text},
        {u"丸太", Edit_Zaiseki::Col_Maruta, Kind::Check},   {u"厚", Edit_Zaiseki::Col_Atsu, Kind::Number},
        {u"幅", Edit_Zaiseki::Col_Haba, Kind::Number},      {u"長", Edit_Zaiseki::Col_Naga, Kind::Number},
        {u"材積", Edit_Zaiseki::Col_Zaiseki, Kind::Number}, {u"仕入原価", Edit_Zaiseki::Col_Shiire, Kind::Money},
        {u"原価１", Edit_Zaiseki::Col_Genka1, Kind::Money}, {u"原価２", Edit_Zaiseki::Col_Genka2, Kind::Money},
        {u"原価３", Edit_Zaiseki::Col_Genka3, Kind::Money}, {u"備考", Edit_Zaiseki::Col_Bikou, Kind::Text}};
    const std::vector<Field>& fields = timber ? wood : standard;
    const QString crlf = QStringLiteral("\r\n");
    QStringList line;
    for (const Field& f : fields)
        line << QString::fromUtf16(f.header);
    QString text = KKyaku1::CSV_Line(line) + crlf;
    const int end = std::min(last, cells.Rows());
    for (int r = 1; r < end; ++r) {
        line.clear();
        for (const Field& f : fields) {
            const QString cell = cells.TextMatrix(r, f.col);
            switch (f.kind) {
            case Kind::Check:
                line << (cells.CellCheckedAt(r, f.col) == ob::grid::Check::Checked ? QStringLiteral("丸太") : QString());
                break;
            case Kind::Money: line << ob::rt::NumText(Cell_Money(cell)); break;
            case Kind::Number: line << ob::rt::NumText(Cell_Number(cell)); break;
            default: line << ob::rt::Trim(cell); break;
            }
        }
        text += KKyaku1::CSV_Line(line) + crlf;
    }
    return text;
}

double Row_Volume(const Cells& cells, int r)
{
    using namespace MastColumns::Edit_Zaiseki;
    const int maruta = cells.CellCheckedAt(r, Col_Maruta) == ob::grid::Check::Checked ? 1 : 0;
    double volume = 0;
    Keisan::Get_Zaiseki(Cell_Number(cells.TextMatrix(r, Col_Naga)), Cell_Number(cells.TextMatrix(r, Col_Atsu)),
                        Cell_Number(cells.TextMatrix(r, Col_Haba)), volume, maruta);
    return volume;
}

bool Volume_Computable(const Cells& cells, int r)
{
    try {
        Row_Volume(cells, r);
        return true;
    } catch (const ob::rt::RuntimeError& e) {
        if (e.number() != ob::rt::ErrOverflow)
            throw;
        return false;
    }
}

} // namespace MastRows
