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
// The small ones are kept as files in this folder of the source tree.
constexpr const char* kHostileTemplatesFolder = "tests/fuzz/regressions/templates";

} // namespace qtest
