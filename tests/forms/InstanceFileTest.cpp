// The instance file: its exact bytes, saving through the holder (required fields, failures) and
// reading back into real controls.
#include "tests/forms/FormsTestSupport.h"

#include "core/FormInstanceFile.h"
#include "forms/FormInstanceHandler.h"
#include "forms/FormInstanceReader.h"
#include "forms/FormOpen.h"
#include "forms/FormTemplateFrame.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Appends at slot fieldCount and increments it, so successive calls fill fields 0, 1, 2… of the
// page in call order. Flags such as required keep their defaults unless they are set afterwards,
// as is done for field 0 below.
void SetField(FormPageRecord& page, const char* name, int kind, const wxString& value, bool checked = false) {
    FormFieldRecord& f = page.fields[page.fieldCount++];
    f.name = name;
    f.kind = kind;
    f.value = value;
    f.checked = checked;
}

// Compares Compose's output byte for byte with a fixture. The identity and values carry characters
// that need XML escaping, an umlaut and CR/LF inside text. templateId and collectDate hold values
// that differ from the output, so the fixture shows which record members are written and which
// date is used.
TEST(InstanceWriter, BytesAreExactlyThoseOfTheFormat) {
    FormInstanceRecord r;
    r.formName = "SiteSurvey";
    r.instanceName = "Unit 7 <east>";
    r.orgCode = "ORG&1";
    r.accountId = "1001";
    r.userName = wxString::FromUTF8("Zürich \"jo\"");
    r.templateId = "not written";
    r.collectDate = "1999-01-01";
    // Three pages, but only pages 0 and 2 get fields, so page 1 is written as an empty page
    // element.
    r.pageCount = 3;
    SetField(r.pages[0], "texteditName", FIELD_TEXT, "A & B <c> &amp;");
    SetField(r.pages[0], "texteditNotes", FIELD_TEXT, "line one\nline two\rend");
    SetField(r.pages[0], "selectColour", FIELD_COMBO, "Green");
    SetField(r.pages[0], "rbContainerAnswer", FIELD_RADIO, "No");
    SetField(r.pages[0], "selectItem", FIELD_LIST, "Beta");
    // The "stale" value is there to show that a check field's value comes from checked, not from
    // the value it held before.
    SetField(r.pages[0], "checkboxOne", FIELD_CHECK, "stale", true);
    SetField(r.pages[0], "checkboxTwo", FIELD_CHECK, "", false);
    SetField(r.pages[2], "texteditLast", FIELD_TEXT, "");
    r.pages[0].fields[0].required = "1";

    // Compose takes the record by pointer and writes into it. The checks below show that the check
    // fields' values become "1" and "0" from their checked flags.
    const std::string bytes = FormInstanceWriter::Compose(&r, "2009-10-30");
    EXPECT_EQ(bytes, qtest::ReadBytes(ftest::Fixture("instance_expected.i")));
    EXPECT_EQ(r.pages[0].fields[5].value, "1");
    EXPECT_EQ(r.pages[0].fields[6].value, "0");
}

// With pageCount left at its default, instanceData is written as a self-closing element. Like
// every line of the format, it ends in CRLF.
TEST(InstanceWriter, AFormWithoutPagesHasAnEmptyDataElement) {
    FormInstanceRecord r;
    r.formName = "Empty";
    const std::string bytes = FormInstanceWriter::Compose(&r, "2020-02-02");
    const std::string tail = "</instanceInfo>\r\n<instanceData/>\r\n</Forms>\r\n";
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

// Expected mapping: characters that an element name cannot hold become '_', and a name starting
// with a digit gets a leading '_'. For example, "textedit one<2>" becomes "textedit_one_2_" and
// "9lives" becomes "_9lives".
TEST(InstanceWriter, NamesXmlCannotHoldAreMadeSafe) {
    FormInstanceRecord r;
    r.pageCount = 1;
    SetField(r.pages[0], "textedit one<2>", FIELD_TEXT, "v");
    SetField(r.pages[0], "9lives", FIELD_TEXT, "w");
    const std::string bytes = FormInstanceWriter::Compose(&r, "2020-02-02");
    EXPECT_NE(bytes.find("<textedit_one_2_>v</textedit_one_2_>\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("<_9lives>w</_9lives>\r\n"), std::string::npos);
}

// Write is given the path without ".i" and appends it, replacing the "old" content. The collect
// date must be today's date from wxDateTime::Now, in ISO form.
TEST(InstanceWriter, WriteReplacesTheFileWithTodaysDate) {
    qtest::TempDir dir;
    FormInstanceRecord r;
    r.formName = "F";
    ASSERT_TRUE(qtest::WriteBytes(dir.File("inst.i"), "old"));
    FormInstanceWriter w;
    wxString why;
    ASSERT_TRUE(w.Write(&r, dir.File("inst"), &why)) << why.utf8_string();
    const std::string bytes = qtest::ReadBytes(dir.File("inst.i"));
    EXPECT_NE(bytes.find("<collectDate>" + wxDateTime::Now().FormatISODate().ToStdString() + "</collectDate>\r\n"),
              std::string::npos);
    wxArrayString left;
    EXPECT_EQ(wxDir::GetAllFiles(dir.Path(), &left), 1u);  // no temporary file stays behind
}

// Two failures: a parent folder that does not exist, and a directory standing where "busy.i"
// should go. Both return false with a reason in why.
TEST(InstanceWriter, AFileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
    qtest::TempDir dir;
    FormInstanceRecord r;
    FormInstanceWriter w;
    wxString why;
    EXPECT_FALSE(w.Write(&r, dir.File("missing/inst"), &why));
    EXPECT_FALSE(why.empty());
    // A folder where the file should go cannot be replaced; it stays as it was.
    ASSERT_TRUE(wxMkdir(dir.File("busy.i")));
    ASSERT_TRUE(qtest::WriteBytes(dir.File("busy.i/keep"), "k"));
    EXPECT_FALSE(w.Write(&r, dir.File("busy"), &why));
    EXPECT_EQ(qtest::ReadBytes(dir.File("busy.i/keep")), "k");
}

// Sets every control of the all-kinds fixture to a value worth checking.
void FillAllKinds(FormInstanceHandler* h) {
    FormPageRecord& p = h->record.pages[0];
    static_cast<wxTextCtrl*>(p.fields[0].control)->SetValue("A & B <c> &amp; \"q\"");
    static_cast<wxTextCtrl*>(p.fields[1].control)->SetValue("first line\nsecond line");
    static_cast<wxComboBox*>(p.fields[2].control)->SetValue("Typed colour");
    // Radio index 2 is saved as "Maybe", and list item 1 as "Beta" (see the saved bytes below).
    static_cast<wxRadioBox*>(p.fields[3].control)->SetSelection(2);
    auto* list = static_cast<wxListCtrl*>(p.fields[4].control);
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    static_cast<wxCheckBox*>(p.fields[5].control)->SetValue(true);
    static_cast<wxCheckBox*>(p.fields[6].control)->SetValue(false);
    static_cast<wxTextCtrl*>(h->record.pages[2].fields[0].control)->SetValue(wxString::FromUTF8("Grüße"));
}

// Each test gets its own temp tree with "templates" and "incomplete" folders. all_kinds.xrc is
// copied in as "AllKinds.t" because an instance is reopened through "<formName>.t" in
// templatesDir, as the missing-template test shows.
class InstanceRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        templatesDir = dir.Path() + "/templates";
        incompleteDir = dir.Path() + "/incomplete";
        ASSERT_TRUE(wxMkdir(templatesDir));
        ASSERT_TRUE(wxMkdir(incompleteDir));
        ASSERT_TRUE(wxCopyFile(ftest::Fixture("all_kinds.xrc"), templatesDir + "/AllKinds.t"));
    }
    FormTemplateFrame* NewForm() {
        // The members are form name, user, org code and account, in that order. The reopened
        // record below checks each one.
        FormIdentity who{"AllKinds", "jo", "ORG1", "1001"};
        wxString why;
        FormTemplateFrame* f = OpenTemplateForm(nullptr, templatesDir + "/AllKinds.t", who, incompleteDir, &why);
        // EXPECT, not ASSERT, since the helper returns a value. Callers check the pointer with
        // ASSERT_NE before using it.
        EXPECT_NE(f, nullptr) << why.utf8_string();
        return f;
    }
    FormTemplateFrame* Reopen(const wxString& path) {
        wxString why;
        FormTemplateFrame* f = OpenInstanceForm(nullptr, path, templatesDir, incompleteDir, &why);
        EXPECT_NE(f, nullptr) << why.utf8_string();
        return f;
    }
    qtest::TempDir dir;
    wxString templatesDir;
    wxString incompleteDir;
};

TEST_F(InstanceRoundTrip, EveryKindComesBackIntoTheControls) {
    FormTemplateFrame* form = NewForm();
    ASSERT_NE(form, nullptr);
    FillAllKinds(form->Handler());
    // The holder's base path is incompleteDir, so this writes incompleteDir/trip.i.
    ASSERT_TRUE(form->Handler()->SaveInstance("trip"));
    ftest::Close(form);

    const std::string bytes = qtest::ReadBytes(incompleteDir + "/trip.i");
    // Escaping: '&' becomes "&amp;" (so an existing "&amp;" becomes "&amp;amp;"), and '<' and '>'
    // become "&lt;" and "&gt;". Double quotes stay as they are inside element text.
    EXPECT_NE(bytes.find("<texteditName>A &amp; B &lt;c&gt; &amp;amp; \"q\"</texteditName>\r\n"), std::string::npos);
    // A "\n" typed into the control is stored as CRLF and read back as "\n", as checked after
    // reopening.
    EXPECT_NE(bytes.find("<texteditNotes>first line\r\nsecond line</texteditNotes>\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("<rbContainerAnswer>Maybe</rbContainerAnswer>\r\n<selectItem>Beta</selectItem>\r\n"
                         "<checkboxOne>1</checkboxOne>\r\n<checkboxTwo>0</checkboxTwo>\r\n"),
              std::string::npos);
    // Page 1 of the fixture has no fields, so it is written as an empty element.
    EXPECT_NE(bytes.find("<Page_1/>\r\n"), std::string::npos);

    FormTemplateFrame* again = Reopen(incompleteDir + "/trip.i");
    ASSERT_NE(again, nullptr);
    // The record of the reopened frame is filled from the file: identity members from
    // instanceInfo, and control contents from instanceData.
    FormInstanceRecord& r = again->Handler()->record;
    EXPECT_EQ(r.formName, "AllKinds");
    EXPECT_EQ(r.userName, "jo");
    EXPECT_EQ(r.orgCode, "ORG1");
    EXPECT_EQ(r.accountId, "1001");
    EXPECT_EQ(r.instanceName, "");  // the holder saved under "trip" without being told its name
    FormPageRecord& p = r.pages[0];
    EXPECT_EQ(static_cast<wxTextCtrl*>(p.fields[0].control)->GetValue(), "A & B <c> &amp; \"q\"");
    EXPECT_EQ(static_cast<wxTextCtrl*>(p.fields[1].control)->GetValue(), "first line\nsecond line");
    EXPECT_EQ(static_cast<wxComboBox*>(p.fields[2].control)->GetValue(), "Typed colour");
    EXPECT_EQ(static_cast<wxRadioBox*>(p.fields[3].control)->GetStringSelection(), "Maybe");
    auto* list = static_cast<wxListCtrl*>(p.fields[4].control);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 1);
    EXPECT_TRUE(static_cast<wxCheckBox*>(p.fields[5].control)->GetValue());
    EXPECT_FALSE(static_cast<wxCheckBox*>(p.fields[6].control)->GetValue());
    EXPECT_EQ(static_cast<wxTextCtrl*>(r.pages[2].fields[0].control)->GetValue(), wxString::FromUTF8("Grüße"));

    // Saved again, the identity goes back unchanged.
    ASSERT_TRUE(again->Handler()->SaveInstance("trip2"));
    const std::string second = qtest::ReadBytes(incompleteDir + "/trip2.i");
    EXPECT_NE(second.find("<userName>jo</userName>\r\n"), std::string::npos);
    EXPECT_NE(second.find("<texteditNotes>first line\r\nsecond line</texteditNotes>"), std::string::npos);
    ftest::Close(again);
}

// Rules shown by this file: an unknown element is ignored; a text element whose name matches no
// field fills the first text field; radio text matches "Maybe" regardless of case; a list value
// with no match selects nothing; a check is set only by "1", not "true"; a surplus check element
// is dropped; and page 2 is not read because page 1 is absent.
TEST_F(InstanceRoundTrip, HandEditedValuesFollowTheMatchingRules) {
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<Forms>\r\n<instanceInfo>\r\n<formName>AllKinds</formName>\r\n"
        "</instanceInfo>\r\n<instanceData>\r\n<Page_0>\r\n"
        "<unknownThing>x</unknownThing>\r\n"
        "<texteditOther>goes to the first text field</texteditOther>\r\n"
        "<texteditNotes>second</texteditNotes>\r\n"
        "<selectColour>Red</selectColour>\r\n"
        "<rbContainerAnswer>maybe</rbContainerAnswer>\r\n"
        "<selectItem>Nothing like it</selectItem>\r\n"
        "<checkboxOne>true</checkboxOne>\r\n"
        "<checkboxTwo>1</checkboxTwo>\r\n"
        "<checkboxSurplus>1</checkboxSurplus>\r\n"
        "</Page_0>\r\n<Page_2>\r\n<texteditLast>skipped: page 1 is missing</texteditLast>\r\n</Page_2>\r\n"
        "</instanceData>\r\n</Forms>\r\n";
    ASSERT_TRUE(qtest::WriteBytes(incompleteDir + "/hand.i", file));
    FormTemplateFrame* form = Reopen(incompleteDir + "/hand.i");
    ASSERT_NE(form, nullptr);
    FormInstanceRecord& r = form->Handler()->record;
    FormPageRecord& p = r.pages[0];
    EXPECT_EQ(static_cast<wxTextCtrl*>(p.fields[0].control)->GetValue(), "goes to the first text field");
    EXPECT_EQ(static_cast<wxTextCtrl*>(p.fields[1].control)->GetValue(), "second");
    EXPECT_EQ(static_cast<wxComboBox*>(p.fields[2].control)->GetValue(), "Red");
    EXPECT_EQ(static_cast<wxRadioBox*>(p.fields[3].control)->GetStringSelection(), "Maybe");
    EXPECT_EQ(static_cast<wxListCtrl*>(p.fields[4].control)->GetSelectedItemCount(), 0);
    EXPECT_FALSE(static_cast<wxCheckBox*>(p.fields[5].control)->GetValue());
    EXPECT_TRUE(static_cast<wxCheckBox*>(p.fields[6].control)->GetValue());
    EXPECT_EQ(static_cast<wxTextCtrl*>(r.pages[2].fields[0].control)->GetValue(), "");
    ftest::Close(form);
}

TEST_F(InstanceRoundTrip, AnInstanceWhoseTemplateIsGoneOpensNothing) {
    // The file has a formName but no template named "Gone.t" in templatesDir. The open must fail,
    // name the missing file in why, and leave no top-level window behind.
    const std::string file = "<Forms><instanceInfo><formName>Gone</formName></instanceInfo></Forms>";
    ASSERT_TRUE(qtest::WriteBytes(incompleteDir + "/gone.i", file));
    wxString why;
    EXPECT_EQ(OpenInstanceForm(nullptr, incompleteDir + "/gone.i", templatesDir, incompleteDir, &why), nullptr);
    EXPECT_NE(why.Find("Gone.t"), wxNOT_FOUND) << why.utf8_string();
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

// One ReadInfo scenario. content nullptr means no file is written at all.
struct InfoCase {
    const char* name;
    const char* content;
    bool result;
    const char* message;   // start of the message shown, nullptr for none
    const char* formName;  // after reading ("" = untouched or empty)
    const char* userName;
};

// gtest calls this to print a parameter, so a failing case is shown by its name.
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class ReadInfoRules : public ::testing::TestWithParam<InfoCase> {};

// userName starts as "before", so a case expecting "before" proves that ReadInfo left that member
// untouched. wxTEST_DIALOG fails the test unless exactly the expected message box appears, and
// ToldUser must agree with whether one did.
TEST_P(ReadInfoRules, IdentityIsTakenAsTheFormatSays) {
    const InfoCase& c = GetParam();
    qtest::TempDir dir;
    const wxString path = dir.File("x.i");
    if (c.content) {
        ASSERT_TRUE(qtest::WriteBytes(path, c.content));
    }
    FormInstanceRecord r;
    r.userName = "before";
    FormInstanceReader reader;
    bool ok = false;
    if (c.message) {
        wxTEST_DIALOG(ok = reader.ReadInfo(&r, path),
                      ftest::ExpectMessage(c.message, "Error").AtStart());
        EXPECT_TRUE(reader.ToldUser());
    } else {
        ok = reader.ReadInfo(&r, path);
        EXPECT_FALSE(reader.ToldUser());
    }
    EXPECT_EQ(ok, c.result);
    EXPECT_EQ(r.formName, wxString(c.formName));
    EXPECT_EQ(r.userName, wxString(c.userName));
}

// Only unreadable files produce a message, and "empty" gets the "Invalid size" reason. A parsed
// file without identity elements returns false silently. collectDate or required alone counts as
// success without touching formName or userName. A later formName overrides an earlier one, and an
// empty userName element clears the member. instanceInfo is found below any root, and a truncated
// file that still opens with a root element gives up what it holds.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadInfoRules,
    ::testing::Values(
        InfoCase{"missing", nullptr, false, "Couldn't parse the file you chose:\n", "", "before"},
        InfoCase{"empty", "", false, "Couldn't parse the file you chose:\nInvalid size", "", "before"},
        InfoCase{"not_xml", "just words", false, "Couldn't parse the file you chose:\n", "", "before"},
        InfoCase{"no_info", "<Forms><other/></Forms>", false, nullptr, "", "before"},
        InfoCase{"unknown_only", "<Forms><instanceInfo><nick>n</nick></instanceInfo></Forms>", false, nullptr, "",
                 "before"},
        InfoCase{"date_only", "<Forms><instanceInfo><collectDate>2001-01-01</collectDate></instanceInfo></Forms>",
                 true, nullptr, "", "before"},
        InfoCase{"required_only", "<Forms><instanceInfo><required>1</required></instanceInfo></Forms>", true,
                 nullptr, "", "before"},
        InfoCase{"later_wins",
                 "<Forms><instanceInfo><formName>A</formName><userName/><formName>B</formName></instanceInfo></Forms>",
                 true, nullptr, "B", ""},
        InfoCase{"nested_deeper", "<Root><x><instanceInfo><formName>Deep</formName></instanceInfo></x></Root>", true,
                 nullptr, "Deep", "before"},
        InfoCase{"damaged_but_rooted", "<Forms><instanceInfo><formName>Half</formName><userName>u", true, nullptr,
                 "Half", "u"}),
    [](const ::testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

// A 3000-character comment makes the file larger than the other cases. Whatever ReadInfo does with
// the toolkit's logging while reading, the log must be enabled again afterwards.
TEST(ReadInfo, AReadOfALargeFileLeavesTheToolkitLogOn) {
    qtest::TempDir dir;
    std::string big = "<Forms><instanceInfo><formName>Big</formName></instanceInfo><!--";
    big += std::string(3000, 'x') + "--></Forms>";
    ASSERT_TRUE(qtest::WriteBytes(dir.File("big.i"), big));
    FormInstanceRecord r;
    FormInstanceReader reader;
    EXPECT_TRUE(reader.ReadInfo(&r, dir.File("big.i")));
    EXPECT_TRUE(wxLog::IsEnabled());
}

// An instance is refused by its size before a byte of it is read, naming the file; one of the largest
// size still opens. A 3 GB file is sparse: it takes no room on the disk, but read whole it would
// take 3 GB of memory.
TEST(ReadInfo, AnInstanceLargerThanAFormCanBeIsRefusedBeforeItIsRead) {
    qtest::TempDir dir;
    const std::string head = "<Forms><instanceInfo><formName>Big</formName></instanceInfo><!--";
    const std::string tail = "--></Forms>";
    const wxString largest = dir.File("largest.i");
    // The filler makes the file exactly kMaxInstanceBytes long, so the limit itself is accepted.
    ASSERT_TRUE(qtest::WriteBytes(largest, head + std::string(kMaxInstanceBytes - head.size() - tail.size(), 'x') + tail));
    FormInstanceRecord r;
    FormInstanceReader reader;
    EXPECT_TRUE(reader.ReadInfo(&r, largest));
    EXPECT_EQ(r.formName, "Big");

    // One byte over the limit, and 3 << 30 = 3221225472 bytes. Each must be refused with the
    // message naming the path.
    for (const uint64_t size : {uint64_t(kMaxInstanceBytes) + 1, uint64_t(3) << 30}) {
        SCOPED_TRACE(size);
        const wxString path = dir.File(wxString::Format("over-%llu.i", static_cast<unsigned long long>(size)));
        ASSERT_TRUE(qtest::WriteBytes(path, head));
        // truncate extends the small file to the given size with a hole, so no data has to be
        // written for the large cases.
        ASSERT_EQ(::truncate(path.utf8_str(), static_cast<off_t>(size)), 0);
        FormInstanceRecord over;
        bool ok = true;
        wxTEST_DIALOG(ok = reader.ReadInfo(&over, path),
                      ftest::ExpectMessage("Couldn't parse the file you chose:\n" + path +
                                               " is larger than 16 MB, the most a form instance may have",
                                           "Error")
                          .AtStart());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(reader.ToldUser());
        EXPECT_EQ(over.formName, "");
    }
    // ru_maxrss is in kilobytes on Linux, hence the factor 1024. A peak below 1 GiB, after the 16
    // MB file was read, shows that none of the 3 GB file was loaded.
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(static_cast<uint64_t>(usage.ru_maxrss) * 1024, uint64_t(1) << 30) << "peak memory: nothing of the 3 GB was read";
}

// Each test builds the required.xrc form saving into a fresh temp folder, and TearDown closes it.
// dir is declared before folder, so it is constructed first and folder's initializer can call
// dir.Path().
class SaveChecks : public ::testing::Test {
protected:
    void SetUp() override { form = ftest::BuildForm(ftest::Fixture("required.xrc"), &folder); }
    void TearDown() override { ftest::Close(form); }
    // The index is a field position on page 0. The cast holds only for the text fields this
    // fixture puts at the indexes used.
    wxTextCtrl* Text(int i) { return static_cast<wxTextCtrl*>(form->Handler()->record.pages[0].fields[i].control); }
    qtest::TempDir dir;
    wxString folder = dir.Path();
    FormTemplateFrame* form = nullptr;
};

TEST_F(SaveChecks, AnEmptyRequiredTextStopsTheSaveWithOneMessage) {
    FormInstanceHandler* h = form->Handler();
    // Field 2 is given text before the save so that the test can see whether the save read that
    // far.
    Text(2)->SetValue("read before? no");
    bool ok = true;
    wxTEST_DIALOG(ok = h->SaveInstance("first"),
                  ftest::ExpectMessage("Please complete all of the shaded fields", "Incomplete Form Error"));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(qtest::FileExists(dir.File("first.i")));
    // The save stops at the first empty required field (field 0), so field 2's text was never
    // copied into the record.
    EXPECT_EQ(h->record.pages[0].fields[2].value, "");  // fields after the empty one are not read

    Text(0)->SetValue(" ");  // a blank counts as filled
    wxTEST_DIALOG(ok = h->SaveInstance("first"),
                  ftest::ExpectMessage("Please complete all of the shaded fields", "Incomplete Form Error"));
    EXPECT_FALSE(ok);  // the CDATA "1" field is required too
    // With field 0 filled, the save reads on past it and copies field 2. It then stops at the next
    // empty required field, index 4.
    EXPECT_EQ(h->record.pages[0].fields[2].value, "read before? no");

    Text(4)->SetValue("x");
    EXPECT_TRUE(h->SaveInstance("first"));  // blank " 1", "0" then "1", "yes" and the combo's "1" do not count
    EXPECT_TRUE(qtest::FileExists(dir.File("first.i")));
}

TEST_F(SaveChecks, AFileThatCannotBeWrittenIsNotReportedAsSaved) {
    Text(0)->SetValue("a");
    Text(4)->SetValue("b");
    // A directory named "blocked.i" takes the file's place, so writing the instance must fail.
    ASSERT_TRUE(wxMkdir(dir.File("blocked.i")));
    bool ok = true;
    wxTEST_DIALOG(ok = form->Handler()->SaveInstance("blocked"),
                  ftest::ExpectMessage(wxString::Format("The form could not be saved as \"%s/blocked.i\":\n",
                                                        dir.Path()),
                                       "Error")
                      .AtStart());
    // The failed write returns false, and the message starts with the full target path. The
    // control keeps its text, so nothing typed is lost.
    EXPECT_FALSE(ok);
    EXPECT_EQ(Text(0)->GetValue(), "a");
}

} // namespace
