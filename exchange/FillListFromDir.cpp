#include "exchange/FillListFromDir.h"

#include "core/FormFiles.h"

#include <wx/listbox.h>

#include <set>

namespace {

// Up to this many names come and go one by one; more, and the list is set anew in one go.
constexpr size_t kFewChanges = 100;

} // namespace

void SetListNames(wxListBox* list, const std::vector<wxString>& names) {
    wxArrayString items;
    items.reserve(names.size());
    for (const wxString& name : names)
        items.push_back(name);
    // In the order a sorted list box keeps (letter case aside), so that it only appends: inserting
    // thousands of names in another order costs it several times as long.
    if (list->HasFlag(wxLB_SORT))
        items.Sort(wxDictionaryStringSortAscending);
    // In one go: thousands of names appended one by one keep the window busy for seconds.
    list->Freeze();
    list->Set(items);
    list->Thaw();
}

bool FillListFromDir(wxListBox* list, const wxString& folder, const wxString& pattern) {
    std::vector<wxString> names;
    if (!ListFolder(folder, pattern, &names))
        return false;  // a missing folder just leaves the list as it was

    if (!list->HasFlag(wxLB_SORT)) {
        SetListNames(list, names);
        return true;
    }

    // The entry the user picked stays picked while it is there.
    const wxString picked = list->GetStringSelection();
    auto keepPick = [&] {
        const int at = picked.empty() ? wxNOT_FOUND : list->FindString(picked, true);
        if (at != wxNOT_FOUND && list->GetSelection() != at)
            list->SetSelection(at);
    };

    // After a save or a delete only a name or two differ: the other thousands stay where they are.
    const std::set<wxString> now(names.begin(), names.end());
    const wxArrayString shown = list->GetStrings();
    const std::set<wxString> before(shown.begin(), shown.end());
    std::vector<wxString> gone, added;
    for (const wxString& name : before)
        if (!now.count(name))
            gone.push_back(name);
    for (const wxString& name : now)
        if (!before.count(name))
            added.push_back(name);
    if (gone.size() + added.size() <= kFewChanges && before.size() == shown.size()) {
        for (const wxString& name : gone)
            list->Delete(list->FindString(name, true));
        for (const wxString& name : added)
            list->Append(name);
        keepPick();
        return true;
    }

    SetListNames(list, names);
    keepPick();
    return true;
}
