// The forms manager's Submit with keys pressed for real, under a window manager: the file dialog opens
// with the form selected in the list chosen, so that Return sends that form.
#include "tests/manager/ManagerFixture.h"
#include "tests/support/FixtureHttpServer.h"

#include "kits/http/HttpBuilderThread.h"

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

using namespace mtest;

namespace {

// Keeps the modal dialog that runs now (the toolkit's file dialog is in no list of windows); lets it run.
class ModalDialogs : public wxModalDialogHook {
public:
    ModalDialogs() { Register(); }
    ~ModalDialogs() override { Unregister(); }
    wxDialog* running = nullptr;

protected:
    int Enter(wxDialog* dialog) override {
        running = dialog;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { running = nullptr; }
};

// The toolkit's file dialog is a GTK window of its own whose focus the toolkit does not follow: GTK says.
bool HasKeyboardFocus(wxWindow* window) {
    static const auto isActive =
        reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_window_is_active"));
    return isActive && window->GetHandle() && isActive(window->GetHandle());
}

// Presses Return in the file dialog once it is active and shows `chosen` chosen; ends a dialog that
// never gets there so that no test hangs.
class ReturnInFileDialog : public wxTimer {
public:
    explicit ReturnInFileDialog(const wxString& chosen) : chosen(chosen) { Start(20); }
    bool pressed = false;
    bool timedOut = false;
    wxString shown;

protected:
    void Notify() override {
        auto* dlg = dynamic_cast<wxFileDialog*>(dialogs.running);
        if (!dlg) {
            if (pressed)
                Stop();
            return;
        }
        shown = dlg->GetPath();
        if (!pressed && HasKeyboardFocus(dlg) && shown == chosen) {
            pressed = true;
            wxUIActionSimulator keys;
            keys.Char(WXK_RETURN);
        } else if (clock.Time() > qtest::kHangMs) {
            timedOut = true;
            dlg->EndModal(wxID_CANCEL);
        }
    }

private:
    ModalDialogs dialogs;
    wxString chosen;
    wxStopWatch clock;
};

} // namespace

TEST_F(ManagerTest, ReturnInSubmitsFileDialogSendsTheSelectedForm) {
    qtest::FixtureHttpServer server;
    cfg.serverUrl = wxString::FromUTF8(server.Url("/"));
    server.Push(qtest::Reply::Status(201, "stored"));
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("Another.i"), FormBytes("listed first")));
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("Job.i"), FormBytes("the one selected")));
    ManageFormsFrame* frame = NewManager();
    frame->notebook->SetSelection(1);
    qtest::Flush();
    Select(frame->incompleteList, "Job.i");
    // Under a window manager the window is on the screen once the manager has mapped it.
    ASSERT_TRUE(qtest::SettleUntil([&] { return qtest::WhyUnreachable(frame->submitButton).empty(); }))
        << qtest::WhyUnreachable(frame->submitButton).utf8_string();

    ReturnInFileDialog driver(Incomplete("Job.i"));
    Click(frame->submitButton);
    EXPECT_TRUE(driver.pressed) << "the dialog showed " << driver.shown.utf8_string();
    EXPECT_FALSE(driver.timedOut);
    ASSERT_TRUE(qtest::SettleUntil([&] { return !frame->TransferRunning(); }));
    qtest::Flush();
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_NE(server.Request(0).find("/Job.i\"\r\n"), std::string::npos);
    EXPECT_EQ(qtest::ReadBytes(Submitted("Job.i")), FormBytes("the one selected"));
    EXPECT_TRUE(qtest::FileExists(Incomplete("Another.i")));
    for (wxWindow* w : wxTopLevelWindows)
        w->Destroy();
    qtest::Flush();
    server.Stop();
    EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
}
