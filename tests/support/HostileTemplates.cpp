#include "tests/support/HostileTemplates.h"


namespace qtest {

namespace {
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n"
                     "<object class=\"wxFrame\" name=\"Form_frame\">\n";
const char kTail[] = "</object>\n</resource>\n";
} // namespace

std::string GoodTemplate(const std::string& title) {
    return std::string(kHead) + "<title>" + title + "</title>\n"
           "<object class=\"wxNotebook\" name=\"Form_notebook\">\n"
           "<object class=\"notebookpage\"><label>Page</label>\n"
           "<object class=\"wxPanel\"><object class=\"wxBoxSizer\"><object class=\"sizeritem\">\n"
           "<object class=\"wxPanel\"><object class=\"wxFlexGridSizer\"><object class=\"sizeritem\">\n"
           "<object class=\"wxFlexGridSizer\"><object class=\"sizeritem\">\n"
           "<object class=\"wxTextCtrl\" name=\"texteditName\"><required>1</required></object>\n"
           "</object></object></object></object></object></object></object></object>\n"
           "</object>\n</object>\n" + kTail;
}

std::string DeeplyNestedTemplate(int levels) {
    std::string doc = kHead;
    doc.reserve(doc.size() + static_cast<size_t>(levels) * 7 + sizeof kTail);
    for (int i = 0; i < levels; ++i)
        doc += "<a>";
    for (int i = 0; i < levels; ++i)
        doc += "</a>";
    return doc + kTail;
}

std::string NestedPanelsTemplate(int panels) {
    std::string doc = kHead;
    for (int i = 0; i < panels; ++i)
        doc += "<object class=\"wxPanel\">";
    for (int i = 0; i < panels; ++i)
        doc += "</object>";
    return doc + kTail;
}

std::string PaddedTemplate(size_t bytes) {
    const std::string good = GoodTemplate();
    const size_t at = good.find("<resource");
    std::string doc = good.substr(0, at);
    // Lines of comment, as a long commented template has them.
    const std::string line = "<!--" + std::string(191, 'x') + "-->\n";
    while (doc.size() + line.size() + good.size() - at <= bytes)
        doc += line;
    const size_t fill = bytes - (doc.size() + good.size() - at);
    if (fill >= 8)
        doc += "<!--" + std::string(fill - 8, 'x') + "-->\n";
    doc += std::string(bytes - doc.size() - (good.size() - at), ' ');
    return doc + good.substr(at);
}

std::vector<NamedTemplate> GeneratedHostileTemplates() {
    return {{"regress-deep-nesting.t", DeeplyNestedTemplate()}, {"regress-nested-panels.t", NestedPanelsTemplate()}};
}

} // namespace qtest
