// Connects the frame to the modules of the program that it reaches through
// bindings (the database module), as the program starts.
#pragma once

namespace Frame {
void Bind_Program_Modules();
}
