#pragma once
// The updater's waiting notice: says that QuorvanForms must end first and what the user can do about it,
// ends by itself (wxID_OK) once the program has ended, and Cancel or the close box (wxID_CANCEL) give up
// the restart.
#include "tools/QuorvanUpdater/UpdaterMessageDlg.h"

#include <functional>

namespace updater {

class UpdaterWaitDlg : public UpdaterMessageDlg {
public:
    // `stillRunning` is asked every `pollMs` milliseconds while the dialog is shown.
    UpdaterWaitDlg(wxWindow* parent, std::function<bool()> stillRunning, int pollMs = 250);

private:
    void OnTick() override;

    std::function<bool()> stillRunning;
};

// The text of the waiting notice.
wxString WaitingText();

} // namespace updater
