// The program's look where Qt would choose otherwise: its own window icon
// (Qt's logo stood in the child windows' title bars) and disabled texts that
// still read on their ground.
#pragma once

#include <QIcon>

namespace ProgramLook {

// A house under its roof on the program's blue, drawn in code.
QIcon Program_Icon();

// The icon, a focus mark on every button and readable disabled texts for
// every window of the program.
void Apply();

} // namespace ProgramLook
