// Teaches the event guard the errors of the layers the program uses beyond
// the runtime: the database layer's DaoError with its number and text.
// Run once at program start (and by the test binaries); running it again
// adds nothing.
#pragma once

namespace ErrorReaders {

void Install();

} // namespace ErrorReaders
