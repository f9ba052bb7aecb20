// Opening, reopening and deleting forms from the forms manager, on real form windows.
#include "tests/manager/ManagerFixture.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

using namespace mtest;

namespace {

using Names = std::vector<wxString>;

using ManagerFormsTest = ManagerTest;

// The whole life of one instance: opened from a template, filled, saved under a typed name,
// reopened with its values read back, saved again over the same file, then deleted while its
// template stays in place.
TEST_F(ManagerFormsTest, TheWholeRoadOfAForm) {
    InstallSample("SiteSurvey.t", cfg.templatesDir);
    ManageFormsFrame* frame = NewManager();

    // Page 0 is the templates page; OpenFrom selects it, clicks Open and expects exactly one new
    // child form window, returning null when none opened.
    FormTemplateFrame* form = OpenFrom(frame, 0, frame->templatesList, "SiteSurvey.t");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsShown());
    EXPECT_EQ(form->GetParent(), frame);
    ASSERT_EQ(frame->formHandler, form->Handler());
    EXPECT_EQ(form->Handler()->record.formName, "SiteSurvey");
    EXPECT_EQ(form->Handler()->record.userName, "demo");
    EXPECT_EQ(form->Handler()->record.orgCode, "ORG1");
    EXPECT_EQ(form->Handler()->record.accountId, "1001");
    // BasePath is compared as a pointer to the configuration's own incomplete-folder string, so
    // the handler must share that string rather than hold a copy of the path.
    EXPECT_EQ(form->Handler()->BasePath(), &cfg.incompleteDir);

    // The site name holds & and <, which are special in XML, and the address holds a line break,
    // so the reopened values below match only if the save escapes them and the load restores them.
    Control<wxTextCtrl>(form, "texteditSiteName")->SetValue("Depot 4 & <north>");
    Control<wxTextCtrl>(form, "texteditAddress")->SetValue("1 Quay Road\nHarbour");
    Control<wxComboBox>(form, "selectRegion")->SetValue("East");
    Control<wxRadioBox>(form, "rbContainerSiteType")->SetSelection(1);
    Control<wxCheckBox>(form, "checkboxAccessible")->SetValue(true);
    Control<wxTextCtrl>(form, "texteditSerial")->SetValue("SN-77");
    Control<wxComboBox>(form, "selectCondition")->SetValue("Worn");
    Control<wxCheckBox>(form, "checkboxNetworked")->SetValue(true);
    Control<wxRadioBox>(form, "rbContainerResult")->SetSelection(2);
    Control<wxTextCtrl>(form, "texteditInspector")->SetValue("R. Vale");
    Control<wxTextCtrl>(form, "texteditNotes")->SetValue("ok");
    // wxTEST_DIALOG runs the click and answers the name prompt that Done raises; if the prompt
    // never appears, the test fails.
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectName("Site A"));
    qtest::Flush();
    EXPECT_TRUE(FormsOf(frame).empty()) << "a saved form closes";
    ASSERT_TRUE(qtest::FileExists(Incomplete("Site A.i")));

    // The new instance shows once the lists are refreshed by a page change.
    frame->notebook->SetSelection(1);
    qtest::Flush();
    // The list shows file names with their .i extension, so "Site A" typed at the prompt becomes
    // "Site A.i".
    EXPECT_EQ(Items(frame->incompleteList), (Names{"Site A.i"}));

    // The configured user changes after the save, so the later check that userName is still "demo"
    // shows the record takes it from the file, not from cfg.
    cfg.userName = "someone else";  // a reopened form keeps the identity it was saved with
    form = OpenFrom(frame, 1, frame->incompleteList, "Site A.i");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsShown());
    EXPECT_EQ(form->Handler()->record.formName, "SiteSurvey");
    EXPECT_EQ(form->Handler()->record.userName, "demo");
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditSiteName")->GetValue(), "Depot 4 & <north>");
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditAddress")->GetValue(), "1 Quay Road\nHarbour");
    EXPECT_EQ(Control<wxComboBox>(form, "selectRegion")->GetValue(), "East");
    EXPECT_EQ(Control<wxRadioBox>(form, "rbContainerSiteType")->GetSelection(), 1);
    EXPECT_TRUE(Control<wxCheckBox>(form, "checkboxAccessible")->GetValue());
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditSerial")->GetValue(), "SN-77");
    EXPECT_EQ(Control<wxComboBox>(form, "selectCondition")->GetValue(), "Worn");
    // checkboxPowered was never set, so it must come back unchecked after the round trip.
    EXPECT_FALSE(Control<wxCheckBox>(form, "checkboxPowered")->GetValue());
    EXPECT_TRUE(Control<wxCheckBox>(form, "checkboxNetworked")->GetValue());
    EXPECT_EQ(Control<wxRadioBox>(form, "rbContainerResult")->GetSelection(), 2);
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditInspector")->GetValue(), "R. Vale");
    EXPECT_EQ(Control<wxTextCtrl>(form, "texteditNotes")->GetValue(), "ok");

    // Saved again under its name: the file is replaced, identity kept.
    Control<wxTextCtrl>(form, "texteditNotes")->SetValue("second visit");
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectName("Site A"));
    qtest::Flush();
    // The raw bytes are searched for whole elements, which checks the format on disk directly
    // rather than through the instance reader.
    const std::string saved = qtest::ReadBytes(Incomplete("Site A.i"));
    EXPECT_NE(saved.find("<texteditNotes>second visit</texteditNotes>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<userName>demo</userName>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<formName>SiteSurvey</formName>"), std::string::npos) << saved;

    // Moving to page 0 and back to page 1 is a page change, the same trigger that made the new
    // instance appear in the list above.
    frame->notebook->SetSelection(0);
    frame->notebook->SetSelection(1);
    qtest::Flush();
    Select(frame->incompleteList, "Site A.i");
    // The confirmation must name the full path of the file; answering wxYES lets the delete go
    // ahead.
    wxTEST_DIALOG(Click(frame->deleteButton), ExpectMessage(wxYES, "Delete file " + Incomplete("Site A.i") + " ?"));
    EXPECT_FALSE(qtest::FileExists(Incomplete("Site A.i")));
    // Deleting an instance leaves the template it was made from.
    EXPECT_TRUE(qtest::FileExists(Templates("SiteSurvey.t")));
}

TEST_F(ManagerFormsTest, ADottedTemplateNameReopensItsInstances) {
    InstallSample("EquipmentRoomCheck.t", cfg.templatesDir, "my.test.t");
    InstallSample("SiteSurveyQVGA.xrc.t", cfg.templatesDir);
    ManageFormsFrame* frame = NewManager();

    FormTemplateFrame* form = OpenFrom(frame, 0, frame->templatesList, "SiteSurveyQVGA.xrc.t");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Handler()->record.formName, "SiteSurvey");
    // Closing the first form keeps it from the next OpenFrom's count of new windows.
    form->Destroy();

    form = OpenFrom(frame, 0, frame->templatesList, "my.test.t");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Handler()->record.formName, "my.test");
    // Fill what the sample requires, whatever it is: every text field.
    for (int p = 0; p < form->Handler()->record.pageCount; ++p) {
        // Every text control on every page gets "v" plus its field name, so any text field the
        // sample requires is not empty when Done is clicked.
        const FormPageRecord& page = form->Handler()->record.pages[p];
        for (int f = 0; f < page.fieldCount; ++f)
            if (auto* text = dynamic_cast<wxTextCtrl*>(page.fields[f].control))
                text->SetValue("v" + page.fields[f].name);
    }
    wxTEST_DIALOG(ClickXrc(form, "DoneButton"), ExpectName("Room 1"));
    ASSERT_TRUE(qtest::FileExists(Incomplete("Room 1.i")));

    // RefreshLists reads the folders directly, without the page change used in the first test.
    frame->RefreshLists();
    // The saved instance stores formName my.test; the open succeeds only if that name leads back
    // to my.test.t.
    form = OpenFrom(frame, 1, frame->incompleteList, "Room 1.i");
    ASSERT_NE(form, nullptr) << "the template my.test.t is found again";
    EXPECT_EQ(form->Handler()->record.formName, "my.test");
}

// Three ways a template can fail: bytes that are not XML, XML with no frame object to build from,
// and a listed file removed before Open. Each must show the template's path and open no window.
TEST_F(ManagerFormsTest, ATemplateThatCannotBeLoadedOpensNothingAndSaysWhich) {
    qtest::WriteBytes(Templates("Broken.t"), "this is not xml");
    // The only object is a wxPanel named Other, so the loader finds no form frame in the file.
    qtest::WriteBytes(Templates("NoFrame.t"), "<?xml version=\"1.0\"?><resource><object class=\"wxPanel\" "
                                              "name=\"Other\"/></resource>");
    ManageFormsFrame* frame = NewManager();
    for (const char* name : {"Broken.t", "NoFrame.t"}) {
        Select(frame->templatesList, name);
        wxTEST_DIALOG(Click(frame->openButton), ExpectMessage(wxOK, Templates(name)));
        EXPECT_TRUE(FormsOf(frame).empty()) << name;
    }
    // Gone from the folder since the list was filled.
    InstallSample("SiteSurvey.t", cfg.templatesDir);
    // The list is filled while the file exists and the file is removed right after, so the entry
    // is stale when Open is clicked.
    frame->RefreshLists();
    wxRemoveFile(Templates("SiteSurvey.t"));
    Select(frame->templatesList, "SiteSurvey.t");
    wxTEST_DIALOG(Click(frame->openButton), ExpectMessage(wxOK, Templates("SiteSurvey.t")));
    EXPECT_TRUE(FormsOf(frame).empty());
}

// The instance names the form Retired, which has no template; the message must give the path its
// template would have, and the instance file stays on disk.
TEST_F(ManagerFormsTest, ReopeningAnInstanceWhoseTemplateIsGone) {
    InstallSample("SiteSurvey.t", cfg.templatesDir);
    // The bytes use CRLF line ends and an empty instanceData, so the only thing that stops the
    // open is the missing template.
    qtest::WriteBytes(Incomplete("Old.i"),
                      "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<Forms>\r\n<instanceInfo>\r\n"
                      "<formName>Retired</formName>\r\n<instanceName>Old</instanceName>\r\n</instanceInfo>\r\n"
                      "<instanceData/>\r\n</Forms>\r\n");
    ManageFormsFrame* frame = NewManager();
    frame->notebook->SetSelection(1);
    qtest::Flush();
    Select(frame->incompleteList, "Old.i");
    wxTEST_DIALOG(Click(frame->openButton), ExpectMessage(wxOK, Templates("Retired.t")));
    EXPECT_TRUE(FormsOf(frame).empty());
    EXPECT_TRUE(qtest::FileExists(Incomplete("Old.i")));
}

// An empty file on the submitted page (page 2) fails in the instance reader.
TEST_F(ManagerFormsTest, AnUnreadableInstanceIsReportedOnce) {
    qtest::WriteBytes(Submitted("Empty.i"), "");
    ManageFormsFrame* frame = NewManager();
    frame->notebook->SetSelection(2);
    qtest::Flush();
    Select(frame->submittedList, "Empty.i");
    // The instance reader's own message, and nothing after it.
    wxTEST_DIALOG(Click(frame->openButton), ExpectMessage(wxOK, "Couldn't parse the file you chose:"));
    // No form window may open after the reader's refusal.
    EXPECT_TRUE(FormsOf(frame).empty());
}

// A double-click opens the entry just as Open does; two double-clicks on the same template give
// two separate windows, and the template file stays.
TEST_F(ManagerFormsTest, DoubleClickOpensAndNeverDeletes) {
    InstallSample("SiteSurvey.t", cfg.templatesDir);
    ManageFormsFrame* frame = NewManager();
    DoubleClick(frame->templatesList, 0);
    DoubleClick(frame->templatesList, 0);
    EXPECT_EQ(FormsOf(frame).size(), 2u) << "each open is a window of its own";
    EXPECT_TRUE(qtest::FileExists(Templates("SiteSurvey.t")));
}

// Quit with typed but unsaved entries asks once, naming the form SiteSurvey; answering Yes closes
// the manager and its form and saves nothing.
TEST_F(ManagerFormsTest, ClosingTheManagerTakesItsFormsWithIt) {
    InstallSample("SiteSurvey.t", cfg.templatesDir);
    ManageFormsFrame* frame = NewManager();
    FormTemplateFrame* form = OpenFrom(frame, 0, frame->templatesList, "SiteSurvey.t");
    ASSERT_NE(form, nullptr);
    Control<wxTextCtrl>(form, "texteditSiteName")->SetValue("unsaved");
    // A weak reference turns null when the form is destroyed, so it can be checked after the
    // manager closes without touching a freed window.
    wxWeakRef<wxWindow> watch(form);
    wxTEST_DIALOG(Click(frame->quitButton), ExpectMessage(wxYES, "Discard the entries of SiteSurvey?"));
    qtest::Flush();
    EXPECT_FALSE(watch) << "the form window went with its manager";
    wxArrayString left;
    // GetAllFiles returns how many files it found; zero means Quit wrote no instance into the
    // incomplete folder.
    EXPECT_EQ(wxDir::GetAllFiles(cfg.incompleteDir, &left), 0u);
}

} // namespace
