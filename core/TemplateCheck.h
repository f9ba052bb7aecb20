#pragma once
// The check every form template passes before anything else reads it, at download and at opening: one
// streaming pass over its bytes (no tree is kept), stopped at the first thing a template may not hold.
// A template must be a well-formed XRC resource with a top-level "wxFrame" object "Form_frame", and
// within the limits below (which also keep the memory of its reading small, whatever its content); it may
// not ask for classes of its own ("subclass"), use the toolkit's id ranges, put a list column or entry
// anywhere but directly in a list control, declare a document type (entities), hold object_ref
// elements that point at nothing or run in a circle, or name a file outside its own folder. The limits also count what object_ref repeats, as the toolkit builds it.
//
//     TemplateCheck check = CheckTemplateFile(path);             // or CheckTemplate(source)
//     if (!check.Passed()) ... TemplateProblemText(check) says why (core/Messages.h)
//
//     wxXmlDocument doc;                                          // the same pass builds the toolkit's
//     check = CheckTemplateFile(path, &doc);                      // document of a template that passes
//
// The document built is the toolkit's tree of exactly what was checked, built in linear time (the
// toolkit's own parser is quadratic in long texts and tags). Comments and processing instructions are
// left out, and white space only runs are dropped as the toolkit's parser drops them.
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>

class wxXmlDocument;

namespace templatelimits {
constexpr uint64_t kMaxBytes = 4 * 1024 * 1024;  // the whole template
constexpr int kMaxDepth = 64;                    // elements nested in each other
constexpr int kMaxObjects = 4000;                // "object" and "object_ref" elements
constexpr int kMaxNodes = 100000;                // elements, texts, comments and the like
constexpr int kMaxTagBytes = 16 * 1024;          // one tag with its attributes
constexpr int kMaxTextBytes = 256 * 1024;        // one text, comment, CDATA section or instruction
} // namespace templatelimits

enum class TemplateProblem {
    None,
    Unreadable,      // the file cannot be opened or read (detail: the system's reason)
    NotXml,          // no well-formed XML document (detail: the parser's message, line)
    NotResource,     // the root element is not "resource"
    NoFormFrame,     // no top-level "wxFrame" object named "Form_frame"
    TooLarge,        // more bytes than the limit
    TooDeep,         // elements nested deeper than the limit
    TooManyObjects,  // more objects than the limit
    TooManyNodes,    // more nodes than the limit
    TagTooLong,      // a tag longer than the limit (line)
    TextTooLong,     // a text, comment, CDATA section or processing instruction longer than the limit (line)
    Subclass,        // an element asks for a class of its own (detail: the class)
    IdRange,         // the toolkit's id ranges (detail: "ids-range" or the name with "[")
    StrayListPart,   // a list column or entry ("listcol", "listitem": detail) outside a list control; the
                     // toolkit would put the window around it into its own sizer
    DocumentType,    // a document type declaration
    RefToNothing,    // an object_ref whose ref names no object (detail: the ref)
    RefCycle,        // object_ref elements that lead back to themselves (detail: a ref on the circle)
    FileOutside,     // a picture, animation or page named by a path that leaves the template's folder (an
                     // absolute path, a scheme such as "file:", or ".."): it could be a device or a pipe
                     // that the toolkit would read without end (detail: the path)
    Cancelled        // the check was stopped from outside
};

struct TemplateCheck {
    TemplateProblem problem = TemplateProblem::None;
    wxString detail;
    uint64_t limit = 0;  // the limit that was passed, for the limit problems
    int line = 0;        // where it was found, 0 when not known

    bool Passed() const { return problem == TemplateProblem::None; }
    // Problems that say the bytes are no template at all, rather than a template that breaks a rule.
    bool NotATemplate() const {
        return problem == TemplateProblem::NotXml || problem == TemplateProblem::NotResource;
    }
};

// Fills buffer with up to size bytes: their count, 0 at the end, -1 when the bytes cannot be had.
using TemplateSource = std::function<long(char* buffer, size_t size)>;

// Checks the template whose bytes source gives, reading only as far as needed: a refused template is
// mostly not read to its end. A set stop ends the check (Cancelled). With tree, a template that passes
// is built into it (its previous content replaced); tree is left as it was otherwise.
TemplateCheck CheckTemplate(const TemplateSource& source, wxXmlDocument* tree = nullptr,
                            const std::atomic<bool>* stop = nullptr);

// The same for a file. Only a regular file is read (a pipe or a device is Unreadable), and one over the
// size limit is refused without reading it.
TemplateCheck CheckTemplateFile(const wxString& path, wxXmlDocument* tree = nullptr,
                                const std::atomic<bool>* stop = nullptr);
