#pragma once
// The check every form template passes before anything else reads it, at download and at opening: one
// streaming pass over its bytes (no tree is kept), stopped at the first thing a template may not hold.
// A template must be a well-formed XRC resource with a top-level "wxFrame" object "Form_frame", and
// within the limits below (which also keep the memory of its reading small, whatever its content); it may
// not ask for classes of its own ("subclass"), use the toolkit's id ranges, put a list column or entry
// anywhere but directly in a list control, declare a document type (entities), hold object_ref
// elements that point at nothing or run in a circle, or name a file outside its own folder. The limits also count what object_ref repeats, as the toolkit builds it.
// It holds only the classes and properties of core/TemplateRules.h, each set to a value within its
// bounds, so that what passes is built in bounded time and memory; and every picture it names is, where
// the check is told the templates folder, a PNG, GIF, JPEG, BMP or ICO file of that folder within the
// picture limits, read from its header before anything decodes it.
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

// What a form may ask the toolkit to build.
constexpr int kMaxPixels = 4096;                  // a size, position, border, gap or width
constexpr int kMaxGridLines = 100;                // rows or columns of a grid sizer
constexpr int kMaxNumber = 1000000;               // any other number (a slider's range, a default value)
constexpr int kMaxFontPoints = 200;               // a font's size
constexpr int kMaxTextChars = 1000;               // a label, title, tooltip or entry
constexpr int kMaxValueChars = 16384;             // a text control's default value
constexpr int kMaxLineChars = 1000;               // one line of it (GTK lays out a long line in quadratic time)
constexpr int kMaxEntries = 1000;                 // entries of a combo box, choice or list box
constexpr int kMaxRadioEntries = 100;             // buttons of a radio box
constexpr int kMaxTicks = 1000;                   // ticks of a slider
constexpr int kMaxStatusFields = 16;              // fields of a status bar
constexpr int kMaxImageListSide = 256;            // width or height of the pictures of an image list
constexpr int kMaxImageListEntries = 100;         // pictures of an image list
constexpr int kMaxHtmlChars = 65536;              // an HTML text
constexpr int kMaxHtmlDepth = 32;                 // tags nested in an HTML text
constexpr int kMaxHtmlSpan = 100;                 // colspan or rowspan of a table cell
constexpr int kMaxHtmlCells = 10000;              // cells of the tables of an HTML text, all together
constexpr uint64_t kMaxPictureBytes = 4 * 1024 * 1024;  // one picture file
constexpr int kMaxPictureSide = 4096;             // width or height of a picture (each frame, each icon)
constexpr int kMaxPictureFrames = 32;             // frames of a GIF, icons of an icon file
constexpr uint64_t kMaxPicturePixels = 32ull * 1024 * 1024;  // all the pictures of a form, decoded
constexpr int kMaxFormChars = 1024 * 1024;        // all the texts of a form (labels, values, entries, HTML)
constexpr int kMaxFormEntries = 10000;            // all the entries of the lists of a form
// The last three count the form as the toolkit builds it, what its object_ref elements repeat included.
} // namespace templatelimits

// What a limit problem counts.
enum class TemplateMeasure {
    Value,           // a number of a property (detail: the property)
    Characters,      // the characters of a text (detail: the property)
    LineCharacters,  // the characters of one line of a text (detail: the property)
    Entries,         // the entries of a list property (detail: the property)
    Ticks,           // the ticks of a slider
    HtmlDepth,       // tags nested in an HTML text
    HtmlNumber,      // a number of an HTML text (detail: the attribute, as "td colspan")
    HtmlCells,       // the cells of the tables of an HTML text
    PictureBytes,    // the size of a picture file (detail: the picture)
    PictureSide,     // the width or height of a picture (detail: the picture)
    PictureFrames,   // the frames or icons of a picture file (detail: the picture)
    PicturePixels,   // the pixels of all the pictures of a form
    FormCharacters,  // the characters of all the texts of a form
    FormEntries      // the entries of all the lists of a form
};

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
                     // absolute path, a scheme such as "file:", "..", or a link that leads out): it could be
                     // a device or a pipe that the toolkit would read without end (detail: the path)
    ClassNotAllowed,     // an object of a class no form may hold (detail: the class, empty for none)
    PropertyNotAllowed,  // a property its class may not take (detail: the property, as "font/size";
                         // owner: the class, or "resource" or "object_ref")
    HtmlNotAllowed,      // an HTML text with a tag or attribute a form's text may not have (detail: the tag,
                         // or the tag and the attribute: "img", "a href"; owner: the class)
    HtmlUnclosed,        // an HTML text that leaves a tag holding content open, or closes it out of its order
                         // (detail: the tag; owner: the class)
    BadValue,            // a value its property cannot take (detail: the property; owner: the class;
                         // value: what is wrong; a message shows its start)
    OverLimit,           // a number, text, list, HTML text or picture over its limit (measure: what is
                         // counted; limit; detail: the property or picture; owner: the class)
    PictureMissing,      // a picture that is not in the templates folder: the toolkit would look for it in
                         // the program's own folder instead (detail: the picture)
    PictureNotFile,      // a picture that is no regular file (detail: the picture)
    PictureKind,         // a file that is no PNG, GIF, JPEG, BMP or ICO picture, or whose header cannot be
                         // read (detail: the picture)
    Cancelled        // the check was stopped from outside
};

struct TemplateCheck {
    TemplateProblem problem = TemplateProblem::None;
    wxString detail;
    uint64_t limit = 0;  // the limit that was passed, for the limit problems
    int line = 0;        // where it was found, 0 when not known
    wxString owner;      // the class (or element) of the property in detail
    wxString value;      // the value refused (BadValue)
    TemplateMeasure measure = TemplateMeasure::Value;  // of OverLimit

    bool Passed() const { return problem == TemplateProblem::None; }
    // Problems that say the bytes are no template at all, rather than a template that breaks a rule.
    bool NotATemplate() const {
        return problem == TemplateProblem::NotXml || problem == TemplateProblem::NotResource;
    }
};

// Fills buffer with up to size bytes: their count, 0 at the end, -1 when the bytes cannot be had.
using TemplateSource = std::function<long(char* buffer, size_t size)>;

// Where the pictures a template names are: its own folder (the templates folder), as the toolkit looks
// for them. At opening a picture must be there; at download only those there already are read.
struct TemplatePictures {
    wxString folder;
    bool missingRefused = true;
};

// Checks the template whose bytes source gives, reading only as far as needed: a refused template is
// mostly not read to its end. A set stop ends the check (Cancelled). With tree, a template that passes
// is built into it (its previous content replaced); tree is left as it was otherwise. With pictures,
// every picture named is looked at in that folder; without, only its name is checked.
TemplateCheck CheckTemplate(const TemplateSource& source, wxXmlDocument* tree = nullptr,
                            const std::atomic<bool>* stop = nullptr, const TemplatePictures* pictures = nullptr);

// The same for a file, its pictures looked at in its own folder (each must be there). Only a regular
// file is read (a pipe or a device is Unreadable), and one over the size limit is refused without
// reading it.
TemplateCheck CheckTemplateFile(const wxString& path, wxXmlDocument* tree = nullptr,
                                const std::atomic<bool>* stop = nullptr);
