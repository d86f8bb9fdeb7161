// Layout and fill object by object: which objects of a page take the print
// face, the print size, a fixed 16 points, bold and italic, an underline;
// the frames moved by the print offsets; and the
// page that carries the block of a cover or of a header page, with its tax
// captions shown by the tax option and the company's logo.
#pragma once

#include "ReportFit.h"
#include "ReportLayoutOptions.h"
#include "ReportPage.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace kt::control {
class CWRObject;
class CWRReport;
}

namespace Reports {

// What the layout sets, object by object, all children of one data frame.
struct Object_Layout {
    QStringList face;         // the print face
    QStringList sized;        // the print size, when one is chosen
    QStringList fixed16;      // then 16 points, when a size is chosen
    QStringList styled;       // bold and italic as the style asks (only ever switched on)
    QStringList underlined;   // always underlined
};

// The same objects for face, size and style (the body pages).
Object_Layout Uniform_Layout(const QStringList& objects);

// The frames the print offsets move: both, or the printed form's alone (a
// cover, whose data lie in the form's frame and which has no layer-2 frame).
enum class Moved_Frames { Form_And_Data, Form_Only };

// Moves "L1F01" (layer 1) and then "L2F01" (layer 2) by the print offsets;
// nothing is read or written when both offsets are 0. A frame the template
// lacks fails the run as a missing object does. A template laid out in
// inches divides the millimetres by 25.4.
void Move_Frames(kt::control::CWRReport& report, const Print_Settings& settings, double offsetDivisor = 1,
                 Moved_Frames frames = Moved_Frames::Form_And_Data);

// The print font into the objects of `frameName` on layer `layer`.
void Lay_Out_Objects(kt::control::CWRReport& report, int layer, const QString& frameName, const Object_Layout& layout,
                     const Print_Settings& settings);

// Millimetres per unit of the report's lengths.
double Mm_Per_Unit(kt::control::CWRReport& report);

// The same fill page after page: the objects of `names` in the frame, and
// their places in the buffer, are looked up by name once for a loaded
// report, and anew for another report (the next load) or frame; each text
// at the size that fits its box.
class Page_Fill {
public:
    void Fill(const std::shared_ptr<kt::control::CWRReport>& report, int layer, const QString& frameName,
              const Page_Buffer& buffer, const QStringList& names, Text_Fit& fit);

private:
    std::weak_ptr<kt::control::CWRReport> m_report;
    QString m_frame;
    std::shared_ptr<kt::control::CWRObject> m_frameObject;
    std::vector<std::shared_ptr<kt::control::CWRObject>> m_objects;   // null until first reached
    std::vector<int> m_places;   // index into the buffer of each object's text, -1 for none
};

// A page that carries the block: its data frame, layout, the texts its fill
// writes and its preview label.
struct Block_Page {
    int layer = 2;
    QString frameName;
    Object_Layout layout;
    QStringList texts;   // in fill order; "Zei_4" and "Zei_5" only with tax
    QString label;       // "表紙", "見出ページ"
    // The objects hidden without tax, and those of them written only with it.
    QStringList taxShown{QStringLiteral("Zei_2"), QStringLiteral("Zei_3"), QStringLiteral("Zei_4"), QStringLiteral("Zei_5")};
    QStringList taxTexts{QStringLiteral("Zei_4"), QStringLiteral("Zei_5")};
    bool logoReplacesName = true;   // the invoices print the issuer's name beside the logo
    // An invoice: with a registration number ("Furi5") it states its tax
    // also without tax, the tax captioned as tax to be added.
    bool invoice = false;
};

// The fill of a block page: with tax "Zei_1" hidden, without it the tax
// objects (an invoice with a registration number hides only the amount
// without tax, which the amount shows, and captions the tax "Zei_3" as
// tax to be added); the logo (a full path, empty for none) into "I_1", which then
// takes the place of the company name "U_1" unless the page keeps it; then
// the texts, each at the size that fits its box.
// The texts it had to shorten, in the order written.
std::vector<Shortened_Text> Fill_Block_Page(kt::control::CWRReport& report, const Block_Page& page, Page_Buffer& buffer,
                                            int32_t zeiFlg, const QString& logoPath);

// The picture of `size` fitted into `box` with its sides' ratio kept (as
// the image object draws it, from the box's top left corner), and centred:
// the box the image object takes so that the picture stands in the middle.
QRectF Centred_Picture(const QRectF& box, const QSizeF& size);

} // namespace Reports
