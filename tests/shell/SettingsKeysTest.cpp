// The settings dialog's keys, pressed for real under a window manager: Return saves (also from a text
// field), Escape cancels.
#include "shell/AppSettingsDlg.h"
#include "tests/shell/ShellTestKit.h"

#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

struct KeyCase {
    const char* name;
    int key;
    int expected;
};

} // namespace

TEST(SettingsKeysTest, ReturnSavesAndEscapeCancels) {
    const KeyCase cases[] = {
        {"Return in the user name", WXK_RETURN, wxID_SAVE},
        {"Return in the password", WXK_RETURN, wxID_SAVE},
        {"Escape", WXK_ESCAPE, wxID_CANCEL},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog per case, destroyed and flushed at the end so the next case's driver cannot
        // find it among the top-level windows.
        AppSettingsDlg* dlg = new AppSettingsDlg(nullptr, wxID_ANY, "AppSettings", wxPoint(5, 0), wxSize(400, 360));
        dlg->SetUserName("ann");
        const bool inPassword = wxString(c.name).Contains("password");
        bool focused = false;
        shelltest::WhenShown<AppSettingsDlg> driver(
            [&](AppSettingsDlg* d) {
                wxTextCtrl* field = inPassword ? d->proxyPasswordText : d->userNameText;
                field->SetFocus();
                // Focus moves asynchronously under a window manager; SettleUntil waits for it so
                // the key goes to the intended field.
                focused = qtest::SettleUntil([&] { return wxWindow::FindFocus() == field; });
                // Changed after SetUserName("ann"), so a saved "bea" proves Return read the fields
                // at the key press.
                d->userNameText->SetValue("bea");
                wxUIActionSimulator keys;
                keys.Char(c.key);
            },
            [](AppSettingsDlg* d) { return d->IsActive(); });
        const int rc = dlg->ShowModal();
        EXPECT_FALSE(driver.timedOut);
        EXPECT_TRUE(focused);
        EXPECT_EQ(rc, c.expected);
        EXPECT_EQ(dlg->GetUserName(), wxString(c.expected == wxID_SAVE ? "bea" : "")) << "SAVE took the fields, CANCEL nothing";
        dlg->Destroy();
        qtest::Flush();
    }
}
