/*
 * Builds the Basic-authentication dialog. The constructor creates the fields, SetProperties sizes
 * them and borrows the owner's icons, and DoLayout stacks the optional message, the label grid,
 * the optional remember box and OK/Cancel, then has the ClientFit helper size and centre it. Size
 * and idle events are forwarded to that helper. GetAuthSettings starts from the copy made by
 * SetAuthSettings, so fields the dialog does not show keep their values only when SetAuthSettings
 * was called first.
 */
#include "kits/httpdlg/AuthenticateDlg.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

wxBEGIN_EVENT_TABLE(wxAuthenticateDlg, wxDialog)
    EVT_SIZE(wxAuthenticateDlg::OnSize)
    EVT_IDLE(wxAuthenticateDlg::OnIdle)
wxEND_EVENT_TABLE()

wxAuthenticateDlg::wxAuthenticateDlg(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxString& message, bool showRemember, const wxPoint& pos,
                                     long style)
    : wxDialog(parent, id, title, pos, wxDefaultSize, style), fit(this) {
    userText = new wxTextCtrl(this, wxID_ANY);
    passwordText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    // rememberCheck stays null when the box is not wanted, and every later use checks it.
    if (showRemember)
        rememberCheck = new wxCheckBox(this, wxID_ANY, "Remember password");
    SetProperties();
    DoLayout(message);
}

void wxAuthenticateDlg::SetProperties() {
    userText->SetMinSize(wxSize(220, -1));
    passwordText->SetMinSize(wxSize(220, -1));
    // Takes the icon of the window it belongs to.
    if (auto* owner = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(GetParent())))
        SetIcons(owner->GetIcons());
}

void wxAuthenticateDlg::DoLayout(const wxString& message) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    if (!message.empty())
        top->Add(new wxStaticText(this, wxID_ANY, message), 0, wxLEFT | wxRIGHT | wxTOP, 10);

    // Two columns with 6-pixel gaps; column 1 grows so the text fields take any extra width.
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Username:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(userText, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Password:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(passwordText, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, 10);
    if (rememberCheck)
        top->Add(rememberCheck, 0, wxLEFT | wxRIGHT, 10);

    top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
    SetSizer(top);
    fit.centreOnParent = true;
    fit.Fit();
}

void wxAuthenticateDlg::OnSize(wxSizeEvent& event) { fit.OnSize(event); }

void wxAuthenticateDlg::OnIdle(wxIdleEvent& event) { fit.OnIdle(event); }

void wxAuthenticateDlg::SetAuthSettings(const wxHTTPAuthSettings& record) {
    settings.Copy(record);
    // ChangeValue, unlike SetValue, sends no text-change event while the fields are filled.
    userText->ChangeValue(record.username);
    passwordText->ChangeValue(record.password);
    if (rememberCheck)
        rememberCheck->SetValue(record.rememberPasswd);
}

wxHTTPAuthSettings wxAuthenticateDlg::GetAuthSettings() const {
    wxHTTPAuthSettings result;
    result.Copy(settings);
    result.username = userText->GetValue();
    result.password = passwordText->GetValue();
    if (rememberCheck)
        result.rememberPasswd = rememberCheck->GetValue();
    // An empty user name leaves the type taken from the record, so clearing the name does not
    // switch authentication off.
    if (!result.username.empty())
        result.authType = wxHTTPAuthSettings::wxHTTP_AUTH_BASIC;
    return result;
}
