/*
 * Keeps a page's texts in one flat vector laid out by the page shape and writes them into a loaded
 * report by object name. The buffer builds its names and texts from the same shape, so one index
 * serves both: callers store through Field or Line, and Fill_Page walks the two in step. The
 * remaining functions turn settings, codes and check boxes into the font, number text and zero
 * flags of a print.
 */
#include "ReportPage.h"

#include "ReportLayout.h"

#include "Modu1.h"
#include "runtime/text.h"

#include "CWRLayer.h"
#include "CWRObject.h"
#include "CWRReport.h"

#include <stdexcept>

namespace Reports {

using kt::control::CWRObject;
using kt::control::CWRReport;
using kt::control::Value;

QStringList Page_Shape::Names() const
{
    QStringList names = headers;
    for (const QString& family : families)
        for (int line = 1; line <= lines; ++line)
            names << family + QString::number(line);
    return names;
}

// The shape is stored first and the names are read from the stored copy, because the parameter has
// already been moved from by then.
Page_Buffer::Page_Buffer(Page_Shape shape)
    : m_shape(std::move(shape)), m_names(m_shape.Names()), m_texts(size_t(m_names.size()))
{
}

// Only the texts are emptied; the vector keeps its size, so the indexes stay matched to the names.
void Page_Buffer::Clear()
{
    for (QString& text : m_texts)
        text.clear();
}

int Page_Buffer::indexOf(const QString& name) const
{
    const qsizetype header = m_shape.headers.indexOf(name);
    if (header >= 0)
        return int(header);
    for (qsizetype f = 0; f < m_shape.families.size(); ++f) {
        const QString& family = m_shape.families[f];
        if (!name.startsWith(family))
            continue;
        bool ok = false;
        const int line = name.mid(family.size()).toInt(&ok);
        if (ok && line >= 1 && line <= m_shape.lines && QString::number(line) == name.mid(family.size()))
            return int(m_shape.headers.size() + f * m_shape.lines + line - 1);
    }
    return -1;
}

QString& Page_Buffer::Field(const QString& name)
{
    const int i = indexOf(name);
    if (i < 0)
        throw std::out_of_range("page buffer has no field " + name.toStdString());
    return m_texts[size_t(i)];
}

QString& Page_Buffer::Line(const QString& family, int line)
{
    const qsizetype f = m_shape.families.indexOf(family);
    if (f < 0 || line < 1 || line > m_shape.lines)
        throw std::out_of_range("page buffer has no field " + (family + QString::number(line)).toStdString());
    return m_texts[size_t(m_shape.headers.size() + f * m_shape.lines + line - 1)];
}

// Unlike Field, an unknown name gives an empty text here instead of throwing.
QString Page_Buffer::Text(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? QString() : m_texts[size_t(i)];
}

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

void Fill_Page(CWRReport& report, const QString& frameName, const Page_Buffer& buffer)
{
    const std::shared_ptr<CWRObject> frame = Frame(report, 2, frameName);
    for (int i = 0; i < buffer.Size(); ++i)
        Child(*frame, buffer.Name(i))->setText(buffer.At(i));
}

Print_Font Choose_Print_Font(const Print_Settings& settings)
{
    if (!settings.fontName.isEmpty())
        return {ob::rt::Trim(settings.fontName), settings.fontStyle, settings.fontSize};
    const QString face = settings.fontFlg.startsWith(u'G') ? QStringLiteral("ＭＳ Ｐゴシック") : QStringLiteral("ＭＳ Ｐ明朝");
    // The flag "G10" gives the style "10"; size 0 leaves the size to the template.
    return {face, settings.fontFlg.mid(1, 2), 0};
}

double Offset_Value(const QString& text)
{
    return ob::rt::Val(text);
}

void Set_Layout(CWRReport& report, const QString& frameName, const QStringList& fontObjects,
                const Print_Settings& settings, double offsetDivisor)
{
    Move_Frames(report, settings, offsetDivisor);
    Lay_Out_Objects(report, 2, frameName, Uniform_Layout(fontObjects), settings);
}

QString Number_Text(double value)
{
    QString text;
    Modu1::Set_Comma_RTN(ob::rt::NumText(value), text);
    return text;
}

Zero_Rule Zero_Rule::From_Code(int16_t code)
{
    // Code 3 gives 1 | 4 = 5. No code sets the cost flag, and an unknown code blanks nothing.
    switch (code) {
    case 1: return {Zero_Quantity};
    case 2: return {Zero_Unit_Price};
    case 3: return {uint8_t(Zero_Quantity | Zero_Unit_Price)};
    default: return {};
    }
}

Zero_Rule Zero_Rule::From_Flags(const QString& flags)
{
    Zero_Rule rule;
    // The position in the text chooses the flag, so this order must stay: "101" sets quantity and
    // unit price, 1 | 4 = 5.
    const uint8_t order[] = {Zero_Quantity, Zero_Cost, Zero_Unit_Price};
    for (int i = 0; i < 3 && i < flags.size(); ++i)
        if (flags[i] == u'1')
            rule.flags |= order[i];
    return rule;
}

int16_t Zero_Code(bool quantityChecked, bool unitPriceChecked)
{
    int16_t code = quantityChecked ? 1 : 0;
    // The inverse of From_Code: the unit price alone gives 2, with the quantity 1 becomes 3.
    if (unitPriceChecked)
        code = code == 1 ? 3 : 2;
    return code;
}

} // namespace Reports
