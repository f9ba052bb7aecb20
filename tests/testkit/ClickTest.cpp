// The tests' Click presses only what a user could press: a control that is disabled, not on the
// screen, or out of the visible area of its window fails the test that clicks it, and is not clicked.
#include "tests/support/TestSupport.h"

#include <gtest/gtest-spi.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/weakref.h>

namespace {

// Counts the button events one handler received. The count is the only evidence these tests have
// that a click reached the button, so each case starts a fresh one at zero.
struct Clicks {
    int count = 0;
};

// Makes an 80 by 30 button at the given spot whose every wxEVT_BUTTON adds one to clicks. The
// handler keeps the raw pointer, so the caller must keep the counter alive for as long as the
// button may be pressed.
wxButton* CountedButton(wxWindow* parent, const wxString& label, const wxPoint& at, Clicks* clicks) {
    auto* button = new wxButton(parent, wxID_ANY, label, at, wxSize(80, 30));
    button->Bind(wxEVT_BUTTON, [clicks](wxCommandEvent&) { ++clicks->count; });
    return button;
}

class ClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "Click", wxPoint(10, 10), wxSize(400, 300));
        frame->Show();
        qtest::Flush();
    }
    // The frame is held through a weak reference, which reads null once wxWidgets has destroyed
    // it. The loop in the second test calls TearDown and SetUp itself, and gtest calls TearDown
    // once more at the end.
    void TearDown() override {
        if (frame)
            frame->Destroy();
        qtest::Flush();
    }
    wxWeakRef<wxFrame> frame;
};

TEST_F(ClickTest, AControlAUserCanPressIsClicked) {
    Clicks clicks;
    wxButton* button = CountedButton(frame, "Go", wxPoint(20, 20), &clicks);
    qtest::Flush();
    // An empty reason is what WhyUnreachable gives for a control a user can press. Only then does
    // Click return true and run the handler exactly once.
    EXPECT_EQ(qtest::WhyUnreachable(button), "");
    EXPECT_TRUE(qtest::Click(button));
    EXPECT_EQ(clicks.count, 1);
}

TEST_F(ClickTest, AControlAUserCannotPressFailsTheTestAndIsNotClicked) {
    struct Case {
        const char* what;
        std::function<wxButton*(wxFrame*, Clicks*)> make;
        const char* why;
    };
    // Each case builds one button a user cannot press and names a piece of the failure message
    // Click must report; EXPECT_NONFATAL_FAILURE only checks that the message contains that piece.
    const Case cases[] = {
        {"disabled",
         [](wxFrame* f, Clicks* c) {
             wxButton* b = CountedButton(f, "Disabled", wxPoint(20, 20), c);
             b->Disable();
             return b;
         },
         "a user cannot click \"Disabled\" (button): it is disabled"},
        {"in a disabled panel",
         [](wxFrame* f, Clicks* c) {
             auto* panel = new wxPanel(f, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
             wxButton* b = CountedButton(panel, "Inside", wxPoint(20, 20), c);
             // Only the panel is disabled, not the button, so the check must look at the button's
             // parents too.
             panel->Disable();
             return b;
         },
         "it is disabled"},
        {"hidden",
         [](wxFrame* f, Clicks* c) {
             wxButton* b = CountedButton(f, "Hidden", wxPoint(20, 20), c);
             b->Hide();
             return b;
         },
         "a user cannot click \"Hidden\" (button): it is not shown on the screen"},
        {"on a window not shown",
         [](wxFrame* f, Clicks* c) {
             // This frame is never shown, so the button is not hidden itself; only the window
             // holding it stays off the screen.
             auto* other = new wxFrame(f, wxID_ANY, "Never shown", wxDefaultPosition, wxSize(300, 200));
             return CountedButton(other, "Unseen", wxPoint(20, 20), c);
         },
         "it is not shown on the screen"},
        {"on a notebook page that is not on show",
         [](wxFrame* f, Clicks* c) {
             // A notebook shows its first page, so the second page and the button on it stay
             // hidden.
             auto* book = new wxNotebook(f, wxID_ANY, wxPoint(0, 0), wxSize(380, 250));
             book->AddPage(new wxPanel(book), "First");
             auto* second = new wxPanel(book);
             book->AddPage(second, "Second");
             return CountedButton(second, "Behind", wxPoint(20, 20), c);
         },
         "it is not shown on the screen"},
        {"beyond its window's client area",
         [](wxFrame* f, Clicks* c) { return CountedButton(f, "Beyond", wxPoint(600, 20), c); },
         "it lies outside the visible area of its window"},
        {"beyond the panel that holds it",
         [](wxFrame* f, Clicks* c) {
             auto* panel = new wxPanel(f, wxID_ANY, wxPoint(0, 0), wxSize(100, 60));
             // The button spans y 50 to 80 but the panel is only 60 tall, so its lower 20 pixels
             // are clipped even though the frame itself has room.
             return CountedButton(panel, "Clipped", wxPoint(20, 50), c);
         },
         "it lies outside the visible area of the window holding it"},
        {"off the screen",
         [](wxFrame* f, Clicks* c) {
             // Only 50 pixels of the frame stay on the display, and the button starts 100 pixels
             // in, past the right edge of the screen.
             f->Move(wxPoint(wxGetDisplaySize().x - 50, 10));
             return CountedButton(f, "Off", wxPoint(100, 20), c);
         },
         "it lies off the screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh frame for each case, so a moved frame or an extra window from one case cannot
        // affect the next.
        TearDown();
        SetUp();
        Clicks clicks;
        wxButton* button = c.make(frame, &clicks);
        qtest::Flush();
        // It starts true, so EXPECT_FALSE can only pass if Click really returned false.
        bool clicked = true;
        EXPECT_NONFATAL_FAILURE(clicked = qtest::Click(button), c.why);
        EXPECT_FALSE(clicked);
        EXPECT_EQ(clicks.count, 0) << "not clicked";
        // A test that means to send such a click says so.
        EXPECT_TRUE(qtest::ClickUnreachable(button));
        // ClickUnreachable sends the click anyway, so the count goes from 0 to 1.
        EXPECT_EQ(clicks.count, 1);
    }
}

} // namespace
