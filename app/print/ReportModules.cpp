/*
 * Keeps two maps under the module name, one of entries and one of look flags, which change
 * together in Register, Unregister and Clear. Call looks the entry up and hands its arguments
 * straight through.
 */
#include "ReportModules.h"

#include <map>

namespace Report_Modules {

namespace {
std::map<QString, Entry>& table()
{
    // Built on first use, so a registration made during static initialisation finds the map ready.
    static std::map<QString, Entry> entries;
    return entries;
}
std::map<QString, bool>& looking()
{
    static std::map<QString, bool> looks;
    return looks;
}
} // namespace

void Register(const QString& module, Entry entry, bool looks)
{
    // An empty function is refused, so a module that Has reports can be called.
    if (!entry)
        return;
    // Registering a name again replaces both its entry and its flag.
    table()[module] = std::move(entry);
    looking()[module] = looks;
}

bool Looks(const QString& module)
{
    const auto it = looking().find(module);
    return it != looking().end() && it->second && Has(module);
}

void Unregister(const QString& module)
{
    table().erase(module);
    looking().erase(module);
}

bool Has(const QString& module) { return table().count(module) != 0; }

bool Have_All(const QStringList& modules)
{
    for (const QString& m : modules)
        if (!Has(m))
            return false;
    return true;
}

bool Call(const QString& module, QWidget* dialog, QString& mode, int16_t& reserved, int32_t& pageNo)
{
    const auto it = table().find(module);
    if (it == table().end())
        return false;
    const Entry entry = it->second;   // an entry may unregister modules while it runs
    return entry(dialog, mode, reserved, pageNo);
}

void Clear()
{
    table().clear();
    looking().clear();
}

} // namespace Report_Modules
