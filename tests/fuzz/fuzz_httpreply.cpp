// The HTTP kit's reply handling: a loopback server answers each request with the fuzzer's bytes
// as they are (status line, headers, body, framing or none) and closes the link. Whatever comes,
// the request ends; the target holds the reply body only when the request says it succeeded and
// is left as it was otherwise; what is stored is a piece of the reply; no temporary file stays behind.
#include "kits/http/HttpBuilder.h"
#include "tests/fuzz/FuzzCommon.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// One connection at a time: reads the request head, sends the current reply, closes.
class PlayingServer {
public:
    PlayingServer() {
        listenFd = qfuzz::ListenOnLoopback(&port);
        if (listenFd < 0)
            qfuzz::Fail("no loopback listener");
        std::thread([this] { Loop(); }).detach();
    }
    void Play(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(mutex);
        reply = bytes;
    }
    int Port() const { return port; }

private:
    void Loop() {
        for (;;) {
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 2000) <= 0)
                    break;
                ssize_t r = recv(fd, buf, sizeof buf, 0);
                if (r <= 0)
                    break;
                head.append(buf, static_cast<size_t>(r));
            }
            std::string bytes;
            {
                std::lock_guard<std::mutex> lock(mutex);
                bytes = reply;
            }
            size_t off = 0;
            while (off < bytes.size()) {
                ssize_t w = send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
                if (w <= 0)
                    break;
                off += static_cast<size_t>(w);
            }
            shutdown(fd, SHUT_WR);
            // Let the client read to the end before the link goes.
            pollfd p{fd, POLLIN, 0};
            while (poll(&p, 1, 1000) > 0 && recv(fd, buf, sizeof buf, 0) > 0) {
            }
            close(fd);
        }
    }
    int listenFd = -1;
    int port = 0;
    std::mutex mutex;
    std::string reply;
};

PlayingServer* server = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::InitOnce();
    if (!server)
        server = new PlayingServer;
    const std::string reply = qfuzz::Bytes(data, size);
    server->Play(reply);
    const std::string dir = qfuzz::ScratchDir();
    const std::string target = dir + "/reply";
    qfuzz::PutFile(target, "previous");

    wxHTTPBuilder builder;
    const wxString url = wxString::Format("http://127.0.0.1:%d/forms/manager/listTemplates.php", server->Port());
    const bool stored = builder.SaveRequest(url, wxString::FromUTF8(target));
    const std::string after = qfuzz::GetFile(target);
    qfuzz::Check(stored == builder.Succeeded(), "the result and the recorded outcome differ");
    qfuzz::Check(stored == builder.GetErrorText().empty(), "an error text does not match the result");
    if (stored) {
        qfuzz::Check(reply.find(after) != std::string::npos, "the stored body is not a piece of the reply");
        const long status = builder.GetStatus();
        qfuzz::Check(status == 0 || (status >= 100 && status < 400), "a failing status was stored");
    } else {
        qfuzz::Check(after == "previous", "a failed request changed the target");
    }
    qfuzz::Check(qfuzz::CountEntries(dir) == 1, "a temporary file was left beside the target");
    return 0;
}
