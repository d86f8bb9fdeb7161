// The first page of the sample estimate as each module prints it, drawn at
// 300 dpi with the printed form hidden: every field the page fills shows ink
// inside its own box, and no ink lies outside the boxes of the filled fields
// (and of the template's own captions inside the data frame).
#include "PMA4Tate1.h"
#include "PMHisago383.h"
#include "PMLA4J1.h"
#include "PUA4Tate1.h"
#include "PUHisago383.h"
#include "PULA4J1.h"
#include "ReportRunSupport.h"

#include <QImage>

using namespace Reports;
using namespace rt_fixture;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

constexpr int kDpi = 300;

int Px(double mm) { return int(std::lround(mm / 25.4 * kDpi)); }

QImage Render(const QString& pdf, int page)
{
    const QString prefix = pdf + QStringLiteral("-") + QString::number(page);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-f"),
                                          QString::number(page), QStringLiteral("-l"), QString::number(page),
                                          QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    p.waitForFinished(120000);
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

bool Inked(QRgb c) { return qGray(c) < 192; }

struct Ink : Module_Test {};

} // namespace

TEST_F(Ink, EveryFilledFieldInksInsideItsBoxAndNothingElseIsDrawn)
{
    const std::vector<Line> lines = Renovation_Lines(3);
    const Estimate e = Build(lines, Renovation_Amount(lines));
    struct Sheet {
        Report_Module* module;
        double width, height;   // mm
        bool hideForm;          // the test hides the printed form; the continuous form's own layout does
    };
    const Sheet sheets[] = {
        {&PUA4Tate1::Module(), 210, 297, true},    {&PMA4Tate1::Module(), 210, 297, true},
        {&PUHisago383::Module(), 381, 279.4, false}, {&PMHisago383::Module(), 381, 279.4, false},
        {&PULA4J1::Module(), 297, 210, true},      {&PMLA4J1::Module(), 297, 210, true},
    };
    for (const Sheet& sheet : sheets) {
        Report_Module* module = sheet.module;
        SCOPED_TRACE(module->Config().name.toStdString());
        Take_Data(e);
        Module_Run run;
        run.control.hideForm = sheet.hideForm;
        const QString pdf = QDir::current().absoluteFilePath(module->Config().name + QStringLiteral(".pdf"));
        Module_Run::Open_Print(pdf);
        ASSERT_TRUE(run.Entry(*module, QStringLiteral("print")));
        Print_Run::Close();

        const QImage image = Render(pdf, 1);
        ASSERT_FALSE(image.isNull()) << "pdftoppm (poppler-utils) is needed";
        EXPECT_NEAR(image.width(), Px(sheet.width), 2);
        EXPECT_NEAR(image.height(), Px(sheet.height), 2);

        const Page_Buffer page = Gather_All(module->Config(), e).front();
        const auto boxes = Object_Boxes(module->Config().templateFile, module->Config().shape.Names());
        std::vector<QRect> filled;
        int fields = 0;
        for (int i = 0; i < page.Size(); ++i) {
            if (page.At(i).trimmed().isEmpty())
                continue;
            ++fields;
            const Box& b = boxes.at(page.Name(i));
            const QRect r(QPoint(Px(b.left), Px(b.top)), QPoint(Px(b.right) - 1, Px(b.bottom) - 1));
            filled.push_back(r.adjusted(-1, -1, 1, 1));
            int ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ink += Inked(image.pixel(x, y)) ? 1 : 0;
            EXPECT_GT(ink, 0) << page.Name(i).toStdString() << " shows nothing of \"" << page.At(i).toStdString() << '"';
        }
        EXPECT_GT(fields, 20);
        // The template's own texts inside the data frame (the era caption) draw where they stand.
        QStringList own = Frame_Children(module->Config().templateFile);
        for (const QString& name : module->Config().shape.Names())
            own.removeAll(name);
        for (const auto& [name, b] : Object_Boxes(module->Config().templateFile, own))
            filled.push_back(QRect(QPoint(Px(b.left), Px(b.top)), QPoint(Px(b.right), Px(b.bottom))).adjusted(-1, -1, 1, 1));

        int stray = 0;
        QPoint first;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (!Inked(image.pixel(x, y)))
                    continue;
                const QPoint p(x, y);
                if (std::none_of(filled.begin(), filled.end(), [&](const QRect& r) { return r.contains(p); })) {
                    if (stray++ == 0)
                        first = p;
                }
            }
        EXPECT_EQ(stray, 0) << "ink outside the filled boxes, first at " << first.x() * 25.4 / kDpi << " mm, "
                            << first.y() * 25.4 / kDpi << " mm";
    }
}
