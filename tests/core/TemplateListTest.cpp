#include "core/TemplateList.h"
#include "tests/support/TestSupport.h"

#include <wx/filename.h>

namespace {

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
};

INSTANTIATE_TEST_SUITE_P(Table, ListReplyTest, ::testing::ValuesIn(kListCases));

TEST(ListDecodeTest, LineEndsReadInTextMode) {
    EXPECT_EQ(DecodeListText("a\r\nb\rc\n"), "a\nb\rc\n");
}

TEST(ListFileTest, MissingFileIsCreatedEmpty) {
    qtest::TempDir dir;
    const wxString path = dir.File("serverTemplatesList");
    std::vector<wxString> names = Names({"stale"});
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

TEST(ListFileTest, UnreachableFolderGivesNoNames) {
    qtest::CapturedLog log;
    qtest::TempDir dir;
    std::vector<wxString> names = Names({"stale"});
    EXPECT_FALSE(ReadTemplateListFile(dir.File("missing/serverTemplatesList"), &names));
    EXPECT_TRUE(names.empty());
}

} // namespace
