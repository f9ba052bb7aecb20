// The form window on a real template under Xvfb: Done with its name prompt, Clear Page, Cancel,
// close, and the companion programs, played by small shell scripts in a temporary current folder.
#include "tests/forms/FormsTestSupport.h"

#include "forms/FormInstanceHandler.h"
#include "forms/FormOpen.h"
#include "forms/FormTemplateFrame.h"
#include "core/FormFiles.h"
#include "core/FormPictures.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

namespace {

using Names = std::vector<wxString>;

// Finds the control the template named name, by its XRC id, and casts it to T; a missing name or a
// control of another kind records a failure that names it and gives nullptr.
template <class T>
T* Control(wxWindow* frame, const char* name) {
    T* w = dynamic_cast<T*>(frame->FindWindow(XRCID(name)));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Each test runs with work as the current folder, where the form looks for the companion programs
// and where they leave their pictures, and with store as the incomplete-forms folder, so what Done
// writes is kept apart from what the programs left.
class FormWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so TearDown can put the current folder back for the tests that follow.
        oldCwd = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(work.Path()));
        incompleteDir = store.Path();
    }
    void TearDown() override {
        // A form the test left open is closed first, while work is still the current folder and
        // both temporary folders still exist.
        ftest::Close(form);
        wxSetWorkingDirectory(oldCwd);
    }
    // The site survey sample, built as the forms manager builds it.
    FormTemplateFrame* Open() {
        // The same identity for every test; only the template and the incomplete folder change the
        // form.
        FormIdentity who{"SiteSurvey", "jo", "ORG1", "1001"};
        wxString why;
        // No parent, so the form is a top-level window; why carries the reason when the template
        // is refused, and the EXPECT prints it.
        FormTemplateFrame* f =
            OpenTemplateForm(nullptr, ftest::SampleTemplate("SiteSurvey.t"), who, incompleteDir, &why);
        EXPECT_NE(f, nullptr) << why.utf8_string();
        if (f)
            f->Show();
        // Lets the shown window finish its layout and pending events before the test looks at its
        // controls.
        qtest::Flush();
        // form always follows the latest Open, so a test that opens two forms keeps the first in a
        // weak reference of its own.
        form = f;
        return f;
    }
    // Writes both capture programs into the current folder with the exit code each will end with
    // (0 takes a picture, 1 plays Cancel); the form decides whether to show their buttons only
    // when it is built, so this must come before Open.
    void Programs(int signatureExit, int sketchExit) {
        ftest::WriteCaptureProgram(work.Path(), "QuorvanSigniture", "tmpsig.gif", signatureExit);
        ftest::WriteCaptureProgram(work.Path(), "QuorvanSketch", "tmpsketch.gif", sketchExit);
    }
    void FillRequired() {
        Control<wxTextCtrl>(form, "texteditSiteName")->SetValue("North mast");
        Control<wxTextCtrl>(form, "texteditInspector")->SetValue("Jo");
    }
    // The names of the files directly in the incomplete folder, hidden ones included so no stray
    // file escapes the count, sorted: "North 7.i" comes before "North 7_sig.gif" because '.' sorts
    // before '_'.
    std::vector<wxString> Stored() {
        wxArrayString files;
        wxDir::GetAllFiles(incompleteDir, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        std::vector<wxString> names;
        for (const wxString& f : files)
            names.push_back(f.AfterLast('/'));
        std::sort(names.begin(), names.end());
        return names;
    }
    // Relies on the weak reference going null once the frame is deleted; deletion waits for idle
    // time, so tests call FlushIdle before asking.
    bool StillOpen() const { return form != nullptr; }

    qtest::TempDir work;   // the current folder: companion programs and their pictures
    qtest::TempDir store;  // the configuration's incomplete-forms folder, elsewhere
    wxString oldCwd;
    wxString incompleteDir;
    // A weak reference, so a form that closed itself reads as null rather than as a pointer to a
    // deleted window.
    wxWeakRef<FormTemplateFrame> form;
};

TEST_F(FormWindow, ProgramButtonsShowOnlyWhenTheProgramsAreInTheCurrentFolder) {
    Open();
    // No program is in the current folder yet, so both capture buttons are hidden.
    EXPECT_FALSE(form->FindWindow(XRCID("SignitureButton"))->IsShown());
    EXPECT_FALSE(form->FindWindow(XRCID("EditSketchButton"))->IsShown());
    Programs(0, 0);
    qtest::Flush();
    // The programs now exist, but the form built before them keeps its buttons hidden.
    EXPECT_FALSE(form->FindWindow(XRCID("SignitureButton"))->IsShown()) << "decided once, when built";
    ftest::Close(form);

    // A form built now finds both programs and shows their buttons.
    Open();
    EXPECT_TRUE(form->FindWindow(XRCID("SignitureButton"))->IsShown());
    EXPECT_TRUE(form->FindWindow(XRCID("EditSketchButton"))->IsShown());
    EXPECT_TRUE(form->FindWindow(XRCID("DoneButton"))->IsShown());
}

TEST_F(FormWindow, DoneSavesTheInstanceAndItsPicturesInTheIncompleteFolder) {
    Programs(0, 0);
    Open();
    ftest::Click(form, "SignitureButton");
    ftest::Click(form, "EditSketchButton");
    EXPECT_TRUE(form->SignatureCaptured());
    EXPECT_TRUE(form->SketchCaptured());
    ASSERT_TRUE(qtest::FileExists(work.File("tmpsig.gif")));
    FillRequired();
    // The name prompt is answered with "North 7", which becomes the stem of every stored file.
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("North 7"));
    // A saved form destroys itself, and that happens at idle time.
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen()) << "a saved form closes";
    const wxString expected[] = {"North 7.i", "North 7_sig.gif", "North 7_sketch.gif"};
    ASSERT_EQ(Stored().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Stored()[i], expected[i]);
    // The stored signature is a byte-for-byte copy of what the program wrote.
    EXPECT_EQ(qtest::ReadBytes(store.File("North 7_sig.gif")), qtest::ReadBytes(work.File("tmpsig.gif")));
    EXPECT_EQ(qtest::ReadBytes(store.File("North 7_sig.gif")).substr(0, 6), "GIF89a");
    const std::string inst = qtest::ReadBytes(store.File("North 7.i"));
    // Each entry sits on a line of its own, ended with CR LF.
    EXPECT_NE(inst.find("<instanceName>North 7</instanceName>\r\n"), std::string::npos);
    EXPECT_NE(inst.find("<texteditSiteName>North mast</texteditSiteName>\r\n"), std::string::npos);
    EXPECT_NE(inst.find("<rbContainerSiteType>Rooftop</rbContainerSiteType>\r\n"), std::string::npos);
}

// A capture that is cancelled, fails, or cannot start leaves the form's earlier picture in place.
TEST_F(FormWindow, ARecaptureThatFailsKeepsTheEarlierPicture) {
    Programs(0, 0);
    ftest::SetNextPicture(work.Path(), "QuorvanSigniture", "GIF89a first signature");
    ftest::SetNextPicture(work.Path(), "QuorvanSketch", "GIF89a first sketch");
    Open();
    ftest::Click(form, "SignitureButton");
    ftest::Click(form, "EditSketchButton");
    // Exit code 1 is how the programs report Cancel.
    Programs(1, 1);  // Cancel in both programs
    ftest::Click(form, "SignitureButton");
    ftest::Click(form, "EditSketchButton");
    {
        // Holds the error that the failed start logs, inside this block only.
        qtest::CapturedLog log;
        // The button stays shown, since that was decided when the form was built; only the start
        // now fails.
        ASSERT_TRUE(wxRemoveFile(work.File("QuorvanSigniture")));  // and a start that fails
        ftest::Click(form, "SignitureButton");
    }
    EXPECT_TRUE(form->SignatureCaptured());
    EXPECT_TRUE(form->SketchCaptured());
    FillRequired();
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("again"));
    ftest::FlushIdle();
    // Only the first captures reach the store; the cancelled and failed ones changed nothing.
    EXPECT_EQ(Stored(), (Names{"again.i", "again_sig.gif", "again_sketch.gif"}));
    EXPECT_EQ(qtest::ReadBytes(store.File("again_sig.gif")), "GIF89a first signature");
    EXPECT_EQ(qtest::ReadBytes(store.File("again_sketch.gif")), "GIF89a first sketch");
}

// A program that ends with 0 without leaving its picture: the user is told, and neither a picture
// of an earlier run nor one of another form is taken instead.
TEST_F(FormWindow, ACaptureWithoutItsPictureIsToldAndTakesNothing) {
    // The program is there when the form opens, or the form hides its button.
    ASSERT_TRUE(qtest::WriteBytes(work.File("QuorvanSigniture"), "#!/bin/sh\nexit 0\n"));
    // Without the executable bit the program would not start; 0755 lets it run.
    chmod(work.File("QuorvanSigniture").fn_str(), 0755);
    Open();
    // A picture left by an earlier run or another form; the program ends with 0 without writing
    // one, and the form must not take this file instead.
    ASSERT_TRUE(qtest::WriteBytes(work.File("tmpsig.gif"), "GIF89a left by someone else"));
    wxTEST_DIALOG(ftest::Click(form, "SignitureButton"),
                  ftest::ExpectMessage("The signature could not be taken from \"tmpsig.gif\"", "Error").AtStart());
    EXPECT_FALSE(form->SignatureCaptured());
}

// Each open form keeps the pictures captured in it, whatever was captured in another form since.
TEST_F(FormWindow, TwoOpenFormsKeepTheirOwnPictures) {
    Programs(0, 0);
    Open();
    // Held apart because the second Open moves form on to the second window.
    wxWeakRef<FormTemplateFrame> first = form;
    ftest::SetNextPicture(work.Path(), "QuorvanSigniture", "GIF89a signature of A");
    ftest::SetNextPicture(work.Path(), "QuorvanSketch", "GIF89a sketch of A");
    ftest::Click(first, "SignitureButton");
    ftest::Click(first, "EditSketchButton");

    Open();
    wxWeakRef<FormTemplateFrame> second = form;
    ftest::SetNextPicture(work.Path(), "QuorvanSigniture", "GIF89a signature of B");
    ftest::SetNextPicture(work.Path(), "QuorvanSketch", "GIF89a sketch of B");
    ftest::Click(second, "SignitureButton");
    ftest::Click(second, "EditSketchButton");

    // Both forms get their required fields, so each Done can save.
    for (FormTemplateFrame* f : {first.get(), second.get()}) {
        Control<wxTextCtrl>(f, "texteditSiteName")->SetValue("site");
        Control<wxTextCtrl>(f, "texteditInspector")->SetValue("Jo");
    }
    // A different name for each form; each Done closes its own window.
    wxTEST_DIALOG(ftest::Click(first, "DoneButton"), wxExpectModal<wxTextEntryDialog>("A"));
    wxTEST_DIALOG(ftest::Click(second, "DoneButton"), wxExpectModal<wxTextEntryDialog>("B"));
    ftest::FlushIdle();
    // Both weak references went null, so both windows were destroyed.
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(qtest::ReadBytes(store.File("A_sig.gif")), "GIF89a signature of A");
    EXPECT_EQ(qtest::ReadBytes(store.File("A_sketch.gif")), "GIF89a sketch of A");
    EXPECT_EQ(qtest::ReadBytes(store.File("B_sig.gif")), "GIF89a signature of B");
    EXPECT_EQ(qtest::ReadBytes(store.File("B_sketch.gif")), "GIF89a sketch of B");
}

// The form's own copies live in a private folder that goes with the window.
TEST_F(FormWindow, ThePrivatePicturesGoWithTheWindow) {
    Programs(0, 0);
    Open();
    ftest::Click(form, "SignitureButton");
    // The private folder where this form keeps its own copies of its captures.
    const wxString kept = form->Pictures().Folder();
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(wxDirExists(kept));
    // Destroy leaves the deletion to idle time, hence the FlushIdle before checking the folder.
    form->Destroy();
    ftest::FlushIdle();
    EXPECT_FALSE(wxDirExists(kept));
}

TEST_F(FormWindow, AProgramThatCannotStartCapturesNothing) {
    Programs(0, 0);
    Open();
    // Removed after the form was built, so the button is shown but the program cannot start.
    ASSERT_TRUE(wxRemoveFile(work.File("QuorvanSigniture")));
    qtest::CapturedLog log;
    ftest::Click(form, "SignitureButton");
    EXPECT_FALSE(form->SignatureCaptured());
}

TEST_F(FormWindow, AnEmptyRequiredFieldKeepsTheWindowOpenWithItsEntries) {
    Programs(0, 0);
    Open();
    ftest::Click(form, "SignitureButton");
    Control<wxTextCtrl>(form, "texteditSiteName")->SetValue("typed");
    // Two dialogs in turn: the name prompt answered with "half", then the message about the shaded
    // fields.
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("half"),
                  ftest::ExpectMessage("Please complete all of the shaded fields", "Incomplete Form Error"));
    ftest::FlushIdle();
    ASSERT_TRUE(StillOpen());
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditSiteName")->GetValue(), "typed");
    // An empty store also shows that the captured signature was not copied for a form that was not
    // written.
    EXPECT_TRUE(Stored().empty()) << "no picture is copied for a form that was not written";
    // The page with the empty field is brought to the front.
    auto* inspector = Control<wxTextCtrl>(form, "texteditInspector");
    auto* book = dynamic_cast<wxBookCtrlBase*>(form->FindWindow(XRCID("Form_notebook")));
    ASSERT_NE(book, nullptr);
    // The inspector field is on a later page, so a selection other than the first shows the form
    // moved to it.
    ASSERT_NE(book->GetSelection(), 0);
    // The field may sit directly on the page or deeper inside it.
    EXPECT_TRUE(inspector->GetParent() == book->GetCurrentPage() ||
                book->GetCurrentPage()->IsDescendant(inspector));

    // With the field filled, the same name now saves, and the earlier signature goes with it.
    inspector->SetValue("Jo");
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("half"));
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen());
    EXPECT_EQ(Stored(), (Names{"half.i", "half_sig.gif"}));
}

// One answer to the name prompt: the text typed, the button pressed, and the message with its
// caption expected after it.
struct NameCase {
    const char* label;
    const char* answer;
    int button;
    const char* message;  // nullptr: nothing shown
    const char* caption;
};

// Lets gtest print the case by its label rather than by its bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class InstanceNamePrompt : public FormWindow, public ::testing::WithParamInterface<NameCase> {};

TEST_P(InstanceNamePrompt, NothingIsSavedAndTheWindowStays) {
    const NameCase& c = GetParam();
    Open();
    FillRequired();
    // Cancel shows nothing more; each of the other answers is refused with a message.
    if (c.message) {
        wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>(c.answer, c.button),
                      ftest::ExpectMessage(c.message, c.caption).AtStart());
    } else {
        wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>(c.answer, c.button));
    }
    ftest::FlushIdle();
    EXPECT_TRUE(StillOpen());
    EXPECT_TRUE(Stored().empty());
    // The entries survive every refused or cancelled name.
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditSiteName")->GetValue(), "North mast");
}

// The label also becomes the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(
    Answers, InstanceNamePrompt,
    ::testing::Values(NameCase{"cancel", "ignored", wxID_CANCEL, nullptr, nullptr},
                      NameCase{"empty", "", wxID_OK, "Please enter a name for this form instance.", "Message"},
                      NameCase{"separator", "a/b", wxID_OK, "\"a/b\" cannot be used as a form instance name", "Error"},
                      NameCase{"dot", ".", wxID_OK, "\".\" cannot be used", "Error"},
                      NameCase{"dotdot", "..", wxID_OK, "\"..\" cannot be used", "Error"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// As these cases show, a name is refused when it is empty, "." or "..", or holds a "/" anywhere,
// while a backslash and a leading dot are accepted.
TEST(InstanceName, PlainNamesOnly) {
    EXPECT_TRUE(IsPlainInstanceName("NO NAME"));
    EXPECT_TRUE(IsPlainInstanceName(".hidden"));
    EXPECT_TRUE(IsPlainInstanceName("a\\b"));
    EXPECT_FALSE(IsPlainInstanceName(""));
    EXPECT_FALSE(IsPlainInstanceName("."));
    EXPECT_FALSE(IsPlainInstanceName(".."));
    EXPECT_FALSE(IsPlainInstanceName("/x"));
    EXPECT_FALSE(IsPlainInstanceName("x/"));
}

// A name that belongs to another form asks first: No goes back to the name prompt, Yes replaces
// the form with its pictures (one this form does not have goes, so it is never sent with it).
TEST_F(FormWindow, DoneWithTheNameOfAnotherFormAsksBeforeReplacingIt) {
    Programs(0, 0);
    ftest::SetNextPicture(work.Path(), "QuorvanSketch", "GIF89a new sketch");
    // An earlier form under the name "same", with a signature and a sketch of its own.
    for (const char* name : {"same.i", "same_sig.gif", "same_sketch.gif"})
        ASSERT_TRUE(qtest::WriteBytes(store.File(name), "old"));
    Open();
    FillRequired();
    // Only a sketch is captured, so the old signature cannot be kept as this form's.
    ftest::Click(form, "EditSketchButton");

    // No goes back to the name prompt, which is then cancelled with no answer, so nothing is
    // written.
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("same"),
                  ftest::Answer(wxNO, "A form named same exists. Replace it?", "Confirm"),
                  wxExpectModal<wxTextEntryDialog>("", wxID_CANCEL));
    ftest::FlushIdle();
    ASSERT_TRUE(StillOpen());
    // The earlier form is untouched after No.
    EXPECT_EQ(qtest::ReadBytes(store.File("same.i")), "old");

    // A second round: No once, the same name again, and Yes this time.
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("same"),
                  ftest::Answer(wxNO, "A form named same exists. Replace it?", "Confirm"),
                  wxExpectModal<wxTextEntryDialog>("same"),
                  ftest::Answer(wxYES, "A form named same exists. Replace it?", "Confirm"));
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen());
    EXPECT_NE(qtest::ReadBytes(store.File("same.i")).find("North mast"), std::string::npos);
    EXPECT_EQ(qtest::ReadBytes(store.File("same_sketch.gif")), "GIF89a new sketch");
    // Replacing the form removed its old signature instead of leaving it to be sent with the new
    // entries.
    EXPECT_FALSE(qtest::FileExists(store.File("same_sig.gif"))) << "the replaced form's signature went";
}

// A new name: no question, and pictures left by no form under that name are not sent with it.
TEST_F(FormWindow, DoneUnderAFreeNameAsksNothing) {
    // A signature with no form of that name beside it.
    ASSERT_TRUE(qtest::WriteBytes(store.File("fresh_sig.gif"), "stray"));
    Open();
    FillRequired();
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("fresh"));
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen());
    // Only the instance file is written under the free name, and the stray signature is not
    // counted as its own.
    EXPECT_EQ(Stored(), (Names{"fresh.i"}));
}

// Clear Page clears the page on show, with the rules per kind: text emptied, boxes unticked, the
// other kinds kept.
TEST_F(FormWindow, ClearPageClearsThePageOnShow) {
    Open();
    // Fills a text field, a multiline text, a combo box, a radio box and a check box on the first
    // page, and a text field on the third.
    auto fill = [&] {
        Control<wxTextCtrl>(form, "texteditSiteName")->SetValue("a");
        Control<wxTextCtrl>(form, "texteditAddress")->SetValue("b\nc");
        Control<wxComboBox>(form, "selectRegion")->SetValue("East");
        Control<wxRadioBox>(form, "rbContainerSiteType")->SetSelection(2);
        Control<wxCheckBox>(form, "checkboxAccessible")->SetValue(true);
        Control<wxTextCtrl>(form, "texteditInspector")->SetValue("on page 3");
    };
    auto* notebook = Control<wxNotebook>(form, "Form_notebook");
    fill();
    // The third page (index 2) is the one shown when Clear Page is pressed.
    notebook->SetSelection(2);
    qtest::Flush();
    // Only the page shown is cleared: its text is emptied, and the first page's text and box keep
    // their values.
    ftest::Click(form, "ClearPageButton");
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditInspector")->GetValue(), "");
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditSiteName")->GetValue(), "a") << "the first page is not touched";
    EXPECT_TRUE(Control<wxCheckBox>(form, "checkboxAccessible")->GetValue());

    fill();
    // Now the first page: its texts, the multiline one too, are emptied and its box unticked,
    // while the combo and radio selections stay.
    notebook->SetSelection(0);
    qtest::Flush();
    ftest::Click(form, "ClearPageButton");
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditSiteName")->GetValue(), "");
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditAddress")->GetValue(), "");
    EXPECT_FALSE(Control<wxCheckBox>(form, "checkboxAccessible")->GetValue());
    EXPECT_EQ(Control<wxComboBox>(form, "selectRegion")->GetValue(), "East");
    EXPECT_EQ(Control<wxRadioBox>(form, "rbContainerSiteType")->GetSelection(), 2);
    // The third page is not shown, so its field keeps its value.
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditInspector")->GetValue(), "on page 3");
    EXPECT_TRUE(StillOpen());
}

TEST_F(FormWindow, CancelDiscardsWithoutAsking) {
    Open();
    FillRequired();
    // Cancel asks nothing, closes the form and writes nothing to the store.
    ftest::Click(form, "CancelButton");
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen());
    EXPECT_TRUE(Stored().empty());
}

// The close box: an untouched form closes silently; one with entries or a capture since it was
// opened asks, and No keeps it with everything in it.
struct CloseCase {
    const char* label;
    // Makes one kind of change to the opened form; a null function leaves it untouched.
    std::function<void(FormTemplateFrame*)> change;  // nullptr: untouched
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.label; }

class CloseBox : public FormWindow, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseBox, AsksOnlyWhenSomethingChanged) {
    const CloseCase& c = GetParam();
    Programs(0, 0);
    Open();
    // An untouched form closes at once, without a question.
    if (!c.change) {
        form->Close();  // as the title bar's close box does
        ftest::FlushIdle();
        EXPECT_FALSE(StillOpen());
        return;
    }
    c.change(form);
    // No keeps the window open, with its entries still counted as unsaved.
    wxTEST_DIALOG(form->Close(), ftest::Answer(wxNO, "Discard the entries of SiteSurvey?", "Confirm"));
    ftest::FlushIdle();
    ASSERT_TRUE(StillOpen());
    EXPECT_TRUE(form->HasUnsavedEntries());
    // Yes closes the form, and its entries are thrown away rather than stored.
    wxTEST_DIALOG(form->Close(), ftest::Answer(wxYES, "Discard the entries of SiteSurvey?", "Confirm"));
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen());
    EXPECT_TRUE(Stored().empty());
}

// One case for each kind of change that counts: text, combo, radio, check box and a capture.
INSTANTIATE_TEST_SUITE_P(
    Changes, CloseBox,
    ::testing::Values(
        CloseCase{"untouched", nullptr},
        CloseCase{"text", [](FormTemplateFrame* f) { Control<wxTextCtrl>(f, "texteditNotes")->SetValue("typed"); }},
        CloseCase{"combo", [](FormTemplateFrame* f) { Control<wxComboBox>(f, "selectRegion")->SetValue("East"); }},
        CloseCase{"radio", [](FormTemplateFrame* f) { Control<wxRadioBox>(f, "rbContainerSiteType")->SetSelection(2); }},
        CloseCase{"check", [](FormTemplateFrame* f) { Control<wxCheckBox>(f, "checkboxAccessible")->SetValue(true); }},
        CloseCase{"signature", [](FormTemplateFrame* f) { ftest::Click(f, "SignitureButton"); }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.label); });

TEST_F(FormWindow, ClosingTheParentTakesTheFormAlong) {
    auto* parent = new wxFrame(nullptr, wxID_ANY, "manager");
    FormIdentity who{"SiteSurvey", "jo", "ORG1", "1001"};
    // Opened with a parent, so the form belongs to the manager's window.
    form = OpenTemplateForm(parent, ftest::SampleTemplate("SiteSurvey.t"), who, incompleteDir);
    ASSERT_TRUE(StillOpen());
    EXPECT_EQ(form->GetParent(), parent);
    // Destroying the parent also destroys the form, its child, at idle time.
    parent->Destroy();
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen());
}

} // namespace
