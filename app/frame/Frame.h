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
// Ends the program through Quit, else by leaving the event loop.
void End_Program();

// The refusals of the commands that start, open or copy an estimate or open
// its detail screen: true (after telling the user) when the estimate
// database is not in use, so that nothing typed afterwards could be lost.
bool Refuse_Without_Sekisan();
// The detail screen belongs to a stored estimate: true (after telling the
// user) while the estimate has no number.
bool Refuse_Without_Estimate_No();

// Qt's own dialogs and buttons in Japanese: installs "qtbase_ja" from the
// folder (Qt's translations folder when empty) into the application. False,
// and nothing installed, when the file is missing or unreadable; the program
// then goes on with Qt's English texts.
bool Load_Qt_Translations(const QString& folder = QString());

} // namespace Frame
