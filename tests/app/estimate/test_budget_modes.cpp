// The execution budget of one small estimate in each pricing mode, as the
// program shows and prints it: list price (定価) without and with purchase
// costs, cost base without and with. Four lines, their figures as the
// detail entry works them out: a discount (or profit) rate, a negative line,
// a quantity with three decimals, and a subtotal over two of them. On the
// table, its CSV file and the printed 実行予算書 (breakdown and detail pages
// read back from the PDF in the boxes of their templates) every line, the
// 計 and the 合計 show profit = 見積 − 実行 and the rate of the same two; 計 −
// 値引き = 合計, and the totals box's 利益 is the 合計's. The modes whose lines
// already stored that profit print the same figures as before, page for page.
#include "../frame/FrameTestSupport.h"
#include "../reports/ReportRunSupport.h"

#include "File1.h"
#include "File2.h"
#include "Jikkou1.h"
#include "Keisan.h"
#include "Keisan_Shoukei.h"
#include "Main001.h"
#include "Main002Columns.h"
#include "Main002Keisan.h"
#include "Modu1.h"
#include "PFont1.h"
#include "Print03.h"
#include "ProgramRoutines.h"
#include "ReportModule.h"
#include "RoutineNames.h"
#include "SheetTable.h"
#include "Windows.h"

#include "codepage/codepage.h"
#include "spooler/PrintJob.h"

#include <QPushButton>
#include <QTest>

#include <optional>

using namespace Declare1;
using ob::rt::Money;
using rt_fixture::Pdf_Page;
using rt_fixture::Pdf_Words;

namespace {

namespace S = Main002Columns::Sekisan;

const auto* env = ::testing::AddGlobalTestEnvironment(new rt_fixture::Spooler_Environment);

// A line as the user types it on the detail screen: quantity, 原価 (the
// list price in a list-price estimate), the rate (its discount there) and
// the purchase cost.
struct Typed_Line {
    int level, sort;
    const char* name;
    const char* unit;
    const char* quantity;
    const char* cost;
    const char* rate;
    const char* purchase;
};
//   1 建築工事 (子 1) > 2 木工事 12.345 ｍ2, 3 値引調整 (negative)
//   4 設備工事
const Typed_Line Lines[] = {
    {2, 1, "木工事", "ｍ2", "12.345", "1280", "20", "900"},
    {2, 2, "値引調整", "式", "1", "-5000", "10", "-3000"},
    {1, 2, "設備工事", "式", "1", "48000", "15", "30000"},
};
const char* const Heading = "建築工事";

struct Mode {
    const char* what;
    bool listPrice;
    bool purchase;
    // The table's lines and the printed pages (breakdown lines, detail
    // lines, 計, 値引き, 合計) as name, 実行, rate, 見積, profit. Where the lines
    // stored that profit already, the figures the program printed before
    // the list-price budget followed its amounts.
    QStringList table, printed;
};

Money yen(const QString& text) { return Main002Keisan::Cell_Money(text); }

double rate(Money amount, Money cost)
{
    double r = 0;
    Keisan::Riekiritu_Keisan2(amount, cost, r);
    return r;
}

// A figure as a page prints it: "1,234", "-1,234", "(20)" (a negative rate).
std::optional<double> Printed(QString text)
{
    text.remove(u',');
    bool negative = false;
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        negative = true;
        text = text.mid(1, text.size() - 2);
    }
    if (text.isEmpty())
        return 0.0;   // a zero is left blank
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

class BudgetModes : public frametest::FrameTest {
protected:
    ob::forms::ScriptedPrompter prompter;
    QString pdf;

    void SetUp() override
    {
        FrameTest::SetUp();
        Program_Routines::Register_All();
        Reports::Register_Modules();
        Start();
        main->show();
        QApplication::processEvents();
        pdf = dir.filePath(QStringLiteral("budget.pdf"));
        ob::spooler::SetPdfFileChooser([this](const QString&) { return pdf; });
    }
    void TearDown() override
    {
        ob::spooler::SetPdfFileChooser(nullptr);
        Close_All();
        Print_Run::Reset();
        Report_Modules::Clear();
        FrameTest::TearDown();
    }

    void click(QAbstractButton& b)
    {
        QTest::mouseClick(&b, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Adds a record and gives its key.
    static int add(const QString& table, const std::vector<std::pair<const char*, QVariant>>& values,
                   const Keisan::Parent_Figures* parent = nullptr)
    {
        ob::dao::Recordset rs = DB_Sekisan.openRecordset(table);
        rs.addNew();
        const int key = rs.field(0).toLong();
        for (const auto& [field, value] : values)
            rs[QString::fromUtf8(field)].setValue(value);
        if (parent)
            Keisan::Write(rs, *parent);
        rs.update();
        rs.close();
        return key;
    }

    // The lines worked out by the detail entry's own calculation in the
    // estimate's mode, stored as a new estimate of that mode under its subtotal.
    void Store_Estimate(const Mode& m)
    {
        const auto options = MOption_Data;
        MOption_Data = {"0", "0", "0", "0", "0", "0", "0", m.listPrice ? "1" : "0", m.purchase ? "1" : "0", "0"};
        Rieki_Kijun = 0;
        GridWindow::DataCells cells(8, S::Cols);
        for (int c : {S::Col_Uri_Tanka})
            cells.SetColWidth(c, 0);   // 売単価 follows 単価
        Main002Keisan k(cells, Main002Keisan::Sekisan, Main002Keisan::Zaiseki, false);
        Keisan::Level_Sums sums{};
        for (int i = 0; i < 3; ++i) {
            const Typed_Line& l = Lines[i];
            const int r = i + 1;
            const std::pair<int, const char*> typed[] = {
                {S::Col_Suuryou, l.quantity}, {S::Col_Genka, l.cost}, {S::Col_Rieki_Ritu, l.rate}};
            for (const auto& [c, text] : typed) {
                cells.SetTextMatrix(r, c, QString::fromUtf8(text));
                k.Sekisan_Keisan(r, c);
            }
            if (m.purchase) {
                cells.SetTextMatrix(r, S::Col_Shiire_Genka, QString::fromUtf8(l.purchase));
                k.Sekisan_Keisan(r, S::Col_Shiire_Genka);
            }
            if (l.level == 2) {
                const int cols[] = {S::Col_Genka_Kingaku, S::Col_Kingaku, S::Col_Rieki, S::Col_Shiire_Kingaku,
                                    S::Col_Saishuu_Rieki};
                for (size_t s = 0; s < 5; ++s)
                    sums[s] += yen(cells.TextMatrix(r, cols[s]));
            }
        }
        const Keisan::Parent_Figures subtotal = Keisan::Rolled_Up(sums, false, false, 0, false);
        MOption_Data = options;

        Mitumori_No = add(QStringLiteral("積算1"), {{"工事名称", QStringLiteral("店舗改装")},
                                                   {"原価・定価", m.listPrice ? 1 : 0}, {"仕入原価", m.purchase ? 1 : 0}});
        const int heading = add(QStringLiteral("積算2"),
                                {{"見積NO", Mitumori_No}, {"階層パス", QStringLiteral("0")}, {"階層", 1}, {"ソートNO", 1},
                                 {"グループ", 0}, {"名称", QString::fromUtf8(Heading)}, {"単位", QStringLiteral("式")}},
                                &subtotal);
        const auto money = [&](int r, int c) { return QVariant::fromValue(yen(cells.TextMatrix(r, c))); };
        const auto number = [&](int r, int c) { return Main002Keisan::Cell_Double(cells.TextMatrix(r, c)); };
        for (int i = 0; i < 3; ++i) {
            const Typed_Line& l = Lines[i];
            const int r = i + 1;
            const QString path = l.level == 1 ? QStringLiteral("0") : QStringLiteral("0_%1").arg(heading);
            add(QStringLiteral("積算2"),
                {{"見積NO", Mitumori_No}, {"階層パス", path}, {"階層", l.level},
                 {"子", 0}, {"ソートNO", l.sort}, {"材積_FLG", 0}, {"グループ", 0}, {"名称", QString::fromUtf8(l.name)},
                 {"単位", QString::fromUtf8(l.unit)}, {"数量", number(r, S::Col_Suuryou)},
                 {"原価", money(r, S::Col_Genka)}, {"原価金額", money(r, S::Col_Genka_Kingaku)},
                 {"利益率", number(r, S::Col_Rieki_Ritu)}, {"単価", money(r, S::Col_Tanka)},
                 {"売単価", money(r, S::Col_Uri_Tanka)}, {"金額", money(r, S::Col_Kingaku)},
                 {"利益", money(r, S::Col_Rieki)}, {"仕入原価", money(r, S::Col_Shiire_Genka)},
                 {"仕入原価金額", money(r, S::Col_Shiire_Kingaku)}, {"最終利益率", number(r, S::Col_Saishuu_Ritu)},
                 {"最終利益", money(r, S::Col_Saishuu_Rieki)}});
        }
    }

    // The estimate opened from its header (which takes its pricing modes),
    // its amount typed below the lines' sum, the budget table opened from
    // the Options menu.
    Jikkou1* Open_Budget(const QString& amount)
    {
        File1::Open_qdMitumori2_1();
        File2::Open_qdZaiseki1_1();
        EXPECT_TRUE(Routines::Call(QStringLiteral("Main001.Show")));
        QApplication::processEvents();
        main->Text1(0).setText(amount);
        main->Command1_Click();
        prompter.answers = {ob::forms::Answer::OK};   // the table's question on grouped lines
        main->mnuOJikkou1_Click();
        QApplication::processEvents();
        return Jikkou1::Loaded();
    }

    // 印刷, 実行予算書, and 印　刷 with the dialog's defaults (全件: the
    // breakdown, then the detail): the pages of the PDF written.
    std::vector<Pdf_Page> Print_Budget()
    {
        QFile::remove(pdf);
        main->mnuFPrint_Click();
        QApplication::processEvents();
        if (!PFont1::Instance()) {
            ADD_FAILURE() << "no document chooser: " << prompter.texts().join(u'|').toStdString();
            return {};
        }
        click(PFont1::Instance()->Command1(3));
        Print03* dialog = main->findChild<Print03*>();
        if (!dialog) {
            ADD_FAILURE() << "no budget print dialog";
            return {};
        }
        click(dialog->Command1(1));
        return Pdf_Words(pdf);
    }

    void Close_All()
    {
        if (PFont1* chooser = PFont1::Instance())
            chooser->Unload();
        if (Windows::Is_Open(QStringLiteral("Jikkou1")))
            Routines::Call(Routine_Names::Jikkou1_Unload);
        if (Main001* h = Main001::Instance(); h && h->IsLoaded())
            h->Unload();
        QApplication::processEvents();
    }
};

constexpr int C_Cost = 11, C_Rate = 12, C_Amount = 14, C_Profit = 15;

// What a row of the table or a page shows: 実行, rate, 見積, profit.
struct Shown {
    QString name;
    Money cost, amount, profit;
    double rate = 0;
    // The name without its blanks (indents, the closing labels' spacing).
    QString label() const
    {
        QString out;
        for (QChar c : name)
            if (!c.isSpace())
                out += c;
        return out;
    }
    QString text() const
    {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(label(), cost.toString(), Plain_Rate(rate), amount.toString(), profit.toString());
    }
    static QString Plain_Rate(double r) { return SheetTable::Plain_Number(r); }
};

// The rows of lines whose profit is not their 見積 − 実行, or whose rate is
// not the rate of the two.
QStringList Not_Following(const std::vector<Shown>& rows, bool rates)
{
    QStringList wrong;
    for (const Shown& s : rows) {
        if (s.profit != s.amount - s.cost)
            wrong << QStringLiteral("%1: profit %2, 見積 − 実行 %3").arg(s.name, s.profit.toString(), (s.amount - s.cost).toString());
        if (rates && s.rate != rate(s.amount, s.cost))
            wrong << QStringLiteral("%1: rate %2, of 見積 and 実行 %3").arg(s.name).arg(s.rate).arg(rate(s.amount, s.cost));
    }
    return wrong;
}

QStringList Texts(const std::vector<Shown>& rows)
{
    QStringList out;
    for (const Shown& s : rows)
        out << s.text();
    return out;
}

// The table's line rows and its 計, 値引き and 合計, as the screen holds them.
struct Table_Rows {
    std::vector<Shown> lines;
    Shown kei, nebiki, goukei;
};

Table_Rows Rows_Of(const GridWindow::Cells& cells)
{
    const auto shown = [&](int r) {
        return Shown{cells.TextMatrix(r, SheetTable::Col_Name), SheetTable::Cell_Money(cells, r, C_Cost),
                     SheetTable::Cell_Money(cells, r, C_Amount), SheetTable::Cell_Money(cells, r, C_Profit),
                     SheetTable::Cell_Value(cells, r, C_Rate)};
    };
    Table_Rows t;
    const int L = SheetTable::Search_Last_Row(cells);
    for (int r = 1; r < L; ++r)
        t.lines.push_back(shown(r));
    t.kei = shown(L + 1);
    t.nebiki = shown(L + 2);
    t.goukei = shown(L + 3);
    return t;
}

// The figures a page prints in the boxes of its template's objects: family
// + line number for each of 実行, rate, 見積, profit and the name.
struct Families {
    QString file, name, cost, rate, amount, profit;
};

std::map<QString, rt_fixture::Box> Boxes_Of(const Families& f, int lines)
{
    QStringList names;
    for (int k = 1; k <= lines; ++k)
        for (const QString& family : {f.name, f.cost, f.rate, f.amount, f.profit})
            names << family + QString::number(k);
    return rt_fixture::Object_Boxes_In(f.file, 2, QStringLiteral("L2F01"), names, Data_Path);
}

std::optional<Shown> Printed_Line(const Pdf_Page& page, const std::map<QString, rt_fixture::Box>& boxes,
                                  const Families& f, int k)
{
    const auto in = [&](const QString& family) {
        const rt_fixture::Box& b = boxes.at(family + QString::number(k));
        return page.TextIn(b.left, b.top, b.right, b.bottom);
    };
    const QString name = in(f.name);
    if (name.isEmpty())
        return std::nullopt;
    const auto money = [&](const QString& family) {
        const std::optional<double> v = Printed(in(family));
        EXPECT_TRUE(v) << family.toStdString() << k << ": " << in(family).toStdString();
        return Money::fromDouble(v.value_or(0));
    };
    return Shown{name, money(f.cost), money(f.amount), money(f.profit), Printed(in(f.rate)).value_or(-999)};
}

const Families Breakdown{QStringLiteral("LA4JU1.v30"), QStringLiteral("M_"), QStringLiteral("JK_"),
                         QStringLiteral("R_"), QStringLiteral("MK_"), QStringLiteral("RK_")};
const Families Detail{QStringLiteral("LA4JM1.v30"), QStringLiteral("M_"), QStringLiteral("GK_"),
                      QStringLiteral("R_"), QStringLiteral("Ki_"), QStringLiteral("Ri_")};

} // namespace

TEST_F(BudgetModes, EveryRowsProfitIsItsEstimateLessItsCostOnTheTableTheCsvAndThePrintedPages)
{
    const Mode modes[] = {
        {"list price without purchase costs", true, false,
         {
           "建築工事 10802 -34 7141 -3661",
           "木工事 15802 -20 12641 -3161",
           "値引調整 -5000 -9 -5500 -500",
           "設備工事 48000 -15 40800 -7200"},
         {
           "建築工事 10802 -34 7141 -3661",
           "設備工事 48000 -15 40800 -7200",
           "建築工事 10802 -34 7141 -3661",
           "木工事 15802 -20 12641 -3161",
           "値引調整 -5000 -9 -5500 -500",
           "設備工事 48000 -15 40800 -7200",
           "*計* 58802 -18 47941 -10861",
           "*値引き* 0 0 2941 2941",
           "****合計**** 58802 -23 45000 -13802"}},
        {"list price with purchase costs", true, true,
         {
           "建築工事 8111 -12 7141 -970",
           "木工事 11111 12 12641 1530",
           "値引調整 -3000 -45 -5500 -2500",
           "設備工事 30000 26 40800 10800"},
         {
           "建築工事 8111 -12 7141 -970",
           "設備工事 30000 26 40800 10800",
           "建築工事 8111 -12 7141 -970",
           "木工事 11111 12 12641 1530",
           "値引調整 -3000 -45 -5500 -2500",
           "設備工事 30000 26 40800 10800",
           "*計* 38111 21 47941 9830",
           "*値引き* 0 0 2941 2941",
           "****合計**** 38111 15 45000 6889"}},
        {"cost base without purchase costs", false, false,
         {
           "建築工事 10802 29 15207 4405",
           "木工事 15802 20 19752 3950",
           "値引調整 -5000 10 -4545 455",
           "設備工事 48000 15 56471 8471"},
         {
           "建築工事 10802 29 15207 4405",
           "設備工事 48000 15 56471 8471",
           "建築工事 10802 29 15207 4405",
           "木工事 15802 20 19752 3950",
           "値引調整 -5000 10 -4545 455",
           "設備工事 48000 15 56471 8471",
           "*計* 58802 18 71678 12876",
           "*値引き* 0 0 26678 26678",
           "****合計**** 58802 -23 45000 -13802"}},
        {"cost base with purchase costs", false, true,
         {
           "建築工事 8111 47 15207 7096",
           "木工事 11111 44 19752 8641",
           "値引調整 -3000 -34 -4545 -1545",
           "設備工事 30000 47 56471 26471"},
         {
           "建築工事 8111 47 15207 7096",
           "設備工事 30000 47 56471 26471",
           "建築工事 8111 47 15207 7096",
           "木工事 11111 44 19752 8641",
           "値引調整 -3000 -34 -4545 -1545",
           "設備工事 30000 47 56471 26471",
           "*計* 38111 47 71678 33567",
           "*値引き* 0 0 26678 26678",
           "****合計**** 38111 15 45000 6889"}},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.what);
        Store_Estimate(m);
        Jikkou1* budget = Open_Budget(QStringLiteral("45,000"));
        ASSERT_NE(budget, nullptr) << prompter.texts().join(u'|').toStdString();
        EXPECT_EQ(Genka_Mode, m.purchase ? QStringLiteral("仕入原価") : QStringLiteral("原価"));

        // The screen's table: every row, the 計 and the 合計.
        const Table_Rows t = Rows_Of(budget->Cells());
        ASSERT_EQ(t.lines.size(), 4u);
        EXPECT_EQ(t.lines[0].label(), QString::fromUtf8(Heading));
        // Cost-base lines keep the rate they were given from their unit prices.
        const bool rowRates = m.listPrice || m.purchase;
        EXPECT_EQ(Not_Following(t.lines, rowRates).join(u'\n').toStdString(), "");
        EXPECT_EQ(Not_Following({t.kei, t.goukei}, true).join(u'\n').toStdString(), "");
        EXPECT_EQ(t.kei.amount, t.lines[0].amount + t.lines[3].amount) << "計 is the sum of the level-1 lines";
        EXPECT_EQ(t.nebiki.amount, t.kei.amount - Money::fromInt(45000));
        EXPECT_EQ(t.nebiki.profit, t.nebiki.amount);
        EXPECT_EQ(t.goukei.amount, Money::fromInt(45000));
        EXPECT_EQ(t.kei.profit - t.nebiki.profit, t.goukei.profit) << "計 − 値引き = 合計";
        EXPECT_EQ(main->Text1(3).text(), Modu1::Yen_Text(t.goukei.profit)) << "the totals box's 利益";

        // Its CSV file: the same figures, line by line.
        const QString csv = dir.filePath(QStringLiteral("budget.csv"));
        ASSERT_TRUE(budget->OutPut_CSV_RTN(csv));
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList csvLines = ob::codepage::decode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(csvLines.size(), 5);
        for (size_t i = 0; i < t.lines.size(); ++i) {
            const QStringList fields = csvLines[int(i) + 1].remove(u'"').split(u',');
            ASSERT_EQ(fields.size(), 11);
            const Shown& s = t.lines[i];
            EXPECT_EQ(fields[5], s.cost.toString()) << s.name.toStdString();
            EXPECT_EQ(fields[6], Shown::Plain_Rate(s.rate)) << s.name.toStdString();
            EXPECT_EQ(fields[8], s.amount.toString()) << s.name.toStdString();
            EXPECT_EQ(fields[9], s.profit.toString()) << s.name.toStdString();
        }

        // The printed 実行予算書: the breakdown's lines and closing rows, the
        // detail's lines, each as the table shows it.
        const std::vector<Pdf_Page> pages = Print_Budget();
        ASSERT_EQ(pages.size(), 2u) << prompter.texts().join(u'|').toStdString();
        const auto breakdownBoxes = Boxes_Of(Breakdown, 17);
        std::vector<Shown> printedLines, printedClosing;
        for (int k = 1; k <= 17; ++k)
            if (const std::optional<Shown> s = Printed_Line(pages[0], breakdownBoxes, Breakdown, k))
                (k >= 15 ? printedClosing : printedLines).push_back(*s);
        const auto detailBoxes = Boxes_Of(Detail, 17);
        for (int k = 1; k <= 17; ++k)
            if (const std::optional<Shown> s = Printed_Line(pages[1], detailBoxes, Detail, k))
                printedLines.push_back(*s);
        EXPECT_EQ(Not_Following(printedLines, rowRates).join(u'\n').toStdString(), "");
        ASSERT_EQ(printedClosing.size(), 3u);
        const Shown& kei = printedClosing[0];
        const Shown& nebiki = printedClosing[1];
        const Shown& goukei = printedClosing[2];
        EXPECT_EQ(Not_Following({kei, goukei}, true).join(u'\n').toStdString(), "");
        EXPECT_EQ(kei.profit - nebiki.profit, goukei.profit) << "計 − 値引き = 合計 on paper";
        const QStringList table = Texts({t.lines[0], t.lines[3], t.kei, t.nebiki, t.goukei});
        QStringList printedBreakdown = Texts({printedLines[0], printedLines[1], kei, nebiki, goukei});
        EXPECT_EQ(printedBreakdown.join(u'\n').toStdString(), table.join(u'\n').toStdString())
            << "the breakdown prints what the table shows";
        ASSERT_EQ(printedLines.size(), 6u);
        EXPECT_EQ(Texts(std::vector<Shown>(printedLines.begin() + 2, printedLines.end())).join(u'\n').toStdString(),
                  Texts(t.lines).join(u'\n').toStdString())
            << "the detail prints what the table shows";
        EXPECT_EQ(Texts(t.lines).join(u'\n').toStdString(), m.table.join(u'\n').toStdString());
        EXPECT_EQ((Texts(printedLines) + Texts(printedClosing)).join(u'\n').toStdString(),
                  m.printed.join(u'\n').toStdString());
        Close_All();
    }
}
