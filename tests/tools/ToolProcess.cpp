/*
 * Starts test processes with posix_spawn and reads their results. MergedEnv builds each child's
 * environment, and SpawnWithOutput wires its descriptors; Run collects the printed output, then
 * WaitExit collects the exit code. PrivateDisplay starts an Xvfb server and learns its display
 * name through a pipe. Xdo, FindWindow and WaitWindowGone poll xdotool on that display, and
 * RequestClose speaks Xlib to it directly.
 */
#include "tests/tools/ToolProcess.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace tooltest {

namespace {

// Inherited entries whose key appears in changes are dropped, and then only non-empty values are
// added back. For example, {"DISPLAY":":3","HOME":""} gives the parent's environment without HOME
// and with DISPLAY=:3.
std::vector<std::string> MergedEnv(const Env& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string key = entry.substr(0, entry.find('='));
        if (changes.count(key) == 0)
            result.push_back(entry);
    }
    for (const auto& [key, value] : changes)
        if (!value.empty())
            result.push_back(key + "=" + value);
    return result;
}

pid_t SpawnWithOutput(const std::vector<std::string>& argv, const std::string& cwd, const Env& env, int outFd,
                      int extraFd, int extraTarget) {
    // Copies give writable char pointers for the spawn call; args and envs must outlive cargs and
    // cenv until posix_spawnp returns.
    std::vector<std::string> args = argv;
    std::vector<char*> cargs;
    for (auto& a : args)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    std::vector<std::string> envs = MergedEnv(env);
    std::vector<char*> cenv;
    for (auto& e : envs)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // Standard input comes from /dev/null, so a child that reads input sees end of file instead of
    // sharing the test's input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    }
    // Applied after the output redirections. PrivateDisplay uses it to place the pipe's write end
    // at descriptor 3; dup2 leaves the copy without close-on-exec, so the child keeps it.
    if (extraFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, extraFd, extraTarget);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, cargs[0], &actions, nullptr, cargs.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

PrivateDisplay::PrivateDisplay() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    // exec keeps the process id, so the server is what we stop later; its chatter goes nowhere.
    // -noreset: a server that resets when its last client leaves refuses the clients that connect meanwhile.
    pid = SpawnWithOutput({"sh", "-c", "exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null"}, "",
                          {}, -1, fds[1], 3);
    // The parent's write end must close here, or the read below would never see end of file if
    // Xvfb exits without writing.
    close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    // Xvfb writes the display number and a newline to descriptor 3, and each byte wait is bounded
    // to 10 seconds. For example, "3\n" gives ":3". A timeout or failed spawn leaves name empty,
    // so IsOk is false.
    while (pid > 0 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty())
        name = ":" + number;
}

PrivateDisplay::~PrivateDisplay() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        WaitExit(pid, 5000);
    }
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, const Env& env) {
    return SpawnWithOutput(argv, cwd, env, -1, -1, -1);
}

// Polls every 20 ms without blocking. It returns the exit code or 128 plus the signal, so SIGTERM
// gives 143. It returns -1 when waitpid fails or when the deadline passes.
int WaitExit(pid_t pid, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // The blocking wait reaps the killed child so it leaves no zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        SleepMs(20);
    }
}

int Run(const std::vector<std::string>& argv, const Env& env, std::string* out, int timeoutMs) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = SpawnWithOutput(argv, "", env, fds[1], -1, -1);
    close(fds[1]);
    std::string text;
    if (pid > 0) {
        char buf[512];
        ssize_t n;
        // The output is read to end of file before WaitExit runs, so timeoutMs bounds only the
        // wait after every holder of the write end has closed it.
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (out)
        *out = text;
    return pid > 0 ? WaitExit(pid, timeoutMs) : -1;
}

int Xdo(const PrivateDisplay& display, const std::vector<std::string>& args, std::string* out) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, {{"DISPLAY", display.Name()}}, out);
}

std::string FindWindow(const PrivateDisplay& display, const std::string& pattern, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string out;
        // xdotool prints one window id per line, and only the first is kept.
        if (Xdo(display, {"search", "--onlyvisible", "--name", pattern}, &out) == 0 && !out.empty())
            return out.substr(0, out.find('\n'));
        SleepMs(100);
    }
    return {};
}

bool WaitWindowGone(const PrivateDisplay& display, const std::string& pattern, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::string out;
        const int rc = Xdo(display, {"search", "--onlyvisible", "--name", pattern}, &out);
        // Only a failing exit with no ids printed counts as gone; a failure that still prints
        // something keeps polling.
        if (rc != 0 && out.empty())
            return true;  // xdotool finds nothing: exit code 1, no ids
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        SleepMs(20);
    }
}

bool RequestClose(const PrivateDisplay& display, const std::string& windowId) {
    Display* dpy = XOpenDisplay(display.Name().c_str());
    if (!dpy)
        return false;
    // Window ids arrive in decimal, as xdotool prints them.
    Window win = std::strtoul(windowId.c_str(), nullptr, 10);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW is what a window manager sends for
    // the close box.
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    Status ok = XSendEvent(dpy, win, False, NoEventMask, &ev);
    // XSync makes the event reach the server before the connection closes. The result reports only
    // whether XSendEvent succeeded, not whether the window closed.
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return ok != 0;
}

} // namespace tooltest
