// QuorvanUpdater --restart: waits for QuorvanForms to end, tells the user that no update source is
// configured and starts QuorvanForms again from this program's folder.
//
// Unattended runs (tests) may set QUORVAN_UPDATER_AUTOCLOSE_MS (the notice closes itself after that
// many milliseconds) and QUORVAN_UPDATER_WAIT_MS (how long to wait for QuorvanForms; default 60 s).
#include "tools/QuorvanUpdater/UpdaterCore.h"
#include "tools/QuorvanUpdater/UpdaterNoticeDlg.h"

#include <wx/app.h>
#include <wx/init.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--restart") != 0) {
        std::fprintf(stderr, "Usage: %s --restart\n"
                             "Waits for QuorvanForms to end and starts it again from this program's folder.\n",
                     argc > 0 ? argv[0] : "QuorvanUpdater");
        return 2;
    }

    const std::string folder = updater::OwnFolder();
    const std::string program = folder + "/" + updater::kProgramName;

    // The program that started us, and any other copy running from this folder, must be gone first.
    std::vector<pid_t> running = updater::FindProcesses(program);
    const pid_t parent = getppid();
    if (updater::RunsProgram(parent, program) && std::find(running.begin(), running.end(), parent) == running.end())
        running.push_back(parent);
    const bool ended = updater::WaitForEnd(running, program, EnvMs("QUORVAN_UPDATER_WAIT_MS", 60000));

    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "QuorvanUpdater: cannot open a window (no display?)\n");
        return 1;
    }
    int rc = 0;
    if (!ended) {
        ShowNotice(updater::StillRunningText(), true);
        rc = 1;
    } else {
        ShowNotice(updater::NoUpdateSourceText(), false);
        std::string error;
        if (!updater::StartDetached(program, error)) {
            ShowNotice("QuorvanForms could not be started again.\n\n" + wxString::FromUTF8(error), true);
            rc = 1;
        }
    }
    wxEntryCleanup();
    return rc;
}
