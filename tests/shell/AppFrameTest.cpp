// The main window under Xvfb: first-run flows, the folder tree, buttons and menus, the settings round trip,
// Check for Updates with a recording updater stand-in.
#include "forms/ManageFormsFrame.h"
#include "exchange/AboutDialog.h"
#include "shell/AppFrame.h"
#include "shell/AppSettingsDlg.h"
#include "core/ApplConfigMngr.h"
#include "tests/shell/ShellTestKit.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/FixtureHttpServer.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

using shelltest::Answer;
using shelltest::Click;

namespace {

// The full text of the first-run question, compared whole when the first run is answered No.
const char* const kFirstRunQuestion =
    "To configure this application, you should have (1) the Username, (2) the Organizational Code, and (3) the "
    "AccountId supplied by your administrator. Are you ready now?";

// Each test gets its own key folder, application folder and captured log; each window made through
// Make is kept as a weak reference, so TearDown destroys only the windows still alive.
class AppFrameTest : public ::testing::Test {
protected:
    // The key location is this test's own temporary folder before any window starts, so keys are
    // never shared between tests or with the user.
    void SetUp() override { setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1); }
    void TearDown() override {
        // Null references (windows already deleted) and windows already queued are skipped so no
        // window gets Destroy twice; Flush then runs the pending deletions.
        for (auto& f : frames)
            if (f && !wxTheApp->IsScheduledForDestruction(f.get()))
                f->Destroy();
        Flush();
    }
    AppFrame* Make(const wxString& folder) {
        // The constructor runs the whole start (asking, loading, possibly closing), so when Make
        // returns the window may already be queued for destruction.
        auto* frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, folder);
        frames.emplace_back(frame);
        // As start-up does, also for a window that closed itself (it goes at the next idle time).
        frame->Show();
        return frame;
    }
    // A window that closed itself waits for the first idle time to be destroyed.
    static bool Closing(AppFrame* frame) { return wxTheApp->IsScheduledForDestruction(frame); }
    static void Flush() { qtest::Flush(); }
    // Gives the first AppFrame that is neither deleted nor queued for deletion, or nullptr when
    // none is left.
    static AppFrame* FindFrame() {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* f = dynamic_cast<AppFrame*>(w); f && !wxTheApp->IsScheduledForDestruction(f))
                return f;
        return nullptr;
    }
    // A configured, opened main window with pictures.
    AppFrame* MakeConfigured(const std::string& settings = "<userName>ann</userName>\r\n") {
        shelltest::WritePictures(app.Path());
        qtest::WriteAppConfig(app.Path(), settings);
        qtest::GTestModalHook noDialogs(__FILE__, __LINE__, "MakeConfigured");
        return Make(app.Path());
    }

    qtest::TempDir keys;
    qtest::TempDir app;
    qtest::CapturedLog log;
    // Weak references, so a window that deleted itself leaves a null entry rather than a dangling
    // pointer.
    std::vector<wxWeakRef<AppFrame>> frames;
};

// Answers the message box of a start (the first-run question, or what went wrong) and records how it was asked.
struct Question {
    wxString message, caption;
    // Both flags start true, so a false afterwards proves the box had no parent, or came while the
    // main window was hidden.
    bool hadParent = true;
    bool frameShown = true;
    // The answer for one message box records its text, caption, parent and whether the main window
    // is shown at that moment, then returns id as the user's choice.
    Answer<wxMessageDialog> Reply(int id) {
        return Answer<wxMessageDialog>([this, id](wxMessageDialog* d) {
            message = d->GetMessage();
            caption = d->GetCaption();
            hadParent = d->GetParent() != nullptr;
            // With one AppFrame open during a start, the last match is the window being started.
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<AppFrame*>(w))
                    frameShown = w->IsShown();
            return id;
        });
    }
};

} // namespace

TEST_F(AppFrameTest, FirstRunAnsweredNoClosesTheWindow) {
    Question q;
    AppFrame* frame = nullptr;
    wxTEST_DIALOG(frame = Make(app.Path()), q.Reply(wxID_NO));

    EXPECT_EQ(q.message, kFirstRunQuestion);
    EXPECT_EQ(q.caption, "Confirm");
    EXPECT_FALSE(q.hadParent);
    // The question is asked from the constructor, before Make calls Show, so the frame is still
    // hidden.
    EXPECT_FALSE(q.frameShown) << "asked before the main window is shown";
    EXPECT_TRUE(Closing(frame));
    // Answering No writes no configuration, though the folder tree under forms has already been
    // made.
    EXPECT_FALSE(qtest::FileExists(app.File("forms_cfg.ini")));
    EXPECT_TRUE(wxFileName::DirExists(app.File("forms/templates")));

    wxWeakRef<AppFrame> ref(frame);
    // Flush runs the idle processing in which the queued window is deleted, and the weak reference
    // goes null.
    Flush();
    EXPECT_FALSE(ref) << "destroyed at the first idle time";
}

TEST_F(AppFrameTest, FirstRunYesThenCancelClosesTheWindowAndWritesNothing) {
    Question q;
    bool fieldsEmpty = false;
    AppFrame* frame = nullptr;
    // Yes leads straight to the settings dialog during the same construction; typing and then
    // cancelling checks that entries are not kept.
    wxTEST_DIALOG(frame = Make(app.Path()), q.Reply(wxID_YES),
                  wxExpectModal<AppSettingsDlg>([&](AppSettingsDlg* d) {
                      fieldsEmpty = d->userNameText->IsEmpty() && d->orgCodeText->IsEmpty() &&
                                    d->accountIdText->IsEmpty() && d->proxyHostText->IsEmpty() &&
                                    d->proxyPortText->IsEmpty() && d->proxyUserNameText->IsEmpty() &&
                                    d->proxyPasswordText->IsEmpty() && !d->useProxyCheck->GetValue() &&
                                    !d->useProxyAuthCheck->GetValue();
                      d->userNameText->SetValue("typed but not saved");
                      Click(d->cancelButton);
                      return wxID_CANCEL;
                  }));

    // Nothing is stored yet, so every field, the port included, is empty and both boxes are clear.
    EXPECT_TRUE(fieldsEmpty) << "nothing stored yet: every field empty, the port too, both boxes clear";
    EXPECT_TRUE(Closing(frame));
    EXPECT_TRUE(frame->config->userName.empty());
    EXPECT_FALSE(qtest::FileExists(app.File("forms_cfg.ini")));
}

TEST_F(AppFrameTest, FirstRunYesThenSaveKeepsTheWindowWithTheSettingsLoaded) {
    Question q;
    AppFrame* frame = nullptr;
    // Only useProxy is ticked; useProxyAuth stays clear, hence the "0" expected below.
    wxTEST_DIALOG(frame = Make(app.Path()), q.Reply(wxID_YES), wxExpectModal<AppSettingsDlg>([](AppSettingsDlg* d) {
                      d->userNameText->SetValue("ann");
                      d->orgCodeText->SetValue("ORG-7");
                      d->accountIdText->SetValue("1001");
                      d->useProxyCheck->SetValue(true);
                      d->proxyHostText->SetValue("proxy.local");
                      d->proxyPortText->SetValue("3128");
                      d->proxyUserNameText->SetValue("pu");
                      d->proxyPasswordText->SetValue("s3cret!");
                      Click(d->saveButton);
                      return wxID_SAVE;
                  }));

    EXPECT_FALSE(Closing(frame));
    EXPECT_EQ(frame->GetTitle(), "QuorvanForms");
    EXPECT_EQ(frame->config->userName, "ann");
    EXPECT_EQ(frame->config->useProxy, "1");
    EXPECT_EQ(frame->config->useProxyAuth, "0");
    // ppx holds the clear password in memory; the file holds it only protected, as the check on
    // the bytes below shows.
    EXPECT_EQ(frame->config->ppx, "s3cret!");

    const std::string bytes = qtest::ReadBytes(app.File("forms_cfg.ini"));
    // Fields are written in a fixed order with CRLF line ends, and px is written empty between
    // userName and orgCode when nothing set it.
    EXPECT_NE(bytes.find("<userName>ann</userName>\r\n<px></px>\r\n<orgCode>ORG-7</orgCode>"), std::string::npos);
    EXPECT_NE(bytes.find("<proxyPort>3128</proxyPort>\r\n<useProxyAuth>0</useProxyAuth>"), std::string::npos);
    EXPECT_EQ(bytes.find("s3cret!"), std::string::npos) << "the proxy password is never written in clear";

    // A fresh manager over the same folder, and the same key through XDG_CONFIG_HOME, must load
    // and open the password again.
    ApplConfigMngr reread;
    reread.appFolder = app.Path();
    ASSERT_EQ(reread.Initialize(), ApplConfigMngr::CONFIG_LOADED);
    EXPECT_EQ(reread.ppx, "s3cret!");
    EXPECT_EQ(reread.proxyHost, "proxy.local");
}

TEST_F(AppFrameTest, FirstRunSaveThatCannotWriteIsReportedAndTheWindowCloses) {
    Question q;
    wxString report, reportCaption;
    AppFrame* frame = nullptr;
    {
        // A disk as full as can be: the file cannot be written.
        qtest::FileSizeLimit full(16);
        wxTEST_DIALOG(frame = Make(app.Path()), q.Reply(wxID_YES),
                      wxExpectModal<AppSettingsDlg>([](AppSettingsDlg* d) {
                          d->userNameText->SetValue("ann");
                          Click(d->saveButton);
                          return wxID_SAVE;
                      }),
                      Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                          report = d->GetMessage();
                          reportCaption = d->GetCaption();
                          return wxID_OK;
                      }));
    }

    EXPECT_TRUE(report.StartsWith("The settings could not be saved to\n" + app.File("forms_cfg.ini") + "\n\n"))
        << report;
    // The text after the last newline is the system's reason, checked only for being there.
    EXPECT_GT(report.AfterLast('\n').length(), 0u) << "the reason is given";
    EXPECT_EQ(reportCaption, "Error");
    // No file was written, so the start still has no readable configuration and the window closes,
    // though the entries were taken into memory.
    EXPECT_TRUE(Closing(frame)) << "still no readable configuration";
    EXPECT_EQ(frame->config->userName, "ann") << "the entries stay in effect for the run";
}

// A configuration that is there but cannot be read is told (where it is, why, what to do); the first
// run's question, whose SAVE would replace it, is not asked, and the window closes.
TEST_F(AppFrameTest, UnreadableConfigurationIsToldAndNotOfferedForReplacing) {
    shelltest::WritePictures(app.Path());
    // A folder at the configuration's path is present but cannot be read as a file, so it counts
    // as unreadable, not missing.
    ASSERT_TRUE(wxMkdir(app.File("forms_cfg.ini")));
    Question q;
    AppFrame* frame = nullptr;
    wxTEST_DIALOG(frame = Make(app.Path()), q.Reply(wxID_OK));

    EXPECT_EQ(q.caption, "Error");
    EXPECT_TRUE(q.message.Contains(app.File("forms_cfg.ini"))) << q.message;
    EXPECT_TRUE(q.message.Contains("cannot be read")) << q.message;
    EXPECT_TRUE(q.message.Contains("will not replace it")) << q.message;
    EXPECT_TRUE(Closing(frame));
    // The folder is left: nothing replaces what could not be read.
    EXPECT_TRUE(wxFileName::DirExists(app.File("forms_cfg.ini"))) << "left as it was";
}

// A configuration of 2.2 GB (sparse: it takes no room on the disk) is refused by its size at start-up,
// before it is read, and left as it is.
TEST_F(AppFrameTest, AConfigurationLargerThanAnyOfOursIsRefusedUnread) {
    shelltest::WritePictures(app.Path());
    const wxString path = app.File("forms_cfg.ini");
    ASSERT_TRUE(qtest::WriteBytes(path, "<ApplConfig><appSettings><userName>x</userName></appSettings></ApplConfig>"));
    // truncate extends the small file to 2200 << 20 bytes (2200 MiB) without writing data, so it
    // is sparse while its start is still valid markup.
    ASSERT_EQ(truncate(path.utf8_str(), off_t(2200) << 20), 0);
    Question q;
    AppFrame* frame = nullptr;
    wxTEST_DIALOG(frame = Make(app.Path()), q.Reply(wxID_OK));
    EXPECT_EQ(q.caption, "Error");
    EXPECT_TRUE(q.message.Contains(path)) << q.message;
    EXPECT_TRUE(q.message.Contains("larger than 1 MB")) << q.message;
    EXPECT_TRUE(q.message.Contains("will not replace it")) << q.message;
    EXPECT_TRUE(Closing(frame));
    EXPECT_EQ(wxFileName::GetSize(path), wxULongLong(2200ull << 20)) << "left as it was";
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    // ru_maxrss is given in kilobytes on Linux, so times 1024 gives bytes; a peak under 1 GiB
    // shows the 2.2 GB file was never read into memory.
    EXPECT_LT(static_cast<uint64_t>(usage.ru_maxrss) * 1024, uint64_t(1) << 30) << "peak memory: nothing was read";
}

TEST_F(AppFrameTest, FolderTreeThatCannotBeMadeIsReportedAndTheWindowCloses) {
    // The application folder is a plain file, so nothing can be created below it.
    const wxString notAFolder = app.File("plain-file");
    qtest::WriteBytes(notAFolder, "x");
    Question q;
    AppFrame* frame = nullptr;
    // The plain file is passed as the application folder, so no folder below it can be created.
    wxTEST_DIALOG(frame = Make(notAFolder), q.Reply(wxID_OK));

    EXPECT_EQ(q.message, "Could not create the required directories");
    EXPECT_EQ(q.caption, "Message");
    EXPECT_TRUE(Closing(frame));
    // Even on this path the window is fully built, title and menu bar included, before it closes.
    EXPECT_EQ(frame->GetTitle(), "QuorvanForms") << "the window is built all the same";
    EXPECT_NE(frame->GetMenuBar(), nullptr);
}

TEST_F(AppFrameTest, ConfiguredStartOpensWithButtonsMenusAndLook) {
    AppFrame* frame = MakeConfigured();
    ASSERT_FALSE(Closing(frame));
    EXPECT_EQ(frame->config->userName, "ann");
    EXPECT_EQ(frame->GetTitle(), "QuorvanForms");
    EXPECT_EQ(frame->GetBackgroundColour(), wxColour(10, 10, 255));
    EXPECT_EQ(frame->GetForegroundColour(), wxColour(255, 255, 255));
    EXPECT_EQ(frame->GetFont().GetPointSize(), 10);
    EXPECT_EQ(frame->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_EQ(frame->GetStatusBar(), nullptr);

    // Each button with its command id and tooltip, checked alike in the loop below.
    const struct {
        wxBitmapButton* button;
        int id;
        const char* tip;
    } buttons[] = {
        {frame->configureButton, ID_APP_CONFIGURE, "Setup basic application configuration"},
        {frame->startNewButton, ID_APP_START_NEW_FORM, "Open a template and start entering data for a new Form"},
        {frame->checkUpdatesButton, ID_APP_CHECK_UPDATES, "Search the server for application updates"},
        {frame->downloadTemplatesButton, ID_APP_DOWNLOAD_TEMPLATES, "Download Form Templates from the server"},
        {frame->uploadButton, ID_APP_UPLOAD, "Upload Forms that have been completed"},
        {frame->manageFormsButton, ID_APP_MANAGE_FORMS,
         "Edit or delete exisiting Forms, manage Form Templates, start new forms, view completed Forms, ..."},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.id);
        ASSERT_NE(b.button, nullptr);
        EXPECT_EQ(b.button->GetId(), b.id);
        EXPECT_EQ(b.button->GetToolTipText(), b.tip);
        EXPECT_TRUE(b.button->GetBitmapLabel().IsOk());
        EXPECT_EQ(b.button->GetBitmapLabel().GetWidth(), 48);
        EXPECT_TRUE(b.button->HasFlag(wxBU_AUTODRAW));
    }
    // Boxes are kept in the reverse of the buttons' order; each frames its button.
    for (int i = 0; i < AppFrame::BOX_COUNT; ++i)
        ASSERT_NE(frame->groupBoxes[i], nullptr);
    // The two boxes are reached by named indices, so the reverse storage order does not matter;
    // only the first and last button are checked for lying inside their box.
    EXPECT_TRUE(frame->groupBoxes[AppFrame::BOX_CONFIGURE]->GetRect().Contains(frame->configureButton->GetRect()));
    EXPECT_TRUE(
        frame->groupBoxes[AppFrame::BOX_MANAGE_FORMS]->GetRect().Contains(frame->manageFormsButton->GetRect()));

    // Two rows of three, and the window is the size the buttons need, which is also its minimum.
    const int row1 = frame->configureButton->GetPosition().y;
    EXPECT_EQ(frame->startNewButton->GetPosition().y, row1);
    EXPECT_EQ(frame->checkUpdatesButton->GetPosition().y, row1);
    const int row2 = frame->downloadTemplatesButton->GetPosition().y;
    EXPECT_GT(row2, row1);
    EXPECT_EQ(frame->uploadButton->GetPosition().y, row2);
    EXPECT_EQ(frame->manageFormsButton->GetPosition().y, row2);
    EXPECT_LT(frame->configureButton->GetPosition().x, frame->startNewButton->GetPosition().x);
    EXPECT_LT(frame->startNewButton->GetPosition().x, frame->checkUpdatesButton->GetPosition().x);
    // A size other than 480 by 360 shows the window was fitted to its buttons.
    EXPECT_NE(frame->GetSize(), wxSize(480, 360));
    EXPECT_EQ(frame->GetMinSize(), frame->GetSize());
    const wxSize client = frame->GetClientSize();
    // The last button must end no more than 2 pixels below and 20 above the client area's bottom,
    // so the window holds exactly two rows.
    EXPECT_LE(frame->manageFormsButton->GetRect().GetBottom(), client.y + 2) << "no empty third row";
    EXPECT_GE(frame->manageFormsButton->GetRect().GetBottom(), client.y - 20) << "no empty third row";

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabelText(0), "File");
    EXPECT_EQ(bar->GetMenuLabelText(1), "Configure");
    EXPECT_EQ(bar->GetMenuLabelText(2), "Help");
    // Items are looked up by id within their menu; the item counts after the loop rule out extra
    // entries.
    const struct {
        size_t menu;
        int id;
        const char* label;
    } items[] = {{0, ID_MENU_PRINT, "Print"},
                 {1, ID_MENU_MANUAL_SERVER_SETUP, "Manual Server Setup"},
                 {1, ID_MENU_CONFIGURE_APP, "Configure Application"},
                 {2, ID_MENU_ABOUT, "About"}};
    for (const auto& it : items) {
        wxMenuItem* item = bar->GetMenu(it.menu)->FindItem(it.id);
        ASSERT_NE(item, nullptr) << it.label;
        EXPECT_EQ(item->GetItemLabelText(), it.label);
        EXPECT_TRUE(item->GetHelp().empty());
    }
    EXPECT_EQ(bar->GetMenu(0)->GetMenuItemCount(), 1u);
    EXPECT_EQ(bar->GetMenu(1)->GetMenuItemCount(), 2u);
    EXPECT_EQ(bar->GetMenu(2)->GetMenuItemCount(), 1u);
}

TEST_F(AppFrameTest, MissingPicturesLeaveBareButtonsAndTheToolkitNamesTheFile) {
    qtest::WriteAppConfig(app.Path(), "<userName>ann</userName>\r\n");
    shelltest::WritePictures(app.Path());
    // One picture is missing and one is not an image: both buttons stay without a bitmap while the
    // window still opens.
    ASSERT_TRUE(wxRemoveFile(app.File("upload.bmp")));
    qtest::WriteBytes(app.File("startNew.bmp"), "not a picture");
    AppFrame* frame = Make(app.Path());
    EXPECT_FALSE(Closing(frame));
    EXPECT_FALSE(frame->uploadButton->GetBitmapLabel().IsOk());
    EXPECT_FALSE(frame->startNewButton->GetBitmapLabel().IsOk());
    EXPECT_TRUE(frame->configureButton->GetBitmapLabel().IsOk());
    // The captured log names the missing file.
    EXPECT_TRUE(log.Contains("upload.bmp"));
    EXPECT_GT(frame->GetSize().x, 0);
}

TEST_F(AppFrameTest, PrintIsLeftUnhandled) {
    AppFrame* frame = MakeConfigured();
    // Menu reports whether the command was handled; Print has no handler, so it is false and the
    // window stays.
    EXPECT_FALSE(shelltest::Menu(frame, ID_MENU_PRINT));
    EXPECT_FALSE(Closing(frame));
}

// Configure, button or menu: the dialog shows the stored values; CANCEL changes nothing.
TEST_F(AppFrameTest, ConfigureFillsTheDialogFromTheConfiguration) {
    // Only the exact text "1" ticks a box: "true", " 1" with its leading blank and the empty
    // string all leave it clear.
    const struct {
        const char* useProxy;
        bool ticked;
    } flags[] = {{"1", true}, {"0", false}, {"true", false}, {" 1", false}, {"", false}};
    for (const auto& f : flags) {
        SCOPED_TRACE(f.useProxy);
        // Each flag text goes into both useProxy and useProxyAuth, and an empty proxyPort element
        // checks that an empty port stays empty.
        AppFrame* frame = MakeConfigured(std::string("<userName>ann</userName>\r\n<px>pxv</px>\r\n<useProxy>") +
                                         f.useProxy + "</useProxy>\r\n<proxyPort></proxyPort>\r\n"
                                                      "<useProxyAuth>" + f.useProxy + "</useProxyAuth>\r\n"
                                                      "<ppx>pw</ppx>\r\n");
        // The file's bytes before both dialogs, compared after the two cancels.
        const std::string before = qtest::ReadBytes(app.File("forms_cfg.ini"));
        // 0 opens the dialog by the Configure button, 1 by the Configure Application menu item;
        // both must fill it alike.
        for (int trigger : {0, 1}) {
            wxString user, port, password;
            // Starting both at the opposite of the expected value makes the checks fail if the
            // dialog never ran.
            bool proxy = !f.ticked, auth = !f.ticked;
            wxString title;
            auto look = [&](AppSettingsDlg* d) {
                user = d->userNameText->GetValue();
                port = d->proxyPortText->GetValue();
                password = d->proxyPasswordText->GetValue();
                proxy = d->useProxyCheck->GetValue();
                auth = d->useProxyAuthCheck->GetValue();
                title = d->GetTitle();
                // A field is changed and then cancelled, to check that CANCEL drops edits.
                d->userNameText->SetValue("changed");
                return wxID_CANCEL;
            };
            if (trigger == 0) {
                wxTEST_DIALOG(Click(frame->configureButton), wxExpectModal<AppSettingsDlg>(look));
            } else {
                wxTEST_DIALOG(shelltest::Menu(frame, ID_MENU_CONFIGURE_APP), wxExpectModal<AppSettingsDlg>(look));
            }
            EXPECT_EQ(user, "ann");
            EXPECT_EQ(port, "") << "an empty stored port shows empty, not the dialog's own 80";
            EXPECT_EQ(password, "pw");
            EXPECT_EQ(proxy, f.ticked);
            EXPECT_EQ(auth, f.ticked);
            EXPECT_EQ(title, "Configure QuorvanForms");
        }
        EXPECT_EQ(frame->config->userName, "ann");
        EXPECT_EQ(qtest::ReadBytes(app.File("forms_cfg.ini")), before) << "CANCEL writes nothing";
        // Each flag case gets a new window, destroyed and flushed so only one AppFrame is open at
        // a time.
        frame->Destroy();
        Flush();
    }
}

// SAVE stores the flags as "1"/"0" whatever they were, and the "px" value passes through untouched.
TEST_F(AppFrameTest, SaveNormalisesFlagsAndKeepsPx) {
    // Each row gives the flag text stored, the tick set in the dialog, and the text that must be
    // written back.
    const struct {
        const char* stored;
        bool tick;
        const char* saved;
    } cases[] = {{"true", false, "0"}, {"1", false, "0"}, {"", true, "1"}, {"yes", true, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // px holds an escaped ampersand: it reads as "keep & me" and must be written back escaped,
        // unchanged.
        AppFrame* frame = MakeConfigured(std::string("<userName>ann</userName>\r\n<px>keep &amp; me</px>\r\n"
                                                     "<useProxy>") + c.stored + "</useProxy>\r\n<useProxyAuth>" +
                                         c.stored + "</useProxyAuth>\r\n");
        wxTEST_DIALOG(Click(frame->configureButton), wxExpectModal<AppSettingsDlg>([&](AppSettingsDlg* d) {
                          d->useProxyCheck->SetValue(c.tick);
                          d->useProxyAuthCheck->SetValue(c.tick);
                          Click(d->saveButton);
                          return wxID_SAVE;
                      }));
        EXPECT_EQ(frame->config->useProxy, c.saved);
        EXPECT_EQ(frame->config->useProxyAuth, c.saved);
        EXPECT_EQ(frame->config->px, "keep & me");
        const std::string bytes = qtest::ReadBytes(app.File("forms_cfg.ini"));
        EXPECT_NE(bytes.find("<px>keep &amp; me</px>"), std::string::npos);
        EXPECT_NE(bytes.find(std::string("<useProxy>") + c.saved + "</useProxy>"), std::string::npos);
        frame->Destroy();
        Flush();
    }
}

TEST_F(AppFrameTest, SaveWithEveryFieldEmptyIsAccepted) {
    // A stored port of 8080 is cleared with the rest, so the expected file shows an empty port is
    // written empty rather than kept.
    AppFrame* frame = MakeConfigured("<userName>ann</userName>\r\n<proxyPort>8080</proxyPort>\r\n");
    wxTEST_DIALOG(Click(frame->configureButton), wxExpectModal<AppSettingsDlg>([](AppSettingsDlg* d) {
                      for (wxTextCtrl* t : {d->userNameText, d->orgCodeText, d->accountIdText, d->proxyHostText,
                                            d->proxyPortText, d->proxyUserNameText, d->proxyPasswordText})
                          t->Clear();
                      Click(d->saveButton);
                      return wxID_SAVE;
                  }));
    // The whole file is pinned: XML header, comment, every field in its fixed order, CRLF after
    // each line, both flags "0".
    EXPECT_EQ(qtest::ReadBytes(app.File("forms_cfg.ini")),
              "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<ApplConfig>\r\n"
              "<!--QuorvanForms Application Configuration-->\r\n<appSettings>\r\n"
              "<userName></userName>\r\n<px></px>\r\n<orgCode></orgCode>\r\n<accountId></accountId>\r\n"
              "<useProxy>0</useProxy>\r\n<proxyHost></proxyHost>\r\n<proxyPort></proxyPort>\r\n"
              "<useProxyAuth>0</useProxyAuth>\r\n<proxyUserName></proxyUserName>\r\n<ppx></ppx>\r\n"
              "</appSettings>\r\n</ApplConfig>\r\n");
}

TEST_F(AppFrameTest, SaveFailureLaterIsReportedAndTheOldFileStays) {
    AppFrame* frame = MakeConfigured();
    const std::string before = qtest::ReadBytes(app.File("forms_cfg.ini"));
    // A folder in the file's place: no file can be renamed over it, whoever runs the test.
    ASSERT_TRUE(wxRemoveFile(app.File("forms_cfg.ini")));
    // A folder at the file's path makes the save fail, whoever runs the test.
    ASSERT_TRUE(wxFileName::Mkdir(app.File("forms_cfg.ini")));
    // A copy of the old bytes inside that folder lets the test check they survive the failed save.
    qtest::WriteBytes(app.File("forms_cfg.ini/keep"), before);
    wxString report;
    wxTEST_DIALOG(Click(frame->configureButton), wxExpectModal<AppSettingsDlg>([](AppSettingsDlg* d) {
                      d->userNameText->SetValue("bob");
                      Click(d->saveButton);
                      return wxID_SAVE;
                  }),
                  Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                      report = d->GetMessage();
                      return wxID_OK;
                  }));
    EXPECT_TRUE(report.StartsWith("The settings could not be saved to")) << report;
    // The entered name stays in effect in memory although the file could not be written.
    EXPECT_EQ(frame->config->userName, "bob");
    // A configuration was loaded at this start, so unlike the first run the window stays.
    EXPECT_FALSE(Closing(frame)) << "a save failure after start-up does not close the window";
    EXPECT_EQ(qtest::ReadBytes(app.File("forms_cfg.ini/keep")), before);
}

TEST_F(AppFrameTest, HelpAboutOpensTheAboutBoxOnTheMainWindow) {
    AppFrame* frame = MakeConfigured();
    wxString title;
    wxWindow* parent = nullptr;
    wxSize size;
    wxTEST_DIALOG(shelltest::Menu(frame, ID_MENU_ABOUT), Answer<AboutDialog>([&](AboutDialog* d) {
                      title = d->GetTitle();
                      parent = d->GetParent();
                      size = d->GetSize();
                      return wxID_OK;
                  }));
    EXPECT_EQ(title, "About QuorvanConnect");
    EXPECT_EQ(parent, frame);
    // The About box has a fixed 350 by 200 size and is parented on the main window.
    EXPECT_EQ(size, wxSize(350, 200));
    EXPECT_FALSE(Closing(frame));
}

// --- Check for Updates ----------------------------------------------------------------------------------

namespace {

// An updater stand-in that writes its own path, its argument count and its arguments, one per line.
void WriteRecordingUpdater(const wxString& folder) {
    // The script writes to a .part file and renames it, so args.txt only ever appears complete to
    // WaitForFile.
    const wxString path = folder + "/QuorvanUpdater";
    // $0 is the path it was started by, $# the argument count, then each argument on its own line.
    qtest::WriteBytes(path, "#!/bin/sh\n"
                            "out=\"$(dirname \"$0\")/args.txt\"\n"
                            "printf '%s\\n' \"$0\" \"$#\" \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    ::chmod(path.utf8_str(), 0755);
}

// True once the file exists; false if the wait gives up first.
bool WaitForFile(const wxString& path) {
    return qtest::SettleUntil([&] { return qtest::FileExists(path); });
}

} // namespace

TEST_F(AppFrameTest, CheckForUpdatesStartsTheUpdaterWithOneOptionAndClosesOnlyTheMainWindow) {
    // Blanks, quotes and a shell character in the folder's name must not change what runs.
    const wxString folder = app.File("my app's \"forms\" $HOME; dir");
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    shelltest::WritePictures(folder);
    qtest::WriteAppConfig(folder, "<userName>ann</userName>\r\n");
    WriteRecordingUpdater(folder);
    AppFrame* frame = Make(folder);
    ASSERT_FALSE(Closing(frame));

    // Another top-level window (as a forms manager would be) stays open and keeps the program going.
    wxWeakRef<wxFrame> other(new wxFrame(nullptr, wxID_ANY, "other"));
    other->Show();
    // The click starts the updater and queues the main window for destruction at once.
    Click(frame->checkUpdatesButton);
    EXPECT_TRUE(Closing(frame));

    ASSERT_TRUE(WaitForFile(folder + "/args.txt"));
    // The record expected: the updater's full path, an argument count of 1, and the single option
    // --restart.
    EXPECT_EQ(qtest::ReadBytes(folder + "/args.txt"),
              (folder + "/QuorvanUpdater").utf8_string() + "\n1\n--restart\n");
    Flush();
    // After idle processing no live AppFrame is left, while the other window is still shown.
    EXPECT_EQ(FindFrame(), nullptr);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->IsShown());
    other->Destroy();
}

TEST_F(AppFrameTest, CheckForUpdatesWithoutAnUpdaterStillClosesTheWindow) {
    AppFrame* frame = MakeConfigured();
    Click(frame->checkUpdatesButton);
    EXPECT_TRUE(Closing(frame));
    // Without an updater the failure is logged, naming the updater's path, and the window closes
    // all the same.
    EXPECT_TRUE(log.Contains(app.File("QuorvanUpdater")));
}

// --- Windows opened from the main window ------------------------------------------------------------------

namespace {
// Collects the live forms managers, leaving out those already queued for deletion.
std::vector<ManageFormsFrame*> OpenManagers() {
    std::vector<ManageFormsFrame*> found;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* m = dynamic_cast<ManageFormsFrame*>(w); m && !wxTheApp->IsScheduledForDestruction(m))
            found.push_back(m);
    return found;
}
// Each listed manager is destroyed and idle processing runs, so none is left for the next test.
void CloseManagers() {
    for (ManageFormsFrame* m : OpenManagers())
        m->Destroy();
    wxTheApp->ProcessIdle();
}
} // namespace

TEST_F(AppFrameTest, EachFormsButtonOpensOneMoreParentlessFormsManager) {
    AppFrame* frame = MakeConfigured();
    // Manage Forms appears twice, showing that a second click opens one more manager rather than
    // reusing the first.
    const int buttons[] = {ID_APP_DOWNLOAD_TEMPLATES, ID_APP_MANAGE_FORMS,
                           ID_APP_START_NEW_FORM, ID_APP_MANAGE_FORMS};
    size_t expected = 0;
    for (int id : buttons) {
        // The button is found by its id; Click is false when there is none.
        ASSERT_TRUE(Click(frame->FindWindow(id)));
        // Flush lets each new manager appear before they are counted.
        qtest::Flush();
        EXPECT_EQ(OpenManagers().size(), ++expected) << id;
    }
    for (ManageFormsFrame* m : OpenManagers()) {
        // No manager has the main window as parent, which is why they outlive its close below.
        EXPECT_EQ(m->GetParent(), nullptr);
        EXPECT_TRUE(m->IsShown());
    }
    // The main window may go while they stay.
    frame->Close();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(OpenManagers().size(), expected);
    CloseManagers();
}

TEST_F(AppFrameTest, UploadCancelledInItsFileDialogOpensAManagerAndStartsNothing) {
    AppFrame* frame = MakeConfigured();
    wxString title, folder;
    wxTEST_DIALOG(Click(frame->FindWindow(ID_APP_UPLOAD)),
                  Answer<wxFileDialog>([&](wxFileDialog* d) {
                      title = d->GetMessage();
                      folder = d->GetDirectory();
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(title, "Select Form Instance to Upload");
    // The file dialog opens in forms/incomplete under the application folder.
    EXPECT_EQ(folder, app.Path() + "/forms/incomplete");
    // A manager is opened even though the file dialog was cancelled, and it starts no transfer.
    ASSERT_EQ(OpenManagers().size(), 1u);
    EXPECT_FALSE(OpenManagers()[0]->TransferRunning());
    CloseManagers();
}

// The main window's Upload says what became of the form: taken (it stays among the incomplete forms,
// where Submit files it), not taken and why, or refused before anything was sent as no form instance.
TEST_F(AppFrameTest, UploadTellsWhatBecameOfTheForm) {
    // A local HTTP server takes the uploads; its replies are queued with Push and its requests
    // counted.
    qtest::FixtureHttpServer server;
    AppFrame* frame = MakeConfigured();
    qtest::Flush();
    // The server address is changed in memory only, after start-up, so uploads reach the local
    // server.
    frame->config->serverUrl = wxString::FromUTF8(server.Url("/"));
    const wxString incomplete = frame->config->incompleteDir;
    const std::string form = "<Forms><instanceInfo><formName>Job</formName></instanceInfo></Forms>";
    ASSERT_TRUE(qtest::WriteBytes(incomplete + "/Job.i", form));
    // A file that is not a form, next to the form, is the one chosen in the third case.
    ASSERT_TRUE(qtest::WriteBytes(incomplete + "/Job_sig.gif", "GIF89a signature"));
    const struct {
        const char* what;
        int status;  // 0: no reply is due
        const char* chosen;
        wxString told;
        // requests is the server's running total, not a count per case: the taken upload makes 1,
        // the 503 makes 2, and the refused picture adds none.
        size_t requests;
    } cases[] = {
        {"taken", 201, "Job.i",
         "The server took the form \"Job.i\".\nIt stays among the incomplete forms; to file it among the submitted "
         "forms, use Submit in the forms manager (which sends it again).",
         1},
        {"not taken", 503, "Job.i",
         "The upload failed. The server could not handle the request (status 503).\nThe form stays among the "
         "incomplete forms.",
         2},
        {"a picture", 0, "Job_sig.gif",
         "\"" + incomplete + "/Job_sig.gif\" is not a form instance: its name does not end in \".i\".\nNothing was "
         "sent. Please choose a form instance (a file ending in \".i\", as Done saves them).",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No reply is queued for the picture, since nothing may be sent.
        if (c.status)
            server.Push(qtest::Reply::Status(c.status, "answer"));
        wxString told;
        wxTEST_DIALOG(
            {
                ASSERT_TRUE(Click(frame->uploadButton));
                ASSERT_TRUE(qtest::SettleUntil([] {
                    for (ManageFormsFrame* m : OpenManagers())
                        if (m->TransferRunning())
                            return false;
                    return true;
                }));
                qtest::Flush();
            },
            wxExpectModal<wxFileDialog>(incomplete + "/" + c.chosen), Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                told = d->GetMessage();
                return wxID_OK;
            }));
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(server.RequestCount(), c.requests);
        // In every case the form's bytes are unchanged and nothing is filed among the submitted
        // forms.
        EXPECT_EQ(qtest::ReadBytes(incomplete + "/Job.i"), form);
        EXPECT_FALSE(qtest::FileExists(frame->config->submittedDir + "/Job.i"));
    }
    CloseManagers();
}
