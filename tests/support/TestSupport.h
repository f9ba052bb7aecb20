#pragma once
// Shared helpers of the test programs: temp folders, file bytes, captured toolkit log, modal-dialog hook.
#include <gtest/gtest.h>
#include <wx/string.h>
#include <wx/log.h>
#include <wx/testing.h>

class wxWindow;
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Readable wxString values in GoogleTest messages.
inline void PrintTo(const wxString& s, std::ostream* os) { *os << '"' << s.utf8_string() << '"'; }

namespace qtest {

// A fresh folder under the system temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const wxString& Path() const { return path; }
    wxString File(const wxString& name) const { return path + "/" + name; }
private:
    wxString path;
};

std::string ReadBytes(const wxString& path);
bool WriteBytes(const wxString& path, const std::string& bytes);
bool FileExists(const wxString& path);
// The source tree (for fixtures), as the build passes it to the tests.
wxString SourceDir();
wxString BinaryDir();

// Replaces the toolkit's log target for its lifetime and keeps every message instead of showing it.
class CapturedLog : public wxLog {
public:
    CapturedLog();
    ~CapturedLog() override;
    std::vector<wxString> messages;
    bool Contains(const wxString& text) const;
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override;
private:
    wxLog* previous;
};

// The bound of every wait on a condition: long enough for a loaded machine under sanitizers, so
// that it only ends a test that hangs. A wait never ends a test that is merely slow.
constexpr int kHangMs = 60000;

// Lets the toolkit finish what a simulated action started: waits until the X server has answered
// everything asked so far, then handles GTK's events, the toolkit's pending events and its idle
// time (deferred deletions, CallAfter) until nothing is left to do. No clock involved.
void Flush();

// Runs the event loop until cond holds; false when timeoutMs passed first (a hung test).
bool SettleUntil(const std::function<bool()>& cond, int timeoutMs = kHangMs);

// The same for a test thread without windows: polls cond until it holds.
bool WaitUntil(const std::function<bool()>& cond, int timeoutMs = kHangMs);

// Saves a picture of a shown window's top-level window as a PNG: its own X window only, never the
// screen other windows share, once it is on the screen and painted. False when it could not be
// taken (ImageMagick's import missing, or the window never showed).
bool SaveWindowShot(wxWindow* window, const wxString& path);

// Saves a picture of one X window (by its id) as a PNG with ImageMagick's import, run asynchronously so
// that a capture that hangs ends only its own wait. False when it could not be taken.
bool SaveXWindowShot(unsigned long xid, const wxString& path);

// Guards calls that must not wait on the named pipe at path: once the hang bound has passed, a writer
// opens and closes the pipe again and again, which lets every reader waiting on it go, so that the
// test fails instead of hanging. Destruction stops it.
class PipeWatchdog {
public:
    explicit PipeWatchdog(const wxString& path);
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

private:
    std::string path;
    std::mutex mutex;
    std::condition_variable changed;
    bool stopped = false;
    std::thread thread;
};

// A button click as the toolkit sends it: from the button, up to its window. Only what a user could
// press: a control that is disabled, not on the screen, or whose middle lies outside the windows that
// hold it or off the screen, fails the test (naming it and why) and is not clicked (false).
bool Click(wxWindow* button);
// Why a user could not press control ("it is disabled", ...); empty when they could.
wxString WhyUnreachable(wxWindow* control);
// The click event of a control sent whatever its state, for a test that checks that a click a user
// cannot make (a disabled or hidden control) does nothing.
bool ClickUnreachable(wxWindow* button);
// A menu command sent to the frame.
bool Menu(wxWindow* frame, int id);

// Writes "forms_cfg.ini" in folder with the given appSettings children (raw XML, one element per line).
bool WriteAppConfig(const wxString& folder, const std::string& settings);

// The process id of a process that has ended (and been reaped): a pid no live process has.
long EndedProcess();

// Turns off the theme's animations (ticks and dots fading in), so that a window is painted in its
// final state at once. Called once by the windowed test entry.
void StillToolkit();

// Answers a modal dialog of type T with whatever the function does (read or fill the dialog) and returns.
template <class T>
class Answer : public wxExpectModalBase<T, Answer<T>> {
public:
    explicit Answer(std::function<int(T*)> fn) : fn(std::move(fn)) {}

protected:
    int OnInvoked(T* dlg) const override { return fn(dlg); }

private:
    std::function<int(T*)> fn;
};

// Modal dialog hook whose failures fail the running GoogleTest case.
class GTestModalHook : public wxTestingModalHook {
public:
    GTestModalHook(const char* file, int line, const char* func)
        : wxTestingModalHook(file, line, func) {}
protected:
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};

} // namespace qtest

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS qtest::GTestModalHook
