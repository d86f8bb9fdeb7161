// The first page of each module as it prints an estimate, drawn at 300 dpi
// with the printed form hidden: every field the page fills shows ink inside
// its own box, and no ink lies outside the boxes of the filled fields (and of
// the template's own captions inside the data frame).
#include "PA4Hyoushi1.h"
#include "PB5Hyoushi1.h"
#include "PMA4MTate1.h"
#include "PMA4Tate1.h"
#include "PMHisago383.h"
#include "PMLA4J1.h"
#include "PMA4Yoko1.h"
#include "PMB5Yoko1.h"
#include "PUA4SMTate1.h"
#include "PUA4Tate1.h"
#include "PUHisago383.h"
#include "PULA4J1.h"
#include "PUA4Yoko1.h"
#include "PUB5Yoko1.h"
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

struct Ink : Module_Test {};

// Page `page` of `pdf`, printed with the form hidden from `templateFile`
// on a sheet of `width` × `height` mm: every field that `expected` fills
// shows ink inside its box, and nothing is drawn outside the filled boxes
// and the template's own texts in the data frame.
void Expect_Ink_Inside_Filled_Boxes(const QString& pdf, int page, const Page_Buffer& expected,
                                    const QString& templateFile, double width, double height)
{
    SCOPED_TRACE("page " + std::to_string(page));
    const QImage image = Render(pdf, page);
    ASSERT_FALSE(image.isNull()) << "pdftoppm (poppler-utils) is needed";
    // Within half a millimetre: JIS B5 comes out as 729 × 516 pt, 257.2 × 182.0 mm.
    EXPECT_NEAR(image.width(), Px(width), Px(0.5));
    EXPECT_NEAR(image.height(), Px(height), Px(0.5));

    const auto boxes = Object_Boxes(templateFile, expected.Shape().Names());
    std::vector<QRect> filled;
    int fields = 0;
    for (int i = 0; i < expected.Size(); ++i) {
        if (expected.At(i).trimmed().isEmpty())
            continue;
        ++fields;
        const Box& b = boxes.at(expected.Name(i));
        const QRect r(QPoint(Px(b.left), Px(b.top)), QPoint(Px(b.right) - 1, Px(b.bottom) - 1));
        filled.push_back(r.adjusted(-1, -1, 1, 1));
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += Inked(image.pixel(x, y)) ? 1 : 0;
        EXPECT_GT(ink, 0) << expected.Name(i).toStdString() << " shows nothing of \"" << expected.At(i).toStdString() << '"';
    }
    EXPECT_GT(fields, 20);
    // The template's own texts inside the data frame (the era caption) draw where they stand.
    QStringList own = Frame_Children(templateFile);
    for (const QString& name : expected.Shape().Names())
        own.removeAll(name);
    for (const auto& [name, b] : Object_Boxes(templateFile, own))
        filled.push_back(QRect(QPoint(Px(b.left), Px(b.top)), QPoint(Px(b.right), Px(b.bottom))).adjusted(-1, -1, 1, 1));

    EXPECT_EQ(Stray_Ink(image, filled), QString());
}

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
        Expect_Ink_Inside_Filled_Boxes(pdf, 1, Gather_All(module->Config(), e).front(), module->Config().templateFile,
                                       sheet.width, sheet.height);
    }
}

// A whole estimate on landscape paper, the breakdown and then the detail in
// one print run: every page on the paper of its size, and the first page of
// each module inked inside its boxes.
TEST_F(Ink, TheLandscapeEstimatesPrintOnTheirPaperInsideTheirBoxes)
{
    struct Case {
        const char* what;
        Report_Module& breakdown;
        Report_Module& detail;
        double width, height;
        bool renovation;      // the sample renovation estimate, else 40 items
        size_t breakdownPages, pages;   // 0: as the gathers make them
    };
    const Case cases[] = {{"B5, 40 items", PUB5Yoko1::Module(), PMB5Yoko1::Module(), 257, 182, false, 3, 8},
                          {"B5, the sample", PUB5Yoko1::Module(), PMB5Yoko1::Module(), 257, 182, true, 0, 0},
                          {"A4, 40 items", PUA4Yoko1::Module(), PMA4Yoko1::Module(), 297, 210, false, 3, 8},
                          {"A4, the sample", PUA4Yoko1::Module(), PMA4Yoko1::Module(), 297, 210, true, 0, 0}};
    const std::vector<Line> sample = Renovation_Lines(3);
    const Estimate renovation = Build(sample, Renovation_Amount(sample));
    const Estimate items = Build(Lines_Of(40, 1, QStringLiteral("項目"), 1000), 10000);   // a discount of 30,000
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Estimate& e = c.renovation ? renovation : items;
        const size_t breakdownPages = c.breakdownPages ? c.breakdownPages : Gather_All(c.breakdown.Config(), e).size();
        const size_t pages = c.pages ? c.pages : breakdownPages + Gather_All(c.detail.Config(), e).size();
        Take_Data(e);
        Module_Run run;
        run.control.hideForm = true;
        const QString pdf = QDir::current().absoluteFilePath(c.detail.Config().name + QStringLiteral(".pdf"));
        Module_Run::Open_Print(pdf);
        ASSERT_TRUE(run.Entry(c.breakdown, QStringLiteral("print")));
        EXPECT_EQ(size_t(run.pageNo), breakdownPages + 1);
        ASSERT_TRUE(run.Entry(c.detail, QStringLiteral("print")));
        Print_Run::Close();
        const auto printed = Pdf_Words(pdf);
        ASSERT_EQ(printed.size(), pages);
        for (const Pdf_Page& p : printed) {
            EXPECT_NEAR(p.width, c.width, 0.5);
            EXPECT_NEAR(p.height, c.height, 0.5);
        }
        const int firstDetail = int(breakdownPages) + 1;
        Expect_Ink_Inside_Filled_Boxes(pdf, 1, Gather_All(c.breakdown.Config(), e).front(),
                                       c.breakdown.Config().templateFile, c.width, c.height);
        Expect_Ink_Inside_Filled_Boxes(pdf, firstDetail, Gather_All(c.detail.Config(), e, 0, 0, firstDetail).front(),
                                       c.detail.Config().templateFile, c.width, c.height);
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

namespace {

// Longer than any stroke of a character at the sizes the addressee prints
// at: a run of ink this long along a pixel row is an underline.
constexpr int kUnderline_Run = 150;

struct Underlines {
    int count = 0;
    QStringList touching;   // where the row below starts right under one
};

// The underlines inside `box` and the two pixel rows below each: a clear
// gap holds no ink there.
Underlines Gaps_Below_Underlines(const QImage& image, const QRect& box)
{
    Underlines found;
    bool inLine = false;
    int from = 0, to = 0;
    for (int y = box.top(); y <= box.bottom() + 1; ++y) {
        int run = 0, longest = 0, end = 0;
        for (int x = box.left(); y <= box.bottom() && x <= box.right(); ++x) {
            run = Inked(image.pixel(x, y)) ? run + 1 : 0;
            if (run > longest) {
                longest = run;
                end = x;
            }
        }
        if (longest >= kUnderline_Run) {
            if (!inLine)
                from = end - longest + 1, to = end;
            inLine = true;
            continue;
        }
        if (!inLine)
            continue;
        inLine = false;
        ++found.count;
        for (int below = y; below < y + 2 && below < image.height(); ++below) {
            int ink = 0;
            for (int x = from; x <= to; ++x)
                ink += Inked(image.pixel(x, below)) ? 1 : 0;
            if (ink > 2)
                found.touching << QStringLiteral("%1 dots at %2 mm").arg(ink).arg(below * 25.4 / kDpi, 0, 'f', 2);
        }
    }
    return found;
}

} // namespace

// The addressee is underlined row by row: when it takes several rows, typed
// or wrapped, at its own size or shrunk, no underline runs along the tops
// of the row below it.
TEST_F(Ink, TheAddresseesUnderlinesKeepClearOfTheRowBelowAtEverySize)
{
    Declare1::Gengou = QStringLiteral("令和");
    const Estimate e = Build(Lines_Of(12, 1, QStringLiteral("項目")), 12000);
    struct Module_Case {
        Report_Module& module;
        QString file;
        QString block;   // the addressee's object
    };
    const Module_Case modules[] = {{PA4Hyoushi1::Module(), QStringLiteral("A4BHyou1.v30"), QStringLiteral("K_1")},
                                   {PB5Hyoushi1::Module(), QStringLiteral("B5BHyou1.v30"), QStringLiteral("K_1")},
                                   {PMA4MTate1::Module(), QStringLiteral("A4MTateM1.v30"), QStringLiteral("Ko_1")},
                                   {PUA4SMTate1::Module(), QStringLiteral("A4SMTateU1.v30"), QStringLiteral("Ko_1")}};
    struct Name_Case {
        const char* what;
        const char* company;
        const char* customer;
    };
    const Name_Case names[] = {
        {"two short rows", "見本不動産", "見本　一郎"},
        {"three typed rows", "見本不動産；営業部", "見本　一郎"},
        {"rows shrunk to fit", "株式会社山田工務店建設総合リフォームセンター；東日本営業本部", "山田太郎左衛門之助"},
        {"a name wrapped at the smallest size",
         "株式会社山田工務店建設総合リフォームセンター東日本営業本部関東第二支店住宅事業部営業第三課"
         "株式会社山田工務店建設総合リフォームセンター東日本営業本部関東第二支店住宅事業部営業第三課",
         "山田太郎左衛門之助"},
    };
    for (const Module_Case& m : modules)
        for (const Name_Case& n : names) {
            SCOPED_TRACE(m.file.toStdString() + ", " + n.what);
            Take_Data(e);
            Print_Run::Print_Data d = Print_Run::Data();
            d.Main001_Text2[1] = QString::fromUtf8(n.company);
            d.Main001_Text2[3] = QString::fromUtf8(n.customer);
            Print_Run::Set_Data(std::move(d));
            Module_Run run;
            const QString pdf = QDir::current().absoluteFilePath(m.module.Config().name + QStringLiteral("-underline.pdf"));
            Module_Run::Open_Print(pdf);
            ASSERT_TRUE(run.Entry(m.module, QStringLiteral("print")));
            Print_Run::Close();
            const QImage image = Render(pdf, 1);
            ASSERT_FALSE(image.isNull()) << "pdftoppm (poppler-utils) is needed";
            const Block_Page& page = *m.module.Config().blockPage;
            const Box b = Object_Boxes_In(m.file, page.layer, page.frameName, {m.block}).at(m.block);
            const QRect box(QPoint(Px(b.left), Px(b.top)), QPoint(Px(b.right) - 1, Px(b.bottom) - 1));
            const Underlines found = Gaps_Below_Underlines(image, box);
            EXPECT_GE(found.count, 2) << "each row underlined";
            EXPECT_TRUE(found.touching.isEmpty()) << found.touching.join(QStringLiteral("; ")).toStdString();
        }
}
