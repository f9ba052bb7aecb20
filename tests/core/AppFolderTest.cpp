/*
 * Tests FindAppFolder, which takes the program path as it was started and the current folder, and
 * yields the folder that holds the program file, or an empty string when no file is found. The
 * first test builds a temporary tree with the program in bin and in onpath and a folder named like
 * a program. It then sets PATH and checks absolute names, relative names, dot segments, lookup
 * along PATH and names that reach no file. The second test checks symbolic links: links to the
 * program file are followed, but links to folders in the path are not. Both tests change PATH with
 * setenv and leave it changed.
 */
#include "core/Paths.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

TEST(FindAppFolder, Cases) {
    qtest::TempDir root;
    wxMkdir(root.File("bin"));
    wxMkdir(root.File("other"));
    wxMkdir(root.File("onpath"));
    qtest::WriteBytes(root.File("bin/QuorvanForms"), "x");
    qtest::WriteBytes(root.File("onpath/QuorvanForms"), "x");
    wxMkdir(root.File("bin/QuorvanDir"));
    const wxString r = root.Path();
    // On the way to onpath, the lookup passes a folder that does not exist and an empty entry (the
    // "::"). The bare name is found only in onpath.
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
        {"started as ./bin/QuorvanForms", "./bin/QuorvanForms", r, r + "/bin"},
        {"dots and doubled separators", "./bin//./QuorvanForms", r + "/./", r + "/bin"},
        {"started from its own folder", "./QuorvanForms", r + "/bin", r + "/bin"},
        {"bare name found along PATH", "QuorvanForms", r + "/other", r + "/onpath"},
        {"a folder is not the program", "bin/QuorvanDir", r, ""},
        {"empty path", "", r + "/other", ""},
        {"name that exists nowhere", "QuorvanFormz", r + "/other", ""},
    };
    // Each case is checked on its own, and its description is printed when it fails.
    for (const Case& c : cases)
        EXPECT_EQ(FindAppFolder(c.program, c.cwd), c.expected) << c.what;

    // A relative PATH entry is made absolute against the current folder.
    setenv("PATH", "onpath", 1);
    // With cwd r, the entry "onpath" becomes r/onpath, where the program file is.
    EXPECT_EQ(FindAppFolder("QuorvanForms", r), r + "/onpath");
}

// Started through a symbolic link, the program's folder is the folder of the file the link leads to.
TEST(FindAppFolder, LinksLeadToTheProgramFile) {
    qtest::TempDir root;
    const wxString r = root.Path();
    for (const char* folder : {"install", "install/bin", "links", "other"})
        ASSERT_TRUE(wxMkdir(root.File(folder)));
    ASSERT_TRUE(qtest::WriteBytes(root.File("install/bin/QuorvanForms"), "x"));
    // The relative target is resolved against the link's own folder, so
    // links/../install/bin/QuorvanForms reaches the program file.
    ASSERT_EQ(symlink("../install/bin/QuorvanForms", root.File("links/QuorvanForms").utf8_str()), 0);
    ASSERT_EQ(symlink((r + "/install/bin/QuorvanForms").utf8_str(), root.File("links/qf").utf8_str()), 0);
    // chain leads to qf, which leads to the program file by an absolute path: two links are
    // followed.
    ASSERT_EQ(symlink("qf", root.File("links/chain").utf8_str()), 0);
    // This is a link to a folder. Case "a linked folder is left as it is" expects r/linkedbin, not
    // the folder the link leads to.
    ASSERT_EQ(symlink("install/bin", root.File("linkedbin").utf8_str()), 0);
    // This is a dangling link. As an absolute path it still yields its folder, but as a relative
    // path it yields "".
    ASSERT_EQ(symlink("no/such/program", root.File("links/gone").utf8_str()), 0);
    setenv("PATH", (r + "/links:/usr/bin").utf8_str(), 1);

    struct Case {
        const char* what;
        wxString program;
        wxString cwd;
        wxString expected;
    } cases[] = {
        {"absolute link", r + "/links/QuorvanForms", r + "/other", r + "/install/bin"},
        {"relative link", "links/QuorvanForms", r, r + "/install/bin"},
        {"link of another name on PATH", "qf", r + "/other", r + "/install/bin"},
        {"link to a link", "chain", r + "/other", r + "/install/bin"},
        {"a linked folder is left as it is", "linkedbin/QuorvanForms", r, r + "/linkedbin"},
        {"a link to nothing, absolute, is taken as it stands", r + "/links/gone", r + "/other", r + "/links"},
        {"a link to nothing names no file", "links/gone", r, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindAppFolder(c.program, c.cwd), c.expected) << c.what;
}
