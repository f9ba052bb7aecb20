// Download and upload of a big body on loopback against the fixture server: the HTTP kit beside two
// baselines on the same body, plain libcurl with the kit's buffers (http_bench_libcurl: the limit of this
// path) and the curl command-line tool. Each request runs as its own process, so that its peak memory can
// be read (started through a small launcher, so that the peak is the client's own), and reports its own
// transfer time (start-up left out, for all three alike).
//
// Runs are paired and interleaved: run i of the kit, of libcurl and of curl follow each other (in each of
// the six orders in turn), so that a busy moment of the machine weighs on all three alike.
// Each ratio is taken within a run (kit throughput / baseline throughput of that same run); the figures
// are the median of those ratios and their range.
//
// Usage: http_bench [-d folder for the reply files] [runs=12] [megabytes...=200 2048]
// Without -d it runs everything twice: reply files on disk (/tmp) and in memory (/dev/shm).
#include "kits/http/HttpBuilder.h"
#include "tests/support/FixtureHttpServer.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

std::string secondsFile;   // where a child prints the seconds its transfer took

// The small process that starts each client (see Launcher.cpp): a client forked from this benchmark would
// count the benchmark's own memory in its peak.
class Launcher {
public:
    bool Start() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char* argv[] = {const_cast<char*>(QUORVAN_BENCH_LAUNCHER), nullptr};
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toLauncher = fdopen(in[1], "w");
        fromLauncher = fdopen(out[0], "r");
        return rc == 0 && toLauncher && fromLauncher;
    }
    ~Launcher() {
        if (toLauncher)
            std::fclose(toLauncher);   // end of its input: it ends
        if (fromLauncher)
            std::fclose(fromLauncher);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
    // Runs args with its standard output in outPath: exit code (-1 when it did not exit) and peak KB.
    bool Run(const std::vector<std::string>& args, const std::string& outPath, int* code, long* peakKb) {
        std::string line = outPath;
        for (const auto& a : args)
            line += "\t" + a;
        if (std::fprintf(toLauncher, "%s\n", line.c_str()) < 0 || std::fflush(toLauncher) != 0)
            return false;
        return std::fscanf(fromLauncher, "%d %ld", code, peakKb) == 2;
    }

private:
    pid_t pid = 0;
    FILE* toLauncher = nullptr;
    FILE* fromLauncher = nullptr;
};

Launcher launcher;

// Runs args as a client: the transfer time it reports and its peak resident memory.
Sample Spawn(const std::vector<std::string>& args) {
    Sample s;
    int code = -1;
    if (!launcher.Run(args, secondsFile, &code, &s.peakKb))
        return s;
    s.ok = code == 0;
    FILE* f = std::fopen(secondsFile.c_str(), "r");
    if (!f || std::fscanf(f, "%lf", &s.seconds) != 1 || s.seconds <= 0)
        s.ok = false;
    if (f)
        std::fclose(f);
    return s;
}

long long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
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
        // As an upload of the program: the reply is stored beside, like its transfer log.
        b.SetValue("uploaded", wxString::FromUTF8(file), wxHTTPBuilder::wxHTTP_TYPE_FILE);
        const std::string reply = file + ".reply";
        ok = b.SaveRequest(url, wxString::FromUTF8(reply));
        std::remove(reply.c_str());
    }
    std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return ok ? 0 : 1;
}

bool MakeBody(const std::string& path, unsigned long long bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = qtest::PatternByte(i);
    for (unsigned long long done = 0; done < bytes;) {
        size_t n = static_cast<size_t>(std::min<unsigned long long>(block.size(), bytes - done));
        if (std::fwrite(block.data(), 1, n, f) != n) {
            std::fclose(f);
            return false;
        }
        done += n;
    }
    return std::fclose(f) == 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

enum { kKit, kLibcurl, kCurl, kClients };
const char* kNames[kClients] = {"kit", "libcurl", "curl"};

struct Figures {
    std::vector<Sample> runs[kClients];
};

// One direction at one size: runs of the three clients, interleaved.
bool Measure(bool download, int runs, unsigned long long bytes, const std::string& dir, const std::string& self,
             const std::string& libcurl, qtest::FixtureHttpServer& server, const std::string& source,
             Figures* fig) {
    const std::string url = server.Url(download ? "/big" : "/up");
    for (int i = 0; i < runs; ++i) {
        // All six orders in turn, so that each client follows each other one equally often (what one
        // leaves behind, such as a file that the disk is still discarding, weighs on the next).
        static const int kOrders[6][kClients] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
        for (int k = 0; k < kClients; ++k) {
            const int c = kOrders[i % 6][k];
            const std::string target = dir + "/reply-" + kNames[c];
            std::vector<std::string> args;
            if (c == kKit)
                args = {self, "--kit", download ? "download" : "upload", url, download ? target : source};
            else if (c == kLibcurl)
                args = {libcurl, download ? "download" : "upload", url, download ? target : source};
            else if (download)
                args = {"curl", "-s", "-w", "%{time_total}", "-o", target, url};
            else
                args = {"curl", "-s", "-w", "%{time_total}", "-o", "/dev/null", "-H", "Expect:", "-F",
                        "uploaded=@" + source + ";type=application/octet-stream", url};
            server.Push(download ? qtest::Reply::Big(bytes) : qtest::Reply::Ok("stored"));
            const size_t request = server.RequestCount();
            Sample s = Spawn(args);
            bool whole = download ? FileSize(target) == static_cast<long long>(bytes)
                                  : server.RequestCount() > request && server.BodyBytes(request) > bytes;
            std::remove(target.c_str());
            sync();   // no write-back of this run's file during the next one
            if (!s.ok || !whole) {
                std::printf("%s %s run %d failed (exit ok %d, whole body %d)\n", kNames[c],
                            download ? "download" : "upload", i + 1, s.ok, whole);
                return false;
            }
            fig->runs[c].push_back(s);
        }
    }
    return true;
}

void Report(const char* size, bool download, const Figures& fig, double mb) {
    std::vector<double> rate[kClients], ratio[kClients];
    long peak[kClients] = {0, 0, 0};
    for (int c = 0; c < kClients; ++c) {
        for (size_t i = 0; i < fig.runs[c].size(); ++i) {
            rate[c].push_back(mb / fig.runs[c][i].seconds);
            // Kit throughput over this client's, within the same run.
            ratio[c].push_back(fig.runs[c][i].seconds / fig.runs[kKit][i].seconds);
            peak[c] = std::max(peak[c], fig.runs[c][i].peakKb);
        }
    }
    auto range = [](const std::vector<double>& v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f [%.2f-%.2f]", Median(v), *std::min_element(v.begin(), v.end()),
                      *std::max_element(v.begin(), v.end()));
        return std::string(buf);
    };
    std::printf("%-7s %-8s | %7.0f %7.0f %7.0f | %-18s %-18s | %5.1f %5.1f %5.1f\n", size,
                download ? "download" : "upload", Median(rate[kKit]), Median(rate[kLibcurl]), Median(rate[kCurl]),
                range(ratio[kLibcurl]).c_str(), range(ratio[kCurl]).c_str(), peak[kKit] / 1024.0,
                peak[kLibcurl] / 1024.0, peak[kCurl] / 1024.0);
    const double toLibcurl = Median(ratio[kLibcurl]), toCurl = Median(ratio[kCurl]);
    if (toLibcurl < 0.95 || toCurl < 1.0)
        std::printf("        %-8s   below target:%s%s\n", download ? "download" : "upload",
                    toLibcurl < 0.95 ? " kit/libcurl < 0.95" : "", toCurl < 1.0 ? " kit/curl < 1.00" : "");
}

// All sizes and directions with the reply files (and the upload's source) in one folder.
int RunIn(const std::string& folder, int runs, const std::vector<long long>& sizes, const std::string& self,
          qtest::FixtureHttpServer& server) {
    std::string dirTemplate = folder + "/http-bench-XXXXXX";
    if (!mkdtemp(dirTemplate.data())) {
        std::printf("cannot make a folder in %s\n", folder.c_str());
        return 1;
    }
    const std::string dir = dirTemplate;
    secondsFile = dir + "/seconds";
    const std::string source = dir + "/body";
    std::printf("\nReply files in %s:\n", folder.c_str());
    std::printf("size    direction|  MB/s: kit libcurl    curl | kit/libcurl        kit/curl           | peak MB: kit libcurl curl\n");
    int rc = 0;
    for (long long mb : sizes) {
        const unsigned long long bytes = static_cast<unsigned long long>(mb) * 1024 * 1024;
        const std::string size = mb % 1024 == 0 ? std::to_string(mb / 1024) + " GB" : std::to_string(mb) + " MB";
        if (!MakeBody(source, bytes)) {
            std::printf("cannot write %s\n", source.c_str());
            rc = 1;
            break;
        }
        for (bool download : {true, false}) {
            Figures fig;
            if (!Measure(download, runs, bytes, dir, self, QUORVAN_BENCH_LIBCURL_CLIENT, server, source, &fig)) {
                rc = 1;
                continue;
            }
            Report(size.c_str(), download, fig, static_cast<double>(mb));
            std::fflush(stdout);
        }
        std::remove(source.c_str());
    }
    std::remove(secondsFile.c_str());
    rmdir(dir.c_str());
    return rc;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--kit")
        return KitClient(argv[2], argv[3], argv[4]);
    // On disk as the program stores its replies, and in memory (tmpfs) for the path alone.
    std::vector<std::string> folders = {"/tmp", "/dev/shm"};
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "-d") {
        folders = {argv[2]};
        first = 3;
    }
    const int runs = argc > first ? std::max(1, std::atoi(argv[first])) : 12;
    std::vector<long long> sizes;
    for (int i = first + 1; i < argc; ++i)
        sizes.push_back(std::atoll(argv[i]));
    if (sizes.empty())
        sizes = {200, 2048};

    // Which curl tool runs (the first along PATH), for the record.
    if (FILE* v = popen("curl --version 2>/dev/null", "r")) {
        char line[256] = "";
        if (std::fgets(line, sizeof line, v))
            std::printf("curl tool: %s", line);
        pclose(v);
    }
    if (!launcher.Start()) {
        std::printf("cannot start %s\n", QUORVAN_BENCH_LAUNCHER);
        return 1;
    }
    qtest::FixtureHttpServer server;
    server.SetBodyRecordLimit(4096);
    std::printf("HTTP kit against plain libcurl and the curl tool, loopback fixture server (port %d).\n"
                "%d paired runs per line, interleaved (all six orders in turn); MB/s are medians; ratios are kit\n"
                "throughput over the baseline's within each run: median [range]; peak RSS is the highest.\n"
                "Buffers: kit      curl receive 512 KB, curl upload 512 KB, reply file through its own 256 KB buffer\n"
                "         libcurl  curl receive 512 KB, curl upload 512 KB, reply file through its own 256 KB buffer\n"
                "         (both write the reply beside the target, sync it to disk and rename it; the curl tool does not sync)\n"
                "         curl     the tool's receive buffer 100 KB, libcurl's default upload buffer 64 KB\n"
                "Targets: kit/libcurl >= 0.95, kit/curl >= 1.00.\n",
                server.Port(), runs);
    int rc = 0;
    for (const auto& folder : folders)
        rc |= RunIn(folder, runs, sizes, argv[0], server);
    return rc;
}
