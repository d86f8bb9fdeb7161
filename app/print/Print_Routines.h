// The windows of the print road register what the main window calls by
// name ("PFont1.Show", "POption1.ShowModal", "PrevWindow.Unload") and the
// progress window of the long runs.
#pragma once

namespace Print_Routines {
void Register();
}
