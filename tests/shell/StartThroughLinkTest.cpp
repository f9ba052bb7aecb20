// The real program started by a bare name through a symbolic link on PATH, from another folder: it
// finds its configuration and makes its folder tree beside the program file, not beside the link.
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolProcess.h"

#include <wx/filename.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(StartThroughLinkTest, ALinkOnPathLeadsToTheProgramsOwnFolder) {
    tooltest::PrivateDisplay display;
    ASSERT_TRUE(display.IsOk());
    qtest::TempDir install, bin, elsewhere, keys;
    const wxString program = install.File("QuorvanForms");
    ASSERT_TRUE(wxCopyFile(QUORVAN_PROGRAM_EXE, program));
    ASSERT_EQ(chmod(program.utf8_str(), 0755), 0);
    ASSERT_TRUE(qtest::WriteBytes(install.File("forms_cfg.ini"),
                                  "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<ApplConfig>\r\n<appSettings>\r\n"
                                  "<userName>ann</userName>\r\n</appSettings>\r\n</ApplConfig>\r\n"));
    ASSERT_EQ(symlink(program.utf8_str(), bin.File("quorvan").utf8_str()), 0);

    // The shell finds the bare name along PATH and starts it under that name, as a user's shell does.
    const pid_t pid = tooltest::Spawn({"sh", "-c", "exec quorvan"}, elsewhere.Path().utf8_string(),
                                      {{"DISPLAY", display.Name()},
                                       {"PATH", bin.Path().utf8_string() + ":/usr/bin:/bin"},
                                       {"XDG_CONFIG_HOME", keys.Path().utf8_string()},
                                       {"NO_AT_BRIDGE", "1"}});
    ASSERT_GT(pid, 0);
    // The main window, not the first-run question that a missing configuration would bring.
    const std::string window = tooltest::FindWindow(display, "^(QuorvanForms|Confirm)$", qtest::kHangMs);
    std::string title;
    if (!window.empty())
        tooltest::Xdo(display, {"getwindowname", window}, &title);
    kill(pid, SIGTERM);
    EXPECT_NE(tooltest::WaitExit(pid, qtest::kHangMs), -1);

    ASSERT_FALSE(window.empty()) << "the program never showed a window";
    EXPECT_EQ(title.substr(0, title.find('\n')), "QuorvanForms");
    EXPECT_TRUE(wxFileName::DirExists(install.File("forms/templates"))) << "the tree beside the program";
    EXPECT_FALSE(wxFileName::DirExists(bin.File("forms"))) << "nothing beside the link";
    EXPECT_FALSE(wxFileName::DirExists(elsewhere.File("forms")));
}
