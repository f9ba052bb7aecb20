/*
 * Tests how a downloaded template reply is cleaned in place, and the install that follows.
 * Cleaning drops chunked framing when every size line holds. Otherwise it cuts to the first '<'
 * found in the first 8192-byte block. It also turns a tail of up to 126 bytes after the last '>'
 * into blanks of the same length. Installing cleans and checks the reply, and only an accepted one
 * replaces the installed template. The download and its _tmp file are removed whatever the
 * outcome.
 */
#include "core/TemplateCleaning.h"
#include "tests/support/HostileTemplates.h"
#include "tests/support/TestSupport.h"

#include <wx/dir.h>

#include <cstdio>

namespace {

// A template document longer than the 128-byte tail.
std::string Doc() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n"
           "  <object class=\"wxFrame\" name=\"Form_frame\">\n"
           "    <title>Cleaning fixture</title>\n"
           "  </object>\n"
           "</resource>";
}

// Writes the size in hex, then the optional extension, then CRLF. 32 bytes hold 16 hex digits, the
// longest extension used here (11 bytes), CRLF and the NUL. For example, a size of 500 gives
// "1f4\r\n".
std::string SizeLine(size_t size, const char* extension = "") {
    char line[32];
    std::snprintf(line, sizeof line, "%zx%s\r\n", size, extension);
    return line;
}

// One chunk, then the zero chunk and the empty trailer line. These are the 7 bytes "\r\n0\r\n\r\n"
// after the body that cleaning turns into the seven blanks the rows expect.
std::string Chunked(const std::string& body) { return SizeLine(body.size()) + body + "\r\n0\r\n\r\n"; }

// The body framed in chunks of the given sizes (the last one takes the rest), as a web server re-frames it.
std::string MultiChunked(const std::string& body, std::initializer_list<size_t> sizes, const char* extension = "") {
    std::string out;
    size_t at = 0;
    for (size_t size : sizes) {
        // Sizes past the body's end are clamped, and an exhausted body stops the loop, since a
        // zero-size chunk would end the body early. For example, Doc with {30, 1, 100} gives
        // chunks of 30, 1 and 100 bytes, then one chunk for the rest.
        size = std::min(size, body.size() - at);
        if (size == 0)
            break;
        out += SizeLine(size, extension) + body.substr(at, size) + "\r\n";
        at += size;
    }
    if (at < body.size())
        out += SizeLine(body.size() - at, extension) + body.substr(at) + "\r\n";
    return out + "0\r\n\r\n";
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

struct CleanCase {
    const char* what;
    std::string reply;
    std::string cleaned;
};
void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.what; }

class CleaningTest : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleaningTest, CleansInPlaceAndLeavesNoTemporaryFile) {
    const CleanCase& c = GetParam();
    qtest::TempDir dir;
    const wxString file = dir.File("Alpha");
    ASSERT_TRUE(qtest::WriteBytes(file, c.reply));
    CleanDownloadedTemplate(file);
    EXPECT_EQ(qtest::ReadBytes(file), c.cleaned) << c.what;
    // The work file beside the reply is named with _tmp and must be gone after cleaning.
    EXPECT_FALSE(qtest::FileExists(file + "_tmp")) << c.what;
}

const std::string kBig(9000, 'x');  // fills more than one 8192-byte block

// Worked tails: one chunk leaves "\r\n0\r\n\r\n", which becomes 7 blanks. A trailer "X-Check:
// 1\r\n" adds 12 bytes, making 19. "tail" after a valid chunked reply breaks the framing, so the
// reply is cut to '<' and the 11 bytes after the last '>' are blanked. A 126-byte tail is blanked
// but a 127-byte tail is kept. A first '<' at byte 8191 is cut to, while one at byte 8192 is never
// reached.
const CleanCase kCleanCases[] = {
    {"one-chunk chunked reply keeps the document and seven blanks", Chunked(Doc()), Doc() + Blanks(7)},
    {"short one-chunk reply (under 128 bytes)", Chunked("<resource/>"), "<resource/>" + Blanks(7)},
    {"document from the first byte is kept as received", Doc() + "\r\n0\r\n", Doc() + "\r\n0\r\n"},
    {"first '<' beyond the first 8192 bytes: unchanged", std::string(8192, 'x') + Doc() + "\r\n",
     std::string(8192, 'x') + Doc() + "\r\n"},
    {"first '<' at the last byte of the first block is cut to", std::string(8191, 'x') + Doc() + "\r\n",
     Doc() + Blanks(2)},
    {"last byte '>' keeps its tail", "junk\r\n" + Doc(), Doc()},
    {"'>' and a line end: the line end is blanked", "junk\r\n" + Doc() + "\r\n", Doc() + Blanks(2)},
    {"'>' followed by 126 bytes: all blanked", "j\n" + Doc() + std::string(126, 'z'), Doc() + Blanks(126)},
    {"'>' followed by exactly 127 bytes: unchanged tail", "j\n" + Doc() + std::string(127, 'z'),
     Doc() + std::string(127, 'z')},
    {"'>' followed by more than 127 bytes: unchanged tail", "j\n" + Doc() + std::string(300, 'z'),
     Doc() + std::string(300, 'z')},
    {"reply longer than one block is copied whole", "9\r\n<resource>" + kBig + "</resource>\r\n0\r\n\r\n",
     "<resource>" + kBig + "</resource>" + Blanks(7)},
    {"short reply without '>' keeps its tail", "xx<abc", "<abc"},
    {"short reply whose last '>' precedes its first '<' blanks only after it", "x>y<abc", "    "},
    {"short reply of a single '<' after junk", "x<", "<"},
    {"no '<' at all: unchanged", "just text\r\n", "just text\r\n"},
    {"empty file: unchanged", "", ""},
    {"every chunk of a re-chunked reply is kept, its framing dropped", MultiChunked(Doc(), {30, 1, 100}),
     Doc() + Blanks(7)},
    {"chunk boundaries inside names and a one-byte chunk", MultiChunked(Doc(), {3, 1, 1, 57}), Doc() + Blanks(7)},
    {"chunk extensions", MultiChunked(Doc(), {40}, ";name=value"), Doc() + Blanks(7)},
    {"trailer after the last chunk becomes blanks too",
     SizeLine(Doc().size()) + Doc() + "\r\n0\r\nX-Check: 1\r\n\r\n", Doc() + Blanks(19)},
    {"a chunked reply of many blocks", MultiChunked("<resource>" + kBig + kBig + "</resource>", {8000, 8000, 8000}),
     "<resource>" + kBig + kBig + "</resource>" + Blanks(7)},
    {"a size line whose framing does not hold is taken as not chunked",
     "5\r\n<resource>abc</resource>\r\n", "<resource>abc</resource>" + Blanks(2)},
    {"bytes after the last chunk: not chunked", Chunked(Doc()) + "tail", Doc() + Blanks(11)},
};

INSTANTIATE_TEST_SUITE_P(Table, CleaningTest, ::testing::ValuesIn(kCleanCases));

TEST(CleaningFileTest, MissingFileMakesNothing) {
    qtest::TempDir dir;
    CleanDownloadedTemplate(dir.File("Alpha"));
    // Cleaning a missing reply creates neither the reply nor the _tmp file.
    EXPECT_FALSE(qtest::FileExists(dir.File("Alpha")));
    EXPECT_FALSE(qtest::FileExists(dir.File("Alpha_tmp")));
}

TEST(CleaningFileTest, StaleTemporaryFileIsEmptiedFirst) {
    qtest::TempDir dir;
    // This stale _tmp is longer than the cleaned result, so any leftover of it would show in the
    // reply. The exact match below shows the temporary file is emptied before reuse.
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Alpha_tmp"), std::string(5000, 'q')));
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Alpha"), Chunked(Doc())));
    CleanDownloadedTemplate(dir.File("Alpha"));
    EXPECT_EQ(qtest::ReadBytes(dir.File("Alpha")), Doc() + Blanks(7));
}

// Installing: only a template replaces an installed one, and nothing of the download stays behind.
struct InstallCase {
    const char* what;
    // When replyThere is false no download is written, which covers installing with nothing
    // downloaded.
    bool replyThere;
    std::string reply;
    TemplateInstall result;
};
void PrintTo(const InstallCase& c, std::ostream* os) { *os << c.what; }

class InstallTest : public ::testing::TestWithParam<InstallCase> {};

TEST_P(InstallTest, OnlyATemplateReplacesTheInstalledOne) {
    const InstallCase& c = GetParam();
    qtest::TempDir dir;
    // A marker that must survive byte for byte whenever the result is not Installed.
    const std::string installed = "<resource><!-- installed before --></resource>";
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Alpha.t"), installed));
    if (c.replyThere) {
        ASSERT_TRUE(qtest::WriteBytes(dir.File("Alpha"), c.reply));
    }

    EXPECT_EQ(InstallDownloadedTemplate(dir.File("Alpha"), dir.File("Alpha.t")), c.result) << c.what;

    // Every Installed row here is a chunked reply of Doc, so the installed file is Doc with its
    // seven framing bytes turned into blanks.
    const std::string expected = c.result == TemplateInstall::Installed ? Doc() + Blanks(7) : installed;
    EXPECT_EQ(qtest::ReadBytes(dir.File("Alpha.t")), expected) << c.what;
    // The download and its _tmp file are removed whatever the result.
    EXPECT_FALSE(qtest::FileExists(dir.File("Alpha"))) << c.what;
    EXPECT_FALSE(qtest::FileExists(dir.File("Alpha_tmp"))) << c.what;
}

// NoTemplate covers replies that are no template at all: missing, empty, cut off, an HTML page or
// plain text. Refused covers a resource that fails a check rule. In the cut-off row, "1f4"
// announces 500 bytes but only 150 follow.
const InstallCase kInstallCases[] = {
    {"chunked template", true, Chunked(Doc()), TemplateInstall::Installed},
    {"no reply file", false, "", TemplateInstall::NoTemplate},
    {"empty reply", true, "", TemplateInstall::NoTemplate},
    {"error page with a success status", true, Chunked("<html><body>No such template</body></html>"),
     TemplateInstall::NoTemplate},
    {"document cut off", true, "1f4\r\n" + Doc().substr(0, 150), TemplateInstall::NoTemplate},
    {"plain text", true, "Template not found", TemplateInstall::NoTemplate},
    {"template re-chunked by a web server", true, MultiChunked(Doc(), {17, 100, 3}), TemplateInstall::Installed},
    {"template that asks for a class of its own", true,
     Chunked(Doc().insert(Doc().find("name=\"Form_frame\""), "subclass=\"wxBitmap\" ")), TemplateInstall::Refused},
    {"resource without the form window", true, Chunked("<resource><object class=\"wxPanel\"/></resource>"),
     TemplateInstall::Refused},
};

INSTANTIATE_TEST_SUITE_P(Table, InstallTest, ::testing::ValuesIn(kInstallCases));

TEST(InstallFileTest, AStoppedInstallLeavesTheInstalledTemplate) {
    qtest::TempDir dir;
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Alpha.t"), "old"));
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Alpha"), Chunked(Doc())));
    // Stop is set before the call, so the install is Cancelled and the old template stays. Only
    // Alpha.t is left, counting hidden files too.
    std::atomic<bool> stop{true};
    TemplateCheck why;
    EXPECT_EQ(InstallDownloadedTemplate(dir.File("Alpha"), dir.File("Alpha.t"), &why, &stop), TemplateInstall::Cancelled);
    EXPECT_EQ(qtest::ReadBytes(dir.File("Alpha.t")), "old");
    EXPECT_FALSE(qtest::FileExists(dir.File("Alpha")));
    wxArrayString left;
    EXPECT_EQ(wxDir::GetAllFiles(dir.Path(), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN), 1u);
}

TEST(InstallFileTest, ARefusedTemplateSaysWhyAndLeavesNothingBehind) {
    qtest::TempDir dir;
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Deep"), qtest::DeeplyNestedTemplate()));
    TemplateCheck why;
    // why receives the check's result, so the caller learns TooDeep and its limit. No Deep.t is
    // created and the download is gone, leaving the folder empty.
    EXPECT_EQ(InstallDownloadedTemplate(dir.File("Deep"), dir.File("Deep.t"), &why), TemplateInstall::Refused);
    EXPECT_EQ(why.problem, TemplateProblem::TooDeep);
    EXPECT_EQ(why.limit, 64u);
    wxArrayString left;
    EXPECT_EQ(wxDir::GetAllFiles(dir.Path(), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN), 0u);
}

TEST(InstallFileTest, FirstInstallCreatesTheTemplate) {
    qtest::TempDir dir;
    ASSERT_TRUE(qtest::WriteBytes(dir.File("Beta"), Doc()));
    // A reply that starts with '<' at byte 0 and ends in '>' is installed exactly as received,
    // with no blanks.
    EXPECT_EQ(InstallDownloadedTemplate(dir.File("Beta"), dir.File("Beta.t")), TemplateInstall::Installed);
    EXPECT_EQ(qtest::ReadBytes(dir.File("Beta.t")), Doc());
}

} // namespace
