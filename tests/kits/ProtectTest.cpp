#include "kits/protect/Protect.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {
class ProtectTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", dir.Path().utf8_str(), 1); }
    qtest::TempDir dir;
};
} // namespace

TEST_F(ProtectTest, RoundTripNeverShowsTheClearText) {
    const wxString secret = wxString::FromUTF8("s3cr\xc3\xa9t pass");
    wxString stored = protect::ProtectText(secret);
    EXPECT_FALSE(stored.empty());
    EXPECT_FALSE(stored.Contains("s3cr"));
    EXPECT_NE(stored, protect::ProtectText(secret));  // fresh nonce each time
    EXPECT_EQ(protect::UnprotectText(stored), secret);
    EXPECT_TRUE(protect::IsProtected(stored));

    struct stat st {};
    ASSERT_EQ(stat((protect::KeyFolder() + "/protect.key").utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(protect::KeyFolder().utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ProtectTest, ClearOrForeignValuesAreTakenAsClearText) {
    const char* cases[] = {"plain", "aGVsbG8gd29ybGQgdGhpcyBpcyBub3Qgb3Vycw==", "", "%%%"};
    for (const char* c : cases)
        EXPECT_EQ(protect::UnprotectText(c), wxString(c)) << c;
    EXPECT_EQ(protect::ProtectText(""), "");
}

TEST_F(ProtectTest, AnotherUsersKeyCannotOpenIt) {
    wxString stored = protect::ProtectText("pw");
    qtest::TempDir other;
    setenv("XDG_CONFIG_HOME", other.Path().utf8_str(), 1);
    EXPECT_EQ(protect::UnprotectText(stored), stored);
}
