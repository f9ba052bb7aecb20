#pragma once
// The about box: title, version, a notice and four links to the maker's pages.
#include <wx/dialog.h>

class AboutDialog : public wxDialog {
public:
    // Controls sit at fixed positions; nothing is set on the dialog beyond the arguments.
    AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);
};

// Opens the about box modally, centred on parent, and destroys it when it ends.
void ShowAboutBox(wxWindow* parent);

// Where the links lead.
extern const char* const kMakerSiteUrl;
extern const char* const kMakerForumUrl;
extern const char* const kWebSearchUrl;
