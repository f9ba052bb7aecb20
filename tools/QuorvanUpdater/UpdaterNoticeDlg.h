#pragma once
// The updater's one window: a short notice with an OK button. It can close itself after a delay,
// for runs that nobody watches.
#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxStaticBitmap;
class wxStaticText;
class wxTimerEvent;

namespace updater {

class UpdaterNoticeDlg : public wxDialog {
public:
    enum { ID_AUTO_CLOSE_TIMER = 100 };

    // A positive `autoCloseMs` ends the dialog with wxID_OK after that many milliseconds.
    UpdaterNoticeDlg(wxWindow* parent, const wxString& message, bool isError, int autoCloseMs);

private:
    void SetProperties();
    void DoLayout();
    void OnAutoClose(wxTimerEvent& event);

    bool isError;
    wxStaticBitmap* iconBitmap;
    wxStaticText* messageLabel;
    wxButton* okButton;
    wxTimer autoCloseTimer;

    wxDECLARE_EVENT_TABLE();
};

// The text shown once QuorvanForms has ended.
wxString NoUpdateSourceText();

} // namespace updater
