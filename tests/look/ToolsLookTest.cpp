// The companion programs' windows, each the first window of its process as in the programs
// themselves: the updater's waiting notice and its closing and error notices, and the two capture
// windows. Each suite needs a process of its own (the test command runs each alone); in a process
// that showed a window before, they are skipped.
#include "tests/look/LookFixture.h"
#include "tools/QuorvanUpdater/UpdaterNoticeDlg.h"
#include "tools/QuorvanUpdater/UpdaterWaitDlg.h"
#include "tools/capture/CaptureFrame.h"

#include <wx/weakref.h>

namespace {

void NeedsFreshProcess() {
    if (!look::NothingShownYet())
        GTEST_SKIP() << "needs a process whose first window it is (--gtest_filter="
                     << ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() << ".*)";
}

// The closing notice, as the updater shows it once QuorvanForms has ended.
void LookAtNotice(const std::string& name, const wxString& message, bool isError) {
    look::Modals modals(__FILE__, __LINE__, name.c_str());
    modals.ShowForReal<updater::UpdaterNoticeDlg>(name, [name](updater::UpdaterNoticeDlg* d) {
        look::CheckResizing(d, name);
        d->EndModal(wxID_OK);
    });
    updater::UpdaterNoticeDlg notice(nullptr, message, isError, 0);
    notice.ShowModal();
    modals.Done();
}

void LookAtCapture(const capture::CaptureKind& kind, const std::string& name) {
    wxWeakRef<capture::CaptureFrame> frame = new capture::CaptureFrame(kind, [](int) {});
    look::Check(frame, name);
    look::CheckResizing(frame, name);
    if (frame)
        frame->Close(true);
    EXPECT_TRUE(qtest::SettleUntil([&] { return !frame; }));
}

} // namespace

TEST(UpdaterWaitingLook, TheWaitingNoticeThenTheClosingAndErrorNotices) {
    NeedsFreshProcess();
    {
        look::Modals modals(__FILE__, __LINE__, "waiting");
        modals.ShowForReal<updater::UpdaterWaitDlg>("updater_waiting", [](updater::UpdaterWaitDlg* d) {
            look::CheckResizing(d, "updater_waiting");
            d->EndModal(wxID_CANCEL);
        });
        updater::UpdaterWaitDlg wait(nullptr, [] { return true; });
        wait.ShowModal();
        modals.Done();
    }
    LookAtNotice("updater_notice", updater::NoUpdateSourceText(), false);
    LookAtNotice("updater_error",
                 "QuorvanForms could not be started again.\n\n/opt/quorvan/QuorvanForms: No such file or directory",
                 true);
}

TEST(UpdaterNoticeLook, TheClosingNoticeAlone) {
    NeedsFreshProcess();
    LookAtNotice("updater_notice_first", updater::NoUpdateSourceText(), false);
}

TEST(SignatureLook, TheSignatureWindow) {
    NeedsFreshProcess();
    LookAtCapture(capture::SignatureKind(), "capture_signature");
}

TEST(SketchLook, TheSketchWindow) {
    NeedsFreshProcess();
    LookAtCapture(capture::SketchKind(), "capture_sketch");
}
