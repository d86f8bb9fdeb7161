// Every module printed with every text at the full length the screens and
// the database take, in full-width and in half-width letters: no character
// cut at its box and no text over another in the PDF, each text whole or
// its beginning ending in "…", and the company profile at the lengths its
// boxes take printed whole on every document.
#include "PA4Hyoushi1.h"
#include "PA4Hyoushi2.h"
#include "PB5Hyoushi1.h"
#include "PB5Hyoushi2.h"
#include "PMA4MTate1.h"
#include "PMA4MTate2.h"
#include "PMA4SMTate1.h"
#include "PMA4Tate1.h"
#include "PMA4Yoko1.h"
#include "PMB5Yoko1.h"
#include "PMHisago383.h"
#include "PMLA4J1.h"
#include "PUA4MTate1.h"
#include "PUA4MTate2.h"
#include "PUA4SMTate1.h"
#include "PUA4Tate1.h"
#include "PUA4Yoko1.h"
#include "PUB5Yoko1.h"
#include "PUHisago383.h"
#include "PULA4J1.h"
#include "ReportFit.h"
#include "ReportRunSupport.h"

#include "ProfileBoxes.h"

#include <QDir>
#include <QProcess>

#include <iostream>

using namespace Reports;
using namespace rt_fixture;

namespace {

const auto* env = ::testing::AddGlobalTestEnvironment(new Report_Environment);

struct Full_Lengths : Module_Test {
    void SetUp() override
    {
        Module_Test::SetUp();
        Declare1::Gengou = QStringLiteral("令和");
    }
};

// The letters a text is made of: a run of the pattern cut to the length.
struct Letters {
    const char* what;
    QString pattern;
    QString Of(int n) const
    {
        QString out;
        while (out.size() < n)
            out += pattern;
        return out.left(n);
    }
};
const Letters kLetters[] = {
    {"full-width", QStringLiteral("既存床材撤去・処分（産廃）下地合板張り、ＬＥＤ照明器具交換工事一式")},
    {"half-width", QStringLiteral("Aluminium sash W1820xH2000 (Low-E), ")},
};

// The lengths the screens and the database take.
constexpr int kName = 100, kSpec = 100, kUnit = 10, kRemarks = 100;
constexpr int kConstruction = 100, kSite = 200, kOutline = 100, kPayment = 80;
constexpr int kCustomer = 80, kCustomerAddress = 120;

std::vector<Line> Long_Lines(const Letters& l)
{
    std::vector<Line> lines;
    for (int item = 0; item < 4; ++item) {
        Line top{1, l.Of(kName), 1, 700, 7000};
        top.spec = l.Of(kSpec);
        top.unit = l.Of(kUnit);
        top.remarks = l.Of(kRemarks);
        lines.push_back(top);
        for (int k = 0; k < 7; ++k) {
            Line line{2, l.Of(kName), 1, 1000, 1000};
            line.spec = l.Of(kSpec);
            line.unit = l.Of(kUnit);
            line.remarks = l.Of(kRemarks);
            lines.push_back(line);
        }
    }
    return lines;
}

// The print command's data: the header, the customer and the company at
// their full lengths.
void Take_Long_Data(const Estimate& e, const Letters& l)
{
    using namespace Profile_Boxes;
    Take_Data(e);
    Print_Run::Print_Data d = Print_Run::Data();
    d.Main001_Text1[11] = l.Of(kConstruction);
    d.Main001_Text5[0] = l.Of(kSite);
    d.Main001_Text5[1] = l.Of(kOutline);
    d.Main001_Text5[2] = l.Of(kPayment);
    d.Main001_Text2[1] = l.Of(kCustomer);
    d.Main001_Text2[3] = l.Of(kCustomer);
    d.Main001_Text2[5] = l.Of(kCustomerAddress);
    d.Main001_Text2[4] = QStringLiteral("100-0001");
    d.User_Data = {l.Of(kCompany_Line) + QStringLiteral("；") + l.Of(kCompany_Line),
                   QString(kPostcode_First, u'1') + u'-' + QString(kPostcode_Second, u'2'),
                   l.Of(kAddress_Line) + QStringLiteral("；") + l.Of(kAddress_Line),
                   l.Of(kPhone),
                   l.Of(kPhone),
                   QString(),
                   QString()};
    d.Kouza1 = d.Kouza2 = d.Kouza3 = l.Of(kBank_Line);
    d.Kaisha_Keishou = 1;
    d.Kokyaku_Keishou = 3;
    d.Zei_flg = 1;
    d.Waku_Color = QStringLiteral("黒");
    Print_Run::Set_Data(d);
}

struct Module_Case {
    const char* name;
    Report_Module& module;
};
std::vector<Module_Case> All_Modules()
{
    return {{"PMA4Tate1", PMA4Tate1::Module()},     {"PUA4Tate1", PUA4Tate1::Module()},
            {"PMA4Yoko1", PMA4Yoko1::Module()},     {"PUA4Yoko1", PUA4Yoko1::Module()},
            {"PMB5Yoko1", PMB5Yoko1::Module()},     {"PUB5Yoko1", PUB5Yoko1::Module()},
            {"PA4Hyoushi1", PA4Hyoushi1::Module()}, {"PA4Hyoushi2", PA4Hyoushi2::Module()},
            {"PB5Hyoushi1", PB5Hyoushi1::Module()}, {"PB5Hyoushi2", PB5Hyoushi2::Module()},
            {"PMA4MTate1", PMA4MTate1::Module()},   {"PMA4MTate2", PMA4MTate2::Module()},
            {"PUHisago383", PUHisago383::Module()}, {"PMHisago383", PMHisago383::Module()},
            {"PULA4J1", PULA4J1::Module()},         {"PMLA4J1", PMLA4J1::Module()},
            {"PMA4SMTate1", PMA4SMTate1::Module()}, {"PUA4SMTate1", PUA4SMTate1::Module()},
            {"PUA4MTate1", PUA4MTate1::Module()},   {"PUA4MTate2", PUA4MTate2::Module()}};
}

// The names of the top objects of a layer.
QStringList Frame_Names(CWRReport& report, int layer)
{
    QStringList names;
    const auto l = report.Layer(layer);
    const int32_t n = l->ObjectCount();
    for (int32_t i = 1; i <= n; ++i)
        names << l->WRObject(Value::i4(i))->Name();
    return names;
}

// The texts of every object of the data frames of a page as it is sent.
std::map<QString, QString> Page_Texts(CWRReport& report)
{
    std::map<QString, QString> texts;
    // A cover holds its data in the form's frame and has no frame on layer 2.
    const bool cover = !Frame_Names(report, 2).contains(QStringLiteral("L2F01"));
    for (const auto& [layer, frameName] : {std::pair{1, "L1F01"}, std::pair{2, "L2F01"}}) {
        if (layer == 2 && cover)
            continue;
        const auto frame = report.Layer(layer)->WRObject(Value::str(QString::fromLatin1(frameName)));
        const int32_t n = frame->ObjectCount();
        for (int32_t i = 1; i <= n; ++i) {
            const auto object = frame->WRObject(Value::i4(i));
            if (object->Type() == kt::control::wrOBJECTTYPE_TEXT && object->Visible())
                texts[object->Name()] = object->Text();
        }
    }
    return texts;
}

// What is wrong with a printed text against the letters it was made of: a
// text may be whole, or its beginning and "…". Each typed line (a row the
// fill broke at ";") is a run of the letters, whole up to the last, with the
// indentation, the honorific or the postcode mark the fill adds.
QString Beginning_Fault(const QString& printed, const Letters& l)
{
    if (!printed.endsWith(kShortened_Mark))
        return printed.contains(kShortened_Mark) ? QStringLiteral("a mark inside the text") : QString();
    const QStringList rows = printed.chopped(1).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QString row = rows[i];
        while (!row.isEmpty() && (row[0] == QChar(0x3000) || row[0] == u' '))
            row.remove(0, 1);
        for (const QString& added : {QStringLiteral(" 御中"), QStringLiteral(" 様")})
            if (row.endsWith(added))
                row.chop(added.size());
        if (row.isEmpty())
            continue;
        const QString run = l.Of(int(row.size()));
        if (row != run)
            return QStringLiteral("row %1 \"%2\" is no beginning of the text").arg(i + 1).arg(row);
    }
    return QString();
}

// Runs one of the PDF checks of tools/checks on each file, all at once; the
// output of those that fail.
QStringList Pdf_Tool_Faults(const QString& tool, const QStringList& pdfs)
{
    QStringList faults;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString& pdf : pdfs) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(OB_SOURCE_DIR "/tools/checks/") + tool, {pdf});
        runs.push_back(std::move(p));
    }
    for (qsizetype i = 0; i < pdfs.size(); ++i) {
        QProcess& p = *runs[size_t(i)];
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            faults << QFileInfo(pdfs[i]).fileName() + QStringLiteral(": ") + QString::fromUtf8(p.readAll()).trimmed();
    }
    return faults;
}

// The company block at the lengths the profile window takes prints whole
// wherever a document prints it.
const QStringList kProfile_Fields{QStringLiteral("U_1"),   QStringLiteral("U_2"),   QStringLiteral("U_3"),
                                  QStringLiteral("U_4"),   QStringLiteral("U_5"),   QStringLiteral("Furi1"),
                                  QStringLiteral("Furi2"), QStringLiteral("Furi3"), QStringLiteral("Furi5")};

} // namespace

TEST_F(Full_Lengths, EveryModulePrintsEveryTextWholeOrItsBeginningWithTheMarkAndNothingCutOrOver)
{
    QStringList pdfs;
    for (const Letters& l : kLetters) {
        const Estimate e = Build(Long_Lines(l));
        int shortened = 0;
        for (const Module_Case& c : All_Modules()) {
            SCOPED_TRACE(std::string(c.name) + ", " + l.what);
            Take_Long_Data(e, l);
            Module_Run run;
            std::vector<std::map<QString, QString>> pages;
            run.onSend = [&](CWRReport& report) { pages.push_back(Page_Texts(report)); };
            const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("%1-%2.pdf").arg(QString::fromLatin1(c.name),
                                                                                                  QString::fromLatin1(l.what)));
            Module_Run::Open_Print(pdf);
            ASSERT_TRUE(run.Entry(c.module, QStringLiteral("print")));
            Print_Run::Close();
            ASSERT_FALSE(pages.empty());
            EXPECT_TRUE(prompter.asked.empty()) << prompter.texts().join(u'|').toStdString();
            pdfs << pdf;
            for (size_t p = 0; p < pages.size(); ++p)
                for (const auto& [name, text] : pages[p]) {
                    EXPECT_EQ(Beginning_Fault(text, l), QString())
                        << "page " << p + 1 << ' ' << name.toStdString() << ": \"" << text.toStdString() << "\"";
                    if (kProfile_Fields.contains(name))
                        EXPECT_FALSE(text.endsWith(kShortened_Mark))
                            << "page " << p + 1 << ' ' << name.toStdString() << ": \"" << text.toStdString() << "\"";
                    shortened += text.endsWith(kShortened_Mark) ? 1 : 0;
                }
        }
        EXPECT_GT(shortened, 0) << l.what << ": texts longer than their boxes hold at the smallest size";
    }
    EXPECT_EQ(Pdf_Tool_Faults(QStringLiteral("pdf-clipped-text"), pdfs), QStringList());
    EXPECT_EQ(Pdf_Tool_Faults(QStringLiteral("pdf-no-overlap"), pdfs), QStringList());
}

namespace {

// The longest run of one full-width character that `object` prints whole
// at `smallest` points or above.
int Longest_Whole(CWRObject& object, double mmPerUnit, double smallest)
{
    const double own = object.FontSize();
    int fits = 0, fails = 401;
    while (fails - fits > 1) {
        const int middle = (fits + fails) / 2;
        const Fitted f = Fit_Text(object, QString(middle, QChar(0x6F22)), own, smallest, mmPerUnit);
        object.setFontSize(own);
        (f.shortened ? fails : fits) = middle;
    }
    return fits;
}

} // namespace

// How much of a full-width text each box prints whole at 7 and at 5 points
// (the closing note's table): 5 points holds more than 7 everywhere, and
// every 名称 and 規格 cell holds at least the 40 characters it held at 7.
TEST_F(Full_Lengths, EachBoxPrintsMoreOfAFullWidthTextWholeAtFiveThanAtSevenPoints)
{
    const QStringList lineFamilies{QStringLiteral("M_"), QStringLiteral("K_"), QStringLiteral("T_"), QStringLiteral("Te_")};
    const QStringList blockFields{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
                                  QStringLiteral("7")};
    for (const Module_Case& c : All_Modules()) {
        const Module_Config& config = c.module.Config();
        struct Page {
            QString file;
            int layer;
            QString frame;
            QStringList names;
        };
        std::vector<Page> pages;
        QStringList lineNames;
        for (const QString& family : lineFamilies)
            if (config.shape.families.contains(family))
                lineNames << family + u'1';
        if (!config.onePage)
            pages.push_back({config.templateFile, 2, QStringLiteral("L2F01"), lineNames});
        if (config.blockPage) {
            QStringList names = config.onePage ? QStringList() : lineNames;
            for (const QString& n : blockFields)
                names << config.block.prefix + n;
            names << QStringLiteral("U_1") << QStringLiteral("U_3");
            if (config.block.invoice)
                names << QStringLiteral("Furi1");
            const QString file = config.onePage ? config.templateFile : config.headerTemplateFile;
            pages.push_back({file, config.blockPage->layer, config.blockPage->frameName, names});
        }
        for (const Page& p : pages) {
            auto report = Print_Run::VE3ZOZO1().LoadReport(Templates_Folder() + u'/' + p.file);
            ASSERT_TRUE(report) << p.file.toStdString();
            const double mm = Mm_Per_Unit(*report);
            const auto frame = report->Layer(p.layer)->WRObject(Value::str(p.frame));
            QStringList row;
            for (const QString& name : p.names) {
                const auto object = frame->WRObject(Value::str(name));
                const int at7 = Longest_Whole(*object, mm, 7), at5 = Longest_Whole(*object, mm, 5);
                row << QStringLiteral("%1 %2/%3").arg(name).arg(at7).arg(at5);
                EXPECT_TRUE(at5 > at7 || at7 == 400) << c.name << ' ' << p.file.toStdString() << ' ' << name.toStdString();
                if (name == QLatin1String("M_1") || name == QLatin1String("K_1"))
                    EXPECT_GE(at7, 40) << c.name << ' ' << p.file.toStdString() << ' ' << name.toStdString();
            }
            std::cout << c.name << ' ' << p.file.toStdString() << ": " << row.join(QStringLiteral(", ")).toStdString() << '\n';
            report->Delete();
        }
    }
}
