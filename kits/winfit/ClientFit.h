#pragma once
// ClientFit: keeps a top-level window's client area as large as its content needs, and the window
// wholly on the screen. The window's least size is what its content needs (its sizer's minimum): a user
// may shrink a resizable window that far, never so far that a control is cut, and widen it at will.
//
// Under a window manager GTK learns how thick the window's frame is only once the window manager has
// framed it, and the controls' final sizes (fonts, theme) only once the window is realised: the first
// window of its kind in a run is sized for nothing around it and with the controls' provisional sizes,
// then loses the frame's room from its content. So the size is set from the content twice: in the
// window's layout step, and again from its size handler once those are known.
//
//     // member:      winfit::ClientFit fit{this, wxSize(360, 440), wxPoint(5, 0)};
//     // DoLayout:    SetSizer(sizer); fit.Fit();
//     // event table: EVT_SIZE(MyDlg::OnSize)   ->   void MyDlg::OnSize(wxSizeEvent& e) { fit.OnSize(e); }
//     //              EVT_IDLE(MyDlg::OnIdle)   ->   void MyDlg::OnIdle(wxIdleEvent& e) { fit.OnIdle(e); }
#include <wx/gdicmn.h>

#include <functional>

class wxSizeEvent;
class wxIdleEvent;
class wxTopLevelWindow;
class wxWindow;

namespace winfit {

// The design's size of a control, or more where this toolkit's control needs more to show its text
// (a larger font, a wider button).
wxSize AtLeast(wxWindow* control, int width, int height);

class ClientFit {
public:
    // atLeastFrame: the size of the whole window (frame included) it opens with, where the content
    // needs less; wanted: where the window's frame stands (wxDefaultPosition: where the window manager
    // puts it). Either is kept only as far as the screen allows.
    explicit ClientFit(wxTopLevelWindow* window, const wxSize& atLeastFrame = wxDefaultSize,
                       const wxPoint& wanted = wxDefaultPosition);

    // Runs before each measurement, for sizes the window derives from its controls' sizes (a common
    // width of labels).
    std::function<void()> beforeMeasure;
    // Centred on the parent window instead of at `wanted`, each time the window is sized.
    bool centreOnParent = false;

    // The client size the content needs: its sizer's minimum, from the controls' sizes as last measured.
    // The window is never smaller.
    wxSize Least();
    // The client size asked for: Least(), and the opening size until the window stood on the screen.
    wxSize Need();
    // Sizes the client area to Need() (never smaller than atLeastFrame allows) and keeps the window on
    // the screen. The layout step calls it once the sizer is set.
    void Fit();
    // After a change of the content (a longer message, say): the window grows where its content
    // needs more room now, and stays where it is.
    void Grow();
    // The client area at least this large, as far as the screen allows (for content outside the sizer,
    // a status bar's text); the least size stays as it is.
    void GrowTo(const wxSize& client);
    // For the window's size handler: fits again (after the event) when the client area is short of
    // what the content needs, once per frame thickness and need, so a window manager that refuses a
    // size is not asked again and again. While the window is first shown and its client area is short
    // of what was asked for, the layout is left as it was instead of squeezing the controls; later
    // any size from the least up is laid out (the user's).
    void OnSize(wxSizeEvent& event);
    // For the window's idle handler: the same check once the window is idle, since the controls'
    // sizes change when the toolkit applies their look, after the window was first sized.
    void OnIdle(wxIdleEvent& event);

    // The position of a frame of the given size at `at`, moved as little as keeps it on the screen
    // area (its top left corner inside the area when it is larger than that).
    static wxPoint OnScreen(const wxRect& screen, wxPoint at, const wxSize& size);

private:
    void Refit();
    // Need() for the least size measured already.
    wxSize NeedFor(wxSize least) const;
    void KeepOnScreen();
    // The least size as the window's size hint, again whenever it or the frame's thickness changed
    // (the toolkit keeps the hint as a whole window's size, which the frame's thickness is part of).
    void HintLeast(const wxSize& least);

    wxTopLevelWindow* window;
    wxSize atLeastFrame;
    wxPoint wanted;
    wxSize askedClient;   // what was last asked for, and with which frame thickness
    wxSize askedFrame;
    wxRect askedOver;     // the parent's place then
    wxSize askedSize;     // the whole window's size asked for
    wxSize hintedLeast;   // the least client size last given as the size hint, and with which frame
    wxSize hintedFrame;
    static constexpr int kAsksAgain = 3;
    int asksAgain = 0;    // times the same size was asked for again after the window was sized otherwise
    bool gaveUp = false;  // the window manager keeps the window smaller: laid out in what there is
    bool pending = false;
    bool measuredShown = false;  // the controls' sizes were measured on the screen
    bool settled = false;        // shown where and as large as it belongs, once
};

} // namespace winfit
