#pragma once
// The template manager: the templates the server offers to the user, the ones installed in the
// templates folder, and the list and download requests that fetch them.
#include "core/TemplateCleaning.h"
#include "core/TemplateList.h"
#include "exchange/TransferRunner.h"
#include "kits/winfit/ClientFit.h"
#include "kits/http/HttpSettings.h"

#include <wx/frame.h>

#include <memory>

class ApplConfigMngr;
class wxButton;
class wxListBox;
class wxStaticText;
class wxTextCtrl;
class wxSizeEvent;
class wxIdleEvent;

enum {
    ID_TEMPLATES_SERVER_CAPTION = 1101,
    ID_TEMPLATES_SERVER_LIST = 1102,
    ID_TEMPLATES_REFRESH = 1103,
    ID_TEMPLATES_DOWNLOAD = 1104,
    ID_TEMPLATES_STATUS = 1105,
    ID_TEMPLATES_INSTALLED_CAPTION = 1106,
    ID_TEMPLATES_INSTALLED_LIST = 1107,
    ID_TEMPLATES_QUIT = 1110
};

class TemplateManagementFrame : public wxFrame {
public:
    // The style is not used: the window always has the default frame style.
    TemplateManagementFrame(wxWindow* parent, int id, const wxString& title,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                            long style = wxDEFAULT_FRAME_STYLE);
    ~TemplateManagementFrame() override;

    // Stores the configuration (not owned), sets the window icon and fills the installed list.
    void SetConfig(ApplConfigMngr* config);
    // Starts the list request; the installed list is refilled at once.
    void RequestTemplateList();
    // Fills list from the stored list reply (all names at once) and ends the transfer state; returns
    // what the reply held.
    TemplateListState LoadListFile(wxListBox* list);
    // Downloads the selected offered template, or asks for a selection.
    void DownloadSelected();
    // Starts the download of one offered template.
    void DownloadTemplate(const wxString& name);

    int GetTransferState() const { return transferState; }
    const wxString& GetCurrentTemplate() const { return currentTemplate; }
    TransferRunner& GetTransfer() { return *transfer; }

    wxStaticText* serverCaption;
    wxListBox* serverList;
    wxButton* refreshButton;
    wxButton* downloadButton;
    wxTextCtrl* statusText;
    wxStaticText* installedCaption;
    wxListBox* installedList;
    wxButton* quitButton;

private:
    void SetProperties();
    void DoLayout();
    // True, with the status text, when a request still runs: a second one is refused and the running
    // one's state is left as it is.
    bool RefusedWhileRunning();
    // Starts one GET request (proxy and dialog texts added here); false when refused or not started.
    bool StartRequest(TransferRequest request);
    void OnTransferDone(const TransferOutcome& outcome);
    void FinishDownload(const TransferOutcome& outcome);
    void RefillInstalledList();
    void RemoveDownloadFile();

    void OnRefresh(wxCommandEvent& event);
    void OnDownload(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnStatusChanged(wxCommandEvent& event);
    // The status line as tall as its message needs at the width it has.
    void FitStatus();
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    std::unique_ptr<TransferRunner> transfer;
    winfit::ClientFit fit;  // the window fits its content, over its parent
    int statusWidth = -1;   // the status line's width its height was last measured for
    wxProxySettings proxySettings;  // kept between requests: a port that is no number keeps the last one
    ApplConfigMngr* config = nullptr;
    int transferState = TRANSFER_IDLE;
    wxString currentTemplate;
    // Where the running download stores its reply: a private file in the templates folder, so
    // no download ever writes over a file of the folder under the template's bare name.
    wxString downloadFile;
    // What the worker's install of the running download found; read once the completion has come.
    struct InstallOutcome {
        bool done = false;
        TemplateInstall result = TemplateInstall::NotMoved;
        TemplateCheck check;
    };
    std::shared_ptr<InstallOutcome> install;

    wxDECLARE_EVENT_TABLE();
};
