/*
 * Sends one HTTP request through libcurl for a wxHTTPBuilder and reports it as a wxHTTPOutcome.
 * Perform builds the address from the GET fields and runs a short-lived CurlRequest. Its Prepare
 * sets the address check, proxy, headers, body and reply file in a fixed order. Transfer then
 * drives a multi handle while the callbacks stream the body out of a BodySource, write the reply
 * through an AtomicFile and watch the builder's stop flag. Classify maps libcurl's result, the
 * status line and the limits onto one error. Run commits the reply file only for an outcome worth
 * keeping.
 */
#include "kits/http/HttpBuilder.h"

#include "kits/file/AtomicFile.h"
#include "kits/http/UrlEncoding.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kUserAgent = "wxHTTPBuilder/1.2";
const long kBufferSize = 512 * 1024;

// curl_global_init runs once per process, on the first builder constructed, from whatever thread
// that happens on.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Header text without line breaks or other controls, as UTF-8.
std::string HeaderSafe(const wxString& text) {
    // Every byte below 0x20 and the byte 0x7F are dropped, so a value cannot end a header line
    // early. Bytes from 0x80 up pass, so UTF-8 stays intact.
    std::string out;
    for (unsigned char c : text.utf8_string())
        if (c >= 0x20 && c != 0x7F)
            out += static_cast<char>(c);
    return out;
}

// A field name or file name as a quoted part-header parameter.
std::string QuotedParam(const wxString& text) { return httpenc::QuotedParamSafe(wxHTTPBuilder::AsciiOnly(text)); }

// Standard Base64 with "=" padding, three input bytes to four output characters. For example, a
// 4-byte input gives one full group and one trailing byte, so 8 characters ending in "==".
std::string Base64(const std::string& in) {
    static const char tbl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        out += tbl[v >> 18 & 63]; out += tbl[v >> 12 & 63]; out += tbl[v >> 6 & 63]; out += tbl[v & 63];
    }
    // One byte left over gives two characters and "=="; two give three and "=". A length that
    // divides by three needs neither branch.
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        out += tbl[v >> 18 & 63]; out += tbl[v >> 12 & 63]; out += "==";
    } else if (i + 2 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        out += tbl[v >> 18 & 63]; out += tbl[v >> 12 & 63]; out += tbl[v >> 6 & 63]; out += '=';
    }
    return out;
}

// Host and port of an address as written ("host" or "host:port"), without user part.
wxString ServerOf(const wxString& url) {
    int p = url.Find("://");
    if (p == wxNOT_FOUND)
        return wxString();
    wxString rest = url.Mid(p + 3);
    size_t end = rest.find_first_of("/?#");
    wxString auth = end == wxString::npos ? rest : rest.Left(end);
    int at = auth.Find('@', true);
    return at == wxNOT_FOUND ? auth : auth.Mid(at + 1);
}

// Host of an address: after "//", before the next "/", "?" or "#", without user part and port.
wxString HostOf(const wxString& url) {
    const wxString server = ServerOf(url);
    // A bracketed literal keeps its colons: "[::1]:80" gives "::1". Without a closing bracket the
    // whole text is returned unchanged.
    if (server.StartsWith("[")) {
        int close = server.Find(']');
        return close == wxNOT_FOUND ? server : server.Mid(1, close - 1);
    }
    // The first colon ends the host, so "h:8080" gives "h".
    int colon = server.Find(':');
    return colon == wxNOT_FOUND ? server : server.Left(colon);
}

// The status a status line names: "HTTP/", a version, blanks, then three digits that end the word;
// -1 when it names none.
long StatusOfLine(const std::string& line) {
    // For "HTTP/1.1 200 OK" the first blank is at 8 and the code starts at 9. Line[12] is a blank,
    // so the value is 200.
    size_t at = line.find(' ');
    if (line.compare(0, 5, "HTTP/") != 0 || at == std::string::npos)
        return -1;
    while (at < line.size() && line[at] == ' ')
        ++at;
    // The three digits must end the line or be followed by a blank. "HTTP/1.1 2000" is refused,
    // while "HTTP/1.1 200" is taken.
    if (at + 3 > line.size() || (at + 3 < line.size() && line[at + 3] != ' '))
        return -1;
    long code = 0;
    for (size_t i = at; i < at + 3; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return -1;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

// A status that fails the request (0: a reply without status line, which is taken).
bool FailingStatus(long status) { return status != 0 && (status < 100 || status >= 400); }

// The proxy's port: 0 stands for the standard HTTP port.
long ProxyPort(const wxProxySettings& proxy) { return proxy.proxyPort == 0 ? 80L : proxy.proxyPort; }

// Scheme, then "//", then a host: anything else cannot be sent.
bool UrlCanBeSplit(const wxString& url) {
    int colon = url.Find(':');
    if (colon <= 0 || url.Mid(colon, 3) != "://")
        return false;
    return !HostOf(url).empty();
}

// Owners of libcurl's handles for the time of one request.
struct EasyCleanup {
    // These deleters let unique_ptr free the handles on every return path of a request.
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiCleanup {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};

// Owns the libcurl header list: it is freed when the request object goes, after the easy handle
// that points at it.
class HeaderList {
public:
    HeaderList() = default;
    ~HeaderList() { curl_slist_free_all(list); }
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
    curl_slist* Get() const { return list; }

private:
    curl_slist* list = nullptr;
};

// The easy handle on the multi handle while the transfer runs.
class Attachment {
public:
    // The easy handle is removed from the multi handle at scope exit, whatever way Transfer leaves
    // its loop. Both handles must outlive this object.
    Attachment(CURLM* multi, CURL* easy) : multi(multi), easy(easy) { curl_multi_add_handle(multi, easy); }
    ~Attachment() { curl_multi_remove_handle(multi, easy); }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

private:
    CURLM* multi;
    CURL* easy;
};

// One request of a builder on libcurl, in named steps. The callbacks of libcurl work on it.
class CurlRequest {
public:
    // One instance serves one request only. Perform makes a fresh one for each call.
    CurlRequest(wxHTTPBuilder& builder, const wxString& url) : builder(builder), url(url) {}
    // Runs it; the reply body goes to *saveTo, or is only counted without one.
    wxHTTPOutcome Run(const wxString* saveTo);

    // libcurl calls these with the CurlRequest as its user pointer, on the thread that runs
    // Transfer.
    static size_t OnWrite(char* data, size_t size, size_t n, void* user);
    static size_t OnHeader(char* data, size_t size, size_t n, void* user);
    static size_t OnRead(char* buffer, size_t size, size_t n, void* user);
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

private:
    wxHTTPOutcome Prepare(const wxString* saveTo);
    bool ChooseProxy();
    void SetOptions();
    void SetProxy();
    void SetHeaders();
    bool SetBody();
    // Sets *cancelled when the builder's stop flag ended the transfer.
    CURLcode Transfer(bool* cancelled);
    wxHTTPOutcome Classify(CURLcode rc, bool cancelled) const;
    wxString ProxyName() const;

    wxHTTPBuilder& builder;
    const wxString url;
    bool viaProxy = false;
    // libcurl writes its message for a failure here. Classify prefers it to the generic text for
    // the result code.
    char errbuf[CURL_ERROR_SIZE] = "";
    HeaderList headers;
    // Holds the open files and framing of a POST body, fixed before the transfer starts.
    wxHTTPBuilder::BodySource body;
    bool sendsBody = false;
    filekit::AtomicFile reply;   // dropped unless committed
    bool storesReply = false;
    bool writeFailed = false;
    uint64_t replyBytes = 0;  // body bytes taken so far
    bool tooLarge = false;
    bool headKept = false;    // KeepHead: the limit was reached and reading stopped there
    std::string statusLine;   // the last status line of the answer ("" for a reply without one)
    // Last, so that they go first: the handles point at the members above.
    std::unique_ptr<CURLM, MultiCleanup> multi{curl_multi_init()};
    std::unique_ptr<CURL, EasyCleanup> easy{curl_easy_init()};
};

// An outcome that carries only an error, libcurl's matching code and an optional detail. Every
// other field keeps its default.
wxHTTPOutcome Failure(wxHTTPError error, int curlResult, const wxString& detail = wxString()) {
    wxHTTPOutcome o;
    o.error = error;
    o.curlResult = curlResult;
    o.detail = detail;
    return o;
}

wxHTTPOutcome CurlRequest::Run(const wxString* saveTo) {
    // A request that fails in Prepare never reaches the network, but its outcome still names the
    // server and proxy.
    wxHTTPOutcome outcome = Prepare(saveTo);
    if (outcome.error != wxHTTPError::None) {
        outcome.server = ServerOf(url);
        outcome.proxy = ProxyName();
        return outcome;
    }
    bool cancelled = false;
    const CURLcode rc = Transfer(&cancelled);
    // When Classify reports a failure, nothing below commits the reply. Unless a branch here
    // commits it, the AtomicFile drops its temporary file when the request goes.
    outcome = Classify(rc, cancelled);
    // Only a stored reply replaces the target: a failed or cancelled request writes nothing, and
    // without StoreEveryReply neither does a refused one.
    const bool keep =
        builder.StoresEveryReply() ? outcome.replyComplete || outcome.replyTruncated : outcome.succeeded;
    if (keep && storesReply) {
        // A failed commit turns a success into WriteFailed. An outcome that had already failed
        // keeps its own error.
        if (reply.Commit()) {
            outcome.replyStored = true;
        } else if (outcome.succeeded) {
            outcome.succeeded = false;
            outcome.error = wxHTTPError::WriteFailed;
            outcome.detail = reply.Error().Text();
        }
    }
    return outcome;
}

// Everything before the transfer; an outcome with an error when the request cannot be made.
wxHTTPOutcome CurlRequest::Prepare(const wxString* saveTo) {
    // The address is checked first, because ChooseProxy reads its host.
    if (!UrlCanBeSplit(url))
        return Failure(wxHTTPError::BadAddress, CURLE_URL_MALFORMAT);
    if (!ChooseProxy())
        return Failure(wxHTTPError::ProxyNotFound, CURLE_COULDNT_RESOLVE_PROXY);
    // unique_ptr members hold null when curl_easy_init or curl_multi_init failed.
    if (!easy || !multi)
        return Failure(wxHTTPError::InitFailed, CURLE_FAILED_INIT);
    SetOptions();
    SetProxy();
    SetHeaders();
    // The body must be built before CURLOPT_HTTPHEADER is set, because SetBody adds the
    // Content-Type line to the header list.
    if (!SetBody()) {
        wxHTTPOutcome o = Failure(wxHTTPError::ReadFailed, CURLE_READ_ERROR, body.RefusedFile());
        o.fileProblem = body.RefusedWhy();
        return o;
    }
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.Get());
    // The stored file keeps the mode of the file it replaces.
    if (saveTo && !reply.Open(*saveTo, filekit::FileMode::KEEP_TARGET))
        return Failure(wxHTTPError::WriteFailed, CURLE_WRITE_ERROR, reply.Error().Text());
    // Set only after Open succeeded, so OnWrite never writes to a file that is not open. The reply
    // file is opened last, so no earlier failure leaves a temporary file behind.
    storesReply = saveTo != nullptr;
    return wxHTTPOutcome();
}

wxString CurlRequest::ProxyName() const {
    if (!viaProxy)
        return wxString();
    const wxProxySettings& proxy = builder.GetProxySettings();
    // Port 0 shows as 80, the port the request actually used.
    return wxString::Format("%s:%ld", proxy.proxyHostname, ProxyPort(proxy));
}

// A proxy is taken unless the host is one of its exceptions; false when it has no host.
bool CurlRequest::ChooseProxy() {
    const wxProxySettings& proxy = builder.GetProxySettings();
    // A proxy without a host name cannot be used, and makes the request fail as ProxyNotFound.
    viaProxy = proxy.useProxy && !proxy.IsException(HostOf(url));
    return !viaProxy || !proxy.proxyHostname.empty();
}

void CurlRequest::SetOptions() {
    CURL* curl = easy.get();
    // Only http and https are accepted. Redirects are not followed, and dot segments in the path
    // are sent unchanged. Transfer and content encodings are not undone, so the body is stored
    // byte for byte as it came. An HTTP/0.9 reply, which has no status line, reports status 0,
    // which FailingStatus lets through.
    curl_easy_setopt(curl, CURLOPT_URL, httpenc::RequestLineSafe(url).c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    // Without signals, name lookups cannot raise SIGALRM in a program that runs requests on
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP09_ALLOWED, 1L);
    // Larger buffers mean fewer callback rounds per megabyte.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    // Progress callbacks must be on for OnProgress to run, which lets stop end a transfer that is
    // still connecting.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // A reply that announces more than the limit is refused before its body comes.
    if (builder.GetMaxReplyBytes() > 0 && builder.GetOverLimit() == wxHTTPBuilder::OverLimit::Refuse)
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(builder.GetMaxReplyBytes()));
}

// The proxy is ours to choose: never one from the environment.
void CurlRequest::SetProxy() {
    CURL* curl = easy.get();
    if (!viaProxy) {
        // An empty proxy turns off any proxy libcurl would take from the environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    const wxProxySettings& proxy = builder.GetProxySettings();
    const std::string proxyUrl = "http://" + HeaderSafe(proxy.proxyHostname) + ":" + std::to_string(ProxyPort(proxy));
    curl_easy_setopt(curl, CURLOPT_PROXY, proxyUrl.c_str());
    // An empty no-proxy list stops libcurl from consulting its environment list. The exceptions
    // were already applied by ChooseProxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    if (proxy.requiresAuth) {
        // libcurl copies the strings; it joins them with ":" and sends them in Base64 as they are.
        const auto [user, password] = wxHTTPBuilder::BasicCredentials(proxy.proxyUsername, proxy.proxyPassword);
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, password.c_str());
    }
}

void CurlRequest::SetHeaders() {
    // A header with an empty value removes libcurl's own header of that name. Removing Expect also
    // means a POST never waits for "100 Continue".
    headers.Add("Accept:");
    headers.Add("Expect:");
    headers.Add("Proxy-Connection:");
    const wxHTTPAuthSettings& auth = builder.authSettings;
    if (auth.authType == wxHTTPAuthSettings::wxHTTP_AUTH_BASIC) {
        const auto [user, password] = wxHTTPBuilder::BasicCredentials(auth.username, auth.password);
        // The credentials go out as Latin-1 or UTF-8 bytes, as BasicCredentials chose, joined by
        // ":" and Base64-encoded.
        headers.Add("Authorization: Basic " + Base64(user + ":" + password));
    }
    const wxString cookies = builder.CookieHeader();
    if (!cookies.empty())
        headers.Add("Cookie: " + HeaderSafe(cookies));
}

// The body is framed on the fly around the files' own bytes. The files are open and their sizes fixed
// before the first byte goes out: a file replaced meanwhile still sends its old bytes, and one cut
// short in place fails the request instead of sending something else.
bool CurlRequest::SetBody() {
    // Only a request with POST, file or multipart fields has a body. A GET sends its fields in the
    // address.
    if (builder.GetMethod() != "POST")
        return true;
    if (builder.IsMultipart()) {
        const wxString boundary = wxHTTPBuilder::MakeBoundary();
        if (!builder.BuildMultipartBody(body, boundary))
            return false;
        // The boundary contains only letters, digits and dashes, so it needs no quoting.
        headers.Add("Content-Type: multipart/form-data; boundary=" + boundary.ToStdString());
    } else {
        body.AddText(builder.UrlEncodedBody());
        headers.Add("Content-Type: application/x-www-form-urlencoded");
    }
    sendsBody = true;
    curl_easy_setopt(easy.get(), CURLOPT_POST, 1L);
    // The length is announced up front from the sizes fixed at open, so the body is sent with a
    // length instead of in chunks.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.Size()));
    curl_easy_setopt(easy.get(), CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(easy.get(), CURLOPT_READDATA, this);
    return true;
}

CURLcode CurlRequest::Transfer(bool* cancelled) {
    Attachment attached(multi.get(), easy.get());
    CURLcode rc = CURLE_OK;
    for (;;) {
        // curl_multi_perform does whatever work is ready and returns. running reaches 0 when the
        // single transfer has ended.
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            // Reads the final message for the easy handle. Its result is the transfer's outcome.
            while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
                if (msg->msg == CURLMSG_DONE)
                    rc = msg->data.result;
            break;
        }
        // Leaving early skips the removal of nothing: the Attachment still detaches the handle and
        // ends the half-done transfer.
        if (builder.stop.load()) {
            *cancelled = true;
            break;
        }
        // A short wait so that stop is seen quickly also while connecting or waiting.
        curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
    }
    // A stop raised inside a callback aborts the transfer with an error code instead of reaching
    // the check above. This test catches that case as a cancel too.
    if (builder.stop.load() && rc != CURLE_OK)
        *cancelled = true;
    return rc;
}

wxHTTPOutcome CurlRequest::Classify(CURLcode rc, bool cancelled) const {
    wxHTTPOutcome o;
    // The status is read even on failure, so a refused oversized reply can still report its
    // status.
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &o.status);
    o.server = ServerOf(url);
    o.proxy = ProxyName();
    if (sendsBody) {
        // What went out on the connection, not what was handed to libcurl: a server that answers
        // and closes early leaves the rest of libcurl's buffer unsent.
        curl_off_t uploaded = 0;
        curl_easy_getinfo(easy.get(), CURLINFO_SIZE_UPLOAD_T, &uploaded);
        o.bodySize = static_cast<long long>(body.Size());
        // For example, with a body of 10,000 bytes of which libcurl reports 4,096 uploaded,
        // bodySent is 4,096 and the body counts as incomplete.
        o.bodySent = std::min<long long>(uploaded, o.bodySize);
    }
    o.cancelled = cancelled;
    if (cancelled) {
        o.curlResult = CURLE_ABORTED_BY_CALLBACK;
        o.error = wxHTTPError::Cancelled;
        return o;
    }
    // A reply over the limit is refused for its size, unless its status refused it already.
    if (rc != CURLE_OK && (tooLarge || rc == CURLE_FILESIZE_EXCEEDED)) {
        o.curlResult = rc;
        // A reply with a failing status, such as 404 with a huge body, is reported for its status
        // rather than its size.
        if (FailingStatus(o.status)) {
            o.error = wxHTTPError::HttpStatus;
        } else {
            o.error = wxHTTPError::TooLarge;
            o.replyLimit = builder.GetMaxReplyBytes();
        }
        return o;
    }
    // Reading stopped at the limit on purpose: what came is the reply, as far as it is kept.
    if (rc == CURLE_WRITE_ERROR && headKept && !writeFailed) {
        rc = CURLE_OK;
        o.replyTruncated = true;
        o.replyLimit = builder.GetMaxReplyBytes();
    }
    if (rc != CURLE_OK) {
        o.curlResult = rc;
        // A failed disk write or body read is named first, because libcurl only sees them as a
        // generic write or read error.
        if (writeFailed) {
            o.error = wxHTTPError::WriteFailed;
            o.detail = reply.Error().Text();
        }
        else if (sendsBody && body.Failed())
            o.error = wxHTTPError::ReadFailed;
        else {
            switch (rc) {
            case CURLE_URL_MALFORMAT:
            case CURLE_UNSUPPORTED_PROTOCOL: o.error = wxHTTPError::BadAddress; break;
            case CURLE_COULDNT_RESOLVE_HOST: o.error = wxHTTPError::HostNotFound; break;
            case CURLE_COULDNT_RESOLVE_PROXY: o.error = wxHTTPError::ProxyNotFound; break;
            case CURLE_COULDNT_CONNECT:
                // A refused connection through a proxy is the proxy's refusal, since the target
                // itself was never contacted.
                o.error = viaProxy ? wxHTTPError::ProxyRefused : wxHTTPError::ConnectFailed;
                break;
            case CURLE_SEND_ERROR: o.error = wxHTTPError::SendFailed; break;
            case CURLE_OPERATION_TIMEDOUT: o.error = wxHTTPError::TimedOut; break;
            case CURLE_RECV_ERROR:
            case CURLE_PARTIAL_FILE:
            case CURLE_GOT_NOTHING: o.error = wxHTTPError::ReplyCut; break;
            default: o.error = wxHTTPError::Other; break;
            }
            o.detail = wxString::FromUTF8(*errbuf ? errbuf : curl_easy_strerror(rc));
        }
        return o;
    }
    // A truncated reply never counts as complete.
    o.replyComplete = !o.replyTruncated;
    // libcurl takes a line such as "HTTP/junk" for a 200; the status is the second word, 3 digits.
    if (!statusLine.empty() && StatusOfLine(statusLine) != o.status) {
        o.error = wxHTTPError::BadStatusLine;
        o.status = 0;
        o.detail = wxString::From8BitData(statusLine.c_str());
        return o;
    }
    // Statuses 1xx to 3xx are taken, so an unfollowed redirect such as 302 counts as a reply.
    if (FailingStatus(o.status)) {
        o.error = wxHTTPError::HttpStatus;
        return o;
    }
    // An answer that came before the whole body is no answer to this request.
    if (!o.BodyComplete()) {
        o.error = wxHTTPError::BodyNotSent;
        return o;
    }
    o.succeeded = true;
    return o;
}

size_t CurlRequest::OnHeader(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<CurlRequest*>(user);
    // Each header line arrives on its own. The status lines of interim replies such as "100
    // Continue" come first, so the last one stored is the final status.
    const size_t bytes = size * n;
    // libcurl takes "http/" in any case; the name is "HTTP" (RFC 9112), which StatusOfLine holds it to.
    if (bytes >= 5 && strncasecmp(data, "HTTP/", 5) == 0) {
        // At most 200 bytes are kept, which is enough for any status the check reads.
        std::string line(data, std::min<size_t>(bytes, 200));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        r->statusLine = line;
    }
    // Returning anything but the full count would make libcurl abort the transfer.
    return bytes;
}

size_t CurlRequest::OnWrite(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<CurlRequest*>(user);
    size_t bytes = size * n;
    // Returning 0 aborts the transfer with a write error, which Transfer then counts as a cancel.
    if (r->builder.stop.load())
        return 0;
    const uint64_t limit = r->builder.GetMaxReplyBytes();
    // For example, with a limit of 1,000, after 900 stored bytes and a chunk of 300, Refuse fails
    // the request. KeepHead stores the first 100 bytes and stops. A chunk that ends exactly at
    // 1,000 is stored whole, and any following chunk keeps 0 bytes.
    if (limit > 0 && r->replyBytes + bytes > limit) {
        if (r->builder.GetOverLimit() == wxHTTPBuilder::OverLimit::Refuse) {
            r->tooLarge = true;
            return 0;
        }
        // The head up to the limit is kept; returning short ends the transfer without reading more.
        const size_t head = static_cast<size_t>(limit - r->replyBytes);
        r->replyBytes += head;
        if (r->storesReply && head > 0 && !r->reply.Write(data, head)) {
            r->writeFailed = true;
            return 0;
        }
        r->builder.received.fetch_add(static_cast<long>(head));
        r->headKept = true;
        return 0;
    }
    // Bytes are counted before the write. A failed write sets writeFailed, and Classify reports it
    // as WriteFailed with the AtomicFile's reason.
    r->replyBytes += bytes;
    if (r->storesReply && !r->reply.Write(data, bytes)) {
        r->writeFailed = true;
        return 0;
    }
    r->builder.received.fetch_add(static_cast<long>(bytes));
    return bytes;
}

size_t CurlRequest::OnRead(char* buffer, size_t size, size_t n, void* user) {
    auto* r = static_cast<CurlRequest*>(user);
    if (r->builder.stop.load())
        return CURL_READFUNC_ABORT;
    // A return of 0 tells libcurl the body is over. A negative value means a file could not give
    // its announced bytes, and aborts the request.
    long got = r->body.Read(buffer, size * n);
    if (got < 0)
        return CURL_READFUNC_ABORT;
    r->builder.sent.fetch_add(got);
    return static_cast<size_t>(got);
}

int CurlRequest::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // Any nonzero return aborts the transfer, so a stop takes effect between data chunks too.
    return static_cast<CurlRequest*>(user)->builder.stop.load() ? 1 : 0;
}

} // namespace

wxHTTPBuilder::wxHTTPBuilder() { GlobalInit(); }

wxHTTPBuilder::~wxHTTPBuilder() = default;

void wxHTTPBuilder::InitContentTypes() {
    contentTypes = {
        {"txt", "text/plain"},       {"html", "text/html"},        {"htm", "text/html"},
        {"gif", "image/gif"},        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
        {"bmp", "image/bmp"},        {"avi", "video/avi"},         {"mpeg", "video/mpeg"},
        {"mpg", "video/mpeg"},       {"pdf", "application/pdf"},   {"zip", "application/zip"},
    };
}

wxString wxHTTPBuilder::GetContentType(const wxString& path) const {
    // Only the part after the last "/" is searched for an extension. For example, "dir/Photo.JPG"
    // gives "image/jpeg", while "README" or an unlisted extension gives
    // "application/octet-stream".
    wxString name = path.AfterLast('/');
    int dot = name.Find('.', true);
    if (dot != wxNOT_FOUND) {
        auto it = contentTypes.find(name.Mid(dot + 1).Lower());
        if (it != contentTypes.end())
            return it->second;
    }
    return "application/octet-stream";
}

bool wxHTTPBuilder::SetValue(const wxString& name, const wxString& value, int type) {
    // A type outside the known range is refused and no field is added.
    if (type < wxHTTP_TYPE_GET || type > wxHTTP_TYPE_COOKIERAW)
        return false;
    bool cookie = type == wxHTTP_TYPE_COOKIE || type == wxHTTP_TYPE_COOKIERAW;
    for (Field& f : fields) {
        // A field with the same name and type gets the new value instead of a second entry. A
        // cookie value takes the first field of that name, whatever its type.
        if (f.name == name && (f.type == type || cookie)) {
            f.value = value;
            if (f.type == wxHTTP_TYPE_FILE)
                fileSources.erase(name);
            return true;
        }
    }
    fields.push_back({name, value, type});
    return true;
}

bool wxHTTPBuilder::SetFileSource(const wxString& name, const wxString& path) {
    // A source is only recorded for an existing file field. The part then reads that path while
    // its filename parameter stays the field's value.
    for (Field& f : fields) {
        if (f.name == name && f.type == wxHTTP_TYPE_FILE) {
            fileSources[name] = path;
            return true;
        }
    }
    return false;
}

std::pair<std::string, std::string> wxHTTPBuilder::BasicCredentials(const wxString& user, const wxString& password) {
    // A character above U+00FF cannot be sent as Latin-1, so the lambda stops and reports false.
    auto latin1 = [](const wxString& text, std::string* out) {
        for (wxUniChar c : text) {
            if (c.GetValue() > 0xFF)
                return false;
            out->push_back(static_cast<char>(c.GetValue()));
        }
        return true;
    };
    std::pair<std::string, std::string> bytes;
    // Both strings go as Latin-1 when both fit, otherwise both as UTF-8. For example, "é" is sent
    // as one byte, but a password containing "€" switches both strings to UTF-8.
    if (latin1(user, &bytes.first) && latin1(password, &bytes.second))
        return bytes;
    return {user.utf8_string(), password.utf8_string()};
}

bool wxHTTPBuilder::IsMultipart() const {
    for (const Field& f : fields)
        if (f.type == wxHTTP_TYPE_FILE || f.type == wxHTTP_TYPE_MULTIPARTDATA)
            return true;
    return false;
}

wxString wxHTTPBuilder::GetMethod() const {
    // Any one POST, file or multipart field makes the request a POST.
    for (const Field& f : fields)
        if (f.type == wxHTTP_TYPE_POST || f.type == wxHTTP_TYPE_FILE || f.type == wxHTTP_TYPE_MULTIPARTDATA)
            return "POST";
    return "GET";
}

void wxHTTPBuilder::SetProxySettings(const wxProxySettings& settings) { proxy = settings; }

// Setting a proxy host also turns the proxy on. Port 0 is later read as 80.
void wxHTTPBuilder::HttpProxy(const wxString& host, long port) {
    proxy.proxyHostname = host;
    proxy.proxyPort = port;
    proxy.useProxy = true;
}

void wxHTTPBuilder::HttpProxyAuth(const wxString& username, const wxString& password, bool requiresAuth) {
    proxy.proxyUsername = username;
    proxy.proxyPassword = password;
    proxy.requiresAuth = requiresAuth;
}

void wxHTTPBuilder::HttpProxyExceptions(const wxString& exceptions, const wxString& delim) {
    proxy.proxyExceptions = exceptions;
    proxy.proxyExceptionsDelim = delim;
}

wxString wxHTTPBuilder::BuildUrl(const wxString& url) const {
    wxString result = url;
    bool first = true;
    // GET fields are appended in the order they were set: "?" before the first, "&" before the
    // rest, with names and values form-encoded.
    for (const Field& f : fields) {
        if (f.type != wxHTTP_TYPE_GET)
            continue;
        result << (first ? "?" : "&") << httpenc::FormEncode(f.name) << "=" << httpenc::FormEncode(f.value);
        first = false;
    }
    return result;
}

wxString wxHTTPBuilder::CookieHeader() const {
    wxString result;
    for (const Field& f : fields) {
        if (f.type != wxHTTP_TYPE_COOKIE && f.type != wxHTTP_TYPE_COOKIERAW)
            continue;
        if (!result.empty())
            result << "; ";
        // A COOKIE value is form-encoded, a COOKIERAW value goes as it is. Pairs are joined with
        // "; ".
        result << f.name << "=" << (f.type == wxHTTP_TYPE_COOKIE ? httpenc::FormEncode(f.value) : f.value);
    }
    return result;
}

std::string wxHTTPBuilder::UrlEncodedBody() const {
    std::string body;
    for (const Field& f : fields) {
        if (f.type != wxHTTP_TYPE_POST)
            continue;
        if (!body.empty())
            body += '&';
        body += (httpenc::FormEncode(f.name) + "=" + httpenc::FormEncode(f.value)).ToStdString();
    }
    return body;
}

wxString wxHTTPBuilder::MakeBoundary() {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The generator is shared by every builder. The mutex keeps calls from several threads from
    // racing on it.
    static std::mutex m;
    static std::mt19937 gen{std::random_device{}()};
    std::lock_guard<std::mutex> lock(m);
    std::uniform_int_distribution<int> pick(0, 61);
    // The boundary is 26 dashes followed by 14 random letters and digits, 40 characters in all.
    wxString b(wxT('-'), 26);
    for (int i = 0; i < 14; ++i)
        b += chars[pick(gen)];
    return b;
}

std::string wxHTTPBuilder::AsciiOnly(const wxString& text) {
    std::string out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        unsigned v = c.GetValue();
        // Each character above 0x7F becomes a single "_", so "Größe" gives "Gr__e".
        out += v > 0x7F ? '_' : static_cast<char>(v);
    }
    return out;
}

void wxHTTPBuilder::BodySource::AddText(const std::string& text) {
    // Consecutive text is merged into one segment, so a body alternates between at most one text
    // segment and each file.
    if (!segments.empty() && segments.back().fd < 0) {
        segments.back().text += text;
        segments.back().size += text.size();
    } else
        segments.push_back({text, -1, text.size()});
    total += text.size();
}

bool wxHTTPBuilder::BodySource::AddFile(const wxString& path, wxString* why, bool followLinks) {
    // Not blocking on open: a pipe would hold the request for good, beyond the reach of Cancel.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    int fd = open(path.utf8_str(), flags);
    wxString problem;
    struct stat st;
    if (fd < 0) {
        problem = errno == ELOOP && !followLinks ? wxString("it is a symbolic link, not a regular file")
                                                 : wxString::FromUTF8(std::strerror(errno));
    } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "it is not a regular file";
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        // The refusal is kept, so Prepare can report which file failed and why even when why is
        // null.
        refused = path;
        refusedWhy = problem;
        if (why) {
            wxHTTPOutcome o = Failure(wxHTTPError::ReadFailed, CURLE_READ_ERROR, path);
            o.fileProblem = problem;
            *why = o.Text();
        }
        return false;
    }
    // The size is taken once here and announced as the body length. Read later holds the file to
    // exactly that many bytes.
    segments.push_back({std::string(), fd, static_cast<uint64_t>(st.st_size)});
    total += static_cast<uint64_t>(st.st_size);
    return true;
}

wxHTTPBuilder::BodySource::~BodySource() {
    for (const Segment& seg : segments)
        if (seg.fd >= 0)
            close(seg.fd);
}

long wxHTTPBuilder::BodySource::Read(char* buffer, size_t size) {
    size_t done = 0;
    // Fills the buffer across segment borders. index and offset carry the position from one call
    // to the next. For example, with 10 bytes of text, a 100-byte file and a 64-byte buffer, the
    // first call copies the 10 bytes plus 54 from the file, and the next call resumes at file
    // offset 54.
    while (done < size && index < segments.size()) {
        const Segment& seg = segments[index];
        uint64_t left = seg.size - offset;
        if (left == 0) {
            ++index;
            offset = 0;
            continue;
        }
        size_t want = static_cast<size_t>(std::min<uint64_t>(left, size - done));
        if (seg.fd < 0) {
            std::memcpy(buffer + done, seg.text.data() + offset, want);
        } else {
            // pread at the segment's own offset does not depend on the file position, which
            // another reader of the descriptor may have moved.
            ssize_t got = pread(seg.fd, buffer + done, want, static_cast<off_t>(offset));
            // An interrupted read is simply retried at the same offset.
            if (got < 0 && errno == EINTR)
                continue;
            // A file that shrank since its size was taken cannot fill its announced length.
            if (got <= 0) {
                failed = true;
                return -1;
            }
            want = static_cast<size_t>(got);
        }
        offset += want;
        done += want;
    }
    return static_cast<long>(done);
}

bool wxHTTPBuilder::BuildMultipartBody(BodySource& body, const wxString& boundary) const {
    // Every part opens with "--" and the boundary. Names and file names go through QuotedParam,
    // and other values through AsciiOnly.
    std::string b = boundary.ToStdString();
    for (const Field& f : fields) {
        if (f.type == wxHTTP_TYPE_POST) {
            body.AddText("--" + b + "\r\nContent-Disposition: form-data; name=\"" + QuotedParam(f.name) +
                         "\"\r\n\r\n" + AsciiOnly(f.value) + "\r\n");
        } else if (f.type == wxHTTP_TYPE_FILE) {
            body.AddText("--" + b + "\r\nContent-Disposition: form-data; name=\"" + QuotedParam(f.name) +
                         "\"; filename=\"" + QuotedParam(f.value) + "\"\r\nContent-Type: " +
                         AsciiOnly(GetContentType(f.value)) + "\r\n\r\n");
            const auto source = fileSources.find(f.name);
            // A file that cannot be opened stops the build. The text already added stays in body,
            // but the request is never sent.
            if (!body.AddFile(source == fileSources.end() ? f.value : source->second, nullptr, followFileLinks))
                return false;
            body.AddText("\r\n");
        } else if (f.type == wxHTTP_TYPE_MULTIPARTDATA) {
            body.AddText("--" + b + "\r\n" + AsciiOnly(f.value) + "\r\n");
        }
    }
    // The closing boundary, with its trailing "--", ends the body.
    body.AddText("--" + b + "--\r\n");
    return true;
}

bool wxHTTPBuilder::SaveRequest(const wxString& url, const wxString& saveTo) { return Perform(url, &saveTo); }

bool wxHTTPBuilder::Request(const wxString& url) { return Perform(url, nullptr); }

bool wxHTTPBuilder::Perform(const wxString& url, const wxString* saveTo) {
    // The previous outcome is cleared first, so another thread reading it during the request does
    // not see the last request's result.
    SetOutcome(wxHTTPOutcome());
    // The CurlRequest lives only for this statement. Its destruction frees the handles and removes
    // an uncommitted temporary reply file.
    const wxHTTPOutcome result = CurlRequest(*this, BuildUrl(url)).Run(saveTo);
    SetOutcome(result);
    return result.succeeded;
}

void wxHTTPBuilder::SetOutcome(const wxHTTPOutcome& o) {
    // The outcome is copied under the lock, because it can be read from threads other than the one
    // running the request.
    std::lock_guard<std::mutex> lock(outcomeMutex);
    outcome = o;
}

wxHTTPOutcome wxHTTPBuilder::GetOutcome() const {
    std::lock_guard<std::mutex> lock(outcomeMutex);
    return outcome;
}

// Each accessor takes its own copy. Two calls made during a request may therefore see different
// outcomes.
bool wxHTTPBuilder::Succeeded() const { return GetOutcome().succeeded; }
bool wxHTTPBuilder::WasCancelled() const { return GetOutcome().cancelled; }
long wxHTTPBuilder::GetStatus() const { return GetOutcome().status; }
int wxHTTPBuilder::GetCurlResult() const { return GetOutcome().curlResult; }
wxString wxHTTPBuilder::GetErrorText() const { return GetOutcome().Text(); }
