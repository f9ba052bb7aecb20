#pragma once
// Look checks of real windows on a screen with a window manager: the window lies wholly on the screen,
// every shown control lies inside its parent's client area at no less than its best size, and GTK
// printed no warning about negative sizes. Each window checked leaves its picture under the build
// folder (look/<name>.png).
//
// LOOK_DUMP=1 in the environment prints every control's place, size and needed size as it is checked.
//
//     look::Check(frame, "main_window");           // a shown frame, once the window manager placed it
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
