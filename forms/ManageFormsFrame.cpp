#include "forms/ManageFormsFrame.h"

#include "core/ApplConfigMngr.h"
#include "core/FormFiles.h"
#include "core/FormInstanceFile.h"
#include "core/ManagerRules.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/ServerProtocol.h"
#include "exchange/FillListFromDir.h"
#include "exchange/TemplateManagementFrame.h"
#include "forms/FormInstanceHandler.h"
#include "forms/FormOpen.h"
#include "forms/FormTemplateFrame.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/splash.h>

#include <algorithm>
#include <utility>

wxBEGIN_EVENT_TABLE(ManageFormsFrame, wxFrame)
    EVT_LISTBOX_DCLICK(ID_MANAGE_TEMPLATES_LIST, ManageFormsFrame::OnTemplatesDClick)
    EVT_LISTBOX_DCLICK(ID_MANAGE_INCOMPLETE_LIST, ManageFormsFrame::OnIncompleteDClick)
    EVT_LISTBOX_DCLICK(ID_MANAGE_SUBMITTED_LIST, ManageFormsFrame::OnSubmittedDClick)
    EVT_BUTTON(ID_MANAGE_OPEN, ManageFormsFrame::OnOpen)
    EVT_BUTTON(ID_MANAGE_SUBMIT, ManageFormsFrame::OnSubmit)
    EVT_BUTTON(ID_MANAGE_DELETE, ManageFormsFrame::OnDelete)
    EVT_BUTTON(ID_MANAGE_DOWNLOAD_TEMPLATES, ManageFormsFrame::OnDownloadTemplates)
    EVT_BUTTON(ID_MANAGE_QUIT, ManageFormsFrame::OnQuit)
    EVT_BUTTON(ID_MANAGE_REFRESH, ManageFormsFrame::OnRefresh)
    EVT_CLOSE(ManageFormsFrame::OnClose)
    EVT_SIZE(ManageFormsFrame::OnSize)
    EVT_IDLE(ManageFormsFrame::OnIdle)
wxEND_EVENT_TABLE()

ManageFormsFrame::ManageFormsFrame(ApplConfigMngr* cfg, wxWindow* parent, wxWindowID id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long)
    : wxFrame(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE),
      config(cfg),
      transfer(std::make_unique<TransferRunner>(this)) {
    transfer->onDone = [this](const TransferOutcome& outcome) { OnTransferDone(outcome); };
    notebook = new wxNotebook(this, ID_MANAGE_NOTEBOOK, wxDefaultPosition, wxSize(470, 280), 0);
    submittedPage = new wxScrolledWindow(notebook, ID_MANAGE_SUBMITTED_PAGE, wxDefaultPosition, wxDefaultSize,
                                         wxTAB_TRAVERSAL);
    incompletePage = new wxScrolledWindow(notebook, ID_MANAGE_INCOMPLETE_PAGE, wxDefaultPosition, wxDefaultSize,
                                          wxTAB_TRAVERSAL);
    templatesPage = new wxScrolledWindow(notebook, ID_MANAGE_TEMPLATES_PAGE, wxDefaultPosition, wxDefaultSize,
                                         wxTAB_TRAVERSAL);
    const long listStyle = wxLB_SORT | wxLB_HSCROLL;
    templatesList = new wxListBox(templatesPage, ID_MANAGE_TEMPLATES_LIST, wxDefaultPosition, wxDefaultSize, 0,
                                  nullptr, listStyle);
    incompleteList = new wxListBox(incompletePage, ID_MANAGE_INCOMPLETE_LIST, wxDefaultPosition, wxDefaultSize, 0,
                                   nullptr, listStyle);
    submittedList = new wxListBox(submittedPage, ID_MANAGE_SUBMITTED_LIST, wxDefaultPosition, wxDefaultSize, 0,
                                  nullptr, listStyle);
    // Exact fit: SetProperties gives them their least sizes, widened to what their labels need.
    auto button = [this](int id, const char* label) {
        return new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    };
    openButton = button(ID_MANAGE_OPEN, "Open");
    submitButton = button(ID_MANAGE_SUBMIT, "Submit");
    deleteButton = button(ID_MANAGE_DELETE, "Delete");
    downloadButton = button(ID_MANAGE_DOWNLOAD_TEMPLATES, "Download Templates");
    refreshButton = button(ID_MANAGE_REFRESH, "Refresh");
    quitButton = button(ID_MANAGE_QUIT, "Quit");

    RefreshLists();
    SetProperties();
    DoLayout();
}

ManageFormsFrame::ManageFormsFrame(std::shared_ptr<ApplConfigMngr> share, wxWindow* parent, wxWindowID id,
                                   const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : ManageFormsFrame(share.get(), parent, id, title, pos, size, style) {
    configShare = std::move(share);
}

ManageFormsFrame::~ManageFormsFrame() {
    // Before the children go: the please-wait dialog is one of them.
    transfer.reset();
    // The form windows and the template manager use the configuration to their end: they go while
    // this window still holds it.
    DestroyChildren();
}

void ManageFormsFrame::SetProperties() {
    SetTitle("QuorvanForms");
    SetSize(wxSize(480, 360));  // the opening size; the layout keeps it where the content fits
    SetBackgroundColour(wxColour(0, 0, 255));
    for (wxListBox* list : {templatesList, incompleteList, submittedList})
        list->SetMinSize(wxSize(460, 300));
    templatesPage->SetScrollRate(10, 10);
    notebook->SetMinSize(wxSize(470, 280));
    notebook->SetBackgroundColour(wxColour(0, 0, 0));
    notebook->SetForegroundColour(wxColour(0, 0, 255));
    notebook->SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                             "MS Shell Dlg"));
    for (wxButton* button : {openButton, submitButton, deleteButton, downloadButton, refreshButton, quitButton}) {
        button->SetBackgroundColour(wxColour(0, 0, 0));
        button->SetForegroundColour(wxColour(255, 255, 255));
    }
    SizeButtons();
}

void ManageFormsFrame::SizeButtons() {
    for (wxButton* button : {openButton, submitButton, deleteButton, downloadButton, refreshButton, quitButton}) {
        // Never below what the label needs, or GTK's wider buttons cut their text. Measured again once
        // the window is on the screen, in the font it shows.
        const wxSize least = button == downloadButton ? wxSize(100, 24) : wxSize(48, 24);
        // What the label needs, not the least size set last time.
        button->SetMinSize(wxDefaultSize);
        button->InvalidateBestSize();
        const wxSize best = button->GetBestSize();
        button->SetMinSize(wxSize(std::max(least.x, best.x + 10), std::max(least.y, best.y)));
    }
}

void ManageFormsFrame::DoLayout() {
    auto* top = new wxFlexGridSizer(5, 1, 0, 0);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxBoxSizer(wxHORIZONTAL), 1, wxEXPAND, 0);

    struct PageList {
        wxScrolledWindow* page;
        wxListBox* list;
    };
    // Each list fills its page, so that a widened window shows longer names.
    for (const PageList& p : {PageList{templatesPage, templatesList}, PageList{incompletePage, incompleteList},
                              PageList{submittedPage, submittedList}}) {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(p.list, 1, wxEXPAND, 0);
        p.page->SetAutoLayout(true);
        p.page->SetSizer(sizer);
        sizer->Fit(p.page);
        sizer->SetSizeHints(p.page);
    }
    notebook->AddPage(templatesPage, "Templates");
    notebook->AddPage(incompletePage, "Incomplete");
    notebook->AddPage(submittedPage, "Submitted");
    // GTK lets a page taller than its notebook spill over the buttons below, where it swallows their
    // clicks once the page has been shown: the notebook is made tall enough for its pages.
    wxSize pages;
    for (wxWindow* page : {static_cast<wxWindow*>(templatesPage), static_cast<wxWindow*>(incompletePage),
                           static_cast<wxWindow*>(submittedPage)})
        pages.IncTo(page->GetEffectiveMinSize());
    const wxSize book = notebook->CalcSizeFromPage(pages);
    notebook->SetMinSize(wxSize(std::max(470, book.x), std::max(280, book.y)));
    // The notebook takes the room the window gets; the buttons keep their row below it.
    top->Add(notebook, 1, wxEXPAND, 0);

    for (wxButton* button : {openButton, submitButton, deleteButton, downloadButton, refreshButton})
        buttons->Add(button, 0, wxALL, 2);
    buttons->AddStretchSpacer(1);  // Quit stands at the right end
    buttons->Add(quitButton, 0, wxALL, 2);
    top->Add(buttons, 1, wxEXPAND, 0);
    top->AddGrowableRow(1);
    top->AddGrowableCol(0);

    SetAutoLayout(true);
    SetSizer(top);
    // The window may not be smaller than its content (GTK's buttons are wider than the design's), also
    // once the buttons show in their final font.
    fit.beforeMeasure = [this] { SizeButtons(); };
    fit.Fit();
}

void ManageFormsFrame::OnSize(wxSizeEvent& event) { fit.OnSize(event); }

void ManageFormsFrame::OnIdle(wxIdleEvent& event) { fit.OnIdle(event); }

void ManageFormsFrame::RefreshLists() {
    CompleteInterruptedMoves(config->incompleteDir, config->submittedDir);
    FillListFromDir(templatesList, config->templatesDir, "*.t");
    FillListFromDir(incompleteList, config->incompleteDir, "*.i");
    FillListFromDir(submittedList, config->submittedDir, "*.i");
}

void ManageFormsFrame::RefreshFolder(const wxString& folder) {
    if (folder == config->templatesDir)
        FillListFromDir(templatesList, config->templatesDir, "*.t");
    else if (folder == config->incompleteDir)
        FillListFromDir(incompleteList, config->incompleteDir, "*.i");
    else if (folder == config->submittedDir)
        FillListFromDir(submittedList, config->submittedDir, "*.i");
}

wxString ManageFormsFrame::SelectedName(wxListBox* list) {
    const int at = list->GetSelection();
    if (at == wxNOT_FOUND) {
        // Without a selection the path would be the folder itself; nothing is opened or deleted.
        wxMessageBox("Please select an entry in the list first.", "QuorvanForms", wxOK | wxICON_INFORMATION, this);
        return wxString();
    }
    return list->GetString(at);
}

void ManageFormsFrame::ActOn(wxListBox* list, const wxString& folder, int action, bool isTemplate) {
    if (action != ACTION_OPEN && action != ACTION_DELETE)
        return;
    const wxString name = SelectedName(list);
    if (name.empty())
        return;
    const wxString path = JoinPath(folder, name);
    if (action == ACTION_DELETE)
        ConfirmDelete(path);
    else if (isTemplate)
        OpenTemplate(path, name);
    else
        OpenInstance(path);
}

void ManageFormsFrame::ActOnTemplate(int action) { ActOn(templatesList, config->templatesDir, action, true); }
void ManageFormsFrame::ActOnIncomplete(int action) { ActOn(incompleteList, config->incompleteDir, action, false); }
void ManageFormsFrame::ActOnSubmitted(int action) { ActOn(submittedList, config->submittedDir, action, false); }

void ManageFormsFrame::ConfirmDelete(const wxString& path) {
    const int answer = wxMessageBox(wxString::Format("Delete file %s ?", path), "Confirm", wxYES_NO | wxCANCEL);
    if (answer != wxYES)
        return;
    wxString why;
    bool removed;
    if (path.EndsWith(".i")) {
        // Its pictures go with it: a later form of the same name must not be sent with them.
        removed = RemoveInstanceWithPictures(path, &why);
    } else {
        wxLogNull quiet;
        removed = wxRemoveFile(path);
    }
    // A name that was gone already simply leaves the list.
    if (!removed && IsRegularFile(path))
        Tell(wxString::Format("The file %s could not be deleted.%s", path, why.empty() ? wxString() : "\n" + why),
             "Error", wxICON_ERROR);
    RefreshFolder(FolderPart(path));
}

void ManageFormsFrame::Tell(const wxString& text, const wxString& caption, long icon) {
    wxMessageBox(text, caption, wxOK | wxCENTRE | icon, this);
}

bool ManageFormsFrame::OpenTemplate(const wxString& path, const wxString& name) {
    const FormIdentity who{FormNameFromTemplateFile(name), config->userName, config->orgCode, config->accountId};
    wxString why;
    FormTemplateFrame* form = OpenTemplateForm(this, path, who, config->incompleteDir, &why);
    if (!form) {
        Tell(why, "Error", wxICON_ERROR);
        return false;
    }
    ShowForm(form);
    return true;
}

void ManageFormsFrame::ShowForm(FormTemplateFrame* form) {
    formHandler = form->Handler();
    // A form saved from here shows in the list at once; the form window is a child, so this window
    // is still there when it calls.
    form->SetOnSaved([this](const wxString& instancePath) { RefreshFolder(FolderPart(instancePath)); });
    form->Show();
}

bool ManageFormsFrame::OpenInstance(const wxString& path) {
    // A form open already, from this forms manager or another, comes to the front instead.
    if (FormTemplateFrame* open = FindOpenForm(path)) {
        BringToFront(open);
        return true;
    }
    // Submitted instances reopen the same way: saving them again puts them among the incomplete forms.
    wxString why;
    FormTemplateFrame* form = OpenInstanceForm(this, path, config->templatesDir, config->incompleteDir, &why);
    if (!form) {
        if (!why.empty())  // empty: the instance reader has told the user already
            Tell(why, "Error", wxICON_ERROR);
        return false;
    }
    ShowForm(form);
    return true;
}

void ManageFormsFrame::ShowNewFormHint() {
    const wxString picture = JoinPath(config->appFolder, "NewFormHint.png");
    wxBitmap bitmap;
    {
        wxLogNull quiet;  // no picture: no splash and no message
        if (wxFileName::FileExists(picture))
            bitmap.LoadFile(picture, wxBITMAP_TYPE_PNG);
    }
    if (bitmap.IsOk())
        new wxSplashScreen(bitmap, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, 4000, nullptr, wxID_ANY,
                           wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER | wxSTAY_ON_TOP);
    wxYieldIfNeeded();
}

wxString ManageFormsFrame::SelectedInstance() const {
    const int page = notebook->GetSelection();
    wxListBox* list = page == 1 ? incompleteList : page == 2 ? submittedList : nullptr;
    if (!list || list->GetSelection() == wxNOT_FOUND)
        return wxString();
    return JoinPath(page == 1 ? config->incompleteDir : config->submittedDir, list->GetStringSelection());
}

void ManageFormsFrame::SubmitInstance() {
    if (TransferRunning())
        return;
    const wxString chosen = ChooseInstanceToUpload(this, config->incompleteDir, SelectedInstance());
    if (chosen.empty())
        return;
    transferState = TRANSFER_UPLOAD_FORM;
    uploadName = wxFileName(chosen).GetFullName();
    if (!UploadInstance(chosen)) {
        transferState = TRANSFER_IDLE;
        uploadName.clear();
    }
}

bool ManageFormsFrame::UploadInstance(const wxString& path) {
    // Checked before anything is frozen, sent or moved: a picture or a template sent as the form
    // would be filed in its place.
    wxString detail;
    const InstanceFileCheck check = CheckInstanceFile(path, &detail);
    if (check != InstanceFileCheck::Instance) {
        Tell(NotAFormInstanceText(check, path, detail), "Upload", wxICON_ERROR);
        return false;
    }
    return StartTransfer(serverproto::UploadFormsUrl(*config), wxHTTPBuilder::wxHTTP_TYPE_FILE,
                         serverproto::kUploadFieldName, path, TransferLogPath(*config));
}

bool ManageFormsFrame::StartTransfer(const wxString& url, int type, const wxString& fieldName,
                                     const wxString& filePath, const wxString& saveTo) {
    if (TransferRunning())
        return false;
    auto frozen = std::make_unique<FormSubmission>();
    // Off the Submit road the form is sent as it is and nothing moves.
    const wxString name = transferState == TRANSFER_UPLOAD_FORM ? uploadName : wxString();
    wxString why;
    switch (frozen->Prepare(filePath, name, config->incompleteDir, config->submittedDir, &why)) {
    case FormSubmission::Prepared::Failed:
        Tell(SubmissionNotPreparedText(why), "Upload", wxICON_ERROR);
        return false;
    case FormSubmission::Prepared::Refused:
        Tell(UploadFileRefusedText(why), "Upload", wxICON_ERROR);
        return false;
    case FormSubmission::Prepared::Frozen:
    case FormSubmission::Prepared::AsIs:
        break;
    }
    TransferRequest request;
    request.url = url;
    request.saveTo = saveTo;
    std::vector<std::pair<wxString, wxString>> sources;
    for (const UploadPart& part : frozen->Parts(fieldName)) {
        request.fields.push_back({part.field, part.path, type});
        if (!part.source.empty())
            sources.emplace_back(part.field, part.source);
    }
    request.prepare = [sources](wxHTTPBuilder& builder) {
        for (const auto& [field, source] : sources)
            builder.SetFileSource(field, source);
        // The transfer log holds the server's answer to the latest upload, taken or not; of a long
        // one only its head, so that an answer without end cannot fill the disk.
        builder.StoreEveryReply(true);
        builder.SetMaxReplyBytes(serverproto::kMaxUploadReplyBytes, wxHTTPBuilder::OverLimit::KeepHead);
    };
    serverproto::FillProxySettings(proxySettings, *config);
    request.proxy = proxySettings;
    request.useProxySettings = true;
    request.waitMessage = "Transfering files, please wait...";
    switch (transfer->Start(request)) {
    case TransferRunner::STARTED:
        submission = std::move(frozen);
        uploadPath = filePath;
        return true;
    case TransferRunner::BUSY:
        return false;
    case TransferRunner::NO_WORKER:
        break;
    }
    Tell("The upload could not be started. Please try again.", "QuorvanForms", wxICON_ERROR);
    return false;
}

void ManageFormsFrame::OnTransferDone(const TransferOutcome& outcome) {
    const bool submitRoad = transferState == TRANSFER_UPLOAD_FORM;
    std::unique_ptr<FormSubmission> sent = std::move(submission);
    const wxString sentPath = std::exchange(uploadPath, wxString());
    // The main window's Upload files nothing: the form stays where it was chosen.
    const bool plainInIncomplete = !submitRoad && !sentPath.empty() &&
                                   IsSameFile(FolderPart(sentPath), config->incompleteDir) &&
                                   wxFileName::FileExists(sentPath);
    const bool stays = submitRoad ? wxFileName::FileExists(JoinPath(config->incompleteDir, uploadName))
                                  : plainInIncomplete;
    wxString message = UploadFailureText(outcome, stays);
    long icon = wxICON_ERROR;
    if (!submitRoad && !sentPath.empty() && UploadAccepted(outcome)) {
        // Told, so that nobody sends it again thinking it went nowhere.
        message = UploadTakenText(wxFileName(sentPath).GetFullName(), plainInIncomplete);
        icon = wxICON_INFORMATION;
    }
    if (submitRoad && sent) {
        // Only a form the server has taken leaves the incomplete forms, and only as it was sent.
        if (UploadAccepted(outcome)) {
            wxString why;
            const FormSubmission::Completed done = sent->Complete(&why);
            message = SubmittedFormText(done, why);
            if (done == FormSubmission::Completed::NewerWaits)
                icon = wxICON_INFORMATION;
        } else {
            sent->Drop();
        }
    }
    sent.reset();
    if (submitRoad) {
        uploadName.clear();
        transferState = TRANSFER_IDLE;
        RefreshLists();
    }
    if (!message.empty())
        Tell(message, "Upload", icon);
}

void ManageFormsFrame::OnTemplatesDClick(wxCommandEvent&) { ActOnTemplate(ACTION_OPEN); }
void ManageFormsFrame::OnIncompleteDClick(wxCommandEvent&) { ActOnIncomplete(ACTION_OPEN); }
void ManageFormsFrame::OnSubmittedDClick(wxCommandEvent&) { ActOnSubmitted(ACTION_OPEN); }

void ManageFormsFrame::OnOpen(wxCommandEvent&) {
    switch (notebook->GetSelection()) {
    case 0: ActOnTemplate(ACTION_OPEN); break;
    case 1: ActOnIncomplete(ACTION_OPEN); break;
    case 2: ActOnSubmitted(ACTION_OPEN); break;
    default: break;
    }
}

void ManageFormsFrame::OnDelete(wxCommandEvent&) {
    switch (notebook->GetSelection()) {
    case 0: ActOnTemplate(ACTION_DELETE); break;
    case 1: ActOnIncomplete(ACTION_DELETE); break;
    case 2: ActOnSubmitted(ACTION_DELETE); break;
    default: break;
    }
}

void ManageFormsFrame::OnSubmit(wxCommandEvent&) { SubmitInstance(); }

void ManageFormsFrame::OnDownloadTemplates(wxCommandEvent&) {
    // A child: it goes with this window, and its own destruction stops and cuts off its transfer.
    templateFrame = new TemplateManagementFrame(this, -1, "", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE);
    templateFrame->SetConfig(config);
    // A template it installs shows here once its transfer has ended.
    TransferRunner& run = templateFrame->GetTransfer();
    run.onDone = [own = run.onDone, self = wxWeakRef<ManageFormsFrame>(this)](const TransferOutcome& outcome) {
        if (own)
            own(outcome);
        if (self)
            self->RefreshFolder(self->config->templatesDir);
    };
    templateFrame->Show();
    templateFrame->RequestTemplateList();
    // Shows what is installed now; a download shows once its transfer has ended.
    RefreshFolder(config->templatesDir);
}

void ManageFormsFrame::OnQuit(wxCommandEvent&) { Close(false); }

void ManageFormsFrame::OnRefresh(wxCommandEvent&) { RefreshLists(); }

void ManageFormsFrame::OnClose(wxCloseEvent& event) {
    if (TransferRunning()) {
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
        transfer->Abort();  // a forced close: the worker ends on its own and reaches nobody
    }
    if (event.CanVeto() && !MayDiscardForms()) {
        event.Veto();
        return;
    }
    Destroy();
}

bool ManageFormsFrame::MayDiscardForms() {
    // The open forms go with this window; typed entries are not thrown away without a word.
    wxString names;
    for (wxWindow* child : GetChildren()) {
        auto* form = dynamic_cast<FormTemplateFrame*>(child);
        if (form && !form->IsBeingDeleted() && form->HasUnsavedEntries())
            names += (names.empty() ? "" : ", ") + form->DisplayName();
    }
    return names.empty() || ConfirmDiscardEntries(this, names);
}

wxString ChooseInstanceToUpload(wxWindow* parent, const wxString& incompleteDir, const wxString& chosen) {
    const wxString folder = chosen.empty() ? incompleteDir : FolderPart(chosen);
    const wxString name = chosen.empty() ? wxString() : wxFileName(chosen).GetFullName();
    wxFileDialog dialog(parent, "Select Form Instance to Upload", folder, name,
                        "Form instances (*.i)|*.i|All files (*)|*", wxFD_OPEN);
    if (dialog.ShowModal() == wxID_CANCEL)
        return wxString();
    wxString path = dialog.GetPath();
    if (path.empty())  // GTK may not report the path of a chooser that was never realised
        path = JoinPath(dialog.GetDirectory(), dialog.GetFilename());
    return path;
}

wxString TransferLogPath(const ApplConfigMngr& config) { return config.templatesDir + config.transferLogFile; }
