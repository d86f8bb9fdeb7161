// Helpers of the printer tests: reports built in code from filled boxes and
// outline-only objects, printers on the pseudo printer "PDF" writing into a
// scratch file, and the printed pages rendered to images.
#pragma once

#include "EngineTestSupport.h"

#include <QImage>
#include <QProcess>

#include "CancelDialog.h"
#include "Printer.h"
#include "SelectPrinterDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QPageSize>
#include <QTimer>

#include <functional>

#include <QPushButton>
#include "private_cups.h"
#include "spooler/PrintJob.h"

namespace kttest {

// Report units of unit 1 (0.01 mm) from millimetres.
inline int32_t Mm(double mm) { return int32_t(mm * 100 + (mm < 0 ? -0.5 : 0.5)); }

inline KTObject30* AddObject(KTReport30* report, int layer, const KTClassId& cls, double l, double t, double r,
                             double b, const char16_t* colour = nullptr)
{
    KTObject30* o = nullptr;
    EXPECT_EQ(report->layers().layer(layer - 1).objects().NewObject(nullptr, cls, KTRect{Mm(l), Mm(t), Mm(r), Mm(b)},
                                                                   true, &o),
              0);
    if (o && colour)
        EXPECT_EQ(Put(o->libraryObject(), 300, Str(colour)), 0);
    return o;
}

inline KTObject30* AddBox(KTReport30* report, int layer, double l, double t, double r, double b,
                          const char16_t* colour = u"000000")
{
    return AddObject(report, layer, kt::CLSID_WRBox30, l, t, r, b, colour);
}

inline KTReport30* NewReport(KTEngine30* engine, int16_t paper = 9, int16_t orientation = 1)
{
    KTReport30* report = nullptr;
    EXPECT_EQ(engine->CreateReport(&report), 0);
    EXPECT_EQ(Put(report, 5011, KTVariant::i2(paper)), 0);
    EXPECT_EQ(Put(report, 5014, KTVariant::i2(orientation)), 0);
    return report;
}

// A printer on the default device with the cancel dialog switched off, as
// the program makes one.
inline KTPrinter30* NewPrinter(KTEngine30* engine, const std::u16string& name = u"")
{
    KTPrinter30* printer = nullptr;
    EXPECT_EQ(engine->CreatePrinter(name, &printer), 0);
    if (printer)
        EXPECT_EQ(Put(printer, 1007, KTVariant::boolean(0)), 0);
    return printer;
}

inline KTResult PrintPage(KTPrinter30* printer, KTReport30* report)
{
    return Call(printer, 11010, {KTVariant::dispatch(report)});
}

// Page sizes of a PDF in millimetres, rounded to 0.1 mm.
inline std::vector<std::pair<double, double>> PageSizesMm(const QString& pdf)
{
    std::vector<std::pair<double, double>> out;
    for (const QSizeF& s : ob::testing::PdfPageSizes(pdf))
        out.push_back({std::round(s.width() / 72 * 254) / 10, std::round(s.height() / 72 * 254) / 10});
    return out;
}

// Page n (from 1) of a PDF rendered at `dpi`.
inline QImage RenderPage(const QString& pdf, int page, int dpi)
{
    const QString prefix = pdf + QStringLiteral("-page") + QString::number(page);
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                          QString::number(page), QStringLiteral("-l"), QString::number(page),
                                          QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    p.waitForFinished(60000);
    return QImage(prefix + QStringLiteral(".png"));
}

inline bool Inked(QRgb c) { return qRed(c) < 128 || qGreen(c) < 128 || qBlue(c) < 128; }

// The first inked pixel along a row or a column, scanning from one side;
// -1 when none.
inline int FirstInkX(const QImage& img, int y, bool fromLeft = true)
{
    for (int i = 0; i < img.width(); ++i) {
        const int x = fromLeft ? i : img.width() - 1 - i;
        if (Inked(img.pixel(x, y)))
            return x;
    }
    return -1;
}

inline int FirstInkY(const QImage& img, int x, bool fromTop = true)
{
    for (int i = 0; i < img.height(); ++i) {
        const int y = fromTop ? i : img.height() - 1 - i;
        if (Inked(img.pixel(x, y)))
            return y;
    }
    return -1;
}

inline double PxToMm(int px, int dpi) { return px * 25.4 / dpi; }

} // namespace kttest
