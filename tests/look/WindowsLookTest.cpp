// Every window of the program after the first, as a user opens them: the main window with the settings
// dialog and the about box, the forms manager with the new-form hint, the template manager with the
// please-wait dialog over it, a form window per sample template and page, and the HTTP console with
// its dialogs and its please-wait dialog.
#include "core/ApplConfigMngr.h"
#include "exchange/AboutDialog.h"
#include "exchange/GetInputFromUser.h"
#include "exchange/HttpConnectDlg.h"
#include "exchange/TemplateManagementFrame.h"
#include "forms/FormTemplateFrame.h"
#include "forms/ManageFormsFrame.h"
#include "kits/httpdlg/AuthenticateDlg.h"
#include "kits/httpdlg/PleaseWaitDlg.h"
#include "kits/httpdlg/ProxySettingsDlg.h"
#include "shell/AppFrame.h"
#include "shell/AppSettingsDlg.h"
#include "tests/look/LookFixture.h"
#include "tests/support/FixtureHttpServer.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/config.h>
#include <wx/dcclient.h>
#include <wx/fileconf.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/splash.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <memory>

using look::Check;
using look::Click;
using look::FindShown;

namespace {

// Destroys a window and waits until it has gone.
template <class T>
void Gone(wxWeakRef<T>& window) {
    if (window && !window->IsBeingDeleted())
        window->Destroy();
    EXPECT_TRUE(qtest::SettleUntil([&] { return !window; }));
}

// The centre of a window's frame as the screen shows it.
wxPoint Centre(wxTopLevelWindow* w) {
    const wxRect r = look::FrameOnScreen(w);
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

// The please-wait dialog stands over the window whose transfer it is, and its title fits.
void ExpectPleaseWaitOver(wxPleaseWaitDlg* wait, wxTopLevelWindow* owner, const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(look::ShowPlaced(owner));
    ASSERT_TRUE(look::ShowPlaced(wait));
    const wxPoint a = Centre(wait), b = Centre(owner);
    EXPECT_LE(std::abs(a.x - b.x), 2) << "centred across its window";
    EXPECT_LE(std::abs(a.y - b.y), 2) << "centred up and down on its window";
    // The window manager draws the title in bold beside its icon and three buttons, each about as
    // wide as the title bar is high.
    wxClientDC dc(wait);
    wxFont bold = wait->GetFont();
    bold.MakeBold();
    dc.SetFont(bold);
    const wxRect frame = look::FrameOnScreen(wait);
    const int titleBar = frame.height - wait->GetClientSize().y;
    EXPECT_GE(frame.width, dc.GetTextExtent(wait->GetTitle()).x + 4 * titleBar) << "room for the whole title";
    Check(wait, name);
}

class WindowsLook : public ::testing::Test {
protected:
    void SetUp() override {
        app.Configure();
        config = std::make_shared<ApplConfigMngr>();
        config->appFolder = app.Path();
        ASSERT_EQ(config->Initialize(), ApplConfigMngr::CONFIG_LOADED);
        config->serverUrl = wxString::FromUTF8(server.Url("/"));
    }

    ManageFormsFrame* OpenManager() {
        auto* manager = new ManageFormsFrame(config, nullptr, wxID_ANY, wxEmptyString);
        manager->Show();
        return manager;
    }

    look::AppFolder app;
    std::shared_ptr<ApplConfigMngr> config;
    qtest::FixtureHttpServer server;
    qtest::CapturedLog log;
};

} // namespace

TEST_F(WindowsLook, MainWindowSettingsAndAbout) {
    wxWeakRef<AppFrame> frame;
    {
        qtest::GTestModalHook noDialogs(__FILE__, __LINE__, "configured start");
        frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path());
    }
    Check(frame, "main_window_again");
    look::CheckResizing(frame, "main_window_again");
    {
        look::Modals modals(__FILE__, __LINE__, "settings");
        modals.ShowForReal<AppSettingsDlg>("settings", [](AppSettingsDlg* d) {
            look::CheckResizing(d, "settings");
            Click(d->cancelButton);
        });
        Click(frame->configureButton);
        modals.Done();
    }
    {
        look::Modals modals(__FILE__, __LINE__, "about");
        modals.ShowForReal<AboutDialog>("about_main_window", [](AboutDialog* d) {
            look::CheckResizing(d, "about_main_window");
            d->EndModal(wxID_OK);
        });
        look::Menu(frame, ID_MENU_ABOUT);
        modals.Done();
    }
    Gone(frame);
}

TEST_F(WindowsLook, FormsManagerAndNewFormHint) {
    wxWeakRef<ManageFormsFrame> manager = OpenManager();
    Check(manager, "forms_manager");
    look::CheckResizing(manager, "forms_manager");

    manager->ShowNewFormHint();
    wxWeakRef<wxSplashScreen> hint = FindShown<wxSplashScreen>();
    ASSERT_TRUE(hint);
    // The hint goes by itself after a while; it stays here until it has been looked at.
    struct Timeout : wxSplashScreen {
        static wxTimer& Of(wxSplashScreen* splash) { return splash->*(&Timeout::m_timer); }
    };
    Timeout::Of(hint).Stop();
    Check(hint, "new_form_hint");
    Gone(hint);
    Gone(manager);
}

TEST_F(WindowsLook, FormsManagerUploadWithItsPleaseWaitDialog) {
    auto gate = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Ok("Upload received").HeldBy(gate));
    const wxString instance = config->incompleteDir + "/Job.i";
    ASSERT_TRUE(qtest::WriteBytes(instance, "<Forms><instanceInfo><formName>Job</formName></instanceInfo></Forms>"));
    wxWeakRef<ManageFormsFrame> manager = OpenManager();
    ASSERT_TRUE(look::ShowPlaced(manager));
    ASSERT_TRUE(manager->UploadInstance(instance));
    ASSERT_TRUE(qtest::SettleUntil([&] { return gate->Held(); }));
    wxPleaseWaitDlg* wait = manager->transfer->GetWaitDlg();
    ASSERT_NE(wait, nullptr);
    ExpectPleaseWaitOver(wait, manager, "please_wait_forms_manager");
    gate->Open();
    // This road tells what became of the form.
    wxTEST_DIALOG(ASSERT_TRUE(qtest::SettleUntil([&] { return !manager->TransferRunning(); })),
                  wxExpectModal<wxMessageDialog>(wxID_OK));
    Gone(manager);
}

TEST_F(WindowsLook, TemplateManagerWithItsPleaseWaitDialog) {
    auto gate = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Ok("Inspection,SiteSurvey,EquipmentRoomCheck").HeldBy(gate));
    wxWeakRef<ManageFormsFrame> manager = OpenManager();
    ASSERT_TRUE(look::ShowPlaced(manager));

    Click(manager->downloadButton);
    ASSERT_TRUE(qtest::SettleUntil([&] { return gate->Held(); }));
    wxWeakRef<TemplateManagementFrame> templates = manager->templateFrame.get();
    ASSERT_TRUE(templates);
    wxPleaseWaitDlg* wait = templates->GetTransfer().GetWaitDlg();
    ASSERT_NE(wait, nullptr);
    ExpectPleaseWaitOver(wait, templates, "please_wait_template_manager");

    gate->Open();
    ASSERT_TRUE(qtest::SettleUntil([&] { return !templates->GetTransfer().IsRunning(); }));
    EXPECT_EQ(templates->serverList->GetCount(), 3u);
    Check(templates, "template_manager");
    look::CheckResizing(templates, "template_manager");

    // A failure says so in words the status line shows whole, without scrolling or editing it: a
    // server that is not there, with the details that follow the words.
    config->serverUrl = "http://127.0.0.1:1/";
    Click(templates->refreshButton);
    ASSERT_TRUE(qtest::SettleUntil([&] { return !templates->GetTransfer().IsRunning(); }));
    const wxString failure = templates->statusText->GetValue();
    EXPECT_TRUE(failure.StartsWith("Transfer failed")) << failure;
    EXPECT_EQ(templates->statusText->GetToolTipText(), failure);
    EXPECT_FALSE(templates->statusText->IsEditable());
    EXPECT_TRUE(qtest::SettleUntil([&] { return look::ShowsWholeText(templates->statusText); }))
        << "the whole message shows";
    Check(templates, "template_manager_failure");
    // Narrowed as far as it goes, the window keeps the whole message in view.
    ASSERT_TRUE(look::ResizeAsUser(templates, wxSize(1, 1)));
    EXPECT_TRUE(qtest::SettleUntil([&] { return look::ShowsWholeText(templates->statusText); }))
        << "the whole message shows in the narrowest window";
    Check(templates, "template_manager_failure_narrow");
    Gone(manager);
}

TEST_F(WindowsLook, FormWindowOfEachSampleTemplateOnEachPage) {
    // The capture buttons show only where their programs are: the current folder.
    for (const char* tool : {QUORVAN_SIGNITURE_EXE, QUORVAN_SKETCH_EXE})
        ASSERT_TRUE(wxCopyFile(tool, app.Path() + "/" + wxFileName(tool).GetFullName()));
    const wxString previous = wxGetCwd();
    wxSetWorkingDirectory(app.Path());

    wxWeakRef<ManageFormsFrame> manager = OpenManager();
    const wxString samples = qtest::SourceDir() + "/server/templates";
    wxArrayString files;
    wxDir::GetAllFiles(samples, &files, "*.t", wxDIR_FILES);
    files.Sort();
    ASSERT_GE(files.size(), 3u);
    for (const wxString& file : files) {
        const wxString name = wxFileName(file).GetName();
        const wxString installed = config->templatesDir + "/" + name + ".t";
        ASSERT_TRUE(wxCopyFile(file, installed));
        ASSERT_TRUE(manager->OpenTemplate(installed, name)) << name;
        wxWeakRef<FormTemplateFrame> form = FindShown<FormTemplateFrame>();
        ASSERT_TRUE(form) << name;
        auto* pages = dynamic_cast<wxNotebook*>(form->FindWindow(XRCID("Form_notebook")));
        ASSERT_NE(pages, nullptr);
        wxString picture = name;
        picture.Replace(".", "_");
        for (size_t p = 0; p < pages->GetPageCount(); ++p) {
            pages->SetSelection(p);
            const std::string page = wxString::Format("form_%s_page%zu", picture, p + 1).utf8_string();
            Check(form, page);
            // The form's pages take the room the user gives the window.
            look::CheckResizing(form, page, {pages});
        }
        Gone(form);
    }
    Gone(manager);
    wxSetWorkingDirectory(previous);
}

// Answers the file dialog with path; GTK's chooser takes the path only once it has read the folder.
class ChooseFile : public wxExpectModalBase<wxFileDialog, ChooseFile> {
public:
    explicit ChooseFile(const wxString& path) : path(path) {}

protected:
    int OnInvoked(wxFileDialog* dlg) const override {
        dlg->SetPath(path);
        EXPECT_TRUE(qtest::SettleUntil([&] { return dlg->GetPath() == path; })) << dlg->GetPath();
        return wxID_OK;
    }

private:
    wxString path;
};

TEST_F(WindowsLook, HttpConsoleWithItsDialogsAndPleaseWaitDialog) {
    // The console keeps its records in the toolkit's store: one of this test's own.
    qtest::TempDir storeDir;
    delete wxConfigBase::Set(new wxFileConfig("QuorvanFormsLook", wxEmptyString, storeDir.File("store.ini"),
                                              wxEmptyString, wxCONFIG_USE_LOCAL_FILE));
    wxWeakRef<HttpConnectDlg> console = ShowHttpConsole();
    Check(console, "http_console");
    EXPECT_TRUE(look::UserResizable(console)) << "the console grows like the other windows";
    look::CheckResizing(console, "http_console", {console->urlText});
    {
        look::Modals modals(__FILE__, __LINE__, "proxy settings");
        modals.ShowForReal<wxProxySettingsDlg>("proxy_settings", [](wxProxySettingsDlg*) {});
        look::Menu(console, ID_HTTP_PROXY_SETTINGS);
        modals.Done();
    }
    {
        look::Modals modals(__FILE__, __LINE__, "authentication");
        modals.ShowForReal<wxAuthenticateDlg>("authenticate", [](wxAuthenticateDlg*) {});
        look::Menu(console, ID_HTTP_AUTH_SETTINGS);
        modals.Done();
    }
    {
        look::Modals modals(__FILE__, __LINE__, "add field");
        modals.ShowForReal<wxSingleChoiceDialog>("field_type", [](wxSingleChoiceDialog* d) {
            d->SetSelection(4);  // MULTIPARTDATA
            d->EndModal(wxID_OK);
        });
        modals.ShowForReal<wxTextEntryDialog>("field_name", [](wxTextEntryDialog* d) {
            d->SetValue("part");
            d->EndModal(wxID_OK);
        });
        modals.ShowForReal<wxGetInputFromUser>("multipart_data", [](wxGetInputFromUser* d) {
            EXPECT_TRUE(look::UserResizable(d)) << "the data's text grows with the dialog";
            look::CheckResizing(d, "multipart_data");
            d->EndModal(wxID_OK);
        });
        Click(console->FindWindow(ID_HTTP_ADD_FIELD));
        modals.Done();
    }
    {
        look::Modals modals(__FILE__, __LINE__, "about");
        modals.ShowForReal<AboutDialog>("about_console", [](AboutDialog* d) { d->EndModal(wxID_OK); });
        Click(console->FindWindow(ID_HTTP_ABOUT));
        modals.Done();
    }

    qtest::TempDir saved;
    auto gate = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Status(500, "No file part in the upload.").HeldBy(gate));
    console->urlText->SetValue(wxString::FromUTF8(server.Url("/forms/manager/uploadSubmittedForms.php")));
    {
        wxTEST_DIALOG(Click(console->FindWindow(ID_HTTP_GO)), ChooseFile(saved.File("reply.txt")));
    }
    ASSERT_TRUE(qtest::SettleUntil([&] { return gate->Held(); }));
    wxPleaseWaitDlg* wait = console->Transfer().GetWaitDlg();
    ASSERT_NE(wait, nullptr);
    ExpectPleaseWaitOver(wait, console, "please_wait_http_console");
    gate->Open();
    ASSERT_TRUE(qtest::SettleUntil([&] { return !console->Transfer().IsRunning(); }));
    // The outcome and its reason show whole in the status line, not only in its tooltip.
    wxStatusBar* bar = console->GetStatusBar();
    const wxString outcome = bar->GetStatusText(0);
    EXPECT_TRUE(outcome.StartsWith("Request failed.")) << outcome;
    EXPECT_TRUE(qtest::SettleUntil([&] {
        wxRect field;
        return bar->GetFieldRect(0, field) && field.width >= bar->GetTextExtent(outcome).x + 2 * bar->GetBorderX();
    })) << "\"" << outcome << "\" is cut off in its field";
    Check(console, "http_console_after_request");
    Gone(console);
    delete wxConfigBase::Set(nullptr);
}
