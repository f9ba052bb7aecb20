#include "tests/support/ReferenceServer.h"

#include "tests/support/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace qtest {

namespace {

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

bool Accepts(int port) {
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

} // namespace

std::string FindPhp() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/php";
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

ReferenceServer::ReferenceServer(const wxString& dataDir) {
    const std::string php = FindPhp();
    const std::string serverDir = SourceDir().utf8_string() + "/server";
    if (php.empty() || access((serverDir + "/router.php").c_str(), R_OK) != 0)
        return;
    const std::string data = dataDir.utf8_string();
    for (int attempt = 0; attempt < 5 && pid <= 0; ++attempt) {
        const int candidate = FreeLoopbackPort();
        if (!candidate)
            continue;
        const std::string address = "127.0.0.1:" + std::to_string(candidate);
        const pid_t child = fork();
        if (child == 0) {
            const int fd = open((data + "/server.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            setenv("QUORVAN_SERVER_DATA", data.c_str(), 1);
            execl(php.c_str(), "php", "-d", "upload_max_filesize=512M", "-d", "post_max_size=512M", "-S",
                  address.c_str(), "-t", serverDir.c_str(), (serverDir + "/router.php").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child < 0)
            return;
        for (int i = 0; i < 100; ++i) {
            if (waitpid(child, nullptr, WNOHANG) == child)
                break;  // the port was taken in the meantime: another one
            if (Accepts(candidate)) {
                pid = child;
                port = candidate;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (pid <= 0 && waitpid(child, nullptr, WNOHANG) == 0) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
    }
}

ReferenceServer::~ReferenceServer() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace qtest
