// QuorvanUpdater --restart: waits for QuorvanForms to end, tells the user that no update source is
// configured and starts QuorvanForms again from this program's folder.
//
// While QuorvanForms runs (its main window may be gone while a forms manager or the HTTP console stays
// open) a notice says so and waits as long as it takes; Cancel there ends the updater and nothing is
// started. Exit codes: 0 restarted, 1 failed (no display, program missing), 2 wrong call, 3 cancelled.
//
// Unattended runs may set QUORVAN_UPDATER_AUTOCLOSE_MS: the closing notice then ends by itself after
// that many milliseconds.
#include "tools/QuorvanUpdater/UpdaterCore.h"
#include "tools/QuorvanUpdater/UpdaterNoticeDlg.h"
#include "tools/QuorvanUpdater/UpdaterWaitDlg.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum ExitCode { kRestarted = 0, kFailed = 1, kUsage = 2, kCancelled = 3 };

int EnvMs(const char* name, int fallback) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    long ms = std::strtol(value, &end, 10);
    return (*end == '\0' && ms >= 0 && ms <= 24L * 3600 * 1000) ? static_cast<int>(ms) : fallback;
}

void ShowNotice(const wxString& message, bool isError) {
    updater::UpdaterNoticeDlg dlg(nullptr, message, isError, EnvMs("QUORVAN_UPDATER_AUTOCLOSE_MS", 0));
    dlg.ShowModal();
}

int Run(const std::string& program) {
    const auto running = [&program] { return updater::AnyRunning(program); };
    // Until QuorvanForms has ended, and again should it have been started while the notice was open.
    for (;;) {
        if (running()) {
            updater::UpdaterWaitDlg wait(nullptr, running);
            if (wait.ShowModal() != wxID_OK)
                return kCancelled;
        }
        ShowNotice(updater::NoUpdateSourceText(), false);
        if (!running())
            break;
    }
    std::string error;
    if (!updater::StartDetached(program, error)) {
        ShowNotice("QuorvanForms could not be started again.\n\n" + wxString::FromUTF8(error), true);
        return kFailed;
    }
    return kRestarted;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--restart") != 0) {
        std::fprintf(stderr, "Usage: %s --restart\n"
                             "Waits for QuorvanForms to end and starts it again from this program's folder.\n",
                     argc > 0 ? argv[0] : "QuorvanUpdater");
        return kUsage;
    }
    const std::string program = updater::OwnFolder() + "/" + updater::kProgramName;

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "QuorvanUpdater: cannot open a window (no display?); QuorvanForms is not restarted.\n");
        return kFailed;
    }
    const int rc = Run(program);
    wxEntryCleanup();
    return rc;
}
