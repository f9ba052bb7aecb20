#pragma once
// Runs the built companion programs as a user would: on an X display of their own (so that parallel
// tests cannot take the pointer or keyboard), in a chosen folder, with xdotool for the hands.
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace tooltest {

// A private Xvfb server for the life of the object.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    bool IsOk() const { return !name.empty(); }
    const std::string& Name() const { return name; }  // e.g. ":3"
private:
    pid_t pid = -1;
    std::string name;
};

using Env = std::map<std::string, std::string>;

// Starts `argv` in `cwd` with the environment changed by `env` (an empty value removes a variable).
// Returns the process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, const Env& env);

// Waits for a spawned process. Its exit code, 128 + signal when it was killed, or -1 when it is still
// running after `timeoutMs` (it is then killed).
int WaitExit(pid_t pid, int timeoutMs);

// Runs a command to its end and returns its exit code; `out` receives what it printed (stdout and stderr).
int Run(const std::vector<std::string>& argv, const Env& env, std::string* out = nullptr, int timeoutMs = 60000);

// xdotool on `display`: exit code, output in `out`.
int Xdo(const PrivateDisplay& display, const std::vector<std::string>& args, std::string* out = nullptr);

// Waits for a visible window whose name matches `pattern` (a regular expression) and returns its id, or "".
std::string FindWindow(const PrivateDisplay& display, const std::string& pattern, int timeoutMs = 60000);

// Waits until no visible window's name matches `pattern`; false when one is still there after `timeoutMs`.
bool WaitWindowGone(const PrivateDisplay& display, const std::string& pattern, int timeoutMs = 60000);

// Asks a window to close as a window manager does (WM_DELETE_WINDOW).
bool RequestClose(const PrivateDisplay& display, const std::string& windowId);

} // namespace tooltest
