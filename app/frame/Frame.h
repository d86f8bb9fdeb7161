// Program-wide services of the frame: the version, the printer chosen in the
// printer setup and the end of the program.
#pragma once

#include <QString>

#include <functional>

namespace Frame {

inline constexpr int App_Major = 3;
inline constexpr int App_Minor = 70;

// "ＯＲＢＥＬホーム  ぺるもか  Ver 3.70"
QString Main_Caption(int major = App_Major, int minor = App_Minor);

// The printer the print runs use, as chosen in the printer setup; empty
// means the system's default printer at print time. Choosing a printer
// never changes the system's default.
inline QString Current_Printer;

// Ends the program (the event loop). Tests replace it.
inline std::function<void()> Quit;

} // namespace Frame
