// The move of an uploaded form to the submitted forms under a full disk, a submitted folder that
// cannot be written and a process killed mid-move: the form is still among the incomplete forms or
// whole among the submitted ones, a form submitted before under the same name is never damaged, and
// the next listing clears what a killed move left.
#include "tests/faults/FaultKit.h"
#include "tests/support/FaultInjection.h"

#include "core/ManagerRules.h"
#include "kits/file/AtomicFile.h"

#include <wx/filefn.h>

#include <memory>

namespace {

enum class Fault { FullDisk, ReadOnlyFolder };
enum class When { BeforeTheUpload, BeforeTheMove };
using FreezeBy = FormSubmission::FreezeBy;

struct MoveCase {
    const char* name;
    Fault fault;
    When when;
    FreezeBy how;
    bool moved;   // false: the form stays among the incomplete forms, the user told why
};

class SubmitMove : public ::testing::TestWithParam<MoveCase> {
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
    FormSubmission::Prepared Prepare(FormSubmission& s, wxString* why) {
        return s.Prepare(incomplete() + "/Job.i", "Job.i", incomplete(), submitted(), why, GetParam().how);
    }
    // Still to be sent again: the new version whole among the incomplete forms.
    void ExpectStillIncomplete() {
        // Compared without printing: the files are big.
        EXPECT_TRUE(qtest::ReadBytes(incomplete() + "/Job.i") == newForm);
        EXPECT_TRUE(qtest::ReadBytes(incomplete() + "/Job_sig.gif") == newPicture);
    }
    // The files a user sees: a frozen copy in a folder that turned read-only stays, hidden, until a
    // later run clears it.
    static std::vector<wxString> Visible(const wxString& folder) {
        std::vector<wxString> names;
        for (const wxString& name : qfault::Entries(folder))
            if (!name.StartsWith("."))
                names.push_back(name);
        return names;
    }

    qtest::TempDir app;
    qtest::CapturedLog log;
    const std::string oldForm = "<Forms><!-- sent last week --></Forms>";
    const std::string newForm = "<Forms>" + std::string(200000, 'n') + "</Forms>";
    const std::string newPicture = "GIF89a" + std::string(200000, 'p');
};

} // namespace

TEST_P(SubmitMove, TheFormIsMovedWholeOrStaysAndTheOldSubmissionIsWhole) {
    const MoveCase& c = GetParam();
    wxString why;
    bool moved = false;
    {
        std::unique_ptr<qtest::FileSizeLimit> full;
        std::unique_ptr<qfault::ReadOnlyFolder> readOnly;
        auto fault = [&] {
            if (c.fault == Fault::FullDisk)
                full = std::make_unique<qtest::FileSizeLimit>(65536);
            else
                readOnly = std::make_unique<qfault::ReadOnlyFolder>(submitted());
        };
        FormSubmission s;
        if (c.when == When::BeforeTheUpload)
            fault();
        if (readOnly)
            SKIP_UNLESS_READ_ONLY(*readOnly);
        const FormSubmission::Prepared prepared = Prepare(s, &why);
        if (prepared == FormSubmission::Prepared::Frozen) {
            if (c.when == When::BeforeTheMove) {
                fault();
                if (readOnly)
                    SKIP_UNLESS_READ_ONLY(*readOnly);
            }
            moved = s.Complete(&why) == FormSubmission::Completed::Moved;
        } else {
            EXPECT_EQ(prepared, FormSubmission::Prepared::Failed);
        }
    }
    EXPECT_EQ(moved, c.moved) << why;
    EXPECT_TRUE(log.messages.empty()) << "told through the result, not the toolkit's log";
    if (!c.moved) {
        EXPECT_FALSE(why.empty());
        ExpectStillIncomplete();
        EXPECT_TRUE(qtest::ReadBytes(submitted() + "/Job.i") == oldForm);
        EXPECT_TRUE(qtest::ReadBytes(submitted() + "/Job_sig.gif") == "GIF89a old");
        EXPECT_EQ(Visible(submitted()), (std::vector<wxString>{"Job.i", "Job_sig.gif"}));
        // The fault gone, the move goes through.
        FormSubmission again;
        ASSERT_EQ(Prepare(again, nullptr), FormSubmission::Prepared::Frozen);
        ASSERT_EQ(again.Complete(), FormSubmission::Completed::Moved);
    }
    EXPECT_TRUE(qtest::ReadBytes(submitted() + "/Job.i") == newForm);
    EXPECT_TRUE(qtest::ReadBytes(submitted() + "/Job_sig.gif") == newPicture);
    EXPECT_EQ(Visible(incomplete()), std::vector<wxString>{});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SubmitMove,
    ::testing::Values(
        // A copy needs room; a second link and the renames of the move need none.
        MoveCase{"FullDiskCopy", Fault::FullDisk, When::BeforeTheUpload, FreezeBy::Copy, false},
        MoveCase{"FullDiskLink", Fault::FullDisk, When::BeforeTheUpload, FreezeBy::LinkOrCopy, true},
        MoveCase{"FullDiskAtTheMove", Fault::FullDisk, When::BeforeTheMove, FreezeBy::Copy, true},
        MoveCase{"ReadOnlyCopy", Fault::ReadOnlyFolder, When::BeforeTheUpload, FreezeBy::Copy, false},
        MoveCase{"ReadOnlyLink", Fault::ReadOnlyFolder, When::BeforeTheUpload, FreezeBy::LinkOrCopy, false},
        MoveCase{"ReadOnlyAtTheMove", Fault::ReadOnlyFolder, When::BeforeTheMove, FreezeBy::LinkOrCopy, false}),
    [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.name); });

TEST(SubmitMoveKilled, TheFormIsIncompleteOrWholeAmongTheSubmittedAndTheListingClearsTheRest) {
    int killed = 0;
    for (long delay : {200L, 1000L, 3000L, 6000L, 12000L, 25000L, 50000L}) {
        qtest::TempDir app;
        const wxString incomplete = app.File("incomplete"), submitted = app.File("submitted");
        ASSERT_TRUE(wxMkdir(incomplete) && wxMkdir(submitted));
        const std::string oldForm = "<Forms>old</Forms>";
        const std::string newForm = "<Forms>" + std::string(4000000, 'n') + "</Forms>";
        const std::string newPicture = "GIF89a" + std::string(4000000, 'p');
        ASSERT_TRUE(qtest::WriteBytes(submitted + "/Job.i", oldForm));
        ASSERT_TRUE(qtest::WriteBytes(incomplete + "/Job.i", newForm));
        ASSERT_TRUE(qtest::WriteBytes(incomplete + "/Job_sig.gif", newPicture));
        killed += qtest::KillMidWay(
            [&] {
                FormSubmission s;
                if (s.Prepare(incomplete + "/Job.i", "Job.i", incomplete, submitted, nullptr,
                              FormSubmission::FreezeBy::Copy) == FormSubmission::Prepared::Frozen)
                    s.Complete();
            },
            delay);
        for (const wxString& folder : {incomplete, submitted})
            filekit::RemoveStrayTempFiles(folder);
        CompleteInterruptedMoves(incomplete, submitted);
        const std::string sent = qtest::ReadBytes(submitted + "/Job.i");
        EXPECT_TRUE(sent == oldForm || sent == newForm) << delay;
        if (sent == newForm) {
            // The move had reached the instance: its pictures are there, and nothing of it stays behind.
            EXPECT_TRUE(qtest::ReadBytes(submitted + "/Job_sig.gif") == newPicture) << delay;
            EXPECT_FALSE(qtest::FileExists(incomplete + "/Job.i")) << delay;
            EXPECT_FALSE(qtest::FileExists(incomplete + "/Job_sig.gif")) << delay;
        } else {
            EXPECT_TRUE(qtest::ReadBytes(incomplete + "/Job.i") == newForm) << delay;
            EXPECT_TRUE(qtest::ReadBytes(incomplete + "/Job_sig.gif") == newPicture) << delay;
        }
        for (const wxString& folder : {incomplete, submitted})
            for (const wxString& name : qfault::Entries(folder))
                EXPECT_FALSE(name.StartsWith(".")) << "a temporary file of the killed move is left: " << name;
    }
    EXPECT_GT(killed, 0);
}
