#pragma once
// Fills a list box with the names of the files in a folder that match a pattern such as "*.t".
#include <wx/string.h>

class wxListBox;

// When the folder opens, the temporary files of writers killed mid-write are removed from it, the list
// is cleared and each matching file name (no folder part) is appended in the order the folder gives
// them (a sorted list box shows them sorted); folders are not listed.
// When it cannot be opened, the list is left as it was and false is returned.
bool FillListFromDir(wxListBox* list, const wxString& folder, const wxString& pattern);
