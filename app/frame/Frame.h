// Program-wide services of the frame: the version, the printer chosen in the
// printer setup, the end of the program and questions whose default answer
// is キャンセル.
#pragma once

#include "forms/Prompter.h"

#include <QString>

#include <functional>
#include <optional>

namespace Frame {

inline constexpr int App_Major = 3;
inline constexpr int App_Minor = 70;

// "ＯＲＢＥＬホーム  ぺるもか  Ver 3.70"
QString Main_Caption(int major = App_Major, int minor = App_Minor);

// The printer the print runs use, as chosen in the printer setup; empty
// means the system's default printer at print time. Choosing a printer
// never changes the system's default.
inline QString Current_Printer;
// The printer dialog: the chosen printer's name, nothing when cancelled.
// The program sets the on-screen dialog; tests replace it.
inline std::function<std::optional<QString>(const QString& current)> Choose_Printer;
std::optional<QString> Screen_Choose_Printer(const QString& current);

// Ends the program (the event loop). Tests replace it.
inline std::function<void()> Quit;

// A question with OK and キャンセル whose default button is キャンセル, for
// questions that lead to lost data.
ob::forms::Answer Ask_Default_Cancel(const QString& text, const QString& title);
// True while such a question is being asked (read by the prompter).
bool Default_Is_Cancel();

// The on-screen prompter of the program: the layer's one, with キャンセル as
// the default button of the questions above.
class FramePrompter : public ob::forms::ScreenPrompter {
public:
    ob::forms::Answer message(const QString& text, const QString& title, ob::forms::Buttons buttons,
                              ob::forms::Icon icon) override;
};

} // namespace Frame
