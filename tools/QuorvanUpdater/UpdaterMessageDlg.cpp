/*
 * Builds the updater's shared notice window. The constructor creates the icon, the wrapped message
 * and the button as children of the dialog, then SetProperties and DoLayout size the dialog around
 * them. The event table sends every tick of the protected timer to the subclass's OnTick. Each
 * subclass starts that timer itself.
 */
#include "tools/QuorvanUpdater/UpdaterMessageDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace updater {

wxBEGIN_EVENT_TABLE(UpdaterMessageDlg, wxDialog)
    EVT_TIMER(UpdaterMessageDlg::ID_NOTICE_TIMER, UpdaterMessageDlg::OnTimer)
wxEND_EVENT_TABLE()

UpdaterMessageDlg::UpdaterMessageDlg(wxWindow* parent, const wxString& title, const wxArtID& icon,
                                     const wxString& message, int wrapWidth, wxWindowID buttonId,
                                     const wxString& buttonLabel)
    : wxDialog(parent, wxID_ANY, title), timer(this, ID_NOTICE_TIMER), wrapWidth(wrapWidth) {
    iconBitmap = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX));
    messageLabel = new wxStaticText(this, wxID_ANY, message);
    button = new wxButton(this, buttonId, buttonLabel);
    SetProperties();
    DoLayout();
}

void UpdaterMessageDlg::SetProperties() {
    // Wrapping happens before DoLayout so that SetSizerAndFit measures the wrapped text rather
    // than one long line.
    messageLabel->Wrap(wrapWidth);
    // Being the default button, it is what Enter presses.
    button->SetDefault();
    button->SetFocus();
    // Escape and the close box end the dialog as its one button does.
    SetEscapeId(button->GetId());
}

void UpdaterMessageDlg::DoLayout() {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(iconBitmap, 0, wxALIGN_TOP | wxRIGHT, 14);
    row->Add(messageLabel, 1, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 1, wxEXPAND | wxALL, 16);
    top->Add(button, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(top);
    Centre();
}

// Only forwards the tick; the kind of notice decides what a tick does.
void UpdaterMessageDlg::OnTimer(wxTimerEvent&) { OnTick(); }

} // namespace updater
