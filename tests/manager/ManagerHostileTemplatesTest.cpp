// Opening templates that would crash or freeze the program from the forms manager: each is refused with
// a message that names what it breaks (and the limit), no form window opens, and the manager goes on.
#include "tests/manager/ManagerFixture.h"

#include "forms/FormTemplateFrame.h"
#include "tests/support/HostileTemplates.h"

using namespace mtest;

namespace {

// This subclass gives the hostile-template cases their own test name while reusing the manager
// fixture.
class ManagerHostileTemplatesTest : public ManagerTest {};

// Reads a kept regression template from the hostile-templates folder of the source tree.
std::string Kept(const char* name) {
    return qtest::ReadBytes(qtest::SourceDir() + "/" + qtest::kHostileTemplatesFolder + "/" + name);
}

// Counts the form windows among the manager's children, skipping any that are already being
// deleted, because a destroyed window can stay in the child list until it is actually deleted.
size_t FormWindows(wxWindow* manager) {
    size_t n = 0;
    for (wxWindow* child : manager->GetChildren())
        n += dynamic_cast<FormTemplateFrame*>(child) && !child->IsBeingDeleted() ? 1 : 0;
    return n;
}

// Each case pairs a file name with its bytes and the words its refusal must contain; some bytes
// come from kept files, others are built by helpers.
TEST_F(ManagerHostileTemplatesTest, EachIsRefusedWithItsReasonAndNoFormOpens) {
    struct Case {
        const char* file;
        std::string bytes;
        const char* words;
    } cases[] = {
        {"Subclass.t", Kept("regress-subclass.t"), "asks for a class of its own (subclass=\"wxBitmap\")"},
        {"Deep.t", qtest::DeeplyNestedTemplate(), "deeper than 64 levels"},
        {"Panels.t", qtest::NestedPanelsTemplate(), "deeper than 64 levels"},
        {"Cycle.t", Kept("regress-ref-cycle.t"), "refers to itself in a circle"},
        {"Nowhere.t", Kept("regress-ref-without-name.t"), "refers to an object it does not hold"},
        {"FanOut.t", Kept("regress-ref-fan-out.t"), "more than 4000 objects"},
        {"Chain.t", Kept("regress-ref-chain-depth.t"), "deeper than 64 levels"},
        {"Entities.t", Kept("regress-doctype-entity.t"), "document type"},
        {"Pipe.t", Kept("regress-picture-outside.t"), "names a file outside the templates folder"},
        {"Huge.t", qtest::PaddedTemplate(5 * 1024 * 1024), "larger than 4 MB, the most a form template may have"},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(qtest::WriteBytes(Templates(c.file), c.bytes)) << c.file;
    ManageFormsFrame* frame = NewManager();
    for (const Case& c : cases) {
        Select(frame->templatesList, c.file);
        // The message must begin with the quoted template path; the reason is checked afterwards
        // against the stored text, because ExpectMessage matches only one string.
        wxTEST_DIALOG(Click(frame->openButton), ExpectMessage(wxOK, "The form template \"" + Templates(c.file) + "\""));
        EXPECT_TRUE(ExpectMessage::lastText().Contains(c.words)) << c.file << ": " << ExpectMessage::lastText();
        EXPECT_EQ(FormWindows(frame), 0u) << c.file;
    }
    // The manager still opens a good template afterwards.
    ASSERT_TRUE(qtest::WriteBytes(Templates("Good.t"), qtest::GoodTemplate()));
    // Good.t is written after the lists were filled, so they are read again before it is selected.
    frame->RefreshLists();
    Select(frame->templatesList, "Good.t");
    Click(frame->openButton);
    EXPECT_EQ(FormWindows(frame), 1u);
}

} // namespace
