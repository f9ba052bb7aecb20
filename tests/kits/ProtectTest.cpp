/*
 * Tests the protect kit, which turns a password into a stored "protected:" value that only a
 * per-user key file opens, and turns it back. The fixture gives each test its own configuration
 * folder, so the first ProtectText call makes the key there and later calls reuse it. The tests
 * cover the round trip, values kept as typed, values the key cannot open, what ProtectText reports
 * when the key is unusable, a key file or folder that is not the user's own, and a link planted
 * where a new key is first written.
 */
#include "kits/protect/Protect.h"
#include "tests/support/TestSupport.h"

#include <wx/filefn.h>

#include <wx/dir.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class ProtectTest : public ::testing::Test {
protected:
    // XDG_CONFIG_HOME is set before each test, so the key folder and key file land in a fresh
    // temporary folder and no test sees another's key or the user's real one.
    void SetUp() override { setenv("XDG_CONFIG_HOME", dir.Path().utf8_str(), 1); }
    wxString KeyFile() const { return protect::KeyFile(); }
    qtest::TempDir dir;
};
} // namespace

TEST_F(ProtectTest, RoundTripNeverShowsTheClearText) {
    // The secret holds non-ASCII UTF-8, so the round trip also checks that those bytes come back
    // unchanged.
    const wxString secret = wxString::FromUTF8("s3cr\xc3\xa9t pass");
    wxString stored = protect::ProtectText(secret);
    EXPECT_TRUE(stored.StartsWith("protected:")) << stored;
    EXPECT_FALSE(stored.Contains("s3cr"));
    EXPECT_NE(stored, protect::ProtectText(secret));  // fresh nonce each time
    const protect::Unprotected back = protect::Unprotect(stored);
    EXPECT_EQ(back.status, protect::Status::Opened);
    EXPECT_EQ(back.text, secret);
    EXPECT_TRUE(protect::IsProtected(stored));

    // The key must be private: the file is expected at mode 0600 and its folder at 0700.
    struct stat st {};
    ASSERT_EQ(stat(KeyFile().utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(protect::KeyFolder().utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ProtectTest, ValuesWrittenBeforeTheMarkerStillOpen) {
    const wxString stored = protect::ProtectText("pw");
    // Strips the marker to get a value as it was stored before the marker was added.
    const wxString bare = stored.Mid(wxString("protected:").length());
    EXPECT_TRUE(protect::InProtectedForm(bare));
    EXPECT_EQ(protect::Unprotect(bare).status, protect::Status::Opened);
    EXPECT_EQ(protect::Unprotect(bare).text, "pw");
}

TEST_F(ProtectTest, ValuesNotInTheProtectedFormAreTakenAsTyped) {
    // Each case lacks a valid protected body: plain words, empty text, the bare marker, or a
    // marker followed by text that is not Base64 or is too short. Each is expected back exactly as
    // given, with status Clear.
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
    // Changes one Base64 character at index 20 to another Base64 letter ('A' becomes 'B', anything
    // else becomes 'A'), so the value keeps the protected form but no longer opens.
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
    // HOME is saved because the last case unsets it; it is put back at the end of every round.
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the original key, whatever the previous case did to it.
        qtest::WriteBytes(KeyFile(), key);
        chmod(KeyFile().utf8_str(), 0600);  // made anew after "lost key": private, as a key must be
        c.fault();
        // Recorded after the fault, so the checks below prove that Unprotect itself neither made,
        // removed nor rewrote the key.
        const std::string keyBefore = qtest::ReadBytes(KeyFile());
        const bool hadKey = qtest::FileExists(KeyFile());
        const protect::Unprotected value = protect::Unprotect(c.value);
        EXPECT_EQ(value.status, c.status);
        EXPECT_FALSE(value.Usable());
        EXPECT_EQ(value.text, "");
        // The value still looks protected, yet IsProtected is expected false because the key
        // cannot open it, so callers never treat it as a working stored password.
        EXPECT_TRUE(protect::InProtectedForm(c.value));
        EXPECT_FALSE(protect::IsProtected(c.value));
        EXPECT_EQ(qtest::FileExists(KeyFile()), hadKey) << "reading makes or removes no key";
        EXPECT_EQ(qtest::ReadBytes(KeyFile()), keyBefore);
        setenv("XDG_CONFIG_HOME", dir.Path().utf8_str(), 1);
        setenv("HOME", savedHome.c_str(), 1);
    }
}

TEST_F(ProtectTest, ProtectingSaysWhatKeepsTheKeyFromUse) {
    // Starts at NotMade so the check below proves ProtectText really wrote None.
    protect::KeyProblem problem = protect::KeyProblem::NotMade;
    ASSERT_FALSE(protect::ProtectText("pw", &problem).empty());
    EXPECT_EQ(problem, protect::KeyProblem::None);

    // A damaged key is neither used nor replaced: values protected with it could come back with it.
    qtest::WriteBytes(KeyFile(), "short");
    // The short key gives an empty result and the Damaged problem, and the key file keeps its
    // bytes.
    EXPECT_EQ(protect::ProtectText("pw", &problem), "");
    EXPECT_EQ(problem, protect::KeyProblem::Damaged);
    EXPECT_EQ(qtest::ReadBytes(KeyFile()), "short");

    // A lost key is made anew.
    wxRemoveFile(KeyFile());
    EXPECT_TRUE(protect::ProtectText("pw", &problem).StartsWith("protected:"));
    EXPECT_EQ(problem, protect::KeyProblem::None);

    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    // Without XDG_CONFIG_HOME and HOME there is no folder for a key. Only HOME is restored
    // afterwards; SetUp sets XDG_CONFIG_HOME again for the next test.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    EXPECT_EQ(protect::ProtectText("pw", &problem), "");
    EXPECT_EQ(problem, protect::KeyProblem::NoFolder);
    setenv("HOME", savedHome.c_str(), 1);
}

// The key is used only when it is the user's own: a folder others may change, a key others may read,
// another user's file, a link or a pipe in its place are told, naming what is wrong, and the key is
// neither used nor written. A pipe is never waited on.
TEST_F(ProtectTest, AKeyThatIsNotTheUsersOwnPrivateFileIsNeitherUsedNorWritten) {
    const wxString stored = protect::ProtectText("hunter2");
    ASSERT_TRUE(stored.StartsWith("protected:"));
    const wxString folder = protect::KeyFolder(), file = KeyFile();
    const std::string key = qtest::ReadBytes(file);
    qtest::TempDir elsewhere;
    const wxString away = elsewhere.File("protect.key");
    const bool root = geteuid() == 0;   // only root can hand a file to another user
    struct Case {
        const char* what;
        std::function<bool()> fault;   // false: this case cannot be made here
        wxString trouble;              // "" : the key is fine
    };
    const Case cases[] = {
        {"key readable by others", [&] { return chmod(file.utf8_str(), 0644) == 0; },
         "the key file " + file + " can be read or changed by other users (its mode is 0644; it must be 0600)"},
        {"key readable by the group", [&] { return chmod(file.utf8_str(), 0640) == 0; },
         "the key file " + file + " can be read or changed by other users (its mode is 0640; it must be 0600)"},
        {"folder anyone may change", [&] { return chmod(folder.utf8_str(), 0777) == 0; },
         "the folder " + folder + " can be changed by other users"},
        {"folder the group may change", [&] { return chmod(folder.utf8_str(), 0770) == 0; },
         "the folder " + folder + " can be changed by other users"},
        {"key of another user", [&] { return root && chown(file.utf8_str(), 65534, 65534) == 0; },
         "the key file " + file + " belongs to another user"},
        {"folder of another user", [&] { return root && chown(folder.utf8_str(), 65534, 65534) == 0; },
         "the folder " + folder + " belongs to another user"},
        {"key is a link to a private key",
         [&] {
             // Moves the key away and links back to it, so the link leads to a real private key;
             // the link alone must be enough to refuse it.
             return rename(file.utf8_str(), away.utf8_str()) == 0 && symlink(away.utf8_str(), file.utf8_str()) == 0;
         },
         "the key file " + file + " is a symbolic link, not a regular file"},
        {"key is a pipe", [&] { return unlink(file.utf8_str()) == 0 && mkfifo(file.utf8_str(), 0600) == 0; },
         "the key file " + file + " is not a regular file"},
        {"folder readable by others", [&] { return chmod(folder.utf8_str(), 0755) == 0; }, ""},
    };
    // Each round starts from a folder at 0700 holding a fresh regular key file at 0600, undoing
    // the previous fault.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(chmod(folder.utf8_str(), 0700), 0);
        unlink(file.utf8_str());
        ASSERT_TRUE(qtest::WriteBytes(file, key));
        ASSERT_EQ(chmod(file.utf8_str(), 0600), 0);
        // The chown cases need root; without it they are skipped rather than failed.
        if (!c.fault())
            continue;
        struct stat before {};
        // lstat inspects the link or pipe itself, not what a link leads to.
        ASSERT_EQ(lstat(file.utf8_str(), &before), 0);
        qtest::PipeWatchdog watchdog(file);
        const protect::Unprotected value = protect::Unprotect(stored);
        protect::KeyProblem problem = protect::KeyProblem::None;
        wxString trouble;
        const wxString again = protect::ProtectText("new secret", &problem, &trouble);
        // An empty expected trouble means the key must work for both opening and protecting.
        if (c.trouble.empty()) {
            EXPECT_EQ(value.status, protect::Status::Opened);
            EXPECT_EQ(value.text, "hunter2");
            EXPECT_TRUE(again.StartsWith("protected:"));
        } else {
            EXPECT_EQ(value.status, protect::Status::UnsafeKey);
            EXPECT_EQ(value.text, "");
            EXPECT_EQ(value.keyTrouble, c.trouble);
            EXPECT_EQ(again, "");
            EXPECT_EQ(problem, protect::KeyProblem::Unsafe);
            EXPECT_EQ(trouble, c.trouble);
        }
        struct stat after {};
        ASSERT_EQ(lstat(file.utf8_str(), &after), 0);
        // Same inode, mode and owner show the key was neither replaced nor repaired.
        EXPECT_EQ(after.st_ino, before.st_ino) << "nothing put in its place";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        // Contents are compared only for a regular file, since reading a pipe would wait for a
        // writer.
        if (S_ISREG(after.st_mode)) {
            EXPECT_EQ(qtest::ReadBytes(file), key);
        }
        // The moved key exists only in the link case; its bytes must be untouched, and it is
        // removed so later rounds do not see it.
        if (qtest::FileExists(away)) {
            EXPECT_EQ(qtest::ReadBytes(away), key);
            unlink(away.utf8_str());
        }
        // Gives the folder back to this user after the "folder of another user" case.
        ASSERT_EQ(chown(folder.utf8_str(), geteuid(), getegid()), 0);
    }
}

// A new key goes to a file of its own, made exclusively: a link planted where the key is written first
// is not written through.
TEST_F(ProtectTest, ANewKeyIsWrittenThroughNoLinkPlantedBeside) {
    ASSERT_TRUE(protect::ProtectText("first").StartsWith("protected:"));
    // The key is removed after it has been made, so the folder exists and the next ProtectText
    // must make a new key.
    ASSERT_TRUE(wxRemoveFile(KeyFile()));
    qtest::TempDir elsewhere;
    const wxString victim = elsewhere.File("victim");
    ASSERT_TRUE(qtest::WriteBytes(victim, "someone's file"));
    // The link sits at the key's name plus ".new" and leads to another user's file.
    ASSERT_EQ(symlink(victim.utf8_str(), (KeyFile() + ".new").utf8_str()), 0);
    protect::KeyProblem problem = protect::KeyProblem::NotMade;
    const wxString stored = protect::ProtectText("second", &problem);
    EXPECT_EQ(problem, protect::KeyProblem::None);
    EXPECT_EQ(protect::Unprotect(stored).text, "second");
    EXPECT_EQ(qtest::ReadBytes(victim), "someone's file");
    struct stat st {};
    ASSERT_EQ(lstat(KeyFile().utf8_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<wxString> names;
    wxDir dir(protect::KeyFolder());
    wxString name;
    for (bool more = dir.GetFirst(&name, "*", wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    // The planted link is still listed, untouched, beside the new key, and no other file is left
    // in the folder.
    EXPECT_EQ(names, (std::vector<wxString>{"protect.key", "protect.key.new"})) << "no file of its own left";
}
