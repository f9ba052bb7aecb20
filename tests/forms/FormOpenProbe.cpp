// Opens one form template the way the forms manager does (check, build, show) in a process of its own, for
// the tests that measure the Open road: a template that crashes or freezes the program ends only this
// process, and its peak memory is this process's alone. Prints "built", or "refused" and the reason.
// Usage: form_open_probe TEMPLATE INCOMPLETE-FOLDER
#include "forms/FormOpen.h"
#include "forms/FormTemplateFrame.h"
#include "tests/support/TestSupport.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

namespace {

// As the program does: a check of the toolkit's that fails is reported, never a dialog that waits.
void ReportToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg) {
    std::fprintf(stderr, "%s:%d: %s: check failed: %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                 static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
}

class ProbeApp : public wxApp {
public:
    bool OnInit() override {
        wxSetAssertHandler(ReportToolkitAssert);
        wxInitAllImageHandlers();  // as the program does
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE INCOMPLETE-FOLDER\n", argv[0]);
        return 2;
    }
    wxApp::SetInstance(new ProbeApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no GUI application (is there a display?)\n");
        return 3;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);  // no log window waiting for a click
    const wxString incomplete = wxString::FromUTF8(argv[2]);
    const FormIdentity who{"Probe", "jo", "ORG1", "1001"};
    wxString why;
    FormTemplateFrame* form = OpenTemplateForm(nullptr, wxString::FromUTF8(argv[1]), who, incomplete, &why);
    if (!form) {
        std::printf("refused\n%s\n", static_cast<const char*>(why.utf8_str()));
        return 0;
    }
    form->Show();
    qtest::Flush();
    form->Refresh();
    form->Update();
    qtest::Flush();
    std::printf("built\n");
    std::fflush(stdout);
    form->Destroy();
    qtest::Flush();
    wxEntryCleanup();
    return 0;
}
