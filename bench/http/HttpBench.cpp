// Download and upload of a big body on loopback against the fixture server: the HTTP kit beside
// the curl command-line tool on the same body, each as its own process so that its peak memory
// can be read. Usage: http_bench [megabytes=200] [runs=5]
#include "kits/http/HttpBuilder.h"
#include "tests/support/FixtureHttpServer.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

std::string outFile;   // where a child prints the seconds its transfer took

// Runs argv as a child process: the transfer time it reports (its own start-up left out, for
// the kit and for curl alike) and its peak resident memory.
Run Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Run r;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return r;
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    r.peakKb = ru.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    FILE* f = std::fopen(outFile.c_str(), "r");
    if (!f || std::fscanf(f, "%lf", &r.seconds) != 1 || r.seconds <= 0)
        r.ok = false;
    if (f)
        std::fclose(f);
    return r;
}

long long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Runs a and b alternately, runs times each, so that a busy moment of the machine weighs on
// both alike; keeps each one's best time and highest peak. removeA/removeB (if set) are removed
// after each run, outside the timing, so that every run writes a new file.
void Alternate(const std::vector<std::string>& a, const std::vector<std::string>& b, int runs, Run* bestA,
               Run* bestB, const std::string& removeA = "", const std::string& removeB = "") {
    auto once = [](const std::vector<std::string>& args, Run* best, const std::string& remove, bool last) {
        Run r = Spawn(args);
        if (!r.ok) {
            best->ok = false;
            best->seconds = -1;
            return;
        }
        if (!remove.empty() && !last)
            std::remove(remove.c_str());
        if (best->seconds == 0 || r.seconds < best->seconds)
            best->seconds = r.seconds;
        best->peakKb = std::max(best->peakKb, r.peakKb);
    };
    bestA->ok = bestB->ok = true;
    for (int i = 0; i < runs && bestA->ok && bestB->ok; ++i) {
        once(a, bestA, removeA, i + 1 == runs);
        once(b, bestB, removeB, i + 1 == runs);
    }
}

// The child side: one request through the kit.
int KitClient(const std::string& mode, const std::string& url, const std::string& file) {
    wxInitializer init;
    auto t0 = std::chrono::steady_clock::now();
    wxHTTPBuilder b;
    b.InitContentTypes();
    bool ok;
    if (mode == "download") {
        ok = b.SaveRequest(url, file);
    } else {
        b.SetValue("uploaded", wxString::FromUTF8(file), wxHTTPBuilder::wxHTTP_TYPE_FILE);
        std::string reply = file + ".reply";
        ok = b.SaveRequest(url, reply);
        std::remove(reply.c_str());
    }
    std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return ok ? 0 : 1;
}

void Report(const char* what, const Run& kit, const Run& curl, double mb) {
    std::printf("%-9s kit  %8.1f MB/s  peak %6.1f MB\n", what, mb / kit.seconds, kit.peakKb / 1024.0);
    std::printf("%-9s curl %8.1f MB/s  peak %6.1f MB\n", what, mb / curl.seconds, curl.peakKb / 1024.0);
    std::printf("%-9s throughput ratio kit/curl %.2f (target >= 0.90), kit peak %s 64 MB\n", what,
                curl.seconds / kit.seconds, kit.peakKb < 64 * 1024 ? "under" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--kit")
        return KitClient(argv[2], argv[3], argv[4]);
    long long megabytes = argc > 1 ? std::atoll(argv[1]) : 200;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    unsigned long long bytes = static_cast<unsigned long long>(megabytes) * 1024 * 1024;
    std::string self = argv[0];
    char dirTemplate[] = "/tmp/http-bench-XXXXXX";
    std::string dir = mkdtemp(dirTemplate);
    std::string target = dir + "/body";
    outFile = dir + "/seconds";

    qtest::FixtureHttpServer server;
    server.SetBodyRecordLimit(4096);
    std::printf("body %lld MB, best of %d runs each, loopback port %d\n", megabytes, runs, server.Port());

    // Download.
    for (int i = 0; i < 2 * runs; ++i)
        server.Push(qtest::Reply::Big(bytes));
    std::string curlTarget = dir + "/body-curl";
    Run kitDown, curlDown;
    Alternate({self, "--kit", "download", server.Url("/big"), target}, {"curl", "-s", "-w", "%{time_total}", "-o", curlTarget, server.Url("/big")},
              runs, &kitDown, &curlDown, target, curlTarget);
    bool kitSize = FileSize(target) == static_cast<long long>(bytes);
    std::remove(curlTarget.c_str());
    if (!kitDown.ok || !kitSize || !curlDown.ok) {
        std::printf("download failed (kit %d size %d, curl %d)\n", kitDown.ok, kitSize, curlDown.ok);
        return 1;
    }
    Report("download", kitDown, curlDown, static_cast<double>(megabytes));

    // Upload of the same body as a file part.
    for (int i = 0; i < 2 * runs; ++i)
        server.Push(qtest::Reply::Ok("stored"));
    Run kitUp, curlUp;
    Alternate({self, "--kit", "upload", server.Url("/up"), target},
              {"curl", "-s", "-w", "%{time_total}", "-o", "/dev/null", "-H", "Expect:", "-F",
               "uploaded=@" + target + ";type=application/octet-stream", server.Url("/up")},
              runs, &kitUp, &curlUp);
    if (!kitUp.ok || !curlUp.ok || server.BodyBytes(server.RequestCount() - 1) < bytes) {
        std::printf("upload failed (kit %d, curl %d)\n", kitUp.ok, curlUp.ok);
        return 1;
    }
    Report("upload", kitUp, curlUp, static_cast<double>(megabytes));
    std::printf("bytes received by the server per upload: kit %llu, curl %llu\n",
                static_cast<unsigned long long>(server.BodyBytes(server.RequestCount() - 2)),
                static_cast<unsigned long long>(server.BodyBytes(server.RequestCount() - 1)));
    std::remove(target.c_str());
    std::remove(outFile.c_str());
    rmdir(dir.c_str());
    return 0;
}
