// The printed estimate adds up: the bathroom estimate edited three levels
// down, the screen left by a jump to level 1 in the tree, 見積金額 typed and
// 見積書 printed on A4 landscape through the program's own dialogs. The
// breakdown page's 計 is the sum of its lines, each line is the 合計 its
// detail pages print, the same run prints the 値引 the screen shows, and
// the status bar's 総工費 is the printed 計.
#include "../frame/FrameTestSupport.h"
#include "../reports/ReportRunSupport.h"

#include "File1.h"
#include "File2.h"
#include "Main001.h"
#include "Main002.h"
#include "Main002Columns.h"
#include "PFont1.h"
#include "Print02.h"
#include "ProgramRoutines.h"
#include "ReportModule.h"
#include "RoutineNames.h"
#include "Windows.h"

#include "grid/FlexGrid.h"
#include "grid_typing.h"
#include "runtime/text.h"
#include "spooler/PrintJob.h"
#include "../../support/subtotal_check.h"
#include "bath_estimate.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Declare1;
using bath_estimate::Exec;
using ob::testsupport::Stale_Subtotals;
using ob::testsupport::Stored_Amount;
using ob::testsupport::typeInto;
using rt_fixture::Pdf_Page;
using rt_fixture::Pdf_Words;
using rt_fixture::Word;

namespace {

namespace S = Main002Columns::Sekisan;

const auto* env = ::testing::AddGlobalTestEnvironment(new rt_fixture::Spooler_Environment);

class SubtotalsPrint : public bath_estimate::Frame {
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
        pdf = dir.filePath(QStringLiteral("estimate.pdf"));
        ob::spooler::SetPdfFileChooser([this](const QString&) { return pdf; });
    }
    void TearDown() override
    {
        ob::spooler::SetPdfFileChooser(nullptr);
        Close_Print();
        Print_Run::Reset();
        Report_Modules::Clear();
        FrameTest::TearDown();
    }

public:
    // 印刷, 見積書, and 印　刷 on the layout the dialog opens on (A4 landscape):
    // the pages of the PDF written.
    std::vector<Pdf_Page> Print_Estimate()
    {
        QFile::remove(pdf);
        prompter.asked.clear();
        prompter.answers = {ob::forms::Answer::OK};   // the table's question on grouped lines
        main->mnuFPrint_Click();
        QApplication::processEvents();
        if (!PFont1::Instance()) {
            ADD_FAILURE() << "no document chooser: " << prompter.texts().join(u'|').toStdString();
            return {};
        }
        click(PFont1::Instance()->Command1(1));
        Print02* dialog = main->findChild<Print02*>();
        if (!dialog) {
            ADD_FAILURE() << "no estimate print dialog";
            return {};
        }
        EXPECT_EQ(dialog->Combo1->currentText(), QStringLiteral("Ａ４　ヨコ　黒枠"));
        click(dialog->Command1(1));
        EXPECT_EQ(prompter.asked.size(), 1u) << prompter.texts().join(u'|').toStdString();
        return Pdf_Words(pdf);
    }
    // The print dialogs, the table and the header closed.
    void Close_Print()
    {
        if (PFont1* chooser = PFont1::Instance())
            chooser->Unload();
        Close_Header_And_Table();
    }
};

// A printed amount ("1,021,643", "12,666.6667", "¥8,556", "(8,556)",
// "-¥8,556") in ten-thousandths of a yen, as the lines store it.
std::optional<long long> Amount(QString text)
{
    text.remove(u',').remove(u'¥').remove(u'￥');
    bool negative = false;
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        negative = true;
        text = text.mid(1, text.size() - 2);
    } else if (text.startsWith(u'-') || text.startsWith(u'△') || text.startsWith(u'▲')) {
        negative = true;
        text.remove(0, 1);
    }
    static const QRegularExpression figure(QStringLiteral(R"(^(\d+)(?:\.(\d{1,4}))?$)"));
    const auto m = figure.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const long long v = m.captured(1).toLongLong() * 10000 + m.captured(2).leftJustified(4, u'0').toLongLong();
    return negative ? -v : v;
}

// A printed row of a page: its words left to right, the name of its line
// (the first word right of the line number), its figures (数量, 単価, 金額
// where it prints them) and its amount (the rightmost figure left of the
// 摘要 column).
struct Printed_Row {
    QStringList words;
    QString name;
    double nameLeft = 0;
    std::vector<long long> figures;
    std::optional<long long> amount;
    QString joined() const { return words.join(QString()); }
};

std::vector<Printed_Row> Rows_Of(const Pdf_Page& page)
{
    std::vector<Word> words = page.words;
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.midY() < b.midY(); });
    std::vector<std::vector<Word>> lines;
    for (const Word& w : words) {
        if (lines.empty() || w.midY() - lines.back().front().midY() > 1.5)
            lines.emplace_back();
        lines.back().push_back(w);
    }
    double remarksLeft = page.width;
    for (const Word& w : page.words)
        if (w.text == QStringLiteral("摘"))
            remarksLeft = w.left - 3;
    std::vector<Printed_Row> rows;
    for (std::vector<Word>& line : lines) {
        std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
        Printed_Row row;
        for (const Word& w : line) {
            row.words << w.text;
            if (row.name.isEmpty() && w.left > 20 && w.left < 90) {
                row.name = w.text;
                row.nameLeft = w.left;
            }
            if (w.right < remarksLeft && w.left > 150) {
                if (const auto a = Amount(w.text)) {
                    row.figures.push_back(*a);
                    row.amount = a;
                }
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// The closing row of the breakdown holding `label` (計, 値引き, 合計).
std::optional<long long> Closing_Amount(const std::vector<Printed_Row>& rows, const QString& label)
{
    for (const Printed_Row& r : rows)
        if (r.words.contains(label))
            return r.amount;
    return std::nullopt;
}

bool Is_Closing(const Printed_Row& r)
{
    return r.words.contains(QStringLiteral("計")) || r.words.contains(QStringLiteral("値引き"))
           || r.words.contains(QStringLiteral("合計"));
}

// The lines of the detail pages with their depth, from the indent of their
// names (each level is set in further than the one above).
struct Detail_Line {
    QString name;
    int depth = 0;
    long long amount = 0;
    std::optional<long long> quantity, unit;   // printed by an item, not by a subtotal
};

std::vector<Detail_Line> Detail_Lines(const std::vector<Pdf_Page>& pages)
{
    std::vector<std::pair<Printed_Row, double>> found;
    std::vector<double> indents;
    for (size_t p = 1; p < pages.size(); ++p)
        for (const Printed_Row& r : Rows_Of(pages[p]))
            if (!r.name.isEmpty() && r.amount && !Is_Closing(r)) {
                found.push_back({r, r.nameLeft});
                if (std::none_of(indents.begin(), indents.end(), [&](double i) { return std::abs(i - r.nameLeft) < 1; }))
                    indents.push_back(r.nameLeft);
            }
    std::sort(indents.begin(), indents.end());
    std::vector<Detail_Line> lines;
    for (const auto& [row, left] : found) {
        const int depth = int(std::find_if(indents.begin(), indents.end(), [left = left](double i) { return std::abs(i - left) < 1; })
                              - indents.begin());
        Detail_Line line{row.name, depth + 1, *row.amount, {}, {}};
        if (row.figures.size() == 3) {
            line.quantity = row.figures[0];
            line.unit = row.figures[1];
        }
        lines.push_back(line);
    }
    return lines;
}

// Each detail line that heads lines one level further in whose amounts do
// not add up to it: to a subtotal's amount, or to a composite item's unit
// price, whose amount is that price by its quantity (half up to the yen).
QStringList Heads_That_Do_Not_Add_Up(const std::vector<Detail_Line>& lines)
{
    QStringList wrong;
    for (size_t i = 0; i < lines.size(); ++i) {
        long long sum = 0;
        bool heads = false;
        for (size_t j = i + 1; j < lines.size() && lines[j].depth > lines[i].depth; ++j)
            if (lines[j].depth == lines[i].depth + 1) {
                sum += lines[j].amount;
                heads = true;
            }
        if (!heads)
            continue;
        const Detail_Line& head = lines[i];
        if (head.unit) {
            const long long byQuantity = std::llround(double(*head.unit) * double(*head.quantity) / 1e8) * 10000;
            if (sum != *head.unit || head.amount != byQuantity)
                wrong << QStringLiteral("%1: unit %2 and amount %3 printed, its lines %4").arg(head.name).arg(*head.unit).arg(head.amount).arg(sum);
        } else if (sum != head.amount) {
            wrong << QStringLiteral("%1: %2 printed, its lines %3").arg(head.name).arg(head.amount).arg(sum);
        }
    }
    return wrong;
}

long long Stored(long long id) { return std::llround(Stored_Amount(DB_Sekisan_Path, id) * 10000); }

struct Road {
    const char* name;
    std::function<void(SubtotalsPrint&)> prepare;   // before the estimate is opened
    std::function<void(SubtotalsPrint&)> edit;      // on the detail screen, ending at level 1
};

} // namespace

// Both roads to an estimate whose heads disagreed with their levels: an
// edit three levels down left by a jump to level 1, and a file saved with
// stale subtotals. The printed breakdown, the detail pages and the screen
// then tell the same figures.
TEST_F(SubtotalsPrint, ThePrintedEstimateAddsUpAndTellsWhatTheScreenShows)
{
    const long long bathroomBefore = 1343440000;
    const Road roads[] = {
        {"an edit three levels down, left by the tree for level 1", [](SubtotalsPrint&) {},
         [](SubtotalsPrint& t) {
             t.tree("s0_1_2");
             ASSERT_EQ(Kaisou, 3);
             typeInto(t.grid(), 1, S::Col_Suuryou, QStringLiteral("6"));   // 排水管 5 -> 6
             t.tree("s");
         }},
        {"a file saved with its subtotals stale",
         [](SubtotalsPrint&) {
             Exec(DB_Sekisan_Path, "UPDATE 積算2 SET 金額 = 1, 原価金額 = 1 WHERE ID IN (1, 2);"
                                   "UPDATE 積算2 SET 数量 = 6, 原価金額 = 90000000, 金額 = 120000000, 利益 = 30000000, "
                                   "仕入原価金額 = 90000000, 最終利益 = 30000000 WHERE ID = 3;");
         },
         [](SubtotalsPrint&) {}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Write_Estimate();
        road.prepare(*this);
        Open_Detail();
        road.edit(*this);
        ASSERT_EQ(Kaisou, 1);
        main->Text1(0).setText(QStringLiteral("250,000"));
        main->Command1_Click();
        const std::vector<Pdf_Page> pages = Print_Estimate();
        ASSERT_GE(pages.size(), 2u);
        for (const Pdf_Page& p : pages) {
            EXPECT_NEAR(p.width, 297, 0.5);
            EXPECT_NEAR(p.height, 210, 0.5);
        }
        EXPECT_EQ(Stale_Subtotals(DB_Sekisan_Path, 1).join(u'\n').toStdString(), "");

        const std::vector<Printed_Row> breakdown = Rows_Of(pages[0]);
        std::map<QString, long long> breakdownLines;
        long long linesSum = 0;
        for (const Printed_Row& r : breakdown)
            if (!r.name.isEmpty() && r.amount && !Is_Closing(r)) {
                breakdownLines[r.name] = *r.amount;
                linesSum += *r.amount;
            }
        EXPECT_EQ(breakdownLines.size(), 2u);
        EXPECT_EQ(breakdownLines[QStringLiteral("浴室工事")], Stored(1));
        EXPECT_EQ(breakdownLines[QStringLiteral("浴室工事")], bathroomBefore + 20000000) << "排水管 6 × 2,000 yen";
        EXPECT_EQ(breakdownLines[QStringLiteral("外構")], Stored(7));
        const std::optional<long long> kei = Closing_Amount(breakdown, QStringLiteral("計"));
        ASSERT_TRUE(kei);
        EXPECT_EQ(*kei, linesSum) << "計 is the sum of the printed lines";
        EXPECT_EQ(Amount(main->StatusBar1->PanelText(2)), kei) << "the status bar's 総工費";
        EXPECT_EQ(Closing_Amount(breakdown, QStringLiteral("値引き")), Amount(main->Text1(4).text()))
            << "the 値引 the screen shows";
        EXPECT_EQ(Closing_Amount(breakdown, QStringLiteral("合計")), Amount(QStringLiteral("250,000")));

        const std::vector<Detail_Line> details = Detail_Lines(pages);
        EXPECT_EQ(Heads_That_Do_Not_Add_Up(details).join(u'\n').toStdString(), "");
        for (const Detail_Line& l : details) {
            if (l.depth == 1)
                EXPECT_EQ(l.amount, breakdownLines[l.name]) << l.name.toStdString() << " on the detail pages";
        }
        EXPECT_TRUE(std::any_of(details.begin(), details.end(), [](const Detail_Line& l) {
            return l.depth == 3 && l.name == QStringLiteral("排水管");
        })) << "the detail pages reach the third level";
        Close_Print();
    }
}
