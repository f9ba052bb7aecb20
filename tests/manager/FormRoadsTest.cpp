// The roads a field worker takes with one form, end to end on real windows, capture stand-ins,
// files and the reference forms server: what stands in incomplete/, in submitted/ and on the server
// afterwards, byte for byte. And a form sent from another folder while a namesake waits among the
// incomplete forms.
#include "tests/manager/CaptureFixture.h"
#include "tests/support/FixtureHttpServer.h"
#include "tests/support/ReferenceServer.h"

#include "exchange/TemplateManagementFrame.h"
#include "kits/http/HttpBuilderThread.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <map>
#include <memory>
#include <utility>

using namespace mtest;

namespace {

using Files = std::map<wxString, std::string>;
using qtest::SettleUntil;

// Every file of a folder (hidden ones too, nothing below it) with its bytes.
Files FolderFiles(const wxString& folder) {
    Files files;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        files[name] = qtest::ReadBytes(folder + "/" + name);
    return files;
}

// Accepts the instance-name prompt with the name it offers, or with another name.
class NamePrompt : public wxExpectModalBase<wxTextEntryDialog, NamePrompt> {
public:
    NamePrompt(const wxString& offered, const wxString& typed) : offered(offered), typed(typed) {}

protected:
    int OnInvoked(wxTextEntryDialog* dlg) const override {
        EXPECT_EQ(dlg->GetValue(), offered);
        dlg->SetValue(typed);
        return wxID_OK;
    }
    wxString GetDefaultDescription() const override { return "instance name prompt"; }

private:
    wxString offered;
    wxString typed;
};

// The values a road enters into the site survey sample, field by field as the instance stores them.
struct Entries {
    wxString siteName, address, region, siteType, accessible;
    wxString equipment, serial, condition, powered, networked;
    wxString result, inspector, notes, followUp;
};

const Entries kFirstVisit{"Pier 9 & <dock>", "1 Quay Road", "East", "Indoor", "1",
                          "Mast", "SN 42", "Worn", "0", "1",
                          "Pass", "M. Ode", "first visit", "0"};

Entries SecondVisit() {
    Entries e = kFirstVisit;
    e.result = "Revisit";
    e.notes = "second visit";
    e.followUp = "1";
    return e;
}

void Enter(FormTemplateFrame* form, const Entries& e) {
    Control<wxTextCtrl>(form, "texteditSiteName")->SetValue(e.siteName);
    Control<wxTextCtrl>(form, "texteditAddress")->SetValue(e.address);
    Control<wxComboBox>(form, "selectRegion")->SetValue(e.region);
    Control<wxRadioBox>(form, "rbContainerSiteType")->SetStringSelection(e.siteType);
    Control<wxCheckBox>(form, "checkboxAccessible")->SetValue(e.accessible == "1");
    auto* equipment = Control<wxListCtrl>(form, "selectEquipment");
    equipment->SetItemState(equipment->FindItem(-1, e.equipment), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Control<wxTextCtrl>(form, "texteditSerial")->SetValue(e.serial);
    Control<wxComboBox>(form, "selectCondition")->SetValue(e.condition);
    Control<wxCheckBox>(form, "checkboxPowered")->SetValue(e.powered == "1");
    Control<wxCheckBox>(form, "checkboxNetworked")->SetValue(e.networked == "1");
    Control<wxRadioBox>(form, "rbContainerResult")->SetStringSelection(e.result);
    Control<wxTextCtrl>(form, "texteditInspector")->SetValue(e.inspector);
    Control<wxTextCtrl>(form, "texteditNotes")->SetValue(e.notes);
    Control<wxCheckBox>(form, "checkboxFollowUp")->SetValue(e.followUp == "1");
}

std::string Escaped(const wxString& text) {
    std::string out;
    for (char c : text.utf8_string()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// The instance file the program writes for these entries, saved on date.
std::string InstanceBytes(const wxString& name, const Entries& e, const wxString& date) {
    auto line = [](const std::string& element, const wxString& value) {
        return "<" + element + ">" + Escaped(value) + "</" + element + ">\r\n";
    };
    return "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<Forms>\r\n<!--QuorvanForms instance data-->\r\n"
           "<instanceInfo>\r\n" +
           line("formName", "SiteSurvey") + line("instanceName", name) + line("orgCode", "ORG1") +
           line("accountId", "1001") + line("userName", "demo") + line("collectDate", date) +
           "</instanceInfo>\r\n<instanceData>\r\n<Page_0>\r\n" + line("texteditSiteName", e.siteName) +
           line("texteditAddress", e.address) + line("selectRegion", e.region) +
           line("rbContainerSiteType", e.siteType) + line("checkboxAccessible", e.accessible) +
           "</Page_0>\r\n<Page_1>\r\n" + line("selectEquipment", e.equipment) + line("texteditSerial", e.serial) +
           line("selectCondition", e.condition) + line("checkboxPowered", e.powered) +
           line("checkboxNetworked", e.networked) + "</Page_1>\r\n<Page_2>\r\n" +
           line("rbContainerResult", e.result) + line("texteditInspector", e.inspector) +
           line("texteditNotes", e.notes) + line("checkboxFollowUp", e.followUp) +
           "</Page_2>\r\n</instanceData>\r\n</Forms>\r\n";
}

const std::string kSignature("GIF89a\x01\x00\x01\x00signature\x00\xff", 22);
const std::string kSketch("GIF89a\x02\x00\x02\x00sketch\x00\x80\x81", 20);

class FormRoadTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        if (HasFatalFailure())
            return;
        NextPictures(kSignature, kSketch);
        InstallSample("SiteSurvey.t", cfg.templatesDir);
    }
    void TearDown() override {
        CaptureTest::TearDown();
        EXPECT_TRUE(wxHTTPBuilderThread::WaitForAll(qtest::kHangMs));
    }
    // Done with the prompt answered; the instance's bytes as they must be, whatever the day.
    void Done(FormTemplateFrame* form, const wxString& offered, const wxString& name, const Entries& e,
              std::string* expected) {
        const wxString before = wxDateTime::Now().FormatISODate();
        wxTEST_DIALOG(ClickXrc(form, "DoneButton"), NamePrompt(offered, name));
        qtest::Flush();
        const wxString after = wxDateTime::Now().FormatISODate();
        const std::string written = qtest::ReadBytes(Incomplete(name + ".i"));
        *expected = InstanceBytes(name, e, before);
        if (written != *expected && after != before)  // saved just after midnight
            *expected = InstanceBytes(name, e, after);
    }
    // The first visit: template opened, filled in, signed, sketched, saved as "Road".
    void FirstVisit(ManageFormsFrame* frame, std::string* saved) {
        FormTemplateFrame* form = OpenFrom(frame, 0, frame->templatesList, "SiteSurvey.t");
        ASSERT_NE(form, nullptr);
        Enter(form, kFirstVisit);
        ClickXrc(form, "SignitureButton");
        ClickXrc(form, "EditSketchButton");
        Done(form, "NO NAME", "Road", kFirstVisit, saved);
        ASSERT_TRUE(FormsOf(frame).empty());
        ASSERT_EQ(FolderFiles(cfg.incompleteDir),
                  (Files{{"Road.i", *saved}, {"Road_sig.gif", kSignature}, {"Road_sketch.gif", kSketch}}));
    }
    void Submit(ManageFormsFrame* frame, const wxString& path) {
        ExpectMessage::lastText().clear();
        wxTEST_DIALOG(
            {
                Click(frame->submitButton);
                ASSERT_TRUE(SettleUntil([&] { return !frame->TransferRunning(); }));
                qtest::Flush();
            },
            wxExpectModal<wxFileDialog>(path), ExpectMessage(wxOK, "").Optional());
        EXPECT_EQ(ExpectMessage::lastText(), "") << "an accepted upload tells nothing";
    }
    // The one submission the server holds for the user: its files without the server's note.
    static Files OnTheServer(const qtest::ReferenceServer& server) {
        const wxString uploads = server.UserDir("ORG1", "1001", "demo") + "/uploads";
        wxDir dir(uploads);
        wxString sub;
        EXPECT_TRUE(dir.IsOpened() && dir.GetFirst(&sub, wxEmptyString, wxDIR_DIRS)) << uploads;
        EXPECT_FALSE(dir.GetNext(&sub)) << "one submission";
        Files files = FolderFiles(uploads + "/" + sub);
        EXPECT_EQ(files.erase("submission.txt"), 1u);
        return files;
    }

    qtest::TempDir data;  // the reference server's storage
};

// The roads through the reference forms server (skipped where PHP is missing), from a forms manager
// opened on it.
class ServerRoadTest : public FormRoadTest {
protected:
    void SetUp() override {
        FormRoadTest::SetUp();
        if (HasFatalFailure())
            return;
        if (qtest::FindPhp().empty())
            GTEST_SKIP() << "php is not installed";
        server = std::make_unique<qtest::ReferenceServer>(data.Path());
        ASSERT_TRUE(server->Running()) << server->Problem();
        cfg.serverUrl = server->BaseUrl();
        frame = NewManager();
    }

    std::unique_ptr<qtest::ReferenceServer> server;
    ManageFormsFrame* frame = nullptr;
};

// Open the template, fill in, sign, sketch, Done; reopen, change, Done under the same name; Submit.
// The form leaves the incomplete forms for the submitted ones with both pictures, and the server
// holds the second version with them.
TEST_F(ServerRoadTest, ReopenedChangedSavedInPlaceAndSubmitted) {

    std::string first;
    FirstVisit(frame, &first);
    FormTemplateFrame* form = OpenFrom(frame, 1, frame->incompleteList, "Road.i");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->HasUnsavedEntries());
    Enter(form, SecondVisit());
    std::string second;
    Done(form, "Road", "Road", SecondVisit(), &second);
    ASSERT_TRUE(FormsOf(frame).empty());
    EXPECT_EQ(FolderFiles(cfg.incompleteDir),
              (Files{{"Road.i", second}, {"Road_sig.gif", kSignature}, {"Road_sketch.gif", kSketch}}));
    EXPECT_EQ(Items(frame->incompleteList), (std::vector<wxString>{"Road.i"}));

    Submit(frame, Incomplete("Road.i"));
    const Files sent{{"Road.i", second}, {"Road_sig.gif", kSignature}, {"Road_sketch.gif", kSketch}};
    EXPECT_TRUE(FolderFiles(cfg.incompleteDir).empty());
    EXPECT_EQ(FolderFiles(cfg.submittedDir), sent);
    EXPECT_EQ(OnTheServer(*server), sent);
    EXPECT_TRUE(Items(frame->incompleteList).empty());
    EXPECT_EQ(Items(frame->submittedList), (std::vector<wxString>{"Road.i"}));
}

// Reopen and Done under a new name: a second form with copies of the pictures, the first one as it
// was. The new one submitted goes with its pictures; the first stays among the incomplete forms.
TEST_F(ServerRoadTest, ReopenedAndSavedUnderANewName) {

    std::string first;
    FirstVisit(frame, &first);
    FormTemplateFrame* form = OpenFrom(frame, 1, frame->incompleteList, "Road.i");
    ASSERT_NE(form, nullptr);
    Enter(form, SecondVisit());
    std::string second;
    Done(form, "Road", "Road 2", SecondVisit(), &second);
    ASSERT_TRUE(FormsOf(frame).empty());
    const Files firstForm{{"Road.i", first}, {"Road_sig.gif", kSignature}, {"Road_sketch.gif", kSketch}};
    const Files secondForm{{"Road 2.i", second}, {"Road 2_sig.gif", kSignature}, {"Road 2_sketch.gif", kSketch}};
    Files both = firstForm;
    both.insert(secondForm.begin(), secondForm.end());
    EXPECT_EQ(FolderFiles(cfg.incompleteDir), both);
    EXPECT_EQ(Items(frame->incompleteList), (std::vector<wxString>{"Road 2.i", "Road.i"}));

    Submit(frame, Incomplete("Road 2.i"));
    EXPECT_EQ(FolderFiles(cfg.incompleteDir), firstForm);
    EXPECT_EQ(FolderFiles(cfg.submittedDir), secondForm);
    EXPECT_EQ(OnTheServer(*server), secondForm);
}

// A template downloaded through the template manager opened from here shows in the list at once.
TEST_F(ServerRoadTest, ADownloadedTemplateShowsWithoutRefresh) {
    Click(frame->downloadButton);
    TemplateManagementFrame* templates = frame->templateFrame.get();
    ASSERT_NE(templates, nullptr);
    ASSERT_TRUE(SettleUntil([&] { return !templates->GetTransfer().IsRunning(); }));
    templates->serverList->SetStringSelection("Inspection");
    templates->DownloadSelected();
    ASSERT_TRUE(SettleUntil([&] { return !templates->GetTransfer().IsRunning(); }));
    qtest::Flush();
    EXPECT_EQ(Items(frame->templatesList), (std::vector<wxString>{"Inspection.t", "SiteSurvey.t"}));
}

// A form chosen in another folder while a namesake waits among the incomplete forms: the file sent
// is copied to the submitted forms with its picture, and the namesake, another form, stays.
TEST_F(FormRoadTest, AFormSentFromElsewhereIsKeptAmongTheSubmitted) {
    qtest::FixtureHttpServer server;
    server.Push(qtest::Reply::Status(200, "Upload received"));
    cfg.serverUrl = wxString::FromUTF8(server.Url("/"));
    qtest::TempDir elsewhere;
    ASSERT_TRUE(qtest::WriteBytes(elsewhere.File("Job.i"), mtest::FormBytes("the one sent")));
    ASSERT_TRUE(qtest::WriteBytes(elsewhere.File("Job_sig.gif"), kSignature));
    ASSERT_TRUE(qtest::WriteBytes(Incomplete("Job.i"), mtest::FormBytes("another form")));
    ManageFormsFrame* frame = NewManager();

    Submit(frame, elsewhere.File("Job.i"));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(FolderFiles(cfg.submittedDir),
              (Files{{"Job.i", mtest::FormBytes("the one sent")}, {"Job_sig.gif", kSignature}}));
    EXPECT_EQ(FolderFiles(cfg.incompleteDir), (Files{{"Job.i", mtest::FormBytes("another form")}}));
    EXPECT_EQ(FolderFiles(elsewhere.Path()),
              (Files{{"Job.i", mtest::FormBytes("the one sent")}, {"Job_sig.gif", kSignature}}));
    EXPECT_EQ(Items(frame->submittedList), (std::vector<wxString>{"Job.i"}));
    server.Stop();
}

} // namespace
