// The sample tool as a developer runs it: the lines of a CSV file printed
// through the breakdown and the detail module into one PDF, its page
// numbers running on through the detail's template reload; a bad file named
// by its line and no PDF written; the longest lines inside their fields on
// portrait and landscape paper, and the landscape pairs on their paper.
#include "PMA4Tate1.h"
#include "PMA4Yoko1.h"
#include "PMB5Yoko1.h"
#include "PUA4Tate1.h"
#include "PUA4Yoko1.h"
#include "PUB5Yoko1.h"
#include "ReportRunSupport.h"

#include "Keisan_Goukei.h"
#include "Modu1.h"
#include "TemplateInventory.h"

#include <QDir>
#include <QTemporaryDir>

using namespace rt_fixture;

namespace {

// Runs during static initialisation, before main starts any test, and the variable is there to
// hold the result of that call. GoogleTest takes ownership of the environment, so nothing here may
// delete it.
const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

// exitCode starts at -1 and keeps that value for a run that never started, ran out of time or
// crashed, so a comparison with 0 or 2 fails for all three. err stays empty unless the process
// finished.
struct Tool_Run {
    int exitCode = -1;
    QString err;
};

// Runs the built tool as a separate process and blocks until it ends, so its files can be read as
// soon as this returns. With no workingFolder the child inherits the directory of the test itself.
Tool_Run Sample_Tool(const QStringList& args, const QString& workingFolder = {})
{
    QProcess p;
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(QStringLiteral(OB_BIN_DIR "/ob_report_sample"), args);
    Tool_Run r;
    // The limit is in milliseconds, 300000 being five minutes. A tool that cannot be started also
    // ends up here. On return the QProcess destructor kills a child that is still running, so none
    // outlives the test.
    if (!p.waitForFinished(300000))
        return r;
    // The exit code means nothing after a crash, so a crash is reported as -1 and cannot pass for
    // a code the tool chose.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Returns the path so that a call can stand where the file name is needed. An existing file is
// truncated, which lets the loops below reuse one name. The QFile closes on return, so the text is
// on disk before the tool is started.
QString Write(const QString& path, const QString& text)
{
    QFile f(path);
    // Opened without the Text flag, so the line ends in the text, "\r\n" or "\n", reach the tool
    // byte for byte on each platform. A failed open is recorded but does not stop the caller,
    // because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
}

// The number printed in the page field at the top left of a page.
int Page_Number(const Pdf_Page& page)
{
    // Coordinates are in millimetres from the top left corner. The field must be the first text in
    // this 30 by 15 corner, since the pattern below is anchored at the start: "12" followed by
    // other text gives 12, a word before the digits gives -1. As expected numbers begin at 1, -1
    // never matches one.
    const QString t = page.TextIn(0, 0, 30, 15);
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d+)"));
    const auto m = digits.match(t);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The words of a page that lie over another by more than a point each way:
// a text that runs past its box under its neighbour.
QStringList Words_Over_Another(const Pdf_Page& page)
{
    // One point in millimetres, about 0.353. Overlaps up to this size are accepted, so boxes that
    // merely touch are not reported.
    constexpr double point = 25.4 / 72;
    QStringList over;
    // Starting k at i + 1 compares each pair once and never a word with itself. The pairs come
    // back as text, so a failed comparison with an empty list shows which words collide.
    for (std::size_t i = 0; i < page.words.size(); ++i)
        for (std::size_t k = i + 1; k < page.words.size(); ++k) {
            const Word& a = page.words[i];
            const Word& b = page.words[k];
            // The length shared by the two spans, negative when they are apart. Words from 10 to
            // 20 and from 18 to 30 share min(20, 30) - max(10, 18) = 2 mm. Both directions must
            // exceed a point: neighbours on one row share their whole height, and words in one
            // column share their width, without lying over each other.
            const double across = std::min(a.right, b.right) - std::max(a.left, b.left);
            const double down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            if (across > point && down > point)
                over << QStringLiteral("\"%1\" over \"%2\"").arg(a.text, b.text);
        }
    return over;
}

} // namespace

// Each pair of modules goes into one PDF, and each page of it is measured, so a wrong sheet size
// in either the breakdown or the detail is found with its page number.
TEST(Sample_Tool, TheContinuousFormAndTheBudgetPrintOnTheirSheetsWithNoWordOverAnother)
{
    QTemporaryDir dir;
    struct Case {
        QStringList modules;
        double width, height;   // mm
    };
    // 381 by 279.4 mm is 15 by 11 inches, the continuous form; 297 by 210 mm is A4 landscape. The
    // half millimetre allowed below absorbs the conversion between points and millimetres.
    const Case cases[] = {
        {{"PUHisago383", "PMHisago383"}, 381, 279.4},
        {{"PULA4J1", "PMLA4J1"}, 297, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modules.join(u' ').toStdString());
        const QString pdf = dir.filePath(c.modules.first() + QStringLiteral(".pdf"));
        const Tool_Run r = Sample_Tool(QStringList{Templates_Folder(), pdf} + c.modules);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::vector<Pdf_Page> pages = Pdf_Words(pdf);
        // Fatal, because the loop below would pass without checking anything if the PDF had no
        // pages.
        ASSERT_GE(pages.size(), 4u) << "the breakdown and the detail";
        for (std::size_t p = 0; p < pages.size(); ++p) {
            EXPECT_NEAR(pages[p].width, c.width, 0.5) << "page " << p + 1;
            EXPECT_NEAR(pages[p].height, c.height, 0.5) << "page " << p + 1;
            EXPECT_EQ(Words_Over_Another(pages[p]), QStringList()) << "page " << p + 1;
        }
    }
}

// The file is made long enough that the detail needs a second load of its template, then the
// number in the corner of each page is compared with the page's position in the PDF.
TEST(Sample_Tool, TwentySixHundredLinesPrintPagesNumberedOnPastTheTemplateReload)
{
    QTemporaryDir dir;
    // Fields that hold a thousands comma, such as "1,250,000", are quoted; without the quotes they
    // would split into several fields and shift the columns after them.
    QString csv = QStringLiteral("階層,名称,規格,単位,数量,単価,金額,備考\r\n");
    int lines = 0;
    // Each item is one line at level 1 with twelve at level 2 below it: 200 * (1 + 12) = 2600
    // lines, which the assertion after the loop confirms.
    for (int item = 1; item <= 200; ++item) {
        csv += QStringLiteral("1,工事%1,,式,1,,\"1,250,000\",\r\n").arg(item);
        ++lines;
        // The second arg call fills both places of %2, so item 3 with k = 7 gives the name 材料3-7
        // and the specification 規格7.
        for (int k = 1; k <= 12; ++k, ++lines)
            csv += QStringLiteral("2,材料%1-%2,規格%2,ｍ,\"1,000.5\",1200,,備考\r\n").arg(item).arg(k);
    }
    ASSERT_EQ(lines, 2600);
    const QString file = Write(dir.filePath("lines.csv"), csv);
    const QString pdf = dir.filePath("lines.pdf");
    const Tool_Run r = Sample_Tool({Templates_Folder(), pdf, QStringLiteral("--lines"), file, QStringLiteral("PUA4Tate1"),
                               QStringLiteral("PMA4Tate1")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const std::vector<Pdf_Page> pages = Pdf_Words(pdf);
    // The breakdown's pages, then more than one load of detail pages.
    std::size_t breakdown = 0;
    // Counts the leading pages that have 内 in their top 30 mm and stops at the first without it.
    // The bound is tested first, so a PDF made up of breakdown pages does not index past the end.
    while (breakdown < pages.size() && pages[breakdown].TextIn(0, 0, 210, 30).contains(QStringLiteral("内")))
        ++breakdown;
    ASSERT_GE(breakdown, 2u);
    // breakdown cannot exceed the page count, so the unsigned subtraction does not wrap. With 101
    // detail pages or fewer the reload would not take place and the numbering check below would
    // prove less than the test's name says.
    ASSERT_GT(pages.size() - breakdown, 101u) << "the detail's template is loaded again after 101 pages";
    // Fatal inside the loop: once the numbering slips, each later page would be wrong too, and the
    // first one is the page to look at.
    for (std::size_t i = 0; i < pages.size(); ++i)
        ASSERT_EQ(Page_Number(pages[i]), int(i) + 1) << "page " << i + 1 << " of " << pages.size();
}

TEST(Sample_Tool, ABadFileIsNamedByItsLineAndWritesNoPdf)
{
    QTemporaryDir dir;
    const QString header = QStringLiteral("階層,名称,規格,単位,数量,単価,金額,備考\r\n");
    struct Case {
        const char* what;
        QString text;
        const char* message;
    } const cases[] = {
        {"a wrong header", QStringLiteral("階層,名称,単位\r\n1,a,式\r\n"), "line 1:"},
        {"a figure that is none", header + QStringLiteral("1,工事,,式,1,abc,,\r\n"), "line 2: 単価 \"abc\""},
        {"a line too deep", header + QStringLiteral("1,工事,,式,1,,,\r\n3,材料,,式,1,,,\r\n"), "line 3: 階層"},
        {"a first line below an item", header + QStringLiteral("2,材料,,式,1,,,\r\n"), "line 2: 階層"},
        {"too few fields", header + QStringLiteral("1,工事,,式\r\n"), "line 2:"},
        {"no line", header, "no line"},
    };
    // All cases share bad.csv and bad.pdf. The file is overwritten each time, but the PDF is not
    // removed, so one that is wrongly written also fails the cases after it.
    for (const Case& c : cases) {
        const QString file = Write(dir.filePath("bad.csv"), c.text);
        const QString pdf = dir.filePath("bad.pdf");
        const Tool_Run r = Sample_Tool({Templates_Folder(), pdf, QStringLiteral("--lines"), file});
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.what;
    }
    // An unknown module must give exactly 2, where the bad files above may give any code but 0.
    // The sample lines are not replaced here, so the module name is the one thing wrong.
    const Tool_Run unknown = Sample_Tool({Templates_Folder(), dir.filePath("x.pdf"), QStringLiteral("PZZ9")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("PZZ9"))) << unknown.err.toStdString();

    // A templates folder that is not there: said so, and no settings file
    // made in the folder the tool runs in.
    QTemporaryDir here;
    // A path inside the temporary folder that is never created, so it is certain to be missing on
    // any machine. The tool runs in a second, empty folder, where any file found afterwards was
    // made by that run.
    const QString missing = dir.filePath("no-such-folder");
    const Tool_Run none = Sample_Tool({missing, dir.filePath("x.pdf"), QStringLiteral("PA4Hyoushi1")}, here.path());
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(none.err.contains(missing)) << none.err.toStdString();
    EXPECT_EQ(QDir(here.path()).entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pdf")));
}

// Words are taken from the PDF and held against the field boxes of the template they were printed
// from. Three flags then require that the widest number, amount and text were really met, since
// the box check alone would also pass on pages that lack them.
TEST(Sample_Tool, TheLongestLinesPrintEveryCharacterInsideItsOwnFieldAndNoWordOverAnother)
{
    // A thousand items, so that the item numbers reach 1000, each with the
    // longest 名称 and 規格 the screens take and the widest
    // figures, and a line of its own below it.
    QTemporaryDir dir;
    const QString name = QStringLiteral("既存床材撤去・処分（産廃）下地合板張り、ＬＥＤシーリング　調光Ｗ１８２０×Ｈ２０");
    const QString spec = QString(40, QChar(0x6F22));
    // Guards the literal above: a name edited to another length would no longer test the limit of
    // 40 characters.
    ASSERT_EQ(name.size(), 40);
    QString csv = QStringLiteral("階層,名称,規格,単位,数量,単価,金額,備考\r\n");
    for (int item = 1; item <= 1000; ++item) {
        // One of the widest amounts, so that the sums stay as wide.
        const QString amount = item == 1000 ? QStringLiteral("(999,999,999,999)") : QStringLiteral("1");
        // The amounts written in this column add up to 999 * 1 - 999,999,999,999 =
        // -999,999,999,000, still twelve digits. Widening every item instead would push the sum
        // beyond the width under test.
        csv += QStringLiteral("1,%1,%2,箇所一式,\"99,999.99\",\"999,999,999,999\",\"%3\",%4\r\n")
                   .arg(name, spec, amount, QString(20, QChar(0x5099)));
        // Twenty items, 50 to 1000 in steps of 50, get a line below them, so the file has 1020
        // lines of data. The name and the specification are used again at level 2.
        if (item % 50 == 0)
            csv += QStringLiteral("2,%1,%2,ｍ２,1,1,,\r\n").arg(name, spec);
    }
    const QString file = Write(dir.filePath("long.csv"), csv);

    // The pages of the modules of each paper: the breakdown's come first, a
    // detail page holds 規格 fields.
    struct Pair {
        const Reports::Module_Config& breakdown;
        const Reports::Module_Config& detail;
    };
    const Pair pairs[] = {{PUA4Tate1::Config(), PMA4Tate1::Config()},
                          {PUA4Yoko1::Config(), PMA4Yoko1::Config()},
                          {PUB5Yoko1::Config(), PMB5Yoko1::Config()}};
    for (const auto& [breakdown, detail] : pairs) {
        SCOPED_TRACE(detail.name.toStdString());
        const QString pdf = dir.filePath(detail.name + QStringLiteral(".pdf"));
        const Tool_Run r = Sample_Tool({Templates_Folder(), pdf, QStringLiteral("--lines"), file, breakdown.name, detail.name});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::vector<Pdf_Page> pages = Pdf_Words(pdf);
        ASSERT_GT(pages.size(), 2u);

        // Builds the object names of a template from its shape, family followed by line number:
        // the family "K_" gives "K_1", "K_2" and so on up to shape.lines. The boxes are then
        // looked up in the template itself, so a changed layout needs no change here.
        const auto boxesOf = [](const Reports::Module_Config& c) {
            QStringList names;
            for (const QString& family : c.shape.families)
                for (int line = 1; line <= c.shape.lines; ++line)
                    names << family + QString::number(line);
            return Object_Boxes(c.templateFile, names);
        };
        // Index 0 is the breakdown and 1 the detail, the order the choice by isDetail below relies
        // on.
        const std::map<QString, Box> boxes[] = {boxesOf(breakdown), boxesOf(detail)};
        bool sawThousand = false, sawAmount = false, sawName = false;
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const Pdf_Page& page = pages[p];
            // Here too a page with 内 in its top 30 mm counts as the breakdown's. Choosing the
            // wrong template would measure the words against boxes that are not on the page.
            const bool isDetail = !page.TextIn(0, 0, page.width, 30).contains(QStringLiteral("内"));
            const std::map<QString, Box>& fields = boxes[isDetail ? 1 : 0];
            // A word belongs to the field that holds its midpoint, so a word that sticks out over
            // an edge is still assigned to its field and then reported. Headings and other words
            // whose midpoint is in no field are passed over here.
            for (const Word& w : page.words) {
                for (const auto& [field, b] : fields)
                    if (w.midX() >= b.left && w.midX() <= b.right && w.midY() >= b.top && w.midY() <= b.bottom) {
                        constexpr double slack = 0.2;   // the text layer's rounding
                        EXPECT_TRUE(w.left >= b.left - slack && w.right <= b.right + slack && w.top >= b.top - slack &&
                                    w.bottom <= b.bottom + slack)
                            << "page " << p + 1 << ": \"" << w.text.toStdString() << "\" runs out of " << field.toStdString();
                        sawThousand = sawThousand || (field.startsWith(QLatin1String("N_")) && w.text == QLatin1String("1000"));
                        // A line's negative amount prints with its sign, a discount in parentheses.
                        sawAmount = sawAmount || w.text == QLatin1String("-999,999,999,999") ||
                                    w.text == QLatin1String("(999,999,999,999)");
                    }
            }
            EXPECT_EQ(Words_Over_Another(page), QStringList()) << "page " << p + 1;
            // Searches detail pages only and ends as soon as one field holds the whole
            // specification. Joining the text of the box before comparing lets a specification
            // that was printed as several words still match.
            for (int line = 1; line <= detail.shape.lines && !sawName && isDetail; ++line) {
                const auto it = fields.find(QStringLiteral("K_%1").arg(line));
                sawName = it != fields.end() && Squeezed(Text_In(page, it->second, 0.2)) == spec;
            }
        }
        EXPECT_TRUE(sawThousand) << "item number 1000 printed";
        EXPECT_TRUE(sawAmount) << "the widest amount printed";
        EXPECT_TRUE(sawName) << "a 40-character 規格 printed whole in its field";
    }
}

// The leading pages titled 内訳書 are counted, and every page after them must be titled 明細書, so a
// breakdown page among the detail pages fails. The page numbers must run on across that change.
TEST(Sample_Tool, TheLandscapePairsPrintOnTheirPaperNumberedOnFromTheBreakdownToTheDetail)
{
    QTemporaryDir dir;
    struct Case {
        const char* breakdown;
        const char* detail;
        double width, height;
    };
    const Case cases[] = {{"PUA4Yoko1", "PMA4Yoko1", 297, 210}, {"PUB5Yoko1", "PMB5Yoko1", 257, 182}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        const QString pdf = dir.filePath(QString::fromLatin1(c.detail) + QStringLiteral(".pdf"));
        const Tool_Run r =
            Sample_Tool({Templates_Folder(), pdf, QString::fromLatin1(c.breakdown), QString::fromLatin1(c.detail)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::vector<Pdf_Page> pages = Pdf_Words(pdf);
        ASSERT_GT(pages.size(), 2u);
        std::size_t breakdown = 0;
        // Squeezed is applied first so that blanks between the characters of the printed title do
        // not hide it.
        while (breakdown < pages.size() && Squeezed(pages[breakdown].TextIn(0, 0, c.width, 25)).contains(QStringLiteral("内訳書")))
            ++breakdown;
        EXPECT_GE(breakdown, 1u);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const Pdf_Page& p = pages[i];
            EXPECT_NEAR(p.width, c.width, 0.5) << "page " << i + 1;
            EXPECT_NEAR(p.height, c.height, 0.5) << "page " << i + 1;
            EXPECT_EQ(Page_Number(p), int(i) + 1) << "page " << i + 1;
            if (i >= breakdown)
                EXPECT_TRUE(Squeezed(p.TextIn(0, 0, c.width, 25)).contains(QStringLiteral("明細書"))) << "page " << i + 1;
            EXPECT_EQ(Words_Over_Another(p), QStringList()) << "page " << i + 1;
        }
    }
}

// The sample's figures, worked by hand: the amount, its tax at 10 % with
// the shipped rounding (cut), the amount with tax.
const QString kAmount = QStringLiteral("¥13,963,365-");
// 10 % of 13,963,365 is 1,396,336.5, and cutting the fraction leaves 1,396,336; rounding up would
// print 1,396,337.
const QString kTax = QStringLiteral("¥1,396,336-");
// 13,963,365 + 1,396,336 = 15,359,701. The three texts depend on each other and on the tool's
// sample lines, so they have to be changed together.
const QString kWithTax = QStringLiteral("¥15,359,701-");

// Only the first page is searched for the addressee and the amounts, as that is where a cover or
// header page stands; the overlap check covers all pages.
TEST(Sample_Tool, TheCoversAndTheHeaderPagesPrintTheAddresseeAndTheAmountWithTax)
{
    const QString withTax = kWithTax;
    struct Case {
        QStringList modules;
        double width, height;
    };
    // Where two modules are named, the first one prints the page that is examined, so PMA4MTate1
    // is also listed alone to have its own header page checked.
    const Case cases[] = {{{"PA4Hyoushi1"}, 297, 210},
                          {{"PA4Hyoushi2"}, 297, 210},
                          {{"PB5Hyoushi1"}, 257, 182},
                          {{"PB5Hyoushi2"}, 257, 182},
                          {{"PMA4MTate1"}, 210, 297},
                          {{"PMA4MTate2"}, 210, 297},
                          {{"PUA4MTate1", "PMA4MTate1"}, 210, 297},
                          {{"PUA4MTate2"}, 210, 297},
                          {{"PUA4SMTate1", "PMA4SMTate1"}, 210, 297}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modules.join(u' ').toStdString());
        const QString pdf = dir.filePath(c.modules.join(u'-') + QStringLiteral(".pdf"));
        const Tool_Run r = Sample_Tool(QStringList{Templates_Folder(), pdf} + c.modules);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::vector<Pdf_Page> pages = Pdf_Words(pdf);
        ASSERT_FALSE(pages.empty());
        EXPECT_NEAR(pages[0].width, c.width, 0.5);
        EXPECT_NEAR(pages[0].height, c.height, 0.5);
        // The words are joined without a separator, so a text that the PDF holds as several
        // neighbouring words is still found as one string.
        QString first;
        for (const Word& w : pages[0].words)
            first += w.text;
        EXPECT_TRUE(Squeezed(first).contains(QStringLiteral("見本一郎様"))) << first.toStdString();
        EXPECT_TRUE(first.contains(withTax)) << withTax.toStdString();
        EXPECT_TRUE(first.contains(kAmount) && first.contains(kTax)) << "the amount and the tax beside it";
        for (std::size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(Words_Over_Another(pages[p]), QStringList()) << "page " << p + 1;
    }
}

TEST(Sample_Tool, BothInvoicesPrintTheRegistrationNumberTheRateWithItsAmountTheTaxAndTheBankLines)
{
    QTemporaryDir dir;
    // Each invoice is printed alone, so its header is on the first page. Printed as a pair, the
    // second one's header would lie behind the pages of the first and would not be searched.
    for (const char* module : {"PUA4SMTate1", "PMA4SMTate1"}) {
        SCOPED_TRACE(module);
        const QString pdf = dir.filePath(QString::fromLatin1(module) + QStringLiteral(".pdf"));
        const Tool_Run r = Sample_Tool({Templates_Folder(), pdf, QString::fromLatin1(module)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::vector<Pdf_Page> pages = Pdf_Words(pdf);
        ASSERT_FALSE(pages.empty());
        QString first;
        for (const Word& w : pages[0].words)
            first += w.text;
        // Both sides are squeezed, so neither the spacing on the page nor a blank in an expected
        // text decides the result.
        for (const QString& shown : {QStringLiteral("T1234567890123"), QStringLiteral("10%対象額"), kAmount, kTax,
                                     kWithTax, QStringLiteral("見本銀行本店普通"), QStringLiteral("1234567"),
                                     QStringLiteral("〒100-0002")})
            EXPECT_TRUE(Squeezed(first).contains(Squeezed(shown))) << shown.toStdString() << " in " << first.toStdString();
        for (std::size_t p = 0; p < pages.size(); ++p)
            EXPECT_EQ(Words_Over_Another(pages[p]), QStringList()) << "page " << p + 1;
    }
}

namespace {

// The longest block texts of a header file: every key at its longest, ";"
// for the lines the user types; a logo of 600 by 200 pixels beside it.
QString Longest_Header(const QString& folder)
{
    // The picture is saved in the folder that will also hold the header file, because the header
    // names it as plain "logo.bmp" and the tool is not started in that folder.
    QImage logo(600, 200, QImage::Format_RGB32);
    logo.fill(QColor(255, 0, 0));
    EXPECT_TRUE(logo.save(folder + QStringLiteral("/logo.bmp"), "BMP"));
    const auto kanji = [](int n) { return QString(n, QChar(0x6F22)); };
    // The ";" parts a value into lines: the company is 11 + 5 and 3 + 13 characters, so 16 on each
    // line, and the address is 24 on each. The test below repeats these lengths in what it
    // expects, so a change here has to be made there too.
    return QStringLiteral("company=株式会社　ひのき工務店") + kanji(5) + QStringLiteral(";設計部") + kanji(13) +
           QStringLiteral("\npostcode=100-0001\naddress=") + kanji(24) + u';' + kanji(24) +
           QStringLiteral("\ntel=0123-45-6789\nfax=0123-45-6790\nbank1=") + kanji(40) + QStringLiteral("\nbank2=") +
           kanji(40) + QStringLiteral("\nbank3=ｶ)ﾋﾉｷｺｳﾑﾃﾝ\ninvoice_no=T1234567890123\ncustomer_company=") + kanji(30) +
           QStringLiteral("\ncustomer_name=") + kanji(20) + QStringLiteral("\nconstruction=") + kanji(60) +
           QStringLiteral("\nsite=") + kanji(60) + QStringLiteral("\noutline=") + kanji(60) + QStringLiteral("\npayment=") +
           kanji(40) + QStringLiteral("\nlogo=logo.bmp\n");
}

} // namespace

// A cover, an estimate's header page and both invoices with the longest
// block texts: every word of a block object inside that object's box, no
// word over another, the whole name, address and bank lines printed.
TEST(Sample_Tool, TheLongestBlockTextsOfAHeaderFilePrintWholeInTheirBoxes)
{
    QTemporaryDir dir;
    // Longest_Header runs before Write, as its result is an argument, so both the logo and the
    // header file exist before the first run.
    const QString header = Write(dir.filePath("header.txt"), Longest_Header(dir.path()));
    struct Case {
        const char* module;
        QString file;
    };
    // file is the template that the module prints from; the boxes are read from it, so a module
    // paired with the wrong template would be measured against foreign positions.
    const Case cases[] = {{"PA4Hyoushi1", QStringLiteral("A4BHyou1.v30")},
                          {"PMA4MTate1", QStringLiteral("A4MTateM1.v30")},
                          {"PMA4SMTate1", QStringLiteral("A4SMTateM1.v30")},
                          {"PUA4SMTate1", QStringLiteral("A4SMTateU1.v30")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        const QString pdf = dir.filePath(QString::fromLatin1(c.module) + QStringLiteral(".pdf"));
        const Tool_Run r = Sample_Tool({Templates_Folder(), pdf, QStringLiteral("--header"), header, QString::fromLatin1(c.module)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Looked at after each run, so a copy left behind is blamed on the module that left it and
        // not found later among the shipped templates.
        EXPECT_EQ(QDir(Templates_Folder()).entryList({QStringLiteral("SampleLogo*")}), QStringList()) << "no copy of the logo is left";
        const std::vector<Pdf_Page> pages = Pdf_Words(pdf);
        ASSERT_FALSE(pages.empty());
        const Pdf_Page& page = pages[0];
        // Covers and header pages name the same block objects differently, "K_3" on a cover and
        // "Ko_3" elsewhere, and keep them in different sections, so both the prefix and the
        // section passed to Object_Boxes_In follow from this.
        const bool cover = QString::fromLatin1(c.module).contains(QLatin1String("Hyou"));
        const QString p = cover ? QStringLiteral("K_") : QStringLiteral("Ko_");
        QStringList names{"U_2", "U_3", "U_4", "U_5", p + u'1', p + u'3', p + u'4', p + u'5', p + u'7'};
        const bool invoice = QString::fromLatin1(c.module).contains(QLatin1String("SM"));
        // Only the invoices are asked for these objects; the exact comparisons at the end branch
        // on the same flag, so that at() is never called for a name that was not requested.
        if (invoice)
            names << "U_1" << "Furi1" << "Furi2" << "Furi3" << "Furi5";
        const std::map<QString, Box> boxes = Object_Boxes_In(c.file, cover ? 1 : 2, cover ? "L1F01" : "L2F01", names);
        for (const Word& w : page.words)
            for (const auto& [field, b] : boxes)
                if (w.midX() >= b.left && w.midX() <= b.right && w.midY() >= b.top && w.midY() <= b.bottom) {
                    constexpr double slack = 0.2;   // the text layer's rounding
                    EXPECT_TRUE(w.left >= b.left - slack && w.right <= b.right + slack && w.top >= b.top - slack &&
                                w.bottom <= b.bottom + slack)
                        << "\"" << w.text.toStdString() << "\" runs out of " << field.toStdString();
                }
        const auto kanji = [](int n) { return QString(n, QChar(0x6F22)); };
        // The two address lines of 24 characters are read as one text of 48. A missing object
        // makes at() throw, which fails the test instead of comparing with an empty box.
        EXPECT_EQ(Squeezed(Text_In(page, boxes.at("U_3"), 0.2)), kanji(48));
        EXPECT_EQ(Squeezed(Text_In(page, boxes.at(p + u'3'), 0.2)), kanji(60));
        if (invoice) {
            // Both company lines in one box. The full-width space of the header file is absent
            // here because Squeezed takes it out of the printed text.
            EXPECT_EQ(Squeezed(Text_In(page, boxes.at("U_1"), 0.2)),
                      QStringLiteral("株式会社ひのき工務店") + kanji(5) + QStringLiteral("設計部") + kanji(13));
            EXPECT_EQ(Squeezed(Text_In(page, boxes.at("Furi1"), 0.2)), kanji(40));
        } else {
            EXPECT_EQ(Squeezed(Text_In(page, boxes.at(p + u'7'), 0.2)), kanji(40));
        }
        EXPECT_EQ(Words_Over_Another(page), QStringList());
    }
}

TEST(Sample_Tool, AHeaderFileWithAnUnknownKeyOrALineWithoutEqualsIsNamedByItsLineAndWritesNoPdf)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        const char* text;
        const char* message;
    } const cases[] = {
        {"an unknown key", "company=丙\nsite=A\nbank4=x\n", "line 3: no key \"bank4\""},
        {"no equals sign", "company=丙\n\npayment 30日\n", "line 3:"},
        {"a logo that is no picture", "logo=header.txt\n", "line 1: logo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file has to be called header.txt, because the logo case names that same file as its
        // picture. The picture therefore exists, and the run fails on its content and not on a
        // missing file.
        const QString file = Write(dir.filePath("header.txt"), QString::fromUtf8(c.text));
        const QString pdf = dir.filePath("bad.pdf");
        const Tool_Run r = Sample_Tool({Templates_Folder(), pdf, QStringLiteral("--header"), file, QStringLiteral("PA4Hyoushi1")});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// Figures as wide as the program holds them and a 40-character name at
// level 10, each whole in its cell on the landscape details, the budget
// detail and the continuous form.
TEST(Sample_Tool, TheWidestFiguresAndADeepNamePrintWholeInTheirCells)
{
    QTemporaryDir dir;
    QString csv = kLinesHeader + QStringLiteral("\r\n");
    const QString name = QString(40, QChar(0x6F22));
    // Level 10 can only be reached one step at a time, so nine lines, 階層1 to 階層9, lead down to it.
    // Going back up has no such limit: the last line returns from level 10 to level 1.
    for (int level = 1; level <= 9; ++level)
        csv += QStringLiteral("%1,階層%1,,式,1,,,\r\n").arg(level);
    csv += QStringLiteral("10,%1,,ｍ,\"1,234.5678\",1000,,\r\n").arg(name);
    // As wide as the widest money: the largest whose tax the table still holds.
    csv += QStringLiteral("1,最大,,式,1,,\"-838,488,366,986,797\",\r\n");
    const QString file = Write(dir.filePath("wide.csv"), csv);
    struct Case {
        QStringList modules;
        QString file;
    };
    const Case cases[] = {{{"PMA4Yoko1"}, QStringLiteral("A4BYoko1.v30")},
                          {{"PMB5Yoko1"}, QStringLiteral("B5BYoko1.v30")},
                          {{"PMLA4J1"}, QStringLiteral("LA4JM1.v30")},
                          {{"PMHisago383"}, QStringLiteral("Hisago383.v30")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modules.join(u' ').toStdString());
        const QString pdf = dir.filePath(c.modules.first() + QStringLiteral(".pdf"));
        const Tool_Run r = Sample_Tool(QStringList{Templates_Folder(), pdf, QStringLiteral("--lines"), file} + c.modules);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const std::vector<Pdf_Page> pages = Pdf_Words(pdf);
        ASSERT_FALSE(pages.empty());
        // chopped(4) removes ".v30", so "LA4JM1.v30" is looked up as "LA4JM1". The entry supplies
        // the families and the line count from which the object names are made.
        const ob::templates::TemplateEntry* entry = ob::templates::FindTemplate(c.file.chopped(4));
        QStringList names;
        for (const QString& family : entry->families)
            for (int line = 1; line <= entry->lines; ++line)
                names << family + QString::number(line);
        const std::map<QString, Box> boxes = Object_Boxes(c.file, names);
        // Collected over all pages of a module, since the deep name and the widest amount need not
        // share a page.
        bool sawQuantity = false, sawMoney = false, sawName = false;
        for (const Pdf_Page& page : pages)
            for (const auto& [field, b] : boxes) {
                // The whole text of the cell is compared, so a figure that is cut short or has
                // something else printed into its cell does not count as seen.
                const QString text = Squeezed(Text_In(page, b, 0.2));
                sawQuantity = sawQuantity || text == QLatin1String("1,234.5678");
                sawMoney = sawMoney || text == QLatin1String("-838,488,366,986,797");
                sawName = sawName || (field.startsWith(QLatin1String("M_")) && text == name);
                for (const Word& w : page.words) {
                    if (w.midX() >= b.left && w.midX() <= b.right && w.midY() >= b.top && w.midY() <= b.bottom) {
                        EXPECT_TRUE(w.left >= b.left - 0.2 && w.right <= b.right + 0.2 && w.top >= b.top - 0.2 &&
                                    w.bottom <= b.bottom + 0.2)
                            << "\"" << w.text.toStdString() << "\" runs out of " << field.toStdString();
                    }
                }
            }
        EXPECT_TRUE(sawQuantity) << "1,234.5678 whole";
        EXPECT_TRUE(sawMoney) << "the widest amount whole";
        EXPECT_TRUE(sawName) << "the 40-character name at level 10 whole";
    }
}
