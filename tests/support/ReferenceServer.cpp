/*
 * Runs the reference forms server for tests as child processes on a free loopback port, either
 * PHP's built-in server or nginx in front of a php-fpm pool on a Unix socket. The constructor
 * makes a scratch folder under /tmp and a data folder, and Start picks the kind. A start that
 * fails records a message in problem and sets port to 0, with the server log's tail when nothing
 * more specific is known. Configuration files, sockets, logs and nginx's temp folders live in the
 * scratch folder. The destructor stops nginx, then the pool, then removes the scratch folder.
 */
#include "tests/support/ReferenceServer.h"

#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

extern char** environ;

namespace qtest {

namespace {

// Start-up of php-fpm and nginx under a sanitizer build on a loaded machine can take seconds; this only
// ends a start that hangs.
constexpr int kStartTimeoutMs = 30000;

// Binding to port 0 lets the kernel choose a free port, which is read back and released. Another
// process may take it before the server binds, which ListenOnFreePort retries around. Returns 0
// when no port could be had.
int FreeLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// True when a TCP connect to the loopback port succeeds, meaning the server is listening.
bool AcceptsTcp(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Paths that do not fit in sun_path with their terminating NUL are rejected instead of being cut
// short.
bool AcceptsUnix(const std::string& path) {
    sockaddr_un a{};
    if (path.size() >= sizeof a.sun_path)
        return false;
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Non-blocking check that reaps the child if it has ended.
bool Exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Waits until ready() holds; false when the process ended first or the start hangs.
bool WaitReady(pid_t pid, const std::function<bool()>& ready) {
    // Polls every 20 ms for at most kStartTimeoutMs (30 s).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready())
            return true;
        if (Exited(pid))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Reaps the child after signalling it and resets pid to 0, so calling Stop again on the same
// variable does nothing.
void Stop(pid_t& pid, int signal) {
    if (pid <= 0)
        return;
    if (!Exited(pid)) {
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

// Starts argv with the environment plus `extraEnv`, its output appended to logPath. Everything the child
// needs is prepared before fork: the test program has threads, and the child may only exec.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& logPath) {
    // The argv pointers refer into args, which must outlive the exec.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    // An inherited entry is dropped when its name and '=' match those of an extra entry. For
    // example, an inherited QUORVAN_SERVER_DATA=old is left out when "QUORVAN_SERVER_DATA=" + data
    // is added.
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const auto& extra : extraEnv)
            replaced = replaced || entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced)
            envStrings.push_back(entry);
    }
    envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // Opened close-on-exec. The dup2 copies on 1 and 2 do not carry that flag, so only the output
    // streams reach the new program.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const pid_t parent = getpid();

    const pid_t child = fork();
    if (child == 0) {
        // A test that dies must not leave its server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Covers the parent dying before prctl ran, when the death signal would never come.
        if (getppid() != parent)
            _exit(127);
        const int null = open("/dev/null", O_RDONLY);
        if (null >= 0)
            dup2(null, 0);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execve(argv[0], argv.data(), envp.data());
        // Exit status 127 when the exec fails. A failed fork returns -1, which callers treat as no
        // child.
        _exit(127);
    }
    if (log >= 0)
        close(log);
    return child;
}

std::string Tail(const std::string& path, size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the last bytes characters, marked with a leading "..." when text was cut.
    return text.size() > bytes ? "..." + text.substr(text.size() - bytes) : text;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // True only when the whole text was written and flushed.
    return static_cast<bool>(out.flush());
}

// A value in double quotes for nginx's and php-fpm's configuration files.
std::string Quoted(const std::string& value) {
    std::string q = "\"";
    for (char c : value) {
        // Backslash-escapes quotes and backslashes, so a path with either stays one quoted value.
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

std::string UserName() {
    const passwd* pw = getpwuid(geteuid());
    // Falls back to the numeric effective user id when it has no passwd entry. GroupName does the
    // same for the group.
    return pw ? pw->pw_name : std::to_string(geteuid());
}

std::string GroupName() {
    const group* gr = getgrgid(getegid());
    return gr ? gr->gr_name : std::to_string(getegid());
}

// The server's scripts, as an absolute path (nginx's root must be one).
std::string ServerDir() {
    std::error_code ec;
    const auto dir = std::filesystem::absolute(SourceDir().utf8_string() + "/server", ec);
    // When absolute() fails, the path is returned as built, without normalising.
    return ec ? SourceDir().utf8_string() + "/server" : dir.lexically_normal().string();
}

std::string PercentEncoded(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        // The unreserved URL characters stay as they are, and every other byte becomes %XX in
        // upper-case hex. So "a,b c" becomes "a%2Cb%20c", and no part can contain the comma that
        // joins parts.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

// Searches PATH, or "/usr/bin:/bin" when it is unset, then the sbin folders where server programs
// often live. Empty segments are skipped, and an empty string means not found.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/usr/local/sbin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

std::string FindPhp() { return FindProgram("php"); }

std::string FindNginx() { return FindProgram("nginx"); }

std::string FindPhpFpm() {
    std::string found = FindProgram("php-fpm");
    if (!found.empty())
        return found;
    // Debian installs it by version only: the newest php-fpmX.Y.
    std::string best;
    // Among names "php-fpm" followed by a digit, strverscmp keeps the highest version, so
    // php-fpm8.2 wins over php-fpm7.4. The first folder with any match ends the search.
    for (const char* dir : {"/usr/sbin", "/usr/local/sbin", "/usr/bin"}) {
        DIR* d = opendir(dir);
        if (!d)
            continue;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            const std::string path = std::string(dir) + "/" + name;
            if (name.rfind("php-fpm", 0) == 0 && name.size() > 7 && name[7] >= '0' && name[7] <= '9' &&
                access(path.c_str(), X_OK) == 0 && (best.empty() || strverscmp(path.c_str(), best.c_str()) > 0))
                best = path;
        }
        closedir(d);
        if (!best.empty())
            break;
    }
    return best;
}

// The data folder is inside the scratch folder, so the destructor removes it too. When mkdtemp
// fails, Start is never called and port stays 0.
ReferenceServer::ReferenceServer(Kind kind) : kind(kind) {
    char dir[] = "/tmp/qv-refsrv-XXXXXX";
    if (!mkdtemp(dir)) {
        Fail("cannot make a scratch folder");
        return;
    }
    scratch = dir;
    dataDir = wxString::FromUTF8(scratch + "/data");
    Start();
}

// The data folder is the caller's. Only the scratch folder is removed on destruction.
ReferenceServer::ReferenceServer(const wxString& dir, Kind kind) : kind(kind), dataDir(dir) {
    char tmp[] = "/tmp/qv-refsrv-XXXXXX";
    if (!mkdtemp(tmp)) {
        Fail("cannot make a scratch folder");
        return;
    }
    scratch = tmp;
    Start();
}

ReferenceServer::~ReferenceServer() {
    // Fast shutdown for nginx (TERM), then the pool behind it.
    Stop(serverPid, SIGTERM);
    Stop(fpmPid, SIGTERM);
    if (!scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }
}

// Resetting port marks the server as not running for callers that check it.
void ReferenceServer::Fail(const std::string& why) {
    problem = std::string(KindName(kind)) + ": " + why;
    port = 0;
}

void ReferenceServer::Start() {
    data = dataDir.utf8_string();
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    if (!std::filesystem::is_directory(data)) {
        Fail("cannot make the data folder " + data);
        return;
    }
    const std::string serverDir = ServerDir();
    if (access((serverDir + "/router.php").c_str(), R_OK) != 0) {
        Fail("no reference server in " + serverDir);
        return;
    }
    // Only a start that set no message of its own gets the log's last 2000 bytes as its reason.
    const bool started = kind == Nginx ? StartNginx() : StartBuiltIn();
    if (!started && problem.empty())
        Fail("did not start; its log ends with:\n" + Tail(data + "/server.log", 2000));
}

bool ReferenceServer::StartBuiltIn() {
    const std::string php = FindPhp();
    if (php.empty()) {
        Fail("php is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    const std::string serverDir = ServerDir();
    // The scripts find their data folder through QUORVAN_SERVER_DATA. The upload and post limits
    // allow requests of up to 512 MB.
    return ListenOnFreePort([&](int candidate) {
        return Spawn({php, "-d", "upload_max_filesize=512M", "-d", "post_max_size=512M", "-S",
                      "127.0.0.1:" + std::to_string(candidate), "-t", serverDir, serverDir + "/router.php"},
                     {"QUORVAN_SERVER_DATA=" + data}, data + "/server.log");
    });
}

bool ReferenceServer::ListenOnFreePort(const std::function<pid_t(int port)>& spawnOn) {
    // Five tries in all. A try where no port could be had counts too.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int candidate = FreeLoopbackPort();
        if (!candidate)
            continue;
        const pid_t child = spawnOn(candidate);
        // A negative pid means the child could not be started, or the nginx configuration could
        // not be written, so no other port is tried.
        if (child < 0)
            return false;
        if (WaitReady(child, [&] { return AcceptsTcp(candidate); })) {
            serverPid = child;
            port = candidate;
            return true;
        }
        pid_t gone = child;
        Stop(gone, SIGTERM);  // the port was taken in the meantime: another one
    }
    return false;
}

// php-fpm is started and confirmed listening on its socket before any nginx is started. nginx is
// then tried on free ports, and the pool is stopped again when no nginx starts.
bool ReferenceServer::StartNginx() {
    const std::string nginx = FindNginx();
    const std::string fpm = FindPhpFpm();
    if (nginx.empty() || fpm.empty()) {
        Fail(std::string(nginx.empty() ? "nginx" : "php-fpm") +
             " is not installed (scripts/install-deps.sh installs it)");
        return false;
    }
    const std::string serverDir = ServerDir();
    const std::string log = data + "/server.log";
    const std::string socketPath = scratch + "/php-fpm.sock";
    const bool root = geteuid() == 0;

    // The pool runs the scripts as the current user; as root php-fpm wants that said twice (-R).
    std::string pool = "[global]\n"
                       "pid = " + scratch + "/php-fpm.pid\n"
                       "error_log = " + log + "\n"
                       "daemonize = no\n"
                       "[quorvan]\n"
                       "listen = " + socketPath + "\n"
                       "listen.mode = 0600\n";
    // The user and group lines are written only as root. Otherwise the pool runs as whoever
    // started it.
    if (root)
        pool += "user = " + UserName() + "\ngroup = " + GroupName() + "\n";
    pool += "pm = static\n"
            "pm.max_children = 4\n"
            "catch_workers_output = yes\n"
            "php_admin_value[upload_max_filesize] = 512M\n"
            "php_admin_value[post_max_size] = 512M\n"
            "php_admin_flag[display_errors] = off\n"
            "php_admin_flag[log_errors] = on\n";
    if (!WriteText(scratch + "/php-fpm.conf", pool)) {
        Fail("cannot write its configuration in " + scratch);
        return false;
    }
    std::vector<std::string> fpmArgs = {fpm, "--nodaemonize", "--fpm-config", scratch + "/php-fpm.conf"};
    if (root)
        fpmArgs.push_back("--allow-to-run-as-root");
    fpmPid = Spawn(fpmArgs, {}, log);
    // Ready once the pool accepts on its Unix socket. On failure it is stopped, and Stop ignores a
    // pid of -1.
    if (fpmPid < 0 || !WaitReady(fpmPid, [&] { return AcceptsUnix(socketPath); })) {
        Stop(fpmPid, SIGTERM);
        return false;
    }

    // With -p set to the scratch folder, nginx's temporary bodies go to these folders, which must
    // exist before it starts.
    for (const char* sub : {"/body", "/proxy", "/fastcgi", "/uwsgi", "/scgi"})
        mkdir((scratch + sub).c_str(), 0700);
    // The configuration is written again for each candidate port, since the port is part of it.
    const bool listening = ListenOnFreePort([&](int candidate) -> pid_t {
        // The three scripts through FastCGI, a plain answer at the root for a look, 404 for all else
        // (the library, the templates and the data are never served).
        std::string conf = "daemon off;\n"
                           "worker_processes 1;\n"
                           "pid " + Quoted(scratch + "/nginx.pid") + ";\n"
                           "error_log " + Quoted(log) + " warn;\n";
        if (root)
            conf += "user " + UserName() + " " + GroupName() + ";\n";
        conf += "events { worker_connections 256; }\n"
                "http {\n"
                "  access_log off;\n"
                "  server_tokens off;\n"
                "  client_max_body_size 512m;\n"
                "  client_body_temp_path " + Quoted(scratch + "/body") + ";\n"
                "  proxy_temp_path " + Quoted(scratch + "/proxy") + ";\n"
                "  fastcgi_temp_path " + Quoted(scratch + "/fastcgi") + ";\n"
                "  uwsgi_temp_path " + Quoted(scratch + "/uwsgi") + ";\n"
                "  scgi_temp_path " + Quoted(scratch + "/scgi") + ";\n"
                "  server {\n"
                "    listen 127.0.0.1:" + std::to_string(candidate) + ";\n"
                "    server_name localhost;\n"
                "    root " + Quoted(serverDir) + ";\n"
                "    location = / { default_type text/plain; return 200 \"QuorvanForms reference forms server\\n\"; }\n"
                "    location ~ ^/forms/manager/[A-Za-z]+\\.php$ {\n"
                "      try_files $uri =404;\n"
                "      fastcgi_pass " + Quoted("unix:" + socketPath) + ";\n"
                "      fastcgi_param SCRIPT_FILENAME $document_root$fastcgi_script_name;\n"
                "      fastcgi_param SCRIPT_NAME $fastcgi_script_name;\n"
                "      fastcgi_param QUERY_STRING $query_string;\n"
                "      fastcgi_param REQUEST_METHOD $request_method;\n"
                "      fastcgi_param CONTENT_TYPE $content_type;\n"
                "      fastcgi_param CONTENT_LENGTH $content_length;\n"
                "      fastcgi_param REQUEST_URI $request_uri;\n"
                "      fastcgi_param DOCUMENT_URI $document_uri;\n"
                "      fastcgi_param DOCUMENT_ROOT $document_root;\n"
                "      fastcgi_param SERVER_PROTOCOL $server_protocol;\n"
                "      fastcgi_param GATEWAY_INTERFACE CGI/1.1;\n"
                "      fastcgi_param SERVER_SOFTWARE nginx;\n"
                "      fastcgi_param REMOTE_ADDR $remote_addr;\n"
                "      fastcgi_param REMOTE_PORT $remote_port;\n"
                "      fastcgi_param SERVER_ADDR $server_addr;\n"
                "      fastcgi_param SERVER_PORT $server_port;\n"
                "      fastcgi_param SERVER_NAME $server_name;\n"
                "      fastcgi_param REDIRECT_STATUS 200;\n"
                "      fastcgi_param QUORVAN_SERVER_DATA " + Quoted(data) + ";\n"
                "    }\n"
                "    location / { return 404; }\n"
                "  }\n"
                "}\n";
        if (!WriteText(scratch + "/nginx.conf", conf)) {
            Fail("cannot write its configuration in " + scratch);
            return -1;
        }
        return Spawn({nginx, "-p", scratch + "/", "-e", log, "-c", scratch + "/nginx.conf"}, {}, log);
    });
    if (!listening)
        Stop(fpmPid, SIGTERM);
    return listening;
}

wxString ReferenceServer::UserDir(const std::string& orgCode, const std::string& accountId,
                                  const std::string& userName) const {
    // The user's folder under the data folder's "users" folder, named by UserFolderName.
    return dataDir + "/users/" + wxString::FromUTF8(UserFolderName(orgCode, accountId, userName));
}

std::string ReferenceServer::UserFolderName(const std::string& orgCode, const std::string& accountId,
                                            const std::string& userName) {
    std::string name = PercentEncoded(orgCode) + "," + PercentEncoded(accountId) + "," + PercentEncoded(userName);
    // A leading '.' is encoded, so the name is never "." or ".." nor starts with a dot. For
    // example, orgCode ".." gives "%2E.,a,b". There are always two commas, so name[0] exists.
    if (name[0] == '.')
        name = "%2E" + name.substr(1);
    return name;
}

} // namespace qtest
