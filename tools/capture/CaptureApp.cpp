/*
 * Runs one capture window as a wx application. The frame's finish callback stores its code, and
 * OnRun returns that code once the event loop ends after the frame has destroyed itself.
 */
#include "tools/capture/CaptureApp.h"

#include "tools/capture/CaptureFrame.h"

#include <wx/app.h>
#include <wx/image.h>

namespace capture {

namespace {

class CaptureApp : public wxApp {
public:
    explicit CaptureApp(const CaptureKind& kind) : kind(kind) {}

    bool OnInit() override {
        wxInitAllImageHandlers();
        auto* frame = new CaptureFrame(kind, [this](int code) { exitCode = code; });
        frame->Show();
        return true;
    }

    int OnRun() override {
        // The loop's own result is dropped; the exit code is what the frame reported, or 1 if it
        // never reported.
        wxApp::OnRun();
        return exitCode;
    }

private:
    CaptureKind kind;
    int exitCode = 1;  // a window that goes away without Save saved nothing
};

} // namespace

int RunCaptureProgram(int argc, char** argv, const CaptureKind& kind) {
    wxApp::SetInstance(new CaptureApp(kind));
    return wxEntry(argc, argv);
}

} // namespace capture
