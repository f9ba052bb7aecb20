// The forms manager's upload when the server took the form under a full disk or a submitted folder
// that cannot be written: the move needs no room (the form was frozen as a second link when the upload
// started), so a full disk does not stop it; a folder that cannot be written does, and then the user is
// told, the form stays among the incomplete forms to be sent again, and a form submitted before under
// its name is whole.
#include "tests/faults/FaultKit.h"
#include "tests/manager/ManagerFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/FixtureHttpServer.h"

#include "kits/http/HttpBuilderThread.h"

#include <wx/filedlg.h>
#include <wx/stopwatch.h>

#include <memory>

namespace {

enum class Fault { FullDisk, ReadOnlyFolder };

class UploadMoveFaults : public mtest::ManagerTest, public ::testing::WithParamInterface<Fault> {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        cfg.serverUrl = wxString::FromUTF8(server.Url("/"));
        ASSERT_TRUE(qtest::WriteBytes(Incomplete("Job.i"), newForm));
        ASSERT_TRUE(qtest::WriteBytes(Submitted("Job.i"), oldForm));
    }
    void TearDown() override {
        ManagerTest::TearDown();
        server.Stop();
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    }
    qtest::FixtureHttpServer server;
    const std::string oldForm = mtest::FormBytes("<!-- sent last week -->");
    const std::string newForm = mtest::FormBytes(std::string(200000, 'n'));
};

} // namespace

TEST_P(UploadMoveFaults, TheFormMovesWholeOrTheUserIsToldAndCanSendItAgain) {
    const bool moves = GetParam() == Fault::FullDisk;
    // The reply is held until the fault is in place, which happens only after the worker started: a
    // thread inherits the file-system identity of the thread that starts it.
    auto gate = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Ok("stored").HeldBy(gate));
    ManageFormsFrame* frame = NewManager();
    mtest::ExpectMessage::lastText().clear();
    {
        std::unique_ptr<qtest::FileSizeLimit> full;
        std::unique_ptr<qfault::ReadOnlyFolder> readOnly;
        bool holds = true;
        const mtest::ExpectMessage told =
            moves ? mtest::ExpectMessage(wxOK, "").Optional()
                  : mtest::ExpectMessage(wxOK, "The form was uploaded, but could not be moved to the submitted forms");
        wxTEST_DIALOG(
            {
                Click(frame->submitButton);
                ASSERT_TRUE(qtest::SettleUntil([&] { return gate->Held(); }));
                ASSERT_TRUE(frame->TransferRunning());
                if (GetParam() == Fault::FullDisk) {
                    full = std::make_unique<qtest::FileSizeLimit>(65536);
                } else {
                    readOnly = std::make_unique<qfault::ReadOnlyFolder>(cfg.submittedDir);
                    holds = readOnly->Holds();
                }
                gate->Open();
                ASSERT_TRUE(qtest::SettleUntil([&] { return !frame->TransferRunning(); }));
                qtest::Flush();
            },
            wxExpectModal<wxFileDialog>(Incomplete("Job.i")), told);
        if (!holds)
            GTEST_SKIP() << "this system lets the test write into a read-only folder";
    }
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_TRUE(frame->IsEnabled());
    EXPECT_FALSE(frame->TransferRunning());
    if (moves) {
        EXPECT_EQ(mtest::ExpectMessage::lastText(), "");
        EXPECT_TRUE(qtest::ReadBytes(Submitted("Job.i")) == newForm);
        EXPECT_FALSE(qtest::FileExists(Incomplete("Job.i")));
        EXPECT_EQ(Items(frame->incompleteList), std::vector<wxString>{});
        EXPECT_EQ(qfault::Entries(cfg.submittedDir), (std::vector<wxString>{"Job.i"}));
        return;
    }
    EXPECT_TRUE(qtest::ReadBytes(Incomplete("Job.i")) == newForm) << "still to be sent";
    EXPECT_TRUE(qtest::ReadBytes(Submitted("Job.i")) == oldForm) << "the earlier submission is whole";
    // The frozen copy cannot leave a folder that cannot be written; it is hidden, and a later run clears it.
    std::vector<wxString> visible;
    for (const wxString& name : qfault::Entries(cfg.submittedDir))
        if (!name.StartsWith("."))
            visible.push_back(name);
    EXPECT_EQ(visible, (std::vector<wxString>{"Job.i"}));
    EXPECT_EQ(Items(frame->incompleteList), (std::vector<wxString>{"Job.i"}));
}

INSTANTIATE_TEST_SUITE_P(Faults, UploadMoveFaults, ::testing::Values(Fault::FullDisk, Fault::ReadOnlyFolder),
                         [](const ::testing::TestParamInfo<Fault>& i) {
                             return std::string(i.param == Fault::FullDisk ? "FullDisk" : "ReadOnlyFolder");
                         });
