#pragma once
// The forms manager: templates, incomplete and submitted forms on three pages; open, delete, upload.
#include "exchange/TemplateManagementFrame.h"
#include "exchange/TransferRunner.h"
#include "kits/http/HttpSettings.h"
#include "kits/winfit/ClientFit.h"

#include <wx/frame.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include <memory>

class wxListBox;
class wxScrolledWindow;
class wxNotebook;
class wxButton;
class wxCommandEvent;
class wxCloseEvent;
class wxSizeEvent;
class wxIdleEvent;
class ApplConfigMngr;
class FormInstanceHandler;
class FormSubmission;
class FormTemplateFrame;

enum {
    ID_MANAGE_NOTEBOOK = 130,
    ID_MANAGE_TEMPLATES_PAGE = 131,
    ID_MANAGE_TEMPLATES_LIST = 132,
    ID_MANAGE_INCOMPLETE_PAGE = 133,
    ID_MANAGE_INCOMPLETE_LIST = 134,
    ID_MANAGE_SUBMITTED_PAGE = 135,
    ID_MANAGE_SUBMITTED_LIST = 136,
    ID_MANAGE_OPEN = 140,
    ID_MANAGE_SUBMIT = 142,
    ID_MANAGE_DELETE = 144,
    ID_MANAGE_DOWNLOAD_TEMPLATES = 145,
    ID_MANAGE_QUIT = 146,
    ID_MANAGE_REFRESH = 147,
};

class ManageFormsFrame : public wxFrame {
public:
    // Actions of ActOn...
    enum { ACTION_OPEN = 0, ACTION_DELETE = 1 };

    // config: not owned; it must outlive the window.
    ManageFormsFrame(ApplConfigMngr* config, wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                     long style = wxDEFAULT_FRAME_STYLE);
    // The same with a share of the configuration, which then lives at least as long as the window
    // (the main window that opened it may close first).
    ManageFormsFrame(std::shared_ptr<ApplConfigMngr> config, wxWindow* parent, wxWindowID id,
                     const wxString& title, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE);
    ~ManageFormsFrame() override;

    // Refills the three lists from their folders. The lists are read when the window opens, after
    // its own actions (save, delete, upload, download) and on Refresh; a page change reads nothing.
    void RefreshLists();
    // Refills the list of one of the three folders (nothing for another folder).
    void RefreshFolder(const wxString& folder);
    void ActOnTemplate(int action);
    void ActOnIncomplete(int action);
    void ActOnSubmitted(int action);
    // Each returns true when a form window was opened.
    bool OpenTemplate(const wxString& path, const wxString& name);
    bool OpenInstance(const wxString& path);
    void ConfirmDelete(const wxString& path);
    void ShowNewFormHint();

    // Asks for an instance (the form selected in the list on show is chosen already) and uploads it;
    // an accepted upload moves it to the submitted forms. Does nothing while a transfer of this
    // window runs.
    void SubmitInstance();
    // The full path of the form selected in the list on show, when that is the incomplete or the
    // submitted forms; "" otherwise.
    wxString SelectedInstance() const;
    // Sends the instance at path with its pictures to the server's upload script, the reply going
    // to the transfer log. A file that is not a form instance is refused, the user told why. False
    // when it was refused, a transfer of this window runs or none could start.
    bool UploadInstance(const wxString& path);
    // Posts filePath as the file part fieldName (with its "_sig.gif" / "_sketch.gif" pictures) to
    // url, the server's reply (whatever it is) going to saveTo. On the Submit road the form is frozen
    // first and the frozen bytes are sent (see FormSubmission). False when a transfer of this window
    // runs or none could start (the user is told why).
    bool StartTransfer(const wxString& url, int type, const wxString& fieldName, const wxString& filePath,
                       const wxString& saveTo);
    bool TransferRunning() const { return transfer && transfer->IsRunning(); }

    wxListBox* templatesList = nullptr;
    wxScrolledWindow* templatesPage = nullptr;
    wxListBox* incompleteList = nullptr;
    wxScrolledWindow* incompletePage = nullptr;
    wxListBox* submittedList = nullptr;
    wxScrolledWindow* submittedPage = nullptr;
    wxNotebook* notebook = nullptr;
    wxButton* openButton = nullptr;
    wxButton* submitButton = nullptr;
    wxButton* deleteButton = nullptr;
    wxButton* downloadButton = nullptr;
    wxButton* refreshButton = nullptr;
    wxButton* quitButton = nullptr;
    FormInstanceHandler* formHandler = nullptr;  // handed to the last form window opened, which owns it
    ApplConfigMngr* config = nullptr;

    int transferState = TRANSFER_IDLE;  // TRANSFER_UPLOAD_FORM while a Submit upload runs
    wxString uploadName;
    wxString uploadPath;  // the form a running upload sends, on either road; "" otherwise
    // Builder, worker, progress timer, please-wait dialog and their mutex; destroying it stops a
    // running transfer and keeps its events away from this window.
    std::unique_ptr<TransferRunner> transfer;
    wxProxySettings proxySettings;  // kept between uploads, refilled from the configuration each time
    // The form a Submit upload sends, frozen until the completion moves or drops it.
    std::unique_ptr<FormSubmission> submission;

    // The template manager last opened from here (a child window; empty once it has gone).
    wxWeakRef<TemplateManagementFrame> templateFrame;

private:
    std::shared_ptr<ApplConfigMngr> configShare;  // set when opened with a share
    // Opens at the design's size, never smaller than its content; the lists take the room the user gives.
    winfit::ClientFit fit{this, wxSize(480, 360)};

    void SetProperties();
    // The buttons' least sizes: the design's, or what their labels need in this toolkit's font.
    void SizeButtons();
    void DoLayout();
    // The selected name of a list, or empty after telling the user to select one.
    wxString SelectedName(wxListBox* list);
    void ActOn(wxListBox* list, const wxString& folder, int action, bool isTemplate);
    void Tell(const wxString& text, const wxString& caption, long icon);
    void OnTransferDone(const TransferOutcome& outcome);
    // Shows a form window opened from here and has its saves refill the list they land in.
    void ShowForm(FormTemplateFrame* form);
    // True when no open form of this window holds unsaved entries, or the user agrees to discard them.
    bool MayDiscardForms();

    void OnTemplatesDClick(wxCommandEvent& event);
    void OnIncompleteDClick(wxCommandEvent& event);
    void OnSubmittedDClick(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSubmit(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnDownloadTemplates(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The modal "Select Form Instance to Upload" file dialog, offering form instances first. It opens in the
// incomplete forms, or with the form at chosen chosen already (Return sends it); "" when cancelled.
wxString ChooseInstanceToUpload(wxWindow* parent, const wxString& incompleteDir,
                                const wxString& chosen = wxString());

// "uploadDownload.log" in the templates folder: where the server's reply to an upload is kept.
wxString TransferLogPath(const ApplConfigMngr& config);
