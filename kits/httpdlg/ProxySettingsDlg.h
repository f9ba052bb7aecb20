#pragma once
// Modal dialog for proxy host, port, Basic proxy credentials and the addresses that bypass the proxy.
#include "kits/winfit/ClientFit.h"

#include <wx/dialog.h>

class wxTextCtrl;
class wxCheckBox;
class wxStaticText;
class wxStaticBox;
class wxCommandEvent;
class wxSizeEvent;
class wxIdleEvent;

class wxProxySettingsDlg : public wxDialog {
public:
    // message: an optional line above the sections ("" shows none);
    // showExceptions: whether the "Exceptions" section is part of the dialog.
    wxProxySettingsDlg(wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxString& message = wxEmptyString, bool showExceptions = true,
                       const wxPoint& pos = wxDefaultPosition, long style = wxDEFAULT_DIALOG_STYLE);

    void SetHost(const wxString& host);
    void SetPort(int port);
    void SetUserName(const wxString& userName);
    void SetPassword(const wxString& password);
    void SetAuthProxy(bool requiresAuth);
    void SetProxyExceptions(const wxString& exceptions);

    wxString GetHost() const;
    wxString GetPort() const;  // as typed; the caller reads it as a number
    wxString GetUserName() const;
    wxString GetPassword() const;
    bool GetAuthProxy() const;
    wxString GetProxyExceptions() const;

    wxTextCtrl* hostText = nullptr;
    wxTextCtrl* portText = nullptr;
    wxCheckBox* authCheck = nullptr;
    wxTextCtrl* userText = nullptr;
    wxTextCtrl* passwordText = nullptr;
    wxTextCtrl* exceptionsText = nullptr;

private:
    void SetProperties();
    void DoLayout();
    void EnableAuthFields();
    void OnAuthCheck(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    winfit::ClientFit fit;  // sized from its content, centred on its parent

    wxStaticText* messageLabel = nullptr;
    wxStaticBox* serverBox = nullptr;
    wxStaticBox* authBox = nullptr;
    wxStaticBox* exceptionsBox = nullptr;
    wxStaticText* hostLabel = nullptr;
    wxStaticText* portLabel = nullptr;
    wxStaticText* userLabel = nullptr;
    wxStaticText* passwordLabel = nullptr;
    wxStaticText* exceptionsLabel = nullptr;
    wxStaticText* exceptionsNote = nullptr;

    wxDECLARE_EVENT_TABLE();
};
