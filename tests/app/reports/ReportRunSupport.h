// The report modules on the real report control: the shipped templates
// generated into a scratch folder, a private spooler without queues (so the
// pseudo printer "PDF" writes every job to a file), a control that records
// its loads, runs of the modules in the print run, and the words of the
// printed PDF with their places in millimetres.
#pragma once

#include "ReportFixture.h"
#include "ReportModule.h"
#include "SamplePrint.h"

#include "Declare1.h"
#include "PrintRun.h"
#include "ReportModules.h"

#include "forms/Prompter.h"
#include "private_cups.h"
#include "spooler/PrintJob.h"

#include "CWRLayer.h"
#include "CWRObject.h"
#include "CWRReport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace rt_fixture {

using kt::control::CWRObject;
using kt::control::CWRReport;
using kt::control::Value;

inline QString Templates_Folder() { return QDir::current().absoluteFilePath(QStringLiteral("templates")); }

// The spooler without queues, so that "PDF" writes every job to a file,
// once per test binary (the templates are the data folder's).
struct Spooler_Environment : ::testing::Environment {
    ob::testing::PrivateCups* spooler = nullptr;
    void SetUp() override
    {
        spooler = new ob::testing::PrivateCups;
        ASSERT_TRUE(spooler->start()) << spooler->error().toStdString();
    }
    void TearDown() override
    {
        delete spooler;
        spooler = nullptr;
    }
};

// The spooler and the templates, once per test binary.
struct Report_Environment : ::testing::Environment {
    ob::testing::PrivateCups* spooler = nullptr;
    void SetUp() override
    {
        spooler = new ob::testing::PrivateCups;
        ASSERT_TRUE(spooler->start()) << spooler->error().toStdString();
        QDir(Templates_Folder()).removeRecursively();
        QDir().mkpath(Templates_Folder());
        QProcess p;
        p.start(QStringLiteral(OB_BIN_DIR "/ob_report_templates"), {Templates_Folder()});
        ASSERT_TRUE(p.waitForFinished(180000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    void TearDown() override
    {
        Print_Run::Reset();
        Print_Run::Set_Control(nullptr);
        delete spooler;
        spooler = nullptr;
    }
};

// A test of modules on the report control: a fresh print run with the
// templates as the data folder, its messages answered by the prompter.
struct Module_Test : ::testing::Test {
    ob::forms::ScriptedPrompter prompter;
    void SetUp() override
    {
        Declare1::Reset();
        Print_Run::Reset();
        Declare1::Data_Path = Templates_Folder() + u'/';
    }
    void TearDown() override { Print_Run::Reset(); }
};

// The program's control with every load of the run recorded; `hideForm` hides the
// printed form (frame "L1F01") of each loaded report, so that a page shows
// the data alone.
class Recording_Control final : public Reports::Report_Control {
public:
    QStringList loads;
    bool hideForm = false;

    std::shared_ptr<CWRReport> LoadReport(const QString& path) override
    {
        if (!Print_Run::Looking())   // the look before a run loads what the run then loads
            loads << QFileInfo(path).fileName();
        auto report = Print_Run::VE3ZOZO1().LoadReport(path);
        if (hideForm)
            report->Layer(1)->WRObject(Value::str(QStringLiteral("L1F01")))->setVisible(false);
        return report;
    }
    int32_t LastError() override { return Print_Run::VE3ZOZO1().LastError(); }
    QString LastErrorText() override { return Print_Run::VE3ZOZO1().LastErrorText(); }
    void ClearLastError() override { Print_Run::VE3ZOZO1().ClearLastError(); }
};

// The texts of the named data objects of a report, by name.
inline std::map<QString, QString> Object_Texts(CWRReport& report, const QStringList& names)
{
    std::map<QString, QString> texts;
    auto frame = report.Layer(2)->WRObject(Value::str(QStringLiteral("L2F01")));
    for (const QString& name : names)
        texts[name] = frame->WRObject(Value::str(name))->Text();
    return texts;
}

// A data folder named `name` holding every shipped template but `missing`;
// the print command then reads its templates there.
inline void Use_Templates_Without(const QString& missing, const QString& name)
{
    const QString folder = QDir::current().absoluteFilePath(name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const QString& f : QDir(Templates_Folder()).entryList({QStringLiteral("*.v30")}, QDir::Files))
        if (f != missing)
            QFile::copy(Templates_Folder() + u'/' + f, folder + u'/' + f);
    Declare1::Data_Path = folder + u'/';
}

// A black logo of 120 by 120 pixels saved as `name` among the templates.
inline bool Save_Logo(const QString& name)
{
    QImage logo(120, 120, QImage::Format_RGB32);
    logo.fill(Qt::black);
    return logo.save(Templates_Folder() + u'/' + name, "BMP");
}

inline void Take_Data(const Estimate& e, int32_t kaipage = 0, int16_t zero = 0) { Take_Print_Data(e, kaipage, zero); }

// A control in front of a recording one that changes every report it loads
// before the module sees it (an object deleted, one made bold); `alter` gets
// the report and the number of the load, from 1.
class Altering_Control final : public Reports::Report_Control {
public:
    Recording_Control& inner;
    std::function<void(CWRReport& report, int load)> alter;

    Altering_Control(Recording_Control& recording, std::function<void(CWRReport&, int)> change)
        : inner(recording), alter(std::move(change))
    {
    }
    std::shared_ptr<CWRReport> LoadReport(const QString& path) override
    {
        auto report = inner.LoadReport(path);
        if (report && alter)
            alter(*report, int(inner.loads.size()));
        return report;
    }
    int32_t LastError() override { return inner.LastError(); }
    QString LastErrorText() override { return inner.LastErrorText(); }
    void ClearLastError() override { inner.ClearLastError(); }
};

using Changing_Control = Altering_Control;

// The child `name` of the data frame of a loaded report.
inline std::shared_ptr<CWRObject> Data_Object(CWRReport& report, const QString& name)
{
    return report.Layer(2)->WRObject(Value::str(QStringLiteral("L2F01")))->WRObject(Value::str(name));
}

// One page as a module sent it: its label and what its header showed.
struct Sent_Page {
    QString mode;
    QString label;
    // The texts of the recorded objects of the data frame, "" for a hidden one.
    std::map<QString, QString> texts;
    QString Text(const QString& name) const
    {
        const auto it = texts.find(name);
        return it == texts.end() ? QString() : it->second;
    }
};

// A run of module entries in one print command, mode "print" into `pdf` or
// mode "view" into a preview window of its own.
struct Module_Run {
    Recording_Control control;
    std::vector<Sent_Page> sent;
    std::vector<int> progress;
    int32_t pageNo = 1;
    // Each sent page records the texts of every object of "L2F01".
    bool recordTexts = false;

    Module_Run() { Reports::Set_Report_Control(&control); }
    ~Module_Run() { Reports::Set_Report_Control(nullptr); }

    // Reads the report as each page is sent (before it goes out).
    std::function<void(CWRReport&)> onSend;

    Reports::Run_Host Host()
    {
        Reports::Run_Host host = Reports::Program_Host();
        auto send = host.sendPage;
        host.sendPage = [this, send](const QString& mode, const std::shared_ptr<CWRReport>& report, const QString& label) {
            Sent_Page page{mode, label, {}};
            if (recordTexts) {
                const auto frame = report->Layer(2)->WRObject(Value::str(QStringLiteral("L2F01")));
                const int32_t n = frame->ObjectCount();
                for (int32_t i = 1; i <= n; ++i) {
                    const auto object = frame->WRObject(Value::i4(i));
                    if (object->Name().startsWith(QStringLiteral("I_")))
                        continue;   // a picture has no text
                    page.texts[object->Name()] = object->Visible() ? object->Text() : QString();
                }
            }
            sent.push_back(page);
            if (onSend)
                onSend(*report);
            send(mode, report, label);
        };
        host.progress = [this](int value) { progress.push_back(value); };
        return host;
    }
    bool Entry(Reports::Report_Module& module, QString mode)
    {
        Reports::Run_Host host = Host();
        int16_t reserved = 0;
        return module.Print_Main_RTN(host, mode, reserved, pageNo);
    }
    // Opens the printer on the pseudo printer "PDF" writing into `pdf`.
    static void Open_Print(const QString& pdf) { Open_Pdf_Run(pdf); }
    // A preview of its own, shown as a window of its own.
    static void Open_View()
    {
        Print_Run::WR_Preview = Print_Run::VE3ZOZO1().CreatePreview();
        Print_Run::WR_Preview->OpenPreview(1);
        Declare1::Preview_Open_flg = true;
    }
};

// A word of a PDF page and its box in millimetres from the sheet's top left.
struct Word {
    QString text;
    double left, top, right, bottom;
    double midX() const { return (left + right) / 2; }
    double midY() const { return (top + bottom) / 2; }
};
struct Pdf_Page {
    double width = 0, height = 0;   // millimetres
    std::vector<Word> words;
    // The words whose middle lies inside the box, in reading order, joined.
    QString TextIn(double left, double top, double right, double bottom) const
    {
        QStringList out;
        for (const Word& w : words)
            if (w.midX() >= left && w.midX() <= right && w.midY() >= top && w.midY() <= bottom)
                out << w.text;
        return out.join(u' ');
    }
};

inline std::vector<Pdf_Page> Pdf_Words(const QString& pdf)
{
    std::vector<Pdf_Page> pages;
    const QString html = pdf + QStringLiteral(".html");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, html});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) failed on " << pdf.toStdString();
        return pages;
    }
    QFile f(html);
    if (!f.open(QIODevice::ReadOnly))
        return pages;
    const QString text = QString::fromUtf8(f.readAll());
    constexpr double mm = 25.4 / 72;
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(1).isEmpty()) {
            pages.push_back({m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm, {}});
        } else if (!pages.empty()) {
            QString w = m.captured(7);
            w.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
            pages.back().words.push_back({w, m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm,
                                          m.captured(5).toDouble() * mm, m.captured(6).toDouble() * mm});
        }
    }
    return pages;
}

// Where the data objects of a template lie on the sheet, in millimetres
// (the template read from `folder`, the templates' folder when not given).
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
};
inline std::map<QString, Box> Object_Boxes_In(const QString& templateFile, int layer, const QString& frameName,
                                              const QStringList& names, const QString& folder = Templates_Folder())
{
    std::map<QString, Box> boxes;
    auto report = Print_Run::VE3ZOZO1().LoadReport(QDir(folder).filePath(templateFile));
    const double mm = report->Unit() == 1 ? 1 : 25.4;   // a template in inches
    auto frame = report->Layer(layer)->WRObject(Value::str(frameName));
    const double fl = frame->Left(), ft = frame->Top();
    for (const QString& name : names) {
        auto o = frame->WRObject(Value::str(name));
        const double l = fl + o->Left(), t = ft + o->Top();
        boxes[name] = {l * mm, t * mm, (l + o->Width()) * mm, (t + o->Height()) * mm};
    }
    report->Delete();
    return boxes;
}

inline std::map<QString, Box> Object_Boxes(const QString& templateFile, const QStringList& names)
{
    return Object_Boxes_In(templateFile, 2, QStringLiteral("L2F01"), names);
}

// Page `page` (from 1) of a PDF drawn at `dpi`.
inline QImage Render_Page(const QString& pdf, int page, int dpi)
{
    const QString prefix = pdf + QStringLiteral("-") + QString::number(page);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                          QString::number(page), QStringLiteral("-l"), QString::number(page),
                                          QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    p.waitForFinished(120000);
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The dark dots of an image inside a box in millimetres.
inline int Ink_In(const QImage& image, const Box& b, int dpi)
{
    const auto px = [dpi](double mm) { return int(std::lround(mm / 25.4 * dpi)); };
    int ink = 0;
    for (int y = std::max(0, px(b.top)); y < std::min(image.height(), px(b.bottom)); ++y)
        for (int x = std::max(0, px(b.left)); x < std::min(image.width(), px(b.right)); ++x)
            ink += qGray(image.pixel(x, y)) < 192 ? 1 : 0;
    return ink;
}

// The names of the objects inside a frame of a template.
inline QStringList Frame_Children_In(const QString& templateFile, int layer, const QString& frameName)
{
    QStringList names;
    auto report = Print_Run::VE3ZOZO1().LoadReport(Templates_Folder() + u'/' + templateFile);
    auto frame = report->Layer(layer)->WRObject(Value::str(frameName));
    const int32_t n = frame->ObjectCount();
    for (int32_t i = 1; i <= n; ++i)
        names << frame->WRObject(Value::i4(i))->Name();
    report->Delete();
    return names;
}

// The names of the objects inside the data frame of a template.
inline QStringList Frame_Children(const QString& templateFile)
{
    return Frame_Children_In(templateFile, 2, QStringLiteral("L2F01"));
}

inline QString Text_In(const Pdf_Page& page, const Box& b, double slack = 0.5)
{
    return page.TextIn(b.left - slack, b.top - slack, b.right + slack, b.bottom + slack);
}

// A text without its blanks, half- and full-width (the PDF's words are split at both).
inline QString Squeezed(QString text)
{
    text.remove(u' ');
    text.remove(u'\u3000');
    return text;
}

} // namespace rt_fixture
