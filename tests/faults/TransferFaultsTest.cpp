// The files a transfer writes (the HTTP kit's reply file, the downloaded template) under a full
// disk and a folder that cannot be written, and the network faults the fixtures can play: a link
// reset in the middle of the body and a proxy that refuses the credentials. Each request ends in a
// completion, the file that was there stays whole, the window says why and takes the next request.
#include "tests/faults/FaultKit.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/FixtureHttpServer.h"
#include "tests/templmgr/TemplateManagerTestSupport.h"

#include "core/TemplateCleaning.h"
#include "kits/http/HttpBuilder.h"
#include "kits/http/HttpBuilderThread.h"

#include <wx/button.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <memory>

using tmtest::TemplateDoc;

namespace {

// Plays its script, but a reply with dropAfter ends in a reset (RST) instead of an orderly close.
class ResettingServer : public qtest::FixtureHttpServer {
public:
    ~ResettingServer() override { Stop(); }
    void PushReset(const std::string& head, const std::string& body, size_t sentBodyBytes) {
        std::lock_guard<std::mutex> lock(resetMutex);
        resets.push_back(head + body.substr(0, sentBodyBytes));
    }

protected:
    void Serve(int fd, size_t index) override {
        std::string bytes;
        {
            std::lock_guard<std::mutex> lock(resetMutex);
            if (!resets.empty()) {
                bytes = resets.front();
                resets.erase(resets.begin());
            }
        }
        if (bytes.empty())
            return FixtureHttpServer::Serve(fd, index);
        if (!ReadRequest(fd, index, true, nullptr))
            return;
        SendAll(fd, bytes.data(), bytes.size());
        // Once the client has them all (nothing left unacknowledged), abort the link: closing with
        // a zero linger sends RST. Bytes the client got stay readable before the reset.
        qtest::WaitUntil([fd] {
            int unacked = 0;
            return ioctl(fd, SIOCOUTQ, &unacked) != 0 || unacked == 0;
        });
        linger hard{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }

private:
    std::mutex resetMutex;
    std::vector<std::string> resets;
};

enum class Fault { FullDisk, ReadOnlyFolder, FolderIsAFile };
const char* Name(Fault f) {
    return f == Fault::FullDisk ? "FullDisk" : f == Fault::ReadOnlyFolder ? "ReadOnlyFolder" : "FolderIsAFile";
}
std::string NameOf(const ::testing::TestParamInfo<Fault>& i) { return Name(i.param); }

// ---- the HTTP kit's reply file ----

// Whatever the toolkit logged during a test (a log window would pop up later, unasked).
class Quiet {
public:
    ~Quiet() {
        for (const wxString& m : log.messages)
            ADD_FAILURE() << "logged: " << m.utf8_string();
    }
    qtest::CapturedLog log;
};

class ReplyFile : public ::testing::TestWithParam<Fault> {
protected:
    Quiet quiet;
    qtest::TempDir dir;
    qtest::FixtureHttpServer server;
};

TEST_P(ReplyFile, AFaultFailsTheRequestAndKeepsTheOldReply) {
    const wxString target = dir.File("reply");
    ASSERT_TRUE(qtest::WriteBytes(target, "previous"));
    wxHTTPBuilder builder;
    wxString saveTo = target;
    bool stored;
    {
        std::unique_ptr<qtest::FileSizeLimit> full;
        std::unique_ptr<qfault::ReadOnlyFolder> readOnly;
        if (GetParam() == Fault::FullDisk) {
            server.Push(qtest::Reply::Big(1 << 20));
            full = std::make_unique<qtest::FileSizeLimit>(65536);
        } else if (GetParam() == Fault::ReadOnlyFolder) {
            readOnly = std::make_unique<qfault::ReadOnlyFolder>(dir.Path());
            SKIP_UNLESS_READ_ONLY(*readOnly);
        } else {
            saveTo = target + "/reply";
        }
        stored = builder.SaveRequest(wxString::FromUTF8(server.Url("/big")), saveTo);
    }
    EXPECT_FALSE(stored);
    EXPECT_FALSE(builder.Succeeded());
    EXPECT_EQ(builder.GetErrorText(), "Writing file");
    EXPECT_EQ(qtest::ReadBytes(target), "previous");
    EXPECT_EQ(qfault::Entries(dir.Path()), (std::vector<wxString>{"reply"}));
    // A reply file that cannot even be made sends nothing.
    EXPECT_EQ(server.RequestCount(), GetParam() == Fault::FullDisk ? 1u : 0u);
    // The fault gone, the same builder stores the next reply.
    server.Push(qtest::Reply::Ok("next"));
    EXPECT_TRUE(builder.SaveRequest(wxString::FromUTF8(server.Url("/next")), target));
    EXPECT_EQ(qtest::ReadBytes(target), "next");
}

INSTANTIATE_TEST_SUITE_P(Faults, ReplyFile,
                         ::testing::Values(Fault::FullDisk, Fault::ReadOnlyFolder, Fault::FolderIsAFile), NameOf);

TEST(ReplyFileNetwork, ResetInTheMiddleOfTheBodyWritesNothing) {
    qtest::TempDir dir;
    ResettingServer server;
    const std::string body(200000, 'b');
    server.PushReset("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n\r\n", body, 50000);
    server.PushReset("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", body, 50000);  // no length: ends at the close
    ASSERT_TRUE(qtest::WriteBytes(dir.File("reply"), "previous"));
    for (int i = 0; i < 2; ++i) {
        wxHTTPBuilder builder;
        EXPECT_FALSE(builder.SaveRequest(wxString::FromUTF8(server.Url("/r")), dir.File("reply"))) << i;
        EXPECT_FALSE(builder.GetErrorText().empty()) << i;
        EXPECT_FALSE(builder.WasCancelled()) << i;
        EXPECT_EQ(qtest::ReadBytes(dir.File("reply")), "previous") << i;
        EXPECT_EQ(qfault::Entries(dir.Path()).size(), 1u) << i;
    }
}

// ---- the downloaded template, once received ----

class InstallUnderFault : public ::testing::TestWithParam<Fault> {
protected:
    Quiet quiet;
};

TEST_P(InstallUnderFault, TheInstalledTemplateStaysAndTheFailureIsNotTakenForABadReply) {
    qtest::TempDir dir;
    const wxString downloaded = dir.File(".download-1"), target = dir.File("Alpha.t");
    const std::string old = TemplateDoc("Old");
    // A chunk-framed reply needs its cleaning copy; a bare one only the move.
    // Big enough for the full disk, with the padding inside the document.
    const std::string doc = TemplateDoc("New" + std::string(100000, ' '));
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", doc.size());
    for (const std::string& reply : {size + doc + "\r\n0\r\n\r\n", doc}) {
        ASSERT_TRUE(qtest::WriteBytes(target, old));
        ASSERT_TRUE(qtest::WriteBytes(downloaded, reply));
        TemplateInstall result;
        wxString into = target;
        {
            std::unique_ptr<qtest::FileSizeLimit> full;
            std::unique_ptr<qfault::ReadOnlyFolder> readOnly;
            if (GetParam() == Fault::FullDisk) {
                if (reply[0] == '<')
                    continue;  // nothing is written for a bare reply: a full disk cannot stop it
                full = std::make_unique<qtest::FileSizeLimit>(4096);
            } else if (GetParam() == Fault::ReadOnlyFolder) {
                readOnly = std::make_unique<qfault::ReadOnlyFolder>(dir.Path());
                SKIP_UNLESS_READ_ONLY(*readOnly);
            } else {
                into = dir.File("Alpha.t/Alpha.t");
            }
            result = InstallDownloadedTemplate(downloaded, into);
        }
        EXPECT_EQ(result, TemplateInstall::NotMoved) << reply.substr(0, 4);
        EXPECT_EQ(qtest::ReadBytes(target), old);
        EXPECT_FALSE(qtest::FileExists(downloaded + "_tmp"));
        if (qtest::FileExists(downloaded))
            wxRemoveFile(downloaded);  // a read-only folder keeps it; the window removes it afterwards
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, InstallUnderFault,
                         ::testing::Values(Fault::FullDisk, Fault::ReadOnlyFolder, Fault::FolderIsAFile), NameOf);

// ---- the template manager window ----

class TemplateWindowFaults : public tmtest::TemplateManagerTest {
protected:
    void SetUp() override {
        TemplateManagerTest::SetUp();
        config.serverUrl = wxString::FromUTF8(server.Url("/"));
        qtest::WriteBytes(Templates("Alpha.t"), TemplateDoc("Installed"));
        qtest::WriteBytes(Templates("serverTemplatesList"), "Alpha,Beta");
    }
    void TearDown() override {
        TemplateManagerTest::TearDown();
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    }
    void Download(const wxString& name) {
        frame->LoadListFile(frame->serverList);
        SelectOffered(name);
        qtest::Click(frame->downloadButton);
        ASSERT_TRUE(WaitForIdle());
    }
    // Nothing was lost, nothing was left, and the window takes the next download.
    void ExpectIntactAndUsable() {
        EXPECT_EQ(qtest::ReadBytes(Templates("Alpha.t")), TemplateDoc("Installed"));
        EXPECT_EQ(FolderFiles(), (std::vector<wxString>{"Alpha.t", "serverTemplatesList"}));
        EXPECT_EQ(frame->GetTransferState(), TRANSFER_IDLE);
        server.Push(qtest::Reply::Ok(TemplateDoc("Next")));
        Download("Alpha");
        EXPECT_EQ(Status(), "Transfer completed.");
        EXPECT_EQ(qtest::ReadBytes(Templates("Alpha.t")), TemplateDoc("Next"));
    }
    ResettingServer server;
    Quiet quiet;
};

TEST_F(TemplateWindowFaults, FullDiskDuringTheDownload) {
    server.Push(qtest::Reply::Chunked({TemplateDoc("Big") + std::string(300000, ' ')}));
    Open();
    {
        qtest::FileSizeLimit full(65536);
        Download("Alpha");
    }
    EXPECT_TRUE(Status().StartsWith("Transfer failed. The server's answer could not be stored on this computer."))
        << Status();
    EXPECT_TRUE(Status().Contains("File too large")) << "the system's reason: " << Status();
    ExpectIntactAndUsable();
}

TEST_F(TemplateWindowFaults, TemplatesFolderThatCannotBeWritten) {
    Open();
    {
        qfault::ReadOnlyFolder readOnly(config.templatesDir);
        SKIP_UNLESS_READ_ONLY(readOnly);
        Download("Alpha");
    }
    EXPECT_EQ(Status(), "Transfer failed: the templates folder cannot be written.");
    EXPECT_EQ(server.RequestCount(), 0u);
    ExpectIntactAndUsable();
}

TEST_F(TemplateWindowFaults, LinkResetInTheMiddleOfTheTemplate) {
    const std::string doc = TemplateDoc("Cut") + std::string(100000, ' ');
    server.PushReset("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(doc.size()) + "\r\n\r\n", doc, 40000);
    Open();
    Download("Alpha");
    EXPECT_TRUE(Status().StartsWith("Transfer failed")) << Status();
    ExpectIntactAndUsable();
}

TEST_F(TemplateWindowFaults, LinkResetInTheMiddleOfTheListKeepsTheLastList) {
    server.PushReset("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", "Gamma,Delta," + std::string(100000, 'x'), 30000);
    Open();
    frame->RequestTemplateList();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(Status().StartsWith("Transfer failed")) << Status();
    EXPECT_EQ(Items(frame->serverList), (std::vector<wxString>{"Alpha", "Beta"}));
    EXPECT_EQ(qtest::ReadBytes(Templates("serverTemplatesList")), "Alpha,Beta");
    ExpectIntactAndUsable();
}

TEST_F(TemplateWindowFaults, ProxyThatRefusesTheCredentials) {
    qtest::FixtureProxy proxy;
    proxy.RequireAuth("jo", "right");
    config.useProxy = "1";
    config.proxyHost = "127.0.0.1";
    config.proxyPort = wxString::Format("%d", proxy.Port());
    config.useProxyAuth = "1";
    config.proxyUserName = "jo";
    config.ppx = "wrong";
    Open();
    Download("Alpha");
    EXPECT_EQ(Status(), "Transfer failed. The proxy refused the user name or password (status 407).");
    EXPECT_EQ(server.RequestCount(), 0u) << "nothing reached the server";
    ASSERT_EQ(proxy.RequestCount(), 1u);
    EXPECT_NE(proxy.Request(0).find("Proxy-Authorization: Basic " + qtest::Base64("jo:wrong")), std::string::npos);
    // With the right password the same window downloads through the proxy.
    config.ppx = "right";
    server.Push(qtest::Reply::Ok(TemplateDoc("Proxied")));
    Download("Alpha");
    EXPECT_EQ(Status(), "Transfer completed.");
    EXPECT_EQ(qtest::ReadBytes(Templates("Alpha.t")), TemplateDoc("Proxied"));
    config.useProxy = "0";
}

} // namespace
