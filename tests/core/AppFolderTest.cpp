#include "core/Paths.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <sys/stat.h>

TEST(FindAppFolder, Cases) {
    qtest::TempDir root;
    wxMkdir(root.File("bin"));
    wxMkdir(root.File("other"));
    wxMkdir(root.File("onpath"));
    qtest::WriteBytes(root.File("bin/QuorvanForms"), "x");
    qtest::WriteBytes(root.File("onpath/QuorvanForms"), "x");
    wxMkdir(root.File("bin/QuorvanDir"));
    const wxString r = root.Path();
    setenv("PATH", (r + "/nothing::" + r + "/onpath:/usr/bin").utf8_str(), 1);

    struct Case {
        const char* what;
        wxString program;
        wxString cwd;
        wxString expected;
    } cases[] = {
        {"absolute path", "/opt/q/QuorvanForms", r + "/other", "/opt/q"},
        {"absolute at the root", "/QuorvanForms", r, "/"},
        {"relative with subfolder", "bin/QuorvanForms", r, r + "/bin"},
        {"current folder ends with separator", "bin/QuorvanForms", r + "/", r + "/bin"},
        {"bare name found along PATH", "QuorvanForms", r + "/other", r + "/onpath"},
        {"a folder is not the program", "bin/QuorvanDir", r, ""},
        {"empty path", "", r + "/other", ""},
        {"name that exists nowhere", "QuorvanFormz", r + "/other", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAppFolder(c.program, c.cwd), c.expected) << c.what;

    // A relative PATH entry is made absolute against the current folder.
    setenv("PATH", "onpath", 1);
    EXPECT_EQ(FindAppFolder("QuorvanForms", r), r + "/onpath");
}
