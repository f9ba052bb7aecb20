// The baseline of the HTTP benchmark: one request with libcurl alone, shaped like the kit's (same curl
// receive and upload buffers, same multipart framing; the reply, undecoded, into a temporary file beside
// the target in writes of 256 KB from a buffer of its own, handed to the disk every 8 MB, synced and
// renamed over the target, as the kit stores it),
// and nothing else: the limit of this path. Prints the seconds the transfer took.
// Usage: http_bench_libcurl download URL FILE | upload URL FILE
#include <curl/curl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long kCurlBuffer = 512 * 1024;     // the kit's CURLOPT_BUFFERSIZE and CURLOPT_UPLOAD_BUFFERSIZE
constexpr size_t kFileBuffer = 256 * 1024;   // the kit's reply file buffer
constexpr off64_t kWritebackStep = 8 * 1024 * 1024;   // the kit's early writeback

size_t WriteToFile(char* data, size_t size, size_t n, void* out) {
    return std::fwrite(data, 1, size * n, static_cast<FILE*>(out));
}

// The reply file: the kit's way, write(2) in blocks of up to 256 KB gathered in a buffer of its own.
struct Reply {
    int fd = -1;
    std::vector<char> buffer;
    bool ok = true;
    off64_t written = 0, flushing = 0;
    bool Flush() {
        size_t done = 0;
        while (ok && done < buffer.size()) {
            const ssize_t w = write(fd, buffer.data() + done, buffer.size() - done);
            ok = w > 0;
            done += ok ? static_cast<size_t>(w) : 0;
        }
        written += static_cast<off64_t>(done);
        if (written - flushing >= kWritebackStep) {
            sync_file_range(fd, flushing, written - flushing, SYNC_FILE_RANGE_WRITE);
            flushing = written;
        }
        buffer.clear();
        return ok;
    }
};

size_t WriteToReply(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<Reply*>(user);
    const size_t bytes = size * n;
    if (r->buffer.size() + bytes > kFileBuffer && !r->Flush())
        return 0;
    r->buffer.insert(r->buffer.end(), data, data + bytes);
    if (r->buffer.size() >= kFileBuffer && !r->Flush())
        return 0;
    return bytes;
}

// The multipart body: framing text, the file's bytes, framing text.
struct Body {
    std::string head, tail;
    FILE* file = nullptr;
    size_t headDone = 0, tailDone = 0;
    bool fileDone = false;
};

size_t ReadBody(char* buffer, size_t size, size_t n, void* user) {
    auto* b = static_cast<Body*>(user);
    const size_t room = size * n;
    if (b->headDone < b->head.size()) {
        const size_t k = std::min(room, b->head.size() - b->headDone);
        std::memcpy(buffer, b->head.data() + b->headDone, k);
        b->headDone += k;
        return k;
    }
    if (!b->fileDone) {
        const size_t got = std::fread(buffer, 1, room, b->file);
        if (got > 0)
            return got;
        if (std::ferror(b->file))
            return CURL_READFUNC_ABORT;
        b->fileDone = true;
    }
    const size_t k = std::min(room, b->tail.size() - b->tailDone);
    std::memcpy(buffer, b->tail.data() + b->tailDone, k);
    b->tailDone += k;
    return k;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "download") != 0 && std::strcmp(argv[1], "upload") != 0)) {
        std::fprintf(stderr, "Usage: %s download|upload URL FILE\n", argv[0]);
        return 2;
    }
    const bool download = std::strcmp(argv[1], "download") == 0;
    const auto t0 = std::chrono::steady_clock::now();
    curl_global_init(CURL_GLOBAL_DEFAULT);

    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept:");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, argv[2]);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "wxHTTPBuilder/1.2");
    curl_easy_setopt(curl, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kCurlBuffer);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kCurlBuffer);

    FILE* out = nullptr;
    Reply reply;
    Body body;
    const std::string part = std::string(argv[3]) + ".part";
    if (download) {
        reply.fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (reply.fd < 0)
            return 1;
        reply.buffer.reserve(kFileBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToReply);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    } else {
        struct stat st {};
        body.file = std::fopen(argv[3], "rb");
        if (!body.file || fstat(fileno(body.file), &st) != 0)
            return 1;
        const std::string boundary = "--------------------------Qv7hT2kLm9xRa4";
        body.head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"uploaded\"; filename=\"" +
                    std::string(argv[3]) + "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
        body.tail = "\r\n--" + boundary + "--\r\n";
        headers = curl_slist_append(headers, ("Content-Type: multipart/form-data; boundary=" + boundary).c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(body.head.size() + static_cast<size_t>(st.st_size) + body.tail.size()));
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, &body);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteToFile);
        out = std::fopen("/dev/null", "wb");
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    bool closed;
    if (download) {
        closed = reply.Flush() && fsync(reply.fd) == 0;
        closed = close(reply.fd) == 0 && closed && std::rename(part.c_str(), argv[3]) == 0;
    } else {
        closed = out && std::fclose(out) == 0;
    }
    if (body.file)
        std::fclose(body.file);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    curl_global_cleanup();
    std::printf("%.6f\n", seconds);
    return rc == CURLE_OK && status >= 200 && status < 300 && closed ? 0 : 1;
}
