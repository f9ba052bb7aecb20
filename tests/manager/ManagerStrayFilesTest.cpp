// A save killed midway leaves a hidden temporary file beside the form; the forms manager clears those
// of dead processes from its three folders when it lists them, and never touches a live writer's.
#include "tests/manager/ManagerFixture.h"

#include "kits/file/AtomicFile.h"

#include <sys/wait.h>
#include <unistd.h>

using mtest::ManagerTest;

namespace {

// The pid of a process that has ended (and been reaped).
long EndedProcess() {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    return static_cast<long>(pid);
}

// Whether any hidden file is left in folder.
bool HasHiddenFiles(const wxString& folder) { return wxDir(folder).HasFiles(".*"); }

} // namespace

TEST_F(ManagerTest, ListingClearsTheTemporaryFilesOfKilledSaves) {
    const long dead = EndedProcess();
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("Job.i"), "<Forms/>"));
    for (const wxString& folder : {cfg.templatesDir, cfg.incompleteDir, cfg.submittedDir})
        ASSERT_TRUE(qtest::WriteBytes(folder + wxString::Format("/.Job.i.%ld.part-Ab12Cd", dead), "half"));
    // A save of this process still at work.
    filekit::AtomicFile saving;
    ASSERT_TRUE(saving.Open(Incomplete("Other.i")));

    ManageFormsFrame* frame = NewManager();
    EXPECT_EQ(Items(frame->incompleteList), std::vector<wxString>{"Job.i"});
    EXPECT_FALSE(HasHiddenFiles(cfg.templatesDir));
    EXPECT_FALSE(HasHiddenFiles(cfg.submittedDir));
    EXPECT_FALSE(qtest::FileExists(cfg.incompleteDir + wxString::Format("/.Job.i.%ld.part-Ab12Cd", dead)));
    EXPECT_TRUE(HasHiddenFiles(cfg.incompleteDir)) << "the live save's file stays";

    ASSERT_TRUE(saving.Write("<Forms/>") && saving.Commit());
    Click(frame->refreshButton);
    EXPECT_EQ(Items(frame->incompleteList), (std::vector<wxString>{"Job.i", "Other.i"}));
    EXPECT_FALSE(HasHiddenFiles(cfg.incompleteDir));
}
