/*
 * Wraps libxml2 in both directions, converting every name and text between wxString and UTF-8.
 * XmlWriter appends each tag to one byte string as its own CR LF-ended line, and keeps a stack of
 * open element names so that Close writes the matching end tag. XmlDocument parses bytes in
 * recovery mode into a libxml2 tree that it owns and frees. XmlNode is a non-owning handle on a
 * node of that tree, so it is usable only until its document is cleared, parsed again or
 * destroyed.
 */
#include "kits/xml/XmlKit.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>

namespace xmlkit {

namespace {
// The copy takes the buffer's length, so a NUL character inside the string is kept rather than
// ending it.
std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}
// A null libxml2 string becomes an empty wxString.
wxString FromXml(const xmlChar* s) { return s ? wxString::FromUTF8(reinterpret_cast<const char*>(s)) : wxString(); }
xmlNodePtr N(void* p) { return static_cast<xmlNodePtr>(p); }
} // namespace

// Escaping works byte by byte on the UTF-8 form, which is sound because multi-byte UTF-8 sequences
// never contain these ASCII bytes. Example: "a<b\nc" becomes "a&lt;b\r\nc", and "x\r\n" becomes
// "x&#13;\r\n".
std::string EscapeText(const wxString& text) {
    const std::string in = Utf8(text);
    std::string out;
    out.reserve(in.size() + 16);
    for (char c : in) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        case '\n': out += "\r\n"; break;
        default: out += c;
        }
    }
    return out;
}

// The declaration is always the first line of a writer's bytes.
XmlWriter::XmlWriter() { Line("<?xml version=\"1.0\" encoding=\"utf8\"?>"); }

void XmlWriter::Line(const std::string& line) {
    bytes += line;
    bytes += "\r\n";
}

void XmlWriter::Open(const wxString& name) {
    open.push_back(Utf8(name));
    Line("<" + open.back() + ">");
}

// With nothing open, Close writes nothing.
void XmlWriter::Close() {
    if (open.empty())
        return;
    Line("</" + open.back() + ">");
    open.pop_back();
}

// The name is written as given; only the value is escaped.
void XmlWriter::Text(const wxString& name, const wxString& value) {
    const std::string n = Utf8(name);
    Line("<" + n + ">" + EscapeText(value) + "</" + n + ">");
}

void XmlWriter::Empty(const wxString& name) { Line("<" + Utf8(name) + "/>"); }

// The comment text is written unescaped.
void XmlWriter::Comment(const wxString& text) { Line("<!--" + Utf8(text) + "-->"); }

bool XmlNode::IsElement() const { return n && N(n)->type == XML_ELEMENT_NODE; }

wxString XmlNode::Name() const { return n ? FromXml(N(n)->name) : wxString(); }

XmlNode XmlNode::FirstChild() const { return XmlNode(n ? N(n)->children : nullptr); }

XmlNode XmlNode::Next() const { return XmlNode(n ? N(n)->next : nullptr); }

// xmlNodeGetContent returns an allocated copy, which is freed once it has been converted.
wxString XmlNode::Content() const {
    if (!n)
        return wxString();
    xmlChar* c = xmlNodeGetContent(N(n));
    wxString s = FromXml(c);
    xmlFree(c);
    return s;
}

// Example: <a>x<b/></a> gives "x", while <a><b/>x</a> gives "" because its first child is an
// element.
wxString XmlNode::FirstChildText() const {
    XmlNode first = FirstChild();
    if (!first || first.IsElement())
        return wxString();
    return first.Content();
}

// Only nodes below this one are matched, never the node itself. Recursion goes as deep as the
// elements nest.
XmlNode XmlNode::FindDescendant(const wxString& name) const {
    for (XmlNode c = FirstChild(); c; c = c.Next()) {
        if (!c.IsElement())
            continue;
        if (c.Name() == name)
            return c;
        if (XmlNode d = c.FindDescendant(name))
            return d;
    }
    return XmlNode();
}

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() { Clear(); }

// Resetting to null lets Clear run again, as the destructor does, without a second free.
void XmlDocument::Clear() {
    if (doc)
        xmlFreeDoc(static_cast<xmlDocPtr>(doc));
    doc = nullptr;
}

namespace {
void CollectError(void* ctx, xmlErrorPtr err) {
    if (!ctx || !err || !err->message)
        return;
    auto* text = static_cast<wxString*>(ctx);
    *text += wxString::FromUTF8(err->message);
}
} // namespace

// Clearing first means a failed parse leaves no earlier document behind, and Root then returns a
// null handle.
bool XmlDocument::Parse(const std::string& bytes, wxString* messages) {
    Clear();
    wxString collected;
    if (bytes.empty()) {
        if (messages)
            *messages = "Invalid size";
        return false;
    }
    // xmlReadMemory takes an int length, so larger inputs are rejected with the same message.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        if (messages)
            *messages = "Invalid size";
        return false;
    }
    // The handler points at a local string, so it is installed only around the read and removed
    // before that string goes out of scope.
    xmlSetStructuredErrorFunc(&collected, CollectError);
    xmlDocPtr d = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                XML_PARSE_RECOVER | XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // Messages are passed on even when the parse fails.
    if (messages)
        *messages = collected;
    if (!d)
        return false;
    // Recovery can produce a document with no root element. That result counts as a failure and is
    // freed.
    if (!xmlDocGetRootElement(d)) {
        xmlFreeDoc(d);
        return false;
    }
    doc = d;
    return true;
}

// A null handle is returned when nothing is parsed.
XmlNode XmlDocument::Root() const {
    return XmlNode(doc ? xmlDocGetRootElement(static_cast<xmlDocPtr>(doc)) : nullptr);
}

} // namespace xmlkit
