// The rules of the check-box groups of the print dialogs, on QCheckBox
// arrays: a box set by the program runs the same rule as a click.
#pragma once

#include "forms/ControlArray.h"

#include <QCheckBox>
#include <QColor>

namespace Print_Checks {

// A ticked box unticks the others of its group; none ticked is allowed.
void One_Or_None(ob::forms::ControlArray<QCheckBox>& group, const QString& form);
// Two boxes that always hold opposite states.
void Opposite_Pair(ob::forms::ControlArray<QCheckBox>& group, int first, int second, const QString& form);
// The index of the first ticked box, -1 for none.
int First_Ticked(const ob::forms::ControlArray<QCheckBox>& group);

// The theme colour of the dialogs, unless the system colours are in use.
void Apply_Back_Color(const std::vector<QWidget*>& widgets);

} // namespace Print_Checks
