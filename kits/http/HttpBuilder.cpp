#include "kits/http/HttpBuilder.h"

#include "kits/file/AtomicFile.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kUserAgent = "wxHTTPBuilder/1.2";
const long kBufferSize = 512 * 1024;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const char kHex[] = "0123456789ABCDEF";

void AppendPercent(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// Everything that cannot stand in a request line (controls, blank, DEL, non-ASCII) as %XX of
// its UTF-8 bytes; the rest of the address stays as given.
std::string RequestLineSafe(const wxString& url) {
    std::string in = url.utf8_string();
    std::string out;
    out.reserve(in.size());
    for (unsigned char c : in) {
        if (c <= 0x20 || c >= 0x7F)
            AppendPercent(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Header text without line breaks or other controls, as UTF-8.
std::string HeaderSafe(const wxString& text) {
    std::string out;
    for (unsigned char c : text.utf8_string())
        if (c >= 0x20 && c != 0x7F)
            out += static_cast<char>(c);
    return out;
}

// A value inside a quoted part-header parameter: the quote and line breaks percent-encoded
// (as browsers do), so that a file name cannot end the header early.
std::string QuotedParam(const wxString& text) {
    std::string ascii = wxHTTPBuilder::AsciiOnly(text);
    std::string out;
    for (unsigned char c : ascii) {
        if (c == '"' || c == '\r' || c == '\n')
            AppendPercent(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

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

// Host of an address: after "//", before the next "/", "?" or "#", without user part and port.
wxString HostOf(const wxString& url) {
    int p = url.Find("://");
    if (p == wxNOT_FOUND)
        return wxString();
    wxString rest = url.Mid(p + 3);
    size_t end = rest.find_first_of("/?#");
    wxString auth = end == wxString::npos ? rest : rest.Left(end);
    int at = auth.Find('@', true);
    if (at != wxNOT_FOUND)
        auth = auth.Mid(at + 1);
    if (auth.StartsWith("[")) {
        int close = auth.Find(']');
        return close == wxNOT_FOUND ? auth : auth.Mid(1, close - 1);
    }
    int colon = auth.Find(':');
    return colon == wxNOT_FOUND ? auth : auth.Left(colon);
}

// Scheme, then "//", then a host: anything else cannot be sent.
bool UrlCanBeSplit(const wxString& url) {
    int colon = url.Find(':');
    if (colon <= 0 || url.Mid(colon, 3) != "://")
        return false;
    return !HostOf(url).empty();
}

struct Transfer {
    wxHTTPBuilder* builder = nullptr;
    filekit::AtomicFile* out = nullptr;   // reply body, or null to drop it
    bool writeFailed = false;
    wxHTTPBuilder::BodySource* body = nullptr;   // request body
};

size_t OnWrite(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * n;
    if (t->builder->stop.load())
        return 0;
    if (t->out && !t->out->Write(data, bytes)) {
        t->writeFailed = true;
        return 0;
    }
    t->builder->received.fetch_add(static_cast<long>(bytes));
    return bytes;
}

size_t OnRead(char* buffer, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->builder->stop.load())
        return CURL_READFUNC_ABORT;
    long got = t->body ? t->body->Read(buffer, size * n) : 0;
    if (got < 0)
        return CURL_READFUNC_ABORT;
    t->builder->sent.fetch_add(got);
    return static_cast<size_t>(got);
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->builder->stop.load() ? 1 : 0;
}

wxString ErrorText(CURLcode rc, const char* detail) {
    switch (rc) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "Parsing URL";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "Resolving host name";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "Resolving proxy host name";
    case CURLE_COULDNT_CONNECT:
        return "Connecting to server";
    case CURLE_SEND_ERROR:
        return "Sending Request";
    default:
        return wxString::FromUTF8(detail && *detail ? detail : curl_easy_strerror(rc));
    }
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
    if (type < wxHTTP_TYPE_GET || type > wxHTTP_TYPE_COOKIERAW)
        return false;
    bool cookie = type == wxHTTP_TYPE_COOKIE || type == wxHTTP_TYPE_COOKIERAW;
    for (Field& f : fields) {
        if (f.name == name && (f.type == type || cookie)) {
            f.value = value;
            return true;
        }
    }
    fields.push_back({name, value, type});
    return true;
}

bool wxHTTPBuilder::IsMultipart() const {
    for (const Field& f : fields)
        if (f.type == wxHTTP_TYPE_FILE || f.type == wxHTTP_TYPE_MULTIPARTDATA)
            return true;
    return false;
}

wxString wxHTTPBuilder::GetMethod() const {
    for (const Field& f : fields)
        if (f.type == wxHTTP_TYPE_POST || f.type == wxHTTP_TYPE_FILE || f.type == wxHTTP_TYPE_MULTIPARTDATA)
            return "POST";
    return "GET";
}

void wxHTTPBuilder::SetProxySettings(const wxProxySettings& settings) { proxy = settings; }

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

wxString wxHTTPBuilder::UrlEncode(const wxString& text) {
    std::string in = text.utf8_string();
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '*' || c == '_' || c == '@')
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else if (c == '\n')
            out += "%0D%0A";
        else if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
            out += "%0D%0A";
            ++i;
        } else
            AppendPercent(out, c);
    }
    return wxString::FromAscii(out.c_str());
}

wxString wxHTTPBuilder::BuildUrl(const wxString& url) const {
    wxString result = url;
    bool first = true;
    for (const Field& f : fields) {
        if (f.type != wxHTTP_TYPE_GET)
            continue;
        result << (first ? "?" : "&") << UrlEncode(f.name) << "=" << UrlEncode(f.value);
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
        result << f.name << "=" << (f.type == wxHTTP_TYPE_COOKIE ? UrlEncode(f.value) : f.value);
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
        body += (UrlEncode(f.name) + "=" + UrlEncode(f.value)).ToStdString();
    }
    return body;
}

wxString wxHTTPBuilder::MakeBoundary() {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mutex m;
    static std::mt19937 gen{std::random_device{}()};
    std::lock_guard<std::mutex> lock(m);
    std::uniform_int_distribution<int> pick(0, 61);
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
        out += v > 0x7F ? '_' : static_cast<char>(v);
    }
    return out;
}

void wxHTTPBuilder::BodySource::AddText(const std::string& text) {
    if (!segments.empty() && segments.back().path.empty()) {
        segments.back().text += text;
        segments.back().size += text.size();
    } else
        segments.push_back({text, std::string(), text.size()});
    total += text.size();
}

bool wxHTTPBuilder::BodySource::AddFile(const wxString& path, wxString* why) {
    std::string p = path.utf8_string();
    struct stat st;
    int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (fd >= 0)
        close(fd);
    if (!ok) {
        if (why)
            *why = "Reading file " + path;
        return false;
    }
    segments.push_back({std::string(), p, static_cast<uint64_t>(st.st_size)});
    total += static_cast<uint64_t>(st.st_size);
    return true;
}

wxHTTPBuilder::BodySource::~BodySource() {
    if (file)
        std::fclose(file);
}

long wxHTTPBuilder::BodySource::Read(char* buffer, size_t size) {
    size_t done = 0;
    while (done < size && index < segments.size()) {
        const Segment& seg = segments[index];
        uint64_t left = seg.size - offset;
        if (left == 0) {
            if (file) {
                std::fclose(file);
                file = nullptr;
            }
            ++index;
            offset = 0;
            continue;
        }
        size_t want = static_cast<size_t>(std::min<uint64_t>(left, size - done));
        if (seg.path.empty()) {
            std::memcpy(buffer + done, seg.text.data() + offset, want);
        } else {
            if (!file) {
                file = std::fopen(seg.path.c_str(), "rb");
                if (!file) {
                    failed = true;
                    return -1;
                }
            }
            size_t got = std::fread(buffer + done, 1, want, file);
            // A file that shrank since its size was taken cannot fill its announced length.
            if (got == 0) {
                failed = true;
                return -1;
            }
            want = got;
        }
        offset += want;
        done += want;
    }
    return static_cast<long>(done);
}

bool wxHTTPBuilder::BuildMultipartBody(BodySource& body, const wxString& boundary, wxString* why) const {
    std::string b = boundary.ToStdString();
    for (const Field& f : fields) {
        if (f.type == wxHTTP_TYPE_POST) {
            body.AddText("--" + b + "\r\nContent-Disposition: form-data; name=\"" + QuotedParam(f.name) +
                         "\"\r\n\r\n" + AsciiOnly(f.value) + "\r\n");
        } else if (f.type == wxHTTP_TYPE_FILE) {
            body.AddText("--" + b + "\r\nContent-Disposition: form-data; name=\"" + QuotedParam(f.name) +
                         "\"; filename=\"" + QuotedParam(f.value) + "\"\r\nContent-Type: " +
                         AsciiOnly(GetContentType(f.value)) + "\r\n\r\n");
            if (!body.AddFile(f.value, why))
                return false;
            body.AddText("\r\n");
        } else if (f.type == wxHTTP_TYPE_MULTIPARTDATA) {
            body.AddText("--" + b + "\r\n" + AsciiOnly(f.value) + "\r\n");
        }
    }
    body.AddText("--" + b + "--\r\n");
    return true;
}

bool wxHTTPBuilder::WriteMultipartBody(const wxString& path, const wxString& boundary, wxString* why) const {
    BodySource body;
    if (!BuildMultipartBody(body, boundary, why))
        return false;
    FILE* out = std::fopen(path.utf8_string().c_str(), "wb");
    if (!out) {
        if (why)
            *why = "Writing file";
        return false;
    }
    std::vector<char> buf(128 * 1024);
    bool ok = true;
    long n;
    while (ok && (n = body.Read(buf.data(), buf.size())) > 0)
        ok = std::fwrite(buf.data(), 1, static_cast<size_t>(n), out) == static_cast<size_t>(n);
    if (n < 0) {
        ok = false;
        if (why)
            *why = "Reading file";
    }
    if (std::fclose(out) != 0)
        ok = false;
    if (!ok && why && why->empty())
        *why = "Writing file";
    return ok;
}

bool wxHTTPBuilder::SaveRequest(const wxString& url, const wxString& saveTo) { return Perform(url, saveTo, true); }

bool wxHTTPBuilder::Request(const wxString& url) { return Perform(url, wxString(), false); }

void wxHTTPBuilder::SetOutcome(const Outcome& o) {
    std::lock_guard<std::mutex> lock(outcomeMutex);
    outcome = o;
}

bool wxHTTPBuilder::Succeeded() const {
    std::lock_guard<std::mutex> lock(outcomeMutex);
    return outcome.succeeded;
}
bool wxHTTPBuilder::WasCancelled() const {
    std::lock_guard<std::mutex> lock(outcomeMutex);
    return outcome.cancelled;
}
long wxHTTPBuilder::GetStatus() const {
    std::lock_guard<std::mutex> lock(outcomeMutex);
    return outcome.status;
}
int wxHTTPBuilder::GetCurlResult() const {
    std::lock_guard<std::mutex> lock(outcomeMutex);
    return outcome.curlResult;
}
wxString wxHTTPBuilder::GetErrorText() const {
    std::lock_guard<std::mutex> lock(outcomeMutex);
    return outcome.errorText;
}

bool wxHTTPBuilder::Perform(const wxString& rawUrl, const wxString& saveTo, bool keepBody) {
    Outcome result;
    SetOutcome(result);
    wxString url = BuildUrl(rawUrl);
    if (!UrlCanBeSplit(url)) {
        result.curlResult = CURLE_URL_MALFORMAT;
        result.errorText = "Parsing URL";
        SetOutcome(result);
        return false;
    }
    bool viaProxy = proxy.useProxy && !proxy.IsException(HostOf(url));
    if (viaProxy && proxy.proxyHostname.empty()) {
        result.curlResult = CURLE_COULDNT_RESOLVE_PROXY;
        result.errorText = "Resolving proxy host name";
        SetOutcome(result);
        return false;
    }

    Transfer t;
    t.builder = this;
    filekit::AtomicFile reply;   // dropped unless committed
    struct curl_slist* headers = nullptr;
    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    char errbuf[CURL_ERROR_SIZE] = "";

    auto cleanup = [&]() {
        if (multi && curl)
            curl_multi_remove_handle(multi, curl);
        if (curl)
            curl_easy_cleanup(curl);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    };
    auto fail = [&](const wxString& text, int code) {
        cleanup();
        result.curlResult = code;
        result.errorText = text;
        SetOutcome(result);
        return false;
    };
    if (!curl || !multi)
        return fail("Initialising", CURLE_FAILED_INIT);

    std::string urlBytes = RequestLineSafe(url);
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTP09_ALLOWED, 1L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // The proxy is ours to choose: never one from the environment.
    std::string proxyUrl, proxyUser, proxyPass;
    if (viaProxy) {
        long port = proxy.proxyPort == 0 ? 80 : proxy.proxyPort;
        proxyUrl = "http://" + HeaderSafe(proxy.proxyHostname) + ":" + std::to_string(port);
        curl_easy_setopt(curl, CURLOPT_PROXY, proxyUrl.c_str());
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
        if (proxy.requiresAuth) {
            proxyUser = proxy.proxyUsername.utf8_string();
            proxyPass = proxy.proxyPassword.utf8_string();
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPass.c_str());
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    headers = curl_slist_append(headers, "Accept:");
    headers = curl_slist_append(headers, "Expect:");
    headers = curl_slist_append(headers, "Proxy-Connection:");
    if (authSettings.authType == wxHTTPAuthSettings::wxHTTP_AUTH_BASIC) {
        std::string cred = (authSettings.username + ":" + authSettings.password).utf8_string();
        headers = curl_slist_append(headers, ("Authorization: Basic " + Base64(cred)).c_str());
    }
    wxString cookies = CookieHeader();
    if (!cookies.empty())
        headers = curl_slist_append(headers, ("Cookie: " + HeaderSafe(cookies)).c_str());

    // The body is framed on the fly around the files' own bytes: sizes are fixed before the
    // first byte goes out, so Content-Length holds even if a file changes meanwhile (the request
    // then fails instead of sending something else).
    BodySource body;
    if (IsMultipart()) {
        wxString boundary = MakeBoundary();
        wxString why;
        if (!BuildMultipartBody(body, boundary, &why))
            return fail(why.empty() ? wxString("Reading file") : why, CURLE_READ_ERROR);
        headers = curl_slist_append(
            headers, ("Content-Type: multipart/form-data; boundary=" + boundary.ToStdString()).c_str());
    } else if (GetMethod() == "POST") {
        body.AddText(UrlEncodedBody());
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    }
    if (GetMethod() == "POST") {
        t.body = &body;
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.Size()));
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnRead);
        curl_easy_setopt(curl, CURLOPT_READDATA, &t);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    if (keepBody) {
        // The stored file keeps the mode of the file it replaces.
        if (!reply.Open(saveTo, filekit::FileMode::KEEP_TARGET))
            return fail("Writing file", CURLE_WRITE_ERROR);
        t.out = &reply;
    }

    curl_multi_add_handle(multi, curl);
    CURLcode rc = CURLE_OK;
    bool cancelled = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE)
                    rc = msg->data.result;
            break;
        }
        if (stop.load()) {
            cancelled = true;
            break;
        }
        // A short wait so that stop is seen quickly also while connecting or waiting.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    if (stop.load() && rc != CURLE_OK)
        cancelled = true;

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.status = status;
    result.cancelled = cancelled;

    bool statusOk = status == 0 || (status >= 100 && status < 400);
    if (cancelled) {
        result.curlResult = CURLE_ABORTED_BY_CALLBACK;
        result.errorText = "Cancelled";
    } else if (rc != CURLE_OK) {
        result.curlResult = rc;
        if (t.writeFailed)
            result.errorText = "Writing file";
        else if (t.body && t.body->Failed())
            result.errorText = "Reading file";
        else
            result.errorText = ErrorText(rc, errbuf);
    } else if (!statusOk) {
        result.errorText = wxString::Format("HTTP status %ld", status);
    } else if (keepBody && !reply.Commit()) {
        result.errorText = "Writing file";
    } else {
        result.succeeded = true;
    }
    cleanup();
    SetOutcome(result);
    return result.succeeded;
}
