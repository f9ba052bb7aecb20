// The HTML text of a form's HTML window, read as the toolkit's HTML parser reads it: a tag runs from "<"
// to the next ">", an end tag closes the nearest tag of its name that no end tag closed yet, and the
// parser builds (and lays out) the text by recursion into every closed tag. Only the tags and attributes
// below are allowed, the tags that hold content closed in their order; the depth of that recursion, the
// size of the tables and the numbers of the tags are bounded. What stands between tags is text.
#include "core/TemplateRules.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

namespace templaterules {

namespace {

namespace limits = templatelimits;

enum class Attr {
    Align,     // left, right, center, justify
    VAlign,    // top, middle, bottom, baseline
    Length,    // pixels, or a percentage
    Pixels,    // pixels
    Span,      // colspan, rowspan
    FontSize,  // 1 to 7, or -7 to +7 for a relative size
    Colour,    // #RRGGBB or a name
    Face,      // font names
    Anchor,    // the name of a place in the text
    Fragment,  // a link to such a place: "#name"
    Switch,    // nowrap, noshade: its value does not matter
    ListType,  // 1, a, A, i, I, disc, circle, square
};

struct TagRule {
    std::vector<std::pair<const char*, Attr>> attributes;
    // Left open, its handler still parses all that follows it as its content.
    bool nestsOpen = false;
};

const std::unordered_map<std::string, TagRule>& Tags() {
    static const std::unordered_map<std::string, TagRule> tags = [] {
        std::unordered_map<std::string, TagRule> t;
        for (const char* plain : {"html", "head", "title", "b", "i", "u", "s", "strike", "em", "strong", "tt", "code",
                                  "kbd", "samp", "var", "cite", "big", "small", "sub", "sup", "br", "center",
                                  "blockquote", "pre", "address", "dl", "dt", "dd"})
            t[plain] = {};
        for (const char* block : {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6"})
            t[block] = {{{"align", Attr::Align}}};
        t["body"] = {{{"bgcolor", Attr::Colour}, {"text", Attr::Colour}, {"link", Attr::Colour}}};
        t["font"] = {{{"color", Attr::Colour}, {"size", Attr::FontSize}, {"face", Attr::Face}}};
        t["hr"] = {{{"align", Attr::Align}, {"width", Attr::Length}, {"size", Attr::Pixels}, {"noshade", Attr::Switch}}};
        t["ul"] = {{{"type", Attr::ListType}}};
        t["ol"] = {{{"type", Attr::ListType}}};
        t["li"] = {{{"type", Attr::ListType}}};
        t["table"] = {{{"align", Attr::Align}, {"valign", Attr::VAlign}, {"width", Attr::Length},
                       {"border", Attr::Pixels}, {"cellspacing", Attr::Pixels}, {"cellpadding", Attr::Pixels},
                       {"bgcolor", Attr::Colour}}};
        t["tr"] = {{{"align", Attr::Align}, {"valign", Attr::VAlign}, {"bgcolor", Attr::Colour}}};
        const TagRule cell = {{{"align", Attr::Align}, {"valign", Attr::VAlign}, {"width", Attr::Length},
                               {"colspan", Attr::Span}, {"rowspan", Attr::Span}, {"bgcolor", Attr::Colour},
                               {"nowrap", Attr::Switch}}};
        t["td"] = cell;
        t["th"] = cell;
        t["a"] = {{{"name", Attr::Anchor}, {"href", Attr::Fragment}}};
        for (const char* nests : {"b", "i", "u", "s", "strike", "em", "strong", "tt", "code", "kbd", "samp", "var",
                                  "cite", "big", "small", "sub", "sup", "font", "blockquote", "pre", "address",
                                  "dl", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "table"})
            t[nests].nestsOpen = true;
        return t;
    }();
    return tags;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool AllOf(const std::string& s, const char* more) {
    return std::all_of(s.begin(), s.end(),
                       [&](char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(more, c); });
}

bool Digits(const std::string& s, size_t most) {
    return !s.empty() && s.size() <= most &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

Verdict Refused(Verdict::Fault fault, const std::string& part, const std::string& shown) {
    Verdict v;
    v.fault = fault;
    v.part = part;
    v.shown = shown;
    return v;
}

Verdict Over(TemplateMeasure measure, uint64_t limit, const std::string& part = std::string()) {
    Verdict v;
    v.fault = Verdict::Over;
    v.measure = measure;
    v.limit = limit;
    v.part = part;
    return v;
}

// One attribute value; span gets the number of a Span.
Verdict CheckAttribute(Attr kind, const std::string& part, const std::string& value, int* span) {
    const std::string v = Lower(value);
    const auto bad = [&] { return Refused(Verdict::Bad, part, value); };
    const auto number = [&](const std::string& digits, int most) {
        if (!Digits(digits, 9))
            return bad();
        if (std::stol(digits) > most)
            return Over(TemplateMeasure::HtmlNumber, static_cast<uint64_t>(most), part);
        return Verdict();
    };
    switch (kind) {
    case Attr::Align:
        return v == "left" || v == "right" || v == "center" || v == "justify" ? Verdict() : bad();
    case Attr::VAlign:
        return v == "top" || v == "middle" || v == "bottom" || v == "baseline" ? Verdict() : bad();
    case Attr::Length:
        if (!v.empty() && v.back() == '%')
            return number(v.substr(0, v.size() - 1), 100);
        return number(v, limits::kMaxPixels);
    case Attr::Pixels:
        return number(v, limits::kMaxPixels);
    case Attr::Span: {
        const Verdict n = number(v, limits::kMaxHtmlSpan);
        if (n.fault == Verdict::None)
            *span = std::max(1, static_cast<int>(std::stol(v)));
        return n;
    }
    case Attr::FontSize: {
        const std::string digits = !v.empty() && (v[0] == '+' || v[0] == '-') ? v.substr(1) : v;
        return number(digits, 7);
    }
    case Attr::Colour:
        return v.size() <= 32 && AllOf(v, "#") ? Verdict() : bad();
    case Attr::Face:
        return v.size() <= 200 && AllOf(v, " ,_-") ? Verdict() : bad();
    case Attr::Anchor:
        return !v.empty() && v.size() <= 100 && AllOf(v, "_-.") ? Verdict() : bad();
    case Attr::Fragment:
        // Only places in the text itself: any other link would have the window load a page.
        return v.size() >= 2 && v.size() <= 101 && v[0] == '#' && AllOf(v.substr(1), "_-.") ? Verdict() : bad();
    case Attr::Switch:
        return v.size() <= 32 && AllOf(v, "") ? Verdict() : bad();
    case Attr::ListType:
        return v.size() <= 8 && AllOf(v, "") ? Verdict() : bad();
    }
    return Verdict();
}

struct Tag {
    std::string name;
    bool end = false;
    bool nestsOpen = false;
    int colspan = 1, rowspan = 1;
};

// Reads the tags of the text, each checked against the allowed tags and attributes.
Verdict ReadTags(const std::string& s, std::vector<Tag>* tags) {
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            ++i;
            continue;
        }
        if (s.compare(i, 4, "<!--") == 0) {
            const size_t close = s.find("-->", i + 4);
            if (close == std::string::npos)
                return Refused(Verdict::Bad, std::string(), s.substr(i));
            i = close + 3;
            continue;
        }
        const size_t close = s.find('>', i);
        if (close == std::string::npos)
            return Refused(Verdict::Bad, std::string(), s.substr(i));
        const std::string inner = s.substr(i + 1, close - i - 1);
        i = close + 1;
        Tag tag;
        size_t at = 0;
        if (at < inner.size() && inner[at] == '/') {
            tag.end = true;
            ++at;
        }
        const size_t nameStart = at;
        while (at < inner.size() && std::isalnum(static_cast<unsigned char>(inner[at])))
            ++at;
        tag.name = Lower(inner.substr(nameStart, at - nameStart));
        // "<" must start a tag: one written as text is "&lt;".
        if (tag.name.empty() || (at < inner.size() && !IsBlank(inner[at]) && inner[at] != '/'))
            return Refused(Verdict::Bad, std::string(), "<" + inner + ">");
        const auto rule = Tags().find(tag.name);
        if (rule == Tags().end())
            return Refused(Verdict::NotAllowed, tag.name, std::string());
        tag.nestsOpen = rule->second.nestsOpen;
        if (tag.end) {
            while (at < inner.size() && IsBlank(inner[at]))
                ++at;
            if (at != inner.size())
                return Refused(Verdict::Bad, std::string(), "<" + inner + ">");
            tags->push_back(tag);
            continue;
        }
        // Attributes: name, name=value, name="value", name='value'; a "/" may close the tag.
        for (;;) {
            while (at < inner.size() && IsBlank(inner[at]))
                ++at;
            if (at == inner.size())
                break;
            if (inner[at] == '/' && at + 1 == inner.size())
                break;
            const size_t attrStart = at;
            while (at < inner.size() && (std::isalnum(static_cast<unsigned char>(inner[at])) || inner[at] == '-'))
                ++at;
            const std::string attr = Lower(inner.substr(attrStart, at - attrStart));
            if (attr.empty())
                return Refused(Verdict::Bad, std::string(), "<" + inner + ">");
            std::string value;
            size_t look = at;
            while (look < inner.size() && IsBlank(inner[look]))
                ++look;
            if (look < inner.size() && inner[look] == '=') {
                at = look + 1;
                while (at < inner.size() && IsBlank(inner[at]))
                    ++at;
                if (at < inner.size() && (inner[at] == '"' || inner[at] == '\'')) {
                    const size_t end = inner.find(inner[at], at + 1);
                    if (end == std::string::npos)
                        return Refused(Verdict::Bad, std::string(), "<" + inner + ">");
                    value = inner.substr(at + 1, end - at - 1);
                    at = end + 1;
                } else {
                    const size_t start = at;
                    while (at < inner.size() && !IsBlank(inner[at]))
                        ++at;
                    value = inner.substr(start, at - start);
                }
            }
            const std::string part = tag.name + " " + attr;
            const auto allowed = std::find_if(rule->second.attributes.begin(), rule->second.attributes.end(),
                                              [&](const auto& a) { return attr == a.first; });
            if (allowed == rule->second.attributes.end())
                return Refused(Verdict::NotAllowed, part, std::string());
            int span = 1;
            Verdict v = CheckAttribute(allowed->second, part, value, &span);
            if (v.fault != Verdict::None)
                return v;
            if (attr == "colspan")
                tag.colspan = span;
            else if (attr == "rowspan")
                tag.rowspan = span;
        }
        tags->push_back(tag);
    }
    return Verdict();
}

// A table as the toolkit's table lays out its cells: rows of columns, a cell taking the first column no
// cell above spans into.
struct Table {
    int rows = 0, cols = 0;
    int row = -1, col = -1;
    std::vector<std::vector<bool>> taken;  // rows by cols
    uint64_t Cells() const { return static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols); }
    void Grow(int toRows, int toCols) {
        if (toCols > cols) {
            for (std::vector<bool>& r : taken)
                r.resize(static_cast<size_t>(toCols), false);
            cols = toCols;
        }
        if (toRows > rows) {
            taken.resize(static_cast<size_t>(toRows), std::vector<bool>(static_cast<size_t>(cols), false));
            rows = toRows;
        }
    }
};

} // namespace

Verdict CheckHtml(const std::string& text) {
    std::vector<Tag> tags;
    Verdict v = ReadTags(text, &tags);
    if (v.fault != Verdict::None)
        return v;

    // Which start tag each end tag closes: the nearest one of its name not closed yet.
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> closedBy(tags.size(), kNone), opens(tags.size(), kNone);
    std::unordered_map<std::string, std::vector<size_t>> unclosed;
    for (size_t k = 0; k < tags.size(); ++k) {
        std::vector<size_t>& same = unclosed[tags[k].name];
        if (!tags[k].end) {
            same.push_back(k);
        } else if (!same.empty()) {
            closedBy[same.back()] = k;
            opens[k] = same.back();
            same.pop_back();
        }
    }

    // The parser builds the text by recursion into each tag that holds content up to its end tag; one
    // of those left open holds all that follows it, and where such tags cross, the toolkit's parser and
    // its layout part ways. So they are closed, in their order; tags that hold nothing (p, br, li, td)
    // may stay open.
    std::vector<size_t> stack;  // closed tags around the one read
    std::vector<int> tableOf;   // of each: its table (index into tables), -1 for none
    std::vector<Table> tables;
    uint64_t cellsBefore = 0;   // of the tables ended
    for (size_t k = 0; k < tags.size(); ++k) {
        const Tag& tag = tags[k];
        if (tag.end) {
            if (opens[k] == kNone)
                continue;  // closes nothing: the parser passes it over
            if (stack.back() != opens[k])
                return Refused(Verdict::Unclosed, tags[stack.back()].name, std::string());
            if (tableOf.back() >= 0) {
                cellsBefore += tables.back().Cells();
                tables.pop_back();
            }
            stack.pop_back();
            tableOf.pop_back();
            continue;
        }
        const bool closed = closedBy[k] != kNone;
        if (!closed && tag.nestsOpen)
            return Refused(Verdict::Unclosed, tag.name, std::string());
        if ((tag.name == "tr" || tag.name == "td" || tag.name == "th") && !tables.empty()) {
            Table& t = tables.back();
            int rows = t.rows, cols = t.cols;
            if (tag.name == "tr" || t.row < 0) {
                ++t.row;
                t.col = -1;
                rows = std::max(rows, t.row + 1);
            }
            if (tag.name != "tr") {
                t.Grow(rows, cols);
                do
                    ++t.col;
                while (t.col < t.cols && t.taken[t.row][t.col]);
                rows = std::max(rows, t.row + tag.rowspan);
                cols = std::max(cols, t.col + tag.colspan);
            }
            uint64_t cells = cellsBefore + static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols);
            for (const Table& other : tables)
                cells += &other == &t ? 0 : other.Cells();
            if (cells > static_cast<uint64_t>(limits::kMaxHtmlCells))
                return Over(TemplateMeasure::HtmlCells, limits::kMaxHtmlCells);
            t.Grow(rows, cols);
            if (tag.name != "tr")
                for (int r = t.row; r < t.row + tag.rowspan; ++r)
                    for (int c = t.col; c < t.col + tag.colspan; ++c)
                        t.taken[r][c] = true;
        }
        if (!closed)
            continue;
        stack.push_back(k);
        tableOf.push_back(-1);
        if (stack.size() > static_cast<size_t>(limits::kMaxHtmlDepth))
            return Over(TemplateMeasure::HtmlDepth, limits::kMaxHtmlDepth);
        if (tag.name == "table") {
            tables.push_back(Table());
            tableOf.back() = static_cast<int>(tables.size()) - 1;
        }
    }
    return Verdict();
}

} // namespace templaterules
