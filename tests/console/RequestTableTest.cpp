// The console's rows, newest first, turned into requests and checked on the wire byte for byte.
#include "tests/console/ConsoleTestSupport.h"
#include "tests/support/FixtureHttpServer.h"

#include "exchange/RequestFields.h"
#include "kits/http/HttpBuilder.h"

using consoletest::Fill;
using consoletest::SplitRequest;

namespace {

// One case: the table's rows, what the request line, the headers and the body must be on the wire,
// and the placeholders filled in before the comparison.
struct RowsCase {
    const char* what;
    const char* path;               // address path as typed, query included
    std::vector<FieldRow> rows;     // top row first, as the list shows them
    const char* requestLine;        // {PATH} is not expanded: written out
    std::vector<std::string> extraHeaders;  // beyond Host and User-Agent; {LEN} the body length
    std::string body;               // {B} the boundary, {FILE} the file part's path
};

// Used in two cases. It also rebuilds the expected request line when requestLine is null.
const std::string kLong600(600, 'v');

std::vector<RowsCase> Cases() {
    // The value of a MULTIPARTDATA row carries its own part headers and is expected verbatim
    // between two boundary lines.
    const std::string raw = "Content-Disposition: form-data; name=\"raw\"\r\nContent-Type: text/plain\r\n\r\nraw value";
    // The rows are listed top first, and the top row is the newest. Example: {b,GET} above {a,GET}
    // gives "?b=2&a=1". With a, x, a, the older a=1 takes the newer a's place, giving "?a=1&x=9".
    return {
        {"a Default row adds nothing", "/f", {{"a", "1", "Default"}}, "GET /f HTTP/1.1", {}, ""},
        {"rows go out newest first", "/f", {{"b", "2", "GET"}, {"a", "1", "GET"}}, "GET /f?b=2&a=1 HTTP/1.1", {}, ""},
        {"same name and type: the older value at the newer place", "/f",
         {{"a", "2", "GET"}, {"x", "9", "GET"}, {"a", "1", "GET"}}, "GET /f?a=1&x=9 HTTP/1.1", {}, ""},
        {"an older cookie row replaces the newer GET of its name", "/f",
         {{"s", "q", "GET"}, {"s", "c", "COOKIE"}}, "GET /f?s=c HTTP/1.1", {}, ""},
        {"a cookie added before nothing of its name stays a cookie", "/f",
         {{"s", "c", "COOKIE"}, {"s", "q", "GET"}}, "GET /f?s=q HTTP/1.1", {"Cookie: s=c"}, ""},
        {"cookies: encoded and raw, joined by '; '", "/f",
         {{"a", "x y", "COOKIE"}, {"b", "x;y", "COOKIERAW"}}, "GET /f HTTP/1.1", {"Cookie: a=x+y; b=x;y"}, ""},
        {"type names are compared exactly", "/f", {{"a", "1", "get"}, {"b", "2", "Post"}}, "GET /f HTTP/1.1", {}, ""},
        {"a query after an existing '?'", "/f?x=1", {{"a", "1", "GET"}}, "GET /f?x=1?a=1 HTTP/1.1", {}, ""},
        {"blank, full stop, line feed and reserved characters", "/f",
         {{"v", "a b.c\nd&e=f-*_@", "GET"}}, "GET /f?v=a+b%2Ec%0D%0Ad%26e%3Df-*_@ HTTP/1.1", {}, ""},
        {"characters outside ASCII as their UTF-8 bytes", "/f",
         {{"n", wxString::FromUTF8("\xC3\xA9\xE2\x82\xAC"), "GET"}}, "GET /f?n=%C3%A9%E2%82%AC HTTP/1.1", {}, ""},
        {"a 600-character query value goes whole", "/f", {{"long", kLong600, "GET"}},
         nullptr, {}, ""},
        {"POST alone: URL-encoded body", "/f", {{"p", "1 2", "POST"}, {"q", "x.y", "POST"}, {"g", "1", "GET"}},
         "POST /f?g=1 HTTP/1.1",
         {"Content-Length: {LEN}", "Content-Type: application/x-www-form-urlencoded"}, "p=1+2&q=x%2Ey"},
        {"a 600-character POST value goes whole", "/f", {{"long", kLong600, "POST"}}, "POST /f HTTP/1.1",
         {"Content-Length: {LEN}", "Content-Type: application/x-www-form-urlencoded"}, "long=" + kLong600},
        {"multipart: raw part, file part and form-data part in row order; GET and cookie outside", "/up",
         {{"raw", raw, "MULTIPARTDATA"}, {"doc", "{FILE}", "FILE"}, {"p", "v w", "POST"}, {"g", "1", "GET"},
          {"c", "1", "COOKIERAW"}},
         "POST /up?g=1 HTTP/1.1",
         {"Content-Length: {LEN}", "Content-Type: multipart/form-data; boundary={B}", "Cookie: c=1"},
         "--{B}\r\n" + raw + "\r\n"
         "--{B}\r\nContent-Disposition: form-data; name=\"doc\"; filename=\"{FILE}\"\r\nContent-Type: text/plain\r\n\r\n"
         "file\r\nbytes\r\n"
         "--{B}\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\nv w\r\n"
         "--{B}--\r\n"},
        {"an empty raw part is a boundary line and an empty line", "/up", {{"r", "", "MULTIPARTDATA"}},
         "POST /up HTTP/1.1", {"Content-Length: {LEN}", "Content-Type: multipart/form-data; boundary={B}"},
         "--{B}\r\n\r\n--{B}--\r\n"},
    };
}

TEST(ConsoleRequestTable, RowsReachTheServerByteForByte) {
    qtest::TempDir dir;
    const wxString filePath = dir.File("part.txt");
    // The CRLF inside the file checks that the file part's bytes go out unchanged.
    ASSERT_TRUE(qtest::WriteBytes(filePath, "file\r\nbytes"));
    qtest::FixtureHttpServer server;

    size_t index = 0;
    // Taken by value so the {FILE} substitution can edit the rows.
    for (RowsCase c : Cases()) {
        SCOPED_TRACE(c.what);
        for (FieldRow& r : c.rows)
            r.value.Replace("{FILE}", filePath);
        // The reply text differs for each case, so a reply that belonged to another case fails the
        // check of the saved file.
        server.Push(qtest::Reply::Ok("reply " + std::to_string(index)));

        wxHTTPBuilder builder;
        builder.InitContentTypes();
        for (const wxHTTPBuilder::Field& f : RowsToFields(c.rows))
            builder.SetValue(f.name, f.value, f.type);
        const wxString target = dir.File(wxString::Format("reply%zu", index));
        ASSERT_TRUE(builder.SaveRequest(wxString::FromUTF8(server.Url(c.path)), target)) << builder.GetErrorText();
        // The server keeps every request across cases, so after index + 1 requests, Request(index)
        // is this case's request.
        ASSERT_TRUE(server.WaitForRequests(index + 1));
        EXPECT_EQ(qtest::ReadBytes(target), "reply " + std::to_string(index));

        auto got = SplitRequest(server.Request(index));
        ++index;
        // The boundary is the text after "boundary=" (9 characters) in the received Content-Type,
        // or "" when that header has no boundary.
        const std::string boundary = [&] {
            std::string ct = got.Header("Content-Type");
            size_t p = ct.find("boundary=");
            return p == std::string::npos ? std::string() : ct.substr(p + 9);
        }();
        // The body is filled before the headers, so {LEN} becomes the byte count of the filled
        // body.
        const std::string body = Fill(c.body, {{"B", boundary}, {"FILE", filePath.utf8_string()}});
        std::vector<std::string> headers = {"Host: 127.0.0.1:" + std::to_string(server.Port()),
                                            "User-Agent: wxHTTPBuilder/1.2"};
        for (const auto& h : c.extraHeaders)
            headers.push_back(Fill(h, {{"B", boundary}, {"LEN", std::to_string(body.size())}}));
        // Sorted before the comparison, so the expected list does not depend on the order in which
        // a case gives its extra headers.
        std::sort(headers.begin(), headers.end());

        // A null requestLine stands for the 600-character GET case, whose line is built here from
        // kLong600.
        const std::string line = c.requestLine ? c.requestLine : "GET /f?long=" + kLong600 + " HTTP/1.1";
        EXPECT_EQ(got.requestLine, line);
        EXPECT_EQ(got.headers, headers);
        EXPECT_EQ(got.body, body);
        // A received boundary must be 40 characters, of which the first 26 are dashes.
        if (!boundary.empty()) {
            EXPECT_EQ(boundary.size(), 40u);
            EXPECT_EQ(boundary.substr(0, 26), std::string(26, '-'));
        }
    }
}

// The seven names come in table order, and a name's index is its number.
TEST(ConsoleRequestTable, TypeNamesAndNumbers) {
    const wxArrayString& names = FieldTypeNames();
    ASSERT_EQ(names.size(), 7u);
    const char* expected[] = {"Default", "GET", "POST", "FILE", "MULTIPARTDATA", "COOKIE", "COOKIERAW"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(names[i], expected[i]);
        EXPECT_EQ(FieldTypeNumber(expected[i]), i);
    }
    // Only exact spellings count: other letter case, a trailing blank, an extra letter and "" all
    // give FIELD_DEFAULT.
    for (const char* other : {"", "get", "Cookie", "GET ", "FILES"})
        EXPECT_EQ(FieldTypeNumber(other), FIELD_DEFAULT) << other;
}

} // namespace
