#pragma once
// The file a save dialog's choice names: a name without an extension gets the
// save's own, and a file that then already exists is replaced only after the
// user agrees (the dialog asked only about the name as typed).

#include <QString>

#include <optional>

namespace Save_Target {

// `chosen` as typed when its name has an extension; else chosen + extension,
// asked about under `title` when that file exists. nullopt when the name is
// empty or the user declines.
std::optional<QString> With_Extension(const QString& chosen, const QString& extension, const QString& title);

} // namespace Save_Target
