// The builder's field rules and encodings, and the proxy and authentication records in the store.
#include "kits/http/HttpBuilder.h"
#include "kits/http/HttpSettings.h"
#include "kits/protect/Protect.h"
#include "tests/support/TestSupport.h"

#include <wx/config.h>
#include <wx/fileconf.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using B = wxHTTPBuilder;

// Each field is written as name=value:type with a trailing space, in stored order. One string
// comparison then checks order, replacement and the numeric type; the expectations below show GET
// as 1, POST as 2, COOKIE as 5 and COOKIERAW as 6.
std::string Describe(const B& b) {
    std::string s;
    for (const auto& f : b.GetFields())
        s += f.name.utf8_string() + "=" + f.value.utf8_string() + ":" + std::to_string(f.type) + " ";
    return s;
}

// TYPE_ANY and the unknown code 7 are refused, and SetValue returns false for them. A second value
// under the same name and type overwrites the first where it stands, while another type adds a
// field. One POST field turns the method to POST without making the request multipart.
TEST(HttpFields, ReplaceOrAppendRule) {
    B b;
    EXPECT_FALSE(b.SetValue("a", "0", B::wxHTTP_TYPE_ANY));
    EXPECT_FALSE(b.SetValue("a", "0", 7));
    EXPECT_TRUE(b.SetValue("a", "1", B::wxHTTP_TYPE_GET));
    b.SetValue("a", "2", B::wxHTTP_TYPE_GET);      // same name and type: replaced in place
    b.SetValue("a", "3", B::wxHTTP_TYPE_POST);     // other type: appended
    b.SetValue("c", "4", B::wxHTTP_TYPE_COOKIE);
    EXPECT_EQ(Describe(b), "a=2:1 a=3:2 c=4:5 ");
    EXPECT_EQ(b.GetMethod(), "POST");
    EXPECT_FALSE(b.IsMultipart());
}

// A cookie given after a GET field of the same name takes over only that field's value. The field
// keeps type 1, so "c" goes out in the query and no Cookie header is built. The other way round
// nothing is replaced: the GET field is appended beside the raw cookie.
TEST(HttpFields, CookieReplacesAnEarlierFieldOfAnyType) {
    B getFirst;
    getFirst.SetValue("a", "g", B::wxHTTP_TYPE_GET);
    getFirst.SetValue("a", "c", B::wxHTTP_TYPE_COOKIE);
    EXPECT_EQ(Describe(getFirst), "a=c:1 ");
    EXPECT_EQ(getFirst.BuildUrl("http://h/"), "http://h/?a=c");
    EXPECT_EQ(getFirst.CookieHeader(), "");

    B cookieFirst;
    cookieFirst.SetValue("a", "c", B::wxHTTP_TYPE_COOKIERAW);
    cookieFirst.SetValue("a", "g", B::wxHTTP_TYPE_GET);
    EXPECT_EQ(Describe(cookieFirst), "a=c:6 a=g:1 ");
    EXPECT_EQ(cookieFirst.CookieHeader(), "a=c");
    EXPECT_EQ(cookieFirst.GetMethod(), "GET");
}

// Either a file part or a raw multipart part turns a request that was GET into a multipart POST,
// even with a GET field set first.
TEST(HttpFields, FileOrRawPartMakesMultipartPost) {
    for (int type : {B::wxHTTP_TYPE_FILE, B::wxHTTP_TYPE_MULTIPARTDATA}) {
        B b;
        b.SetValue("g", "1", B::wxHTTP_TYPE_GET);
        EXPECT_EQ(b.GetMethod(), "GET");
        b.SetValue("f", "x", type);
        EXPECT_TRUE(b.IsMultipart());
        EXPECT_EQ(b.GetMethod(), "POST");
    }
}

// Letters, digits and -*_@ pass unchanged, and a blank becomes +. Other punctuation, the dot
// included, becomes upper-case %XX. A lone LF goes out as CR LF, exactly like CR LF itself. Other
// characters are encoded byte by byte from their UTF-8 form.
TEST(HttpFields, UrlEncoding) {
    struct { const char* in; const char* out; } cases[] = {
        {"aZ09-*_@", "aZ09-*_@"},
        {"a b.c", "a+b%2Ec"},
        {"l1\nl2", "l1%0D%0Al2"},
        {"l1\r\nl2", "l1%0D%0Al2"},
        {"&=?%/~", "%26%3D%3F%25%2F%7E"},
        {"\xc3\xa9\xe2\x82\xac", "%C3%A9%E2%82%AC"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(B::UrlEncode(wxString::FromUTF8(c.in)), c.out) << c.in;
}

// The extension is matched without regard to case and only in the last path component, so
// "/my.gif/noext" has none. An unknown extension such as ".i" and a missing one both give
// application/octet-stream.
TEST(HttpFields, ContentTypesByExtension) {
    B b;
    b.InitContentTypes();
    struct { const char* path; const char* type; } cases[] = {
        {"/a/readme.TXT", "text/plain"},  {"x.html", "text/html"},     {"x.htm", "text/html"},
        {"x.gif", "image/gif"},           {"x.JPG", "image/jpeg"},     {"x.jpeg", "image/jpeg"},
        {"x.bmp", "image/bmp"},           {"x.avi", "video/avi"},      {"x.mpeg", "video/mpeg"},
        {"x.mpg", "video/mpeg"},          {"x.pdf", "application/pdf"}, {"x.zip", "application/zip"},
        {"Job 7.i", "application/octet-stream"}, {"noext", "application/octet-stream"},
        {"/my.gif/noext", "application/octet-stream"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.GetContentType(c.path), c.type) << c.path;
}

// Two calls in a row must differ; the wire tests show the 40 characters as 26 dashes followed by
// 14 letters or digits.
TEST(HttpFields, BoundaryIsFreshEachTime) {
    wxString a = B::MakeBoundary(), b = B::MakeBoundary();
    EXPECT_EQ(a.length(), 40u);
    EXPECT_NE(a, b);
}

// A private store and key folder for each test.
class HttpStore : public ::testing::Test {
protected:
    qtest::TempDir dir;
    wxFileConfig* config = nullptr;
    wxConfigBase* previous = nullptr;
    // XDG_CONFIG_HOME is pointed into the test folder, so code that follows that variable finds
    // its files there. A fresh file config is then installed as the global one that SaveToConfig
    // and LoadFromConfig use.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", dir.File("xdg").utf8_string().c_str(), 1);
        config = new wxFileConfig("t", "", dir.File("store.ini"), "", wxCONFIG_USE_LOCAL_FILE);
        previous = wxConfig::Set(config);
    }
    void TearDown() override {
        // wxConfig::Set returns the config it replaces, here this test's file config, so one step
        // restores the earlier global and deletes the test's own.
        delete wxConfig::Set(previous);
    }
    // Reads a key straight from the file, past the records; the result is empty both for an absent
    // key and for an empty value.
    wxString Raw(const char* key) {
        wxString v;
        config->Read(key, &v);
        return v;
    }
};

// Flags are written as "1" and the port as decimal text. The password is stored only in protected
// form and comes back as typed when the record is loaded.
TEST_F(HttpStore, ProxyRecordRoundTripsWithProtectedPassword) {
    wxProxySettings s;
    s.proxyHostname = "proxy.example";
    s.proxyUsername = "pu";
    s.proxyPassword = "secret pw";
    s.proxyExceptions = "a,b";
    s.proxyExceptionsDelim = ";";
    s.proxyPort = 3128;
    s.useProxy = true;
    s.requiresAuth = true;
    ASSERT_TRUE(s.SaveToConfig());
    EXPECT_EQ(Raw("ProxyHostname"), "proxy.example");
    EXPECT_EQ(Raw("ProxyPort"), "3128");
    EXPECT_EQ(Raw("UseProxy"), "1");
    EXPECT_EQ(Raw("RequiresAuth"), "1");
    EXPECT_NE(Raw("ProxyPassword"), "secret pw");
    EXPECT_TRUE(protect::IsProtected(Raw("ProxyPassword")));

    wxProxySettings r;
    ASSERT_TRUE(r.LoadFromConfig());
    EXPECT_EQ(r.proxyHostname, "proxy.example");
    EXPECT_EQ(r.proxyUsername, "pu");
    EXPECT_EQ(r.proxyPassword, "secret pw");
    EXPECT_EQ(r.proxyExceptions, "a,b");
    EXPECT_EQ(r.proxyExceptionsDelim, ";");
    EXPECT_EQ(r.proxyPort, 3128);
    EXPECT_TRUE(r.useProxy);
    EXPECT_TRUE(r.requiresAuth);
}

// Loading from an empty store still succeeds and fills in the defaults: port 8080, "," as the
// delimiter, proxy off, authentication kind 0 and nothing remembered.
TEST_F(HttpStore, AbsentValuesGiveTheDefaults) {
    wxProxySettings p;
    wxHTTPAuthSettings a;
    ASSERT_TRUE(p.LoadFromConfig());
    ASSERT_TRUE(a.LoadFromConfig());
    EXPECT_EQ(p.proxyPort, 8080);
    EXPECT_EQ(p.proxyExceptionsDelim, ",");
    EXPECT_FALSE(p.useProxy);
    EXPECT_EQ(p.proxyHostname, "");
    EXPECT_EQ(a.authType, 0);
    EXPECT_FALSE(a.rememberPasswd);
    EXPECT_EQ(a.username, "");
}

// Without rememberPasswd the password key is left empty even though a password is set. After
// rememberPasswd is turned on, the same save writes the protected form, which loads back as the
// plain password.
TEST_F(HttpStore, AuthPasswordIsKeptOnlyWhenRemembered) {
    wxHTTPAuthSettings a;
    a.authType = 1;
    a.username = "ann";
    a.password = "pw";
    a.rememberPasswd = false;
    ASSERT_TRUE(a.SaveToConfig());
    EXPECT_EQ(Raw("AuthPassword"), "");
    EXPECT_EQ(Raw("AuthType"), "1");
    EXPECT_EQ(Raw("RememberPasswd"), "0");
    EXPECT_EQ(Raw("AuthUsername"), "ann");

    a.rememberPasswd = true;
    ASSERT_TRUE(a.SaveToConfig());
    EXPECT_NE(Raw("AuthPassword"), "pw");
    EXPECT_TRUE(protect::IsProtected(Raw("AuthPassword")));
    wxHTTPAuthSettings r;
    ASSERT_TRUE(r.LoadFromConfig());
    EXPECT_EQ(r.password, "pw");
    EXPECT_TRUE(r.rememberPasswd);
    EXPECT_EQ(r.authType, 1);
}

// A password found in plain text is taken as it stands rather than refused for not being
// protected.
TEST_F(HttpStore, ClearTextPasswordPutThereByHandIsAccepted) {
    config->Write("AuthPassword", "typed by hand");
    config->Write("AuthType", 1L);
    wxHTTPAuthSettings r;
    ASSERT_TRUE(r.LoadFromConfig());
    EXPECT_EQ(r.password, "typed by hand");
    EXPECT_TRUE(r.rememberPasswd);   // absent: follows the kind just read
}

// Entries are split at the delimiter, trimmed and matched without case as parts of the host, so "
// intranet " matches "wiki.INTRANET.local". The empty entry between the commas matches nothing, or
// any unrelated host would pass. An empty host or an empty list gives no match.
TEST(HttpProxyRecord, ExceptionsMatchPartsOfTheHost) {
    wxProxySettings s;
    s.proxyExceptions = " intranet , , 10.0.";
    EXPECT_TRUE(s.IsException("wiki.INTRANET.local"));
    EXPECT_TRUE(s.IsException("10.0.0.7"));
    EXPECT_FALSE(s.IsException("example.org"));
    EXPECT_FALSE(s.IsException(""));
    s.proxyExceptions = "";
    EXPECT_FALSE(s.IsException("intranet"));
}

} // namespace

namespace {

// The size is fixed by AddFile: 4 + 100000 + 4 = 100008. Once the file is cut to 10 bytes the
// reader cannot supply what it announced. Read then returns -1 and Failed turns true, rather than
// the body ending short.
TEST(HttpBody, FileThatShrinksAfterItsSizeWasTakenFailsTheBody) {
    qtest::TempDir dir;
    wxString path = dir.File("part.bin");
    qtest::WriteBytes(path, std::string(100000, 'x'));
    wxHTTPBuilder::BodySource body;
    body.AddText("head");
    ASSERT_TRUE(body.AddFile(path, nullptr));
    body.AddText("tail");
    EXPECT_EQ(body.Size(), 100008u);
    qtest::WriteBytes(path, std::string(10, 'x'));
    char buf[4096];
    long n, total = 0;
    while ((n = body.Read(buf, sizeof buf)) > 0)
        total += n;
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(body.Failed());
    EXPECT_LT(total, 100008);
}

// The file held 3 bytes when it was added, so after it grows to 6 only "abc" goes before the text
// part, and the next Read reports the end with 0.
TEST(HttpBody, GrownFileSendsOnlyItsAnnouncedBytes) {
    qtest::TempDir dir;
    wxString path = dir.File("part.bin");
    qtest::WriteBytes(path, "abc");
    wxHTTPBuilder::BodySource body;
    ASSERT_TRUE(body.AddFile(path, nullptr));
    body.AddText("|");
    qtest::WriteBytes(path, "abcdef");
    char buf[64];
    long n = body.Read(buf, sizeof buf);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "abc|");
    EXPECT_EQ(body.Read(buf, sizeof buf), 0);
}

// A folder is refused with a reason that begins "Reading file", and a missing file is refused too;
// the reason pointer may be null.
TEST(HttpBody, FoldersAndMissingFilesAreRefused) {
    qtest::TempDir dir;
    wxHTTPBuilder::BodySource body;
    wxString why;
    EXPECT_FALSE(body.AddFile(dir.Path(), &why));
    EXPECT_TRUE(why.StartsWith("Reading file"));
    EXPECT_FALSE(body.AddFile(dir.File("none"), nullptr));
}

} // namespace

namespace {

// A pipe or a device is refused at once, never waited on; a link only when links are followed.
TEST(HttpBody, OnlyRegularFilesAreTakenAndNoneIsWaitedOn) {
    qtest::TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("pipe").utf8_str(), 0600), 0);
    ASSERT_TRUE(qtest::WriteBytes(dir.File("real"), "bytes"));
    ASSERT_EQ(symlink(dir.File("real").utf8_str(), dir.File("link").utf8_str()), 0);
    struct Case {
        const char* name;
        bool followLinks;
        bool taken;
        const char* why;
    };
    const Case cases[] = {
        {"pipe", true, false, "it is not a regular file"},
        {"pipe", false, false, "it is not a regular file"},
        {"link", false, false, "it is a symbolic link, not a regular file"},
        {"link", true, true, ""},
        {"real", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.followLinks ? ", links followed" : ""));
        const wxString path = dir.File(c.name);
        std::atomic<bool> done{false};
        bool taken = false;
        wxString why, refusedWhy;
        // AddFile runs on its own thread because opening a FIFO for reading blocks until a writer
        // appears. A bounded wait can then tell a file refused at once from one that was waited
        // on.
        std::thread adding([&] {
            wxHTTPBuilder::BodySource body;
            taken = body.AddFile(path, &why, c.followLinks);
            refusedWhy = body.RefusedWhy();
            done = true;
        });
        const bool ended = qtest::WaitUntil([&] { return done.load(); });
        if (!ended) {
            // A reader waiting on the pipe is let go, so that this test fails instead of hanging.
            const int writer = open(path.utf8_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
        }
        // Joined in every case, because the thread writes by reference to locals of this loop
        // pass.
        adding.join();
        EXPECT_TRUE(ended) << "waited on it";
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(refusedWhy, c.why);
        if (!c.taken) {
            EXPECT_EQ(why, "Reading file " + path + ": " + c.why);
        }
    }
}

} // namespace
