// Sample page data for a template: the worst cases the report modules can
// write (the longest figures, a closing row's name, a three-line customer
// block, the 16-point amount and company name), so that a drawn page shows
// whether every field holds what it may receive.
#pragma once

#include "TemplateInventory.h"

#include <QString>

namespace kt::engine {
class KTReport30;
class KTObject30;
}

namespace ob::templates {

// The text a sample page writes into the object `name` (empty: none).
QString SampleText(const TemplateEntry& entry, const QString& name);

// Whether the module draws this object at 16 points.
bool SixteenPoints(const TemplateEntry& entry, const QString& name);

// The data object `name` of a loaded template, or null.
kt::engine::KTObject30* FindDataObject(kt::engine::KTReport30* report, const TemplateEntry& entry,
                                       const QString& name);

// Writes the sample texts (and the 16-point sizes) into every data object.
bool FillSample(kt::engine::KTReport30* report, const TemplateEntry& entry);

// Writes one text into a text object.
bool SetText(kt::engine::KTObject30* object, const QString& text);
bool SetFontSize(kt::engine::KTObject30* object, float points);

} // namespace ob::templates
