// The files a form window writes (the instance and the copies of its pictures) under a full disk,
// a folder that cannot be written and a process killed mid-write: the file that was there before
// stays whole or the new one is whole, and the user is told when saving failed.
#include "tests/faults/FaultKit.h"
#include "tests/forms/FormsTestSupport.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/HostileTemplates.h"

#include "core/FormInstanceFile.h"
#include "forms/FormInstanceHandler.h"
#include "forms/FormOpen.h"
#include "core/FormRecords.h"
#include "forms/FormTemplateFrame.h"
#include "core/TemplateCleaning.h"
#include "kits/http/HttpBuilder.h"
#include "tests/support/FixtureHttpServer.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <map>
#include <memory>

namespace {

enum class Fault { FullDisk, ReadOnlyFolder, FolderIsAFile };

const char* Name(Fault f) {
    switch (f) {
    case Fault::FullDisk: return "FullDisk";
    case Fault::ReadOnlyFolder: return "ReadOnlyFolder";
    default: return "FolderIsAFile";
    }
}

// The site survey sample filled in, saved once as "Job" with a signature and a sketch, in a
// current folder that holds stand-in capture programs.
class FormFilesBase : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(work.Path()));
        incompleteDir = store.Path();
        ftest::WriteCaptureProgram(work.Path(), "QuorvanSigniture", "tmpsig.gif", 0);
        ftest::WriteCaptureProgram(work.Path(), "QuorvanSketch", "tmpsketch.gif", 0);
        Open();
        Fill("first save");
        wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("Job"));
        ftest::FlushIdle();
        ASSERT_FALSE(form) << "the first save closes the window";
        before = Snapshot();
        ASSERT_EQ(before.size(), 3u);
        Open();
    }
    void TearDown() override {
        ftest::Close(form);
        wxSetWorkingDirectory(oldCwd);
    }
    void Open() {
        FormIdentity who{"SiteSurvey", "jo", "ORG1", "1001"};
        wxString why;
        form = OpenTemplateForm(nullptr, ftest::SampleTemplate("SiteSurvey.t"), who, incompleteDir, &why);
        ASSERT_TRUE(form) << why.utf8_string();
        form->Show();
        qtest::Flush();
        ftest::Click(form, "SignitureButton");
        ftest::Click(form, "EditSketchButton");
    }
    // Captures a signature and a sketch bigger than the disk of the tests has room for.
    void TakeBigPictures() {
        ftest::SetNextPicture(work.Path(), "QuorvanSigniture", "GIF89a" + std::string(200000, 's'));
        ftest::SetNextPicture(work.Path(), "QuorvanSketch", "GIF89a" + std::string(200000, 'k'));
        ftest::Click(form, "SignitureButton");
        ftest::Click(form, "EditSketchButton");
    }
    static ftest::Answer Replace() { return ftest::Answer(wxYES, "A form named Job exists. Replace it?", "Confirm"); }
    void Fill(const wxString& site) {
        static_cast<wxTextCtrl*>(form->FindWindow(XRCID("texteditSiteName")))->SetValue(site);
        static_cast<wxTextCtrl*>(form->FindWindow(XRCID("texteditInspector")))->SetValue("Jo");
    }
    std::map<wxString, std::string> Snapshot() const {
        std::map<wxString, std::string> files;
        for (const wxString& name : qfault::Entries(incompleteDir))
            files[name] = qtest::ReadBytes(store.File(name));
        return files;
    }

    qtest::TempDir work, store;
    wxString oldCwd, incompleteDir;
    wxWeakRef<FormTemplateFrame> form;
    std::map<wxString, std::string> before;
};

class FormFiles : public FormFilesBase, public ::testing::WithParamInterface<Fault> {};
class FormFilesFull : public FormFilesBase {};

// A message box: its text is kept, answered OK.
class Told : public wxExpectModalBase<wxMessageDialog, Told> {
public:
    explicit Told(std::vector<wxString>* texts) : texts(texts) {}
protected:
    int OnInvoked(wxMessageDialog* dlg) const override {
        texts->push_back(dlg->GetMessage());
        return wxID_OK;
    }
    std::vector<wxString>* texts;
};

} // namespace

// Done under a fault: nothing of the first save is damaged, the instance file that could not be
// written is named to the user (no picture is copied for it), and the window stays open with its
// entries so that Done can be tried again.
TEST_P(FormFiles, DoneUnderAFaultKeepsTheSavedFilesAndSaysWhichFailed) {
    const Fault fault = GetParam();
    Fill(wxString('x', 60000));  // an instance far bigger than the first one (a text entry holds 65534)
    TakeBigPictures();

    std::vector<wxString> told;
    wxString plainFile;
    {
        std::unique_ptr<qtest::FileSizeLimit> full;
        std::unique_ptr<qfault::ReadOnlyFolder> readOnly;
        if (fault == Fault::FullDisk) {
            full = std::make_unique<qtest::FileSizeLimit>(32768);
        } else if (fault == Fault::ReadOnlyFolder) {
            readOnly = std::make_unique<qfault::ReadOnlyFolder>(incompleteDir);
            SKIP_UNLESS_READ_ONLY(*readOnly);
        } else {
            plainFile = work.File("not-a-folder");
            ASSERT_TRUE(qtest::WriteBytes(plainFile, "plain"));
            incompleteDir = plainFile;  // the holder keeps a pointer to this text
        }
        if (fault == Fault::FolderIsAFile) {
            wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("Job"), Told(&told));
        } else {
            wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("Job"), Replace(),
                          Told(&told));
        }
        ftest::FlushIdle();
    }
    incompleteDir = store.Path();
    EXPECT_EQ(Snapshot(), before) << "the first save is whole, nothing is left beside it";
    const wxString folder = plainFile.empty() ? store.Path() : plainFile;
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].StartsWith("The form could not be saved as \"" + folder + "/Job.i\":\n")) << told[0];
    ASSERT_TRUE(form) << "the window stays open";
    EXPECT_EQ(static_cast<wxTextCtrl*>(form->FindWindow(XRCID("texteditSiteName")))->GetValue().length(), 60000u);

    // With the fault gone, Done saves everything.
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("Job"), Replace());
    ftest::FlushIdle();
    EXPECT_FALSE(form);
    EXPECT_EQ(qtest::ReadBytes(store.File("Job_sig.gif")).size(), 200006u);
    EXPECT_GT(qtest::ReadBytes(store.File("Job.i")).size(), 60000u);
    EXPECT_EQ(qfault::Entries(store.Path()).size(), 3u);
}

// The instance fits on the disk, its pictures do not: the user is told which picture failed, the
// pictures of the first save stay whole, and the window stays open; Done again saves them in place.
TEST_F(FormFilesFull, PicturesThatDoNotFitAreToldAndTheOldOnesStayWhole) {
    Fill("second save");
    TakeBigPictures();
    std::vector<wxString> told;
    {
        qtest::FileSizeLimit full(32768);
        wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("Job"), Replace(),
                      Told(&told));
        ftest::FlushIdle();
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].StartsWith("The form was saved as \"" + store.File("Job.i") +
                                   "\", but its pictures could not be saved:\n" + store.File("Job_sig.gif")))
        << told[0];
    EXPECT_EQ(qtest::ReadBytes(store.File("Job_sig.gif")), before["Job_sig.gif"]);
    EXPECT_EQ(qtest::ReadBytes(store.File("Job_sketch.gif")), before["Job_sketch.gif"]);
    EXPECT_NE(qtest::ReadBytes(store.File("Job.i")).find("second save"), std::string::npos);
    EXPECT_EQ(qfault::Entries(store.Path()).size(), 3u) << "nothing is left beside the files";
    ASSERT_TRUE(form) << "the window stays open";

    // The form is that file now: saving it again asks nothing.
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("Job"));
    ftest::FlushIdle();
    EXPECT_FALSE(form);
    EXPECT_EQ(qtest::ReadBytes(store.File("Job_sig.gif")).size(), 200006u);
}

INSTANTIATE_TEST_SUITE_P(Faults, FormFiles,
                         ::testing::Values(Fault::FullDisk, Fault::ReadOnlyFolder, Fault::FolderIsAFile),
                         [](const ::testing::TestParamInfo<Fault>& i) { return std::string(Name(i.param)); });

namespace {

// A record without windows, as the writer sees it: six pages of 24 text fields.
void BigRecord(FormInstanceRecord* r, char fill) {
    r->formName = "SiteSurvey";
    r->instanceName = "Job";
    r->pageCount = MAX_FORM_PAGES;
    for (FormPageRecord& page : r->pages) {
        page.fieldCount = MAX_PAGE_FIELDS;
        for (int f = 0; f < MAX_PAGE_FIELDS; ++f) {
            page.fields[f].kind = FIELD_TEXT;
            page.fields[f].name = wxString::Format("textedit%d", f);
            page.fields[f].value = wxString(fill, 20000);
        }
    }
}

} // namespace

// Killed at any moment while the instance or a picture is written: the file is the old one or the
// new one, whole.
TEST(FormFilesKilled, MidWriteLeavesTheOldOrTheNewFileWhole) {
    qtest::TempDir dir;
    FormInstanceRecord oldRecord, newRecord;
    BigRecord(&oldRecord, 'o');
    BigRecord(&newRecord, 'n');
    FormInstanceWriter writer;
    ASSERT_TRUE(writer.Write(&oldRecord, dir.File("Job")));
    const std::string oldInstance = qtest::ReadBytes(dir.File("Job.i"));
    const std::string newInstance =
        FormInstanceWriter::Compose(&newRecord, wxDateTime::Now().FormatISODate());
    const std::string oldPicture = "GIF89a" + std::string(3000000, 'o');
    const std::string newPicture = "GIF89a" + std::string(3000000, 'n');
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Job_sig.gif"), oldPicture));
    ASSERT_TRUE(qtest::WriteBytes(dir.File("tmpsig.gif"), newPicture));

    int killed = 0;
    for (long delay : {100L, 500L, 1000L, 2000L, 4000L, 8000L, 16000L, 32000L}) {
        killed += qtest::KillMidWay(
            [&] {
                FormInstanceWriter w;
                w.Write(&newRecord, dir.File("Job"));
                CopyFileWhole(dir.File("tmpsig.gif"), dir.File("Job_sig.gif"));
            },
            delay);
        const std::string instance = qtest::ReadBytes(dir.File("Job.i"));
        EXPECT_TRUE(instance == oldInstance || instance == newInstance) << delay;
        const std::string picture = qtest::ReadBytes(dir.File("Job_sig.gif"));
        EXPECT_TRUE(picture == oldPicture || picture == newPicture) << delay;
    }
    EXPECT_GT(killed, 0) << "no write was cut short; the delays are too long for this machine";
    // What a killed write leaves behind is never taken for an instance or a picture.
    for (const wxString& name : qfault::Entries(dir.Path()))
        if (name != "Job.i" && name != "Job_sig.gif" && name != "tmpsig.gif") {
            EXPECT_FALSE(name.EndsWith(".i")) << name;
            EXPECT_FALSE(name.EndsWith(".gif")) << name;
        }
}

// Killed while a reply streams in, or while a downloaded template is cleaned and moved into place:
// the reply file and the installed template are the old ones or the new ones, whole.
TEST(TransferFilesKilled, MidDownloadOrInstallLeavesTheOldOrTheNewFileWhole) {
    qtest::TempDir dir;
    qtest::FixtureHttpServer server;
    const wxString reply = dir.File("serverTemplatesList");
    ASSERT_TRUE(qtest::WriteBytes(reply, "Alpha,Beta"));
    int killed = 0;
    // The head and a first piece of the list arrive, never the rest: every kill is mid-download.
    auto gate = std::make_shared<qtest::ReplyGate>();
    gate->ReleaseBody(4096);
    for (long delay : {2000L, 20000L, 100000L, 300000L}) {
        server.Push(qtest::Reply::Big(4096 * 100).HeldBy(gate));
        killed += qtest::KillMidWay(
            [&] {
                wxHTTPBuilder b;
                b.SaveRequest(wxString::FromUTF8(server.Url("/list")), reply);
            },
            delay);
        EXPECT_EQ(qtest::ReadBytes(reply), "Alpha,Beta") << delay;
    }
    EXPECT_GT(killed, 0);

    // Templates of about 4 MB, so that the kill can land while one is being written.
    const std::string oldDoc = qtest::PaddedTemplate(4000000);
    std::string newDoc = oldDoc;
    newDoc.replace(newDoc.find("Fixture form"), 12, "Newer form!!");
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", newDoc.size());
    const std::string framed = size + newDoc + "\r\n0\r\n\r\n";
    const wxString target = dir.File("Alpha.t");
    ASSERT_TRUE(qtest::WriteBytes(target, oldDoc));
    killed = 0;
    for (long delay : {1000L, 5000L, 10000L, 20000L, 40000L, 80000L}) {
        ASSERT_TRUE(qtest::WriteBytes(dir.File(".download-1"), framed));
        killed += qtest::KillMidWay([&] { InstallDownloadedTemplate(dir.File(".download-1"), target); }, delay);
        const std::string now = qtest::ReadBytes(target);
        // The new one comes with its tail blanked (its last line end among it): the cleaning keeps the
        // length of the reply's rest.
        EXPECT_TRUE(now == oldDoc || now.compare(0, newDoc.size() - 1, newDoc, 0, newDoc.size() - 1) == 0) << delay;
        EXPECT_TRUE(CheckTemplateFile(target).Passed()) << delay;
    }
    EXPECT_GT(killed, 0);
}
