#include "kits/protect/Protect.h"
#include "tests/support/TestSupport.h"

#include <wx/filefn.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace {
class ProtectTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", dir.Path().utf8_str(), 1); }
    wxString KeyFile() const { return protect::KeyFile(); }
    qtest::TempDir dir;
};
} // namespace

TEST_F(ProtectTest, RoundTripNeverShowsTheClearText) {
    const wxString secret = wxString::FromUTF8("s3cr\xc3\xa9t pass");
    wxString stored = protect::ProtectText(secret);
    EXPECT_TRUE(stored.StartsWith("protected:")) << stored;
    EXPECT_FALSE(stored.Contains("s3cr"));
    EXPECT_NE(stored, protect::ProtectText(secret));  // fresh nonce each time
    const protect::Unprotected back = protect::Unprotect(stored);
    EXPECT_EQ(back.status, protect::Status::Opened);
    EXPECT_EQ(back.text, secret);
    EXPECT_TRUE(protect::IsProtected(stored));

    struct stat st {};
    ASSERT_EQ(stat(KeyFile().utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(protect::KeyFolder().utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ProtectTest, ValuesWrittenBeforeTheMarkerStillOpen) {
    const wxString stored = protect::ProtectText("pw");
    const wxString bare = stored.Mid(wxString("protected:").length());
    EXPECT_TRUE(protect::InProtectedForm(bare));
    EXPECT_EQ(protect::Unprotect(bare).status, protect::Status::Opened);
    EXPECT_EQ(protect::Unprotect(bare).text, "pw");
}

TEST_F(ProtectTest, ValuesNotInTheProtectedFormAreTakenAsTyped) {
    const char* cases[] = {"plain", "aGVsbG8gd29ybGQgdGhpcyBpcyBub3Qgb3Vycw==", "", "%%%", "protected:",
                           "protected:not base64 at all", "protected:aGVsbG8=",
                           // the length of a box, but not Base64
                           "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx!"};
    for (const char* c : cases) {
        const protect::Unprotected value = protect::Unprotect(c);
        EXPECT_EQ(value.status, protect::Status::Clear) << c;
        EXPECT_EQ(value.text, wxString(c)) << c;
        EXPECT_FALSE(protect::InProtectedForm(c)) << c;
    }
    EXPECT_EQ(protect::ProtectText(""), "");
    EXPECT_FALSE(qtest::FileExists(KeyFile())) << "reading makes no key";
}

// A value in the protected form that the user's key cannot open is never handed out as the password.
TEST_F(ProtectTest, AValueTheKeyCannotOpenIsNeverTakenAsTheClearText) {
    const wxString stored = protect::ProtectText("hunter2");
    const std::string key = qtest::ReadBytes(KeyFile());
    wxString damagedValue = stored;
    damagedValue[20] = damagedValue[20] == 'A' ? 'B' : 'A';
    const struct {
        const char* what;
        std::function<void()> fault;
        wxString value;
        protect::Status status;
    } cases[] = {
        {"lost key", [&] { wxRemoveFile(KeyFile()); }, stored, protect::Status::NoKey},
        {"damaged key", [&] { qtest::WriteBytes(KeyFile(), key.substr(0, 7)); }, stored, protect::Status::DamagedKey},
        {"key with bytes added", [&] { qtest::WriteBytes(KeyFile(), key + "\n"); }, stored,
         protect::Status::DamagedKey},
        {"another key", [&] { qtest::WriteBytes(KeyFile(), std::string(32, 'k')); }, stored,
         protect::Status::WrongKey},
        {"damaged value", [] {}, damagedValue, protect::Status::WrongKey},
        {"no configuration folder", [] { unsetenv("XDG_CONFIG_HOME"); unsetenv("HOME"); }, stored,
         protect::Status::NoKey},
    };
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qtest::WriteBytes(KeyFile(), key);
        c.fault();
        const std::string keyBefore = qtest::ReadBytes(KeyFile());
        const bool hadKey = qtest::FileExists(KeyFile());
        const protect::Unprotected value = protect::Unprotect(c.value);
        EXPECT_EQ(value.status, c.status);
        EXPECT_FALSE(value.Usable());
        EXPECT_EQ(value.text, "");
        EXPECT_TRUE(protect::InProtectedForm(c.value));
        EXPECT_FALSE(protect::IsProtected(c.value));
        EXPECT_EQ(qtest::FileExists(KeyFile()), hadKey) << "reading makes or removes no key";
        EXPECT_EQ(qtest::ReadBytes(KeyFile()), keyBefore);
        setenv("XDG_CONFIG_HOME", dir.Path().utf8_str(), 1);
        setenv("HOME", savedHome.c_str(), 1);
    }
}

TEST_F(ProtectTest, ProtectingSaysWhatKeepsTheKeyFromUse) {
    protect::KeyProblem problem = protect::KeyProblem::NotMade;
    ASSERT_FALSE(protect::ProtectText("pw", &problem).empty());
    EXPECT_EQ(problem, protect::KeyProblem::None);

    // A damaged key is neither used nor replaced: values protected with it could come back with it.
    qtest::WriteBytes(KeyFile(), "short");
    EXPECT_EQ(protect::ProtectText("pw", &problem), "");
    EXPECT_EQ(problem, protect::KeyProblem::Damaged);
    EXPECT_EQ(qtest::ReadBytes(KeyFile()), "short");

    // A lost key is made anew.
    wxRemoveFile(KeyFile());
    EXPECT_TRUE(protect::ProtectText("pw", &problem).StartsWith("protected:"));
    EXPECT_EQ(problem, protect::KeyProblem::None);

    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(protect::ProtectText("pw", &problem), "");
    EXPECT_EQ(problem, protect::KeyProblem::NoFolder);
    setenv("HOME", savedHome.c_str(), 1);
}
