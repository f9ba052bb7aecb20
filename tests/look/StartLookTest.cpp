// The first window of a run, as a window manager frames it before it knows how thick its frame is: the
// settings dialog of a first run, and the main window of a configured start. Each needs a process of its
// own (the test command runs each alone); in a process that showed a window before, they are skipped.
#include "shell/AppFrame.h"
#include "shell/AppSettingsDlg.h"
#include "tests/look/LookFixture.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

namespace {

void NeedsFreshProcess() {
    if (!look::NothingShownYet())
        GTEST_SKIP() << "needs a process whose first window it is (--gtest_filter=" << ::testing::UnitTest::GetInstance()
                                                                                          ->current_test_info()
                                                                                          ->test_suite_name()
                     << ".*)";
}

void CloseAll(wxWeakRef<AppFrame>& frame) {
    if (frame)
        frame->Destroy();
    qtest::SettleUntil([&] { return !frame; });
}

} // namespace

TEST(FirstRunLook, TheSettingsDialogFitsThenTheMainWindow) {
    NeedsFreshProcess();
    look::AppFolder app;
    wxWeakRef<AppFrame> frame;
    {
        look::Modals modals(__FILE__, __LINE__, "first run");
        wxExpectModal<wxMessageDialog> ready(wxYES);
        modals.AddExpectation(ready);
        modals.ShowForReal<AppSettingsDlg>("settings_first_run", [](AppSettingsDlg* d) {
            look::CheckResizing(d, "settings_first_run");
            d->userNameText->SetValue("ann");
            look::Click(d->saveButton);
        });
        frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path());
        modals.Done();
    }
    ASSERT_TRUE(frame);
    ASSERT_FALSE(wxTheApp->IsScheduledForDestruction(frame)) << "the settings were saved";
    look::Check(frame, "main_window_first_run");
    look::CheckResizing(frame, "main_window_first_run");
    CloseAll(frame);
}

TEST(StartLook, TheConfiguredMainWindowFits) {
    NeedsFreshProcess();
    look::AppFolder app;
    app.Configure();
    wxWeakRef<AppFrame> frame;
    {
        qtest::GTestModalHook noDialogs(__FILE__, __LINE__, "configured start");
        frame = new AppFrame(nullptr, wxID_ANY, wxEmptyString, app.Path());
    }
    look::Check(frame, "main_window");
    look::CheckResizing(frame, "main_window");
    CloseAll(frame);
}
