// GoogleTest entry for tests with real windows (run under Xvfb): a bare application object, no main window.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/log.h>

#if defined(__SANITIZE_THREAD__)
// The toolkit's own uninstrumented libraries (GTK, GLib, Pango, fontconfig) run threads the thread
// sanitizer cannot follow; their reports are left out, our own code stays checked.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libglib-2.0.so\n"
           "race:libgobject-2.0.so\n"
           "race:libgio-2.0.so\n"
           "race:libfontconfig.so\n"
           "race:libpango\n"
           "race:libcairo.so\n"
           "race:libgtk-3.so\n"
           "race:libgdk-3.so\n"
           "race:libatk\n"
           "race:libdbus\n"
           "race:libharfbuzz\n"
           "called_from_lib:libfontconfig.so\n"
           "deadlock:libglib-2.0.so\n"
           "mutex:libglib-2.0.so\n";
}
#endif

// Outside any unnamed namespace: the wxGetApp() that the macro below defines is then not unused.
class TestApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        return true;
    }
};

wxIMPLEMENT_APP_NO_MAIN(TestApp);

namespace {
// A failed toolkit assertion fails the running test; its dialog would wait for a click that never comes.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion \"" << cond << "\" failed in " << func << "(): " << msg;
}
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    if (!wxTheApp->CallOnInit())
        return 2;
    wxSetAssertHandler(FailOnAssert);
    qtest::StillToolkit();
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
