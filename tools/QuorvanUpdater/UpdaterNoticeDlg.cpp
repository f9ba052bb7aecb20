#include "tools/QuorvanUpdater/UpdaterNoticeDlg.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace updater {

wxBEGIN_EVENT_TABLE(UpdaterNoticeDlg, wxDialog)
    EVT_TIMER(UpdaterNoticeDlg::ID_AUTO_CLOSE_TIMER, UpdaterNoticeDlg::OnAutoClose)
wxEND_EVENT_TABLE()

wxString NoUpdateSourceText() {
    return "No update source is configured, so QuorvanForms has not been updated.\n\n"
           "QuorvanForms will now be started again.";
}

UpdaterNoticeDlg::UpdaterNoticeDlg(wxWindow* parent, const wxString& message, bool isError, int autoCloseMs)
    : wxDialog(parent, wxID_ANY, "QuorvanForms Updater"), isError(isError),
      autoCloseTimer(this, ID_AUTO_CLOSE_TIMER) {
    iconBitmap = new wxStaticBitmap(
        this, wxID_ANY, wxArtProvider::GetBitmap(isError ? wxART_WARNING : wxART_INFORMATION, wxART_MESSAGE_BOX));
    messageLabel = new wxStaticText(this, wxID_ANY, message);
    okButton = new wxButton(this, wxID_OK, "OK");
    SetProperties();
    DoLayout();
    if (autoCloseMs > 0)
        autoCloseTimer.StartOnce(autoCloseMs);
}

void UpdaterNoticeDlg::SetProperties() {
    SetTitle(isError ? "QuorvanForms Updater - Warning" : "QuorvanForms Updater");
    messageLabel->Wrap(360);
    okButton->SetDefault();
    okButton->SetFocus();
    SetEscapeId(wxID_OK);
}

void UpdaterNoticeDlg::DoLayout() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(iconBitmap, 0, wxALIGN_TOP | wxRIGHT, 14);
    row->Add(messageLabel, 1, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND | wxALL, 16);
    top->Add(okButton, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(top);
    Centre();
}

void UpdaterNoticeDlg::OnAutoClose(wxTimerEvent&) {
    if (IsModal())
        EndModal(wxID_OK);
}

} // namespace updater
