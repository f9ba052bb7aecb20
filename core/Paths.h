#pragma once
// The one place that knows the platform's path separator, how paths are joined, and where the program stands.
#include <wx/filefn.h>
#include <wx/string.h>

// The platform's separator as text ("/" here).
inline wxString PathSep() { return wxString(wxFILE_SEP_PATH); }

// folder + separator + name, the way every path of the program is built.
inline wxString JoinPath(const wxString& folder, const wxString& name) { return folder + PathSep() + name; }

// A path is absolute when it begins with the separator.
inline bool IsAbsolutePath(const wxString& path) { return !path.empty() && path[0] == wxFILE_SEP_PATH; }

// The text before the last separator; the separator alone when it is the first character; "" without one.
wxString FolderPart(const wxString& path);

// The folder of the program: its own path when absolute, else current folder + path when that is a
// file, else the first match along PATH (":"-separated), else "".
wxString FindAppFolder(const wxString& programPath, const wxString& currentFolder);
