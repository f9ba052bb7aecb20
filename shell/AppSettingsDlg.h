#pragma once
// The settings dialog: the user's identity at the forms server and the proxy settings.
#include "kits/winfit/ClientFit.h"

#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxStaticBox;
class wxStaticBoxSizer;
class wxStaticText;
class wxTextCtrl;
class wxSizeEvent;
class wxIdleEvent;

enum {
    ID_SETTINGS_USERNAME = 310,
    ID_SETTINGS_ORGCODE = 320,
    ID_SETTINGS_ACCOUNTID = 330,
    ID_SETTINGS_SAVE = 340,
    ID_SETTINGS_CLEAR = 342,
    ID_SETTINGS_CANCEL = 344,
    // Each of these belongs to two controls of the two proxy boxes; nothing is bound to them.
    ID_SETTINGS_USE_CHECK = 350,
    ID_SETTINGS_HOST_OR_USER = 352,
    ID_SETTINGS_PORT_OR_PASSWORD = 354,
};

class AppSettingsDlg : public wxDialog {
public:
    // Always the default dialog style; the title and size are replaced by the dialog's own.
    AppSettingsDlg(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);
    ~AppSettingsDlg() override = default;

    // Setters fill the controls only.
    void SetUserName(const wxString& value);
    void SetOrgCode(const wxString& value);
    void SetAccountId(const wxString& value);
    void SetUseProxy(bool on);
    void SetProxyHost(const wxString& value);
    void SetProxyPort(const wxString& value);
    void SetUseProxyAuth(bool on);
    void SetProxyUserName(const wxString& value);
    void SetProxyPassword(const wxString& value);

    // Getters return what SAVE took from the controls (empty / false before SAVE).
    wxString GetUserName() const { return userName; }
    wxString GetOrgCode() const { return orgCode; }
    wxString GetAccountId() const { return accountId; }
    bool GetUseProxy() const { return useProxy; }
    wxString GetProxyHost() const { return proxyHost; }
    wxString GetProxyPort() const { return proxyPort; }
    bool GetUseProxyAuth() const { return useProxyAuth; }
    wxString GetProxyUserName() const { return proxyUserName; }
    wxString GetProxyPassword() const { return proxyPassword; }

    wxStaticText* headerText = nullptr;
    wxStaticBox* requiredBox = nullptr;
    wxStaticBoxSizer* requiredSizer = nullptr;
    wxStaticText* userNameLabel = nullptr;
    wxTextCtrl* userNameText = nullptr;
    wxStaticText* orgCodeLabel = nullptr;
    wxTextCtrl* orgCodeText = nullptr;
    wxStaticText* accountIdLabel = nullptr;
    wxTextCtrl* accountIdText = nullptr;
    wxStaticBox* proxyBox = nullptr;
    wxStaticBoxSizer* proxySizer = nullptr;
    wxCheckBox* useProxyCheck = nullptr;
    wxStaticText* proxyHostLabel = nullptr;
    wxTextCtrl* proxyHostText = nullptr;
    wxStaticText* proxyPortLabel = nullptr;
    wxTextCtrl* proxyPortText = nullptr;
    wxStaticBox* proxyAuthBox = nullptr;
    wxStaticBoxSizer* proxyAuthSizer = nullptr;
    wxCheckBox* useProxyAuthCheck = nullptr;
    wxStaticText* proxyUserNameLabel = nullptr;
    wxTextCtrl* proxyUserNameText = nullptr;
    wxStaticText* proxyPasswordLabel = nullptr;
    wxTextCtrl* proxyPasswordText = nullptr;

private:
    void SetProperties();
    void DoLayout();
    void AlignLabels();

    void OnSave(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    winfit::ClientFit fit;  // sized from the content, at the caller's position as far as the screen allows

    wxString userName;
    wxString orgCode;
    wxString accountId;
    bool useProxy = false;
    wxString proxyHost;
    wxString proxyPort;
    bool useProxyAuth = false;
    wxString proxyUserName;
    wxString proxyPassword;

public:
    wxButton* saveButton = nullptr;
    wxButton* clearButton = nullptr;
    wxButton* cancelButton = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
