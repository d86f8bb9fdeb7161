// Shared by the template tests: the generator run once into a scratch
// folder, an engine loading from it, and small readers of object properties.
#pragma once

#include "TemplateInventory.h"
#include "TemplateWriter.h"

#include "Engine.h"
#include "Layers.h"
#include "Objects.h"
#include "Report.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace tt {

using namespace kt::engine;
namespace av = ob::automation;
using av::Variant;

// QGuiApplication keeps references to argc and argv for its whole life, hence the statics. The
// instance is not deleted here and serves later calls too.
inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
}

inline QString Scratch(const char* name)
{
    QDir dir(QDir::current().absoluteFilePath(QString::fromLatin1(name)));
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path();
}

// Runs the generator as the data step does; its exit code.
inline int RunGenerator(const QString& folder)
{
    QProcess p;
    p.start(QStringLiteral(OB_BIN_DIR "/ob_report_templates"), {folder});
    // A start that fails ends here as well as a run over two minutes.
    if (!p.waitForFinished(120000))
        return -1;
    if (p.exitCode() != 0)
        ADD_FAILURE() << p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The variant passes to the caller, who clears it when it holds a string. The result of invoke is
// not looked at, so callers judge by the variant's type.
inline Variant Get(KIDispatch* d, int32_t id)
{
    Variant v = Variant::empty();
    av::invoke(d, id, av::INVOKE_PROPERTYGET, {}, &v);
    return v;
}

// The text is copied into a QString before the variant is cleared, as clearing ends the life of
// bstrVal. A property that is not a string reads as empty.
inline QString Text(KTObject30* o)
{
    Variant v = Get(o->libraryObject(), 300);
    const QString s = v.vt == av::VT_BSTR && v.bstrVal ? QString::fromStdU16String(av::toU16(v.bstrVal)) : QString();
    av::clearVariant(v);
    return s;
}

// Null when the property holds no object; FontName and FontSize test for that before reading from
// it.
inline KIDispatch* Font(KTObject30* o)
{
    Variant v = Get(o->libraryObject(), -512);
    return v.vt == av::VT_DISPATCH ? v.pdispVal : nullptr;
}

inline QString FontName(KTObject30* o)
{
    KIDispatch* f = Font(o);
    if (!f)
        return QString();
    Variant v = Get(f, 2);
    const QString s = v.vt == av::VT_BSTR && v.bstrVal ? QString::fromStdU16String(av::toU16(v.bstrVal)) : QString();
    av::clearVariant(v);
    return s;
}

inline float FontSize(KTObject30* o)
{
    KIDispatch* f = Font(o);
    return f ? Get(f, 3).fltVal : 0.0f;
}

// The kind sits in the upper 16 bits of the class id's first word: 0x00120034 gives 0x12.
inline int KindOf(KTObject30* o) { return int(o->classId().word1 >> 16); }
inline QString NameOf(KTObject30* o) { return QString::fromStdU16String(o->name); }

inline KTRect RectOf(KTObject30* o)
{
    KTRect r{};
    o->GetRect(&r);
    return r;
}

// Looks at direct children only, not deeper, and gives the first of that name in stacking order,
// or null.
inline KTObject30* Child(KTObject30* frame, const QString& name)
{
    for (KTObject30* c : frame->children.stacking)
        if (NameOf(c) == name)
            return c;
    return nullptr;
}

// Layers count from 1 here and from 0 in the report, so layer 1 reads layer(0). Objects inside
// frames are not found; use Child on the frame for those.
inline KTObject30* TopObject(KTReport30* report, int layer, const QString& name)
{
    for (KTObject30* o : report->layers().layer(layer - 1).objects().top().stacking)
        if (NameOf(o) == name)
            return o;
    return nullptr;
}

// The templates written once for the whole test program.
class GeneratedTemplates {
public:
    // The first call runs the generator and later ones share its folder and engine, so a test must
    // not alter the files there.
    static GeneratedTemplates& instance()
    {
        static GeneratedTemplates t;
        return t;
    }
    const QString& folder() const { return folder_; }
    KTEngine30* engine() const { return engine_; }
    int generatorResult() const { return result_; }

    // A failed load is recorded as a test failure but does not stop the test, so the caller must
    // check for null.
    KTReport30* load(const QString& file)
    {
        KTReport30* report = nullptr;
        const KTResult r = engine_->LoadReport(file.toStdU16String().c_str(), &report);
        EXPECT_EQ(r, 0) << file.toStdString();
        return r == 0 ? report : nullptr;
    }

private:
    // The order matters: Scratch empties the folder, so the stale file comes after it, and the
    // generator must have run before templates are loaded from the folder.
    GeneratedTemplates()
    {
        EnsureApplication();
        folder_ = Scratch("templates");
        // A stale file of an older generator must not survive the run.
        QFile stale(QDir(folder_).filePath(QStringLiteral("A4TateM1.v30")));
        if (stale.open(QIODevice::WriteOnly))
            stale.write("an older template");
        // Closed before the generator starts, so that process finds the old bytes on disk and not
        // in this one's buffer.
        stale.close();
        // Only kept, not asserted: a test has to check generatorResult() itself.
        result_ = RunGenerator(folder_);
        engine_ = ob::templates::NewTemplateEngine(folder_);
    }
    QString folder_;
    KTEngine30* engine_ = nullptr;
    int result_ = -1;
};

} // namespace tt
