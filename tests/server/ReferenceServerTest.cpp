// The reference forms server on loopback, under PHP's built-in web server and under nginx + php-fpm, spoken
// to with libcurl: what it offers, sends (byte for byte, with its length, whatever the web server) and
// stores, per user of an organisation and account, and that no query value or upload name reaches outside
// its storage folder or takes the server's own note.
#include "tests/support/ReferenceServer.h"
#include "tests/support/TestSupport.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// libcurl calls this for each block of body or header bytes and passes the std::string given as
// its user pointer. Appending all size * n bytes and returning that same count lets the transfer
// go on; curl treats a smaller return as an error and stops.
size_t Append(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// code starts as CURLE_FAILED_INIT and status as 0, so a Reply returned early when no handle could
// be made, or one with no HTTP answer, never looks like a success.
struct Reply {
    CURLcode code = CURLE_FAILED_INIT;
    long status = 0;
    std::string headers;
    std::string body;
};

// One part of a multipart body. Upload adds a filename attribute and a content type only when
// filename is non-empty.
struct Part {
    std::string field;
    std::string filename;   // empty: a plain form field without a file
    std::string bytes;
};

// Passing the size rather than relying on a terminating NUL lets values with embedded NUL bytes be
// encoded too, as %00. When curl returns no result, the value becomes "".
std::string Escape(const std::string& v) {
    char* e = curl_easy_escape(nullptr, v.data(), static_cast<int>(v.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

// Every value is percent-encoded, so commas, slashes, ampersands, spaces and literal % text reach
// the server as data and not as query structure.
std::string Query(const std::string& org, const std::string& account, const std::string& user) {
    return "?userName=" + Escape(user) + "&orgCode=" + Escape(org) + "&accountId=" + Escape(account);
}

// Most tests vary only the user name and keep organisation ORG1 and account ACC1 fixed.
std::string UserQuery(const std::string& user) { return Query("ORG1", "ACC1", user); }

// The folder name of a user of organisation ORG1, account ACC1.
std::string Folder(const std::string& user) { return qtest::ReferenceServer::UserFolderName("ORG1", "ACC1", user); }

// Equal bytes; otherwise where they part, without printing kilobytes of template.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& want) {
    // Equal strings return at once, so the scan below only runs on failure.
    if (got == want)
        return ::testing::AssertionSuccess();
    // Walks to the first differing index. For example, got "abcX" and want "abcY" stop at 3. When
    // one string is a prefix of the other, at is the shorter length, and substr shows the extra
    // bytes on one side and "" on the other.
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return ::testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                         << "; first difference at " << at << ": "
                                         << ::testing::PrintToString(got.substr(at, 24)) << " instead of "
                                         << ::testing::PrintToString(want.substr(at, 24));
}

// The value of a reply header, its name compared without regard to case; "" when absent.
std::string Header(const std::string& headers, const std::string& name) {
    // Lowercasing keeps the length unchanged, so offsets found in the lowered copy are also valid
    // in the original. The value is then cut from the original, which keeps its case.
    std::string lower = headers;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // The leading "\r\n" makes only a name at the start of a header line match. The status line
    // comes first, so every real header follows a CRLF.
    std::string key = "\r\n" + name + ":";
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t at = lower.find(key);
    if (at == std::string::npos)
        return {};
    // Skips the spaces after the colon, and the value runs to the next CRLF. For example,
    // "\r\nContent-Length: 42\r\n" gives "42".
    size_t start = headers.find_first_not_of(' ', at + key.size());
    size_t end = headers.find("\r\n", start);
    return headers.substr(start, end - start);
}

// Files under a folder, as paths relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
    // A missing root gives an empty set. Any iteration error ends the walk without throwing.
    // Folders are left out, so empty user folders do not count as stored files. Results look like
    // "data/users/<folder>/uploads/<submission>/Job.i".
    std::set<std::string> files;
    std::error_code ec;
    if (!fs::exists(root, ec))
        return files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_directory())
            files.insert(fs::relative(it->path(), root).string());
    }
    return files;
}

// Lists only the direct entries, both files and folders, by name. A missing or unreadable folder
// yields an empty set. std::set keeps the names sorted and without duplicates.
std::set<std::string> EntriesOf(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

std::string Binary(const std::string& tag) {
    // The length 12 takes the literal's terminating NUL as well. The run puts a NUL, CRLFs, a
    // double dash, non-UTF-8 bytes and a blank line near the start, all bytes that a careless
    // multipart reader could mistake for structure.
    std::string b = tag + std::string("\0\r\n--\xff\x80\r\n\r\n", 12);
    // 3000 patterned bytes follow. Adding the tag's length makes each tag's pattern differ: with
    // tag "sketch" (6), byte 0 is 6 and byte 1 is 43.
    for (int i = 0; i < 3000; ++i)
        b.push_back(static_cast<char>((i * 37 + tag.size()) & 0xff));
    return b;
}

using Kind = qtest::ReferenceServer::Kind;

// Each test runs against both web servers; each server keeps its own storage folder for the whole suite.
class ReferenceServerTest : public ::testing::TestWithParam<Kind> {
protected:
    // One web server with its folders. Members are destroyed in reverse order, so the server goes
    // before the TempDir that holds its storage folder.
    struct Site {
        qtest::TempDir temp;
        fs::path root, data;
        std::unique_ptr<qtest::ReferenceServer> server;
    };

    // libcurl's global state is set up once, before any easy handle is made in the suite.
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }

    static void TearDownTestSuite() {
        // The servers, and with them their temporary folders, are released before libcurl's global
        // cleanup.
        sites.clear();
        curl_global_cleanup();
    }

    // The first test of each Kind creates that Kind's Site, and later tests reuse it. Files left
    // by earlier tests therefore stay, which is why tests pick their own user names or take a
    // snapshot first.
    void SetUp() override {
        std::unique_ptr<Site>& site = sites[GetParam()];
        if (!site) {
            site = std::make_unique<Site>();
            site->root = fs::path(site->temp.Path().utf8_string());
            site->data = site->root / "data";
            fs::create_directories(site->data);
            site->server = std::make_unique<qtest::ReferenceServer>(wxString::FromUTF8(site->data.string()), GetParam());
        }
        // The static helpers read these statics, so they are rebound to the current Kind's site
        // before each test.
        root = site->root;
        data = site->data;
        server = site->server.get();
        // A server that failed to start ends the test here and shows the server's own account of
        // the failure.
        ASSERT_TRUE(server->Running()) << server->Problem();
        base = "http://127.0.0.1:" + std::to_string(server->Port());
    }

    // Each call uses a fresh easy handle, so no connection or option carries over between
    // requests. A missing response leaves status 0, which fails every range check below.
    static Reply Request(const std::string& target, bool rawChunks = false, const std::string* postBody = nullptr,
                         const std::string& contentType = {}) {
        Reply r;
        CURL* c = curl_easy_init();
        if (!c)
            return r;
        std::string url = base + target;
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Append);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, Append);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.headers);
        curl_easy_setopt(c, CURLOPT_TIMEOUT, 20L);
        // NOSIGNAL keeps libcurl from using signals for its timeout.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // PATH_AS_IS sends "/../" segments unchanged instead of letting curl resolve them, so the
        // server itself must reject "/forms/manager/../lib/common.php".
        curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
        if (rawChunks)
            curl_easy_setopt(c, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
        curl_slist* headers = nullptr;
        // An empty "Expect:" header stops curl from sending Expect: 100-continue and waiting
        // before the body of larger POSTs.
        headers = curl_slist_append(headers, "Expect:");
        if (!contentType.empty())
            headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        if (postBody) {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, postBody->data());
            // An explicit size sends bodies with NUL bytes whole, where a strlen-based length
            // would cut them at the first NUL.
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        }
        r.code = curl_easy_perform(c);
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(c);
        return r;
    }

    // A multipart body as the client builds it: its own boundary, the file name exactly as given.
    static Reply Upload(const std::string& query, const std::vector<Part>& parts) {
        // The body is built by hand, so each filename reaches the server exactly as written,
        // backslashes and ".." included. The fixed boundary must not appear in any part's bytes.
        const std::string boundary = "--------------------------Qv7hT2kLm9xRa4";
        std::string body;
        for (const auto& p : parts) {
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; name=\"" + p.field + "\"";
            if (!p.filename.empty())
                body += "; filename=\"" + p.filename + "\"\r\nContent-Type: application/octet-stream";
            body += "\r\n\r\n" + p.bytes + "\r\n";
        }
        // The closing boundary ends with "--". With no parts, it is the whole body.
        body += "--" + boundary + "--\r\n";
        return Request("/forms/manager/uploadSubmittedForms.php" + query, false, &body,
                       "multipart/form-data; boundary=" + boundary);
    }

    // The reply is a comma-separated list. An empty body means no names. "A,B" gives {"A","B"}:
    // the last piece runs to npos, so it takes the rest of the body. A status other than 200 is
    // reported but does not stop the test.
    static std::vector<std::string> List(const std::string& user) {
        Reply r = Request("/forms/manager/listTemplates.php" + UserQuery(user));
        EXPECT_EQ(r.status, 200) << r.body;
        std::vector<std::string> names;
        if (r.body.empty())
            return names;
        size_t start = 0;
        for (;;) {
            size_t comma = r.body.find(',', start);
            names.push_back(r.body.substr(start, comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return names;
    }

    static Reply Download(const std::string& user, const std::string& name, bool rawChunks = false) {
        return Request("/forms/manager/downloadTemplate.php" + UserQuery(user) + "&templateName=" + Escape(name),
                       rawChunks);
    }

    // The one submission folder a user has after a single upload.
    static fs::path OnlySubmission(const std::string& userFolder) {
        fs::path uploads = data / "users" / userFolder / "uploads";
        auto subs = EntriesOf(uploads);
        EXPECT_EQ(subs.size(), 1u) << uploads;
        return subs.empty() ? fs::path() : uploads / *subs.begin();
    }

    // The shared templates in the source tree: name without extension -> bytes.
    static std::map<std::string, std::string> SharedTemplates() {
        std::map<std::string, std::string> t;
        // Only entries longer than 2 characters that end in ".t" count, and the map key drops that
        // extension. std::map orders the names bytewise.
        fs::path dir = fs::path(qtest::SourceDir().utf8_string()) / "server" / "templates";
        for (const auto& name : EntriesOf(dir)) {
            if (name.size() > 2 && name.compare(name.size() - 2, 2, ".t") == 0)
                t[name.substr(0, name.size() - 2)] = qtest::ReadBytes(wxString::FromUTF8((dir / name).string()));
        }
        return t;
    }

    // These statics are shared by every test of the fixture and both Kinds. SetUp sets root, data,
    // base and server for the Kind under test.
    static inline std::map<Kind, std::unique_ptr<Site>> sites;
    static inline fs::path root, data;
    static inline std::string base;
    static inline qtest::ReferenceServer* server = nullptr;
};

TEST_P(ReferenceServerTest, RootAnswersAndOnlyTheThreeScriptsAreServed) {
    // The root must answer. Every other path below, the raw "../" one and the extra path info
    // after a script included, must be a 404.
    EXPECT_EQ(Request("/").status, 200);
    for (const char* target : {"/templates/Inspection.t", "/lib/common.php", "/router.php", "/data/.htaccess",
                               "/forms/manager/other.php", "/forms/manager/../lib/common.php",
                               "/forms/manager/listTemplates.php/extra"})
        EXPECT_EQ(Request(target).status, 404) << target;
}

TEST_P(ReferenceServerTest, EveryUserIsOfferedTheSharedTemplatesByName) {
    auto shared = SharedTemplates();
    ASSERT_FALSE(shared.empty());
    std::vector<std::string> expected;
    for (const auto& [name, bytes] : shared)
        expected.push_back(name);
    // expected is in map key order, so the list must hold exactly the shared names in that order.
    // The empty user and the user with a space get the same list.
    EXPECT_EQ(List("alice"), expected);
    EXPECT_EQ(List(""), expected);
    EXPECT_EQ(List("someone else"), expected);
}

TEST_P(ReferenceServerTest, OwnTemplatesAreOfferedAndSentToTheirUserOnly) {
    fs::path own = data / "users" / Folder("carol") / "templates";
    fs::create_directories(own);
    qtest::WriteBytes(wxString::FromUTF8((own / "Private.t").string()), "<resource>carol</resource>\n");
    // Names that cannot travel through the list, and files that are no templates.
    qtest::WriteBytes(wxString::FromUTF8((own / "a,b.t").string()), "<resource/>");
    qtest::WriteBytes(wxString::FromUTF8((own / " padded.t").string()), "<resource/>");
    qtest::WriteBytes(wxString::FromUTF8((own / "notes.txt").string()), "x");
    fs::create_directories(own / "Folder.t");

    // dave owns no templates, so his list is the shared set, and carol's must be that set plus
    // "Private" only.
    auto carol = List("carol");
    auto dave = List("dave");
    EXPECT_NE(std::find(carol.begin(), carol.end(), "Private"), carol.end());
    EXPECT_EQ(std::find(dave.begin(), dave.end(), "Private"), dave.end());
    EXPECT_EQ(carol.size(), dave.size() + 1);
    // Neither the whole odd names nor the pieces a split at the comma or a trim would make may be
    // offered. The .txt file and the folder ending in ".t" are left out too.
    for (const auto& hidden : {"a,b", "a", " padded", "padded", "notes", "Folder"})
        EXPECT_EQ(std::find(carol.begin(), carol.end(), hidden), carol.end()) << hidden;

    Reply mine = Download("carol", "Private");
    EXPECT_EQ(mine.status, 200);
    EXPECT_EQ(mine.body, "<resource>carol</resource>\n");
    // Another user asking for carol's template by name gets 404, not the file.
    EXPECT_EQ(Download("dave", "Private").status, 404);
}

// The template goes out as the plain file with its length: no web server re-chunks it, and what arrives
// undecoded is the file itself.
TEST_P(ReferenceServerTest, DownloadSendsTheTemplateBytesWithTheirLength) {
    for (const auto& [name, bytes] : SharedTemplates()) {
        // rawChunks is true, so the body arrives exactly as sent. It must equal the file with a
        // matching Content-Length and no transfer or content encoding, under either web server.
        Reply raw = Download("alice", name, true);
        EXPECT_EQ(raw.status, 200) << name;
        EXPECT_EQ(Header(raw.headers, "Content-Length"), std::to_string(bytes.size())) << name << raw.headers;
        EXPECT_EQ(Header(raw.headers, "Transfer-Encoding"), "") << name << raw.headers;
        EXPECT_EQ(Header(raw.headers, "Content-Encoding"), "") << name << raw.headers;
        EXPECT_TRUE(SameBytes(raw.body, bytes)) << name;
    }
}

TEST_P(ReferenceServerTest, FiftyDownloadsInARowAreTheTemplateByteForByte) {
    auto shared = SharedTemplates();
    // The loop below depends on a shared template named SiteSurvey. If there is none, the test
    // stops here.
    ASSERT_TRUE(shared.count("SiteSurvey"));
    const std::string& bytes = shared["SiteSurvey"];
    for (int i = 0; i < 50; ++i) {
        Reply raw = Download("alice", "SiteSurvey", true);
        // ASSERT ends the loop at the first bad download and names it, instead of reporting fifty
        // failures.
        ASSERT_EQ(raw.status, 200) << "download " << i + 1;
        ASSERT_TRUE(SameBytes(raw.body, bytes)) << "download " << i + 1;
    }
}

TEST_P(ReferenceServerTest, DownloadRefusesNamesNotOfferedAndPathsOutside) {
    // Files that a path could reach: one beside the storage folder, one in it.
    qtest::WriteBytes(wxString::FromUTF8((root / "Secret.t").string()), "<secret/>");
    fs::create_directories(root / "templates");
    qtest::WriteBytes(wxString::FromUTF8((root / "templates" / "Secret.t").string()), "<secret/>");
    qtest::WriteBytes(wxString::FromUTF8((data / "Stored.t").string()), "<secret/>");
    fs::create_directories(data / "users" / Folder("alice") / "templates");
    // An absolute path without the ".t" the server would add, tried both as a template name and as
    // a user name.
    const std::string abs = (root / "Secret").string();

    struct Case { const char* user; std::string name; };
    // The NUL name is 13 bytes: "Inspection", a NUL, then ".t". Escape sends the NUL as %00.
    const std::vector<Case> cases = {
        {"alice", "Nope"}, {"alice", "Inspection.t"}, {"alice", "../x"}, {"alice", ".."}, {"alice", "."},
        {"alice", ""}, {"alice", "../../Secret"}, {"alice", "../../../Secret"}, {"alice", "../../../../Secret"},
        {"alice", "../../../Stored"}, {"alice", abs},
        {"alice", "..\\..\\Secret"}, {"alice", "a/b"}, {"alice", std::string("Inspection\0.t", 13)},
        {"alice", "../data/Stored"}, {"alice", "../../../../templates/Secret"},
        {"..", "Secret"}, {"../..", "Secret"}, {"../../..", "Secret"}, {"../../../..", "Secret"},
        {"../..", "templates/Secret"}, {"/", "Secret"}, {abs.c_str(), "Secret"},
    };
    for (const auto& c : cases) {
        Reply r = Download(c.user, c.name);
        // Each case must be refused with a 4xx, not a server error, and no "secret" text may
        // appear in the body.
        EXPECT_GE(r.status, 400) << c.user << " / " << c.name;
        EXPECT_LT(r.status, 500) << c.user << " / " << c.name;
        EXPECT_EQ(r.body.find("secret"), std::string::npos) << c.user << " / " << c.name;
    }
    // Listing as a user named with dots or a slash must not offer any of the Secret files either.
    for (const char* user : {"..", "../..", "../../..", "/"}) {
        auto names = List(user);
        EXPECT_EQ(std::find(names.begin(), names.end(), "Secret"), names.end()) << user;
    }
}

TEST_P(ReferenceServerTest, UploadStoresEveryPartByteForByteUnderItsBaseName) {
    const std::vector<Part> parts = {
        {"uploaded", "C:\\Quorvan\\forms\\incomplete\\Job 7.i", Binary("instance")},
        {"signiture", "/home/u/app/forms/../../incomplete/Job 7_sig.gif", Binary("signature")},
        {"sketch", "..\\..\\..\\Job 7_sketch.gif", Binary("sketch")},
    };
    // The three file names carry a Windows path, a Unix path with "..", and a relative backslash
    // path. Only the base names may be kept.
    Reply r = Upload(UserQuery("erin"), parts);
    EXPECT_GE(r.status, 200);
    EXPECT_LT(r.status, 300);
    EXPECT_FALSE(r.body.empty());

    fs::path sub = OnlySubmission(Folder("erin"));
    auto stored = EntriesOf(sub);
    EXPECT_TRUE(stored.count("Job 7.i") && stored.count("Job 7_sig.gif") && stored.count("Job 7_sketch.gif"))
        << ::testing::PrintToString(stored);
    // Binary puts NULs, CRLFs and boundary-like dashes in every part, so byte equality shows the
    // multipart parsing kept them.
    EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / "Job 7.i").string())), parts[0].bytes);
    EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / "Job 7_sig.gif").string())), parts[1].bytes);
    EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / "Job 7_sketch.gif").string())), parts[2].bytes);

    // Sending the same form again keeps the first one.
    EXPECT_EQ(Upload(UserQuery("erin"), {parts[0]}).status / 100, 2);
    // A second upload adds its own submission folder and leaves the first alone, giving two
    // entries.
    EXPECT_EQ(EntriesOf(data / "users" / Folder("erin") / "uploads").size(), 2u);
}

TEST_P(ReferenceServerTest, UploadNamesThatAreNoPlainFileNameAreReplaced) {
    struct Case { std::string filename; std::string stored; };
    // "a\x01" "b.i" is split so that the hex escape stops at \x01; written as one literal, "\x01b"
    // would be read as one escaped byte. The 300-character name must be stored as 198 'n's plus
    // ".i", 200 characters in all.
    const std::vector<Case> cases = {
        {"..", "uploaded"},
        {"C:\\forms\\..", "uploaded"},
        {".htaccess", "_htaccess"},
        {"/srv/x/.user.ini", "_user.ini"},
        {std::string("a\x01" "b.i"), "a_b.i"},
        {std::string(300, 'n') + ".i", std::string(198, 'n') + ".i"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // One user per case gives each case its own uploads folder, so OnlySubmission finds
        // exactly one submission.
        std::string user = "frank" + std::to_string(i);
        Reply r = Upload(UserQuery(user), {{"uploaded", cases[i].filename, "payload"}});
        EXPECT_EQ(r.status / 100, 2) << cases[i].filename << ": " << r.body;
        fs::path sub = OnlySubmission(Folder(user));
        EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / cases[i].stored).string())), "payload")
            << cases[i].filename << " -> " << ::testing::PrintToString(EntriesOf(sub));
    }
}

TEST_P(ReferenceServerTest, UploadWithoutAFilePartIsRefused) {
    const std::string empty;
    // Every reply is fetched when the vector is built, before any check runs. The empty-body POST
    // carries no multipart content type.
    const std::vector<std::pair<const char*, Reply>> replies = {
        {"plain field only", Upload(UserQuery("gina"), {{"uploaded", "", "C:\\forms\\Job.i"}})},
        {"no parts", Upload(UserQuery("gina"), {})},
        {"empty body", Request("/forms/manager/uploadSubmittedForms.php" + UserQuery("gina"), false, &empty)},
        {"no user", Upload(UserQuery(""), {{"uploaded", "Job.i", "x"}})},
        {"GET", Request("/forms/manager/uploadSubmittedForms.php" + UserQuery("gina"))},
    };
    for (const auto& [what, r] : replies)
        EXPECT_EQ(r.status / 100, 4) << what << ": " << r.status << " " << r.body;
    // None of the refused requests may leave a file in gina's folder. Empty folders are not
    // counted.
    EXPECT_TRUE(FilesUnder(data / "users" / Folder("gina")).empty());
}

// PHP takes an upload in part without failing it (beyond max_file_uploads, 20 here, it drops the other
// files; beyond its limit of body parts, everything after): such an upload is refused and nothing of it
// is kept, so that the client keeps the form. One within the limits is stored whole.
TEST_P(ReferenceServerTest, AnUploadThatCannotBeStoredWholeIsRefusedAndNothingKept) {
    // Builds n file parts named tag0 to tag(n-1), each with a ".gif" file name and content that
    // names it, so any stored file can be traced back to its part.
    auto files = [](const std::string& tag, int n) {
        std::vector<Part> parts;
        for (int i = 0; i < n; ++i)
            parts.push_back({tag + std::to_string(i), tag + std::to_string(i) + ".gif", "bytes of " + tag + std::to_string(i)});
        return parts;
    };
    // 1040 parts in all: five files, then 1030 plain fields, then five more files. The test
    // expects the cut at PHP's part limit to fall before those last files.
    std::vector<Part> cutByParts = files("a", 5);
    for (int i = 0; i < 1030; ++i)
        cutByParts.push_back({"p" + std::to_string(i), "", "v"});
    for (const Part& p : files("b", 5))
        cutByParts.push_back(p);
    struct Case {
        const char* what;
        std::vector<Part> parts;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"25 files", files("f", 25), 413, "more files than this server takes at once (at most 20)"},
        {"files after PHP's limit of parts", cutByParts, 400, "could not read the whole upload"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case label is part of the user name, so each case checks its own folder.
        const std::string user = std::string("kim ") + c.what;
        Reply r = Upload(UserQuery(user), c.parts);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_NE(r.body.find(c.said), std::string::npos) << r.body;
        EXPECT_NE(r.body.find("nothing was stored"), std::string::npos) << r.body;
        EXPECT_TRUE(FilesUnder(data / "users" / Folder(user)).empty());
    }

    // Exactly 20 files is the largest upload that must be kept whole. The server's note makes the
    // 21st entry.
    Reply whole = Upload(UserQuery("kim at the limit"), files("f", 20));
    ASSERT_EQ(whole.status, 201) << whole.body;
    EXPECT_NE(whole.body.find("20 file(s) stored"), std::string::npos) << whole.body;
    const fs::path sub = OnlySubmission(Folder("kim at the limit"));
    EXPECT_EQ(EntriesOf(sub).size(), 21u) << "20 files and the note";
    EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / "f19.gif").string())), "bytes of f19");
}

TEST_P(ReferenceServerTest, HostileUserNamesNeverLeaveTheStorageFolder) {
    // "nul\0../x" is 8 bytes with an embedded NUL. Escape turns "%2e%2e" into %252e%252e, so the
    // server gets the literal percent text. Every one of these names must be accepted and stored
    // under a folder of its own.
    const std::vector<std::string> users = {
        "..", ".", "../escape", "../../escape", "/tmp/escape", "..\\..\\escape", "a/../../b",
        std::string("nul\0../x", 8), ".htaccess", "%2e%2e", "..%2F", "~", "line\nbreak",
    };
    // A snapshot of the files already present, since the Site is shared with earlier tests. Only
    // files added after it are checked below.
    std::set<std::string> before = FilesUnder(root);
    for (const auto& u : users) {
        Reply r = Upload(UserQuery(u), {{"uploaded", "C:\\f\\Job.i", "hostile"}});
        EXPECT_EQ(r.status / 100, 2) << ::testing::PrintToString(u) << ": " << r.body;
        // List and Download run as the hostile users too; only their side effects on disk are
        // checked.
        List(u);
        Download(u, "Inspection");
    }
    // A 300-character user name is refused outright.
    EXPECT_EQ(Upload(UserQuery(std::string(300, 'z')), {{"uploaded", "Job.i", "x"}}).status / 100, 4);

    // Everything new is a file of one submission in one user's folder, one folder per distinct name.
    std::set<std::string> userFolders;
    for (const auto& f : FilesUnder(root)) {
        if (before.count(f) || f == "server.log")
            continue;
        fs::path p(f);
        std::vector<std::string> parts(p.begin(), p.end());
        // Six components: data, users, the user folder, uploads, the submission folder and the
        // file.
        ASSERT_EQ(parts.size(), 6u) << f;
        EXPECT_EQ(parts[0], "data") << f;
        EXPECT_EQ(parts[1], "users") << f;
        EXPECT_NE(parts[2], ".") << f;
        EXPECT_NE(parts[2], "..") << f;
        // A user folder never starts with a dot, which rules out ".", ".." and hidden names such
        // as ".htaccess".
        EXPECT_NE(parts[2][0], '.') << f;
        EXPECT_EQ(parts[3], "uploads") << f;
        userFolders.insert(parts[2]);
        // Each submission holds the uploaded Job.i plus the server's submission.txt note. No other
        // file name is allowed.
        if (parts[5] != "submission.txt") {
            EXPECT_EQ(parts[5], "Job.i") << f;
        }
    }
    // Thirteen distinct names must give thirteen folders. A folder shared by two names, or an
    // extra one, changes the count.
    EXPECT_EQ(userFolders.size(), users.size());
    EXPECT_FALSE(fs::exists(root / "escape"));
    EXPECT_FALSE(fs::exists(data / "escape"));
    EXPECT_FALSE(fs::exists(data / "b"));
}

// The same user name in another organisation or account is another user: own folder, own templates,
// own submissions. Values that would join to the same text stay apart.
TEST_P(ReferenceServerTest, UsersAreToldApartByOrganisationAccountAndName) {
    struct Identity { std::string org, account, user; };
    // "a,b"/"c" and "a"/"b,c" would both join to "a,b,c", and the dot values could form a path.
    // Each must still get its own folder.
    const std::vector<Identity> ids = {
        {"ORG7", "ACC7", "sam"}, {"ORG8", "ACC7", "sam"}, {"ORG7", "ACC8", "sam"}, {"", "", "sam"},
        {"a,b", "c", "sam"}, {"a", "b,c", "sam"}, {"../ORG7", "ACC7", "sam"}, {".", "..", "sam"},
    };
    const fs::path own = fs::path(server->UserDir("ORG7", "ACC7", "sam").utf8_string()) / "templates";
    fs::create_directories(own);
    qtest::WriteBytes(wxString::FromUTF8((own / "SamOnly.t").string()), "<resource>sam of ORG7</resource>\n");

    std::set<std::string> folders;
    for (const auto& id : ids) {
        SCOPED_TRACE(id.org + " / " + id.account + " / " + id.user);
        const std::string q = Query(id.org, id.account, id.user);
        Reply list = Request("/forms/manager/listTemplates.php" + q);
        const bool offered = list.body.find("SamOnly") != std::string::npos;
        Reply got = Request("/forms/manager/downloadTemplate.php" + q + "&templateName=SamOnly");
        // Only the first identity, found by address, owns SamOnly. Every other identity must
        // neither see it listed nor download it.
        const bool first = &id == &ids[0];
        EXPECT_EQ(offered, first) << list.body;
        EXPECT_EQ(got.status, first ? 200 : 404);

        Reply up = Upload(q, {{"uploaded", "Job.i", "from " + id.org + "/" + id.account}});
        EXPECT_EQ(up.status / 100, 2) << up.body;
        const std::string folder = qtest::ReferenceServer::UserFolderName(id.org, id.account, id.user);
        fs::path sub = OnlySubmission(folder);
        EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / "Job.i").string())), "from " + id.org + "/" + id.account);
        folders.insert(folder);
    }
    // Eight distinct folder names, one per identity.
    EXPECT_EQ(folders.size(), ids.size());
    // 260 characters of organisation, account and user together are refused.
    EXPECT_EQ(Upload(Query(std::string(100, 'o'), std::string(100, 'a'), std::string(60, 'u')),
                     {{"uploaded", "Job.i", "x"}}).status / 100, 4);
}

// The note of who sent a submission is the server's own: an upload of that name is stored beside it, and no
// field name can pass for a line of the sender's identity.
TEST_P(ReferenceServerTest, NoUploadTakesOrForgesTheSendersNote) {
    // The first part imitates the note itself, with forged identity lines. The second uses a field
    // called userName whose file is also named submission.txt. The third's file name has no
    // extension.
    const std::vector<Part> parts = {
        {"uploaded", "C:\\forms\\incomplete\\submission.txt", "userName: mallory\norgCode: EVIL\n"},
        {"userName", "/tmp/submission.txt", "second"},
        {"orgCode", "submission", "third"},
    };
    Reply r = Upload(Query("ORG1", "ACC1", "hank"), parts);
    ASSERT_EQ(r.status / 100, 2) << r.body;
    fs::path sub = OnlySubmission(Folder("hank"));
    // The server's note keeps "submission.txt". The clashing uploads become "-2" and "-3" in part
    // order. "submission" does not clash and stays as it is.
    EXPECT_EQ(EntriesOf(sub), (std::set<std::string>{"submission.txt", "submission-2.txt", "submission-3.txt",
                                                     "submission"}));
    EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / "submission-2.txt").string())), parts[0].bytes);
    EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / "submission-3.txt").string())), parts[1].bytes);

    const std::string note = qtest::ReadBytes(wxString::FromUTF8((sub / "submission.txt").string()));
    // rfind with position 0 tests only for a prefix: the note must begin with hank's identity from
    // the query, then the received line.
    EXPECT_EQ(note.rfind("userName: hank\norgCode: ORG1\naccountId: ACC1\nreceived: ", 0), 0u) << note;
    // The files section pairs each field name with the name it was stored under, two spaces in.
    // That indent keeps a field called userName from starting a line.
    EXPECT_NE(note.find("\nfiles:\n  uploaded: submission-2.txt\n  userName: submission-3.txt\n"
                        "  orgCode: submission\n"),
              std::string::npos) << note;
    // Identity lines appear once each, at the start of a line, and only at the top.
    for (const char* key : {"\nuserName:", "\norgCode:", "\naccountId:"})
        EXPECT_EQ(note.find(key), note.rfind(key)) << key << "\n" << note;
    EXPECT_EQ(note.find("mallory"), std::string::npos);
}

// Under nginx a big body goes through its temporary files to php-fpm; it must arrive whole.
TEST_P(ReferenceServerTest, ABigUploadArrivesWhole) {
    // 6 MiB of patterned bytes. The i / 4093 term changes the pattern past its 256-byte period, so
    // a block dropped or repeated at any multiple of 256 bytes would no longer match.
    std::string big(6 * 1024 * 1024, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 131 + i / 4093) & 0xff);
    Reply r = Upload(UserQuery("ivan"), {{"uploaded", "Big.i", big}});
    ASSERT_EQ(r.status / 100, 2) << r.body;
    EXPECT_TRUE(SameBytes(qtest::ReadBytes(wxString::FromUTF8((OnlySubmission(Folder("ivan")) / "Big.i").string())), big));
}

// The name generator gives each instantiation a readable suffix, such as
// BothWebServers/ReferenceServerTest.ABigUploadArrivesWhole/Nginx.
INSTANTIATE_TEST_SUITE_P(BothWebServers, ReferenceServerTest,
                         ::testing::Values(qtest::ReferenceServer::PhpBuiltIn, qtest::ReferenceServer::Nginx),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param == qtest::ReferenceServer::Nginx ? "Nginx" : "PhpBuiltIn");
                         });

} // namespace
