// The built updater in a stand-in application folder whose "QuorvanForms" is a script that records each
// start and end: it waits, with a notice, for as long as the program runs (a program held open by the
// test, as by a forms manager left open), can be cancelled there without anything being restarted, and
// starts the program again once it has ended. Nothing here waits for time to pass: every wait is on the
// log, a window or a process.
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolProcess.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using tooltest::Env;
using tooltest::PrivateDisplay;

namespace {

// Records "start <pid> <folder> [<args>]" when started and "end <pid>" when ending. With LAUNCH_UPDATER
// set it hands over as the program does: starts the updater with --restart and records "updater <pid>".
// With HOLD set it stays until the test writes a line into the FIFO "release" (a window left open).
// Neither variable reaches the copy that the updater starts.
const char* kStandIn = R"SH(#!/bin/sh
here="$(dirname "$0")"
launch="$LAUNCH_UPDATER"; hold="$HOLD"
unset LAUNCH_UPDATER HOLD
echo "start $$ $(pwd) [$*]" >> "$here/started.log"
if [ -n "$launch" ]; then
  "$here/QuorvanUpdater" --restart &
  echo "updater $!" >> "$here/started.log"
fi
if [ -n "$hold" ]; then
  read line < "$here/release"
fi
echo "end $$" >> "$here/started.log"
)SH";

constexpr int kBound = qtest::kHangMs;   // ends a hung test only

const char* kWaitingTitle = "^QuorvanForms Updater - Waiting$";
const char* kNoticeTitle = "^QuorvanForms Updater$";

using qtest::WaitUntil;

// True once pid has ended (gone, or a zombie of some other parent).
bool Gone(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return true;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

wxString Field(const wxString& line, int index) {
    wxArrayString parts = wxSplit(line, ' ');
    return index < static_cast<int>(parts.size()) ? parts[index] : wxString();
}

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.IsOk()) << "Xvfb did not start";
        // A folder name with a space, as under "Program Files".
        app = root.Path() + "/app folder";
        work = root.Path() + "/work";
        ASSERT_TRUE(wxFileName::Mkdir(app) && wxFileName::Mkdir(work));
        updater = app + "/QuorvanUpdater";
        ASSERT_TRUE(wxCopyFile(QUORVAN_UPDATER_EXE, updater));
        ASSERT_EQ(chmod(updater.utf8_string().c_str(), 0755), 0);
    }

    // A failed test leaves no held program or waiting updater behind.
    void TearDown() override {
        for (pid_t pid : started) {
            if (!Gone(pid))
                kill(pid, SIGKILL);
            tooltest::WaitExit(pid, kBound);   // reaps our own children; others are not ours to reap
        }
    }

    // The exit code of a process this test started; it is then no longer tracked (its id may be reused).
    int Reap(pid_t pid) {
        const int code = tooltest::WaitExit(pid, kBound);
        Untrack(pid);
        return code;
    }
    void Untrack(pid_t pid) { started.erase(std::remove(started.begin(), started.end(), pid), started.end()); }

    pid_t Track(pid_t pid) {
        if (pid > 0)
            started.push_back(pid);
        return pid;
    }

    void InstallStandIn() {
        ASSERT_TRUE(qtest::WriteBytes(app + "/QuorvanForms", kStandIn));
        ASSERT_EQ(chmod((app + "/QuorvanForms").utf8_string().c_str(), 0755), 0);
        const std::string fifo = (app + "/release").utf8_string();
        unlink(fifo.c_str());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }

    Env BaseEnv(bool autoClose) const {
        Env env{{"DISPLAY", display.Name()}, {"NO_AT_BRIDGE", "1"}};
        if (autoClose)
            env["QUORVAN_UPDATER_AUTOCLOSE_MS"] = "300";
        return env;
    }

    std::vector<wxString> Log() const {
        std::vector<wxString> lines;
        wxStringTokenizer tok(wxString::FromUTF8(qtest::ReadBytes(app + "/started.log")), "\n");
        while (tok.HasMoreTokens())
            lines.push_back(tok.GetNextToken());
        return lines;
    }

    // The log once it has `count` lines.
    std::vector<wxString> WaitForLog(size_t count) const {
        WaitUntil([&] { return Log().size() >= count; });
        return Log();
    }

    // The stand-in, as the program held open by a window.
    pid_t StartHeldProgram(const Env& extra = {}) {
        Env env = BaseEnv(false);
        env["HOLD"] = "1";
        for (const auto& [k, v] : extra)
            env[k] = v;
        return Track(tooltest::Spawn({(app + "/QuorvanForms").utf8_string()}, work.utf8_string(), env));
    }

    // Lets the held stand-in end: one line into its FIFO, once it listens.
    bool Release() {
        const std::string fifo = (app + "/release").utf8_string();
        int fd = -1;
        WaitUntil([&] { return (fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; });
        if (fd < 0)
            return false;
        const bool ok = write(fd, "\n", 1) == 1;
        close(fd);
        return ok;
    }

    std::string Window(const char* title) { return tooltest::FindWindow(display, title, kBound); }

    void Key(const std::string& window, const char* key) {
        tooltest::Xdo(display, {"windowfocus", "--sync", window});
        tooltest::Xdo(display, {"key", key});
    }

    PrivateDisplay display;
    qtest::TempDir root;
    wxString app, work, updater;
    std::vector<pid_t> started;
};

// Check for Updates while a forms manager stays open: the updater says what it waits for, waits as long
// as the program runs, and restarts it once, after it has ended and the user has read the notice.
TEST_F(UpdaterTest, WaitsWhileTheProgramRunsThenRestartsIt) {
    InstallStandIn();
    pid_t first = StartHeldProgram({{"LAUNCH_UPDATER", "1"}});
    ASSERT_GT(first, 0);

    ASSERT_FALSE(Window(kWaitingTitle).empty()) << "no waiting notice";
    std::vector<wxString> log = WaitForLog(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].StartsWith("start ")) << log[0];
    ASSERT_TRUE(log[1].StartsWith("updater ")) << log[1];
    const pid_t updaterPid = Track(std::stoi(Field(log[1], 1).ToStdString()));
    EXPECT_FALSE(Gone(updaterPid));

    // The window closes: the program ends, and the notice that it will be started again follows.
    ASSERT_TRUE(Release());
    EXPECT_EQ(Reap(first), 0);
    const std::string notice = Window(kNoticeTitle);
    ASSERT_FALSE(notice.empty()) << "no notice after the program ended";
    log = Log();
    ASSERT_EQ(log.size(), 3u) << "started again before the user answered";
    EXPECT_EQ(log[2], "end " + Field(log[0], 1));

    Key(notice, "Return");
    log = WaitForLog(5);
    ASSERT_EQ(log.size(), 5u) << "the program was not started again";
    EXPECT_TRUE(log[3].StartsWith("start "));
    EXPECT_NE(Field(log[3], 1), Field(log[0], 1));
    // Started with no arguments, in the folder the program had been started in.
    EXPECT_TRUE(log[3].EndsWith(" " + work + " []")) << log[3];
    ASSERT_TRUE(WaitUntil([&] { return Gone(updaterPid); })) << "the updater did not end";
    Untrack(updaterPid);
    EXPECT_EQ(Log().size(), 5u) << "started more than once";
}

// Cancel, Escape or the close box on the waiting notice: the updater ends at once and nothing is
// started, also after the program has ended.
TEST_F(UpdaterTest, CancellingTheWaitStartsNothing) {
    struct Way {
        const char* name;
        std::function<void(const std::string&)> act;
    };
    const std::vector<Way> ways = {
        {"Cancel (the default button)", [this](const std::string& w) { Key(w, "Return"); }},
        {"Escape", [this](const std::string& w) { Key(w, "Escape"); }},
        {"close box", [this](const std::string& w) { tooltest::RequestClose(display, w); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        unlink((app + "/started.log").utf8_string().c_str());
        InstallStandIn();
        pid_t program = StartHeldProgram();
        ASSERT_GT(program, 0);
        ASSERT_EQ(WaitForLog(1).size(), 1u);

        pid_t upd = Track(tooltest::Spawn({updater.utf8_string(), "--restart"}, work.utf8_string(), BaseEnv(false)));
        ASSERT_GT(upd, 0);
        const std::string waiting = Window(kWaitingTitle);
        ASSERT_FALSE(waiting.empty()) << "no waiting notice";
        way.act(waiting);
        EXPECT_EQ(Reap(upd), 3);

        ASSERT_TRUE(Release());
        EXPECT_EQ(Reap(program), 0);
        const std::vector<wxString> log = Log();
        ASSERT_EQ(log.size(), 2u) << "something was started";
        EXPECT_EQ(log[1], "end " + Field(log[0], 1));
    }
}

// Started when no copy runs: no waiting notice, the program is started at once.
TEST_F(UpdaterTest, RestartsAtOnceWhenTheProgramHasEnded) {
    InstallStandIn();
    std::string out;
    EXPECT_EQ(tooltest::Run({updater.utf8_string(), "--restart"}, BaseEnv(true), &out, kBound), 0) << out;
    const std::vector<wxString> log = WaitForLog(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].StartsWith("start ")) << log[0];
    EXPECT_TRUE(log[0].EndsWith(" []")) << log[0];
}

TEST_F(UpdaterTest, MissingProgramIsReportedWithExitOne) {
    std::string out;
    EXPECT_EQ(tooltest::Run({updater.utf8_string(), "--restart"}, BaseEnv(true), &out, kBound), 1) << out;
    EXPECT_FALSE(qtest::FileExists(app + "/started.log"));
}

TEST_F(UpdaterTest, OtherArgumentsPrintUsageAndExitTwo) {
    InstallStandIn();
    const std::vector<std::vector<std::string>> calls = {
        {}, {"--help"}, {"restart"}, {"--restart", "--savelog"}, {"--restart=1"}, {" --restart"}};
    for (const auto& args : calls) {
        std::vector<std::string> argv{updater.utf8_string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string out;
        SCOPED_TRACE(args.empty() ? std::string("(none)") : args[0]);
        EXPECT_EQ(tooltest::Run(argv, BaseEnv(true), &out), 2);
        EXPECT_NE(out.find("Usage:"), std::string::npos) << out;
        EXPECT_NE(out.find("--restart"), std::string::npos) << out;
    }
    EXPECT_FALSE(qtest::FileExists(app + "/started.log")) << "started the program on a wrong call";
}

} // namespace
