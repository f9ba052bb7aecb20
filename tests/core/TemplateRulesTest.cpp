// What a form template may ask for (core/TemplateRules.h) as the template check holds it to: the classes
// and properties allowed and none other, every number, text, list and HTML text within its bound, every
// picture name as the toolkit opens it, and every picture file of the templates folder read from its
// header before anything decodes it. Each refusal names what it refuses and the limit.
#include "core/Messages.h"
#include "core/PictureHeader.h"
#include "core/TemplateCheck.h"
#include "core/TemplateCleaning.h"
#include "core/TemplateRules.h"
#include "tests/support/HostileTemplates.h"
#include "tests/support/TemplateBytes.h"
#include "tests/support/TestSupport.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace limits = templatelimits;
using qtest::FramedTemplate;
using qtest::Entries;
using qtest::Repeat;

// Wraps inside in an object element of the given class, with the class written in as it stands, so
// Object("wxPanel", "") gives <object class="wxPanel"></object>; a row that needs no class or
// extra attributes writes its element by hand instead.
std::string Object(const std::string& cls, const std::string& inside) {
    return "<object class=\"" + cls + "\">" + inside + "</object>";
}

// Every HTML row goes through qtest::HtmlTemplate, and their refusals expect the owner
// "wxHtmlWindow" and, where shown, the detail "htmlcode", so the text ends up as the htmlcode of
// that class.
std::string Html(const std::string& html) { return qtest::HtmlTemplate(html); }

// One row of the table: what labels the row in output, doc is the whole template as bytes, and
// problem is always compared. detail and owner are compared only when not null, so "" still
// demands an empty detail. limit and measure are compared only for OverLimit rows.
struct RuleCase {
    const char* what;
    std::string doc;
    TemplateProblem problem;
    const char* detail = nullptr;  // checked when given
    const char* owner = nullptr;
    uint64_t limit = 0;
    TemplateMeasure measure = TemplateMeasure::Value;
};
// Gives gtest a short name for a row, so a failing row does not print its whole document, which
// can run past 64 KB.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

class TemplateRules : public ::testing::TestWithParam<RuleCase> {};

// Each row is checked from its bytes alone, with no templates folder. No picture row in this table
// names a file that must exist, since each one is refused before a file would be looked for, or
// else has no folder to look in.
TEST_P(TemplateRules, AllowWhatAFormMayAskForAndNameWhatIsRefused) {
    const RuleCase& c = GetParam();
    const TemplateCheck check = qtest::CheckTemplateBytes(c.doc);
    // The problem text is printed on failure, so a wrong result shows what the check actually
    // refused.
    EXPECT_EQ(check.problem, c.problem) << TemplateProblemText(check).utf8_string();
    if (c.detail) {
        EXPECT_EQ(check.detail, wxString::FromUTF8(c.detail));
    }
    if (c.owner) {
        EXPECT_EQ(check.owner, wxString::FromUTF8(c.owner));
    }
    // Other problems carry no limit, and the row's defaults of 0 and Value are never compared for
    // them.
    if (c.problem == TemplateProblem::OverLimit) {
        EXPECT_EQ(check.limit, c.limit);
        EXPECT_EQ(check.measure, c.measure);
    }
}

using P = TemplateProblem;
using M = TemplateMeasure;

// Bounds are tested on both sides. 16 lines of 1,000 x plus a newline make 16,016 characters and
// pass, but 17 lines of 999 plus a newline make 17,000, over 16,384. A slider from -500 to 500 by
// 1 makes 1,000 ticks, and from -501 makes 1,001. Two tables of colspan 100 by rowspan 50 fill 2 ×
// 5,000 = 10,000 cells, so one more cell is over. Sixteen HTML texts of 65,536 characters make
// exactly 1 MB, so the label's one x is over. Eleven object_ref elements to 1,000 entries count
// 11,000. A body with "</object><object ... name=...>" ends its framing object and opens a named
// one at top level for object_ref elements to reach.
const RuleCase kRuleCases[] = {
    // Classes and properties.
    {"the ordinary controls of a form",
     FramedTemplate("<title>T</title><size>400,300</size><centered>1</centered>" +
                    Object("wxPanel", "<bg>#FFF4C2</bg><font><size>10.5</size><weight>wxBOLD</weight><face>Sans</face>"
                                      "</font>" +
                                      Object("wxStaticBoxSizer", "<orient>wxVERTICAL</orient><label>Box</label>" +
                                             Object("sizeritem", "<flag>wxALL|wxEXPAND</flag><border>4</border>" +
                                                    Object("wxChoice", Entries(3) + "<selection>1</selection>")) +
                                             Object("spacer", "<size>10,10</size>") +
                                             Object("sizeritem", Object("wxSpinCtrl", "<min>-5</min><max>5</max>")) +
                                             Object("sizeritem", Object("wxGauge", "<range>100</range><value>5</value>")) +
                                             Object("sizeritem", Object("wxStaticLine", "")) +
                                             Object("sizeritem", Object("wxRadioButton", "<label>R</label><value>1</value>")) +
                                             Object("sizeritem", Object("wxCheckListBox", Entries(2))) +
                                             Object("sizeritem", Object("wxListBox", Entries(2))) +
                                             Object("sizeritem", Object("wxSlider", "<max>10</max><tickfreq>1</tickfreq>"))))),
     P::None},
    {"a class no form holds", FramedTemplate(Object("wxAnimationCtrl", "")), P::ClassNotAllowed, "wxAnimationCtrl"},
    {"an object without a class", FramedTemplate("<object name=\"x\"/>"), P::ClassNotAllowed, ""},
    {"a property the class does not take", FramedTemplate(Object("wxPanel", "<zz>1</zz>")), P::PropertyNotAllowed,
     "zz", "wxPanel"},
    {"a property of the resource",
     "<?xml version=\"1.0\"?>\n<resource><title>x</title><object class=\"wxFrame\" name=\"Form_frame\"/></resource>",
     P::PropertyNotAllowed, "title", "resource"},
    {"a page loaded from the folder", FramedTemplate(Object("wxHtmlWindow", "<url>page.htm</url>")),
     P::PropertyNotAllowed, "url", "wxHtmlWindow"},
    {"markup inside a label", FramedTemplate(Object("wxStaticText", "<label>a<b>b</b></label>")),
     P::PropertyNotAllowed, "label/b", "wxStaticText"},
    {"an object inside a property", FramedTemplate(Object("wxStaticText", "<label>" + Object("wxPanel", "") + "</label>")),
     P::PropertyNotAllowed, "label/object", "wxStaticText"},
    {"an object_ref with a class of its own",
     FramedTemplate("<object_ref ref=\"S\" class=\"wxSlider\"/>") + "", P::PropertyNotAllowed, "class", "object_ref"},
    {"an object_ref with properties of its own",
     FramedTemplate("<object_ref ref=\"F\"><label>x</label></object_ref>"), P::PropertyNotAllowed, "label",
     "object_ref"},
    {"a part a font does not have", FramedTemplate(Object("wxPanel", "<font><zz/></font>")), P::PropertyNotAllowed,
     "font/zz", "wxPanel"},
    // Values.
    {"a size that is no size", FramedTemplate(Object("wxTextCtrl", "<size>abc</size>")), P::BadValue, "size",
     "wxTextCtrl"},
    {"a size in dialog units", FramedTemplate(Object("wxTextCtrl", "<size>10d,10</size>")), P::BadValue, "size"},
    {"a size of three numbers", FramedTemplate(Object("wxTextCtrl", "<size>1,2,3</size>")), P::BadValue, "size"},
    {"a size too wide", FramedTemplate(Object("wxTextCtrl", "<size>4097,10</size>")), P::OverLimit, "size",
     "wxTextCtrl", 4096},
    {"a size as wide as a form may be", FramedTemplate(Object("wxTextCtrl", "<size>4096,-1</size>")), P::None},
    {"a flag that is no name", FramedTemplate(Object("sizeritem", "<flag>wxALL|1;x</flag>")), P::BadValue, "flag",
     "sizeritem"},
    {"a colour that is no colour", FramedTemplate(Object("wxPanel", "<bg>#FF;url(x)</bg>")), P::BadValue, "bg"},
    {"a switch that is not 0 or 1", FramedTemplate(Object("wxCheckBox", "<checked>yes</checked>")), P::BadValue,
     "checked"},
    {"columns of a sizer", FramedTemplate(Object("wxFlexGridSizer", "<cols>2147483647</cols>")), P::OverLimit, "cols",
     "wxFlexGridSizer", 100},
    {"a negative gap", FramedTemplate(Object("wxGridSizer", "<vgap>-3</vgap>")), P::BadValue, "vgap"},
    {"a growable column past the columns", FramedTemplate(Object("wxFlexGridSizer", "<growablecols>0,100</growablecols>")),
     P::OverLimit, "growablecols", "wxFlexGridSizer", 99},
    {"growable columns with proportions", FramedTemplate(Object("wxFlexGridSizer", "<growablecols>0:1,2:3</growablecols>")),
     P::None},
    {"a label of 1,000 characters in blanks", FramedTemplate(Object("wxStaticText", "<label>\n    " +
                                                                     std::string(1000, 'x') + "\n  </label>")),
     P::None},
    {"a label of 1,001 characters", FramedTemplate(Object("wxStaticText", "<label>" + std::string(1001, 'x') + "</label>")),
     P::OverLimit, "label", "wxStaticText", 1000, M::Characters},
    {"a label of 1,000 characters of two bytes",
     FramedTemplate(Object("wxStaticText", "<label>" + Repeat("\xC3\xA9", 1000) + "</label>")), P::None},
    {"a value of lines of 1,000 characters",
     FramedTemplate(Object("wxTextCtrl", "<value>" + Repeat(std::string(1000, 'x') + "\n", 16) + "</value>")), P::None},
    {"a value with a line of 1,001 characters",
     FramedTemplate(Object("wxTextCtrl", "<value>a\n" + std::string(1001, 'x') + "</value>")), P::OverLimit, "value",
     "wxTextCtrl", 1000, M::LineCharacters},
    {"a value broken by the toolkit's \\n",
     FramedTemplate(Object("wxTextCtrl", "<value>" + Repeat(std::string(900, 'x') + "\\n", 3) + "</value>")), P::None},
    {"a value over 16 KB", FramedTemplate(Object("wxTextCtrl", "<value>" + Repeat(std::string(999, 'x') + "\n", 17) + "</value>")),
     P::OverLimit, "value", "wxTextCtrl", 16384, M::Characters},
    {"a combo box of 1,000 entries", FramedTemplate(Object("wxComboBox", Entries(1000))), P::None},
    {"a choice of 1,001 entries", FramedTemplate(Object("wxChoice", Entries(1001))), P::OverLimit, "content", "wxChoice",
     1000, M::Entries},
    {"a radio box of 101 buttons", FramedTemplate(Object("wxRadioBox", Entries(101))), P::OverLimit, "content",
     "wxRadioBox", 100, M::Entries},
    {"a slider range past its bound", FramedTemplate(Object("wxSlider", "<max>2147483647</max>")), P::OverLimit, "max",
     "wxSlider", 1000000},
    {"a slider of 1,000 ticks", FramedTemplate(Object("wxSlider", "<min>-500</min><max>500</max><tickfreq>1</tickfreq>")),
     P::None},
    {"a slider of 1,001 ticks",
     FramedTemplate(Object("wxSlider", "<min>-501</min><max>500</max><tickfreq>1</tickfreq><tickfreq>1000</tickfreq>")),
     P::OverLimit, "tickfreq", "wxSlider", 1000, M::Ticks},
    // GTK makes no spin button of a range upside down; the toolkit's range runs from 0 to 100 unless told.
    {"a spin control's max below its min", FramedTemplate(Object("wxSpinCtrl", "<min>10</min><max>-10</max>")),
     P::BadValue, "max", "wxSpinCtrl"},
    {"a spin control's min above the toolkit's max", FramedTemplate(Object("wxSpinCtrl", "<min>200</min>")),
     P::BadValue, "min", "wxSpinCtrl"},
    {"a slider's max below its min", FramedTemplate(Object("wxSlider", "<min>500</min><max>-501</max>")), P::BadValue,
     "max", "wxSlider"},
    {"a spin control of one value", FramedTemplate(Object("wxSpinCtrl", "<min>-5</min><max>-5</max>")), P::None},
    {"a tickfreq in two pieces, of which the toolkit reads the first",
     FramedTemplate(Object("wxSlider", "<max>1000000</max><tickfreq>1<![CDATA[000]]></tickfreq>")), P::OverLimit,
     "tickfreq", "wxSlider", 1000, M::Ticks},
    // The toolkit steps from min to max by tickfreq: a step of 0 never ends, whatever the range or style.
    {"a tickfreq of 0", FramedTemplate(Object("wxSlider", "<max>0</max><tickfreq>0</tickfreq>")), P::BadValue,
     "tickfreq", "wxSlider"},
    {"a tickfreq of 0 in two pieces", FramedTemplate(Object("wxSlider", "<tickfreq>0<![CDATA[000]]></tickfreq>")),
     P::BadValue, "tickfreq", "wxSlider"},
    {"a status bar of 17 fields", FramedTemplate(Object("wxStatusBar", "<fields>17</fields>")), P::OverLimit, "fields",
     "wxStatusBar", 16},
    {"status bar widths past the fields", FramedTemplate(Object("wxStatusBar", "<widths>" + Repeat("-1,", 16) + "-1</widths>")),
     P::OverLimit, "widths", "wxStatusBar", 16, M::Entries},
    {"an image list of 256 x 256",
     FramedTemplate(Object("wxListCtrl", "<imagelist><size>256,256</size><bitmap stock_id=\"wxART_HELP\"/></imagelist>")),
     P::None},
    {"an image list of 15000 x 30000", FramedTemplate(Object("wxListCtrl", "<imagelist><size>15000,30000</size></imagelist>")),
     P::OverLimit, "imagelist/size", "wxListCtrl", 256},
    {"an image list without its size",
     FramedTemplate(Object("wxNotebook", "<imagelist><bitmap stock_id=\"wxART_HELP\"/></imagelist>")), P::BadValue,
     "imagelist", "wxNotebook"},
    {"an image list of 101 pictures",
     FramedTemplate(Object("wxListCtrl", "<imagelist><size>16,16</size>" + Repeat("<bitmap stock_id=\"wxART_HELP\"/>", 101) +
                                         "</imagelist>")),
     P::OverLimit, "imagelist", "wxListCtrl", 100, M::Entries},
    {"a font of 201 points", FramedTemplate(Object("wxPanel", "<font><size>200.5</size></font>")), P::OverLimit,
     "font/size", "wxPanel", 200},
    {"stock art by a name of the desktop's", FramedTemplate(Object("wxStaticBitmap", "<bitmap stock_id=\"../x\"/>")),
     P::BadValue, "bitmap", "wxStaticBitmap"},
    // HTML texts.
    {"HTML as a form's text has it",
     Html("<html><body bgcolor=\"#ffffff\"><h2 align=center>Site</h2><p>One<p>Two<br><font size=\"+1\" "
          "color=red face=\"Sans\">big</font><ul><li>a<li>b</ul><a name=\"top\"></a><a href=\"#top\">up</a>"
          "<table border=1 cellpadding=\"2\" width=\"100%\"><tr><th>h<td colspan=2>c</table><hr noshade>"
          "<!-- a <comment> --> a &lt; b</body></html>"),
     P::None},
    {"32 levels of tags", Html(Repeat("<b>", 32) + "x" + Repeat("</b>", 32)), P::None},
    {"33 levels of tags", Html(Repeat("<i>", 33) + "x" + Repeat("</i>", 33)), P::OverLimit, "htmlcode", "wxHtmlWindow",
     32, M::HtmlDepth},
    {"a tag that holds content left open", Html("<font color=red>x<p>y"), P::HtmlUnclosed, "font", "wxHtmlWindow"},
    {"tags closed out of their order", Html("<b><i>x</b></i>"), P::HtmlUnclosed, "i", "wxHtmlWindow"},
    {"tags left open that do not nest", Html(Repeat("<p>x", 200) + Repeat("<li>y", 200) + Repeat("<td>z", 200)),
     P::None},
    {"end tags that close nothing", Html("x</b></table></p>"), P::None},
    {"a colspan of 101", Html("<table><tr><td colspan=\"101\">x</td></tr></table>"), P::OverLimit, "td colspan",
     "wxHtmlWindow", 100, M::HtmlNumber},
    {"a rowspan of 100,000,000", Html("<table><tr><th rowspan=100000000>x</table>"), P::OverLimit, "th rowspan",
     "wxHtmlWindow", 100, M::HtmlNumber},
    {"tables of 10,000 cells", Html(Repeat("<table><tr><td colspan=100 rowspan=50>x</td></tr></table>", 2)), P::None},
    {"tables of more than 10,000 cells",
     Html(Repeat("<table><tr><td colspan=100 rowspan=50>x</td></tr></table>", 2) + "<table><tr><td>x</table>"),
     P::OverLimit, nullptr, nullptr, 10000, M::HtmlCells},
    {"cells pushed right by the spans above",
     Html("<table><tr>" + Repeat("<td rowspan=100>x", 100) + "<tr><td>y</table>"), P::OverLimit, nullptr, nullptr,
     10000, M::HtmlCells},
    {"a width past the screen", Html("<table width=5000><tr><td>x</table>"), P::OverLimit, "table width",
     "wxHtmlWindow", 4096, M::HtmlNumber},
    {"a picture in an HTML text", Html("<img src=\"logo.png\">"), P::HtmlNotAllowed, "img", "wxHtmlWindow"},
    {"a background picture", Html("<body background=\"x.png\">"), P::HtmlNotAllowed, "body background"},
    {"a script", Html("<script>x</script>"), P::HtmlNotAllowed, "script"},
    {"a link out of the text", Html("<a href=\"http://example.org/\">x</a>"), P::BadValue, "htmlcode", "wxHtmlWindow"},
    {"a \"<\" that starts no tag", Html("a < b"), P::BadValue, "htmlcode"},
    {"a comment without its end", Html("<!-- x"), P::BadValue, "htmlcode"},
    {"an HTML text of 65,537 characters", Html(std::string(65537, 'x')), P::OverLimit, "htmlcode", "wxHtmlWindow",
     65536, M::Characters},
    // What the whole form holds, counting what object_ref elements repeat.
    {"HTML texts of 1 MB in all",
     FramedTemplate(Repeat(Object("wxHtmlWindow", "<htmlcode>" + std::string(65536, 'x') + "</htmlcode>"), 16)), P::None},
    {"HTML texts of more than 1 MB in all",
     FramedTemplate(Repeat(Object("wxHtmlWindow", "<htmlcode>" + std::string(65536, 'x') + "</htmlcode>"), 16) +
                    Object("wxStaticText", "<label>x</label>")),
     P::OverLimit, nullptr, nullptr, 1024 * 1024, M::FormCharacters},
    {"an HTML text repeated past 1 MB",
     FramedTemplate(Repeat("<object_ref ref=\"Page\"/>", 20) + "</object><object class=\"wxHtmlWindow\" name=\"Page\">"
                    "<htmlcode>" + std::string(60000, 'x') + "</htmlcode>"),
     P::OverLimit, nullptr, nullptr, 1024 * 1024, M::FormCharacters},
    {"lists of 10,000 entries in all", FramedTemplate(Repeat(Object("wxComboBox", Entries(1000)), 10)), P::None},
    {"lists of more than 10,000 entries in all",
     FramedTemplate(Repeat(Object("wxComboBox", Entries(1000)), 10) + Object("wxRadioBox", Entries(1))), P::OverLimit,
     nullptr, nullptr, 10000, M::FormEntries},
    {"a list repeated past 10,000 entries",
     FramedTemplate(Repeat("<object_ref ref=\"List\"/>", 11) + "</object><object class=\"wxChoice\" name=\"List\">" +
                    Entries(1000)),
     P::OverLimit, nullptr, nullptr, 10000, M::FormEntries},
    // Picture names, as the toolkit opens them.
    {"a picture list leading up", FramedTemplate(Object("wxStaticBitmap", "<bitmap>x.png;../up.png</bitmap>")),
     P::FileOutside, "../up.png"},
    {"a picture list in the folder", FramedTemplate(Object("wxStaticBitmap", "<bitmap>x.png;img/y@2x.png</bitmap>")),
     P::None},
    {"an escape the toolkit decodes", FramedTemplate(Object("wxStaticBitmap", "<bitmap>%2e%2e/x.png</bitmap>")),
     P::BadValue, "bitmap", "wxStaticBitmap"},
    {"an anchor the toolkit cuts off", FramedTemplate(Object("wxStaticBitmap", "<bitmap>x.png#y</bitmap>")),
     P::BadValue, "bitmap"},
    {"a picture name with blanks around it", FramedTemplate(Object("wxStaticBitmap", "<bitmap> x.png</bitmap>")),
     P::BadValue, "bitmap"},
    {"an empty name in a picture list", FramedTemplate(Object("wxBitmapButton", "<pressed>x.png;</pressed>")),
     P::BadValue, "pressed", "wxBitmapButton"},
    {"an SVG picture", FramedTemplate(Object("wxStaticBitmap", "<bitmap>x.SVG</bitmap>")), P::BadValue, "bitmap"},
    {"a picture name in two pieces", FramedTemplate(Object("wxStaticBitmap", "<bitmap>x<![CDATA[.png]]></bitmap>")),
     P::BadValue, "bitmap"},
    {"a picture object with a picture list",
     "<?xml version=\"1.0\"?>\n<resource><object class=\"wxFrame\" name=\"Form_frame\"/>"
     "<object class=\"wxBitmap\" name=\"B\">x.png;../y.png</object></resource>",
     P::FileOutside, "../y.png"},
};

// Each row becomes its own test, named by PrintTo's label when it fails.
INSTANTIATE_TEST_SUITE_P(Table, TemplateRules, ::testing::ValuesIn(kRuleCases));

// Every template we ship and every form fixture that opens passes (an ordinary form of 6 pages of 24
// fields of every kind is opened, check included, in tests/forms/FormBuilderTest.cpp).
TEST(TemplateRulesKeep, TheSampleTemplatesTheFixturesAndOrdinaryFormsPass) {
    wxArrayString files;
    // wxDIR_FILES lists only the files directly in the folder, not those of its subfolders, and
    // only those ending in .t.
    wxDir::GetAllFiles(qtest::SourceDir() + "/server/templates", &files, "*.t", wxDIR_FILES);
    // At least four are required, so that a wrong path or an empty folder cannot make the loop
    // below pass with nothing checked.
    ASSERT_GE(files.size(), 4u);
    // Whatever each fixture's name says about the form it makes, every one of them must pass this
    // check of what the template asks for.
    for (const char* fixture : {"all_kinds", "level5_both", "wrong_level2", "wrong_level3", "wrong_level6",
                                "wrong_level8", "wrong_level8_box", "too_high", "at_level5", "too_deep",
                                "thirty_fields", "seven_pages", "missing_name", "required", "other_class",
                                "no_notebook", "notebook_outside"})
        files.Add(qtest::SourceDir() + "/tests/forms/fixtures/" + fixture + ".xrc");
    for (const wxString& path : files) {
        // Each file is checked from its path, so any pictures it names are looked for beside it.
        const TemplateCheck check = CheckTemplateFile(path);
        EXPECT_TRUE(check.Passed()) << path << ": " << TemplateProblemText(check);
    }
}

// ---- picture files, read from their headers ----

std::string Le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
// Little-endian, low half first: Le32(54) gives the bytes 36 00 00 00 in hex.
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
// Big-endian, as PNG stores its chunk lengths and sizes.
std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Headers alone: what the check reads.
std::string PngHeader(uint32_t w, uint32_t h) {
    // Builds the 8-byte signature, an IHDR chunk of length 13 holding width, height and five zero
    // bytes, then four zero bytes where the CRC stands, 33 bytes in all. No image data follows, so
    // this is a picture only to a reader of headers. Cutting it to 20 bytes keeps the width but
    // not the height, which ends at byte 24.
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) + std::string(5, '\0') +
           Be32(0);
}
// between: bytes between its frames, which the decoder passes over.
std::string Gif(int frames, uint32_t w, uint32_t h, const std::string& between = std::string()) {
    // The screen descriptor gives width and height as 16 bits each, low byte first. Its packed
    // byte 0x80 marks a global colour table of size field 0, which is 2 colours, hence the 6 zero
    // bytes of table after the background and aspect bytes.
    std::string g = "GIF89a" + Le16(w) + Le16(h) + std::string("\x80\0\0", 3) + std::string(6, '\0');  // 2 colours
    // A graphic control extension: 0x21 0xF9, a block of 4 zero bytes and its zero terminator. The
    // reader must pass over it to reach the first frame.
    g += "\x21\xF9\x04" + std::string(4, '\0') + std::string(1, '\0');  // an extension
    // Each frame is an image descriptor at 0,0 of w by h with no local table, then LZW code size
    // 2, one data block of 2 bytes and a terminator. between goes only before frames after the
    // first, so the stray bytes always sit between two frames.
    for (int f = 0; f < frames; ++f)
        g += (f > 0 ? between : std::string()) + "\x2C" + Le16(0) + Le16(0) + Le16(w) + Le16(h) + std::string("\0\x02\x02\x44\x01\0", 6);
    // 0x3B is the GIF trailer.
    return g + "\x3B";
}
std::string Jpeg(uint32_t w, uint32_t h) {
    // Starts with the JPEG start-of-image marker.
    std::string j = "\xFF\xD8";
    // An APP0 segment whose length 16 counts its two length bytes, "JFIF" and 10 zero bytes. The
    // reader must skip it by that length to find the frame.
    j += "\xFF\xE0" + std::string{0, 16} + "JFIF" + std::string(10, '\0');  // an application segment first
    // An SOF2 frame of length 11: precision 8, height and then width, each as 16 bits high byte
    // first, and one component with id 1, sampling 0x11 and table 0.
    j += "\xFF\xC2" + std::string{0, 11, 8} + std::string{static_cast<char>(h >> 8), static_cast<char>(h)} +
         std::string{static_cast<char>(w >> 8), static_cast<char>(w)} + std::string{1, 1, 0x11, 0};
    // End-of-image. The "JPEG without a frame" case is these two markers only, so the reader must
    // find an SOF marker to report a size.
    return j + "\xFF\xD9";
}
std::string Bmp(int32_t w, int32_t h) {
    // A 14-byte file header with pixel data at offset 54, then a 40-byte info header whose width
    // and height are stored as signed 32-bit values. The 28 zero bytes finish that header. A
    // negative height marks rows drawn from the top, and the case Bmp(30, -40) expects a height of
    // 40 and 1,200 pixels.
    return "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(static_cast<uint32_t>(w)) +
           Le32(static_cast<uint32_t>(h)) + std::string(28, '\0');
}
// An icon file whose directory says 16 x 16 for each icon, and whose icons say what they are.
std::string Ico(const std::vector<std::string>& icons) {
    // Reserved 0, type 1 and the icon count, each as 16 bits low byte first.
    std::string ico = Le16(0) + Le16(1) + Le16(static_cast<uint32_t>(icons.size()));
    // The first icon starts after the 6-byte header and one 16-byte directory entry per icon, so
    // with two icons it starts at 38.
    size_t offset = 6 + 16 * icons.size();
    for (const std::string& icon : icons) {
        // Every entry claims 16 by 16, no palette, 1 plane and 32 bits, together with the real
        // size and offset of its icon. Only the icons themselves carry their true sizes.
        ico += std::string{16, 16, 0, 0} + Le16(1) + Le16(32) + Le32(static_cast<uint32_t>(icon.size())) +
               Le32(static_cast<uint32_t>(offset));
        offset += icon.size();
    }
    // Icons are appended in the same order as their entries, so each stored offset lands on its
    // icon. A single DibHeader icon ends at byte 62, and cutting the file to 22 bytes leaves its
    // entry pointing at the end of the file.
    for (const std::string& icon : icons)
        ico += icon;
    return ico;
}
// The height is doubled because an icon's DIB counts the colour rows and the mask rows together.
// DibHeader(32, 32) is therefore read as a 32 by 32 icon.
std::string DibHeader(uint32_t w, uint32_t h) { return Le32(40) + Le32(w) + Le32(2 * h) + std::string(28, '\0'); }

PictureHeader Read(const std::string& bytes) {
    // The header reader takes raw unsigned bytes and a length, so the std::string is passed by its
    // data and size.
    return ReadPictureHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The expected pixels are the counts the reader gives. A PNG of 20,000 by 20,000 gives
// 400,000,000. A GIF of 3 frames of 10 by 20 gives 2,400. The icon file gives 32 × 32 + 8,000 × 16
// = 129,024 over 2 frames, with a width of 8,000 and a height of 32 taken from the icons, not from
// the directory's 16.
TEST(PictureHeaders, SayTheKindAndTheSizeTheDecoderMakes) {
    struct Case {
        const char* what;
        std::string bytes;
        PictureType type;
        uint32_t width, height, frames;
        uint64_t pixels;
    } cases[] = {
        {"a PNG", PngHeader(20000, 20000), PictureType::Png, 20000, 20000, 1, 400000000},
        {"a GIF of 3 frames", Gif(3, 10, 20), PictureType::Gif, 10, 20, 3, 3 * (3 * 200 + 200)},
        {"a GIF of 3 frames with stray bytes between them", Gif(3, 10, 20, "\x01"), PictureType::Gif, 10, 20, 3,
         3 * (3 * 200 + 200)},
        {"a JPEG after an application segment", Jpeg(640, 480), PictureType::Jpeg, 640, 480, 1, 640 * 480},
        {"a BMP drawn from the top", Bmp(30, -40), PictureType::Bmp, 30, 40, 1, 1200},
        {"an icon file whose icons are larger than its directory says",
         Ico({DibHeader(32, 32), PngHeader(8000, 16)}), PictureType::Icon, 8000, 32, 2, 32 * 32 + 8000 * 16},
        {"text", "<?xml version=\"1.0\"?>", PictureType::Unknown, 0, 0, 0, 0},
        {"a PNG cut short", PngHeader(1, 1).substr(0, 20), PictureType::Unknown, 0, 0, 0, 0},
        {"a JPEG without a frame", "\xFF\xD8\xFF\xD9", PictureType::Unknown, 0, 0, 0, 0},
        {"an icon pointing past its end", Ico({DibHeader(1, 1)}).substr(0, 22), PictureType::Unknown, 0, 0, 0, 0},
    };
    // Every field is compared for every case, so an unknown kind must come with all zeros.
    for (const Case& c : cases) {
        const PictureHeader h = Read(c.bytes);
        EXPECT_EQ(h.type, c.type) << c.what;
        EXPECT_EQ(h.width, c.width) << c.what;
        EXPECT_EQ(h.height, c.height) << c.what;
        EXPECT_EQ(h.frames, c.frames) << c.what;
        EXPECT_EQ(h.pixels, c.pixels) << c.what;
    }
}

class TemplatePicturesTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, so no picture or link from one test is seen by
    // another.
    qtest::TempDir dir;
    wxString Templates() const { return dir.File("templates"); }
    // ASSERT inside SetUp stops the test, so no case runs without a templates folder.
    void SetUp() override { ASSERT_TRUE(wxMkdir(Templates())); }
    // name is relative to the templates folder. A name with a subfolder, such as img/inside.png,
    // needs that subfolder made first.
    void Put(const wxString& name, const std::string& bytes) {
        ASSERT_TRUE(qtest::WriteBytes(Templates() + "/" + name, bytes)) << name;
    }
    // The check at opening: of the template file in the templates folder.
    TemplateCheck AtOpening(const std::string& body) {
        EXPECT_TRUE(qtest::WriteBytes(Templates() + "/Form.t", FramedTemplate(body)));
        return CheckTemplateFile(Templates() + "/Form.t");
    }
    static std::string Bitmap(const std::string& names) {
        return Object("wxStaticBitmap", "<bitmap>" + names + "</bitmap>");
    }
};

// The folder is filled once for every case below: pictures at the bounds and over them, things
// that are not pictures or not files, and links leading in and out of the folder.
TEST_F(TemplatePicturesTest, AreReadFromTheirHeadersInTheTemplatesFolderBeforeAnythingDecodesThem) {
    Put("logo.png", qtest::GreyPng(64, 32));
    Put("edge.png", PngHeader(4096, 4096));
    Put("wide.png", PngHeader(4097, 1));
    Put(qtest::kPictureBombName, qtest::PictureBomb());
    // The header says 10 by 10, but the file is 54 bytes longer than the byte limit, so it is
    // refused by its size in bytes alone.
    Put("big.bmp", Bmp(10, 10) + std::string(limits::kMaxPictureBytes, '\0'));
    Put("notes.txt", "not a picture");
    // 33 frames, one over the limit of 32. In strays.gif the same frames are separated by the
    // bytes 01 FF, which the frame count must pass over.
    Put("anim.gif", Gif(33, 8, 8));
    Put("strays.gif", Gif(33, 8, 8, "\x01\xFF"));
    // Both directory entries say 16 by 16, but the second icon's own header says 6,000 wide, so it
    // is refused by side only if the icon itself is read.
    Put("icons.ico", Ico({DibHeader(16, 16), DibHeader(6000, 16)}));
    ASSERT_TRUE(wxMkdir(Templates() + "/folder.png"));
    // A FIFO named like a picture. Opening it for reading would wait for a writer, so it has to be
    // refused as not a plain file.
    ASSERT_EQ(mkfifo((Templates() + "/pipe.png").utf8_string().c_str(), 0600), 0);
    ASSERT_TRUE(wxMkdir(Templates() + "/img"));
    Put("img/inside.png", qtest::GreyPng(8, 8));
    // outside.png is put in the parent of the templates folder, and out.png links up to it, so
    // only the link's target lies outside.
    ASSERT_TRUE(qtest::WriteBytes(dir.File("outside.png"), qtest::GreyPng(8, 8)));
    ASSERT_EQ(symlink("../outside.png", (Templates() + "/out.png").utf8_string().c_str()), 0);
    // same.png links to logo.png within the folder and must pass.
    ASSERT_EQ(symlink("logo.png", (Templates() + "/same.png").utf8_string().c_str()), 0);

    // Unlike RuleCase, detail is always compared here. "" is expected where no single name is at
    // fault, as with pixels totalled over the form.
    struct Case {
        const char* what;
        std::string body;
        TemplateProblem problem;
        const char* detail;
        TemplateMeasure measure = TemplateMeasure::Value;
        uint64_t limit = 0;
    } cases[] = {
        {"a picture", Bitmap("logo.png"), P::None, ""},
        {"a picture of 4096 x 4096", Bitmap("edge.png"), P::None, ""},
        {"a link to a picture in the folder", Bitmap("same.png;logo.png"), P::None, ""},
        {"a frame's icon", "<icon>logo.png</icon>", P::None, ""},
        {"a picture wider than 4096", Bitmap("wide.png"), P::OverLimit, "wide.png", M::PictureSide, 4096},
        {"the picture bomb among the program's files", Bitmap(qtest::kPictureBombName), P::OverLimit,
         qtest::kPictureBombName, M::PictureSide, 4096},
        {"a picture file over 4 MB", Bitmap("big.bmp"), P::OverLimit, "big.bmp", M::PictureBytes, limits::kMaxPictureBytes},
        {"an icon larger than its directory says", "<icon>icons.ico</icon>", P::OverLimit, "icons.ico", M::PictureSide,
         4096},
        {"a GIF of 33 frames", Bitmap("anim.gif"), P::OverLimit, "anim.gif", M::PictureFrames, 32},
        {"a GIF of 33 frames with stray bytes between them", Bitmap("strays.gif"), P::OverLimit, "strays.gif",
         M::PictureFrames, 32},
        {"a file that is no picture", Bitmap("notes.txt"), P::PictureKind, "notes.txt"},
        {"the template itself", Bitmap("Form.t"), P::PictureKind, "Form.t"},
        {"a folder", Bitmap("folder.png"), P::PictureNotFile, "folder.png"},
        {"a pipe", Bitmap("pipe.png"), P::PictureNotFile, "pipe.png"},
        {"a picture that is not there", Bitmap("logo.png;gone.png"), P::PictureMissing, "gone.png"},
        {"a link leading out of the folder", Bitmap("out.png"), P::FileOutside, "out.png"},
        {"a picture in a folder of the folder", Bitmap("img/inside.png"), P::None, ""},
        {"three pictures of 4096 x 4096", Bitmap("edge.png") + Bitmap("edge.png") + Bitmap("edge.png"), P::OverLimit, "",
         M::PicturePixels, limits::kMaxPicturePixels},
        {"a picture object built three times",
         Object("wxPanel", "<object_ref ref=\"Logo\"/><object_ref ref=\"Logo\"/><object_ref ref=\"Logo\"/>") +
             "</object><object class=\"wxStaticBitmap\" name=\"Logo\"><bitmap>edge.png</bitmap>",
         P::OverLimit, "", M::PicturePixels, limits::kMaxPicturePixels},
    };
    // The cases share one folder and one Form.t, which each case overwrites before it is checked.
    for (const Case& c : cases) {
        const TemplateCheck check = AtOpening(c.body);
        EXPECT_EQ(check.problem, c.problem) << c.what << ": " << TemplateProblemText(check);
        // The three edge.png cases together make 3 × 16,777,216 pixels, which the test expects to
        // be over kMaxPicturePixels. One object built three times by object_ref elements is
        // counted the same way.
        EXPECT_EQ(check.detail, wxString::FromUTF8(c.detail)) << c.what;
        if (c.problem == P::OverLimit) {
            EXPECT_EQ(check.measure, c.measure) << c.what;
            EXPECT_EQ(check.limit, c.limit) << c.what;
        }
    }
}

// At download only the pictures there already are read: the bomb among the program's own files is
// refused, a picture still to come is not.
TEST_F(TemplatePicturesTest, AtDownloadThoseInTheFolderAreReadAsAtOpening) {
    // The bomb is put in the folder at the outset. later.png never is.
    Put(qtest::kPictureBombName, qtest::PictureBomb());
    struct Case {
        const char* what;
        std::string body;
        TemplateInstall result;
        TemplateProblem problem;
    } cases[] = {
        {"the bomb", Bitmap(qtest::kPictureBombName), TemplateInstall::Refused, P::OverLimit},
        {"a picture still to come", Bitmap("later.png"), TemplateInstall::Installed, P::None},
    };
    for (const Case& c : cases) {
        // Both cases write to the same download name in the templates folder, the second
        // overwriting the first.
        const wxString downloaded = Templates() + "/.download-1";
        ASSERT_TRUE(qtest::WriteBytes(downloaded, FramedTemplate(c.body)));
        TemplateCheck why;
        // why is filled with the check behind the result. A refused download is expected to leave
        // no template, and the installed one is expected to report no problem.
        EXPECT_EQ(InstallDownloadedTemplate(downloaded, Templates() + "/Alpha.t", &why), c.result) << c.what;
        EXPECT_EQ(why.problem, c.problem) << c.what;
    }
    // Opened before the picture came, the installed one is refused, and the toolkit never looks for
    // it elsewhere.
    EXPECT_EQ(CheckTemplateFile(Templates() + "/Alpha.t").problem, P::PictureMissing);
}

// ---- the words ----

TEST(TemplateRulesWords, NameWhatIsRefusedAndTheLimit) {
    const auto text = [](const std::string& body) { return TemplateProblemText(qtest::CheckTemplateBytes(FramedTemplate(body))); };
    EXPECT_EQ(text(Object("wxAnimationCtrl", "")),
              "asks for an object of the class \"wxAnimationCtrl\" (line 4), which a form template may not use.");
    EXPECT_EQ(text(Object("wxHtmlWindow", "<url>p.htm</url>")),
              "gives a \"wxHtmlWindow\" the property \"url\" (line 4), which a form template may not use.");
    EXPECT_EQ(text(Object("wxTextCtrl", "<size>abc</size>")),
              "gives the property \"size\" of a \"wxTextCtrl\" the value \"abc\" (line 4), which it cannot take.");
    EXPECT_EQ(text(Object("wxFlexGridSizer", "<cols>2147483647</cols>")),
              "sets the property \"cols\" of a \"wxFlexGridSizer\" above 100 (line 4), the most a form template may "
              "have.");
    // The entities keep the tag out of the XML, so the HTML text itself holds <img src=x>.
    EXPECT_EQ(text(Object("wxHtmlWindow", "<htmlcode>&lt;img src=x&gt;</htmlcode>")),
              "has in the HTML text of a \"wxHtmlWindow\" the tag <img> (line 4), which a form template may not use.");
    EXPECT_EQ(text(Object("wxHtmlWindow", "<htmlcode>&lt;td colspan=1000&gt;</htmlcode>")),
              "sets <td colspan> in the HTML text of a \"wxHtmlWindow\" above 100 (line 4), the most a form template "
              "may have.");
    EXPECT_EQ(text(Object("wxComboBox", Entries(1001))),
              "gives a \"wxComboBox\" more than 1,000 entries in \"content\" (line 4), the most a form template may "
              "have.");
    // The check is filled by hand, so the words for a picture refusal can be tested without
    // writing a picture file.
    TemplateCheck picture;
    picture.problem = TemplateProblem::OverLimit;
    picture.measure = TemplateMeasure::PictureSide;
    picture.limit = 4096;
    picture.detail = "serverTemplatesList";
    picture.line = 5;
    EXPECT_EQ(TemplateProblemText(picture), "names the picture \"serverTemplatesList\", larger than 4,096 x 4,096 "
                                            "pixels (line 5), the most a form template may have.");
    // measure and limit stay set from above, but the expected words for a missing picture use
    // neither of them.
    picture.problem = TemplateProblem::PictureMissing;
    picture.detail = "logo.png";
    EXPECT_EQ(TemplateProblemText(picture),
              "names the picture \"logo.png\", which is not in the templates folder (line 5).");

    // A name or value of the template, however long, shows only its first 40 characters, none cut in two.
    EXPECT_EQ(text(Object("wxStaticBitmap", "<bitmap>" + std::string(200000, 'a') + "%.png</bitmap>")),
              "gives the property \"bitmap\" of a \"wxStaticBitmap\" the value \"" + std::string(40, 'a') +
                  "...\" (line 4), which it cannot take.");
    // The 200,004-character name is shown as its first 40 characters followed by "...".
    picture.detail = wxString(std::string(200000, 'a') + ".png");
    EXPECT_EQ(TemplateProblemText(picture),
              "names the picture \"" + std::string(40, 'a') + "...\", which is not in the templates folder (line 5).");
    // x39 and e together make 40 characters in 41 bytes, which tests that the cut counts
    // characters rather than bytes.
    const std::string x39(39, 'x'), e = "\xC3\xA9";
    // A colour value that the check refuses makes the whole htmlcode a bad value, and its words
    // quote the refused value.
    const auto colour = [&](const std::string& value) {
        return text(Object("wxHtmlWindow", "<htmlcode>&lt;font color=\"" + value + "\"&gt;a&lt;/font&gt;</htmlcode>"));
    };
    const auto refused = [](const std::string& shown) {
        return wxString::FromUTF8("gives the property \"htmlcode\" of a \"wxHtmlWindow\" the value \"" + shown +
                                  "\" (line 4), which it cannot take.");
    };
    // Exactly 40 characters are shown whole. One more x makes 41, and the cut falls after the
    // two-byte e, never inside it.
    EXPECT_EQ(colour(x39 + e), refused(x39 + e));
    EXPECT_EQ(colour(x39 + e + "x"), refused(x39 + e + "..."));
}

} // namespace
