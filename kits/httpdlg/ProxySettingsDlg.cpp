/*
 * Builds a proxy settings dialog with server, authentication and, optionally, exceptions sections,
 * then lets its ClientFit member size and centre it. The constructor creates the controls,
 * SetProperties gives them minimum sizes and the owner's icons, and DoLayout arranges them in
 * sizers and calls fit.Fit(), in that order, so the sizer measures the final minimum sizes. Size
 * and idle events are forwarded to the same ClientFit. The setters use ChangeValue, which raises
 * no text events, and the getters return the fields' text.
 */
#include "kits/httpdlg/ProxySettingsDlg.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {
// Numbered above wxID_HIGHEST so the checkbox's ID cannot clash with stock IDs such as wxID_OK.
enum { ID_PROXY_AUTH_CHECK = wxID_HIGHEST + 1 };
}

wxBEGIN_EVENT_TABLE(wxProxySettingsDlg, wxDialog)
    EVT_CHECKBOX(ID_PROXY_AUTH_CHECK, wxProxySettingsDlg::OnAuthCheck)
    EVT_SIZE(wxProxySettingsDlg::OnSize)
    EVT_IDLE(wxProxySettingsDlg::OnIdle)
wxEND_EVENT_TABLE()

wxProxySettingsDlg::wxProxySettingsDlg(wxWindow* parent, wxWindowID id, const wxString& title,
                                       const wxString& message, bool showExceptions, const wxPoint& pos,
                                       long style)
    : wxDialog(parent, id, title, pos, wxDefaultSize, style), fit(this) {
    // An empty message leaves messageLabel null, and DoLayout then adds no line for it.
    if (!message.empty())
        messageLabel = new wxStaticText(this, wxID_ANY, message);
    // Controls inside a section are children of its box, as the toolkit wants for boxed groups.
    serverBox = new wxStaticBox(this, wxID_ANY, "Server Settings");
    hostLabel = new wxStaticText(serverBox, wxID_ANY, "Host:");
    hostText = new wxTextCtrl(serverBox, wxID_ANY);
    portLabel = new wxStaticText(serverBox, wxID_ANY, "Port:");
    portText = new wxTextCtrl(serverBox, wxID_ANY);

    authBox = new wxStaticBox(this, wxID_ANY, "Authentication");
    authCheck = new wxCheckBox(authBox, ID_PROXY_AUTH_CHECK, "Proxy Server Requires Authentication");
    userLabel = new wxStaticText(authBox, wxID_ANY, "Username:");
    userText = new wxTextCtrl(authBox, wxID_ANY);
    passwordLabel = new wxStaticText(authBox, wxID_ANY, "Password:");
    passwordText = new wxTextCtrl(authBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);

    // Without this section the exceptions pointers stay null, so SetProperties, DoLayout,
    // SetProxyExceptions and GetProxyExceptions each check them first.
    if (showExceptions) {
        exceptionsBox = new wxStaticBox(this, wxID_ANY, "Exceptions");
        exceptionsLabel = new wxStaticText(exceptionsBox, wxID_ANY, "No proxy for addresses containing:");
        exceptionsText = new wxTextCtrl(exceptionsBox, wxID_ANY);
        exceptionsNote = new wxStaticText(exceptionsBox, wxID_ANY, "Separate addresses with commas.");
    }
    SetProperties();
    DoLayout();
}

void wxProxySettingsDlg::SetProperties() {
    // A height of -1 keeps each field's default height and sets only its width.
    hostText->SetMinSize(wxSize(220, -1));
    portText->SetMinSize(wxSize(70, -1));
    if (exceptionsText)
        exceptionsText->SetMinSize(wxSize(300, -1));
    // One label width for both sections, so that their fields line up.
    int labelWidth = 0;
    // With "Username:" measuring 70 pixels and "Host:" 40, all four labels get a 70 pixel minimum,
    // so both grids start their fields at the same x.
    for (wxStaticText* label : {hostLabel, portLabel, userLabel, passwordLabel})
        labelWidth = std::max(labelWidth, label->GetBestSize().x);
    for (wxStaticText* label : {hostLabel, portLabel, userLabel, passwordLabel})
        label->SetMinSize(wxSize(labelWidth, -1));
    // Takes the icon of the window it belongs to.
    if (auto* owner = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(GetParent())))
        SetIcons(owner->GetIcons());
    // The checkbox starts unchecked, so the user and password fields start disabled until
    // SetAuthProxy(true) or a click.
    EnableAuthFields();
}

void wxProxySettingsDlg::DoLayout() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    if (messageLabel)
        top->Add(messageLabel, 0, wxALL, 8);

    auto* server = new wxStaticBoxSizer(serverBox, wxVERTICAL);
    // Two columns (label, field), with 4 pixels between rows and 6 between columns; the growable
    // second column lets the fields take the extra width.
    auto* serverGrid = new wxFlexGridSizer(2, 4, 6);
    serverGrid->AddGrowableCol(1);
    serverGrid->Add(hostLabel, 0, wxALIGN_CENTER_VERTICAL);
    serverGrid->Add(hostText, 1, wxEXPAND);
    serverGrid->Add(portLabel, 0, wxALIGN_CENTER_VERTICAL);
    // Proportion 0 and no wxEXPAND keep the port field at its 70 pixel minimum while the host
    // field widens.
    serverGrid->Add(portText, 0);
    server->Add(serverGrid, 1, wxEXPAND | wxALL, 4);
    // There is no bottom border, because the next section's top border of 8 gives the spacing.
    top->Add(server, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    auto* auth = new wxStaticBoxSizer(authBox, wxVERTICAL);
    auth->Add(authCheck, 0, wxALL, 4);
    auto* authGrid = new wxFlexGridSizer(2, 4, 6);
    authGrid->AddGrowableCol(1);
    authGrid->Add(userLabel, 0, wxALIGN_CENTER_VERTICAL);
    authGrid->Add(userText, 1, wxEXPAND);
    authGrid->Add(passwordLabel, 0, wxALIGN_CENTER_VERTICAL);
    authGrid->Add(passwordText, 1, wxEXPAND);
    auth->Add(authGrid, 1, wxEXPAND | wxALL, 4);
    top->Add(auth, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);

    if (exceptionsBox) {
        auto* exc = new wxStaticBoxSizer(exceptionsBox, wxVERTICAL);
        exc->Add(exceptionsLabel, 0, wxLEFT | wxRIGHT | wxTOP, 4);
        exc->Add(exceptionsText, 0, wxEXPAND | wxALL, 4);
        exc->Add(exceptionsNote, 0, wxLEFT | wxRIGHT | wxBOTTOM, 4);
        top->Add(exc, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    }

    top->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizer(top);
    // This is set before Fit so that the first placement already centres the dialog on its parent.
    fit.centreOnParent = true;
    fit.Fit();
}

// ClientFit decides whether to skip the event, which holds the layout back while the window is
// short of the size it asked for.
void wxProxySettingsDlg::OnSize(wxSizeEvent& event) { fit.OnSize(event); }

void wxProxySettingsDlg::OnIdle(wxIdleEvent& event) { fit.OnIdle(event); }

void wxProxySettingsDlg::EnableAuthFields() {
    const bool on = authCheck->GetValue();
    userText->Enable(on);
    passwordText->Enable(on);
}

void wxProxySettingsDlg::OnAuthCheck(wxCommandEvent&) { EnableAuthFields(); }

void wxProxySettingsDlg::SetHost(const wxString& host) { hostText->ChangeValue(host); }
// The port is written as decimal text, and GetPort returns whatever text is in the field,
// unparsed.
void wxProxySettingsDlg::SetPort(int port) { portText->ChangeValue(wxString::Format("%d", port)); }
void wxProxySettingsDlg::SetUserName(const wxString& userName) { userText->ChangeValue(userName); }
void wxProxySettingsDlg::SetPassword(const wxString& password) { passwordText->ChangeValue(password); }
// SetValue raises no checkbox event, so OnAuthCheck does not run here, and the fields are enabled
// directly.
void wxProxySettingsDlg::SetAuthProxy(bool requiresAuth) {
    authCheck->SetValue(requiresAuth);
    EnableAuthFields();
}
void wxProxySettingsDlg::SetProxyExceptions(const wxString& exceptions) {
    if (exceptionsText)
        exceptionsText->ChangeValue(exceptions);
}

wxString wxProxySettingsDlg::GetHost() const { return hostText->GetValue(); }
wxString wxProxySettingsDlg::GetPort() const { return portText->GetValue(); }
wxString wxProxySettingsDlg::GetUserName() const { return userText->GetValue(); }
wxString wxProxySettingsDlg::GetPassword() const { return passwordText->GetValue(); }
bool wxProxySettingsDlg::GetAuthProxy() const { return authCheck->GetValue(); }
wxString wxProxySettingsDlg::GetProxyExceptions() const {
    // Without the exceptions section this returns an empty string rather than reading a null
    // control.
    return exceptionsText ? exceptionsText->GetValue() : wxString();
}
