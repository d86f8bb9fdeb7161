// Writes every report template the program ships into a folder, each time
// it runs: a template left from an older description must not survive. A
// template whose bytes come out the same is left as it was.
#include "TemplateInventory.h"
#include "TemplateWriter.h"

#include "Engine.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);   // fonts for the texts' layout
    const QString folder = QString::fromLocal8Bit(argv[1]);
    kt::engine::KTEngine30* engine = ob::templates::NewTemplateEngine(folder);
    if (!engine) {
        std::fprintf(stderr, "report engine not available\n");
        return 1;
    }
    int failures = 0;
    for (const ob::templates::TemplateEntry& entry : ob::templates::Inventory())
        for (bool eraQ : {false, true}) {
            const ob::templates::FormDescription d = ob::templates::DescribeForm(entry, eraQ);
            QString error;
            if (!ob::templates::WriteTemplate(engine, d, folder, &error)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(d.file), qPrintable(error));
                ++failures;
            }
        }
    engine->Release();
    return failures == 0 ? 0 : 1;
}
