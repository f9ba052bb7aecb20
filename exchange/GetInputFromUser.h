#pragma once
// Multi-line text dialog in which the user types raw multipart data for the HTTP console.
#include <wx/dialog.h>

class wxTextCtrl;

// Despite the toolkit-like prefix this dialog is ours; OK and Cancel end it through the toolkit's
// standard button handling, so it needs no event table.
class wxGetInputFromUser : public wxDialog {
public:
    wxGetInputFromUser(wxWindow* parent, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);
    ~wxGetInputFromUser() override = default;

    // The text as typed, line ends included.
    wxString GetValue() const;

    wxTextCtrl* text = nullptr;
};
