#pragma once
// The updater's waiting notice: says that QuorvanForms must end first and what the user can do about it,
// ends by itself (wxID_OK) once the program has ended, and Cancel or the close box (wxID_CANCEL) give up
// the restart.
#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>

class wxButton;
class wxStaticBitmap;
class wxStaticText;
class wxTimerEvent;

namespace updater {

class UpdaterWaitDlg : public wxDialog {
public:
    enum { ID_POLL_TIMER = 101 };

    // `stillRunning` is asked every `pollMs` milliseconds while the dialog is shown.
    UpdaterWaitDlg(wxWindow* parent, std::function<bool()> stillRunning, int pollMs = 250);

private:
    void SetProperties();
    void DoLayout();
    void OnPoll(wxTimerEvent& event);

    std::function<bool()> stillRunning;
    wxStaticBitmap* iconBitmap;
    wxStaticText* messageLabel;
    wxButton* cancelButton;
    wxTimer pollTimer;

    wxDECLARE_EVENT_TABLE();
};

// The text of the waiting notice.
wxString WaitingText();

} // namespace updater
