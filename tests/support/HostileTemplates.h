#pragma once
// Templates that crashed or froze the program before its template check, for the tests, the fuzz targets'
// regression inputs and the benchmarks. The small ones are files under tests/fuzz/regressions/templates;
// the big ones are made here, so that no megabyte of them is kept in the source tree.
#include <string>
#include <vector>

namespace qtest {

// A template that passes every check: a "Form_frame" with a notebook page holding one text field.
std::string GoodTemplate(const std::string& title = "Fixture form");

// 200,000 elements nested in each other inside "Form_frame" (1.4 MB): overflowed the stack when the
// tree of the download was freed.
std::string DeeplyNestedTemplate(int levels = 200000);
// 20,000 panels nested in each other: installed, then overflowed the stack on opening.
std::string NestedPanelsTemplate(int panels = 20000);
// A good template padded with lines of comment to exactly bytes.
std::string PaddedTemplate(size_t bytes);

struct NamedTemplate {
    std::string name;   // file name
    std::string bytes;
};
// The big ones above by file name ("regress-deep-nesting.t", "regress-nested-panels.t").
std::vector<NamedTemplate> GeneratedHostileTemplates();

// s, n times over.
std::string Repeat(const std::string& s, int n);
// A list's "content" of n entries: "Entry 0", "Entry 1", ...
std::string Entries(int n);

// A template whose frame holds body (XML of objects) and nothing else.
std::string FramedTemplate(const std::string& body);
// An HTML window whose text is html.
std::string HtmlTemplate(const std::string& html);

// Templates that passed the check once and then crashed or froze the program when the form was opened;
// the big ones, by file name: "regress-html-nested-bold.t" (20,000 <b> nested in each other),
// "regress-html-nested-tables.t" (15,000 <table><tr><td> left open), "regress-combo-entries.t" (a combo
// box of 20,000 entries), "regress-radio-entries.t" (a radio box of 49,900 buttons),
// "regress-multiline-value.t" (a multiline text control's default value of 50 KB without a line break).
std::vector<NamedTemplate> GeneratedOpenHostileTemplates();
// One of those by its file name; std::invalid_argument for a name none of them has.
std::string GeneratedOpenHostileTemplate(const std::string& name);

// A PNG of one grey, width x height pixels, compressed as tightly as zlib can: 20000 x 20000 (the picture
// bomb, 1.2 GB decoded) is about 400 KB. Made in well under a second.
std::string GreyPng(int width, int height);
// The picture a kept template ("regress-picture-bomb.t") names: 20000 x 20000 pixels, stored under the
// name of a file the program keeps in the templates folder itself, the server's list reply.
constexpr const char* kPictureBombName = "serverTemplatesList";
std::string PictureBomb();
// The small ones are kept as files in this folder of the source tree.
constexpr const char* kHostileTemplatesFolder = "tests/fuzz/regressions/templates";

} // namespace qtest
