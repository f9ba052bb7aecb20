#include "kits/httpdlg/PleaseWaitDlg.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

namespace {
// Room in the title bar beside the title: the window manager's icon and buttons, and its margins.
const int kTitleBarRoom = 120;
} // namespace

wxBEGIN_EVENT_TABLE(wxPleaseWaitDlg, wxDialog)
    EVT_BUTTON(wxID_CANCEL, wxPleaseWaitDlg::OnCancel)
    EVT_CLOSE(wxPleaseWaitDlg::OnClose)
    EVT_SIZE(wxPleaseWaitDlg::OnSize)
    EVT_IDLE(wxPleaseWaitDlg::OnIdle)
wxEND_EVENT_TABLE()

wxPleaseWaitDlg::wxPleaseWaitDlg(const wxString& title, const wxString& message, wxWindow* parent, int flags,
                                 int minWidth, int minHeight)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      fit(this) {
    messageText = new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    if (flags & wxPLEASEWAIT_CAN_CANCEL)
        cancelButton = new wxButton(this, wxID_CANCEL, "Cancel");
    SetProperties(minWidth, minHeight);
    DoLayout();
    if (flags & wxPLEASEWAIT_SHOW) {
        Show();
        Raise();
    }
    // After showing, so that this dialog itself stays usable.
    if (flags & wxPLEASEWAIT_DISABLE_OTHERS)
        disabler = std::make_unique<wxWindowDisabler>(this);
}

wxPleaseWaitDlg::~wxPleaseWaitDlg() {
    // Give the other windows back before this one goes.
    disabler.reset();
}

void wxPleaseWaitDlg::SetProperties(int minWidth, int minHeight) {
    // Wide enough for the whole title beside the window manager's buttons, which draws it in a bold
    // font of about the toolkit's size.
    wxFont titleFont = GetFont();
    titleFont.MakeBold();
    wxClientDC dc(this);
    dc.SetFont(titleFont);
    const int titleWidth = dc.GetTextExtent(GetTitle()).x;
    minClient = wxSize(std::max(minWidth, titleWidth + kTitleBarRoom), minHeight);
    SetEscapeId(wxID_NONE);   // Escape must not close the box behind the transfer's back
}

void wxPleaseWaitDlg::DoLayout() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(messageText, 1, wxALL | wxALIGN_CENTRE_HORIZONTAL, 12);
    if (cancelButton)
        top->Add(cancelButton, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_CENTRE_HORIZONTAL, 10);
    top->SetMinSize(minClient);
    SetSizer(top);
    // Centred on the window whose transfer it is.
    fit.centreOnParent = true;
    fit.Fit();
}

void wxPleaseWaitDlg::OnSize(wxSizeEvent& event) { fit.OnSize(event); }

void wxPleaseWaitDlg::OnIdle(wxIdleEvent& event) { fit.OnIdle(event); }

bool wxPleaseWaitDlg::Update(const wxString& message) {
    if (!message.empty() && message != messageText->GetLabel()) {
        messageText->SetLabel(message);
        fit.Fit();
    }
    // Let painting and the Cancel click through; never nested in another yield.
    if (wxTheApp)
        wxTheApp->Yield(true);
    return !cancelled;
}

void wxPleaseWaitDlg::Resume() {
    cancelled = false;
    if (cancelButton)
        cancelButton->Enable();
}

wxString wxPleaseWaitDlg::GetMessage() const { return messageText->GetLabel(); }

void wxPleaseWaitDlg::MarkCancelled() {
    cancelled = true;
    if (cancelButton)
        cancelButton->Disable();
}

void wxPleaseWaitDlg::OnCancel(wxCommandEvent&) { MarkCancelled(); }

void wxPleaseWaitDlg::OnClose(wxCloseEvent& event) {
    // The owner deletes the dialog; the close box counts as Cancel.
    if (event.CanVeto())
        event.Veto();
    MarkCancelled();
}
