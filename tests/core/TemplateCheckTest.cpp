// The template check: what it refuses and why, how little it reads of what it refuses, and that the tree
// it builds is the one the toolkit's own parser makes of the same file.
#include "core/Messages.h"
#include "core/TemplateCheck.h"
#include "tests/support/HostileTemplates.h"
#include "tests/support/TemplateBytes.h"
#include "tests/support/TestSupport.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <sys/stat.h>

#include <map>

namespace {

namespace limits = templatelimits;
using qtest::GoodTemplate;
using qtest::Repeat;

// Every template below starts with this prolog and an opened resource element; Framed and the
// hand-built rows close the resource themselves.
const char kHead[] = "<?xml version=\"1.0\"?>\n<resource version=\"2.5.3.0\">\n";
// Only a wxFrame named Form_frame at the resource's top level counts as the form. The table
// refuses a panel of that name, and this frame nested inside another object, as NoFormFrame.
const char kFrame[] = "<object class=\"wxFrame\" name=\"Form_frame\">";

// A template whose frame holds body.
std::string Framed(const std::string& body, const std::string& after = "") {
    // The frame is closed before after, so after sits at the top level beside the frame. That is
    // where the id-range, reference-target and picture-resource rows put their objects.
    // Framed("<x/>") gives kHead, kFrame, "<x/>", then "</object></resource>\n".
    return kHead + std::string(kFrame) + body + "</object>" + after + "</resource>\n";
}

// Gives n opening tags and then n closing tags, so the result adds n levels of nesting wherever it
// is placed.
std::string Nested(const std::string& open, const std::string& close, int n) {
    return Repeat(open, n) + Repeat(close, n);
}

// Puts the optional outputs in the order these tests pass them. consumed receives how many bytes
// the check read, tree receives the document it built, and stop can cancel the check before it
// ends.
TemplateCheck CheckBytes(const std::string& bytes, size_t* consumed = nullptr, wxXmlDocument* tree = nullptr,
                         const std::atomic<bool>* stop = nullptr) {
    return qtest::CheckTemplateBytes(bytes, tree, stop, nullptr, consumed);
}

// One row of the table. The defaults, limit 0 and an empty detail, tell the test body to leave
// those fields unchecked, so a row names a limit or detail only where its problem carries one.
struct CheckCase {
    const char* what;
    std::string doc;
    TemplateProblem problem;
    uint64_t limit = 0;
    const char* detail = "";
};
// gtest prints a failing parameter through this, so a row shows by its description instead of its
// document, which can run to megabytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

class TemplateCheckTest : public ::testing::TestWithParam<CheckCase> {};

const std::string kPanel = "<object class=\"wxPanel\">";
const std::string kEnd = "</object>";

TEST_P(TemplateCheckTest, RefusesWhatNoFormTemplateMayHoldAndSaysWhichLimit) {
    const CheckCase& c = GetParam();
    const TemplateCheck check = CheckBytes(c.doc);
    // The problem's message text is printed too, so a failure shows what the user would have been
    // told.
    EXPECT_EQ(check.problem, c.problem) << c.what << ": " << TemplateProblemText(check).utf8_string();
    if (c.limit) {
        EXPECT_EQ(check.limit, c.limit) << c.what;
    }
    if (*c.detail) {
        EXPECT_EQ(check.detail, wxString::FromUTF8(c.detail)) << c.what;
    }
}


// Framed adds the resource and the frame. So kMaxDepth - 2 nested panels make exactly kMaxDepth
// levels and pass, while kMaxDepth - 1 nested elements make one level more and are refused. The
// refused row nests plain elements, not objects, so every element counts as a level. Likewise
// kMaxObjects - 1 panels plus the frame are kMaxObjects objects and pass, while kMaxObjects panels
// plus the frame are one over.
const CheckCase kCases[] = {
    {"a good template", GoodTemplate(), TemplateProblem::None},
    {"no XML", "this is not xml", TemplateProblem::NotXml},
    {"nothing at all", "", TemplateProblem::NotXml},
    {"XML cut off", GoodTemplate().substr(0, 200), TemplateProblem::NotXml},
    {"a web page", "<html><body>No such form</body></html>", TemplateProblem::NotResource},
    {"a resource without the frame", std::string(kHead) + "<object class=\"wxPanel\" name=\"Other\"/></resource>",
     TemplateProblem::NoFormFrame},
    {"a frame of another class", std::string(kHead) + "<object class=\"wxPanel\" name=\"Form_frame\"/></resource>",
     TemplateProblem::NoFormFrame},
    {"the frame below the top level",
     std::string(kHead) + "<object class=\"wxPanel\" name=\"P\">" + kFrame + "</object></object></resource>",
     TemplateProblem::NoFormFrame},
    {"a control that asks for a class of its own",
     Framed("<object class=\"wxTextCtrl\" name=\"texteditA\" subclass=\"wxBitmap\"/>"), TemplateProblem::Subclass, 0,
     "wxBitmap"},
    {"subclass on any element", Framed("<size subclass=\"wxMemoryDC\">1,1</size>"), TemplateProblem::Subclass, 0,
     "wxMemoryDC"},
    {"an id range", Framed("", "<ids-range name=\"R\"><size>2</size></ids-range>"), TemplateProblem::IdRange, 0,
     "ids-range"},
    {"a name of an id range", Framed("<object class=\"wxButton\" name=\"R[1]\"/>"), TemplateProblem::IdRange, 0,
     "R[1]"},
    {"a document type", "<!DOCTYPE resource>\n" + GoodTemplate(), TemplateProblem::DocumentType},
    {"64 levels of elements", Framed(Nested(kPanel, kEnd, limits::kMaxDepth - 2)), TemplateProblem::None},
    {"65 levels of elements", Framed(Nested("<a>", "</a>", limits::kMaxDepth - 1)), TemplateProblem::TooDeep,
     limits::kMaxDepth},
    {"4000 objects", Framed(Repeat("<object class=\"wxPanel\"/>", limits::kMaxObjects - 1)), TemplateProblem::None},
    {"4001 objects", Framed(Repeat("<object class=\"wxPanel\"/>", limits::kMaxObjects)),
     TemplateProblem::TooManyObjects, limits::kMaxObjects},
    {"100001 nodes", Framed(Repeat("<title/>", limits::kMaxNodes - 2)), TemplateProblem::TooManyNodes,
     limits::kMaxNodes},
    {"a tag over 16 KB", Framed("<a b=\"" + std::string(limits::kMaxTagBytes, 'x') + "\"/>"),
     TemplateProblem::TagTooLong, limits::kMaxTagBytes},
    {"a text over 16 KB is no tag",
     Framed("<object class=\"wxHtmlWindow\"><htmlcode>" + std::string(4 * limits::kMaxTagBytes, 'x') +
            "</htmlcode></object>"),
     TemplateProblem::None},
    {"a '>' inside a quoted value ends no tag",
     Framed("<a b=\"" + std::string(limits::kMaxTagBytes / 2, '>') + "\" c=\"" + std::string(limits::kMaxTagBytes / 2, 'x') + "\"/>"),
     TemplateProblem::TagTooLong},
    {"a text over 256 KB", Framed("<title>" + std::string(limits::kMaxTextBytes + 1, 'x') + "</title>"),
     TemplateProblem::TextTooLong, limits::kMaxTextBytes},
    {"a comment over 256 KB", Framed("<!--" + std::string(limits::kMaxTextBytes + 1, 'x') + "-->"),
     TemplateProblem::TextTooLong, limits::kMaxTextBytes},
    {"a CDATA section over 256 KB", Framed("<a><![CDATA[" + std::string(limits::kMaxTextBytes + 1, '<') + "]]></a>"),
     TemplateProblem::TextTooLong, limits::kMaxTextBytes},
    {"texts of 256 KB between tags",
     Framed(Repeat("<title>x" + std::string(limits::kMaxTextBytes - 9, ' ') + "</title>", 3)), TemplateProblem::None},
    {"4 MB", qtest::PaddedTemplate(limits::kMaxBytes), TemplateProblem::None},
    {"4 MB and a byte", qtest::PaddedTemplate(limits::kMaxBytes + 1), TemplateProblem::TooLarge, limits::kMaxBytes},
    {"a reference to an object",
     Framed("<object_ref ref=\"Shared\"/>", "<object class=\"wxPanel\" name=\"Shared\"/>"), TemplateProblem::None},
    {"a reference to nothing", Framed("<object_ref ref=\"Nowhere\"/>"), TemplateProblem::RefToNothing, 0, "Nowhere"},
    {"a reference without a name", Framed("<object_ref/>"), TemplateProblem::RefToNothing},
    {"two panels pointing at each other",
     Framed("<object class=\"wxPanel\" name=\"A\"><object_ref ref=\"B\"/></object>",
            "<object class=\"wxPanel\" name=\"B\"><object_ref ref=\"A\"/></object>"),
     TemplateProblem::RefCycle},
    {"a reference to itself", Framed("<object_ref name=\"A\" ref=\"A\"/>"), TemplateProblem::RefCycle, 0, "A"},
    {"a reference to the object it stands in",
     Framed("<object class=\"wxPanel\" name=\"A\"><object class=\"wxPanel\"><object_ref ref=\"A\"/></object></object>"),
     TemplateProblem::RefCycle, 0, "A"},
    {"references that repeat past the object limit",
     Framed("<object_ref ref=\"P0\"/>",
            [] {
                std::string s;
                for (int i = 0; i < 12; ++i)
                    s += "<object class=\"wxPanel\" name=\"P" + std::to_string(i) + "\"><object_ref ref=\"P" +
                         std::to_string(i + 1) + "\"/><object_ref ref=\"P" + std::to_string(i + 1) + "\"/></object>";
                return s + "<object class=\"wxPanel\" name=\"P12\"/>";
            }()),
     TemplateProblem::TooManyObjects, limits::kMaxObjects},
    {"references that nest past the depth limit",
     Framed("<object_ref ref=\"C0\"/>",
            [] {
                // Each Ci wraps its reference to C(i+1) in 20 panels, so written out, no element
                // sits deeper than about two dozen levels. Following the chain from C0 to C4
                // stacks Ci plus 20 panels four times, 84 levels on top of the resource and frame,
                // past kMaxDepth. Depth is measured through the references.
                std::string s;
                for (int i = 0; i < 4; ++i)
                    s += "<object class=\"wxPanel\" name=\"C" + std::to_string(i) + "\">" + Repeat(kPanel, 20) +
                         "<object_ref ref=\"C" + std::to_string(i + 1) + "\"/>" + Repeat(kEnd, 20) + "</object>";
                return s + "<object class=\"wxPanel\" name=\"C4\"/>";
            }()),
     TemplateProblem::TooDeep, limits::kMaxDepth},
    {"a list column in a list", Framed("<object class=\"wxListCtrl\" name=\"selectA\"><object class=\"listcol\"/></object>"),
     TemplateProblem::None},
    {"a list column in a sizer",
     Framed("<object class=\"wxBoxSizer\"><object class=\"sizeritem\"><object class=\"listcol\"/></object></object>"),
     TemplateProblem::StrayListPart, 0, "listcol"},
    {"a list entry in a panel", Framed("<object class=\"wxPanel\"><object class=\"listitem\"/></object>"),
     TemplateProblem::StrayListPart, 0, "listitem"},
    {"a reference to a list column, in a sizer",
     Framed("<object class=\"wxListCtrl\"><object class=\"listcol\" name=\"C\"/></object>"
            "<object class=\"sizeritem\"><object_ref ref=\"C\"/></object>"),
     TemplateProblem::StrayListPart, 0, "listcol"},
    {"a reference that takes the class of a list column",
     Framed("<object class=\"wxPanel\" name=\"P\"/><object class=\"sizeritem\"><object_ref ref=\"P\" class=\"listcol\"/></object>"),
     TemplateProblem::StrayListPart, 0, "listcol"},
    {"a reference to a list column, in a list",
     Framed("<object class=\"wxListCtrl\"><object class=\"listcol\" name=\"C\"/></object>"
            "<object class=\"wxListCtrl\"><object_ref ref=\"C\"/></object>"),
     TemplateProblem::None},
    {"a picture beside the template",
     Framed("<object class=\"wxStaticBitmap\"><bitmap>logo.png</bitmap></object>"
            "<object class=\"wxBitmapButton\"><bitmap stock_id=\"wxART_HELP\"/><pressed>img/down.png</pressed></object>"),
     TemplateProblem::None},
    {"a page marked as selected", Framed("<object class=\"notebookpage\"><selected>1</selected></object>"),
     TemplateProblem::None},
    {"a picture read from a device",
     Framed("<object class=\"wxStaticBitmap\"><bitmap> /dev/zero</bitmap></object>"),
     TemplateProblem::FileOutside, 0, "/dev/zero"},
    {"a picture up the folders", Framed("<object class=\"wxBitmapButton\"><hover>x/../../../dev/zero</hover></object>"),
     TemplateProblem::FileOutside, 0, "x/../../../dev/zero"},
    {"a picture split into pieces that lead up",
     Framed("<object class=\"wxStaticBitmap\"><bitmap>.<![CDATA[./pipe]]></bitmap></object>"),
     TemplateProblem::FileOutside, 0, "../pipe"},
    {"an icon through the file system's schemes",
     Framed("<icon>file:///dev/zero</icon>"), TemplateProblem::FileOutside, 0, "file:///dev/zero"},
    {"a picture resource in the home folder", Framed("", "<object class=\"wxBitmap\" name=\"B\">~/fifo</object>"),
     TemplateProblem::FileOutside, 0, "~/fifo"},
    {"a page address", Framed("<object class=\"wxHtmlWindow\"><url>memory:page.htm</url></object>"),
     TemplateProblem::FileOutside, 0, "memory:page.htm"},
    {"200,000 nested elements", qtest::DeeplyNestedTemplate(), TemplateProblem::TooDeep, limits::kMaxDepth},
    {"20,000 nested panels", qtest::NestedPanelsTemplate(), TemplateProblem::TooDeep, limits::kMaxDepth},
};

// Text pieces are joined before a path is judged, so "." and a CDATA "./pipe" make "../pipe".
// Three texts each just under kMaxTextBytes pass, because the limit holds per text, not per
// document. Two quoted values of half the tag limit, one made of '>', still make one tag over the
// limit, so a quoted '>' does not end a tag.
INSTANTIATE_TEST_SUITE_P(Table, TemplateCheckTest, ::testing::ValuesIn(kCases));

// The inputs that crashed the program are kept beside the fuzz targets that read templates; each is
// refused, for the reason it was dangerous.
TEST(TemplateCheckRegressions, EveryKeptCrashInputIsRefusedForWhatMadeItDangerous) {
    // Every kept input, with the one problem it must be refused for. The rows after the inner
    // comment expect OverLimit, BadValue or FileOutside: those inputs are refused for what they
    // would make the form do, not for their XML shape.
    const std::map<std::string, TemplateProblem> expected = {
        {"regress-subclass.t", TemplateProblem::Subclass},
        {"regress-ref-cycle.t", TemplateProblem::RefCycle},
        {"regress-ref-to-nothing.t", TemplateProblem::RefToNothing},
        {"regress-ref-without-name.t", TemplateProblem::RefToNothing},
        {"regress-doctype-entity.t", TemplateProblem::DocumentType},
        {"regress-ref-fan-out.t", TemplateProblem::TooManyObjects},
        {"regress-ref-chain-depth.t", TemplateProblem::TooDeep},
        {"regress-picture-outside.t", TemplateProblem::FileOutside},
        // Passed the check once, then crashed or froze the program when the form was opened.
        {"regress-flexgrid-cols.t", TemplateProblem::OverLimit},
        {"regress-slider-ticks.t", TemplateProblem::OverLimit},
        {"regress-slider-ticks-pieces.t", TemplateProblem::OverLimit},
        {"regress-slider-tickfreq-zero.t", TemplateProblem::BadValue},
        {"regress-imagelist-size.t", TemplateProblem::OverLimit},
        {"regress-html-colspan.t", TemplateProblem::OverLimit},
        {"regress-html-rowspan.t", TemplateProblem::OverLimit},
        {"regress-statusbar-fields.t", TemplateProblem::OverLimit},
        {"regress-picture-bomb.t", TemplateProblem::OverLimit},
        {"regress-picture-list-outside.t", TemplateProblem::FileOutside},
    };
    const wxString folder = qtest::SourceDir() + "/" + qtest::kHostileTemplatesFolder;
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, "*.t", wxDIR_FILES);
    // Together with the lookup below, this fails when a kept input has no row here or when a row
    // has lost its file.
    EXPECT_EQ(files.size(), expected.size()) << "a kept input without an expectation here, or one missing";
    // Each is checked in a templates folder that holds the picture bomb a kept one names.
    qtest::TempDir templates;
    // The bomb is written first because a kept input names it. The check resolves a picture beside
    // the template being checked, so each input is copied into this same folder before its check.
    ASSERT_TRUE(qtest::WriteBytes(templates.File(qtest::kPictureBombName), qtest::PictureBomb()));
    for (const wxString& path : files) {
        const std::string name = wxFileName(path).GetFullName().utf8_string();
        const auto want = expected.find(name);
        ASSERT_NE(want, expected.end()) << name;
        ASSERT_TRUE(qtest::WriteBytes(templates.File(name), qtest::ReadBytes(path)));
        EXPECT_EQ(CheckTemplateFile(templates.File(name)).problem, want->second) << name;
    }
    // These inputs are built in code rather than kept as files. One group must stop at the depth
    // limit, the other at OverLimit.
    for (const qtest::NamedTemplate& t : qtest::GeneratedHostileTemplates())
        EXPECT_EQ(CheckBytes(t.bytes).problem, TemplateProblem::TooDeep) << t.name;
    for (const qtest::NamedTemplate& t : qtest::GeneratedOpenHostileTemplates())
        EXPECT_EQ(CheckBytes(t.bytes).problem, TemplateProblem::OverLimit) << t.name;
}

// What is refused early is not read to its end: a page or a hostile template of megabytes costs its
// first blocks only.
TEST(TemplateCheckReading, RefusesAtTheFirstBlocksOfWhatIsNoTemplate) {
    // 3 MiB of blanks keeps each document under the 4 MB size limit, so TooLarge cannot come
    // first. It also makes a full read cost far more than the 64 KiB allowed below.
    const std::string megabytes(3 * 1024 * 1024, ' ');
    struct Case {
        const char* what;
        std::string doc;
        TemplateProblem problem;
    } cases[] = {
        {"a web page", "<html><body>" + megabytes + "</body></html>", TemplateProblem::NotResource},
        {"plain text", "Template not found" + megabytes, TemplateProblem::NotXml},
        {"a subclass first", Framed("<object class=\"wxPanel\" subclass=\"X\"/>" + megabytes), TemplateProblem::Subclass},
        {"deep nesting first", qtest::DeeplyNestedTemplate(), TemplateProblem::TooDeep},
        {"a document type first", "<!DOCTYPE x [" + megabytes + "]><resource/>", TemplateProblem::DocumentType},
    };
    for (const Case& c : cases) {
        size_t consumed = 0;
        EXPECT_EQ(CheckBytes(c.doc, &consumed).problem, c.problem) << c.what;
        // A bound of 64 KiB, against documents of about 3 MiB, shows each refusal came from the
        // opening bytes rather than after reading to the end.
        EXPECT_LT(consumed, 64u * 1024) << c.what;
    }
}

TEST(TemplateCheckReading, StopsWhenAskedTo) {
    // The flag is already set when the check starts, so even a good template must come back
    // Cancelled rather than passing.
    std::atomic<bool> stop{true};
    EXPECT_EQ(CheckBytes(GoodTemplate(), nullptr, nullptr, &stop).problem, TemplateProblem::Cancelled);
}

TEST(TemplateCheckReading, ReadsOnlyRegularFilesAndNeverBlocksOnAPipe) {
    qtest::TempDir dir;
    // A missing file and a folder are Unreadable. So is a FIFO: opening it for reading would wait
    // until a writer appears, so it has to be turned away by its type before any read.
    EXPECT_EQ(CheckTemplateFile(dir.File("missing.t")).problem, TemplateProblem::Unreadable);
    EXPECT_EQ(CheckTemplateFile(dir.Path()).problem, TemplateProblem::Unreadable);
    ASSERT_EQ(mkfifo(dir.File("pipe.t").utf8_string().c_str(), 0600), 0);
    EXPECT_EQ(CheckTemplateFile(dir.File("pipe.t")).problem, TemplateProblem::Unreadable);
    // Too large is told from the file's size, before any of it is read.
    ASSERT_TRUE(qtest::WriteBytes(dir.File("big.t"), qtest::PaddedTemplate(limits::kMaxBytes + 10)));
    EXPECT_EQ(CheckTemplateFile(dir.File("big.t")).problem, TemplateProblem::TooLarge);
    ASSERT_TRUE(qtest::WriteBytes(dir.File("good.t"), GoodTemplate()));
    EXPECT_TRUE(CheckTemplateFile(dir.File("good.t")).Passed());
}

// ---- the tree built in the same pass ----

// The toolkit's tree without what the built one leaves out (comments, processing instructions).
bool Skipped(const wxXmlNode* n) { return n->GetType() == wxXML_COMMENT_NODE || n->GetType() == wxXML_PI_NODE; }
// Skips comments and processing instructions from n along its siblings, and gives null when only
// such nodes remain.
const wxXmlNode* NextKept(const wxXmlNode* n) {
    while (n && Skipped(n))
        n = n->GetNext();
    return n;
}

// Compares two sibling lists in step, after skipping comments and processing instructions on both.
// It checks type, name, content and attributes, then recurses into the children, with where grown
// by the parent's name for the failure message. Each ASSERT returns from this void function at the
// first difference, so the loop never steps past a null node.
void ExpectSameTree(const wxXmlNode* built, const wxXmlNode* parsed, const std::string& where) {
    built = NextKept(built);
    parsed = NextKept(parsed);
    for (; built || parsed; built = NextKept(built->GetNext()), parsed = NextKept(parsed->GetNext())) {
        ASSERT_TRUE(built && parsed) << where << ": " << (built ? "a node more" : "a node less");
        ASSERT_EQ(built->GetType(), parsed->GetType()) << where;
        ASSERT_EQ(built->GetName(), parsed->GetName()) << where;
        ASSERT_EQ(built->GetContent(), parsed->GetContent()) << where << "/" << parsed->GetName();
        const wxXmlAttribute* a = built->GetAttributes();
        const wxXmlAttribute* b = parsed->GetAttributes();
        // Attributes must agree in order, not only as a set. A null on one side stops at the
        // ASSERT before GetNext is called on it.
        for (; a || b; a = a->GetNext(), b = b->GetNext()) {
            ASSERT_TRUE(a && b) << where << "/" << parsed->GetName() << ": attributes differ";
            EXPECT_EQ(a->GetName(), b->GetName()) << where;
            EXPECT_EQ(a->GetValue(), b->GetValue()) << where;
        }
        ExpectSameTree(built->GetChildren(), parsed->GetChildren(), where + "/" + parsed->GetName().utf8_string());
    }
}

TEST(TemplateCheckTree, IsTheToolkitsOwnTreeOfEveryShippedTemplateAndFixture) {
    wxArrayString files;
    wxDir::GetAllFiles(qtest::SourceDir() + "/server/templates", &files, "*.t", wxDIR_FILES);
    // GetAllFiles appends, so files holds the shipped templates first and the fixtures after them;
    // samples remembers how many were shipped.
    const size_t samples = files.size();
    EXPECT_GE(samples, 4u);
    wxDir::GetAllFiles(qtest::SourceDir() + "/tests/forms/fixtures", &files, "*.xrc", wxDIR_FILES);
    int compared = 0;
    for (const wxString& path : files) {
        wxXmlDocument built;
        const TemplateCheck check = CheckTemplateFile(path, &built);
        if (!check.Passed())
            continue;  // the fixtures of refused templates
        wxXmlDocument parsed;
        qtest::CapturedLog log;
        ASSERT_TRUE(parsed.Load(path)) << path;
        // The trees are compared from the document node, so nodes beside the root count as well.
        ExpectSameTree(built.GetDocumentNode(), parsed.GetDocumentNode(), path.utf8_string());
        ++compared;
    }
    // More compared files than shipped templates means fixtures were compared too, rather than all
    // being refused and skipped.
    EXPECT_GT(compared, static_cast<int>(samples));
}

TEST(TemplateCheckTree, KeepsTextsAsTheToolkitsParserDoes) {
    // Each piece here is a place where a tree built by hand could part from the parser's: indented
    // and whitespace-only texts, entity and character references, CDATA mixed with plain text and
    // a comment, and an attribute holding a character reference and a tab.
    const std::string doc = Framed(
        "<title>\n    Indented title\n  </title>"
        "<object class=\"wxStaticText\"><label>  \n  \n   two line ends first</label></object>"
        "<object class=\"wxTextCtrl\"><value> blank first</value><hint>   \n   </hint></object>"
        "<tooltip>a &amp; b &lt;c&gt; &#233;</tooltip>"
        "<help><![CDATA[ kept <as> is ]]> then text <!-- a comment --> and more</help>"
        "<object class=\"wxPanel\" name=\"P\" a=\"x&#10;y\tz\"/>");
    wxXmlDocument built, parsed;
    ASSERT_TRUE(CheckBytes(doc, nullptr, &built).Passed());
    // The same bytes go through the toolkit's parser from memory, so both trees come from
    // identical input.
    wxMemoryInputStream in(doc.data(), doc.size());
    ASSERT_TRUE(parsed.Load(in));
    ExpectSameTree(built.GetDocumentNode(), parsed.GetDocumentNode(), "doc");
    EXPECT_EQ(built.GetRoot()->GetName(), "resource");
}

TEST(TemplateCheckTree, ARefusedTemplateLeavesTheTreeAsItWas) {
    wxXmlDocument tree;
    // A pass fills the tree first. The refused check after it must leave that tree in place,
    // neither emptied nor half-built, so its root is still the resource.
    ASSERT_TRUE(CheckBytes(GoodTemplate("Before"), nullptr, &tree).Passed());
    EXPECT_EQ(CheckBytes(qtest::DeeplyNestedTemplate(), nullptr, &tree).problem, TemplateProblem::TooDeep);
    ASSERT_NE(tree.GetRoot(), nullptr);
    EXPECT_EQ(tree.GetRoot()->GetName(), "resource");
}

} // namespace
