// The six-key sort dialogs of the staging grids: each member's key list, the
// reading of the boxes against a recording grid, and W1_SKey, W12_SKey and
// W13_SKey on real staging sheets read from exchange files.
#include "../tools/sort_key_dialogs.h"

#include "StagingSortKey.h"
#include "Work1.h"
#include "Work12.h"
#include "Work13.h"

#include "Declare1.h"
#include "Modu1.h"

#include "codepage/codepage.h"
#include "forms/Form.h"
#include "forms/Units.h"
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using sortkeytest::Column;

namespace {

using Make_Dialog = std::function<std::unique_ptr<Staging_Sort_Key>()>;
// Gives a case table a factory instead of a dialog. The lists depend on the list-price option, so
// a test can set the option first and then build a new dialog with each call.
template <class D>
Make_Dialog make()
{
    return [] { return std::make_unique<D>(); };
}

// Decodes as UTF-8, so the Japanese literals must reach the compiler in that encoding.
QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList l;
    for (const char* t : texts)
        l << QString::fromUtf8(t);
    return l;
}

QStringList Items(const QComboBox& box)
{
    QStringList l;
    for (int i = 0; i < box.count(); ++i)
        l << box.itemText(i);
    return l;
}

// A staging grid that records what its dialog hands it.
class Recording_Grid : public ob::forms::Form, public Staging_Sort_Target {
public:
    // The name decides whether a dialog finds this grid, so a test passes the dialog's sheet name
    // here, or another name on purpose to be ignored.
    explicit Recording_Grid(const QString& name) : Form(name) {}
    void Set_Sort_Key(const std::array<int, 6>& keys) override
    {
        // The calls are counted because six zeros are a valid hand-over and have to be told apart
        // from no call.
        ++keyCalls;
        this->keys = keys;
    }
    // Joins direction and number of keys into one text: ascending by two keys is recorded as
    // "aa2", descending by one as "dd1".
    void Sort_RTN(const QString& Shori_flg, int Sort_Key) override { sorts << Shori_flg + QString::number(Sort_Key); }

    int keyCalls = 0;
    // No key list holds -1, so a grid still showing it was never given keys, as after the cancel
    // button.
    std::array<int, 6> keys{-1, -1, -1, -1, -1, -1};
    QStringList sorts;
};

// An MDI area whose active child is the window under test.
class Staged : public ::testing::Test {
protected:
    QWidget top;
    // The area is a heap child of top, which deletes it. The member order matters: top must be
    // constructed before its address is used here.
    QMdiArea& area = *new QMdiArea(&top);

    void SetUp() override
    {
        // The option data and file path are globals that outlive a test. Without the reset, a
        // list-price base set by one test would change the key lists of the next.
        Declare1::Reset();
        top.resize(900, 700);
        area.resize(900, 700);
        // The window has to be visible and its events handled before a child can become the active
        // one, which is how the dialogs find their grid.
        top.show();
        QApplication::processEvents();
    }
    void Activate(ob::forms::Form& window)
    {
        // A sheet from Open already has its MDI window and is just brought to the front. A form
        // that has none yet gets one here.
        if (!window.MdiWindow())
            window.ShowInMdi(&area);
        window.MdiWindow()->show();
        top.activateWindow();
        area.setActiveSubWindow(window.MdiWindow());
        QApplication::processEvents();
        // A failed ASSERT leaves this helper alone, not the calling test, which would then go on
        // with the wrong window active.
        ASSERT_EQ(Modu1::Get_ActiveForm(), &window);
    }
    // Opens the dialog, types the keys into its boxes and presses a button.
    static void Press(Staging_Sort_Key& dialog, int button, const QStringList& keys)
    {
        dialog.Load();
        // Boxes beyond the given keys stay as Load left them, empty, and so end the reading. Two
        // keys are enough to test a two-key sort.
        for (int i = 0; i < keys.size(); ++i)
            dialog.Combo1(i).setEditText(keys[i]);
        // Button 0 sorts ascending, 1 descending, 2 cancels. The handler is called directly, so no
        // modal loop runs, and the dialog must have closed itself whichever button was pressed.
        dialog.Command1_Click(button);
        EXPECT_FALSE(dialog.IsLoaded());
    }
};

} // namespace

TEST_F(Staged, EachDialogOffersItsKeysWithNoKeyFirstInBoxesTwoToSix)
{
    struct Case {
        Make_Dialog dialog;
        const char* sheet;
        // The texts stand in list order, which is not the column number: 厚 is the third key of
        // W3_SKey but column 5 of its grid.
        QStringList keys;   // in the list-price base where it differs
        QStringList listPriceKeys;
    };
    const QStringList w1 = Texts({"分類", "名称", "等級", "規格", "単位", "数量"});
    const QStringList w12 = Texts({"階", "種類", "分類", "名称", "幅×高", "付属品"});
    const QStringList w13 = Texts({"分類", "階", "名称", "単位", "面積"});
    const QStringList w4 = Texts({"名称", "規格", "単位", "仕入原価", "原価１", "原価２", "原価３", "備考"});
    const QStringList w5 = Texts({"材種", "等級", "厚", "幅", "長", "仕入原価", "原価１", "原価２", "原価３", "備考"});
    const Case cases[] = {
        {make<W1_SKey>(), "Work1", w1, w1},
        {make<W12_SKey>(), "Work12", w12, w12},
        {make<W13_SKey>(), "Work13", w13, w13},
        {make<W2_SKey>(), "Work2", Texts({"名称", "規格", "単位", "数量", "原価", "単価", "仕入原価", "備考"}),
         Texts({"名称", "規格", "単位", "数量", "定価", "単価", "仕入原価", "備考"})},
        {make<W3_SKey>(), "Work3", Texts({"材種", "等級", "厚", "幅", "長", "数量", "原価", "単価", "仕入原価", "備考"}),
         Texts({"材種", "等級", "厚", "幅", "長", "数量", "定価", "単価", "仕入原価", "備考"})},
        {make<W4_SKey>(), "Work4", w4, w4},
        {make<W5_SKey>(), "Work5", w5, w5},
    };
    for (const Case& c : cases) {
        for (const char* base : {"0", "1"}) {
            // Set before the dialog is built and loaded, because the base decides whether W2_SKey
            // and W3_SKey offer 原価 or 定価. The other five must show the same list in both bases.
            Declare1::MOption_Data[7] = QString::fromLatin1(base);
            const QStringList& want = *base == '1' ? c.listPriceKeys : c.keys;
            auto d = c.dialog();
            EXPECT_EQ(d->Sheet(), QString::fromLatin1(c.sheet));
            d->Load();
            EXPECT_EQ(d->width(), ob::forms::twipsToPixels(6900)) << c.sheet;
            EXPECT_EQ(Items(d->Combo1(0)), want) << c.sheet << " base " << base;
            // Box 1 has no "no key" entry because without a first key there is nothing to sort by.
            // The other five carry it ahead of the same list.
            for (int i = 1; i < 6; ++i)
                EXPECT_EQ(Items(d->Combo1(i)), QStringList{QStringLiteral("Key なし")} + want) << c.sheet << " box " << i;
            // Filling a combo box can select its first item. A box left that way would count as a
            // chosen key, so the text must still be empty after loading.
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(d->Combo1(i).currentText().isEmpty()) << c.sheet << " box " << i;
            d->Unload();
        }
    }
}

TEST_F(Staged, TheDialogsAreLaidOutAsTheSortKeyWindowOfTheStagingGrids)
{
    using ob::forms::twipsToPixels;
    W13_SKey d;
    d.Load();
    const auto at = [](const QWidget& w, int left, int top) {
        // Positions are written in twips and converted one by one, so the expected pixels follow
        // the same rounding as the form's own conversion.
        return w.pos() == QPoint(twipsToPixels(left), twipsToPixels(top));
    };
    auto* frame = d.Combo1(0).parentWidget();
    EXPECT_TRUE(at(*frame, 120, 150));
    EXPECT_EQ(frame->width(), twipsToPixels(6615));
    EXPECT_EQ(d.height(), twipsToPixels(2640));
    const int lefts[] = {1740, 3030, 4290};
    const char* captions[] = {"昇　順", "降　順", "キャンセル"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(at(d.Command1(i), lefts[i], 2160)) << i;
        EXPECT_EQ(d.Command1(i).text(), QString::fromUtf8(captions[i]));
    }
    // Keys 1 to 3 on the left, 4 to 6 on the right, each beside its label.
    const char* labels[] = {"第１ Key", "第２ Key", "第３ Key", "第４ Key", "第５ Key", "第６ Key"};
    // The label indexes run backwards on the right side: key 4 stands beside Label1(5) and key 6
    // beside Label1(3). Indexing the labels by key number would check the wrong texts there.
    const int labelOf[] = {0, 1, 2, 5, 4, 3};
    for (int k = 0; k < 6; ++k) {
        // Both columns share three rows 450 twips apart. Key 5 has k = 4, so it lies in row 1 at
        // 360 + 450 = 810, and its label 30 lower at 840.
        const int top = 360 + (k % 3) * 450;
        EXPECT_TRUE(at(d.Combo1(k), k < 3 ? 1230 : 4380, top)) << k;
        const QLabel& label = d.Label1(labelOf[k]);
        EXPECT_EQ(label.text(), QString::fromUtf8(labels[k]));
        EXPECT_TRUE(at(label, k < 3 ? 210 : 3360, top + 30)) << k;
    }
    d.Unload();
}

TEST_F(Staged, TheBoxesAreReadUpToTheFirstEmptyNoKeyOrUnknownText)
{
    struct Case {
        Make_Dialog dialog;
        const char* sheet;
        const char* base;   // element 7 of the detail options
        int button;
        QStringList boxes;
        // Grid column numbers in key order, padded with zeros from where the reading ended. The
        // number in the sort text is the count of keys before that point.
        std::array<int, 6> keys;
        const char* sort;   // "" none
    };
    // The cases also fix how a text is matched. Blanks around 定価 are ignored and either price name
    // is accepted in either base, but 原価1 with a half-width digit is not the key 原価１. The same key
    // given twice counts twice.
    const Case cases[] = {
        // 名称, 単価, Key なし: by name, equal names by price.
        {make<W2_SKey>(), "Work2", "0", 0, Texts({"名称", "単価", "Key なし"}), {2, 7, 0, 0, 0, 0}, "aa2"},
        // Key 1 empty: six zeros are handed over, nothing is sorted.
        {make<W2_SKey>(), "Work2", "0", 0, Texts({"", "名称"}), {0, 0, 0, 0, 0, 0}, ""},
        {make<W2_SKey>(), "Work2", "0", 1, Texts({"名称", "Key なし", "単位"}), {2, 0, 0, 0, 0, 0}, "dd1"},
        // In the list-price base the list shows 定価; a typed 原価 is the same column.
        {make<W2_SKey>(), "Work2", "1", 0, Texts({"原価", "定価"}), {6, 6, 0, 0, 0, 0}, "aa2"},
        {make<W3_SKey>(), "Work3", "0", 1, Texts({" 定価 ", "長", "厚"}), {9, 7, 5, 0, 0, 0}, "dd3"},
        // A text that is no key ends the reading: the keys after it are not used.
        {make<W3_SKey>(), "Work3", "0", 0, Texts({"材種", "樹種", "等級"}), {2, 0, 0, 0, 0, 0}, "aa1"},
        {make<W4_SKey>(), "Work4", "0", 0, Texts({"原価２", "原価1", "名称"}), {7, 0, 0, 0, 0, 0}, "aa1"},
        {make<W5_SKey>(), "Work5", "0", 1, Texts({"備考", "原価３", "仕入原価", "幅", "材種", "等級"}),
         {12, 11, 8, 6, 2, 3}, "dd6"},
        {make<W1_SKey>(), "Work1", "0", 0, Texts({"数量", "数量"}), {6, 6, 0, 0, 0, 0}, "aa2"},
        {make<W12_SKey>(), "Work12", "0", 0, Texts({"付属品", "No"}), {8, 0, 0, 0, 0, 0}, "aa1"},
        {make<W13_SKey>(), "Work13", "0", 1, Texts({"Key なし", "面積"}), {0, 0, 0, 0, 0, 0}, ""},
        // キャンセル hands nothing over.
        {make<W1_SKey>(), "Work1", "0", 2, Texts({"名称"}), {-1, -1, -1, -1, -1, -1}, ""},
    };
    for (const Case& c : cases) {
        Declare1::MOption_Data[7] = QString::fromLatin1(c.base);
        Recording_Grid grid(QString::fromLatin1(c.sheet));
        Activate(grid);
        auto d = c.dialog();
        Press(*d, c.button, c.boxes);
        EXPECT_EQ(grid.keys, c.keys) << c.sheet << ": " << c.boxes.join(u'|').toStdString();
        // The keys are handed over once even when the first box is empty, so a grid receives six
        // zeros without a sort call. Cancelling skips both calls.
        EXPECT_EQ(grid.keyCalls, c.button == 2 ? 0 : 1) << c.sheet;
        EXPECT_EQ(grid.sorts, *c.sort ? QStringList{QString::fromLatin1(c.sort)} : QStringList{})
            << c.sheet << ": " << c.boxes.join(u'|').toStdString();
        grid.Unload();
    }
}

TEST_F(Staged, ADialogReachesOnlyItsOwnGridWhenThatIsActive)
{
    // This grid could take the keys, as it implements the sort target, but its name belongs to
    // another dialog. The plain form below is the opposite case: right name, no sort target.
    Recording_Grid other(QStringLiteral("Work3"));
    Activate(other);
    W2_SKey d;
    Press(d, 0, Texts({"名称"}));
    EXPECT_EQ(other.keyCalls, 0);
    EXPECT_TRUE(other.sorts.isEmpty());
    // A window of the right name that is no staging grid is left alone too.
    ob::forms::Form plain(QStringLiteral("Work2"));
    Activate(plain);
    W2_SKey again;
    // The dialog must still close normally when the active window cannot take the keys; Press
    // checks that.
    Press(again, 0, Texts({"名称"}));
    other.Unload();
    plain.Unload();
}

namespace {

// The staging sheets on exchange files in a scratch folder.
class Sheets_Sorted : public Staged {
protected:
    QTemporaryDir dir;

    // Writes the records as an exchange file, reads them back through the real parser and shows
    // the sheet as the active window. The checks inside are EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    template <class Sheet>
    Sheet* Open(Exchange_File::Kind kind, const char* name, const QString& records)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The records are encoded in the code page of the exchange files; plain UTF-8 bytes would
        // not be read back as the same Japanese text.
        f.write(ob::codepage::encode(records).bytes);
        f.close();
        Declare1::Read_File = path;
        Exchange_File::Contents c = Exchange_File::Read(kind, path);
        EXPECT_TRUE(c.ok) << c.message.toStdString();
        // The contents are moved into the sheet, so c must not be read afterwards. The sheet lives
        // on the heap and each test ends it with Unload.
        auto* sheet = new Sheet(std::move(c));
        sheet->ShowInMdi(&area);
        Activate(*sheet);
        return sheet;
    }
};

} // namespace

TEST_F(Sheets_Sorted, TheStructureSheetByCategoryThenQuantityByValue)
{
    Work1* w1 = Open<Work1>(Exchange_File::Kind::Structure, "house.Q2",
                            QStringLiteral("7,\"柱\",\"特一\",\"105×105×3\",12,\"本\"\r\n"
                                           "6,\"床束\",\"\",\"\",3,\"本\"\r\n"
                                           "7,\"梁\",\"\",\"\",9,\"本\"\r\n"
                                           "7,\"桁\",\"\",\"\",100,\"本\"\r\n"));
    // The sheet shows the category number of a record as its name: 7 becomes 構造材 and 6 becomes 基礎.
    // The sort therefore works on the names.
    ASSERT_EQ(Column(*w1->vsFlexGrid1, 1), Texts({"構造材", "基礎", "構造材", "構造材"}));
    W1_SKey d;
    Press(d, 0, Texts({"分類", "数量"}));
    // 基礎 before 構造材 as text; within 構造材 the quantities 9, 12, 100 by value.
    EXPECT_EQ(Column(*w1->vsFlexGrid1, 1), Texts({"基礎", "構造材", "構造材", "構造材"}));
    // Compared as text, 100 would come before 12 and 9 and put 桁 ahead of 梁. The order 梁, 柱, 桁
    // shows that the quantity is compared as a number.
    EXPECT_EQ(Column(*w1->vsFlexGrid1, 2), Texts({"床束", "梁", "柱", "桁"}));
    EXPECT_EQ(Column(*w1->vsFlexGrid1, 0), Texts({"1", "2", "3", "4"}));   // renumbered
    // A sort puts the cursor back on the first cell, wherever the rows went.
    EXPECT_EQ(w1->vsFlexGrid1->Row(), 1);
    EXPECT_EQ(w1->vsFlexGrid1->Col(), 1);
    // Descending by 数量 alone; the second hidden column keeps its copy.
    W1_SKey again;
    // "Key なし" in box 2 ends the reading, so 名称 in box 3 has no effect and just one key is handed
    // over.
    Press(again, 1, Texts({"数量", "Key なし", "名称"}));
    EXPECT_EQ(Column(*w1->vsFlexGrid1, 6), Texts({"100", "12", "9", "3"}));
    // The hidden key columns start at column 7, so the first sort put 分類 there and 数量 in column 8.
    // The second sort refills column 7 alone; the old copy in column 8 travels with its rows and
    // still matches.
    EXPECT_EQ(Column(*w1->vsFlexGrid1, 8), Column(*w1->vsFlexGrid1, 6));   // the second hidden column: 数量 of the first sort
    // キャンセル leaves the sheet as it is; reopening shows empty boxes.
    const QStringList before = Column(*w1->vsFlexGrid1, 2);
    W1_SKey cancelled;
    Press(cancelled, 2, Texts({"名称"}));
    EXPECT_EQ(Column(*w1->vsFlexGrid1, 2), before);
    // A new dialog must not remember the keys typed into an earlier one.
    W1_SKey fresh;
    fresh.Load();
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(fresh.Combo1(i).currentText().isEmpty());
    fresh.Unload();
    w1->Unload();
}

TEST_F(Sheets_Sorted, TheFittingsSheetComparesWidthByHeightAsText)
{
    Work12* w12 = Open<Work12>(Exchange_File::Kind::Fittings, "house.Q3",
                               QStringLiteral("1,1,\"片開き\",\"木製\",\"ドア\",780,2000,0,\"\"\r\n"
                                              "1,2,\"引違い\",\"アルミ\",\"窓\",1690,1170,0,\"網戸\"\r\n"
                                              "2,3,\"片開き\",\"木製\",\"ドア\",900,2000,0,\"\"\r\n"));
    // Width and height are separate fields in the file; the sheet joins them into one cell, which
    // is why this key can only be compared as text.
    ASSERT_EQ(Column(*w12->vsFlexGrid1, 6), Texts({"780×2000", "1690×1170", "900×2000"}));
    W12_SKey d;
    Press(d, 0, Texts({"幅×高"}));
    // As text "1690…" comes before "780…" and "900…"; by value 780 would lead.
    EXPECT_EQ(Column(*w12->vsFlexGrid1, 6), Texts({"1690×1170", "780×2000", "900×2000"}));
    W12_SKey byFloor;
    // Descending applies to both keys: floor 2 leads, and within floor 1 窓 comes before ドア.
    Press(byFloor, 1, Texts({"階", "名称"}));
    EXPECT_EQ(Column(*w12->vsFlexGrid1, 1), Texts({"2", "1", "1"}));
    EXPECT_EQ(Column(*w12->vsFlexGrid1, 5), Texts({"ドア", "窓", "ドア"}));
    w12->Unload();
}

TEST_F(Sheets_Sorted, TheRoomAreaSheetLargestAreaFirst)
{
    Work13* w13 = Open<Work13>(Exchange_File::Kind::Room_Area, "house.Q4",
                               QStringLiteral("1,\"洋室\",1,\"\",12.5,\"㎡\"\r\n"
                                              "3,\"居間\",1,\"\",100,\"㎡\"\r\n"
                                              "2,\"和室\",2,\"\",9,\"㎡\"\r\n"));
    W13_SKey d;
    Press(d, 1, Texts({"面積"}));
    // By value 100 is largest; a descending text sort would have given 9, 12.5, 100.
    EXPECT_EQ(Column(*w13->vsFlexGrid1, 6), Texts({"100", "12.5", "9"}));
    EXPECT_EQ(Column(*w13->vsFlexGrid1, 3), Texts({"居間", "洋室", "和室"}));
    w13->Unload();
}
