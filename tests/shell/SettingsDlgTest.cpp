// The settings dialog on its own: controls, SAVE / CLEAR / CANCEL and the close box in real modal runs.
#include "shell/AppSettingsDlg.h"
#include "tests/shell/ShellTestKit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <memory>

using shelltest::Click;
using shelltest::WhenShown;

namespace {

// Owns one settings dialog per test, made without a parent at a fixed position; operator-> lets
// tests reach the dialog's members through the holder.
struct Dlg {
    Dlg() : d(new AppSettingsDlg(nullptr, wxID_ANY, "AppSettings", wxPoint(5, 0), wxSize(400, 360))) {}
    // Top-level wx windows are ended with Destroy, which defers the deletion to the event loop
    // instead of deleting at once.
    ~Dlg() { d->Destroy(); }
    AppSettingsDlg* operator->() { return d; }
    AppSettingsDlg* d;
};

// Sets every control through the dialog's setters with distinct values, both proxy check boxes on,
// so later tests can tell which fields CLEAR or SAVE touched.
void FillAll(AppSettingsDlg* d) {
    d->SetUserName("ann");
    d->SetOrgCode("ORG");
    d->SetAccountId("42");
    d->SetUseProxy(true);
    d->SetProxyHost("proxy");
    d->SetProxyPort("3128");
    d->SetUseProxyAuth(true);
    d->SetProxyUserName("pu");
    d->SetProxyPassword("pw");
}

} // namespace

TEST(SettingsDlgTest, ControlsIdsAndProperties) {
    Dlg dlg;
    EXPECT_EQ(dlg->GetTitle(), "Configure QuorvanForms");
    // The design's 360 x 440, grown only where this platform's fonts need more room.
    EXPECT_GE(dlg->GetSize().x, 360);
    EXPECT_GE(dlg->GetSize().y, 440);
    EXPECT_EQ(dlg->GetBackgroundColour(), wxColour(255, 255, 255));
    EXPECT_EQ(dlg->GetFont().GetPointSize(), 12);
    EXPECT_EQ(dlg->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);

    // One row per control: its expected window id and its initial text, which is the value for
    // text fields and the label for check boxes and buttons; only the port field starts non-empty,
    // at 80.
    const struct {
        wxWindow* w;
        int id;
        const char* text;
    } controls[] = {
        {dlg->userNameText, 310, ""},         {dlg->orgCodeText, 320, ""},       {dlg->accountIdText, 330, ""},
        {dlg->useProxyCheck, 350, "Use Proxy"}, {dlg->proxyHostText, 352, ""}, {dlg->proxyPortText, 354, "80"},
        {dlg->useProxyAuthCheck, 350, "Use Proxy Authentication"},             {dlg->proxyUserNameText, 352, ""},
        {dlg->proxyPasswordText, 354, ""},    {dlg->saveButton, 340, "SAVE"},    {dlg->clearButton, 342, "CLEAR"},
        {dlg->cancelButton, 344, "CANCEL"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.w->GetId(), c.id);
        // A wxTextCtrl holds its content as a value, not a label, so text fields are told apart by
        // a dynamic cast.
        if (auto* t = dynamic_cast<wxTextCtrl*>(c.w))
            EXPECT_EQ(t->GetValue(), c.text);
        else
            EXPECT_EQ(c.w->GetLabel(), c.text);
    }
    EXPECT_TRUE(dlg->proxyPasswordText->HasFlag(wxTE_PASSWORD)) << "the password is shown masked";
    EXPECT_FALSE(dlg->useProxyCheck->GetValue());
    EXPECT_EQ(dlg->requiredBox->GetLabel(), "Application Setup (REQUIRED)");
    EXPECT_EQ(dlg->proxyBox->GetLabel(), "Proxy Settings (optional)");
    EXPECT_EQ(dlg->proxyAuthBox->GetLabel(), "Proxy Authentication Settings (optional)");
    wxString header = dlg->headerText->GetLabel();
    // The header may wrap its sentence with newlines to fit the width; replacing them with spaces
    // compares the words alone, e.g. "your\n'ACCOUNTID'" becomes "your 'ACCOUNTID'".
    header.Replace("\n", " ");
    EXPECT_EQ(header, "Enter the 'USERNAME', the 'ORGCODE' and your 'ACCOUNTID' provided by your administrator.");
    EXPECT_EQ(dlg->orgCodeLabel->GetLabel(), "Organization Code");
    EXPECT_EQ(dlg->orgCodeLabel->GetForegroundColour(), wxColour(33, 113, 148));
    EXPECT_EQ(dlg->headerText->GetBackgroundColour(), wxColour(122, 189, 255));
    EXPECT_EQ(dlg->saveButton->GetBackgroundColour(), wxColour(0, 0, 0));
    EXPECT_EQ(dlg->saveButton->GetForegroundColour(), wxColour(255, 255, 255));
    EXPECT_EQ(dlg->saveButton->GetFont().GetPointSize(), 8);

    // Nothing is clipped: labels and fields lie inside the dialog, fields in one column per box.
    const wxSize client = dlg->GetClientSize();
    // Each probe's right and bottom edge must lie within the client size; the probes run from the
    // first label down to the last button.
    for (wxWindow* w : {static_cast<wxWindow*>(dlg->orgCodeLabel), static_cast<wxWindow*>(dlg->orgCodeText),
                        static_cast<wxWindow*>(dlg->proxyPasswordText), static_cast<wxWindow*>(dlg->cancelButton)}) {
        EXPECT_LE(w->GetRect().GetRight(), client.x) << w->GetLabel();
        EXPECT_LE(w->GetRect().GetBottom(), client.y) << w->GetLabel();
    }
    // A label narrower than its own text extent would be cut, so its width is checked against the
    // string measured in the label's font.
    EXPECT_GE(dlg->orgCodeLabel->GetSize().x, dlg->orgCodeLabel->GetTextExtent("Organization Code").x);
    EXPECT_EQ(dlg->userNameText->GetPosition().x, dlg->orgCodeText->GetPosition().x);
    EXPECT_EQ(dlg->proxyHostText->GetPosition().x, dlg->proxyPasswordText->GetPosition().x);
    // The buttons sit at the top left of the room the boxes leave, in one row.
    EXPECT_GT(dlg->saveButton->GetPosition().y, dlg->proxyPasswordText->GetRect().GetBottom());
    EXPECT_EQ(dlg->clearButton->GetPosition().y, dlg->saveButton->GetPosition().y);
    EXPECT_LT(dlg->saveButton->GetPosition().x, dlg->clearButton->GetPosition().x);
}

// Setters write only into the controls; the getters return the values stored at SAVE, so before
// any save they keep their defaults, empty and false here.
TEST(SettingsDlgTest, SettersFillControlsButGettersStayEmptyUntilSave) {
    Dlg dlg;
    FillAll(dlg.d);
    EXPECT_EQ(dlg->proxyPasswordText->GetValue(), "pw");
    EXPECT_TRUE(dlg->useProxyAuthCheck->GetValue());
    EXPECT_EQ(dlg->GetUserName(), "");
    EXPECT_EQ(dlg->GetProxyPassword(), "");
    EXPECT_FALSE(dlg->GetUseProxy());
}

TEST(SettingsDlgTest, ClearEmptiesOnlyTheIdentityFields) {
    Dlg dlg;
    FillAll(dlg.d);
    // Shown and flushed first, so the click goes to a visible, laid-out button as a user's click
    // would.
    dlg->Show();
    qtest::Flush();
    Click(dlg->clearButton);
    EXPECT_EQ(dlg->userNameText->GetValue(), "");
    EXPECT_EQ(dlg->orgCodeText->GetValue(), "");
    EXPECT_EQ(dlg->accountIdText->GetValue(), "");
    EXPECT_EQ(dlg->proxyHostText->GetValue(), "proxy");
    EXPECT_EQ(dlg->proxyPortText->GetValue(), "3128");
    EXPECT_EQ(dlg->proxyUserNameText->GetValue(), "pu");
    EXPECT_EQ(dlg->proxyPasswordText->GetValue(), "pw");
    EXPECT_TRUE(dlg->useProxyCheck->GetValue());
    EXPECT_TRUE(dlg->useProxyAuthCheck->GetValue());
    EXPECT_EQ(dlg->GetAccountId(), "") << "saved values untouched";
}

// Toggles both boxes on and then off, and checks that all four proxy fields stay enabled either
// way.
TEST(SettingsDlgTest, CheckBoxesEnableAndDisableNothing) {
    Dlg dlg;
    for (bool on : {true, false}) {
        dlg->useProxyCheck->SetValue(on);
        dlg->useProxyAuthCheck->SetValue(on);
        // wxCheckBox::SetValue emits no wxEVT_CHECKBOX, so the event a user's click would send is
        // built and processed by hand; it is sent for the use-proxy box only.
        wxCommandEvent ev(wxEVT_CHECKBOX, dlg->useProxyCheck->GetId());
        ev.SetEventObject(dlg->useProxyCheck);
        dlg->useProxyCheck->GetEventHandler()->ProcessEvent(ev);
        for (wxWindow* w : {dlg->proxyHostText, dlg->proxyPortText, dlg->proxyUserNameText, dlg->proxyPasswordText})
            EXPECT_TRUE(w->IsEnabled());
    }
}

// Real modal runs: the button or the close box ends the run with the toolkit's standard ids.
TEST(SettingsDlgTest, ModalRunEndsWithSaveOrCancel) {
    // Four endings; CLEAR before CANCEL checks that CLEAR alone does not end the run.
    const struct {
        const char* how;
        int expected;
    } cases[] = {{"save", wxID_SAVE}, {"cancel", wxID_CANCEL}, {"close box", wxID_CANCEL},
                 {"clear then cancel", wxID_CANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Dlg dlg;
        FillAll(dlg.d);
        // Copied into a wxString so the comparisons below use wxString's equality rather than
        // comparing char pointers.
        const wxString how = c.how;
        bool stillOpenAfterClear = false;
        WhenShown<AppSettingsDlg> driver([&](AppSettingsDlg* d) {
            // Typed after FillAll and before the ending, so a saved "typed pw" shows that SAVE
            // reads the control at the click, not the setter's earlier value.
            d->proxyPasswordText->SetValue("typed pw");
            if (how == "save") {
                Click(d->saveButton);
            } else if (how == "cancel") {
                Click(d->cancelButton);
            } else if (how == "close box") {
                d->Close();
            } else {
                Click(d->clearButton);
                qtest::Flush();
                stillOpenAfterClear = d->IsModal();
                Click(d->cancelButton);
            }
        });
        // Blocks in a real modal loop; the driver's timer runs the lambda inside it once the
        // dialog is modal.
        const int rc = dlg->ShowModal();
        // timedOut would mean the lambda never ran, or the dialog stayed open past the hang limit
        // and was ended with wxID_ABORT.
        EXPECT_FALSE(driver.timedOut);
        EXPECT_EQ(rc, c.expected);
        // Only SAVE copies the controls into the values the getters return; the other endings
        // leave them at their empty defaults.
        if (c.expected == wxID_SAVE) {
            EXPECT_EQ(dlg->GetUserName(), "ann");
            EXPECT_EQ(dlg->GetOrgCode(), "ORG");
            EXPECT_EQ(dlg->GetAccountId(), "42");
            EXPECT_TRUE(dlg->GetUseProxy());
            EXPECT_EQ(dlg->GetProxyHost(), "proxy");
            EXPECT_EQ(dlg->GetProxyPort(), "3128");
            EXPECT_TRUE(dlg->GetUseProxyAuth());
            EXPECT_EQ(dlg->GetProxyUserName(), "pu");
            EXPECT_EQ(dlg->GetProxyPassword(), "typed pw") << "the plain text typed";
        } else {
            EXPECT_EQ(dlg->GetUserName(), "");
            EXPECT_EQ(dlg->GetProxyPassword(), "");
        }
        if (how == "clear then cancel") {
            EXPECT_TRUE(stillOpenAfterClear);
        }
    }
}
