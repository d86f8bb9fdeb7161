// Figures and texts at the edges of what the detail-entry screen stores,
// typed and pasted as a user does, and the estimate amount at the edge of
// the money range in the main window's totals boxes: each is taken as
// typed, or refused by name with the cell's or box's old value kept.
#include "DetailScreen.h"

#include "Main002Columns.h"
#include "MDIForm1.h"
#include "Modu1.h"

#include "forms/Runtime.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Declare1;
using ob::rt::Money;
using ob::testsupport::typeInto;

namespace {

class Numbers : public detailtest::DetailScreen {
protected:
    // The level's and the estimate's totals counted again from the grid.
    void Goukei_Saikeisan_Of_Screen() { Main002::Instance()->Goukei_Saikeisan(); }
};
namespace S = Main002Columns::Sekisan;

const QString Digits309 = QStringLiteral("1") + QString(308, u'0');

// Typed into a line of 数量 2 and 原価 1,000: a figure the column stores is
// taken as typed and the line follows it; one beyond what it stores (the
// money range for prices, also at 309 digits and more, where a double gives
// up) is refused by the column's name and the cell, the line and the
// estimate totals keep what they had.
TEST_F(Numbers, TypedFiguresAreTakenAsTypedOrRefusedByName)
{
    auto& g = grid();
    struct Case {
        int col;
        QString typed;
        QString taken;       // the cell afterwards when taken
        const char* message; // "" when taken
    };
    const Case cases[] = {
        {S::Col_Genka, Digits309, "", "「原価」の値が大きすぎます。"},
        {S::Col_Genka, Digits309 + "0", "", "「原価」の値が大きすぎます。"},
        {S::Col_Genka, "922337203685477.5808", "", "「原価」の値が大きすぎます。"},
        {S::Col_Genka, "-922337203685477.5809", "", "「原価」の値が大きすぎます。"},
        {S::Col_Genka, "1500.5", "1500.5", ""},
        {S::Col_Tanka, Digits309, "", "「単価(自動計算)」の値が大きすぎます。"},
        {S::Col_Tanka, "¥1,234", "1234", ""},
        {S::Col_Suuryou, QStringLiteral("1") + QString(400, u'0'), "", "「数量」の値が大きすぎます。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(30).toStdString() + " in column " + std::to_string(c.col));
        for (int col = 1; col < g.Cols(); ++col)
            g.SetTextMatrix(1, col, QString());
        Goukei_Saikeisan_Of_Screen();
        typeInto(g, 1, S::Col_Meishou, "Kiso");
        typeInto(g, 1, S::Col_Suuryou, "2");
        typeInto(g, 1, S::Col_Genka, "1000");
        QStringList line;
        for (int col = 0; col < g.Cols(); ++col)
            line << g.TextMatrix(1, col);
        const auto totals = Goukei_Array;
        prompter.asked.clear();
        typeInto(g, 1, c.col, c.typed);
        if (*c.message) {
            EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
            for (int col = 0; col < g.Cols(); ++col)
                EXPECT_EQ(g.TextMatrix(1, col), line[col]) << "column " << col;
            EXPECT_EQ(Goukei_Array, totals);
        } else {
            EXPECT_EQ(prompter.texts(), QStringList{});
            EXPECT_EQ(g.TextMatrix(1, c.col), c.taken);
        }
    }
}

// A paste leaves every cell whose field does not fit as it was, a number
// cell for a field that is no number or too large, a text cell for a text
// longer than its field, and tells them all in one message by row and
// column; the fields that fit land.
TEST_F(Numbers, APasteLeavesTheCellsThatDoNotFitAndNamesThem)
{
    auto& g = grid();
    typeInto(g, 1, S::Col_Meishou, "Kiso");
    typeInto(g, 2, S::Col_Meishou, "Dodai");
    typeInto(g, 2, S::Col_Tanni, "m");
    const QString name101(101, u'名'), name100(100, u'名'), spec101(101, u'規'), unit11(11, u'本');
    // Row 1 from 名称: 名称, 規格・仕様, 単位, 数量, 原価.
    ob::forms::Clipboard::SetText(name101 + "\t" + spec101 + "\t" + "m2" + "\tabc\t" + Digits309 + "\r\n" + name100
                                  + "\t\t" + unit11 + "\t3\t1,200\r\n");
    g.Select(1, S::Col_Meishou);
    prompter.asked.clear();
    main->Item(QStringLiteral("mnuEPaste"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("次の欄は貼り付けませんでした。\n"
                                                           "1 行目の「名　称」は 100 文字までです。\n"
                                                           "1 行目の「規格・仕様」は 100 文字までです。\n"
                                                           "1 行目の「数量」は数値ではありません。\n"
                                                           "1 行目の「原価」の値が大きすぎます。\n"
                                                           "2 行目の「単位」は 10 文字までです。")});
    EXPECT_EQ(g.TextMatrix(1, S::Col_Meishou), QStringLiteral("Kiso"));
    EXPECT_EQ(g.TextMatrix(1, S::Col_Kikaku), QString());
    EXPECT_EQ(g.TextMatrix(1, S::Col_Tanni), QStringLiteral("m2"));
    EXPECT_EQ(g.TextMatrix(1, S::Col_Suuryou), QString());
    EXPECT_EQ(g.TextMatrix(1, S::Col_Genka), QString());
    EXPECT_EQ(g.TextMatrix(2, S::Col_Meishou), name100);
    EXPECT_EQ(g.TextMatrix(2, S::Col_Tanni), QStringLiteral("m"));
    EXPECT_EQ(g.TextMatrix(2, S::Col_Genka_Kingaku), QStringLiteral("3600"));
}

// The unit cell offers its list and takes any text: a click on it opens
// its editor without the list, a key typed then is the cell's text, and
// the list opens on Alt+Down.
TEST_F(Numbers, AKeyTypedOnTheUnitCellGoesIntoIt)
{
    Tanni_List[0] = QStringLiteral("式");
    Tanni_List[1] = QStringLiteral("m2");
    Tanni_Count = 1;
    auto& g = grid();
    typeInto(g, 1, S::Col_Meishou, "Kiso");
    typeInto(g, 1, S::Col_Tanni, QStringLiteral("式"));
    ASSERT_EQ(g.TextMatrix(1, S::Col_Tanni), QStringLiteral("式"));

    g.Select(1, S::Col_Tanni);
    g.ShowCell(1, S::Col_Tanni);
    QApplication::processEvents();
    const QRect cell = g.visualRect(g.model()->index(0, S::Col_Tanni - 1));
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QApplication::processEvents();
    auto* box = qobject_cast<QComboBox*>(g.Editor());
    ASSERT_NE(box, nullptr) << "the click opens the unit cell's editor";
    EXPECT_NE(QApplication::activePopupWidget(), box->view()->window()) << "the list stays shut";
    EXPECT_FALSE(box->view()->isVisible());
    QTest::keyClicks(box->lineEdit(), QStringLiteral("m"));
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(1, S::Col_Tanni), QStringLiteral("m"));

    // A key on the cell without a click: the same.
    typeInto(g, 1, S::Col_Tanni, QStringLiteral("kg"));
    EXPECT_EQ(g.TextMatrix(1, S::Col_Tanni), QStringLiteral("kg"));

    // Alt+Down opens the list.
    g.Select(1, S::Col_Tanni);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Down, Qt::AltModifier);
    QApplication::processEvents();
    box = qobject_cast<QComboBox*>(g.Editor());
    ASSERT_NE(box, nullptr);
    QTRY_VERIFY(box->view()->isVisible());
    box->hidePopup();
    QTest::keyClick(box, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(g.TextMatrix(1, S::Col_Tanni), QStringLiteral("kg"));
}

// The estimate amount: one whose tax or profit leaves the money range is
// refused by name and every box keeps its figure; every figure the boxes
// take shows whole in them.
TEST_F(Numbers, TheTotalsBoxesTakeWhatFitsAndShowItWhole)
{
    Tax_Rate = 0.1;
    MDIForm1& m = *main;
    m.Text1(0).setText(QStringLiteral("1000"));
    m.Command1_Click();
    ASSERT_EQ(m.Text1(0).text(), QStringLiteral("¥1,000"));
    struct Case {
        const char* typed;
        bool taken;
    };
    const Case cases[] = {
        {"90000000000000", true},
        {"838488366986797", true},     // its tax still fits
        {"-838488366986797", true},
        {"850000000000000", false},
        {"900000000000000", false},
        {"922337203685477.5807", false},
        {"922337203685477.5808", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::array<QString, 5> before;
        for (int i = 0; i < 5; ++i)
            before[size_t(i)] = m.Text1(i).text();
        prompter.asked.clear();
        m.Text1(0).setText(QString::fromUtf8(c.typed));
        m.Command1_Click();
        if (!c.taken) {
            EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("「見積金額」の値が大きすぎます。")});
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(m.Text1(i).text(), before[size_t(i)]) << "box " << i;
            continue;
        }
        EXPECT_EQ(prompter.texts(), QStringList{});
        EXPECT_EQ(Modu1::Yen_Reading(m.Text1(0).text()).money.toString(), QString::fromUtf8(c.typed));
        for (int i = 0; i < 5; ++i) {
            QLineEdit& box = m.Text1(i);
            EXPECT_LE(box.fontMetrics().horizontalAdvance(box.text()), ob::forms::TextRoom(&box))
                << "box " << i << ": " << box.text().toStdString();
        }
    }
}

} // namespace
