/*
 * Reopens a saved instance in two steps that share one loaded document: ReadInfo parses the file
 * and copies its identity into the record, and ReadData later walks the saved values of that same
 * document and puts each one into its field's control through SetControl. ReadData therefore
 * depends on the document that the last ReadInfo loaded.
 */
#include "forms/FormInstanceReader.h"

#include "core/FormRecords.h"
#include "core/Messages.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace {

// Fields without a control, and kinds not listed here, are skipped and keep their state.
void SetControl(FormFieldRecord& field, const wxString& text) {
    if (!field.control)
        return;
    switch (field.kind) {
    case FIELD_TEXT:
        static_cast<wxTextCtrl*>(field.control)->SetValue(text);
        break;
    case FIELD_COMBO:
        static_cast<wxComboBox*>(field.control)->SetValue(text);
        break;
    case FIELD_RADIO:
        static_cast<wxRadioBox*>(field.control)->SetStringSelection(text);
        break;
    case FIELD_LIST: {
        auto* list = static_cast<wxListCtrl*>(field.control);
        // A search from -1 starts at the first item; a text that no item has selects nothing, and
        // selections made earlier are kept.
        long item = list->FindItem(-1, text);
        if (item != -1)
            list->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        break;
    }
    case FIELD_CHECK:
        // Only exactly "1" ticks the box, the form CurrentEntries gives; any other text unticks
        // it.
        static_cast<wxCheckBox*>(field.control)->SetValue(text == "1");
        break;
    default:
        break;
    }
}

} // namespace

bool FormInstanceReader::ReadInfo(FormInstanceRecord* record, const wxString& path) {
    // Reset first so that ToldUser speaks of this call alone.
    toldUser = false;
    wxString error;
    if (!document.Load(path, &error)) {
        wxMessageBox(UnparsableFileText(error), "Error", wxOK | wxCENTRE);
        toldUser = true;
        return false;
    }
    return document.ReadIdentity(record);
}

bool FormInstanceReader::ReadData(FormInstanceRecord* record) {
    document.ForEachSavedValue(record, SetControl);
    return true;
}
