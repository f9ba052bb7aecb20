// The window thread while the template manager downloads and installs (or refuses) a template reply,
// and while it fills its list: the longest stall of the window thread (a 5 ms timer on it records the
// gaps between its ticks, from the request's start until 300 ms after its end) and the growth of the
// process's peak resident memory (the peak is reset before each case). The replies come from the
// loopback fixture server in this process, which makes big bodies from a 256 KiB pattern.
// Run under a display: xvfb-run -a build/bench/templates/template_install_bench [rounds=3]
#include "core/ApplConfigMngr.h"
#include "exchange/TemplateManagementFrame.h"
#include "tests/support/FixtureHttpServer.h"
#include "tests/support/HostileTemplates.h"
#include "tests/support/TestSupport.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Peak and current resident memory of this process, in MB.
double Memory(const char* key) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double mb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            mb = std::atof(line + std::strlen(key)) / 1024;
    std::fclose(f);
    return mb;
}

void ResetPeak() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
}

// Records the gaps between its ticks on the window thread.
class StallMeter : public wxTimer {
public:
    void Begin() {
        longest = 0;
        last = Clock::now();
        Start(5);
    }
    void Notify() override {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    double longest = 0;

private:
    Clock::time_point last;
};

struct Result {
    double stallMs;
    double peakGrowthMb;
    double seconds;
    std::string status;
};

class Bench {
public:
    Bench() {
        char pattern[] = "/tmp/template-bench-XXXXXX";
        folder = mkdtemp(pattern);
        config.appFolder = folder;
        config.Initialize();
        config.userName = "bench";
        config.orgCode = "ORG";
        config.accountId = "1";
        config.serverUrl = wxString::FromUTF8(server.Url("/"));
        frame = new TemplateManagementFrame(nullptr, -1, wxEmptyString);
        frame->SetConfig(&config);
        frame->Show();
        qtest::Flush();
    }
    ~Bench() {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }

    // Downloads a template named Bench with the reply given.
    Result Download(const qtest::Reply& reply) {
        return Measure(reply, [&] { frame->DownloadTemplate("Bench"); });
    }
    // Refreshes the list with the reply given.
    Result List(const qtest::Reply& reply) {
        return Measure(reply, [&] { frame->RequestTemplateList(); });
    }

private:
    template <class Start>
    Result Measure(const qtest::Reply& reply, Start start) {
        server.Push(reply);
        qtest::Flush();
        ResetPeak();
        const double before = Memory("VmRSS:");
        const Clock::time_point t0 = Clock::now();
        meter.Begin();
        start();
        // The event loop runs until the transfer has ended and 300 ms more.
        wxGUIEventLoop loop;
        wxTimer poll;
        Clock::time_point ended{};
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (frame->GetTransfer().IsRunning())
                return;
            if (ended == Clock::time_point{})
                ended = Clock::now();
            else if (Clock::now() - ended > std::chrono::milliseconds(300))
                loop.Exit();
        });
        poll.Start(20);
        loop.Run();
        poll.Stop();
        meter.Stop();
        Result r;
        r.stallMs = meter.longest;
        r.peakGrowthMb = Memory("VmHWM:") - before;
        r.seconds = std::chrono::duration<double>(ended - t0).count();
        r.status = frame->statusText->GetValue().utf8_string();
        return r;
    }

    wxString folder;
    ApplConfigMngr config;
    qtest::FixtureHttpServer server;
    TemplateManagementFrame* frame = nullptr;
    StallMeter meter;
};

qtest::Reply WithoutLength(uint64_t bytes) {
    qtest::Reply r = qtest::Reply::NoLength("<resource>");
    r.generatedBytes = bytes;
    return r;
}

std::string Names(int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
        list += "Site survey form " + std::to_string((i * 7919) % count) + ",";
    return list;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    {
        Bench bench;
        const uint64_t MB = 1024 * 1024;
        const std::string sample = qtest::PaddedTemplate(17 * 1024);
        const std::string largest = qtest::PaddedTemplate(4 * MB - 4096);
        struct Case {
            const char* what;
            std::function<Result()> run;
        } cases[] = {
            {"template of 17 KB, installed", [&] { return bench.Download(qtest::Reply::Ok(sample)); }},
            {"template of 4 MB, chunked, installed", [&] { return bench.Download(qtest::Reply::Chunked({largest})); }},
            {"reply of 50 MB with its length, refused", [&] { return bench.Download(qtest::Reply::Big(50 * MB)); }},
            {"reply of 2 GB with its length, refused", [&] { return bench.Download(qtest::Reply::Big(2048 * MB)); }},
            {"reply of 50 MB without length, refused", [&] { return bench.Download(WithoutLength(50 * MB)); }},
            {"reply of 2 GB without length, refused", [&] { return bench.Download(WithoutLength(2048 * MB)); }},
            {"list of 10,000 names", [&] { return bench.List(qtest::Reply::Ok(Names(10000))); }},
            {"list of 30,000 names", [&] { return bench.List(qtest::Reply::Ok(Names(30000))); }},
        };
        std::printf("%-40s %12s %12s %10s  %s\n", "case (median of rounds)", "stall ms", "peak +MB", "seconds",
                    "status line");
        for (const Case& c : cases) {
            std::vector<Result> runs;
            for (int i = 0; i < rounds; ++i)
                runs.push_back(c.run());
            auto median = [&](double Result::*field) {
                std::vector<double> v;
                for (const Result& r : runs)
                    v.push_back(r.*field);
                std::sort(v.begin(), v.end());
                return v[v.size() / 2];
            };
            double worst = 0;
            for (const Result& r : runs)
                worst = std::max(worst, r.stallMs);
            std::printf("%-40s %7.1f (%3.0f) %12.1f %10.2f  %s\n", c.what, median(&Result::stallMs), worst,
                        median(&Result::peakGrowthMb), median(&Result::seconds), runs.back().status.c_str());
        }
    }
    wxEntryCleanup();
    return 0;
}
