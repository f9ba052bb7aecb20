/*
 * Implements the shared test helpers: temporary folders, whole-file reads and writes, a log target
 * that keeps messages, event-loop pumping, window pictures, simulated clicks and menu commands,
 * and a watchdog for named pipes. Flush and SettleUntil drive the loop through Round and
 * NativePending, with GTK and GLib functions looked up at run time. SaveWindowShot shows the
 * window, waits through SettleUntil until X reports it viewable, and repaints it. It then hands
 * the window's X id to SaveXWindowShot, which runs import asynchronously and again waits through
 * SettleUntil.
 */
#include "tests/support/TestSupport.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>

#include <wx/process.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace qtest {

TempDir::TempDir() {
    // mkdtemp swaps the six trailing X's for a unique name and creates the folder; on failure path
    // stays empty, so the destructor removes nothing.
    wxString base = wxFileName::GetTempDir() + "/qtest-XXXXXX";
    std::string tmpl = base.utf8_string();
    // mkdtemp writes the generated name into the buffer in place.
    char* made = mkdtemp(tmpl.data());
    path = made ? wxString::FromUTF8(made) : wxString();
}

TempDir::~TempDir() {
    if (!path.empty())
        wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
}

std::string ReadBytes(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened reads as "", the same as an empty file.
    out << in.rdbuf();
    return out.str();
}

bool WriteBytes(const wxString& path, const std::string& bytes) {
    std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or the write failed; an error on closing is not
    // seen.
    return static_cast<bool>(out);
}

bool FileExists(const wxString& path) { return wxFileName::FileExists(path); }

static wxString EnvOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return wxString::FromUTF8(v ? v : fallback);
}

wxString SourceDir() { return EnvOr("QUORVAN_SOURCE_DIR", "."); }
wxString BinaryDir() { return EnvOr("QUORVAN_BINARY_DIR", "."); }

// The replaced target comes back in the destructor, so nested captures must end in reverse order.
CapturedLog::CapturedLog() { previous = wxLog::SetActiveTarget(this); }

CapturedLog::~CapturedLog() { wxLog::SetActiveTarget(previous); }

bool CapturedLog::Contains(const wxString& text) const {
    for (const auto& m : messages)
        if (m.Contains(text))
            return true;
    return false;
}

// The level is dropped: every message that reaches this target is kept.
void CapturedLog::DoLogTextAtLevel(wxLogLevel, const wxString& msg) { messages.push_back(msg); }

namespace {

// GTK and GLib calls without their headers: the toolkit has them loaded already.
template <class F>
F Native(const char* name) {
    // RTLD_DEFAULT searches the libraries already loaded; a missing symbol yields null, which
    // every caller checks before calling.
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Waits until the X server has handled every request so far: its answers are then in GTK's queue.
void SyncDisplay() {
    static const auto getDefault = Native<void* (*)()>("gdk_display_get_default");
    static const auto sync = Native<void (*)(void*)>("gdk_display_sync");
    if (getDefault && sync)
        if (void* display = getDefault())
            sync(display);
}

bool NativePending() {
    // A null context means GLib's default main context.
    static const auto pending = Native<int (*)(void*)>("g_main_context_pending");
    return pending && pending(nullptr);
}

// One round of the event loop: GTK's events, the toolkit's pending events, one idle pass.
void Round() {
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
    wxYield();
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

} // namespace

void Flush() {
    wxStopWatch sw;
    // A window whose idle handler always asks for more would keep a pass busy for ever; a few
    // dozen rounds are far more than any action here needs.
    for (int round = 0; round < 50 && sw.Time() < kHangMs; ++round) {
        SyncDisplay();
        Round();
        SyncDisplay();
        // Checked after the second sync, so X answers that arrived during the round still count as
        // work left.
        if (!NativePending() && !(wxTheApp && wxTheApp->HasPendingEvents()))
            break;
    }
}

bool SettleUntil(const std::function<bool()>& cond, int timeoutMs) {
    wxStopWatch sw;
    while (!cond()) {
        if (sw.Time() > timeoutMs)
            return false;
        Round();
        // Sleeps only while GLib has nothing queued, so pending events are handled at once without
        // spinning on an idle loop.
        if (!NativePending())
            wxMilliSleep(2);
    }
    return true;
}

bool WaitUntil(const std::function<bool()>& cond, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void StillToolkit() {
    static const auto settings = Native<void* (*)()>("gtk_settings_get_default");
    static const auto set = Native<void (*)(void*, const char*, ...)>("g_object_set");
    if (settings && set)
        if (void* s = settings())
            set(s, "gtk-enable-animations", 0, static_cast<void*>(nullptr));
}

bool SaveWindowShot(wxWindow* window, const wxString& path) {
    wxWindow* top = wxGetTopLevelParent(window);
    static const auto gdkWindowOf = Native<void* (*)(void*)>("gtk_widget_get_window");
    static const auto xidOf = Native<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
    if (!top || !gdkWindowOf || !xidOf)
        return false;
    top->Show();
    top->Raise();
    Flush();
    void* gdkWindow = gdkWindowOf(top->GetHandle());
    const unsigned long xid = gdkWindow ? xidOf(gdkWindow) : 0;
    if (!xid)
        return false;
    // Mapped by the X server (and the window manager, when there is one) before it is painted.
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    // An ignoring handler keeps an X error, such as the window vanishing during the wait, from
    // reaching Xlib's default handler, which ends the process.
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    const bool viewable = SettleUntil([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(dpy, xid, &a) && a.map_state == IsViewable;
    });
    // Queued requests are flushed while the ignoring handler is still installed, so their errors
    // are also swallowed.
    XSync(dpy, False);
    XSetErrorHandler(previous);
    XCloseDisplay(dpy);
    if (!viewable)
        return false;
    // Mapping alone does not paint: the window is redrawn and the resulting events handled before
    // the picture is taken.
    top->Refresh();
    top->Update();
    Flush();
    return SaveXWindowShot(xid, path);
}

bool SaveXWindowShot(unsigned long xid, const wxString& path) {
    const std::string out = path.utf8_string();
    const std::string id = std::to_string(xid);
    const char* argv[] = {"import", "-window", id.c_str(), out.c_str(), nullptr};
    struct Capture : wxProcess {
        bool done = false;
        int status = -1;
        void OnTerminate(int, int code) override {
            done = true;
            status = code;
        }
    };
    // Heap-allocated because the process object must outlive this call when the capture times out.
    auto* capture = new Capture;
    if (wxExecute(argv, wxEXEC_ASYNC, capture) <= 0) {
        delete capture;
        return false;
    }
    // After Detach the process object deletes itself when import finally ends, so it is not
    // deleted here.
    if (!SettleUntil([&] { return capture->done; })) {
        capture->Detach();
        return false;
    }
    const bool ok = capture->status == 0 && FileExists(path);
    delete capture;
    return ok;
}

bool Click(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    return button->GetEventHandler()->ProcessEvent(event);
}

bool Menu(wxWindow* frame, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    return frame->GetEventHandler()->ProcessEvent(event);
}

bool WriteAppConfig(const wxString& folder, const std::string& settings) {
    return WriteBytes(folder + "/forms_cfg.ini",
                      "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<ApplConfig>\r\n<appSettings>\r\n" + settings +
                          "</appSettings>\r\n</ApplConfig>\r\n");
}

long EndedProcess() {
    const pid_t pid = fork();
    // The child ends at once; waitpid reaps it, so the pid names no live process until the system
    // reuses it.
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return static_cast<long>(pid);
}

PipeWatchdog::PipeWatchdog(const wxString& pipePath) : path(pipePath.utf8_string()) {
    // The thread waits up to kHangMs for stopped and returns without touching the pipe when the
    // destructor comes first.
    thread = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex);
        if (changed.wait_for(lock, std::chrono::milliseconds(kHangMs), [this] { return stopped; }))
            return;
        // Hung: every reader that comes to wait on it from now on is let go as well.
        do {
            // A non-blocking write open of a FIFO fails instead of waiting when no reader is
            // there; with a reader, the open and close give it end-of-file, and repeating every 50
            // ms also frees readers that arrive later.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        } while (!changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopped; }));
    });
}

PipeWatchdog::~PipeWatchdog() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex so the thread's predicate cannot miss it between its check and its
        // wait.
        stopped = true;
    }
    changed.notify_all();
    thread.join();
}

} // namespace qtest
