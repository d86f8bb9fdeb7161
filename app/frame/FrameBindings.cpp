#include "FrameBindings.h"

#include "FrameDb.h"

namespace Frame {

void Bind_Program_Modules()
{
    // The database module binds FrameDb::binding() here once it is part of
    // the program; until then the databases count as not open.
}

} // namespace Frame
