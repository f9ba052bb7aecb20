#include "kits/winfit/ClientFit.h"

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>

namespace winfit {

namespace {

// The toolkit keeps the sizes it measured before the window was realised (in the theme's default font,
// not the one the window shows); forgotten, they are measured again. Once only: a text field measured
// again comes out a little taller each time.
void ForgetBestSizes(wxWindow* window) {
    window->InvalidateBestSize();
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            ForgetBestSizes(child);
}

wxSize FrameOf(wxTopLevelWindow* window) { return window->GetSize() - window->GetClientSize(); }

} // namespace

ClientFit::ClientFit(wxTopLevelWindow* window, const wxSize& atLeastFrame, const wxPoint& wanted)
    : window(window), atLeastFrame(atLeastFrame), wanted(wanted) {}

wxSize ClientFit::Least() {
    if (beforeMeasure)
        beforeMeasure();
    return window->GetSizer() ? window->GetSizer()->GetMinSize() : window->GetClientSize();
}

wxSize ClientFit::Need() { return NeedFor(Least()); }

wxSize ClientFit::NeedFor(wxSize least) const {
    // The opening size is the window's first size only: later the user decides.
    if (atLeastFrame != wxDefaultSize && !settled)
        least.IncTo(window->WindowToClientSize(atLeastFrame));
    return least;
}

void ClientFit::Grow() { Refit(); }

void ClientFit::GrowTo(const wxSize& client) {
    wxSize want = window->GetClientSize();
    want.IncTo(client);
    const wxRect screen = wxDisplay(window).GetClientArea();
    wxSize size = window->ClientToWindowSize(want);
    size.DecTo(screen.GetSize());
    size.IncTo(window->GetSize());
    if (size == window->GetSize())
        return;
    window->SetSize(size);
    KeepOnScreen();
}

void ClientFit::HintLeast(const wxSize& least) {
    if (least == hintedLeast && FrameOf(window) == hintedFrame)
        return;
    hintedLeast = least;
    hintedFrame = FrameOf(window);
    window->SetMinClientSize(least);
}

void ClientFit::Fit() {
    const wxSize least = Least();
    wxSize need = NeedFor(least);
    // Once on the screen as it belongs, a window the user made larger stays so.
    if (settled)
        need.IncTo(window->GetClientSize());
    askedClient = need;
    askedFrame = FrameOf(window);
    if (window->GetParent())
        askedOver = window->GetParent()->GetScreenRect();
    hintedLeast = wxDefaultSize;
    HintLeast(least);
    // The whole window's size for that client area, not SetClientSize: on a window that cannot be
    // resized, GTK then gives the window its own idea of its size when it is shown.
    askedSize = window->ClientToWindowSize(need);
    window->SetSize(askedSize);
    window->Layout();
    KeepOnScreen();
}

void ClientFit::OnSize(wxSizeEvent& event) {
    // Short of the room asked for (the window manager's frame taken out of it while the window is
    // first shown): the layout stays as it is, partly hidden, until the window is sized again, rather
    // than squeezing controls below their size.
    const wxSize client = window->GetClientSize();
    if (gaveUp || (client.x >= askedClient.x && client.y >= askedClient.y) ||
        (settled && client.x >= hintedLeast.x && client.y >= hintedLeast.y))
        event.Skip();
    if (pending)
        return;
    pending = true;
    // After the event: the size handler is no place to resize the window.
    wxWeakRef<wxTopLevelWindow> alive(window);
    window->CallAfter([this, alive] {
        if (!alive)
            return;
        pending = false;
        Refit();
    });
}

void ClientFit::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (!pending)
        Refit();
}

void ClientFit::Refit() {
    if (window->IsBeingDeleted() || !window->IsShown())
        return;
    if (!measuredShown) {
        measuredShown = true;
        ForgetBestSizes(window);
    }
    const wxSize least = Least();
    const wxSize need = NeedFor(least);
    const wxSize client = window->GetClientSize();
    // A new frame: the window manager has framed the window (and placed it by the size it had then),
    // so it is sized and placed again; so is a window centred on a parent that has moved meanwhile (the
    // window manager places a new parent when it shows it), until it has once stood where it belongs:
    // then the user may move either. Otherwise a client area short of the need is mended.
    const bool placed = settled || !centreOnParent || !window->GetParent() ||
                        window->GetParent()->GetScreenRect() == askedOver;
    const bool same = FrameOf(window) == askedFrame && placed;
    if (same && client.x >= need.x && client.y >= need.y) {
        settled = true;
        // The controls measured again, or the frame's thickness learnt: the least size follows.
        HintLeast(least);
        return;
    }
    if (same && need == askedClient) {
        // Asked for already: on its way while the window still has the size asked for. Sized otherwise
        // meanwhile, it is asked again, a few times; then the layout makes do with the room there is
        // rather than wait for ever.
        if (window->GetSize() == askedSize || gaveUp)
            return;
        if (++asksAgain > kAsksAgain) {
            gaveUp = true;
            window->Layout();
            return;
        }
    } else {
        asksAgain = 0;
    }
    Fit();
}

void ClientFit::KeepOnScreen() {
    wxPoint from = wanted;
    wxWindow* parent = window->GetParent();
    if (settled) {
        // Where it stands now, the user may have moved it: only kept on the screen.
        from = window->GetPosition();
    } else if (centreOnParent && parent && parent->IsShown()) {
        const wxRect over = parent->GetScreenRect();
        from = over.GetPosition() + (over.GetSize() - window->GetSize()) / 2;
    } else if (wanted == wxDefaultPosition) {
        // Where the window manager is to place it, it has not done so before the window is shown.
        if (!window->IsShown())
            return;
        from = window->GetPosition();
    }
    const wxRect screen = wxDisplay(window).GetClientArea();
    const wxPoint at = OnScreen(screen, from, window->GetSize());
    if (at != window->GetPosition())
        window->Move(at);
}

wxPoint ClientFit::OnScreen(const wxRect& screen, wxPoint at, const wxSize& size) {
    at.x = std::max(screen.x, std::min(at.x, screen.GetRight() + 1 - size.x));
    at.y = std::max(screen.y, std::min(at.y, screen.GetBottom() + 1 - size.y));
    return at;
}

wxSize AtLeast(wxWindow* control, int width, int height) {
    wxSize size(width, height);
    size.IncTo(control->GetBestSize());
    return size;
}

} // namespace winfit
