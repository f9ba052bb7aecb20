#include "tests/fuzz/UploadOutcomeCheck.h"

#include "tests/fuzz/FuzzBasics.h"

#include "core/ManagerRules.h"
#include "core/ServerProtocol.h"
#include "kits/http/HttpBuilder.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace uploadcheck {

namespace {

constexpr size_t kInstanceBytes = 6u << 20;
constexpr size_t kPictureBytes = 2u << 20;
// What the two kernels can hold of a body the server does not read: its fixed receive buffer and the
// client's send buffer at its largest (tcp_wmem's default maximum), with room to spare.
constexpr unsigned long long kKernelSlack = 5u << 20;

std::string Pattern(size_t n, char seed) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(seed)) % 26);
    return s;
}

bool Put(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return f && std::fclose(f) == 0 && ok;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Hidden files of a folder (what a frozen copy or a temporary file would be).
bool HasHidden(const std::string& folder) {
    bool found = false;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            found = found || (name[0] == '.' && name != "." && name != "..");
        }
        closedir(d);
    }
    return found;
}

// A line of the answer's head that begins with "HTTP/" and names status (after any 1xx lines).
bool HasStatusLine(const std::string& answer, long status) {
    if (answer.compare(0, 5, "HTTP/") != 0)
        return false;
    const std::string code = " " + std::to_string(status);
    for (size_t at = 0; at < answer.size();) {
        const size_t end = std::min(answer.find('\n', at), answer.size());
        const std::string line = answer.substr(at, end - at);
        if (line.compare(0, 5, "HTTP/") == 0 && line.find(code) != std::string::npos)
            return true;
        at = end + 1;
    }
    return false;
}

// One connection at a time: reads the head and as much of the body as it is told, then answers.
class TakingServer {
public:
    TakingServer() {
        // A fixed receive buffer (no growing with what is read).
        listenFd = qfuzz::ListenOnLoopback(&port, 64 * 1024);
        if (listenFd < 0)
            std::abort();
        std::thread([this] { Loop(); }).detach();
    }
    int Port() const { return port; }
    // patienceMs: how long the server waits for the client's next bytes; as long as the client may run
    // before it is cancelled, so a slow client on a loaded machine is never answered early.
    void Script(unsigned char take, const std::string& answer, int patienceMs) {
        std::lock_guard<std::mutex> lock(mutex);
        takeCode = take;
        reply = answer;
        taken = 0;
        patience = patienceMs;
    }
    unsigned long long Taken() {
        std::lock_guard<std::mutex> lock(mutex);
        return taken;
    }

private:
    static bool Readable(int fd, int ms) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }
    void Loop() {
        for (;;) {
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                Serve(fd);
        }
    }
    void Serve(int fd) {
        std::string head;
        char buf[65536];
        size_t end = std::string::npos;
        int wait;
        {
            std::lock_guard<std::mutex> lock(mutex);
            wait = patience;
        }
        while (end == std::string::npos && Readable(fd, wait)) {
            ssize_t r = recv(fd, buf, sizeof buf, 0);
            if (r <= 0)
                break;
            head.append(buf, static_cast<size_t>(r));
            end = head.find("\r\n\r\n");
        }
        unsigned char code;
        std::string answer;
        {
            std::lock_guard<std::mutex> lock(mutex);
            code = takeCode;
            answer = reply;
        }
        unsigned long long length = 0;
        const size_t cl = head.find("Content-Length: ");
        if (cl != std::string::npos)
            length = std::strtoull(head.c_str() + cl + 16, nullptr, 10);
        unsigned long long have = end == std::string::npos ? 0 : head.size() - end - 4;
        const unsigned long long want = code == 255 ? length : length / 256 * code;
        while (have < want && Readable(fd, wait)) {
            ssize_t r = recv(fd, buf, static_cast<size_t>(std::min<unsigned long long>(sizeof buf, want - have)), 0);
            if (r <= 0)
                break;
            have += static_cast<unsigned long long>(r);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken = have;
        }
        for (size_t off = 0; off < answer.size();) {
            ssize_t w = send(fd, answer.data() + off, answer.size() - off, MSG_NOSIGNAL);
            if (w <= 0)
                break;
            off += static_cast<size_t>(w);
        }
        shutdown(fd, SHUT_WR);
        if (code == 255) {
            while (Readable(fd, wait) && recv(fd, buf, sizeof buf, 0) > 0) {
            }
            close(fd);
            return;
        }
        // Nothing more is read, so the client cannot send the rest; the link is held until the client
        // is done with it (a reset meanwhile could reach it before the answer does).
        std::lock_guard<std::mutex> lock(mutex);
        held.push_back(fd);
    }

public:
    // The client is done: the links held for it go.
    void ReleaseHeld() {
        std::lock_guard<std::mutex> lock(mutex);
        for (int fd : held)
            close(fd);
        held.clear();
    }

private:

    int listenFd = -1;
    int port = 0;
    std::mutex mutex;
    unsigned char takeCode = 255;
    int patience = 5000;
    std::string reply;
    unsigned long long taken = 0;
    std::vector<int> held;
};

} // namespace

Result Run(const std::string& input, const std::string& folder, int stopAfterSeconds) {
    static TakingServer* server = new TakingServer;
    static const std::string instance = "<Forms>" + Pattern(kInstanceBytes, 'i') + "</Forms>";
    static const std::string picture = "GIF89a" + Pattern(kPictureBytes, 's');
    Result result;
    auto fail = [&](const char* what) {
        if (result.failure.empty())
            result.failure = what;
    };
    const std::string incomplete = folder + "/incomplete", submitted = folder + "/submitted";
    const std::string log = folder + "/uploadDownload.log";
    ::mkdir(folder.c_str(), 0700);
    ::mkdir(incomplete.c_str(), 0700);
    ::mkdir(submitted.c_str(), 0700);
    // The form as it waits to be sent, nothing submitted yet.
    for (const std::string name : {"/Job.i", "/Job_sig.gif"}) {
        if (Exists(submitted + name) && !Exists(incomplete + name))
            std::rename((submitted + name).c_str(), (incomplete + name).c_str());
        std::remove((submitted + name).c_str());
    }
    if (qfuzz::GetFile(incomplete + "/Job.i").size() != instance.size() && !Put(incomplete + "/Job.i", instance))
        std::abort();
    if (qfuzz::GetFile(incomplete + "/Job_sig.gif").size() != picture.size() && !Put(incomplete + "/Job_sig.gif", picture))
        std::abort();
    if (!Put(log, "previous"))
        std::abort();

    const unsigned char take = input.empty() ? 255 : static_cast<unsigned char>(input[0]);
    const std::string answer = input.empty() ? std::string() : input.substr(1);
    server->Script(take, answer, (stopAfterSeconds + 5) * 1000);

    FormSubmission form;
    const wxString inc = wxString::FromUTF8(incomplete), sub = wxString::FromUTF8(submitted);
    if (form.Prepare(inc + "/Job.i", "Job.i", inc, sub) != FormSubmission::Prepared::Frozen) {
        fail("the form could not be frozen");
        return result;
    }
    wxHTTPBuilder upload;
    upload.InitContentTypes();
    for (const UploadPart& part : form.Parts("uploaded")) {
        upload.SetValue(part.field, part.path, wxHTTPBuilder::wxHTTP_TYPE_FILE);
        upload.SetFileSource(part.field, part.source);
    }
    // As the forms manager sends it: the log keeps the answer's head.
    upload.StoreEveryReply(true);
    upload.SetMaxReplyBytes(serverproto::kMaxUploadReplyBytes, wxHTTPBuilder::OverLimit::KeepHead);
    {
        // An answer that leaves the client waiting to send into a link nobody reads (a "100 Continue"
        // and no more) holds it as long as the user lets it; here a Cancel ends it.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(m);
            if (!cv.wait_for(lock, std::chrono::seconds(stopAfterSeconds), [&] { return done; }))
                upload.stop = true;
        });
        upload.SaveRequest(wxString::Format("http://127.0.0.1:%d/forms/manager/uploadSubmittedForms.php",
                                            server->Port()),
                           wxString::FromUTF8(log));
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_all();
        watchdog.join();
    }
    server->ReleaseHeld();
    result.outcome = upload.GetOutcome();
    result.bodyTaken = server->Taken();
    result.log = qfuzz::GetFile(log);
    const wxHTTPOutcome& o = result.outcome;

    if (UploadAccepted(o))
        result.moved = form.Complete() == FormSubmission::Completed::Moved;
    else
        form.Drop();

    // The log holds the answer when it came whole, else what it held.
    if (o.replyStored) {
        if (answer.find(result.log) == std::string::npos)
            fail("the log holds something that is not a piece of the answer");
        if (result.log.size() > serverproto::kMaxUploadReplyBytes)
            fail("the log holds more than the head of the answer");
    } else if (result.log != "previous") {
        fail("an answer that was not stored changed the log");
    }
    if (result.moved) {
        if (o.status < 200 || o.status >= 300 || !HasStatusLine(answer, o.status))
            fail("moved without a 2xx status line in the answer");
        if (!o.BodyComplete() || o.bodySize <= static_cast<long long>(instance.size() + picture.size()))
            fail("moved without every byte of the body sent");
        if (o.cancelled)
            fail("moved after a cancel");
        if (qfuzz::GetFile(submitted + "/Job.i") != instance || qfuzz::GetFile(submitted + "/Job_sig.gif") != picture)
            fail("what moved is not what was sent");
        if (Exists(incomplete + "/Job.i") || Exists(incomplete + "/Job_sig.gif"))
            fail("the form is in both folders");
    } else {
        if (qfuzz::GetFile(incomplete + "/Job.i") != instance || qfuzz::GetFile(incomplete + "/Job_sig.gif") != picture)
            fail("a form that did not move is not whole among the incomplete forms");
        if (Exists(submitted + "/Job.i") || Exists(submitted + "/Job_sig.gif"))
            fail("a form that did not move is among the submitted forms");
    }
    // The server that took clearly less than the body did not get the form.
    if (result.moved && result.bodyTaken + kKernelSlack < static_cast<unsigned long long>(o.bodySize))
        fail("moved though the server took only part of the body");
    if (HasHidden(incomplete) || HasHidden(submitted) || HasHidden(folder))
        fail("a frozen copy or temporary file was left behind");
    return result;
}

} // namespace uploadcheck
