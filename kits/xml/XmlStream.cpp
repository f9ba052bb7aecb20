/*
 * Runs libxml2's pull reader over bytes that a caller's Source function supplies. Read adapts the
 * Source to libxml2's input callback, OnError keeps the error text and line, and Next advances
 * while recording state as 1, 0 or -1. Once state leaves 1 it never changes: the reader is not
 * called again, and every accessor returns "", 0 or false. Both callbacks get this object as their
 * context, which is why the object is neither copied nor assigned. The reader handle is created in
 * the constructor and freed in the destructor.
 */
#include "kits/xml/XmlStream.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <mutex>

namespace xmlkit {

namespace {

xmlTextReaderPtr R(void* p) { return static_cast<xmlTextReaderPtr>(p); }

// Null libxml2 strings become "", so callers never receive a null pointer.
const char* Text(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

} // namespace

XmlStreamReader::XmlStreamReader(Source src) : source(std::move(src)) {
    // The parser's shared tables are set up once, before two threads can race for it.
    static std::once_flag init;
    std::call_once(init, [] { xmlInitParser(); });
    // No network, no external documents; errors come to us, never to the standard error stream.
    reader = xmlReaderForIO(Read, nullptr, this, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                                      XML_PARSE_NOWARNING);
    // If creation fails, state is set to -1, so the first Next returns -1 with this text.
    if (!reader) {
        state = -1;
        errorText = "The XML reader could not be created.";
        return;
    }
    // The lambda captures nothing, so it converts to the plain function pointer libxml2 expects,
    // and it passes the error through as void*.
    xmlTextReaderSetStructuredErrorHandler(
        R(reader), [](void* context, xmlErrorPtr error) { OnError(context, error); }, this);
}

XmlStreamReader::~XmlStreamReader() {
    if (reader)
        xmlFreeTextReader(R(reader));
}

// libxml2 treats -1 as a read failure and 0 as the end of input. A Source count that is negative
// or larger than size is reported as -1; for example, size 4096 and a result of 5000 give -1.
int XmlStreamReader::Read(void* context, char* buffer, int size) {
    auto* self = static_cast<XmlStreamReader*>(context);
    if (size <= 0)
        return 0;
    const long got = self->source(buffer, static_cast<size_t>(size));
    if (got < 0 || got > size)
        return -1;
    return static_cast<int>(got);
}

void XmlStreamReader::OnError(void* context, void* err) {
    auto* self = static_cast<XmlStreamReader*>(context);
    auto* error = static_cast<xmlErrorPtr>(err);
    // The first fatal error says why the document ends; a lesser error only until one comes.
    if (!error || error->level < XML_ERR_ERROR || self->errorFatal)
        return;
    if (!self->errorText.empty() && error->level != XML_ERR_FATAL)
        return;
    // Example: an ERROR is stored first, and a later FATAL replaces it and sets errorFatal, after
    // which no further error changes anything.
    self->errorFatal = error->level == XML_ERR_FATAL;
    wxString text = wxString::FromUTF8(error->message ? error->message : "");
    text.Trim();
    // Trim removes trailing whitespace such as a line end. A message that ends up empty is
    // replaced by the generic text.
    self->errorText = text.empty() ? wxString("The document is not well-formed.") : text;
    self->errorLine = error->line;
}

int XmlStreamReader::Next() {
    if (state != 1)
        return state;
    const int got = xmlTextReaderRead(R(reader));
    // 1 means a node, 0 the end of the document, and any other result becomes -1.
    state = got == 1 ? 1 : got == 0 ? 0 : -1;
    // This covers failures with no reported error, such as the Source returning -1. errorLine then
    // keeps its earlier value.
    if (state == -1 && errorText.empty())
        errorText = "The document is not well-formed.";
    return state;
}

XmlStreamReader::Kind XmlStreamReader::NodeKind() const {
    if (state != 1)
        return OTHER;
    switch (xmlTextReaderNodeType(R(reader))) {
    case XML_READER_TYPE_ELEMENT: return ELEMENT;
    case XML_READER_TYPE_END_ELEMENT: return END_ELEMENT;
    case XML_READER_TYPE_TEXT: return TEXT;
    case XML_READER_TYPE_CDATA: return CDATA;
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: return WHITESPACE;
    case XML_READER_TYPE_COMMENT: return COMMENT;
    case XML_READER_TYPE_PROCESSING_INSTRUCTION: return PROCESSING_INSTRUCTION;
    case XML_READER_TYPE_DOCUMENT_TYPE: return DOCUMENT_TYPE;
    default: return OTHER;
    }
}

// The depth is 0 whenever the reader is not on a node.
int XmlStreamReader::Depth() const { return state == 1 ? xmlTextReaderDepth(R(reader)) : 0; }

bool XmlStreamReader::IsEmptyElement() const { return state == 1 && xmlTextReaderIsEmptyElement(R(reader)) == 1; }

const char* XmlStreamReader::Name() const { return state == 1 ? Text(xmlTextReaderConstName(R(reader))) : ""; }

const char* XmlStreamReader::Value() const { return state == 1 ? Text(xmlTextReaderConstValue(R(reader))) : ""; }

bool XmlStreamReader::Attribute(const char* name, std::string* value) const {
    if (state != 1)
        return false;
    // libxml2 returns an allocated copy, which is freed after it has been copied into value. value
    // must not be null.
    xmlChar* v = xmlTextReaderGetAttribute(R(reader), reinterpret_cast<const xmlChar*>(name));
    if (!v)
        return false;
    value->assign(Text(v));
    xmlFree(v);
    return true;
}

// While the reader stands on an attribute, Name and Value describe that attribute until
// BackToElement is called.
bool XmlStreamReader::FirstAttribute() { return state == 1 && xmlTextReaderMoveToFirstAttribute(R(reader)) == 1; }

bool XmlStreamReader::NextAttribute() { return state == 1 && xmlTextReaderMoveToNextAttribute(R(reader)) == 1; }

void XmlStreamReader::BackToElement() {
    if (state == 1)
        xmlTextReaderMoveToElement(R(reader));
}

int XmlStreamReader::Line() const {
    if (state != 1)
        return 0;
    xmlNodePtr node = xmlTextReaderCurrentNode(R(reader));
    // The node's own line is used when libxml2 has a current node; otherwise the parser's current
    // line is used.
    return node ? static_cast<int>(xmlGetLineNo(node)) : xmlTextReaderGetParserLineNumber(R(reader));
}

} // namespace xmlkit
