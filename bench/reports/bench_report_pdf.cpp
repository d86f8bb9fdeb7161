// A detail estimate of 100 pages printed to PDF through the detail module,
// end to end from the module's entry (template loads, layout, gather, fill,
// the kit's drawing, the PDF file), against the same texts drawn straight
// onto a QPdfWriter in the same run: the form's rules, boxes and captions
// and the page's texts, from the description the templates are written from,
// at the same places in the same fonts, clipped to the objects' margins. The
// two runs alternate in every iteration; the medians of the seconds and of
// the ratio kit / direct are the figures (goal at most 2, and at most 0.5 s
// for the 100 pages), with the ratio of the two files' sizes and the module's
// own share (loads, layout, gather and fill, with no page sent) beside them. LibreOffice
// headless converting the same estimate as a sheet (its CSV text) to PDF is
// printed beside it as the user-level reference, when it is installed.
// The detail with a header page (header page and body pages, both templates
// laid out once per load) prints 100 pages in the same run: its seconds and
// its ratio to the detail's 100 pages (goal at most 1.2) are beside them.
#include <benchmark/benchmark.h>

#include "PMA4MTate1.h"
#include "PMA4Tate1.h"
#include "Declare1.h"
#include "PrintRun.h"
#include "SamplePrint.h"
#include "TemplateForms.h"
#include "TemplateInventory.h"

#include "forms/Prompter.h"
#include "forms/Units.h"
#include "gdi/DeviceContext.h"
#include "spooler/PrintJob.h"

#include "CWRReport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <tuple>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDetailPages = 100;
constexpr int kDpi = 600;


QApplication* App()
{
    static int argc = 1;
    static char name[] = "bench_report_pdf";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("CUPS_SERVER", "/nonexistent/ob-bench-cups.sock", 1);   // only the pseudo printer "PDF"
        return new QApplication(argc, argv);
    }();
    return app;
}

QString Templates() { return QStringLiteral(OB_PRISTINE_DATA_DIR); }

// The detail form as the template generator describes it: every rule, box
// and caption, and every data object, on the paper in millimetres.
struct Direct_Item {
    ob::templates::FormItem::Type type;
    QRectF mm;          // a line runs from top left to bottom right
    QString name;       // a data object's name; empty for the form's artwork
    QString text;       // a caption's text (or a data object's own)
    int font = -1;      // index into the fonts
    int flags = 0;      // alignment and wrapping
    double lineWidth = 0;
    QColor colour;
};

struct Direct_Form {
    std::vector<Direct_Item> items;
    std::vector<QFont> fonts;
};

// The kit's text objects keep 0.53 mm inside their rectangles.
constexpr double kTextMarginMm = 0.53;

Direct_Form Describe_Detail_Form()
{
    using ob::templates::FormItem;
    const ob::templates::TemplateEntry* entry = ob::templates::FindTemplate(QStringLiteral("A4TateM1"));
    const ob::templates::FormDescription d = ob::templates::DescribeForm(*entry, false);
    std::map<QString, QPointF> frames;
    for (const ob::templates::FrameRect& f : d.frames)
        frames[f.name] = f.mm.topLeft();
    const QPointF formCorner = frames.at(ob::templates::kFormFrame);
    const QPointF dataCorner =
        frames.count(entry->dataFrame) ? frames.at(entry->dataFrame) : formCorner;
    Direct_Form form;
    std::map<std::tuple<QString, int, bool, bool>, int> fontIndex;
    for (const FormItem& i : d.items) {
        if (i.type == FormItem::Type::Image)
            continue;   // the empty logo leaves no mark
        Direct_Item item;
        item.type = i.type;
        item.mm = i.mm.translated(i.data ? dataCorner : formCorner);
        item.name = i.name;
        item.text = i.text;
        item.lineWidth = i.lineWidth;
        item.colour = (!i.data || !i.text.isEmpty()) ? ob::gdi::ToQColor(d.colour) : QColor(Qt::black);
        if (i.type == FormItem::Type::Text) {
            // The kit's device font: the size in whole pixels of the device.
            const int pixels = int(std::trunc(i.points * kDpi / 72));
            const auto key = std::make_tuple(i.font, pixels, i.bold, i.underline);
            auto found = fontIndex.find(key);
            if (found == fontIndex.end()) {
                QFont font(ob::forms::substituteFontFamily(i.font));
                font.setPixelSize(pixels);
                font.setBold(i.bold);
                font.setUnderline(i.underline);
                form.fonts.push_back(font);
                found = fontIndex.emplace(key, int(form.fonts.size() - 1)).first;
            }
            item.font = found->second;
            const int horizontal = i.align == ob::templates::Align::Right    ? Qt::AlignRight
                                   : i.align == ob::templates::Align::Centre ? Qt::AlignHCenter
                                                                             : Qt::AlignLeft;
            item.flags = horizontal | Qt::AlignVCenter | (i.multiLine ? Qt::TextWordWrap : 0);
        }
        form.items.push_back(item);
    }
    return form;
}

// The same pages drawn straight onto a QPdfWriter: the form's rules and
// boxes, its captions and the page's texts, each text in its object's font
// and alignment inside the object's margins and clipped to them, as the kit
// draws them.
void Direct_Pdf(const QString& file, const std::vector<Reports::Page_Buffer>& pages, const Direct_Form& form)
{
    using ob::templates::FormItem;
    QPdfWriter writer(file);
    writer.setResolution(kDpi);
    writer.setPageLayout(ob::spooler::FullPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait));
    QPainter p(&writer);
    const double px = kDpi / 25.4;
    const auto device = [px](const QRectF& mm) {
        return QRectF(mm.left() * px, mm.top() * px, mm.width() * px, mm.height() * px);
    };
    const double margin = kTextMarginMm * px;
    for (size_t n = 0; n < pages.size(); ++n) {
        if (n > 0)
            writer.newPage();
        const Reports::Page_Buffer& page = pages[n];
        std::map<QString, const QString*> texts;
        for (int f = 0; f < page.Size(); ++f)
            texts[page.Name(f)] = &page.At(f);
        for (const Direct_Item& item : form.items) {
            if (item.type == FormItem::Type::Text) {
                const auto found = item.name.isEmpty() ? texts.end() : texts.find(item.name);
                const QString& text = found != texts.end() ? *found->second : item.text;
                if (text.isEmpty())
                    continue;
                const QRectF inside = device(item.mm).adjusted(margin, margin, -margin, -margin);
                p.setClipRect(inside);
                p.setPen(item.colour);
                p.setFont(form.fonts[size_t(item.font)]);
                p.drawText(inside, item.flags, text);
                p.setClipping(false);
                continue;
            }
            QPen pen(item.colour);
            pen.setWidthF(std::max(1.0, std::round(item.lineWidth * kDpi / 72)));
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const QRectF r = device(item.mm);
            if (item.type == FormItem::Type::Line)
                p.drawLine(r.topLeft(), r.bottomRight());
            else
                p.drawRect(r);
        }
    }
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Seconds LibreOffice headless takes to turn the estimate's CSV into a PDF;
// negative when it is not installed.
double LibreOffice_Seconds(const Report_Sample::Estimate& e, const QString& folder)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return -1;
    const QString csv = folder + QStringLiteral("/estimate.csv");
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly))
        return -1;
    f.write(SheetTable::CSV_Text(*e.cells, SheetTable::Table::Jikkou1).toUtf8());
    f.close();
    const auto t0 = Clock::now();
    QProcess p;
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), folder, csv});
    if (!p.waitForFinished(300000) || p.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_DetailEstimateToPdf(benchmark::State& state)
{
    App();
    if (!QFile::exists(Templates() + QStringLiteral("/A4TateM1.v30"))) {
        state.SkipWithError("no templates in the data folder: build the data target first");
        return;
    }
    const QString folder = QDir::tempPath();
    const QString kitFile = folder + QStringLiteral("/bench_report_kit.pdf");
    const QString directFile = folder + QStringLiteral("/bench_report_direct.pdf");
    // The sample grown until its detail takes 100 pages.
    Report_Sample::Estimate e;
    std::vector<Reports::Page_Buffer> pages;
    for (int items = kDetailPages; pages.size() < size_t(kDetailPages); ++items) {
        const std::vector<Report_Sample::Line> lines = Report_Sample::Renovation_Lines(items);
        e = Report_Sample::Build(lines, Report_Sample::Renovation_Amount(lines));
        pages = Report_Sample::Gather_All(PMA4Tate1::Config(), e);
    }
    const Direct_Form form = Describe_Detail_Form();
    const QString headerFile = folder + QStringLiteral("/bench_report_header.pdf");
    Report_Sample::Estimate withHeader;
    size_t headerPages = 0;
    for (int items = kDetailPages; headerPages < size_t(kDetailPages); ++items) {
        const std::vector<Report_Sample::Line> lines = Report_Sample::Renovation_Lines(items);
        withHeader = Report_Sample::Build(lines, Report_Sample::Renovation_Amount(lines));
        headerPages = Report_Sample::Gather_All(PMA4MTate1::Config(), withHeader).size();
    }

    // The module's own share: the same run with the pages not sent (no drawing).
    const auto moduleOnly = [&] {
        Declare1::Data_Path = Templates() + u'/';
        Report_Sample::Take_Print_Data(e);
        Reports::Run_Host host = Reports::Program_Host();
        host.sendPage = [](const QString&, const std::shared_ptr<kt::control::CWRReport>&, const QString&) {};
        QString mode = QStringLiteral("print");
        int16_t reserved = 0;
        int32_t pageNo = 1;
        const auto t0 = Clock::now();
        PMA4Tate1::Module().Print_Main_RTN(host, mode, reserved, pageNo);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };

    // A message of the modules (a failure) is recorded, never shown: nothing waits for a click.
    ob::forms::ScriptedPrompter prompter;
    std::vector<double> kitSeconds, directSeconds, ratios, moduleSeconds, headerSeconds, headerRatios;
    for (auto _ : state) {
        moduleSeconds.push_back(moduleOnly());
        if (!prompter.asked.empty()) {
            state.SkipWithError(prompter.asked.front().text.toStdString().c_str());
            break;
        }
        const auto t0 = Clock::now();
        if (!Report_Sample::Print_To_Pdf(e, Templates(), kitFile, {&PMA4Tate1::Module()})) {
            state.SkipWithError("the detail module did not print");
            break;
        }
        const auto t1 = Clock::now();
        Direct_Pdf(directFile, pages, form);
        const auto t2 = Clock::now();
        kitSeconds.push_back(std::chrono::duration<double>(t1 - t0).count());
        directSeconds.push_back(std::chrono::duration<double>(t2 - t1).count());
        ratios.push_back(kitSeconds.back() / directSeconds.back());
        if (!Report_Sample::Print_To_Pdf(withHeader, Templates(), headerFile, {&PMA4MTate1::Module()})) {
            state.SkipWithError("the detail with a header page did not print");
            break;
        }
        headerSeconds.push_back(std::chrono::duration<double>(Clock::now() - t2).count());
        headerRatios.push_back(headerSeconds.back() / kitSeconds.back());
    }
    const double kitMedian = Median(kitSeconds);
    state.counters["pages"] = double(pages.size());
    state.counters["kit_s"] = kitMedian;
    state.counters["direct_s"] = Median(directSeconds);
    state.counters["kit_over_direct"] = Median(ratios);
    state.counters["module_only_s"] = Median(moduleSeconds);
    state.counters["header_pages"] = double(headerPages);
    state.counters["header_kit_s"] = Median(headerSeconds);
    state.counters["header_over_detail"] = Median(headerRatios);
    const double directBytes = double(QFileInfo(directFile).size());
    state.counters["kit_bytes_over_direct"] = directBytes > 0 ? double(QFileInfo(kitFile).size()) / directBytes : 0;

    const double office = LibreOffice_Seconds(e, folder);
    if (office < 0)
        std::printf("user-level reference: LibreOffice (soffice) is not installed here; not measured\n");
    else
        std::printf("user-level reference: LibreOffice headless %.3f s, %.1f x the kit's run\n", office,
                    kitMedian > 0 ? office / kitMedian : 0.0);
}
BENCHMARK(BM_DetailEstimateToPdf)->Unit(benchmark::kMillisecond)->MinTime(6.0);

} // namespace
