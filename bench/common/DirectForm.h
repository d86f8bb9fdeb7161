// The anchor of the printing benchmarks: a template's form drawn straight
// onto a QPdfWriter, from the description the templates are written from
// (tools/report_templates): every rule, box and caption and every data
// object's text, at the same places in the same fonts, each text inside its
// object's margins and clipped to them, as the object library draws them.
#pragma once

#include "TemplateForms.h"
#include "TemplateInventory.h"

#include "forms/Units.h"
#include "gdi/DeviceContext.h"
#include "spooler/PrintJob.h"

#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace directform {

constexpr int kDpi = 600;

// The object library's text objects keep 0.53 mm inside their rectangles.
constexpr double kTextMarginMm = 0.53;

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

// The form of the template `name` (without "Q" and ".v30") on the paper in
// millimetres.
inline Direct_Form Describe_Form(const QString& name)
{
    using ob::templates::FormItem;
    const ob::templates::TemplateEntry* entry = ob::templates::FindTemplate(name);
    const ob::templates::FormDescription d = ob::templates::DescribeForm(*entry, false);
    std::map<QString, QPointF> frames;
    for (const ob::templates::FrameRect& f : d.frames)
        frames[f.name] = f.mm.topLeft();
    const QPointF formCorner = frames.at(ob::templates::kFormFrame);
    const QPointF dataCorner = frames.count(entry->dataFrame) ? frames.at(entry->dataFrame) : formCorner;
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
            // The object library's device font: the size in whole pixels of the device.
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

// `pages` pages of the form on A4 portrait at 600 dpi; texts(n) gives the
// texts of page n by object name (a std::map<QString, const QString*>), a
// data object without one showing its own text.
template <typename Texts>
void Direct_Pdf(const QString& file, size_t pages, const Texts& texts, const Direct_Form& form)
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
    for (size_t n = 0; n < pages; ++n) {
        if (n > 0)
            writer.newPage();
        const std::map<QString, const QString*> named = texts(n);
        for (const Direct_Item& item : form.items) {
            if (item.type == FormItem::Type::Text) {
                const auto found = item.name.isEmpty() ? named.end() : named.find(item.name);
                const QString& text = found != named.end() ? *found->second : item.text;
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

} // namespace directform
