// The moves of the staging sheets into a detail grid held in memory: which
// cells they write, the rows they take, and a block refused whole when the
// grid has no room for it.
#include "StagingMoves.h"

#include "Main002Columns.h"

#include "codepage/codepage.h"

#include <gtest/gtest.h>

#include <map>

using namespace Staging_Moves;
using Exchange_File::Kind;

namespace {

namespace S = Main002Columns::Sekisan;
namespace Z = Main002Columns::Zaiseki;

// Stands in for the detail grid and keeps just the cells a move writes, keyed by row and column. A
// cell that was never touched can so be told from one written with an empty text.
class Grid : public Detail_Target {
public:
    bool timber = false;
    int firstFree = 1;
    int lastRow = 8000;
    std::map<std::pair<int, int>, QString> cells;
    std::map<std::pair<int, int>, bool> checks;

    bool Timber_Layout() const override { return timber; }
    // The answer does not advance as cells are written, so a move has to count on from it by
    // itself: with 4 here, the second line goes to row 5.
    int First_Free_Row() override { return firstFree; }
    int Last_Line_Row() const override { return lastRow; }
    void Set_Text(int row, int col, const QString& text) override { cells[{row, col}] = text; }
    void Set_Check(int row, int col) override { checks[{row, col}] = true; }
    // An unwritten cell reads as an empty string, the same as one written empty. A test that must
    // know nothing was written looks into cells directly.
    QString at(int row, int col) const
    {
        auto it = cells.find({row, col});
        return it == cells.end() ? QString() : it->second;
    }
};

// Goes through the real parser with encoded bytes, so the moves get records just as a file would
// give them.
std::vector<Exchange_File::Record> records(Kind kind, const QString& text)
{
    const auto c = Exchange_File::Parse(kind, ob::codepage::encode(text).bytes, QStringLiteral("t"));
    EXPECT_TRUE(c.ok) << c.message.toStdString();
    return c.records;
}

TEST(StagingMoves, StructureTimberRecordFillsTheTimberLine)
{
    Grid g;
    g.timber = true;
    g.firstFree = 4;
    const auto r = records(Kind::Structure, QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n"
                                                           "2,\"床\",\"\",\"\",3,\"㎡\"\r\n"
                                                           "7,\"丸太\",\"一等\",\"150×4\",2,\"本\"\r\n"));
    const Result m = Structure_As_Timber(r, 0, 2, g);
    // The result lists the indexes of the records that moved. Record 1 is no timber: it is left
    // out with one message, and the records after it still move without leaving a gap in the
    // detail rows.
    EXPECT_EQ(m.taken, (std::vector<int>{0, 2}));
    EXPECT_EQ(m.messages, QStringList{QStringLiteral("木材以外は移動出来ません。")});
    EXPECT_EQ(g.at(4, Z::Col_Zaishu), QStringLiteral("柱"));
    EXPECT_EQ(g.at(4, Z::Col_Toukyu), QStringLiteral("特一"));
    EXPECT_FALSE(g.checks.count({4, Z::Col_Maruta}));
    EXPECT_EQ(g.at(4, Z::Col_Atsu), QStringLiteral("105"));
    EXPECT_EQ(g.at(4, Z::Col_Haba), QStringLiteral("105"));
    EXPECT_EQ(g.at(4, Z::Col_Naga), QStringLiteral("3"));
    // The section is in millimetres and the length in metres: 0.105 × 0.105 × 3 = 0.033075,
    // rounded to four places.
    EXPECT_EQ(g.at(4, Z::Col_Zaiseki), QStringLiteral("0.0331"));
    EXPECT_EQ(g.at(4, Z::Col_Suuryou), QStringLiteral("12"));
    // The total is worked out from the rounded volume: 0.0331 × 12 = 0.3972. The unrounded volume
    // would give 0.3969.
    EXPECT_EQ(g.at(4, Z::Col_Zaiseki_Goukei), QStringLiteral("0.3972"));
    // The second timber row lands on the next detail row: a log.
    EXPECT_TRUE(g.checks.count({5, Z::Col_Maruta}));
    EXPECT_EQ(g.at(5, Z::Col_Atsu), QStringLiteral("150"));
    // A log has two sizes, diameter and length, so the width stays empty. The volume takes the
    // diameter squared: 0.15 × 0.15 × 4 = 0.09.
    EXPECT_EQ(g.at(5, Z::Col_Haba), QString());
    EXPECT_EQ(g.at(5, Z::Col_Naga), QStringLiteral("4"));
    EXPECT_EQ(g.at(5, Z::Col_Zaiseki), QStringLiteral("0.09"));
}

TEST(StagingMoves, StructureRecordsAsDetailLines)
{
    Grid g;
    const auto r = records(Kind::Structure, QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n"
                                                           "0,\"\",\"\",\"\",0,\"\"\r\n"
                                                           "2,\"床\",\"\",\"合板\",-2.5,\"㎡\"\r\n"));
    const Result m = Structure_As_Details(r, 2, 0, g);   // the selection may run upwards
    // Taken indexes come in ascending order and the lines keep the record order, although the
    // selection was given as 2 to 0.
    EXPECT_EQ(m.taken, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g.at(1, S::Col_Meishou), QStringLiteral("柱"));
    // Grade and size are joined by a full-width space. The third record has no grade, and its text
    // starts directly with the size.
    EXPECT_EQ(g.at(1, S::Col_Kikaku), QStringLiteral("特一　105×105×3"));
    EXPECT_EQ(g.at(1, S::Col_Tanni), QStringLiteral("本"));
    EXPECT_EQ(g.at(1, S::Col_Suuryou), QStringLiteral("12"));
    for (int c : {S::Col_Meishou, S::Col_Kikaku, S::Col_Tanni, S::Col_Suuryou})
        EXPECT_EQ(g.at(2, c), QString());   // an empty record still takes its row
    EXPECT_EQ(g.at(3, S::Col_Kikaku), QStringLiteral("合板"));
    EXPECT_EQ(g.at(3, S::Col_Suuryou), QStringLiteral("-2.5"));
}

TEST(StagingMoves, FittingsByTheirTemplatesAndRoomAreas)
{
    Grid g;
    const auto f = records(Kind::Fittings, QStringLiteral("2,5,\"片開き\",\"木製\",\"ドア\",780,2000,0,\"錠\"\r\n"));
    // The two texts are the templates for the name and the specification. "136" picks floor, type
    // and size in that order, joined by a middle dot.
    EXPECT_EQ(Fittings(f, 0, 0, QStringLiteral("136"), QString(), g).taken, std::vector<int>{0});
    EXPECT_EQ(g.at(1, S::Col_Meishou), QStringLiteral("2階・片開き・780×2000"));
    // An empty template writes no cell at all. The map is asked because at() would also return an
    // empty text for a cell written empty.
    EXPECT_FALSE(g.cells.count({1, S::Col_Kikaku}));

    Grid h;
    const auto a = records(Kind::Room_Area, QStringLiteral("1,\"洋室\",1,\"\",12.5,\"㎡\"\r\n"));
    Room_Areas(a, 0, 0, h);
    EXPECT_EQ(h.at(1, S::Col_Meishou), QStringLiteral("1階・洋室"));
    EXPECT_EQ(h.at(1, S::Col_Tanni), QStringLiteral("㎡"));
    EXPECT_EQ(h.at(1, S::Col_Suuryou), QStringLiteral("12.5"));
}

// A move that cannot be worked out whole (a figure beyond what a cell can
// be written) writes nothing and takes nothing; one that can writes exactly
// what the move itself writes.
TEST(StagingMoves, AMoveThatFailsMovesNothing)
{
    struct Case {
        const char* what;
        const char16_t* file;
        bool timber;
        bool moves;
    };
    // Two of the failing cases begin with a record that could move alone, so a move that wrote
    // line by line would leave traces. In the third the volume is a plain 10 and it is the total,
    // 10 × 9e35, that is too large.
    const Case cases[] = {
        {"a quantity of 1e308 after a good record", u"7,\"柱\",\"\",\"\",3,\"本\"\r\n7,\"梁\",\"\",\"\",1e308,\"本\"\r\n",
         false, false},
        {"sizes of 1e300 in a timber move", u"7,\"柱\",\"特一\",\"105×105×3\",1,\"本\"\r\n"
                                            u"7,\"梁\",\"特一\",\"1e300×1e300×1e300\",1,\"本\"\r\n",
         true, false},
        {"a volume total beyond the cells", u"7,\"柱\",\"特一\",\"1000×1000×10\",9e35,\"本\"\r\n", true, false},
        {"good records", u"7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = records(Kind::Structure, QString::fromUtf16(c.file));
        const int last = int(r.size()) - 1;
        // One callable for both runs: taking the target as a parameter lets Move_Whole choose
        // where the move writes, and lets the same move run straight into a grid for comparison.
        auto move = [&](Detail_Target& t) {
            return c.timber ? Structure_As_Timber(r, 0, last, t) : Structure_As_Details(r, 0, last, t);
        };
        Grid g;
        g.timber = c.timber;
        const Result m = Move_Whole(g, move);
        if (!c.moves) {
            EXPECT_TRUE(m.taken.empty());
            EXPECT_TRUE(g.cells.empty());
            EXPECT_TRUE(g.checks.empty());
            // ASSERT, because the next line reads messages[0] and would be out of range on an
            // empty list.
            ASSERT_EQ(m.messages.size(), 1);
            EXPECT_TRUE(m.messages[0].startsWith(QStringLiteral("移動できませんでした。"))) << m.messages[0].toStdString();
            continue;
        }
        // The move run directly on an equal, empty grid gives the expected cells, checks, messages
        // and taken records, so this case needs no written-out values.
        Grid direct;
        direct.timber = c.timber;
        const Result d = move(direct);
        EXPECT_EQ(m.taken, d.taken);
        EXPECT_EQ(m.messages, d.messages);
        EXPECT_EQ(g.cells, direct.cells);
        EXPECT_EQ(g.checks, direct.checks);
    }
}

TEST(StagingMoves, ABlockPastTheLastDetailRowIsRefusedWhole)
{
    const auto r = records(Kind::Room_Area, QStringLiteral("1,\"a\",1,\"\",1,\"㎡\"\r\n2,\"b\",1,\"\",2,\"㎡\"\r\n"
                                                           "3,\"c\",1,\"\",3,\"㎡\"\r\n"));
    Grid g;
    // Three records from row 7999 would need row 8001, one past the last. The two that would fit
    // are not written either.
    g.firstFree = 7999;
    const Result m = Room_Areas(r, 0, 2, g);
    EXPECT_TRUE(m.taken.empty());
    EXPECT_EQ(m.messages, QStringList{No_Room_Message()});
    EXPECT_TRUE(g.cells.empty());
    // 7998 to 8000 are three rows, and the last row itself may be used.
    g.firstFree = 7998;   // exactly room for three
    EXPECT_EQ(Room_Areas(r, 0, 2, g).taken.size(), 3u);
    // The floor comes from the third field, not the leading number: this record begins with 3 and
    // still reads 1階.
    EXPECT_EQ(g.at(8000, S::Col_Meishou), QStringLiteral("1階・c"));
}

} // namespace
