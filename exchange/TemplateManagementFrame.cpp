#include "exchange/TemplateManagementFrame.h"

#include "core/ApplConfigMngr.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "core/ServerProtocol.h"
#include "core/TemplateCleaning.h"
#include "core/TemplateCheck.h"
#include "core/TemplateList.h"
#include "exchange/FillListFromDir.h"
#include "kits/file/AtomicFile.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The design's size of the window; it grows where its content needs more.
const wxSize kDesignSize(360, 360);

// Lines of text the status line shows at once: a failure and its reason.
const int kStatusLines = 3;

// Lines the text takes in the control's font, wrapped at word breaks to the given width.
int WrappedLines(wxWindow* control, const wxString& text, int width) {
    int lines = 1, used = 0;
    const int space = control->GetTextExtent(" ").x;
    for (const wxString& word : wxSplit(text, ' ', '\0')) {
        const int w = control->GetTextExtent(word).x;
        if (used > 0 && used + space + w > width) {
            ++lines;
            used = 0;
        }
        used += (used > 0 ? space : 0) + w;
        // A word longer than the line breaks where it must.
        while (used > width && width > 0) {
            ++lines;
            used -= width;
        }
    }
    return lines;
}

void RemoveFileIfThere(const wxString& path) {
    if (!path.empty() && wxFileName::FileExists(path))
        wxRemoveFile(path);
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(TemplateManagementFrame, wxFrame)
    EVT_LISTBOX_DCLICK(ID_TEMPLATES_SERVER_LIST, TemplateManagementFrame::OnDownload)
    EVT_BUTTON(ID_TEMPLATES_REFRESH, TemplateManagementFrame::OnRefresh)
    EVT_BUTTON(ID_TEMPLATES_DOWNLOAD, TemplateManagementFrame::OnDownload)
    EVT_BUTTON(ID_TEMPLATES_QUIT, TemplateManagementFrame::OnQuit)
    EVT_TEXT(ID_TEMPLATES_STATUS, TemplateManagementFrame::OnStatusChanged)
    EVT_SIZE(TemplateManagementFrame::OnSize)
    EVT_IDLE(TemplateManagementFrame::OnIdle)
wxEND_EVENT_TABLE()
// clang-format on

TemplateManagementFrame::TemplateManagementFrame(wxWindow* parent, int id, const wxString& title,
                                                 const wxPoint& pos, const wxSize& size, long /*style*/)
    : wxFrame(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE, "frame"), fit(this, kDesignSize) {
    transfer = std::make_unique<TransferRunner>(this);
    transfer->onProgress = [this](long sent, long received) {
        statusText->SetValue(TransferRunner::ProgressText(sent, received));
    };
    transfer->onDone = [this](const TransferOutcome& outcome) { OnTransferDone(outcome); };

    serverCaption = new wxStaticText(this, ID_TEMPLATES_SERVER_CAPTION,
                                     _("Server: Templates Available for Download\n"), wxDefaultPosition,
                                     wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    serverList = new wxListBox(this, ID_TEMPLATES_SERVER_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxLB_SINGLE | wxLB_SORT | wxLB_HSCROLL);
    refreshButton = new wxButton(this, ID_TEMPLATES_REFRESH, _("Refresh"));
    downloadButton = new wxButton(this, ID_TEMPLATES_DOWNLOAD, _("Download"));
    // Read-only and wrapped, so that a long message shows whole without the user editing the field.
    statusText = new wxTextCtrl(this, ID_TEMPLATES_STATUS, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP | wxTE_NO_VSCROLL);
    installedCaption = new wxStaticText(this, ID_TEMPLATES_INSTALLED_CAPTION, _("Device: Installed Templates"),
                                        wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    installedList = new wxListBox(this, ID_TEMPLATES_INSTALLED_LIST, wxDefaultPosition, wxDefaultSize, 0,
                                  nullptr, wxLB_SINGLE);
    quitButton = new wxButton(this, ID_TEMPLATES_QUIT, _("Quit"));

    SetProperties();
    DoLayout();
}

TemplateManagementFrame::~TemplateManagementFrame() {
    // Stops a transfer still running (after Cancel) and cuts it off from this window before the
    // window goes; its reply, if it still comes, is not wanted.
    transfer.reset();
    RemoveDownloadFile();
}

void TemplateManagementFrame::SetProperties() {
    SetTitle(_("Manage Templates"));
    SetSize(kDesignSize);
    SetBackgroundColour(wxColour(0, 0, 255));
    serverCaption->SetMinSize(winfit::AtLeast(serverCaption, 201, 18));
    serverCaption->SetBackgroundColour(wxColour(0, 0, 255));
    serverCaption->SetForegroundColour(wxColour(255, 255, 255));
    serverList->SetMinSize(wxSize(300, 100));
    serverList->SetBackgroundColour(wxColour(255, 255, 255));
    for (wxButton* button : {refreshButton, downloadButton, quitButton}) {
        button->SetMinSize(winfit::AtLeast(button, 60, 18));
        button->SetForegroundColour(wxColour(35, 35, 142));
    }
    statusText->SetMinSize(wxSize(216, std::max(18, kStatusLines * statusText->GetCharHeight() + 12)));
    statusText->SetBackgroundColour(wxColour(192, 192, 192));
    installedCaption->SetMinSize(winfit::AtLeast(installedCaption, 160, 20));
    installedCaption->SetBackgroundColour(wxColour(0, 0, 255));
    installedCaption->SetForegroundColour(wxColour(255, 255, 255));
    installedList->SetMinSize(wxSize(300, 100));
}

void TemplateManagementFrame::DoLayout() {
    auto* grid = new wxFlexGridSizer(8, 1, 0, 0);
    grid->Add(serverCaption, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    // The two lists share the room the user gives the window; the rest keeps its size.
    grid->Add(serverList, 0, wxEXPAND, 0);
    auto* serverButtons = new wxGridSizer(1, 2, 0, 0);
    serverButtons->Add(refreshButton, 0, wxTOP | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 2);
    serverButtons->Add(downloadButton, 0, wxTOP | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL, 2);
    grid->Add(serverButtons, 1, wxEXPAND, 0);
    grid->Add(statusText, 0, wxEXPAND, 0);
    grid->Add(installedCaption, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    grid->Add(installedList, 0, wxLEFT | wxRIGHT | wxEXPAND, 2);
    auto* quitRow = new wxGridSizer(1, 1, 0, 0);
    quitRow->Add(quitButton, 0, wxTOP | wxALIGN_CENTER_HORIZONTAL, 2);
    grid->Add(quitRow, 1, wxEXPAND, 0);
    grid->AddGrowableCol(0);  // the column spans the window, so the centred controls stand centred
    grid->AddGrowableRow(1);
    grid->AddGrowableRow(5);
    SetAutoLayout(true);
    SetSizer(grid);
    // Over the forms manager that opened it, so that it and its please-wait dialog stand where the user
    // looks, and at once where the window manager will show them.
    fit.centreOnParent = true;
    fit.Fit();
}

void TemplateManagementFrame::OnSize(wxSizeEvent& event) { fit.OnSize(event); }

void TemplateManagementFrame::OnIdle(wxIdleEvent& event) {
    // A window made narrower or wider wraps the message into more or fewer lines.
    if (statusText->GetClientSize().x != statusWidth)
        FitStatus();
    fit.OnIdle(event);
}

// The status line is as tall as the whole message needs (a failure and its details run to several
// lines), the window growing with it; the message is also the line's tooltip.
void TemplateManagementFrame::OnStatusChanged(wxCommandEvent& event) {
    event.Skip();
    statusText->SetToolTip(statusText->GetValue());
    FitStatus();
}

void TemplateManagementFrame::FitStatus() {
    statusWidth = statusText->GetClientSize().x;
    const int lines = std::max(kStatusLines, WrappedLines(statusText, statusText->GetValue(), statusWidth - 16) + 1);
    const wxSize size(216, lines * statusText->GetCharHeight() + 12);
    if (size != statusText->GetMinSize()) {
        statusText->SetMinSize(size);
        fit.Grow();
    }
}

void TemplateManagementFrame::SetConfig(ApplConfigMngr* cfg) {
    config = cfg;
    if (!config)
        return;
    const wxString iconPath = JoinPath(config->appFolder, "Forms.ico");
    if (wxFileName::FileExists(iconPath)) {
        wxLogNull quiet;  // an unreadable picture just leaves the default icon
        wxIconBundle icons(iconPath, wxBITMAP_TYPE_ANY);
        if (!icons.IsEmpty())
            SetIcons(icons);
    }
    RefillInstalledList();
}

void TemplateManagementFrame::RefillInstalledList() {
    if (config)
        FillListFromDir(installedList, config->templatesDir, "*.t");
}

bool TemplateManagementFrame::RefusedWhileRunning() {
    if (!transfer->IsRunning())
        return false;
    statusText->SetValue(_("There is already a connect attempt in progress"));
    return true;
}

bool TemplateManagementFrame::StartRequest(TransferRequest request) {
    if (RefusedWhileRunning())
        return false;
    statusText->SetValue(_("Connecting to server. Please wait..."));
    serverproto::FillProxySettings(proxySettings, *config);
    request.proxy = proxySettings;
    request.useProxySettings = true;
    request.waitTitle = "Quorvan Connect";
    request.waitMessage = _("Downloading, please wait...");
    if (transfer->Start(request) != TransferRunner::STARTED) {
        statusText->SetValue(_("Transfer failed: the transfer could not be started."));
        return false;
    }
    return true;
}

void TemplateManagementFrame::RequestTemplateList() {
    if (!config)
        return;
    // A refused request must not change what the running one will be taken for at its completion.
    if (!RefusedWhileRunning()) {
        transferState = TRANSFER_LIST_TEMPLATES;
        TransferRequest request;
        request.url = serverproto::ListTemplatesUrl(*config);
        request.saveTo = config->templatesDir + config->templatesListFile;
        // A list larger than any list of names is stopped as it comes, before it is stored or read.
        request.prepare = [](wxHTTPBuilder& builder) { builder.SetMaxReplyBytes(kMaxTemplateListBytes); };
        if (!StartRequest(request))
            transferState = TRANSFER_IDLE;
    }
    RefillInstalledList();
}

TemplateListState TemplateManagementFrame::LoadListFile(wxListBox* list) {
    TemplateListRead read;
    if (config)
        read = ReadTemplateList(config->templatesDir + config->templatesListFile);
    SetListNames(list, read.names);
    transferState = TRANSFER_IDLE;
    return read.state;
}

void TemplateManagementFrame::DownloadSelected() {
    const int at = serverList->GetSelection();
    const wxString name = at == wxNOT_FOUND ? wxString() : serverList->GetString(at);
    if (name.empty()) {
        wxMessageBox(_("Please select a form template to download"), _("Message"), wxOK | wxCENTRE, this);
        return;
    }
    DownloadTemplate(name);
    RefillInstalledList();
}

void TemplateManagementFrame::DownloadTemplate(const wxString& name) {
    if (!config || RefusedWhileRunning())
        return;
    // Only names usable as plain file names are offered; a caller's name is held to the same rule.
    if (name.empty() || !IsPlainTemplateName(name))
        return;
    // The reply goes to a fresh private file, so it never lands on a file of the folder (an
    // installed template whose name it shares) and a failed download is easily dropped.
    // Named like the atomic writer's files, so that the one of a killed run is cleared by the next listing.
    const wxString file = filekit::CreateTempFile(config->templatesDir, "download");
    if (file.empty()) {
        statusText->SetValue(_("Transfer failed: the templates folder cannot be written."));
        return;
    }
    downloadFile = file;
    currentTemplate = name;
    transferState = TRANSFER_DOWNLOAD_TEMPLATE;
    TransferRequest request;
    request.url = serverproto::DownloadTemplateUrl(*config, name);
    request.saveTo = downloadFile;
    // No reply larger than a template may be is taken: it is stopped as it comes.
    request.prepare = [](wxHTTPBuilder& builder) { builder.SetMaxReplyBytes(templatelimits::kMaxBytes); };
    // The reply is checked and installed by the worker, off the window thread, while the please-wait
    // dialog still shows (its Cancel stops the install too). The outcome waits for the completion.
    install = std::make_shared<InstallOutcome>();
    request.afterRequest = [outcome = install, downloaded = downloadFile,
                            target = JoinPath(config->templatesDir, name + ".t")](wxHTTPBuilder& builder) {
        if (!builder.Succeeded() || builder.stop.load())
            return;
        outcome->result = InstallDownloadedTemplate(downloaded, target, &outcome->check, &builder.stop);
        outcome->done = true;
    };
    if (!StartRequest(request)) {
        install.reset();
        RemoveDownloadFile();
        transferState = TRANSFER_IDLE;
    }
}

void TemplateManagementFrame::OnTransferDone(const TransferOutcome& outcome) {
    switch (transferState) {
    case TRANSFER_LIST_TEMPLATES: {
        // A failed request leaves the last stored list, which is shown again.
        const TemplateListState state = LoadListFile(serverList);
        statusText->SetValue(outcome.succeeded ? TemplateListText(state) : TemplateTransferFailureText(outcome));
        break;
    }
    case TRANSFER_DOWNLOAD_TEMPLATE:
        FinishDownload(outcome);
        RefillInstalledList();
        transferState = TRANSFER_IDLE;
        break;
    default:
        break;
    }
}

void TemplateManagementFrame::FinishDownload(const TransferOutcome& outcome) {
    const std::shared_ptr<InstallOutcome> installed = std::move(install);
    if (!outcome.succeeded || !installed || !installed->done) {
        // Failed, cancelled or cut off: the installed template stays as it was.
        RemoveDownloadFile();
        statusText->SetValue(outcome.succeeded ? TemplateInstallText(TemplateInstall::Cancelled, TemplateCheck())
                                               : TemplateTransferFailureText(outcome));
        return;
    }
    RemoveDownloadFile();
    statusText->SetValue(TemplateInstallText(installed->result, installed->check));
}

void TemplateManagementFrame::RemoveDownloadFile() {
    RemoveFileIfThere(downloadFile);
    downloadFile.clear();
}

void TemplateManagementFrame::OnRefresh(wxCommandEvent& /*event*/) { RequestTemplateList(); }

void TemplateManagementFrame::OnDownload(wxCommandEvent& /*event*/) { DownloadSelected(); }

void TemplateManagementFrame::OnQuit(wxCommandEvent& /*event*/) { Close(); }
