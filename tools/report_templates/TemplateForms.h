// Readable descriptions of the template forms: for every template, the
// frames and what each holds (rules, boxes, captions and the data objects),
// measured in millimetres from the frame's top left corner. The variants of
// a family come from the same description: the "Q" twin differs only in its
// era caption, the blue "C" form only in the colour of its artwork, and the
// general-purpose "2" form leaves out the document's title and wording.
#pragma once

#include "TemplateInventory.h"

#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

namespace ob::templates {

inline const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");
inline const QString kFixedGothic = QStringLiteral("ＭＳ ゴシック");
inline const QString kFixedMincho = QStringLiteral("ＭＳ 明朝");

enum class Align : int { Left = 0, Right = 1, Centre = 2 };

struct FormItem {
    enum class Type { Box, Line, Text, Image };
    Type type = Type::Text;
    bool data = false;          // in the data frame (else the form frame)
    QString name;               // empty: the kit names it
    QRectF mm;                  // a line runs from top left to bottom right
    QString text;
    QString font = kGothic;
    double points = 9.0;
    Align align = Align::Left;
    bool multiLine = false;
    bool wordWrap = false;      // a half-width word moves whole to the next row
    double rowMargin = -1;      // mm above and below the rows; < 0: the kit's own
    bool underline = false;
    bool bold = false;
    double lineWidth = 0.3;     // points
};

struct FrameRect {
    QString name;
    int layer;                  // 1 or 2
    QRectF mm;                  // on the paper
};

struct FormDescription {
    QString file;
    const TemplateEntry* entry = nullptr;
    bool eraQ = false;
    uint32_t colour = 0;        // artwork colour, 0x00BBGGRR
    double pageWidthMm = 0, pageHeightMm = 0;
    std::vector<FrameRect> frames;
    std::vector<FormItem> items;
};

// The description of one file of the inventory.
FormDescription DescribeForm(const TemplateEntry& entry, bool eraQ);

} // namespace ob::templates
