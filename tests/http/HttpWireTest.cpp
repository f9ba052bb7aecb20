// The kit's requests byte for byte against the loopback fixtures, and the reply table.
#include "core/ServerProtocol.h"
#include "kits/http/HttpBuilder.h"
#include "tests/support/FixtureHttpServer.h"
#include "tests/support/TestSupport.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/stopwatch.h>

#include <thread>

namespace {

// The one header that carries the boundary.
std::string BoundaryOf(const std::string& raw) {
    // Takes the text after the first "boundary=" up to the next CR LF, which is the Content-Type
    // value. The result is empty when the request has no boundary, and runs to the end of the
    // request when no CR LF follows.
    const std::string key = "boundary=";
    size_t p = raw.find(key);
    if (p == std::string::npos)
        return std::string();
    size_t e = raw.find("\r\n", p);
    return raw.substr(p + key.size(), e - p - key.size());
}

// Replaces every occurrence, carrying on after the inserted text so that a replacement containing
// the pattern is not scanned again.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size())
        s.replace(p, from.size(), to);
    return s;
}

// "{HOST}" stands for 127.0.0.1:<port>, "{B}" for the request's own boundary.
std::string Expand(const std::string& pattern, const qtest::FixtureHttpServer& server, const std::string& boundary = "") {
    // When no boundary is given, any "{B}" is simply removed.
    return Replace(Replace(pattern, "{HOST}", "127.0.0.1:" + std::to_string(server.Port())), "{B}", boundary);
}

// Each test gets its own folder, loopback server and builder, and SetUp fills the content-type
// table so file parts are typed by extension. Sent waits for the first request the server records
// and returns its raw bytes, so it suits only tests whose request reaches this server first.
class HttpWire : public ::testing::Test {
protected:
    qtest::TempDir dir;
    qtest::FixtureHttpServer server;
    wxHTTPBuilder builder;
    void SetUp() override { builder.InitContentTypes(); }
    wxString Url(const std::string& path) { return wxString::FromUTF8(server.Url(path)); }
    wxString Target() { return dir.File("reply"); }
    std::string Sent() {
        EXPECT_TRUE(server.WaitForRequests(1));
        return server.Request(0);
    }
};

// A GET without a body carries no header but Host and User-Agent, the address's own empty query
// values pass untouched, and the reply body is stored as it came. sent counts request body bytes,
// here none, and received counts the reply body's 3.
TEST_F(HttpWire, GetRequestHasOnlyHostAndUserAgent) {
    server.Push(qtest::Reply::Ok("a,b"));
    ASSERT_TRUE(builder.SaveRequest(Url("/forms/manager/listTemplates.php?userName=ann&orgCode=&accountId="), Target()));
    EXPECT_EQ(Sent(), Expand("GET /forms/manager/listTemplates.php?userName=ann&orgCode=&accountId= HTTP/1.1\r\n"
                             "Host: {HOST}\r\nUser-Agent: wxHTTPBuilder/1.2\r\n\r\n", server));
    EXPECT_EQ(qtest::ReadBytes(Target()), "a,b");
    EXPECT_EQ(builder.GetStatus(), 200);
    EXPECT_EQ(builder.GetErrorText(), "");
    EXPECT_EQ(builder.sent.load(), 0);
    EXPECT_EQ(builder.received.load(), 3);
}

// The blanks become %20 and each UTF-8 byte of the non-ASCII letter becomes a %XX escape, in path
// and query alike, so no raw byte can split the request line.
TEST_F(HttpWire, BlanksAndNonAsciiInTheAddressCannotBreakTheRequestLine) {
    ASSERT_TRUE(builder.SaveRequest(Url("/x/") + wxString::FromUTF8("Jörg Smith.t?a=b c"), Target()));
    EXPECT_EQ(Sent(), Expand("GET /x/J%C3%B6rg%20Smith.t?a=b%20c HTTP/1.1\r\nHost: {HOST}\r\n"
                             "User-Agent: wxHTTPBuilder/1.2\r\n\r\n", server));
}

// ScriptUrl puts userName, orgCode and accountId in that order and leaves empty values empty. Both
// it and PercentEncode write a blank as %20, unlike the + that UrlEncode gives.
TEST_F(HttpWire, UserQueryWithABlankInTheUserNameAndEmptyValues) {
    wxString url = serverproto::ScriptUrl(Url("/"), "forms/manager/downloadTemplate.php", "Ann Lee", "", "") +
                   "&templateName=" + serverproto::PercentEncode("Site Survey");
    ASSERT_TRUE(builder.SaveRequest(url, Target()));
    EXPECT_EQ(Sent(), Expand("GET /forms/manager/downloadTemplate.php?userName=Ann%20Lee&orgCode=&accountId="
                             "&templateName=Site%20Survey HTTP/1.1\r\nHost: {HOST}\r\n"
                             "User-Agent: wxHTTPBuilder/1.2\r\n\r\n", server));
}

// Dot segments, the escaped slash, %41 and the empty query piece go out unchanged; the 37
// characters are exactly the request line.
TEST_F(HttpWire, PathIsKeptCharacterForCharacter) {
    ASSERT_TRUE(builder.SaveRequest(Url("/a/../b/./c%2Fd?x=%41&&y"), Target()));
    EXPECT_EQ(Sent().substr(0, 37), "GET /a/../b/./c%2Fd?x=%41&&y HTTP/1.1");
}

// One file part makes a multipart POST whose part names the full local path and, for ".i",
// application/octet-stream. The content is followed by CR LF and the closing delimiter.
// Content-Length and the sent counter both equal the body alone, with the headers left out.
TEST_F(HttpWire, MultipartWithOnePart) {
    wxString inst = dir.File("Job 7.i");
    qtest::WriteBytes(inst, "<Forms>\r\n</Forms>");
    builder.SetValue("uploaded", inst, wxHTTPBuilder::wxHTTP_TYPE_FILE);
    ASSERT_TRUE(builder.SaveRequest(Url("/up.php?userName=u"), Target()));
    std::string raw = Sent();
    std::string b = BoundaryOf(raw);
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(b.substr(0, 26), std::string(26, '-'));
    for (char c : b.substr(26))
        EXPECT_TRUE(isalnum(static_cast<unsigned char>(c))) << b;
    std::string body = "--{B}\r\nContent-Disposition: form-data; name=\"uploaded\"; filename=\"" + inst.utf8_string() +
                       "\"\r\nContent-Type: application/octet-stream\r\n\r\n<Forms>\r\n</Forms>\r\n--{B}--\r\n";
    std::string expandedBody = Expand(body, server, b);
    EXPECT_EQ(raw, Expand("POST /up.php?userName=u HTTP/1.1\r\nHost: {HOST}\r\nUser-Agent: wxHTTPBuilder/1.2\r\n"
                          "Content-Type: multipart/form-data; boundary={B}\r\nContent-Length: " +
                              std::to_string(expandedBody.size()) + "\r\n\r\n",
                          server, b) + expandedBody);
    EXPECT_EQ(builder.sent.load(), static_cast<long>(expandedBody.size()));
}

// Parts keep the order of the SetValue calls, type 3 being a file part, and ".gif" and ".GIF" both
// give image/gif. The binary bytes, including NUL, CR LF and "--", pass unchanged, and the empty
// file gives empty content before its CR LF.
TEST_F(HttpWire, MultipartWithThreePartsKeepsOrderTypesAndBytes) {
    wxString inst = dir.File("Job.i"), sig = dir.File("Job_sig.gif"), sketch = dir.File("Job_sketch.GIF");
    // The length argument keeps the bytes after the embedded NUL, which building from a plain C
    // string would drop.
    std::string binary("GIF89a\0\x01\xff\r\n--", 14);
    qtest::WriteBytes(inst, "i");
    qtest::WriteBytes(sig, binary);
    qtest::WriteBytes(sketch, "");
    builder.SetValue("uploaded", inst, 3);
    builder.SetValue("signiture", sig, 3);
    builder.SetValue("sketch", sketch, 3);
    ASSERT_TRUE(builder.SaveRequest(Url("/up"), Target()));
    std::string raw = Sent();
    std::string b = BoundaryOf(raw);
    std::string body = Expand("--{B}\r\nContent-Disposition: form-data; name=\"uploaded\"; filename=\"" + inst.utf8_string() +
                                  "\"\r\nContent-Type: application/octet-stream\r\n\r\ni\r\n"
                                  "--{B}\r\nContent-Disposition: form-data; name=\"signiture\"; filename=\"" +
                                  sig.utf8_string() + "\"\r\nContent-Type: image/gif\r\n\r\n",
                              server, b) +
                       binary +
                       Expand("\r\n--{B}\r\nContent-Disposition: form-data; name=\"sketch\"; filename=\"" +
                                  sketch.utf8_string() + "\"\r\nContent-Type: image/gif\r\n\r\n\r\n--{B}--\r\n",
                              server, b);
    // The body is everything after the first blank line, which ends the request head.
    size_t start = raw.find("\r\n\r\n") + 4;
    EXPECT_EQ(raw.substr(start), body);
    EXPECT_NE(raw.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
}

// Each non-ASCII character of the local name becomes one underscore in filename, while the file's
// own bytes go out untouched.
TEST_F(HttpWire, NonAsciiLocalPathGoesAsUnderscoresWithTheBytesUnchanged) {
    wxString inst = dir.File(wxString::FromUTF8("Prüfung ß.i"));
    qtest::WriteBytes(inst, "\xc3\xbc-bytes");
    builder.SetValue("uploaded", inst, 3);
    ASSERT_TRUE(builder.SaveRequest(Url("/up"), Target()));
    std::string raw = Sent();
    std::string name = dir.Path().utf8_string() + "/Pr_fung _.i";
    EXPECT_NE(raw.find("filename=\"" + name + "\"\r\nContent-Type: application/octet-stream\r\n\r\n\xc3\xbc-bytes\r\n"),
              std::string::npos) << raw;
}

// The quote and the CR LF inside the name go out as %22 and %0D%0A. The filename therefore stays
// one quoted header value, and no line starting "X-Evil" appears anywhere.
TEST_F(HttpWire, QuoteOrLineBreakInAFileNameCannotForgeAPartHeader) {
    wxString inst = dir.File("a\"b\r\nX-Evil: 1.i");
    qtest::WriteBytes(inst, "x");
    builder.SetValue("uploaded", inst, 3);
    ASSERT_TRUE(builder.SaveRequest(Url("/up"), Target()));
    std::string raw = Sent();
    EXPECT_NE(raw.find("a%22b%0D%0AX-Evil: 1.i\"\r\n"), std::string::npos) << raw;
    EXPECT_EQ(raw.find("\r\nX-Evil"), std::string::npos);
}

// The unreadable part is found before any connection is made: the server records nothing, the
// error names the file step, and the target keeps its bytes.
TEST_F(HttpWire, MissingFilePartFailsWithoutSending) {
    builder.SetValue("uploaded", dir.File("gone.i"), 3);
    qtest::WriteBytes(Target(), "previous");
    EXPECT_FALSE(builder.SaveRequest(Url("/up"), Target()));
    EXPECT_TRUE(builder.GetErrorText().StartsWith("Reading file"));
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(qtest::ReadBytes(Target()), "previous");
}

// COOKIE values are URL-encoded, "v 1" becoming "v+1", while the COOKIERAW value goes as typed
// except for its line break; both are joined in one Cookie header. The POST fields form the
// url-encoded body, where the empty p2 still appears as "p2=", and 15 is the length of
// "p=x%26y%3Dz&p2=".
TEST_F(HttpWire, ConsoleFieldsMakeQueryCookiesAndUrlEncodedBody) {
    builder.SetValue("q", "a b.c", wxHTTPBuilder::wxHTTP_TYPE_GET);
    builder.SetValue("n", wxString::FromUTF8("é\n"), wxHTTPBuilder::wxHTTP_TYPE_GET);
    builder.SetValue("p", "x&y=z", wxHTTPBuilder::wxHTTP_TYPE_POST);
    builder.SetValue("p2", "", wxHTTPBuilder::wxHTTP_TYPE_POST);
    builder.SetValue("s", "v 1", wxHTTPBuilder::wxHTTP_TYPE_COOKIE);
    builder.SetValue("r", "v 1;\r\nX: y", wxHTTPBuilder::wxHTTP_TYPE_COOKIERAW);
    ASSERT_TRUE(builder.SaveRequest(Url("/c?own=1"), Target()));
    EXPECT_EQ(Sent(), Expand("POST /c?own=1?q=a+b%2Ec&n=%C3%A9%0D%0A HTTP/1.1\r\nHost: {HOST}\r\n"
                             "User-Agent: wxHTTPBuilder/1.2\r\nCookie: s=v+1; r=v 1;X: y\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 15\r\n\r\n"
                             "p=x%26y%3Dz&p2=",
                             server));
}

// Next to a file part, a POST field becomes a form-data part without a filename, and its non-ASCII
// letter goes out as an underscore. A raw part (type 4) is written whole after the delimiter, so
// it brings its own headers, and the empty raw part leaves only a CR LF.
TEST_F(HttpWire, PostNextToAFileIsAFormDataPartAndRawPartsGoAsTyped) {
    wxString file = dir.File("n.txt");
    qtest::WriteBytes(file, "T");
    builder.SetValue("p", wxString::FromUTF8("vä"), 2);
    builder.SetValue("f", file, 3);
    builder.SetValue("raw", "Content-Disposition: form-data; name=\"r\"\r\n\r\nR", 4);
    builder.SetValue("empty", "", 4);
    ASSERT_TRUE(builder.SaveRequest(Url("/m"), Target()));
    std::string raw = Sent();
    std::string b = BoundaryOf(raw);
    EXPECT_EQ(raw.substr(raw.find("\r\n\r\n") + 4),
              Expand("--{B}\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\nv_\r\n"
                     "--{B}\r\nContent-Disposition: form-data; name=\"f\"; filename=\"" + file.utf8_string() +
                         "\"\r\nContent-Type: text/plain\r\n\r\nT\r\n"
                         "--{B}\r\nContent-Disposition: form-data; name=\"r\"\r\n\r\nR\r\n"
                         "--{B}\r\n\r\n--{B}--\r\n",
                     server, b));
}

// Basic credentials: one byte per character while every character fits in one, else UTF-8.
struct CredentialCase {
    const char* user;       // UTF-8 source text
    const char* password;
    std::string sent;       // "user:password" as its bytes go in Base64
};
// One byte or UTF-8 is decided for the joined "user:password", so a character that does not fit in
// one byte in either half switches both halves. An empty user still sends the leading colon.
const CredentialCase kCredentials[] = {
    {"", "pw", ":pw"},
    {"proxy user", "p:w", "proxy user:p:w"},
    {"J\xc3\xb6rg", "gr\xc3\xbc\xc3\x9f", "J\xf6rg:gr\xfc\xdf"},                        // Latin-1: one byte each
    {"J\xc3\xb6rg", "\xe2\x82\xac" "5", "J\xc3\xb6rg:\xe2\x82\xac" "5"},                    // the euro sign: UTF-8
    {"\xc5\x81ukasz", "\xc3\xbf", "\xc5\x81ukasz:\xc3\xbf"},                             // both, when either needs it
};

// Each case uses a fresh builder and notes the request count first, so Request(before) is this
// case's request. The header must come with that first request, with no challenge from the server.
TEST_F(HttpWire, BasicServerAuthentication) {
    for (const CredentialCase& c : kCredentials) {
        SCOPED_TRACE(c.sent);
        wxHTTPBuilder request;
        request.authSettings.authType = wxHTTPAuthSettings::wxHTTP_AUTH_BASIC;
        request.authSettings.username = wxString::FromUTF8(c.user);
        request.authSettings.password = wxString::FromUTF8(c.password);
        const size_t before = server.RequestCount();
        ASSERT_TRUE(request.SaveRequest(Url("/a"), Target()));
        ASSERT_TRUE(server.WaitForRequests(before + 1));
        EXPECT_NE(server.Request(before).find("\r\nAuthorization: Basic " + qtest::Base64(c.sent) + "\r\n"),
                  std::string::npos)
            << server.Request(before);
    }
}

// A server that answers, even 200, before it has taken the whole body did not get the request: the
// request fails, says how much went, and the answer is stored only when every reply is asked for.
TEST_F(HttpWire, AnAnswerBeforeTheWholeBodyIsNoSuccess) {
    // The file is 30 MiB, and the server answers after taking 3 MiB of the body.
    const wxString big = dir.File("big.i");
    ASSERT_TRUE(qtest::WriteBytes(big, std::string(30u << 20, 'x')));
    for (bool storeEvery : {false, true}) {
        SCOPED_TRACE(storeEvery ? "every reply stored" : "1xx-3xx stored");
        const size_t before = server.RequestCount();
        server.Push(qtest::Reply::Ok("Upload received").AfterBody(3u << 20));
        qtest::WriteBytes(Target(), "previous");
        wxHTTPBuilder upload;
        upload.SetValue("uploaded", big, wxHTTPBuilder::wxHTTP_TYPE_FILE);
        upload.StoreEveryReply(storeEvery);
        EXPECT_FALSE(upload.SaveRequest(Url("/up"), Target()));
        const wxHTTPOutcome o = upload.GetOutcome();
        EXPECT_EQ(o.error, wxHTTPError::BodyNotSent) << o.Text();
        EXPECT_EQ(o.status, 200);
        EXPECT_FALSE(o.BodyComplete());
        // bodySize also counts the part headers and delimiters around the file, so it is strictly
        // more than the file's 30 MiB.
        EXPECT_GT(o.bodySize, 30LL << 20);
        EXPECT_LT(o.bodySent, o.bodySize);
        EXPECT_TRUE(o.Text().StartsWith("Request body incomplete")) << o.Text();
        EXPECT_TRUE(o.replyComplete);
        // Only whether the reply is stored depends on StoreEveryReply; the failure, its 200 status
        // and the 3 MiB the server took are the same both times.
        EXPECT_EQ(o.replyStored, storeEvery);
        EXPECT_EQ(qtest::ReadBytes(Target()), storeEvery ? "Upload received" : "previous");
        EXPECT_EQ(server.BodyBytes(before), 3u << 20);
    }
    // The whole body taken: a success that says so.
    server.Push(qtest::Reply::Ok("Upload received"));
    wxHTTPBuilder upload;
    upload.SetValue("uploaded", big, wxHTTPBuilder::wxHTTP_TYPE_FILE);
    EXPECT_TRUE(upload.SaveRequest(Url("/up"), Target()));
    const wxHTTPOutcome o = upload.GetOutcome();
    EXPECT_TRUE(o.BodyComplete());
    EXPECT_EQ(o.bodySent, o.bodySize);
    // A complete upload reports bodySent equal to bodySize, and that size matches what the server
    // counted for the last request.
    EXPECT_EQ(static_cast<uint64_t>(o.bodySize), server.BodyBytes(server.RequestCount() - 1));
}

// Every complete reply is kept when asked (the upload log), a failing one too; a cut one never.
TEST_F(HttpWire, EveryCompleteReplyIsStoredWhenAsked) {
    const struct {
        qtest::Reply reply;
        bool stored;
        std::string content;
    } cases[] = {
        {qtest::Reply::Status(500, "No file part in the upload."), true, "No file part in the upload."},
        {qtest::Reply::Status(404, ""), true, ""},
        {qtest::Reply::Ok("Upload received"), true, "Upload received"},
        {qtest::Reply::Dropped(4000, 100), false, "previous"},
    };
    // With every reply asked for, the 500 and 404 answers are stored with their bodies, the 404 as
    // an empty file. The dropped reply is not stored and the earlier bytes stay. SaveRequest's
    // result is not checked here, only replyStored and the target.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        qtest::WriteBytes(Target(), "previous");
        server.Push(c.reply);
        wxHTTPBuilder request;
        request.StoreEveryReply(true);
        request.SaveRequest(Url("/up"), Target());
        EXPECT_EQ(request.GetOutcome().replyStored, c.stored);
        EXPECT_EQ(qtest::ReadBytes(Target()), c.content);
    }
}

// The bytes of a file part come from the file it names, or from the one set as its source; the part
// names its own path either way. A file replaced after the request has opened it still sends what
// was there.
TEST_F(HttpWire, AFilePartSendsItsSourceUnderItsOwnName) {
    // The part keeps inst's path as its filename while its bytes come from the frozen file.
    // SetFileSource returns false for a name that no field has.
    const wxString inst = dir.File("Job.i"), frozen = dir.File(".Job.i.frozen");
    qtest::WriteBytes(inst, "saved again");
    qtest::WriteBytes(frozen, "as sent");
    builder.SetValue("uploaded", inst, wxHTTPBuilder::wxHTTP_TYPE_FILE);
    EXPECT_TRUE(builder.SetFileSource("uploaded", frozen));
    EXPECT_FALSE(builder.SetFileSource("other", frozen));
    ASSERT_TRUE(builder.SaveRequest(Url("/up"), Target()));
    const std::string raw = Sent();
    EXPECT_NE(raw.find("filename=\"" + inst.utf8_string() + "\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                       "as sent\r\n"),
              std::string::npos)
        << raw;

    // AddFile opens the file, so renaming a new file over the path afterwards changes only the
    // directory entry, and reading still gives "saved again". The guard on got keeps a failed Read
    // from building a string with a negative count.
    wxHTTPBuilder::BodySource body;
    ASSERT_TRUE(body.AddFile(inst, nullptr));
    ASSERT_TRUE(qtest::WriteBytes(dir.File("new"), "replaced!!!") && wxRenameFile(dir.File("new"), inst));
    char buf[64];
    const long got = body.Read(buf, sizeof buf);
    EXPECT_EQ(std::string(buf, got > 0 ? static_cast<size_t>(got) : 0), "saved again");
}

// The proxy fixture forwards to the server fixture; both record.
class HttpProxyWire : public HttpWire {
protected:
    qtest::FixtureProxy proxy;
    // Points the builder at the proxy fixture; the name and password are set even when
    // requiresAuth is false.
    void UseProxy(bool auth, const wxString& user = "", const wxString& pass = "") {
        wxProxySettings s;
        s.useProxy = true;
        s.proxyHostname = "127.0.0.1";
        s.proxyPort = proxy.Port();
        s.requiresAuth = auth;
        s.proxyUsername = user;
        s.proxyPassword = pass;
        builder.SetProxySettings(s);
    }
};

// Through the proxy, the request line carries the absolute address while Host still names the
// origin. Without requiresAuth the given name and password are not sent, and the server receives
// the usual path form.
TEST_F(HttpProxyWire, AbsoluteAddressWithoutCredentials) {
    server.Push(qtest::Reply::Ok("through"));
    UseProxy(false, "user", "ignored");
    ASSERT_TRUE(builder.SaveRequest(Url("/l.php?userName=a%20b"), Target()));
    ASSERT_TRUE(proxy.WaitForRequests(1));
    EXPECT_EQ(proxy.Request(0), Expand("GET http://{HOST}/l.php?userName=a%20b HTTP/1.1\r\nHost: {HOST}\r\n"
                                       "User-Agent: wxHTTPBuilder/1.2\r\n\r\n", server));
    EXPECT_EQ(qtest::ReadBytes(Target()), "through");
    EXPECT_EQ(Sent().substr(0, 32), "GET /l.php?userName=a%20b HTTP/1");
}

// The credentials go with the first request, so the proxy sees a single request and there is no
// 407 round trip; the header sits between Host and User-Agent.
TEST_F(HttpProxyWire, BasicProxyAuthenticationWithTheFirstRequest) {
    proxy.RequireAuth("proxy user", "p:w");
    UseProxy(true, "proxy user", "p:w");
    ASSERT_TRUE(builder.SaveRequest(Url("/x"), Target()));
    EXPECT_EQ(proxy.RequestCount(), 1u);
    EXPECT_EQ(proxy.Request(0), Expand("GET http://{HOST}/x HTTP/1.1\r\nHost: {HOST}\r\nProxy-Authorization: Basic " +
                                           qtest::Base64("proxy user:p:w") +
                                           "\r\nUser-Agent: wxHTTPBuilder/1.2\r\n\r\n", server));
}

// A strict proxy is made for each case and requires exactly the expected bytes, split at the first
// colon, so "proxy user:p:w" gives the password "p:w". A success shows the proxy accepted the byte
// form the builder chose.
TEST_F(HttpProxyWire, ProxyCredentialsGoAsOneBytePerCharacterWhenTheyFit) {
    for (const CredentialCase& c : kCredentials) {
        SCOPED_TRACE(c.sent);
        qtest::FixtureProxy strict;
        const std::string sent = c.sent;
        const size_t colon = sent.find(':');
        strict.RequireAuth(sent.substr(0, colon), sent.substr(colon + 1));
        wxProxySettings s;
        s.useProxy = s.requiresAuth = true;
        s.proxyHostname = "127.0.0.1";
        s.proxyPort = strict.Port();
        s.proxyUsername = wxString::FromUTF8(c.user);
        s.proxyPassword = wxString::FromUTF8(c.password);
        wxHTTPBuilder request;
        request.SetProxySettings(s);
        EXPECT_TRUE(request.SaveRequest(Url("/x"), Target())) << request.GetErrorText();
        ASSERT_TRUE(strict.WaitForRequests(1));
        EXPECT_NE(strict.Request(0).find("\r\nProxy-Authorization: Basic " + qtest::Base64(c.sent) + "\r\n"),
                  std::string::npos);
    }
}

// A 407 from the proxy fails the request with that status, leaves "old" in the target and never
// reaches the origin server.
TEST_F(HttpProxyWire, WrongProxyCredentialsFailWithoutWriting) {
    proxy.RequireAuth("u", "right");
    UseProxy(true, "u", "wrong");
    qtest::WriteBytes(Target(), "old");
    EXPECT_FALSE(builder.SaveRequest(Url("/x"), Target()));
    EXPECT_EQ(builder.GetStatus(), 407);
    EXPECT_EQ(qtest::ReadBytes(Target()), "old");
    EXPECT_EQ(server.RequestCount(), 0u);
}

// Entries are split at ";" and trimmed. "127.0.0" is part of the loopback host in the address, so
// the request goes direct: nothing reaches the proxy, and the server receives the path form.
TEST_F(HttpProxyWire, ExceptionsBypassTheProxy) {
    wxProxySettings s;
    s.useProxy = true;
    s.proxyHostname = "127.0.0.1";
    s.proxyPort = proxy.Port();
    s.proxyExceptions = "example.org; 127.0.0";
    s.proxyExceptionsDelim = ";";
    builder.SetProxySettings(s);
    ASSERT_TRUE(builder.SaveRequest(Url("/direct"), Target()));
    EXPECT_EQ(proxy.RequestCount(), 0u);
    EXPECT_EQ(Sent().substr(0, 12), "GET /direct ");
}

// With "no-match" the request goes through the proxy, which forwards it. Once the exception names
// the host, the next request goes direct, so the proxy stays at one request while the server
// counts both.
TEST_F(HttpProxyWire, ConsoleProxyCallsWithExceptions) {
    builder.HttpProxy("127.0.0.1", proxy.Port());
    builder.HttpProxyExceptions("no-match");
    ASSERT_TRUE(builder.SaveRequest(Url("/via"), Target()));
    EXPECT_EQ(proxy.RequestCount(), 1u);
    builder.HttpProxyExceptions("127.0.0.1");
    ASSERT_TRUE(builder.SaveRequest(Url("/direct"), Target()));
    EXPECT_EQ(proxy.RequestCount(), 1u);
    EXPECT_EQ(server.RequestCount(), 2u);
}

// A proxy switched on with no host fails at resolving that host rather than connecting straight to
// the server.
TEST_F(HttpProxyWire, ProxyOnWithoutHostFailsInsteadOfGoingDirect) {
    wxProxySettings s;
    s.useProxy = true;
    builder.SetProxySettings(s);
    EXPECT_FALSE(builder.SaveRequest(Url("/x"), Target()));
    EXPECT_EQ(builder.GetErrorText(), "Resolving proxy host name");
    EXPECT_EQ(server.RequestCount(), 0u);
}

// ---- the reply table ----

struct ReplyCase {
    const char* name;
    qtest::Reply reply;
    bool stored;            // target replaced
    std::string content;    // its content then
    long status;
};

class ReplyTable : public HttpWire, public ::testing::WithParamInterface<ReplyCase> {};

// Each case starts from "previous", so an unchanged target shows nothing was written; the result,
// Succeeded and an empty error text must all agree with stored.
TEST_P(ReplyTable, StoresOnlyWhatTheRulesAccept) {
    const ReplyCase& c = GetParam();
    qtest::WriteBytes(Target(), "previous");
    server.Push(c.reply);
    EXPECT_EQ(builder.SaveRequest(Url("/r"), Target()), c.stored);
    EXPECT_EQ(qtest::ReadBytes(Target()), c.stored ? c.content : "previous");
    EXPECT_EQ(builder.GetStatus(), c.status);
    EXPECT_EQ(builder.Succeeded(), c.stored);
    EXPECT_EQ(builder.GetErrorText().empty(), c.stored) << builder.GetErrorText();
    // No temporary file is left beside the target.
    wxArrayString left;
    // wxDIR_HIDDEN makes dot-named temporary files count too, so finding exactly one file means
    // only the target is left.
    wxDir::GetAllFiles(dir.Path(), &left, "*", wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(left.size(), 1u);
}

// In this table only replies with a readable status below 400, or with no status line at all, are
// stored. The 302 is stored empty and not followed, and the chunked body keeps its framing, 1f4
// being 500 in hex. A body without a length runs to the close, and a dropped link records 200 but
// stores nothing. A malformed status line or a lower-case protocol name is refused with status 0,
// while a status with no reason phrase is accepted.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTable,
    ::testing::Values(
        ReplyCase{"Ok", qtest::Reply::Ok("<x/>"), true, "<x/>", 200},
        ReplyCase{"NotFound", qtest::Reply::Status(404, "missing"), false, "", 404},
        ReplyCase{"ServerError", qtest::Reply::Status(500, "oops"), false, "", 500},
        ReplyCase{"RedirectNotFollowed", qtest::Reply::Status(302, "", "Location: /elsewhere\r\n"), true, "", 302},
        ReplyCase{"ChunkedStoredUndecoded", qtest::Reply::Chunked({std::string(500, 'T'), "end"}), true,
                  "1f4\r\n" + std::string(500, 'T') + "\r\n3\r\nend\r\n0\r\n\r\n", 200},
        ReplyCase{"NoLengthUntilClose", qtest::Reply::NoLength("until the end"), true, "until the end", 200},
        ReplyCase{"NoStatusLine", qtest::Reply::NoStatusLine("bare,list"), true, "bare,list", 0},
        ReplyCase{"DroppedConnection", qtest::Reply::Dropped(100000, 5000), false, "", 200},
        // libcurl alone would take it for a 200.
        ReplyCase{"StatusLineWithoutStatus", [] {
                      qtest::Reply r = qtest::Reply::NoStatusLine("hi");
                      r.head = "HTTP/yload Too Large\r\nContent-Length: 2\r\nConnection: close\r\n\r\n";
                      return r;
                  }(), false, "", 0},
        ReplyCase{"LowerCaseProtocolName", [] {
                      qtest::Reply r = qtest::Reply::NoStatusLine("hi");
                      r.head = "hTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n";
                      return r;
                  }(), false, "", 0},
        ReplyCase{"StatusWithoutReason", [] {
                      qtest::Reply r = qtest::Reply::NoStatusLine("ok");
                      r.head = "HTTP/1.1 201\r\nContent-Length: 2\r\nConnection: close\r\n\r\n";
                      return r;
                  }(), true, "ok", 201}),
    [](const ::testing::TestParamInfo<ReplyCase>& i) { return std::string(i.param.name); });

// A failed request does not create the target, while an empty 200 reply creates an empty file.
TEST_F(HttpWire, NewFileIsCreatedOnSuccessOnly) {
    server.Push(qtest::Reply::Status(404, "x"));
    EXPECT_FALSE(builder.SaveRequest(Url("/r"), Target()));
    EXPECT_FALSE(qtest::FileExists(Target()));
    server.Push(qtest::Reply::Ok(""));
    EXPECT_TRUE(builder.SaveRequest(Url("/r"), Target()));
    EXPECT_TRUE(qtest::FileExists(Target()));
    EXPECT_EQ(qtest::ReadBytes(Target()), "");
}

// The stopper sets stop only once the server has the request, and notes the time just before, so
// the measured span runs from the stop to the return of SaveRequest.
TEST_F(HttpWire, ServerThatNeverAnswersEndsSoonAfterStop) {
    server.Push(qtest::Reply::Never());
    qtest::WriteBytes(Target(), "previous");
    std::atomic<long> stoppedAt{-1};
    wxStopWatch sw;
    std::thread stopper([&] {
        EXPECT_TRUE(server.WaitForRequests(1));
        stoppedAt = sw.Time();
        builder.stop = true;
    });
    EXPECT_FALSE(builder.SaveRequest(Url("/slow"), Target()));
    const long ended = sw.Time();
    stopper.join();
    // The behaviour is the time: curl asks at least once a second; bounded at ten times that.
    EXPECT_LT(ended - stoppedAt.load(), 10000);
    EXPECT_TRUE(builder.WasCancelled());
    EXPECT_EQ(builder.GetErrorText(), "Cancelled");
    EXPECT_EQ(qtest::ReadBytes(Target()), "previous");
}

// The gate lets 8192 bytes of an 819200-byte body out and holds back the rest. The stopper stops
// once received reaches those bytes, and no target file exists afterwards even though body bytes
// arrived.
TEST_F(HttpWire, StopDuringALongBodyWritesNothing) {
    auto gate = std::make_shared<qtest::ReplyGate>();  // two pieces of the body, never the rest
    server.Push(qtest::Reply::Big(4096 * 200).HeldBy(gate));
    gate->ReleaseBody(8192);
    std::thread stopper([this] {
        EXPECT_TRUE(qtest::WaitUntil([&] { return builder.received.load() >= 8192; }));
        builder.stop = true;
    });
    EXPECT_FALSE(builder.SaveRequest(Url("/slow"), Target()));
    stopper.join();
    EXPECT_TRUE(builder.WasCancelled());
    EXPECT_GE(builder.received.load(), 8192);
    EXPECT_FALSE(qtest::FileExists(Target()));
}

struct FailureCase {
    const char* name;
    const char* url;
    const char* text;
};

class TransportFailures : public HttpWire, public ::testing::WithParamInterface<FailureCase> {};

// Each address fails with its own text before anything is written, so no target is created.
TEST_P(TransportFailures, RecordTheirText) {
    EXPECT_FALSE(builder.SaveRequest(GetParam().url, Target()));
    EXPECT_EQ(builder.GetErrorText(), GetParam().text);
    EXPECT_FALSE(qtest::FileExists(Target()));
}

// A missing "//", a missing scheme and a scheme other than http all fail at parsing. Names under
// ".invalid" are reserved and do not resolve, and nothing is expected to listen on port 1 of the
// loopback host.
INSTANTIATE_TEST_SUITE_P(
    Transport, TransportFailures,
    ::testing::Values(FailureCase{"NoSlashes", "http:example", "Parsing URL"},
                      FailureCase{"NoScheme", "example/x", "Parsing URL"},
                      FailureCase{"NotHttp", "file:///etc/passwd", "Parsing URL"},
                      FailureCase{"UnknownHost", "http://no-such-host.invalid/", "Resolving host name"},
                      FailureCase{"Refused", "http://127.0.0.1:1/", "Connecting to server"}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// A target whose folder does not exist is reported with the text of the writing step.
TEST_F(HttpWire, TargetInAMissingFolderFailsCleanly) {
    EXPECT_FALSE(builder.SaveRequest(Url("/r"), dir.File("no/such/folder/file")));
    EXPECT_EQ(builder.GetErrorText(), "Writing file");
}

} // namespace
