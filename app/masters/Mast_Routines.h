// Registers the routines of the unit-price masters under the names the main
// window and the detail screen call: the picker, the editor and the three
// dialogs of the master index.
#pragma once

namespace Mast_Routines {
void Register();
}
