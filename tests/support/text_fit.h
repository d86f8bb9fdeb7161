// Whether a window shows every caption whole: each label, button, check
// box and frame title of it, measured with its own font against the room
// its widget has.
#pragma once

#include <QStringList>

class QWidget;

namespace ob::testing {

// One line per visible text of `window` (and its children) that does not
// fit: "<object name or class> \"<text>\" needs WxH in WxH".
QStringList Cut_Texts(QWidget* window);

} // namespace ob::testing
