// The forms manager with N forms in each of its three folders: how long its window thread stalls
// when the window opens, on a tab click and on Refresh. A timer on the window thread ticks every
// 2 ms and records the longest gap between two ticks while each action runs and the window settles.
// Run under a display: xvfb-run -a bench/manager/manager_bench [N...]   (default 10000 30000)
#include "core/ApplConfigMngr.h"
#include "forms/ManageFormsFrame.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Ticks on the window thread; the longest gap between two ticks is the longest stall.
class StallMeter : public wxTimer {
public:
    void Begin() {
        longest = 0;
        last = Clock::now();
        Start(2);
    }
    double End() {
        Stop();
        Notify();
        return longest;
    }
    void Notify() override {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }

private:
    Clock::time_point last;
    double longest = 0;
};

// Runs the event loop for settleMs while the meter ticks, with action called first from within the
// loop; returns the longest stall seen.
double Measure(const std::function<void()>& action, int settleMs = 600) {
    StallMeter meter;
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    wxTimer end;
    end.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { loop.Exit(); });
    meter.Begin();
    wxTheApp->CallAfter(action);
    end.StartOnce(settleMs);
    loop.Run();
    return meter.End();
}

void MakeFiles(const wxString& folder, const char* ext, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string path = (folder + wxString::Format("/Form %06d%s", i, ext)).utf8_string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            (void)!::write(fd, "<Forms/>", 8);
            ::close(fd);
        }
    }
}

void RemoveTree(const wxString& folder) {
    const std::string cmd = "rm -rf '" + folder.utf8_string() + "'";
    (void)!std::system(cmd.c_str());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Run(int count) {
    wxString app = wxFileName::CreateTempFileName("manager-bench");
    wxRemoveFile(app);
    wxMkdir(app);
    ApplConfigMngr cfg;
    cfg.appFolder = app;
    cfg.Initialize();
    MakeFiles(cfg.templatesDir, ".t", count);
    MakeFiles(cfg.incompleteDir, ".i", count);
    MakeFiles(cfg.submittedDir, ".i", count);

    ManageFormsFrame* frame = nullptr;
    const double open = Measure([&] {
        frame = new ManageFormsFrame(&cfg, nullptr, -1, "");
        frame->Show();
    }, 1500);
    std::vector<double> tabs, refresh, oneMore;
    auto clickRefresh = [&] {
        wxCommandEvent click(wxEVT_BUTTON, ID_MANAGE_REFRESH);
        frame->refreshButton->GetEventHandler()->ProcessEvent(click);
    };
    for (int round = 0; round < 3; ++round) {
        for (int page : {1, 2, 0})
            tabs.push_back(Measure([&] { frame->notebook->SetSelection(page); }));
        refresh.push_back(Measure(clickRefresh, 1500));
        // As after a save: one more form in the incomplete folder.
        MakeFiles(cfg.incompleteDir, wxString::Format(" new %d.i", round).utf8_string().c_str(), 1);
        oneMore.push_back(Measure(clickRefresh, 1500));
    }
    const unsigned listed = frame->incompleteList->GetCount();
    frame->Destroy();
    Measure([] {}, 100);
    RemoveTree(app);
    std::printf("%6d forms per folder (%u listed): open %7.1f ms | tab click longest %6.1f ms, median %6.1f ms | "
                "Refresh median %7.1f ms, with one new form %7.1f ms\n",
                count, listed, open, *std::max_element(tabs.begin(), tabs.end()), Median(tabs), Median(refresh),
                Median(oneMore));
    std::fflush(stdout);
}

} // namespace

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv) {
    wxEntryStart(argc, argv);
    wxTheApp->CallOnInit();
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {10000, 30000};
    std::printf("Longest stall of the forms manager's window thread (2 ms timer ticks, each action plus its "
                "settling):\n");
    for (int count : counts)
        Run(count);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
