// The Japanese input method of a window, opened or closed for the field the
// user is about to type into. Linux input methods cannot be put into a given
// state from the program, so "closed" turns input methods off for the widget
// and the editors inside it, and "open" allows them again.
#pragma once

class QWidget;

namespace ob::ime {

// Opens (true) or closes (false) the input method of the widget and of every
// widget inside it; editors created inside it later follow with ImeInherit.
// A closed input method also drops any text still being composed.
void ImeOpen(QWidget* w, bool open);
// Whether the input method of the widget is open.
bool ImeIsOpen(const QWidget* w);
// Gives a newly created editor the input-method state of the widget it edits for.
void ImeInherit(QWidget* editor, const QWidget* owner);

} // namespace ob::ime
