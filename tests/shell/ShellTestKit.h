#pragma once
// Helpers of the shell window tests: seeded application folders, simulated clicks, dialog answers.
#include "tests/support/TestSupport.h"

#include "shell/AppSettingsDlg.h"

#include <wx/dialog.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>
#include <string>

namespace shelltest {

// The six button pictures of the main window.
extern const char* const kPictureFiles[6];

// Writes small BMP pictures under the names the main window loads.
void WritePictures(const wxString& folder);

using qtest::Answer;
using qtest::Click;
using qtest::Menu;

// Runs fn on the first shown top-level window of type T once it runs modally (a dialog) and ready(window)
// holds, while a real modal loop runs (polling from a timer). A window that never gets ready, or is still
// open long after fn, is ended so that no test hangs.
template <class T>
class WhenShown : public wxTimer {
public:
    explicit WhenShown(std::function<void(T*)> fn, std::function<bool(T*)> ready = {})
        : fn(std::move(fn)), ready(std::move(ready)) {
        Start(20);
    }
    bool ran = false;
    bool timedOut = false;

protected:
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows) {
            T* found = dynamic_cast<T*>(w);
            if (!found || !found->IsShown())
                continue;
            auto* modal = dynamic_cast<wxDialog*>(found);
            if (!ran && (!modal || modal->IsModal()) && (!ready || ready(found))) {
                ran = true;
                fn(found);
            } else if (clock.Time() > qtest::kHangMs) {
                timedOut = true;
                if (auto* dlg = dynamic_cast<wxDialog*>(found); dlg && dlg->IsModal())
                    dlg->EndModal(wxID_ABORT);
            }
            return;
        }
        if (ran)
            Stop();
    }

private:
    std::function<void(T*)> fn;
    std::function<bool(T*)> ready;
    wxStopWatch clock;
};

} // namespace shelltest

// Answers the settings dialog: the function may read and fill its fields, click its buttons, and returns
// the run's result. The dialog is shown meanwhile, as its modal run would show it, so that its buttons
// can be clicked as a user clicks them.
template <>
class wxExpectModal<AppSettingsDlg> : public wxExpectModalBase<AppSettingsDlg> {
public:
    explicit wxExpectModal(std::function<int(AppSettingsDlg*)> fn) : fn(std::move(fn)) {}
protected:
    int OnInvoked(AppSettingsDlg* dlg) const override {
        dlg->Show();
        qtest::Flush();
        const int rc = fn(dlg);
        dlg->Hide();
        return rc;
    }
private:
    std::function<int(AppSettingsDlg*)> fn;
};
