#pragma once
// Multi-line text dialog in which the user types raw multipart data for the HTTP console.
#include "kits/winfit/ClientFit.h"

#include <wx/dialog.h>

class wxTextCtrl;
class wxSizeEvent;
class wxIdleEvent;

// Despite the toolkit-like prefix this dialog is ours; OK and Cancel end it through the toolkit's
// standard button handling. Its size and idle events keep the whole content shown.
class wxGetInputFromUser : public wxDialog {
public:
    wxGetInputFromUser(wxWindow* parent, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);
    ~wxGetInputFromUser() override = default;

    // The text as typed, line ends included.
    wxString GetValue() const;

    wxTextCtrl* text = nullptr;

private:
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    winfit::ClientFit fit;  // at least the given size, more where the controls need it

    wxDECLARE_EVENT_TABLE();
};
