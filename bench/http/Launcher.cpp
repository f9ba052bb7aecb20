// http_bench_launch: starts the benchmark's clients for it, so that their peak memory is their own. A
// child inherits the peak resident size of the process it was forked from (Linux folds it in at exec), and
// the benchmark itself is a wx program of some megabytes; this launcher is small, so the peak each client
// reports is what the client itself used.
// Protocol: one command per line on stdin, fields separated by tabs: the file for the child's standard
// output, then the program and its arguments. Answers one line per command: "<exit code> <peak KB>"
// (exit code -1 when the child could not be started or did not exit normally).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (fields.size() < 2) {
            std::printf("-1 0\n");
            std::fflush(stdout);
            continue;
        }
        std::vector<char*> argv;
        for (size_t i = 1; i < fields.size(); ++i)
            argv.push_back(fields[i].data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = open(fields[0].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0)
                _exit(127);
            dup2(out, 1);
            close(out);
            const int none = open("/dev/null", O_RDONLY);   // the command pipe is not the client's input
            if (none >= 0)
                dup2(none, 0);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        struct rusage ru {};
        const bool waited = pid > 0 && wait4(pid, &status, 0, &ru) == pid;
        const int code = waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::printf("%d %ld\n", code, waited ? ru.ru_maxrss : 0L);
        std::fflush(stdout);
    }
    return 0;
}
