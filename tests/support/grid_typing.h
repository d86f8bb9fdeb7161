// Typing into a grid cell as a user does.
#pragma once

#include <QString>

namespace ob::grid {
class FlexGrid;
}

namespace ob::testsupport {

// Selects the cell, types the text (the first key opens the cell's editor,
// the rest goes into it) and presses Enter; a cell that opens no editor
// gets only the first key. A text that starts with a character beyond ASCII
// (full-width digits) is typed into the editor opened for it.
void typeInto(ob::grid::FlexGrid& g, int r, int c, const QString& text);
// The same with every key after the first, and Enter, sent to the widget
// that has the focus then, as the keyboard sends them.
void typeKeys(ob::grid::FlexGrid& g, int r, int c, const QString& text);

} // namespace ob::testsupport
