#pragma once
// What the updater's windows share: an icon, a message and the one button that ends the dialog (also
// Escape and the close box), and a timer for what the kind of notice does by itself.
#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxStaticBitmap;
class wxStaticText;
class wxTimerEvent;

namespace updater {

class UpdaterMessageDlg : public wxDialog {
protected:
    enum { ID_NOTICE_TIMER = 100 };

    UpdaterMessageDlg(wxWindow* parent, const wxString& title, const wxArtID& icon, const wxString& message,
                      int wrapWidth, wxWindowID buttonId, const wxString& buttonLabel);

    // Each tick of `timer`, which the kind of notice starts as it needs.
    virtual void OnTick() = 0;

    wxTimer timer;

private:
    void SetProperties();
    void DoLayout();
    void OnTimer(wxTimerEvent& event);

    int wrapWidth;
    wxStaticBitmap* iconBitmap;
    wxStaticText* messageLabel;
    wxButton* button;

    wxDECLARE_EVENT_TABLE();
};

} // namespace updater
