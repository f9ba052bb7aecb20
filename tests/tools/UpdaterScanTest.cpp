// The updater's look for running copies of the program, over a process folder of the same shape as
// /proc: processes whose entries cannot be read (they ended while the folder was read, so their files
// fail on reading) count as not running, and nothing escapes the scan; the others are found as before.
#include "tests/support/TestSupport.h"
#include "tools/QuorvanUpdater/UpdaterCore.h"

#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Std(const wxString& s) { return s.utf8_string(); }

// One entry of the stand-in process folder. cmdline: the arguments, each ended by a nul as the
// kernel writes them; unreadable: a folder in place of the file, so that opening it works and
// reading fails, as reading the file of a process that has just ended does.
struct FakeProcess {
    pid_t pid;
    std::string exe;          // where the exe link leads ("" for none)
    std::string cwd;          // where the cwd link leads
    std::string cmdline;
    bool statReadable = true;
    bool cmdlineReadable = true;
    bool hasCmdline = true;
};

class ProcFolder {
public:
    void Add(const FakeProcess& p) {
        const std::string dir = Std(root.Path()) + "/" + std::to_string(p.pid);
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        if (p.statReadable) {
            ASSERT_TRUE(qtest::WriteBytes(dir + "/stat", std::to_string(p.pid) + " (sh) S 1 1 1 0 -1 4194560\n"));
        } else {
            ASSERT_EQ(mkdir((dir + "/stat").c_str(), 0755), 0);
        }
        if (!p.exe.empty()) {
            ASSERT_EQ(symlink(p.exe.c_str(), (dir + "/exe").c_str()), 0);
        }
        ASSERT_EQ(symlink(p.cwd.c_str(), (dir + "/cwd").c_str()), 0);
        if (!p.hasCmdline)
            return;
        if (p.cmdlineReadable) {
            ASSERT_TRUE(qtest::WriteBytes(dir + "/cmdline", p.cmdline));
        } else {
            ASSERT_EQ(mkdir((dir + "/cmdline").c_str(), 0755), 0);
        }
    }
    std::string Path() const { return Std(root.Path()); }

private:
    qtest::TempDir root;
};

std::string Args(std::initializer_list<const char*> args) {
    std::string out;
    for (const char* a : args) {
        out += a;
        out += '\0';
    }
    return out;
}

} // namespace

TEST(UpdaterScan, ProcessesWhoseEntriesCannotBeReadCountAsNotRunning) {
    qtest::TempDir app;
    ASSERT_TRUE(qtest::WriteBytes(app.File("QuorvanForms"), "#!/bin/sh\n"));
    char* real = realpath(app.File("QuorvanForms").utf8_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string program = real;
    free(real);
    const std::string folder = program.substr(0, program.rfind('/'));

    ProcFolder proc;
    struct Case {
        FakeProcess process;
        bool runs;
        const char* what;
    };
    const Case cases[] = {
        {{101, program, "/", Args({program.c_str()})}, true, "runs it as its executable"},
        {{102, "/bin/sh", "/", Args({"/bin/sh", program.c_str()})}, true, "an interpreter runs it by its full path"},
        {{103, "/bin/sh", folder, Args({"sh", "./QuorvanForms"})}, true, "an interpreter runs it from its folder"},
        {{104, "/bin/sh", "/", Args({"/bin/sh", "/usr/bin/other"})}, false, "runs something else"},
        // Ended while the folder was read: its command line fails on reading.
        {{105, "/bin/sh", folder, Args({}), true, false}, false, "command line fails on reading"},
        {{106, "/bin/sh", folder, Args({}), true, true, false}, false, "command line gone"},
        {{107, "", folder, Args({"sh", "./QuorvanForms"}), false}, false, "state fails on reading"},
        {{108, program, "/", Args({program.c_str()}), false}, false, "state fails on reading, its executable"},
    };
    for (const Case& c : cases)
        proc.Add(c.process);

    std::vector<pid_t> found;
    EXPECT_NO_THROW(found = updater::FindProcesses(program, proc.Path()));
    std::sort(found.begin(), found.end());
    std::vector<pid_t> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool runs = false;
        EXPECT_NO_THROW(runs = updater::RunsProgram(c.process.pid, program, proc.Path()));
        EXPECT_EQ(runs, c.runs) << "process " << c.process.pid;
        if (c.runs)
            expected.push_back(c.process.pid);
    }
    EXPECT_EQ(found, expected);
}

TEST(UpdaterScan, AProcessThatHasEndedDoesNotRun) {
    const pid_t ended = static_cast<pid_t>(qtest::EndedProcess());
    bool runs = true;
    EXPECT_NO_THROW(runs = updater::RunsProgram(ended, "/bin/sh"));
    EXPECT_FALSE(runs);
}
