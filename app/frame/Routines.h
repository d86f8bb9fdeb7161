// The routines and windows of the screens that the main window reaches by
// name: the grid routines of the edit commands ("Main002_AddItem"), the
// showing and unloading of windows ("SeleM1.Open", "Main002.Unload") and
// the dialogs ("Sort_Key.ShowModal"). A screen registers what it offers when
// it is built; a command whose routine is not registered does nothing, and
// the menu items that need one stay disabled.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace Routines {

using Fn = std::function<QVariant(const QVariantList& args)>;

void Register(const QString& name, Fn fn);
void Unregister(const QString& name);
bool Has(const QString& name);
// Runs the routine; false when none is registered under the name. The
// routine's result goes to *result when asked for.
bool Call(const QString& name, const QVariantList& args = {}, QVariant* result = nullptr);
// Registers a routine that returns nothing.
void RegisterVoid(const QString& name, std::function<void(const QVariantList& args)> fn);
// Every registered name (tests).
QStringList Names();
void Clear();

} // namespace Routines
