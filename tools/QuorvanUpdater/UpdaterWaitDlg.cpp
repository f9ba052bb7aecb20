#include "tools/QuorvanUpdater/UpdaterWaitDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace updater {

wxBEGIN_EVENT_TABLE(UpdaterWaitDlg, wxDialog)
    EVT_TIMER(UpdaterWaitDlg::ID_POLL_TIMER, UpdaterWaitDlg::OnPoll)
wxEND_EVENT_TABLE()

wxString WaitingText() {
    return "Waiting for QuorvanForms to end: close its open windows (forms managers, the HTTP console), "
           "after saving any form you are filling in.\n\n"
           "QuorvanForms will then be started again.\n"
           "Cancel stops waiting; QuorvanForms is then not started again.";
}

UpdaterWaitDlg::UpdaterWaitDlg(wxWindow* parent, std::function<bool()> stillRunning, int pollMs)
    : wxDialog(parent, wxID_ANY, "QuorvanForms Updater - Waiting"), stillRunning(std::move(stillRunning)),
      pollTimer(this, ID_POLL_TIMER) {
    iconBitmap = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX));
    messageLabel = new wxStaticText(this, wxID_ANY, WaitingText());
    cancelButton = new wxButton(this, wxID_CANCEL, "Cancel");
    SetProperties();
    DoLayout();
    pollTimer.Start(pollMs);
}

void UpdaterWaitDlg::SetProperties() {
    messageLabel->Wrap(380);
    cancelButton->SetDefault();
    cancelButton->SetFocus();
    // Escape and the close box give up like Cancel.
    SetEscapeId(wxID_CANCEL);
}

void UpdaterWaitDlg::DoLayout() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(iconBitmap, 0, wxALIGN_TOP | wxRIGHT, 14);
    row->Add(messageLabel, 1, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND | wxALL, 16);
    top->Add(cancelButton, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(top);
    Centre();
}

void UpdaterWaitDlg::OnPoll(wxTimerEvent&) {
    if (IsModal() && !stillRunning()) {
        pollTimer.Stop();
        EndModal(wxID_OK);
    }
}

} // namespace updater
