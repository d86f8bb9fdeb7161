// The first page of the sample estimate as each module prints it, drawn at
// 300 dpi with the printed form hidden: every field the page fills shows ink
// inside its own box, and no ink lies outside the boxes of the filled fields
// (and of the template's own captions inside the data frame).
#include "PA4Hyoushi1.h"
#include "PB5Hyoushi1.h"
#include "PMA4MTate1.h"
#include "PMA4Tate1.h"
#include "PUA4Tate1.h"
#include "ReportRunSupport.h"

#include <QImage>

using namespace Reports;
using namespace rt_fixture;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

constexpr int kDpi = 300;

int Px(double mm) { return int(std::lround(mm / 25.4 * kDpi)); }

QImage Render(const QString& pdf, int page) { return Render_Page(pdf, page, kDpi); }

bool Inked(QRgb c) { return qGray(c) < 192; }

// Where the first dot of ink outside every allowed box lies, "" when none does.
QString Stray_Ink(const QImage& image, const std::vector<QRect>& allowed)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (!Inked(image.pixel(x, y)))
                continue;
            const QPoint p(x, y);
            if (std::none_of(allowed.begin(), allowed.end(), [&](const QRect& r) { return r.contains(p); }))
                return QStringLiteral("ink outside the boxes, first at %1 mm, %2 mm")
                    .arg(x * 25.4 / kDpi, 0, 'f', 1)
                    .arg(y * 25.4 / kDpi, 0, 'f', 1);
        }
    return QString();
}

struct Ink : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    void SetUp() override
    {
        Declare1::Reset();
        Print_Run::Reset();
        Declare1::Data_Path = Templates_Folder() + u'/';
    }
    void TearDown() override { Print_Run::Reset(); }
};

} // namespace

TEST_F(Ink, EveryFilledFieldInksInsideItsBoxAndNothingElseIsDrawn)
{
    const std::vector<Line> lines = Renovation_Lines(3);
    const Estimate e = Build(lines, Renovation_Amount(lines));
    for (Report_Module* module : {&PUA4Tate1::Module(), &PMA4Tate1::Module()}) {
        SCOPED_TRACE(module->Config().name.toStdString());
        Take_Data(e);
        Module_Run run;
        run.control.hideForm = true;
        const QString pdf = QDir::current().absoluteFilePath(module->Config().name + QStringLiteral(".pdf"));
        Module_Run::Open_Print(pdf);
        ASSERT_TRUE(run.Entry(*module, QStringLiteral("print")));
        Print_Run::Close();

        const QImage image = Render(pdf, 1);
        ASSERT_FALSE(image.isNull()) << "pdftoppm (poppler-utils) is needed";
        EXPECT_NEAR(image.width(), Px(210), 2);
        EXPECT_NEAR(image.height(), Px(297), 2);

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

        EXPECT_EQ(Stray_Ink(image, filled), QString());
    }
}

TEST_F(Ink, TheCoversAndTheHeaderPageInkEveryFilledFieldInsideItsBox)
{
    Declare1::Gengou = QStringLiteral("令和");
    const Estimate e = Build(Lines_Of(12, 1, QStringLiteral("項目")), 12000);
    struct Case {
        Report_Module& module;
        QString file;
        bool hideForm;   // the header page's data lie apart from its form
    };
    const Case cases[] = {{PA4Hyoushi1::Module(), QStringLiteral("A4BHyou1.v30"), false},
                          {PB5Hyoushi1::Module(), QStringLiteral("B5BHyou1.v30"), false},
                          {PMA4MTate1::Module(), QStringLiteral("A4MTateM1.v30"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        Take_Data(e);   // the sample's addressee, amounts with tax, dates and company
        Module_Run run;
        run.control.hideForm = c.hideForm;
        const QString pdf = QDir::current().absoluteFilePath(c.module.Config().name + QStringLiteral("-ink.pdf"));
        Module_Run::Open_Print(pdf);
        ASSERT_TRUE(run.Entry(c.module, QStringLiteral("print")));
        Print_Run::Close();
        EXPECT_TRUE(prompter.asked.empty());
        const QImage image = Render(pdf, 1);
        ASSERT_FALSE(image.isNull()) << "pdftoppm (poppler-utils) is needed";

        // The one page's buffer is the module's after the run (12 rows fit the header page).
        const Block_Page& page = *c.module.Config().blockPage;
        const auto boxes = Object_Boxes_In(c.file, page.layer, page.frameName, page.texts);
        int fields = 0;
        for (const QString& name : page.texts) {
            const QString text = c.module.Page_Buf.Text(name);
            if (text.trimmed().isEmpty())
                continue;
            ++fields;
            EXPECT_GT(Ink_In(image, boxes.at(name), kDpi), 0) << name.toStdString() << " shows nothing of \""
                                                              << text.toStdString() << '"';
        }
        EXPECT_GT(fields, 20);
        // No ink outside the objects of the data frame: no text runs out of its box.
        std::vector<QRect> allowed;
        for (const QString& name : Frame_Children_In(c.file, page.layer, page.frameName)) {
            std::map<QString, Box> one;
            try {
                one = Object_Boxes_In(c.file, page.layer, page.frameName, {name});
            } catch (const std::exception&) {
                continue;   // a rule has no box; it draws no text
            }
            const Box& b = one.at(name);
            allowed.push_back(QRect(QPoint(Px(b.left), Px(b.top)), QPoint(Px(b.right), Px(b.bottom))).adjusted(-2, -2, 2, 2));
        }
        EXPECT_EQ(Stray_Ink(image, allowed), QString()) << "no text runs out of its box";
    }
}
