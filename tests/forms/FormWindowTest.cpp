// The form window on a real template under Xvfb: Done with its name prompt, Clear Page, Cancel,
// close, and the companion programs, played by small shell scripts in a temporary current folder.
#include "tests/forms/FormsTestSupport.h"

#include "forms/FormInstanceHandler.h"
#include "forms/FormOpen.h"
#include "forms/FormTemplateFrame.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

namespace {

template <class T>
T* Control(wxWindow* frame, const char* name) {
    T* w = dynamic_cast<T*>(frame->FindWindow(XRCID(name)));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class FormWindow : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(work.Path()));
        incompleteDir = store.Path();
    }
    void TearDown() override {
        ftest::Close(form);
        wxSetWorkingDirectory(oldCwd);
    }
    // The site survey sample, built as the forms manager builds it.
    FormTemplateFrame* Open() {
        FormIdentity who{"SiteSurvey", "jo", "ORG1", "1001"};
        wxString why;
        FormTemplateFrame* f =
            OpenTemplateForm(nullptr, ftest::SampleTemplate("SiteSurvey.t"), who, incompleteDir, &why);
        EXPECT_NE(f, nullptr) << why.utf8_string();
        if (f)
            f->Show();
        qtest::Flush();
        form = f;
        return f;
    }
    void Programs(int signatureExit, int sketchExit) {
        ftest::WriteCaptureProgram(work.Path(), "QuorvanSigniture", "tmpsig.gif", signatureExit);
        ftest::WriteCaptureProgram(work.Path(), "QuorvanSketch", "tmpsketch.gif", sketchExit);
    }
    void FillRequired() {
        Control<wxTextCtrl>(form, "texteditSiteName")->SetValue("North mast");
        Control<wxTextCtrl>(form, "texteditInspector")->SetValue("Jo");
    }
    wxArrayString Stored() {
        wxArrayString files;
        wxDir::GetAllFiles(incompleteDir, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        for (wxString& f : files)
            f = f.AfterLast('/');
        files.Sort();
        return files;
    }
    bool StillOpen() const { return form != nullptr; }

    qtest::TempDir work;   // the current folder: companion programs and their pictures
    qtest::TempDir store;  // the configuration's incomplete-forms folder, elsewhere
    wxString oldCwd;
    wxString incompleteDir;
    wxWeakRef<FormTemplateFrame> form;
};

TEST_F(FormWindow, ProgramButtonsShowOnlyWhenTheProgramsAreInTheCurrentFolder) {
    Open();
    EXPECT_FALSE(form->FindWindow(XRCID("SignitureButton"))->IsShown());
    EXPECT_FALSE(form->FindWindow(XRCID("EditSketchButton"))->IsShown());
    Programs(0, 0);
    qtest::Flush();
    EXPECT_FALSE(form->FindWindow(XRCID("SignitureButton"))->IsShown()) << "decided once, when built";
    ftest::Close(form);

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
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("North 7"));
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen()) << "a saved form closes";
    const wxString expected[] = {"North 7.i", "North 7_sig.gif", "North 7_sketch.gif"};
    ASSERT_EQ(Stored().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Stored()[i], expected[i]);
    EXPECT_EQ(qtest::ReadBytes(store.File("North 7_sig.gif")), qtest::ReadBytes(work.File("tmpsig.gif")));
    EXPECT_EQ(qtest::ReadBytes(store.File("North 7_sig.gif")).substr(0, 6), "GIF89a");
    const std::string inst = qtest::ReadBytes(store.File("North 7.i"));
    EXPECT_NE(inst.find("<instanceName>North 7</instanceName>\r\n"), std::string::npos);
    EXPECT_NE(inst.find("<texteditSiteName>North mast</texteditSiteName>\r\n"), std::string::npos);
    EXPECT_NE(inst.find("<rbContainerSiteType>Rooftop</rbContainerSiteType>\r\n"), std::string::npos);
}

TEST_F(FormWindow, ALaterFailedSignatureCountsButAFailedSketchDoesNot) {
    Programs(0, 0);
    Open();
    ftest::Click(form, "SignitureButton");
    ftest::Click(form, "EditSketchButton");
    Programs(1, 1);
    ftest::Click(form, "SignitureButton");
    ftest::Click(form, "EditSketchButton");
    EXPECT_FALSE(form->SignatureCaptured());
    EXPECT_TRUE(form->SketchCaptured());
    FillRequired();
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("again"));
    ftest::FlushIdle();
    wxArrayString files = Stored();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "again.i");
    EXPECT_EQ(files[1], "again_sketch.gif");
}

TEST_F(FormWindow, AProgramThatCannotStartCapturesNothing) {
    Programs(0, 0);
    Open();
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
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("half"),
                  ftest::ExpectMessage("Please complete all of the shaded fields", "Incomplete Form Error"));
    ftest::FlushIdle();
    ASSERT_TRUE(StillOpen());
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditSiteName")->GetValue(), "typed");
    wxArrayString files = Stored();
    ASSERT_EQ(files.size(), 1u);  // the picture copy is made all the same, the instance is not
    EXPECT_EQ(files[0], "half_sig.gif");

    Control<wxTextCtrl>(form, "texteditInspector")->SetValue("Jo");
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("half"));
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen());
    EXPECT_TRUE(qtest::FileExists(store.File("half.i")));
}

struct NameCase {
    const char* label;
    const char* answer;
    int button;
    const char* message;  // nullptr: nothing shown
    const char* caption;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class InstanceNamePrompt : public FormWindow, public ::testing::WithParamInterface<NameCase> {};

TEST_P(InstanceNamePrompt, NothingIsSavedAndTheWindowStays) {
    const NameCase& c = GetParam();
    Open();
    FillRequired();
    if (c.message) {
        wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>(c.answer, c.button),
                      ftest::ExpectMessage(c.message, c.caption).AtStart());
    } else {
        wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>(c.answer, c.button));
    }
    ftest::FlushIdle();
    EXPECT_TRUE(StillOpen());
    EXPECT_TRUE(Stored().empty());
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditSiteName")->GetValue(), "North mast");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, InstanceNamePrompt,
    ::testing::Values(NameCase{"cancel", "ignored", wxID_CANCEL, nullptr, nullptr},
                      NameCase{"empty", "", wxID_OK, "Please enter a name for this form instance.", "Message"},
                      NameCase{"separator", "a/b", wxID_OK, "\"a/b\" cannot be used as a form instance name", "Error"},
                      NameCase{"dot", ".", wxID_OK, "\".\" cannot be used", "Error"},
                      NameCase{"dotdot", "..", wxID_OK, "\"..\" cannot be used", "Error"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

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

TEST_F(FormWindow, DoneWithAnExistingNameReplacesItsFiles) {
    Open();
    FillRequired();
    ASSERT_TRUE(qtest::WriteBytes(store.File("same.i"), "old"));
    wxTEST_DIALOG(ftest::Click(form, "DoneButton"), wxExpectModal<wxTextEntryDialog>("same"));
    ftest::FlushIdle();
    EXPECT_NE(qtest::ReadBytes(store.File("same.i")).find("North mast"), std::string::npos);
}

TEST_F(FormWindow, ClearPageClearsTheFirstPageWhicheverIsShown) {
    Open();
    Control<wxTextCtrl>(form, "texteditSiteName")->SetValue("a");
    Control<wxTextCtrl>(form, "texteditAddress")->SetValue("b\nc");
    Control<wxComboBox>(form, "selectRegion")->SetValue("East");
    Control<wxRadioBox>(form, "rbContainerSiteType")->SetSelection(2);
    Control<wxCheckBox>(form, "checkboxAccessible")->SetValue(true);
    Control<wxTextCtrl>(form, "texteditInspector")->SetValue("on page 2");
    Control<wxNotebook>(form, "Form_notebook")->SetSelection(2);
    qtest::Flush();
    ftest::Click(form, "ClearPageButton");
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditSiteName")->GetValue(), "");
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditAddress")->GetValue(), "");
    EXPECT_FALSE(Control<wxCheckBox>(form, "checkboxAccessible")->GetValue());
    EXPECT_EQ(Control<wxComboBox>(form, "selectRegion")->GetValue(), "East");
    EXPECT_EQ(Control<wxRadioBox>(form, "rbContainerSiteType")->GetSelection(), 2);
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditInspector")->GetValue(), "on page 2");
    EXPECT_TRUE(StillOpen());
}

TEST_F(FormWindow, CancelAndCloseDiscardWithoutAsking) {
    Open();
    FillRequired();
    ftest::Click(form, "CancelButton");
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen());

    Open();
    FillRequired();
    form->Close();  // as the title bar's close box does
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen());
    EXPECT_TRUE(Stored().empty());
}

TEST_F(FormWindow, ClosingTheParentTakesTheFormAlong) {
    auto* parent = new wxFrame(nullptr, wxID_ANY, "manager");
    FormIdentity who{"SiteSurvey", "jo", "ORG1", "1001"};
    form = OpenTemplateForm(parent, ftest::SampleTemplate("SiteSurvey.t"), who, incompleteDir);
    ASSERT_TRUE(StillOpen());
    EXPECT_EQ(form->GetParent(), parent);
    parent->Destroy();
    ftest::FlushIdle();
    EXPECT_FALSE(StillOpen());
}

} // namespace
