#include "shell/Updater.h"

#include "core/Paths.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/window.h>

void LaunchUpdater(wxWindow* window, wxString appFolder) {
    const wxString updater = JoinPath(appFolder, "QuorvanUpdater");
    // An argument list, not a command line: no blank or quote in the folder's name can change what runs.
    const wxCharBuffer program = updater.fn_str();
    const char* const argv[] = {program.data(), "--restart", nullptr};
    if (!wxFileName::IsFileExecutable(updater))
        wxLogError("Failed to execute '%s'.", updater);
    else
        wxExecute(argv, wxEXEC_ASYNC);
    window->Close(true);
}

void UpdaterHandOff() {
    const wxString current = wxGetCwd();
    const wxString waiting = JoinPath(current, "_QuorvanUpdater");
    if (!wxFileName::FileExists(waiting))
        return;
    // rename() replaces the old updater in one step, so there is never a moment without one.
    wxLogNull quiet;
    wxRenameFile(waiting, JoinPath(current, "QuorvanUpdater"), true);
}
