/*
 * Builds the table of the classes a form template may use, each with the properties it takes, and
 * checks a property's text against its kind and bounds. Small helpers such as Text, Pair and Group
 * build each Property. MakeTable assembles them once into the static table that Classes returns,
 * and FindClass, FindProperty and FindPart look up a class, a property or a group's part in it.
 * CheckValue takes a found property and its text and answers with a Verdict: no fault, Bad for
 * text of the wrong form or below the minimum, or Over with a measure and limit; HTML text goes on
 * to CheckHtml. Picture values go instead through PictureNames and StaysInFolder, which keep each
 * named file within the folder.
 */
#include "core/TemplateRules.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <unordered_map>

namespace templaterules {

namespace {

namespace limits = templatelimits;

// Every Property is built here, with no parts; min and max default to 0, so a kind that leans on
// its bounds must be given them.
Property P(const char* name, Value value, int64_t min = 0, int64_t max = 0) { return {name, value, min, max, {}}; }
Property Text(const char* name, int64_t max = limits::kMaxTextChars) { return P(name, Value::Text, 0, max); }
Property Number(const char* name, int64_t min, int64_t max) { return P(name, Value::Integer, min, max); }
Property Pixels(const char* name, int64_t min = 0) { return P(name, Value::Pixels, min, limits::kMaxPixels); }
Property Pair(const char* name, int64_t min = -1, int64_t max = limits::kMaxPixels) {
    return P(name, Value::PixelPair, min, max);
}
Property Picture(const char* name) { return P(name, Value::Picture); }
// For a group, max holds the repeat count passed in (Font passes 0), and parts the properties it
// may hold, which FindPart searches.
Property Group(const char* name, int64_t repeats, std::vector<Property> parts) {
    Property p = P(name, Value::Group, 0, repeats);
    p.parts = std::move(parts);
    return p;
}
Property Repeated(Property p) {
    p.repeated = true;
    return p;
}
Property Needed(Property p) {
    p.needed = true;
    return p;
}

Property Font(const char* name) {
    return Group(name, 0,
                 {P("size", Value::Decimal, 1, limits::kMaxFontPoints), P("style", Value::Name),
                  P("weight", Value::Name), P("family", Value::Name), P("underlined", Value::Bool),
                  P("strikethrough", Value::Bool), Text("face", 200), P("encoding", Value::Name),
                  P("sysfont", Value::Name)});
}

// The cap on entries lands in the group's max; its one part, item, is marked repeated.
Property Content(int64_t entries) { return Group("content", entries, {Repeated(Text("item"))}); }

// The size pair is needed and each side must lie between 1 and kMaxImageListSide.
Property ImageList(const char* name) {
    return Group(name, limits::kMaxImageListEntries,
                 {Needed(Pair("size", 1, limits::kMaxImageListSide)), Repeated(Picture("bitmap")),
                  P("mask", Value::Bool)});
}

// What every window takes.
const std::vector<Property>& WindowProperties() {
    // Held in one static vector so FindProperty can return pointers into it for any class marked
    // as a window.
    static const std::vector<Property> properties = {
        Pair("pos"), Pair("size"), P("style", Value::Flags), P("exstyle", Value::Flags),
        P("bg", Value::Colour), P("fg", Value::Colour), P("ownbg", Value::Colour), P("ownfg", Value::Colour),
        Font("font"), Font("ownfont"), Text("tooltip"), Text("help"),
        P("enabled", Value::Bool), P("hidden", Value::Bool), P("focused", Value::Bool), P("variant", Value::Name),
    };
    return properties;
}

Class Window(const char* name, std::vector<Property> properties) {
    Class c{name, std::move(properties)};
    c.window = true;
    return c;
}

// Every sizer takes minsize besides its own properties; it is appended after them.
Class Sizer(const char* name, std::vector<Property> properties) {
    properties.push_back(Pair("minsize"));
    return Class{name, std::move(properties)};
}

// The field's "required" flag the form reads itself ("1" makes it required).
Property Required() { return Text("required", 100); }

std::vector<Class> MakeTable() {
    // Shared by the choosers: -1 or an index from 0 to kMaxEntries - 1.
    const Property selection = Number("selection", -1, limits::kMaxEntries - 1);
    const std::vector<Property> gridSizer = {Number("rows", 0, limits::kMaxGridLines),
                                             Number("cols", 0, limits::kMaxGridLines), Pixels("vgap"),
                                             Pixels("hgap")};
    // The flexible grid sizer takes everything the plain grid sizer does, then its lists of
    // growable lines and its two modes.
    std::vector<Property> flexGridSizer = gridSizer;
    for (const char* list : {"growablecols", "growablerows"})
        flexGridSizer.push_back(P(list, Value::IndexList, 0, limits::kMaxGridLines));
    flexGridSizer.push_back(P("flexibledirection", Value::Name));
    flexGridSizer.push_back(P("nonflexiblegrowmode", Value::Name));
    const std::vector<Property> sizerItem = {Number("option", 0, limits::kMaxNumber),
                                             Number("proportion", 0, limits::kMaxNumber), P("flag", Value::Flags),
                                             Pixels("border"), Pair("minsize")};
    std::vector<Property> spacer = sizerItem;
    spacer.push_back(Pair("size"));
    // The picture properties of a bitmap button; a non-null more adds one picture name, and
    // wxBitmapButton passes "selected".
    const auto states = [](const char* more) {
        std::vector<Property> v = {Picture("bitmap"), Picture("pressed"), Picture("focus"), Picture("disabled"),
                                   Picture("current"), Picture("hover"), P("default", Value::Bool)};
        if (more)
            v.push_back(Picture(more));
        return v;
    };
    // A number that may run as far below zero as above it.
    const auto number = [](const char* name) { return Number(name, -limits::kMaxNumber, limits::kMaxNumber); };

    std::vector<Class> table = {
        // Windows that hold others.
        Window("wxFrame", {Text("title"), P("centered", Value::Bool), Picture("icon")}),
        Window("wxPanel", {}),
        Window("wxScrolledWindow", {Pair("scrollrate", 0)}),
        Window("wxNotebook", {ImageList("imagelist")}),
        Class{"notebookpage", {Text("label"), P("selected", Value::Bool), Number("image", -1, limits::kMaxImageListEntries - 1)}},
        // Sizers and what stands in them.
        Sizer("wxBoxSizer", {P("orient", Value::Name)}),
        Sizer("wxStaticBoxSizer", {P("orient", Value::Name), Text("label")}),
        Sizer("wxGridSizer", gridSizer),
        Sizer("wxFlexGridSizer", flexGridSizer),
        Class{"sizeritem", sizerItem},
        Class{"spacer", spacer},
        // Controls.
        Window("wxStaticText", {Text("label"), Pixels("wrap", -1)}),
        Window("wxStaticLine", {}),
        Window("wxStaticBox", {Text("label")}),
        Window("wxStaticBitmap", {Picture("bitmap")}),
        Window("wxButton", {Text("label"), P("default", Value::Bool)}),
        Window("wxBitmapButton", states("selected")),
        Window("wxTextCtrl", {P("value", Value::Lines, 0, limits::kMaxValueChars),
                              Number("maxlength", 0, limits::kMaxNumber), Text("hint"), Required()}),
        Window("wxComboBox", {Text("value"), Content(limits::kMaxEntries), selection, Text("hint"), Required()}),
        Window("wxChoice", {Content(limits::kMaxEntries), selection}),
        Window("wxListBox", {Content(limits::kMaxEntries), selection}),
        Window("wxCheckListBox", {Content(limits::kMaxEntries)}),
        Window("wxRadioBox", {Text("label"), Number("dimension", 0, limits::kMaxRadioEntries),
                              Content(limits::kMaxRadioEntries),
                              Number("selection", -1, limits::kMaxRadioEntries - 1), Required()}),
        Window("wxRadioButton", {Text("label"), P("value", Value::Bool)}),
        Window("wxCheckBox", {Text("label"), P("checked", Value::Bool), Required()}),
        Window("wxListCtrl", {ImageList("imagelist"), ImageList("imagelist-small"), Required()}),
        Class{"listcol", {Text("text"), Pixels("width", -2), P("align", Value::Name),
                          Number("image", -1, limits::kMaxImageListEntries - 1)}},
        Class{"listitem", {Text("text"), Number("col", 0, limits::kMaxGridLines - 1),
                           Number("image", -1, limits::kMaxImageListEntries - 1),
                           Number("image-small", -1, limits::kMaxImageListEntries - 1), number("data"),
                           P("state", Value::Flags), P("bg", Value::Colour), P("textcolour", Value::Colour),
                           Font("font"), P("align", Value::Name)}},
        Window("wxGauge", {Number("range", 1, limits::kMaxNumber), Number("value", 0, limits::kMaxNumber),
                           Pixels("shadow"), Pixels("bezel")}),
        Window("wxHtmlWindow", {P("htmlcode", Value::Html, 0, limits::kMaxHtmlChars), Pixels("borders")}),
        Window("wxStatusBar", {Number("fields", 1, limits::kMaxStatusFields),
                               P("widths", Value::NumberList, 0, limits::kMaxStatusFields),
                               P("styles", Value::NameList, 0, limits::kMaxStatusFields)}),
        // Pictures kept as resources of their own.
        Class{"wxBitmap", {}, false, true},
        Class{"wxIcon", {}, false, true},
    };
    // Built apart from the list so their range flag can be set before they are appended after
    // every other class.
    Class slider = Window("wxSlider", {number("value"), number("min"), number("max"),
                                       Number("tickfreq", 1, limits::kMaxNumber), Number("pagesize", 0, limits::kMaxNumber),
                                       Number("linesize", 0, limits::kMaxNumber), Number("thumb", 0, limits::kMaxNumber),
                                       number("selmin"), number("selmax")});
    Class spin = Window("wxSpinCtrl", {number("value"), number("min"), number("max")});
    slider.range = spin.range = true;
    table.push_back(slider);
    table.push_back(spin);
    return table;
}

// Only these four characters; StaysInFolder uses std::isspace, which takes vertical tab and form
// feed too.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a]))
        ++a;
    while (b > a && IsSpace(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Characters of UTF-8 text: its bytes that start one.
uint64_t Characters(const char* s, size_t n) {
    uint64_t count = 0;
    for (size_t i = 0; i < n; ++i)
        count += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    return count;
}

Verdict Bad(const std::string& shown) {
    Verdict v;
    v.fault = Verdict::Bad;
    v.shown = shown;
    return v;
}

Verdict Over(TemplateMeasure measure, uint64_t limit) {
    Verdict v;
    v.fault = Verdict::Over;
    v.measure = measure;
    v.limit = limit;
    return v;
}

// A whole number as the toolkit reads one: a sign, then digits. False for anything else.
bool ParseNumber(const std::string& s, int64_t* value) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    if (i == s.size() || s.size() - i > 12)
        return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
        v = v * 10 + (s[i] - '0');
    }
    *value = negative ? -v : v;
    return true;
}

// The bounds fail differently: under min is Bad with the shown text, over max is Over with max as
// the limit.
Verdict Bounded(const std::string& shown, int64_t v, int64_t min, int64_t max) {
    if (v < min)
        return Bad(shown);
    if (v > max)
        return Over(TemplateMeasure::Value, static_cast<uint64_t>(max));
    return Verdict();
}

Verdict NumberIn(const std::string& text, int64_t min, int64_t max) {
    const std::string s = Trimmed(text);
    int64_t v;
    if (!ParseNumber(s, &v))
        return Bad(text);
    return Bounded(text, v, min, max);
}

// Unsigned digits only, at most 9 on each side of the first dot: "12.5" passes, while "-1", ".5",
// "12." and "1.2.3" are Bad.
Verdict DecimalIn(const std::string& text, int64_t min, int64_t max) {
    const std::string s = Trimmed(text);
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot), fraction = dot == std::string::npos ? "0" : s.substr(dot + 1);
    const auto digits = [](const std::string& d) {
        return !d.empty() && d.size() <= 9 &&
               std::all_of(d.begin(), d.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    };
    if (!digits(whole) || !digits(fraction))
        return Bad(text);
    // Compared without the locale's decimal point: the whole part, then whether anything follows it.
    const int64_t w = std::stoll(whole);
    // With max 10, "10.0" passes since its fraction is all zeros, but "10.25" is Over.
    const bool more = fraction.find_first_not_of('0') != std::string::npos;
    if (w < min)
        return Bad(text);
    if (w > max || (w == max && more))
        return Over(TemplateMeasure::Value, static_cast<uint64_t>(max));
    return Verdict();
}

// Always gives at least one part: "" gives one empty part, and "a," gives "a" and "".
std::vector<std::string> Split(const std::string& s, char at) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = s.find(at, start);
        parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// One to 64 letters, digits or underscores.
bool IsName(const std::string& s) {
    if (s.empty() || s.size() > 64)
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Counts characters as Characters does, by lead bytes, and each line's count starts again at a
// real CR or LF, or at the two characters backslash and n or r.
Verdict CheckLines(const std::string& text) {
    // A line ends at a line break or at the "\n" the toolkit turns into one.
    size_t line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            line = 0;
            continue;
        }
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r')) {
            line = 0;
            ++i;
            continue;
        }
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++line > static_cast<size_t>(limits::kMaxLineChars))
            return Over(TemplateMeasure::LineCharacters, limits::kMaxLineChars);
    }
    return Verdict();
}

} // namespace

const std::vector<Class>& Classes() {
    static const std::vector<Class> table = MakeTable();
    return table;
}

// The map is built on first call from pointers into the static vector of Classes, which never
// changes, so the pointers stay valid; on a repeated name emplace keeps the first.
const Class* FindClass(const std::string& name) {
    static const std::unordered_map<std::string, const Class*> byName = [] {
        std::unordered_map<std::string, const Class*> m;
        for (const Class& c : Classes())
            m.emplace(c.name, &c);
        return m;
    }();
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

// The class's own properties are searched first, so one of its own shadows a window property of
// the same name.
const Property* FindProperty(const Class& cls, const std::string& name) {
    for (const Property& p : cls.properties)
        if (p.name == name)
            return &p;
    if (cls.window)
        for (const Property& p : WindowProperties())
            if (p.name == name)
                return &p;
    return nullptr;
}

const Property* FindPart(const Property& group, const std::string& name) {
    for (const Property& p : group.parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

// Which checks run depends only on property.value, while min and max bound a number, a count of
// characters or a count of entries, depending on the kind.
Verdict CheckValue(const Property& property, const std::string& text) {
    const int64_t min = property.min, max = property.max;
    switch (property.value) {
    case Value::Text:
    case Value::Lines:
    case Value::Html: {
        // White space around a label or title (as an indented template has it) costs the toolkit
        // little; a text control's lines and an HTML text count whole.
        const std::string counted = property.value == Value::Text ? Trimmed(text) : text;
        // The character count comes first, so an overlong text is Over before its lines or its
        // HTML are read.
        if (Characters(counted.data(), counted.size()) > static_cast<uint64_t>(max))
            return Over(TemplateMeasure::Characters, static_cast<uint64_t>(max));
        if (property.value == Value::Lines)
            return CheckLines(text);
        if (property.value == Value::Html)
            return CheckHtml(text);
        return Verdict();
    }
    case Value::Integer:
        return NumberIn(text, min, max);
    case Value::Decimal:
        return DecimalIn(text, min, max);
    case Value::Bool: {
        const std::string s = Trimmed(text);
        return s == "0" || s == "1" ? Verdict() : Bad(text);
    }
    case Value::Pixels:
        return NumberIn(text, min, max);
    // The default Pair bounds allow -1, so "-1,-1" passes; "10" alone is Bad, and a Bad part is
    // reported as the whole text while Over passes through as it is.
    case Value::PixelPair: {
        const std::vector<std::string> parts = Split(Trimmed(text), ',');
        if (parts.size() != 2)
            return Bad(text);
        for (const std::string& part : parts) {
            const Verdict v = NumberIn(part, min, max);
            if (v.fault == Verdict::Bad)
                return Bad(text);
            if (v.fault != Verdict::None)
                return v;
        }
        return Verdict();
    }
    case Value::Flags: {
        const std::string s = Trimmed(text);
        if (s.size() > 1000)
            return Bad(text);
        // Empty pieces pass, so "a||b" and a trailing "|" are accepted; each other piece must be a
        // name.
        for (const std::string& flag : Split(s, '|')) {
            const std::string f = Trimmed(flag);
            if (!f.empty() && !IsName(f))
                return Bad(text);
        }
        return Verdict();
    }
    case Value::Name: {
        const std::string s = Trimmed(text);
        return s.empty() || IsName(s) ? Verdict() : Bad(text);
    }
    // The empty colour passes, as nothing in it fails the character test.
    case Value::Colour: {
        const std::string s = Trimmed(text);
        const bool ok = s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) || c == '#' || c == '_' || c == '(' ||
                                   c == ')' || c == ',' || c == ' ';
                        });
        return ok ? Verdict() : Bad(text);
    }
    // The empty list passes; otherwise the number of entries is tested against max before any
    // entry is read.
    case Value::IndexList:
    case Value::NumberList:
    case Value::NameList: {
        const std::string s = Trimmed(text);
        if (s.empty())
            return Verdict();
        const std::vector<std::string> entries = Split(s, ',');
        if (entries.size() > static_cast<size_t>(max))
            return Over(TemplateMeasure::Entries, static_cast<uint64_t>(max));
        for (const std::string& entry : entries) {
            if (property.value == Value::NameList) {
                if (!IsName(Trimmed(entry)))
                    return Bad(text);
                continue;
            }
            if (property.value == Value::NumberList) {
                const Verdict v = NumberIn(entry, -limits::kMaxPixels, limits::kMaxPixels);
                if (v.fault != Verdict::None)
                    return v.fault == Verdict::Bad ? Bad(text) : v;
                continue;
            }
            // An index, maybe with its proportion: "2:1".
            const std::vector<std::string> pair = Split(entry, ':');
            if (pair.size() > 2)
                return Bad(text);
            // The index must lie below max, so growablecols, whose max is kMaxGridLines, takes 0
            // to kMaxGridLines - 1; a proportion, when present, is checked only if the index
            // passed.
            Verdict v = NumberIn(pair[0], 0, max - 1);
            if (v.fault == Verdict::None && pair.size() == 2)
                v = NumberIn(pair[1], 0, limits::kMaxNumber);
            if (v.fault != Verdict::None)
                return v.fault == Verdict::Bad ? Bad(text) : v;
        }
        return Verdict();
    }
    // Pictures are read by PictureNames, and a group's parts are each checked in turn under their
    // own Property.
    case Value::Picture:
    case Value::Group:
        return Verdict();
    }
    return Verdict();
}

// Counts exactly as CheckValue does: trimmed for Text, whole for Lines and Html, and 0 for every
// other kind.
uint64_t TextCharacters(const Property& property, const std::string& text) {
    switch (property.value) {
    case Value::Text: {
        const std::string counted = Trimmed(text);
        return Characters(counted.data(), counted.size());
    }
    case Value::Lines:
    case Value::Html:
        return Characters(text.data(), text.size());
    default:
        return 0;
    }
}

// Refuses a rooted start ("/", "\", "~" after leading space), any colon anywhere, and any segment
// that reads ".." once trimmed: "a/ .. /b" is false, while "./a" and "" are true.
bool StaysInFolder(const std::string& path) {
    size_t start = 0;
    while (start < path.size() && std::isspace(static_cast<unsigned char>(path[start])))
        ++start;
    if (start < path.size() && (path[start] == '/' || path[start] == '~' || path[start] == '\\'))
        return false;
    if (path.find(':') != std::string::npos)
        return false;
    for (size_t i = start; i < path.size();) {
        size_t end = path.find_first_of("/\\", i);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(i, end - i);
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back())))
            part.pop_back();
        while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front())))
            part.erase(0, 1);
        if (part == "..")
            return false;
        i = end + 1;
    }
    return true;
}

// names is cleared first and outside set only when a piece leaves the folder. For example,
// "a.png;b.png" gives two names, but "a.png;" has an empty last piece and is Bad, showing the
// whole text.
Verdict PictureNames(const std::string& text, std::vector<std::string>* names, bool* outside) {
    names->clear();
    *outside = false;
    if (text.empty())
        return Verdict();
    // The toolkit takes a value with ";" as several pictures of one image, each opened by its name.
    for (const std::string& name : Split(text, ';')) {
        // The shown text is trimmed for the message, while the check itself ran on the piece as
        // written.
        if (!StaysInFolder(name)) {
            *outside = true;
            Verdict v = Bad(name);
            v.shown = Trimmed(name);
            return v;
        }
        // Opened by exactly this name in the folder, or else looked for in the program's folder; "%"
        // escapes and "#" anchors the toolkit's file system reads as something else.
        const bool odd = name.empty() || IsSpace(name.front()) || IsSpace(name.back()) ||
                         std::any_of(name.begin(), name.end(), [](char c) {
                             return static_cast<unsigned char>(c) < 0x20 || c == '%' || c == '#' || c == '?' ||
                                    c == '\\';
                         });
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        // SVG pictures are refused by their extension in any case, ".svg" or ".svgz".
        const bool svg = lower.size() >= 4 && (lower.compare(lower.size() - 4, 4, ".svg") == 0 ||
                                               (lower.size() >= 5 && lower.compare(lower.size() - 5, 5, ".svgz") == 0));
        // An empty piece has nothing to show, so the whole value is shown instead.
        if (odd || svg)
            return Bad(name.empty() ? text : name);
        names->push_back(name);
    }
    return Verdict();
}

// "wxART_" and then 1 to 58 upper-case letters, digits or underscores, so 7 to 64 characters in
// all; lower case is refused.
bool IsStockArtName(const std::string& name) {
    if (name.size() < 7 || name.size() > 64 || name.compare(0, 6, "wxART_") != 0)
        return false;
    return std::all_of(name.begin() + 6, name.end(), [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
    });
}

} // namespace templaterules
