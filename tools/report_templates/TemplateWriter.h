// Writes a described template through the report engine's own save path.
#pragma once

#include "TemplateForms.h"

#include <QString>

namespace kt::engine {
class KTEngine30;
}

namespace ob::templates {

// Creates the report with its unit, paper and orientation set explicitly,
// adds the frames and every item, and saves it to a temporary file in
// `folder` that then replaces `d.file` when their bytes differ. False, with the reason, on failure.
bool WriteTemplate(kt::engine::KTEngine30* engine, const FormDescription& d, const QString& folder, QString* error);

// A report engine on the program's object library, its folder set.
kt::engine::KTEngine30* NewTemplateEngine(const QString& folder);

} // namespace ob::templates
