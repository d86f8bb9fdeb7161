// Storing the level shown, detail lines (積算2) or a timber list (材積1):
// every used row of the grid into its line (a row with a key edits it, a
// row without one adds a line and takes its key), an emptied row with a key
// deletes its line, the row number becomes ソートNO; then the level's totals
// go into the parent line, as its subtotal or, in a grouped level, as the
// unit values of a composite item. Rows, deletions and parent are one
// transaction: the level is stored whole or not at all. Afterwards the
// estimate tree and the estimate totals are brought up to date.
#include "Main002.h"

#include "Declare1.h"
#include "File1.h"
#include "File1_Query.h"
#include "File2.h"
#include "Keisan.h"
#include "Keisan_Goukei.h"
#include "Keisan_Shoukei.h"
#include "Main002Columns.h"
#include "Modu1Tree.h"

#include "DBSchema.h"
#include "SaveFailure.h"

#include "forms/EventGuard.h"
#include "forms/Prompter.h"
#include "grid/FlexGrid.h"
#include "runtime/text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace Declare1;
using ob::grid::Check;
using ob::rt::Money;

namespace {

constexpr int Key_Col = Main002Columns::Sekisan::Col_ID;   // the record key, in both layouts
static_assert(Main002Columns::Zaiseki::Col_ID == Key_Col);


struct Save_Field {
    QString field;
    int col;
    char kind;   // 't' text, 'd' double, 'm' money, 'c' check box
};

// The fields a level save writes, from the layout's column table. 子 and
// 材積_FLG are never taken from the grid: they belong to the level below a
// line, which the save of that level writes.
std::vector<Save_Field> Save_Fields(const GridWindow::Column_Table& table)
{
    using GridWindow::Kind;
    std::vector<Save_Field> out;
    for (const GridWindow::Column* c : table.Saved_Columns()) {
        const char kind = c->kind == Kind::Number ? 'd' : c->kind == Kind::Money ? 'm' : c->kind == Kind::Check ? 'c' : 't';
        out.push_back({c->field, c->col, kind});
    }
    return out;
}

const std::vector<Save_Field>& Sekisan_Save()
{
    static const std::vector<Save_Field> fields = Save_Fields(Main002Columns::Sekisan_Table());
    return fields;
}

const std::vector<Save_Field>& Zaiseki_Save()
{
    static const std::vector<Save_Field> fields = Save_Fields(Main002Columns::Zaiseki_Table());
    return fields;
}

// The columns summed into the level totals, in their order (原価金額, 金額,
// 利益, 仕入原価金額, 最終利益).
const std::vector<int>& Sum_Columns(bool timber)
{
    static const std::vector<int> sekisan = Main002Columns::Sekisan_Table().Summed_Columns();
    static const std::vector<int> zaiseki = Main002Columns::Zaiseki_Table().Summed_Columns();
    return timber ? zaiseki : sekisan;
}
const char* const Sum_Fields[5] = {"原価金額", "金額", "利益", "仕入原価金額", "最終利益"};

using Totals = std::array<Money, 5>;

// The used rows into the level's recordset: one pass over its lines edits
// those whose key a row holds, the other used rows are added and take the
// new line's key. The row number becomes ソートNO. True when a line was added.
bool storeRows(ob::grid::FlexGrid& g, const std::vector<int>& used, ob::dao::Recordset& rs,
               const std::vector<Save_Field>& fields, bool freshDetail, const std::function<void(int row)>& after,
               const std::function<void(int row)>& before)
{
    QHash<int, int> rowOfKey;     // key -> grid row
    for (int r : used)
        if (const int id = int(ob::rt::Val(ob::grid::unownedText(g.TextRef(r, Key_Col)))); id > 0 && !rowOfKey.contains(id))
            rowOfKey.insert(id, r);
    // Fields looked up once; they follow the recordset's current line.
    std::vector<ob::dao::Field> fd;
    for (const Save_Field& f : fields)
        fd.push_back(rs[f.field]);
    ob::dao::Field sortNo = rs[QStringLiteral("ソートNO")], group = rs[QStringLiteral("グループ")],
                   key = rs[QStringLiteral("ID")];
    const qint32 grouped = Group_FLG == 1 ? 1 : 0;
    auto fill = [&](int r) {
        before(r);
        sortNo.setValue(r);
        for (size_t i = 0; i < fields.size(); ++i) {
            const Save_Field& f = fields[i];
            switch (f.kind) {
            case 't':
                fd[i].setValue(g.TextMatrix(r, f.col));
                break;
            case 'd':
                fd[i].setValue(Main002Keisan::Cell_Double(g.TextRef(r, f.col)));
                break;
            case 'm':
                fd[i].setMoney(Main002Keisan::Cell_Money(g.TextRef(r, f.col)));
                break;
            case 'c':
                fd[i].setValue(qint32(g.CellCheckedAt(r, f.col) == Check::Checked ? 1 : 0));
                break;
            }
        }
        group.setValue(grouped);
        rs.update();
        if (after)
            after(r);
    };
    QSet<int> done;
    if (rs.recordCount() > 0) {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const auto it = rowOfKey.constFind(key.toLong());
            if (it == rowOfKey.constEnd())
                continue;
            done.insert(it.value());
            rs.edit();
            fill(it.value());
        }
    }
    for (int r : used) {
        if (done.contains(r))
            continue;
        rs.addNew();
        rs[QStringLiteral("見積NO")].setValue(Mitumori_No);
        rs[QStringLiteral("階層パス")].setValue(KaisouPath);
        rs[QStringLiteral("階層")].setValue(Kaisou);
        if (freshDetail)
            rs[QStringLiteral("材積_FLG")].setValue(0);
        // A row whose number names no line of this level (deleted meanwhile,
        // or brought in with pasted cells) takes the new line's number too,
        // so that saving the same grid again does not add the line twice.
        g.SetTextMatrix(r, Key_Col, QString::number(key.toLong()));
        fill(r);
    }
    return used.size() > size_t(done.size());
}

// The ID after the (Kaisou - 1)-th "_" of the path; 0 when it holds fewer.
int parentId(const QString& path, int kaisou)
{
    int n = 0;
    for (int i = 0; i < path.size(); ++i)
        if (path[i] == u'_' && ++n == kaisou - 1)
            return int(ob::rt::Val(path.mid(i + 1)));
    return 0;
}

// Writes the level totals S into the parent line, which the recordset is
// editing: a composite item when the level is grouped, else its subtotal.
void rollUp(ob::dao::Recordset& p, const Totals& S, bool timber)
{
    const bool wasComposite = !p[QStringLiteral("子")].isNull() && p[QStringLiteral("子")].toLong() == 2;
    const ob::dao::Field qf = p[QStringLiteral("数量")];
    Keisan::Write(p, Keisan::Rolled_Up(S, Group_FLG == 1, timber, qf.isNull() ? 0 : qf.toDouble(), wasComposite));
}

// The parent of a detail level that lost all its lines becomes a plain line.
void clearParent(ob::dao::Recordset& p)
{
    for (const char* f : {"子", "材積_FLG", "分類_1", "分類_2", "分類_3"})
        p[QString::fromUtf8(f)].setValue(0);
    p[QStringLiteral("数量")].setValue(0.0);
    p[QStringLiteral("利益率")].setValue(0.0);
    p[QStringLiteral("最終利益率")].setValue(0.0);
    for (const char* f : {"原価", "原価金額", "単価", "売単価", "金額", "利益", "仕入原価", "仕入原価金額", "最終利益"})
        p[QString::fromUtf8(f)].setMoney(Money());
    p[QStringLiteral("規格・仕様")].setValue(QString());
}

} // namespace

bool Main002::UpDate_Sekisan2_TBL() { return storeLevel(false); }

bool Main002::UpDate_Zaiseki1_TBL() { return storeLevel(true); }


namespace {

// A number cell read as the save reads it, the last text read kept: the
// lines of a level mostly repeat their quantities and rates.
class Cell_Reader {
public:
    double read(QStringView text)
    {
        if (!m_read || text != m_text) {
            m_text = text.toString();
            m_value = Main002Keisan::Cell_Double(text);
            m_read = true;
        }
        return m_value;
    }

private:
    QString m_text;
    double m_value = 0;
    bool m_read = false;
};

// Whether the stored value reads back from the cell the load made of it as
// exactly what the save would compare it with (see Recordset::update): a text
// as text within its length, a number that the cell's text reads as to the
// bit, an amount that is not Null, a check box stored as 0 or 1. The value is
// read in place (StoredRow): a Currency field, which Field::value() gives as
// Money, is neither text, number nor check box.
struct Stored_Field {
    char kind;
    int index;      // in the recordset
    bool currency;  // held as its scaled integer
    int length;     // of a text, 0: any
    int col;        // of the grid
};

bool Reads_Back(const Stored_Field& f, const ob::dao::StoredValue& v, QStringView cell, Cell_Reader& number)
{
    using Kind = ob::dao::StoredValue::Kind;
    if (f.kind == 'm')
        return !v.isNull();
    if (f.currency)
        return false;
    switch (f.kind) {
    case 't':
        return v.kind() == Kind::Text && (f.length <= 0 || v.text().size() <= f.length);
    case 'd': {
        if (v.kind() != Kind::Real)
            return false;
        const double d = v.real(), shown = number.read(cell);
        return std::memcmp(&shown, &d, sizeof d) == 0;
    }
    case 'c':
        return v.kind() == Kind::Integer && (v.integer() == 0 || v.integer() == 1);
    }
    return false;
}

// Whether a field holds the whole number n as Field::value() gives it.
bool Holds_Long(const ob::dao::Field& fd, const ob::dao::StoredValue& v, qint64 n)
{
    return fd.type() != ob::dao::FieldType::Currency && v.kind() == ob::dao::StoredValue::Kind::Integer
           && v.integer() == n;
}

} // namespace

void Main002::noteLoaded(ob::dao::Recordset& rs, bool timber, const std::array<Money, 5>& totals)
{
    m_asStored.reset();
    if (!rs.isOpen() || rs.recordCount() > Max_Lines)
        return;
    if (const quint64 mark = rs.stableMark())
        m_asStored = Shown_As_Stored{vsFlexGrid1->DataStamp(), mark, Mitumori_No, Kaisou, Group_FLG, timber, KaisouPath,
                                     totals};
}

bool Main002::linesShownAsStored(ob::dao::Recordset& rs, bool timber)
{
    std::vector<Stored_Field> fields;
    for (const Save_Field& f : timber ? Zaiseki_Save() : Sekisan_Save()) {
        const ob::dao::Field fd = rs[f.field];
        fields.push_back({f.kind, fd.index(), fd.type() == ob::dao::FieldType::Currency,
                          Main002Columns::Text_Length(timber, f.col), f.col});
    }
    const ob::dao::Field sortNo = rs[QStringLiteral("ソートNO")], group = rs[QStringLiteral("グループ")];
    const qint64 grouped = Group_FLG == 1 ? 1 : 0;
    const std::vector<int> empty = Main002Keisan::Empty_Columns(timber);
    const ob::grid::FlexGrid& g = *vsFlexGrid1;
    // A row is empty as GridWindow::Row_Is_Empty tells, read without copying its cells.
    const auto emptyRow = [&](int row) {
        return !empty.empty()
               && std::all_of(empty.begin(), empty.end(), [&](int c) { return g.TextRef(row, c).isEmpty(); });
    };
    std::vector<Cell_Reader> numbers(fields.size());
    int r = 1;
    const auto linesAsStored = [&] {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++r) {
            if (emptyRow(r))
                return false;
            const ob::dao::StoredRow line = rs.storedRow();
            if (!Holds_Long(sortNo, line[sortNo.index()], r) || !Holds_Long(group, line[group.index()], grouped))
                return false;
            for (size_t i = 0; i < fields.size(); ++i)
                if (!Reads_Back(fields[i], line[fields[i].index], g.TextRef(r, fields[i].col), numbers[i]))
                    return false;
        }
        return true;
    };
    const bool stored = rs.recordCount() == 0 || linesAsStored();
    // Left after its last line, as the load leaves it.
    if (rs.recordCount() > 0) {
        rs.moveLast();
        rs.moveNext();
    }
    if (!stored)
        return false;
    // The rows behind the lines hold nothing a save would store or delete.
    for (; r < g.Rows(); ++r)
        if (!g.TextRef(r, Key_Col).isEmpty() || !emptyRow(r))
            return false;
    return true;
}

bool Main002::stillAsStored(bool timber)
{
    ob::dao::Recordset& rs = timber ? RS_qdZaiseki1_2 : RS_qdMitumori2_2;
    const int flag = timber ? RS_qdZaiseki1_2_FLG : RS_qdMitumori2_2_FLG;
    const bool untouched = m_asStored && m_asStored->timber == timber
                           && m_asStored->gridStamp == vsFlexGrid1->DataStamp() && flag == 1 && rs.isOpen()
                           && rs.stableMark() == m_asStored->linesMark && m_asStored->mitumoriNo == Mitumori_No
                           && m_asStored->kaisou == Kaisou && m_asStored->path == KaisouPath
                           && m_asStored->group == Group_FLG;
    if (!untouched)
        return false;
    if (!m_asStored->checked) {
        m_asStored->checked = true;
        if (!linesShownAsStored(rs, timber)) {
            m_asStored.reset();
            return false;
        }
    }
    return true;
}

void Main002::Report_Save_Failure(const QString& reason, int row)
{
    QString text = QStringLiteral("明細を保存できませんでした。");
    if (row > 0)
        text += QStringLiteral("\r\n%1 行目：").arg(row);
    else
        text += QStringLiteral("\r\n");
    text += reason;
    ob::forms::MsgBox(text, ob::forms::Buttons::OK, QStringLiteral("注　意"));
}

bool Main002::storeLevel(bool timber)
{
    // A command that arrives while a save waits on its question must not
    // leave the level before that save has ended.
    if (m_saving)
        return false;
    if (m_noSave || m_readOnly)
        return true;
    ob::forms::ScopedFlag<bool> saving(m_saving, true);
    int& openFlag = timber ? RS_qdZaiseki1_2_FLG : RS_qdMitumori2_2_FLG;
    if (openFlag != 1) {
        // The level's lines could not be read: open them again before
        // anything is decided, or tell why nothing can be stored.
        if (RS_qdMitumori2_1_FLG != 1)
            File1::Open_qdMitumori2_1();
        if (timber)
            File2::Open_qdZaiseki1_2();
        else
            File1::Open_qdMitumori2_2();
        if (openFlag != 1) {
            Report_Save_Failure(File1::Open_Error.isEmpty() ? QStringLiteral("この階層の明細を開けません。")
                                                            : File1::Open_Error,
                                0);
            return false;
        }
    }
    ob::grid::FlexGrid& g = *vsFlexGrid1;
    // Rows that show their lines as stored, untouched since: nothing to write.
    const bool asStored = stillAsStored(timber);
    const std::vector<int> empty = Main002Keisan::Empty_Columns(timber);
    // The used rows, and behind them any row that still holds a stored
    // line's key: a line emptied on screen is deleted, wherever it stood.
    int last = GridWindow::Search_Last_Row(m_cells, empty);
    for (int r = g.Rows() - 1; r >= last; --r)
        if (ob::rt::Val(ob::grid::unownedText(g.TextRef(r, Key_Col))) > 0) {
            last = r + 1;
            break;
        }

    // 1. What cannot be stored is told before anything is asked or written.
    for (int r = 1; r < last && !asStored; ++r) {
        if (GridWindow::Row_Is_Empty(m_cells, r, empty))
            continue;
        for (int c : timber ? std::vector<int>{2, 3, 22} : std::vector<int>{2, 3, 4, 17}) {
            const int n = Main002Columns::Text_Length(timber, c);
            if (n > 0 && g.TextRef(r, c).size() > n) {
                Report_Save_Failure(QStringLiteral("%1 は %2 文字までです。").arg(g.TextMatrix(0, c)).arg(n), r);
                g.Select(r, c);
                return false;
            }
        }
    }

    ob::forms::ScopedFlag<int> busy(Grid_Busy_FLG, 1);
    const int row = g.Row(), col = g.Col();
    const int* sums = Sum_Columns(timber).data();
    Totals S{};

    // Column 1 as it was, for a save that fails: its texts one after another.
    QString keys;
    std::vector<qsizetype> keyEnds;
    keyEnds.reserve(size_t(std::max(last - 1, 0)));
    for (int r = 1; r < last; ++r) {
        keys += g.TextRef(r, Key_Col);
        keyEnds.push_back(keys.size());
    }
    int deletedCount = 0;
    bool added = false;
    bool treeDirty = false, newParent = false, parentFound = false;
    QString parentPath;
    bool ok = true;
    bool inUse = false;   // another program held the file
    int rowInWork = 0;

    std::vector<int> used, toDelete;
    int kept = 0;
    try {
        // 2. The questions: an emptied stored line with a lower level is deleted
        // only when the user agrees; one that is kept shows its line again and
        // its stored amounts belong to the level.
        for (int r = 1; r < last; ++r) {
            if (!GridWindow::Row_Is_Empty(m_cells, r, empty)) {
                used.push_back(r);
                continue;
            }
            const int id = int(ob::rt::Val(ob::grid::unownedText(g.TextRef(r, Key_Col))));
            if (id <= 0)
                continue;
            if (!timber && File1::Sekisan2_Has_Lower_Level(id)) {
                if (ob::forms::MsgBox(QStringLiteral("下位のﾚｺｰﾄﾞも削除されます。"), ob::forms::Buttons::OKCancel,
                                      QStringLiteral("注　意"))
                    == ob::forms::Answer::Cancel) {
                    ++kept;
                    g.SetTextMatrix(r, Main002Columns::Sekisan::Col_Meishou, RS_qdMitumori2_1[QStringLiteral("名称")].toText());
                    g.SetTextMatrix(r, Main002Columns::Sekisan::Col_Kikaku, RS_qdMitumori2_1[QStringLiteral("規格・仕様")].toText());
                    for (int k = 0; k < 5; ++k)
                        S[size_t(k)] += RS_qdMitumori2_1[QString::fromUtf8(Sum_Fields[k])].money();
                    continue;
                }
            }
            toDelete.push_back(r);
        }
        if (asStored)
            S = m_asStored->totals;
        else
            for (int r : used)
                for (int k = 0; k < 5; ++k)
                    S[size_t(k)] += Main002Keisan::Cell_Money(g.TextRef(r, sums[k]));

        // 3. Deletions, rows and parent in one transaction.
        File1::In_Transaction(DB_Sekisan, [&] {
            for (int r : toDelete) {
                rowInWork = r;
                const int id = int(ob::rt::Val(ob::grid::unownedText(g.TextRef(r, Key_Col))));
                int deleted = 0;
                if (timber)
                    File2::Delete_Zaiseki1_Line(id, deleted);
                else
                    File1::Delete_Sekisan2_Lines(id, deleted);
                if (deleted == 1)
                    ++deletedCount;
                g.SetTextMatrix(r, Key_Col, QString());
            }
            rowInWork = 0;
            if (deletedCount > 0) {
                if (timber)
                    File2::Open_qdZaiseki1_2();
                else
                    File1::Open_qdMitumori2_2();
                if (openFlag != 1)
                    throw ob::dao::DaoError(0, File1::Open_Error);
            }
            ob::dao::Recordset& rs = timber ? RS_qdZaiseki1_2 : RS_qdMitumori2_2;
            const auto hook = [&rowInWork](int r) {
                rowInWork = 0;
                if (Main002::Row_Stored)
                    Main002::Row_Stored(r);
            };
            const auto before = [&rowInWork](int r) { rowInWork = r; };
            if (!asStored)
                added = storeRows(g, used, rs, timber ? Zaiseki_Save() : Sekisan_Save(), !timber, hook, before);
            else if (Main002::Row_Stored)
                for (int r : used)
                    Main002::Row_Stored(r);

            // The parent line.
            if (Kaisou <= 1)
                return;
            const int pid = parentId(KaisouPath, Kaisou);
            int found = 0;
            if (pid > 0)
                File1::Find_Mitumori2_ID(pid, found);
            if (found != 1) {
                treeDirty = pid == 0;
                return;
            }
            parentFound = true;
            ob::dao::Recordset& p = RS_qdMitumori2_1;
            parentPath = ob::rt::Trim(p[QStringLiteral("階層パス")].toText());
            const int ko = p[QStringLiteral("子")].isNull() ? 0 : p[QStringLiteral("子")].toLong();
            newParent = ko == 0;
            const bool hasRows = !used.empty() || kept > 0;
            if (hasRows) {
                p.edit();
                rollUp(p, S, timber);
                p.update();
            } else if (ko != 0) {
                p.edit();
                if (timber) {
                    p[QStringLiteral("子")].setValue(0);
                    p[QStringLiteral("材積_FLG")].setValue(0);
                } else {
                    clearParent(p);
                }
                p.update();
                treeDirty = true;
                newParent = false;
            } else {
                newParent = false;
            }
            // The lines above the parent take the change too, so that every
            // subtotal up to level 1 adds up to what its level holds.
            if (parentPath != QLatin1String("0"))
                Keisan::Carry_Up(pid, parentPath, p[QStringLiteral("階層")].toLong());
            if (Main002::Row_Stored)
                Main002::Row_Stored(0);
        });
    } catch (...) {
        ok = false;
        const Save_Failure::Cause cause = Save_Failure::Cause_Of(std::current_exception());
        inUse = cause == Save_Failure::Cause::In_Use;
        const QString reason = Save_Failure::Reason(std::current_exception(), DB_Sekisan_Path);
        for (int r = 1; r < last; ++r) {
            const qsizetype from = r == 1 ? 0 : keyEnds[size_t(r - 2)];
            g.SetTextMatrix(r, Key_Col, keys.mid(from, keyEnds[size_t(r - 1)] - from));
        }
        // The questions were answered: what the user kept stays kept, the
        // deletions are asked again at the next save.
        // A file in use, read-only or on a full disk: no line of it is at fault.
        Report_Save_Failure(reason, cause == Save_Failure::Cause::Other ? rowInWork : 0);
    }
    if (ok)
        Calc.Set_Level_Totals(S);
    if (row > 0 && row < g.Rows())
        g.Select(row, col);

    // What was written, in every outcome: the lines of the estimate anew,
    // the tree where it changed, the estimate totals recomputed from all
    // lines (the running totals of the edits may have counted lines of a
    // grouped level that the estimate leaves out).
    // Where another program holds the file nothing can be read now either:
    // the user has been told, and the lines are read at the next save.
    const auto refresh = [&] {
        File1::Reopen_qdMitumori2_1();
        if (timber)
            File2::Reopen_qdZaiseki1_1();
        if (!ok || added || deletedCount > 0) {
            if (timber)
                File2::Open_qdZaiseki1_2();
            else
                File1::Open_qdMitumori2_2();
        }
        if (ok) {
            const bool top = parentPath == QLatin1String("0");
            bool treeChanged = false;
            if (Kaisou <= 1 || treeDirty || deletedCount > 0 || (parentFound && !top && Sort_FLG == 1)) {
                Modu1::Set_Tree_RTN();
                treeChanged = true;
            } else if (parentFound && newParent && !top) {
                int found = 0;
                File1::Find_Mitumori2_ID(parentId(KaisouPath, Kaisou), found);
                if (found == 1) {
                    Modu1::Add_Tree_Node_RTN();
                    treeChanged = true;
                }
            }
            // The level shown is marked as soon as the tree has its node.
            if (treeChanged)
                Modu1::Select_Tree_Node_RTN();
        }
        Keisan::Goukei_Keisan();
        // The totals now count the parent as stored: a subtotal once the level
        // holds a stored line, else its own amounts.
        Calc.Set_New_Parent(newParentAmounts());
    };
    try {
        refresh();
    } catch (const ob::dao::DaoError& e) {
        if (!inUse || e.number() != ob::dao::err::Locked)
            throw;
    }
    return ok;
}
