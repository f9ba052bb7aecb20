#include "core/Paths.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <cstdlib>

wxString FolderPart(const wxString& path) {
    int at = path.Find(wxFILE_SEP_PATH, true);
    if (at == wxNOT_FOUND)
        return wxString();
    if (at == 0)
        return PathSep();
    return path.Left(at);
}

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
