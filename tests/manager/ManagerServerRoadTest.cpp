// A form's whole road against the reference forms server (PHP's built-in web server on loopback): open a
// sample template, fill it, capture a signature and a sketch, Done, Submit; the server holds the
// instance and both pictures byte for byte and the instance has moved to the submitted forms.
#include "tests/manager/ManagerFixture.h"

#include "exchange/TemplateManagementFrame.h"
#include "kits/http/HttpBuilderThread.h"

#include "tests/support/ReferenceServer.h"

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


namespace {

using qtest::FindPhp;
using qtest::ReferenceServer;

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

using qtest::SettleUntil;

class ServerRoadTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        previousFolder = wxGetCwd();
        wxSetWorkingDirectory(work.Path());
    }
    void TearDown() override {
        ManagerTest::TearDown();
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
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
    const wxString uploads = server.UserDir("ORG1", "1001", "demo") + "/uploads";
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

// Download Templates in the forms manager: the offered list arrives from the server, a download
// installs the template, and after Refresh it opens as a form.
TEST_F(ServerRoadTest, DownloadedTemplateOpensAsAFormAfterRefresh) {
    if (FindPhp().empty())
        GTEST_SKIP() << "php is not installed";
    ReferenceServer server(data.Path());
    ASSERT_TRUE(server.Running());
    cfg.serverUrl = server.BaseUrl();

    ManageFormsFrame* frame = NewManager();
    EXPECT_TRUE(Items(frame->templatesList).empty());
    Click(frame->downloadButton);
    TemplateManagementFrame* templates = frame->templateFrame.get();
    ASSERT_NE(templates, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return !templates->GetTransfer().IsRunning(); }));
    ASSERT_NE(templates->serverList->FindString("SiteSurvey"), wxNOT_FOUND);

    templates->serverList->SetStringSelection("SiteSurvey");
    templates->DownloadSelected();
    ASSERT_TRUE(SettleUntil([&] { return !templates->GetTransfer().IsRunning(); }));
    EXPECT_EQ(templates->statusText->GetValue(), "Transfer completed.");
    // The document as the server holds it (blanks after the last ">" aside).
    auto document = [](std::string bytes) { return bytes.erase(bytes.find_last_of('>') + 1); };
    EXPECT_EQ(document(qtest::ReadBytes(Templates("SiteSurvey.t"))),
              document(qtest::ReadBytes(qtest::SourceDir() + "/server/templates/SiteSurvey.t")));

    Click(frame->refreshButton);
    EXPECT_EQ(Items(frame->templatesList), (std::vector<wxString>{"SiteSurvey.t"}));
    Select(frame->templatesList, "SiteSurvey.t");
    Click(frame->openButton);
    ASSERT_EQ(FormsOf(frame).size(), 1u);
    EXPECT_NE(Control<wxTextCtrl>(FormsOf(frame)[0], "texteditSiteName"), nullptr);
}

} // namespace
