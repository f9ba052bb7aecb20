/*
 * A repeating timer calls stillRunning every pollMs. The first tick that finds the program gone
 * stops polling and returns wxID_OK from ShowModal. Cancel returns wxID_CANCEL.
 */
#include "tools/QuorvanUpdater/UpdaterWaitDlg.h"

namespace updater {

wxString WaitingText() {
    return "Waiting for QuorvanForms to end: close its open windows (forms managers, the HTTP console), "
           "after saving any form you are filling in.\n\n"
           "QuorvanForms will then be started again.\n"
           "Cancel stops waiting; QuorvanForms is then not started again.";
}

UpdaterWaitDlg::UpdaterWaitDlg(wxWindow* parent, std::function<bool()> stillRunning, int pollMs)
    : UpdaterMessageDlg(parent, "QuorvanForms Updater - Waiting", wxART_INFORMATION, WaitingText(), 380, wxID_CANCEL,
                        "Cancel"),
      stillRunning(std::move(stillRunning)) {
    timer.Start(pollMs);
}

void UpdaterWaitDlg::OnTick() {
    if (IsModal() && !stillRunning()) {
        // Stopping first keeps later ticks from calling stillRunning once the dialog has returned.
        timer.Stop();
        EndModal(wxID_OK);
    }
}

} // namespace updater
