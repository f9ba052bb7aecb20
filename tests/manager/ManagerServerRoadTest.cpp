// A form's whole road against the reference forms server (PHP's built-in web server on loopback): open a
// sample template, fill it, capture a signature and a sketch, Done, Submit; the server holds the
// instance and both pictures byte for byte and the instance has moved to the submitted forms.
#include "tests/manager/ManagerFixture.h"

#include "kits/http/HttpBuilderThread.h"

#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/radiobox.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace mtest;

// Under the thread sanitizer, reports from inside uninstrumented toolkit libraries are left out: the
// font set-up thread, the file chooser's I/O threads, the toolkit's queue locks and GLib's type-system
// locks. Our own code stays checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libfontconfig.so\n"
           "race:libpango\n"
           "race:libglib-2.0.so\n"
           "race:libgio-2.0.so\n"
           "race:libwx_baseu-3.2.so\n"
           "deadlock:libglib-2.0.so\n";
}

namespace {

std::string FindPhp() {
    for (const char* candidate : {"/usr/bin/php", "/usr/local/bin/php"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

int FreeLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        close(s);
    return port;
}

bool Accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// The reference server storing into dataDir, for the test's lifetime.
class ReferenceServer {
public:
    explicit ReferenceServer(const wxString& dataDir) {
        const std::string php = FindPhp();
        const std::string serverDir = qtest::SourceDir().utf8_string() + "/server";
        if (php.empty() || access((serverDir + "/router.php").c_str(), R_OK) != 0)
            return;
        for (int attempt = 0; attempt < 5 && pid <= 0; ++attempt) {
            const int candidate = FreeLoopbackPort();
            const std::string address = "127.0.0.1:" + std::to_string(candidate);
            const std::string data = dataDir.utf8_string();
            const pid_t child = fork();
            if (child == 0) {
                const int fd = open((data + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
                if (fd >= 0) {
                    dup2(fd, 1);
                    dup2(fd, 2);
                }
                setenv("QUORVAN_SERVER_DATA", data.c_str(), 1);
                execl(php.c_str(), "php", "-S", address.c_str(), "-t", serverDir.c_str(),
                      (serverDir + "/router.php").c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            if (child < 0)
                return;
            for (int i = 0; i < 100; ++i) {
                if (waitpid(child, nullptr, WNOHANG) == child)
                    break;  // the port was taken: another one
                if (Accepts(candidate)) {
                    pid = child;
                    port = candidate;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (pid <= 0 && waitpid(child, nullptr, WNOHANG) == 0) {
                kill(child, SIGTERM);
                waitpid(child, nullptr, 0);
            }
        }
    }
    ~ReferenceServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    bool Running() const { return pid > 0; }
    wxString BaseUrl() const { return wxString::Format("http://127.0.0.1:%d/", port); }

private:
    pid_t pid = 0;
    int port = 0;
};

// A companion capture program as the form window knows it: run from the current folder, it leaves
// its picture there and ends with 0.
void WriteCaptureStandIn(const wxString& folder, const wxString& program, const wxString& picture,
                         const std::string& bytes) {
    const wxString pictureBytes = folder + "/" + program + ".gif-bytes";
    ASSERT_TRUE(qtest::WriteBytes(pictureBytes, bytes));
    const wxString script = folder + "/" + program;
    ASSERT_TRUE(qtest::WriteBytes(script, "#!/bin/sh\ncp '" + pictureBytes.utf8_string() + "' '" +
                                              picture.utf8_string() + "'\nexit 0\n"));
    chmod(script.utf8_str(), 0755);
}

bool SettleUntil(const std::function<bool()>& cond, int timeoutMs = 15000) {
    wxStopWatch sw;
    while (!cond()) {
        if (sw.Time() > timeoutMs)
            return false;
        qtest::Settle(20);
    }
    return true;
}

class ServerRoadTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        previousFolder = wxGetCwd();
        wxSetWorkingDirectory(work.Path());
    }
    void TearDown() override {
        ManagerTest::TearDown();
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(5000));
        wxSetWorkingDirectory(previousFolder);
    }
    qtest::TempDir work;  // the current folder, where the capture programs live
    qtest::TempDir data;  // the server's storage
    wxString previousFolder;
};

TEST_F(ServerRoadTest, FillCaptureSaveSubmitAndFindItOnTheServer) {
    if (FindPhp().empty())
        GTEST_SKIP() << "php is not installed";
    ReferenceServer server(data.Path());
    ASSERT_TRUE(server.Running());
    cfg.serverUrl = server.BaseUrl();
    const std::string signature("GIF89a\x01\x00\x01\x00signature\x00\xff", 22);
    const std::string sketch("GIF89a\x02\x00\x02\x00sketch\x00\x80\x81", 20);
    WriteCaptureStandIn(work.Path(), "QuorvanSigniture", "tmpsig.gif", signature);
    WriteCaptureStandIn(work.Path(), "QuorvanSketch", "tmpsketch.gif", sketch);
    InstallSample("SiteSurvey.t", cfg.templatesDir);

    ManageFormsFrame* frame = NewManager();
    Select(frame->templatesList, "SiteSurvey.t");
    Click(frame->openButton);
    ASSERT_EQ(FormsOf(frame).size(), 1u);
    FormTemplateFrame* form = FormsOf(frame)[0];
    Control<wxTextCtrl>(form, "texteditSiteName")->SetValue("Pier 9");
    Control<wxRadioBox>(form, "rbContainerSiteType")->SetSelection(2);
    Control<wxTextCtrl>(form, "texteditInspector")->SetValue("M. Ode");
    ClickXrc(form, "SignitureButton");
    ClickXrc(form, "EditSketchButton");
    ASSERT_TRUE(form->SignatureCaptured());
    ASSERT_TRUE(form->SketchCaptured());
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectName("Road 1"));
    ASSERT_TRUE(qtest::FileExists(Incomplete("Road 1.i")));
    ASSERT_EQ(qtest::ReadBytes(Incomplete("Road 1_sig.gif")), signature);
    ASSERT_EQ(qtest::ReadBytes(Incomplete("Road 1_sketch.gif")), sketch);
    const std::string instance = qtest::ReadBytes(Incomplete("Road 1.i"));

    ExpectMessage::lastText().clear();
    wxTEST_DIALOG(
        {
            Click(frame->submitButton);
            ASSERT_TRUE(SettleUntil([&] { return !frame->TransferRunning(); }));
        },
        wxExpectModal<wxFileDialog>(Incomplete("Road 1.i")), ExpectMessage(wxOK, "").Optional());
    EXPECT_EQ(ExpectMessage::lastText(), "") << "an accepted upload tells nothing";

    // The server's copy: one submission folder with the three files, byte for byte.
    const wxString uploads = data.Path() + "/users/demo/uploads";
    wxArrayString stored;
    wxDir::GetAllFiles(uploads, &stored);
    stored.Sort();
    ASSERT_EQ(stored.size(), 4u) << qtest::ReadBytes(data.Path() + "/server.log");
    const wxString submission = wxFileName(stored[0]).GetPath();
    EXPECT_EQ(qtest::ReadBytes(submission + "/Road 1.i"), instance);
    EXPECT_EQ(qtest::ReadBytes(submission + "/Road 1_sig.gif"), signature);
    EXPECT_EQ(qtest::ReadBytes(submission + "/Road 1_sketch.gif"), sketch);
    const std::string note = qtest::ReadBytes(submission + "/submission.txt");
    EXPECT_NE(note.find("uploaded: Road 1.i"), std::string::npos) << note;
    EXPECT_NE(note.find("signiture: Road 1_sig.gif"), std::string::npos) << note;
    EXPECT_NE(note.find("sketch: Road 1_sketch.gif"), std::string::npos) << note;
    EXPECT_NE(note.find("orgCode: ORG1"), std::string::npos) << note;

    // Moved here, pictures too; the server's reply in the transfer log.
    EXPECT_FALSE(qtest::FileExists(Incomplete("Road 1.i")));
    EXPECT_FALSE(qtest::FileExists(Incomplete("Road 1_sig.gif")));
    EXPECT_EQ(qtest::ReadBytes(Submitted("Road 1.i")), instance);
    EXPECT_EQ(qtest::ReadBytes(Submitted("Road 1_sig.gif")), signature);
    EXPECT_EQ(qtest::ReadBytes(Submitted("Road 1_sketch.gif")), sketch);
    EXPECT_EQ(Items(frame->submittedList), (std::vector<wxString>{"Road 1.i"}));
    EXPECT_EQ(qtest::ReadBytes(cfg.templatesDir + cfg.transferLogFile).rfind("Upload received: 3 file(s) stored.", 0),
              0u);
}

} // namespace
