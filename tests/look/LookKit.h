#pragma once
// Look checks of real windows on a screen with a window manager: the window lies wholly on the screen,
// every shown control lies inside its parent's client area at no less than its best size, and GTK
// printed no warning about negative sizes; resized through the window manager as a user does, the same
// holds at the least size, and the window's lists and text areas grow with it. Each window checked
// leaves its picture under the build folder (look/<name>.png).
//
// LOOK_DUMP=1 in the environment prints every control's place, size and needed size as it is checked.
//
//     look::Check(frame, "main_window");           // a shown frame, once the window manager placed it
//     look::CheckResizing(frame, "main_window");   // then shrunk, widened and given its size back
#include "tests/support/TestSupport.h"

#include <wx/dialog.h>
#include <wx/gdicmn.h>
#include <wx/testing.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxTextCtrl;
class wxTopLevelWindow;
class wxWindow;

namespace look {

// GTK's warnings, kept from the first call on (and still printed). Safe to call at any time.
void WatchGtkWarnings();
// The warnings about negative sizes printed since the last call.
std::vector<std::string> TakeNegativeSizeWarnings();

// The window as the screen shows it, the window manager's frame included; empty when not on screen.
wxRect FrameOnScreen(wxTopLevelWindow* window);
// A multi-line text field that shows all its text, no part of it scrolled away.
bool ShowsWholeText(wxTextCtrl* text);

// The part of the screen windows may use.
wxRect UsableScreen();

// Shows the window and waits until the window manager has framed and placed it and the toolkit
// agrees with the screen about where it is. False when it never got there (a hung test).
bool ShowPlaced(wxTopLevelWindow* window);

// The faults of one window, each a line naming the control: off the screen, outside its parent,
// smaller than its best size. Nothing when the window looks right.
std::vector<std::string> FaultsOf(wxTopLevelWindow* window);

// Shows and places the window, fails the test for each fault and each GTK warning about negative
// sizes since the last check, and saves its picture as look/<name>.png under the build folder.
void Check(wxTopLevelWindow* window, const std::string& name);

// True until the first window is shown by these helpers: a window manager frames the first window of
// a process differently (its frame's size is not known yet), so start-up checks need a fresh process.
bool NothingShownYet();

// Asks the window manager for a new size of a shown window, as a user's drag or `xdotool windowsize`
// does: the X window (frame excluded) by the given difference, or to a given size; the window manager
// keeps it within the window's size hints. Waits until the window has the size the hints allow and the
// toolkit has laid it out at that size. False when it never got there (a hung test).
bool ResizeAsUser(wxTopLevelWindow* window, const wxSize& xSize);
// The X window's size (the toolkit's window without the window manager's frame); empty when not shown.
wxSize XSizeOf(wxTopLevelWindow* window);
// True when the window manager lets the user change the window's size (its hints allow more than one).
bool UserResizable(wxTopLevelWindow* window);

// What a user sees of a resizable window: shrunk as far as it goes, every control is still whole (as
// Check asks); widened and made taller, each of its views (lists, list controls, multi-line texts and
// what `grows` adds) is larger than at the window's first size; pictures of both sizes are saved as
// look/<name>_min.png and look/<name>_wide.png. A window the user cannot resize keeps its size. The
// window gets its first size back at the end.
void CheckResizing(wxTopLevelWindow* window, const std::string& name, std::vector<wxWindow*> grows = {});
// The views of a window: lists, list controls and multi-line texts, shown.
std::vector<wxWindow*> ViewsOf(wxWindow* window);

// Saves a picture of a shown window with the window manager's frame (title bar included), that window
// alone; false when it could not be taken.
bool SavePicture(wxTopLevelWindow* window, const wxString& path);

// Picture folder under the build folder.
wxString PictureFolder();

// Modal dialogs while code runs: the kinds given to ShowForReal run for real, modally as the program runs
// them, and are checked from inside their modal loop, then answered; any other is answered by the
// expectations added as under wxTEST_DIALOG (a message box, a file dialog).
//
//     look::Modals modals(__FILE__, __LINE__, "settings");
//     modals.AddExpectation(yes);                        // wxExpectModal<wxMessageDialog> yes(wxYES);
//     modals.ShowForReal<AppSettingsDlg>("settings", [](AppSettingsDlg* d) { look::Click(d->saveButton); });
//     ... code that shows them ...
//     modals.Done();                                     // every expected dialog came
class Modals : public qtest::GTestModalHook {
public:
    Modals(const char* file, int line, const char* func);
    ~Modals() override;

    // The next dialog of type T runs for real; once shown it is checked as Check does, then act
    // answers it (a click that ends it, or nothing: it then ends with wxID_CANCEL).
    template <class T>
    void ShowForReal(const std::string& name, std::function<void(T*)> act) {
        AddRealRun(name, [](wxDialog* d) { return dynamic_cast<T*>(d) != nullptr; },
                   [act](wxDialog* d) { act(static_cast<T*>(d)); });
    }
    void Done();

protected:
    int Enter(wxDialog* dlg) override;

private:
    struct RealRun;
    void AddRealRun(const std::string& name, std::function<bool(wxDialog*)> matches,
                    std::function<void(wxDialog*)> act);
    std::vector<std::unique_ptr<RealRun>> runs;
};

} // namespace look
