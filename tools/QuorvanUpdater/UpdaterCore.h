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

// Where the processes are looked up: the system's process folder, or a folder of the same shape.
inline constexpr const char* kProcFolder = "/proc";

// True when `pid` runs `programPath`: as its executable, or as the script an interpreter runs
// (an argument among the first two that names that file, taken relative to the process's folder).
// A process whose entries cannot be read (it ended meanwhile) does not run it.
bool RunsProgram(pid_t pid, const std::string& programPath, const std::string& procFolder = kProcFolder);

// The live processes, other than this one, that run `programPath`. Processes come and go while the
// folder is read: one that has gone, or whose entries cannot be read, is left out.
std::vector<pid_t> FindProcesses(const std::string& programPath, const std::string& procFolder = kProcFolder);

// True while some process other than this one runs `programPath`.
bool AnyRunning(const std::string& programPath);

// Starts `programPath` with no arguments in a session of its own, without waiting for it. On failure
// returns false and sets `error`.
bool StartDetached(const std::string& programPath, std::string& error);

} // namespace updater
