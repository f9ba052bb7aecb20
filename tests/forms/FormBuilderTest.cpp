// The form builder and the template check agree on what a form may hold: the toolkit gets a builder for
// every class of core/TemplateRules.h and for none other, and an ordinary form of 6 pages of 24 fields
// opens with all its fields.
#include "tests/forms/FormsTestSupport.h"

#include "core/TemplateRules.h"
#include "forms/FormInstanceHandler.h"
#include "forms/FormOpen.h"
#include "forms/FormTemplateFrame.h"
#include "tests/support/HostileTemplates.h"

#include <wx/frame.h>
#include <wx/xml/xml.h>

#include <wx/sstream.h>

#include <memory>

namespace {

// Two items, for the controls that show a list of choices.
std::string Items() { return "<content><item>A</item><item>B</item></content>"; }

// What each window class needs to be built as a form would have it.
std::string Inside(const std::string& cls) {
    // Each class gets the least content it needs to be built as a form has it: a notebook a page
    // holding a panel, a list control report style with one column and one item, choice controls
    // two items, bitmap controls a stock image, the HTML window escaped markup.
    if (cls == "wxNotebook")
        return "<object class=\"notebookpage\"><label>p</label><object class=\"wxPanel\"/></object>";
    if (cls == "wxListCtrl")
        return "<style>wxLC_REPORT</style><object class=\"listcol\"><text>c</text></object>"
               "<object class=\"listitem\"><text>i</text></object>";
    if (cls == "wxComboBox" || cls == "wxChoice" || cls == "wxListBox" || cls == "wxCheckListBox" ||
        cls == "wxRadioBox")
        return Items();
    if (cls == "wxStaticBitmap" || cls == "wxBitmapButton")
        return "<bitmap stock_id=\"wxART_HELP\"/>";
    if (cls == "wxHtmlWindow")
        return "<htmlcode>&lt;b&gt;x&lt;/b&gt;</htmlcode>";
    return std::string();
}

// No class of the rules lacks a builder; then one sizer item per window class of the rules, named
// "built" plus the class, goes into a single framed template, which must open with every one of
// them found.
TEST(FormBuilder, BuildsEveryClassAFormMayHoldAndNoOther) {
    EXPECT_TRUE(FormInstanceHandler::ClassesWithoutBuilder().empty());

    qtest::CapturedLog log;
    std::string items;
    std::vector<std::string> names;
    for (const templaterules::Class& c : templaterules::Classes()) {
        // Non-window classes and wxFrame get no item in the sizer.
        if (!c.window || c.name == "wxFrame")
            continue;
        names.push_back("built" + c.name);
        items += "<object class=\"sizeritem\"><object class=\"" + c.name + "\" name=\"built" + c.name + "\">" +
                 Inside(c.name) + "</object></object>";
    }
    // Guards against an empty or shrunken class list, which would make the lookups below pass with
    // nothing checked.
    ASSERT_GT(names.size(), 20u);
    qtest::TempDir dir;
    ASSERT_TRUE(qtest::WriteBytes(dir.File("All.t"),
                                  qtest::FramedTemplate("<object class=\"wxPanel\"><object class=\"wxBoxSizer\">"
                                                        "<orient>wxVERTICAL</orient>" + items +
                                                        "<object class=\"spacer\"><size>4,4</size></object>"
                                                        "</object></object>")));
    FormIdentity who{"All", "jo", "ORG1", "1001"};
    wxString why;
    FormTemplateFrame* form = OpenTemplateForm(nullptr, dir.File("All.t"), who, dir.Path(), &why);
    ASSERT_NE(form, nullptr) << why;
    form->Show();
    // The form is shown and idle events are run before the lookups.
    ftest::FlushIdle();
    for (const std::string& name : names)
        EXPECT_NE(form->FindWindow(wxXmlResource::GetXRCID(name)), nullptr) << name;
    ftest::Close(form);

    // Handed in without the check, a class the check would refuse is not built either.
    auto doc = std::make_unique<wxXmlDocument>();
    // This document goes straight to the holder without passing the template check: the button is
    // a class the form may hold, the tree control one it may not.
    wxStringInputStream stream(qtest::FramedTemplate("<object class=\"wxTreeCtrl\" name=\"tree\"/>"
                                                     "<object class=\"wxButton\" name=\"button\"><label>b</label>"
                                                     "</object>"));
    ASSERT_TRUE(doc->Load(stream));
    FormInstanceHandler holder;
    // After release the test no longer deletes the document; it is handed to the holder.
    ASSERT_TRUE(holder.LoadDocument(doc.release(), "unchecked"));
    auto* frame = new wxFrame;
    ASSERT_TRUE(holder.LoadFrame(frame, nullptr, "Form_frame"));
    EXPECT_NE(frame->FindWindow(wxXmlResource::GetXRCID("button")), nullptr);
    EXPECT_EQ(frame->FindWindow(wxXmlResource::GetXRCID("tree")), nullptr);
    // The skipped class must appear in the log, so the refusal is reported and not silent.
    EXPECT_TRUE(log.Contains("wxTreeCtrl"));
    // Destroy on a top-level window is deferred, so idle events are run before the test ends to
    // carry it out.
    frame->Destroy();
    ftest::FlushIdle();
}

// As large a form as a form may be: 6 pages of 24 fields of every kind, each beside its label.
std::string OrdinaryForm() {
    // Field f of page p gets the id "p_f" and a control picked by f % 5; over 24 fields that gives
    // five each of text, combo, radio box and list control and four check boxes, e.g. field 23 of
    // page 2 is list "select2_23".
    std::string pages;
    for (int p = 0; p < 6; ++p) {
        std::string fields;
        for (int f = 0; f < 24; ++f) {
            const std::string id = std::to_string(p) + "_" + std::to_string(f);
            std::string control;
            switch (f % 5) {
            case 0: control = "<object class=\"wxTextCtrl\" name=\"textedit" + id + "\"><required>1</required></object>"; break;
            case 1: control = "<object class=\"wxComboBox\" name=\"select" + id + "\">" + Items() + "</object>"; break;
            case 2: control = "<object class=\"wxRadioBox\" name=\"rbContainer" + id + "\"><label>r</label>" + Items() +
                              "</object>"; break;
            case 3: control = "<object class=\"wxListCtrl\" name=\"select" + id + "\"><style>wxLC_REPORT</style>"
                              "<object class=\"listcol\"><text>c</text></object>"
                              "<object class=\"listitem\"><text>One</text></object></object>"; break;
            default: control = "<object class=\"wxCheckBox\" name=\"checkbox" + id + "\"><label>c</label></object>"; break;
            }
            // Each field is a label item followed by an expanding control item; the two-column
            // grid below puts each label beside its control.
            fields += "<object class=\"sizeritem\"><object class=\"wxStaticText\"><label>Field " + id +
                      "</label></object></object><object class=\"sizeritem\"><flag>wxEXPAND</flag>" + control + "</object>";
        }
        // Each page nests a panel, a vertical sizer, a scrolled window, a one-column grid and a
        // two-column grid with a growing second column, where the fields sit.
        pages += "<object class=\"notebookpage\"><label>Page " + std::to_string(p) +
                 "</label><object class=\"wxPanel\"><object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>"
                 "<object class=\"sizeritem\"><option>1</option><flag>wxEXPAND</flag>"
                 "<object class=\"wxScrolledWindow\"><scrollrate>0,10</scrollrate>"
                 "<object class=\"wxFlexGridSizer\"><cols>1</cols><object class=\"sizeritem\"><flag>wxEXPAND</flag>"
                 "<object class=\"wxFlexGridSizer\"><cols>2</cols><growablecols>1</growablecols>" + fields +
                 "</object></object></object></object></object></object></object></object>";
    }
    // The frame holds the notebook named Form_notebook with the six pages, and a Done button below
    // it.
    return qtest::FramedTemplate("<title>Ordinary</title><size>600,500</size>"
                                 "<object class=\"wxPanel\"><object class=\"wxBoxSizer\"><orient>wxVERTICAL</orient>"
                                 "<object class=\"sizeritem\"><option>1</option><flag>wxEXPAND</flag>"
                                 "<object class=\"wxNotebook\" name=\"Form_notebook\">" + pages +
                                 "</object></object><object class=\"sizeritem\"><object class=\"wxButton\" "
                                 "name=\"DoneButton\"><label>Done</label></object></object></object></object>");
}

TEST(FormBuilder, OpensAnOrdinaryFormOfSixPagesOfTwentyFourFields) {
    qtest::TempDir dir;
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Ordinary.t"), OrdinaryForm()));
    FormIdentity who{"Ordinary", "jo", "ORG1", "1001"};
    wxString why;
    FormTemplateFrame* form = OpenTemplateForm(nullptr, dir.File("Ordinary.t"), who, dir.Path(), &why);
    ASSERT_NE(form, nullptr) << why;
    const FormInstanceRecord& r = form->Handler()->record;
    // Every page must report all 24 of its fields: none dropped for size, class or nesting.
    ASSERT_EQ(r.pageCount, 6);
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(r.pages[p].fieldCount, 24) << "page " << p;
    ftest::Close(form);
}

} // namespace
