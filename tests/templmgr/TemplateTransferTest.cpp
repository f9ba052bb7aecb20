// The list and download roads of the template manager against the loopback fixture server.
#include "tests/templmgr/TemplateTransferTestSupport.h"

#include "kits/httpdlg/PleaseWaitDlg.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>

using tmtest::kInstalled;
using tmtest::TemplateDoc;

namespace {

class TemplateTransferTest : public tmtest::FixtureServerTest {
protected:
    void PressCancel() {
        wxPleaseWaitDlg* dlg = frame->GetTransfer().GetWaitDlg();
        ASSERT_NE(dlg, nullptr);
        qtest::Click(dlg->GetCancelButton());
    }
};

TEST_F(TemplateTransferTest, ListRoadShowsTheOfferedNames) {
    server.Push(qtest::Reply::Ok(" Gamma , Alpha,Beta\r\n"));
    Open();
    frame->RequestTemplateList();
    EXPECT_EQ(frame->GetTransferState(), TRANSFER_LIST_TEMPLATES);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Items(frame->serverList), (std::vector<wxString>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Status(), "Transfer completed.");
    EXPECT_EQ(frame->GetTransferState(), TRANSFER_IDLE);
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Request(0).rfind("GET /forms/manager/listTemplates.php?userName=demo&orgCode=ORG1&accountId=1001 HTTP/1.1\r\n", 0), 0u)
        << server.Request(0);
}

TEST_F(TemplateTransferTest, FailedListRequestKeepsTheLastListAndSaysSo) {
    qtest::WriteBytes(Templates("serverTemplatesList"), "Alpha,Beta");
    server.Push(qtest::Reply::Status(404, "Not here"));
    Open();
    frame->RequestTemplateList();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Items(frame->serverList), (std::vector<wxString>{"Alpha", "Beta"}));
    EXPECT_EQ(qtest::ReadBytes(Templates("serverTemplatesList")), "Alpha,Beta");
    EXPECT_NE(Status(), "Transfer completed.");
    EXPECT_TRUE(Status().Contains("404")) << Status();
    EXPECT_EQ(frame->GetTransferState(), TRANSFER_IDLE);
}

TEST_F(TemplateTransferTest, UnreachableServerIsReportedAsFailure) {
    config.serverUrl = "http://127.0.0.1:1/";
    Open();
    frame->RequestTemplateList();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(Status().StartsWith("Transfer failed")) << Status();
    EXPECT_TRUE(qtest::FileExists(Templates("serverTemplatesList")));  // created empty for reading
    EXPECT_EQ(frame->serverList->GetCount(), 0u);
}

// The download road: what each reply leaves in the templates folder.
struct DownloadCase {
    const char* what;
    qtest::Reply reply;
    bool installs;
    const char* statusStart;
};
void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.what; }

class DownloadRoadTest : public TemplateTransferTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DownloadRoadTest, OnlyAGoodReplyReplacesTheInstalledTemplate) {
    const DownloadCase& c = GetParam();
    qtest::WriteBytes(Templates("Alpha.t"), kInstalled);
    server.Push(c.reply);
    Open();
    Offer("Alpha,Beta");
    PressDownload("Alpha");
    EXPECT_EQ(frame->GetTransferState(), TRANSFER_DOWNLOAD_TEMPLATE);
    EXPECT_EQ(frame->GetCurrentTemplate(), "Alpha");
    ASSERT_TRUE(WaitForIdle());

    const std::string expected = c.installs ? TemplateDoc() + std::string(7, ' ') : kInstalled;
    EXPECT_EQ(qtest::ReadBytes(Templates("Alpha.t")), expected);
    EXPECT_EQ(FolderFiles(), (std::vector<wxString>{"Alpha.t", "serverTemplatesList"}));
    EXPECT_TRUE(Status().StartsWith(c.statusStart)) << Status();
    EXPECT_EQ(frame->GetTransferState(), TRANSFER_IDLE);
    EXPECT_EQ(Items(frame->installedList), (std::vector<wxString>{"Alpha.t"}));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Request(0).rfind("GET /forms/manager/downloadTemplate.php?userName=demo&orgCode=ORG1"
                                      "&accountId=1001&templateName=Alpha HTTP/1.1\r\n", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DownloadRoadTest,
    ::testing::Values(
        DownloadCase{"200 chunked", qtest::Reply::Chunked({TemplateDoc()}), true, "Transfer completed."},
        DownloadCase{"404", qtest::Reply::Status(404, "<html>Not found</html>"), false, "Transfer failed"},
        DownloadCase{"500 with a template-like body", qtest::Reply::Status(500, TemplateDoc()), false,
                     "Transfer failed"},
        DownloadCase{"error page sent with 200", qtest::Reply::Ok("<html><body>No such form</body></html>"), false,
                     "Transfer failed: the server sent no template."},
        DownloadCase{"connection dropped mid-reply", qtest::Reply::Dropped(4000, 200), false, "Transfer failed"},
        DownloadCase{"connection dropped mid-reply without length",
                     [] {
                         qtest::Reply r = qtest::Reply::NoLength(TemplateDoc());
                         r.dropAfter = 150;
                         return r;
                     }(),
                     false, "Transfer failed"}));

TEST_F(TemplateTransferTest, DownloadReplacesAnInstalledTemplateAndDoubleClickDownloads) {
    qtest::WriteBytes(Templates("Alpha.t"), kInstalled);
    server.Push(qtest::Reply::Ok(TemplateDoc("Newer")));
    Open();
    Offer("Alpha");
    SelectOffered("Alpha");
    wxCommandEvent click(wxEVT_LISTBOX_DCLICK, ID_TEMPLATES_SERVER_LIST);
    click.SetEventObject(frame->serverList);
    click.SetInt(0);
    frame->serverList->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(qtest::ReadBytes(Templates("Alpha.t")), TemplateDoc("Newer"));
    EXPECT_EQ(Status(), "Transfer completed.");
}

// An offered name that is also the name of an installed file: the download never writes over that file.
TEST_F(TemplateTransferTest, DownloadNeverWritesOverAFileOfTheOfferedName) {
    qtest::WriteBytes(Templates("Alpha.t"), kInstalled);
    server.Push(qtest::Reply::Ok(TemplateDoc("Other")));
    Open();
    Offer("Alpha.t");
    PressDownload("Alpha.t");
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(qtest::ReadBytes(Templates("Alpha.t")), kInstalled);
    EXPECT_EQ(qtest::ReadBytes(Templates("Alpha.t.t")), TemplateDoc("Other"));
    EXPECT_EQ(FolderFiles(), (std::vector<wxString>{"Alpha.t", "Alpha.t.t", "serverTemplatesList"}));
}

TEST_F(TemplateTransferTest, CancelKeepsTheInstalledTemplate) {
    qtest::WriteBytes(Templates("Alpha.t"), kInstalled);
    // The head and the start of the template arrive; the rest never does.
    auto gate = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Ok(TemplateDoc()).HeldBy(gate));
    Open();
    Offer("Alpha");
    PressDownload("Alpha");
    ASSERT_TRUE(qtest::SettleUntil([&] { return gate->Held(); }));
    gate->ReleaseBody(64);
    ASSERT_TRUE(qtest::SettleUntil([&] { return frame->GetTransfer().Received() >= 64; }));
    PressCancel();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Status(), "Transfer cancelled.");
    EXPECT_EQ(qtest::ReadBytes(Templates("Alpha.t")), kInstalled);
    EXPECT_EQ(FolderFiles(), (std::vector<wxString>{"Alpha.t", "serverTemplatesList"}));
}

TEST_F(TemplateTransferTest, RefusedRequestsChangeNothingOfTheRunningOne) {
    auto gate = std::make_shared<qtest::ReplyGate>();  // never opened: the request ends by the cancel
    server.Push(qtest::Reply::Ok(TemplateDoc()).HeldBy(gate));
    Open();
    Offer("Alpha,Beta");
    PressDownload("Alpha");
    ASSERT_TRUE(frame->GetTransfer().IsRunning());
    ASSERT_TRUE(qtest::SettleUntil([&] { return gate->Held(); }));  // the request is with the server
    // Cancel as the dialog's tick does it: the dialog goes, the window is usable again while the
    // request ends. Its end comes through the event loop, which does not run until the checks are done.
    frame->GetTransfer().Cancel();
    ASSERT_EQ(frame->GetTransfer().GetWaitDlg(), nullptr);

    frame->RequestTemplateList();
    EXPECT_EQ(Status(), "There is already a connect attempt in progress");
    EXPECT_EQ(frame->GetTransferState(), TRANSFER_DOWNLOAD_TEMPLATE);
    frame->DownloadTemplate("Beta");
    EXPECT_EQ(Status(), "There is already a connect attempt in progress");
    EXPECT_EQ(frame->GetCurrentTemplate(), "Alpha");
    EXPECT_EQ(frame->GetTransferState(), TRANSFER_DOWNLOAD_TEMPLATE);

    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(Items(frame->serverList), (std::vector<wxString>{"Alpha", "Beta"}));  // not read as a list
    EXPECT_EQ(FolderFiles(), (std::vector<wxString>{"serverTemplatesList"}));
}

TEST_F(TemplateTransferTest, StartWithoutAWorkerLeavesTheWindowIdle) {
    qtest::WriteBytes(Templates("Alpha.t"), kInstalled);
    Open();
    Offer("Alpha");
    wxHTTPBuilderThread::FailNextCreate(1);
    PressDownload("Alpha");
    EXPECT_FALSE(frame->GetTransfer().IsRunning());
    EXPECT_EQ(frame->GetTransfer().GetWaitDlg(), nullptr);  // no dialog left disabling the windows
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_EQ(frame->GetTransferState(), TRANSFER_IDLE);
    EXPECT_TRUE(Status().StartsWith("Transfer failed")) << Status();
    EXPECT_EQ(FolderFiles(), (std::vector<wxString>{"Alpha.t", "serverTemplatesList"}));
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(TemplateTransferTest, ProgressShowsInTheStatusLine) {
    // Two kilobytes of the list arrive, the rest only once the progress has been seen.
    auto gate = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Big(12 * 1024).HeldBy(gate));
    Open();
    frame->RequestTemplateList();
    EXPECT_EQ(Status(), "Connecting to server. Please wait...");
    ASSERT_TRUE(qtest::SettleUntil([&] { return gate->Held(); }));
    gate->ReleaseBody(2048);
    ASSERT_TRUE(qtest::SettleUntil([&] { return Status() == "Sent: 0K, Read: 2K"; })) << Status();
    // A picture of the window while the reply arrives.
    qtest::SaveWindowShot(frame, qtest::BinaryDir() + "/templmgr_transfer.png");
    gate->Open();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Status(), "Transfer completed.");
}

// Closing the window (Quit, close box or its forms manager) while its cancelled request still runs:
// the request's end must not reach the window, and nothing of the download stays behind.
TEST_F(TemplateTransferTest, WindowClosedWhileItsRequestStillRuns) {
    qtest::WriteBytes(Templates("Alpha.t"), kInstalled);
    // Never opened: each request ends by its window going.
    auto gate = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Ok(TemplateDoc()).HeldBy(gate));
    server.Push(qtest::Reply::Ok(TemplateDoc()).HeldBy(gate));
    wxFrame* formsManager = new wxFrame(nullptr, wxID_ANY, "forms manager");
    for (int way = 0; way < 2; ++way) {
        if (way == 0) {
            Open();
        } else {
            frame = new TemplateManagementFrame(formsManager, -1, wxEmptyString);
            frame->SetConfig(&config);
            frame->Show();
        }
        Offer("Alpha");
        PressDownload("Alpha");
        ASSERT_TRUE(frame->GetTransfer().IsRunning());
        // Cancelled (as the dialog's tick does it), its end not yet handled.
        frame->GetTransfer().Cancel();
        ASSERT_TRUE(frame->GetTransfer().IsRunning());
        if (way == 0) {
            qtest::Click(frame->quitButton);
        } else {
            formsManager->Destroy();
        }
        frame = nullptr;
        qtest::Flush();
        ASSERT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
        qtest::Flush();  // a completion, had it been posted, would arrive now
        EXPECT_EQ(qtest::ReadBytes(Templates("Alpha.t")), kInstalled) << way;
        EXPECT_EQ(FolderFiles(), (std::vector<wxString>{"Alpha.t", "serverTemplatesList"})) << way;
    }
}

} // namespace
