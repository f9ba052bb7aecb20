/*
 * Serves scripted HTTP replies on a loopback port for tests, and relays requests as a forward
 * proxy. The constructor binds a kernel-chosen port and starts an accept thread; each connection
 * gets a worker thread that reads one request, records its head and leading body bytes, takes the
 * next queued Reply (a plain 200 "OK" when the queue is empty) and plays it back. Replies are
 * built by static makers and copy-returning modifiers, and can be paced by a shared ReplyGate that
 * the test thread opens step by step while the worker waits on its condition variable. Stop ends
 * the accept loop first, then shuts open sockets and joins the workers.
 */
#include "tests/support/FixtureHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

namespace qtest {

namespace {

// Reason phrase for the status line; codes not listed get the word "Status", e.g. 418 yields
// "HTTP/1.1 418 Status".
const char* Reason(int code) {
    switch (code) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    default: return "Status";
    }
}

// Waits up to ms for fd to become readable; false on timeout.
bool WaitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Value of a header in a raw head ("" when absent), name compared without case.
std::string HeaderValue(const std::string& head, const std::string& name) {
    // Scans line by line, dropping a trailing CR, and returns the first line whose lowercased
    // start equals "name:" with leading spaces removed; "content-length:  12" gives "12".
    std::istringstream in(head);
    std::string line;
    std::string want = Lower(name) + ":";
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (Lower(line.substr(0, want.size())) == want) {
            std::string v = line.substr(want.size());
            v.erase(0, v.find_first_not_of(' '));
            return v;
        }
    }
    return std::string();
}

} // namespace

// Deterministic letter for position i, e.g. 0 gives 'a', 1 gives 'h' and 4 gives 'c' (28 % 26 =
// 2), so tests can compare received bytes against it.
char PatternByte(uint64_t i) { return static_cast<char>('a' + (i * 7 + i / 251) % 26); }

namespace {
constexpr size_t kGeneratedBlock = 256 * 1024;
} // namespace

// Positions wrap at kGeneratedBlock, so byte 262144 equals byte 0; Play relies on this to send
// large bodies by repeating one cached block.
std::string GeneratedBytes(uint64_t n) {
    std::string s(n, ' ');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = PatternByte(i % kGeneratedBlock);
    return s;
}

// Encodes three bytes into four characters at a time; one leftover byte gives two characters plus
// "==", two leftover bytes give three characters plus "=".
std::string Base64(const std::string& in) {
    static const char tbl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += tbl[v >> 18 & 63]; out += tbl[v >> 12 & 63]; out += tbl[v >> 6 & 63]; out += tbl[v & 63];
    }
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += tbl[v >> 18 & 63]; out += tbl[v >> 12 & 63]; out += "==";
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += tbl[v >> 18 & 63]; out += tbl[v >> 12 & 63]; out += tbl[v >> 6 & 63]; out += '=';
    }
    return out;
}

// Lets the head out but no body bytes: Allowed becomes headBytes.
void ReplyGate::ReleaseHead() {
    std::lock_guard<std::mutex> lock(mutex);
    headOut = true;
    changed.notify_all();
}

// Adds n body bytes to the allowance and frees the head too; calls add up, e.g. a 40-byte head
// with ReleaseBody(100) twice allows 240 bytes.
void ReplyGate::ReleaseBody(uint64_t n) {
    std::lock_guard<std::mutex> lock(mutex);
    headOut = true;
    bodyBytes += n;
    changed.notify_all();
}

// Reads the fields without locking, so callers must hold mutex; returns 0 until the head is
// released, headBytes plus released body bytes after that, and no limit after Open.
uint64_t ReplyGate::Allowed() const {
    if (all)
        return UINT64_MAX;
    return headOut ? headBytes + bodyBytes : 0;
}

void ReplyGate::Open() {
    std::lock_guard<std::mutex> lock(mutex);
    all = true;
    changed.notify_all();
}

bool ReplyGate::Held() const {
    std::lock_guard<std::mutex> lock(mutex);
    return held;
}

uint64_t ReplyGate::Sent() const {
    std::lock_guard<std::mutex> lock(mutex);
    return sent;
}

bool ReplyGate::Ended() const {
    std::lock_guard<std::mutex> lock(mutex);
    return ended;
}

bool ReplyGate::WaitHeld(int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return held; });
}

bool ReplyGate::WaitEnded(int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return ended; });
}

// Called by Play before the first byte, recording the head size that later allowances are measured
// from.
void ReplyGate::SetHeld(uint64_t headSize) {
    std::lock_guard<std::mutex> lock(mutex);
    headBytes = headSize;
    held = true;
    changed.notify_all();
}

void ReplyGate::SetSent(uint64_t n) {
    std::lock_guard<std::mutex> lock(mutex);
    sent = n;
    changed.notify_all();
}

void ReplyGate::SetEnded() {
    std::lock_guard<std::mutex> lock(mutex);
    ended = true;
    changed.notify_all();
}

// Returns the allowance once it passes sentSoFar; returns sentSoFar itself, which tells Play to
// give up, when the server stops or the client closes or errors.
uint64_t ReplyGate::WaitAllowance(uint64_t sentSoFar, int fd, const std::function<bool()>& stop) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Short slices: the client's close and the server's stop are noticed while holding.
            changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return Allowed() > sentSoFar; });
            if (Allowed() > sentSoFar)
                return Allowed();
        }
        if (stop())
            return sentSoFar;
        // A held reply still notices the client going away (a cancelled transfer closes its link).
        pollfd p{fd, POLLIN, 0};
        // Data or hang-up on the socket: a peek of 0 bytes or a hard error means the client is
        // gone.
        if (poll(&p, 1, 0) > 0) {
            char c;
            ssize_t r = recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || (p.revents & (POLLHUP | POLLERR)))
                return sentSoFar;
            if (r > 0)
                recv(fd, &c, 1, 0);  // bytes after the request are not ours to keep
        }
    }
}

// Copy of this reply paced by g; the gate can be shared with the test that releases it.
Reply Reply::HeldBy(std::shared_ptr<ReplyGate> g) const {
    Reply r = *this;
    r.gate = std::move(g);
    return r;
}

// Copy that answers once bodyBytes of the request body have been read, leaving the rest unread.
Reply Reply::AfterBody(uint64_t bodyBytes) const {
    Reply r = *this;
    r.answerAfterBody = static_cast<int64_t>(bodyBytes);
    return r;
}

Reply Reply::Ok(const std::string& body) { return Status(200, body); }

// extraHeaders is inserted as is before Connection, so each of its lines must end in CRLF;
// Content-Length is the body's size.
Reply Reply::Status(int code, const std::string& body, const std::string& extraHeaders) {
    Reply r;
    r.head = "HTTP/1.1 " + std::to_string(code) + " " + Reason(code) + "\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n";
    r.body = body;
    return r;
}

// Each chunk is its size in hex, CRLF, the data, CRLF, e.g. a 26-byte chunk starts "1a\r\n"; the
// zero chunk ends the body.
Reply Reply::Chunked(const std::vector<std::string>& chunks) {
    Reply r;
    r.head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (const auto& c : chunks) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", c.size());
        r.body += size + c + "\r\n";
    }
    r.body += "0\r\n\r\n";
    return r;
}

Reply Reply::NoLength(const std::string& body) {
    Reply r;
    r.head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
    r.body = body;
    return r;
}

// Empty head: the body bytes are sent raw, with no status line or headers.
Reply Reply::NoStatusLine(const std::string& body) {
    Reply r;
    r.body = body;
    return r;
}

// Declares declaredLength bytes but stops after the head and sentBytes of them; Dropped(100, 30)
// sends the head and 30 pattern bytes, then Serve shuts the socket down.
Reply Reply::Dropped(size_t declaredLength, size_t sentBytes) {
    Reply r;
    r.head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(declaredLength) + "\r\n\r\n";
    for (size_t i = 0; i < declaredLength; ++i)
        r.body += PatternByte(i);
    r.dropAfter = static_cast<int64_t>(r.head.size() + sentBytes);
    return r;
}

// Serve reads the request and then holds the connection without writing anything.
Reply Reply::Never() {
    Reply r;
    r.neverAnswer = true;
    return r;
}

// The body is not stored: Play produces the generated pattern after the head, so large sizes cost
// no memory.
Reply Reply::Big(uint64_t bytes) {
    Reply r;
    r.head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\nConnection: close\r\n\r\n";
    r.generatedBytes = bytes;
    return r;
}

// A Big body of count pieces; Play sends the head at once and each piece after a pause, e.g.
// Slow(1000, 3, 50) sends three 1000-byte pieces, each after 50 ms.
Reply Reply::Slow(size_t pieceSize, int count, int delayMs) {
    Reply r = Big(pieceSize * static_cast<uint64_t>(count));
    r.pieceSize = pieceSize;
    r.pieceDelayMs = delayMs;
    return r;
}

// Port 0 lets the kernel pick a free loopback port, read back with getsockname; if bind or listen
// fails, listenFd is -1 and no accept thread starts.
FixtureHttpServer::FixtureHttpServer() {
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd, 64) != 0) {
        close(listenFd);
        listenFd = -1;
        return;
    }
    socklen_t len = sizeof addr;
    getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    acceptThread = std::thread([this] { AcceptLoop(); });
}

FixtureHttpServer::~FixtureHttpServer() { Stop(); }

// exchange makes a second call return at once. The accept thread is joined before sockets are
// shut, so no worker is added while workers is walked; shutdown ends reads and sends on open links
// so the joins finish.
void FixtureHttpServer::Stop() {
    if (stopping.exchange(true))
        return;
    if (acceptThread.joinable())
        acceptThread.join();
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (int fd : openFds)
            shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : workers)
        if (t.joinable())
            t.join();
    if (listenFd >= 0)
        close(listenFd);
}

std::string FixtureHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void FixtureHttpServer::Push(const Reply& reply) {
    std::lock_guard<std::mutex> lock(mutex);
    script.push_back(reply);
}

size_t FixtureHttpServer::RequestCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return requests.size();
}

std::string FixtureHttpServer::Request(size_t i) const {
    std::lock_guard<std::mutex> lock(mutex);
    return i < requests.size() ? requests[i] : std::string();
}

uint64_t FixtureHttpServer::BodyBytes(size_t i) const {
    std::lock_guard<std::mutex> lock(mutex);
    return i < bodyBytes.size() ? bodyBytes[i] : 0;
}

bool FixtureHttpServer::WaitForRequests(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests.size() >= n; });
}

// Polls the listener in 50 ms slices so stopping is seen promptly; each accepted link gets a
// worker thread and an index counted from 0.
void FixtureHttpServer::AcceptLoop() {
    while (!stopping.load()) {
        if (!WaitReadable(listenFd, 50))
            continue;
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        size_t index = connections.fetch_add(1);
        // The lock spans adding the fd and starting the worker, so the new worker cannot take
        // mutex until both are recorded.
        std::lock_guard<std::mutex> lock(mutex);
        openFds.push_back(fd);
        workers.emplace_back([this, fd, index] {
            Serve(fd, index);
            {
                // The fd leaves openFds under the lock before it is closed, so Stop never shuts
                // down a descriptor number that was closed and reused.
                std::lock_guard<std::mutex> inner(mutex);
                openFds.erase(std::remove(openFds.begin(), openFds.end(), fd), openFds.end());
                close(fd);
            }
            finished.fetch_add(1);
            changed.notify_all();
        });
    }
}

// Loops over partial sends; MSG_NOSIGNAL turns a write to a closed peer into an error instead of
// SIGPIPE.
bool FixtureHttpServer::SendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Reads until the blank line ending the head; a close or error before that records nothing and
// returns false. The body is then read up to Content-Length, readLimit or the client's close,
// whichever comes first; the record keeps the head and at most bodyLimit body bytes, while
// bodyBytes counts every body byte read.
bool FixtureHttpServer::ReadRequest(int fd, size_t, bool readBody, std::string* headOut, uint64_t readLimit) {
    std::string raw;
    char buf[65536];
    size_t headEnd = std::string::npos;
    while (headEnd == std::string::npos) {
        if (Stopping())
            return false;
        if (!WaitReadable(fd, 50))
            continue;
        ssize_t r = recv(fd, buf, sizeof buf, 0);
        if (r <= 0)
            return false;
        raw.append(buf, static_cast<size_t>(r));
        headEnd = raw.find("\r\n\r\n");
    }
    std::string head = raw.substr(0, headEnd + 4);
    if (headOut)
        *headOut = head;
    uint64_t length = 0;
    std::string cl = HeaderValue(head, "Content-Length");
    if (!cl.empty())
        length = std::stoull(cl);
    uint64_t have = raw.size() - head.size();
    size_t firstBody = std::min<size_t>(raw.size() - head.size(), bodyLimit);
    std::string record = raw.substr(0, head.size() + firstBody);
    while (readBody && have < length && have < readLimit) {
        if (Stopping())
            return false;
        if (!WaitReadable(fd, 50))
            continue;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buf, readLimit - have));
        ssize_t r = recv(fd, buf, want, 0);
        if (r <= 0)
            break;
        size_t room = record.size() - head.size() < bodyLimit ? bodyLimit - (record.size() - head.size()) : 0;
        record.append(buf, std::min<size_t>(room, static_cast<size_t>(r)));
        have += static_cast<uint64_t>(r);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(record);
        bodyBytes.push_back(have);
    }
    changed.notify_all();
    return true;
}

void FixtureHttpServer::Serve(int fd, size_t) {
    Reply reply;
    std::string head;
    uint64_t readLimit = UINT64_MAX;
    {
        // A reply that comes before the whole body says so up front (one request at a time).
        std::lock_guard<std::mutex> lock(mutex);
        if (!script.empty() && script.front().answerAfterBody >= 0)
            readLimit = static_cast<uint64_t>(script.front().answerAfterBody);
    }
    // The reply is taken in the order the requests arrive, not the connections.
    if (!ReadRequest(fd, 0, true, &head, readLimit))
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // With the script empty, every request gets 200 "OK".
        if (!script.empty()) {
            reply = script.front();
            script.erase(script.begin());
        } else {
            reply = Reply::Ok("OK");
        }
    }
    if (reply.neverAnswer) {
        // Hold the link, reading whatever comes, until the client or the server ends it.
        char buf[4096];
        while (!Stopping()) {
            if (WaitReadable(fd, 50) && recv(fd, buf, sizeof buf, 0) <= 0)
                break;
        }
        return;
    }
    // false when the reply was not sent in full: the server stopped, the gate gave up or a send
    // failed.
    const bool whole = Play(fd, reply);
    if (reply.gate)
        reply.gate->SetEnded();
    if (!whole)
        return;
    // Dropped replies end both directions right after their cut, so the client sees the link end
    // mid-body.
    if (reply.dropAfter >= 0) {
        shutdown(fd, SHUT_RDWR);
        return;
    }
    if (reply.answerAfterBody >= 0) {
        // Nothing more is read, so the client cannot send the rest; its close ends the link.
        while (!Stopping()) {
            pollfd p{fd, POLLRDHUP, 0};
            if (poll(&p, 1, 50) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
                break;
        }
        return;
    }
    // Half-close so the client sees end of stream; reading then goes on until the client closes, a
    // second passes in silence or the server stops.
    shutdown(fd, SHUT_WR);
    // Let the client read to the end before the socket goes.
    char buf[4096];
    while (!Stopping() && WaitReadable(fd, 1000) && recv(fd, buf, sizeof buf, 0) > 0) {
    }
}

// The gate, when set, caps each round at its allowance; pieceSize caps each round at one piece
// once the fixed part is out; otherwise everything goes in one round.
bool FixtureHttpServer::Play(int fd, const Reply& reply) {
    // The reply as one stream: head, body, then the generated bytes (the first 256 KiB of the
    // pattern, repeated); a dropped link ends it early.
    const std::string fixed = reply.head + reply.body;
    uint64_t total = fixed.size() + reply.generatedBytes;
    if (reply.dropAfter >= 0)
        total = std::min<uint64_t>(total, static_cast<uint64_t>(reply.dropAfter));
    static const std::string block = GeneratedBytes(kGeneratedBlock);
    if (reply.gate)
        reply.gate->SetHeld(reply.head.size());
    uint64_t sent = 0;
    while (sent < total) {
        if (Stopping())
            return false;
        uint64_t limit = total;
        if (reply.gate) {
            limit = std::min(total, reply.gate->WaitAllowance(sent, fd, [this] { return Stopping(); }));
            if (limit <= sent)
                return false;
        }
        if (reply.pieceSize > 0) {
            // A slow body: the fixed part at once, then pieces with a pause before each.
            if (sent < fixed.size()) {
                limit = std::min<uint64_t>(limit, fixed.size());
            } else {
                limit = std::min<uint64_t>(limit, sent + reply.pieceSize);
                if (reply.pieceDelayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(reply.pieceDelayMs));
            }
        }
        while (sent < limit) {
            const char* from;
            size_t n;
            if (sent < fixed.size()) {
                from = fixed.data() + sent;
                n = static_cast<size_t>(std::min<uint64_t>(fixed.size() - sent, limit - sent));
            } else {
                // Offset within the generated part, wrapped to the block, e.g. 300000 bytes past
                // the fixed part reads from offset 37856.
                const uint64_t at = (sent - fixed.size()) % block.size();
                from = block.data() + at;
                n = static_cast<size_t>(std::min<uint64_t>(block.size() - at, limit - sent));
            }
            if (!SendAll(fd, from, n))
                return false;
            sent += n;
            if (reply.gate)
                reply.gate->SetSent(sent);
        }
    }
    return true;
}

FixtureProxy::~FixtureProxy() { Stop(); }

// Stores the expected Proxy-Authorization value: user "u" and password "p" give "Basic " followed
// by the Base64 of "u:p".
void FixtureProxy::RequireAuth(const std::string& user, const std::string& password) {
    expectedAuth = "Basic " + Base64(user + ":" + password);
}

void FixtureProxy::Serve(int fd, size_t) {
    std::string head;
    if (!ReadRequest(fd, 0, true, &head))
        return;
    size_t index = RequestCount() - 1;
    std::string raw = Request(index);
    // A missing or different header gets a 407 with a Basic challenge and nothing is relayed.
    if (!expectedAuth.empty() && HeaderValue(head, "Proxy-Authorization") != expectedAuth) {
        std::string r = "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"fixture\"\r\n"
                        "Content-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(fd, r.data(), r.size());
        return;
    }
    // "METHOD http://host:port/path HTTP/1.1"
    size_t sp1 = head.find(' ');
    size_t sp2 = head.find(' ', sp1 + 1);
    size_t lineEnd = head.find("\r\n");
    std::string method = head.substr(0, sp1);
    std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string version = head.substr(sp2 + 1, lineEnd - sp2 - 1);
    if (target.compare(0, 7, "http://") != 0) {
        std::string r = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(fd, r.data(), r.size());
        return;
    }
    std::string rest = target.substr(7);
    size_t slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    std::string host = hostPort;
    int originPort = 80;
    size_t colon = hostPort.rfind(':');
    if (colon != std::string::npos) {
        host = hostPort.substr(0, colon);
        originPort = std::atoi(hostPort.c_str() + colon + 1);
    }
    int up = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(originPort));
    // Only numeric IPv4 hosts and the name localhost can be reached; inet_pton rejects other
    // names, which get 502 like a refused connect.
    if (inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &addr.sin_addr) != 1 ||
        connect(up, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(up);
        std::string r = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(fd, r.data(), r.size());
        return;
    }
    // Origin form, without the proxy's own headers.
    std::string out = method + " " + path + " " + version + "\r\n";
    std::istringstream lines(head.substr(lineEnd + 2));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        std::string low = Lower(line);
        // Proxy-* headers and the client's Connection header are not forwarded; a fixed
        // Connection: close is added instead.
        if (low.rfind("proxy-", 0) == 0 || low.rfind("connection:", 0) == 0)
            continue;
        out += line + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    out += raw.substr(std::min(raw.size(), head.size()));
    SendAll(up, out.data(), out.size());
    char buf[65536];
    // Relays the origin's answer unchanged until the origin closes, a send to the client fails or
    // the server stops.
    while (!Stopping()) {
        if (!WaitReadable(up, 50))
            continue;
        ssize_t r = recv(up, buf, sizeof buf, 0);
        if (r <= 0)
            break;
        if (!SendAll(fd, buf, static_cast<size_t>(r)))
            break;
    }
    close(up);
}

} // namespace qtest
