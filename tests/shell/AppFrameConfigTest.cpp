// The main window's configuration: a "forms_cfg.ini" it cannot parse is reported, and the object
// lives as long as the last window that uses it.
#include "core/ApplConfigMngr.h"
#include "forms/ManageFormsFrame.h"
#include "shell/AppFrame.h"
#include "tests/shell/ShellTestKit.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <cstdlib>

TEST(AppFrameConfig, AnUnparsableConfigurationIsReportedAndTheWindowStays) {
    qtest::TempDir keys, app;
    setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
    qtest::CapturedLog log;
    shelltest::WritePictures(app.Path());
    ASSERT_TRUE(qtest::WriteBytes(app.File("forms_cfg.ini"), "no element at all"));

    wxString message, caption;
    AppFrame* frame = nullptr;
    wxTEST_DIALOG(frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path()),
                  shelltest::Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                      message = d->GetMessage();
                      caption = d->GetCaption();
                      return wxID_OK;
                  }));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(message.StartsWith("Couldn't parse the file you chose:\n")) << message;
    EXPECT_GT(message.length(), wxString("Couldn't parse the file you chose:\n").length()) << "the parser's reason";
    EXPECT_EQ(caption, "Error");
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame)) << "a damaged file counts as loaded";
    EXPECT_TRUE(frame->config->userName.empty());
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// A stored proxy password whose key is lost: the user is told, naming the key file, and asked for it in
// the settings; what is entered there is stored protected with a new key.
TEST(AppFrameConfig, AProxyPasswordThatCannotBeReadIsAskedForAgain) {
    qtest::TempDir keys, app;
    setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
    qtest::CapturedLog log;
    shelltest::WritePictures(app.Path());
    {
        ApplConfigMngr saved;
        saved.appFolder = app.Path();
        saved.Initialize();
        saved.userName = "ann";
        saved.useProxy = saved.useProxyAuth = "1";
        saved.proxyUserName = "pu";
        saved.ppx = "lost with its key";
        ASSERT_TRUE(saved.SaveConfig(saved.ConfigPath()));
    }
    const wxString keyFile = keys.Path() + "/QuorvanForms/protect.key";
    ASSERT_TRUE(wxRemoveFile(keyFile));

    for (int answer : {wxID_NO, wxID_YES}) {
        wxString message, caption, passwordShown = "unset";
        AppFrame* frame = nullptr;
        if (answer == wxID_NO) {
            wxTEST_DIALOG(frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path()),
                          shelltest::Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                              message = d->GetMessage();
                              caption = d->GetCaption();
                              return wxID_NO;
                          }));
            EXPECT_EQ(frame->config->ppx, "") << "never the stored text as the password";
        } else {
            wxTEST_DIALOG(frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path()),
                          shelltest::Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                              message = d->GetMessage();
                              return wxID_YES;
                          }),
                          wxExpectModal<AppSettingsDlg>([&](AppSettingsDlg* d) {
                              passwordShown = d->proxyPasswordText->GetValue();
                              d->proxyPasswordText->SetValue("entered again");
                              shelltest::Click(d->saveButton);
                              return wxID_SAVE;
                          }));
            EXPECT_EQ(passwordShown, "");
            EXPECT_EQ(frame->config->ppx, "entered again");
            EXPECT_FALSE(frame->config->ProxyPasswordUnreadable());
        }
        EXPECT_TRUE(message.StartsWith("The stored proxy password cannot be read")) << message;
        EXPECT_TRUE(message.Contains(keyFile)) << message;
        EXPECT_TRUE(message.Contains("Enter it now?")) << message;
        EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    EXPECT_EQ(qtest::ReadBytes(app.File("forms_cfg.ini")).find("entered again"), std::string::npos);
    ApplConfigMngr reread;
    reread.appFolder = app.Path();
    reread.Initialize();
    EXPECT_EQ(reread.ppx, "entered again");
    EXPECT_EQ(reread.userName, "ann");
}

// A forms manager opened from the main window outlives it, and the configuration with it; the last
// window to go takes the configuration along.
TEST(AppFrameConfig, TheConfigurationOutlivesTheMainWindowWhileAFormsManagerUsesIt) {
    qtest::TempDir keys, app;
    setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
    qtest::CapturedLog log;
    shelltest::WritePictures(app.Path());
    qtest::WriteAppConfig(app.Path(), "<userName>ann</userName>\r\n");
    wxWeakRef<AppFrame> frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path());
    frame->Show();
    qtest::Flush();
    const std::weak_ptr<ApplConfigMngr> config = frame->config;

    shelltest::Click(frame->manageFormsButton);
    wxWeakRef<ManageFormsFrame> manager;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* m = dynamic_cast<ManageFormsFrame*>(w))
            manager = m;
    ASSERT_TRUE(manager);

    frame->Destroy();
    ASSERT_TRUE(qtest::SettleUntil([&] { return !frame; }));
    ASSERT_FALSE(config.expired()) << "the forms manager still holds it";
    EXPECT_EQ(manager->config->userName, "ann");
    ASSERT_TRUE(qtest::WriteBytes(manager->config->incompleteDir + "/Job.i", "<Forms/>"));
    manager->RefreshLists();
    EXPECT_EQ(manager->incompleteList->GetCount(), 1u);

    manager->Destroy();
    ASSERT_TRUE(qtest::SettleUntil([&] { return !manager; }));
    EXPECT_TRUE(config.expired());
}
