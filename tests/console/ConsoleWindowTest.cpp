// The HTTP console under Xvfb: its frame, menus and controls, Add Field with its prompts, the
// enabling rule, Go with progress, Cancel, Stop, close and Quit while a transfer runs, the proxy
// and authentication dialogs on a real request, and the records it keeps in the store.
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/FixtureHttpServer.h"

#include "exchange/GetInputFromUser.h"
#include "exchange/HttpConnectDlg.h"
#include "exchange/RequestFields.h"
#include "exchange/TransferRunner.h"
#include "kits/httpdlg/AuthenticateDlg.h"
#include "kits/http/HttpBuilderThread.h"
#include "kits/httpdlg/PleaseWaitDlg.h"
#include "kits/httpdlg/ProxySettingsDlg.h"
#include "kits/protect/Protect.h"
#include "core/ApplConfigMngr.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/process.h>
#include <wx/utils.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

using consoletest::SplitRequest;

namespace {

// Every test runs against a store and a key folder of its own in a temp folder, never the user's.
class StoreEnvironment : public ::testing::Environment {
public:
    // Runs once, before any test. XDG_CONFIG_HOME is pointed at the temp folder with overwrite on,
    // so lookups under the user's config home land there. Reset then gives the toolkit a config
    // object on a store file in the same folder.
    void SetUp() override {
        dir = std::make_unique<qtest::TempDir>();
        setenv("XDG_CONFIG_HOME", dir->Path().utf8_string().c_str(), 1);
        Reset();
    }
    // The config object goes first. Deleting it writes its contents out, which needs the folder to
    // still exist; only then is the temp folder removed.
    void TearDown() override {
        delete wxConfigBase::Set(nullptr);
        dir.reset();
    }
    // A fresh, empty store file.
    void Reset() {
        // The old config is deleted before its file is removed, because deleting it writes its
        // contents back. In the other order, the previous test's records would reappear in the
        // fresh store.
        delete wxConfigBase::Set(nullptr);
        if (wxFileExists(StorePath()))
            wxRemoveFile(StorePath());
        // A local file config on StorePath. The file was just removed, so each test starts from an
        // empty store, and wxConfigBase::Get() returns this object from here on.
        wxConfigBase::Set(new wxFileConfig("QuorvanFormsTest", wxEmptyString, StorePath(), wxEmptyString,
                                           wxCONFIG_USE_LOCAL_FILE));
    }
    wxString StorePath() const { return dir->File("store.ini"); }

private:
    std::unique_ptr<qtest::TempDir> dir;
};
// Registered while the program loads, before the runner starts. The runner owns the environment;
// this pointer is kept only so fixtures can call Reset and StorePath.
StoreEnvironment* store = static_cast<StoreEnvironment*>(::testing::AddGlobalTestEnvironment(new StoreEnvironment));

// Runs idle processing so that windows given to Destroy() are deleted.
void DeletePending() {
    // Destroy() only queues a top window for deletion. Weak references to it become null only
    // after this flush.
    qtest::Flush();
}

// The button's command event goes straight to its handler, so the handler and any modal dialog it
// opens run before Click returns. A failed ASSERT ends only Click, not the calling test body.
void Click(wxWindow* top, int id) {
    auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowById(id, top));
    ASSERT_NE(button, nullptr) << "button " << id;
    wxCommandEvent ev(wxEVT_BUTTON, id);
    ev.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(ev);
}

// The event's int carries the check state, as a checkable menu item's command does; plain items
// get the default 0.
void Command(wxFrame* frame, int id, int checked = 0) {
    wxCommandEvent ev(wxEVT_MENU, id);
    ev.SetInt(checked);
    ev.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(ev);
}

// The menu item's check mark is set before the command goes out. That way a handler reading the
// event's int and one reading the menu bar see the same state.
void Tick(wxFrame* frame, int id, bool on) {
    frame->GetMenuBar()->Check(id, on);
    Command(frame, id, on ? 1 : 0);
}

// Waits until cond holds, keeping the event loop going (false: a hung test).
template <class F>
bool WaitFor(F cond) {
    // A false result means the condition never held within the support library's wait; callers
    // treat that as a hung transfer.
    return qtest::SettleUntil(cond);
}

// Saves a picture of a window, for looking at it.
void Screenshot(const wxString& name, wxWindow* window) {
    // Pictures go to a screenshots folder under the binary folder, created with its parents when
    // missing.
    const wxString folder = qtest::BinaryDir() + "/screenshots";
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    qtest::SaveWindowShot(window, folder + "/" + name + ".png");
}

class ConsoleTest : public ::testing::Test {
protected:
    // Each test gets an empty store and a console of its own. The flush lets the new frame handle
    // its pending events before the test looks at it.
    void SetUp() override {
        store->Reset();
        console = ShowHttpConsole();
        qtest::Flush();
    }
    void TearDown() override {
        // console is a weak reference, so it is null here when the test already destroyed the
        // console. A console still open is destroyed and flushed before the next test resets the
        // store.
        if (console) {
            console->Destroy();
            DeletePending();
        }
        // No transfer thread may outlive its test. The threads are waited for up to the shared
        // hang limit, and the following flush handles whatever events they posted.
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
        qtest::Flush();
        // Every message the program logged during the test is a failure. Tests that expect a
        // report check the status bar or a message dialog instead.
        for (const wxString& m : log.messages)
            ADD_FAILURE() << "logged: " << m.utf8_string();
    }

    wxString Status(int field) const { return console->GetStatusBar()->GetStatusText(field); }
    // Update-UI handlers run first, so enabled states follow the transfer's current state. An id
    // found in the menu bar is answered from the menu, otherwise from a button with that id. For
    // ids that are both, the menu item decides.
    bool Enabled(int id) {
        console->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        if (console->GetMenuBar()->FindItem(id))
            return console->GetMenuBar()->IsEnabled(id);
        auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowById(id, console));
        EXPECT_NE(button, nullptr) << id;
        return button && button->IsEnabled();
    }

    // Go answered with the target file; returns whether a transfer started.
    bool Go(const wxString& url, const wxString& target) {
        // The file dialog is answered synchronously inside Click. So IsRunning, read right
        // afterwards, tells whether Go started a transfer.
        console->urlText->SetValue(url);
        wxTEST_DIALOG(Click(console, ID_HTTP_GO), ChooseFile(target));
        return console->Transfer().IsRunning();
    }
    bool WaitIdle() {
        return WaitFor([&] { return !console->Transfer().IsRunning(); });
    }

    // As a member, the capture covers the whole test, including TearDown's flush, before TearDown
    // reads its messages.
    qtest::CapturedLog log;
    qtest::TempDir dir;
    wxWeakRef<HttpConnectDlg> console;
};

// ---------------------------------------------------------------- the frame and its parts

TEST_F(ConsoleTest, FrameMenusControlsColumnsAndStatusBar) {
    // The frame has no parent and opens at a fixed place and size: 500 by 400 at (5, 5).
    EXPECT_EQ(console->GetTitle(), "Quorvan Connect");
    EXPECT_EQ(console->GetParent(), nullptr);
    EXPECT_TRUE(console->IsShown());
    EXPECT_EQ(console->GetSize(), wxSize(500, 400));
    EXPECT_EQ(console->GetPosition(), wxPoint(5, 5));
    // The user may resize it: its status line and its list take the room given (the look test widens it).
    for (long flag : {wxCAPTION, wxSYSTEM_MENU, wxMINIMIZE_BOX, wxMAXIMIZE_BOX, wxCLOSE_BOX, wxRESIZE_BORDER})
        EXPECT_TRUE(console->HasFlag(flag)) << flag;
    EXPECT_TRUE(console->IsKindOf(wxCLASSINFO(HttpConnectDlg)));
    EXPECT_EQ(wxString(wxCLASSINFO(HttpConnectDlg)->GetClassName()), "HttpConnectDlg");

    // Menus: label, id, kind, help text, separators in place.
    wxMenuBar* bar = console->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 3u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(1), "&Options");
    EXPECT_EQ(bar->GetMenuLabel(2), "&Help");
    // Each row names its menu index, so all three menus are listed in one table in order.
    // Separators are matched by kind only.
    struct Item { int menu; int id; const char* label; wxItemKind kind; const char* help; };
    const Item items[] = {
        {0, ID_HTTP_PROXY_SETTINGS, "Proxy Settings", wxITEM_NORMAL, "Set proxy settings"},
        {0, ID_HTTP_AUTH_SETTINGS, "Authenticate", wxITEM_NORMAL, "Set HTTP Authentication settings"},
        {0, wxID_SEPARATOR, "", wxITEM_SEPARATOR, ""},
        {0, ID_HTTP_QUIT, "E&xit\tAlt-X", wxITEM_NORMAL, "Quit this program"},
        {1, ID_HTTP_USE_PROXY, "Use Proxy", wxITEM_CHECK, "Use HTTP Proxy Server"},
        {1, ID_HTTP_USE_BASIC_AUTH, "Authenticate", wxITEM_CHECK, "Use Basic Authentication"},
        {1, wxID_SEPARATOR, "", wxITEM_SEPARATOR, ""},
        {1, ID_HTTP_STOP, "Stop", wxITEM_NORMAL, "Stop downloading"},
        {2, ID_HTTP_ABOUT, "&About...\tF1", wxITEM_NORMAL, "Show about dialog"},
    };
    // One cursor per menu walks its items in step with the table. The ASSERT stops when a menu has
    // fewer items than listed; the count check after the loop catches a menu with more.
    size_t next[3] = {0, 0, 0};
    for (const Item& it : items) {
        wxMenuItemList& list = bar->GetMenu(it.menu)->GetMenuItems();
        ASSERT_LT(next[it.menu], list.size());
        wxMenuItem* item = list[next[it.menu]++];
        SCOPED_TRACE(it.label);
        EXPECT_EQ(item->GetKind(), it.kind);
        if (it.kind == wxITEM_SEPARATOR)
            continue;
        EXPECT_EQ(item->GetId(), it.id);
        EXPECT_EQ(item->GetItemLabel(), it.label);
        EXPECT_EQ(item->GetHelp(), it.help);
        // Check items start unticked, matching the console's useProxy and useBasicAuth being false
        // further down.
        if (it.kind == wxITEM_CHECK) {
            EXPECT_FALSE(item->IsChecked());
        }
    }
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(next[m], bar->GetMenu(m)->GetMenuItemCount());

    // The highlighted item's help shows in status field 0.
    for (const Item& it : items) {
        if (it.kind == wxITEM_SEPARATOR)
            continue;
        // A highlight event for each item, sent directly, makes the frame show that item's help in
        // field 0. Each check reads the field right after its own event.
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, it.id);
        highlight.SetEventObject(console);
        console->GetEventHandler()->ProcessEvent(highlight);
        EXPECT_EQ(Status(0), it.help);
    }

    // The design's arrangement, all on one panel that fills the frame: the address row at the top, the
    // list under it, the buttons under the list. Each control has at least its design size; where this
    // toolkit's controls are taller, the rows move down. The address and the list span the window, so
    // Go and Quit stand at its right edge, over and under the list's right end.
    struct Control { int id; const char* label; int x; wxSize size; };
    // An x of -1 leaves that button's left edge free; Go, About and Quit are placed relative to
    // other controls below.
    const Control buttons[] = {
        {ID_HTTP_GO, "Go", -1, {70, 23}},
        {ID_HTTP_ADD_FIELD, "Add Field", 5, {70, 25}},
        {ID_HTTP_ABOUT, "About", -1, {70, 25}},
        {ID_HTTP_QUIT, "Quit", -1, {70, 25}},
    };
    // The panel is found through the address control, whose parent holds the window's controls.
    wxWindow* panel = console->urlText->GetParent();
    EXPECT_EQ(panel->GetParent(), console);
    EXPECT_EQ(panel->GetSize(), console->GetClientSize());
    for (const Control& c : buttons) {
        auto* b = dynamic_cast<wxButton*>(wxWindow::FindWindowById(c.id, console));
        ASSERT_NE(b, nullptr) << c.label;
        EXPECT_EQ(b->GetParent(), panel);
        EXPECT_EQ(b->GetLabel(), c.label);
        if (c.x >= 0) {
            EXPECT_EQ(b->GetPosition().x, c.x) << c.label;
        }
        EXPECT_GE(b->GetSize().x, c.size.x) << c.label;
        EXPECT_GE(b->GetSize().y, c.size.y) << c.label;
        // Besides the design size, each button must be at least the toolkit's best height for its
        // label.
        EXPECT_GE(b->GetSize().y, b->GetBestSize().y) << c.label << " shows its label whole";
    }
    const wxRect go = wxWindow::FindWindowById(ID_HTTP_GO, console)->GetRect();
    const wxRect about = wxWindow::FindWindowById(ID_HTTP_ABOUT, console)->GetRect();
    const wxRect quit = wxWindow::FindWindowById(ID_HTTP_QUIT, console)->GetRect();
    const wxRect add = wxWindow::FindWindowById(ID_HTTP_ADD_FIELD, console)->GetRect();
    // The "URL:" label has no id to look up, so it is found among the panel's children by its
    // text.
    bool urlLabel = false;
    for (wxWindow* child : panel->GetChildren())
        if (auto* st = dynamic_cast<wxStaticText*>(child); st && st->GetLabel() == "URL:") {
            urlLabel = true;
            EXPECT_EQ(st->GetPosition().x, 5);
            EXPECT_LT(st->GetRect().GetRight(), console->urlText->GetPosition().x);
        }
    EXPECT_TRUE(urlLabel);
    // The address control is centred vertically on Go. With Go 29 pixels high and the control 25,
    // its top sits at go.y + 2. Its left edge is fixed at 60.
    EXPECT_EQ(console->urlText->GetPosition(), wxPoint(60, go.y + (go.height - console->urlText->GetSize().y) / 2));
    EXPECT_GE(console->urlText->GetSize().x, 250);
    EXPECT_LT(console->urlText->GetRect().GetRight(), go.x);
    EXPECT_FALSE(console->urlText->IsMultiLine());
    // The default address is the default server URL with the template list page appended.
    EXPECT_EQ(console->urlText->GetValue(), DefaultServerUrl() + "forms/manager/listTemplates.php");
    const wxRect list = console->fieldList->GetRect();
    EXPECT_EQ(list.x, 5);
    // GetRight is x + width - 1, so a right edge at client width - 6 leaves five free pixel
    // columns. That equals the margin the list's x of 5 leaves on the left.
    EXPECT_EQ(list.GetRight(), panel->GetClientSize().x - 6) << "the list spans the window";
    EXPECT_EQ(go.GetRight(), list.GetRight());
    EXPECT_EQ(quit.GetRight(), list.GetRight());
    EXPECT_GT(list.y, go.GetBottom());
    EXPECT_GE(list.width, 384);
    EXPECT_GE(list.height, 202);
    // The button row lies below the list with all three on one y. About stands between Add Field
    // and Quit, and Quit's bottom stays inside the panel.
    EXPECT_GT(add.y, list.GetBottom());
    EXPECT_EQ(about.y, add.y);
    EXPECT_EQ(quit.y, add.y);
    EXPECT_LT(about.GetRight(), quit.x);
    EXPECT_GT(about.x, add.GetRight());
    EXPECT_LE(quit.GetBottom(), panel->GetClientSize().y);
    EXPECT_TRUE(console->fieldList->HasFlag(wxLC_REPORT));
    EXPECT_TRUE(console->fieldList->HasFlag(wxLC_EDIT_LABELS));
    EXPECT_EQ(console->fieldList->GetItemCount(), 0);

    // Three columns with their design widths, all left aligned. Text, width and format are each
    // requested through the mask before being read.
    ASSERT_EQ(console->fieldList->GetColumnCount(), 3);
    const std::pair<const char*, int> columns[] = {{"Name", 120}, {"Value", 200}, {"Type", 45}};
    for (int i = 0; i < 3; ++i) {
        wxListItem col;
        col.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH | wxLIST_MASK_FORMAT);
        ASSERT_TRUE(console->fieldList->GetColumn(i, col));
        EXPECT_EQ(col.GetText(), columns[i].first);
        EXPECT_EQ(col.GetWidth(), columns[i].second);
        EXPECT_EQ(col.GetAlign(), wxLIST_FORMAT_LEFT);
    }

    ASSERT_NE(console->GetStatusBar(), nullptr);
    EXPECT_EQ(console->GetStatusBar()->GetFieldsCount(), 2);
    // The request's outcome takes what the counts leave of the line; the counts keep room for their texts.
    wxStatusBar* status = console->GetStatusBar();
    // A width of -1 makes field 0 variable, so it takes whatever field 1 leaves of the bar.
    EXPECT_EQ(status->GetStatusWidth(0), -1);
    wxRect counts;
    ASSERT_TRUE(status->GetFieldRect(1, counts));
    // Field 1 must fit both the waiting text and a count of six digits on each side, each without
    // clipping.
    for (const char* text : {"Downloading, please wait...", "Sent: 999999K, Read: 999999K"})
        EXPECT_GE(counts.width, status->GetTextExtent(text).x) << text;

    // The console's own proxy values start from fixed defaults.
    EXPECT_FALSE(console->useProxy);
    // Host "proxy" and port 80 are the console's own defaults, kept apart from the proxy record in
    // the store.
    EXPECT_EQ(console->proxyHost, "proxy");
    EXPECT_EQ(console->proxyPort, 80);
    EXPECT_FALSE(console->proxyRequiresAuth);
    EXPECT_TRUE(console->proxyUserName.empty() && console->proxyPassword.empty() && console->proxyExceptions.empty());
    EXPECT_FALSE(console->useBasicAuth);

    // Each call opens one more console.
    wxWeakRef<HttpConnectDlg> second = ShowHttpConsole();
    // A second call opens a second console rather than returning the first. Its weak reference is
    // null after Destroy and the flush, which shows it was deleted.
    EXPECT_NE(second.get(), console.get());
    second->Destroy();
    DeletePending();
    EXPECT_EQ(second.get(), nullptr);
}

// The two Options items set separate flags: unticking Use Proxy leaves useBasicAuth ticked.
TEST_F(ConsoleTest, OptionsItemsSetTheConsoleFlags) {
    Tick(console, ID_HTTP_USE_PROXY, true);
    Tick(console, ID_HTTP_USE_BASIC_AUTH, true);
    EXPECT_TRUE(console->useProxy);
    EXPECT_TRUE(console->useBasicAuth);
    Tick(console, ID_HTTP_USE_PROXY, false);
    EXPECT_FALSE(console->useProxy);
    EXPECT_TRUE(console->useBasicAuth);
}

TEST_F(ConsoleTest, AboutOpensTheAboutBoxOnTheConsole) {
    // The raw pointer is copied into the lambda because the weak reference is a fixture member.
    // The about box's parent must be this console.
    HttpConnectDlg* self = console;
    wxTEST_DIALOG(Command(console, ID_HTTP_ABOUT), ExpectWith<wxDialog>([self](wxDialog* dlg) {
                      EXPECT_EQ(dlg->GetTitle(), "About QuorvanConnect");
                      EXPECT_EQ(dlg->GetParent(), self);
                      return wxID_OK;
                  }));
    // The About button opens the same box. wxExpectAny only requires that some modal dialog
    // appears and ends it with OK.
    wxTEST_DIALOG(Click(console, ID_HTTP_ABOUT), wxExpectAny(wxID_OK));
}

// ---------------------------------------------------------------- Add Field

TEST_F(ConsoleTest, AddFieldPromptsAndRows) {
    const wxString file = dir.File("data.bin");
    ASSERT_TRUE(qtest::WriteBytes(file, "xyz"));
    // Answers the multipart prompt by filling its text control and ending it with id.
    auto input = [](const wxString& text, int id) {
        return ExpectWith<wxGetInputFromUser>([text, id](wxGetInputFromUser* dlg) {
            EXPECT_EQ(dlg->GetTitle(), "Enter Multipart Data");
            dlg->text->SetValue(text);
            return id;
        });
    };
    const wxString name = "Quorvan Connect", value = "QuorvanConnect";

    // Each step adds at most one row; the list stands newest first.
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("Default"), TypeText(name, "a"), TypeText(value, "1"));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("GET", wxID_CANCEL));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("GET"), TypeText(name, "", wxID_OK));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("GET"), TypeText(name, "x", wxID_CANCEL));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("POST"), TypeText(name, "p"),
                  TypeText(value, "ignored", wxID_CANCEL));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("FILE"), TypeText(name, "f"),
                  ChooseFile(file));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("FILE"), TypeText(name, "g"),
                  wxExpectModal<wxFileDialog>(wxEmptyString, wxID_CANCEL));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("MULTIPARTDATA"), TypeText(name, "m"),
                  input("Content-Type: text/plain\n\nline 1\nline 2", wxID_OK));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("MULTIPARTDATA"), TypeText(name, "e"),
                  input("", wxID_OK));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("MULTIPARTDATA"), TypeText(name, "n"),
                  input("dropped", wxID_CANCEL));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("COOKIE"), TypeText(name, "c"), TypeText(value, "v w"));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("COOKIERAW"), TypeText(name, "r"), TypeText(value, "v;w"));

    // Newest first: the last step's COOKIERAW row "r" is row 0, and the first step's Default row
    // "a" is last.
    const std::vector<FieldRow> expected = {
        {"r", "v;w", "COOKIERAW"},
        {"c", "v w", "COOKIE"},
        {"e", "", "MULTIPARTDATA"},
        {"m", "Content-Type: text/plain\n\nline 1\nline 2", "MULTIPARTDATA"},
        {"f", file, "FILE"},
        {"p", "", "POST"},
        {"a", "1", "Default"},
    };
    // Compared field by field, with the row index in each message, so a shifted row shows where it
    // went wrong.
    const std::vector<FieldRow> rows = ReadFieldRows(console->fieldList);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, expected[i].name) << i;
        EXPECT_EQ(rows[i].value, expected[i].value) << i;
        EXPECT_EQ(rows[i].type, expected[i].type) << i;
    }
}

// A FILE field takes a regular file only: a pipe would hold the request for good, out of Cancel's reach,
// and a device would never end. It is refused when it is added, and again when the body is built
// (the file may have been replaced since): then the request ends at once, saying why.
TEST_F(ConsoleTest, AFileFieldTakesRegularFilesOnly) {
    // A named pipe made in the temp folder and the character device /dev/zero are each offered
    // through the file dialog. Each is refused with a message and leaves the list empty.
    const wxString pipe = dir.File("pipe");
    ASSERT_EQ(mkfifo(pipe.utf8_str(), 0600), 0);
    const wxString name = "Quorvan Connect";
    for (const wxString& path : {pipe, wxString("/dev/zero")}) {
        SCOPED_TRACE(path.utf8_string());
        wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("FILE"), TypeText(name, "f"), ChooseFile(path),
                      ExpectWith<wxMessageDialog>([&](wxMessageDialog* dlg) {
                          EXPECT_EQ(dlg->GetMessage(), "The file " + path + " is not added: it is not a regular file "
                                                        "(a folder, pipe or device). Only regular files can be sent.");
                          EXPECT_EQ(dlg->GetCaption(), "Message");
                          return wxID_OK;
                      }));
        EXPECT_TRUE(ReadFieldRows(console->fieldList).empty());
    }

    // A row whose file has become a pipe since it was added.
    InsertFieldRow(console->fieldList, {"f", pipe, "FILE"});
    // The row just inserted went straight into the list, past the add-time check. Only the check
    // made while building the body stands between the request and the pipe.
    qtest::FixtureHttpServer server;
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/up")), dir.File("reply.txt")));
    const bool ended = WaitIdle();
    // If the request blocked reading the pipe, opening a writer and closing it gives the reader
    // end of file. The open is non-blocking, and such an open for writing fails when no reader has
    // the pipe open, hence the check on writer.
    if (!ended) {
        // A reader waiting on the pipe is let go, so that this test fails instead of hanging.
        const int writer = ::open(pipe.utf8_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        WaitIdle();
    }
    EXPECT_TRUE(ended) << "the request waited on the pipe";
    EXPECT_EQ(Status(0), "Request failed. The file " + pipe + " could not be sent: it is not a regular file.");
    // The refusal comes before any connection: the server saw none and no reply file was created.
    EXPECT_EQ(server.ConnectionCount(), 0u);
    EXPECT_FALSE(qtest::FileExists(dir.File("reply.txt")));
}

TEST_F(ConsoleTest, LongCellsAreReadBackWhole) {
    // A 600-character value and a 520-character name check that reading cells back does not cut
    // them short.
    const wxString longValue(wxString(wxUniChar('v'), 600)), longName(wxString(wxUniChar('n'), 520));
    InsertFieldRow(console->fieldList, {longName, longValue, "POST"});
    InsertFieldRow(console->fieldList, {"short", "1", "GET"});
    const std::vector<FieldRow> rows = ReadFieldRows(console->fieldList);
    ASSERT_EQ(rows.size(), 2u);
    // Rows read back newest first, so the row inserted second is row 0.
    EXPECT_EQ(rows[0].name, "short");
    EXPECT_EQ(rows[1].name, longName);
    EXPECT_EQ(rows[1].value, longValue);
    // A name edited in place is what the next request sends.
    console->fieldList->SetItemText(0, "renamed");
    // SetItemText changes column 0, the name, as an in-place edit would. RowsToFields turns the
    // rows into the fields the next request carries.
    EXPECT_EQ(RowsToFields(ReadFieldRows(console->fieldList))[0].name, "renamed");
}

// ---------------------------------------------------------------- Go, progress and completion

TEST_F(ConsoleTest, GoWithoutAddressOrFileStartsNothing) {
    // An empty address is refused with a message before any file dialog.
    console->urlText->SetValue("");
    wxTEST_DIALOG(Click(console, ID_HTTP_GO), ExpectWith<wxMessageDialog>([](wxMessageDialog* dlg) {
                      EXPECT_EQ(dlg->GetMessage(), "You did not enter a URL.");
                      EXPECT_EQ(dlg->GetCaption(), "Message");
                      return wxID_OK;
                  }));
    // Blanks count as an address: the file selector comes, and its Cancel ends the command.
    console->urlText->SetValue("   ");
    // Go opens a save dialog that asks before overwriting, with the wildcard "*.*". Cancelling it
    // starts nothing and leaves field 1 empty.
    wxTEST_DIALOG(Click(console, ID_HTTP_GO), ExpectWith<wxFileDialog>([](wxFileDialog* dlg) {
                      EXPECT_EQ(dlg->GetMessage(), "Save downloaded content as");
                      EXPECT_EQ(dlg->GetWildcard(), "*.*");
                      EXPECT_TRUE(dlg->HasFlag(wxFD_SAVE) && dlg->HasFlag(wxFD_OVERWRITE_PROMPT));
                      return wxID_CANCEL;
                  }));
    EXPECT_FALSE(console->Transfer().IsRunning());
    EXPECT_EQ(Status(1), "");
}

TEST_F(ConsoleTest, EnablingRuleAndCompletionTexts) {
    qtest::FixtureHttpServer server;
    // Until released, the gate holds back the reply body, so the test can check the running state
    // with nothing yet read.
    auto gate = std::make_shared<qtest::ReplyGate>();  // held until the running state has been looked at
    // A 10240-byte reply, exactly 10K.
    server.Push(qtest::Reply::Big(10240).HeldBy(gate));
    EXPECT_TRUE(Enabled(ID_HTTP_GO));
    EXPECT_FALSE(Enabled(ID_HTTP_STOP));

    const wxString target = dir.File("reply.bin");
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/slow")), target));
    EXPECT_EQ(Status(1), "Downloading, please wait...");
    ASSERT_NE(console->Transfer().GetWaitDlg(), nullptr);
    EXPECT_EQ(console->Transfer().GetWaitDlg()->GetTitle(), "Quorvan Connect");
    EXPECT_EQ(console->Transfer().GetWaitDlg()->GetMessage(), "Downloading, please wait...");
    // The ids from ID_HTTP_GO to ID_HTTP_USE_BASIC_AUTH are walked as a range. Stop and the Quit
    // menu item are expected enabled here, so both lie outside that range.
    for (int id = ID_HTTP_GO; id <= ID_HTTP_USE_BASIC_AUTH; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(ID_HTTP_STOP));
    EXPECT_TRUE(console->GetMenuBar()->IsEnabled(ID_HTTP_QUIT));

    // Progress shows in field 1 while it runs.
    gate->ReleaseBody(1024);
    // 1024 body bytes pass the gate, one whole kilobyte, with nothing sent yet.
    EXPECT_TRUE(WaitFor([&] { return Status(1) == "Sent: 0K, Read: 1K"; })) << Status(1);
    // Opening the gate lets the rest through. On completion, field 1 keeps only the read count
    // (10240 / 1024 = 10K) and the wait dialog is gone.
    gate->Open();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(1), "Read: 10K");
    EXPECT_EQ(Status(0), "Request completed.");
    EXPECT_EQ(qtest::ReadBytes(target).size(), 10240u);
    for (int id = ID_HTTP_GO; id <= ID_HTTP_USE_BASIC_AUTH; ++id)
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(ID_HTTP_STOP));
    EXPECT_EQ(console->Transfer().GetWaitDlg(), nullptr);

    // A body of 2048 bytes and a reply of 5000: both counts, whole kilobytes.
    server.Push(qtest::Reply::Ok(std::string(5000, 'r')));
    // Name "p" and a 2046-character value make the 2048-byte body, shown as 2K. The 5000-byte
    // reply shows as 4K, since 5000 / 1024 = 4.88 is cut to whole kilobytes.
    InsertFieldRow(console->fieldList, {"p", wxString(wxUniChar('x'), 2046), "POST"});
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/post")), target));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(1), "Sent: 2K, Read: 4K");
    EXPECT_EQ(Status(0), "Request completed.");
    EXPECT_EQ(qtest::ReadBytes(target), std::string(5000, 'r'));

    // A refused request is told as such; its reply, the server's reason, is what the file holds.
    server.Push(qtest::Reply::Status(404, "missing"));
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/none")), target));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(0), "Request failed. The server does not know this address (status 404).");
    EXPECT_EQ(qtest::ReadBytes(target), "missing");
}

// The console is where a user looks for the server's reason: a complete reply is saved whatever its
// status, and the status line still tells the failure; a reply broken off leaves the file as it was.
TEST_F(ConsoleTest, FailingStatusRepliesAreSavedAndToldAsFailures) {
    qtest::FixtureHttpServer server;
    const wxString target = dir.File("reply.txt");
    // The target holds content of its own beforehand, so each case shows whether its reply
    // replaced the file.
    ASSERT_TRUE(qtest::WriteBytes(target, "earlier"));
    struct Case {
        const char* name;
        qtest::Reply reply;
        const char* status;
        std::string saved;
    };
    // A 5000-byte 500 reply whose connection is dropped after 300 bytes, so the reply never
    // arrives whole.
    qtest::Reply cutOff = qtest::Reply::Status(500, std::string(5000, 'e'));
    cutOff.dropAfter = 300;
    // Cases run in order on one file. The broken-off case expects the 401 case's page, because a
    // reply that does not arrive whole leaves the file as the previous case wrote it.
    const Case cases[] = {
        {"500 with a reason", qtest::Reply::Status(500, "No file part in the upload."),
         "Request failed. The server could not handle the request (status 500).", "No file part in the upload."},
        {"401 with a page", qtest::Reply::Status(401, "<html>log in first</html>"), "Request failed. The server refused the user name or password (status 401).",
         "<html>log in first</html>"},
        {"500 broken off", cutOff, "", "<html>log in first</html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Push(c.reply);
        ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/forms/manager/uploadSubmittedForms.php")), target));
        ASSERT_TRUE(WaitIdle());
        // The broken-off case has an empty status text; for it, only the start of the failure
        // message is fixed.
        if (*c.status) {
            EXPECT_EQ(Status(0), c.status);
        } else {
            EXPECT_TRUE(Status(0).StartsWith("Request failed")) << Status(0);
        }
        EXPECT_EQ(qtest::ReadBytes(target), c.saved);
    }
}

TEST_F(ConsoleTest, CancelAsksAndGoesOnOrEnds) {
    qtest::FixtureHttpServer server;
    auto gate = std::make_shared<qtest::ReplyGate>();  // the rest of the body never comes
    // Sixty blocks of 512 bytes (30720 in all), of which only the first 512 pass the gate, so the
    // transfer cannot finish by itself.
    server.Push(qtest::Reply::Big(512 * 60).HeldBy(gate));
    gate->ReleaseBody(512);
    const wxString target = dir.File("cancelled.bin");
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/slow")), target));
    // Presses the wait dialog's Cancel by sending its button event directly; the wait dialog must
    // still be open.
    auto pressCancel = [&] {
        wxPleaseWaitDlg* wait = console->Transfer().GetWaitDlg();
        ASSERT_NE(wait, nullptr);
        wxCommandEvent ev(wxEVT_BUTTON, wxID_CANCEL);
        ev.SetEventObject(wait->GetCancelButton());
        wait->GetCancelButton()->GetEventHandler()->ProcessEvent(ev);
    };
    int asked = 0;
    // Counts each question so the waits below know when it has appeared. It must be a yes/no
    // question with the question icon; other style bits are allowed.
    auto question = [&asked](int answer) {
        return ExpectWith<wxMessageDialog>([answer, &asked](wxMessageDialog* dlg) {
            ++asked;
            EXPECT_EQ(dlg->GetMessage(), "Do you wish to cancel the download?");
            EXPECT_EQ(dlg->GetCaption(), "QuorvanConnect");
            EXPECT_EQ(dlg->GetMessageDialogStyle() & (wxYES_NO | wxICON_QUESTION), wxYES_NO | wxICON_QUESTION);
            return answer;
        });
    };

    // The question comes at the next tick.
    pressCancel();
    // The question is modal and opens from the event loop during the wait, so the wait itself runs
    // under wxTEST_DIALOG. No leaves the transfer running, the wait dialog not cancelled and its
    // Cancel still usable.
    wxTEST_DIALOG(ASSERT_TRUE(WaitFor([&] { return asked == 1; })), question(wxID_NO));
    ASSERT_NE(console->Transfer().GetWaitDlg(), nullptr);
    EXPECT_FALSE(console->Transfer().GetWaitDlg()->WasCancelled());
    EXPECT_TRUE(console->Transfer().GetWaitDlg()->GetCancelButton()->IsEnabled());
    const wxString before = Status(1);
    // 2048 more bytes pass the gate; a change in field 1 shows the transfer went on after the No.
    gate->ReleaseBody(2048);
    EXPECT_TRUE(WaitFor([&] { return Status(1) != before; })) << "the counts go on";

    pressCancel();
    // Yes closes the wait dialog at once. The transfer then ends as cancelled, the partial file is
    // removed, and Go is usable again.
    wxTEST_DIALOG(ASSERT_TRUE(WaitFor([&] { return asked == 2; })), question(wxID_YES));
    EXPECT_EQ(console->Transfer().GetWaitDlg(), nullptr);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(0), "Request cancelled.");
    EXPECT_TRUE(Status(1).StartsWith("Read: "));
    EXPECT_FALSE(qtest::FileExists(target));
    EXPECT_TRUE(Enabled(ID_HTTP_GO));
}

TEST_F(ConsoleTest, StopEndsTheTransferLikeAConfirmedCancel) {
    qtest::FixtureHttpServer server;
    auto gate = std::make_shared<qtest::ReplyGate>();  // never opened: the transfer ends by the stop
    server.Push(qtest::Reply::Big(512 * 60).HeldBy(gate));
    // With no transfer, Stop changes nothing, not even field 0.
    Command(console, ID_HTTP_STOP);  // idle: nothing to stop
    EXPECT_EQ(Status(0), "");
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/slow")), dir.File("stopped.bin")));
    // Held() means the server has reached the gate, so the request is in flight when Stop is sent.
    ASSERT_TRUE(WaitFor([&] { return gate->Held(); }));
    // Stop closes the wait dialog at once without a question, and the transfer ends as cancelled.
    Command(console, ID_HTTP_STOP);
    EXPECT_EQ(console->Transfer().GetWaitDlg(), nullptr);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(0), "Request cancelled.");
    EXPECT_FALSE(Enabled(ID_HTTP_STOP));
}

TEST_F(ConsoleTest, CloseDuringTransferAbortsFirstAndClosesSecond) {
    qtest::FixtureHttpServer server;
    auto gate = std::make_shared<qtest::ReplyGate>();  // a first piece, never the rest
    server.Push(qtest::Reply::Big(512 * 60).HeldBy(gate));
    gate->ReleaseBody(1024);
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/slow")), dir.File("aborted.bin")));
    // Field 1 must show the first kilobyte before the close, so it can be seen that the abort
    // keeps that text.
    ASSERT_TRUE(WaitFor([&] { return Status(1) == "Sent: 0K, Read: 1K"; })) << Status(1);
    const wxString progress = Status(1);

    // A close that may be refused. While a transfer runs, the console refuses it but aborts the
    // transfer, dropping the worker and the wait dialog.
    console->Close(false);
    DeletePending();
    ASSERT_NE(console.get(), nullptr) << "the first close is refused";
    EXPECT_FALSE(console->Transfer().IsRunning());
    EXPECT_FALSE(console->Transfer().HasWorker());
    EXPECT_EQ(console->Transfer().GetWaitDlg(), nullptr);
    EXPECT_TRUE(Enabled(ID_HTTP_GO));
    EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    // Handles any event the worker posted before it ended, so its absence from the status bar
    // below counts.
    qtest::Flush();  // whatever the worker posted before its end is handled now
    // No completion reaches the console after the abort; the status bar keeps its texts.
    EXPECT_EQ(Status(0), "");
    EXPECT_EQ(Status(1), progress);

    // With no transfer left, the same refusable close is accepted and the console is deleted.
    console->Close(false);
    DeletePending();
    EXPECT_EQ(console.get(), nullptr);
}

TEST_F(ConsoleTest, QuitAndForcedCloseDuringTransferDestroyTheConsole) {
    qtest::FixtureHttpServer server;
    auto gate = std::make_shared<qtest::ReplyGate>();  // never opened: the transfer ends by the quit
    server.Push(qtest::Reply::Big(512 * 60).HeldBy(gate));
    // The reply for the second console's request never answers, so only the forced close can end
    // that transfer.
    server.Push(qtest::Reply::Never());
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/slow")), dir.File("quit.bin")));
    ASSERT_TRUE(WaitFor([&] { return gate->Held(); }));
    // Quit destroys the console at once although a transfer runs; the held worker must still end
    // within the hang limit.
    Click(console, ID_HTTP_QUIT);
    DeletePending();
    EXPECT_EQ(console.get(), nullptr);
    EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));

    console = ShowHttpConsole();
    qtest::Flush();
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/never")), dir.File("never.bin")));
    // Two requests have reached the server, the first console's and this one, so this transfer is
    // in flight before the forced close.
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount() == 2; }));
    console->Close(true);  // cannot be refused
    DeletePending();
    EXPECT_EQ(console.get(), nullptr);
    EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    qtest::Flush();  // whatever the worker posted before its end is handled now
}

// ---------------------------------------------------------------- proxy and authentication

TEST_F(ConsoleTest, ProxyWithAuthenticationAndExceptions) {
    qtest::FixtureHttpServer origin;
    qtest::FixtureProxy proxy;
    // The proxy admits only this user and password. The password itself holds a ':', which Basic
    // credentials carry after the first ':'.
    proxy.RequireAuth("puser", "p:ss");
    const wxString target = dir.File("proxied.txt");

    // First checks that the dialog opened with the console's current host and port, then fills it.
    // The port is typed with a leading blank, and the port read back afterwards must still equal
    // the proxy's.
    auto fill = [&](bool auth, const wxString& exceptions) {
        return ExpectWith<wxProxySettingsDlg>([&, auth, exceptions](wxProxySettingsDlg* dlg) {
            EXPECT_EQ(dlg->GetTitle(), "Proxy Settings");
            EXPECT_NE(dlg->exceptionsText, nullptr);
            // Filled from the console's values.
            EXPECT_EQ(dlg->GetHost(), console->proxyHost);
            EXPECT_EQ(dlg->GetPort(), wxString::Format("%ld", console->proxyPort));
            dlg->SetHost("127.0.0.1");
            dlg->portText->SetValue(wxString::Format(" %d", proxy.Port()));
            dlg->SetAuthProxy(auth);
            dlg->SetUserName("puser");
            dlg->SetPassword("p:ss");
            dlg->SetProxyExceptions(exceptions);
            return wxID_OK;
        });
    };

    // "Use Proxy" with the proxy never set up goes to host "proxy" on port 80.
    Tick(console, ID_HTTP_USE_PROXY, true);
    // Ticking Use Proxy alone leaves the host at its default.
    EXPECT_EQ(console->proxyHost, "proxy");

    // After OK, the console takes host, port and the authentication flag from the dialog.
    wxTEST_DIALOG(Command(console, ID_HTTP_PROXY_SETTINGS), fill(true, ""));
    EXPECT_EQ(console->proxyHost, "127.0.0.1");
    EXPECT_EQ(console->proxyPort, proxy.Port());
    EXPECT_TRUE(console->proxyRequiresAuth);

    origin.Push(qtest::Reply::Ok("via proxy"));
    // One GET field whose value holds a blank; in the request line the blank goes as '+'.
    InsertFieldRow(console->fieldList, {"a", "1 2", "GET"});
    const std::string originUrl = origin.Url("/p?x=1");
    ASSERT_TRUE(Go(wxString::FromUTF8(originUrl), target));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(0), "Request completed.");
    EXPECT_EQ(qtest::ReadBytes(target), "via proxy");
    ASSERT_EQ(proxy.RequestCount(), 1u);
    auto got = SplitRequest(proxy.Request(0));
    EXPECT_EQ(got.requestLine, "GET " + originUrl + "?a=1+2 HTTP/1.1");
    EXPECT_EQ(got.Header("Proxy-Authorization"), "Basic " + qtest::Base64("puser:p:ss"));
    EXPECT_EQ(got.Header("Host"), "127.0.0.1:" + std::to_string(origin.Port()));

    // Without "requires authentication" the credentials stay home, and the proxy refuses.
    wxTEST_DIALOG(Command(console, ID_HTTP_PROXY_SETTINGS), fill(false, ""));
    ASSERT_TRUE(Go(wxString::FromUTF8(originUrl), dir.File("refused.txt")));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(proxy.RequestCount(), 2u);
    EXPECT_FALSE(SplitRequest(proxy.Request(1)).HasHeader("Proxy-Authorization"));
    EXPECT_EQ(Status(0), "Request failed. The proxy refused the user name or password (status 407).");

    // A host that matches an exception is reached directly.
    wxTEST_DIALOG(Command(console, ID_HTTP_PROXY_SETTINGS), fill(true, "example.org, 127.0.0"));
    // The list "example.org, 127.0.0" has the entry "127.0.0", which matches the origin host
    // 127.0.0.1. So the proxy count stays 2, and the origin gets a request line with the path
    // only.
    origin.Push(qtest::Reply::Ok("direct"));
    ASSERT_TRUE(Go(wxString::FromUTF8(origin.Url("/d")), target));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(proxy.RequestCount(), 2u);
    EXPECT_EQ(qtest::ReadBytes(target), "direct");
    EXPECT_EQ(SplitRequest(origin.Request(origin.RequestCount() - 1)).requestLine, "GET /d?a=1+2 HTTP/1.1");

    // Cancel in the dialog changes nothing.
    wxTEST_DIALOG(Command(console, ID_HTTP_PROXY_SETTINGS), ExpectWith<wxProxySettingsDlg>([](wxProxySettingsDlg* d) {
                      d->SetHost("elsewhere");
                      return wxID_CANCEL;
                  }));
    EXPECT_EQ(console->proxyHost, "127.0.0.1");
}

TEST_F(ConsoleTest, BasicAuthenticationOnlyWhileTicked) {
    qtest::FixtureHttpServer server;
    const wxString target = dir.File("auth.txt");
    // The authenticate dialog shows the realm "Test" in a static text found among its children. OK
    // stores the user and the Basic kind in authSettings.
    wxTEST_DIALOG(Command(console, ID_HTTP_AUTH_SETTINGS), ExpectWith<wxAuthenticateDlg>([](wxAuthenticateDlg* dlg) {
                      EXPECT_EQ(dlg->GetTitle(), "Authenticate");
                      EXPECT_NE(dlg->rememberCheck, nullptr);
                      bool found = false;
                      for (wxWindow* w : dlg->GetChildren())
                          if (auto* st = dynamic_cast<wxStaticText*>(w))
                              found = found || st->GetLabel() == "Enter Username and Password for \"Test\"";
                      EXPECT_TRUE(found);
                      dlg->userText->SetValue("user");
                      dlg->passwordText->SetValue("pa ss");
                      return wxID_OK;
                  }));
    EXPECT_EQ(console->authSettings.username, "user");
    EXPECT_EQ(console->authSettings.authType, wxHTTPAuthSettings::wxHTTP_AUTH_BASIC);

    server.Push(qtest::Reply::Ok("1"));
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/a")), target));
    ASSERT_TRUE(WaitIdle());
    // Credentials are set, but the Options item is not ticked, so no Authorization header goes
    // out.
    EXPECT_FALSE(SplitRequest(server.Request(0)).HasHeader("Authorization"));

    Tick(console, ID_HTTP_USE_BASIC_AUTH, true);
    server.Push(qtest::Reply::Ok("2"));
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/a")), target));
    ASSERT_TRUE(WaitIdle());
    // Once ticked, the header carries Base64 of the user, ':' and the password, blank included.
    EXPECT_EQ(SplitRequest(server.Request(1)).Header("Authorization"), "Basic " + qtest::Base64("user:pa ss"));

    // An empty user name still sends credentials, and the kind becomes Basic.
    console->authSettings = wxHTTPAuthSettings();
    // The credential string is user, ':' and password, so default settings with only this password
    // send ":x".
    console->authSettings.password = "x";
    server.Push(qtest::Reply::Ok("3"));
    ASSERT_TRUE(Go(wxString::FromUTF8(server.Url("/a")), target));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(SplitRequest(server.Request(2)).Header("Authorization"), "Basic " + qtest::Base64(":x"));
    EXPECT_EQ(console->authSettings.authType, wxHTTPAuthSettings::wxHTTP_AUTH_BASIC);
}

// Credentials typed in the two dialogs go one byte per character while every character fits in one
// (ISO 8859-1), else as UTF-8: to the server and to the proxy alike.
TEST_F(ConsoleTest, CredentialsGoOneBytePerCharacterWhenTheyFit) {
    qtest::FixtureHttpServer origin;
    // Each case gives the user and password as typed in UTF-8, and the exact bytes expected before
    // Base64 coding. The same bytes are expected at the proxy and at the origin.
    const struct {
        const char* user;      // UTF-8 as typed
        const char* password;
        std::string sent;      // the bytes in Base64
    } cases[] = {
        {"J\xc3\xb6rg", "gr\xc3\xbc\xc3\x9f", "J\xf6rg:gr\xfc\xdf"},
        {"J\xc3\xb6rg", "5\xe2\x82\xac", "J\xc3\xb6rg:5\xe2\x82\xac"},
    };
    // Both options stay ticked for every case; each case sets up a fresh proxy and enters
    // credentials in both dialogs.
    Tick(console, ID_HTTP_USE_BASIC_AUTH, true);
    Tick(console, ID_HTTP_USE_PROXY, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        qtest::FixtureProxy proxy;
        // The proxy is told to accept the bytes before and after the first ':' of sent, so it
        // admits the request only when the encoding matches.
        proxy.RequireAuth(c.sent.substr(0, c.sent.find(':')), c.sent.substr(c.sent.find(':') + 1));
        const wxString user = wxString::FromUTF8(c.user), password = wxString::FromUTF8(c.password);
        wxTEST_DIALOG(Command(console, ID_HTTP_AUTH_SETTINGS),
                      ExpectWith<wxAuthenticateDlg>([&](wxAuthenticateDlg* dlg) {
                          dlg->userText->SetValue(user);
                          dlg->passwordText->SetValue(password);
                          return wxID_OK;
                      }));
        wxTEST_DIALOG(Command(console, ID_HTTP_PROXY_SETTINGS),
                      ExpectWith<wxProxySettingsDlg>([&](wxProxySettingsDlg* dlg) {
                          dlg->SetHost("127.0.0.1");
                          dlg->portText->SetValue(wxString::Format("%d", proxy.Port()));
                          dlg->SetAuthProxy(true);
                          dlg->SetUserName(user);
                          dlg->SetPassword(password);
                          return wxID_OK;
                      }));
        origin.Push(qtest::Reply::Ok("through"));
        // The origin's count before the request, so the new request is found by index.
        const size_t before = origin.RequestCount();
        ASSERT_TRUE(Go(wxString::FromUTF8(origin.Url("/a")), dir.File("creds.txt")));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Status(0), "Request completed.");
        ASSERT_EQ(proxy.RequestCount(), 1u);
        EXPECT_EQ(SplitRequest(proxy.Request(0)).Header("Proxy-Authorization"), "Basic " + qtest::Base64(c.sent));
        ASSERT_EQ(origin.RequestCount(), before + 1);
        EXPECT_EQ(SplitRequest(origin.Request(before)).Header("Authorization"), "Basic " + qtest::Base64(c.sent));
    }
}

TEST_F(ConsoleTest, UserRoadAllFieldKindsThroughAnAuthenticatingProxy) {
    qtest::FixtureHttpServer origin;
    qtest::FixtureProxy proxy;
    proxy.RequireAuth("walker", "secret");
    const wxString upload = dir.File("notes.txt");
    ASSERT_TRUE(qtest::WriteBytes(upload, "notes\n"));
    const wxString name = "Quorvan Connect", value = "QuorvanConnect";

    // Five fields of five kinds. The GET value is given in UTF-8 and reaches the request line
    // percent-encoded byte by byte.
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("GET"), TypeText(name, "user"),
                  TypeText(value, wxString::FromUTF8("J\xC3\xBCrgen")));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("POST"), TypeText(name, "note"),
                  TypeText(value, "two words"));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("FILE"), TypeText(name, "doc"), ChooseFile(upload));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("MULTIPARTDATA"), TypeText(name, "raw"),
                  ExpectWith<wxGetInputFromUser>([](wxGetInputFromUser* dlg) {
                      dlg->text->SetValue("Content-Disposition: form-data; name=\"raw\"\r\n\r\nraw data");
                      return wxID_OK;
                  }));
    wxTEST_DIALOG(Click(console, ID_HTTP_ADD_FIELD), ChooseType("COOKIE"), TypeText(name, "session"),
                  TypeText(value, "a b"));

    Tick(console, ID_HTTP_USE_PROXY, true);
    wxTEST_DIALOG(Command(console, ID_HTTP_PROXY_SETTINGS), ExpectWith<wxProxySettingsDlg>([&](wxProxySettingsDlg* d) {
                      d->SetHost("127.0.0.1");
                      d->portText->SetValue(wxString::Format("%d", proxy.Port()));
                      d->SetAuthProxy(true);
                      d->SetUserName("walker");
                      d->SetPassword("secret");
                      return wxID_OK;
                  }));
    origin.Push(qtest::Reply::Ok("stored reply"));
    const wxString target = dir.File("reply.txt");
    const std::string url = origin.Url("/forms/manager/listTemplates.php");
    ASSERT_TRUE(Go(wxString::FromUTF8(url), target));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(0), "Request completed.");
    EXPECT_EQ(qtest::ReadBytes(target), "stored reply");

    // The request is a POST because there are body fields. The GET field rides in the query, and
    // the cookie goes in a Cookie header with its blank as '+'.
    ASSERT_EQ(proxy.RequestCount(), 1u);
    auto got = SplitRequest(proxy.Request(0));
    EXPECT_EQ(got.requestLine, "POST " + url + "?user=J%C3%BCrgen HTTP/1.1");
    EXPECT_EQ(got.Header("Proxy-Authorization"), "Basic " + qtest::Base64("walker:secret"));
    EXPECT_EQ(got.Header("Cookie"), "session=a+b");
    const std::string type = got.Header("Content-Type");
    // The boundary is what follows the 30 characters of "multipart/form-data; boundary=".
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
    const std::string b = type.substr(30);
    // Parts come newest field first: the raw multipart text as typed, the file with its path as
    // filename and type text/plain, then the POST field. The GET field and the cookie are not
    // parts, and the closing boundary ends with "--".
    const std::string body = "--" + b + "\r\nContent-Disposition: form-data; name=\"raw\"\r\n\r\nraw data\r\n"
                             "--" + b + "\r\nContent-Disposition: form-data; name=\"doc\"; filename=\"" +
                             upload.utf8_string() + "\"\r\nContent-Type: text/plain\r\n\r\nnotes\n\r\n"
                             "--" + b + "\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\ntwo words\r\n"
                             "--" + b + "--\r\n";
    EXPECT_EQ(got.body, body);
    // Content-Length must equal the body's byte count.
    EXPECT_EQ(got.Header("Content-Length"), std::to_string(body.size()));
    // The origin got the same request from the proxy.
    ASSERT_EQ(origin.RequestCount(), 1u);
    EXPECT_EQ(SplitRequest(origin.Request(0)).body, body);
}

// ---------------------------------------------------------------- the stored records

TEST_F(ConsoleTest, StoreRoundTripKeepsPasswordsProtected) {
    // The console is closed first, so the values written by hand are what the next console reads.
    console->Destroy();
    DeletePending();
    auto* cfg = wxConfigBase::Get();
    // Values placed by hand, passwords in clear: read as they are.
    cfg->Write("AuthType", 1L);
    // Kind and remember flag as numbers, both passwords in clear rather than in protected form.
    cfg->Write("RememberPasswd", 1L);
    cfg->Write("AuthUsername", "alice");
    cfg->Write("AuthPassword", "clear-auth-secret");
    cfg->Write("UseProxy", 1L);
    cfg->Write("ProxyHostname", "px.example");
    cfg->Write("ProxyPort", 3128L);
    cfg->Write("ProxyPassword", "clear-proxy-secret");
    cfg->Flush();

    console = ShowHttpConsole();
    EXPECT_EQ(console->authSettings.username, "alice");
    EXPECT_EQ(console->authSettings.password, "clear-auth-secret");
    EXPECT_TRUE(console->authSettings.rememberPasswd);
    EXPECT_EQ(console->proxySettings.proxyHostname, "px.example");
    EXPECT_EQ(console->proxySettings.proxyPort, 3128);
    EXPECT_EQ(console->proxySettings.proxyPassword, "clear-proxy-secret");
    // The stored proxy record never reaches the console's own proxy values.
    EXPECT_EQ(console->proxyHost, "proxy");
    EXPECT_EQ(console->proxyPort, 80);
    EXPECT_FALSE(console->useProxy);
    // Closing the console writes the store back. Afterwards the file holds neither password in
    // clear, the host is still there, and both password entries are in protected form.
    console->Destroy();
    DeletePending();

    std::string file = qtest::ReadBytes(store->StorePath());
    EXPECT_EQ(file.find("clear-auth-secret"), std::string::npos) << file;
    EXPECT_EQ(file.find("clear-proxy-secret"), std::string::npos) << file;
    EXPECT_NE(file.find("px.example"), std::string::npos);
    wxString stored;
    ASSERT_TRUE(cfg->Read("AuthPassword", &stored));
    EXPECT_TRUE(protect::IsProtected(stored));
    ASSERT_TRUE(cfg->Read("ProxyPassword", &stored));
    EXPECT_TRUE(protect::IsProtected(stored));

    // The next console reads the passwords back; a password not to be remembered is not stored.
    console = ShowHttpConsole();
    EXPECT_EQ(console->authSettings.password, "clear-auth-secret");
    EXPECT_EQ(console->proxySettings.proxyPassword, "clear-proxy-secret");
    // The dialog opens with the stored user, password and remember flag. Unticking remember with a
    // new password must keep that password out of the store.
    wxTEST_DIALOG(Command(console, ID_HTTP_AUTH_SETTINGS), ExpectWith<wxAuthenticateDlg>([](wxAuthenticateDlg* dlg) {
                      EXPECT_EQ(dlg->userText->GetValue(), "alice");
                      EXPECT_EQ(dlg->passwordText->GetValue(), "clear-auth-secret");
                      EXPECT_TRUE(dlg->rememberCheck->GetValue());
                      dlg->userText->SetValue("bob");
                      dlg->passwordText->SetValue("hunter2");
                      dlg->rememberCheck->SetValue(false);
                      return wxID_OK;
                  }));
    console->Destroy();
    DeletePending();
    file = qtest::ReadBytes(store->StorePath());
    // Neither the new password nor the old one is left in the file.
    EXPECT_EQ(file.find("hunter2"), std::string::npos) << file;
    EXPECT_EQ(file.find("clear-auth-secret"), std::string::npos) << file;

    console = ShowHttpConsole();
    // The user name is kept, the password is not, and the remember flag is off.
    EXPECT_EQ(console->authSettings.username, "bob");
    EXPECT_EQ(console->authSettings.password, "");
    EXPECT_FALSE(console->authSettings.rememberPasswd);
    // With remember ticked again, the password is stored only in protected form, and the next
    // console reads it back.
    wxTEST_DIALOG(Command(console, ID_HTTP_AUTH_SETTINGS), ExpectWith<wxAuthenticateDlg>([](wxAuthenticateDlg* dlg) {
                      dlg->passwordText->SetValue("hunter2");
                      dlg->rememberCheck->SetValue(true);
                      return wxID_OK;
                  }));
    console->Destroy();
    DeletePending();
    file = qtest::ReadBytes(store->StorePath());
    EXPECT_EQ(file.find("hunter2"), std::string::npos) << file;

    console = ShowHttpConsole();
    EXPECT_EQ(console->authSettings.password, "hunter2");
    EXPECT_TRUE(console->authSettings.rememberPasswd);
}

// Stored passwords whose key was lost are not sent as passwords; they go back to the store as they
// were until new ones are entered.
TEST_F(ConsoleTest, StoredPasswordsThatCannotBeOpenedAreNotUsed) {
    // Credentials set directly on the console are stored protected when it is destroyed. Removing
    // the key file afterwards leaves stored passwords that cannot be opened.
    console->authSettings.username = "alice";
    console->authSettings.password = "auth secret";
    console->authSettings.rememberPasswd = true;
    console->proxySettings.proxyPassword = "proxy secret";
    console->Destroy();
    DeletePending();
    auto* cfg = wxConfigBase::Get();
    wxString authStored, proxyStored;
    ASSERT_TRUE(cfg->Read("AuthPassword", &authStored) && cfg->Read("ProxyPassword", &proxyStored));
    ASSERT_TRUE(wxRemoveFile(protect::KeyFile()));

    console = ShowHttpConsole();
    // The user name still arrives; both passwords come up empty rather than as the stored text.
    EXPECT_EQ(console->authSettings.username, "alice");
    EXPECT_EQ(console->authSettings.password, "");
    EXPECT_EQ(console->proxySettings.proxyPassword, "");
    // Destroying this console writes back the stored password entries unchanged, although the
    // console held empty ones.
    console->Destroy();
    DeletePending();
    wxString after;
    ASSERT_TRUE(cfg->Read("AuthPassword", &after));
    EXPECT_EQ(after, authStored);
    ASSERT_TRUE(cfg->Read("ProxyPassword", &after));
    EXPECT_EQ(after, proxyStored);

    console = ShowHttpConsole();
    // A password entered again replaces the unreadable one, and the next console reads it.
    wxTEST_DIALOG(Command(console, ID_HTTP_AUTH_SETTINGS), ExpectWith<wxAuthenticateDlg>([](wxAuthenticateDlg* dlg) {
                      EXPECT_EQ(dlg->passwordText->GetValue(), "");
                      dlg->passwordText->SetValue("entered again");
                      return wxID_OK;
                  }));
    console->Destroy();
    DeletePending();
    console = ShowHttpConsole();
    EXPECT_EQ(console->authSettings.password, "entered again");
}

// When the first console closes, every key is written. Proxy port 8080 differs from the console's
// own 80, the delimiter is "," and the kind is 0; the other keys only have to exist.
TEST_F(ConsoleTest, FirstConsoleStoresTheKitDefaults) {
    console->Destroy();
    DeletePending();
    auto* cfg = wxConfigBase::Get();
    long n = 0;
    EXPECT_TRUE(cfg->Read("ProxyPort", &n));
    EXPECT_EQ(n, 8080);
    wxString delim;
    EXPECT_TRUE(cfg->Read("ProxyExceptionsDelim", &delim));
    EXPECT_EQ(delim, ",");
    EXPECT_TRUE(cfg->Read("AuthType", &n));
    EXPECT_EQ(n, 0);
    for (const char* key : {"RememberPasswd", "AuthUsername", "AuthPassword", "RequiresAuth", "UseProxy",
                            "ProxyExceptions", "ProxyHostname", "ProxyUsername", "ProxyPassword"})
        EXPECT_TRUE(cfg->HasEntry(key)) << key;
}

// ---------------------------------------------------------------- how the windows look

TEST_F(ConsoleTest, Screenshots) {
    // Three rows and two status texts give the picture content to show.
    InsertFieldRow(console->fieldList, {"user", "demo", "GET"});
    InsertFieldRow(console->fieldList, {"note", "a value with blanks", "POST"});
    InsertFieldRow(console->fieldList, {"session", "abc123", "COOKIE"});
    console->SetStatusText("Request completed.", 0);
    console->SetStatusText("Sent: 0K, Read: 4K", 1);
    Screenshot("console", console);

    {
        // Shown modeless, so the test can look at it and change it without a modal loop.
        wxProxySettingsDlg dlg(console, wxID_ANY, "Proxy Settings", wxEmptyString, true);
        dlg.SetHost("proxy");
        dlg.SetPort(80);
        dlg.SetAuthProxy(false);
        dlg.Show();
        Screenshot("proxy_settings", &dlg);
        // With proxy authentication off, the user field is disabled. SetValue on a check box sends
        // no event, so the checkbox event is sent by hand to make the dialog enable the fields.
        EXPECT_FALSE(dlg.userText->IsEnabled());
        dlg.authCheck->SetValue(true);
        wxCommandEvent ev(wxEVT_CHECKBOX, dlg.authCheck->GetId());
        ev.SetEventObject(dlg.authCheck);
        ev.SetInt(1);
        dlg.authCheck->GetEventHandler()->ProcessEvent(ev);
        EXPECT_TRUE(dlg.userText->IsEnabled());
        // The password field masks what is typed.
        EXPECT_TRUE(dlg.passwordText->HasFlag(wxTE_PASSWORD));
        dlg.Hide();
    }
    {
        wxAuthenticateDlg dlg(console, wxID_ANY, "Authenticate", "Enter Username and Password for \"Test\"", true);
        dlg.Show();
        Screenshot("authenticate", &dlg);
        EXPECT_TRUE(dlg.passwordText->HasFlag(wxTE_PASSWORD));
        dlg.Hide();
    }
    {
        // Opened at 400 by 300. The text control sits at (5, 35) and takes the rest, its right
        // edge leaving five pixels as on the console.
        wxGetInputFromUser dlg(console, "Enter Multipart Data", wxDefaultPosition, wxSize(400, 300));
        dlg.text->SetValue("Content-Disposition: form-data; name=\"x\"\n\nvalue");
        dlg.Show();
        Screenshot("multipart_input", &dlg);
        // The design's places, the text taking whatever room the dialog has beyond the design's size.
        const wxRect text = dlg.text->GetRect();
        EXPECT_EQ(text.GetPosition(), wxPoint(5, 35));
        EXPECT_GE(text.width, 384);
        EXPECT_GE(text.height, 202);
        EXPECT_EQ(text.GetRight(), dlg.GetClientSize().x - 6);
        // GetBottom() + 1 is the first row below the text, so both buttons sit 8 pixels under it:
        // OK at x 5, Cancel at 242. Cancel's bottom leaves five pixels below it.
        EXPECT_EQ(wxWindow::FindWindowById(wxID_OK, &dlg)->GetPosition(), wxPoint(5, text.GetBottom() + 1 + 8));
        EXPECT_EQ(wxWindow::FindWindowById(wxID_CANCEL, &dlg)->GetPosition(), wxPoint(242, text.GetBottom() + 1 + 8));
        EXPECT_EQ(wxWindow::FindWindowById(wxID_CANCEL, &dlg)->GetRect().GetBottom(), dlg.GetClientSize().y - 6);
        dlg.Hide();
    }
}

} // namespace
