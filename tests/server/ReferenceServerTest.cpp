// The reference forms server, run by PHP's built-in web server on loopback and spoken to with libcurl:
// what it offers, sends and stores, and that no query value or upload name reaches outside its storage folder.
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
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

size_t Append(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

struct Reply {
    CURLcode code = CURLE_FAILED_INIT;
    long status = 0;
    std::string headers;
    std::string body;
};

struct Part {
    std::string field;
    std::string filename;   // empty: a plain form field without a file
    std::string bytes;
};

std::string Escape(const std::string& v) {
    char* e = curl_easy_escape(nullptr, v.data(), static_cast<int>(v.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

std::string UserQuery(const std::string& user) {
    return "?userName=" + Escape(user) + "&orgCode=ORG1&accountId=ACC1";
}

// Files under a folder, as paths relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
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

std::set<std::string> EntriesOf(const fs::path& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

std::string Binary(const std::string& tag) {
    std::string b = tag + std::string("\0\r\n--\xff\x80\r\n\r\n", 12);
    for (int i = 0; i < 3000; ++i)
        b.push_back(static_cast<char>((i * 37 + tag.size()) & 0xff));
    return b;
}

class ReferenceServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        php = qtest::FindPhp();
        if (php.empty())
            return;
        temp = new qtest::TempDir;
        root = fs::path(temp->Path().utf8_string());
        data = root / "data";
        fs::create_directories(data);
        server = new qtest::ReferenceServer(wxString::FromUTF8(data.string()));
        if (server->Running())
            base = "http://127.0.0.1:" + std::to_string(server->Port());
    }

    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        delete temp;
        temp = nullptr;
        curl_global_cleanup();
    }

    void SetUp() override {
        if (php.empty())
            GTEST_SKIP() << "php is not installed";
        ASSERT_TRUE(server && server->Running()) << "the reference server did not start";
    }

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
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
        if (rawChunks)
            curl_easy_setopt(c, CURLOPT_HTTP_TRANSFER_DECODING, 0L);
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Expect:");
        if (!contentType.empty())
            headers = curl_slist_append(headers, ("Content-Type: " + contentType).c_str());
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        if (postBody) {
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, postBody->data());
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
        const std::string boundary = "--------------------------Qv7hT2kLm9xRa4";
        std::string body;
        for (const auto& p : parts) {
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; name=\"" + p.field + "\"";
            if (!p.filename.empty())
                body += "; filename=\"" + p.filename + "\"\r\nContent-Type: application/octet-stream";
            body += "\r\n\r\n" + p.bytes + "\r\n";
        }
        body += "--" + boundary + "--\r\n";
        return Request("/forms/manager/uploadSubmittedForms.php" + query, false, &body,
                       "multipart/form-data; boundary=" + boundary);
    }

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
        fs::path dir = fs::path(qtest::SourceDir().utf8_string()) / "server" / "templates";
        for (const auto& name : EntriesOf(dir)) {
            if (name.size() > 2 && name.compare(name.size() - 2, 2, ".t") == 0)
                t[name.substr(0, name.size() - 2)] = qtest::ReadBytes(wxString::FromUTF8((dir / name).string()));
        }
        return t;
    }

    static inline std::string php;
    static inline qtest::TempDir* temp = nullptr;
    static inline fs::path root, data;
    static inline std::string base;
    static inline qtest::ReferenceServer* server = nullptr;
};

TEST_F(ReferenceServerTest, RootAnswersAndOnlyTheThreeScriptsAreServed) {
    EXPECT_EQ(Request("/").status, 200);
    for (const char* target : {"/templates/Inspection.t", "/lib/common.php", "/router.php", "/data/.htaccess",
                               "/forms/manager/other.php", "/forms/manager/../lib/common.php",
                               "/forms/manager/listTemplates.php/extra"})
        EXPECT_EQ(Request(target).status, 404) << target;
}

TEST_F(ReferenceServerTest, EveryUserIsOfferedTheSharedTemplatesByName) {
    auto shared = SharedTemplates();
    ASSERT_FALSE(shared.empty());
    std::vector<std::string> expected;
    for (const auto& [name, bytes] : shared)
        expected.push_back(name);
    EXPECT_EQ(List("alice"), expected);
    EXPECT_EQ(List(""), expected);
    EXPECT_EQ(List("someone else"), expected);
}

TEST_F(ReferenceServerTest, OwnTemplatesAreOfferedAndSentToTheirUserOnly) {
    fs::path own = data / "users" / "carol" / "templates";
    fs::create_directories(own);
    qtest::WriteBytes(wxString::FromUTF8((own / "Private.t").string()), "<resource>carol</resource>\n");
    // Names that cannot travel through the list, and files that are no templates.
    qtest::WriteBytes(wxString::FromUTF8((own / "a,b.t").string()), "<resource/>");
    qtest::WriteBytes(wxString::FromUTF8((own / " padded.t").string()), "<resource/>");
    qtest::WriteBytes(wxString::FromUTF8((own / "notes.txt").string()), "x");
    fs::create_directories(own / "Folder.t");

    auto carol = List("carol");
    auto dave = List("dave");
    EXPECT_NE(std::find(carol.begin(), carol.end(), "Private"), carol.end());
    EXPECT_EQ(std::find(dave.begin(), dave.end(), "Private"), dave.end());
    EXPECT_EQ(carol.size(), dave.size() + 1);
    for (const auto& hidden : {"a,b", "a", " padded", "padded", "notes", "Folder"})
        EXPECT_EQ(std::find(carol.begin(), carol.end(), hidden), carol.end()) << hidden;

    Reply mine = Download("carol", "Private");
    EXPECT_EQ(mine.status, 200);
    EXPECT_EQ(mine.body, "<resource>carol</resource>\n");
    EXPECT_EQ(Download("dave", "Private").status, 404);
}

TEST_F(ReferenceServerTest, DownloadSendsTheTemplateBytesChunked) {
    for (const auto& [name, bytes] : SharedTemplates()) {
        Reply r = Download("alice", name);
        EXPECT_EQ(r.status, 200) << name;
        EXPECT_EQ(r.body, bytes) << name;

        // On the wire: chunk-size lines before the document and the closing chunk after it.
        Reply raw = Download("alice", name, true);
        EXPECT_NE(raw.headers.find("Transfer-Encoding: chunked"), std::string::npos) << raw.headers;
        size_t eol = raw.body.find("\r\n");
        ASSERT_NE(eol, std::string::npos);
        EXPECT_GT(std::strtoul(raw.body.substr(0, eol).c_str(), nullptr, 16), 0ul);
        EXPECT_EQ(raw.body.substr(eol + 2, 1), "<");
        ASSERT_GE(raw.body.size(), 5u);
        EXPECT_EQ(raw.body.substr(raw.body.size() - 5), "0\r\n\r\n");
    }
}

TEST_F(ReferenceServerTest, DownloadRefusesNamesNotOfferedAndPathsOutside) {
    // Files that a path could reach: one beside the storage folder, one in it.
    qtest::WriteBytes(wxString::FromUTF8((root / "Secret.t").string()), "<secret/>");
    fs::create_directories(root / "templates");
    qtest::WriteBytes(wxString::FromUTF8((root / "templates" / "Secret.t").string()), "<secret/>");
    qtest::WriteBytes(wxString::FromUTF8((data / "Stored.t").string()), "<secret/>");
    fs::create_directories(data / "users" / "alice" / "templates");
    const std::string abs = (root / "Secret").string();

    struct Case { const char* user; std::string name; };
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
        EXPECT_GE(r.status, 400) << c.user << " / " << c.name;
        EXPECT_LT(r.status, 500) << c.user << " / " << c.name;
        EXPECT_EQ(r.body.find("secret"), std::string::npos) << c.user << " / " << c.name;
    }
    for (const char* user : {"..", "../..", "../../..", "/"}) {
        auto names = List(user);
        EXPECT_EQ(std::find(names.begin(), names.end(), "Secret"), names.end()) << user;
    }
}

TEST_F(ReferenceServerTest, UploadStoresEveryPartByteForByteUnderItsBaseName) {
    const std::vector<Part> parts = {
        {"uploaded", "C:\\Quorvan\\forms\\incomplete\\Job 7.i", Binary("instance")},
        {"signiture", "/home/u/app/forms/../../incomplete/Job 7_sig.gif", Binary("signature")},
        {"sketch", "..\\..\\..\\Job 7_sketch.gif", Binary("sketch")},
    };
    Reply r = Upload(UserQuery("erin"), parts);
    EXPECT_GE(r.status, 200);
    EXPECT_LT(r.status, 300);
    EXPECT_FALSE(r.body.empty());

    fs::path sub = OnlySubmission("erin");
    auto stored = EntriesOf(sub);
    EXPECT_TRUE(stored.count("Job 7.i") && stored.count("Job 7_sig.gif") && stored.count("Job 7_sketch.gif"))
        << ::testing::PrintToString(stored);
    EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / "Job 7.i").string())), parts[0].bytes);
    EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / "Job 7_sig.gif").string())), parts[1].bytes);
    EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / "Job 7_sketch.gif").string())), parts[2].bytes);

    // Sending the same form again keeps the first one.
    EXPECT_EQ(Upload(UserQuery("erin"), {parts[0]}).status / 100, 2);
    EXPECT_EQ(EntriesOf(data / "users" / "erin" / "uploads").size(), 2u);
}

TEST_F(ReferenceServerTest, UploadNamesThatAreNoPlainFileNameAreReplaced) {
    struct Case { std::string filename; std::string stored; };
    const std::vector<Case> cases = {
        {"..", "uploaded"},
        {"C:\\forms\\..", "uploaded"},
        {".htaccess", "_htaccess"},
        {"/srv/x/.user.ini", "_user.ini"},
        {std::string("a\x01" "b.i"), "a_b.i"},
        {std::string(300, 'n') + ".i", std::string(198, 'n') + ".i"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string user = "frank" + std::to_string(i);
        Reply r = Upload(UserQuery(user), {{"uploaded", cases[i].filename, "payload"}});
        EXPECT_EQ(r.status / 100, 2) << cases[i].filename << ": " << r.body;
        fs::path sub = OnlySubmission(user);
        EXPECT_EQ(qtest::ReadBytes(wxString::FromUTF8((sub / cases[i].stored).string())), "payload")
            << cases[i].filename << " -> " << ::testing::PrintToString(EntriesOf(sub));
    }
}

TEST_F(ReferenceServerTest, UploadWithoutAFilePartIsRefused) {
    const std::string empty;
    const std::vector<std::pair<const char*, Reply>> replies = {
        {"plain field only", Upload(UserQuery("gina"), {{"uploaded", "", "C:\\forms\\Job.i"}})},
        {"no parts", Upload(UserQuery("gina"), {})},
        {"empty body", Request("/forms/manager/uploadSubmittedForms.php" + UserQuery("gina"), false, &empty)},
        {"no user", Upload(UserQuery(""), {{"uploaded", "Job.i", "x"}})},
        {"GET", Request("/forms/manager/uploadSubmittedForms.php" + UserQuery("gina"))},
    };
    for (const auto& [what, r] : replies)
        EXPECT_EQ(r.status / 100, 4) << what << ": " << r.status << " " << r.body;
    EXPECT_TRUE(FilesUnder(data / "users" / "gina").empty());
}

TEST_F(ReferenceServerTest, HostileUserNamesNeverLeaveTheStorageFolder) {
    const std::vector<std::string> users = {
        "..", ".", "../escape", "../../escape", "/tmp/escape", "..\\..\\escape", "a/../../b",
        std::string("nul\0../x", 8), ".htaccess", "%2e%2e", "..%2F", "~", "line\nbreak",
    };
    std::set<std::string> before = FilesUnder(root);
    for (const auto& u : users) {
        Reply r = Upload(UserQuery(u), {{"uploaded", "C:\\f\\Job.i", "hostile"}});
        EXPECT_EQ(r.status / 100, 2) << ::testing::PrintToString(u) << ": " << r.body;
        List(u);
        Download(u, "Inspection");
    }
    EXPECT_EQ(Upload(UserQuery(std::string(300, 'z')), {{"uploaded", "Job.i", "x"}}).status / 100, 4);

    // Everything new is a file of one submission in one user's folder, one folder per distinct name.
    std::set<std::string> userFolders;
    for (const auto& f : FilesUnder(root)) {
        if (before.count(f) || f == "server.log")
            continue;
        fs::path p(f);
        std::vector<std::string> parts(p.begin(), p.end());
        ASSERT_EQ(parts.size(), 6u) << f;
        EXPECT_EQ(parts[0], "data") << f;
        EXPECT_EQ(parts[1], "users") << f;
        EXPECT_NE(parts[2], ".") << f;
        EXPECT_NE(parts[2], "..") << f;
        EXPECT_NE(parts[2][0], '.') << f;
        EXPECT_EQ(parts[3], "uploads") << f;
        userFolders.insert(parts[2]);
        if (parts[5] != "submission.txt") {
            EXPECT_EQ(parts[5], "Job.i") << f;
        }
    }
    EXPECT_EQ(userFolders.size(), users.size());
    EXPECT_FALSE(fs::exists(root / "escape"));
    EXPECT_FALSE(fs::exists(data / "escape"));
    EXPECT_FALSE(fs::exists(data / "b"));
}

} // namespace
