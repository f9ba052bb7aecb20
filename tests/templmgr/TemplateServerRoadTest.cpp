// The template manager against the reference forms server (PHP's built-in web server on loopback):
// the offered list appears, a template downloads (chunked), installs and loads as a form resource.
#include "tests/templmgr/TemplateManagerTestSupport.h"

#include "kits/http/HttpBuilderThread.h"

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using tmtest::TemplateDoc;

namespace {

std::string FindPhp() {
    for (const char* candidate : {"/usr/bin/php", "/usr/local/bin/php"})
        if (access(candidate, X_OK) == 0)
            return candidate;
    return {};
}

int FreeLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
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

// The reference server with its own storage folder, for the test's lifetime.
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
                    break;  // the port was taken: try another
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

class TemplateServerRoadTest : public tmtest::TemplateManagerTest {
protected:
    void TearDown() override {
        TemplateManagerTest::TearDown();
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(5000));
    }
    void Press(wxButton* button) {
        wxCommandEvent press(wxEVT_BUTTON, button->GetId());
        press.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(press);
    }
    qtest::TempDir data;
};

TEST_F(TemplateServerRoadTest, ListDownloadAndInstall) {
    if (FindPhp().empty())
        GTEST_SKIP() << "php is not installed";
    // A template of this user's own beside the shared ones.
    const wxString own = data.Path() + "/users/demo/templates";
    ASSERT_TRUE(wxFileName::Mkdir(own, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(qtest::WriteBytes(own + "/Site Survey.t", TemplateDoc("Site Survey")));
    ReferenceServer server(data.Path());
    ASSERT_TRUE(server.Running()) << "the reference server did not start";
    config.serverUrl = server.BaseUrl();

    Open();
    frame->RequestTemplateList();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Status(), "Transfer completed.");
    const std::vector<wxString> offered = Items(frame->serverList);
    EXPECT_NE(std::find(offered.begin(), offered.end(), "Inspection"), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "Site Survey"), offered.end());

    for (const char* name : {"Inspection", "Site Survey"}) {
        SelectOffered(name);
        Press(frame->downloadButton);
        ASSERT_TRUE(WaitForIdle()) << name;
        EXPECT_EQ(Status(), "Transfer completed.") << name;
        const wxString installed = Templates(wxString::FromUTF8(name) + ".t");
        ASSERT_TRUE(qtest::FileExists(installed)) << name;
        const std::string bytes = qtest::ReadBytes(installed);
        // The chunk framing is gone: the document from its first "<", blanks after its last ">".
        EXPECT_EQ(bytes.rfind("<?xml", 0), 0u) << name;
        const size_t last = bytes.find_last_not_of(' ');
        ASSERT_NE(last, std::string::npos) << name;
        EXPECT_EQ(bytes[last], '>') << name;
        EXPECT_GE(bytes.size() - last - 1, 7u) << name;

        // It loads as a form resource with the frame the form window builds from.
        wxXmlResource resource;
        resource.InitAllHandlers();
        ASSERT_TRUE(resource.Load(installed)) << name;
        wxFrame* form = resource.LoadFrame(nullptr, "Form_frame");
        EXPECT_NE(form, nullptr) << name;
        if (form)
            form->Destroy();
    }
    const std::vector<wxString> shown = Items(frame->installedList);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Site Survey.t"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Inspection.t"), shown.end());

    // A name the server does not offer gets a 404: nothing is installed, and the line says so.
    frame->DownloadTemplate("Unknown");
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(Status().Contains("404")) << Status();
    EXPECT_FALSE(qtest::FileExists(Templates("Unknown.t")));
    EXPECT_EQ(FolderFiles(),
              (std::vector<wxString>{"Inspection.t", "Site Survey.t", "serverTemplatesList"}));
}

} // namespace
