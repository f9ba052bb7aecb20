#pragma once
// Reading an XML document node by node as its bytes arrive (libxml2's streaming reader): no tree is
// kept, so its memory stays small whatever the document's size, and the reader can stop at any node.
//
//     xmlkit::XmlStreamReader reader([&](char* buffer, size_t size) { return source.Read(buffer, size); });
//     while (reader.Next() == 1) {
//         if (reader.NodeKind() == xmlkit::XmlStreamReader::ELEMENT) {
//             reader.Name();  reader.Depth();  reader.Attribute("class");
//             for (bool more = reader.FirstAttribute(); more; more = reader.NextAttribute())
//                 reader.Name(), reader.Value();
//         }
//     }
//     // 0: the document ended well; -1: it is not well-formed (ErrorText, ErrorLine) or the source failed.
// Names come as written (with their prefix); texts and attribute values as UTF-8 with references replaced.
// No external entity or document is ever loaded, and nothing goes to the network.
#include <wx/string.h>

#include <functional>
#include <string>

namespace xmlkit {

class XmlStreamReader {
public:
    // Fills buffer with up to size bytes: their count, 0 at the end, -1 when the source failed.
    using Source = std::function<long(char* buffer, size_t size)>;

    enum Kind { ELEMENT, END_ELEMENT, TEXT, CDATA, WHITESPACE, COMMENT, PROCESSING_INSTRUCTION, DOCUMENT_TYPE, OTHER };

    explicit XmlStreamReader(Source source);
    ~XmlStreamReader();
    XmlStreamReader(const XmlStreamReader&) = delete;
    XmlStreamReader& operator=(const XmlStreamReader&) = delete;

    // Moves to the next node: 1 at a node, 0 at the end of the document, -1 on an error (then always -1).
    int Next();

    Kind NodeKind() const;
    // 0 for the root element, 1 for its children, and so on.
    int Depth() const;
    // An element written as <name/>: no END_ELEMENT follows it.
    bool IsEmptyElement() const;
    // Name of the element, or of the attribute while on one; "" for none. Valid until the next move.
    const char* Name() const;
    // Text of a text, CDATA, comment or processing instruction, or the value of the attribute on which
    // the reader stands; "" for none. Valid until the next move.
    const char* Value() const;
    // The value of the current element's attribute of that name, as written; false when it has none.
    bool Attribute(const char* name, std::string* value) const;
    // Walks the current element's attributes in document order; BackToElement returns to it.
    bool FirstAttribute();
    bool NextAttribute();
    void BackToElement();
    // Line of the current node in the document (1 for the first).
    int Line() const;

    // The parser's first error ("" when none) and its line.
    const wxString& ErrorText() const { return errorText; }
    int ErrorLine() const { return errorLine; }

private:
    static int Read(void* context, char* buffer, int size);
    static void OnError(void* context, void* error);

    Source source;
    void* reader = nullptr;
    int state = 1;
    wxString errorText;
    int errorLine = 0;
    bool errorFatal = false;
};

} // namespace xmlkit
