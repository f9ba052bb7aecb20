#include "shell/QuorvanFormsApp.h"

#include "shell/AppFrame.h"
#include "shell/Paths.h"
#include "shell/Updater.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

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

bool QuorvanFormsApp::OnInit() {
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
