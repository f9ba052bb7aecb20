#pragma once
// The main window: six picture buttons, three menus, the first-run question.
#include <wx/frame.h>

class ApplConfigMngr;

class AppFrame : public wxFrame {
public:
    AppFrame(wxWindow* parent, wxWindowID id, const wxString& title, wxString appFolder,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxDEFAULT_FRAME_STYLE);

    ApplConfigMngr* config = nullptr;  // never deleted: windows opened from here outlive this one
};
