// Request addresses of the forms server and the proxy record taken from the configuration.
#include "core/ServerProtocol.h"
#include "core/ApplConfigMngr.h"
#include "tests/support/TestSupport.h"

namespace {

// Base configuration whose values need no encoding, so the expected addresses can be read
// directly.
ApplConfigMngr Config() {
    ApplConfigMngr c;
    c.serverUrl = "http://forms.example/";
    c.listTemplatesScript = "forms/manager/listTemplates.php";
    c.downloadTemplateScript = "forms/manager/downloadTemplate.php";
    c.uploadFormsScript = "forms/manager/uploadSubmittedForms.php";
    c.userName = "ann";
    c.orgCode = "ORG1";
    c.accountId = "42";
    return c;
}

// Every address is the server address, then the script, then the same user query; the download
// adds the template name, percent-encoded.
TEST(ServerProtocol, ThreeAddresses) {
    ApplConfigMngr c = Config();
    EXPECT_EQ(serverproto::ListTemplatesUrl(c),
              "http://forms.example/forms/manager/listTemplates.php?userName=ann&orgCode=ORG1&accountId=42");
    EXPECT_EQ(serverproto::DownloadTemplateUrl(c, "Site Survey"),
              "http://forms.example/forms/manager/downloadTemplate.php?userName=ann&orgCode=ORG1&accountId=42"
              "&templateName=Site%20Survey");
    EXPECT_EQ(serverproto::UploadFormsUrl(c),
              "http://forms.example/forms/manager/uploadSubmittedForms.php?userName=ann&orgCode=ORG1&accountId=42");
}

// Ampersand, equals, hash, space and the UTF-8 bytes of a non-ASCII letter are all escaped, so a
// value cannot add a parameter; an empty value stays an empty parameter.
TEST(ServerProtocol, ValuesCannotBreakOrExtendTheQuery) {
    ApplConfigMngr c = Config();
    c.userName = "Ann Lee&admin=1";
    c.orgCode = "";
    c.accountId = wxString::FromUTF8("Zürich#1");
    EXPECT_EQ(serverproto::ListTemplatesUrl(c),
              "http://forms.example/forms/manager/listTemplates.php?userName=Ann%20Lee%26admin%3D1&orgCode="
              "&accountId=Z%C3%BCrich%231");
    // Unreserved characters pass unchanged; a space becomes %20 rather than a plus.
    EXPECT_EQ(serverproto::PercentEncode("AZaz09-._~ +/?"), "AZaz09-._~%20%2B%2F%3F");
    EXPECT_EQ(serverproto::UserQuery("", "", ""), "?userName=&orgCode=&accountId=");
}

// An optional sign is accepted, and an empty text or a lone sign reads as 0; leading spaces,
// trailing letters and values too large for long are refused.
TEST(ServerProtocol, WholeNumbers) {
    struct { const char* text; bool ok; long value; } cases[] = {
        {"3128", true, 3128}, {"+80", true, 80}, {"-1", true, -1}, {"", true, 0}, {"+", true, 0},
        {"abc", false, 0},    {"12a", false, 0}, {" 80", false, 0}, {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        long v = 0;
        EXPECT_EQ(serverproto::ParseWholeNumber(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(ServerProtocol, ProxyRecordFromTheConfiguration) {
    ApplConfigMngr c = Config();
    c.proxyHost = "gate";
    c.proxyUserName = "pu";
    c.ppx = "pw";
    c.proxyPort = "3128";
    c.useProxy = "1";
    c.useProxyAuth = "0";
    wxProxySettings s;
    serverproto::FillProxySettings(s, c);
    EXPECT_EQ(s.proxyHostname, "gate");
    EXPECT_EQ(s.proxyPort, 3128);
    EXPECT_TRUE(s.useProxy);
    EXPECT_FALSE(s.requiresAuth);
    // The password is copied even when authentication is off.
    EXPECT_EQ(s.proxyPassword, "pw");

    c.proxyPort = "abc";   // keeps what the record had
    c.useProxy = "yes";    // only "1" counts
    c.useProxyAuth = "1";
    wxProxySettings fresh;
    serverproto::FillProxySettings(fresh, c);
    // An unparsable port leaves the record's own value, here the 8080 of a fresh record.
    EXPECT_EQ(fresh.proxyPort, 8080);
    EXPECT_FALSE(fresh.useProxy);
    EXPECT_TRUE(fresh.requiresAuth);

    c.proxyPort = "";
    serverproto::FillProxySettings(fresh, c);
    // An empty port parses as 0 and overwrites the earlier value.
    EXPECT_EQ(fresh.proxyPort, 0);
}

} // namespace
