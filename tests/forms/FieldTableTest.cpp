// The field table walk over small templates: which controls become fields, on which page, in
// which order, and which are required.
#include "tests/forms/FormsTestSupport.h"

#include "forms/FormInstanceHandler.h"
#include "forms/FormTemplateFrame.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <vector>

namespace {

// One parameter case: the fixture's base name, the value BuildFieldTable must return, the field
// names expected on each page in order, and names of controls the window must build but the walk
// must leave out.
struct WalkCase {
    const char* fixture;
    int found;                                     // BuildFieldTable's result
    std::vector<std::vector<const char*>> pages;   // field names, page by page
    std::vector<const char*> builtNotFields;       // controls the window has that are not fields
};

// gtest prints a parameter through this overload, so a failing case is named by its fixture
// instead of by a byte dump of the struct.
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.fixture; }

class FieldTableWalk : public ::testing::TestWithParam<WalkCase> {};

// Builds each fixture into a real frame, then checks that each page lists exactly the expected
// names in order, that each registered control is the window with that XRC id inside this frame,
// and that the slots after the last field are empty.
TEST_P(FieldTableWalk, RegistersExactlyTheControlsOnTheChain) {
    const WalkCase& c = GetParam();
    qtest::CapturedLog log;  // a template without notebook makes the toolkit log "not found"
    FormTemplateFrame* frame = ftest::BuildForm(ftest::Fixture(wxString(c.fixture) + ".xrc"));
    ASSERT_TRUE(frame->IsBuilt());
    // The frame's own handler already walked the template while building; its record is what the
    // checks below read.
    FormInstanceRecord& r = frame->Handler()->record;
    {
        // The result of the walk itself, on a second holder over the same window.
        FormInstanceHandler again;
        // A fresh handler over the same window shows the walk's return value, which the frame's
        // build does not expose, and must reach the same page count as the frame's record.
        ASSERT_TRUE(again.LoadTemplate(ftest::Fixture(wxString(c.fixture) + ".xrc")));
        again.SetFrame(frame);
        EXPECT_EQ(again.BuildFieldTable(), c.found);
        EXPECT_EQ(again.record.pageCount, r.pageCount);
    }
    // Asserted rather than expected, because the loop below indexes c.pages by every page of the
    // record.
    ASSERT_EQ(r.pageCount, static_cast<int>(c.pages.size()));
    for (int p = 0; p < r.pageCount; ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p);
        const auto& names = c.pages[p];
        // Asserted so that names[f] stays in range for every field the record holds.
        ASSERT_EQ(r.pages[p].fieldCount, static_cast<int>(names.size()));
        for (int f = 0; f < r.pages[p].fieldCount; ++f) {
            const FormFieldRecord& field = r.pages[p].fields[f];
            EXPECT_EQ(field.name, wxString(names[f]));
            ASSERT_NE(field.control, nullptr);
            // The id check shows the field is bound to the control of that name, not merely
            // labelled with it.
            EXPECT_EQ(field.control->GetId(), XRCID(names[f]));
            // Each control must belong to this frame, so that no field points into another open
            // window.
            EXPECT_EQ(wxGetTopLevelParent(field.control), frame);
        }
        // Slots past fieldCount, up to MAX_PAGE_FIELDS, must keep FIELD_NONE; the walk writes
        // nothing beyond its count.
        for (int f = r.pages[p].fieldCount; f < MAX_PAGE_FIELDS; ++f)
            EXPECT_EQ(r.pages[p].fields[f].kind, FIELD_NONE);
    }
    for (const char* name : c.builtNotFields) {
        // The control must exist, otherwise its absence from the fields would hold trivially and
        // prove nothing about the walk.
        wxWindow* w = frame->FindWindow(XRCID(name));
        EXPECT_NE(w, nullptr) << name << " was not built, so the case shows nothing";
        for (int p = 0; p < r.pageCount; ++p)
            for (int f = 0; f < r.pages[p].fieldCount; ++f)
                EXPECT_NE(r.pages[p].fields[f].name, wxString(name));
    }
    ftest::Close(frame);
}

// Builds names with a two-digit counter, e.g. Numbered("textedit", 24) gives "textedit00" to
// "textedit23". The strings live in a static vector so the returned pointers outlive the call; the
// reserve keeps them from moving while no more than 200 names are made in all.
std::vector<const char*> Numbered(const char* prefix, int count) {
    static std::vector<std::string> keep;
    std::vector<const char*> out;
    keep.reserve(200);
    for (int i = 0; i < count; ++i) {
        keep.push_back(wxString::Format("%s%02d", prefix, i).ToStdString());
        out.push_back(keep.back().c_str());
    }
    return out;
}

// Cases: thirty_fields stops at textedit23 while textedit24 and textedit29 are still built;
// seven_pages registers six pages and leaves P6 out; notebook_outside gives two empty pages; only
// no_notebook returns 0 and has no pages. Each test takes its fixture's name.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FieldTableWalk,
    ::testing::Values(
        WalkCase{"all_kinds", 1,
                 {{"texteditName", "texteditNotes", "selectColour", "rbContainerAnswer", "selectItem", "checkboxOne",
                   "checkboxTwo"},
                  {},
                  {"texteditLast"}},
                 {}},
        WalkCase{"level5_both", 1, {{"texteditA", "texteditB"}}, {}},
        WalkCase{"wrong_level2", 1, {{}}, {"texteditX"}},
        WalkCase{"wrong_level3", 1, {{}}, {"texteditX"}},
        WalkCase{"wrong_level6", 1, {{}}, {"texteditX"}},
        WalkCase{"wrong_level8", 1, {{}}, {"texteditX"}},
        WalkCase{"wrong_level8_box", 1, {{}}, {"texteditX"}},
        WalkCase{"too_high", 1, {{"texteditIn"}}, {"texteditHigh"}},
        WalkCase{"at_level5", 1, {{"texteditIn"}}, {"texteditLevel5"}},
        WalkCase{"too_deep", 1, {{}}, {"texteditDeep"}},
        WalkCase{"thirty_fields", 1, {Numbered("textedit", 24)}, {"textedit24", "textedit29"}},
        WalkCase{"seven_pages", 1,
                 {{"texteditP0"}, {"texteditP1"}, {"texteditP2"}, {"texteditP3"}, {"texteditP4"}, {"texteditP5"}},
                 {"texteditP6"}},
        WalkCase{"missing_name", 1, {{"texteditFirst", "texteditThird"}}, {}},
        WalkCase{"other_class", 1, {{"texteditOk"}}, {"texteditDup"}},
        WalkCase{"notebook_outside", 1, {{}, {}}, {"texteditInner"}},
        WalkCase{"no_notebook", 0, {}, {"texteditA"}}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.fixture); });

// The all_kinds first page holds two text controls, then a combo, a radio box, a list and two
// check boxes, in this order.
TEST(FieldTable, KindsFollowTheControlClasses) {
    FormTemplateFrame* frame = ftest::BuildForm(ftest::Fixture("all_kinds.xrc"));
    const FormPageRecord& page = frame->Handler()->record.pages[0];
    const int kinds[] = {FIELD_TEXT, FIELD_TEXT, FIELD_COMBO, FIELD_RADIO, FIELD_LIST, FIELD_CHECK, FIELD_CHECK};
    ASSERT_EQ(page.fieldCount, 7);
    for (int f = 0; f < 7; ++f)
        EXPECT_EQ(page.fields[f].kind, kinds[f]) << f;
    ftest::Close(frame);
}

// The required value is kept as the template writes it, with no trimming or reading as a number: "
// 1" keeps its space, "yes" stays a word, and a missing or empty entry gives "".
TEST(FieldTable, OnlyTheFirstRequiredChildWithExactlyOneCounts) {
    FormTemplateFrame* frame = ftest::BuildForm(ftest::Fixture("required.xrc"));
    const FormPageRecord& page = frame->Handler()->record.pages[0];
    struct { const char* name; const char* required; } expected[] = {
        {"texteditOne", "1"}, {"texteditBlank", " 1"}, {"texteditEmpty", ""}, {"texteditSecond", "0"},
        {"texteditCdata", "1"}, {"texteditWord", "yes"}, {"texteditNone", ""}, {"selectRequired", "1"},
    };
    ASSERT_EQ(page.fieldCount, 8);
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(page.fields[f].name, wxString(expected[f].name));
        EXPECT_EQ(page.fields[f].required, wxString(expected[f].required)) << expected[f].name;
    }
    ftest::Close(frame);
}

TEST(FieldTable, WithoutNotebookTheFormHasNoPages) {
    qtest::CapturedLog log;
    FormTemplateFrame* frame = ftest::BuildForm(ftest::Fixture("no_notebook.xrc"));
    // Lacking a notebook still yields a built window; only the page table stays empty.
    EXPECT_TRUE(frame->IsBuilt());
    EXPECT_EQ(frame->Handler()->record.pageCount, 0);
    ftest::Close(frame);
}

// Each holder looks only at its own template: two forms open at once keep their own frames and
// fields, and nothing is put into the toolkit's global resource.
TEST(FieldTable, TwoOpenFormsKeepTheirOwnTemplates) {
    FormTemplateFrame* a = ftest::BuildForm(ftest::Fixture("level5_both.xrc"));
    FormTemplateFrame* b = ftest::BuildForm(ftest::Fixture("missing_name.xrc"));
    // Each form reads its first field from its own template, although both are open at once.
    EXPECT_EQ(a->Handler()->record.pages[0].fields[0].name, "texteditA");
    EXPECT_EQ(b->Handler()->record.pages[0].fields[0].name, "texteditFirst");
    EXPECT_NE(b->FindWindow(XRCID("texteditFirst")), nullptr);
    // Form b holds no control of form a, so the two builds share no windows.
    EXPECT_EQ(b->FindWindow(XRCID("texteditA")), nullptr);
    {
        // The lookup of an absent node is captured here so it stays out of the test output.
        qtest::CapturedLog quiet;
        // No Form_frame sits in the toolkit's global resource: templates stay with their holders.
        EXPECT_EQ(wxXmlResource::Get()->GetResourceNode("Form_frame"), nullptr);
    }
    // Closing a before c is built, and b only after that, shows that building or closing one form
    // leaves the others whole; c still gets its 24 fields.
    ftest::Close(a);
    FormTemplateFrame* c = ftest::BuildForm(ftest::Fixture("thirty_fields.xrc"));
    EXPECT_EQ(c->Handler()->record.pages[0].fieldCount, 24);
    ftest::Close(b);
    ftest::Close(c);
}

// One refused template file and a piece of the text the refusal must give.
struct LoadCase {
    const char* file;
    const char* reason;  // part of the reason given
};

class TemplateLoad : public ::testing::TestWithParam<LoadCase> {};

// A refused load returns false, gives a reason holding the expected text, and leaves the holder
// with no template and no Form_frame node.
TEST_P(TemplateLoad, RefusesWhatCannotBeAForm) {
    qtest::CapturedLog log;
    FormInstanceHandler holder;
    wxString why;
    EXPECT_FALSE(holder.LoadTemplate(ftest::Fixture(GetParam().file), &why));
    EXPECT_NE(why.Find(GetParam().reason), wxNOT_FOUND) << why.utf8_string();
    EXPECT_FALSE(holder.HasTemplate());
    EXPECT_EQ(holder.GetResourceNode("Form_frame"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, TemplateLoad,
                         ::testing::Values(LoadCase{"missing.xrc", "does not exist"},
                                           LoadCase{"broken.xrc", "not a valid XML file"},
                                           LoadCase{"not_resource.xrc", "not an XML resource"},
                                           LoadCase{"no_form_frame.xrc", "\"Form_frame\""},
                                           // Loaded, these would put a window into its own sizer.
                                           LoadCase{"stray_list_column.xrc", "list part (\"listcol\") outside a list"},
                                           LoadCase{"stray_list_item.xrc", "list part (\"listitem\") outside a list"}),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                             // gtest test names allow only letters, digits and underscores, so
                             // "missing.xrc" becomes "missing_xrc".
                             wxString n = info.param.file;
                             n.Replace(".", "_");
                             return n.ToStdString();
                         });

// A folder and a zero-byte file are both refused; only the file's reason is pinned down, as
// invalid XML.
TEST(TemplateLoad, AFolderOrAnUnreadableFileIsRefused) {
    qtest::TempDir dir;
    FormInstanceHandler holder;
    wxString why;
    EXPECT_FALSE(holder.LoadTemplate(dir.Path(), &why));
    EXPECT_FALSE(why.empty());
    const wxString empty = dir.File("empty.t");
    ASSERT_TRUE(qtest::WriteBytes(empty, ""));
    qtest::CapturedLog log;
    EXPECT_FALSE(holder.LoadTemplate(empty, &why));
    EXPECT_NE(why.Find("not a valid XML file"), wxNOT_FOUND);
}

// A failed load does not use up the holder: after "missing.xrc" fails, the first successful load
// is kept, and a second one is refused with a reason naming "already", leaving the path unchanged.
TEST(TemplateLoad, AHolderTakesOneTemplateOnly) {
    auto* holder = new FormInstanceHandler();
    wxString why;
    EXPECT_FALSE(holder->LoadTemplate(ftest::Fixture("missing.xrc"), &why));
    ASSERT_TRUE(holder->LoadTemplate(ftest::Fixture("level5_both.xrc")));
    EXPECT_FALSE(holder->LoadTemplate(ftest::Fixture("missing_name.xrc"), &why));
    EXPECT_NE(why.Find("already"), wxNOT_FOUND);
    EXPECT_EQ(holder->TemplatePath(), ftest::Fixture("level5_both.xrc"));
    // The frame is built from the holder's first template, so texteditA is the first field and
    // nothing of missing_name.xrc appears.
    auto* frame = new FormTemplateFrame(nullptr, holder);
    ASSERT_TRUE(frame->IsBuilt());
    EXPECT_EQ(holder->record.pages[0].fields[0].name, "texteditA");
    EXPECT_EQ(frame->FindWindow(XRCID("texteditFirst")), nullptr);
    ftest::Close(frame);
}

TEST(TemplateLoad, AHolderWithoutTemplateGivesAnEmptyWindow) {
    auto* frame = new FormTemplateFrame(nullptr, new FormInstanceHandler());
    // Without a template, the frame exists but reports that it was not built.
    EXPECT_FALSE(frame->IsBuilt());
    ftest::Close(frame);
}

TEST(FieldTable, ClearPageEmptiesTextAndUnticksChecksOfThatPageOnly) {
    FormTemplateFrame* frame = ftest::BuildForm(ftest::Fixture("all_kinds.xrc"));
    FormInstanceHandler* h = frame->Handler();
    FormPageRecord& p0 = h->record.pages[0];
    static_cast<wxTextCtrl*>(p0.fields[0].control)->SetValue("typed");
    static_cast<wxCheckBox*>(p0.fields[5].control)->SetValue(true);
    auto* last = static_cast<wxTextCtrl*>(h->record.pages[2].fields[0].control);
    last->SetValue("other page");
    // All_kinds has three pages, so -1, 3 and 7 are out of range and each call must leave every
    // field untouched.
    for (int bad : {-1, 3, 7})
        h->ClearPage(bad);
    EXPECT_EQ(static_cast<wxTextCtrl*>(p0.fields[0].control)->GetValue(), "typed");
    // Field 0 is text and field 5 a check box on page 0, per the kinds list above; clearing page 0
    // must leave page 2's text as it was.
    h->ClearPage(0);
    EXPECT_EQ(static_cast<wxTextCtrl*>(p0.fields[0].control)->GetValue(), "");
    EXPECT_FALSE(static_cast<wxCheckBox*>(p0.fields[5].control)->GetValue());
    EXPECT_EQ(last->GetValue(), "other page");
    ftest::Close(frame);
}

} // namespace
