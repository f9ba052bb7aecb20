// The main window's configuration: a "forms_cfg.ini" it cannot parse is reported, and the object
// lives as long as the last window that uses it.
#include "core/ApplConfigMngr.h"
#include "forms/ManageFormsFrame.h"
#include "shell/AppFrame.h"
#include "tests/shell/ShellTestKit.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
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

// A forms manager opened from the main window outlives it, and the configuration with it; the last
// window to go takes the configuration along.
TEST(AppFrameConfig, TheConfigurationOutlivesTheMainWindowWhileAFormsManagerUsesIt) {
    qtest::TempDir keys, app;
    setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
    qtest::CapturedLog log;
    shelltest::WritePictures(app.Path());
    shelltest::WriteConfig(app.Path(), "<userName>ann</userName>\r\n");
    wxWeakRef<AppFrame> frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path());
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
