// Installs the program's error readers before any test runs, so that the
// event guard tells the database layer's errors by number as in the program.
#include "ErrorReaders.h"

namespace {
const bool installed = (ErrorReaders::Install(), true);
} // namespace
