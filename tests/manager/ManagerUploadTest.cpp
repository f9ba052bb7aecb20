// The forms manager's upload against the loopback fixture server: what is sent, when the instance
// moves to the submitted forms, what the user is told, and the window's life while it runs.
#include "tests/manager/ManagerFixture.h"
#include "tests/support/FixtureHttpServer.h"

#include "kits/file/AtomicFile.h"
#include "kits/http/HttpBuilderThread.h"
#include "kits/httpdlg/PleaseWaitDlg.h"

#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/stopwatch.h>
#include <wx/weakref.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace mtest;


namespace {

using Names = std::vector<wxString>;

using qtest::SettleUntil;

void PressCancel(wxPleaseWaitDlg* dlg) {
    qtest::Click(dlg->GetCancelButton());
}

// A form instance as Done saves them, in short.
const std::string kJob7 = mtest::FormBytes("instance bytes") + "\r\n";

size_t Count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1))
        ++n;
    return n;
}

class UploadTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        cfg.serverUrl = wxString::FromUTF8(server->Url("/"));
        qtest::WriteBytes(Incomplete("Job 7.i"), kJob7);
        qtest::WriteBytes(Templates("uploadDownload.log"), "previous reply");
    }
    void TearDown() override {
        ManagerTest::TearDown();
        server->Stop();
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    }
    // Submit with the file dialog answered with path, during() while the transfer runs, then its end.
    // A message on the way must hold the words told; with told empty, none may come.
    void SubmitAndFinish(ManageFormsFrame* frame, const wxString& path, const wxString& told,
                         const std::function<void()>& during = {}) {
        ExpectMessage::lastText().clear();
        const ExpectMessage message = told.empty() ? ExpectMessage(wxOK, "").Optional() : ExpectMessage(wxOK, told);
        wxTEST_DIALOG(
            {
                Click(frame->submitButton);
                if (during)
                    during();
                ASSERT_TRUE(SettleUntil([&] { return !frame->TransferRunning(); }));
                qtest::Flush();
            },
            wxExpectModal<wxFileDialog>(path), message);
        if (told.empty()) {
            EXPECT_EQ(ExpectMessage::lastText(), "") << "nothing to tell";
        }
    }
    // Waits until the request has reached the server and the please-wait dialog stands.
    void UntilWaiting(ManageFormsFrame* frame) {
        ASSERT_TRUE(SettleUntil([&] { return server->RequestCount() > 0 && frame->transfer->GetWaitDlg(); }));
    }
    // Presses a button without running the event loop after it, so that a completion on its way
    // cannot come in between.
    static void Press(wxWindow* button) { qtest::Click(button); }
    wxString LogPath() const { return Templates("uploadDownload.log"); }
    std::unique_ptr<qtest::FixtureHttpServer> server = std::make_unique<qtest::FixtureHttpServer>();
};

TEST_F(UploadTest, AcceptedUploadSendsThePartsAndMovesTheFormWithItsPictures) {
    qtest::WriteBytes(Incomplete("Job 7_sig.gif"), std::string("GIF89a\x01\x00sig", 11));
    qtest::WriteBytes(Incomplete("Job 7_sketch.gif"), std::string("GIF89a\x02\x00sketch", 14));
    qtest::WriteBytes(Incomplete("Other.i"), "other");
    // A reply held until the running transfer has been looked at.
    qtest::Reply reply;
    reply.head = "HTTP/1.1 201 Created\r\nContent-Length: 4000\r\n\r\n";
    reply.generatedBytes = 4000;
    auto gate = std::make_shared<qtest::ReplyGate>();
    server->Push(reply.HeldBy(gate));
    ManageFormsFrame* frame = NewManager();

    SubmitAndFinish(frame, Incomplete("Job 7.i"), "", [&] {
        UntilWaiting(frame);
        EXPECT_TRUE(gate->Held());
        EXPECT_TRUE(frame->TransferRunning());
        EXPECT_EQ(frame->transferState, TRANSFER_UPLOAD_FORM);
        EXPECT_EQ(frame->uploadName, "Job 7.i");
        EXPECT_EQ(frame->uploadPath, Incomplete("Job 7.i"));
        wxPleaseWaitDlg* wait = frame->transfer->GetWaitDlg();
        ASSERT_NE(wait, nullptr);
        EXPECT_EQ(wait->GetMessage(), "Transfering files, please wait...");
        EXPECT_EQ(wait->GetTitle(), "Quorvan Connect");
        qtest::SaveWindowShot(wait, qtest::BinaryDir() + "/manager_upload.png");
        gate->Open();
    });

    ASSERT_EQ(server->RequestCount(), 1u);
    const std::string raw = server->Request(0);
    EXPECT_EQ(raw.rfind("POST /forms/manager/uploadSubmittedForms.php?userName=demo&orgCode=ORG1&accountId=1001 "
                        "HTTP/1.1\r\n", 0),
              0u)
        << raw.substr(0, 200);
    const std::string dir = cfg.incompleteDir.utf8_string();
    const size_t uploaded = raw.find("name=\"uploaded\"; filename=\"" + dir + "/Job 7.i\"\r\n"
                                     "Content-Type: application/octet-stream\r\n\r\n" + kJob7);
    const size_t sig = raw.find("name=\"signiture\"; filename=\"" + dir + "/Job 7_sig.gif\"\r\n"
                                "Content-Type: image/gif\r\n\r\n" + std::string("GIF89a\x01\x00sig", 11));
    const size_t sketch = raw.find("name=\"sketch\"; filename=\"" + dir + "/Job 7_sketch.gif\"\r\n"
                                   "Content-Type: image/gif\r\n\r\n" + std::string("GIF89a\x02\x00sketch", 14));
    ASSERT_NE(uploaded, std::string::npos) << raw;
    ASSERT_NE(sig, std::string::npos) << raw;
    ASSERT_NE(sketch, std::string::npos) << raw;
    EXPECT_LT(uploaded, sig);
    EXPECT_LT(sig, sketch);

    const std::string log = qtest::ReadBytes(LogPath());
    ASSERT_EQ(log.size(), 4000u);
    EXPECT_EQ(log[3999], qtest::PatternByte(3999));
    EXPECT_FALSE(qtest::FileExists(Incomplete("Job 7.i")));
    EXPECT_FALSE(qtest::FileExists(Incomplete("Job 7_sig.gif")));
    EXPECT_FALSE(qtest::FileExists(Incomplete("Job 7_sketch.gif")));
    EXPECT_EQ(qtest::ReadBytes(Submitted("Job 7.i")), kJob7);
    EXPECT_EQ(qtest::ReadBytes(Submitted("Job 7_sig.gif")), std::string("GIF89a\x01\x00sig", 11));
    EXPECT_EQ(qtest::ReadBytes(Submitted("Job 7_sketch.gif")), std::string("GIF89a\x02\x00sketch", 14));
    EXPECT_EQ(Items(frame->incompleteList), (Names{"Other.i"})) << "lists refreshed at the end";
    EXPECT_EQ(Items(frame->submittedList), (Names{"Job 7.i"}));
    EXPECT_EQ(frame->transferState, TRANSFER_IDLE);
    EXPECT_TRUE(frame->uploadName.empty());
    EXPECT_TRUE(frame->uploadPath.empty());
    EXPECT_EQ(frame->transfer->GetWaitDlg(), nullptr);
}

TEST_F(UploadTest, OnlyThePicturesThatExistAreSent) {
    qtest::WriteBytes(Incomplete("Job 7_sketch.gif"), "GIF89a-sketch");
    server->Push(qtest::Reply::Status(200, "ok"));
    ManageFormsFrame* frame = NewManager();
    SubmitAndFinish(frame, Incomplete("Job 7.i"), "");
    const std::string raw = server->Request(0);
    EXPECT_EQ(Count(raw, "Content-Disposition: form-data;"), 2u);
    EXPECT_EQ(Count(raw, "name=\"signiture\""), 0u);
    EXPECT_EQ(Count(raw, "name=\"sketch\""), 1u);
    EXPECT_EQ(qtest::ReadBytes(Submitted("Job 7_sketch.gif")), "GIF89a-sketch");
}

struct FailureCase {
    const char* what;
    std::function<void(qtest::FixtureHttpServer&)> script;
    bool cancel;
    const char* told;
    const char* log;  // the transfer log after it: the server's answer whenever one came whole
};

TEST_F(UploadTest, AFormTheServerDidNotTakeStaysWithTheUserTold) {
    const FailureCase cases[] = {
        {"error status", [](qtest::FixtureHttpServer& s) { s.Push(qtest::Reply::Status(500, "No file part.")); },
         false, "The server could not handle the request (status 500).", "No file part."},
        {"dropped link", [](qtest::FixtureHttpServer& s) { s.Push(qtest::Reply::Dropped(4000, 10)); }, false,
         "The connection to the server broke before its whole answer had come.", "previous reply"},
        {"redirect", [](qtest::FixtureHttpServer& s) {
             s.Push(qtest::Reply::Status(302, "", "Location: /elsewhere\r\n")); }, false, "status 302", ""},
        {"cancel", [](qtest::FixtureHttpServer& s) { s.Push(qtest::Reply::Never()); }, true, "cancelled",
         "previous reply"},
    };
    qtest::WriteBytes(Incomplete("Job 7_sig.gif"), "sig");
    ManageFormsFrame* frame = NewManager();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.script(*server);
        qtest::WriteBytes(LogPath(), "previous reply");
        SubmitAndFinish(frame, Incomplete("Job 7.i"), c.told, [&] {
            if (!c.cancel)
                return;
            UntilWaiting(frame);
            EXPECT_FALSE(frame->IsEnabled()) << "the please-wait dialog holds the other windows";
            PressCancel(frame->transfer->GetWaitDlg());
        });
        EXPECT_TRUE(ExpectMessage::lastText().Contains("stays among the incomplete forms"))
            << ExpectMessage::lastText();
        EXPECT_TRUE(frame->IsEnabled());
        EXPECT_EQ(qtest::ReadBytes(Incomplete("Job 7.i")), kJob7);
        EXPECT_TRUE(qtest::FileExists(Incomplete("Job 7_sig.gif")));
        EXPECT_FALSE(qtest::FileExists(Submitted("Job 7.i")));
        EXPECT_FALSE(wxDir(cfg.submittedDir).HasFiles()) << "nothing of it is left among the submitted forms";
        EXPECT_EQ(Items(frame->incompleteList), (Names{"Job 7.i"}));
        EXPECT_EQ(frame->transferState, TRANSFER_IDLE);
        EXPECT_TRUE(frame->uploadName.empty());
        EXPECT_EQ(qtest::ReadBytes(LogPath()), c.log);
        server = std::make_unique<qtest::FixtureHttpServer>();  // a fresh script; a held link is let go
        cfg.serverUrl = wxString::FromUTF8(server->Url("/"));
    }
}

// "Sent" means the server got all of it: one that answers 200 and closes after 3 MB of a 30 MB upload
// did not get the form, and neither the form nor its pictures move.
TEST_F(UploadTest, AnAnswerBeforeTheWholeFormArrivedMovesNothing) {
    const std::string sig = "GIF89a" + std::string(15u << 20, 's');
    const std::string sketch = "GIF89a" + std::string(15u << 20, 'k');
    qtest::WriteBytes(Incomplete("Job 7_sig.gif"), sig);
    qtest::WriteBytes(Incomplete("Job 7_sketch.gif"), sketch);
    server->SetBodyRecordLimit(4096);
    server->Push(qtest::Reply::Ok("Upload received").AfterBody(3u << 20));
    ManageFormsFrame* frame = NewManager();
    SubmitAndFinish(frame, Incomplete("Job 7.i"), "before it had received everything that was sent");
    EXPECT_EQ(server->BodyBytes(0), 3u << 20);
    EXPECT_TRUE(ExpectMessage::lastText().Contains("stays among the incomplete forms")) << ExpectMessage::lastText();
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Job 7.i")), kJob7);
    EXPECT_TRUE(qtest::ReadBytes(Incomplete("Job 7_sig.gif")) == sig);
    EXPECT_TRUE(qtest::ReadBytes(Incomplete("Job 7_sketch.gif")) == sketch);
    EXPECT_FALSE(wxDir(cfg.submittedDir).HasFiles());
    EXPECT_EQ(Items(frame->incompleteList), (Names{"Job 7.i"}));
    EXPECT_EQ(qtest::ReadBytes(LogPath()), "Upload received") << "the log holds the latest answer";
}

// The transfer log keeps the head of a long answer and reads no further: an answer of 2 GiB, or one
// without end, neither fills the disk nor holds the window, and the status after the whole form went
// out still decides whether it was taken.
TEST_F(UploadTest, TheLogKeepsTheHeadOfALongAnswerAndTheStatusDecides) {
    constexpr uint64_t kHead = 1024 * 1024;
    struct Case {
        const char* what;
        const char* statusLine;
        bool endless;   // no length, no end; else 2 GiB announced
        bool taken;
    };
    const Case cases[] = {
        {"201 and 2 GiB", "HTTP/1.1 201 Created", false, true},
        {"201 without end", "HTTP/1.1 201 Created", true, true},
        {"500 without end", "HTTP/1.1 500 Internal Server Error", true, false},
    };
    ManageFormsFrame* frame = NewManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qtest::WriteBytes(Incomplete("Job 7.i"), kJob7));
        ASSERT_TRUE(qtest::WriteBytes(LogPath(), "previous reply"));
        qtest::Reply reply;
        reply.head = std::string(c.statusLine) + "\r\n" +
                     (c.endless ? std::string() : std::string("Content-Length: 2147483648\r\n")) + "\r\n";
        reply.generatedBytes = c.endless ? UINT64_MAX / 2 : 2147483648ull;
        auto gate = std::make_shared<qtest::ReplyGate>();
        gate->Open();
        server->Push(reply.HeldBy(gate));
        SubmitAndFinish(frame, Incomplete("Job 7.i"), c.taken ? "" : "status 500");
        EXPECT_TRUE(gate->WaitEnded()) << "the link was closed";
        EXPECT_LT(gate->Sent(), 512u << 20) << "far short of what it would send (socket buffers aside)";
        const std::string log = qtest::ReadBytes(LogPath());
        EXPECT_EQ(log.size(), kHead);
        EXPECT_TRUE(log == qtest::GeneratedBytes(kHead)) << "the head of the answer, byte for byte";
        EXPECT_EQ(qtest::FileExists(Submitted("Job 7.i")), c.taken);
        EXPECT_EQ(qtest::FileExists(Incomplete("Job 7.i")), !c.taken);
        if (c.taken) {
            EXPECT_EQ(qtest::ReadBytes(Submitted("Job 7.i")), kJob7);
            ASSERT_TRUE(wxRemoveFile(Submitted("Job 7.i")));
        }
    }
}

// A symbolic link planted beside a form (as its signature, its sketch, or the instance itself) is never
// followed: the user is told which file it is, nothing goes to the server, and nothing moves.
TEST_F(UploadTest, ALinkPlantedAsAFileOfTheFormIsNotSent) {
    qtest::TempDir outside;
    ASSERT_TRUE(qtest::WriteBytes(outside.File("secret"), "private key of the user"));
    // A form instance by its content, so that what refuses it is the link.
    ASSERT_TRUE(qtest::WriteBytes(outside.File("other.i"), mtest::FormBytes("private key of the user")));
    struct Case {
        const char* what;
        const char* planted;
        const char* target;
        bool submitRoad;
    };
    const Case cases[] = {
        {"signature, Submit", "Job 7_sig.gif", "secret", true},
        {"sketch, the main window's road", "Job 7_sketch.gif", "secret", false},
        {"instance, Submit", "Job 7.i", "other.i", true},
    };
    const wxString url = cfg.serverUrl + cfg.uploadFormsScript + "?userName=demo&orgCode=ORG1&accountId=1001";
    ManageFormsFrame* frame = NewManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qtest::WriteBytes(Incomplete("Job 7.i"), kJob7));
        const wxString planted = Incomplete(c.planted);
        wxRemoveFile(planted);
        ASSERT_EQ(::symlink(outside.File(c.target).utf8_str(), planted.utf8_str()), 0);
        const wxString told = planted + " is a symbolic link, not a regular file";
        if (c.submitRoad) {
            SubmitAndFinish(frame, Incomplete("Job 7.i"), told);
        } else {
            wxTEST_DIALOG(EXPECT_FALSE(frame->StartTransfer(url, 3, "uploaded", Incomplete("Job 7.i"), LogPath())),
                          ExpectMessage(wxOK, told));
        }
        EXPECT_TRUE(ExpectMessage::lastText().StartsWith("The form was not sent: ")) << ExpectMessage::lastText();
        EXPECT_FALSE(frame->TransferRunning());
        EXPECT_EQ(frame->transferState, TRANSFER_IDLE);
        EXPECT_EQ(server->ConnectionCount(), 0u) << "nothing went to the server";
        EXPECT_FALSE(wxDir(cfg.submittedDir).HasFiles(".*")) << "nothing among the submitted forms";
        EXPECT_FALSE(wxDir(cfg.submittedDir).HasFiles());
        struct stat st;
        ASSERT_EQ(::lstat(planted.utf8_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "left as it is";
        ASSERT_TRUE(wxRemoveFile(planted));
    }
    EXPECT_EQ(qtest::ReadBytes(LogPath()), "previous reply");
}

// What moves to the submitted forms is what was sent: the form saved again while the server holds its
// answer keeps its new version among the incomplete forms, and the user is told that it waits there.
TEST_F(UploadTest, AVersionSavedWhileTheUploadRunsStaysToBeSent) {
    qtest::WriteBytes(Incomplete("Job 7_sig.gif"), "GIF89a first signature");
    auto gate = std::make_shared<qtest::ReplyGate>();
    server->Push(qtest::Reply::Ok("Upload received").HeldBy(gate));
    ManageFormsFrame* frame = NewManager();
    ExpectMessage::lastText().clear();
    wxTEST_DIALOG(
        {
            Click(frame->submitButton);
            ASSERT_TRUE(SettleUntil([&] { return gate->Held(); }));
            // Another program instance saves the form again, the way every save goes: a new file
            // renamed over the old one.
            ASSERT_TRUE(filekit::WriteFileAtomic(Incomplete("Job 7.i"), mtest::FormBytes("saved again")));
            ASSERT_TRUE(filekit::WriteFileAtomic(Incomplete("Job 7_sig.gif"), "GIF89a second signature"));
            gate->Open();
            ASSERT_TRUE(SettleUntil([&] { return !frame->TransferRunning(); }));
            qtest::Flush();
        },
        wxExpectModal<wxFileDialog>(Incomplete("Job 7.i")),
        ExpectMessage(wxOK, "A newer version of it was saved while it was being sent"));
    const std::string raw = server->Request(0);
    EXPECT_NE(raw.find(mtest::FormBytes("instance bytes")), std::string::npos);
    EXPECT_EQ(raw.find("saved again"), std::string::npos);
    EXPECT_EQ(qtest::ReadBytes(Submitted("Job 7.i")), kJob7) << "what was sent";
    EXPECT_EQ(qtest::ReadBytes(Submitted("Job 7_sig.gif")), "GIF89a first signature");
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Job 7.i")), mtest::FormBytes("saved again")) << "the newer version waits";
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Job 7_sig.gif")), "GIF89a second signature");
    EXPECT_EQ(Items(frame->incompleteList), (Names{"Job 7.i"}));
    EXPECT_EQ(Items(frame->submittedList), (Names{"Job 7.i"}));
    EXPECT_FALSE(wxDir(cfg.submittedDir).HasFiles(".*")) << "no frozen copy is left";
}

TEST_F(UploadTest, NoServerListening) {
    server->Stop();
    cfg.serverUrl = "http://127.0.0.1:1/";
    ManageFormsFrame* frame = NewManager();
    SubmitAndFinish(frame, Incomplete("Job 7.i"), "Could not connect to the server at 127.0.0.1:1.");
    EXPECT_TRUE(ExpectMessage::lastText().Contains("Details: Connecting to server")) << ExpectMessage::lastText();
    EXPECT_TRUE(qtest::FileExists(Incomplete("Job 7.i")));
    EXPECT_EQ(qtest::ReadBytes(LogPath()), "previous reply");
}

// Submit sends the form selected in the list: the file dialog opens with it chosen, so that OK (Return)
// as the dialog stands sends that form and not the folder's first; instances are offered first.
TEST_F(UploadTest, SubmitOpensWithTheSelectedFormChosen) {
    qtest::WriteBytes(Incomplete("Another.i"), mtest::FormBytes("listed first"));
    server->Push(qtest::Reply::Status(201, "stored"));
    ManageFormsFrame* frame = NewManager();
    frame->notebook->SetSelection(1);
    qtest::Flush();
    Select(frame->incompleteList, "Job 7.i");
    wxString offered, wildcard;
    wxTEST_DIALOG(
        {
            Click(frame->submitButton);
            ASSERT_TRUE(SettleUntil([&] { return !frame->TransferRunning(); }));
            qtest::Flush();
        },
        Answer<wxFileDialog>([&](wxFileDialog* d) {
            // (GTK tells no path of a chooser never shown; what it was given is what it shows chosen.)
            offered = d->GetDirectory() + "/" + d->GetFilename();
            wildcard = d->GetWildcard();
            return wxID_OK;
        }));
    EXPECT_EQ(offered, Incomplete("Job 7.i"));
    EXPECT_EQ(wildcard, "Form instances (*.i)|*.i|All files (*)|*");
    ASSERT_EQ(server->RequestCount(), 1u);
    EXPECT_NE(server->Request(0).find("/Job 7.i\"\r\n"), std::string::npos);
    EXPECT_EQ(qtest::ReadBytes(Submitted("Job 7.i")), kJob7);
    EXPECT_EQ(Items(frame->incompleteList), (Names{"Another.i"}));

    // A form selected among the submitted ones is offered there; with nothing selected, or the
    // templates on show, the dialog opens in the incomplete forms with nothing chosen, as before.
    const struct {
        int page;
        const char* select;
        wxString folder;
        wxString name;
    } cases[] = {
        {2, "Job 7.i", cfg.submittedDir, "Job 7.i"},
        {1, nullptr, cfg.incompleteDir, ""},
        {0, nullptr, cfg.incompleteDir, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        frame->notebook->SetSelection(c.page);
        qtest::Flush();
        frame->incompleteList->SetSelection(wxNOT_FOUND);
        if (c.select)
            Select(c.page == 2 ? frame->submittedList : frame->incompleteList, c.select);
        wxString folder, name = "unset";
        wxTEST_DIALOG(Click(frame->submitButton), Answer<wxFileDialog>([&](wxFileDialog* d) {
                          folder = d->GetDirectory();
                          name = d->GetFilename();
                          return wxID_CANCEL;
                      }));
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_FALSE(frame->TransferRunning());
    }
}

// Only a form instance is sent: a picture, a template or a file that reads as no form is refused
// with a message before anything is sent, frozen or moved.
TEST_F(UploadTest, AFileThatIsNotAFormInstanceIsRefused) {
    const std::string gif = "GIF89a\x01\x00\x01\x00 signature";
    qtest::WriteBytes(Incomplete("Job 7_sig.gif"), gif);
    qtest::WriteBytes(Incomplete("Picture.i"), gif);
    qtest::WriteBytes(Incomplete("Bare.i"), "<Forms/>");
    ASSERT_TRUE(wxMkdir(Incomplete("Folder.i")));
    const struct {
        const char* name;
        wxString told;
    } cases[] = {
        {"Job 7_sig.gif", "\"" + Incomplete("Job 7_sig.gif") + "\" is not a form instance: its name does not end in \".i\"."},
        {"Picture.i", "\"" + Incomplete("Picture.i") + "\" is not a form instance: it holds no form's details."},
        {"Bare.i", "\"" + Incomplete("Bare.i") + "\" is not a form instance: it holds no form's details."},
        {"Folder.i", "\"" + Incomplete("Folder.i") + "\" is not a file."},
        {"Gone.i", "There is no file \"" + Incomplete("Gone.i") + "\"."},
    };
    ManageFormsFrame* frame = NewManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMessage::lastText().clear();
        wxTEST_DIALOG(Click(frame->submitButton), wxExpectModal<wxFileDialog>(Incomplete(c.name)),
                      ExpectMessage(wxOK, c.told));
        EXPECT_EQ(ExpectMessage::lastText(),
                  c.told + "\nNothing was sent. Please choose a form instance (a file ending in \".i\", as Done saves "
                           "them).");
        EXPECT_FALSE(frame->TransferRunning());
        EXPECT_EQ(frame->transferState, TRANSFER_IDLE);
        EXPECT_TRUE(frame->uploadPath.empty());
    }
    EXPECT_EQ(server->RequestCount(), 0u);
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Job 7_sig.gif")), gif);
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Job 7.i")), kJob7);
    wxArrayString submitted;
    wxDir::GetAllFiles(cfg.submittedDir, &submitted, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_TRUE(submitted.empty()) << "nothing frozen or moved";
}

TEST_F(UploadTest, CancelInTheFileDialogStartsNothing) {
    ManageFormsFrame* frame = NewManager();
    wxTEST_DIALOG(Click(frame->submitButton), wxExpectModal<wxFileDialog>("", wxID_CANCEL));
    EXPECT_FALSE(frame->TransferRunning());
    EXPECT_EQ(frame->transferState, TRANSFER_IDLE);
    EXPECT_TRUE(frame->uploadName.empty());
    EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(0)) << "no worker, so no request on its way";
    EXPECT_EQ(server->ConnectionCount(), 0u);
}

TEST_F(UploadTest, ASecondSubmitWhileTheTransferRunsDoesNothing) {
    server->Push(qtest::Reply::Never());
    qtest::WriteBytes(Incomplete("Second.i"), "second");
    ManageFormsFrame* frame = NewManager();
    SubmitAndFinish(frame, Incomplete("Job 7.i"), "cancelled", [&] {
        UntilWaiting(frame);
        // Cancel as the dialog's tick does it: the dialog goes at once, the worker's end comes later
        // through the event loop, which does not run until the checks are done.
        frame->transfer->Cancel();
        ASSERT_EQ(frame->transfer->GetWaitDlg(), nullptr);
        ASSERT_TRUE(frame->TransferRunning());
        // The windows are usable again while the worker ends: no file dialog, no change.
        Press(frame->submitButton);
        EXPECT_EQ(frame->uploadPath, Incomplete("Job 7.i"));
        EXPECT_FALSE(frame->StartTransfer(cfg.serverUrl, 3, "uploaded", Incomplete("Second.i"), LogPath()));
    });
    ASSERT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    EXPECT_EQ(server->RequestCount(), 1u);
    EXPECT_TRUE(qtest::FileExists(Incomplete("Second.i")));
}

TEST_F(UploadTest, CloseIsRefusedWhileTheTransferRunsThenAllowed) {
    server->Push(qtest::Reply::Never());
    ManageFormsFrame* frame = NewManager();
    SubmitAndFinish(frame, Incomplete("Job 7.i"), "cancelled", [&] {
        UntilWaiting(frame);
        EXPECT_FALSE(frame->Close(false));
        // After Cancel, until the completion (which waits for the event loop).
        frame->transfer->Cancel();
        ASSERT_TRUE(frame->TransferRunning());
        wxWeakRef<wxWindow> watch(frame);
        EXPECT_FALSE(frame->Close(false));
        Press(frame->quitButton);
        qtest::Flush();
        EXPECT_TRUE(watch);
    });
    qtest::Flush();
    wxWeakRef<wxWindow> watch(frame);
    ASSERT_TRUE(watch) << "still open after the refused closes";
    EXPECT_TRUE(frame->Close(false));
    qtest::Flush();
    EXPECT_FALSE(watch);
}

TEST_F(UploadTest, AForcedCloseStopsTheTransferAndNothingReachesTheWindow) {
    server->Push(qtest::Reply::Never());
    ManageFormsFrame* frame = NewManager();
    wxWeakRef<wxWindow> watch(frame);
    ExpectMessage::lastText().clear();
    wxTEST_DIALOG(
        {
            Click(frame->submitButton);
            UntilWaiting(frame);
            frame->Close(true);
            qtest::Flush();
            EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
            qtest::Flush();  // whatever the worker posted before its end is handled now
        },
        wxExpectModal<wxFileDialog>(Incomplete("Job 7.i")), ExpectMessage(wxOK, "").Optional());
    EXPECT_FALSE(watch);
    EXPECT_EQ(ExpectMessage::lastText(), "");
    EXPECT_TRUE(qtest::FileExists(Incomplete("Job 7.i")));
    EXPECT_FALSE(qtest::FileExists(Submitted("Job 7.i")));
}

// The main window's road sends, moves nothing and refreshes nothing, and says so.
TEST_F(UploadTest, TheMainWindowsRoadSendsButMovesAndRefreshesNothing) {
    server->Push(qtest::Reply::Status(201, "stored"));
    ManageFormsFrame* frame = NewManager();
    qtest::WriteBytes(Incomplete("Later.i"), "x");  // not listed until this window refreshes
    const wxString url = cfg.serverUrl + cfg.uploadFormsScript + "?userName=demo&orgCode=ORG1&accountId=1001";
    ExpectMessage::lastText().clear();
    wxTEST_DIALOG(
        {
            ASSERT_TRUE(frame->UploadInstance(Incomplete("Job 7.i")));
            EXPECT_EQ(frame->transferState, TRANSFER_IDLE);
            ASSERT_TRUE(SettleUntil([&] { return !frame->TransferRunning(); }));
        },
        ExpectMessage(wxOK, "The server took the form"));
    EXPECT_EQ(ExpectMessage::lastText(),
              "The server took the form \"Job 7.i\".\nIt stays among the incomplete forms; to file it among the "
              "submitted forms, use Submit in the forms manager (which sends it again).");
    EXPECT_EQ(server->RequestCount(), 1u);
    EXPECT_EQ(qtest::ReadBytes(LogPath()), "stored");
    EXPECT_TRUE(qtest::FileExists(Incomplete("Job 7.i")));
    EXPECT_FALSE(qtest::FileExists(Submitted("Job 7.i")));
    EXPECT_EQ(Items(frame->incompleteList), (Names{"Job 7.i"}));

    // A failure on this road is told all the same.
    server->Push(qtest::Reply::Status(503, "busy"));
    wxTEST_DIALOG(
        {
            ASSERT_TRUE(frame->StartTransfer(url, 3, "uploaded", Incomplete("Job 7.i"), LogPath()));
            ASSERT_TRUE(SettleUntil([&] { return !frame->TransferRunning(); }));
        },
        ExpectMessage(wxOK, "503"));
    EXPECT_TRUE(ExpectMessage::lastText().Contains("\nThe form stays among the incomplete forms.")) << ExpectMessage::lastText();
    EXPECT_TRUE(qtest::FileExists(Incomplete("Job 7.i")));
    EXPECT_EQ(qtest::ReadBytes(LogPath()), "busy") << "the log holds the latest answer, refused or not";
}

TEST_F(UploadTest, AResentSubmittedFormStaysWhereItIs) {
    const std::string submittedCopy = mtest::FormBytes("the submitted copy");
    qtest::WriteBytes(Submitted("Job 7.i"), submittedCopy);
    server->Push(qtest::Reply::Status(201, "again"));
    ManageFormsFrame* frame = NewManager();
    SubmitAndFinish(frame, Submitted("Job 7.i"), "");
    EXPECT_EQ(qtest::ReadBytes(Submitted("Job 7.i")), submittedCopy);
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Job 7.i")), kJob7);
}

} // namespace

namespace {

std::vector<TemplateManagementFrame*> TemplateManagersOf(wxWindow* manager) {
    std::vector<TemplateManagementFrame*> found;
    for (wxWindow* child : manager->GetChildren())
        if (auto* t = dynamic_cast<TemplateManagementFrame*>(child); t && !t->IsBeingDeleted())
            found.push_back(t);
    return found;
}

TEST_F(UploadTest, DownloadTemplatesOpensOneMoreTemplateManagerEachTime) {
    server->Push(qtest::Reply::Ok("SiteSurvey"));
    server->Push(qtest::Reply::Ok("SiteSurvey"));
    ManageFormsFrame* frame = NewManager();
    qtest::WriteBytes(Templates("Installed.t"), "x");
    Click(frame->downloadButton);
    ASSERT_TRUE(SettleUntil([&] { return !frame->templateFrame->GetTransfer().IsRunning(); }));
    Click(frame->downloadButton);
    ASSERT_TRUE(SettleUntil([&] { return !frame->templateFrame->GetTransfer().IsRunning(); }));
    const auto managers = TemplateManagersOf(frame);
    ASSERT_EQ(managers.size(), 2u);
    EXPECT_EQ(frame->templateFrame.get(), managers.back());
    EXPECT_EQ(Items(frame->templatesList), (Names{"Installed.t"})) << "the templates list is refilled at once";
    ASSERT_EQ(server->RequestCount(), 2u);
    EXPECT_EQ(server->Request(0).rfind("GET /forms/manager/listTemplates.php?userName=demo&orgCode=ORG1&accountId=1001 ", 0),
              0u);
}

TEST_F(UploadTest, ClosingTheManagerWhileItsTemplateManagerTransfersIsSafe) {
    server->Push(qtest::Reply::Never());
    ManageFormsFrame* frame = NewManager();
    Click(frame->downloadButton);
    ASSERT_TRUE(SettleUntil([&] { return server->RequestCount() == 1; }));
    ASSERT_TRUE(frame->templateFrame->GetTransfer().IsRunning());
    wxWeakRef<wxWindow> watch(frame);
    wxWeakRef<TemplateManagementFrame> child = frame->templateFrame.get();
    EXPECT_TRUE(frame->Close(false)) << "the template manager's transfer does not hold this window";
    qtest::Flush();
    EXPECT_FALSE(watch);
    EXPECT_FALSE(child);
    EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    qtest::Flush();  // a late event would land here, on freed windows
}

} // namespace
