/*
 * Tests how a server's list of template names is turned into names. DecodeListText turns the
 * stored reply's bytes into text according to its byte-order mark. ParseTemplateList splits that
 * text on commas and trims each name. The file readers add creating a missing list, the size limit
 * and a state saying what the reply held. A name that could not be a file name is dropped on its
 * own, while bytes that do not decode drop the whole list.
 */
#include "core/TemplateList.h"
#include "tests/support/TestSupport.h"

#include <wx/filename.h>

namespace {

// Builds wxStrings from UTF-8 literals, so expected names with accents compare equal to the
// decoded ones.
std::vector<wxString> Names(std::initializer_list<const char*> list) {
    std::vector<wxString> out;
    for (const char* s : list)
        out.push_back(wxString::FromUTF8(s));
    return out;
}

struct ListCase {
    const char* what;
    std::string reply;
    std::vector<wxString> names;
};
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class ListReplyTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListReplyTest, GivesTheOfferedNames) {
    const ListCase& c = GetParam();
    EXPECT_EQ(ParseTemplateList(DecodeListText(c.reply)), c.names) << c.what;
}

// Only a comma that is the very last character adds no empty name; with "\r\n" after it, trimming
// leaves one empty name. A lone "." or ".." is dropped, but ".hidden" and "..x" stay. A byte-order
// mark is taken only at the very start. A trailing line end is trimmed off "Ok" before controls
// are looked for.
const ListCase kListCases[] = {
    {"three names with blanks and a line end", " Gamma , Alpha,\tBeta \r\n", Names({"Gamma", "Alpha", "Beta"})},
    {"two commas in a row", "Alpha,,Beta", Names({"Alpha", "", "Beta"})},
    {"comma at the very end", "Alpha,Beta,", Names({"Alpha", "Beta"})},
    {"comma then only a line end", "Alpha,Beta,\r\n", Names({"Alpha", "Beta", ""})},
    {"lone comma", ",", Names({""})},
    {"leading comma", ",Alpha", Names({"", "Alpha"})},
    {"empty reply", "", {}},
    {"names unusable as file names", "a\\b,c/d,e:f,..,.,Ok,.hidden,..x",
     Names({"Ok", ".hidden", "..x"})},
    {"a NUL inside a name", std::string("bad\0name,Ok", 11), Names({"Ok"})},
    {"UTF-8 without BOM", "Caf\xC3\xA9,Na\xC3\xAFve", Names({"Caf\xC3\xA9", "Na\xC3\xAFve"})},
    {"UTF-8 BOM", "\xEF\xBB\xBF" "Alpha,Beta", Names({"Alpha", "Beta"})},
    {"UTF-16LE BOM", std::string("\xFF\xFE" "A\0,\0B\0", 8), Names({"A", "B"})},
    {"UTF-16BE BOM", std::string("\xFE\xFF\0A\0,\0B", 8), Names({"A", "B"})},
    {"UTF-32LE BOM", std::string("\xFF\xFE\0\0" "A\0\0\0,\0\0\0", 12), Names({"A"})},
    {"UTF-32BE BOM", std::string("\0\0\xFE\xFF\0\0\0A", 8), Names({"A"})},
    {"Latin-1 bytes are not UTF-8", "Caf\xE9,Alpha", {}},
    {"odd UTF-16 length", std::string("\xFF\xFE" "A\0B", 5), {}},
    {"line breaks, tabs and other controls inside names",
     "Al\npha,Be\tta,Gam\rma,De\x1Blta,Ep\x7Fsilon,Ok\r\n", Names({"Ok"})},
    {"byte-order marks inside names or after the first", "Alpha,\xEF\xBB\xBF" "Beta,Gam\xEF\xBB\xBFma,Ok",
     Names({"Alpha", "Ok"})},
    {"C1 controls and line separators", "A\xC2\x85" "B,C\xE2\x80\xA8" "D,Ok", Names({"Ok"})},
};

INSTANTIATE_TEST_SUITE_P(Table, ListReplyTest, ::testing::ValuesIn(kListCases));

TEST(ListDecodeTest, LineEndsReadInTextMode) {
    // CRLF becomes LF while a lone CR stays, as reading in text mode does.
    EXPECT_EQ(DecodeListText("a\r\nb\rc\n"), "a\nb\rc\n");
}

TEST(ListFileTest, MissingFileIsCreatedEmpty) {
    qtest::TempDir dir;
    const wxString path = dir.File("serverTemplatesList");
    std::vector<wxString> names = Names({"stale"});
    // A missing list file is created empty, and the stale name the caller passed in is cleared.
    ASSERT_TRUE(ReadTemplateListFile(path, &names));
    EXPECT_TRUE(names.empty());
    ASSERT_TRUE(qtest::FileExists(path));
    EXPECT_EQ(qtest::ReadBytes(path), "");
}

TEST(ListFileTest, ExistingFileIsReadNotReplaced) {
    qtest::TempDir dir;
    const wxString path = dir.File("serverTemplatesList");
    ASSERT_TRUE(qtest::WriteBytes(path, "Beta, Alpha\n"));
    std::vector<wxString> names;
    ASSERT_TRUE(ReadTemplateListFile(path, &names));
    EXPECT_EQ(names, Names({"Beta", "Alpha"}));
    EXPECT_EQ(qtest::ReadBytes(path), "Beta, Alpha\n");
}

// What a stored reply held, as the status line tells it.
TEST(ListFileTest, SaysWhetherTheReplyHeldNamesOrWasNoListAtAll) {
    // state tells Names, NoNames, NotAList and TooLarge apart, while the count may include empty
    // names: " , ,\r\n" gives three empty names yet NoNames. "abc\r\n" looks like a hex chunk size
    // with no chunk behind it, so it is taken as a name.
    struct Case {
        const char* what;
        std::string reply;
        TemplateListState state;
        size_t names;
    } cases[] = {
        {"names", "Alpha,Beta", TemplateListState::Names, 2},
        {"names sent chunked", "6\r\nAlpha,\r\n4\r\nBeta\r\n0\r\n\r\n", TemplateListState::Names, 2},
        {"a hexadecimal name is no chunk", "abc\r\n", TemplateListState::Names, 1},
        {"names and an empty one", "Alpha,,Beta", TemplateListState::Names, 3},
        {"empty reply", "", TemplateListState::NoNames, 0},
        {"only commas and blanks", " , ,\r\n", TemplateListState::NoNames, 3},
        {"only names that cannot be file names", "a/b,..,c:d", TemplateListState::NoNames, 0},
        {"an HTML page", "<!DOCTYPE html>\n<html><body>Maintenance, back soon</body></html>",
         TemplateListState::NotAList, 0},
        {"an HTML page after blank lines", "\r\n\r\n<html>a,b</html>", TemplateListState::NotAList, 0},
        {"bytes that are no text", "\xFF\x00\xC3\x28,junk", TemplateListState::NotAList, 0},
        {"one byte over the limit", std::string(kMaxTemplateListBytes + 1, 'a'), TemplateListState::TooLarge, 0},
        {"30,000 names within the limit",
         [] {
             std::string s;
             // Each name ends in a comma, and a comma that ends the reply adds no empty name, so
             // the count is exactly 30,000.
             for (int i = 0; i < 30000; ++i)
                 s += "Template number " + std::to_string(i) + ",";
             return s;
         }(),
         TemplateListState::Names, 30000},
    };
    qtest::TempDir dir;
    const wxString path = dir.File("serverTemplatesList");
    for (const Case& c : cases) {
        ASSERT_TRUE(qtest::WriteBytes(path, c.reply));
        const TemplateListRead read = ReadTemplateList(path);
        EXPECT_EQ(read.state, c.state) << c.what;
        EXPECT_EQ(read.names.size(), c.names) << c.what;
    }
}

TEST(ListFileTest, UnreachableFolderGivesNoNames) {
    qtest::CapturedLog log;
    qtest::TempDir dir;
    std::vector<wxString> names = Names({"stale"});
    // A path in a folder that does not exist returns false, and the names passed in are still
    // cleared.
    EXPECT_FALSE(ReadTemplateListFile(dir.File("missing/serverTemplatesList"), &names));
    EXPECT_TRUE(names.empty());
}

} // namespace
