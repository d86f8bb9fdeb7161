// The library's objects keep freed blocks in the store the engine uses too.
#pragma once

#include "kt/KeptBlocks.h"

namespace wr {

using WRObjectBlocks = kt::KeptBlocks;

} // namespace wr
