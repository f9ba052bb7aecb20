#include "exchange/HttpConnectDlg.h"

#include "core/ApplConfigMngr.h"
#include "core/Messages.h"
#include "core/ServerProtocol.h"
#include "exchange/AboutDialog.h"
#include "exchange/GetInputFromUser.h"
#include "exchange/RequestFields.h"
#include "exchange/TransferRunner.h"
#include "kits/http/HttpBuilder.h"
#include "kits/httpdlg/AuthenticateDlg.h"
#include "kits/httpdlg/ProxySettingsDlg.h"

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <sys/stat.h>

wxIMPLEMENT_CLASS(HttpConnectDlg, wxFrame);

wxBEGIN_EVENT_TABLE(HttpConnectDlg, wxFrame)
    EVT_MENU(ID_HTTP_PROXY_SETTINGS, HttpConnectDlg::OnProxySettings)
    EVT_MENU(ID_HTTP_AUTH_SETTINGS, HttpConnectDlg::OnAuthSettings)
    EVT_BUTTON(ID_HTTP_QUIT, HttpConnectDlg::OnQuit)
    EVT_MENU(ID_HTTP_QUIT, HttpConnectDlg::OnQuit)
    EVT_BUTTON(ID_HTTP_ABOUT, HttpConnectDlg::OnAbout)
    EVT_MENU(ID_HTTP_ABOUT, HttpConnectDlg::OnAbout)
    EVT_BUTTON(ID_HTTP_GO, HttpConnectDlg::OnGo)
    EVT_BUTTON(ID_HTTP_ADD_FIELD, HttpConnectDlg::OnAddField)
    EVT_CLOSE(HttpConnectDlg::OnClose)
    EVT_MENU(ID_HTTP_USE_PROXY, HttpConnectDlg::OnUseProxy)
    EVT_MENU(ID_HTTP_USE_BASIC_AUTH, HttpConnectDlg::OnUseBasicAuth)
    EVT_MENU(ID_HTTP_STOP, HttpConnectDlg::OnStop)
    EVT_UPDATE_UI(ID_HTTP_GO, HttpConnectDlg::OnUpdateUI)
    EVT_UPDATE_UI(ID_HTTP_ADD_FIELD, HttpConnectDlg::OnUpdateUI)
    EVT_UPDATE_UI(ID_HTTP_PROXY_SETTINGS, HttpConnectDlg::OnUpdateUI)
    EVT_UPDATE_UI(ID_HTTP_AUTH_SETTINGS, HttpConnectDlg::OnUpdateUI)
    EVT_UPDATE_UI(ID_HTTP_USE_PROXY, HttpConnectDlg::OnUpdateUI)
    EVT_UPDATE_UI(ID_HTTP_USE_BASIC_AUTH, HttpConnectDlg::OnUpdateUI)
    EVT_UPDATE_UI(ID_HTTP_STOP, HttpConnectDlg::OnUpdateUI)
    EVT_SIZE(HttpConnectDlg::OnSize)
    EVT_IDLE(HttpConnectDlg::OnIdle)
wxEND_EVENT_TABLE()

namespace {

// The counts' field while a request runs, before its first counts come in.
const char kWaitingText[] = "Downloading, please wait...";

} // namespace

wxString HttpConnectDlg::DefaultUrl() { return DefaultServerUrl() + serverproto::kListTemplatesScript; }

HttpConnectDlg::HttpConnectDlg(const wxString& title, const wxPoint& pos, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE), fit(this, size, pos) {
    transfer = std::make_unique<TransferRunner>(this);
    transfer->onProgress = [this](long sent, long received) {
        SetStatusText(TransferRunner::ProgressText(sent, received), 1);
    };
    transfer->confirmCancel = [this] { return ConfirmCancel(); };
    transfer->onDone = [this](const TransferOutcome& outcome) { OnTransferFinished(outcome); };

    if (wxConfigBase* config = wxConfigBase::Get()) {
        authSettings.LoadFromConfig(config);
        proxySettings.LoadFromConfig(config);
    }

    CreateMenus();
    CreateControls();
    // No icon of our own: the window manager's default icon shows.
    CreateStatusBar(2);
    SizeStatusFields();
    fit.Fit();
}

void HttpConnectDlg::SizeStatusFields() {
    // The counts keep the room their longest texts need; the request's outcome, whose reasons run
    // long, takes the rest of the line.
    wxStatusBar* bar = GetStatusBar();
    int counts = 0;
    const long most = 9999999L * 1024;
    for (const wxString& text : {wxString(kWaitingText), TransferRunner::ProgressText(most, most)})
        counts = std::max(counts, bar->GetTextExtent(text).x);
    const int widths[] = {-1, counts + 2 * bar->GetBorderX() + 12};
    bar->SetStatusWidths(2, widths);
}

void HttpConnectDlg::ShowStatusWhole() {
    // The outcome and its reason whole: the window grows as far as the screen allows; beyond that the
    // status bar's tooltip still shows the whole text.
    wxStatusBar* bar = GetStatusBar();
    wxRect field;
    if (!bar || !bar->GetFieldRect(0, field))
        return;
    const int need = bar->GetTextExtent(bar->GetStatusText(0)).x + 2 * bar->GetBorderX() + 12;
    if (need > field.width)
        fit.GrowTo(GetClientSize() + wxSize(need - field.width, 0));
}

void HttpConnectDlg::OnSize(wxSizeEvent& event) { fit.OnSize(event); }

void HttpConnectDlg::OnIdle(wxIdleEvent& event) { fit.OnIdle(event); }

HttpConnectDlg::~HttpConnectDlg() {
    // Ends a transfer still running (stop set, worker cut off, timer and dialog gone) before the
    // records go to the store.
    transfer.reset();
    if (wxConfigBase* config = wxConfigBase::Get()) {
        authSettings.SaveToConfig(config);
        proxySettings.SaveToConfig(config);
        config->Flush();
    }
}

void HttpConnectDlg::CreateMenus() {
    auto* fileMenu = new wxMenu;
    fileMenu->Append(ID_HTTP_PROXY_SETTINGS, "Proxy Settings", "Set proxy settings");
    fileMenu->Append(ID_HTTP_AUTH_SETTINGS, "Authenticate", "Set HTTP Authentication settings");
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_HTTP_QUIT, "E&xit\tAlt-X", "Quit this program");

    auto* optionsMenu = new wxMenu;
    optionsMenu->AppendCheckItem(ID_HTTP_USE_PROXY, "Use Proxy", "Use HTTP Proxy Server");
    optionsMenu->AppendCheckItem(ID_HTTP_USE_BASIC_AUTH, "Authenticate", "Use Basic Authentication");
    optionsMenu->AppendSeparator();
    optionsMenu->Append(ID_HTTP_STOP, "Stop", "Stop downloading");

    auto* helpMenu = new wxMenu;
    helpMenu->Append(ID_HTTP_ABOUT, "&About...\tF1", "Show about dialog");

    auto* bar = new wxMenuBar;
    bar->Append(fileMenu, "&File");
    bar->Append(optionsMenu, "&Options");
    bar->Append(helpMenu, "&Help");
    SetMenuBar(bar);
}

void HttpConnectDlg::CreateControls() {
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* urlLabel = new wxStaticText(panel, wxID_ANY, "URL:");
    urlText = new wxTextCtrl(panel, wxID_ANY, DefaultUrl());
    auto* go = new wxButton(panel, ID_HTTP_GO, "Go");
    fieldList = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxLC_EDIT_LABELS | wxSUNKEN_BORDER);
    auto* addField = new wxButton(panel, ID_HTTP_ADD_FIELD, "Add Field");
    auto* about = new wxButton(panel, ID_HTTP_ABOUT, "About");
    auto* quit = new wxButton(panel, ID_HTTP_QUIT, "Quit");
    SetupFieldColumns(fieldList);

    // The design's places and sizes (a row for the address, the list below, the buttons under it),
    // laid out by sizers: this toolkit's buttons and fields are taller than the design's, and would
    // overlap at its fixed positions. The address and the list take the room the user gives the window.
    urlLabel->SetMinSize(winfit::AtLeast(urlLabel, 50, 22));  // the field starts where the design has it
    urlText->SetMinSize(wxSize(250, -1));
    go->SetMinSize(winfit::AtLeast(go, 70, 23));
    fieldList->SetMinSize(wxSize(384, 202));
    for (wxButton* button : {addField, about, quit})
        button->SetMinSize(winfit::AtLeast(button, 70, 25));

    auto* urlRow = new wxBoxSizer(wxHORIZONTAL);
    urlRow->Add(urlLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    urlRow->Add(urlText, 1, wxALIGN_CENTER_VERTICAL, 0);
    urlRow->Add(go, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(addField, 0, 0, 0);
    buttonRow->AddStretchSpacer(1);
    buttonRow->Add(about, 0, wxRIGHT, 6);
    buttonRow->Add(quit, 0, 0, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(urlRow, 0, wxEXPAND, 0);
    column->Add(fieldList, 1, wxEXPAND | wxTOP | wxBOTTOM, 8);
    column->Add(buttonRow, 0, wxEXPAND, 0);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(column, 1, wxEXPAND | wxALL, 5);
    panel->SetSizer(panelSizer);

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, 1, wxEXPAND, 0);
    SetSizer(frameSizer);
}

void HttpConnectDlg::OnUpdateUI(wxUpdateUIEvent& event) {
    // Keyed to the worker, not the builder: after a confirmed cancel the commands stay off
    // until the worker has ended.
    const bool busy = transfer->HasWorker();
    event.Enable(event.GetId() == ID_HTTP_STOP ? busy : !busy);
}

void HttpConnectDlg::OnUseProxy(wxCommandEvent& event) { useProxy = event.IsChecked(); }

void HttpConnectDlg::OnUseBasicAuth(wxCommandEvent& event) { useBasicAuth = event.IsChecked(); }

void HttpConnectDlg::OnQuit(wxCommandEvent&) {
    if (transfer->IsRunning())
        transfer->Abort();
    Destroy();
}

void HttpConnectDlg::OnClose(wxCloseEvent& event) {
    if (!transfer->IsRunning()) {
        Destroy();
        return;
    }
    transfer->Abort();
    if (event.CanVeto()) {
        // The first close only ends the transfer; the console stays, idle.
        event.Veto();
        return;
    }
    Destroy();
}

void HttpConnectDlg::OnStop(wxCommandEvent&) {
    if (transfer->HasWorker())
        transfer->Cancel();
}

void HttpConnectDlg::OnAbout(wxCommandEvent&) { ShowAboutBox(this); }

bool HttpConnectDlg::ConfirmCancel() {
    return wxMessageBox("Do you wish to cancel the download?", "QuorvanConnect", wxYES_NO | wxICON_QUESTION,
                        this) == wxYES;
}

void HttpConnectDlg::OnGo(wxCommandEvent&) {
    if (transfer->IsRunning())
        return;
    const wxString url = urlText->GetValue();
    if (url.empty()) {
        wxMessageBox("You did not enter a URL.", "Message", wxOK | wxCENTRE, nullptr);
        return;
    }
    const wxString saveTo = wxFileSelector("Save downloaded content as", wxEmptyString, wxEmptyString,
                                           wxEmptyString, "*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    if (saveTo.empty())
        return;

    if (useBasicAuth)
        authSettings.authType = wxHTTPAuthSettings::wxHTTP_AUTH_BASIC;

    TransferRequest request;
    request.url = url;
    request.saveTo = saveTo;
    request.fields = RowsToFields(ReadFieldRows(fieldList));
    const bool withProxy = useProxy, withProxyAuth = proxyRequiresAuth, withAuth = useBasicAuth;
    const wxString host = proxyHost, user = proxyUserName, password = proxyPassword, exceptions = proxyExceptions;
    const long port = proxyPort;
    const wxHTTPAuthSettings credentials = authSettings;
    request.prepare = [=](wxHTTPBuilder& builder) {
        // A diagnostic tool: the server's reply is kept whatever its status (a 500's reason too).
        builder.StoreEveryReply(true);
        // The user picked the files of FILE fields here: a link to a regular file is that file.
        builder.FollowFileLinks(true);
        if (withProxy) {
            builder.HttpProxy(host, port);
            if (withProxyAuth)
                builder.HttpProxyAuth(user, password, true);
            wxProxySettings proxy = builder.GetProxySettings();
            proxy.proxyExceptions = exceptions;
            proxy.proxyExceptionsDelim = ",";
            builder.SetProxySettings(proxy);
        }
        if (withAuth)
            builder.authSettings.Copy(credentials);
    };

    switch (transfer->Start(request)) {
    case TransferRunner::STARTED:
        SetStatusText(kWaitingText, 1);
        break;
    case TransferRunner::NO_WORKER:
        SetStatusText(wxEmptyString, 1);
        SetStatusText("The request could not be started.", 0);
        break;
    case TransferRunner::BUSY:
        break;
    }
}

void HttpConnectDlg::OnTransferFinished(const TransferOutcome& outcome) {
    if (outcome.sent <= 0)
        SetStatusText(wxString::Format("Read: %ldK", outcome.received / 1024), 1);
    else
        SetStatusText(TransferRunner::ProgressText(outcome.sent, outcome.received), 1);
    // Tell a failed or cancelled request from one whose reply was saved.
    SetStatusText(ConsoleResultText(outcome), 0);
    ShowStatusWhole();
}

void HttpConnectDlg::OnAddField(wxCommandEvent&) {
    wxSingleChoiceDialog typeDlg(this, "Select field type:", "Quorvan Connect", FieldTypeNames());
    typeDlg.Centre();
    if (typeDlg.ShowModal() != wxID_OK)
        return;
    const int type = typeDlg.GetSelection();
    if (type < 0 || type >= static_cast<int>(FieldTypeNames().size()))
        return;
    const wxString typeName = FieldTypeNames()[type];

    const wxString name = wxGetTextFromUser("Enter name of field:", "Quorvan Connect", wxEmptyString, this);
    if (name.empty())
        return;

    wxString value;
    if (type == FIELD_FILE) {
        value = wxFileSelector("Select file:", wxEmptyString, wxEmptyString, wxEmptyString, "*.*",
                               wxFD_OPEN | wxFD_FILE_MUST_EXIST, this);
        if (value.empty())
            return;
        // A pipe would hold the request for good (Cancel cannot end a read that waits for a writer),
        // and a device would never end: only regular files are sent. The body checks again.
        struct stat st;
        if (::stat(value.utf8_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            wxMessageBox(wxString::Format("The file %s is not added: it is not a regular file (a folder, pipe or "
                                          "device). Only regular files can be sent.",
                                          value),
                         "Message", wxOK | wxCENTRE, this);
            return;
        }
    } else if (type == FIELD_MULTIPARTDATA) {
        wxGetInputFromUser input(this, "Enter Multipart Data", wxDefaultPosition, wxSize(400, 300));
        if (input.ShowModal() != wxID_OK)
            return;
        value = input.GetValue();
    } else {
        // Cancel here still adds the row, with an empty value.
        value = wxGetTextFromUser("Enter value of field:", "QuorvanConnect", wxEmptyString, this);
    }
    InsertFieldRow(fieldList, {name, value, typeName});
}

void HttpConnectDlg::OnProxySettings(wxCommandEvent&) {
    wxProxySettingsDlg dlg(this, wxID_ANY, "Proxy Settings", wxEmptyString, true);
    dlg.SetHost(proxyHost);
    dlg.SetPort(static_cast<int>(proxyPort));
    dlg.SetUserName(proxyUserName);
    dlg.SetPassword(proxyPassword);
    dlg.SetAuthProxy(proxyRequiresAuth);
    dlg.SetProxyExceptions(proxyExceptions);
    if (dlg.ShowModal() != wxID_OK)
        return;
    proxyHost = dlg.GetHost();
    long port = 0;
    // A port that is not a number reads as 0, which the kit takes as the standard port 80.
    proxyPort = dlg.GetPort().Trim().Trim(false).ToLong(&port) ? port : 0;
    proxyUserName = dlg.GetUserName();
    proxyPassword = dlg.GetPassword();
    proxyRequiresAuth = dlg.GetAuthProxy();
    proxyExceptions = dlg.GetProxyExceptions();
}

void HttpConnectDlg::OnAuthSettings(wxCommandEvent&) {
    wxAuthenticateDlg dlg(this, wxID_ANY, "Authenticate", "Enter Username and Password for \"Test\"", true);
    dlg.SetAuthSettings(authSettings);
    if (dlg.ShowModal() == wxID_OK)
        authSettings = dlg.GetAuthSettings();
}

HttpConnectDlg* ShowHttpConsole() {
    auto* console = new HttpConnectDlg("Quorvan Connect", wxPoint(5, 5), wxSize(500, 400));
    console->Show(true);
    return console;
}
