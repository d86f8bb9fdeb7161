// The sample tool as a developer runs it: the lines of a CSV file printed
// through the breakdown and the detail module into one PDF, its page
// numbers running on through the detail's template reload; a bad file named
// by its line and no PDF written.
#include "ReportRunSupport.h"

#include <QTemporaryDir>

using namespace rt_fixture;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

struct Run {
    int exitCode = -1;
    QString err;
};

Run Sample_Tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(OB_BIN_DIR "/ob_report_sample"), args);
    Run r;
    if (!p.waitForFinished(300000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QString Write(const QString& path, const QString& text)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
}

// The number printed in the page field at the top left of a page.
int Page_Number(const Pdf_Page& page)
{
    const QString t = page.TextIn(0, 0, 30, 15);
    static const QRegularExpression digits(QStringLiteral("^\\s*(\\d+)"));
    const auto m = digits.match(t);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

TEST(Sample_Tool, TwentySixHundredLinesPrintPagesNumberedOnPastTheTemplateReload)
{
    QTemporaryDir dir;
    QString csv = QStringLiteral("階層,名称,規格,単位,数量,単価,金額,備考\r\n");
    int lines = 0;
    for (int item = 1; item <= 100; ++item) {
        csv += QStringLiteral("1,工事%1,,式,1,,\"1,250,000\",\r\n").arg(item);
        ++lines;
        for (int k = 1; k <= 25; ++k, ++lines)
            csv += QStringLiteral("2,材料%1-%2,規格%2,ｍ,\"1,000.5\",1200,,備考\r\n").arg(item).arg(k);
    }
    ASSERT_EQ(lines, 2600);
    const QString file = Write(dir.filePath("lines.csv"), csv);
    const QString pdf = dir.filePath("lines.pdf");
    const Run r = Sample_Tool({Templates_Folder(), pdf, QStringLiteral("--lines"), file, QStringLiteral("PUA4Tate1"),
                               QStringLiteral("PMA4Tate1")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const std::vector<Pdf_Page> pages = Pdf_Words(pdf);
    // The breakdown's pages, then more than one load of detail pages.
    ASSERT_GT(pages.size(), 101u + 4u);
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
    for (const Case& c : cases) {
        const QString file = Write(dir.filePath("bad.csv"), c.text);
        const QString pdf = dir.filePath("bad.pdf");
        const Run r = Sample_Tool({Templates_Folder(), pdf, QStringLiteral("--lines"), file});
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << c.what << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.what;
    }
    const Run unknown = Sample_Tool({Templates_Folder(), dir.filePath("x.pdf"), QStringLiteral("PZZ9")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("PZZ9"))) << unknown.err.toStdString();
}
