#pragma once
// What a form template may ask for: the classes of the objects it may hold, the properties of each and
// the values each may take. The template check (core/TemplateCheck.h) refuses everything else, naming
// it; the form builder (forms/FormInstanceHandler) gives the toolkit builders for these classes only.
// Every number and text is bounded, so that what passes is built in bounded time and memory.
//
//     const templaterules::Class* c = templaterules::FindClass("wxSlider");
//     const templaterules::Property* p = c ? templaterules::FindProperty(*c, "max") : nullptr;
//     templaterules::Verdict v = templaterules::CheckValue(*p, "2147483647");   // v.fault == Over
#include "core/TemplateCheck.h"

#include <cstdint>
#include <string>
#include <vector>

namespace templaterules {

enum class Value {
    Text,       // a text of at most max characters, kept on one line or not
    Lines,      // a text of at most max characters, none of its lines longer than kMaxLineChars
    Html,       // an HTML text (core/TemplateHtml.h) of at most max characters
    Integer,    // a whole number from min to max
    Decimal,    // a number, decimals allowed, from min to max
    Bool,       // 0 or 1
    Pixels,     // a length in pixels from min to max
    PixelPair,  // "x,y" in pixels, each from min to max
    Flags,      // names of flags joined by "|"
    Name,       // one name of the toolkit's (a font family, an orientation)
    Colour,     // "#RRGGBB" or a colour's name
    IndexList,  // "0,2:1": indexes from 0 to max - 1, each with an optional proportion
    NumberList, // "-1,120": at most max numbers, each from -kMaxPixels to kMaxPixels
    NameList,   // "wxSB_NORMAL,wxSB_FLAT": at most max names
    Picture,    // picture files of the templates folder (";" between them) or the toolkit's stock art
    Group       // made of the parts below (a font, a list of entries, an image list)
};

struct Property {
    std::string name;
    Value value;
    int64_t min = 0, max = 0;     // bounds of the value; for a Group, how often its repeated part may come
    std::vector<Property> parts;  // of a Group
    bool repeated = false;        // a part that may come more than once, counted against its group's max
    bool needed = false;          // a part its group cannot do without
};

struct Class {
    std::string name;
    std::vector<Property> properties;  // besides those every window takes (window)
    bool window = false;               // a window: position, size, style, colours, font, tooltip, ...
    bool picture = false;              // its own text names a picture (wxBitmap, wxIcon)
    bool range = false;                // its min may not pass its max, and its ticks (range / tickfreq)
                                       // are bounded (wxSlider, wxSpinCtrl)
};

// Every class a form template may use.
const std::vector<Class>& Classes();
const Class* FindClass(const std::string& name);
// The property of that name a class may take (those of every window included), nullptr for none.
const Property* FindProperty(const Class& cls, const std::string& name);
const Property* FindPart(const Property& group, const std::string& name);

// What is wrong with a value, if anything.
struct Verdict {
    enum Fault { None, Bad, Over, NotAllowed, Unclosed } fault = None;
    TemplateMeasure measure = TemplateMeasure::Value;  // of Over
    uint64_t limit = 0;                                // of Over
    std::string part;   // what in the value is meant ("colspan" of an HTML text); empty for the whole
    std::string shown;  // the value or the part of it that is wrong (a message shows its start)
};

// Checks a value (the text of its element) against its property; a Picture is checked by its names
// only (PictureNames).
Verdict CheckValue(const Property& property, const std::string& text);

// The characters a text value counts for (those of a Text without the white space around it), 0 for a
// value that is no text.
uint64_t TextCharacters(const Property& property, const std::string& text);

// The picture files a Picture value names, each as the toolkit opens it (split at ";"), or why they
// cannot be: Bad for a name that leaves the folder with a scheme or "..", is empty or has blanks around
// it, holds characters the toolkit's file system reads as something else ("%" escapes, "#" anchors), or
// names an SVG picture. outside is set when the Bad name leaves the templates folder.
Verdict PictureNames(const std::string& text, std::vector<std::string>* names, bool* outside);

// An HTML text as the toolkit's HTML window shows it: only the tags and attributes a form's text needs
// (no pictures, no links out, no scripts), each value bounded, the tags that hold content (b, font,
// table, ul, ...) closed in their order (Unclosed names one that is not), nested at most kMaxHtmlDepth
// deep, its tables of at most kMaxHtmlCells cells together, colspan and rowspan at most kMaxHtmlSpan.
Verdict CheckHtml(const std::string& text);

// A path that stays in the template's folder: not absolute, no scheme (the toolkit's file system also
// opens "file:", "memory:" and archive paths), no way up.
bool StaysInFolder(const std::string& path);

// A name of the stock art the toolkit draws itself ("wxART_HELP"): the only value stock_id and
// stock_client may take.
bool IsStockArtName(const std::string& name);

} // namespace templaterules
