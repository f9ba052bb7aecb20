/*
 * Builds the main window and runs the start-up checks on a configuration object that it shares
 * with forms managers. The constructor creates the boxes and picture buttons, then loads the
 * configuration. Depending on the result it asks the first-run question, reports a problem and
 * closes, or offers to re-enter an unreadable proxy password. SetProperties and DoLayout
 * dereference the button pointers, so they must run after MakeButton. ConfigureApplication copies
 * the settings into the settings dialog, copies them back on SAVE and writes them to the
 * configuration path. The button and menu handlers open forms managers, the updater, or dialogs.
 */
#include "shell/AppFrame.h"

#include "core/ApplConfigMngr.h"
#include "core/Paths.h"
#include "exchange/AboutDialog.h"
#include "exchange/HttpConnectDlg.h"
#include "forms/ManageFormsFrame.h"
#include "shell/AppSettingsDlg.h"
#include "shell/Updater.h"

#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

// clang-format off
wxBEGIN_EVENT_TABLE(AppFrame, wxFrame)
    EVT_BUTTON(ID_APP_CONFIGURE, AppFrame::OnConfigure)
    EVT_BUTTON(ID_APP_START_NEW_FORM, AppFrame::OnStartNewForm)
    EVT_BUTTON(ID_APP_CHECK_UPDATES, AppFrame::OnCheckForUpdates)
    EVT_BUTTON(ID_APP_DOWNLOAD_TEMPLATES, AppFrame::OnManageForms)
    EVT_BUTTON(ID_APP_UPLOAD, AppFrame::OnUploadForms)
    EVT_BUTTON(ID_APP_MANAGE_FORMS, AppFrame::OnManageForms)
    EVT_MENU(ID_MENU_PRINT, AppFrame::OnPrint)
    EVT_MENU(ID_MENU_MANUAL_SERVER_SETUP, AppFrame::OnManualServerSetup)
    EVT_MENU(ID_MENU_CONFIGURE_APP, AppFrame::OnConfigure)
    EVT_MENU(ID_MENU_ABOUT, AppFrame::OnAbout)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// This question is shown only when the configuration is missing.
const char* const kFirstRunQuestion =
    "To configure this application, you should have (1) the Username, (2) the Organizational Code, "
    "and (3) the AccountId supplied by your administrator. Are you ready now?";
} // namespace

AppFrame::AppFrame(wxWindow* parent, wxWindowID id, const wxString& title, wxString appFolder, const wxPoint& pos,
                   const wxSize& size, long)
    : wxFrame(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE) {
    // Boxes first, so that each button is drawn over its box.
    for (wxStaticBox*& box : groupBoxes)
        box = new wxStaticBox(this, wxID_ANY, wxEmptyString);

    // config must exist before MakeButton runs, because MakeButton reads appFolder from it.
    config = std::make_shared<ApplConfigMngr>();
    config->appFolder = appFolder;

    configureButton = MakeButton(ID_APP_CONFIGURE, "configureApp.bmp");
    startNewButton = MakeButton(ID_APP_START_NEW_FORM, "startNew.bmp");
    checkUpdatesButton = MakeButton(ID_APP_CHECK_UPDATES, "checkForApplUpdates.bmp");
    downloadTemplatesButton = MakeButton(ID_APP_DOWNLOAD_TEMPLATES, "downloadTemplates.bmp");
    uploadButton = MakeButton(ID_APP_UPLOAD, "upload.bmp");
    manageFormsButton = MakeButton(ID_APP_MANAGE_FORMS, "manageForms.bmp");

    // Each branch calls SetProperties and DoLayout exactly once, but their order relative to Close
    // differs from case to case.
    switch (LoadConfiguration()) {
    case ApplConfigMngr::CONFIG_MISSING:
        SetProperties();
        DoLayout();
        // Asked before the window is shown, so it has no parent to sit on.
        if (wxMessageBox(kFirstRunQuestion, "Confirm", wxYES_NO, parent) == wxYES) {
            ConfigureApplication();
            // The configuration is loaded again after the dialog. Example: the user cancels,
            // nothing is written, the result is still CONFIG_MISSING, and the window closes.
            const int again = LoadConfiguration();
            if (again == ApplConfigMngr::CONFIG_MISSING || again == ApplConfigMngr::CONFIG_UNREADABLE)
                Close();
        } else {
            // Declining the question closes the window.
            Close();
        }
        break;
    case ApplConfigMngr::CONFIG_UNREADABLE:
        // Told by LoadConfiguration; no first-run question, whose SAVE would replace the file.
        Close();
        SetProperties();
        DoLayout();
        break;
    case ApplConfigMngr::CONFIG_NO_FOLDERS:
        // This message has no parent window.
        wxMessageBox("Could not create the required directories", "Message", wxOK | wxCENTRE, nullptr);
        Close();
        SetProperties();
        DoLayout();
        break;
    // Every other result, including success, lands here.
    default:
        SetProperties();
        DoLayout();
        // A stored proxy password that cannot be read is asked for again, never used as it stands.
        if (config->ProxyPasswordUnreadable() &&
            wxMessageBox(config->ppxProblem + "\n\nEnter it now?", "Proxy password",
                         wxYES_NO | wxICON_WARNING | wxCENTRE, nullptr) == wxYES)
            ConfigureApplication();
        break;
    }
}

// Initialize's result is returned unchanged. Any problem text is shown, with an error icon only
// for CONFIG_UNREADABLE and an information icon otherwise.
int AppFrame::LoadConfiguration() {
    wxString problem;
    const int result = config->Initialize(&problem);
    if (!problem.empty())
        wxMessageBox(problem, "Error",
                     wxOK | wxCENTRE |
                         (result == ApplConfigMngr::CONFIG_UNREADABLE ? wxICON_ERROR : wxICON_INFORMATION),
                     nullptr);
    return result;
}

wxBitmapButton* AppFrame::MakeButton(wxWindowID id, const wxString& bitmapFile) {
    // A picture that cannot be loaded leaves the button bare; the toolkit's log names the file.
    wxBitmap picture;
    // The picture file is looked up in appFolder.
    picture.LoadFile(JoinPath(config->appFolder, bitmapFile), wxBITMAP_TYPE_ANY);
    return new wxBitmapButton(this, id, picture, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW);
}

void AppFrame::SetProperties() {
    SetTitle("QuorvanForms");
    SetSize(wxSize(480, 360));
    SetBackgroundColour(wxColour(10, 10, 255));
    SetOwnForegroundColour(wxColour(255, 255, 255));
    SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Times New Roman"));

    // Each button is paired with its tooltip and resized to its best size.
    const struct {
        wxBitmapButton* button;
        const char* tip;
    } tips[] = {
        {configureButton, "Setup basic application configuration"},
        {startNewButton, "Open a template and start entering data for a new Form"},
        {checkUpdatesButton, "Search the server for application updates"},
        {downloadTemplatesButton, "Download Form Templates from the server"},
        {uploadButton, "Upload Forms that have been completed"},
        {manageFormsButton,
         "Edit or delete exisiting Forms, manage Form Templates, start new forms, view completed Forms, ..."},
    };
    for (const auto& t : tips) {
        t.button->SetSize(t.button->GetBestSize());
        t.button->SetToolTip(t.tip);
    }

    auto* fileMenu = new wxMenu;
    fileMenu->Append(ID_MENU_PRINT, "Print", wxEmptyString, wxITEM_NORMAL);
    auto* configureMenu = new wxMenu;
    configureMenu->Append(ID_MENU_MANUAL_SERVER_SETUP, "Manual Server Setup", wxEmptyString, wxITEM_NORMAL);
    configureMenu->Append(ID_MENU_CONFIGURE_APP, "Configure Application", wxEmptyString, wxITEM_NORMAL);
    auto* helpMenu = new wxMenu;
    helpMenu->Append(ID_MENU_ABOUT, "About", wxEmptyString, wxITEM_NORMAL);
    // The menu ids match the entries of the event table above.
    auto* menuBar = new wxMenuBar;
    menuBar->Append(fileMenu, "File");
    menuBar->Append(configureMenu, "Configure");
    menuBar->Append(helpMenu, "Help");
    SetMenuBar(menuBar);
}

void AppFrame::DoLayout() {
    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    // Three columns, rows as the cells need: six cells give two rows of three, with no empty third row.
    auto* grid = new wxGridSizer(0, 3, 0, 0);

    const struct {
        int box;
        wxBitmapButton* button;
        int flags;
        int border;
    } cells[] = {
        {BOX_CONFIGURE, configureButton, wxEXPAND | wxBOTTOM, 2},
        {BOX_START_NEW, startNewButton, wxEXPAND, 0},
        {BOX_CHECK_UPDATES, checkUpdatesButton, wxEXPAND, 0},
        {BOX_DOWNLOAD_TEMPLATES, downloadTemplatesButton, wxEXPAND | wxBOTTOM, 2},
        {BOX_UPLOAD, uploadButton, wxEXPAND, 0},
        {BOX_MANAGE_FORMS, manageFormsButton, wxEXPAND, 0},
    };
    // Cells are added in row-major order, while the box positions run in reverse. Example: the
    // first cell uses groupBoxes[BOX_CONFIGURE], which is index 5.
    for (const auto& c : cells) {
        // A widened window widens the boxes; each button stays at the middle of its box's top.
        auto* boxSizer = new wxStaticBoxSizer(groupBoxes[c.box], wxHORIZONTAL);
        boxSizer->AddStretchSpacer();
        boxSizer->Add(c.button, 0, 0, 0);
        boxSizer->AddStretchSpacer();
        // Only the first-column cells of each row carry a 2-pixel bottom border.
        grid->Add(boxSizer, 1, c.flags, c.border);
    }
    mainSizer->Add(grid, 1, wxEXPAND, 0);

    SetAutoLayout(true);
    SetSizer(mainSizer);
    mainSizer->Fit(this);
    // SetSizeHints makes the fitted size the window's minimum size.
    mainSizer->SetSizeHints(this);
    Layout();
    Centre(wxBOTH);
}

void AppFrame::ConfigureApplication() {
    AppSettingsDlg dlg(this, wxID_ANY, "AppSettings", wxPoint(5, 0), wxSize(400, 360), wxDEFAULT_DIALOG_STYLE);
    dlg.SetUserName(config->userName);
    dlg.SetOrgCode(config->orgCode);
    dlg.SetAccountId(config->accountId);
    // Flags are stored as the strings "1" and "0", and any other stored value shows as unchecked.
    dlg.SetUseProxy(config->useProxy == "1");
    dlg.SetProxyHost(config->proxyHost);
    dlg.SetProxyPort(config->proxyPort);
    dlg.SetUseProxyAuth(config->useProxyAuth == "1");
    dlg.SetProxyUserName(config->proxyUserName);
    dlg.SetProxyPassword(config->ppx);

    // Any end other than SAVE, such as CANCEL, Escape or the close box, leaves config untouched.
    if (dlg.ShowModal() != wxID_SAVE)
        return;

    config->userName = dlg.GetUserName();
    config->orgCode = dlg.GetOrgCode();
    config->accountId = dlg.GetAccountId();
    // Check boxes are stored back as "1" or "0", matching what ConfigureApplication reads.
    config->useProxy = dlg.GetUseProxy() ? "1" : "0";
    config->proxyHost = dlg.GetProxyHost();
    config->proxyPort = dlg.GetProxyPort();
    config->useProxyAuth = dlg.GetUseProxyAuth() ? "1" : "0";
    config->proxyUserName = dlg.GetProxyUserName();
    config->ppx = dlg.GetProxyPassword();

    // The settings are saved to the path that config reports.
    const wxString path = config->ConfigPath();
    wxString why;
    if (!config->SaveConfig(path, &why)) {
        // The entries stay in effect for this run, but the user must know they are not kept.
        wxMessageBox(wxString::Format("The settings could not be saved to\n%s\n\n%s", path, why), "Error",
                     wxOK | wxICON_ERROR | wxCENTRE, this);
    }
}

void AppFrame::OnConfigure(wxCommandEvent&) { ConfigureApplication(); }

// Each call creates a separate, parentless manager that this frame does not keep, so every click
// opens another window.
ManageFormsFrame* AppFrame::OpenFormsManager() {
    auto* manager = new ManageFormsFrame(config, nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                         wxDefaultSize, wxDEFAULT_FRAME_STYLE);
    manager->Show();
    return manager;
}

// The hint is shown on the manager that was just opened.
void AppFrame::OnStartNewForm(wxCommandEvent&) { OpenFormsManager()->ShowNewFormHint(); }

// The updater is given the application folder.
void AppFrame::OnCheckForUpdates(wxCommandEvent&) { LaunchUpdater(this, config->appFolder); }

void AppFrame::OnManageForms(wxCommandEvent&) { OpenFormsManager(); }

// Sends the chosen instance through a new forms manager; only that manager's own Submit moves a form
// to the submitted ones, so this road leaves it among the incomplete forms.
void AppFrame::OnUploadForms(wxCommandEvent&) {
    ManageFormsFrame* manager = OpenFormsManager();
    // The manager is opened before the choice, so an empty choice uploads nothing but leaves the
    // manager open.
    const wxString chosen = ChooseInstanceToUpload(this, config->incompleteDir);
    if (!chosen.empty())
        manager->UploadInstance(chosen);
}

// Print has nothing to print yet; the event goes on unhandled.
void AppFrame::OnPrint(wxCommandEvent& event) { event.Skip(); }

// The HTTP console is shown without a parent.
void AppFrame::OnManualServerSetup(wxCommandEvent&) { ShowHttpConsole(); }

void AppFrame::OnAbout(wxCommandEvent&) { ShowAboutBox(this); }
