// The shared background transfer in real windows: progress, Cancel, completion, refusal, a worker
// that cannot be created, and windows that go away while their transfer runs.
#include "exchange/TransferRunner.h"
#include "kits/http/HttpBuilderThread.h"
#include "kits/httpdlg/PleaseWaitDlg.h"
#include "tests/support/FixtureHttpServer.h"
#include "tests/support/TestSupport.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

#include <cstdlib>
#include <thread>

namespace {

// What a window saw of its transfer; kept outside the window so that it survives it.
struct Seen {
    // Holds each status-bar text as read back after onProgress set it, so tests check what the
    // window actually showed rather than what was passed in.
    std::vector<wxString> progress;
    // Gets one entry per onDone call; tests expect exactly one per finished transfer, and none
    // after Abort or after the window is deleted.
    std::vector<TransferOutcome> done;
    // Counts calls of the confirmCancel hook that CancelAnsweredNoGoesOn installs; stays zero
    // elsewhere.
    int confirmAsked = 0;
    // Records whether the wait dialog still existed when onDone ran; tests expect false, meaning
    // the dialog is gone before completion is reported.
    bool dialogPresentAtDone = false;
};

// A real top-level window that owns a TransferRunner and writes what it sees into a Seen held by
// shared_ptr, so the test can still read it after the frame has been deleted.
class ProbeFrame : public wxFrame {
public:
    ProbeFrame(std::shared_ptr<Seen> seen) : wxFrame(nullptr, wxID_ANY, "Transfer probe", wxPoint(20, 20), wxSize(420, 200)), seen(seen) {
        CreateStatusBar();
        transfer = std::make_unique<TransferRunner>(this);
        // Formats the byte counts through the runner's own ProgressText and records the status
        // bar's resulting text.
        transfer->onProgress = [this](long sent, long received) {
            SetStatusText(TransferRunner::ProgressText(sent, received));
            this->seen->progress.push_back(GetStatusBar()->GetStatusText());
        };
        transfer->onDone = [this](const TransferOutcome& o) {
            // Asks the runner for its dialog at the moment of completion, not afterwards.
            this->seen->dialogPresentAtDone = transfer->GetWaitDlg() != nullptr;
            this->seen->done.push_back(o);
            SetStatusText("Transfer completed.");
        };
        Show();
    }
    // Owned by the frame, so deleting the frame also destroys the runner; the window-destroyed
    // test relies on this to stop the transfer.
    std::unique_ptr<TransferRunner> transfer;
    std::shared_ptr<Seen> seen;
};

using qtest::SettleUntil;

// Clicks the dialog's button as a user would, so the path through the dialog and confirmCancel is
// exercised rather than a direct Cancel call.
void PressCancel(wxPleaseWaitDlg* dlg) {
    qtest::Click(dlg->GetCancelButton());
}

// Writes nothing unless QUORVAN_SHOT_DIR is set, so ordinary runs leave no files.
void SaveScreenshot(wxWindow* window, const char* name) {
    if (const char* folder = std::getenv("QUORVAN_SHOT_DIR"))
        qtest::SaveWindowShot(window, wxString(folder) + "/" + name);
}

class TransferWindow : public ::testing::Test {
protected:
    qtest::TempDir dir;
    qtest::FixtureHttpServer server;
    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    ProbeFrame* frame = nullptr;
    // Used to check that while the wait dialog is up every window of the program is disabled, not
    // only the one that started the transfer.
    wxFrame* other = nullptr;   // another window of the program

    void SetUp() override {
        other = new wxFrame(nullptr, wxID_ANY, "Other window", wxPoint(500, 20), wxSize(200, 100));
        other->Show();
        frame = new ProbeFrame(seen);
        // Lets both windows finish showing before a test starts.
        qtest::Flush();
    }
    // frame is null when a test deleted it itself; Destroy is deferred, so Flush processes it
    // before waiting for every worker to end within kHangMs, and no worker outlives the test.
    void TearDown() override {
        if (frame)
            frame->Destroy();
        other->Destroy();
        qtest::Flush();
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    }
    // Each request saves to the same "reply" file, which several tests prefill with "previous" to
    // check it is left untouched when a transfer is cancelled.
    TransferRequest Request(const std::string& path) {
        TransferRequest r;
        r.url = wxString::FromUTF8(server.Url(path));
        r.saveTo = dir.File("reply");
        return r;
    }
};

TEST_F(TransferWindow, ProgressThenCompletionWithTheFileWritten) {
    // The head and a first piece arrive; the rest once two ticks have shown progress.
    auto gate = std::make_shared<qtest::ReplyGate>();
    // 8192 * 24 = 196608 bytes, held by the gate until the test releases them.
    server.Push(qtest::Reply::Big(8192 * 24).HeldBy(gate));
    qtest::WriteBytes(dir.File("reply"), "previous");
    ASSERT_EQ(frame->transfer->Start(Request("/list")), TransferRunner::STARTED);
    // A second Start while the first runs is refused with BUSY and does not replace it.
    EXPECT_EQ(frame->transfer->Start(Request("/again")), TransferRunner::BUSY);
    ASSERT_NE(frame->transfer->GetWaitDlg(), nullptr);
    EXPECT_TRUE(frame->transfer->GetWaitDlg()->IsShown());
    EXPECT_EQ(frame->transfer->GetWaitDlg()->GetMessage(), "Downloading, please wait...");
    EXPECT_EQ(frame->transfer->GetWaitDlg()->GetTitle(), "Quorvan Connect");
    EXPECT_FALSE(other->IsEnabled());
    EXPECT_FALSE(frame->IsEnabled());
    EXPECT_TRUE(frame->transfer->HasWorker());

    // Held means the server has sent the head and is holding back the body.
    ASSERT_TRUE(SettleUntil([&] { return gate->Held(); }));
    // The first tick comes before any body byte is released, so it reads "Sent: 0K, ..." as
    // checked below.
    ASSERT_TRUE(SettleUntil([&] { return !seen->progress.empty(); }));
    gate->ReleaseBody(8192);
    // After 8192 released bytes the text shows 8192 / 1024 = 8K.
    ASSERT_TRUE(SettleUntil([&] { return seen->progress.size() >= 2 && seen->progress.back() == "Sent: 0K, Read: 8K"; }));
    EXPECT_TRUE(frame->transfer->IsRunning());
    SaveScreenshot(frame->transfer->GetWaitDlg(), "transfer_wait.png");
    gate->Open();
    ASSERT_TRUE(SettleUntil([&] { return !seen->done.empty(); }));
    EXPECT_EQ(seen->done.size(), 1u);
    const TransferOutcome& o = seen->done[0];
    EXPECT_TRUE(o.succeeded);
    EXPECT_FALSE(o.cancelled);
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.received, 8192 * 24);
    EXPECT_EQ(qtest::ReadBytes(dir.File("reply")).size(), 8192u * 24);
    EXPECT_FALSE(seen->dialogPresentAtDone);
    EXPECT_GE(seen->progress.size(), 2u);
    EXPECT_EQ(seen->progress.front().substr(0, 9), "Sent: 0K,");
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(frame->transfer->IsRunning());
    EXPECT_FALSE(frame->transfer->HasWorker());
    // The progress timer is released along with the worker.
    EXPECT_EQ(frame->transfer->GetProgressTimer(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(), "Transfer completed.");
    // Idle again: a new transfer starts.
    EXPECT_EQ(frame->transfer->Start(Request("/next")), TransferRunner::STARTED);
    ASSERT_TRUE(SettleUntil([&] { return seen->done.size() == 2; }));
}

TEST_F(TransferWindow, CancelWhileTheServerNeverAnswers) {
    server.Push(qtest::Reply::Never());
    qtest::WriteBytes(dir.File("reply"), "previous");
    ASSERT_EQ(frame->transfer->Start(Request("/never")), TransferRunner::STARTED);
    ASSERT_TRUE(server.WaitForRequests(1));
    PressCancel(frame->transfer->GetWaitDlg());
    // The behaviour is the time here: the dialog goes at the next tick (500 ms), bounded at ten times.
    wxStopWatch sw;
    ASSERT_TRUE(SettleUntil([&] { return frame->transfer->GetWaitDlg() == nullptr; }));
    EXPECT_LT(sw.Time(), 5000);
    EXPECT_TRUE(other->IsEnabled());
    ASSERT_TRUE(SettleUntil([&] { return !seen->done.empty(); }));
    EXPECT_TRUE(seen->done[0].cancelled);
    EXPECT_FALSE(seen->done[0].succeeded);
    // Cancelled before any body arrived, the earlier file content survives.
    EXPECT_EQ(qtest::ReadBytes(dir.File("reply")), "previous");
}

TEST_F(TransferWindow, CancelDuringALongBodyStopsIt) {
    auto gate = std::make_shared<qtest::ReplyGate>();  // a first piece of the body, never the rest
    server.Push(qtest::Reply::Big(4096 * 500).HeldBy(gate));
    ASSERT_EQ(frame->transfer->Start(Request("/long")), TransferRunner::STARTED);
    ASSERT_TRUE(SettleUntil([&] { return gate->Held(); }));
    // Only 4096 of the 2048000 bytes are let go, so Cancel lands in the middle of the body.
    gate->ReleaseBody(4096);
    ASSERT_TRUE(SettleUntil([&] { return frame->transfer->Received() > 0; }));
    PressCancel(frame->transfer->GetWaitDlg());
    ASSERT_TRUE(SettleUntil([&] { return !seen->done.empty(); }));
    EXPECT_TRUE(seen->done[0].cancelled);
    EXPECT_LT(seen->done[0].received, 4096 * 500);
    // A partly received body leaves no file behind.
    EXPECT_FALSE(qtest::FileExists(dir.File("reply")));
}

TEST_F(TransferWindow, CancelAnsweredNoGoesOn) {
    // Answers no to the cancel question, so the transfer must go on.
    frame->transfer->confirmCancel = [this] {
        ++seen->confirmAsked;
        return false;
    };
    // Held until the question has been answered, so the transfer cannot end before.
    auto gate = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Big(4096 * 30).HeldBy(gate));
    ASSERT_EQ(frame->transfer->Start(Request("/slow")), TransferRunner::STARTED);
    PressCancel(frame->transfer->GetWaitDlg());
    // The button is disabled right after the click, while the question is pending, so it cannot be
    // pressed twice.
    EXPECT_FALSE(frame->transfer->GetWaitDlg()->GetCancelButton()->IsEnabled());
    ASSERT_TRUE(SettleUntil([&] { return seen->confirmAsked == 1; }));
    ASSERT_NE(frame->transfer->GetWaitDlg(), nullptr);
    // Answering no re-enables the button and keeps the dialog.
    EXPECT_TRUE(frame->transfer->GetWaitDlg()->GetCancelButton()->IsEnabled());
    gate->Open();
    ASSERT_TRUE(SettleUntil([&] { return !seen->done.empty(); }));
    EXPECT_TRUE(seen->done[0].succeeded);
    // The question was asked only once for the single click.
    EXPECT_EQ(seen->confirmAsked, 1);
}

TEST_F(TransferWindow, WorkerThatCannotBeCreatedLeavesNothingBehind) {
    // Makes the next worker creation fail, so Start must return NO_WORKER and undo everything it
    // set up.
    wxHTTPBuilderThread::FailNextCreate(1);
    EXPECT_EQ(frame->transfer->Start(Request("/x")), TransferRunner::NO_WORKER);
    EXPECT_FALSE(frame->transfer->IsRunning());
    EXPECT_EQ(frame->transfer->GetWaitDlg(), nullptr);
    EXPECT_EQ(frame->transfer->GetProgressTimer(), nullptr);
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_TRUE(frame->IsEnabled());
    // With a zero wait this holds only if no worker exists at all.
    EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(0)) << "no worker, so no request and no completion on its way";
    qtest::Flush();
    // No connection reached the server, so nothing was sent.
    EXPECT_EQ(server.ConnectionCount(), 0u);
    EXPECT_TRUE(seen->done.empty());
    // The next start works.
    EXPECT_EQ(frame->transfer->Start(Request("/y")), TransferRunner::STARTED);
    ASSERT_TRUE(SettleUntil([&] { return !seen->done.empty(); }));
}

TEST_F(TransferWindow, WindowDestroyedWhileItsTransferRunsStopsAndDetachesIt) {
    server.Push(qtest::Reply::Never());
    ASSERT_EQ(frame->transfer->Start(Request("/never")), TransferRunner::STARTED);
    ASSERT_TRUE(server.WaitForRequests(1));
    // A direct delete instead of Destroy runs the runner's destructor now; frame is nulled so
    // TearDown does not destroy it again.
    delete frame;
    frame = nullptr;
    EXPECT_TRUE(other->IsEnabled());   // the dialog went with it
    ASSERT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    qtest::Flush();  // whatever the worker posted before its end is handled now
    // No completion is delivered to a window that no longer exists; Seen outlives the frame so
    // this can be checked.
    EXPECT_TRUE(seen->done.empty());
    // The server saw the connection end, so the request was stopped rather than left hanging.
    EXPECT_TRUE(SettleUntil([&] { return server.FinishedCount() == 1; }));
    EXPECT_FALSE(qtest::FileExists(dir.File("reply")));
}

TEST_F(TransferWindow, AbortAfterCancelDeliversNoCompletion) {
    server.Push(qtest::Reply::Never());
    ASSERT_EQ(frame->transfer->Start(Request("/never")), TransferRunner::STARTED);
    ASSERT_TRUE(server.WaitForRequests(1));
    // Cancel removes the dialog at once but the transfer keeps running until Abort.
    frame->transfer->Cancel();
    EXPECT_EQ(frame->transfer->GetWaitDlg(), nullptr);
    EXPECT_TRUE(frame->transfer->IsRunning());
    frame->transfer->Abort();
    EXPECT_FALSE(frame->transfer->IsRunning());
    EXPECT_FALSE(frame->transfer->HasWorker());
    ASSERT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    qtest::Flush();  // whatever the worker posted before its end is handled now
    EXPECT_TRUE(seen->done.empty());
}

TEST_F(TransferWindow, CompletionArrivingDuringTheDialogPollIsHandledAfterTheTick) {
    // Held until the first tick, which lets it go.
    auto gate = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Big(10).HeldBy(gate));
    bool waited = false;
    // Inside the first tick, before the dialog is polled: let the worker finish and post, so
    // that the poll's event processing meets the completion.
    frame->transfer->onProgress = [&](long, long) {
        if (!waited) {
            waited = true;
            gate->Open();
            // Blocks until the worker has ended, so its completion is already posted when the tick
            // goes on to poll the dialog.
            EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
        }
    };
    ASSERT_EQ(frame->transfer->Start(Request("/quick")), TransferRunner::STARTED);
    EXPECT_TRUE(SettleUntil([&] { return waited; }));
    ASSERT_TRUE(SettleUntil([&] { return !seen->done.empty(); }));
    EXPECT_TRUE(waited);
    EXPECT_EQ(seen->done.size(), 1u);
    EXPECT_TRUE(seen->done[0].succeeded);
    // Even when completion arrives during the poll, the dialog is gone before onDone runs.
    EXPECT_FALSE(seen->dialogPresentAtDone);
    EXPECT_EQ(qtest::ReadBytes(dir.File("reply")).size(), 10u);
}

TEST_F(TransferWindow, ProxyAndFieldsReachTheBuilder) {
    qtest::FixtureProxy proxy;
    // The proxy demands these credentials, so a successful transfer shows they reached the
    // builder.
    proxy.RequireAuth("pu", "pw");
    wxString inst = dir.File("Job.i");
    qtest::WriteBytes(inst, "<Forms/>");
    TransferRequest r = Request("/up.php");
    // A file field makes the request a multipart upload of the file's content.
    r.fields.push_back({"uploaded", inst, wxHTTPBuilder::wxHTTP_TYPE_FILE});
    r.useProxySettings = true;
    r.proxy.useProxy = true;
    r.proxy.proxyHostname = "127.0.0.1";
    r.proxy.proxyPort = proxy.Port();
    r.proxy.requiresAuth = true;
    r.proxy.proxyUsername = "pu";
    r.proxy.proxyPassword = "pw";
    r.saveTo = dir.File("uploadDownload.log");
    r.waitMessage = "Transfering files, please wait...";
    server.Push(qtest::Reply::Ok("stored"));
    ASSERT_EQ(frame->transfer->Start(r), TransferRunner::STARTED);
    EXPECT_EQ(frame->transfer->GetWaitDlg()->GetMessage(), "Transfering files, please wait...");
    ASSERT_TRUE(SettleUntil([&] { return !seen->done.empty(); }));
    EXPECT_TRUE(seen->done[0].succeeded) << seen->done[0].Text();
    EXPECT_EQ(qtest::ReadBytes(dir.File("uploadDownload.log")), "stored");
    // The part is named "uploaded" and carries the file's full path as its filename.
    EXPECT_NE(server.Request(0).find("name=\"uploaded\"; filename=\"" + inst.utf8_string() + "\""), std::string::npos);
    // Uploading the file counts sent bytes, unlike the plain downloads above.
    EXPECT_GT(seen->done[0].sent, 0);
}

// Whole kilobytes only: 1023 gives 0K, 2048 gives 2K and 5000 / 1024 = 4.88 gives 4K.
TEST(TransferText, WholeKilobytesRemainderDropped) {
    EXPECT_EQ(TransferRunner::ProgressText(0, 1023), "Sent: 0K, Read: 0K");
    EXPECT_EQ(TransferRunner::ProgressText(2048, 5000), "Sent: 2K, Read: 4K");
}

} // namespace
