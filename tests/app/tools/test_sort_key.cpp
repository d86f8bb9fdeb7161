// The six-key sort: its key lists and copy on plain cells, and the dialog on
// a real worksheet.
#include "Sort_Key.h"
#include "SortKeyTable.h"

#include "Declare1.h"
#include "Main003.h"
#include "Modu1.h"

#include "grid/FlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <map>

using namespace Sort_Keys;

namespace {

// A grid reduced to a map from row and column to text. Reading through at() or the view inserts an
// empty entry for a cell not yet there, so only count() can tell whether a cell was written.
struct FakeCells {
    std::map<std::pair<int, int>, QString> cells;
    QString at(int r, int c) { return cells[{r, c}]; }
    Cells view()
    {
        return {[this](int r, int c) { return cells[{r, c}]; },
                [this](int r, int c) { bool ok = false; const double v = cells[{r, c}].toDouble(&ok); return ok ? v : 0.0; },
                [this](int r, int c, const QString& t) { cells[{r, c}] = t; }};
    }
};

// Pads with empty texts up to the dialog's six boxes; a longer list is not cut.
QStringList Boxes(std::initializer_list<const char*> texts)
{
    QStringList l;
    for (const char* t : texts)
        l << QString::fromUtf8(t);
    while (l.size() < 6)
        l << QString();
    return l;
}

} // namespace

TEST(SortKeyLists, EachLayoutOffersItsEntriesAndSortColumns)
{
    struct Case {
        const char* layout;
        size_t entries;
        // An unknown layout, or the prefix "Mast1_" alone, gives no entries and sort column 0.
        int firstSort;
    } cases[] = {{"sekisan", 16, 22}, {"zaiseki", 20, 24}, {"Mast1_sekisan", 8, 10}, {"Mast1_zaiseki", 11, 14}, {"", 0, 0},
                 {"Mast1_", 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Entries(QString::fromLatin1(c.layout)).size(), c.entries) << c.layout;
        EXPECT_EQ(First_Sort_Column(QString::fromLatin1(c.layout)), c.firstSort) << c.layout;
    }
    EXPECT_EQ(Entries(QStringLiteral("zaiseki")).front().name, QStringLiteral("材種"));
    EXPECT_EQ(List_Layout(QStringLiteral("EditMast1"), {}, {}, QStringLiteral("zaiseki")), QStringLiteral("Mast1_zaiseki"));
    EXPECT_EQ(Copy_Layout(QStringLiteral("Main003"), {}, QString(), {}), QStringLiteral("zaiseki"));
    EXPECT_TRUE(Copy_Layout(QStringLiteral("KKyaku1"), QStringLiteral("sekisan"), {}, {}).isEmpty());
}

// Keys are read from the first box on, and the first box that gives no key ends the list: 名称, 金額,
// empty, 数量 yields columns 2 and 11, and 数量 is not reached. Spaces around a name are ignored but
// one inside it makes it unknown, and a repeated name is kept twice.
TEST(SortKeyLists, KeysEndAtTheFirstEmptyNoKeyOrUnknownBox)
{
    struct Case {
        QStringList boxes;
        std::vector<int> cols;
    } cases[] = {
        {Boxes({"名称", "金額", "", "数量"}), {2, 11}},
        {Boxes({"数量", "Key なし", "名称", "金額", "備考", "単位"}), {5}},
        {Boxes({"  数量 ", "数量"}), {5, 5}},
        {Boxes({"数 量", "名称"}), {}},
        {Boxes({"名称", "材種", "金額"}), {2}},
        {Boxes({"Key なし", "名称"}), {}},
    };
    for (const Case& c : cases) {
        std::vector<int> cols;
        for (const Entry& e : Read_Keys(QStringLiteral("sekisan"), c.boxes))
            cols.push_back(e.col);
        EXPECT_EQ(cols, c.cols) << c.boxes.join(u'|').toStdString();
    }
}

TEST(SortKeyCopy, NumbersAsPlainValuesTextsUnchangedIntoTheHiddenColumns)
{
    FakeCells f;
    f.cells[{1, 11}] = QStringLiteral("1,234,567");   // not a number for the fake: 0
    // A decoy: 原価２ is read from column 11, so this 2500.5 must not turn up in column 14 after the
    // first copy.
    f.cells[{1, 7}] = QStringLiteral("2500.5");
    f.cells[{2, 7}] = QString();
    f.cells[{1, 2}] = QStringLiteral(" 杉 ");
    // This layout's sort columns start at 14, so the number key goes to 14 and the text key to 15.
    // Last_Row is 3, so rows 1 and 2 are copied.
    const int n = Copy(QStringLiteral("Mast1_zaiseki"), Boxes({"原価２", "材種"}), 3, f.view());
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f.at(1, 14), QStringLiteral("0"));
    f.cells[{1, 11}] = QStringLiteral("2500.5");
    Copy(QStringLiteral("Mast1_zaiseki"), Boxes({"原価２", "材種"}), 3, f.view());
    EXPECT_EQ(f.at(1, 14), QStringLiteral("2500.5"));
    EXPECT_EQ(f.at(2, 14), QStringLiteral("0"));
    EXPECT_EQ(f.at(1, 15), QStringLiteral(" 杉 "));
    EXPECT_FALSE(f.cells.count(std::make_pair(3, 14)));   // Last_Row itself is not written
    // All digits must stay: the default six significant digits of QString::number would give
    // 1.23457e+06 and make close values equal.
    EXPECT_EQ(Number_Text(1234567.25), QStringLiteral("1234567.25"));
}

namespace {

// The sort works on the active worksheet, so SetUp sets the mode and form name, shows the window
// and then activates the sheet's subwindow, with events processed after each activation. The area
// belongs to top, which deletes it.
class SortKeyOnWorksheet : public ::testing::Test {
protected:
    QWidget top;
    QMdiArea& area = *new QMdiArea(&top);
    Main003* sheet = nullptr;

    void SetUp() override
    {
        Declare1::Work_Mode = QStringLiteral("sekisan");
        Declare1::Active_Form = QStringLiteral("Main003");
        top.resize(800, 600);
        area.resize(800, 600);
        top.show();
        sheet = new Main003;
        sheet->ShowInMdi(&area);
        sheet->Main003_Set_vsF1_Sekisan();
        top.activateWindow();
        QApplication::processEvents();
        area.setActiveSubWindow(sheet->MdiWindow());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The sheet goes, and pending events run, while the window and area still exist.
        sheet->Unload();
        QApplication::processEvents();
    }
    void line(int r, const char* name, const char* qty)
    {
        sheet->vsFlexGrid1->SetTextMatrix(r, 2, QString::fromUtf8(name));
        sheet->vsFlexGrid1->SetTextMatrix(r, 5, QString::fromUtf8(qty));
    }
    QStringList names(int rows)
    {
        QStringList l;
        for (int r = 1; r <= rows; ++r)
            l << sheet->vsFlexGrid1->TextMatrix(r, 2);
        return l;
    }
    // Uses Load instead of ShowModal, so the button can be called directly with no event loop.
    // Boxes without a given key stay empty and so end the key list. Button 0 sorts ascending, 1
    // descending, and 2 cancels.
    void press(int button, std::initializer_list<const char*> keys)
    {
        Sort_Key dialog;
        dialog.Load();
        int i = 0;
        for (const char* k : keys)
            dialog.Combo1(i++).setEditText(QString::fromUtf8(k));
        dialog.Command1_Click(button);
    }
};

} // namespace

TEST_F(SortKeyOnWorksheet, OpensWithEmptyBoxesAndNoKeyFirstInBoxesTwoToSix)
{
    Sort_Key dialog;
    dialog.Load();
    EXPECT_EQ(dialog.Combo1(0).count(), 16);
    EXPECT_EQ(dialog.Combo1(0).itemText(0), QStringLiteral("名称"));
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(dialog.Combo1(i).count(), 17);
        EXPECT_EQ(dialog.Combo1(i).itemText(0), QStringLiteral("Key なし"));
    }
    // Qt selects the first item added to an empty combo box, so without clearing, the first box
    // would already show 名称.
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(dialog.Combo1(i).currentText().isEmpty());
}

// As text the order would be D, A, B, C, since "10" and "100" come before "9". By value it is D
// with 0, then 9, 10 and 100.
TEST_F(SortKeyOnWorksheet, QuantitySortsByValueNotAsText)
{
    line(1, "A", "10");
    line(2, "B", "100");
    line(3, "C", "9");
    line(4, "D", "");
    ASSERT_EQ(Modu1::Get_ActiveForm(), sheet);
    // The last row is one past the last filled line, which fits the copy's exclusive limit.
    ASSERT_EQ(sheet->Search_Last_Row(), 5);
    press(0, {"数量"});
    // D's empty quantity was copied as 0, and the hidden column moved to row 1 with its line.
    EXPECT_EQ(sheet->vsFlexGrid1->TextMatrix(1, 22), QStringLiteral("0"));
    EXPECT_EQ(names(4), (QStringList{"D", "C", "A", "B"}));
    press(1, {"数量"});
    EXPECT_EQ(names(4), (QStringList{"B", "A", "C", "D"}));
}

TEST_F(SortKeyOnWorksheet, KeyTwoSetToNoKeyIgnoresBoxesThreeToSix)
{
    line(1, "B", "5");
    line(2, "A", "5");
    line(3, "C", "1");
    for (int r = 1; r <= 3; ++r)
        sheet->vsFlexGrid1->SetTextMatrix(r, 23, QStringLiteral("old%1").arg(r));
    // Had box 3 counted, "名称" would order the two 5s as A, B.
    press(1, {"数量", "Key なし", "名称", "名称", "名称", "名称"});
    // Only the line with quantity 1 has a checked place; the order of the two equal lines is left
    // open.
    EXPECT_EQ(sheet->vsFlexGrid1->TextMatrix(3, 2), QStringLiteral("C"));
    // The second hidden column keeps its old texts, moved with the rows.
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(sheet->vsFlexGrid1->TextMatrix(r, 23).left(3), QStringLiteral("old")) << r;
    const QString cNow = sheet->vsFlexGrid1->TextMatrix(3, 23);
    EXPECT_EQ(cNow, QStringLiteral("old3"));
}

TEST_F(SortKeyOnWorksheet, DescendingByNameThenAmountAndCancelChangesNothing)
{
    line(1, "A", "1");
    line(2, "B", "1");
    line(3, "A", "1");
    sheet->vsFlexGrid1->SetTextMatrix(1, 11, QStringLiteral("100"));
    sheet->vsFlexGrid1->SetTextMatrix(2, 11, QStringLiteral("50"));
    sheet->vsFlexGrid1->SetTextMatrix(3, 11, QStringLiteral("900"));
    // Cancel must not even copy the keys, so hidden column 22 stays empty as well as the order
    // unchanged.
    press(2, {"名称", "金額"});
    EXPECT_EQ(names(3), (QStringList{"A", "B", "A"}));
    EXPECT_TRUE(sheet->vsFlexGrid1->TextMatrix(1, 22).isEmpty());
    // The name decides first, so B leads with only 50; between the two A lines the amount puts 900
    // before 100.
    press(1, {"名称", "金額"});
    EXPECT_EQ(names(3), (QStringList{"B", "A", "A"}));
    EXPECT_EQ(sheet->vsFlexGrid1->ValueMatrix(2, 11), 900);
    EXPECT_EQ(sheet->vsFlexGrid1->ValueMatrix(3, 11), 100);
}
