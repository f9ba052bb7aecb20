#include "shell/Updater.h"

// Filled in with the updater hand-off.
void LaunchUpdater(wxWindow*, wxString) {}
void UpdaterHandOff() {}
