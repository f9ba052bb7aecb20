#include "shell/QuorvanFormsApp.h"

#include "core/Paths.h"
#include "shell/AppFrame.h"
#include "shell/Updater.h"

#include <wx/filefn.h>
#include <wx/image.h>

#include <cstdio>

namespace {
// A damaged template can trip the toolkit's own consistency checks while its window is built; in the
// field that must not turn into a dialog offering to stop the program, so the check is only reported.
void ReportToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
    fprintf(stderr, "%s:%d: %s: check failed: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
            static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
            static_cast<const char*>(msg.utf8_str()));
}
} // namespace

bool QuorvanFormsApp::OnInit() {
    wxSetAssertHandler(ReportToolkitAssert);
    wxInitAllImageHandlers();
    const wxString current = wxGetCwd();
    const wxString program = argc > 0 ? argv[0] : wxString();
    const wxString appFolder = FindAppFolder(program, current);

    frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, appFolder, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_FRAME_STYLE);
    UpdaterHandOff();
    SetTopWindow(frame);
    SetExitOnFrameDelete(true);
    frame->Show(true);
    return true;
}

int QuorvanFormsApp::OnExit() { return 0; }
