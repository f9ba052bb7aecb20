/*
 * These tests check the forms manager's file and upload rules. They cover form names taken from
 * template file names, the picture files sent with a form instance, when an upload counts as
 * accepted, and how a failure is worded. They also cover the FormSubmission lifecycle: Prepare
 * freezes the instance and its pictures as hidden links or copies in the submitted folder, Parts
 * lists what to send, and Complete moves the files or reports why it did not, while Drop or
 * destruction changes nothing. The last test checks that RemoveStrayTempFiles and
 * CompleteInterruptedMoves clear up after a killed run. Every case works in temporary folders
 * through the qtest helpers.
 */
#include "core/ManagerRules.h"
#include "core/Messages.h"
#include "kits/file/AtomicFile.h"
#include "tests/support/TestSupport.h"

#include <wx/dir.h>
#include <wx/filefn.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Saved the way the program saves: a new file renamed over the old one.
void Save(const wxString& path, const std::string& bytes) {
    // Writing to a side file and renaming it over the old one gives the path a new inode, so a
    // hard link frozen earlier still holds the old bytes; the submission tests rely on this to
    // tell a replacing save from an edit in place.
    ASSERT_TRUE(qtest::WriteBytes(path + ".new", bytes));
    ASSERT_EQ(std::rename((path + ".new").utf8_str(), path.utf8_str()), 0);
}

// True only when both stat calls succeed and the inode numbers match; it tells whether a frozen
// source is a second hard link of the instance.
bool SameInode(const wxString& a, const wxString& b) {
    struct stat sa, sb;
    return stat(a.utf8_str(), &sa) == 0 && stat(b.utf8_str(), &sb) == 0 && sa.st_ino == sb.st_ino;
}

// One input and its expected output, shared by the template-name table and the picture-base table.
struct NameCase {
    const char* file;
    const char* form;
};

// A template name loses only a lowercase ".t" ending plus the "QVGA.xrc" and "VGA.xrc" markers,
// wherever they stand, as the last row shows by giving "Form"; any other ending leaves the name
// untouched.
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

// Only the last extension of the last path part is dropped, so "a.b.i" keeps "a.b" and a bare ".i"
// leaves the folder with its trailing slash.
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

// dir holds the instance and its pictures; elsewhere is a second folder for a picture that does
// not sit beside the instance.
class PicturePartsTest : public ::testing::Test {
protected:
    // The space in the name shows that picture names are built from the name as it stands.
    wxString Instance() const { return dir.File("Job 7.i"); }
    // Only the file's presence matters to these checks; the GIF header is just plausible content.
    void Touch(const wxString& name) { ASSERT_TRUE(qtest::WriteBytes(dir.File(name), "GIF89a")); }
    // Collects the field name of each part, in the order UploadFileParts returns them.
    std::vector<wxString> Fields() const {
        std::vector<wxString> names;
        for (const auto& part : UploadFileParts("uploaded", Instance()))
            names.push_back(part.first);
        return names;
    }
    qtest::TempDir dir;
    qtest::TempDir elsewhere;
};

// The instance always comes first under the given field; the pictures follow as "signiture" then
// "sketch", even though the sketch was made first here.
TEST_F(PicturePartsTest, NoneOneOrBothPicturesInTheirFixedOrder) {
    Touch("Job 7.i");
    EXPECT_EQ(Fields(), (std::vector<wxString>{"uploaded"}));

    Touch("Job 7_sketch.gif");
    EXPECT_EQ(Fields(), (std::vector<wxString>{"uploaded", "sketch"}));

    Touch("Job 7_sig.gif");
    EXPECT_EQ(Fields(), (std::vector<wxString>{"uploaded", "signiture", "sketch"}));

    // The second item of each pair is the full path of the file to send, built from the instance
    // path minus ".i" plus "_sig.gif" or "_sketch.gif".
    const auto parts = UploadFileParts("uploaded", Instance());
    EXPECT_EQ(parts[0].second, Instance());
    EXPECT_EQ(parts[1].second, dir.File("Job 7_sig.gif"));
    EXPECT_EQ(parts[2].second, dir.File("Job 7_sketch.gif"));
}

// Only regular files beside the instance count, so a signature in another folder and a folder
// named like the sketch are both left out.
TEST_F(PicturePartsTest, PicturesElsewhereOrFoldersOfThatNameAreNotSent) {
    Touch("Job 7.i");
    ASSERT_TRUE(qtest::WriteBytes(elsewhere.File("Job 7_sig.gif"), "GIF89a"));
    ASSERT_TRUE(wxMkdir(dir.File("Job 7_sketch.gif")));
    EXPECT_EQ(Fields(), (std::vector<wxString>{"uploaded"}));
}

// Accepted means: not cancelled, answered 2xx, and every byte of the body went to the server.
TEST(UploadOutcomeRules, OnlyATwoHundredsAnswerToTheWholeBodyIsAccepted) {
    using E = wxHTTPError;
    // Each row gives the transfer as the HTTP kit reports it, then whether it must be accepted and
    // a fragment the failure text must contain.
    struct Case {
        bool succeeded;
        bool cancelled;
        long status;
        wxHTTPError error;   // as the HTTP kit reports it
        const char* detail;
        long long bodySent;  // of 1000
        bool accepted;
        const char* told;    // words the user reads
    } cases[] = {
        {true, false, 201, E::None, "", 1000, true, ""},
        {true, false, 200, E::None, "", 1000, true, ""},
        {false, false, 200, E::WriteFailed, "", 1000, true, ""},  // the reply log could not be stored
        // Answered 200 and closed after part of the body: the server never got the form.
        {false, false, 200, E::BodyNotSent, "", 100, false, "before it had received everything"},
        {true, false, 200, E::None, "", 999, false, "The upload failed"},   // however the kit words it
        {false, false, 500, E::HttpStatus, "", 1000, false, "could not handle the request (status 500)"},
        {false, false, 404, E::HttpStatus, "", 1000, false, "does not know this address (status 404)"},
        {false, false, 407, E::HttpStatus, "", 1000, false,
         "The proxy refused the user name or password (status 407)."},
        {true, false, 302, E::None, "", 1000, false, "did not take the form (status 302)"},  // a redirect
        {true, false, 0, E::None, "", 1000, false, "no status"},        // a reply without status line
        {false, false, 0, E::BadStatusLine, "HTTP/yload Too Large", 1000, false,
         "could not be understood.\n\nDetails: Bad status line: HTTP/yload Too Large"},
        {false, false, 0, E::ConnectFailed, "Failed to connect to 127.0.0.1 port 1", 0, false,
         "The upload failed. Could not connect to the server at 127.0.0.1:1.\n\nDetails: Connecting to server: "
         "Failed to connect"},
        {false, false, 0, E::TimedOut, "Operation timed out after 300000 ms", 0, false,
         "The server did not answer in time.\n\nDetails: Operation timed out"},
        {false, false, 200, E::ReplyCut, "Transferred a partial file", 1000, false, "partial file"},  // link dropped
        {false, false, 0, E::ReadFailed, "/forms/Job.i", 0, false, "The file /forms/Job.i could not be read."},
        {false, true, 0, E::Cancelled, "", 10, false, "cancelled"},
        {false, true, 201, E::Cancelled, "", 1000, false, "cancelled"},
    };
    // The rows pin down the edges: a failed reply log with a 200 and the full body is still
    // accepted, 999 of 1000 bytes is refused despite success, a redirect or a missing status is
    // refused, and cancellation is refused even after a 201.
    for (const Case& c : cases) {
        wxHTTPOutcome transfer;
        transfer.succeeded = c.succeeded;
        transfer.cancelled = c.cancelled;
        transfer.status = c.status;
        transfer.error = c.error;
        transfer.detail = c.detail;
        // The server is always set so that connection failures can name it in the text.
        transfer.server = "127.0.0.1:1";
        // With the body size fixed at 1000, a bodySent of 1000 means the whole body went out.
        transfer.bodySize = 1000;
        transfer.bodySent = c.bodySent;
        EXPECT_EQ(UploadAccepted(transfer), c.accepted) << c.status << " " << transfer.Text();
        const wxString text = UploadFailureText(transfer);
        // The failure text is empty exactly when the upload is accepted, so the two functions
        // never disagree.
        EXPECT_EQ(text.empty(), c.accepted) << text;
        // For accepted rows the fragment is empty, and an empty string is contained in any text.
        EXPECT_TRUE(text.Contains(c.told)) << text << " / " << c.told;
    }
}

// The three windows word a failure from the same outcome, each with its own opening.
TEST(TransferWords, OneProblemTextForTheThreeWindows) {
    // TransferProblemText builds the shared sentence and details, and each window adds its own
    // opening; the upload text also puts the details after a blank line.
    wxHTTPOutcome o;
    o.error = wxHTTPError::ProxyRefused;
    // For a refused proxy the text names the proxy's address and not the server's.
    o.proxy = "10.0.0.9:3128";
    o.server = "forms.example";
    o.detail = "Failed to connect to 10.0.0.9 port 3128";
    const wxString problem = TransferProblemText(o);
    EXPECT_EQ(problem, "Could not connect to the proxy at 10.0.0.9:3128; check the proxy settings. Details: "
                       "Connecting to server: Failed to connect to 10.0.0.9 port 3128");
    EXPECT_EQ(TemplateTransferFailureText(o), "Transfer failed. " + problem);
    EXPECT_EQ(ConsoleResultText(o), "Request failed. " + problem);
    // With true as its second argument, the upload text adds that the form stays among the
    // incomplete forms, before the details.
    EXPECT_EQ(UploadFailureText(o, true), "The upload failed. Could not connect to the proxy at 10.0.0.9:3128; check "
                                          "the proxy settings.\nThe form stays among the incomplete forms.\n\n"
                                          "Details: Connecting to server: Failed to connect to 10.0.0.9 port 3128");

    // Each case starts from a default outcome so that no field leaks from the previous one.
    o = wxHTTPOutcome();
    o.error = wxHTTPError::HostNotFound;
    o.server = "forms.example";
    o.detail = "Could not resolve host: forms.example";
    EXPECT_TRUE(TransferProblemText(o).StartsWith("The server forms.example could not be found")) << TransferProblemText(o);
    o = wxHTTPOutcome();
    o.error = wxHTTPError::ProxyNotFound;
    // A port with no host counts as no proxy host being set.
    o.proxy = ":8080";
    EXPECT_TRUE(TransferProblemText(o).StartsWith("No proxy host is set")) << TransferProblemText(o);
    // A cancelled transfer gets a short fixed text, with no problem sentence.
    o.cancelled = true;
    o.error = wxHTTPError::Cancelled;
    EXPECT_EQ(TemplateTransferFailureText(o), "Transfer cancelled.");
    EXPECT_EQ(ConsoleResultText(o), "Request cancelled.");
    o = wxHTTPOutcome();
    // Success gives an empty problem text, yet the console still reports completion.
    o.succeeded = true;
    EXPECT_EQ(TransferProblemText(o), "");
    EXPECT_EQ(ConsoleResultText(o), "Request completed.");
}

// app holds the incomplete, submitted and templates folders; In and Out are public so that the
// case lambdas can save through the fixture.
class SubmissionTest : public ::testing::Test {
public:
    wxString In(const wxString& name) const { return app.File("incomplete/" + name); }
    wxString Out(const wxString& name) const { return app.File("submitted/" + name); }

protected:
    void SetUp() override {
        for (const char* folder : {"incomplete", "submitted", "templates"})
            ASSERT_TRUE(wxMkdir(app.File(folder)));
    }
    // Every Prepare gets the two real folders, an optional place for the reason, and the freeze
    // mode under test.
    FormSubmission::Prepared Prepare(FormSubmission& s, const wxString& path, const wxString& name,
                                     wxString* why = nullptr) {
        return s.Prepare(path, name, app.File("incomplete"), app.File("submitted"), why, how);
    }
    // Sends what the parts name as the server would get it: the bytes of their sources.
    std::string Sent(const FormSubmission& s) {
        std::string all;
        // Frozen parts are read from their source; parts left as they are have an empty source and
        // are read from their own path.
        for (const UploadPart& p : s.Parts("uploaded"))
            all += p.field.utf8_string() + "=" + qtest::ReadBytes(p.source.empty() ? p.path : p.source) + ";";
        return all;
    }
    std::vector<wxString> Hidden(const wxString& folder) {
        wxArrayString found;
        // The ".*" pattern with wxDIR_HIDDEN lists only names that begin with a dot, which is
        // where frozen files and move marks live.
        wxDir::GetAllFiles(app.File(folder), &found, ".*", wxDIR_FILES | wxDIR_HIDDEN);
        return std::vector<wxString>(found.begin(), found.end());
    }
    qtest::TempDir app;
    // This default is used by tests outside the parameterised suite.
    FormSubmission::FreezeBy how = FormSubmission::FreezeBy::LinkOrCopy;
};

// Every case runs with frozen links and with frozen copies.
class Submission : public SubmissionTest, public ::testing::WithParamInterface<FormSubmission::FreezeBy> {
protected:
    void SetUp() override {
        SubmissionTest::SetUp();
        // The parameter is read after the base SetUp has made the folders.
        how = GetParam();
    }
};

// A frozen part keeps the incomplete path as the name sent, but its source is a hidden file in the
// submitted folder, one per part; Complete then moves all three byte for byte and leaves other
// forms alone.
TEST_P(Submission, InstanceAndItsPicturesMoveByteForByte) {
    qtest::WriteBytes(In("Job 7.i"), "<Forms/>\r\n");
    // The explicit length keeps the NUL byte, which shows that binary pictures are copied exactly.
    qtest::WriteBytes(In("Job 7_sig.gif"), std::string("GIF89a\0sig", 10));
    qtest::WriteBytes(In("Job 7_sketch.gif"), std::string("GIF89a\0sketch", 13));
    qtest::WriteBytes(In("Other.i"), "other");
    FormSubmission s;
    ASSERT_EQ(Prepare(s, In("Job 7.i"), "Job 7.i"), FormSubmission::Prepared::Frozen);
    const auto parts = s.Parts("uploaded");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].field, "uploaded");
    EXPECT_EQ(parts[0].path, In("Job 7.i")) << "the request names the form's own path";
    EXPECT_EQ(parts[1].field, "signiture");
    EXPECT_EQ(parts[2].path, In("Job 7_sketch.gif"));
    for (const UploadPart& p : parts)
        EXPECT_TRUE(p.source.StartsWith(app.File("submitted/."))) << p.source;
    EXPECT_EQ(Hidden("submitted").size(), 3u);

    ASSERT_EQ(s.Complete(), FormSubmission::Completed::Moved);
    EXPECT_FALSE(qtest::FileExists(In("Job 7.i")));
    EXPECT_FALSE(qtest::FileExists(In("Job 7_sig.gif")));
    EXPECT_FALSE(qtest::FileExists(In("Job 7_sketch.gif")));
    EXPECT_EQ(qtest::ReadBytes(Out("Job 7.i")), "<Forms/>\r\n");
    EXPECT_EQ(qtest::ReadBytes(Out("Job 7_sig.gif")), std::string("GIF89a\0sig", 10));
    EXPECT_EQ(qtest::ReadBytes(Out("Job 7_sketch.gif")), std::string("GIF89a\0sketch", 13));
    EXPECT_TRUE(qtest::FileExists(In("Other.i")));
    // Completing consumes the frozen files, so no hidden file is left in either folder.
    EXPECT_TRUE(Hidden("submitted").empty());
    EXPECT_TRUE(Hidden("incomplete").empty()) << "the move's mark goes with it";
}

// What moves is what was sent: a version saved while the upload ran stays, and the user is told.
TEST_P(Submission, AVersionSavedMeanwhileStaysAmongTheIncompleteForms) {
    // Each case replaces one file after Prepare; instanceAfter is what the incomplete instance
    // must hold afterwards.
    const struct {
        const char* what;
        std::function<void(SubmissionTest&)> save;
        std::string instanceAfter;
    } cases[] = {
        {"instance saved again", [](SubmissionTest& t) { Save(t.In("Job.i"), "<Forms>v2</Forms>"); },
         "<Forms>v2</Forms>"},
        {"signature captured again", [](SubmissionTest& t) { Save(t.In("Job_sig.gif"), "GIF89a v2"); },
         "<Forms>v1</Forms>"},
        {"sketch added", [](SubmissionTest& t) { Save(t.In("Job_sketch.gif"), "GIF89a new"); }, "<Forms>v1</Forms>"},
    };
    // The cases share the folders, so the previous case's submitted instance and any added sketch
    // are removed first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(Out("Job.i").utf8_str());
        std::remove(In("Job_sketch.gif").utf8_str());
        Save(In("Job.i"), "<Forms>v1</Forms>");
        Save(In("Job_sig.gif"), "GIF89a v1");
        FormSubmission s;
        ASSERT_EQ(Prepare(s, In("Job.i"), "Job.i"), FormSubmission::Prepared::Frozen);
        const std::string sent = Sent(s);
        // The save replaces the file, so the frozen bytes stay those of v1.
        c.save(*this);
        EXPECT_EQ(Sent(s), sent) << "the frozen bytes do not follow the save";
        // The sent v1 still goes to the submitted folder, but because something changed, the
        // incomplete files stay, including the unchanged signature.
        EXPECT_EQ(s.Complete(), FormSubmission::Completed::NewerWaits);
        EXPECT_EQ(qtest::ReadBytes(Out("Job.i")), "<Forms>v1</Forms>") << "what was sent is submitted";
        EXPECT_EQ(qtest::ReadBytes(Out("Job_sig.gif")), "GIF89a v1");
        EXPECT_EQ(qtest::ReadBytes(In("Job.i")), c.instanceAfter);
        EXPECT_TRUE(qtest::FileExists(In("Job_sig.gif"))) << "the newer version keeps its pictures";
        EXPECT_TRUE(Hidden("submitted").empty());
        EXPECT_TRUE(Hidden("incomplete").empty());
    }
}

// Drop, and destruction without Complete, must both remove the frozen files and keep the earlier
// submitted version.
TEST_P(Submission, ANotAcceptedUploadLeavesEverythingAsItWas) {
    qtest::WriteBytes(In("Job.i"), "new");
    qtest::WriteBytes(Out("Job.i"), "submitted last week");
    {
        FormSubmission s;
        ASSERT_EQ(Prepare(s, In("Job.i"), "Job.i"), FormSubmission::Prepared::Frozen);
        s.Drop();
    }
    {
        FormSubmission s;  // a window closed mid-upload
        ASSERT_EQ(Prepare(s, In("Job.i"), "Job.i"), FormSubmission::Prepared::Frozen);
    }
    EXPECT_EQ(qtest::ReadBytes(In("Job.i")), "new");
    EXPECT_EQ(qtest::ReadBytes(Out("Job.i")), "submitted last week");
    EXPECT_TRUE(Hidden("submitted").empty());
}

// Sent from elsewhere while a namesake waits among the incomplete forms: the file sent goes to the
// submitted forms with its pictures, and the namesake, another form, stays.
TEST_P(Submission, AnInstanceSentFromElsewhereGoesThereAndItsNamesakeStays) {
    // The sent file lies outside the incomplete folder while a different form with the same name
    // waits there.
    ASSERT_TRUE(wxMkdir(app.File("elsewhere")));
    const wxString sent = app.File("elsewhere/Job.i");
    qtest::WriteBytes(sent, "the one sent");
    qtest::WriteBytes(app.File("elsewhere/Job_sig.gif"), "its signature");
    qtest::WriteBytes(In("Job.i"), "another form");
    qtest::WriteBytes(In("Job_sig.gif"), "another signature");
    FormSubmission s;
    ASSERT_EQ(Prepare(s, sent, "Job.i"), FormSubmission::Prepared::Frozen);
    // The pictures are taken from the sent file's own folder, not from the namesake's.
    EXPECT_EQ(s.Parts("uploaded")[1].path, app.File("elsewhere/Job_sig.gif"));
    EXPECT_EQ(s.Complete(), FormSubmission::Completed::Moved);
    EXPECT_EQ(qtest::ReadBytes(Out("Job.i")), "the one sent");
    EXPECT_EQ(qtest::ReadBytes(Out("Job_sig.gif")), "its signature");
    EXPECT_FALSE(qtest::FileExists(Out("Job_sketch.gif")));
    // The file sent from elsewhere stays where it was; only its bytes arrive in the submitted
    // folder.
    EXPECT_EQ(qtest::ReadBytes(sent), "the one sent");
    EXPECT_EQ(qtest::ReadBytes(In("Job.i")), "another form");
    EXPECT_EQ(qtest::ReadBytes(In("Job_sig.gif")), "another signature");
    EXPECT_TRUE(Hidden("submitted").empty());
}

// The name generator gives the instances readable suffixes, Link and Copy.
INSTANTIATE_TEST_SUITE_P(Freeze, Submission,
                         ::testing::Values(FormSubmission::FreezeBy::LinkOrCopy, FormSubmission::FreezeBy::Copy),
                         [](const ::testing::TestParamInfo<FormSubmission::FreezeBy>& i) {
                             return std::string(i.param == FormSubmission::FreezeBy::Copy ? "Copy" : "Link");
                         });

// A form changed in place (not by a program that replaces files) while it was sent: the frozen
// link changed with it, so it is not what the server got.
TEST_F(SubmissionTest, AFormChangedInPlaceMeanwhileMovesNothing) {
    qtest::WriteBytes(In("Job.i"), "<Forms>v1</Forms>");
    qtest::WriteBytes(Out("Job.i"), "submitted last week");
    FormSubmission s;
    ASSERT_EQ(Prepare(s, In("Job.i"), "Job.i"), FormSubmission::Prepared::Frozen);
    // Only a frozen hard link sees an edit in place, so the test skips when freezing fell back to
    // a copy.
    if (s.Parts("uploaded")[0].source.empty() || !SameInode(In("Job.i"), s.Parts("uploaded")[0].source))
        GTEST_SKIP() << "no second links in this folder";
    {
        // Truncating and rewriting keeps the inode, so the frozen link now shows the edited bytes.
        std::ofstream inPlace(In("Job.i").utf8_string(), std::ios::binary | std::ios::trunc);
        inPlace << "<Forms>edited in place, longer</Forms>";
    }
    // Nothing moves: the submitted folder keeps its earlier version and the edited form stays.
    EXPECT_EQ(s.Complete(), FormSubmission::Completed::ChangedMeanwhile);
    EXPECT_EQ(qtest::ReadBytes(Out("Job.i")), "submitted last week");
    EXPECT_EQ(qtest::ReadBytes(In("Job.i")), "<Forms>edited in place, longer</Forms>");
    EXPECT_TRUE(Hidden("submitted").empty());
}

TEST_F(SubmissionTest, AFailedMoveKeepsTheOriginals) {
    qtest::WriteBytes(In("Job.i"), "data");
    qtest::WriteBytes(In("Job_sig.gif"), "sig");
    // A folder at the picture's target makes that step of the move fail.
    ASSERT_TRUE(wxMkdir(Out("Job_sig.gif")));  // the picture cannot take its place
    FormSubmission s;
    ASSERT_EQ(Prepare(s, In("Job.i"), "Job.i"), FormSubmission::Prepared::Frozen);
    wxString why;
    // The reason names the file that failed, and the instance does not arrive either.
    EXPECT_EQ(s.Complete(&why), FormSubmission::Completed::Failed);
    EXPECT_TRUE(why.Contains("Job_sig.gif")) << why;
    EXPECT_EQ(qtest::ReadBytes(In("Job.i")), "data");
    EXPECT_EQ(qtest::ReadBytes(In("Job_sig.gif")), "sig");
    EXPECT_FALSE(qtest::FileExists(Out("Job.i")));
    EXPECT_TRUE(Hidden("submitted").empty());
}

// The move's mark is made fresh: a link or a pipe planted at its name is neither followed nor waited on.
TEST_F(SubmissionTest, TheMoveMarkFollowsNoLinkAndWaitsOnNoPipe) {
    qtest::WriteBytes(In("Job.i"), "data");
    qtest::WriteBytes(In("Pipe.i"), "data");
    // A symbolic link at the mark's name points at a path that does not exist; following it would
    // create a file there.
    ASSERT_EQ(::symlink(app.File("elsewhere").utf8_str(), In(".Job.i.submitting").utf8_str()), 0);
    // Opening a FIFO for writing blocks until a reader appears, so waiting on it would hang
    // Complete.
    ASSERT_EQ(::mkfifo(In(".Pipe.i.submitting").utf8_str(), 0600), 0);
    for (const char* name : {"Job.i", "Pipe.i"}) {
        FormSubmission s;
        ASSERT_EQ(Prepare(s, In(name), name), FormSubmission::Prepared::Frozen);
        EXPECT_EQ(s.Complete(), FormSubmission::Completed::Moved) << name;
        EXPECT_EQ(qtest::ReadBytes(Out(name)), "data");
    }
    // The link's target must still be missing after both moves.
    EXPECT_FALSE(qtest::FileExists(app.File("elsewhere"))) << "no file made through the link";
}

// Each case below gets AsIs: a form sent from the submitted folder, a form that is gone, and an
// empty name; parts are still listed unfrozen, and Complete reports Moved while changing no file.
TEST_F(SubmissionTest, OnlyAnInstanceOfTheIncompleteFormsMoves) {
    qtest::WriteBytes(In("Job.i"), "incomplete one");
    qtest::WriteBytes(Out("Job.i"), "submitted one");
    qtest::WriteBytes(Out("Job_sig.gif"), "submitted sig");
    const struct {
        const char* what;
        wxString path;
        wxString name;
    } cases[] = {
        {"re-sent from the submitted forms", Out("Job.i"), "Job.i"},
        {"gone", In("Gone.i"), "Gone.i"},
        {"main window's road", In("Job.i"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormSubmission s;
        EXPECT_EQ(Prepare(s, c.path, c.name), FormSubmission::Prepared::AsIs);
        const auto parts = s.Parts("uploaded");
        ASSERT_FALSE(parts.empty());
        EXPECT_EQ(parts[0].path, c.path);
        EXPECT_EQ(parts[0].source, "");
        EXPECT_EQ(s.Complete(), FormSubmission::Completed::Moved);
        EXPECT_EQ(qtest::ReadBytes(Out("Job.i")), "submitted one");
        EXPECT_EQ(qtest::ReadBytes(In("Job.i")), "incomplete one");
    }
    // One folder for both: copying onto itself would lose the form.
    FormSubmission s;
    // The submitted folder is spelled so that it resolves to the incomplete folder; Prepare must
    // see that they match and freeze nothing.
    EXPECT_EQ(s.Prepare(In("Job.i"), "Job.i", app.File("incomplete"), app.File("incomplete/../incomplete")),
              FormSubmission::Prepared::AsIs);
    EXPECT_EQ(qtest::ReadBytes(In("Job.i")), "incomplete one");
}

// ---- what an interrupted run leaves ----

TEST_F(SubmissionTest, ListingCompletesAMoveCutShortAndClearsOnlyItsOwnStrayFiles) {
    // The id of a process that has ended: stray files carrying it may be removed, while those
    // carrying getpid() belong to a live save.
    const long dead = qtest::EndedProcess();
    // Cut short after the instance arrived: marked, the same bytes in both folders, pictures there too.
    qtest::WriteBytes(In("Moved.i"), "moved");
    qtest::WriteBytes(Out("Moved.i"), "moved");
    qtest::WriteBytes(In("Moved_sig.gif"), "sig");
    qtest::WriteBytes(Out("Moved_sig.gif"), "sig");
    // An empty mark file is enough to show that a move was under way.
    qtest::WriteBytes(In(".Moved.i.submitting"), "");
    // Cut short before the instance arrived: other bytes, or a picture that did not arrive.
    qtest::WriteBytes(In("Newer.i"), "newer");
    qtest::WriteBytes(Out("Newer.i"), "older");
    qtest::WriteBytes(In(".Newer.i.submitting"), "");
    qtest::WriteBytes(In("Half.i"), "half");
    qtest::WriteBytes(Out("Half.i"), "half");
    qtest::WriteBytes(In("Half_sketch.gif"), "sketch only here");
    qtest::WriteBytes(In(".Half.i.submitting"), "");
    // A mark whose form no longer exists only needs removing.
    qtest::WriteBytes(In(".Gone.i.submitting"), "");   // cut short after the form had gone
    qtest::WriteBytes(In("Only.i"), "only");
    // The same form saved in both folders by the user, with no move under way: it stays.
    qtest::WriteBytes(In("Twice.i"), "twice");
    qtest::WriteBytes(Out("Twice.i"), "twice");
    // Stray temporary files of a killed run, and names of the user's that look alike.
    const wxString stray = wxString::Format(".Job.i.%ld.part-Ab12Cd", dead);
    const wxString download = wxString::Format(".download.%ld.part-Zz9Yx8", dead);
    const wxString live = wxString::Format(".Job.i.%ld.part-Ab12Cd", static_cast<long>(getpid()));
    qtest::WriteBytes(In(stray), "half");
    qtest::WriteBytes(Out(stray), "half");
    qtest::WriteBytes(app.File("templates/" + download), std::string(1000, 'x'));
    qtest::WriteBytes(In(live), "a save of this process at work");
    const char* users[] = {"Job.i.Ab12Cd", ".Job.i.part-Ab12Cd", "notes.txt", ".hidden", ".download-Ab12Cd"};
    for (const char* name : users)
        qtest::WriteBytes(In(name), "user's");

    // As a listing does: the strays go, then a cut move is completed.
    for (const char* folder : {"incomplete", "submitted", "templates"})
        filekit::RemoveStrayTempFiles(app.File(folder));
    // A move is completed only where the mark exists and both folders hold the same bytes for the
    // instance and every picture; Newer differs and Half's sketch never arrived, so both stay, yet
    // every mark is removed.
    CompleteInterruptedMoves(app.File("incomplete"), app.File("submitted"));
    EXPECT_FALSE(qtest::FileExists(In("Moved.i")));
    EXPECT_FALSE(qtest::FileExists(In("Moved_sig.gif")));
    EXPECT_EQ(qtest::ReadBytes(Out("Moved.i")), "moved");
    EXPECT_EQ(qtest::ReadBytes(Out("Moved_sig.gif")), "sig");
    EXPECT_EQ(qtest::ReadBytes(In("Newer.i")), "newer");
    EXPECT_EQ(qtest::ReadBytes(In("Half.i")), "half");
    EXPECT_TRUE(qtest::FileExists(In("Half_sketch.gif")));
    EXPECT_EQ(qtest::ReadBytes(In("Only.i")), "only");
    EXPECT_EQ(qtest::ReadBytes(In("Twice.i")), "twice");
    for (const char* mark : {".Moved.i.submitting", ".Newer.i.submitting", ".Half.i.submitting", ".Gone.i.submitting"})
        EXPECT_FALSE(qtest::FileExists(In(mark))) << mark;
    EXPECT_FALSE(qtest::FileExists(In(stray)));
    EXPECT_FALSE(qtest::FileExists(Out(stray)));
    EXPECT_FALSE(qtest::FileExists(app.File("templates/" + download)));
    EXPECT_TRUE(qtest::FileExists(In(live)));
    for (const char* name : users)
        EXPECT_TRUE(qtest::FileExists(In(name))) << name;
}

} // namespace
