/*
 * Turns the tree of estimate lines into rows of text cells and then works on those cells alone.
 * Build lets a Builder walk the tree depth first, one row per line or timber record, and adds up
 * the level-1 rows on the way. Search_Last_Row then finds the base row L, and the closing rows go
 * to L + 1 to L + 3. The cost switch, the discount and the CSV text find their figures by the same
 * L and the same column numbers. They read amounts back from the cells, so a cell must hold plain
 * number text.
 */
#include "SheetTable.h"

#include "Keisan.h"
#include "forms/Prompter.h"
#include "runtime/seqfile.h"

#include <QStringList>

#include <cmath>

namespace SheetTable {

namespace {

using GridWindow::Cells;

constexpr auto T = CellKind::Text;
constexpr auto C = CellKind::Centred;
constexpr auto Dbl = CellKind::Double;
constexpr auto Cur = CellKind::Currency;

// caption, width, kind, format, line field, rule, timber field, rule
const std::vector<Column> Jikkou1_Columns = {
    {u"", 600, T, u"", nullptr, Rule::Never, nullptr, Rule::Never},
    {u"ID", 0, T, u"", u"ID", Rule::IfSet, u"ID", Rule::TimberKey},
    {u"階層パス", 0, T, u"", u"階層パス", Rule::IfSet, u"階層パス", Rule::IfSet},
    {u"階層", 0, T, u"", u"階層", Rule::IfSet, u"階層", Rule::IfSet},
    {u"子", 0, T, u"", u"子", Rule::IfSet, u"子", Rule::IfSet},
    {u"材積", 0, T, u"", u"材積_FLG", Rule::IfSet, nullptr, Rule::Zero},
    {u"名　称", 2200, T, u"", u"名称", Rule::Indented, u"材種", Rule::Indented},
    {u"規格・仕様", 2200, T, u"", u"規格・仕様", Rule::IfNotEmpty, nullptr, Rule::Dimensions},
    {u"単位", 600, C, u"", u"単位", Rule::IfNotEmpty, nullptr, Rule::CubicMetre},
    {u"数量", 900, Dbl, u"", u"数量", Rule::IfNonZero, u"材積合計", Rule::IfNonZero},
    {u"原価", 1200, Cur, u"#,###", u"仕入原価", Rule::IfSetNoHead, u"仕入原価", Rule::IfSet},
    {u"原価金額", 1300, Cur, u"#,###", u"仕入原価金額", Rule::IfNonZero, u"仕入原価金額", Rule::IfSet},
    {u"利益率", 1400, Dbl, u"", u"最終利益率", Rule::IfSet, u"最終利益率", Rule::IfSet},
    {u"見積単価", 1400, Cur, u"#,###", u"売単価", Rule::IfSetNoHead, u"売単価", Rule::IfSet},
    {u"見積金額", 1400, Cur, u"#,###", u"金額", Rule::IfSet, u"金額", Rule::IfSet},
    {u"利益", 1400, Cur, u"#,###", u"最終利益", Rule::IfNonZero, u"最終利益", Rule::IfSet},
    {u"備考", 2200, T, u"", u"備考", Rule::IfNotEmpty, u"備考", Rule::IfNotEmpty},
    {u"w_原価", 0, Cur, u"", u"原価", Rule::IfSetNoHead, u"原価", Rule::IfSet},
    {u"w_原価金額", 0, Cur, u"", u"原価金額", Rule::IfNonZero, u"原価金額", Rule::IfSet},
    {u"w_利益率", 0, Dbl, u"", u"利益率", Rule::IfSet, u"利益率", Rule::IfSet},
    {u"w_利益", 0, Cur, u"", u"利益", Rule::IfSet, u"利益", Rule::IfSet},
};

// Columns 0 to 9 match those of Jikkou1, which is what lets Col_ID to Col_Qty serve both tables.
// From column 10 on the two differ, so the amount is column 11 here and 14 there.
const std::vector<Column> Mitumori1_Columns = {
    {u"", 600, T, u"", nullptr, Rule::Never, nullptr, Rule::Never},
    {u"ID", 0, T, u"", u"ID", Rule::IfSet, u"ID", Rule::TimberKey},
    {u"階層パス", 0, T, u"", u"階層パス", Rule::IfSet, u"階層パス", Rule::IfSet},
    {u"階層", 0, T, u"", u"階層", Rule::IfSet, u"階層", Rule::IfSet},
    {u"子", 0, T, u"", u"子", Rule::IfSet, u"子", Rule::IfSet},
    {u"材積", 0, T, u"", u"材積_FLG", Rule::IfSet, nullptr, Rule::Zero},
    {u"名　称", 2200, T, u"", u"名称", Rule::Indented, u"材種", Rule::Indented},
    {u"規格・仕様", 2200, T, u"", u"規格・仕様", Rule::IfNotEmpty, nullptr, Rule::Dimensions},
    {u"単位", 600, C, u"", u"単位", Rule::IfNotEmpty, nullptr, Rule::CubicMetre},
    {u"数量", 900, Dbl, u"", u"数量", Rule::IfNonZero, u"材積合計", Rule::IfNonZero},
    {u"単価", 1400, Cur, u"#,###", u"売単価", Rule::IfNonZero, u"売単価", Rule::IfNonZero},
    {u"金額", 1400, Cur, u"#,###", u"金額", Rule::IfNonZero, u"金額", Rule::IfNonZero},
    {u"備考", 2200, T, u"", u"備考", Rule::IfNotEmpty, u"備考", Rule::IfNotEmpty},
};

const QString Kei_Label = QString(18, u' ') + QStringLiteral("*　計　*");
const QString Nebiki_Label = QString(15, u' ') + QStringLiteral("*　値引き　*");
const QString Goukei_Label = QString(11, u' ') + QStringLiteral("****　合計　****");
const QString Missing_Timber = QStringLiteral("--- 材積データが見つかりません。---");

// Jikkou1's columns by meaning.
constexpr int J_Genka = 10, J_Genka_Kin = 11, J_Rate = 12, J_Kin = 14, J_Rieki = 15, J_W_Genka = 17,
              J_W_Genka_Kin = 18, J_W_Rate = 19, J_W_Rieki = 20;
// These numbers are positions in the column lists above. A column inserted or moved there needs
// the same change here, in the tint ranges and in CSV_Text.
constexpr int M_Kin = 11;

// The field's value; null when the record has it not or it is Null.
const QVariant* valueOf(const Record& rec, const Field_Name& field)
{
    // A missing field, an invalid value and a Null all come back as a null pointer, so the helpers
    // below test for one case only. The pointer leads into the record's own values and must not
    // outlive them.
    const QVariant* v = rec.find(field);
    return v && v->isValid() && !v->isNull() ? v : nullptr;
}

// The helpers below take a set value or none (null).

// A value's text as toString gives it, whole numbers written directly.
QString textOf(const QVariant* v)
{
    if (!v)
        return QString();
    switch (v->typeId()) {
    case QMetaType::LongLong: return QString::number(*static_cast<const qlonglong*>(v->constData()));
    case QMetaType::Int: return QString::number(*static_cast<const int*>(v->constData()));
    default: return v->toString();
    }
}

QString text(const Record& rec, const Field_Name& field) { return textOf(valueOf(rec, field)); }

// Currency fields come from the database as Money, the others as numbers.
bool holdsMoney(const QVariant& v) { return v.metaType() == QMetaType::fromType<Money>(); }

// A number as toDouble gives it, the types the database gives read directly.
double numberOf(const QVariant* v)
{
    if (!v)
        return 0.0;
    switch (v->typeId()) {
    case QMetaType::LongLong: return double(*static_cast<const qlonglong*>(v->constData()));
    case QMetaType::Int: return double(*static_cast<const int*>(v->constData()));
    case QMetaType::Double: return *static_cast<const double*>(v->constData());
    // Money is not one of QVariant's built-in types, so it is taken out as Money before it is
    // turned into a number.
    default: return holdsMoney(*v) ? v->value<Money>().toDouble() : v->toDouble();
    }
}

double number(const Record& rec, const Field_Name& field) { return numberOf(valueOf(rec, field)); }

// The value is set and its number is not zero.
bool nonZero(const QVariant* v)
{
    if (!v)
        return false;
    // Money is tested in its own type, without a detour through double.
    return holdsMoney(*v) ? !v->value<Money>().isZero() : numberOf(v) != 0;
}

Money moneyOf(const QVariant* v)
{
    if (!v)
        return Money();
    return holdsMoney(*v) ? v->value<Money>() : Money::fromDouble(numberOf(v));
}

QString trimmed(const QString& s) { return s.trimmed(); }

// Level 1 gets no blank and level 3 gets two. The lower bound of 0 covers a record whose 階層 is
// unset and reads as 0.
QString indent(int level) { return QString(std::max(0, level - 1), u'　'); }

QString moneyText(Money m) { return m.toString(); }

QString rate(Money selling, Money cost)
{
    // Starts at 0 so that the text is defined even if the calculation leaves r as it is.
    double r = 0;
    Keisan::Riekiritu_Keisan2(selling, cost, r);
    return Plain_Number(r);
}

QString cellText(const QVariant* v, CellKind kind)
{
    switch (kind) {
    case CellKind::Currency:
        return moneyText(moneyOf(v));
    case CellKind::Double:
        return Plain_Number(numberOf(v));
    default:
        return textOf(v);
    }
}

// The fields a build reads besides those of the columns, and the columns'
// fields, made once for the build.
struct Build_Fields {
    // Each Field_Name remembers its place in the last record layout, so keeping them for the whole
    // build saves a lookup by name per cell.
    Field_Name kaisou{QStringLiteral("階層")}, ko{QStringLiteral("子")}, path{QStringLiteral("階層パス")},
        id{QStringLiteral("ID")}, group{QStringLiteral("グループ")}, timberFlag{QStringLiteral("材積_FLG")};
    std::vector<Field_Name> line, timber;
    explicit Build_Fields(const std::vector<Column>& columns)
    {
        for (const Column& c : columns) {
            // A column without a field gets an empty name, so that line[c] and timber[c] stay in
            // step with column c.
            line.emplace_back(c.lineField ? QString::fromUtf16(c.lineField) : QString());
            timber.emplace_back(c.timberField ? QString::fromUtf16(c.timberField) : QString());
        }
    }
    int level(const Record& rec) const { return static_cast<int>(number(rec, kaisou)); }
    int children(const Record& rec) const { return static_cast<int>(number(rec, ko)); }
    // The path under which a line's children and timber are stored: a line with path "0" and ID 12
    // has them under "0_12", and a child with ID 30 has its own under "0_12_30".
    QString childPath(const Record& rec) const { return trimmed(text(rec, path)) + u'_' + trimmed(text(rec, id)); }
};

// The text a rule writes, or a null string when the cell stays empty.
QString ruleText(const Record& rec, const Column& col, const Field_Name& field, Rule rule, const Build_Fields& fields)
{
    // The result is null, not merely empty, when nothing is to be written, because isLine tests
    // isNull. Rules without a field, such as Zero and CubicMetre, ignore v.
    const QVariant* v = valueOf(rec, field);
    switch (rule) {
    case Rule::Never:
        return {};
    case Rule::IfSet:
        return v ? cellText(v, col.kind) : QString();
    case Rule::IfNotEmpty: {
        const QString t = textOf(v);
        return t.isEmpty() ? QString() : t;
    }
    case Rule::IfNonZero:
        return nonZero(v) ? cellText(v, col.kind) : QString();
    case Rule::IfSetNoHead:
        // A line with 子 = 1 keeps its unit price blank, while one with 子 = 2 still shows it.
        return v && fields.children(rec) != 1 ? cellText(v, col.kind) : QString();
    case Rule::Indented: {
        const QString t = textOf(v);
        return t.isEmpty() ? QString() : indent(fields.level(rec)) + t;
    }
    case Rule::TimberKey:
        return u'z' + trimmed(textOf(v));
    case Rule::Zero:
        return QStringLiteral("0");
    case Rule::Dimensions:
        return Dimensions_Text(rec);
    case Rule::CubicMetre:
        return QStringLiteral("ｍ3");
    }
    return {};
}

bool isLine(const Record& rec, bool timber, int c, const Column& col, const Build_Fields& fields, QString& out)
{
    out = timber ? ruleText(rec, col, fields.timber[size_t(c)], col.timberRule, fields)
                 : ruleText(rec, col, fields.line[size_t(c)], col.lineRule, fields);
    return !out.isNull();
}

void setMoney(Cells& cells, int r, int c, Money m) { cells.SetTextMatrix(r, c, moneyText(m)); }

void ensureRow(Cells& cells, int r)
{
    // Grows by 30 rows at a time rather than one per record: asking for row 150 of a 150-row table
    // makes it 180 rows.
    if (r >= cells.Rows())
        cells.SetRows(r + 30);
}

void clearCell(Cells& cells, int r, int c)
{
    if (!cells.TextMatrix(r, c).isEmpty())
        cells.SetTextMatrix(r, c, QString());
}

// Empties every cell but the row number of rows `first` on.
void clearRows(Cells& cells, int first = 1)
{
    // Column 0 is left alone because the row numbers do not depend on what the build writes.
    for (int r = first; r < cells.Rows(); ++r)
        for (int c = 1; c < cells.Cols(); ++c)
            clearCell(cells, r, c);
}

// Carries one build: the walk, the next free row and the running sums. It keeps references to the
// cells, the reader and the input, so all three must outlive it.
class Builder {
public:
    Builder(Cells& cells, Node_Reader& reader, const Build_Input& input)
        : m_cells(cells), m_reader(reader), m_input(input), m_columns(Columns(input.table)), m_fields(m_columns)
    {
    }

    void walk(const QString& path, int lvl)
    {
        // A line is written before its children are read, which puts a heading above its lower
        // level. Each call holds its own list of records, so the nested reads do not disturb the
        // loop of the level above.
        for (const Record& line : m_reader.Lines(path, lvl)) {
            writeLine(line);
            // The descent depends on 子 alone, not on whether writeLine wrote a row. Below a line
            // left out by groupHide, each line is judged by its own グループ.
            const int k = m_fields.children(line);
            if (k == 1 || k == 2)
                walk(m_fields.childPath(line), m_fields.level(line) + 1);
        }
    }

    // Empties the rows below the last one written: those above hold what
    // the walk wrote and nothing else.
    void clearRest() { clearRows(m_cells, m_row); }

    int row() const { return m_row; }
    Sums sums;

private:
    // A row is written over what the table held before: each cell gets its
    // text or is emptied.
    void writeRecord(const Record& rec, bool timber)
    {
        // Fills row m_row but does not move on. The callers advance m_row themselves, since
        // addSums still has to read the row just written.
        ensureRow(m_cells, m_row);
        QString out;
        const int cols = m_cells.Cols();
        for (int c = 1; c < cols; ++c) {
            // Cells beyond the column list, in a grid with more columns than the table, are
            // emptied like those whose rule writes nothing.
            if (c < static_cast<int>(m_columns.size()) && isLine(rec, timber, c, m_columns[c], m_fields, out))
                m_cells.SetTextMatrix(m_row, c, out);
            else
                clearCell(m_cells, m_row, c);
        }
        // Runs after the cells are filled, because it reads them, and before addSums, so the sums
        // take in the recalculated profit.
        if (m_input.listPrice && m_input.table == Table::Jikkou1)
            listPriceProfit();
    }

    // The list-price set's profit and rate: the row's amount against its
    // list-price amount, in place of the discount the line stores. A row
    // with neither amount keeps what its line holds.
    void listPriceProfit()
    {
        if (m_cells.TextMatrix(m_row, J_Kin).isEmpty() && m_cells.TextMatrix(m_row, J_W_Genka_Kin).isEmpty())
            return;
        // With 金額 100000 and w_原価金額 80000 the row's w_利益 becomes 20000, and the rate is worked out
        // from the same two amounts.
        const Money amount = Cell_Money(m_cells, m_row, J_Kin), cost = Cell_Money(m_cells, m_row, J_W_Genka_Kin);
        setMoney(m_cells, m_row, J_W_Rieki, amount - cost);
        m_cells.SetTextMatrix(m_row, J_W_Rate, rate(amount, cost));
    }

    void writeMissingTimber()
    {
        // The key cell stays empty here, so Search_Last_Row sees a blank row. When a row with a
        // key follows, the run of blanks is broken and the table does not end at this point.
        ensureRow(m_cells, m_row);
        for (int c = 1; c < m_cells.Cols(); ++c) {
            if (c == Col_Name)
                m_cells.SetTextMatrix(m_row, c, Missing_Timber);
            else
                clearCell(m_cells, m_row, c);
        }
        ++m_row;
    }

    void writeLine(const Record& line)
    {
        // Leaving here skips the row, its share of the sums and its timber together.
        if (m_input.groupHide && number(line, m_fields.group) == 1)
            return;
        writeRecord(line, false);
        // Only level-1 rows count; lower lines and timber rows add nothing to the sums. This must
        // come before m_row moves on, as addSums reads the current row.
        if (m_fields.level(line) == 1)
            addSums();
        ++m_row;
        if (number(line, m_fields.timberFlag) == 1)
            writeTimber(line);
    }

    void addSums()
    {
        if (m_input.table == Table::Jikkou1) {
            // The sums are taken from the cells and not from the record, so they agree with what
            // the table shows. An empty cell adds 0.
            sums.Genka_Kin += Cell_Money(m_cells, m_row, J_Genka_Kin);
            sums.Mitumori_Kin += Cell_Money(m_cells, m_row, J_Kin);
            sums.Rieki += Cell_Money(m_cells, m_row, J_Rieki);
            sums.W_Genka_Kin += Cell_Money(m_cells, m_row, J_W_Genka_Kin);
            sums.W_Rieki += Cell_Money(m_cells, m_row, J_W_Rieki);
        } else {
            sums.Mitumori_Kin += Cell_Money(m_cells, m_row, M_Kin);
        }
    }

    void writeTimber(const Record& line)
    {
        // Timber is stored under the same kind of key as child lines: the path extended by the
        // line's ID, one level down.
        const std::vector<Record> list = m_reader.Timber(m_fields.childPath(line), m_fields.level(line) + 1);
        if (list.empty()) {
            writeMissingTimber();
            return;
        }
        // The first timber record decides for the whole list; the グループ of the others is not looked
        // at.
        if (m_input.groupHide && number(list.front(), m_fields.group) == 1)
            return;
        for (const Record& t : list) {
            writeRecord(t, true);
            ++m_row;
        }
    }

    Cells& m_cells;
    Node_Reader& m_reader;
    const Build_Input& m_input;
    const std::vector<Column>& m_columns;
    // Must stay declared after m_columns: members are initialised in the order of declaration, and
    // this one is built from the column list.
    const Build_Fields m_fields;
    // Row 0 is the header, so writing starts at 1. It is the next row to write, not the last one
    // written.
    int m_row = 1;
};

void writeKeiRow(Cells& cells, Table table, int L, const Sums& s, bool costShown)
{
    cells.SetTextMatrix(L + 1, Col_Name, Kei_Label);
    if (table == Table::Mitumori1) {
        setMoney(cells, L + 1, M_Kin, s.Mitumori_Kin);
        return;
    }
    // Build collects the sums with the 仕入原価 set in the shown columns and the 原価 set in the w_
    // columns. After Change_Genka the cells are the other way round, so costShown picks which sum
    // goes where.
    const Money shownCost = costShown ? s.W_Genka_Kin : s.Genka_Kin;
    const Money otherCost = costShown ? s.Genka_Kin : s.W_Genka_Kin;
    setMoney(cells, L + 1, J_Genka_Kin, shownCost);
    // The rate comes from the two totals; the rates of the single lines are neither added nor
    // averaged.
    cells.SetTextMatrix(L + 1, J_Rate, rate(s.Mitumori_Kin, shownCost));
    setMoney(cells, L + 1, J_Kin, s.Mitumori_Kin);
    setMoney(cells, L + 1, J_Rieki, costShown ? s.W_Rieki : s.Rieki);
    setMoney(cells, L + 1, J_W_Genka_Kin, otherCost);
    cells.SetTextMatrix(L + 1, J_W_Rate, rate(s.Mitumori_Kin, otherCost));
    setMoney(cells, L + 1, J_W_Rieki, costShown ? s.Rieki : s.W_Rieki);
}

void writeClosingRows(Cells& cells, Table table, int L, const Sums& s, Money t)
{
    ensureRow(cells, L + 3);
    const int amount = Amount_Col(table);
    // The 計 and 値引き rows appear only when the lines do not add up to the estimate amount. Lines of
    // 105000 against an amount of 100000 give a discount of 5000. When both agree the two rows
    // stay empty, and 合計 still stands in row L + 3.
    if (s.Mitumori_Kin != t) {
        // A fresh build has the 仕入原価 set in the shown columns, hence false.
        writeKeiRow(cells, table, L, s, false);
        cells.SetTextMatrix(L + 2, Col_Name, Nebiki_Label);
        const Money d = s.Mitumori_Kin - t;
        setMoney(cells, L + 2, amount, d);
        if (table == Table::Jikkou1)
            setMoney(cells, L + 2, J_Rieki, d);
    }
    cells.SetTextMatrix(L + 3, Col_Name, Goukei_Label);
    setMoney(cells, L + 3, amount, t);
    if (table == Table::Mitumori1)
        return;
    setMoney(cells, L + 3, J_Genka_Kin, s.Genka_Kin);
    cells.SetTextMatrix(L + 3, J_Rate, rate(t, s.Genka_Kin));
    // Profit is measured against the agreed amount, after the discount: 100000 with a cost of
    // 70000 leaves 30000.
    setMoney(cells, L + 3, J_Rieki, t - s.Genka_Kin);
    setMoney(cells, L + 3, J_W_Genka_Kin, s.W_Genka_Kin);
    cells.SetTextMatrix(L + 3, J_W_Rate, rate(t, s.W_Genka_Kin));
    setMoney(cells, L + 3, J_W_Rieki, t - s.W_Genka_Kin);
}

std::vector<Tint> tints(const Cells& cells, int L)
{
    std::vector<Tint> out;
    for (int r = 1; r <= L + 1 && r < cells.Rows(); ++r) {
        const double k = Cell_Value(cells, r, Col_Ko);
        // The group test comes first, so a level-1 line with 子 = 2 gets the group colour and not
        // the heading colour.
        if (k == 2)
            out.push_back({r, Tint_Group});
        else if (Cell_Value(cells, r, Col_Kaisou) == 1 && k != 0)
            out.push_back({r, Tint_Heading});
    }
    return out;
}

QString trimBlanks(const QString& s)
{
    // Strips ordinary blanks only. QString::trimmed would also take the full-width blanks that
    // indent a name, and the CSV would lose the levels.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

QString csvLine(const QStringList& fields)
{
    QStringList quoted;
    // Each field is copied because replace changes it in place. Quotes inside are doubled, so 3"管
    // is written as "3""管", and a comma within the quotes does not split the field.
    for (QString f : fields)
        quoted << u'"' + f.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return quoted.join(u',') + QStringLiteral("\r\n");
}

// The value of a text of decimal digits only, as toDouble reads it; none for
// any other text.
std::optional<double> digitsValue(const QString& s)
{
    // Up to 15 digits fit a qint64 and are held exactly by a double. Longer texts, signs, points
    // and blanks go to the general conversion in Cell_Value.
    if (s.isEmpty() || s.size() > 15)
        return std::nullopt;
    qint64 v = 0;
    for (QChar ch : s) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        v = v * 10 + (ch.unicode() - u'0');
    }
    return double(v);
}

} // namespace

const std::vector<Column>& Columns(Table table) { return table == Table::Jikkou1 ? Jikkou1_Columns : Mitumori1_Columns; }

int Amount_Col(Table table) { return table == Table::Jikkou1 ? J_Kin : M_Kin; }
int Tint_First_Col(Table table) { return table == Table::Jikkou1 ? 6 : 1; }
int Tint_Last_Col(Table table) { return table == Table::Jikkou1 ? 16 : 12; }

// The two branches meet at 120 lines, where both give 150. From there on 30 rows stay spare for
// the closing rows.
int Initial_Rows(int n) { return n < 120 ? 150 : n + 30; }

QString Plain_Number(double value)
{
    // Also catches negative zero, infinity and not-a-number, none of which should reach a cell as
    // text.
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Whole numbers of up to 15 digits are written as 15 significant digits
    // write them, without the general conversion.
    if (std::abs(value) < 1e15 && std::trunc(value) == value)
        return QString::number(static_cast<qlonglong>(value));
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as 0.3.
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // Very small or large values would show an exponent, so they are written with fixed
        // decimals and the trailing zeros cut. 0.00001 first gives "1e-05", then
        // "0.000010000000000", then "0.00001" and at last ".00001". The cutting stops at the
        // point, so the zeros of a whole number survive.
        s = QString::number(value, 'f', 15);
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
    }
    if (s.startsWith(QStringLiteral("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QStringLiteral("-0.")))
        s.remove(1, 1);
    return s;
}

double Cell_Value(const Cells& cells, int r, int c)
{
    // A row outside the table reads as 0, so callers need not check the row first. The column is
    // not checked.
    if (r < 0 || r >= cells.Rows())
        return 0;
    const QString text = cells.TextMatrix(r, c);
    if (const std::optional<double> v = digitsValue(text))
        return *v;
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

Money Cell_Money(const Cells& cells, int r, int c)
{
    Money m;
    // The row is checked before the cell is read. A text that does not parse gives a new zero, not
    // whatever parse left in m.
    if (r < 0 || r >= cells.Rows() || !Money::parse(cells.TextMatrix(r, c).trimmed(), m))
        return Money();
    return m;
}

QString Dimensions_Text(const Record& t)
{
    const auto num = [&](const char16_t* f) { return Plain_Number(number(t, Field_Name(QString::fromUtf16(f)))).trimmed(); };
    const QString times = QStringLiteral(" × ");
    // Round timber has no width, so 幅 is left out. A dimension that is not set appears as "0".
    QString dims = number(t, Field_Name(QStringLiteral("丸太"))) != 0
        ? num(u"厚") + times + num(u"長") + QStringLiteral(" 丸太 ")
        : num(u"厚") + times + num(u"幅") + times + num(u"長");
    const QString grade = text(t, Field_Name(QStringLiteral("等級")));
    return grade.isEmpty() ? dims : grade + u'　' + dims;
}

int Search_Last_Row(const Cells& cells)
{
    int last = 0, run = 0;
    for (int r = 1; run < 20; ++r) {
        // Rows past the end count as empty keys, so the loop ends even when fewer than 20 rows
        // follow the last line.
        const QString key = r < cells.Rows() ? cells.TextMatrix(r, Col_ID) : QString();
        if (key.isEmpty() || key == u"0") {
            // Remembers where the current run began. With keys in rows 1 to 12 the result is 13,
            // and with no keys at all it is 1. The closing rows have no key, so a later search
            // finds the same L.
            if (run == 0)
                last = r;
            ++run;
        } else {
            run = 0;
        }
    }
    return last;
}

void Reset_LineNo(Cells& cells)
{
    cells.SetTextMatrix(0, 0, QString());
    for (int r = 1; r < cells.Rows(); ++r)
        cells.SetTextMatrix(r, 0, QString::number(r));
}

Build_Result Build(Cells& cells, Node_Reader& reader, const Build_Input& input)
{
    Build_Result result;
    // Without lines the old content is still removed, and the result keeps baseRow 0 and built
    // false.
    if (!input.hasLines) {
        clearRows(cells);
        return result;
    }
    Builder builder(cells, reader, input);
    try {
        builder.walk(QStringLiteral("0"), 1);
        // Has to come before Search_Last_Row: keys left from a longer earlier build would push L
        // down, and its old closing rows would remain.
        builder.clearRest();
    } catch (...) {
        // A node can fail after some rows are written. They are wiped so that half an estimate is
        // not taken for a whole one, and the error goes on to the caller.
        clearRows(cells);
        throw;
    }
    result.sums = builder.sums;
    result.baseRow = Search_Last_Row(cells);
    writeClosingRows(cells, input.table, result.baseRow, result.sums, input.estimateAmount);
    // Comes after the closing rows, which may have enlarged the table, so that the new rows are
    // numbered too.
    Reset_LineNo(cells);
    result.tints = tints(cells, result.baseRow);
    result.built = true;
    return result;
}

void Change_Genka(Cells& cells, QString& genkaMode)
{
    const int L = Search_Last_Row(cells);
    // Saves the shown figures, copies the w_ figures over them and puts the saved ones into the w_
    // columns. A second run brings the first basis back.
    const auto exchange = [&](int r, bool rowOfLines) {
        // A heading with 子 = 1 has no unit cost, so its cell is kept blank instead of getting a
        // zero. The 計 and 合計 rows have no unit cost at all and skip that column.
        const bool head = rowOfLines && Cell_Value(cells, r, Col_Ko) == 1;
        const Money c = head ? Money() : Cell_Money(cells, r, J_Genka);
        const Money a = Cell_Money(cells, r, J_Genka_Kin);
        const double p = Cell_Value(cells, r, J_Rate);
        const Money g = Cell_Money(cells, r, J_Rieki);
        if (rowOfLines)
            cells.SetTextMatrix(r, J_Genka, head ? QString() : moneyText(Cell_Money(cells, r, J_W_Genka)));
        setMoney(cells, r, J_Genka_Kin, Cell_Money(cells, r, J_W_Genka_Kin));
        cells.SetTextMatrix(r, J_Rate, Plain_Number(Cell_Value(cells, r, J_W_Rate)));
        setMoney(cells, r, J_Rieki, Cell_Money(cells, r, J_W_Rieki));
        if (rowOfLines)
            setMoney(cells, r, J_W_Genka, c);
        setMoney(cells, r, J_W_Genka_Kin, a);
        cells.SetTextMatrix(r, J_W_Rate, Plain_Number(p));
        setMoney(cells, r, J_W_Rieki, g);
    };
    for (int r = 1; r <= L - 1; ++r)
        exchange(r, true);
    if (L > 1) {
        ensureRow(cells, L + 3);
        exchange(L + 1, false);
        // Row L + 2 is passed over because the discount lowers the profit by the same amount on
        // either basis.
        exchange(L + 3, false);
    }
    genkaMode = genkaMode == u"原価" ? QStringLiteral("仕入原価") : QStringLiteral("原価");
}

std::optional<Money> Apply_Discount(Cells& cells, Table table, int L, const Sums& sums, bool costShown)
{
    // With L below 2 there are no lines to total, and the closing rows must all lie inside the
    // table, as this routine does not enlarge it.
    if (L < 2 || L + 3 >= cells.Rows())
        return std::nullopt;
    const int amount = Amount_Col(table);
    // An empty name in row L + 1 means that Build found no difference and wrote no 計 row. Just the
    // label is added to row L + 2, so the typed discount stays.
    if (cells.TextMatrix(L + 1, Col_Name).isEmpty()) {
        writeKeiRow(cells, table, L, sums, costShown);
        cells.SetTextMatrix(L + 2, Col_Name, Nebiki_Label);
    }
    // Read after the 計 row is sure to exist. A subtotal of 105000 and a discount of 5000 give a
    // new amount of 100000.
    const Money s = Cell_Money(cells, L + 1, amount);
    const Money d = Cell_Money(cells, L + 2, amount);
    const Money t = s - d;
    setMoney(cells, L + 3, amount, t);
    if (table == Table::Jikkou1) {
        // The cost does not change with the discount, so each 合計 profit is the 計 profit less the
        // discount: 35000 less 5000 is 30000.
        setMoney(cells, L + 3, J_Rieki, Cell_Money(cells, L + 1, J_Rieki) - d);
        setMoney(cells, L + 2, J_Rieki, d);
        setMoney(cells, L + 3, J_W_Rieki, Cell_Money(cells, L + 1, J_W_Rieki) - d);
        cells.SetTextMatrix(L + 3, J_Rate, rate(t, Cell_Money(cells, L + 3, J_Genka_Kin)));
        cells.SetTextMatrix(L + 3, J_W_Rate, rate(t, Cell_Money(cells, L + 3, J_W_Genka_Kin)));
    }
    return t;
}

QString CSV_Text(const Cells& cells, Table table)
{
    const int L = Search_Last_Row(cells);
    if (L <= 1)
        return {};
    const bool budget = table == Table::Jikkou1;
    const QStringList header = budget
        ? QStringList{QStringLiteral("名称"), QStringLiteral("規格・仕様"), QStringLiteral("単位"), QStringLiteral("数量"),
                      QStringLiteral("原価"), QStringLiteral("原価金額"), QStringLiteral("利益率"), QStringLiteral("単価"),
                      QStringLiteral("金額"), QStringLiteral("利益"), QStringLiteral("備考")}
        : QStringList{QStringLiteral("名称"), QStringLiteral("規格・仕様"), QStringLiteral("単位"), QStringLiteral("数量"),
                      QStringLiteral("単価"), QStringLiteral("金額"), QStringLiteral("備考")};
    // The last numeric column: 利益 in the budget, 金額 in the estimate. 備考 follows directly after it
    // in both, which the lastFigure + 1 below relies on.
    const int lastFigure = budget ? 15 : 11;
    const auto& columns = Columns(table);
    QString out = csvLine(header);
    // Stops before row L, so the 計, 値引き and 合計 rows are not exported.
    for (int r = 1; r <= L - 1; ++r) {
        QStringList fields;
        for (int c = Col_Name; c <= Col_Unit; ++c)
            fields << trimBlanks(cells.TextMatrix(r, c));
        // Figures are read as numbers and written again, so an empty figure cell is exported as
        // zero and not as an empty field.
        for (int c = Col_Qty; c <= lastFigure; ++c)
            fields << (columns[c].kind == CellKind::Currency ? Cell_Money(cells, r, c).toString()
                                                             : Plain_Number(Cell_Value(cells, r, c)));
        fields << trimBlanks(cells.TextMatrix(r, lastFigure + 1));
        out += csvLine(fields);
    }
    return out;
}

bool Write_CSV_File(const Cells& cells, Table table, const QString& path)
{
    const QString text = CSV_Text(cells, table);
    // CSV_Text never returns a header alone, so an empty text means that the table has no lines.
    if (text.isEmpty()) {
        ob::forms::MsgBox(QStringLiteral("データがありません。"));
        return false;
    }
    QString message;
    if (!ob::rt::writeTextFile(path, text, &message)) {
        ob::forms::MsgBox(QStringLiteral("CSV ファイルを作成できませんでした。\n") + message, ob::forms::Buttons::OK,
                          QStringLiteral("CSV 変換"), ob::forms::Icon::Exclamation);
        return false;
    }
    return true;
}

} // namespace SheetTable
