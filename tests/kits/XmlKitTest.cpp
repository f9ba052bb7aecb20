/*
 * Tests the XML kit: the exact bytes XmlWriter produces, with one node per line and CR LF endings;
 * escaped text that reads back unchanged through XmlDocument; and which faulty input Parse rejects
 * or recovers.
 */
#include "kits/xml/XmlKit.h"
#include "tests/support/TestSupport.h"

#include <sys/stat.h>

using namespace xmlkit;

TEST(XmlKit, WriterProducesOneNodePerLineWithCrLf) {
    XmlWriter w;
    w.Open("Root");
    w.Comment("c");
    // The CR is written as &#13;, while the line break after it is kept as written.
    w.Text("a", "x&y<z>\r\nw");
    w.Text("empty", "");
    w.Empty("none");
    w.Close();
    EXPECT_EQ(w.Bytes(),
              "<?xml version=\"1.0\" encoding=\"utf8\"?>\r\n<Root>\r\n<!--c-->\r\n"
              "<a>x&amp;y&lt;z&gt;&#13;\r\nw</a>\r\n<empty></empty>\r\n<none/>\r\n</Root>\r\n");
}

TEST(XmlKit, EscapedTextReadsBackUnchanged) {
    const wxString value = wxString::FromUTF8("a&amp;b <c> \"q\" 'x' \xc3\xa9\xe2\x82\xac\r\nline2\nline3");
    XmlWriter w;
    w.Open("R");
    w.Text("v", value);
    w.Close();
    XmlDocument doc;
    ASSERT_TRUE(doc.Parse(w.Bytes()));
    EXPECT_EQ(doc.Root().FindDescendant("v").FirstChildText(), value);
}

TEST(XmlKit, ParseReportsEmptyAndRootlessInput) {
    XmlDocument doc;
    wxString msg;
    EXPECT_FALSE(doc.Parse("", &msg));
    EXPECT_EQ(msg, "Invalid size");
    EXPECT_FALSE(doc.Parse("just text", &msg));
    EXPECT_FALSE(msg.empty());
    // An unclosed element is recovered, not rejected.
    EXPECT_TRUE(doc.Parse("<a><b>unclosed", &msg));  // recovered
    EXPECT_EQ(doc.Root().Name(), "a");
}
