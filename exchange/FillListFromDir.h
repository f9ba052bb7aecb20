#pragma once
// Fills a list box with the names of the files in a folder that match a pattern such as "*.t".
#include <wx/string.h>

#include <vector>

class wxListBox;

// Makes the list hold names, set in one go while it is frozen; a sorted list gets them in its own
// order already, so that it only appends and thousands of names show without a stall.
void SetListNames(wxListBox* list, const std::vector<wxString>& names);

// When the folder opens, the temporary files of writers killed mid-write are removed from it and the
// list is made to hold the matching names (no folder part) of its regular files; folders, pipes and
// devices are not listed. An unsorted list is set anew in the order the folder gives; in a sorted
// one, a few names that came or went are added or deleted (the others stay), else it is set anew,
// in one go; its selected name stays selected while it is listed.
// When it cannot be opened, the list is left as it was and false is returned.
bool FillListFromDir(wxListBox* list, const wxString& folder, const wxString& pattern);
