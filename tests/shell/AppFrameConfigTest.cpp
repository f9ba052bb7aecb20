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
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

TEST(AppFrameConfig, AnUnparsableConfigurationIsReportedAndTheWindowStays) {
    qtest::TempDir keys, app;
    setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
    qtest::CapturedLog log;
    // The pictures are written so that the configuration is the only thing wrong; "no element at
    // all" has no markup for the parser to accept.
    shelltest::WritePictures(app.Path());
    ASSERT_TRUE(qtest::WriteBytes(app.File("forms_cfg.ini"), "no element at all"));

    wxString message, caption;
    AppFrame* frame = nullptr;
    // The parse error is raised inside the constructor, so the expected dialog must wrap the new
    // expression itself; OK is the answer because the box only informs.
    wxTEST_DIALOG(frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path()),
                  shelltest::Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                      message = d->GetMessage();
                      caption = d->GetCaption();
                      return wxID_OK;
                  }));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(message.StartsWith("Couldn't parse the file you chose:\n")) << message;
    // A message longer than the fixed prefix proves the parser's reason was appended after the
    // newline, without pinning its wording.
    EXPECT_GT(message.length(), wxString("Couldn't parse the file you chose:\n").length()) << "the parser's reason";
    EXPECT_EQ(caption, "Error");
    // A file that is present but damaged does not close the window: IsScheduledForDestruction
    // would be true once a Destroy had been queued.
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame)) << "a damaged file counts as loaded";
    // Nothing is taken from a file that failed to parse, so the user name stays empty.
    EXPECT_TRUE(frame->config->userName.empty());
    frame->Destroy();
    // Destroy only queues the window; ProcessIdle runs the pending deletion so the frame is gone
    // before the temporary folders are removed.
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
        // A separate ApplConfigMngr saves first, in its own scope, so the key file exists and ppx
        // is stored protected before any window starts; the object is gone before the key is
        // deleted.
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
    // The stored value stays in the file but can no longer be opened, the state the start-up
    // message is about.
    ASSERT_TRUE(wxRemoveFile(keyFile));

    // No must come first: the Yes pass stores a new password under a new key, after which the
    // message would no longer appear.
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
            // Declining leaves the password empty in memory, never the protected text from the
            // file.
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
            // The unreadable value is not shown, so the password field starts empty.
            EXPECT_EQ(passwordShown, "");
            EXPECT_EQ(frame->config->ppx, "entered again");
            // The new value opens with the new key, so the unreadable flag is cleared.
            EXPECT_FALSE(frame->config->ProxyPasswordUnreadable());
        }
        // These checks hold for both answers: the message names the key file by its full path and
        // ends with the question being answered.
        EXPECT_TRUE(message.StartsWith("The stored proxy password cannot be read")) << message;
        EXPECT_TRUE(message.Contains(keyFile)) << message;
        EXPECT_TRUE(message.Contains("Enter it now?")) << message;
        EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // The entered password is not in the file in clear, yet a fresh manager over the same folder
    // and key opens it, and userName survives the rewrite.
    EXPECT_EQ(qtest::ReadBytes(app.File("forms_cfg.ini")).find("entered again"), std::string::npos);
    ApplConfigMngr reread;
    reread.appFolder = app.Path();
    reread.Initialize();
    EXPECT_EQ(reread.ppx, "entered again");
    EXPECT_EQ(reread.userName, "ann");
}

// A key that is not the user's own private file (a pipe in its place, or one planted readable by all in a
// folder anyone may write) is told at start-up, saying what is wrong, and never used; a pipe never holds
// the start.
TEST(AppFrameConfig, AKeyThatIsNotTheUsersOwnIsToldAtStartAndNotUsed) {
    qtest::TempDir keys, app;
    setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
    qtest::CapturedLog log;
    shelltest::WritePictures(app.Path());
    {
        ApplConfigMngr saved;
        saved.appFolder = app.Path();
        saved.Initialize();
        saved.useProxy = saved.useProxyAuth = "1";
        saved.ppx = "kept from others";
        ASSERT_TRUE(saved.SaveConfig(saved.ConfigPath()));
    }
    const wxString folder = keys.Path() + "/QuorvanForms", keyFile = folder + "/protect.key";
    // The good key's bytes are kept so every case starts from the same key.
    const std::string key = qtest::ReadBytes(keyFile);
    struct Case {
        const char* what;
        std::function<bool()> fault;
        wxString told;
    };
    // Each fault turns the good key into one that must be refused; told is the reason expected
    // right after the fixed prefix of the message.
    const Case cases[] = {
        {"a pipe as the key", [&] { return unlink(keyFile.utf8_str()) == 0 && mkfifo(keyFile.utf8_str(), 0600) == 0; },
         "the key file " + keyFile + " is not a regular file"},
        {"a key readable by all in a folder anyone may write",
         [&] { return chmod(keyFile.utf8_str(), 0644) == 0 && chmod(folder.utf8_str(), 0777) == 0; },
         "the folder " + folder + " can be changed by other users"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder mode, key bytes and key mode are reset, undoing the previous case's pipe or
        // loose modes, so only this case's fault is present; unlink's result is ignored because
        // the file may be a pipe or already gone.
        ASSERT_EQ(chmod(folder.utf8_str(), 0700), 0);
        unlink(keyFile.utf8_str());
        ASSERT_TRUE(qtest::WriteBytes(keyFile, key));
        ASSERT_EQ(chmod(keyFile.utf8_str(), 0600), 0);
        // The fault lambda is false if any of its system calls failed, and the case stops rather
        // than testing an unchanged key.
        ASSERT_TRUE(c.fault());
        wxString message;
        AppFrame* frame = nullptr;
        {
            // The braces limit the watchdog on the key path to the construction of the window.
            qtest::PipeWatchdog watchdog(keyFile);
            wxTEST_DIALOG(frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path()),
                          shelltest::Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                              message = d->GetMessage();
                              return wxID_NO;
                          }));
        }
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(message.StartsWith("The stored proxy password cannot be read: " + c.told)) << message;
        EXPECT_TRUE(message.Contains("it is not used")) << message;
        // Declining leaves ppx empty: no password opened with a key others could have replaced
        // reaches memory.
        EXPECT_EQ(frame->config->ppx, "") << "never a password opened with that key";
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // The "protected:" value stays in the file, so a proper key could still open it later.
    EXPECT_NE(qtest::ReadBytes(app.File("forms_cfg.ini")).find("protected:"), std::string::npos)
        << "the stored value is kept for the key";
}

// A forms manager opened from the main window outlives it, and the configuration with it; the last
// window to go takes the configuration along.
TEST(AppFrameConfig, TheConfigurationOutlivesTheMainWindowWhileAFormsManagerUsesIt) {
    qtest::TempDir keys, app;
    setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
    qtest::CapturedLog log;
    shelltest::WritePictures(app.Path());
    qtest::WriteAppConfig(app.Path(), "<userName>ann</userName>\r\n");
    // wxWeakRef turns null when the window is deleted, which is what the wait below looks for.
    wxWeakRef<AppFrame> frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path());
    // The weak_ptr watches the shared configuration without keeping it alive, so expired() tells
    // when the last holder has let go.
    const std::weak_ptr<ApplConfigMngr> config = frame->config;

    shelltest::Click(frame->manageFormsButton);
    wxWeakRef<ManageFormsFrame> manager;
    // The forms manager is found among the top-level windows; with one manager open, the last
    // match is it.
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* m = dynamic_cast<ManageFormsFrame*>(w))
            manager = m;
    ASSERT_TRUE(manager);

    frame->Destroy();
    // Destroy only queues the main window, so the test waits for the weak reference to turn null
    // instead of assuming it.
    ASSERT_TRUE(qtest::SettleUntil([&] { return !frame; }));
    ASSERT_FALSE(config.expired()) << "the forms manager still holds it";
    EXPECT_EQ(manager->config->userName, "ann");
    // A form written into incompleteDir and found by RefreshLists proves the manager still works
    // from a usable configuration, not merely a live pointer.
    ASSERT_TRUE(qtest::WriteBytes(manager->config->incompleteDir + "/Job.i", "<Forms/>"));
    manager->RefreshLists();
    EXPECT_EQ(manager->incompleteList->GetCount(), 1u);

    manager->Destroy();
    ASSERT_TRUE(qtest::SettleUntil([&] { return !manager; }));
    // With the manager deleted too, nothing holds the configuration and it is freed.
    EXPECT_TRUE(config.expired());
}
