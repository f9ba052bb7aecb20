#include "exchange/FillListFromDir.h"

#include "kits/file/AtomicFile.h"

#include <wx/dir.h>
#include <wx/listbox.h>
#include <wx/log.h>

bool FillListFromDir(wxListBox* list, const wxString& folder, const wxString& pattern) {
    wxLogNull quiet;  // a missing folder just leaves the list as it was
    wxDir dir(folder);
    if (!dir.IsOpened())
        return false;
    // What a save killed midway left behind goes before anyone sees the folder.
    filekit::RemoveStrayTempFiles(folder);
    list->Clear();
    wxString name;
    for (bool more = dir.GetFirst(&name, pattern, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        list->Append(name);
    return true;
}
