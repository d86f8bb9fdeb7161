// Draws one page of every template with sample data into PNG files, for a
// person to look at: `ob_template_pages <data folder> <output folder> [dpi]`.
#include "TemplateInventory.h"
#include "TemplatePage.h"
#include "TemplateSamples.h"
#include "TemplateWriter.h"

#include "Engine.h"
#include "Report.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

// Returns 2 for missing arguments, and 1 if the engine is not available or any template failed;
// one failure does not stop the others.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <data folder> <output folder> [dpi]\n", argv[0]);
        return 2;
    }
    // Qt needs the application object before fonts can be used to draw text.
    QGuiApplication app(argc, argv);
    const QString data = QString::fromLocal8Bit(argv[1]), out = QString::fromLocal8Bit(argv[2]);
    // At 150 dpi an upright A4 page becomes 1240 by 1754 pixels.
    const int dpi = argc > 3 ? std::atoi(argv[3]) : 150;
    QDir().mkpath(out);
    kt::engine::KTEngine30* engine = ob::templates::NewTemplateEngine(data);
    if (!engine)
        return 1;
    int failures = 0;
    for (const ob::templates::TemplateEntry& entry : ob::templates::Inventory()) {
        kt::engine::KTReport30* report = nullptr;
        const QString file = ob::templates::FileName(entry, false);
        // Only the file name is passed, as the engine already has its folder. FillSample runs only
        // after a successful load, so it never receives the null pointer.
        if (engine->LoadReport(file.toStdU16String().c_str(), &report) != 0 ||
            !ob::templates::FillSample(report, entry)) {
            std::fprintf(stderr, "%s: not loaded\n", qPrintable(file));
            ++failures;
            continue;
        }
        const QString png = QDir(out).filePath(entry.name + QStringLiteral(".png"));
        if (!ob::templates::RenderPage(report, dpi).save(png)) {
            std::fprintf(stderr, "%s: not written\n", qPrintable(png));
            ++failures;
        }
    }
    engine->Release();
    return failures == 0 ? 0 : 1;
}
