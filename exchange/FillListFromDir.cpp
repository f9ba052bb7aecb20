#include "exchange/FillListFromDir.h"

#include "core/FormFiles.h"

#include <wx/listbox.h>

bool FillListFromDir(wxListBox* list, const wxString& folder, const wxString& pattern) {
    std::vector<wxString> names;
    if (!ListFolder(folder, pattern, &names))
        return false;  // a missing folder just leaves the list as it was
    wxArrayString items;
    items.reserve(names.size());
    for (const wxString& name : names)
        items.push_back(name);
    // In one go: thousands of names appended one by one keep the window busy for seconds.
    list->Freeze();
    list->Set(items);
    list->Thaw();
    return true;
}
