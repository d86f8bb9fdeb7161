// The renumbering of the estimate database and the deletion pass of the
// repair. Each live table is copied into a work table whose counter hands out
// the new keys in the order of copying; the references are carried through
// old-to-new maps; then the live table is dropped and the work table, without
// its old-key fields, takes its name. All of it is one transaction on the open
// database, so a failure or a killed process leaves the file as it was.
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

using namespace Declare1;
using ob::dao::DaoError;
using ob::dao::FieldDef;
using ob::dao::FieldType;
using ob::dao::Recordset;

namespace DBTool1 {

namespace {

const QString F_Mitumori = QStringLiteral("見積NO");
const QString F_ID = QStringLiteral("ID");
const QString F_Path = QStringLiteral("階層パス");
const QString F_Kokyaku = QStringLiteral("顧客NO");
const QString F_Old_ID = QStringLiteral("旧ID");
const QString F_Old_Mitumori = QStringLiteral("旧見積NO");
const QString F_Old_Path = QStringLiteral("旧階層パス");
const QString F_Old_Kokyaku = QStringLiteral("旧顧客NO");

void Step(const QString& name)
{
    Hooks::call(DBTool1Hooks::Step_Done, name);
}

void Progress(int value)
{
    Hooks::call(Hooks::PProgress_Value, std::clamp(value, 0, 100));
}

// The work recordsets of the renumbering.
Recordset RS_temp_s1, RS_temp_s2, RS_temp_z1, RS_temp_k1;

void Close_Work_Recordsets()
{
    for (Recordset* rs : {&RS_temp_s1, &RS_temp_s2, &RS_temp_z1, &RS_temp_k1})
        rs->close();
}

// Every recordset of the estimate database, before a table is dropped.
void Close_All_Recordsets()
{
    Close_Work_Recordsets();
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
            at = std::find_if(t.Fields.begin(), t.Fields.end(), [&](const FieldDef& f) { return f.name == after; }) + 1;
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

void Create_temp_s2(const QString& Name)
{
    Create_Work_Table(Work_Layout(QStringLiteral("積算2"), Name,
                                  {{QString(), Long_Field(F_Old_ID)},
                                   {F_Mitumori, Long_Field(F_Old_Mitumori)},
                                   {F_Path, DBSchema::Field(F_Old_Path, FieldType::Memo, 0, true)}}));
}

void Create_temp_z1(const QString& Name)
{
    Create_Work_Table(Work_Layout(QStringLiteral("材積1"), Name,
                                  {{F_Mitumori, Long_Field(F_Old_Mitumori)},
                                   {F_Path, DBSchema::Field(F_Old_Path, FieldType::Memo, 0, false)}}));
}

void Create_temp_k1(const QString& Name)
{
    Create_Work_Table(Work_Layout(QStringLiteral("顧客"), Name, {{QString(), Long_Field(F_Old_Kokyaku)}}));
}

// The live table dropped, the old-key fields deleted from the work table and
// the work table renamed to the live name.
void Replace_Table(const QString& live, const QString& work, const QStringList& oldKeys)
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
    Copy_Plan(const Recordset& from, const Recordset& to, const DBSchema::Table& live, const QStringList& asStored)
    {
        for (const FieldDef& f : live.Fields) {
            const Mode mode = asStored.contains(f.name)                                 ? As_Stored
                              : f.type == FieldType::Text || f.type == FieldType::Memo ? Text
                                                                                       : Number;
            cols_.push_back({Index_Of(from, f.name), Index_Of(to, f.name), mode});
        }
    }

    void Apply(const Recordset& from, Recordset& to) const
    {
        for (const Col& c : cols_) {
            const ob::dao::Field src = from.field(c.from);
            switch (c.mode) {
            case As_Stored:
                if (src.isNull())
                    to.field(c.to).setNull();
                else
                    to.field(c.to).setValue(src.value());
                break;
            case Text: to.field(c.to).setValue(src.toText()); break;
            case Number:
                if (!src.isNull())
                    to.field(c.to).setValue(src.value());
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
    static int Index_Of(const Recordset& rs, const QString& name)
    {
        for (int i = 0; i < rs.fieldCount(); ++i)
            if (rs.fieldName(i) == name)
                return i;
        throw DaoError(ob::dao::err::ItemNotFound, QStringLiteral("フィールド '%1' が見つかりません。").arg(name));
    }
    std::vector<Col> cols_;
};

// The new row's counter key must be the one the maps were made with.
void Expect_Key(const Recordset& rs, const QString& key, int expected)
{
    if (rs[key].toLong() != expected)
        throw DaoError(ob::dao::err::Unexpected, QStringLiteral("作業テーブルの番号が %1 ではありません。").arg(expected));
}

struct Line_Ref {
    int Id = 0;
    int Mitumori = 0;
    QString Path;
};

std::vector<Line_Ref> Read_Lines(Recordset& rs)
{
    std::vector<Line_Ref> out;
    if (rs.recordCount() == 0)
        return out;
    out.reserve(rs.recordCount());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.push_back({rs[F_ID].toLong(), rs[F_Mitumori].toLong(), rs[F_Path].toText()});
    return out;
}

// Which detail lines have a place in an estimate: their header exists, their
// path is well formed and every ancestor it names is a line of the same
// estimate that has a place itself.
class Placement {
public:
    Placement(const std::vector<Line_Ref>& lines, const QSet<int>& headers) : headers_(headers)
    {
        for (const Line_Ref& l : lines)
            lines_.insert(l.Id, &l);
    }

    bool Placed(int id)
    {
        const auto known = state_.constFind(id);
        if (known != state_.cend())
            return *known == Yes;
        const Line_Ref* line = lines_.value(id);
        if (!line)
            return false;
        state_.insert(id, Visiting);   // a path that leads back here is a cycle
        const bool ok = Ancestors_Placed(*line, id);
        state_.insert(id, ok ? Yes : No);
        return ok;
    }

    // A timber line hangs under the line its path ends with.
    bool Timber_Placed(const Line_Ref& t)
    {
        const auto ancestors = Path_Ancestors(t.Path);
        return ancestors && !ancestors->empty() && headers_.contains(t.Mitumori) && All_Placed(*ancestors, t.Mitumori, 0);
    }

private:
    enum State { Visiting, Yes, No };

    bool Ancestors_Placed(const Line_Ref& line, int self)
    {
        if (!headers_.contains(line.Mitumori))
            return false;
        const auto ancestors = Path_Ancestors(line.Path);
        return ancestors && All_Placed(*ancestors, line.Mitumori, self);
    }

    bool All_Placed(const std::vector<int>& ancestors, int mitumori, int self)
    {
        return std::all_of(ancestors.begin(), ancestors.end(), [&](int a) {
            const Line_Ref* parent = lines_.value(a);
            return a != self && parent && parent->Mitumori == mitumori && Placed(a);
        });
    }

    const QSet<int>& headers_;
    QHash<int, const Line_Ref*> lines_;
    QHash<int, State> state_;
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

QString Remap_Path(const QString& path, const QHash<int, int>& map)
{
    QString out = QStringLiteral("0");
    const std::vector<int> ancestors = Path_Ancestors(path).value_or(std::vector<int>{});
    for (int a : ancestors)
        out += u'_' + QString::number(map.value(a));
    return out;
}

// ---- The steps -----------------------------------------------------------------

struct Run {
    QHash<int, int> Headers;   // old 見積NO → new
    QHash<int, int> Lines;     // old ID of a detail line → new
    QHash<int, int> Kokyaku;   // old 顧客NO → new
    QSet<int> Old_Headers;
    Cleanup_Counts Counts;
    bool Lines_Built = false, Timber_Built = false;
};

void Copy_temp_s1(Run& run)
{
    const DBSchema::Table& live = DBSchema::Table_Of(QStringLiteral("積算1"));
    RS_temp_s1 = DB_Sekisan.openRecordset(QStringLiteral("temp_s1"));
    Recordset& from = RS_Sekisan1;
    const Copy_Plan plan(from, RS_temp_s1, live, {});
    const int n = from.recordCount();
    int k = 0;
    for (from.moveFirst(); !from.eof(); from.moveNext()) {
        const int counter = ++k + 1;   // the bar moves at the middle of an even count
        if (counter * 2 == n || counter * 2 == n + 2)
            Progress(7);
        RS_temp_s1.addNew();
        const int old = from[F_Mitumori].toLong();
        run.Headers.insert(old, RS_temp_s1[F_Mitumori].toLong());
        RS_temp_s1[F_Old_ID].setValue(old);
        plan.Apply(from, RS_temp_s1);
        for (int i = 1; i <= 3; ++i)
            RS_temp_s1[QStringLiteral("旧顧客NO%1").arg(i)].setValue(from[QStringLiteral("顧客NO%1").arg(i)].toLong());
        RS_temp_s1.update();
    }
    RS_temp_s1.close();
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
// their estimate and their old ID, the order in which they are copied.
void Number_Lines(Run& run, const std::vector<Line_Ref>& lines, Placement& placement)
{
    int next = 0;
    for (const Line_Ref& line : lines) {
        if (placement.Placed(line.Id))
            run.Lines.insert(line.Id, ++next);
        else
            ++run.Counts.Lines;
    }
}

// The detail lines with a place, each with its new key, its header's new
// number and its path through the new keys of its ancestors; the old values
// go into the old-key fields. The others are left behind.
void Copy_temp_s2(const Run& run, const std::vector<Line_Ref>& lines)
{
    const DBSchema::Table& live = DBSchema::Table_Of(QStringLiteral("積算2"));
    RS_temp_s2 = DB_Sekisan.openRecordset(QStringLiteral("temp_s2"));
    Recordset& from = RS_Sekisan2;
    const Copy_Plan plan(from, RS_temp_s2, live, Line_Fields_As_Stored);
    Stages bar(int(lines.size()), 8, 35, 5);
    size_t i = 0;
    for (from.moveFirst(); !from.eof(); from.moveNext(), ++i) {
        bar.At(int(i) + 1);
        const Line_Ref& line = lines[i];
        const auto key = run.Lines.constFind(line.Id);
        if (key == run.Lines.cend())
            continue;
        RS_temp_s2.addNew();
        Expect_Key(RS_temp_s2, F_ID, *key);
        plan.Apply(from, RS_temp_s2);
        RS_temp_s2[F_Old_ID].setValue(line.Id);
        RS_temp_s2[F_Mitumori].setValue(run.Headers.value(line.Mitumori));
        RS_temp_s2[F_Old_Mitumori].setValue(line.Mitumori);
        RS_temp_s2[F_Path].setValue(Remap_Path(line.Path, run.Lines));
        RS_temp_s2[F_Old_Path].setValue(line.Path);
        RS_temp_s2.update();
    }
    Step(QStringLiteral("Copy_temp_s2"));
}

// The timber lines under a line with a place, in the order of their estimate
// and their old ID, under their parent's new path and key.
void Copy_temp_z1(Run& run, Placement& placement)
{
    const DBSchema::Table& live = DBSchema::Table_Of(QStringLiteral("材積1"));
    RS_temp_z1 = DB_Sekisan.openRecordset(QStringLiteral("temp_z1"));
    Recordset& from = RS_Zaiseki1;
    const Copy_Plan plan(from, RS_temp_z1, live, Line_Fields_As_Stored);
    for (from.moveFirst(); !from.eof(); from.moveNext()) {
        const Line_Ref t{from[F_ID].toLong(), from[F_Mitumori].toLong(), from[F_Path].toText()};
        if (!placement.Timber_Placed(t)) {
            ++run.Counts.Timber;
            continue;
        }
        RS_temp_z1.addNew();
        plan.Apply(from, RS_temp_z1);
        RS_temp_z1[F_Mitumori].setValue(run.Headers.value(t.Mitumori));
        RS_temp_z1[F_Old_Mitumori].setValue(t.Mitumori);
        RS_temp_z1[F_Path].setValue(Remap_Path(t.Path, run.Lines));
        RS_temp_z1[F_Old_Path].setValue(t.Path);
        RS_temp_z1.update();
    }
    Step(QStringLiteral("Copy_temp_z1"));
}

void Copy_temp_k1(Run& run)
{
    const DBSchema::Table& live = DBSchema::Table_Of(QStringLiteral("顧客"));
    RS_temp_k1 = DB_Sekisan.openRecordset(QStringLiteral("temp_k1"));
    // Customers of equal ソートNO keep the order of their numbers.
    RS_Kokyaku.close();
    RS_Kokyaku = DB_Sekisan.openRecordset(Kokyaku_TBL, QStringLiteral("ソートNO,顧客NO"));
    RS_Kokyaku_FLG = 1;
    const Copy_Plan plan(RS_Kokyaku, RS_temp_k1, live, {});
    for (RS_Kokyaku.moveFirst(); !RS_Kokyaku.eof(); RS_Kokyaku.moveNext()) {
        RS_temp_k1.addNew();
        const int old = RS_Kokyaku[F_Kokyaku].toLong();
        run.Kokyaku.insert(old, RS_temp_k1[F_Kokyaku].toLong());
        RS_temp_k1[F_Old_Kokyaku].setValue(old);
        plan.Apply(RS_Kokyaku, RS_temp_k1);
        RS_temp_k1.update();
    }
    RS_temp_k1.close();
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
    RS_Sekisan2 = DB_Sekisan.openRecordset(Sekisan2_TBL, QStringLiteral("見積NO,ID"));
    RS_Sekisan2_FLG = 1;
    File1::Close_Zaiseki1_TBL();
    RS_Zaiseki1 = DB_Sekisan.openRecordset(Zaiseki1_TBL, QStringLiteral("見積NO,ID"));
    RS_Zaiseki1_FLG = 1;
    // Without detail lines both line tables stay as they are: timber lines
    // are renumbered only together with the lines they hang under.
    run.Lines_Built = RS_Sekisan2.recordCount() > 0;
    run.Timber_Built = run.Lines_Built && RS_Zaiseki1.recordCount() > 0;
    if (!run.Lines_Built)
        return;
    Create_temp_s2(QStringLiteral("temp_s2"));
    if (run.Timber_Built)
        Create_temp_z1(QStringLiteral("temp_z1"));
    Progress(15);
    const std::vector<Line_Ref> lines = Read_Lines(RS_Sekisan2);
    Placement placement(lines, run.Old_Headers);
    Number_Lines(run, lines, placement);
    Copy_temp_s2(run, lines);
    Progress(70);
    if (run.Timber_Built)
        Copy_temp_z1(run, placement);
    Progress(90);
    if (run.Timber_Built)
        Replace_Table(QStringLiteral("材積1"), QStringLiteral("temp_z1"), {F_Old_Mitumori, F_Old_Path});
    Replace_Table(QStringLiteral("積算2"), QStringLiteral("temp_s2"), {F_Old_ID, F_Old_Mitumori, F_Old_Path});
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
    if (path == u"0")
        return std::vector<int>{};
    if (!path.startsWith(u"0_"))
        return std::nullopt;
    std::vector<int> out;
    for (const QString& seg : path.mid(2).split(u'_')) {
        bool ok = !seg.isEmpty()
                  && std::all_of(seg.begin(), seg.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        const int id = ok ? seg.toInt(&ok) : 0;
        if (!ok || id <= 0 || std::find(out.begin(), out.end(), id) != out.end())
            return std::nullopt;
        out.push_back(id);
    }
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
            File1::Open_Sekisan1_TBL();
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
    File1::Open_Sekisan2_TBL();
    const std::vector<Line_Ref> lines = Read_Lines(RS_Sekisan2);
    Placement placement(lines, headers);
    // The bar as the two passes of the check move it: 5 × k over the lines,
    // 50 + 5 × k over the headers, k counting every tenth.
    auto every_tenth = [](int n) { return int(std::nearbyint(n / 10.0)); };
    File1::In_Transaction(DB_Sekisan, [&] {
        const int s = every_tenth(int(lines.size()));
        int k = 0, row = 0;
        if (!lines.empty()) {
            for (RS_Sekisan2.moveFirst(); !RS_Sekisan2.eof(); RS_Sekisan2.moveNext()) {
                if (s > 0 && ++row % s == 0)
                    Progress(5 * ++k);
                if (!placement.Placed(RS_Sekisan2[F_ID].toLong())) {
                    RS_Sekisan2.deleteRecord();
                    ++counts.Lines;
                }
            }
        }
        const int t = every_tenth(int(headers.size()));
        for (int h = 1, k2 = 0; t > 0 && h <= int(headers.size()); ++h)
            if (h % t == 0)
                Progress(50 + 5 * ++k2);
        Step(QStringLiteral("Orphan_Delete_RTN"));
    });
    File1::Close_Sekisan2_TBL();
    File1::Close_Sekisan1_TBL();
    return counts;
}

} // namespace DBTool1
