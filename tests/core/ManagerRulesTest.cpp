#include "core/ManagerRules.h"
#include "core/Messages.h"
#include "tests/support/TestSupport.h"

#include <wx/filefn.h>

namespace {

struct NameCase {
    const char* file;
    const char* form;
};

TEST(FormName, TableOfTemplateFileNames) {
    const NameCase cases[] = {
        {"SiteSurvey.t", "SiteSurvey"},
        {"SiteSurveyQVGA.xrc.t", "SiteSurvey"},
        {"SiteSurveyVGA.xrc.t", "SiteSurvey"},
        {"my.test.t", "my.test"},        // only the ending goes, or the instance never finds its template
        {"a.tb.t", "a.tb"},
        {"Report.T", "Report.T"},        // case counts
        {"Report.t.bak", "Report.t.bak"},
        {".t", ""},
        {"t", "t"},
        {"QVGA.xrcVGA.xrcForm.t", "Form"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(FormNameFromTemplateFile(c.file), wxString(c.form)) << c.file;
}

TEST(PictureBase, TheExtensionOfTheFileNameGoes) {
    const NameCase cases[] = {
        {"/app/forms/incomplete/Job 7.i", "/app/forms/incomplete/Job 7"},
        {"/app/forms/incomplete/a.b.i", "/app/forms/incomplete/a.b"},
        {"/app/forms/incomplete/.i", "/app/forms/incomplete/"},  // the name Done gives an empty answer
        // A dot only in a folder name is not an extension: pictures stay beside the file.
        {"/my.forms/Job7", "/my.forms/Job7"},
        {"Job7", "Job7"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(UploadPictureBase(c.file), wxString(c.form)) << c.file;
}

class PicturePartsTest : public ::testing::Test {
protected:
    wxString Instance() const { return dir.File("Job 7.i"); }
    void Touch(const wxString& name) { ASSERT_TRUE(qtest::WriteBytes(dir.File(name), "GIF89a")); }
    std::vector<wxString> Fields() const {
        std::vector<wxString> names;
        for (const auto& part : UploadFileParts("uploaded", Instance()))
            names.push_back(part.first);
        return names;
    }
    qtest::TempDir dir;
    qtest::TempDir elsewhere;
};

TEST_F(PicturePartsTest, NoneOneOrBothPicturesInTheirFixedOrder) {
    Touch("Job 7.i");
    EXPECT_EQ(Fields(), (std::vector<wxString>{"uploaded"}));

    Touch("Job 7_sketch.gif");
    EXPECT_EQ(Fields(), (std::vector<wxString>{"uploaded", "sketch"}));

    Touch("Job 7_sig.gif");
    EXPECT_EQ(Fields(), (std::vector<wxString>{"uploaded", "signiture", "sketch"}));

    const auto parts = UploadFileParts("uploaded", Instance());
    EXPECT_EQ(parts[0].second, Instance());
    EXPECT_EQ(parts[1].second, dir.File("Job 7_sig.gif"));
    EXPECT_EQ(parts[2].second, dir.File("Job 7_sketch.gif"));
}

TEST_F(PicturePartsTest, PicturesElsewhereOrFoldersOfThatNameAreNotSent) {
    Touch("Job 7.i");
    ASSERT_TRUE(qtest::WriteBytes(elsewhere.File("Job 7_sig.gif"), "GIF89a"));
    ASSERT_TRUE(wxMkdir(dir.File("Job 7_sketch.gif")));
    EXPECT_EQ(Fields(), (std::vector<wxString>{"uploaded"}));
}

TEST(UploadOutcomeRules, OnlyACompleteTwoHundredsReplyIsAccepted) {
    using E = wxHTTPError;
    struct Case {
        bool succeeded;
        bool cancelled;
        long status;
        wxHTTPError error;   // as the HTTP kit reports it
        const char* detail;
        bool accepted;
        const char* told;   // words the user reads
    } cases[] = {
        {true, false, 201, E::None, "", true, ""},
        {true, false, 200, E::None, "", true, ""},
        {false, false, 200, E::WriteFailed, "", true, ""},  // the reply log could not be stored
        {false, false, 500, E::HttpStatus, "", false, "HTTP status 500"},
        {false, false, 404, E::HttpStatus, "", false, "404"},
        {true, false, 302, E::None, "", false, "302"},           // a redirect is no acceptance
        {true, false, 0, E::None, "", false, "no status"},        // a reply without status line
        {false, false, 0, E::ConnectFailed, "", false, "Connecting to server"},
        {false, false, 200, E::Other, "Transferred a partial file", false, "partial file"},  // link dropped
        {false, false, 0, E::WriteFailed, "", false, "Writing file"},  // the upload body could not be made
        {false, true, 0, E::Cancelled, "", false, "cancelled"},
        {false, true, 201, E::Cancelled, "", false, "cancelled"},
        {false, false, 0, E::None, "", false, "no reply"},
    };
    for (const Case& c : cases) {
        wxHTTPOutcome transfer;
        transfer.succeeded = c.succeeded;
        transfer.cancelled = c.cancelled;
        transfer.status = c.status;
        transfer.error = c.error;
        transfer.detail = c.detail;
        const UploadOutcome outcome = UploadOutcomeFrom(transfer);
        EXPECT_EQ(UploadAccepted(outcome), c.accepted) << c.status << " " << transfer.Text();
        const wxString text = UploadFailureText(outcome);
        EXPECT_EQ(text.empty(), c.accepted) << text;
        EXPECT_TRUE(text.Contains(c.told)) << text << " / " << c.told;
    }
}

class MoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wxMkdir(app.File("incomplete")));
        ASSERT_TRUE(wxMkdir(app.File("submitted")));
    }
    wxString In(const wxString& name) const { return app.File("incomplete/" + name); }
    wxString Out(const wxString& name) const { return app.File("submitted/" + name); }
    bool Move(const wxString& path, const wxString& name, wxString* why = nullptr) {
        return MoveToSubmitted(path, name, app.File("incomplete"), app.File("submitted"), why);
    }
    qtest::TempDir app;
};

TEST_F(MoveTest, InstanceAndItsPicturesMoveByteForByte) {
    qtest::WriteBytes(In("Job 7.i"), "<Forms/>\r\n");
    qtest::WriteBytes(In("Job 7_sig.gif"), std::string("GIF89a\0sig", 10));
    qtest::WriteBytes(In("Job 7_sketch.gif"), std::string("GIF89a\0sketch", 13));
    qtest::WriteBytes(In("Other.i"), "other");
    ASSERT_TRUE(Move(In("Job 7.i"), "Job 7.i"));
    EXPECT_FALSE(qtest::FileExists(In("Job 7.i")));
    EXPECT_FALSE(qtest::FileExists(In("Job 7_sig.gif")));
    EXPECT_FALSE(qtest::FileExists(In("Job 7_sketch.gif")));
    EXPECT_EQ(qtest::ReadBytes(Out("Job 7.i")), "<Forms/>\r\n");
    EXPECT_EQ(qtest::ReadBytes(Out("Job 7_sig.gif")), std::string("GIF89a\0sig", 10));
    EXPECT_EQ(qtest::ReadBytes(Out("Job 7_sketch.gif")), std::string("GIF89a\0sketch", 13));
    EXPECT_TRUE(qtest::FileExists(In("Other.i")));
}

TEST_F(MoveTest, AFailedCopyKeepsTheOriginals) {
    qtest::WriteBytes(In("Job.i"), "data");
    qtest::WriteBytes(In("Job_sig.gif"), "sig");
    ASSERT_TRUE(wxMkdir(Out("Job_sig.gif")));  // the picture's copy cannot be made
    wxString why;
    EXPECT_FALSE(Move(In("Job.i"), "Job.i", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(qtest::ReadBytes(In("Job.i")), "data");
    EXPECT_EQ(qtest::ReadBytes(In("Job_sig.gif")), "sig");
}

TEST_F(MoveTest, AnInstanceFromAnotherFolderMovesNothing) {
    qtest::WriteBytes(In("Job.i"), "incomplete one");
    qtest::WriteBytes(Out("Job.i"), "submitted one");
    // Re-sending the submitted copy while a namesake waits among the incomplete forms.
    EXPECT_TRUE(Move(Out("Job.i"), "Job.i"));
    EXPECT_EQ(qtest::ReadBytes(Out("Job.i")), "submitted one");
    EXPECT_EQ(qtest::ReadBytes(In("Job.i")), "incomplete one");
}

// Sent from elsewhere while a namesake waits among the incomplete forms: the file sent is copied
// to the submitted forms with its pictures, and the namesake, another form, stays.
TEST_F(MoveTest, AnInstanceSentFromElsewhereIsCopiedAndItsNamesakeStays) {
    ASSERT_TRUE(wxMkdir(app.File("elsewhere")));
    const wxString sent = app.File("elsewhere/Job.i");
    qtest::WriteBytes(sent, "the one sent");
    qtest::WriteBytes(app.File("elsewhere/Job_sig.gif"), "its signature");
    qtest::WriteBytes(In("Job.i"), "another form");
    qtest::WriteBytes(In("Job_sig.gif"), "another signature");
    EXPECT_TRUE(Move(sent, "Job.i"));
    EXPECT_EQ(qtest::ReadBytes(Out("Job.i")), "the one sent");
    EXPECT_EQ(qtest::ReadBytes(Out("Job_sig.gif")), "its signature");
    EXPECT_FALSE(qtest::FileExists(Out("Job_sketch.gif")));
    EXPECT_EQ(qtest::ReadBytes(sent), "the one sent");
    EXPECT_EQ(qtest::ReadBytes(In("Job.i")), "another form");
    EXPECT_EQ(qtest::ReadBytes(In("Job_sig.gif")), "another signature");
}

TEST_F(MoveTest, NothingToMoveWhenTheInstanceIsGone) {
    EXPECT_TRUE(Move(In("Gone.i"), "Gone.i"));
    EXPECT_FALSE(qtest::FileExists(Out("Gone.i")));
}

} // namespace
