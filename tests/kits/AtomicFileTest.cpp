// The one writer of whole files: replaced whole or kept, the mode a new file gets without touching the
// umask, and what a writer killed midway leaves behind cleared away.
#include "kits/file/AtomicFile.h"
#include "tests/support/TestSupport.h"

#include <wx/dir.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace filekit;

namespace {

std::vector<wxString> Names(const wxString& folder) {
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, "*", wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const wxString& path) {
    struct stat st {};
    stat(path.utf8_str(), &st);
    return st.st_mode & 07777;
}

// Sets the umask for a test and gives the old one back.
class Umask {
public:
    explicit Umask(mode_t mask) : saved(umask(mask)) {}
    ~Umask() { umask(saved); }
private:
    mode_t saved;
};

// The umask as the system reports it, read without changing it.
mode_t UmaskSeenByOthers() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 07777;
}

// A process that opens a writer on target, writes a little and is killed before it commits; its pid.
pid_t KilledWriter(const wxString& target) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        AtomicFile out;
        const bool opened = out.Open(target) && out.Write(std::string(1000, 'n'));
        if (write(ready[1], opened ? "y" : "n", 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    char answer = 0;
    const bool opened = pid > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
    close(ready[1]);
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return opened ? pid : -1;
}

wxString StrayName(const wxString& name, long pid) { return wxString::Format(".%s.%ld.part-Ab12Cd", name, pid); }

} // namespace

TEST(AtomicFile, ReplacesWholeOrKeepsOld) {
    qtest::TempDir dir;
    const wxString path = dir.File("f.xml");
    ASSERT_TRUE(WriteFileAtomic(path, "old"));
    ASSERT_TRUE(WriteFileAtomic(path, "new contents"));
    EXPECT_EQ(qtest::ReadBytes(path), "new contents");
    if (geteuid() != 0) {  // root writes into read-only folders
        chmod(dir.Path().utf8_str(), 0500);
        wxString why;
        EXPECT_FALSE(WriteFileAtomic(path, "lost", &why));
        EXPECT_TRUE(why.StartsWith("cannot create a file in the folder: ")) << why;
        chmod(dir.Path().utf8_str(), 0700);
        EXPECT_EQ(qtest::ReadBytes(path), "new contents");
    }
    wxString why;
    EXPECT_FALSE(WriteFileAtomic(dir.File("missing/f.xml"), "x", &why));
    EXPECT_FALSE(why.empty());

    // A folder in the target's place cannot be replaced; nothing of the attempt stays.
    ASSERT_TRUE(wxMkdir(dir.File("taken")));
    EXPECT_FALSE(WriteFileAtomic(dir.File("taken"), "x", &why));
    EXPECT_TRUE(why.StartsWith("cannot replace the file: ")) << why;
    EXPECT_EQ(Names(dir.Path()), std::vector<wxString>{"f.xml"});
}

TEST(AtomicFile, StreamsLargeFilesAndLeavesNothingWithoutCommit) {
    qtest::TempDir dir;
    const wxString path = dir.File("big.bin");
    std::string expected;
    {
        AtomicFile out;
        ASSERT_TRUE(out.Open(path));
        const std::vector<wxString> during = Names(dir.Path());
        ASSERT_EQ(during.size(), 1u);
        EXPECT_TRUE(during[0].StartsWith(wxString::Format(".big.bin.%ld.part-", static_cast<long>(getpid()))))
            << during[0];
        // Small pieces and pieces larger than the writer's buffer, in turn, 12 MB in all: past the size
        // at which the writer starts handing the file to the disk.
        for (size_t i = 0; i < 80; ++i) {
            const std::string piece(i % 2 ? 300000 : 17 + i, static_cast<char>('a' + i % 26));
            ASSERT_TRUE(out.Write(piece));
            expected += piece;
        }
        EXPECT_FALSE(qtest::FileExists(path)) << "nothing shows before the commit";
        ASSERT_TRUE(out.Commit());
    }
    EXPECT_TRUE(qtest::ReadBytes(path) == expected);
    EXPECT_EQ(Names(dir.Path()), std::vector<wxString>{"big.bin"});

    for (bool discard : {true, false}) {
        AtomicFile out;
        ASSERT_TRUE(out.Open(path));
        ASSERT_TRUE(out.Write("replacement"));
        if (discard)
            out.Discard();
        // else: dropped without a commit
    }
    EXPECT_TRUE(qtest::ReadBytes(path) == expected);
    EXPECT_EQ(Names(dir.Path()), std::vector<wxString>{"big.bin"});
}

TEST(AtomicFile, ModeOfTheNewFile) {
    struct Case {
        const char* what;
        mode_t umask;
        int before;  // mode of the file replaced, -1 for none
        FileMode mode;
        mode_t expected;
    } cases[] = {
        {"new file, umask 022", 022, -1, FileMode::NEW, 0644},
        {"new file, umask 077", 077, -1, FileMode::NEW, 0600},
        {"replacing ignores the old mode", 022, 0600, FileMode::NEW, 0644},
        {"kept from the file replaced", 022, 0640, FileMode::KEEP_TARGET, 0640},
        {"kept even when wider than the umask", 077, 0664, FileMode::KEEP_TARGET, 0664},
        {"nothing to keep: as a new file", 027, -1, FileMode::KEEP_TARGET, 0640},
    };
    for (const Case& c : cases) {
        qtest::TempDir dir;
        const wxString path = dir.File("f");
        if (c.before >= 0) {
            ASSERT_TRUE(qtest::WriteBytes(path, "old"));
            chmod(path.utf8_str(), static_cast<mode_t>(c.before));
        }
        Umask mask(c.umask);
        ASSERT_TRUE(WriteFileAtomic(path, "new", nullptr, c.mode)) << c.what;
        EXPECT_EQ(ModeOf(path), c.expected) << c.what;
    }
}

// Saving never changes the umask, not even for a moment: other threads (the HTTP kit's worker
// creating its reply file, for one) must always see the real one.
TEST(AtomicFile, SavesLeaveTheUmaskAloneForOtherThreads) {
    qtest::TempDir dir;
    Umask mask(022);
    std::atomic<bool> saving{true};
    std::atomic<int> saved{0};
    std::thread saver([&] {
        for (int i = 0; i < 400; ++i)
            if (WriteFileAtomic(dir.File(wxString::Format("f%d", i % 8)), "bytes"))
                ++saved;
        saving = false;
    });
    int reads = 0, wrong = 0;
    while (saving) {
        ++reads;
        if (UmaskSeenByOthers() != 022)
            ++wrong;
    }
    saver.join();
    EXPECT_EQ(saved.load(), 400);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(wrong, 0) << "of " << reads << " reads while saves ran";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ModeOf(dir.File(wxString::Format("f%d", i))), 0644u) << i;
}

TEST(AtomicFile, StrayFilesOfKilledWritersAreRemoved) {
    qtest::TempDir dir;
    ASSERT_TRUE(WriteFileAtomic(dir.File("Job.i"), "saved before"));
    const pid_t dead = KilledWriter(dir.File("Job.i"));
    ASSERT_GT(dead, 0);
    // Its temporary file stayed behind, and is the only one of the folder's files besides Job.i.
    ASSERT_EQ(Names(dir.Path()).size(), 2u);

    // Left alone: a writer of this process at work, one of a process still running (init), names
    // that are not the writer's, and a folder.
    AtomicFile mine;
    ASSERT_TRUE(mine.Open(dir.File("Mine.i")));
    const std::vector<wxString> keep = {
        StrayName("Other.i", 1),
        ".Job.i.part-Ab12Cd",                              // no process
        wxString::Format(".Job.i.%ld.part-Ab12C", static_cast<long>(dead)),   // five letters
        wxString::Format(".Job.i.%ld.part-Ab12C!", static_cast<long>(dead)),  // not a letter
        wxString::Format("Job.i.%ld.part-Ab12Cd", static_cast<long>(dead)),   // not hidden
        wxString::Format("..%ld.part-Ab12Cd", static_cast<long>(dead)),       // no name
        "Job.i.Ab12Cd",
    };
    for (const wxString& name : keep)
        ASSERT_TRUE(qtest::WriteBytes(dir.File(name), "x")) << name;
    ASSERT_TRUE(wxMkdir(dir.File(StrayName("Folder", dead))));
    ASSERT_TRUE(qtest::WriteBytes(dir.File(StrayName("Second.t", dead)), "half"));

    EXPECT_EQ(RemoveStrayTempFiles(dir.Path()), 2);
    std::vector<wxString> expected = keep;
    expected.push_back("Job.i");
    std::vector<wxString> left = Names(dir.Path());
    ASSERT_EQ(left.size(), expected.size() + 1);  // and this process's own temporary file
    for (const wxString& name : expected)
        EXPECT_NE(std::find(left.begin(), left.end(), name), left.end()) << name;
    EXPECT_TRUE(wxDirExists(dir.File(StrayName("Folder", dead))));
    EXPECT_EQ(qtest::ReadBytes(dir.File("Job.i")), "saved before");

    // This process's writer goes on undisturbed.
    ASSERT_TRUE(mine.Write("mine") && mine.Commit());
    EXPECT_EQ(qtest::ReadBytes(dir.File("Mine.i")), "mine");
    EXPECT_EQ(RemoveStrayTempFiles(dir.Path()), 0);
    EXPECT_EQ(RemoveStrayTempFiles(dir.File("missing")), 0);
}

// A snapshot freezes the file itself: a symbolic link (to a file elsewhere) or a pipe is refused by the
// second link and by the copy alike, nothing is left behind, and a pipe is never waited on.
TEST(FileSnapshot, OnlyARegularFileIsFrozenNeverWhatALinkPointsAt) {
    qtest::TempDir from, to, outside;
    ASSERT_TRUE(qtest::WriteBytes(outside.File("secret"), "not for the server"));
    ASSERT_EQ(symlink(outside.File("secret").utf8_str(), from.File("link.gif").utf8_str()), 0);
    ASSERT_EQ(mkfifo(from.File("pipe.gif").utf8_str(), 0600), 0);
    ASSERT_TRUE(qtest::WriteBytes(from.File("real.gif"), "GIF89a"));
    struct Case {
        const char* name;
        bool frozen;
        const char* told;
    };
    const Case cases[] = {
        {"link.gif", false, "it is a symbolic link, not a regular file"},
        {"pipe.gif", false, "it is not a regular file"},
        {"real.gif", true, ""},
    };
    for (const bool allowLink : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (allowLink ? " linked" : " copied"));
            FileSnapshot snapshot;
            EXPECT_EQ(snapshot.Take(from.File(c.name), to.File(c.name), allowLink), c.frozen);
            EXPECT_EQ(snapshot.Error().Text(), c.told);
            if (c.frozen) {
                EXPECT_EQ(qtest::ReadBytes(snapshot.Path()), "GIF89a");
                snapshot.Discard();
            } else {
                EXPECT_EQ(snapshot.Error().step, FileError::NOT_REGULAR);
                EXPECT_EQ(snapshot.Path(), "");
            }
            EXPECT_TRUE(Names(to.Path()).empty());
        }
    }
    EXPECT_EQ(qtest::ReadBytes(outside.File("secret")), "not for the server");
}
