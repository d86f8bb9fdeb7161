// Start-up of the program: one instance per data folder, the main window's
// load, the layout of the left pane and the estimate list.
#pragma once

class MDIForm1;

namespace StartForm {

// True when the program already runs on the current data folder, by
// whatever path it was reached. The first call of a process takes the
// instance lock on "OBSeki.lock" in the folder and keeps it until the
// process ends (or Release_Instance).
bool PrevInstance();
void Release_Instance();

// The load event: shows the main window and lays it out. False for a
// second instance, which must end at once without a window.
bool Form_Load(MDIForm1& main);

} // namespace StartForm
