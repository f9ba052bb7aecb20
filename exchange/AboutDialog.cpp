#include "exchange/AboutDialog.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>

const char* const kMakerSiteUrl = "https://www.quorvan.com/";
const char* const kMakerForumUrl = "https://www.quorvan.com/forums/";
const char* const kWebSearchUrl = "https://duckduckgo.com/";

namespace {

const char* const kSearchQuestion = "Search the web in this window?";

// Colour, underline and weight of a link label, applied to its own font.
void StyleLink(wxGenericHyperlinkCtrl* link, const wxColour& colour, bool underlined, bool bold) {
    link->SetNormalColour(colour);
    link->SetVisitedColour(colour);
    wxFont font = link->GetFont();
    font.SetUnderlined(underlined);
    font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    link->SetFont(font);
    // Created at the size of its former font: a bold label would be cut off.
    link->SetInitialSize();
    link->Refresh();
}

} // namespace

AboutDialog::AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    auto* ok = new wxButton(this, wxID_OK, "OK", wxPoint(258, 8));

    auto* heading = new wxStaticText(this, wxID_ANY, "Quorvan Connect", wxPoint(12, 10), wxSize(170, 24));
    wxFont headingFont = heading->GetFont();
    headingFont.SetPointSize(headingFont.GetPointSize() + 2);
    headingFont.MakeBold();
    heading->SetFont(headingFont);

    new wxStaticText(this, wxID_ANY, "Version 1.0.5", wxPoint(50, 40));
    new wxStaticText(this, wxID_ANY, "Copyright (c) Quorvan Technologies", wxPoint(50, 60));

    // The generic link control draws colour, weight and underline exactly as set, which the GTK link
    // button does not. It needs one alignment flag; at its natural size that changes nothing.
    auto* site = new wxGenericHyperlinkCtrl(this, 1, "Quorvan Technologies", kMakerSiteUrl, wxPoint(50, 80),
                                     wxDefaultSize, wxHL_ALIGN_LEFT);
    StyleLink(site, wxTheColourDatabase->Find("BLUE"), true, false);
    site->SetToolTip(kMakerSiteUrl);

    auto* host = new wxGenericHyperlinkCtrl(this, 2, "www.quorvan.com", kMakerSiteUrl, wxPoint(50, 100), wxDefaultSize,
                                     wxHL_ALIGN_LEFT | wxTAB_TRAVERSAL);
    StyleLink(host, wxTheColourDatabase->Find("BLUE"), false, true);
    host->SetToolTip("Middle click to open in new browser window");

    // The context menu is what the tooltip promises on a right click (copy the address).
    auto* forum = new wxGenericHyperlinkCtrl(this, 3, "Quorvan forums", kMakerForumUrl, wxPoint(50, 120), wxDefaultSize,
                                      wxHL_ALIGN_LEFT | wxHL_CONTEXTMENU);
    StyleLink(forum, wxTheColourDatabase->Find("GREEN"), false, true);
    forum->SetToolTip("Right click for custom pop up menu");

    // No address: the question is its own target, so a click asks it instead of handing it to a browser.
    auto* search = new wxGenericHyperlinkCtrl(this, 4, kSearchQuestion, wxEmptyString, wxPoint(50, 140), wxDefaultSize,
                                       wxHL_ALIGN_LEFT);
    StyleLink(search, wxTheColourDatabase->Find("BLUE"), true, false);
    search->SetToolTip("Click link for Yes, No, Cancel Dialog");
    search->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) {
        if (wxMessageBox(kSearchQuestion, "Confirm", wxYES_NO | wxCANCEL, this) == wxYES)
            wxLaunchDefaultBrowser(kWebSearchUrl);
    });

    ok->SetDefault();
    ok->SetFocus();
}

void ShowAboutBox(wxWindow* parent) {
    AboutDialog about(parent, wxID_ANY, "About QuorvanConnect", wxDefaultPosition, wxSize(350, 200),
                      wxDEFAULT_DIALOG_STYLE);
    about.CentreOnParent(wxBOTH);
    about.ShowModal();
}
