// The sample templates we ship: each opens as a form with its pages and fields, and a screenshot
// of every page is left in the build folder (forms_screens/) to look at.
#include "tests/forms/FormsTestSupport.h"

#include "core/FormInstanceFile.h"
#include "forms/FormInstanceHandler.h"
#include "forms/FormOpen.h"
#include "forms/FormTemplateFrame.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/radiobox.h>
#include <wx/scrolwin.h>
#include <wx/textctrl.h>
#include <wx/notebook.h>
#include <wx/xrc/xmlres.h>

#include <set>

namespace {

struct SampleCase {
    const char* file;
    int pages;
    int width, height;  // the frame's size as the template gives it
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.file; }

class SampleTemplates : public ::testing::TestWithParam<SampleCase> {};

TEST_P(SampleTemplates, OpenWithTheirFieldsAndLookRight) {
    const SampleCase& c = GetParam();
    qtest::CapturedLog log;
    const wxString shots = qtest::BinaryDir() + "/forms_screens";
    if (!wxDirExists(shots))
        wxMkdir(shots);
    qtest::TempDir dir;
    const wxString folder = dir.Path();
    FormIdentity who{"Sample", "jo", "ORG1", "1001"};
    wxString why;
    FormTemplateFrame* form = OpenTemplateForm(nullptr, ftest::SampleTemplate(c.file), who, folder, &why);
    ASSERT_NE(form, nullptr) << why.utf8_string();
    form->Move(0, 0);
    form->Show();
    ftest::FlushIdle();
    EXPECT_EQ(form->GetSize(), wxSize(c.width, c.height));

    const FormInstanceRecord& r = form->Handler()->record;
    ASSERT_EQ(r.pageCount, c.pages);
    std::set<int> kinds;
    for (int p = 0; p < r.pageCount; ++p) {
        EXPECT_GT(r.pages[p].fieldCount, 0) << "page " << p;
        for (int f = 0; f < r.pages[p].fieldCount; ++f) {
            const FormFieldRecord& field = r.pages[p].fields[f];
            kinds.insert(field.kind);
            // Named as its kind is saved, so that a saved form reads back into its fields.
            const char* tag = FieldKindTag(field.kind);
            EXPECT_TRUE(tag && field.name.StartsWith(tag)) << field.name.utf8_string();
            EXPECT_TRUE(field.control->IsShownOnScreen() || p > 0) << field.name.utf8_string();
        }
    }
    EXPECT_EQ(kinds.size(), 5u) << "every kind of field appears";

    // Scrolling pages can show what does not fit.
    for (const char* area : {"checksArea", "siteArea"}) {
        auto* scrolled = dynamic_cast<wxScrolledWindow*>(form->FindWindow(XRCID(area)));
        if (scrolled && c.height < 400) {
            EXPECT_GT(scrolled->GetVirtualSize().y, scrolled->GetClientSize().y) << area;
        }
    }
    // Every radio box starts with a choice made, so a required one is never empty.
    for (int p = 0; p < r.pageCount; ++p)
        for (int f = 0; f < r.pages[p].fieldCount; ++f)
            if (r.pages[p].fields[f].kind == FIELD_RADIO) {
                EXPECT_EQ(static_cast<wxRadioBox*>(r.pages[p].fields[f].control)->GetSelection(), 0);
            }

    auto* notebook = dynamic_cast<wxNotebook*>(form->FindWindow(XRCID("Form_notebook")));
    ASSERT_NE(notebook, nullptr);
    for (size_t p = 0; p < notebook->GetPageCount(); ++p) {
        notebook->SetSelection(p);
        ftest::FlushIdle();
        wxString name = c.file;
        name.Replace(".", "_");
        qtest::SaveWindowShot(form, wxString::Format("%s/%s_page%d.png", shots, name, int(p)));  // to look at
    }
    // Filled in, to see how entries look.
    notebook->SetSelection(0);
    for (int f = 0; f < r.pages[0].fieldCount; ++f) {
        const FormFieldRecord& field = r.pages[0].fields[f];
        if (field.kind == FIELD_TEXT)
            static_cast<wxTextCtrl*>(field.control)->SetValue("Entry " + field.name.Mid(8));
        else if (field.kind == FIELD_RADIO)
            static_cast<wxRadioBox*>(field.control)->SetSelection(1);
        else if (field.kind == FIELD_CHECK)
            static_cast<wxCheckBox*>(field.control)->SetValue(true);
        else if (field.kind == FIELD_COMBO)
            static_cast<wxComboBox*>(field.control)->SetSelection(0);
    }
    wxString name = c.file;
    name.Replace(".", "_");
    qtest::SaveWindowShot(form, wxString::Format("%s/%s_filled.png", shots, name));
    ftest::Close(form);
    for (const wxString& m : log.messages)
        ADD_FAILURE() << "toolkit said: " << m.utf8_string();
}

INSTANTIATE_TEST_SUITE_P(Server, SampleTemplates,
                         ::testing::Values(SampleCase{"SiteSurvey.t", 3, 560, 430},
                                           SampleCase{"SiteSurveyQVGA.xrc.t", 3, 240, 320},
                                           SampleCase{"EquipmentRoomCheck.t", 2, 520, 440}),
                         [](const ::testing::TestParamInfo<SampleCase>& info) {
                             wxString n = info.param.file;
                             n.Replace(".", "_");
                             return n.ToStdString();
                         });

// The device variant shares the form name of the full one, so its instances must reopen there:
// the same fields in the same order.
TEST(SampleTemplates, DeviceVariantHasTheFieldsOfTheFullForm) {
    FormTemplateFrame* full = ftest::BuildForm(ftest::SampleTemplate("SiteSurvey.t"));
    FormTemplateFrame* small = ftest::BuildForm(ftest::SampleTemplate("SiteSurveyQVGA.xrc.t"));
    const FormInstanceRecord& a = full->Handler()->record;
    const FormInstanceRecord& b = small->Handler()->record;
    ASSERT_EQ(a.pageCount, b.pageCount);
    for (int p = 0; p < a.pageCount; ++p) {
        ASSERT_EQ(a.pages[p].fieldCount, b.pages[p].fieldCount);
        for (int f = 0; f < a.pages[p].fieldCount; ++f) {
            EXPECT_EQ(a.pages[p].fields[f].name, b.pages[p].fields[f].name);
            EXPECT_EQ(a.pages[p].fields[f].kind, b.pages[p].fields[f].kind);
            EXPECT_EQ(a.pages[p].fields[f].required, b.pages[p].fields[f].required);
        }
    }
    ftest::Close(full);
    ftest::Close(small);
}

} // namespace
