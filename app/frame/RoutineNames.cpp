/*
 * Expands the shared list of names a second time, into a table pairing each constant with its
 * window, built on first use and then kept.
 */
#include "RoutineNames.h"

namespace Routine_Names {

const std::vector<Called>& All()
{
#define OB_ROUTINE_NAME(id, name, window) {id, QStringLiteral(window)},
    static const std::vector<Called> all{OB_ROUTINE_NAMES(OB_ROUTINE_NAME)};
#undef OB_ROUTINE_NAME
    return all;
}

const QStringList& Unbuilt_Windows()
{
    static const QStringList windows;   // every window is built
    return windows;
}

bool Is_Unbuilt(const QString& window) { return Unbuilt_Windows().contains(window); }

} // namespace Routine_Names
