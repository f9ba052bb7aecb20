#pragma once
// Thin layer over libxml2 for the program's own XML files (configuration and instances):
// a writer that produces the exact bytes those files use, and a recovering reader with a small node walk.
#include <wx/string.h>
#include <memory>
#include <string>
#include <vector>

namespace xmlkit {

// Text content escaped as our files store it: & < > as entities, CR as &#13;, LF as CR LF.
std::string EscapeText(const wxString& text);

// Builds a document line by line: declaration with the encoding name "utf8", one node per line,
// no indentation, CR LF after every line.
class XmlWriter {
public:
    XmlWriter();
    void Open(const wxString& name);                          // start tag of an element with element children
    void Close();                                             // end tag of the innermost open element
    void Text(const wxString& name, const wxString& value);  // <name>value</name>, never <name/>
    void Empty(const wxString& name);                         // <name/>
    void Comment(const wxString& text);                       // <!--text-->
    const std::string& Bytes() const { return bytes; }
private:
    void Line(const std::string& line);
    std::string bytes;
    std::vector<std::string> open;
};

class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(void* node) : n(node) {}
    explicit operator bool() const { return n != nullptr; }
    bool IsElement() const;
    wxString Name() const;
    XmlNode FirstChild() const;
    XmlNode Next() const;
    // Text content of this node (for an element: all its text, concatenated).
    wxString Content() const;
    // The text of the first child node, or "" when there is none or it is an element.
    wxString FirstChildText() const;
    // First element with this name below this node, depth-first in document order.
    XmlNode FindDescendant(const wxString& name) const;
private:
    void* n = nullptr;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    // Parses in recovery mode. True when a document with a root element results; messages gets the
    // parser's errors and warnings in the order reported ("Invalid size" for empty input).
    bool Parse(const std::string& bytes, wxString* messages = nullptr);
    XmlNode Root() const;
    void Clear();
private:
    void* doc = nullptr;
};

} // namespace xmlkit
