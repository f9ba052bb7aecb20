// The capture window in this process: simulated mouse strokes, Save, Clear, Cancel, close, and a save
// that cannot be written.
#include "tests/support/TestSupport.h"
#include "tools/capture/CaptureCanvas.h"
#include "tools/capture/CaptureFrame.h"
#include "tools/capture/GifWriter.h"

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include <optional>
#include <vector>

using capture::CaptureCanvas;
using capture::CaptureFrame;
using capture::CaptureKind;

namespace {

// Runs the test body with the temp folder as current folder, where the programs write their picture.
class InFolder {
public:
    // Declared first in a test body, so the earlier folder comes back even when an ASSERT ends the
    // test early.
    explicit InFolder(const wxString& dir) : previous(wxGetCwd()) { wxSetWorkingDirectory(dir); }
    ~InFolder() { wxSetWorkingDirectory(previous); }
private:
    wxString previous;
};

// Sends the event straight to the window's handler, with no real pointer involved. m_leftDown lets
// motion handlers see the button as held.
void SendMouse(wxWindow* target, wxEventType type, wxPoint at, bool leftDown) {
    wxMouseEvent ev(type);
    ev.SetPosition(at);
    ev.m_leftDown = leftDown;
    ev.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(ev);
    qtest::Flush();
}

// Presses at the first point, moves through each later one and releases at the last. A single
// point gives a press and a release on one spot, which is a click. The list must not be empty.
void Stroke(wxWindow* canvas, const std::vector<wxPoint>& points) {
    SendMouse(canvas, wxEVT_LEFT_DOWN, points.front(), true);
    for (size_t i = 1; i < points.size(); ++i)
        SendMouse(canvas, wxEVT_MOTION, points[i], true);
    SendMouse(canvas, wxEVT_LEFT_UP, points.back(), false);
}

// An ASSERT here only returns from Press, not from the test, so a missing button fails the test
// and the test goes on.
void Press(wxWindow* frame, int id) {
    auto* button = wxDynamicCast(frame->FindWindow(id), wxButton);
    ASSERT_NE(button, nullptr);
    qtest::Click(button);
    qtest::Flush();
}

// Below 80 in every channel counts as dark and above 240 as white. Shaded pixels in between count
// as neither, so pen edges do not upset the checks.
bool IsDark(const wxImage& img, int x, int y) {
    return img.GetRed(x, y) < 80 && img.GetGreen(x, y) < 80 && img.GetBlue(x, y) < 80;
}

bool IsWhite(const wxImage& img, int x, int y) {
    return img.GetRed(x, y) > 240 && img.GetGreen(x, y) > 240 && img.GetBlue(x, y) > 240;
}

int CountDark(const wxImage& img) {
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            n += IsDark(img, x, y) ? 1 : 0;
    return n;
}

// wxLogNull keeps the toolkit from reporting a file that will not load. Callers find a failed load
// by checking IsOk on the returned image.
wxImage LoadGif(const wxString& path) {
    wxImage img;
    wxLogNull quiet;
    img.LoadFile(path, wxBITMAP_TYPE_GIF);
    return img;
}

struct KindCase {
    const char* name;
    CaptureKind kind;
};

class CaptureWindowTest : public ::testing::TestWithParam<KindCase> {
protected:
    // Opens a capture window; `result` receives its exit code when it finishes.
    CaptureFrame* Open() {
        // The frame reports its exit code through this callback. A second call fails the test, so
        // a window that ends twice is caught.
        auto* frame = new CaptureFrame(GetParam().kind, [this](int code) {
            EXPECT_FALSE(result.has_value()) << "finished twice";
            result = code;
        });
        frame->Show();
        qtest::Flush();
        return frame;
    }

    qtest::TempDir dir;
    std::optional<int> result;
};

TEST_P(CaptureWindowTest, SavedPictureHoldsTheStrokeAndEndsWithZero) {
    InFolder here(dir.Path());
    // A weak reference turns null when the frame is destroyed, which is how the test sees that
    // Save closed the window.
    wxWeakRef<CaptureFrame> frame = Open();
    CaptureCanvas* canvas = frame->Canvas();
    EXPECT_EQ(canvas->GetClientSize(), GetParam().kind.canvasSize);

    // A diagonal stroke, and a lone click that must leave a dot.
    Stroke(canvas, {{20, 20}, {60, 60}, {100, 100}});
    Stroke(canvas, {{200, 40}});
    Press(frame, wxID_SAVE);

    ASSERT_EQ(result, 0);
    EXPECT_FALSE(frame) << "the window stays open after Save";
    const wxString path = dir.File(GetParam().kind.fileName);
    ASSERT_TRUE(qtest::FileExists(path));
    EXPECT_EQ(qtest::ReadBytes(path).substr(0, 6), "GIF89a");
    // No file with ".part" appended may be left beside the picture.
    EXPECT_FALSE(qtest::FileExists(path + ".part"));

    wxImage img = LoadGif(path);
    ASSERT_TRUE(img.IsOk()) << "the saved file does not load as a GIF";
    EXPECT_EQ(img.GetSize(), GetParam().kind.canvasSize);
    for (int t : {20, 40, 60, 80, 100})
        EXPECT_TRUE(IsDark(img, t, t)) << "stroke missing at " << t;
    EXPECT_TRUE(IsDark(img, 200, 40)) << "the click left no dot";
    // (100,20) and (20,100) lie on either side of the diagonal; the two corners check that the
    // background is white.
    for (wxPoint white : {wxPoint(100, 20), wxPoint(20, 100), wxPoint(5, 5),
                          wxPoint(img.GetWidth() - 5, img.GetHeight() - 5)})
        EXPECT_TRUE(IsWhite(img, white.x, white.y)) << white.x << "," << white.y;
}

TEST_P(CaptureWindowTest, ClearWipesTheDrawing) {
    InFolder here(dir.Path());
    CaptureFrame* frame = Open();
    Stroke(frame->Canvas(), {{10, 10}, {120, 80}});
    EXPECT_TRUE(frame->Canvas()->HasDrawing());
    Press(frame, wxID_CLEAR);
    EXPECT_FALSE(frame->Canvas()->HasDrawing());
    EXPECT_FALSE(result.has_value()) << "Clear must not end the program";
    Stroke(frame->Canvas(), {{30, 70}, {31, 70}});
    Press(frame, wxID_SAVE);

    ASSERT_EQ(result, 0);
    wxImage img = LoadGif(dir.File(GetParam().kind.fileName));
    ASSERT_TRUE(img.IsOk());
    // (65,45) is the middle of the cleared stroke from (10,10) to (120,80).
    EXPECT_TRUE(IsWhite(img, 65, 45)) << "the cleared stroke came back";
    EXPECT_TRUE(IsDark(img, 30, 70));
    // The new stroke is two pixels long, so fewer than 60 dark pixels leaves room for the pen's
    // width. The cleared line, about 130 pixels long, would push the count well past that.
    EXPECT_LT(CountDark(img), 60);
}

// Cancel and the title bar's close both end with 1 and leave an earlier picture alone.
TEST_P(CaptureWindowTest, CancelAndCloseEndWithOneAndWriteNothing) {
    InFolder here(dir.Path());
    const wxString path = dir.File(GetParam().kind.fileName);
    // Both passes rewrite the earlier picture and reset result, so each way of ending is checked
    // on its own.
    for (bool viaButton : {true, false}) {
        SCOPED_TRACE(viaButton ? "Cancel" : "close");
        result.reset();
        ASSERT_TRUE(qtest::WriteBytes(path, "earlier picture"));
        wxWeakRef<CaptureFrame> frame = Open();
        Stroke(frame->Canvas(), {{10, 10}, {50, 50}});
        if (viaButton)
            Press(frame, wxID_CANCEL);
        else {
            // Close goes through the close event, the same way the title bar's close button does.
            frame->Close();
            qtest::Flush();
        }
        EXPECT_EQ(result, 1);
        EXPECT_FALSE(frame);
        EXPECT_EQ(qtest::ReadBytes(path), "earlier picture");
    }
}

// A picture that cannot be written is reported; the window stays with the drawing and exits with nothing.
TEST_P(CaptureWindowTest, FailedSaveTellsTheUserAndKeepsTheWindow) {
    InFolder here(dir.Path());
    const wxString path = dir.File(GetParam().kind.fileName);
    ASSERT_TRUE(wxFileName::Mkdir(path));  // a folder where the file must go cannot be replaced
    wxWeakRef<CaptureFrame> frame = Open();
    Stroke(frame->Canvas(), {{10, 10}, {50, 50}});
    {
        // wxTEST_DIALOG runs Press, expects one modal wxMessageDialog and answers it with OK
        // instead of waiting for a user.
        wxTEST_DIALOG(Press(frame, wxID_SAVE), wxExpectModal<wxMessageDialog>(wxID_OK));
    }
    EXPECT_FALSE(result.has_value()) << "a failed save must not end the program";
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->Canvas()->HasDrawing());
    EXPECT_TRUE(wxFileName::DirExists(path));
    EXPECT_FALSE(qtest::FileExists(path + ".part"));

    // Once the way is free, the same drawing saves.
    ASSERT_TRUE(wxFileName::Rmdir(path));
    // The drawing kept after the failure is saved now; (30,30) lies on the stroke from (10,10) to
    // (50,50).
    Press(frame, wxID_SAVE);
    EXPECT_EQ(result, 0);
    wxImage img = LoadGif(path);
    ASSERT_TRUE(img.IsOk());
    EXPECT_TRUE(IsDark(img, 30, 30));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CaptureWindowTest,
                         ::testing::Values(KindCase{"Signature", capture::SignatureKind()},
                                           KindCase{"Sketch", capture::SketchKind()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureKinds, EachProgramHasItsOwnFileAndAWideOrLargeCanvas) {
    const CaptureKind sig = capture::SignatureKind();
    const CaptureKind sketch = capture::SketchKind();
    EXPECT_EQ(sig.fileName, "tmpsig.gif");
    EXPECT_EQ(sketch.fileName, "tmpsketch.gif");
    // A signature strip must be at least three times as wide as it is tall, and a sketch must have
    // more than twice its area.
    EXPECT_GE(sig.canvasSize.x, 3 * sig.canvasSize.y) << "a signature strip is wide";
    EXPECT_GT(sketch.canvasSize.x * sketch.canvasSize.y, 2 * sig.canvasSize.x * sig.canvasSize.y);
}

TEST(GifWriter, KeepsFlatColoursAndReplacesAnEarlierFile) {
    qtest::TempDir dir;
    const wxString path = dir.File("colours.gif");
    // The "old" contents written first show that WriteGif replaces a file that is already there.
    ASSERT_TRUE(qtest::WriteBytes(path, "old"));
    wxImage img(40, 20);
    const wxColour colours[] = {*wxWHITE, *wxBLACK, *wxRED, wxColour(0, 90, 200)};
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y) {
            // Four bands, each 10 pixels wide, one per colour. Each is sampled at its middle
            // column on row 10, with 8 per channel allowed for palette rounding.
            const wxColour& c = colours[x / 10];
            img.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    wxString error;
    ASSERT_TRUE(capture::WriteGif(img, path, &error)) << error;
    wxImage back = LoadGif(path);
    ASSERT_TRUE(back.IsOk());
    ASSERT_EQ(back.GetSize(), img.GetSize());
    for (int band = 0; band < 4; ++band) {
        const int x = band * 10 + 5;
        EXPECT_NEAR(back.GetRed(x, 10), colours[band].Red(), 8) << band;
        EXPECT_NEAR(back.GetGreen(x, 10), colours[band].Green(), 8) << band;
        EXPECT_NEAR(back.GetBlue(x, 10), colours[band].Blue(), 8) << band;
    }
}

TEST(GifWriter, ReportsAFolderThatCannotBeWritten) {
    qtest::TempDir dir;
    wxString error;
    wxImage img(8, 8);
    // The parent folders do not exist, so the write must fail and fill in the error text.
    EXPECT_FALSE(capture::WriteGif(img, dir.File("missing/folder/pic.gif"), &error));
    EXPECT_FALSE(error.empty());
    // An empty image is refused as well, and no file is left behind.
    EXPECT_FALSE(capture::WriteGif(wxImage(), dir.File("pic.gif"), &error));
    EXPECT_FALSE(qtest::FileExists(dir.File("pic.gif")));
}

} // namespace
