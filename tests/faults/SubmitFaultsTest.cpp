// The move of an uploaded form to the submitted forms under a full disk, a submitted folder that
// cannot be written and a process killed mid-move: the form is still among the incomplete forms or
// whole among the submitted ones, and a form submitted before under the same name is never damaged.
#include "tests/faults/FaultKit.h"
#include "tests/support/FaultInjection.h"

#include "core/ManagerRules.h"

#include <wx/filefn.h>

#include <memory>

namespace {

enum class Fault { FullDisk, ReadOnlyFolder };

class SubmitMove : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override {
        ASSERT_TRUE(wxMkdir(incomplete()) && wxMkdir(submitted()));
        // Submitted before under the same name, and the new version with its pictures.
        ASSERT_TRUE(qtest::WriteBytes(submitted() + "/Job.i", oldForm));
        ASSERT_TRUE(qtest::WriteBytes(submitted() + "/Job_sig.gif", "GIF89a old"));
        ASSERT_TRUE(qtest::WriteBytes(incomplete() + "/Job.i", newForm));
        ASSERT_TRUE(qtest::WriteBytes(incomplete() + "/Job_sig.gif", newPicture));
    }
    wxString incomplete() const { return app.File("incomplete"); }
    wxString submitted() const { return app.File("submitted"); }
    bool Move(wxString* why = nullptr) {
        return MoveToSubmitted(incomplete() + "/Job.i", "Job.i", incomplete(), submitted(), why);
    }
    // Still to be sent again: the new version whole among the incomplete forms.
    void ExpectStillIncomplete() {
        // Compared without printing: the files are big.
        EXPECT_TRUE(qtest::ReadBytes(incomplete() + "/Job.i") == newForm);
        EXPECT_TRUE(qtest::ReadBytes(incomplete() + "/Job_sig.gif") == newPicture);
    }

    qtest::TempDir app;
    qtest::CapturedLog log;
    const std::string oldForm = "<Forms><!-- sent last week --></Forms>";
    const std::string newForm = "<Forms>" + std::string(200000, 'n') + "</Forms>";
    const std::string newPicture = "GIF89a" + std::string(200000, 'p');
};

} // namespace

TEST_P(SubmitMove, AFailedMoveLeavesTheFormIncompleteAndTheOldSubmissionWhole) {
    wxString why;
    bool moved;
    {
        std::unique_ptr<qtest::FileSizeLimit> full;
        std::unique_ptr<qfault::ReadOnlyFolder> readOnly;
        if (GetParam() == Fault::FullDisk) {
            full = std::make_unique<qtest::FileSizeLimit>(65536);
        } else {
            readOnly = std::make_unique<qfault::ReadOnlyFolder>(submitted());
            SKIP_UNLESS_READ_ONLY(*readOnly);
        }
        moved = Move(&why);
    }
    EXPECT_FALSE(moved);
    EXPECT_FALSE(why.empty());
    ExpectStillIncomplete();
    EXPECT_TRUE(qtest::ReadBytes(submitted() + "/Job.i") == oldForm);
    EXPECT_TRUE(qtest::ReadBytes(submitted() + "/Job_sig.gif") == "GIF89a old");
    EXPECT_EQ(qfault::Entries(submitted()), (std::vector<wxString>{"Job.i", "Job_sig.gif"}));
    EXPECT_TRUE(log.messages.empty()) << "told through the result, not the toolkit's log";

    // The fault gone, the move goes through.
    EXPECT_TRUE(Move());
    EXPECT_TRUE(qtest::ReadBytes(submitted() + "/Job.i") == newForm);
    EXPECT_EQ(qfault::Entries(incomplete()), std::vector<wxString>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, SubmitMove, ::testing::Values(Fault::FullDisk, Fault::ReadOnlyFolder),
                         [](const ::testing::TestParamInfo<Fault>& i) {
                             return std::string(i.param == Fault::FullDisk ? "FullDisk" : "ReadOnlyFolder");
                         });

TEST(SubmitMoveKilled, TheFormIsIncompleteOrWholeAmongTheSubmitted) {
    int killed = 0;
    for (long delay : {200L, 1000L, 3000L, 6000L, 12000L, 25000L, 50000L}) {
        qtest::TempDir app;
        const wxString incomplete = app.File("incomplete"), submitted = app.File("submitted");
        ASSERT_TRUE(wxMkdir(incomplete) && wxMkdir(submitted));
        const std::string oldForm = "<Forms>old</Forms>";
        const std::string newForm = "<Forms>" + std::string(4000000, 'n') + "</Forms>";
        ASSERT_TRUE(qtest::WriteBytes(submitted + "/Job.i", oldForm));
        ASSERT_TRUE(qtest::WriteBytes(incomplete + "/Job.i", newForm));
        ASSERT_TRUE(qtest::WriteBytes(incomplete + "/Job_sig.gif", "GIF89a" + std::string(4000000, 'p')));
        killed += qtest::KillMidWay(
            [&] { MoveToSubmitted(incomplete + "/Job.i", "Job.i", incomplete, submitted); }, delay);
        const std::string sent = qtest::ReadBytes(submitted + "/Job.i");
        EXPECT_TRUE(sent == oldForm || sent == newForm) << delay;
        // Until the copy is whole, the original stays where the user can send it again.
        if (sent != newForm) {
            EXPECT_TRUE(qtest::ReadBytes(incomplete + "/Job.i") == newForm) << delay;
        }
        for (const wxString& name : qfault::Entries(submitted))
            EXPECT_TRUE(name == "Job.i" || name == "Job_sig.gif" || !(name.EndsWith(".i") || name.EndsWith(".gif")))
                << name;
    }
    EXPECT_GT(killed, 0);
}
