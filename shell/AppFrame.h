#pragma once
// The main window: six picture buttons, three menus, the first-run question.
#include <wx/frame.h>

#include <memory>

class ApplConfigMngr;
class ManageFormsFrame;
class wxBitmapButton;
class wxStaticBox;

// Command ids of the main window.
enum {
    ID_MENU_PRINT = 152,
    ID_MENU_MANUAL_SERVER_SETUP = 162,
    ID_MENU_CONFIGURE_APP = 164,
    ID_MENU_ABOUT = 172,
    ID_APP_CONFIGURE = 220,
    ID_APP_START_NEW_FORM = 230,
    ID_APP_CHECK_UPDATES = 240,
    ID_APP_DOWNLOAD_TEMPLATES = 250,
    ID_APP_UPLOAD = 260,
    ID_APP_MANAGE_FORMS = 270,
};

class AppFrame : public wxFrame {
public:
    AppFrame(wxWindow* parent, wxWindowID id, const wxString& title, wxString appFolder,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxDEFAULT_FRAME_STYLE);
    ~AppFrame() override = default;

    // The modal settings dialog; on SAVE the settings are written back and "forms_cfg.ini" saved.
    void ConfigureApplication();

    // Positions in groupBoxes: the boxes are kept in the reverse of the buttons' order.
    enum { BOX_MANAGE_FORMS, BOX_UPLOAD, BOX_DOWNLOAD_TEMPLATES, BOX_CHECK_UPDATES, BOX_START_NEW, BOX_CONFIGURE,
           BOX_COUNT };

    wxStaticBox* groupBoxes[BOX_COUNT] = {};
    wxBitmapButton* configureButton = nullptr;
    wxBitmapButton* startNewButton = nullptr;
    wxBitmapButton* checkUpdatesButton = nullptr;
    wxBitmapButton* downloadTemplatesButton = nullptr;
    wxBitmapButton* uploadButton = nullptr;
    wxBitmapButton* manageFormsButton = nullptr;
    // Shared with the forms managers opened from here, which may outlive this window.
    std::shared_ptr<ApplConfigMngr> config;

private:
    // The configuration's set-up; a file it cannot parse is reported here.
    int LoadConfiguration();
    void SetProperties();
    void DoLayout();
    wxBitmapButton* MakeButton(wxWindowID id, const wxString& bitmapFile);

    void OnConfigure(wxCommandEvent& event);
    void OnStartNewForm(wxCommandEvent& event);
    void OnCheckForUpdates(wxCommandEvent& event);
    void OnManageForms(wxCommandEvent& event);
    void OnUploadForms(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnManualServerSetup(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);

    // A new, parentless forms manager, shown.
    ManageFormsFrame* OpenFormsManager();

    wxDECLARE_EVENT_TABLE();
};
