// A save, download or upload killed midway leaves hidden temporary files beside its target; the forms
// manager clears those of dead processes from its three folders when it lists them, never touches a
// live writer's, and completes a move to the submitted forms that was cut short.
#include "tests/manager/ManagerFixture.h"
#include "tests/support/FixtureHttpServer.h"

#include "kits/file/AtomicFile.h"

#include <wx/filename.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using mtest::ManagerTest;

namespace {

// Whether any hidden file is left in folder.
bool HasHiddenFiles(const wxString& folder) { return wxDir(folder).HasFiles(".*"); }

} // namespace

TEST_F(ManagerTest, ListingClearsTheTemporaryFilesOfKilledSaves) {
    const long dead = qtest::EndedProcess();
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

namespace {

// Runs the transfer child with args and kills it once ready() holds here; false when it never did.
bool KillWhen(const std::vector<std::string>& args, const std::function<bool()>& ready) {
    std::vector<std::string> all{QUORVAN_TRANSFER_CHILD};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    const bool reached = qtest::WaitUntil(ready);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return reached;
}

// The bytes of the hidden files of folder.
long long HiddenBytes(const wxString& folder) {
    wxArrayString found;
    wxDir::GetAllFiles(folder, &found, ".*", wxDIR_FILES | wxDIR_HIDDEN);
    long long total = 0;
    for (const wxString& file : found)
        total += static_cast<long long>(wxFileName::GetSize(file).GetValue());
    return total;
}

} // namespace

// The template manager's download killed while the reply comes in, and a Submit killed while the
// server holds its answer: the next listing leaves nothing of them, and the form is still to be sent.
TEST_F(ManagerTest, ListingClearsWhatAKilledDownloadAndUploadLeft) {
    qtest::FixtureHttpServer server;
    auto body = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Big(8u << 20).HeldBy(body));
    body->ReleaseBody(1u << 20);
    const std::string url = server.Url("/forms/manager/downloadTemplate.php?templateName=Big");
    ASSERT_TRUE(KillWhen(
        {"download", url, cfg.templatesDir.utf8_string()},
        // What came has reached the file, up to the writer's last buffer.
        [&] { return HiddenBytes(cfg.templatesDir) >= (1 << 19); }));

    ASSERT_TRUE(qtest::WriteBytes(Incomplete("Job.i"), "<Forms>to send</Forms>"));
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("Job_sig.gif"), "GIF89a sig"));
    auto answer = std::make_shared<qtest::ReplyGate>();
    server.Push(qtest::Reply::Ok("Upload received").HeldBy(answer));
    ASSERT_TRUE(KillWhen(
        {"upload", server.Url("/up"), cfg.incompleteDir.utf8_string(), cfg.submittedDir.utf8_string(),
         (cfg.templatesDir + cfg.transferLogFile).utf8_string()},
        [&] { return answer->Held(); }));
    ASSERT_TRUE(wxDir(cfg.templatesDir).HasFiles(".*")) << "the killed runs left their files";
    ASSERT_TRUE(wxDir(cfg.submittedDir).HasFiles(".*"));

    ManageFormsFrame* frame = NewManager();
    EXPECT_FALSE(HasHiddenFiles(cfg.templatesDir));
    EXPECT_FALSE(HasHiddenFiles(cfg.submittedDir));
    EXPECT_FALSE(HasHiddenFiles(cfg.incompleteDir));
    EXPECT_EQ(Items(frame->incompleteList), std::vector<wxString>{"Job.i"});
    EXPECT_EQ(Items(frame->submittedList), std::vector<wxString>{});
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Job.i")), "<Forms>to send</Forms>");
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Job_sig.gif")), "GIF89a sig");
}

// A move killed after the form had arrived among the submitted forms, before it left the incomplete
// ones: the listing completes it, so that a retry cannot send it twice.
TEST_F(ManagerTest, ListingCompletesAMoveCutShort) {
    // The move had marked the form and put it among the submitted forms when the program was killed.
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("Job.i"), "<Forms>sent</Forms>"));
    ASSERT_TRUE(qtest::WriteBytes(Incomplete(".Job.i.submitting"), ""));
    ASSERT_TRUE(qtest::WriteBytes(Submitted("Job.i"), "<Forms>sent</Forms>"));
    ASSERT_TRUE(qtest::WriteBytes(Submitted("Job_sig.gif"), "GIF89a sig"));
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("Other.i"), "<Forms>other</Forms>"));
    ASSERT_TRUE(qtest::WriteBytes(Submitted("Other.i"), "<Forms>sent before, then changed</Forms>"));
    // A submitted form reopened and saved again unchanged: no move was under way, it stays.
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("Again.i"), "<Forms>again</Forms>"));
    ASSERT_TRUE(qtest::WriteBytes(Submitted("Again.i"), "<Forms>again</Forms>"));
    ManageFormsFrame* frame = NewManager();
    EXPECT_EQ(Items(frame->incompleteList), (std::vector<wxString>{"Again.i", "Other.i"}));
    EXPECT_EQ(Items(frame->submittedList), (std::vector<wxString>{"Again.i", "Job.i", "Other.i"}));
    EXPECT_EQ(qtest::ReadBytes(Submitted("Job.i")), "<Forms>sent</Forms>");
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Other.i")), "<Forms>other</Forms>");
    EXPECT_FALSE(HasHiddenFiles(cfg.incompleteDir)) << "the mark goes too";
}
