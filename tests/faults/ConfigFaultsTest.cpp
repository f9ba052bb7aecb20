// Full disk and a process killed mid-write never damage the configuration that was there.
#include "core/ApplConfigMngr.h"
#include "tests/faults/FaultKit.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/TestSupport.h"

#include <wx/dir.h>

#include <cstdlib>

namespace {
class ConfigFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before Initialize, so that anything it looks up under XDG_CONFIG_HOME lands in a
        // temporary folder.
        setenv("XDG_CONFIG_HOME", keys.Path().utf8_str(), 1);
        cfg.appFolder = app.Path();
        cfg.Initialize();
        cfg.userName = "original";
        ASSERT_TRUE(cfg.SaveConfig(cfg.ConfigPath()));
        // The bytes of the first save; each test expects the file to hold exactly these after its
        // fault.
        before = qtest::ReadBytes(cfg.ConfigPath());
    }
    qtest::TempDir keys, app;
    ApplConfigMngr cfg;
    std::string before;
};
} // namespace

TEST_F(ConfigFaults, FullDiskKeepsTheOldFileAndSaysWhy) {
    // 100000 characters cannot fit under the 4096-byte file size limit below, so the save must
    // fail partway.
    cfg.userName = wxString('x', 100000);
    wxString why;
    {
        // The limit holds only inside this block, so the checks below run with writing allowed
        // again.
        qtest::FileSizeLimit full(4096);
        EXPECT_FALSE(cfg.SaveConfig(cfg.ConfigPath(), &why));
    }
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(qtest::ReadBytes(cfg.ConfigPath()), before);
    wxDir dir(app.Path());
    wxString name;
    int files = 0;
    // Hidden files are counted too, so a leftover temporary file of the failed save would make the
    // count 2.
    for (bool more = dir.GetFirst(&name, "*", wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        ++files;
    EXPECT_EQ(files, 1) << "no temporary file left behind";
}

TEST_F(ConfigFaults, KilledMidWriteLeavesOldOrNewWhole) {
    ApplConfigMngr big = cfg;
    // Two million characters make the save last long enough for a kill to land while it writes.
    big.userName = wxString('y', 2000000);
    for (long delay : {200L, 1000L, 3000L, 8000L, 20000L}) {
        qtest::KillMidWay([&] { big.SaveConfig(big.ConfigPath()); }, delay);
        ApplConfigMngr back;
        wxString messages;
        // Whatever the kill left must still parse.
        ASSERT_TRUE(back.ReadConfigBytes(qtest::ReadBytes(cfg.ConfigPath()), &messages)) << delay;
        EXPECT_TRUE(back.userName == "original" || back.userName == big.userName) << delay;
    }
}

TEST_F(ConfigFaults, ReadOnlyFolderKeepsTheOldFileAndSaysWhy) {
    cfg.userName = "changed";
    wxString why;
    bool saved;
    {
        qfault::ReadOnlyFolder readOnly(app.Path());
        // When the folder still accepts a file, the test is skipped here and none of the checks
        // below run.
        SKIP_UNLESS_READ_ONLY(readOnly);
        saved = cfg.SaveConfig(cfg.ConfigPath(), &why);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(qtest::ReadBytes(cfg.ConfigPath()), before);
}
