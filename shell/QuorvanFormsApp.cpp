#include "shell/QuorvanFormsApp.h"

#include "shell/AppFrame.h"
#include "shell/Paths.h"
#include "shell/Updater.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>

namespace {
bool IsFile(const wxString& path) { return !path.empty() && wxFileName::FileExists(path); }

wxString WithSep(const wxString& folder) {
    return folder.EndsWith(PathSep()) ? folder : folder + PathSep();
}
} // namespace

wxString FindAppFolder(const wxString& programPath, const wxString& currentFolder) {
    if (IsAbsolutePath(programPath))
        return FolderPart(programPath);

    const wxString candidate = WithSep(currentFolder) + programPath;
    if (IsFile(candidate))
        return FolderPart(candidate);

    const char* pathVar = std::getenv("PATH");
    wxStringTokenizer dirs(wxString::FromUTF8(pathVar ? pathVar : ""), ":", wxTOKEN_RET_EMPTY_ALL);
    while (dirs.HasMoreTokens()) {
        const wxString dir = dirs.GetNextToken();
        if (dir.empty() || programPath.empty())
            continue;
        wxString match = WithSep(dir) + programPath;
        if (!IsAbsolutePath(match))
            match = WithSep(currentFolder) + match;
        if (IsFile(match))
            return FolderPart(match);
    }
    return wxString();
}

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
