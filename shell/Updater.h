#pragma once
// The two points of contact with the separate updater program.
#include <wx/string.h>

class wxWindow;

// Starts "QuorvanUpdater" from appFolder with the single option "--restart", then closes window by force.
void LaunchUpdater(wxWindow* window, wxString appFolder);

// A waiting "_QuorvanUpdater" in the current folder replaces "QuorvanUpdater" there.
void UpdaterHandOff();
