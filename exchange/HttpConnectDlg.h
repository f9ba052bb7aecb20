#pragma once
// The HTTP console: a frame in which the user composes one request by hand (address and typed
// fields), sends it, optionally through a proxy and with Basic authentication, and saves the reply.
#include "kits/http/HttpSettings.h"
#include "kits/winfit/ClientFit.h"

#include <wx/frame.h>

#include <memory>

class wxTextCtrl;
class wxListCtrl;
class wxCommandEvent;
class wxCloseEvent;
class wxUpdateUIEvent;
class wxSizeEvent;
class wxIdleEvent;
class TransferRunner;
struct TransferOutcome;

// Command ids of the console's buttons and menu items.
enum {
    ID_HTTP_QUIT = 1,
    ID_HTTP_ABOUT = 2,
    ID_HTTP_GO = 3,
    ID_HTTP_ADD_FIELD = 4,
    ID_HTTP_PROXY_SETTINGS = 5,
    ID_HTTP_AUTH_SETTINGS = 6,
    ID_HTTP_USE_PROXY = 7,
    ID_HTTP_USE_BASIC_AUTH = 8,
    ID_HTTP_STOP = 9
};

class HttpConnectDlg : public wxFrame {
public:
    HttpConnectDlg(const wxString& title, const wxPoint& pos, const wxSize& size);
    ~HttpConnectDlg() override;

    // The address a new console shows: the forms server's template-list script.
    static wxString DefaultUrl();

    wxTextCtrl* urlText = nullptr;
    wxListCtrl* fieldList = nullptr;

    // The console's own proxy values: they start from these defaults in every console and are
    // never stored.
    bool useProxy = false;
    wxString proxyHost = "proxy";
    long proxyPort = 80;
    bool proxyRequiresAuth = false;
    wxString proxyUserName;
    wxString proxyPassword;
    wxString proxyExceptions;  // hosts containing one of these (comma-separated) are reached directly
    // The kit's stored proxy record: read at construction, written back at destruction.
    wxProxySettings proxySettings;

    bool useBasicAuth = false;
    // Credentials for the server; kept in the configuration store between consoles.
    wxHTTPAuthSettings authSettings;

    // The running transfer (tests look at it).
    TransferRunner& Transfer() { return *transfer; }

private:
    void OnProxySettings(wxCommandEvent& event);
    void OnAuthSettings(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnGo(wxCommandEvent& event);
    void OnAddField(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnUseProxy(wxCommandEvent& event);
    void OnUseBasicAuth(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    void CreateMenus();
    void CreateControls();
    void SizeStatusFields();
    // Widens the window where the request's outcome in the status line is longer than its field.
    void ShowStatusWhole();
    void OnTransferFinished(const TransferOutcome& outcome);
    bool ConfirmCancel();

    std::unique_ptr<TransferRunner> transfer;
    winfit::ClientFit fit;  // opens at the design's size and place, more where the controls need it

    wxDECLARE_CLASS(HttpConnectDlg);
    wxDECLARE_EVENT_TABLE();
};

// Opens one more console (no parent, "Quorvan Connect", at (5, 5), 500 x 400) and shows it.
HttpConnectDlg* ShowHttpConsole();
