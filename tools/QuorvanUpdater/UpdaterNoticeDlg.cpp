/*
 * A positive delay starts a one-shot timer, and its tick ends the dialog as if OK had been
 * pressed. A delay of zero or less leaves the notice open until the user closes it.
 */
#include "tools/QuorvanUpdater/UpdaterNoticeDlg.h"

namespace updater {

wxString NoUpdateSourceText() {
    return "No update source is configured, so QuorvanForms has not been updated.\n\n"
           "QuorvanForms will now be started again.";
}

UpdaterNoticeDlg::UpdaterNoticeDlg(wxWindow* parent, const wxString& message, bool isError, int autoCloseMs)
    : UpdaterMessageDlg(parent, isError ? "QuorvanForms Updater - Warning" : "QuorvanForms Updater",
                        isError ? wxART_WARNING : wxART_INFORMATION, message, 360, wxID_OK, "OK") {
    if (autoCloseMs > 0)
        timer.StartOnce(autoCloseMs);
}

void UpdaterNoticeDlg::OnTick() {
    // EndModal is only called while a modal run is active.
    if (IsModal())
        EndModal(wxID_OK);
}

} // namespace updater
