/*
 * Builds the settings of a cover module and the page description its fill works from. One list of
 * object names serves both the page's layout and texts and the configuration's headers, so a name
 * added there reaches all of them.
 */
#include "ReportCover.h"

namespace Reports {

namespace {

// The cover's objects in the order its layout and fill visit them.
QStringList Cover_Objects()
{
    QStringList names{QStringLiteral("H_1"), QStringLiteral("H_2"), QStringLiteral("H_3"), QStringLiteral("H_4"),
                      QStringLiteral("Zei_4"), QStringLiteral("Zei_5")};
    for (int i = 1; i <= 8; ++i)
        names << QStringLiteral("K_") + QString::number(i);
    for (int i = 1; i <= 5; ++i)
        names << QStringLiteral("U_") + QString::number(i);
    names << QStringLiteral("YUBIN") << QStringLiteral("TEL") << QStringLiteral("FAX");
    return names;
}

std::shared_ptr<const Block_Page> Cover_Page()
{
    auto page = std::make_shared<Block_Page>();
    page->layer = 1;
    page->frameName = QStringLiteral("L1F01");
    const QStringList all = Cover_Objects();
    QStringList sized = all;
    // The three names leave only the second layout list; they stay in the first and fourth, and
    // K_1 gets the last list to itself.
    for (const char* own : {"K_1", "K_2", "U_1"})   // the addressee keeps its size, amount and company take 16
        sized.removeAll(QString::fromLatin1(own));
    // The lists are told apart by position alone, so their order must stay.
    page->layout = {all, sized, {QStringLiteral("K_2"), QStringLiteral("U_1")}, all, {QStringLiteral("K_1")}};
    page->texts = all;
    page->label = QStringLiteral("表紙");
    return page;
}

} // namespace

Module_Config Cover_Config(const QString& name, const QString& paper, int variant)
{
    const QString n = QString::number(variant);
    Module_Config c;
    c.name = name;
    c.templateFile = paper + QStringLiteral("BHyou") + n + QStringLiteral(".v30");
    // The letter goes before the whole file name: paper "A4" and variant 1 give "A4BHyou1.v30" and
    // "QA4BHyou1.v30".
    c.eraTemplateFile = u'Q' + c.templateFile;
    c.blueTemplateFile = paper + QStringLiteral("CHyou") + n + QStringLiteral(".v30");
    c.blueEraTemplateFile = u'Q' + c.blueTemplateFile;
    c.frameName = QStringLiteral("L1F01");
    c.shape.headers = Cover_Objects();
    c.onePage = true;
    c.block = {QStringLiteral("K_"), Date_Form::Cover};
    c.blockPage = Cover_Page();
    return c;
}

} // namespace Reports
