// The template manager against the reference forms server (PHP's built-in web server on loopback):
// the offered list appears, a template downloads, installs byte for byte and loads as a form resource.
#include "tests/templmgr/TemplateManagerTestSupport.h"

#include "core/TemplateCheck.h"
#include "kits/http/HttpBuilderThread.h"

#include "tests/support/ReferenceServer.h"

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

using qtest::FindPhp;
using qtest::ReferenceServer;

class TemplateServerRoadTest : public tmtest::TemplateManagerTest {
protected:
    void TearDown() override {
        TemplateManagerTest::TearDown();
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    }
    void Press(wxButton* button) { qtest::Click(button); }
    qtest::TempDir data;
};

TEST_F(TemplateServerRoadTest, ListDownloadAndInstall) {
    if (FindPhp().empty())
        GTEST_SKIP() << "php is not installed";
    // A template of this user's own beside the shared ones.
    const wxString own =
        data.Path() + "/users/" + wxString::FromUTF8(ReferenceServer::UserFolderName("ORG1", "1001", "demo")) + "/templates";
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
        // The server sends the file itself, so it is installed as it is there.
        const wxString sent = wxString(name) == "Inspection" ? qtest::SourceDir() + "/server/templates/Inspection.t"
                                                             : own + "/" + name + ".t";
        EXPECT_EQ(qtest::ReadBytes(installed), qtest::ReadBytes(sent)) << name;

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

// Under a web server that may re-frame what the scripts send (nginx in front of php-fpm, as a real
// deployment has it), fifty downloads in a row each install the template the server holds, byte for
// byte up to the blanks that stand in for the framing after it.
class TemplateServerKindsTest : public TemplateServerRoadTest,
                                public ::testing::WithParamInterface<ReferenceServer::Kind> {};

std::string WithoutTrailingBlanks(std::string s) {
    s.erase(s.find_last_not_of(" \t\r\n") + 1);
    return s;
}

TEST_P(TemplateServerKindsTest, FiftyDownloadsInARowInstallTheServersTemplates) {
    ReferenceServer server(data.Path(), GetParam());
    if (!server.Running())
        GTEST_SKIP() << ReferenceServer::KindName(GetParam()) << ": " << server.Problem();
    config.serverUrl = server.BaseUrl();
    Open();
    frame->RequestTemplateList();
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(Status(), "Transfer completed.");
    const char* names[] = {"SiteSurvey", "EquipmentRoomCheck", "SiteSurveyQVGA.xrc", "Inspection"};
    for (int i = 0; i < 50; ++i) {
        const wxString name = names[i % 4];
        SelectOffered(name);
        Press(frame->downloadButton);
        ASSERT_TRUE(WaitForIdle()) << i;
        ASSERT_EQ(Status(), "Transfer completed.") << i << " " << name;
        const std::string sent = qtest::ReadBytes(qtest::SourceDir() + "/server/templates/" + name + ".t");
        const std::string installed = qtest::ReadBytes(Templates(name + ".t"));
        ASSERT_EQ(WithoutTrailingBlanks(installed), WithoutTrailingBlanks(sent)) << i << " " << name;
        ASSERT_TRUE(CheckTemplateFile(Templates(name + ".t")).Passed()) << i;
    }
    EXPECT_EQ(FolderFiles(), (std::vector<wxString>{"EquipmentRoomCheck.t", "Inspection.t", "SiteSurvey.t",
                                                    "SiteSurveyQVGA.xrc.t", "serverTemplatesList"}));
}

INSTANTIATE_TEST_SUITE_P(WebServers, TemplateServerKindsTest,
                         ::testing::Values(ReferenceServer::PhpBuiltIn, ReferenceServer::Nginx),
                         [](const ::testing::TestParamInfo<ReferenceServer::Kind>& info) {
                             return std::string(info.param == ReferenceServer::Nginx ? "Nginx" : "PhpBuiltIn");
                         });

} // namespace
