#include "tools/QuorvanUpdater/UpdaterCore.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace updater {

namespace {

std::string ReadLink(const std::string& path) {
    char buf[PATH_MAX];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string target(buf, static_cast<size_t>(n));
    // A program replaced while it runs still counts as that program.
    const std::string deleted = " (deleted)";
    if (target.size() > deleted.size() && target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
        target.resize(target.size() - deleted.size());
    return target;
}

std::string Canonical(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string result(real);
    free(real);
    return result;
}

// The whole of a file, read with plain system calls: a process's entries fail on reading once it has
// ended (ESRCH), which a stream would turn into an exception. False when it could not be read whole.
bool ReadWhole(const std::string& path, std::string* out) {
    out->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            out->append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            break;
        }
    }
    close(fd);
    return ok;
}

// The process's arguments; false when its command line cannot be read (it has ended).
bool CommandLine(const std::string& proc, std::vector<std::string>* args) {
    args->clear();
    std::string raw;
    if (!ReadWhole(proc + "/cmdline", &raw))
        return false;
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\0', start);
        if (end == std::string::npos)
            end = raw.size();
        args->push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// True for a zombie, and for a process whose state cannot be read (it has gone).
bool IsZombie(const std::string& proc) {
    std::string line;
    if (!ReadWhole(proc + "/stat", &line))
        return true;
    size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z';
}

} // namespace

std::string OwnFolder() {
    std::string exe = ReadLink("/proc/self/exe");
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return {};
    return exe.substr(0, slash);
}

bool RunsProgram(pid_t pid, const std::string& programPath, const std::string& procFolder) {
    const std::string proc = procFolder + "/" + std::to_string(pid);
    if (pid <= 0 || IsZombie(proc))
        return false;
    if (ReadLink(proc + "/exe") == programPath)
        return true;
    const std::string cwd = ReadLink(proc + "/cwd");
    std::vector<std::string> args;
    if (!CommandLine(proc, &args))
        return false;
    for (size_t i = 0; i < args.size() && i < 2; ++i) {
        if (args[i].empty())
            continue;
        std::string candidate = args[i][0] == '/' ? args[i] : cwd + "/" + args[i];
        if (Canonical(candidate) == programPath)
            return true;
    }
    return false;
}

std::vector<pid_t> FindProcesses(const std::string& programPath, const std::string& procFolder) {
    std::vector<pid_t> found;
    DIR* dir = opendir(procFolder.c_str());
    if (!dir)
        return found;
    const pid_t self = getpid();
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self)
            continue;
        if (RunsProgram(static_cast<pid_t>(pid), programPath, procFolder))
            found.push_back(static_cast<pid_t>(pid));
    }
    closedir(dir);
    return found;
}

bool AnyRunning(const std::string& programPath) { return !FindProcesses(programPath).empty(); }

bool StartDetached(const std::string& programPath, std::string& error) {
    struct stat st {};
    if (stat(programPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "\"" + programPath + "\" was not found.";
        return false;
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Its own session: the program must outlive this one and whatever terminal started it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string arg0 = programPath;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, programPath.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        error = "\"" + programPath + "\" could not be started: " + std::strerror(rc);
        return false;
    }
    return true;
}

} // namespace updater
