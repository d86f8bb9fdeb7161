// Where a text the fill shortened stands, as the print command names it
// before the run: a line field by its page, its line and its caption
// ("2 ページ 5 行目：名称"), a field of the block by its page's label and its
// caption ("表紙：工事場所").
#pragma once

#include "ReportFit.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Reports {

struct Block_Form;

// The caption of a line family ("M_" 名称); the family itself for one
// without a caption of its own.
QString Line_Caption(const QString& family);
// The caption of a field of the block ("Ko_4" 工事場所; an invoice's
// "Ko_7" 御住所).
QString Block_Caption(const QString& name, bool invoice);

// The place of the shortened object `name`: a line of one of `families`
// (lines 1 to `lines`) on page `page`, else a field of the block on the page
// labelled `label`.
QString Shortened_Place(const QString& name, const QStringList& families, int lines, int32_t page,
                        const QString& label, bool invoice);

} // namespace Reports
