// The built signature and sketch programs, driven with the mouse and keyboard on a display of their own.
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolProcess.h"

#include <wx/filename.h>
#include <wx/image.h>

#include <string>

using tooltest::PrivateDisplay;
using tooltest::Xdo;

namespace {

struct ProgramCase {
    const char* name;
    const char* exe;
    const char* title;  // window title, as a regular expression
    const char* file;
};

class CaptureProgramTest : public ::testing::TestWithParam<ProgramCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.IsOk()) << "Xvfb did not start";
        pid = tooltest::Spawn({GetParam().exe}, dir.Path().utf8_string(),
                              {{"DISPLAY", display.Name()}, {"NO_AT_BRIDGE", "1"}});
        ASSERT_GT(pid, 0);
        // Once its window is viewable it takes input: the X server queues the pointer and key
        // events behind the window's own map and expose events, in order.
        window = tooltest::FindWindow(display, GetParam().title);
        ASSERT_FALSE(window.empty()) << "no capture window appeared";
    }

    void TearDown() override {
        if (pid > 0)
            tooltest::WaitExit(pid, 100);  // kills a program left running by a failed test
    }

    // A stroke of three points on one line, in window coordinates, with the left button held down
    // (GTK may merge the moves: the line is the same).
    void Stroke() {
        Xdo(display, {"mousemove", "--window", window, "60", "80"});
        Xdo(display, {"mousedown", "1"});
        for (const char* xy : {"160 110", "260 140"}) {
            std::string x(xy, 3), y(xy + 4);
            Xdo(display, {"mousemove", "--window", window, x, y});
        }
        Xdo(display, {"mouseup", "1"});
    }

    int Exit() {
        int rc = tooltest::WaitExit(pid, qtest::kHangMs);
        pid = -1;
        return rc;
    }

    wxString Output() const { return dir.File(GetParam().file); }

    qtest::TempDir dir;
    PrivateDisplay display;
    pid_t pid = -1;
    std::string window;
};

TEST_P(CaptureProgramTest, SaveWritesTheDrawingAsGifAndExitsZero) {
    Stroke();
    Xdo(display, {"key", "alt+s"});
    ASSERT_EQ(Exit(), 0);
    ASSERT_TRUE(qtest::FileExists(Output()));
    wxImage img;
    ASSERT_TRUE(img.LoadFile(Output(), wxBITMAP_TYPE_GIF));

    // The dark pixels span what the mouse travelled (200 x 60, plus the pen), not more and not less.
    int left = img.GetWidth(), right = -1, top = img.GetHeight(), bottom = -1;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (img.GetRed(x, y) < 80 && img.GetGreen(x, y) < 80 && img.GetBlue(x, y) < 80) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "the saved picture is blank";
    EXPECT_NEAR(right - left, 200, 6);
    EXPECT_NEAR(bottom - top, 60, 6);
    // Halfway along the stroke lies on it.
    const int mx = left + 100, my = top + 30;
    EXPECT_LT(img.GetRed(mx, my) + img.GetRed(mx, my - 1) + img.GetRed(mx, my + 1), 3 * 200);
}

TEST_P(CaptureProgramTest, CancelExitsOneWithoutAPicture) {
    Stroke();
    Xdo(display, {"key", "alt+c"});
    EXPECT_EQ(Exit(), 1);
    EXPECT_FALSE(qtest::FileExists(Output()));
}

TEST_P(CaptureProgramTest, EscapeCancelsToo) {
    Stroke();
    Xdo(display, {"key", "Escape"});
    EXPECT_EQ(Exit(), 1);
    EXPECT_FALSE(qtest::FileExists(Output()));
}

TEST_P(CaptureProgramTest, ClosingTheWindowExitsOneWithoutAPicture) {
    Stroke();
    ASSERT_TRUE(tooltest::RequestClose(display, window));
    EXPECT_EQ(Exit(), 1);
    EXPECT_FALSE(qtest::FileExists(Output()));
}

TEST_P(CaptureProgramTest, FailedSaveIsReportedAndDoesNotExitZero) {
    ASSERT_TRUE(wxFileName::Mkdir(Output()));  // the picture's name is taken by a folder
    Stroke();
    Xdo(display, {"key", "alt+s"});
    const std::string box = tooltest::FindWindow(display, "^Error$");
    ASSERT_FALSE(box.empty()) << "the failure was not shown";
    Xdo(display, {"windowfocus", "--sync", box});
    Xdo(display, {"key", "Return"});
    EXPECT_TRUE(tooltest::WaitWindowGone(display, "^Error$")) << "the message did not close";
    // The window is still there with its drawing; the user gives up.
    ASSERT_EQ(tooltest::FindWindow(display, GetParam().title), window);
    Xdo(display, {"windowfocus", "--sync", window});
    Xdo(display, {"key", "alt+c"});
    EXPECT_EQ(Exit(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, CaptureProgramTest,
    ::testing::Values(ProgramCase{"Signature", QUORVAN_SIGNITURE_EXE, "^Signature$", "tmpsig.gif"},
                      ProgramCase{"Sketch", QUORVAN_SKETCH_EXE, "^Sketch$", "tmpsketch.gif"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
