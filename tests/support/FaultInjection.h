#pragma once
// Fault injection for file writes: a per-process file size limit makes every write past it fail with
// EFBIG, as a full disk would, without privileges or a special mount.
#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <string>

namespace qtest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
private:
    struct rlimit saved {};
    void (*savedHandler)(int) = nullptr;
};

// Runs work in a child process and kills it with SIGKILL after delayMicros; returns true when the
// child was killed before it ended on its own.
bool KillMidWay(const std::function<void()>& work, long delayMicros);

} // namespace qtest
