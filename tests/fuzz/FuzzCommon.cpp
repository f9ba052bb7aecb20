/*
 * Sets up a fuzz process once and serves the targets' scratch files. InitOnce starts only the
 * toolkit's base layer, while InitGui starts a whole application whose modal dialogs return OK
 * without being shown. Both call PrivateKeys first, so every later config path lands in a fresh
 * temporary folder. ScratchDir makes its folder on the first call and returns the same one
 * afterwards. PutFile and Check end the run through Fail, which aborts.
 */
#include "tests/fuzz/FuzzCommon.h"

#include "forms/FormOpen.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace qfuzz {

namespace {

void PrivateKeys() {
    // mkdtemp rewrites the six X's in this static buffer. A second call therefore finds no
    // template left, fails, and keeps the folder set by the first call.
    static char keyDir[] = "/tmp/qfuzz-keys-XXXXXX";
    if (mkdtemp(keyDir))
        setenv("XDG_CONFIG_HOME", keyDir, 1);
}

// A failed toolkit check on fuzzed input is a finding like a crash.
void AbortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg) {
    std::fprintf(stderr, "toolkit assertion at %s:%d in %s: %s %s\n", static_cast<const char*>(file.utf8_str()),
                 line, static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
    std::abort();
}

void IgnoreAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {}

class AnswerEveryDialog : public wxModalDialogHook {
protected:
    // Any value other than wxID_NONE skips the dialog and becomes what ShowModal returns.
    int Enter(wxDialog*) override { return wxID_OK; }
    void Exit(wxDialog*) override {}
};

class FuzzApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        return true;
    }
};

} // namespace

void InitOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    PrivateKeys();
    // Static, so the base layer stays initialised until the process exits rather than ending with
    // this call.
    static wxInitializer init;
    wxSetAssertHandler(AbortOnAssert);
    wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::EnableLogging(false);
}

void InitGui(int* argc, char*** argv, bool toolkitChecksFatal) {
    PrivateKeys();
    wxApp::SetInstance(new FuzzApp);
    if (!wxEntryStart(*argc, *argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no GUI application (is there a display?)\n");
        std::exit(2);
    }
    wxSetAssertHandler(toolkitChecksFatal ? AbortOnAssert : IgnoreAssert);
    static AnswerEveryDialog hook;
    hook.Register();
    // SetActiveTarget returns the previous target, which is the one the application start-up
    // installed; deleting it keeps only the stderr logger.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxLog::EnableLogging(false);
}

std::string Bytes(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

const std::string& ScratchDir() {
    static std::string dir = [] {
        // Prefers memory-backed /dev/shm when it is writable, else /tmp.
        std::string tmpl = access("/dev/shm", W_OK) == 0 ? "/dev/shm/qfuzz-XXXXXX" : "/tmp/qfuzz-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            Fail("no scratch folder");
        return tmpl;
    }();
    return dir;
}

std::string SourceFile(const std::string& relative) { return std::string(QUORVAN_SOURCE_DIR) + "/" + relative; }

void PutFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // fclose is checked too, because buffered bytes may only fail to reach disk at close.
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        Fail("cannot write the scratch file " + path);
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "FUZZ CHECK FAILED: %s\n", what.c_str());
    std::abort();
}

size_t CountEntries(const std::string& dir) {
    size_t n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        // A folder holding Form.t and .download-x counts 2.
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                ++n;
        closedir(d);
    }
    return n;
}

FormTemplateFrame* OpenFixtureForm(const wxString& incompleteDir) {
    wxString why;
    FormIdentity who{"AllKinds", "jo", "ORG1", "1001"};
    FormTemplateFrame* form = OpenTemplateForm(
        nullptr, wxString::FromUTF8(SourceFile("tests/forms/fixtures/all_kinds.xrc")), who, incompleteDir, &why);
    if (!form)
        Fail("the fixture form cannot be built: " + why.utf8_string());
    return form;
}

} // namespace qfuzz
