// The streaming template check over arbitrary bytes: it never crashes or runs away, what it passes keeps
// within the limits in the tree it builds, and that tree is the one the toolkit's own parser makes of
// the same bytes (texts compared without their white space at the ends, which the toolkit's parser
// drops in pieces that depend on its buffer; comments, processing instructions and the split of
// adjacent CDATA sections left aside).
#include "core/TemplateCheck.h"
#include "tests/fuzz/FuzzCommon.h"
#include "tests/support/TemplateBytes.h"

#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <vector>

namespace {

bool Kept(const wxXmlNode* n) { return n->GetType() != wxXML_COMMENT_NODE && n->GetType() != wxXML_PI_NODE; }

// The children of a node as compared: comments and instructions out, adjacent CDATA sections joined.
std::vector<std::pair<const wxXmlNode*, wxString>> Children(const wxXmlNode* parent) {
    std::vector<std::pair<const wxXmlNode*, wxString>> out;
    for (const wxXmlNode* n = parent->GetChildren(); n; n = n->GetNext()) {
        if (!Kept(n))
            continue;
        if (n->GetType() == wxXML_CDATA_SECTION_NODE && !out.empty() &&
            out.back().first->GetType() == wxXML_CDATA_SECTION_NODE) {
            out.back().second += n->GetContent();
            continue;
        }
        wxString content = n->GetContent();
        if (n->GetType() == wxXML_TEXT_NODE)
            content.Trim(true).Trim(false);
        out.emplace_back(n, content);
    }
    return out;
}

int Compare(const wxXmlNode* built, const wxXmlNode* parsed, int depth, int* objects) {
    qfuzz::Check(depth <= templatelimits::kMaxDepth + 1, "a passed tree is deeper than the limit");
    const auto a = Children(built), b = Children(parsed);
    qfuzz::Check(a.size() == b.size(), "the built tree has another number of children than the parsed one");
    for (size_t i = 0; i < a.size(); ++i) {
        const wxXmlNode* x = a[i].first;
        const wxXmlNode* y = b[i].first;
        qfuzz::Check(x->GetType() == y->GetType(), "a node of another kind");
        qfuzz::Check(x->GetName() == y->GetName(), "a node of another name");
        qfuzz::Check(a[i].second == b[i].second, "a text of other content");
        const wxXmlAttribute* p = x->GetAttributes();
        const wxXmlAttribute* q = y->GetAttributes();
        for (; p && q; p = p->GetNext(), q = q->GetNext())
            qfuzz::Check(p->GetName() == q->GetName() && p->GetValue() == q->GetValue(), "another attribute");
        qfuzz::Check(!p && !q, "another number of attributes");
        qfuzz::Check(!x->HasAttribute("subclass"), "a passed tree holds a subclass");
        if (x->GetType() == wxXML_ELEMENT_NODE && (x->GetName() == "object" || x->GetName() == "object_ref"))
            ++*objects;
        Compare(x, y, depth + 1, objects);
    }
    return *objects;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::InitOnce();
    const std::string bytes = qfuzz::Bytes(data, size);
    wxXmlDocument built;
    const TemplateCheck check = qtest::CheckTemplateBytes(bytes, &built);
    if (!check.Passed()) {
        qfuzz::Check(!built.IsOk(), "a refused template left a tree");
        return 0;
    }
    qfuzz::Check(built.IsOk() && built.GetRoot()->GetName() == "resource", "a passed template has no resource root");
    // The toolkit's parser is quadratic in long texts: only small documents are compared with it, and
    // only those it reads in the same encoding.
    if (size > 64 * 1024 || (size > 0 && (data[0] == 0xFE || data[0] == 0xFF || data[0] == 0)) ||
        bytes.find("encoding") != std::string::npos)
        return 0;
    wxXmlDocument parsed;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    if (!parsed.Load(in) || !parsed.IsOk())
        return 0;  // the two parsers differ on what is well-formed; the check decides
    int objects = 0;
    Compare(built.GetDocumentNode(), parsed.GetDocumentNode(), 0, &objects);
    qfuzz::Check(objects <= templatelimits::kMaxObjects, "a passed template holds more objects than the limit");
    return 0;
}
