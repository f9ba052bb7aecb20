#pragma once
// Forms manager tests whose forms take a signature and a sketch: the test runs in a folder of its own,
// where the forms find the capture stand-ins as the program finds the capture programs beside it.
#include "tests/forms/FormsTestSupport.h"
#include "tests/manager/ManagerFixture.h"

#include <wx/filefn.h>

#include <string>

namespace mtest {

class CaptureTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        previousFolder = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(work.Path()));
        ftest::WriteCaptureProgram(work.Path(), "QuorvanSigniture", "tmpsig.gif", 0);
        ftest::WriteCaptureProgram(work.Path(), "QuorvanSketch", "tmpsketch.gif", 0);
    }
    void TearDown() override {
        ManagerTest::TearDown();
        wxSetWorkingDirectory(previousFolder);
    }
    // The bytes the stand-ins save on their next run.
    void NextPictures(const std::string& signature, const std::string& sketch) {
        ftest::SetNextPicture(work.Path(), "QuorvanSigniture", signature);
        ftest::SetNextPicture(work.Path(), "QuorvanSketch", sketch);
    }

    qtest::TempDir work;  // the current folder, with the capture stand-ins
    wxString previousFolder;
};

} // namespace mtest
