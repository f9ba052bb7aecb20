/*
 * Tests ApplConfigMngr. SaveConfig writes forms_cfg.ini as fixed XML, and Initialize reads it from
 * appFolder, creates the forms folder tree and returns a status (loaded, missing, unreadable or no
 * folders). The proxy password ppx is saved in protected form with a key file under
 * XDG_CONFIG_HOME/QuorvanForms. The fixture points that variable and appFolder at two fresh
 * temporary folders before every test, so keys and configuration never carry over between tests.
 * Several tests read a saved file back with a second object, which shows that saving and loading
 * agree.
 */
#include "core/ApplConfigMngr.h"
#include "tests/support/TestSupport.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdlib>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class ConfigTest : public ::testing::Test {
protected:
    // The key file is created under this folder (see keyFile below), so every test gets its own
    // key.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
        cfg.appFolder = app.Path();
    }
    // Writes forms_cfg.ini, runs Initialize and returns its result.
    int LoadFrom(const std::string& bytes) {
        qtest::WriteBytes(app.File("forms_cfg.ini"), bytes);
        return cfg.Initialize();
    }
    qtest::TempDir keys;
    qtest::TempDir app;
    ApplConfigMngr cfg;
};

// Wraps elements in the same declaration, root and appSettings lines that SaveConfig writes, but
// without its comment line.
std::string Settings(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<ApplConfig>\r\n<appSettings>\r\n" + inner +
           "</appSettings>\r\n</ApplConfig>\r\n";
}

} // namespace

// The sixteen lines are: declaration, ApplConfig, comment, appSettings, ten empty elements, and
// the two closing tags.
TEST_F(ConfigTest, FreshObjectWritesSixteenLinesOfEmptyPairs) {
    ASSERT_TRUE(cfg.SaveConfig(app.File("forms_cfg.ini")));
    const std::string bytes = qtest::ReadBytes(app.File("forms_cfg.ini"));
    EXPECT_EQ(bytes,
              "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<ApplConfig>\r\n"
              "<!--QuorvanForms Application Configuration-->\r\n<appSettings>\r\n"
              "<userName></userName>\r\n<px></px>\r\n<orgCode></orgCode>\r\n<accountId></accountId>\r\n"
              "<useProxy></useProxy>\r\n<proxyHost></proxyHost>\r\n<proxyPort></proxyPort>\r\n"
              "<useProxyAuth></useProxyAuth>\r\n<proxyUserName></proxyUserName>\r\n<ppx></ppx>\r\n"
              "</appSettings>\r\n</ApplConfig>\r\n");
}

TEST_F(ConfigTest, SavedBytesMatchTheReferenceFileAndReadBack) {
    // The '&', '<' and '>' must come out escaped in the file and come back unescaped, which the
    // fixture comparison and the read-back check.
    cfg.userName = "jo & <ann>";
    cfg.px = "keep";
    cfg.orgCode = "ORG-1";
    // This is a non-ASCII value, which checks that UTF-8 survives both the fixture comparison and
    // the read-back.
    cfg.accountId = wxString::FromUTF8("\xc3\xa9t\xc3\xa9");
    cfg.useProxy = "1";
    cfg.proxyHost = "proxy.example";
    cfg.proxyPort = "3128";
    cfg.useProxyAuth = "0";
    ASSERT_TRUE(cfg.SaveConfig(app.File("forms_cfg.ini")));
    EXPECT_EQ(qtest::ReadBytes(app.File("forms_cfg.ini")),
              qtest::ReadBytes(qtest::SourceDir() + "/tests/core/fixtures/forms_cfg_expected.ini"));

    ApplConfigMngr back;
    back.appFolder = app.Path();
    ASSERT_EQ(back.Initialize(), ApplConfigMngr::CONFIG_LOADED);
    EXPECT_EQ(back.userName, cfg.userName);
    EXPECT_EQ(back.accountId, cfg.accountId);
    EXPECT_EQ(back.px, "keep");
    EXPECT_EQ(back.proxyPort, "3128");
}

TEST_F(ConfigTest, ProxyPasswordIsNeverStoredInClear) {
    // The '&' checks that the protected value still round-trips a character that XML would
    // otherwise need to escape.
    cfg.ppx = "hunter2&more";
    ASSERT_TRUE(cfg.SaveConfig(cfg.ConfigPath()));
    const std::string bytes = qtest::ReadBytes(cfg.ConfigPath());
    EXPECT_EQ(bytes.find("hunter2"), std::string::npos);
    ApplConfigMngr back;
    back.appFolder = app.Path();
    back.Initialize();
    EXPECT_EQ(back.ppx, "hunter2&more");

    // A clear value in an existing file is used as the password and protected by the next save.
    ASSERT_EQ(LoadFrom(Settings("<ppx>plainpw</ppx>\r\n")), 1);
    EXPECT_EQ(cfg.ppx, "plainpw");
    ASSERT_TRUE(cfg.SaveConfig(cfg.ConfigPath()));
    EXPECT_EQ(qtest::ReadBytes(cfg.ConfigPath()).find("plainpw"), std::string::npos);
}

namespace {
std::string PpxOf(const std::string& file) {
    // The offset 5 is the length of "<ppx>", so the result is the text between the two tags. Both
    // tags must be present.
    const size_t from = file.find("<ppx>") + 5;
    return file.substr(from, file.find("</ppx>") - from);
}
} // namespace

// A lost or damaged key never turns the stored password into a wrong clear one: it is not used, the
// user is told (key file named) and asked for it again, and the stored value is written back as it
// was until a new password is entered.
TEST_F(ConfigTest, AStoredPasswordThatCannotBeReadIsNeverUsedNorProtectedAgain) {
    const struct {
        const char* what;
        std::function<void(const wxString& keyFile)> fault;
        const char* told;
        // This flag also decides which branch below runs: a stored value, or the file left as it
        // was together with a reason.
        bool newOneStored;   // a new password can be stored at once
    } cases[] = {
        {"lost key", [](const wxString& key) { wxRemoveFile(key); }, "is missing", true},
        {"damaged key", [](const wxString& key) { qtest::WriteBytes(key, "not a key"); }, "is damaged", false},
        {"another key", [](const wxString& key) { qtest::WriteBytes(key, std::string(32, 'k')); }, "does not open",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString keyFile = keys.Path() + "/QuorvanForms/protect.key";
        // Removed so that the save below creates a fresh key, which the case's fault then spoils.
        wxRemoveFile(keyFile);
        cfg.ppx = "hunter2";
        ASSERT_TRUE(cfg.SaveConfig(cfg.ConfigPath()));
        const std::string stored = PpxOf(qtest::ReadBytes(cfg.ConfigPath()));
        c.fault(keyFile);

        ApplConfigMngr back;
        back.appFolder = app.Path();
        ASSERT_EQ(back.Initialize(), ApplConfigMngr::CONFIG_LOADED);
        // Whatever the fault, the password comes back empty, never the protected text.
        EXPECT_EQ(back.ppx, "") << "never the stored text as the password";
        EXPECT_TRUE(back.ProxyPasswordUnreadable());
        EXPECT_TRUE(back.ppxProblem.Contains(keyFile)) << back.ppxProblem;
        EXPECT_TRUE(back.ppxProblem.Contains(c.told)) << back.ppxProblem;
        EXPECT_TRUE(back.ppxProblem.Contains("enter the proxy password again")) << back.ppxProblem;
        EXPECT_FALSE(back.ppxProblem.Contains("no key folder")) << back.ppxProblem;

        // Other settings saved meanwhile: the stored value goes back unchanged.
        back.userName = "changed";
        // Saving other settings while the password is unreadable must write the old protected text
        // back unchanged.
        ASSERT_TRUE(back.SaveConfig(back.ConfigPath()));
        EXPECT_EQ(PpxOf(qtest::ReadBytes(back.ConfigPath())), stored);
        EXPECT_TRUE(back.ProxyPasswordUnreadable());

        // Entered again.
        back.ppx = "hunter3";
        wxString why;
        // On failure, why receives the reason. The damaged-key case expects it to name the key
        // file.
        EXPECT_EQ(back.SaveConfig(back.ConfigPath(), &why), c.newOneStored) << why;
        if (c.newOneStored) {
            EXPECT_FALSE(back.ProxyPasswordUnreadable());
            EXPECT_EQ(back.ppxProblem, "");
            // A third object reads the file, which proves the new password was saved under a key
            // that opens it.
            ApplConfigMngr again;
            again.appFolder = app.Path();
            again.Initialize();
            EXPECT_EQ(again.ppx, "hunter3");
        } else {
            EXPECT_TRUE(why.Contains(keyFile) && why.Contains("damaged")) << why;
            EXPECT_EQ(PpxOf(qtest::ReadBytes(back.ConfigPath())), stored) << "the file is left as it was";
        }
    }
}

TEST_F(ConfigTest, ReadingRules) {
    struct Case {
        const char* what;
        std::string file;
        const char* userName;
        const char* orgCode;
    };
    // Rules shown by these cases: a truncated file still yields its values, appSettings is found
    // one level deeper, only the first appSettings counts, and names match case-sensitively. A
    // later duplicate overrides an earlier one, an element child gives "", and entities are
    // decoded (&#13; becomes "\r").
    const Case cases[] = {
        {"damaged but recoverable", "<ApplConfig><appSettings><userName>bob</userName><orgCode>o1", "bob", "o1"},
        {"nested one level deeper", "<R><x><appSettings><userName>deep</userName></appSettings></x></R>", "deep", ""},
        {"second appSettings not read",
         "<R><appSettings><userName>first</userName></appSettings><appSettings><orgCode>no</orgCode></appSettings></R>",
         "first", ""},
        {"names are case-sensitive", Settings("<UserName>x</UserName><orgcode>y</orgcode>"), "", ""},
        {"later element wins", Settings("<userName>a</userName><userName>b</userName>"), "b", ""},
        {"empty-element form", Settings("<userName/><orgCode></orgCode>"), "", ""},
        {"first child an element", Settings("<userName><b>x</b></userName>"), "", ""},
        {"entities and non-ASCII", Settings("<userName>a&amp;b&#13;</userName><orgCode>\xc3\xbc</orgCode>"),
         "a&b\r", "\xc3\xbc"},
        {"comment and text between", Settings("text<!--c--><userName>u</userName>"), "u", ""},
    };
    for (const Case& c : cases) {
        ApplConfigMngr fresh;
        fresh.appFolder = app.Path();
        qtest::WriteBytes(app.File("forms_cfg.ini"), c.file);
        // Initialize returns 1 for every one of these files, including the truncated one.
        EXPECT_EQ(fresh.Initialize(), 1) << c.what;
        EXPECT_EQ(fresh.userName, wxString::FromUTF8(c.userName)) << c.what;
        EXPECT_EQ(fresh.orgCode, wxString::FromUTF8(c.orgCode)) << c.what;
    }
}

TEST_F(ConfigTest, UnparsableFilesAreReportedAndChangeNothing) {
    cfg.userName = "before";
    wxString problem;
    qtest::WriteBytes(app.File("forms_cfg.ini"), "");
    // An empty file gives this exact message. The settings keep their earlier values.
    EXPECT_EQ(cfg.Initialize(&problem), 1);
    EXPECT_EQ(problem, "Couldn't parse the file you chose:\nInvalid size");
    EXPECT_EQ(cfg.userName, "before");

    qtest::WriteBytes(app.File("forms_cfg.ini"), "no element at all");
    EXPECT_EQ(cfg.Initialize(&problem), 1);
    EXPECT_TRUE(problem.StartsWith("Couldn't parse the file you chose:\n")) << problem;
    EXPECT_EQ(cfg.userName, "before");

    // The file now parses, and the next Initialize (402) resets problem to "".
    EXPECT_EQ(LoadFrom(Settings("<userName>after</userName>")), 1);
    EXPECT_EQ(cfg.Initialize(&problem), 1);
    EXPECT_EQ(problem, "");
}

TEST_F(ConfigTest, LargeFileKeepsLoggingOn) {
    std::string pad(3000, ' ');
    // 3000 spaces of padding. After loading, the value must be read and logging must still be
    // enabled.
    LoadFrom(Settings("<userName>big</userName>" + pad));
    EXPECT_EQ(cfg.userName, "big");
    EXPECT_TRUE(wxLog::IsEnabled());
}

TEST_F(ConfigTest, FolderTree) {
    // With no configuration file, Initialize still sets the folder fields and creates all four
    // folders.
    EXPECT_EQ(cfg.Initialize(), ApplConfigMngr::CONFIG_MISSING);
    EXPECT_EQ(cfg.templatesDir, app.Path() + "/forms/templates");
    EXPECT_EQ(cfg.incompleteDir, app.Path() + "/forms/incomplete");
    EXPECT_EQ(cfg.submittedDir, app.Path() + "/forms/submitted");
    EXPECT_EQ(cfg.templatesListFile, "/serverTemplatesList");
    EXPECT_EQ(cfg.transferLogFile, "/uploadDownload.log");
    EXPECT_TRUE(cfg.serverUrl.EndsWith("/"));
    EXPECT_EQ(cfg.uploadFormsScript, "forms/manager/uploadSubmittedForms.php");
    for (const char* f : {"forms", "forms/incomplete", "forms/submitted", "forms/templates"})
        EXPECT_TRUE(wxDirExists(app.File(f))) << f;

    // A missing subfolder is made again.
    ASSERT_TRUE(wxRmdir(app.File("forms/templates")));
    // On each call, a subfolder that is missing is made again.
    EXPECT_EQ(cfg.Initialize(), ApplConfigMngr::CONFIG_MISSING);
    EXPECT_TRUE(wxDirExists(app.File("forms/templates")));
}

TEST_F(ConfigTest, FolderTreeThatCannotBeMade) {
    // A plain file where a folder must go: no user, root included, can make folders below it.
    qtest::WriteBytes(app.File("blocker"), "x");
    ApplConfigMngr blocked;
    // A regular file used as appFolder means no folder can be made below it.
    blocked.appFolder = app.File("blocker");
    EXPECT_EQ(blocked.Initialize(), ApplConfigMngr::CONFIG_NO_FOLDERS);

    qtest::TempDir tree;
    wxMkdir(tree.File("forms"));
    wxMkdir(tree.File("forms/incomplete"));
    qtest::WriteBytes(tree.File("forms/submitted"), "file in the way");
    ApplConfigMngr partial;
    partial.appFolder = tree.Path();
    EXPECT_EQ(partial.Initialize(), ApplConfigMngr::CONFIG_NO_FOLDERS);
    // Creation stops at the blocked forms/submitted, and templates is not made after it.
    EXPECT_FALSE(wxDirExists(tree.File("forms/templates")));
}

// Something named "forms_cfg.ini" that cannot be read is not a missing configuration: a first run's
// SAVE would replace it. It is told, with the file and the reason, and no setting changes.
TEST_F(ConfigTest, AConfigurationThatCannotBeReadIsToldNotTakenForMissing) {
    const wxString path = app.File("forms_cfg.ini");
    struct Case {
        const char* what;
        std::function<bool()> make;   // false: this case cannot be made here
        const char* reason;
    } cases[] = {
        {"a folder in its place", [&] { return wxMkdir(path); }, "folder"},
        {"a named pipe in its place", [&] { return mkfifo(path.utf8_str(), 0600) == 0; }, "not a regular file"},
        {"a file without read permission",
         [&] {
             // Whoever may read anything (root) reads this one too: nothing to test then.
             return qtest::WriteBytes(path, Settings("<userName>kept</userName>")) &&
                    chmod(path.utf8_str(), 0) == 0 && access(path.utf8_str(), R_OK) != 0;
         },
         "Permission denied"},
        // Sparse: no room on the disk, but gigabytes of memory if it were read whole.
        {"a file of 2.2 GB",
         [&] {
             // The shift by 20 makes this 2200 MiB, set by truncate without writing the data.
             return qtest::WriteBytes(path, Settings("<userName>kept</userName>")) &&
                    truncate(path.utf8_str(), off_t(2200) << 20) == 0;
         },
         "larger than 1 MB"},
        {"a file one byte over 1 MB",
         [&] {
             // One byte over the limit, which must be refused in the same way as the 2.2 GB file.
             return qtest::WriteBytes(path, Settings("<userName>kept</userName>")) &&
                    truncate(path.utf8_str(), off_t(kMaxConfigBytes) + 1) == 0;
         },
         "larger than 1 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both removals run, so whatever the previous case left (folder, pipe or file) is gone.
        wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
        wxRemoveFile(path);
        // A case that cannot be made here (for example, the unreadable file when running as root)
        // is skipped, with its permissions restored.
        if (!c.make()) {
            chmod(path.utf8_str(), 0600);
            continue;
        }
        ApplConfigMngr fresh;
        fresh.appFolder = app.Path();
        fresh.userName = "unchanged";
        wxString problem;
        EXPECT_EQ(fresh.Initialize(&problem), ApplConfigMngr::CONFIG_UNREADABLE);
        EXPECT_TRUE(problem.Contains(path)) << problem;
        EXPECT_TRUE(problem.Contains(c.reason)) << problem;
        EXPECT_TRUE(problem.Contains("will not replace it")) << problem;
        // The refused file changes no setting.
        EXPECT_EQ(fresh.userName, "unchanged");
        // Read permission is given back so the next case and the temporary folder can remove the
        // file.
        chmod(path.utf8_str(), 0600);
    }
    // One of the largest size is read.
    wxRemoveFile(path);
    // frame is the size of the file with an empty comment, and pad fills the comment so the total
    // is exactly kMaxConfigBytes.
    const size_t frame = Settings("<userName>largest</userName><!---->").size();
    const std::string pad(kMaxConfigBytes - frame, 'x');
    ASSERT_TRUE(qtest::WriteBytes(path, Settings("<userName>largest</userName><!--" + pad + "-->")));
    ASSERT_EQ(qtest::ReadBytes(path).size(), kMaxConfigBytes);
    ApplConfigMngr largest;
    largest.appFolder = app.Path();
    EXPECT_EQ(largest.Initialize(), ApplConfigMngr::CONFIG_LOADED);
    EXPECT_EQ(largest.userName, "largest");
    // A link that leads nowhere is no configuration at all.
    ASSERT_TRUE(wxRemoveFile(path));
    // A dangling link gives CONFIG_MISSING, not CONFIG_UNREADABLE as the cases above do.
    ASSERT_EQ(symlink("gone.ini", path.utf8_str()), 0);
    EXPECT_EQ(cfg.Initialize(), ApplConfigMngr::CONFIG_MISSING);
}
