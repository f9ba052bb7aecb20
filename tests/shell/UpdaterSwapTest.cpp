// The start-up swap of the updater in the current folder.
#include "shell/Updater.h"
#include "tests/support/TestSupport.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <sys/stat.h>

#include <optional>

namespace {

// Runs the swap with the current folder set to a fresh temp folder, restoring it afterwards.
class UpdaterSwapTest : public ::testing::Test {
protected:
    // UpdaterHandOff works on the current folder, so each test moves into its own temp folder, and
    // TearDown moves back so later tests keep their working directory.
    void SetUp() override {
        previous = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(cwd.Path()));
    }
    void TearDown() override { wxSetWorkingDirectory(previous); }
    // Returns nullopt for a missing file, so an absent file and an empty one compare differently
    // against the expectations.
    std::optional<std::string> Content(const char* name) {
        if (!qtest::FileExists(cwd.File(name)))
            return std::nullopt;
        return qtest::ReadBytes(cwd.File(name));
    }
    qtest::TempDir cwd;
    qtest::TempDir elsewhere;
    wxString previous;
};

} // namespace

TEST_F(UpdaterSwapTest, WaitingUpdaterReplacesTheOldOne) {
    // Each row gives the waiting and old files' contents before the swap (nullopt meaning no file)
    // and what the two names hold afterwards; the waiting name is gone in every row.
    const struct {
        const char* name;
        std::optional<std::string> waiting, old;
        std::optional<std::string> after, waitingAfter;
    } cases[] = {
        {"both present", "new", "old", "new", std::nullopt},
        {"only the new one", "new", std::nullopt, "new", std::nullopt},
        {"none waiting, old kept", std::nullopt, "old", "old", std::nullopt},
        {"none at all, nothing made", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"empty new one still replaces", "", "old", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The temp folder is shared by all rows, so both names are removed before each row sets up
        // its own.
        wxRemoveFile(cwd.File("QuorvanUpdater"));
        wxRemoveFile(cwd.File("_QuorvanUpdater"));
        if (c.waiting)
            qtest::WriteBytes(cwd.File("_QuorvanUpdater"), *c.waiting);
        if (c.old)
            qtest::WriteBytes(cwd.File("QuorvanUpdater"), *c.old);
        UpdaterHandOff();
        EXPECT_EQ(Content("QuorvanUpdater"), c.after);
        EXPECT_EQ(Content("_QuorvanUpdater"), c.waitingAfter);
    }
}

// The waiting file is made executable (0755); after the swap the file under the old name must be
// executable too.
TEST_F(UpdaterSwapTest, NewUpdaterKeepsItsExecutableMode) {
    qtest::WriteBytes(cwd.File("_QuorvanUpdater"), "#!/bin/sh\n");
    ::chmod(cwd.File("_QuorvanUpdater").utf8_str(), 0755);
    UpdaterHandOff();
    EXPECT_TRUE(wxFileName::IsFileExecutable(cwd.File("QuorvanUpdater")));
}

// Files with the same names in another folder stay as they were, and nothing appears in the
// current one.
TEST_F(UpdaterSwapTest, ActsOnlyInTheCurrentFolder) {
    qtest::WriteBytes(elsewhere.File("_QuorvanUpdater"), "new");
    qtest::WriteBytes(elsewhere.File("QuorvanUpdater"), "old");
    UpdaterHandOff();
    EXPECT_EQ(qtest::ReadBytes(elsewhere.File("QuorvanUpdater")), "old");
    EXPECT_TRUE(qtest::FileExists(elsewhere.File("_QuorvanUpdater")));
    EXPECT_FALSE(Content("QuorvanUpdater"));
}

// A directory under the underscore-prefixed name is neither moved nor removed, and the old file
// keeps its content.
TEST_F(UpdaterSwapTest, AFolderOfThatNameIsNotAWaitingUpdater) {
    ASSERT_TRUE(wxFileName::Mkdir(cwd.File("_QuorvanUpdater")));
    qtest::WriteBytes(cwd.File("QuorvanUpdater"), "old");
    UpdaterHandOff();
    EXPECT_EQ(Content("QuorvanUpdater"), "old");
    EXPECT_TRUE(wxFileName::DirExists(cwd.File("_QuorvanUpdater")));
}

TEST_F(UpdaterSwapTest, AnOldUpdaterThatCannotBeReplacedIsLeftQuietly) {
    // A non-empty folder in the old updater's place cannot be replaced; start-up goes on without a word.
    ASSERT_TRUE(wxFileName::Mkdir(cwd.File("QuorvanUpdater")));
    qtest::WriteBytes(cwd.File("QuorvanUpdater/inside"), "x");
    qtest::WriteBytes(cwd.File("_QuorvanUpdater"), "new");
    // Captures log output during the swap; an empty message list shows the failed replacement was
    // not reported.
    qtest::CapturedLog log;
    UpdaterHandOff();
    EXPECT_TRUE(log.messages.empty());
    EXPECT_TRUE(wxFileName::DirExists(cwd.File("QuorvanUpdater")));
}
