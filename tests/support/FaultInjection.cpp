/*
 * Sets a scoped soft limit on file size and kills forked work part way through, restoring the
 * limit and the signal handler on scope exit.
 */
#include "tests/support/FaultInjection.h"

#include <sys/wait.h>
#include <unistd.h>

namespace qtest {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
    // process.
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = saved;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
}

bool KillMidWay(const std::function<void()>& work, long delayMicros) {
    pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    if (pid < 0)
        return false;
    usleep(static_cast<useconds_t>(delayMicros));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

} // namespace qtest
