#include "core/Paths.h"

#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <cstdlib>

#include <sys/stat.h>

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

// The program file itself where path is a symbolic link to it (a link on PATH, say): its pictures,
// configuration and companion programs lie beside the file, not beside the link. A link that leads
// nowhere is taken as it stands.
wxString ProgramFile(const wxString& path) {
    struct stat st;
    if (::lstat(path.utf8_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = ::realpath(path.utf8_str(), nullptr);
    if (!real)
        return path;
    const wxString file = wxString::FromUTF8(real);
    std::free(real);
    return file;
}

wxString WithSep(const wxString& folder) {
    return folder.EndsWith(PathSep()) ? folder : folder + PathSep();
}

// "/a/./b//c" as "/a/b/c": the folder is shown to the user in messages. ".." stays, since a
// linked folder before it would make dropping it name another place.
wxString WithoutDotSegments(const wxString& path) {
    wxStringTokenizer parts(path, PathSep(), wxTOKEN_STRTOK);
    wxString clean = path.StartsWith(PathSep()) ? PathSep() : wxString();
    bool first = true;
    while (parts.HasMoreTokens()) {
        const wxString part = parts.GetNextToken();
        if (part == ".")
            continue;
        if (!first)
            clean += PathSep();
        clean += part;
        first = false;
    }
    return clean.empty() && !path.empty() ? wxString(".") : clean;
}

wxString FolderOf(const wxString& programFile) { return WithoutDotSegments(FolderPart(programFile)); }
} // namespace

wxString FindAppFolder(const wxString& programPath, const wxString& currentFolder) {
    if (IsAbsolutePath(programPath))
        return FolderOf(ProgramFile(programPath));

    const wxString candidate = WithSep(currentFolder) + programPath;
    if (IsFile(candidate))
        return FolderOf(ProgramFile(candidate));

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
            return FolderOf(ProgramFile(match));
    }
    return wxString();
}
