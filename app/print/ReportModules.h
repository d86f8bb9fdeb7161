// The report modules the print dialogs can call, by module name
// ("PUA4Tate1", "PMA4Tate1"): each module registers its entry at start-up.
// The options a module needs beyond the four arguments (page breaks,
// honorifics, tax, frame colour, zero suppression, print date) are in
// Print_Run::Data(). A layout whose modules are not registered is listed but
// disabled in its dialog.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QWidget;

namespace Report_Modules {

// Print_Main_RTN: the calling dialog (not read), the mode "print" or "view",
// the reserved value (0, not read), the page counter (the first page's
// number; a module that hands it on writes the number after its last page
// back). True when the document went out.
using Entry = std::function<bool(QWidget* dialog, QString& mode, int16_t& reserved, int32_t& pageNo)>;

// `looks`: the entry also runs in the look before a run (mode
// Print_Run::kLook_Mode), laying out its pages and sending none.
void Register(const QString& module, Entry entry, bool looks = false);
// Whether the module runs in the look before a run.
bool Looks(const QString& module);
void Unregister(const QString& module);
bool Has(const QString& module);
// True when every named module is registered.
bool Have_All(const QStringList& modules);
// Runs the module's entry; false (nothing run) when it is not registered.
bool Call(const QString& module, QWidget* dialog, QString& mode, int16_t& reserved, int32_t& pageNo);
void Clear();

} // namespace Report_Modules
