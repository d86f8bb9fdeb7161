/*
 * Sets positions, fonts, visibility and texts on the named objects of a loaded report. Frame finds
 * a frame on a layer and Child an object inside it, and the other functions reach the template
 * through these two. A loaded report is first moved and given its fonts by Move_Frames and
 * Lay_Out_Objects; then Page_Fill writes the repeated pages and Fill_Block_Page the page with the
 * block, both taking their texts from a Page_Buffer. The changes stay in the report object until
 * it is loaded anew. Page_Fill alone keeps its look-ups from one call to the next.
 */
#include "ReportLayout.h"

#include "CWRLayer.h"
#include "ControlConstants.h"
#include "CWRObject.h"
#include "CWRReport.h"
#include "ReportBlock.h"

#include <QHash>
#include <QImageReader>

namespace Reports {

using kt::control::CWRObject;
using kt::control::CWRReport;
using kt::control::Value;

namespace {

std::shared_ptr<CWRObject> Frame(CWRReport& report, int layer, const QString& name)
{
    return report.Layer(layer)->WRObject(Value::str(name));
}

std::shared_ptr<CWRObject> Child(CWRObject& frame, const QString& name)
{
    return frame.WRObject(Value::str(name));
}

} // namespace

// By position: face, sized and styled take the list, while fixed16 and underlined stay empty.
Object_Layout Uniform_Layout(const QStringList& objects) { return {objects, objects, {}, objects, {}}; }

void Move_Frames(CWRReport& report, const Print_Settings& settings, double offsetDivisor, Moved_Frames frames)
{
    // The first offset is vertical, the second horizontal. With a divisor of 25.4 an offset of
    // 12.7 becomes 0.5, half an inch.
    const double v = Offset_Value(settings.offsets[0]) / offsetDivisor;
    const double h = Offset_Value(settings.offsets[1]) / offsetDivisor;
    if (v == 0 && h == 0)
        return;
    const std::pair<kt::control::wrLAYERNUM, QString> both[] = {{kt::control::wrLAYERNUM_ONE, QStringLiteral("L1F01")},
                                                                {kt::control::wrLAYERNUM_TWO, QStringLiteral("L2F01")}};
    // Form_Only takes just the first entry of `both`, so the form's frame must stay first.
    const size_t count = frames == Moved_Frames::Form_Only ? 1 : 2;
    // A frame the template lacks fails the look-up (the control's -10308)
    // and ends the layout there.
    for (size_t i = 0; i < count; ++i) {
        const auto& [layer, name] = both[i];
        // The move is relative to where the frame stands now: a top of 20 with an offset of 3.5
        // becomes 23.5, and a second call on the same report would make it 27.
        const float top = float(Frame(report, layer, name)->Top());
        const float left = float(Frame(report, layer, name)->Left());
        Frame(report, layer, name)->setTop(double(top) + v);
        Frame(report, layer, name)->setLeft(double(left) + h);
    }
}

void Lay_Out_Objects(CWRReport& report, int layer, const QString& frameName, const Object_Layout& layout,
                     const Print_Settings& settings)
{
    const Print_Font font = Choose_Print_Font(settings);
    {
        const std::shared_ptr<CWRObject> frame = Frame(report, layer, frameName);
        for (const QString& name : layout.face)
            Child(*frame, name)->setFontName(font.face);
        // Without a chosen size the template's own sizes stay, those of the fixed16 objects
        // included. The 16 points are set second, so an object in both lists ends at 16.
        if (font.size > 0) {
            for (const QString& name : layout.sized)
                Child(*frame, name)->setFontSize(font.size);
            for (const QString& name : layout.fixed16)
                Child(*frame, name)->setFontSize(16);
        }
    }
    // The style is two digits, the first for bold and the second for italic: "10" is bold, "01"
    // italic, "11" both. Other values leave the template's style as it is.
    const bool bold = font.style == QLatin1String("10") || font.style == QLatin1String("11");
    const bool italic = font.style == QLatin1String("01") || font.style == QLatin1String("11");
    if (bold) {
        const std::shared_ptr<CWRObject> frame = Frame(report, layer, frameName);
        for (const QString& name : layout.styled)
            Child(*frame, name)->setFontBold(true);
    }
    if (italic) {
        const std::shared_ptr<CWRObject> frame = Frame(report, layer, frameName);
        for (const QString& name : layout.styled)
            Child(*frame, name)->setFontItalic(true);
    }
    if (!layout.underlined.isEmpty()) {
        const std::shared_ptr<CWRObject> frame = Frame(report, layer, frameName);
        for (const QString& name : layout.underlined)
            Child(*frame, name)->setFontUnderLine(true);
    }
}

// Unit 2 counts as inches, so a box 2 units wide is 50.8 mm; other units are taken as millimetres.
double Mm_Per_Unit(CWRReport& report) { return report.Unit() == 2 ? 25.4 : 1; }

void Page_Fill::Fill(const std::shared_ptr<CWRReport>& report, int layer, const QString& frameName,
                     const Page_Buffer& buffer, const QStringList& names, Text_Fit& fit)
{
    // The weak pointer no longer locks once the old report is gone, so a new one at the same
    // address is not mistaken for it. Of the names only the count is compared, and the layer and
    // the buffer's order not at all, so a caller must keep these the same while it fills one
    // report and frame.
    if (m_report.lock() != report || m_frame != frameName || m_objects.size() != size_t(names.size())) {
        QHash<QString, int> places;
        // A field name that occurs twice keeps its last place.
        for (int i = 0; i < buffer.Size(); ++i)
            places.insert(buffer.Name(i), i);
        m_places.clear();
        for (const QString& name : names)
            m_places.push_back(places.value(name, -1));
        m_objects.assign(size_t(names.size()), nullptr);
        m_frameObject = Frame(*report, layer, frameName);
        m_report = report;
        m_frame = frameName;
    }
    // Each object is looked up where the fill reaches it the first time, so
    // that one the template lacks fails after the texts before it are set.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (!m_objects[i])
            m_objects[i] = Child(*m_frameObject, names[qsizetype(i)]);
        // A name without a field in the buffer is written as an empty text.
        fit.Write(*m_objects[i], names[qsizetype(i)], m_places[i] < 0 ? QString() : buffer.At(m_places[i]));
    }
}

QRectF Centred_Picture(const QRectF& box, const QSizeF& size)
{
    // An empty size, as from a picture that can't be read, would divide by zero below; the box is
    // returned unchanged instead.
    if (size.isEmpty() || box.isEmpty())
        return box;
    // The smaller ratio lets the whole picture fit. For a box of 60 by 30 and a picture of 200 by
    // 50 the ratios are 0.3 and 0.6; 0.3 gives 60 by 15, placed 7.5 below the box's top.
    const double scale = std::min(box.width() / size.width(), box.height() / size.height());
    const QSizeF drawn = size * scale;
    return {box.left() + (box.width() - drawn.width()) / 2, box.top() + (box.height() - drawn.height()) / 2,
            drawn.width(), drawn.height()};
}

namespace {

// The logo into "I_1", its box narrowed to the picture's shape so that the
// picture, drawn whole with its ratio kept, stands in the middle of the
// template's box.
void Show_Logo(CWRObject& image, const QString& path)
{
    image.Invoke(257, 2, {Value::str(path)});   // ImageSource
    // An unreadable file gives an invalid size, and Centred_Picture then leaves the template's box
    // as it is.
    const QSize size = QImageReader(path).size();
    const QRectF box(image.Left(), image.Top(), image.Width(), image.Height());
    const QRectF centred = Centred_Picture(box, QSizeF(size));
    image.setLeft(centred.left());
    image.setTop(centred.top());
    image.setWidth(centred.width());
    image.setHeight(centred.height());
}

} // namespace

std::vector<Shortened_Text> Fill_Block_Page(CWRReport& report, const Block_Page& page, Page_Buffer& buffer,
                                            int32_t zeiFlg, const QString& logoPath)
{
    const std::shared_ptr<CWRObject> frame = Frame(report, page.layer, page.frameName);
    const bool numbered = page.invoice && !buffer.Text(QStringLiteral("Furi5")).isEmpty();
    // Without tax, an invoice with a registration number still states the
    // tax, as tax to be added to the amount.
    const bool separateTax = zeiFlg != 1 && numbered;
    // Three cases: with tax only "Zei_1" goes; a numbered invoice without tax loses "Zei_2" and
    // "Zei_4" but keeps "Zei_3" and "Zei_5"; otherwise the page's whole taxShown list goes.
    // Objects are only ever hidden here, so another tax option needs a freshly loaded report.
    if (zeiFlg == 1) {
        Child(*frame, QStringLiteral("Zei_1"))->setVisible(false);
    } else if (separateTax) {
        for (const QString& name : {QStringLiteral("Zei_2"), QStringLiteral("Zei_4")})
            Child(*frame, name)->setVisible(false);
    } else {
        for (const QString& name : page.taxShown)
            Child(*frame, name)->setVisible(false);
    }
    if (page.invoice && !numbered && zeiFlg == 1)
        Child(*frame, QStringLiteral("Zei_8"))->setVisible(false);   // the number's caption
    if (!logoPath.isEmpty()) {
        Show_Logo(*Child(*frame, QStringLiteral("I_1")), logoPath);
        // Emptied before the texts are written, so that the loop below writes an empty name. The
        // caller's buffer is changed by this.
        if (page.logoReplacesName)
            buffer.Field(QStringLiteral("U_1")).clear();
    }
    Text_Fit fit(Mm_Per_Unit(report));
    // The caption comes from a constant, not from the buffer, and replaces the template's own.
    if (separateTax)
        fit.Write(*Child(*frame, QStringLiteral("Zei_3")), QStringLiteral("Zei_3"), kSeparate_Tax_Caption);
    for (const QString& name : page.texts) {
        // These objects were hidden above; skipping them also keeps their texts out of the list of
        // shortened ones.
        if (zeiFlg != 1 && !separateTax && page.taxTexts.contains(name))
            continue;
        fit.Write(*Child(*frame, name), name, buffer.Text(name));
    }
    return fit.Take_Shortened();
}

} // namespace Reports
