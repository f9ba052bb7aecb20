#pragma once
// The updater's work that needs no window: finding its folder and the program's processes, and
// starting the program again.
#include <sys/types.h>

#include <string>
#include <vector>

namespace updater {

inline constexpr const char* kProgramName = "QuorvanForms";

// The folder of the running executable (without a trailing "/"), or "" when it cannot be told.
std::string OwnFolder();

// True when `pid` runs `programPath`: as its executable, or as the script an interpreter runs
// (an argument among the first two that names that file, taken relative to the process's folder).
bool RunsProgram(pid_t pid, const std::string& programPath);

// The live processes, other than this one, that run `programPath`.
std::vector<pid_t> FindProcesses(const std::string& programPath);

// True while some process other than this one runs `programPath`.
bool AnyRunning(const std::string& programPath);

// Starts `programPath` with no arguments in a session of its own, without waiting for it. On failure
// returns false and sets `error`.
bool StartDetached(const std::string& programPath, std::string& error);

} // namespace updater
