/*
 * Builds paths to test fixtures and sample templates under the source tree, constructs form
 * windows from templates, clicks controls and runs pending idle work, and writes shell scripts
 * that play the part of a companion program. BuildForm gives a new FormInstanceHandler to the
 * frame it creates. Close destroys through a weak reference and then flushes, so the deletion has
 * finished before the test goes on. WriteCaptureProgram and SetNextPicture share the file
 * "<folder>/<program>.picture": once that file exists, the script copies it in place of the
 * built-in GIF.
 */
#include "tests/forms/FormsTestSupport.h"

#include "forms/FormInstanceHandler.h"
#include "forms/FormTemplateFrame.h"

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <sys/stat.h>

namespace ftest {

wxString Fixture(const wxString& name) { return qtest::SourceDir() + "/tests/forms/fixtures/" + name; }

wxString SampleTemplate(const wxString& name) { return qtest::SourceDir() + "/server/templates/" + name; }

// EXPECT_TRUE rather than ASSERT_TRUE, because gtest's ASSERT macros can only return from void
// functions. A failed load is recorded, but the frame is still built from the holder as it stands.
FormTemplateFrame* BuildForm(const wxString& templatePath, const wxString* incompleteDir) {
    auto* holder = new FormInstanceHandler();
    wxString why;
    EXPECT_TRUE(holder->LoadTemplate(templatePath, &why)) << why.utf8_string();
    holder->SetBasePath(incompleteDir);
    return new FormTemplateFrame(nullptr, holder);
}

void FlushIdle() { qtest::Flush(); }

void Close(FormTemplateFrame* frame) {
    // Destroy on a top-level window only schedules the deletion. The flush after it lets that
    // deletion run before the caller carries on. A null frame gives an empty reference, and only
    // the flush happens.
    wxWeakRef<FormTemplateFrame> ref(frame);
    if (ref)
        ref->Destroy();
    FlushIdle();
}

void Click(wxWindow* frame, const char* xrcName) {
    // ASSERT_NE works here because the function returns void: an unknown XRC name fails the test
    // and returns before anything is clicked.
    wxWindow* w = frame->FindWindow(XRCID(xrcName));
    ASSERT_NE(w, nullptr) << xrcName;
    qtest::Click(w);
    qtest::Flush();
}

void WriteCaptureProgram(const wxString& folder, const wxString& program, const wxString& picture, int exitCode) {
    // A 1x1 GIF, enough for a picture file that is really one; the bytes of <program>.picture instead
    // when the test has put that file there (SetNextPicture).
    const wxString own = folder + "/" + program + ".picture";
    // A non-zero exitCode leaves the middle part empty, so the script writes nothing. For example,
    // exitCode 3 gives "#!/bin/sh\nexit 3\n". With 0, the script copies <program>.picture if it is
    // present, or else prints the GIF bytes, and then exits 0.
    const wxString script = wxString::Format(
        "#!/bin/sh\n"
        "%s"
        "exit %d\n",
        exitCode == 0 ? wxString::Format("if [ -f '%s' ]; then cp '%s' '%s'; else "
                                         "printf 'GIF89a\\001\\000\\001\\000\\200\\000\\000\\000\\000\\000\\377\\377\\377"
                                         "!\\371\\004\\001\\000\\000\\000\\000,\\000\\000\\000\\000\\001\\000\\001\\000"
                                         "\\000\\002\\002D\\001\\000;' > '%s'; fi\n",
                                         own, own, picture, picture)
                      : wxString(),
        exitCode);
    const wxString path = folder + "/" + program;
    ASSERT_TRUE(qtest::WriteBytes(path, std::string(script.utf8_str())));
    // The mode is 0755 so that the script can be run as a program. The result of chmod is not
    // checked.
    chmod(path.fn_str(), 0755);
}

void SetNextPicture(const wxString& folder, const wxString& program, const std::string& bytes) {
    ASSERT_TRUE(qtest::WriteBytes(folder + "/" + program + ".picture", bytes));
}

} // namespace ftest
