#pragma once
// wxPleaseWaitDlg: the small modeless "please wait" box shown while a transfer runs.
//     auto* dlg = new wxPleaseWaitDlg("Quorvan Connect", "Downloading, please wait...", this,
//                                     wxPLEASEWAIT_FLAGS_ALL /*7*/, 200, 60);
//     ... every tick: if (!dlg->Update(wxEmptyString)) { /* Cancel was pressed */ }
//     delete dlg;   // gives the other windows back
#include "kits/winfit/ClientFit.h"

#include <wx/dialog.h>

#include <memory>

class wxButton;
class wxStaticText;
class wxWindowDisabler;
class wxSizeEvent;
class wxIdleEvent;

enum {
    wxPLEASEWAIT_DISABLE_OTHERS = 1,  // every other window of the program disabled while it exists
    wxPLEASEWAIT_CAN_CANCEL = 2,      // a Cancel button
    wxPLEASEWAIT_SHOW = 4,            // shown at once
    wxPLEASEWAIT_FLAGS_ALL = 7
};

class wxPleaseWaitDlg : public wxDialog {
public:
    // Centred on parent (or the screen), at least minWidth x minHeight.
    wxPleaseWaitDlg(const wxString& title, const wxString& message, wxWindow* parent, int flags,
                    int minWidth, int minHeight);
    ~wxPleaseWaitDlg() override;

    // Shows message ("" keeps the shown one) and lets pending events and painting run.
    // Returns false once Cancel has been pressed (or the close box used).
    bool Update(const wxString& message);
    // The window's own repaint stays reachable; no default message above, so a
    // bare Update() can never be mistaken for the Cancel check.
    using wxDialog::Update;
    // Undoes the cancelled state and enables Cancel again.
    void Resume();
    bool WasCancelled() const { return cancelled; }

    wxButton* GetCancelButton() const { return cancelButton; }
    wxString GetMessage() const;

private:
    void SetProperties(int minWidth, int minHeight);
    void DoLayout();
    void MarkCancelled();
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);

    wxStaticText* messageText = nullptr;
    wxButton* cancelButton = nullptr;
    std::unique_ptr<wxWindowDisabler> disabler;
    bool cancelled = false;
    wxSize minClient;          // the caller's minimum, widened for the title
    winfit::ClientFit fit;     // sized from its content, centred on its parent

    wxDECLARE_EVENT_TABLE();
};
