#pragma once
// Fills a list box with the names of the files in a folder that match a pattern such as "*.t".
#include <wx/string.h>

class wxListBox;

// When the folder opens, the temporary files of writers killed mid-write are removed from it and the
// list is set to the matching names (no folder part) of its regular files, in the order the folder
// gives them (a sorted list box shows them sorted); folders, pipes and devices are not listed.
// When it cannot be opened, the list is left as it was and false is returned.
bool FillListFromDir(wxListBox* list, const wxString& folder, const wxString& pattern);
