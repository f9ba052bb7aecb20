#include "shell/AppFrame.h"

#include "shell/ApplConfigMngr.h"

// Provisional main window; the full window is built on this.
AppFrame::AppFrame(wxWindow* parent, wxWindowID id, const wxString& title, wxString appFolder, const wxPoint& pos,
                   const wxSize& size, long)
    : wxFrame(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE) {
    config = new ApplConfigMngr;
    config->appFolder = appFolder;
    config->Initialize();
    SetTitle("QuorvanForms");
}
