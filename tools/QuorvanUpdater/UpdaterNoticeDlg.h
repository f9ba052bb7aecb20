#pragma once
// The updater's one window: a short notice with an OK button. It can close itself after a delay,
// for runs that nobody watches.
#include "tools/QuorvanUpdater/UpdaterMessageDlg.h"

namespace updater {

class UpdaterNoticeDlg : public UpdaterMessageDlg {
public:
    // A positive `autoCloseMs` ends the dialog with wxID_OK after that many milliseconds.
    UpdaterNoticeDlg(wxWindow* parent, const wxString& message, bool isError, int autoCloseMs);

private:
    void OnTick() override;
};

// The text shown once QuorvanForms has ended.
wxString NoUpdateSourceText();

} // namespace updater
