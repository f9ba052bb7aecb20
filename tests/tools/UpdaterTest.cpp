// The built updater in a stand-in application folder whose "QuorvanForms" is a script that records
// each start: it must wait for the starting program to end, tell the user, then start it again.
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolProcess.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/tokenzr.h>

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

using tooltest::Env;
using tooltest::PrivateDisplay;

namespace {

// Records "start <pid> <folder> [<args>]" on each start. With LAUNCH_UPDATER set it plays the program
// handing over to the updater: starts it with --restart, lives on for a second, records "end <pid>".
// With STAY set it keeps running until killed.
const char* kStandIn = R"SH(#!/bin/sh
here="$(dirname "$0")"
echo "start $$ $(pwd) [$*]" >> "$here/started.log"
if [ -n "$LAUNCH_UPDATER" ]; then
  unset LAUNCH_UPDATER
  "$here/QuorvanUpdater" --restart &
  sleep 1
  echo "end $$" >> "$here/started.log"
elif [ -n "$STAY" ]; then
  while :; do sleep 0.2; done
fi
)SH";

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

    void InstallStandIn() {
        ASSERT_TRUE(qtest::WriteBytes(app + "/QuorvanForms", kStandIn));
        ASSERT_EQ(chmod((app + "/QuorvanForms").utf8_string().c_str(), 0755), 0);
    }

    Env BaseEnv(bool autoClose = true) const {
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

    // Waits until the log has `count` lines.
    std::vector<wxString> WaitForLog(size_t count, int timeoutMs = 15000) const {
        wxStopWatch sw;
        while (Log().size() < count && sw.Time() < timeoutMs)
            tooltest::SleepMs(50);
        return Log();
    }

    // Plays the program pressing Check for Updates: the stand-in starts the updater and ends a second later.
    pid_t StartHandOver(bool autoClose) {
        Env env = BaseEnv(autoClose);
        env["LAUNCH_UPDATER"] = "1";
        return tooltest::Spawn({(app + "/QuorvanForms").utf8_string()}, work.utf8_string(), env);
    }

    PrivateDisplay display;
    qtest::TempDir root;
    wxString app, work, updater;
};

wxString Field(const wxString& line, int index) {
    wxArrayString parts = wxSplit(line, ' ');
    return index < static_cast<int>(parts.size()) ? parts[index] : wxString();
}

TEST_F(UpdaterTest, RestartsTheProgramAfterItHasEnded) {
    InstallStandIn();
    pid_t first = StartHandOver(true);
    ASSERT_GT(first, 0);
    EXPECT_EQ(tooltest::WaitExit(first, 10000), 0);

    std::vector<wxString> log = WaitForLog(3);
    ASSERT_EQ(log.size(), 3u) << "the program was not started again";
    EXPECT_TRUE(log[0].StartsWith("start "));
    EXPECT_EQ(log[1], "end " + Field(log[0], 1)) << "restarted before the program had ended";
    EXPECT_TRUE(log[2].StartsWith("start "));
    EXPECT_NE(Field(log[2], 1), Field(log[0], 1));
    // Started with no arguments, in the folder the program had been started in.
    EXPECT_TRUE(log[2].EndsWith(" " + work + " []")) << log[2];
    tooltest::SleepMs(500);
    EXPECT_EQ(Log().size(), 3u) << "started more than once";
}

TEST_F(UpdaterTest, WaitsForTheUserToAnswerTheMessage) {
    InstallStandIn();
    pid_t first = StartHandOver(false);
    ASSERT_GT(first, 0);
    const std::string box = tooltest::FindWindow(display, "^QuorvanForms Updater$");
    ASSERT_FALSE(box.empty()) << "no message window";
    EXPECT_EQ(tooltest::WaitExit(first, 10000), 0);
    tooltest::SleepMs(300);
    EXPECT_EQ(Log().size(), 2u) << "restarted while the message was still open";

    tooltest::Xdo(display, {"windowfocus", "--sync", box});
    tooltest::Xdo(display, {"key", "Return"});
    std::vector<wxString> log = WaitForLog(3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(log[2].StartsWith("start "));
}

// Started by something else while a copy from its folder is running: it waits for that copy, and
// when it does not end in time, says so and starts no second copy.
TEST_F(UpdaterTest, DoesNotStartASecondCopyWhileOneRuns) {
    InstallStandIn();
    Env env = BaseEnv();
    env["STAY"] = "1";
    pid_t running = tooltest::Spawn({(app + "/QuorvanForms").utf8_string()}, work.utf8_string(), env);
    ASSERT_GT(running, 0);
    ASSERT_EQ(WaitForLog(1).size(), 1u);

    Env updEnv = BaseEnv();
    updEnv["QUORVAN_UPDATER_WAIT_MS"] = "500";
    std::string out;
    EXPECT_EQ(tooltest::Run({updater.utf8_string(), "--restart"}, updEnv, &out), 1) << out;
    EXPECT_EQ(Log().size(), 1u) << "a second copy was started";

    // Once it has ended, the same call restarts it.
    kill(running, SIGTERM);
    tooltest::WaitExit(running, 5000);
    EXPECT_EQ(tooltest::Run({updater.utf8_string(), "--restart"}, updEnv, &out), 0) << out;
    EXPECT_EQ(WaitForLog(2).size(), 2u);
}

TEST_F(UpdaterTest, MissingProgramIsReportedWithExitOne) {
    std::string out;
    EXPECT_EQ(tooltest::Run({updater.utf8_string(), "--restart"}, BaseEnv(), &out), 1) << out;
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
        EXPECT_EQ(tooltest::Run(argv, BaseEnv(), &out), 2);
        EXPECT_NE(out.find("Usage:"), std::string::npos) << out;
        EXPECT_NE(out.find("--restart"), std::string::npos) << out;
    }
    tooltest::SleepMs(200);
    EXPECT_FALSE(qtest::FileExists(app + "/started.log")) << "started the program on a wrong call";
}

} // namespace
