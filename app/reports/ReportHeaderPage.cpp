#include "ReportHeaderPage.h"

#include "EstimateModules.h"
#include "ReportShapes.h"

namespace Reports {

namespace {

constexpr int kLines = 26;
constexpr int kHeaderLines = 16;

QStringList Numbered(const QString& prefix, int first, int last)
{
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << prefix + QString::number(i);
    return names;
}

// The header page's objects as its layout and fill visit them; an invoice's
// tax block holds the rate line and the amount beside it after "Zei_5", and
// its bank lines and registration number keep the template's font.
std::shared_ptr<const Block_Page> Header_Page(const QStringList& families, bool invoice)
{
    const QStringList heads = QStringList{QStringLiteral("H_1")} + Numbered(QStringLiteral("H_"), 3, 6);
    QStringList tax{QStringLiteral("Zei_4"), QStringLiteral("Zei_5")};
    if (invoice)
        tax << QStringLiteral("Zei_6") << QStringLiteral("Zei_7");
    const QStringList company = QStringList{QStringLiteral("U_2"), QStringLiteral("U_3"), QStringLiteral("U_4"),
                                            QStringLiteral("U_5"), QStringLiteral("YUBIN"), QStringLiteral("TEL"),
                                            QStringLiteral("FAX")};
    QStringList lines;
    for (const QString& family : families)
        lines += Numbered(family, 1, kHeaderLines);
    const QStringList block = Numbered(QStringLiteral("Ko_"), 3, 8);

    auto page = std::make_shared<Block_Page>();
    page->layer = 2;
    page->frameName = QStringLiteral("L2F01");
    // Ko_1 and Ko_2 keep the template's face; Ko_2 and U_1 take 16 points.
    const QStringList face = heads + tax + block + company + lines;
    const QStringList styled = heads + tax + QStringList{QStringLiteral("Ko_1"), QStringLiteral("Ko_2")} + block + company + lines;
    page->layout = {face, face, {QStringLiteral("Ko_2"), QStringLiteral("U_1")}, styled, {QStringLiteral("Ko_1")}};
    page->texts = heads + tax + Numbered(QStringLiteral("Ko_"), 1, 8) + QStringList{QStringLiteral("U_1")} + company + lines;
    page->label = QStringLiteral("見出ページ");
    if (invoice) {
        page->texts += Invoice_Names().mid(2);   // the bank lines and the registration number
        // The registration number's caption "Zei_8" shows only beside the number.
        page->taxShown += {QStringLiteral("Zei_6"), QStringLiteral("Zei_7"), QStringLiteral("Zei_8")};
        page->taxTexts += {QStringLiteral("Zei_6"), QStringLiteral("Zei_7")};
        page->logoReplacesName = false;
        page->invoice = true;
    }
    return page;
}

// The header page beside the body of `c`: the header template and its "Q"
// twin, the block and its page, the buffer holding both.
Module_Config With_Header_Page(Module_Config c, const QString& headerFile, const Field_Map& map,
                               const std::function<std::shared_ptr<const Gather_Rule>(Field_Map, int)>& make_gather)
{
    c.frameName = QStringLiteral("L2F01");
    c.layoutSkips = {QStringLiteral("H_2")};
    c.writesBackPageNo = true;
    c.headerTemplateFile = headerFile;
    c.headerEraTemplateFile = u'Q' + headerFile;
    c.block = {QStringLiteral("Ko_"), Date_Form::Header_Page};
    c = Config_Of(std::move(c), map, kLines, make_gather);
    c.blockPage = Header_Page(c.shape.families, false);
    // The buffer holds the header page's block beside the body's fields.
    c.shape.headers += Block_Names(c.block);
    return c;
}

} // namespace

Module_Config Header_Page_Detail_Config(const QString& name, const QString& headerFile)
{
    Module_Config c;
    c.name = name;
    c.templateFile = QStringLiteral("A4TateM1.v30");
    c.eraTemplateFile = QStringLiteral("QA4TateM1.v30");
    c.labelPrefix = QStringLiteral("明細 P ");
    return With_Header_Page(std::move(c), headerFile,
                            {Estimate_Header(), Estimate_Line(Spec_Field::Shown), QStringLiteral("明　細　書")},
                            [](Field_Map m, int lines) {
                                return std::make_shared<Detail_Gather>(std::move(m), lines, kHeaderLines);
                            });
}

Module_Config Header_Page_Breakdown_Config(const QString& name, const QString& headerFile)
{
    return Header_Page_Breakdown_Config(name, headerFile, Estimate_Closing(26, 23), QStringLiteral("御　見　積　書"));
}

Module_Config Header_Page_Breakdown_Config(const QString& name, const QString& headerFile, Closing_Rule closing,
                                           const QString& title)
{
    Module_Config c;
    c.name = name;
    c.templateFile = QStringLiteral("A4TateU1.v30");
    c.eraTemplateFile = QStringLiteral("QA4TateU1.v30");
    c.labelPrefix = QStringLiteral("内訳 P ");
    c.headerEveryRun = true;
    c.headerCounted = false;
    c.progressAfterLoad = {50};
    return With_Header_Page(std::move(c), headerFile, {Estimate_Header(), Estimate_Line(Spec_Field::Left_Out), title},
                            [closing = std::move(closing)](Field_Map m, int lines) {
                                return std::make_shared<Breakdown_Gather>(std::move(m), lines, closing, kHeaderLines);
                            });
}

Module_Config Invoice_Of(Module_Config c)
{
    c.block.invoice = true;
    c.blockPage = Header_Page(c.shape.families, true);
    c.shape.headers += Invoice_Names();
    c.printDated = true;
    return c;
}

} // namespace Reports
