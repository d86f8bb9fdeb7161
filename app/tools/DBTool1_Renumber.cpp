// The renumbering of the estimate database and the deletion pass of the
// repair. Each live table is copied into a work table of its layout, row by
// row without holding the table in memory: the headers, timber lines and
// customers take the new keys the work table's counter hands out in the order
// of copying, the detail lines the keys numbered beforehand in that order; the
// references are carried through old-to-new maps; then the live table is
// dropped and the work table, without its old-key fields, takes its name. All
// of it is one transaction on the open database, so a failure or a killed
// process leaves the file as it was.
#include "DBTool1.h"

#include "DBSchema.h"
#include "Declare1.h"
#include "File1.h"
#include "File1_Query.h"
#include "File2.h"
#include "Hooks.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

using namespace Declare1;
using ob::dao::DaoError;
using ob::dao::FieldDef;
using ob::dao::FieldType;
using ob::dao::Recordset;
using ob::dao::TableReader;
using ob::dao::TableWriter;

namespace DBTool1 {

namespace {

const QString F_Mitumori = QStringLiteral("見積NO");
const QString F_ID = QStringLiteral("ID");
const QString F_Path = QStringLiteral("階層パス");
const QString F_Kokyaku = QStringLiteral("顧客NO");
const QString F_Old_ID = QStringLiteral("旧ID");
const QString F_Old_Kokyaku = QStringLiteral("旧顧客NO");

void Step(const QString& name)
{
    Hooks::call(DBTool1Hooks::Step_Done, name);
}

void Progress(int value)
{
    Hooks::call(Hooks::PProgress_Value, std::clamp(value, 0, 100));
}

// Every recordset of the estimate database, before a table is dropped.
void Close_All_Recordsets()
{
    File1::Close_qdMitumori2_1();
    File2::Close_qdZaiseki1_1();
    File1::Close_Sekisan1_TBL();
    File1::Close_Sekisan2_TBL();
    File1::Close_Zaiseki1_TBL();
    File1::Close_Kokyaku_TBL();
    RS_Main001.close();
}

// ---- Work tables -------------------------------------------------------------

// The layout of a work table: the live table's, with each old-key field right
// after the field whose old value it holds (after the key when `after` is empty).
DBSchema::Table Work_Layout(const QString& live, const QString& name,
                            const std::vector<std::pair<QString, FieldDef>>& oldKeys)
{
    DBSchema::Table t = DBSchema::Table_Of(live);
    t.Name = name;
    for (const auto& [after, field] : oldKeys) {
        auto at = t.Fields.begin();
        if (!after.isEmpty())
            at = std::find_if(t.Fields.begin(), t.Fields.end(), [&after = after](const FieldDef& f) { return f.name == after; }) + 1;
        t.Fields.insert(at, field);
    }
    return t;
}

FieldDef Long_Field(const QString& name) { return DBSchema::Field(name, FieldType::Long); }

// Creates the work table; one left by an older, interrupted run (3010) is
// dropped and made again.
void Create_Work_Table(const DBSchema::Table& layout)
{
    try {
        DBSchema::Create_Table(DB_Sekisan, layout);
    } catch (const DaoError& e) {
        if (e.number() != ob::dao::err::TableExists)
            throw;
        DB_Sekisan.execute(QStringLiteral("DROP TABLE ") + layout.Name + QStringLiteral(";"));
        DBSchema::Create_Table(DB_Sekisan, layout);
    }
    Step(QStringLiteral("Create_") + layout.Name);
}

void Create_temp_s1(const QString& Name)
{
    Create_Work_Table(Work_Layout(QStringLiteral("積算1"), Name,
                                  {{QString(), Long_Field(F_Old_ID)},
                                   {QStringLiteral("顧客NO3"), Long_Field(QStringLiteral("旧顧客NO3"))},
                                   {QStringLiteral("顧客NO3"), Long_Field(QStringLiteral("旧顧客NO2"))},
                                   {QStringLiteral("顧客NO3"), Long_Field(QStringLiteral("旧顧客NO1"))}}));
}

// The line tables' old keys stay in memory: their work tables have the live
// layout, and nothing has to be taken out of them afterwards.
void Create_temp_s2(const QString& Name)
{
    Create_Work_Table(Work_Layout(QStringLiteral("積算2"), Name, {}));
}

void Create_temp_z1(const QString& Name)
{
    Create_Work_Table(Work_Layout(QStringLiteral("材積1"), Name, {}));
}

void Create_temp_k1(const QString& Name)
{
    Create_Work_Table(Work_Layout(QStringLiteral("顧客"), Name, {{QString(), Long_Field(F_Old_Kokyaku)}}));
}

// The live table dropped, the old-key fields deleted from the work table and
// the work table renamed to the live name.
void Replace_Table(const QString& live, const QString& work, const QStringList& oldKeys = {})
{
    Close_All_Recordsets();
    DB_Sekisan.execute(QStringLiteral("DROP TABLE ") + live + QStringLiteral(";"));
    ob::dao::TableDef td = DB_Sekisan.tableDef(work);
    for (const QString& f : oldKeys)
        td.deleteField(f);
    td.rename(live);
    Step(QStringLiteral("Replace ") + live);
}

// ---- Copying -----------------------------------------------------------------

// How one row's fields go into the new row, column by column: a text that is
// empty or Null becomes "", a number that is Null stays at its default 0; the
// fields in `asStored` keep their value, Null included.
class Copy_Plan {
public:
    Copy_Plan(const TableReader& from, const TableWriter& to, const DBSchema::Table& live, const QStringList& asStored)
    {
        for (const FieldDef& f : live.Fields) {
            const Mode mode = asStored.contains(f.name)                                 ? As_Stored
                              : f.type == FieldType::Text || f.type == FieldType::Memo ? Text
                                                                                       : Number;
            cols_.push_back({from.indexOf(f.name), to.indexOf(f.name), mode});
        }
    }

    void Apply(const TableReader& from, TableWriter& to) const
    {
        for (const Col& c : cols_) {
            switch (c.mode) {
            case As_Stored:
                if (from.isNull(c.from))
                    to.setNull(c.to);
                else
                    to.copyValue(c.to, from, c.from);
                break;
            case Text: to.copyText(c.to, from, c.from); break;
            case Number:
                if (!from.isNull(c.from))
                    to.copyValue(c.to, from, c.from);
                break;
            }
        }
    }

private:
    enum Mode { As_Stored, Text, Number };
    struct Col {
        int from, to;
        Mode mode;
    };
    std::vector<Col> cols_;
};

// Whether a table holds any row.
bool Has_Rows(const QString& table)
{
    TableReader rows(DB_Sekisan, table, {F_ID});
    return rows.next();
}

// Appends the ancestor IDs `path` names to `out` (the rule of Path_Ancestors),
// read in place: a file of many years has hundreds of thousands of paths. A
// path that names none properly gives false and leaves `out` as it was.
bool Append_Ancestors(QStringView path, std::vector<int>& out)
{
    if (path == u"0")
        return true;
    if (!path.startsWith(u"0_"))
        return false;
    const auto first = out.size();
    auto refuse = [&] {
        out.resize(first);
        return false;
    };
    qint64 id = 0;
    bool digits = false;
    for (qsizetype i = 2; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'_') {
            if (!digits || id <= 0 || std::find(out.begin() + qsizetype(first), out.end(), int(id)) != out.end())
                return refuse();
            out.push_back(int(id));
            id = 0;
            digits = false;
        } else if (const char16_t c = path[i].unicode(); c >= u'0' && c <= u'9') {
            id = id * 10 + (c - u'0');
            digits = true;
            if (id > std::numeric_limits<int>::max())
                return refuse();
        } else {
            return refuse();
        }
    }
    return true;
}

// The detail lines of the file, in the order of their estimate and their old
// ID or in the order they are stored, with what their placement and their
// renumbering need: key, estimate, the ancestors their path names and the
// new key. A file of many years holds
// hundreds of thousands of them: they are held compactly and found by key
// through an index sorted by it.
class Line_Table {
public:
    struct Line {
        int Id = 0;
        int Mitumori = 0;
        int First = 0;           // where its ancestors start in ancestors_
        int Count = Malformed;   // how many; Malformed for a path that names none properly
        int New_Id = 0;          // 0 while it has none
    };
    static constexpr int Malformed = -1;

    enum class Order { Estimate_And_Id, Stored };

    explicit Line_Table(Order order)
    {
        TableReader rows(DB_Sekisan, Sekisan2_TBL, {F_ID, F_Mitumori, F_Path},
                         order == Order::Estimate_And_Id ? QStringLiteral("見積NO,ID") : QString());
        while (rows.next()) {
            Line line{rows.toLong(0), rows.toLong(1), int(ancestors_.size()), Malformed, 0};
            if (Append_Ancestors(rows.toText(2), ancestors_))
                line.Count = int(ancestors_.size()) - line.First;
            lines_.push_back(line);
        }
        by_id_.resize(lines_.size());
        for (size_t i = 0; i < lines_.size(); ++i)
            by_id_[i] = int(i);
        std::sort(by_id_.begin(), by_id_.end(), [&](int a, int b) { return lines_[size_t(a)].Id < lines_[size_t(b)].Id; });
    }

    size_t size() const { return lines_.size(); }
    Line& operator[](size_t i) { return lines_[i]; }
    const Line& operator[](size_t i) const { return lines_[i]; }

    // The line of this key's place in the order, or -1.
    int Index_Of(int id) const
    {
        const auto at = std::lower_bound(by_id_.begin(), by_id_.end(), id,
                                         [&](int i, int key) { return lines_[size_t(i)].Id < key; });
        return at != by_id_.end() && lines_[size_t(*at)].Id == id ? *at : -1;
    }
    const Line* Find(int id) const
    {
        const int i = Index_Of(id);
        return i < 0 ? nullptr : &lines_[size_t(i)];
    }

    std::span<const int> Ancestors(const Line& line) const
    {
        return line.Count < 0 ? std::span<const int>() : std::span<const int>(ancestors_).subspan(size_t(line.First), size_t(line.Count));
    }

    // A path through the new keys of the ancestors (0 for one without).
    QString New_Path(std::span<const int> ancestors) const
    {
        QString out = QStringLiteral("0");
        for (int a : ancestors) {
            const Line* parent = Find(a);
            out += u'_' + QString::number(parent ? parent->New_Id : 0);
        }
        return out;
    }

private:
    std::vector<Line> lines_;
    std::vector<int> ancestors_;
    std::vector<int> by_id_;   // places in lines_, in the order of the lines' keys
};

// A timber line as its placement needs it.
struct Timber_Ref {
    int Id = 0;
    int Mitumori = 0;
    QString Path;
};

// Which detail lines have a place in an estimate: their header exists, their
// path is well formed and every ancestor it names is a line of the same
// estimate that has a place itself.
class Placement {
public:
    Placement(const Line_Table& lines, const QSet<int>& headers)
        : lines_(lines), headers_(headers), state_(lines.size(), Unknown)
    {
    }

    bool Placed(int id)
    {
        const int i = lines_.Index_Of(id);
        if (i < 0)
            return false;
        if (state_[size_t(i)] != Unknown)
            return state_[size_t(i)] == Yes;
        state_[size_t(i)] = Visiting;   // a path that leads back here is a cycle
        const bool ok = Ancestors_Placed(lines_[size_t(i)], id);
        state_[size_t(i)] = ok ? Yes : No;
        return ok;
    }

    // A timber line hangs under the line its path ends with.
    bool Timber_Placed(const Timber_Ref& t)
    {
        const auto ancestors = Path_Ancestors(t.Path);
        return ancestors && !ancestors->empty() && headers_.contains(t.Mitumori) && All_Placed(*ancestors, t.Mitumori, 0);
    }

private:
    enum State : char { Unknown, Visiting, Yes, No };

    bool Ancestors_Placed(const Line_Table::Line& line, int self)
    {
        if (!headers_.contains(line.Mitumori) || line.Count == Line_Table::Malformed)
            return false;
        return All_Placed(lines_.Ancestors(line), line.Mitumori, self);
    }

    bool All_Placed(std::span<const int> ancestors, int mitumori, int self)
    {
        return std::all_of(ancestors.begin(), ancestors.end(), [&](int a) {
            const Line_Table::Line* parent = lines_.Find(a);
            return a != self && parent && parent->Mitumori == mitumori && Placed(a);
        });
    }

    const Line_Table& lines_;
    const QSet<int>& headers_;
    std::vector<State> state_;
};

QSet<int> Header_Numbers()
{
    QSet<int> out;
    File1::Open_Sekisan1_TBL();
    if (RS_Sekisan1.recordCount() > 0)
        for (RS_Sekisan1.moveFirst(); !RS_Sekisan1.eof(); RS_Sekisan1.moveNext())
            out.insert(RS_Sekisan1[F_Mitumori].toLong());
    return out;
}

// ---- The steps -----------------------------------------------------------------

struct Run {
    QHash<int, int> Headers;   // old 見積NO → new
    QHash<int, int> Kokyaku;   // old 顧客NO → new
    QSet<int> Old_Headers;
    Cleanup_Counts Counts;
    bool Lines_Built = false, Timber_Built = false;
};

void Copy_temp_s1(Run& run)
{
    const DBSchema::Table& live = DBSchema::Table_Of(QStringLiteral("積算1"));
    TableReader from(DB_Sekisan, Sekisan1_TBL, {}, F_Mitumori);
    TableWriter to(DB_Sekisan, QStringLiteral("temp_s1"));
    const Copy_Plan plan(from, to, live, {});
    const int mitumori = from.indexOf(F_Mitumori), oldId = to.indexOf(F_Old_ID);
    int kokyaku[3], oldKokyaku[3];
    for (int i = 0; i < 3; ++i) {
        kokyaku[i] = from.indexOf(QStringLiteral("顧客NO%1").arg(i + 1));
        oldKokyaku[i] = to.indexOf(QStringLiteral("旧顧客NO%1").arg(i + 1));
    }
    const int n = int(run.Old_Headers.size());
    int k = 0;
    while (from.next()) {
        const int counter = ++k + 1;   // the bar moves at the middle of an even count
        if (counter * 2 == n || counter * 2 == n + 2)
            Progress(7);
        const int old = from.toLong(mitumori);
        to.setValue(oldId, old);
        plan.Apply(from, to);
        for (int i = 0; i < 3; ++i)
            to.setValue(oldKokyaku[i], from.toLong(kokyaku[i]));
        run.Headers.insert(old, int(to.insert()));
    }
    Step(QStringLiteral("Copy_temp_s1"));
}

// The bar through the rows of one pass: `first`, `first` + `step` … as the
// rows pass each of the first parts − 1 of `parts` equal parts.
class Stages {
public:
    Stages(int rows, int parts, int first, int step) : rows_(rows), parts_(parts), first_(first), step_(step) {}
    void At(int row)
    {
        const int s = rows_ > 0 ? int(qint64(row) * parts_ / rows_) : 0;
        if (s > last_ && s < parts_) {
            last_ = s;
            Progress(first_ + step_ * (s - 1));
        }
    }

private:
    int rows_, parts_, first_, step_, last_ = 0;
};

const QStringList Line_Fields_As_Stored{QStringLiteral("階層"), QStringLiteral("ソートNO"), QStringLiteral("子")};

// The new keys of the detail lines with a place: 1, 2, 3 … in the order of
// their estimate and their old ID.
void Number_Lines(Run& run, Line_Table& lines, Placement& placement)
{
    int next = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (placement.Placed(lines[i].Id))
            lines[i].New_Id = ++next;
        else
            ++run.Counts.Lines;
    }
}

// The detail lines with a place, each with its new key, its header's new
// number and its path through the new keys of its ancestors. The others are
// left behind.
void Copy_temp_s2(const Run& run, const Line_Table& lines)
{
    const DBSchema::Table& live = DBSchema::Table_Of(QStringLiteral("積算2"));
    TableReader from(DB_Sekisan, Sekisan2_TBL);
    TableWriter to(DB_Sekisan, QStringLiteral("temp_s2"));
    const Copy_Plan plan(from, to, live, Line_Fields_As_Stored);
    const int id = from.indexOf(F_ID), key = to.indexOf(F_ID), mitumori = to.indexOf(F_Mitumori),
              path = to.indexOf(F_Path);
    Stages bar(int(lines.size()), 8, 35, 5);
    for (int row = 1; from.next(); ++row) {
        bar.At(row);
        const Line_Table::Line* line = lines.Find(from.toLong(id));
        if (!line || line->New_Id == 0)
            continue;
        plan.Apply(from, to);
        to.setValue(key, line->New_Id);
        to.setValue(mitumori, run.Headers.value(line->Mitumori));
        to.setValue(path, lines.New_Path(lines.Ancestors(*line)));
        to.insert();
    }
    Step(QStringLiteral("Copy_temp_s2"));
}

// The timber lines under a line with a place, in the order of their estimate
// and their old ID, under their parent's new path and key.
void Copy_temp_z1(Run& run, const Line_Table& lines, Placement& placement)
{
    const DBSchema::Table& live = DBSchema::Table_Of(QStringLiteral("材積1"));
    TableReader from(DB_Sekisan, Zaiseki1_TBL, {}, QStringLiteral("見積NO,ID"));
    TableWriter to(DB_Sekisan, QStringLiteral("temp_z1"));
    const Copy_Plan plan(from, to, live, Line_Fields_As_Stored);
    const int id = from.indexOf(F_ID), mitumori = from.indexOf(F_Mitumori), path = from.indexOf(F_Path),
              newMitumori = to.indexOf(F_Mitumori), newPath = to.indexOf(F_Path);
    while (from.next()) {
        const Timber_Ref t{from.toLong(id), from.toLong(mitumori), from.toText(path)};
        if (!placement.Timber_Placed(t)) {
            ++run.Counts.Timber;
            continue;
        }
        plan.Apply(from, to);
        to.setValue(newMitumori, run.Headers.value(t.Mitumori));
        to.setValue(newPath, lines.New_Path(*Path_Ancestors(t.Path)));
        to.insert();
    }
    Step(QStringLiteral("Copy_temp_z1"));
}

void Copy_temp_k1(Run& run)
{
    const DBSchema::Table& live = DBSchema::Table_Of(QStringLiteral("顧客"));
    // Customers of equal ソートNO keep the order of their numbers.
    TableReader from(DB_Sekisan, Kokyaku_TBL, {}, QStringLiteral("ソートNO,顧客NO"));
    TableWriter to(DB_Sekisan, QStringLiteral("temp_k1"));
    const Copy_Plan plan(from, to, live, {});
    const int kokyaku = from.indexOf(F_Kokyaku), oldKokyaku = to.indexOf(F_Old_Kokyaku);
    while (from.next()) {
        const int old = from.toLong(kokyaku);
        to.setValue(oldKokyaku, old);
        plan.Apply(from, to);
        run.Kokyaku.insert(old, int(to.insert()));
    }
    Step(QStringLiteral("Copy_temp_k1"));
}

// The customer references of the headers, read from the old-number fields: a
// customer's new number, or 0 (counted) for a number no customer holds.
void Renew_Kokyaku_No(Run& run)
{
    File1::Open_Sekisan1_TBL();
    Recordset& rs = RS_Sekisan1;
    if (rs.recordCount() > 0) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            bool changed = false;
            for (int i = 1; i <= 3; ++i) {
                const int old = rs[QStringLiteral("旧顧客NO%1").arg(i)].toLong();
                const int now = old == 0 ? 0 : run.Kokyaku.value(old, 0);
                if (old != 0 && now == 0)
                    ++run.Counts.Kokyaku_Refs;
                if (rs[QStringLiteral("顧客NO%1").arg(i)].toLong() != now) {
                    if (!changed)
                        rs.edit();
                    changed = true;
                    rs[QStringLiteral("顧客NO%1").arg(i)].setValue(now);
                }
            }
            if (changed)
                rs.update();
        }
    }
    File1::Close_Sekisan1_TBL();
    Step(QStringLiteral("Renew_Kokyaku_No"));
}

void Lines_And_Timber(Run& run)
{
    File1::Close_Sekisan2_TBL();
    File1::Close_Zaiseki1_TBL();
    // Without detail lines both line tables stay as they are: timber lines
    // are renumbered only together with the lines they hang under.
    run.Lines_Built = Has_Rows(Sekisan2_TBL);
    run.Timber_Built = run.Lines_Built && Has_Rows(Zaiseki1_TBL);
    if (!run.Lines_Built)
        return;
    Create_temp_s2(QStringLiteral("temp_s2"));
    if (run.Timber_Built)
        Create_temp_z1(QStringLiteral("temp_z1"));
    Progress(15);
    Line_Table lines(Line_Table::Order::Estimate_And_Id);
    Placement placement(lines, run.Old_Headers);
    Number_Lines(run, lines, placement);
    Copy_temp_s2(run, lines);
    Progress(70);
    if (run.Timber_Built)
        Copy_temp_z1(run, lines, placement);
    Progress(90);
    if (run.Timber_Built)
        Replace_Table(QStringLiteral("材積1"), QStringLiteral("temp_z1"));
    Replace_Table(QStringLiteral("積算2"), QStringLiteral("temp_s2"));
}

void Customers(Run& run)
{
    File1::Open_Kokyaku_TBL();
    const bool any = RS_Kokyaku.recordCount() > 0;
    if (any) {
        Create_temp_k1(QStringLiteral("temp_k1"));
        Copy_temp_k1(run);
    }
    Renew_Kokyaku_No(run);
    if (any)
        Replace_Table(QStringLiteral("顧客"), QStringLiteral("temp_k1"), {F_Old_Kokyaku});
    Close_All_Recordsets();
    ob::dao::TableDef td = DB_Sekisan.tableDef(QStringLiteral("積算1"));
    for (int i = 1; i <= 3; ++i)
        td.deleteField(QStringLiteral("旧顧客NO%1").arg(i));
    Step(QStringLiteral("旧顧客NO"));
}

} // namespace

std::optional<std::vector<int>> Path_Ancestors(const QString& path)
{
    std::vector<int> out;
    if (!Append_Ancestors(path, out))
        return std::nullopt;
    return out;
}

Cleanup_Counts Renumber_RTN()
{
    Run run;
    Close_All_Recordsets();
    run.Old_Headers = Header_Numbers();
    if (run.Old_Headers.isEmpty()) {
        File1::Close_Sekisan1_TBL();
        return {};
    }
    File1::In_Transaction(DB_Sekisan, [&] {
        try {
            File1::Close_Sekisan1_TBL();
            Create_temp_s1(QStringLiteral("temp_s1"));
            Copy_temp_s1(run);
            Progress(10);
            Lines_And_Timber(run);
            Replace_Table(QStringLiteral("積算1"), QStringLiteral("temp_s1"), {F_Old_ID});
            Customers(run);
        } catch (...) {
            Close_All_Recordsets();
            throw;
        }
    });
    Progress(95);
    return run.Counts;
}

Cleanup_Counts Orphan_Delete_RTN()
{
    Cleanup_Counts counts;
    Close_All_Recordsets();
    const QSet<int> headers = Header_Numbers();
    const Line_Table lines(Line_Table::Order::Stored);
    Placement placement(lines, headers);
    // The bar as the two passes of the check move it: 5 × k over the lines,
    // 50 + 5 × k over the headers, k counting every tenth.
    auto every_tenth = [](int n) { return int(std::nearbyint(n / 10.0)); };
    File1::In_Transaction(DB_Sekisan, [&] {
        const int s = every_tenth(int(lines.size()));
        int k = 0, row = 0;
        TableWriter table(DB_Sekisan, Sekisan2_TBL);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (s > 0 && ++row % s == 0)
                Progress(5 * ++k);
            if (!placement.Placed(lines[i].Id)) {
                table.remove(lines[i].Id);
                ++counts.Lines;
            }
        }
        const int t = every_tenth(int(headers.size()));
        for (int h = 1, k2 = 0; t > 0 && h <= int(headers.size()); ++h)
            if (h % t == 0)
                Progress(50 + 5 * ++k2);
        Step(QStringLiteral("Orphan_Delete_RTN"));
    });
    File1::Close_Sekisan1_TBL();
    return counts;
}

} // namespace DBTool1
