#pragma once
// wxHTTPBuilder: one HTTP request with typed fields, run on libcurl.
//
// Usage (any thread; one request at a time per builder):
//     wxHTTPBuilder b;
//     b.InitContentTypes();
//     b.SetValue("uploaded", "/path/Job 7.i", wxHTTPBuilder::wxHTTP_TYPE_FILE);
//     b.SetProxySettings(proxy);                    // or HttpProxy()/HttpProxyAuth()
//     bool ok = b.SaveRequest(url, "/target/file");  // blocks; see the rules below
//     b.GetOutcome()   // how it ended, as a value (HttpOutcome.h); GetErrorText() in words
// A window runs it in the background through wxHTTPBuilderThread (HttpBuilderThread.h) or,
// better, through exchange/TransferRunner.h.
//
// On the wire: request line with the address's path and query kept as given (characters that
// cannot stand in a request line, i.e. controls, blanks and non-ASCII, are sent percent-encoded
// as UTF-8); "Host"; "User-Agent: wxHTTPBuilder/1.2"; no "Accept", "Expect", "Connection" or
// "Proxy-Connection". GET fields become the query ("?" before the first, "&" between; added
// after the address as typed, even when it holds a "?" already). POST fields alone make an
// application/x-www-form-urlencoded body; any FILE or MULTIPARTDATA field makes a
// multipart/form-data body (boundary of 26 "-" and 14 random letters/digits), framed on the fly
// around the files' bytes, which stream from the files (never held whole in memory). COOKIE/COOKIERAW fields form one "Cookie" header.
//
// The reply: chunked bodies are stored undecoded, redirections are not followed, a reply
// without status line is accepted. The body streams to a temporary file beside the target and
// replaces the target only when the status is 1xx-3xx and the transfer ended normally (not
// stopped, not broken off): a failed or cancelled request writes nothing. With StoreEveryReply,
// any reply read to its end replaces the target, whatever its status (a log of the server's answer);
// so does the kept head of a longer one (SetMaxReplyBytes with KeepHead).
//
// A request with a body succeeds only when every byte of the body went to the server: a server
// that answers (even 2xx) and closes before it has taken the whole body did not get the request.
#include "kits/http/HttpOutcome.h"
#include "kits/http/HttpSettings.h"
#include "kits/http/UrlEncoding.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class wxHTTPBuilder {
public:
    // Field types of SetValue.
    enum {
        wxHTTP_TYPE_ANY = 0,            // refused: adds nothing
        wxHTTP_TYPE_GET = 1,            // query parameter
        wxHTTP_TYPE_POST = 2,           // form field of the body
        wxHTTP_TYPE_FILE = 3,           // file part; the value is a local path
        wxHTTP_TYPE_MULTIPARTDATA = 4,  // raw part: the value brings its own part headers
        wxHTTP_TYPE_COOKIE = 5,         // "Cookie" pair, value URL-encoded
        wxHTTP_TYPE_COOKIERAW = 6       // "Cookie" pair, value unchanged
    };

    struct Field {
        wxString name;
        wxString value;
        int type;
    };

    wxHTTPBuilder();
    ~wxHTTPBuilder();
    wxHTTPBuilder(const wxHTTPBuilder&) = delete;
    wxHTTPBuilder& operator=(const wxHTTPBuilder&) = delete;

    // Fills the table of content types by file extension (txt, html/htm, gif, jpg/jpeg, bmp,
    // avi, mpeg/mpg, pdf, zip; anything else application/octet-stream).
    void InitContentTypes();
    // Content type for a local path, by its extension, compared without regard to case.
    wxString GetContentType(const wxString& path) const;

    // Adds a field. Type 0 (or an unknown type) is refused and returns false. A field of the same
    // name and type replaces that field's value in its place; a COOKIE/COOKIERAW field replaces
    // the value of an earlier field of the same name whatever its type (which it keeps); any
    // other field is appended.
    bool SetValue(const wxString& name, const wxString& value, int type);
    // The bytes of the FILE field name come from the file at path, while the part still names the
    // field's own value (an upload sends a frozen copy under the form's own path). False when there
    // is no such field.
    bool SetFileSource(const wxString& name, const wxString& path);
    // Whether the files of FILE fields may be reached through symbolic links (default: no, a link is
    // refused). Either way only regular files are sent, and none is waited on (a pipe is refused).
    void FollowFileLinks(bool on) { followFileLinks = on; }
    // Any reply read to its end replaces the target, whatever its status (default: 1xx-3xx only).
    void StoreEveryReply(bool on) { storeEveryReply = on; }
    bool StoresEveryReply() const { return storeEveryReply; }
    const std::vector<Field>& GetFields() const { return fields; }
    bool IsMultipart() const;   // some FILE or MULTIPARTDATA field
    wxString GetMethod() const; // "POST" with a POST, FILE or MULTIPARTDATA field, else "GET"

    // Proxy: a copy of the record (use flag, host, port, requires-auth, credentials, exceptions).
    void SetProxySettings(const wxProxySettings& settings);
    const wxProxySettings& GetProxySettings() const { return proxy; }
    // Sets host and port and turns the proxy on.
    void HttpProxy(const wxString& host, long port);
    // Sets the proxy credentials and the requires-authentication flag.
    void HttpProxyAuth(const wxString& username, const wxString& password, bool requiresAuth);
    // Hosts containing one of these entries (split at delim, trimmed) are reached directly.
    void HttpProxyExceptions(const wxString& exceptions, const wxString& delim = ",");

    // Server authentication: with authType wxHTTP_AUTH_BASIC the request carries
    // "Authorization: Basic ..." (user name and password as BasicCredentials gives them). Replace
    // it with authSettings.Copy(record).
    wxHTTPAuthSettings authSettings;

    // User name and password as Basic authentication (server or proxy) sends them: one byte per
    // character when every character of both fits in one (ISO 8859-1), else both as UTF-8.
    static std::pair<std::string, std::string> BasicCredentials(const wxString& user, const wxString& password);

    // Runs the request on the calling thread (blocking) and stores the reply body in saveTo
    // under the rules above. Returns true when the target was written.
    bool SaveRequest(const wxString& url, const wxString& saveTo);
    // Runs the request and drops the reply body (only counted). Returns true on 1xx-3xx.
    bool Request(const wxString& url);

    // What becomes of a reply that would pass the limit of SetMaxReplyBytes.
    enum class OverLimit {
        Refuse,   // stopped as it comes: nothing is stored, and the outcome is TooLarge (unless the
                  // status already failed the request)
        KeepHead  // its first bytes up to the limit are taken as the reply and reading stops there;
                  // the outcome is that of a reply read to its end, with replyTruncated set
    };
    // Largest reply body taken, as stored (framing included); 0 (the default): no limit. A reply
    // announced or growing beyond it is stopped as it comes, as over says. Set it before the
    // request starts.
    void SetMaxReplyBytes(uint64_t bytes, OverLimit over = OverLimit::Refuse) {
        maxReplyBytes = bytes;
        overLimit = over;
    }
    uint64_t GetMaxReplyBytes() const { return maxReplyBytes; }
    OverLimit GetOverLimit() const { return overLimit; }

    // Outcome of the last request (read it after the request has returned / completed).
    wxHTTPOutcome GetOutcome() const;
    bool Succeeded() const;        // 1xx-3xx (or a reply without status line), not cancelled
    bool WasCancelled() const;     // ended because stop was set
    long GetStatus() const;        // HTTP status, 0 when none was received
    int GetCurlResult() const;     // CURLcode of the transfer (0 = CURLE_OK)
    wxString GetErrorText() const; // GetOutcome().Text()

    // Shared with the worker: bytes of the request body sent, bytes of the reply body read
    // (as stored, framing included), and the flag that ends the request at the next check
    // (checked at least every 100 ms, also while connecting or waiting for the reply).
    std::atomic<long> sent{0};
    std::atomic<long> received{0};
    std::atomic<bool> stop{false};

    // ---- Pieces of the request, also for tests and the HTTP console ----
    // URL encoding of field values (httpenc::FormEncode).
    static wxString UrlEncode(const wxString& text) { return httpenc::FormEncode(text); }
    // url followed by the GET fields' query.
    wxString BuildUrl(const wxString& url) const;
    // "a=1; b=2" from the cookie fields, "" without any.
    wxString CookieHeader() const;
    // URL-encoded body of the POST fields ("a=1&b=2").
    std::string UrlEncodedBody() const;
    // A new random boundary: 26 "-" and 14 letters/digits.
    static wxString MakeBoundary();
    // A request body made of texts and files, read in order. A file is opened and its size fixed
    // when it is added, so the bytes sent are those of that file even when it is replaced meanwhile.
    class BodySource {
    public:
        BodySource() = default;
        ~BodySource();
        BodySource(const BodySource&) = delete;
        BodySource& operator=(const BodySource&) = delete;
        void AddText(const std::string& text);
        // False (and why) when path is not a readable regular file, or is a symbolic link and
        // followLinks is false. A pipe or device is refused without waiting on it.
        bool AddFile(const wxString& path, wxString* why, bool followLinks = false);
        // The file the last refused AddFile named, and what was wrong with it.
        const wxString& RefusedFile() const { return refused; }
        const wxString& RefusedWhy() const { return refusedWhy; }
        uint64_t Size() const { return total; }
        // Up to size bytes; 0 at the end; -1 when a file cannot give its announced bytes.
        long Read(char* buffer, size_t size);
        bool Failed() const { return failed; }

    private:
        struct Segment {
            std::string text;   // a text segment ...
            int fd;             // ... or an open file (-1 for text) of size bytes
            uint64_t size;
        };
        std::vector<Segment> segments;
        uint64_t total = 0;
        size_t index = 0;
        uint64_t offset = 0;
        bool failed = false;
        wxString refused;
        wxString refusedWhy;
    };
    // The multipart body for boundary, in the order of the fields; false when a file cannot be read
    // (the body's RefusedFile names it).
    bool BuildMultipartBody(BodySource& body, const wxString& boundary) const;
    // Text of a part header or typed value as sent: every character above 0x7F becomes "_".
    static std::string AsciiOnly(const wxString& text);

private:
    // Runs the request; the reply body goes to *saveTo, or is only counted when saveTo is null.
    bool Perform(const wxString& url, const wxString* saveTo);
    void SetOutcome(const wxHTTPOutcome& o);

    std::vector<Field> fields;
    std::map<wxString, wxString> contentTypes;   // lower-case extension -> type
    wxProxySettings proxy;
    uint64_t maxReplyBytes = 0;
    OverLimit overLimit = OverLimit::Refuse;
    bool storeEveryReply = false;
    bool followFileLinks = false;
    std::map<wxString, wxString> fileSources;   // FILE field name -> the file whose bytes go
    mutable std::mutex outcomeMutex;
    wxHTTPOutcome outcome;
};
