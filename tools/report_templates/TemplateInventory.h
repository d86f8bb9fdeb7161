// The report templates the program ships: for each, its paper, unit, frames
// and the objects its report module writes. One table, read by the template
// generator, by the template checks and by the report modules' tests, so a
// rename breaks a test rather than a print run.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace ob::templates {

// Object kinds as the kit reports them.
enum class ObjectKind : int { Text = 16400, Image = 16416, Frame = 16720 };

constexpr int16_t kPaperA4 = 9;
constexpr int16_t kPaperJisB5 = 13;
constexpr int16_t kPaperCustom = 256;
constexpr int16_t kPortrait = 1;
constexpr int16_t kLandscape = 2;
constexpr uint16_t kUnitMm = 1;
constexpr uint16_t kUnitInch = 2;

// The continuous form's own page, in tenths of a millimetre.
constexpr uint16_t kContinuousFormWidth = 3810;    // 15 inches
constexpr uint16_t kContinuousFormLength = 2794;   // 11 inches

// The name of the era caption of ours that tells a "Q" file from its twin.
inline const QString kEraCaption = QStringLiteral("Era");
inline const QString kFormFrame = QStringLiteral("L1F01");
inline const QString kDataFrame = QStringLiteral("L2F01");

struct TemplateEntry {
    QString name;             // file name without "Q" and ".v30"
    int16_t paper;
    int16_t orientation;
    uint16_t unit;
    QString dataFrame;        // the frame that holds the data objects
    QStringList singles;      // text objects outside the line families
    bool image;               // holds the image object I_1
    QStringList families;     // line families, left to right
    int lines;                // lines per family
    int count;                // objects the module writes
    QString module;           // the report module that loads it
};

struct RequiredObject {
    QString name;
    ObjectKind kind;
};

const std::vector<TemplateEntry>& Inventory();
const TemplateEntry* FindTemplate(const QString& name);

// The fifty file names: each name and its "Q" twin, with ".v30".
QStringList TemplateFiles();
QString FileName(const TemplateEntry& entry, bool eraQ);

// Every object the module writes, singles first, then the families line by line.
std::vector<RequiredObject> RequiredObjects(const TemplateEntry& entry);
QString LineObject(const QString& family, int line);

// The title of the document a template prints ("御見積書", "請求書",
// "実行予算書", "表紙"): the report's Title, which names its print job.
QString DocumentTitle(const TemplateEntry& entry);

// Figures are right-aligned text.
bool IsFigureFamily(const QString& family);

} // namespace ob::templates
