#pragma once
// Modal dialog that asks for the user name and password of Basic server authentication.
#include "kits/http/HttpSettings.h"
#include "kits/winfit/ClientFit.h"

#include <wx/dialog.h>

class wxTextCtrl;
class wxCheckBox;
class wxSizeEvent;
class wxIdleEvent;

class wxAuthenticateDlg : public wxDialog {
public:
    // message: the line above the fields (the realm the server names, for instance);
    // showRemember: whether the "Remember password" box is part of the dialog.
    wxAuthenticateDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& message,
                      bool showRemember = true, const wxPoint& pos = wxDefaultPosition,
                      long style = wxDEFAULT_DIALOG_STYLE);

    // Fills the fields from the record (kept as the base of GetAuthSettings).
    void SetAuthSettings(const wxHTTPAuthSettings& settings);
    // The record given to SetAuthSettings with the dialog's user name, password and remember
    // flag; the kind becomes Basic when a user name was entered, else stays as it was.
    wxHTTPAuthSettings GetAuthSettings() const;

    wxTextCtrl* userText = nullptr;
    wxTextCtrl* passwordText = nullptr;
    wxCheckBox* rememberCheck = nullptr;  // null when not shown

private:
    void SetProperties();
    void DoLayout(const wxString& message);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    wxHTTPAuthSettings settings;
    winfit::ClientFit fit;  // sized from its content, centred on its parent

    wxDECLARE_EVENT_TABLE();
};
