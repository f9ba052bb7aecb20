// The about box: fixed layout, the four links, and a real modal run opened the way the windows open it.
#include "exchange/AboutDialog.h"
#include "tests/shell/ShellTestKit.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/stattext.h>

using shelltest::WhenShown;

namespace {

// Returns null when no window has that id or the window found is no hyperlink, so callers ASSERT
// before using it.
wxHyperlinkCtrlBase* Link(wxWindow* dlg, int id) { return dynamic_cast<wxHyperlinkCtrlBase*>(dlg->FindWindow(id)); }

// Owns one dialog for a test. It is built at 350 by 200, the width the link-fit check relies on,
// and Destroy is called when the test's scope ends.
struct About {
    About() : d(new AboutDialog(nullptr, wxID_ANY, "About QuorvanConnect", wxDefaultPosition, wxSize(350, 200),
                                wxDEFAULT_DIALOG_STYLE)) {}
    ~About() { d->Destroy(); }
    AboutDialog* d;
};

} // namespace

TEST(AboutDialogTest, ControlsStandAtTheirPlaces) {
    About about;
    AboutDialog* d = about.d;
    auto* ok = dynamic_cast<wxButton*>(d->FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetLabel(), "OK");
    // OK sits at the top right of a box 350 wide.
    EXPECT_EQ(ok->GetPosition(), wxPoint(258, 8));

    // Creation order is keyboard order: OK, title, version, notice, then the four links.
    const wxWindowList& kids = d->GetChildren();
    // Exactly eight children: OK, three texts and four links. Any extra control would shift the
    // order checked below.
    ASSERT_EQ(kids.size(), 8u);
    auto it = kids.begin();
    EXPECT_EQ(*it++, ok);
    auto* title = dynamic_cast<wxStaticText*>(*it++);
    auto* version = dynamic_cast<wxStaticText*>(*it++);
    auto* notice = dynamic_cast<wxStaticText*>(*it++);
    ASSERT_TRUE(title && version && notice);
    EXPECT_EQ(title->GetLabel(), "Quorvan Connect");
    EXPECT_EQ(title->GetPosition(), wxPoint(12, 10));
    EXPECT_EQ(title->GetSize(), wxSize(170, 24));
    EXPECT_EQ(title->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    // The title's font is two points larger than the version text's.
    EXPECT_EQ(title->GetFont().GetPointSize(), version->GetFont().GetPointSize() + 2);
    EXPECT_EQ(version->GetLabel(), "Version 1.0.5");
    EXPECT_EQ(version->GetPosition(), wxPoint(50, 40));
    EXPECT_EQ(notice->GetPosition(), wxPoint(50, 60));
    EXPECT_FALSE(notice->GetLabel().empty());

    // Links 1 to 4 sit 20 pixels apart from y 80. Each row gives its expected colour, font style,
    // target address and tooltip.
    const struct {
        int id;
        int y;
        wxColour colour;
        bool underlined, bold;
        wxString url, tip;
    } links[] = {
        {1, 80, *wxBLUE, true, false, kMakerSiteUrl, kMakerSiteUrl},
        {2, 100, *wxBLUE, false, true, kMakerSiteUrl, "Middle click to open in new browser window"},
        {3, 120, *wxGREEN, false, true, kMakerForumUrl, "Right click for custom pop up menu"},
        {4, 140, *wxBLUE, true, false, "", "Click link for Yes, No, Cancel Dialog"},
    };
    for (const auto& l : links) {
        SCOPED_TRACE(l.id);
        wxHyperlinkCtrlBase* link = Link(d, l.id);
        ASSERT_NE(link, nullptr);
        // The link must also be the next child in order, keeping keyboard order as listed.
        EXPECT_EQ(link, *it++);
        EXPECT_EQ(link->GetPosition(), wxPoint(50, l.y));
        EXPECT_EQ(link->GetNormalColour(), l.colour);
        EXPECT_EQ(link->GetFont().GetUnderlined(), l.underlined);
        EXPECT_EQ(link->GetFont().GetWeight(), l.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        // Without an address the label is its own target.
        EXPECT_EQ(link->GetURL(), l.url.empty() ? link->GetLabel() : l.url);
        EXPECT_EQ(link->GetToolTipText(), l.tip);
        EXPECT_FALSE(link->GetLabel().empty());
        // The whole label fits, bold ones included, inside the box.
        EXPECT_GE(link->GetSize().x, link->GetTextExtent(link->GetLabel()).x);
        EXPECT_LE(link->GetRect().GetRight(), 350);
    }
    // Only link 2 is checked for the wxTAB_TRAVERSAL style.
    EXPECT_TRUE(Link(d, 2)->HasFlag(wxTAB_TRAVERSAL));
}

// Opened the callers' way on a window, focus on OK, pointer over a link, then closed by OK or the close box.
TEST(AboutDialogTest, OpenedCentredWithFocusOnOkAndClosable) {
    // Each pass opens the box on a fresh owner frame and closes it a different way, by OK or by
    // Close.
    for (bool byOk : {true, false}) {
        SCOPED_TRACE(byOk ? "OK" : "close box");
        auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(100, 80), wxSize(500, 400));
        owner->Show();
        qtest::Flush();

        wxWindow* focused = nullptr;
        wxWindow* okButton = nullptr;
        wxPoint offset;
        bool responsive = false;
        // The first callback drives the open box. The second holds it back until keyboard focus is
        // inside the box, so that focused records where the dialog placed it.
        WhenShown<AboutDialog> driver([&](AboutDialog* d) {
            okButton = d->FindWindow(wxID_OK);
            focused = wxWindow::FindFocus();
            const wxRect mine = d->GetScreenRect(), theirs = owner->GetScreenRect();
            // Centre of the box minus centre of the owner. Within 2 pixels on each axis allows for
            // rounding when the size is odd.
            offset = mine.GetPosition() + wxPoint(mine.width / 2, mine.height / 2) -
                     (theirs.GetPosition() + wxPoint(theirs.width / 2, theirs.height / 2));
            // The pointer over a link: the box goes on answering.
            wxHyperlinkCtrlBase* link = Link(d, 3);
            // Synthetic enter, motion and leave events go straight to link 3's handler. After
            // flushing, the box must still be modal and enabled.
            wxMouseEvent enter(wxEVT_ENTER_WINDOW), move(wxEVT_MOTION), leave(wxEVT_LEAVE_WINDOW);
            for (wxMouseEvent* e : {&enter, &move, &leave}) {
                e->SetEventObject(link);
                e->SetPosition(wxPoint(3, 3));
                link->GetEventHandler()->ProcessEvent(*e);
            }
            qtest::Flush();
            responsive = d->IsModal() && d->IsEnabled();
            if (byOk)
                shelltest::Click(okButton);
            else
                d->Close();
        }, [](AboutDialog* d) {
            // Driven once its focus has been placed.
            wxWindow* focus = wxWindow::FindFocus();
            return focus && wxGetTopLevelParent(focus) == d;
        });
        // Runs the modal loop and returns only after the driver has closed the box.
        ShowAboutBox(owner);
        EXPECT_FALSE(driver.timedOut);
        EXPECT_TRUE(driver.ran);
        ASSERT_NE(okButton, nullptr);
        EXPECT_EQ(focused, okButton);
        EXPECT_LE(std::abs(offset.x), 2);
        EXPECT_LE(std::abs(offset.y), 2);
        EXPECT_TRUE(responsive);
        qtest::Flush();
        // After a flush, no AboutDialog is left among the top-level windows, while the owner stays
        // shown.
        for (wxWindow* w : wxTopLevelWindows)
            EXPECT_EQ(dynamic_cast<AboutDialog*>(w), nullptr) << "the box is gone once its run ends";
        EXPECT_TRUE(owner->IsShown());
        owner->Destroy();
        qtest::Flush();
    }
}

// The address-less question link asks before anything opens; No and Cancel open nothing and keep the box.
TEST(AboutDialogTest, SearchLinkAsksYesNoCancelFirst) {
    // Both answers that decline must leave the box open, and the message dialog must be answered
    // instead of blocking the test.
    for (int answer : {wxID_NO, wxID_CANCEL}) {
        About about;
        wxHyperlinkCtrlBase* link = Link(about.d, 4);
        ASSERT_NE(link, nullptr);
        wxString asked;
        long style = 0;
        bool handled = false;
        // wxTEST_DIALOG runs the block and expects exactly the message dialog it raises, which the
        // lambda answers after recording its text and style.
        wxTEST_DIALOG(
            {
                wxHyperlinkEvent click(link, link->GetId(), link->GetURL());
                handled = link->GetEventHandler()->ProcessEvent(click);
            },
            shelltest::Answer<wxMessageDialog>([&](wxMessageDialog* d) {
                asked = d->GetMessage();
                style = d->GetMessageDialogStyle();
                return answer;
            }));
        EXPECT_TRUE(handled) << "the toolkit's own browser launch of the label text is not reached";
        // The question shown is the link's label itself, offered with Yes, No and Cancel.
        EXPECT_EQ(asked, link->GetLabel());
        EXPECT_TRUE((style & wxYES_NO) && (style & wxCANCEL));
    }
}
