#include "core/TemplateCheck.h"

#include "core/PictureHeader.h"
#include "core/TemplateRules.h"
#include "kits/file/AtomicFile.h"
#include "kits/xml/XmlStream.h"

#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

namespace limits = templatelimits;

// White space as the toolkit's parser tells white space only texts.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

TemplateCheck Problem(TemplateProblem problem, const wxString& detail = wxString(), uint64_t limit = 0,
                      int line = 0) {
    TemplateCheck check;
    check.problem = problem;
    check.detail = detail;
    check.limit = limit;
    check.line = line;
    return check;
}

// Watches the raw bytes before the parser gets them, for what the parser would spend too long on, hold
// whole in memory, or must never see: a tag over its limit (the parser's test for duplicate attributes is
// quadratic), a text, comment, CDATA section or instruction over its limit (each is kept whole while it
// is read), and a document type declaration (entities). It only needs to be right for well-formed
// documents; the parser refuses the rest.
class MarkupGuard {
public:
    // False, with the problem, when the bytes break a rule.
    bool Feed(const char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n')
                ++line;
            switch (state) {
            case TEXT: {
                // The bulk of a document: on to the next markup, counting the lines passed.
                const char* lt = static_cast<const char*>(std::memchr(data + i, '<', size - i));
                const size_t end = lt ? static_cast<size_t>(lt - data) : size;
                if (end > i)
                    line += static_cast<int>(std::count(data + i + 1, data + end, '\n'));
                if (!InRun(end - i))
                    return false;
                i = end;
                if (lt) {
                    state = LT;
                    tagBytes = 1;
                }
                break;
            }
            case LT:
                if (c == '!') {
                    state = BANG;
                    decl.clear();
                } else if (c == '?') {
                    state = PI;
                    marks = 0;
                    runBytes = 0;
                } else {
                    state = TAG;
                    if (!InTag(c))
                        return false;
                }
                break;
            case BANG:
                decl += c;
                if (decl == "--") {
                    state = COMMENT;
                    marks = 0;
                    runBytes = 0;
                } else if (decl == "[CDATA[") {
                    state = CDATA;
                    marks = 0;
                    runBytes = 0;
                } else if (decl == "DOCTYPE") {
                    problem = Problem(TemplateProblem::DocumentType, wxString(), 0, line);
                    return false;
                } else if (!Prefix(decl, "--") && !Prefix(decl, "[CDATA[") && !Prefix(decl, "DOCTYPE")) {
                    state = TAG;  // no markup a document may hold; the parser says so
                }
                break;
            case COMMENT:  // up to "-->"
                if (!InRun(1))
                    return false;
                marks = c == '-' ? marks + 1 : (c == '>' && marks >= 2 ? -1 : 0);
                if (marks < 0) {
                    state = TEXT;
                    runBytes = 0;
                }
                break;
            case CDATA:  // up to "]]>"
                if (!InRun(1))
                    return false;
                marks = c == ']' ? marks + 1 : (c == '>' && marks >= 2 ? -1 : 0);
                if (marks < 0) {
                    state = TEXT;
                    runBytes = 0;
                }
                break;
            case PI:  // up to "?>"
                if (!InRun(1))
                    return false;
                marks = c == '?' ? 1 : (c == '>' && marks == 1 ? -1 : 0);
                if (marks < 0) {
                    state = TEXT;
                    runBytes = 0;
                }
                break;
            case TAG:
            case QUOTED:
                if (!InTag(c))
                    return false;
                break;
            }
        }
        return true;
    }

    TemplateCheck problem;

private:
    enum State { TEXT, LT, BANG, COMMENT, CDATA, PI, TAG, QUOTED };

    static bool Prefix(const std::string& s, const char* of) { return std::strncmp(s.c_str(), of, s.size()) == 0; }

    // Counts bytes of a text, comment, CDATA section or instruction.
    bool InRun(size_t bytes) {
        runBytes += bytes;
        if (runBytes > static_cast<size_t>(limits::kMaxTextBytes)) {
            problem = Problem(TemplateProblem::TextTooLong, wxString(), limits::kMaxTextBytes, line);
            return false;
        }
        return true;
    }

    bool InTag(char c) {
        if (++tagBytes > static_cast<size_t>(limits::kMaxTagBytes)) {
            problem = Problem(TemplateProblem::TagTooLong, wxString(), limits::kMaxTagBytes, line);
            return false;
        }
        if (state == QUOTED) {
            if (c == quote)
                state = TAG;
        } else if (c == '"' || c == '\'') {
            quote = c;
            state = QUOTED;
        } else if (c == '>') {
            state = TEXT;
            runBytes = 0;
        }
        return true;
    }

    State state = TEXT;
    size_t tagBytes = 0;
    size_t runBytes = 0;
    char quote = 0;
    int marks = 0;
    std::string decl;
    int line = 1;
};

// What building a part of a form costs beyond its objects, each saturated just above its limit for the
// whole form: the pixels of its pictures decoded, the characters of its texts, the entries of its lists.
struct Costs {
    uint64_t pixels = 0, chars = 0, entries = 0;

    void Add(const Costs& more) {
        pixels = std::min(templatelimits::kMaxPicturePixels + 1, pixels + more.pixels);
        chars = std::min(static_cast<uint64_t>(templatelimits::kMaxFormChars) + 1, chars + more.chars);
        entries = std::min(static_cast<uint64_t>(templatelimits::kMaxFormEntries) + 1, entries + more.entries);
    }
    // The first of them over its limit for the whole form, false for none.
    bool Over(TemplateMeasure* measure, uint64_t* limit) const {
        if (pixels > templatelimits::kMaxPicturePixels) {
            *measure = TemplateMeasure::PicturePixels;
            *limit = templatelimits::kMaxPicturePixels;
        } else if (chars > static_cast<uint64_t>(templatelimits::kMaxFormChars)) {
            *measure = TemplateMeasure::FormCharacters;
            *limit = templatelimits::kMaxFormChars;
        } else if (entries > static_cast<uint64_t>(templatelimits::kMaxFormEntries)) {
            *measure = TemplateMeasure::FormEntries;
            *limit = templatelimits::kMaxFormEntries;
        } else {
            return false;
        }
        return true;
    }
};

// What the limits need to know of an object with a name that object_ref can point at: what it holds
// itself and where it points. Its expansion is what the toolkit builds in place of an object_ref.
struct Named {
    int nameId = 0;
    int depth = 0;  // of its element, the root element being 1
    uint64_t objects = 0, nodes = 0;
    int deepest = 0;  // deepest element inside it, absolute
    struct Ref {
        int targetId;
        int below;  // how far the object_ref stands below the named object (0: it is the object_ref itself)
    };
    std::vector<Ref> refs;
    Costs costs;           // of what it holds
    std::string listPart;  // "listcol" or "listitem" when it is one ("" when not)
    int takesClassOf = -1; // an object_ref without a class of its own: the name it refers to
};

// Attributes built for an element: deleted unless handed to it.
class AttributeChain {
public:
    AttributeChain() = default;
    ~AttributeChain() {
        while (first) {
            wxXmlAttribute* next = first->GetNext();
            delete first;
            first = next;
        }
    }
    AttributeChain(const AttributeChain&) = delete;
    AttributeChain& operator=(const AttributeChain&) = delete;
    void Add(const char* name, const char* value) {
        auto* a = new wxXmlAttribute(wxString::FromUTF8(name), wxString::FromUTF8(value));
        if (last)
            last->SetNext(a);
        else
            first = a;
        last = a;
    }
    wxXmlAttribute* Release() {
        wxXmlAttribute* a = first;
        first = last = nullptr;
        return a;
    }

private:
    wxXmlAttribute* first = nullptr;
    wxXmlAttribute* last = nullptr;
};

// What an element is to the toolkit's builder.
enum class Role {
    Root,      // the resource
    Object,    // an object of a class: its children are its properties and the objects it holds
    Ref,       // an object_ref: the object it refers to, built in its place
    Property,  // a property of an object (or of the resource, which takes none)
    Part,      // a part of a property (an entry of a list, the size of a font)
    Stray      // anything inside a property that is no part of it
};

// The range of a slider or spin control and a slider's ticks, as the toolkit reads them (the first of each).
struct SliderNumbers {
    int64_t min = 0, max = 100, tickfreq = 0;
    bool hasMin = false, hasMax = false, hasTickfreq = false;
};

// One open element of the walk.
struct OpenElement {
    bool listCtrl = false;  // an object of class wxListCtrl: list parts belong directly in it
    int named = -1;  // index into the named objects, -1 for none
    uint64_t objects = 0, nodes = 0;
    Costs costs;                     // of what it holds
    int deepest;
    wxXmlNode* node = nullptr;       // built element (with a tree)
    wxXmlNode* lastChild = nullptr;  // its last built child
    int line = 0;
    bool namesFile = false;          // its text is a file the toolkit loads (a picture, an animation, a page)
    std::string text;                // its text, gathered from its pieces (of properties and pictures)
    size_t firstPiece = 0;           // bytes of text from its first piece: all the toolkit reads of a value
    bool textCut = false;            // more text came than is kept
    int pieces = 0;                  // texts and CDATA sections in it
    bool cdata = false;              // its (first) piece is a CDATA section
    Role role = Role::Stray;
    const templaterules::Class* cls = nullptr;        // of an Object
    const templaterules::Property* property = nullptr; // of a Property or Part; nullptr when not allowed
    std::string path;                // of a property: its name from its object ("font/size")
    std::string owner;               // of a property: its object's class ("resource", "object_ref")
    int repeats = 0;                 // of a list property: its entries so far
    bool hasNeeded = false;          // of a property: the part it cannot do without came
    SliderNumbers slider;            // of a slider
};

// The most text kept of a property: longer than any text a property may take.
constexpr size_t kKeptTextBytes = 4 * static_cast<size_t>(templatelimits::kMaxHtmlChars) + 4;

// A text as the toolkit's parser keeps it: it drops the white space pieces a text starts with, which
// its parser splits at each line end, so what goes is the leading white space up to its last line end.
std::string TreeText(const std::string& text, bool cdata) {
    if (cdata)
        return text;
    size_t lead = 0;
    while (lead < text.size() && IsWhite(text[lead]))
        ++lead;
    if (lead == text.size())
        return std::string();
    const size_t lastEnd = text.find_last_of("\r\n", lead == 0 ? 0 : lead - 1);
    if (lead > 0 && lastEnd != std::string::npos && lastEnd < lead)
        return text.substr(lastEnd + 1);
    return text;
}

// Properties whose text the toolkit opens as a file, and the objects that are a picture by their text.
bool NamesFile(const std::string& element, const std::string& cls) {
    static const char* const properties[] = {"bitmap", "bitmap2", "icon", "pressed", "focus", "disabled",
                                             "hover", "current", "selected", "inactive-bitmap", "image",
                                             "animation", "url"};
    if (element == "object")
        return cls == "wxBitmap" || cls == "wxIcon";
    for (const char* p : properties)
        if (element == p)
            return true;
    return false;
}

using templaterules::StaysInFolder;

bool IsListPart(const std::string& cls) { return cls == "listcol" || cls == "listitem"; }

class TemplateWalk {
public:
    TemplateWalk(wxXmlDocument* tree, const TemplatePictures* pictures) : building(tree != nullptr), pictures(pictures) {}
    ~TemplateWalk() { delete documentNode; }

    // Takes one node; false, with the problem, when the template is refused.
    bool Take(xmlkit::XmlStreamReader& r) {
        switch (r.NodeKind()) {
        case xmlkit::XmlStreamReader::ELEMENT: return StartElement(r);
        case xmlkit::XmlStreamReader::END_ELEMENT: return EndElement();
        case xmlkit::XmlStreamReader::DOCUMENT_TYPE:
            problem = Problem(TemplateProblem::DocumentType, wxString(), 0, r.Line());
            return false;
        case xmlkit::XmlStreamReader::TEXT: return Text(r.Value(), false);
        case xmlkit::XmlStreamReader::CDATA: return Text(r.Value(), true);
        default: return CountNode();  // white space only, comments, processing instructions
        }
    }

    // At the end of a well-formed document: the rules that need all of it.
    bool Finish() {
        if (!sawRoot) {
            problem = Problem(TemplateProblem::NotXml, "The document has no root element.");
            return false;
        }
        if (!hasFormFrame) {
            problem = Problem(TemplateProblem::NoFormFrame);
            return false;
        }
        return CheckRefs();
    }

    // The built document node, handed over.
    wxXmlNode* TakeDocument() {
        wxXmlNode* node = documentNode;
        documentNode = nullptr;
        return node;
    }

    TemplateCheck problem;

private:
    // Counts a node; one that is no element counts in the element it stands in (an element counts
    // in its own subtree, which goes to its parent when it ends).
    bool CountNode(bool element = false) {
        if (++nodes > static_cast<uint64_t>(limits::kMaxNodes)) {
            problem = Problem(TemplateProblem::TooManyNodes, wxString(), limits::kMaxNodes);
            return false;
        }
        if (!element && !open.empty())
            ++open.back().nodes;
        return true;
    }

    bool StartElement(xmlkit::XmlStreamReader& r) {
        const int depth = r.Depth() + 1;
        const int line = r.Line();
        if (depth > limits::kMaxDepth) {
            problem = Problem(TemplateProblem::TooDeep, wxString(), limits::kMaxDepth, line);
            return false;
        }
        if (!CountNode(true))
            return false;
        const std::string name = r.Name();
        if (depth == 1) {
            // Anything that is not a resource is refused at its first element, before it is read further.
            if (name != "resource") {
                problem = Problem(TemplateProblem::NotResource);
                return false;
            }
            sawRoot = true;
        }
        if (name == "ids-range") {
            problem = Problem(TemplateProblem::IdRange, "ids-range", 0, line);
            return false;
        }

        std::string cls, objectName, ref, stock;
        bool hasRef = false, hasClass = false;
        AttributeChain attributes;
        for (bool more = r.FirstAttribute(); more; more = r.NextAttribute()) {
            const char* attr = r.Name();
            const char* value = r.Value();
            if (std::strcmp(attr, "subclass") == 0) {
                problem = Problem(TemplateProblem::Subclass, wxString::FromUTF8(value), 0, line);
                return false;
            }
            if (std::strcmp(attr, "name") == 0) {
                objectName = value;
                if (objectName.find('[') != std::string::npos) {
                    problem = Problem(TemplateProblem::IdRange, wxString::FromUTF8(value), 0, line);
                    return false;
                }
            } else if (std::strcmp(attr, "class") == 0) {
                cls = value;
                hasClass = true;
            } else if (std::strcmp(attr, "stock_id") == 0 || std::strcmp(attr, "stock_client") == 0) {
                if (!templaterules::IsStockArtName(value))
                    stock = value;  // the toolkit would look it up among the desktop's icons by that name
            } else if (std::strcmp(attr, "ref") == 0) {
                ref = value;
                hasRef = true;
            }
            if (building)
                attributes.Add(attr, value);
        }
        r.BackToElement();

        OpenElement element;
        element.deepest = depth;
        element.nodes = 1;
        const bool isObject = name == "object" || name == "object_ref";
        element.listCtrl = name == "object" && cls == "wxListCtrl";
        element.namesFile = NamesFile(name, cls);
        element.line = line;
        const bool inList = !open.empty() && open.back().listCtrl;
        if (isObject && IsListPart(cls) && !inList) {
            problem = Problem(TemplateProblem::StrayListPart, wxString::FromUTF8(cls.c_str()), 0, line);
            return false;
        }
        OpenElement* parent = open.empty() ? nullptr : &open.back();
        if (depth == 1) {
            element.role = Role::Root;
        } else if (isObject) {
            // Objects stand in the resource, in objects and in object_ref elements; the toolkit builds
            // no other.
            if (parent->role != Role::Root && parent->role != Role::Object && parent->role != Role::Ref) {
                problem = NotAllowed(parent->path + "/" + name, parent->owner, line);
                return false;
            }
        } else {
            Place(&element, *parent, name);
            if (element.role == Role::Part && element.property && element.property->repeated &&
                ++parent->repeats > parent->property->max) {
                problem = Over(TemplateMeasure::Entries, static_cast<uint64_t>(parent->property->max), parent->path,
                               parent->owner, line);
                return false;
            }
            if (element.role == Role::Part && element.property && element.property->needed)
                parent->hasNeeded = true;
            if (!stock.empty() && element.property && element.property->value == templaterules::Value::Picture) {
                problem = BadValue(element.path, element.owner, stock, line);
                return false;
            }
        }
        if (isObject) {
            if (++objects > static_cast<uint64_t>(limits::kMaxObjects)) {
                problem = Problem(TemplateProblem::TooManyObjects, wxString(), limits::kMaxObjects, line);
                return false;
            }
            element.objects = 1;
            if (depth == 2 && name == "object" && objectName == "Form_frame" && cls == "wxFrame")
                hasFormFrame = true;
            // The toolkit finds the object of an object_ref by its name attribute, among object and
            // object_ref elements; an empty or missing ref would find an object without a name.
            if (!objectName.empty()) {
                element.named = static_cast<int>(named.size());
                Named entry;
                entry.nameId = NameId(objectName);
                entry.depth = depth;
                if (IsListPart(cls))
                    entry.listPart = cls;
                else if (name == "object_ref" && cls.empty() && hasRef)
                    entry.takesClassOf = NameId(ref);
                named.push_back(std::move(entry));
                openNamed.push_back(element.named);
            }
            if (name == "object_ref") {
                if (!hasRef || ref.empty()) {
                    problem = Problem(TemplateProblem::RefToNothing, wxString::FromUTF8(ref.c_str()), 0, line);
                    return false;
                }
                const int target = NameId(ref);
                rootRefs.push_back({target, depth - 1});
                for (int n : openNamed)
                    named[n].refs.push_back({target, depth - named[n].depth});
                refLines.emplace(target, line);
                // What it refers to is built in its place: a list part only in a list.
                if (cls.empty() && !inList)
                    refsOutsideLists.push_back({target, line});
                // It stands for the object it refers to as that was checked: with a class of its own, the
                // toolkit would build that object's properties as another class's.
                if (hasClass) {
                    problem = NotAllowed("class", "object_ref", line);
                    return false;
                }
                element.role = Role::Ref;
            } else {
                element.role = Role::Object;
                element.cls = templaterules::FindClass(cls);
                if (!element.cls) {
                    problem = Problem(TemplateProblem::ClassNotAllowed, wxString::FromUTF8(cls.c_str()), 0, line);
                    return false;
                }
                element.owner = cls;
            }
        }

        if (building) {
            element.node = new wxXmlNode(wxXML_ELEMENT_NODE, wxString::FromUTF8(name.c_str()), wxString(), line);
            element.node->SetAttributes(attributes.Release());
            Append(element.node);
        }
        open.push_back(element);
        if (r.IsEmptyElement())
            return EndElement();
        return true;
    }

    bool EndElement() {
        if (open.empty())
            return true;
        OpenElement done = open.back();
        open.pop_back();
        if (done.namesFile && !StaysInFolder(done.text)) {
            problem = Problem(TemplateProblem::FileOutside, wxString::FromUTF8(done.text.c_str()).Strip(wxString::both),
                              0, done.line);
            return false;
        }
        if (done.role == Role::Property || done.role == Role::Part || done.role == Role::Stray) {
            if (!done.property) {
                problem = NotAllowed(done.path, done.owner, done.line);
                return false;
            }
            if (!CheckProperty(&done))
                return false;
            if (done.role == Role::Property && !open.empty() && open.back().cls && open.back().cls->range)
                TakeSliderNumber(done, &open.back().slider);
        } else if (done.role == Role::Object) {
            if (done.cls->picture && !CheckPictures(&done, done.cls->name))
                return false;
            if (done.cls->range && !CheckRange(done))
                return false;
        }
        if (done.named >= 0) {
            Named& n = named[done.named];
            n.objects = done.objects;
            n.nodes = done.nodes;
            n.costs = done.costs;
            n.deepest = done.deepest;
            openNamed.pop_back();
        }
        if (open.empty()) {
            rootObjects = done.objects;
            rootDeepest = done.deepest;
            rootCosts = done.costs;
        } else {
            OpenElement& parent = open.back();
            parent.objects += done.objects;
            parent.nodes += done.nodes;
            parent.costs.Add(done.costs);
            parent.deepest = std::max(parent.deepest, done.deepest);
            if (building)
                parent.lastChild = done.node;
        }
        return true;
    }

    bool Text(const char* value, bool cdata) {
        if (!CountNode())
            return false;
        if (!open.empty()) {
            OpenElement& e = open.back();
            if (e.pieces++ == 0)
                e.cdata = cdata;
            // The text of properties and pictures, kept up to more than any of them may hold.
            const bool kept = e.namesFile || e.role == Role::Property || e.role == Role::Part ||
                              (e.role == Role::Object && e.cls->picture);
            if (kept) {
                const size_t length = std::strlen(value);
                const size_t room = kKeptTextBytes - std::min(kKeptTextBytes, e.text.size());
                e.text.append(value, std::min(length, room));
                e.textCut = e.textCut || length > room;
                if (e.pieces == 1)
                    e.firstPiece = e.text.size();
            }
        }
        if (!building || open.empty())
            return true;
        const std::string text = TreeText(value, cdata);
        if (!cdata && text.empty())
            return true;  // white space only, as the toolkit's parser leaves it out
        auto* node = new wxXmlNode(cdata ? wxXML_CDATA_SECTION_NODE : wxXML_TEXT_NODE,
                                   cdata ? wxS("cdata") : wxS("text"), wxString::FromUTF8(text));
        Append(node);
        open.back().lastChild = node;
        return true;
    }

    // Links a built node after the last child of the innermost open element, in constant time.
    void Append(wxXmlNode* node) {
        if (open.empty()) {
            if (!documentNode)
                documentNode = new wxXmlNode(wxXML_DOCUMENT_NODE, wxString());
            node->SetParent(documentNode);
            if (documentLast)
                documentLast->SetNext(node);
            else
                documentNode->SetChildren(node);
            documentLast = node;
            return;
        }
        OpenElement& parent = open.back();
        node->SetParent(parent.node);
        if (parent.lastChild)
            parent.lastChild->SetNext(node);
        else
            parent.node->SetChildren(node);
    }

    // ---- what a form may ask for (core/TemplateRules.h) ----

    static TemplateCheck NotAllowed(const std::string& property, const std::string& owner, int line) {
        TemplateCheck c = Problem(TemplateProblem::PropertyNotAllowed, wxString::FromUTF8(property.c_str()), 0, line);
        c.owner = wxString::FromUTF8(owner.c_str());
        return c;
    }

    static TemplateCheck BadValue(const std::string& property, const std::string& owner, const std::string& value,
                                  int line) {
        TemplateCheck c = Problem(TemplateProblem::BadValue, wxString::FromUTF8(property.c_str()), 0, line);
        c.owner = wxString::FromUTF8(owner.c_str());
        c.value = wxString::FromUTF8(value.c_str());
        return c;
    }

    static TemplateCheck Over(TemplateMeasure measure, uint64_t limit, const std::string& what,
                              const std::string& owner, int line) {
        TemplateCheck c = Problem(TemplateProblem::OverLimit, wxString::FromUTF8(what.c_str()), limit, line);
        c.owner = wxString::FromUTF8(owner.c_str());
        c.measure = measure;
        return c;
    }

    // What an element that is no object is to the object or property it stands in.
    static void Place(OpenElement* e, const OpenElement& parent, const std::string& name) {
        e->owner = parent.owner;
        switch (parent.role) {
        case Role::Root:
            e->role = Role::Property;
            e->owner = "resource";
            e->path = name;
            return;
        case Role::Ref:
            e->role = Role::Property;
            e->owner = "object_ref";
            e->path = name;
            return;
        case Role::Object:
            e->role = Role::Property;
            e->property = templaterules::FindProperty(*parent.cls, name);
            e->path = name;
            return;
        case Role::Property:
            if (parent.property && parent.property->value == templaterules::Value::Group) {
                e->role = Role::Part;
                e->property = templaterules::FindPart(*parent.property, name);
                e->path = parent.path + "/" + name.substr(0, 64);
                return;
            }
            break;
        default:
            break;
        }
        // Inside what is not allowed already, that is named.
        e->role = Role::Stray;
        e->path = parent.role == Role::Stray ? parent.path : parent.path + "/" + name.substr(0, 64);
    }

    // A property's value, at its end.
    bool CheckProperty(OpenElement* e) {
        using templaterules::Value;
        using templaterules::Verdict;
        const templaterules::Property& p = *e->property;
        if (p.value == Value::Group) {
            for (const templaterules::Property& part : p.parts) {
                if (part.needed && !e->hasNeeded) {
                    problem = BadValue(e->path, e->owner, "no " + part.name, e->line);
                    return false;
                }
            }
            return true;
        }
        if (p.value == Value::Picture)
            return CheckPictures(e, e->owner);
        const std::string value = e->text.substr(0, e->firstPiece);
        const Verdict v = templaterules::CheckValue(p, value);
        if (v.fault == Verdict::None) {
            Costs cost;
            cost.chars = templaterules::TextCharacters(p, value);
            cost.entries = e->role == Role::Part && p.repeated ? 1 : 0;
            if (!Spend(e, cost))
                return false;
        }
        switch (v.fault) {
        case Verdict::None:
            if (!e->textCut)
                return true;
            problem = Over(TemplateMeasure::Characters, static_cast<uint64_t>(p.max), e->path, e->owner, e->line);
            return false;
        case Verdict::Bad:
            problem = BadValue(e->path, e->owner, v.shown, e->line);
            return false;
        case Verdict::Over:
            problem = Over(v.measure, v.limit, v.part.empty() ? e->path : v.part, e->owner, e->line);
            return false;
        case Verdict::NotAllowed:
        case Verdict::Unclosed:
            problem = Problem(v.fault == Verdict::Unclosed ? TemplateProblem::HtmlUnclosed : TemplateProblem::HtmlNotAllowed,
                              wxString::FromUTF8(v.part.c_str()), 0, e->line);
            problem.owner = wxString::FromUTF8(e->owner.c_str());
            return false;
        }
        return true;
    }

    // The pictures a property (or a picture object) names: each name as the toolkit opens it, and where
    // the folder is known, each file as its header says.
    bool CheckPictures(OpenElement* e, const std::string& owner) {
        const std::string what = e->role == Role::Object ? std::string("object") : e->path;
        // The toolkit opens the first text of the element by its name, white space kept.
        if (e->pieces > 1 || e->textCut) {
            problem = BadValue(what, owner, e->text, e->line);
            return false;
        }
        const std::string text = TreeText(e->text, e->cdata);
        std::vector<std::string> files;
        bool outside = false;
        const templaterules::Verdict v = templaterules::PictureNames(text, &files, &outside);
        if (v.fault != templaterules::Verdict::None) {
            problem = outside ? Problem(TemplateProblem::FileOutside, wxString::FromUTF8(v.shown.c_str()), 0, e->line)
                              : BadValue(what, owner, v.shown, e->line);
            return false;
        }
        if (!pictures)
            return true;
        for (const std::string& file : files) {
            Costs cost;
            if (!LookAtPicture(file, e->line, &cost.pixels) || !Spend(e, cost))
                return false;
        }
        return true;
    }

    // Adds what building a part costs to the element it stands in and to the form's account.
    bool Spend(OpenElement* e, const Costs& cost) {
        e->costs.Add(cost);
        spent.Add(cost);
        TemplateMeasure measure;
        uint64_t limit;
        if (spent.Over(&measure, &limit)) {
            problem = Over(measure, limit, std::string(), std::string(), e->line);
            return false;
        }
        return true;
    }

    // One picture file of the templates folder, by the name the toolkit opens: what decoding it takes.
    bool LookAtPicture(const std::string& name, int line, uint64_t* pixels) {
        const auto known = seenPictures.find(name);
        if (known != seenPictures.end()) {
            *pixels = known->second;
            return true;
        }
        const wxString shown = wxString::FromUTF8(name.c_str());
        auto refuse = [&](TemplateProblem p) {
            problem = Problem(p, shown, 0, line);
            return false;
        };
        if (realFolder.empty()) {
            char* real = realpath(pictures->folder.utf8_string().c_str(), nullptr);
            if (!real)
                return refuse(TemplateProblem::PictureMissing);
            realFolder = std::string(real) + "/";
            std::free(real);
        }
        const std::string path = pictures->folder.utf8_string() + "/" + name;
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved) {
            if (errno != ENOENT && errno != ENOTDIR)
                return refuse(TemplateProblem::PictureNotFile);
            if (pictures->missingRefused)
                return refuse(TemplateProblem::PictureMissing);
            seenPictures.emplace(name, 0);  // not there (yet): looked at when the form opens
            *pixels = 0;
            return true;
        }
        const std::string real(resolved);
        std::free(resolved);
        // A link may lead anywhere: only what it leads to in the folder is read.
        if (real.compare(0, realFolder.size(), realFolder) != 0)
            return refuse(TemplateProblem::FileOutside);
        filekit::ReadLimits most;
        most.maxBytes = limits::kMaxPictureBytes;
        most.followLinks = false;
        filekit::ReadProblem readProblem = filekit::ReadProblem::NONE;
        std::string bytes;
        if (!filekit::ReadFileBytes(wxString::FromUTF8(real), &bytes, nullptr, most, &readProblem)) {
            if (readProblem != filekit::ReadProblem::TOO_LARGE)
                return refuse(TemplateProblem::PictureNotFile);
            problem = Over(TemplateMeasure::PictureBytes, limits::kMaxPictureBytes, name, std::string(), line);
            return false;
        }
        const PictureHeader header =
            ReadPictureHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        if (header.type == PictureType::Unknown)
            return refuse(TemplateProblem::PictureKind);
        if (header.frames > static_cast<uint32_t>(limits::kMaxPictureFrames)) {
            problem = Over(TemplateMeasure::PictureFrames, limits::kMaxPictureFrames, name, std::string(), line);
            return false;
        }
        if (header.width > static_cast<uint32_t>(limits::kMaxPictureSide) ||
            header.height > static_cast<uint32_t>(limits::kMaxPictureSide)) {
            problem = Over(TemplateMeasure::PictureSide, limits::kMaxPictureSide, name, std::string(), line);
            return false;
        }
        *pixels = header.pixels;
        seenPictures.emplace(name, header.pixels);
        return true;
    }

    // The first min, max and tickfreq of a slider, as the toolkit takes them.
    static void TakeSliderNumber(const OpenElement& e, SliderNumbers* n) {
        int64_t* to = nullptr;
        bool* has = nullptr;
        if (e.path == "min")
            to = &n->min, has = &n->hasMin;
        else if (e.path == "max")
            to = &n->max, has = &n->hasMax;
        else if (e.path == "tickfreq")
            to = &n->tickfreq, has = &n->hasTickfreq;
        if (!to || *has)
            return;
        *has = true;
        *to = std::strtoll(e.text.substr(0, e.firstPiece).c_str(), nullptr, 10);  // within bounds: checked
    }

    // GTK makes no spin button of a range upside down, and the toolkit then works on a control that is not
    // there. A slider draws a tick every tickfreq steps of its range, each in time that grows with their count.
    bool CheckRange(const OpenElement& e) {
        const SliderNumbers& n = e.slider;
        if (n.min > n.max) {
            problem = BadValue(n.hasMax ? "max" : "min", e.cls->name,
                               std::to_string(n.hasMax ? n.max : n.min), e.line);
            return false;
        }
        if (n.tickfreq <= 0)
            return true;
        const int64_t range = n.max - n.min;
        if (range / n.tickfreq > limits::kMaxTicks) {
            problem = Over(TemplateMeasure::Ticks, limits::kMaxTicks, "tickfreq", e.cls->name, e.line);
            return false;
        }
        return true;
    }

    int NameId(const std::string& name) {
        auto it = nameIds.emplace(name, static_cast<int>(names.size()));
        if (it.second)
            names.push_back(name);
        return it.first->second;
    }

    // object_ref: every ref names an object, none leads back to where it starts, and what the toolkit
    // builds from them stays within the limits.
    bool CheckRefs() {
        const size_t count = names.size();
        std::vector<std::vector<int>> definitions(count);
        for (size_t i = 0; i < named.size(); ++i)
            definitions[named[i].nameId].push_back(static_cast<int>(i));
        auto refAt = [&](int target) {
            auto it = refLines.find(target);
            return it == refLines.end() ? 0 : it->second;
        };
        for (const Named::Ref& r : rootRefs) {
            if (definitions[r.targetId].empty()) {
                problem = Problem(TemplateProblem::RefToNothing, wxString::FromUTF8(names[r.targetId].c_str()), 0,
                                  refAt(r.targetId));
                return false;
            }
        }

        // Depth-first over the names, without recursion; a name met again while still open closes a circle.
        enum { NEW, OPEN, DONE };
        std::vector<int> mark(count, NEW);
        std::vector<int> order;  // names, each after every name it points at
        struct Visit {
            int name;
            size_t definition = 0, ref = 0;  // the next ref to follow
        };
        for (size_t start = 0; start < count; ++start) {
            if (mark[start] != NEW || definitions[start].empty())
                continue;
            std::vector<Visit> stack{{static_cast<int>(start)}};
            mark[start] = OPEN;
            while (!stack.empty()) {
                Visit& v = stack.back();
                const std::vector<int>& defs = definitions[v.name];
                while (v.definition < defs.size() && v.ref >= named[defs[v.definition]].refs.size()) {
                    ++v.definition;
                    v.ref = 0;
                }
                if (v.definition == defs.size()) {
                    mark[v.name] = DONE;
                    order.push_back(v.name);
                    stack.pop_back();
                    continue;
                }
                const int target = named[defs[v.definition]].refs[v.ref++].targetId;
                if (mark[target] == OPEN) {
                    problem = Problem(TemplateProblem::RefCycle, wxString::FromUTF8(names[target].c_str()), 0,
                                      refAt(target));
                    return false;
                }
                if (mark[target] == NEW) {
                    mark[target] = OPEN;
                    stack.push_back({target});
                }
            }
        }

        // A list column or entry belongs directly in a list control; the toolkit builds what an object_ref
        // refers to in its place, so a name that stands for a list part may be referred to in a list only.
        std::vector<std::string> listPartOf(count);
        for (int id : order) {
            for (int d : definitions[id]) {
                const Named& n = named[d];
                if (listPartOf[id].empty())
                    listPartOf[id] = !n.listPart.empty() ? n.listPart
                                     : n.takesClassOf >= 0 ? listPartOf[n.takesClassOf] : std::string();
            }
        }
        for (const RefAt& r : refsOutsideLists) {
            if (!listPartOf[r.targetId].empty()) {
                problem = Problem(TemplateProblem::StrayListPart, wxString::FromUTF8(listPartOf[r.targetId].c_str()), 0,
                                  r.line);
                return false;
            }
        }

        // What each name grows into, saturated just above the limits.
        const uint64_t objectCap = limits::kMaxObjects + 1, nodeCap = limits::kMaxNodes + 1;
        std::vector<uint64_t> objectsOf(count, 0), nodesOf(count, 0);
        std::vector<Costs> costsOf(count);
        std::vector<int> depthOf(count, 0);
        for (int id : order) {
            for (int d : definitions[id]) {
                const Named& n = named[d];
                uint64_t o = n.objects, k = n.nodes;
                Costs c = n.costs;
                int depth = n.deepest - n.depth + 1;
                for (const Named::Ref& r : n.refs) {
                    o = std::min(objectCap, o + objectsOf[r.targetId] - 1);
                    k = std::min(nodeCap, k + nodesOf[r.targetId] - 1);
                    c.Add(costsOf[r.targetId]);
                    depth = std::max(depth, std::min(limits::kMaxDepth + 1, r.below + depthOf[r.targetId]));
                }
                objectsOf[id] = std::max(objectsOf[id], o);
                nodesOf[id] = std::max(nodesOf[id], k);
                costsOf[id].pixels = std::max(costsOf[id].pixels, c.pixels);
                costsOf[id].chars = std::max(costsOf[id].chars, c.chars);
                costsOf[id].entries = std::max(costsOf[id].entries, c.entries);
                depthOf[id] = std::max(depthOf[id], depth);
            }
        }
        uint64_t totalObjects = rootObjects, totalNodes = nodes;
        Costs totalCosts = rootCosts;
        int totalDepth = rootDeepest;
        for (const Named::Ref& r : rootRefs) {
            totalObjects = std::min(objectCap, totalObjects + objectsOf[r.targetId] - 1);
            totalNodes = std::min(nodeCap, totalNodes + nodesOf[r.targetId] - 1);
            totalCosts.Add(costsOf[r.targetId]);
            totalDepth = std::max(totalDepth, std::min(limits::kMaxDepth + 1, r.below + depthOf[r.targetId]));
        }
        if (totalDepth > limits::kMaxDepth) {
            problem = Problem(TemplateProblem::TooDeep, wxString(), limits::kMaxDepth);
            return false;
        }
        if (totalObjects > static_cast<uint64_t>(limits::kMaxObjects)) {
            problem = Problem(TemplateProblem::TooManyObjects, wxString(), limits::kMaxObjects);
            return false;
        }
        if (totalNodes > static_cast<uint64_t>(limits::kMaxNodes)) {
            problem = Problem(TemplateProblem::TooManyNodes, wxString(), limits::kMaxNodes);
            return false;
        }
        TemplateMeasure measure;
        uint64_t limit;
        if (totalCosts.Over(&measure, &limit)) {
            problem = Over(measure, limit, std::string(), std::string(), 0);
            return false;
        }
        return true;
    }

    const bool building;
    const TemplatePictures* pictures;
    std::string realFolder;  // the templates folder with its links resolved, and a "/"
    std::unordered_map<std::string, uint64_t> seenPictures;  // name -> pixels
    Costs spent;      // of the form as it stands in the document
    Costs rootCosts;
    bool sawRoot = false;
    bool hasFormFrame = false;
    uint64_t nodes = 0, objects = 0;
    uint64_t rootObjects = 0;
    int rootDeepest = 0;
    std::vector<OpenElement> open;
    std::vector<Named> named;
    std::vector<int> openNamed;
    std::vector<Named::Ref> rootRefs;  // every object_ref, its depth below the root element
    std::unordered_map<std::string, int> nameIds;
    std::vector<std::string> names;
    std::unordered_map<int, int> refLines;  // name -> line of its first object_ref
    struct RefAt {
        int targetId;
        int line;
    };
    std::vector<RefAt> refsOutsideLists;  // object_ref without a class of their own, outside a list
    wxXmlNode* documentNode = nullptr;
    wxXmlNode* documentLast = nullptr;
};

} // namespace

TemplateCheck CheckTemplate(const TemplateSource& source, wxXmlDocument* tree, const std::atomic<bool>* stop,
                            const TemplatePictures* pictures) {
    uint64_t total = 0;
    bool sourceFailed = false;
    MarkupGuard guard;
    TemplateCheck early;  // what the bytes broke before the parser saw them
    xmlkit::XmlStreamReader reader([&](char* buffer, size_t size) -> long {
        if (stop && stop->load()) {
            early = Problem(TemplateProblem::Cancelled);
            return -1;
        }
        const long got = source(buffer, size);
        if (got < 0) {
            sourceFailed = true;
            return -1;
        }
        total += static_cast<uint64_t>(got);
        if (total > limits::kMaxBytes) {
            early = Problem(TemplateProblem::TooLarge, wxString(), limits::kMaxBytes);
            return -1;
        }
        if (!guard.Feed(buffer, static_cast<size_t>(got))) {
            early = guard.problem;
            return -1;
        }
        return got;
    });

    TemplateWalk walk(tree, pictures);
    int step;
    while ((step = reader.Next()) == 1) {
        if (!early.Passed())
            return early;
        if (!walk.Take(reader))
            return walk.problem;
    }
    if (!early.Passed())
        return early;
    if (sourceFailed)
        return Problem(TemplateProblem::Unreadable, "a read failed");
    if (step < 0)
        return Problem(TemplateProblem::NotXml, reader.ErrorText(), 0, reader.ErrorLine());
    if (!walk.Finish())
        return walk.problem;
    if (tree) {
        tree->SetVersion("1.0");
        tree->SetFileEncoding("UTF-8");
        tree->SetDocumentNode(walk.TakeDocument());
    }
    return TemplateCheck();
}

TemplateCheck CheckTemplateFile(const wxString& path, wxXmlDocument* tree, const std::atomic<bool>* stop) {
    // Not blocking on a pipe that nobody writes to: it is refused as not a regular file.
    const int fd = open(path.utf8_string().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Problem(TemplateProblem::Unreadable, wxString::FromUTF8(std::strerror(errno)));
    struct FdCloser {
        int fd;
        ~FdCloser() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return Problem(TemplateProblem::Unreadable, wxString::FromUTF8(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return Problem(TemplateProblem::Unreadable, "it is not a regular file");
    if (static_cast<uint64_t>(st.st_size) > limits::kMaxBytes)
        return Problem(TemplateProblem::TooLarge, wxString(), limits::kMaxBytes);
    int readError = 0;
    TemplatePictures pictures;
    pictures.folder = wxFileName(path).GetPath();
    if (pictures.folder.empty())
        pictures.folder = ".";
    TemplateCheck check = CheckTemplate(
        [&](char* buffer, size_t size) -> long {
            for (;;) {
                const ssize_t got = read(fd, buffer, size);
                if (got >= 0)
                    return static_cast<long>(got);
                if (errno != EINTR) {
                    readError = errno;
                    return -1;
                }
            }
        },
        tree, stop, &pictures);
    if (check.problem == TemplateProblem::Unreadable && readError)
        check.detail = wxString::FromUTF8(std::strerror(readError));
    return check;
}
