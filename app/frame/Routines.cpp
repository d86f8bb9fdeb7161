/*
 * Keeps a map from name to callable, through which one part of the program runs another without
 * including its header. Registering a name again replaces the earlier routine; calls look the name
 * up afresh.
 */
#include "Routines.h"

#include <map>

namespace Routines {
namespace {
std::map<QString, Fn>& table()
{
    static std::map<QString, Fn> t;
    return t;
}
} // namespace

void Register(const QString& name, Fn fn) { table()[name] = std::move(fn); }
void Unregister(const QString& name) { table().erase(name); }
void RegisterVoid(const QString& name, std::function<void(const QVariantList& args)> fn)
{
    Register(name, [fn = std::move(fn)](const QVariantList& a) { fn(a); return QVariant(); });
}

bool Has(const QString& name) { return table().count(name) != 0; }

bool Call(const QString& name, const QVariantList& args, QVariant* result)
{
    auto it = table().find(name);
    if (it == table().end())
        return false;
    Fn fn = it->second;   // the routine may unregister itself
    QVariant r = fn(args);
    // A caller may pass nullptr; when no routine is found, *result keeps its earlier value.
    if (result)
        *result = r;
    return true;
}

QStringList Names()
{
    QStringList out;
    for (const auto& [k, v] : table())
        out << k;
    return out;
}

void Clear() { table().clear(); }

} // namespace Routines
