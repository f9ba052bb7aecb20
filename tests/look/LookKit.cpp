#include "tests/look/LookKit.h"

#include <wx/bookctrl.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/process.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>

namespace look {

namespace {

template <class F>
F Native(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// ---- GTK's log ----

std::mutex warningsMutex;
std::vector<std::string> negativeWarnings;

// GLib's structured log writer, without GLib's headers: GTK logs its warnings through it.
struct LogField {
    const char* key;
    const void* value;
    long length;  // -1: a nul-terminated string
};
using LogWriter = int (*)(int level, const LogField* fields, size_t count, void* data);

int OnGtkLog(int level, const LogField* fields, size_t count, void* data) {
    static const auto writeDefault = Native<LogWriter>("g_log_writer_default");
    std::string domain, message;
    for (size_t i = 0; i < count; ++i) {
        const char* value = static_cast<const char*>(fields[i].value);
        const std::string text = fields[i].length < 0 ? std::string(value ? value : "")
                                                      : std::string(value, static_cast<size_t>(fields[i].length));
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
            domain = text;
        else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
            message = text;
    }
    if ((domain == "Gtk" || domain == "Gdk") &&
        (message.find("Negative") != std::string::npos || message.find("negative") != std::string::npos ||
         message.find("size >= 0") != std::string::npos)) {
        std::lock_guard<std::mutex> lock(warningsMutex);
        negativeWarnings.push_back(message);
    }
    return writeDefault ? writeDefault(level, fields, count, data) : 1;
}

// ---- X ----

unsigned long XidOf(wxWindow* window) {
    static const auto gdkWindowOf = Native<void* (*)(void*)>("gtk_widget_get_window");
    static const auto xidOf = Native<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
    if (!window || !gdkWindowOf || !xidOf)
        return 0;
    void* gdkWindow = gdkWindowOf(window->GetHandle());
    return gdkWindow ? xidOf(gdkWindow) : 0;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A connection of our own, so that the toolkit's is left alone.
class XConnection {
public:
    XConnection() : dpy(XOpenDisplay(nullptr)) {
        if (dpy)
            previous = XSetErrorHandler(IgnoreXError);
    }
    ~XConnection() {
        if (dpy) {
            XSync(dpy, False);
            XSetErrorHandler(previous);
            XCloseDisplay(dpy);
        }
    }
    Display* dpy;

private:
    XErrorHandler previous = nullptr;
};

// The window's frame extents as the window manager set them (left, right, top, bottom); false
// while it has not framed the window yet.
bool FrameExtents(Display* dpy, unsigned long xid, long extents[4]) {
    const Atom prop = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, xid, prop, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return false;
    const bool ok = type == XA_CARDINAL && format == 32 && count == 4;
    if (ok)
        for (int i = 0; i < 4; ++i)
            extents[i] = reinterpret_cast<long*>(data)[i];
    XFree(data);
    return ok;
}

// The window manager's frame around a top-level window: the ancestor just below the root.
unsigned long FrameWindow(Display* dpy, unsigned long xid) {
    Window current = xid;
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, current, &root, &parent, &children, &count))
            return xid;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return current;
        current = parent;
    }
}

bool Viewable(Display* dpy, unsigned long xid) {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, xid, &a) && a.map_state == IsViewable;
}

// ---- the controls ----

std::string Describe(wxWindow* w) {
    std::ostringstream out;
    out << wxString(w->GetClassInfo()->GetClassName()).utf8_string();
    const wxString label = w->GetLabel();
    if (!label.empty())
        out << " \"" << label.Left(40).utf8_string() << (label.length() > 40 ? "..." : "") << '"';
    else if (!w->GetName().empty())
        out << " (" << w->GetName().utf8_string() << ')';
    return out.str();
}

std::string Text(const wxRect& r) {
    std::ostringstream out;
    out << r.width << 'x' << r.height << " at (" << r.x << ", " << r.y << ')';
    return out.str();
}

// What a one-line text field needs to show a line of its text: the line's height in the field's own
// font, with the theme's padding and border around it. (The toolkit's best size of a text field does
// not tell: asked again it grows with the size the field has.)
wxSize TextFieldNeed(wxTextCtrl* text) {
    struct Border {
        int16_t left, right, top, bottom;
    };
    static const auto context = Native<void* (*)(void*)>("gtk_widget_get_style_context");
    static const auto state = Native<int (*)(void*)>("gtk_style_context_get_state");
    static const auto padding = Native<void (*)(void*, int, Border*)>("gtk_style_context_get_padding");
    static const auto border = Native<void (*)(void*, int, Border*)>("gtk_style_context_get_border");
    static const auto layoutOf = Native<void* (*)(void*)>("gtk_entry_get_layout");
    static const auto pixelSize = Native<void (*)(void*, int*, int*)>("pango_layout_get_pixel_size");
    void* entry = text->GetHandle();
    if (!context || !state || !padding || !border || !layoutOf || !pixelSize || !entry)
        return text->GetBestSize();
    void* style = context(entry);
    Border pad{}, frame{};
    padding(style, state(style), &pad);
    border(style, state(style), &frame);
    int w = 0, h = 0;
    pixelSize(layoutOf(entry), &w, &h);
    return wxSize(h + pad.left + pad.right + frame.left + frame.right,
                  h + pad.top + pad.bottom + frame.top + frame.bottom);
}

// The size a control must not fall below: its best size; for a one-line text field, whose text
// scrolls sideways, one line of its text.
wxSize Needed(wxWindow* w) {
    if (auto* text = dynamic_cast<wxTextCtrl*>(w); text && !text->IsMultiLine())
        return TextFieldNeed(text);
    return w->GetBestSize();
}

// Views whose content scrolls: their best size is the size of all of it, which they need not show.
bool Scrolls(wxWindow* w) {
    if (dynamic_cast<wxListBox*>(w) || dynamic_cast<wxListCtrl*>(w) || dynamic_cast<wxTreeCtrl*>(w) ||
        dynamic_cast<wxScrollHelperBase*>(w))
        return true;
    auto* text = dynamic_cast<wxTextCtrl*>(w);
    return text && text->IsMultiLine();
}

// Plain containers: their content is checked control by control.
bool IsContainer(wxWindow* w) {
    return !dynamic_cast<wxControl*>(w) || dynamic_cast<wxStaticBox*>(w) || dynamic_cast<wxBookCtrlBase*>(w);
}

// Placed by the frame outside its client area.
bool FramePart(wxWindow* w) {
    return dynamic_cast<wxMenuBar*>(w) || dynamic_cast<wxStatusBar*>(w) || dynamic_cast<wxToolBar*>(w);
}

// Where a window's children may lie: its client area; for a scrolled window the whole area it scrolls
// over. Positions are the toolkit's own (what its layout gave), not GTK's, which follow a moment later.
wxRect ChildArea(wxWindow* parent) {
    if (dynamic_cast<wxScrollHelperBase*>(parent))
        return wxRect(wxPoint(0, 0), parent->GetVirtualSize());
    return wxRect(wxPoint(0, 0), parent->GetClientSize());
}

void CheckChildren(wxWindow* parent, const std::string& path, std::vector<std::string>* faults) {
    const wxRect area = ChildArea(parent);
    auto* scrolled = dynamic_cast<wxScrollHelperBase*>(parent);
    // A notebook places its pages beside its tabs itself; a page only has to fit in it.
    const bool book = dynamic_cast<wxBookCtrlBase*>(parent) != nullptr;
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown() || FramePart(child))
            continue;
        wxRect r = child->GetRect();
        if (scrolled)
            r.SetPosition(scrolled->CalcUnscrolledPosition(r.GetPosition()));
        const std::string where = path + " > " + Describe(child);
        if (getenv("LOOK_DUMP"))
            fprintf(stderr, "  %s: %s best %dx%d min %dx%d\n", where.c_str(), Text(r).c_str(), Needed(child).x,
                    Needed(child).y, child->GetMinSize().x, child->GetMinSize().y);
        const bool inside = book ? r.width <= parent->GetSize().x && r.height <= parent->GetSize().y
                                 : area.Contains(r);
        if (!inside)
            faults->push_back(where + ": " + Text(r) + " lies outside its parent's client area " + Text(area));
        if (!Scrolls(child) && !dynamic_cast<wxBookCtrlBase*>(child) &&
            (dynamic_cast<wxControl*>(child) || child->GetChildren().empty())) {
            const wxSize best = Needed(child);
            if (r.width < best.x || r.height < best.y) {
                std::ostringstream out;
                out << where << ": " << Text(r) << " is smaller than its best size " << best.x << 'x' << best.y;
                faults->push_back(out.str());
            }
        }
        if (IsContainer(child))
            CheckChildren(child, where, faults);
    }
}

bool anythingShown = false;

// GTK's warnings are watched from before the first window of the test program, so that none printed
// while a window is first shown goes unseen.
class WarningsWatch : public ::testing::Environment {
public:
    void SetUp() override { WatchGtkWarnings(); }
};
::testing::Environment* const watch = ::testing::AddGlobalTestEnvironment(new WarningsWatch);

} // namespace

void WatchGtkWarnings() {
    static bool installed = false;
    if (installed)
        return;
    // Once per process (GLib allows no second writer), before the first window.
    static const auto setWriter = Native<void (*)(LogWriter, void*, void (*)(void*))>("g_log_set_writer_func");
    if (setWriter)
        setWriter(OnGtkLog, nullptr, nullptr);
    installed = true;
}

std::vector<std::string> TakeNegativeSizeWarnings() {
    std::lock_guard<std::mutex> lock(warningsMutex);
    std::vector<std::string> out;
    out.swap(negativeWarnings);
    return out;
}

wxRect FrameOnScreen(wxTopLevelWindow* window) {
    const unsigned long xid = XidOf(window);
    XConnection x;
    if (!xid || !x.dpy || !Viewable(x.dpy, xid))
        return wxRect();
    long extents[4] = {0, 0, 0, 0};
    FrameExtents(x.dpy, xid, extents);
    XWindowAttributes a;
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XGetWindowAttributes(x.dpy, xid, &a) ||
        !XTranslateCoordinates(x.dpy, xid, DefaultRootWindow(x.dpy), 0, 0, &rootX, &rootY, &child))
        return wxRect();
    return wxRect(rootX - extents[0], rootY - extents[2], a.width + extents[0] + extents[1],
                  a.height + extents[2] + extents[3]);
}

bool ShowsWholeText(wxTextCtrl* text) {
    // A multi-line field is GTK's text view in a scrolled window; its vertical adjustment spans the
    // whole text, of which the page is what shows.
    static const auto vadjustment = Native<void* (*)(void*)>("gtk_scrolled_window_get_vadjustment");
    static const auto upper = Native<double (*)(void*)>("gtk_adjustment_get_upper");
    static const auto page = Native<double (*)(void*)>("gtk_adjustment_get_page_size");
    if (!text->IsMultiLine() || !vadjustment || !upper || !page)
        return false;
    void* adjustment = vadjustment(text->GetHandle());
    return adjustment && upper(adjustment) <= page(adjustment) + 0.5;
}

wxRect UsableScreen() { return wxDisplay(0u).GetClientArea(); }

bool ShowPlaced(wxTopLevelWindow* window) {
    WatchGtkWarnings();
    anythingShown = true;
    window->Show();
    window->Raise();
    const unsigned long xid = XidOf(window);
    XConnection x;
    if (!xid || !x.dpy)
        return false;
    // Placed: framed by the window manager, on the screen, and where the toolkit means it to be (a
    // size or place the toolkit still waits for shows as a difference).
    return qtest::SettleUntil([&] {
        long extents[4];
        if (!Viewable(x.dpy, xid) || !FrameExtents(x.dpy, xid, extents))
            return false;
        qtest::Flush();
        const wxRect shown = FrameOnScreen(window);
        return shown == wxRect(window->GetPosition(), window->GetSize());
    });
}

std::vector<std::string> FaultsOf(wxTopLevelWindow* window) {
    std::vector<std::string> faults;
    const std::string name = Describe(window);
    const wxRect frame = FrameOnScreen(window);
    const wxRect screen = UsableScreen();
    if (frame.IsEmpty())
        faults.push_back(name + " is not on the screen");
    else if (!screen.Contains(frame))
        faults.push_back(name + ": its frame " + Text(frame) + " does not lie wholly on the screen " + Text(screen));
    CheckChildren(window, name, &faults);
    return faults;
}

wxString PictureFolder() {
    const wxString folder = qtest::BinaryDir() + "/look";
    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    return folder;
}

void Check(wxTopLevelWindow* window, const std::string& name) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(ShowPlaced(window)) << name << " never came on the screen where the toolkit put it";
    fprintf(stderr, "look: %s: frame %s, client %dx%d\n", name.c_str(), Text(FrameOnScreen(window)).c_str(),
            window->GetClientSize().x, window->GetClientSize().y);
    for (const std::string& fault : FaultsOf(window))
        ADD_FAILURE() << fault;
    for (const std::string& warning : TakeNegativeSizeWarnings())
        ADD_FAILURE() << "GTK: " << warning;
    const wxString picture = PictureFolder() + "/" + wxString::FromUTF8(name) + ".png";
    EXPECT_TRUE(SavePicture(window, picture)) << "no picture of " << name;
}

namespace {

// The least and the largest size the window's size hints allow its X window.
void SizeHints(Display* dpy, unsigned long xid, wxSize* least, wxSize* most) {
    *least = wxSize(1, 1);
    *most = wxSize(INT_MAX, INT_MAX);
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(dpy, xid, &hints, &supplied))
        return;
    if (hints.flags & PMinSize)
        *least = wxSize(std::max(1, hints.min_width), std::max(1, hints.min_height));
    if (hints.flags & PMaxSize)
        *most = wxSize(std::max(1, hints.max_width), std::max(1, hints.max_height));
}

void CollectViews(wxWindow* parent, std::vector<wxWindow*>* views) {
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShownOnScreen())
            continue;
        // A view is a control; a scrolled panel holds controls.
        if (Scrolls(child) && dynamic_cast<wxControl*>(child)) {
            views->push_back(child);
            continue;
        }
        CollectViews(child, views);
    }
}

} // namespace

wxSize XSizeOf(wxTopLevelWindow* window) {
    const unsigned long xid = XidOf(window);
    XConnection x;
    XWindowAttributes a;
    if (!xid || !x.dpy || !Viewable(x.dpy, xid) || !XGetWindowAttributes(x.dpy, xid, &a))
        return wxSize();
    return wxSize(a.width, a.height);
}

bool UserResizable(wxTopLevelWindow* window) {
    const unsigned long xid = XidOf(window);
    XConnection x;
    if (!xid || !x.dpy)
        return false;
    wxSize least, most;
    SizeHints(x.dpy, xid, &least, &most);
    return least != most;
}

bool ResizeAsUser(wxTopLevelWindow* window, const wxSize& xSize) {
    const unsigned long xid = XidOf(window);
    XConnection x;
    if (!xid || !x.dpy)
        return false;
    // A request from another client, as a user's tools make it: the window manager decides.
    XResizeWindow(x.dpy, xid, static_cast<unsigned>(std::max(1, xSize.x)), static_cast<unsigned>(std::max(1, xSize.y)));
    XSync(x.dpy, False);
    // The size the hints allow, as they stand: a window whose content needs more at the new size (a
    // message wrapped into more lines) asks for a larger least size meanwhile.
    const bool reached = qtest::SettleUntil([&] {
        wxSize least, most;
        SizeHints(x.dpy, xid, &least, &most);
        const wxSize expected(std::clamp(xSize.x, least.x, most.x), std::clamp(xSize.y, least.y, most.y));
        return XSizeOf(window) == expected &&
               FrameOnScreen(window) == wxRect(window->GetPosition(), window->GetSize());
    });
    qtest::Flush();
    return reached;
}

std::vector<wxWindow*> ViewsOf(wxWindow* window) {
    std::vector<wxWindow*> views;
    CollectViews(window, &views);
    return views;
}

void CheckResizing(wxTopLevelWindow* window, const std::string& name, std::vector<wxWindow*> grows) {
    SCOPED_TRACE(name + " resized");
    ASSERT_TRUE(ShowPlaced(window)) << name << " never came on the screen where the toolkit put it";
    const wxSize first = XSizeOf(window);
    if (!UserResizable(window)) {
        ASSERT_TRUE(ResizeAsUser(window, first / 2)) << name << " took another size";
        EXPECT_EQ(XSizeOf(window), first) << name << " cannot be resized and keeps its size";
        return;
    }
    const wxPoint firstPlace = window->GetPosition();
    // Room to grow, wherever the window manager placed it: the window goes to the screen's top left
    // first, as a user moves a window before making it larger.
    const wxRect screen = UsableScreen();
    window->Move(screen.GetTopLeft());
    ASSERT_TRUE(qtest::SettleUntil([&] {
        return FrameOnScreen(window).GetTopLeft() == screen.GetTopLeft() &&
               FrameOnScreen(window) == wxRect(window->GetPosition(), window->GetSize());
    })) << name << " never went to the screen's top left";
    const wxRect firstFrame = FrameOnScreen(window);
    std::vector<wxWindow*> views = ViewsOf(window);
    views.insert(views.end(), grows.begin(), grows.end());
    std::vector<wxSize> before;
    for (wxWindow* view : views)
        before.push_back(view->GetSize());

    ASSERT_TRUE(ResizeAsUser(window, wxSize(1, 1))) << name << " never took its least size";
    fprintf(stderr, "look: %s at its least size: frame %s, client %dx%d\n", name.c_str(),
            Text(FrameOnScreen(window)).c_str(), window->GetClientSize().x, window->GetClientSize().y);
    for (const std::string& fault : FaultsOf(window))
        ADD_FAILURE() << "at its least size: " << fault;
    for (const std::string& warning : TakeNegativeSizeWarnings())
        ADD_FAILURE() << "at its least size: GTK: " << warning;
    EXPECT_TRUE(SavePicture(window, PictureFolder() + "/" + wxString::FromUTF8(name) + "_min.png"));

    // Larger by as much as the screen has room for beside and below it, up to 240 x 160.
    const wxSize more(std::min(240, screen.GetRight() - firstFrame.GetRight()),
                      std::min(160, screen.GetBottom() - firstFrame.GetBottom()));
    ASSERT_GE(more.x, 80) << name << " stands too far right to be widened on the screen";
    ASSERT_GE(more.y, 40) << name << " stands too low to be made taller on the screen";
    ASSERT_TRUE(ResizeAsUser(window, first + more)) << name << " never took the larger size";
    fprintf(stderr, "look: %s widened: frame %s, client %dx%d\n", name.c_str(), Text(FrameOnScreen(window)).c_str(),
            window->GetClientSize().x, window->GetClientSize().y);
    for (const std::string& fault : FaultsOf(window))
        ADD_FAILURE() << "widened: " << fault;
    for (const std::string& warning : TakeNegativeSizeWarnings())
        ADD_FAILURE() << "widened: GTK: " << warning;
    int taller = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        const wxSize now = views[i]->GetSize();
        EXPECT_GT(now.x, before[i].x) << Describe(views[i]) << " stays " << before[i].x
                                      << " wide in a window " << more.x << " wider";
        taller = std::max(taller, now.y - before[i].y);
    }
    if (!views.empty()) {
        EXPECT_GT(taller, 0) << "no view of " << name << " grows in a window " << more.y << " taller";
    }
    EXPECT_TRUE(SavePicture(window, PictureFolder() + "/" + wxString::FromUTF8(name) + "_wide.png"));
    EXPECT_TRUE(ResizeAsUser(window, first)) << name << " never took its first size again";
    window->Move(firstPlace);
    EXPECT_TRUE(qtest::SettleUntil([&] {
        return FrameOnScreen(window) == wxRect(window->GetPosition(), window->GetSize());
    })) << name << " never went back to its place";
}

bool SavePicture(wxTopLevelWindow* window, const wxString& path) {
    const unsigned long xid = XidOf(window);
    unsigned long frame = 0;
    {
        XConnection x;
        if (!xid || !x.dpy)
            return false;
        frame = FrameWindow(x.dpy, xid);
    }
    window->Refresh();
    window->Update();
    qtest::Flush();
    // The window with the window manager's frame, whose title bar shows whether the title fits.
    return qtest::SaveXWindowShot(frame, path);
}

// Watches for its dialog to run modally, checks it from inside the modal loop, and answers it.
struct Modals::RealRun : wxTimer {
    std::string name;
    std::function<bool(wxDialog*)> matches;
    std::function<void(wxDialog*)> act;
    wxDialog* dialog = nullptr;
    bool armed = false;
    bool ran = false;
    bool busy = false;
    wxStopWatch clock;

    void Arm(wxDialog* dlg) {
        dialog = dlg;
        armed = true;
        clock.Start();
        Start(20);
    }
    void Notify() override {
        if (busy || !dialog)
            return;
        if (!dialog->IsModal()) {
            if (clock.Time() > qtest::kHangMs) {
                Stop();
                ADD_FAILURE() << name << " never ran modally";
            }
            return;
        }
        Stop();
        busy = true;
        ran = true;
        Check(dialog, name);
        // No events are handled between the answer and the end of the modal run: a hidden dialog
        // that still exists would learn a frame of nothing from the window manager, and the toolkit
        // would size the next dialog by it.
        act(dialog);
        // An answer that left it open must not hang the test.
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        busy = false;
    }
};

Modals::Modals(const char* file, int line, const char* func) : qtest::GTestModalHook(file, line, func) {}

Modals::~Modals() = default;

void Modals::AddRealRun(const std::string& name, std::function<bool(wxDialog*)> matches,
                        std::function<void(wxDialog*)> act) {
    auto run = std::make_unique<RealRun>();
    run->name = name;
    run->matches = std::move(matches);
    run->act = std::move(act);
    runs.push_back(std::move(run));
}

int Modals::Enter(wxDialog* dlg) {
    for (auto& run : runs)
        if (!run->armed && run->matches(dlg)) {
            run->Arm(dlg);
            return wxID_NONE;  // shown for real
        }
    return qtest::GTestModalHook::Enter(dlg);
}

void Modals::Done() {
    CheckUnmetExpectations();
    for (auto& run : runs)
        EXPECT_TRUE(run->ran) << run->name << " was not shown";
}

bool NothingShownYet() {
    if (anythingShown)
        return false;
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown())
            return false;
    return true;
}

} // namespace look
