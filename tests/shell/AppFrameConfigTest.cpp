// A "forms_cfg.ini" the main window cannot parse: the user is told, and the window opens all the same.
#include "core/ApplConfigMngr.h"
#include "shell/AppFrame.h"
#include "tests/shell/ShellTestKit.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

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
