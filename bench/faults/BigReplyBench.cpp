// A reply of several gigabytes from the loopback fixture, stored through the HTTP kit into a
// reply file and then dropped (only counted): the process's peak resident memory must stay flat.
// Usage: big_reply_bench [gigabytes=4] [folder for the reply file=/tmp]
#include "kits/http/HttpBuilder.h"
#include "tests/support/FixtureHttpServer.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Resident and peak resident memory of this process, in MB.
void Memory(double* rss, double* peak) {
    *rss = *peak = 0;
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            *rss = std::atof(line + 6) / 1024;
        else if (std::strncmp(line, "VmHWM:", 6) == 0)
            *peak = std::atof(line + 6) / 1024;
    }
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv) {
    wxInitializer init;
    const double gigabytes = argc > 1 ? std::atof(argv[1]) : 4;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const uint64_t bytes = static_cast<uint64_t>(gigabytes * 1024 * 1024 * 1024);
    qtest::FixtureHttpServer server;
    server.SetBodyRecordLimit(4096);

    // Warm up the kit and the server so that their fixed costs are in the baseline.
    server.Push(qtest::Reply::Big(1 << 20));
    wxHTTPBuilder warm;
    warm.Request(wxString::FromUTF8(server.Url("/warm")));
    double rss0, peak0;
    Memory(&rss0, &peak0);
    std::printf("baseline: rss %.1f MB, peak %.1f MB\n", rss0, peak0);

    const std::string target = folder + "/big-reply-bench.bin";
    for (bool store : {true, false}) {
        server.Push(qtest::Reply::Big(bytes));
        wxHTTPBuilder b;
        auto t0 = std::chrono::steady_clock::now();
        const bool ok = store ? b.SaveRequest(wxString::FromUTF8(server.Url("/big")), wxString::FromUTF8(target))
                              : b.Request(wxString::FromUTF8(server.Url("/big")));
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        struct stat st {};
        const long long size = store && stat(target.c_str(), &st) == 0 ? st.st_size : -1;
        double rss, peak;
        Memory(&rss, &peak);
        std::printf("%-8s %.2f GB in %.1f s (%.0f MB/s): %s, received %ld, file %lld; rss %.1f MB, peak %.1f MB "
                    "(growth %.1f MB)\n",
                    store ? "stored" : "dropped", bytes / 1073741824.0, secs, bytes / 1048576.0 / secs,
                    ok ? "ok" : b.GetErrorText().utf8_string().c_str(), b.received.load(), size, rss, peak,
                    peak - peak0);
        std::remove(target.c_str());
        if (!ok || (store && size != static_cast<long long>(bytes)))
            return 1;
    }
    return 0;
}
