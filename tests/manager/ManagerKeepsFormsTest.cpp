// What the user entered stays where the user expects it, with the forms manager: a reopened form is
// saved where it came from, its pictures go with it under a new name and with it on Delete, another
// form is never replaced without a question, typed entries are not thrown away by Quit, and the
// lists follow every save and delete. Pipes, devices and form names that leave the templates folder
// are refused.
#include "tests/manager/CaptureFixture.h"

#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace mtest;

namespace {

using Names = std::vector<wxString>;

// Answers the instance-name prompt: checks the name it offers, then keeps it or types another.
class ExpectOffer : public wxExpectModalBase<wxTextEntryDialog, ExpectOffer> {
public:
    explicit ExpectOffer(const wxString& offered, const wxString& typed = wxString())
        : offered(offered), typed(typed) {}

protected:
    int OnInvoked(wxTextEntryDialog* dlg) const override {
        EXPECT_EQ(dlg->GetValue(), offered);
        if (!typed.empty())
            dlg->SetValue(typed);
        return wxID_OK;
    }
    wxString GetDefaultDescription() const override { return "instance name prompt offering " + offered; }

private:
    wxString offered;
    wxString typed;
};

class KeepsFormsTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        if (HasFatalFailure())
            return;
        InstallSample("SiteSurvey.t", cfg.templatesDir);
        frame = NewManager();
    }
    FormTemplateFrame* OpenFrom(int page, wxListBox* list, const wxString& name) {
        return ManagerTest::OpenFrom(frame, page, list, name);
    }
    FormTemplateFrame* NewForm() { return OpenFrom(0, frame->templatesList, "SiteSurvey.t"); }
    static void Fill(FormTemplateFrame* form, const wxString& site) {
        Control<wxTextCtrl>(form, "texteditSiteName")->SetValue(site);
        Control<wxTextCtrl>(form, "texteditInspector")->SetValue("Jo");
    }
    // A new form filled in, with a signature and a sketch of these bytes, saved as name.
    void SaveNewForm(const wxString& name, const std::string& signature, const std::string& sketch) {
        NextPictures(signature, sketch);
        FormTemplateFrame* form = NewForm();
        ASSERT_NE(form, nullptr);
        Fill(form, name);
        ClickXrc(form, "SignitureButton");
        ClickXrc(form, "EditSketchButton");
        wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectOffer("NO NAME", name));
        qtest::Flush();
        ASSERT_TRUE(FormsOf(frame).empty());
    }
    std::string Field(const wxString& instance, const wxString& element) {
        const std::string bytes = qtest::ReadBytes(Incomplete(instance));
        const std::string open = "<" + element.utf8_string() + ">";
        const size_t at = bytes.find(open);
        if (at == std::string::npos)
            return "(none)";
        const size_t from = at + open.size();
        return bytes.substr(from, bytes.find('<', from) - from);
    }

    ManageFormsFrame* frame = nullptr;
};

// Done on a reopened form offers its own name: Return saves it in place, not as a second form
// "NO NAME"; and the list shows each save at once.
TEST_F(KeepsFormsTest, AReopenedFormIsSavedWhereItCameFrom) {
    SaveNewForm("Site A", "GIF89a sig", "GIF89a sketch");
    EXPECT_EQ(Items(frame->incompleteList), (Names{"Site A.i"})) << "a save shows in the list at once";

    FormTemplateFrame* form = OpenFrom(1, frame->incompleteList, "Site A.i");
    ASSERT_NE(form, nullptr);
    Control<wxTextCtrl>(form, "texteditNotes")->SetValue("second visit");
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectOffer("Site A"));
    qtest::Flush();
    EXPECT_TRUE(FormsOf(frame).empty());
    EXPECT_EQ(Items(frame->incompleteList), (Names{"Site A.i"}));
    EXPECT_EQ(Field("Site A.i", "texteditNotes"), "second visit");
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Site A_sig.gif")), "GIF89a sig");
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Site A_sketch.gif")), "GIF89a sketch");
}

// Saved under a new name, a reopened form takes its pictures along; the originals stay with the
// original form. The same holds for a form reopened from the submitted ones.
TEST_F(KeepsFormsTest, AReopenedFormSavedUnderANewNameTakesItsPicturesAlong) {
    SaveNewForm("Site A", "GIF89a sig A", "GIF89a sketch A");
    FormTemplateFrame* form = OpenFrom(1, frame->incompleteList, "Site A.i");
    ASSERT_NE(form, nullptr);
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectOffer("Site A", "Site B"));
    qtest::Flush();
    EXPECT_EQ(Items(frame->incompleteList), (Names{"Site A.i", "Site B.i"}));
    EXPECT_EQ(Field("Site B.i", "instanceName"), "Site B");
    for (const char* original : {"Site A", "Site B"}) {
        EXPECT_EQ(qtest::ReadBytes(Incomplete(wxString(original) + "_sig.gif")), "GIF89a sig A") << original;
        EXPECT_EQ(qtest::ReadBytes(Incomplete(wxString(original) + "_sketch.gif")), "GIF89a sketch A") << original;
    }

    ASSERT_TRUE(wxCopyFile(Incomplete("Site A.i"), Submitted("Sent.i")));
    ASSERT_TRUE(wxCopyFile(Incomplete("Site A_sig.gif"), Submitted("Sent_sig.gif")));
    frame->RefreshLists();
    form = OpenFrom(2, frame->submittedList, "Sent.i");
    ASSERT_NE(form, nullptr);
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectOffer("Sent", "Again"));
    qtest::Flush();
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Again_sig.gif")), "GIF89a sig A");
    EXPECT_FALSE(qtest::FileExists(Incomplete("Again_sketch.gif")));
    EXPECT_TRUE(qtest::FileExists(Submitted("Sent_sig.gif")));
}

// Delete takes the form's pictures with it, so that a later form of that name is not sent with
// them; the list is read again.
TEST_F(KeepsFormsTest, DeleteTakesThePicturesAlong) {
    SaveNewForm("Old", "GIF89a old sig", "GIF89a old sketch");
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("Older.i"), "<Forms/>"));
    frame->RefreshLists();
    frame->notebook->SetSelection(1);
    qtest::Flush();
    Select(frame->incompleteList, "Old.i");
    wxTEST_DIALOG(Click(frame->deleteButton), ExpectMessage(wxYES, "Delete file " + Incomplete("Old.i") + " ?"));
    for (const char* name : {"Old.i", "Old_sig.gif", "Old_sketch.gif"})
        EXPECT_FALSE(qtest::FileExists(Incomplete(name))) << name;
    EXPECT_TRUE(qtest::FileExists(Incomplete("Older.i")));
    EXPECT_EQ(Items(frame->incompleteList), (Names{"Older.i"}));

    // A new form under the old name goes without the old pictures.
    FormTemplateFrame* form = NewForm();
    ASSERT_NE(form, nullptr);
    Fill(form, "new");
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectOffer("NO NAME", "Old"));
    qtest::Flush();
    EXPECT_FALSE(qtest::FileExists(Incomplete("Old_sig.gif")));

    // A template goes alone.
    ASSERT_TRUE(qtest::WriteBytes(Templates("Other.t"), "x"));
    ASSERT_TRUE(qtest::WriteBytes(Templates("Other_sig.gif"), "not a picture of a form"));
    frame->RefreshLists();
    frame->notebook->SetSelection(0);
    qtest::Flush();
    Select(frame->templatesList, "Other.t");
    wxTEST_DIALOG(Click(frame->deleteButton), ExpectMessage(wxYES, "Other.t"));
    EXPECT_FALSE(qtest::FileExists(Templates("Other.t")));
    EXPECT_TRUE(qtest::FileExists(Templates("Other_sig.gif")));
    EXPECT_EQ(Items(frame->templatesList), (Names{"SiteSurvey.t"}));
}

// Two new forms both saved as "NO NAME": the second asks before it replaces the first.
TEST_F(KeepsFormsTest, ASecondFormUnderTheSameNameAsksFirst) {
    FormTemplateFrame* first = NewForm();
    FormTemplateFrame* second = NewForm();
    ASSERT_TRUE(first && second);
    Fill(first, "first");
    Fill(second, "second");
    wxTEST_DIALOG(ClickXrc(first, "DoneButton"), ExpectOffer("NO NAME"));
    wxTEST_DIALOG(ClickXrc(second, "DoneButton"), ExpectOffer("NO NAME"),
                  ftest::Answer(wxNO, "A form named NO NAME exists. Replace it?", "Confirm"),
                  ExpectOffer("NO NAME", "NO NAME 2"));
    qtest::Flush();
    EXPECT_EQ(Field("NO NAME.i", "texteditSiteName"), "first");
    EXPECT_EQ(Field("NO NAME 2.i", "texteditSiteName"), "second");
    EXPECT_EQ(Items(frame->incompleteList), (Names{"NO NAME 2.i", "NO NAME.i"}));
}

// Quit (and the close box) with forms open: one question names the forms with unsaved entries; No
// keeps everything open, Yes closes. Untouched forms and saved ones close without a word.
TEST_F(KeepsFormsTest, QuitAsksOnceAboutFormsWithUnsavedEntries) {
    SaveNewForm("Site A", "GIF89a sig", "GIF89a sketch");
    FormTemplateFrame* reopened = OpenFrom(1, frame->incompleteList, "Site A.i");
    FormTemplateFrame* typed = NewForm();
    FormTemplateFrame* untouched = NewForm();
    ASSERT_TRUE(reopened && typed && untouched);
    EXPECT_FALSE(reopened->HasUnsavedEntries()) << "the saved values put back are no change";
    Control<wxCheckBox>(reopened, "checkboxAccessible")->SetValue(true);
    Control<wxTextCtrl>(typed, "texteditNotes")->SetValue("typed");

    wxWeakRef<wxWindow> manager(frame);
    wxTEST_DIALOG(Click(frame->quitButton),
                  ftest::Answer(wxNO, "Discard the entries of Site A, SiteSurvey?", "Confirm"));
    ASSERT_TRUE(manager);
    EXPECT_EQ(FormsOf(frame).size(), 3u);
    EXPECT_TRUE(Control<wxCheckBox>(reopened, "checkboxAccessible")->GetValue());

    wxTEST_DIALOG(frame->Close(), ftest::Answer(wxYES, "Discard the entries of Site A, SiteSurvey?", "Confirm"));
    qtest::Flush();
    EXPECT_FALSE(manager);
    EXPECT_EQ(qtest::ReadBytes(Incomplete("Site A.i")).find("<checkboxAccessible>1"), std::string::npos);
}

TEST_F(KeepsFormsTest, QuitWithUntouchedFormsAsksNothing) {
    ASSERT_NE(NewForm(), nullptr);
    wxWeakRef<wxWindow> manager(frame);
    Click(frame->quitButton);
    qtest::Flush();
    EXPECT_FALSE(manager);
}

// A pipe or a link to a device named like a form would hang the window that reads it: neither is
// listed, and one reached by its path is refused with a message at once.
TEST_F(KeepsFormsTest, PipesAndDevicesAreNeitherListedNorOpened) {
    ASSERT_EQ(::mkfifo(Incomplete("pipe.i").utf8_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", Incomplete("zero.i").utf8_str()), 0);
    ASSERT_EQ(::mkfifo(Templates("pipe.t").utf8_str(), 0600), 0);
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("real.i"), "<Forms/>"));
    ASSERT_EQ(::symlink(Incomplete("real.i").utf8_str(), Incomplete("link.i").utf8_str()), 0);
    Click(frame->refreshButton);
    EXPECT_EQ(Items(frame->incompleteList), (Names{"link.i", "real.i"}));
    EXPECT_EQ(Items(frame->templatesList), (Names{"SiteSurvey.t"}));

    for (const char* name : {"pipe.i", "zero.i"}) {
        wxTEST_DIALOG(EXPECT_FALSE(frame->OpenInstance(Incomplete(name))),
                      ExpectMessage(wxOK, "Couldn't parse the file you chose:\nit is not a regular file"));
    }
    wxTEST_DIALOG(EXPECT_FALSE(frame->OpenTemplate(Templates("pipe.t"), "pipe.t")),
                  ExpectMessage(wxOK, Templates("pipe.t")));
    EXPECT_TRUE(FormsOf(frame).empty());
}

// The form name in an instance names its template; one that would leave the templates folder is
// refused, whatever lies there.
TEST_F(KeepsFormsTest, AFormNameThatLeavesTheTemplatesFolderIsRefused) {
    qtest::TempDir outside;
    ASSERT_TRUE(wxMkdir(outside.File("evil")));
    InstallSample("SiteSurvey.t", outside.Path() + "/evil", "x.t");
    const wxString escape = "../../../../../../../../../.." + outside.Path() + "/evil/x";
    struct Case {
        wxString formName;
        wxString told;  // "" when the form opens
    };
    const Case cases[] = {
        {escape, "which cannot be the name of a template"},
        {"..", "which cannot be the name of a template"},
        {"...", "which cannot be the name of a template"},
        {"Site\nSurvey", "which cannot be the name of a template"},
        {"SiteSurvey", ""},
    };
    for (const Case& c : cases) {
        const wxString instance = Incomplete("Crafted.i");
        ASSERT_TRUE(qtest::WriteBytes(instance, "<Forms><instanceInfo><formName>" + c.formName.utf8_string() +
                                                    "</formName></instanceInfo><instanceData/></Forms>"));
        if (c.told.empty()) {
            EXPECT_TRUE(frame->OpenInstance(instance));
            continue;
        }
        wxTEST_DIALOG(EXPECT_FALSE(frame->OpenInstance(instance)), ExpectMessage(wxOK, c.told));
        EXPECT_TRUE(mtest::ExpectMessage::lastText().Contains(instance)) << c.formName;
    }
    EXPECT_EQ(FormsOf(frame).size(), 1u);
}

} // namespace

// A form open already comes to the front when it is opened again, from this forms manager or another
// one: two windows on one file would each replace what the other saved.
TEST_F(KeepsFormsTest, AFormOpenAlreadyComesToTheFrontInsteadOfASecondWindow) {
    SaveNewForm("shared", "GIF89a sig", "GIF89a sketch");
    FormTemplateFrame* form = OpenFrom(1, frame->incompleteList, "shared.i");
    ASSERT_NE(form, nullptr);
    Control<wxTextCtrl>(form, "texteditNotes")->SetValue("typed in the first window");
    ManageFormsFrame* other = NewManager();
    for (ManageFormsFrame* manager : {frame, other}) {
        manager->notebook->SetSelection(1);
        qtest::Flush();
        Select(manager->incompleteList, "shared.i");
        Click(manager->openButton);
    }
    // The same file under another spelling of its path is the same form.
    EXPECT_TRUE(other->OpenInstance(cfg.incompleteDir + "/./shared.i"));
    qtest::Flush();
    std::vector<FormTemplateFrame*> open;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* f = dynamic_cast<FormTemplateFrame*>(w); f && !f->IsBeingDeleted())
            open.push_back(f);
    ASSERT_EQ(open.size(), 1u) << "one window on the form";
    EXPECT_EQ(open[0], form);
    EXPECT_TRUE(FormsOf(other).empty());
    EXPECT_TRUE(form->IsShown());
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditNotes")->GetValue(), "typed in the first window");
    // A new form from the template is another form: each start opens one.
    ASSERT_NE(NewForm(), nullptr);
    EXPECT_EQ(FormsOf(frame).size(), 2u);
}

// Another program (another QuorvanForms on the same forms) saved the form since this window opened it:
// Done under the form's own name asks; No keeps that version and the window with its entries, Yes
// replaces it.
TEST_F(KeepsFormsTest, AFormSavedElsewhereSinceItWasOpenedIsNotReplacedWithoutAQuestion) {
    SaveNewForm("shared", "GIF89a sig", "GIF89a sketch");
    FormTemplateFrame* form = OpenFrom(1, frame->incompleteList, "shared.i");
    ASSERT_NE(form, nullptr);
    Control<wxTextCtrl>(form, "texteditNotes")->SetValue("mine");
    // The other program's save, a real write to the same file.
    std::string theirs = qtest::ReadBytes(Incomplete("shared.i"));
    const size_t at = theirs.find("<texteditNotes>");
    ASSERT_NE(at, std::string::npos);
    theirs.insert(at + std::string("<texteditNotes>").size(), "saved by the other program");
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("shared.i"), theirs));

    const ftest::Answer question(wxNO, "shared was saved elsewhere since you opened it. Replace it?", "Confirm");
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectOffer("shared"), question,
                  Answer<wxTextEntryDialog>([](wxTextEntryDialog*) { return wxID_CANCEL; }));
    qtest::Flush();
    EXPECT_EQ(qtest::ReadBytes(Incomplete("shared.i")), theirs) << "their version stays";
    ASSERT_EQ(FormsOf(frame).size(), 1u) << "the window stays";
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditNotes")->GetValue(), "mine") << "with its entries";

    // Asked again, Yes replaces it.
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectOffer("shared"),
                  ftest::Answer(wxYES, "shared was saved elsewhere since you opened it. Replace it?", "Confirm"));
    qtest::Flush();
    EXPECT_TRUE(FormsOf(frame).empty());
    EXPECT_EQ(Field("shared.i", "texteditNotes"), "mine");

    // Saved by this window, or untouched since it was opened: no question.
    form = OpenFrom(1, frame->incompleteList, "shared.i");
    ASSERT_NE(form, nullptr);
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectOffer("shared"));
    qtest::Flush();
    EXPECT_TRUE(FormsOf(frame).empty());
}
