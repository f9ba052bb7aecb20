#pragma once
// The data of one open form: identity strings and up to 6 pages of up to 24 registered fields.
#include <wx/string.h>

class wxWindow;

// Kinds of registered fields, stored and compared as small integers (0 marks an empty slot).
enum FieldKind {
    FIELD_NONE = 0,
    FIELD_TEXT = 1,   // wxTextCtrl
    FIELD_COMBO = 2,  // wxComboBox
    FIELD_RADIO = 3,  // wxRadioBox
    FIELD_LIST = 4,   // wxListCtrl
    FIELD_CHECK = 5   // wxCheckBox
};

constexpr int MAX_FORM_PAGES = 6;
constexpr int MAX_PAGE_FIELDS = 24;

// One data-entry control of the form window.
struct FormFieldRecord {
    wxWindow* control = nullptr;  // not owned; null in an empty slot
    wxString value;               // text as last gathered by SaveInstance
    wxString name;                // XRC object name; also the element name in the instance file
    wxString required;            // text of the object's "required" child; "1" makes text/radio fields required
    int kind = FIELD_NONE;
    bool checked = false;         // check box state as last gathered
};

struct FormPageRecord {
    int fieldCount = 0;
    FormFieldRecord fields[MAX_PAGE_FIELDS];
};

struct FormInstanceRecord {
    wxString templateId;    // only filled when an instance is read back
    wxString formName;
    wxString instanceName;
    wxString orgCode;
    wxString accountId;
    wxString userName;
    wxString collectDate;   // only filled when an instance is read back; the writer writes today's date
    int pageCount = 0;
    FormPageRecord pages[MAX_FORM_PAGES];
};
