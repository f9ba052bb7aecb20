/*
 * Builds the test inputs that once crashed or froze the program: XML templates made in memory from
 * a shared head and tail, and a PNG picture bomb. Each template generator puts its body between
 * kHead and kTail, so every result is one "Form_frame" object inside a "resource" root. The two
 * list functions pair file names with generated bytes, and GeneratedOpenHostileTemplate looks one
 * of them up by name. GreyPng writes the PNG chunks by hand and compresses one block of rows once,
 * then repeats those bytes to reach any height.
 */
#include "tests/support/HostileTemplates.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace qtest {

namespace {
// Opens every template: the XML declaration, the resource root and the frame object, all left open
// for kTail to close.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<resource xmlns=\"http://www.wxwidgets.org/wxxrc\" version=\"2.5.3.0\">\n"
                     "<object class=\"wxFrame\" name=\"Form_frame\">\n";
const char kTail[] = "</object>\n</resource>\n";
} // namespace

// The title is pasted between the tags as given. The closing tags after the text field close the
// nested objects that the string opens, so the result is well formed.
std::string GoodTemplate(const std::string& title) {
    return std::string(kHead) + "<title>" + title + "</title>\n"
           "<object class=\"wxNotebook\" name=\"Form_notebook\">\n"
           "<object class=\"notebookpage\"><label>Page</label>\n"
           "<object class=\"wxPanel\"><object class=\"wxBoxSizer\"><object class=\"sizeritem\">\n"
           "<object class=\"wxPanel\"><object class=\"wxFlexGridSizer\"><object class=\"sizeritem\">\n"
           "<object class=\"wxFlexGridSizer\"><object class=\"sizeritem\">\n"
           "<object class=\"wxTextCtrl\" name=\"texteditName\"><required>1</required></object>\n"
           "</object></object></object></object></object></object></object></object>\n"
           "</object>\n</object>\n" + kTail;
}

std::string DeeplyNestedTemplate(int levels) {
    std::string doc = kHead;
    // Each level adds "<a>" (3 bytes) and "</a>" (4 bytes), hence 7 bytes a level. At the default
    // 200,000 levels that is 1.4 MB reserved up front.
    doc.reserve(doc.size() + static_cast<size_t>(levels) * 7 + sizeof kTail);
    for (int i = 0; i < levels; ++i)
        doc += "<a>";
    for (int i = 0; i < levels; ++i)
        doc += "</a>";
    return doc + kTail;
}

// All opening tags come first, then all closing ones, so each panel is the only child of the one
// before it.
std::string NestedPanelsTemplate(int panels) {
    std::string doc = kHead;
    for (int i = 0; i < panels; ++i)
        doc += "<object class=\"wxPanel\">";
    for (int i = 0; i < panels; ++i)
        doc += "</object>";
    return doc + kTail;
}

std::string PaddedTemplate(size_t bytes) {
    const std::string good = GoodTemplate();
    // The padding goes between the XML declaration and the root element, where a comment is still
    // valid XML.
    const size_t at = good.find("<resource");
    std::string doc = good.substr(0, at);
    // Lines of comment, as a long commented template has them.
    const std::string line = "<!--" + std::string(191, 'x') + "-->\n";
    // Each line is 4 + 191 + 4 = 199 bytes. Lines are added only while the whole document, with
    // the rest of the good template, still fits in bytes.
    while (doc.size() + line.size() + good.size() - at <= bytes)
        doc += line;
    const size_t fill = bytes - (doc.size() + good.size() - at);
    // A last comment of exactly fill bytes ("<!--", fill - 8 x's, "-->\n") is possible only when
    // fill is at least 8. For a smaller gap, the spaces below make up the difference.
    if (fill >= 8)
        doc += "<!--" + std::string(fill - 8, 'x') + "-->\n";
    // This adds zero spaces when the last comment was written, and fill spaces (fewer than 8)
    // otherwise. The result is then exactly bytes long.
    doc += std::string(bytes - doc.size() - (good.size() - at), ' ');
    return doc + good.substr(at);
}

// Both are built at their default sizes each time this is called.
std::vector<NamedTemplate> GeneratedHostileTemplates() {
    return {{"regress-deep-nesting.t", DeeplyNestedTemplate()}, {"regress-nested-panels.t", NestedPanelsTemplate()}};
}

std::string FramedTemplate(const std::string& body) { return std::string(kHead) + body + kTail; }

// The HTML sits in a CDATA section, so its tags reach the HTML window as text and are not parsed
// as XML objects.
std::string HtmlTemplate(const std::string& html) {
    return FramedTemplate("<size>500,400</size><object class=\"wxHtmlWindow\" name=\"page\"><size>480,380</size>"
                          "<htmlcode><![CDATA[" + html + "]]></htmlcode></object>\n");
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// For example, Entries(2) is "<content><item>Entry 0</item><item>Entry 1</item></content>".
std::string Entries(int n) {
    std::string out = "<content>";
    for (int i = 0; i < n; ++i)
        out += "<item>Entry " + std::to_string(i) + "</item>";
    return out + "</content>";
}

std::vector<NamedTemplate> GeneratedOpenHostileTemplates() {
    return {
        {"regress-html-nested-bold.t", HtmlTemplate(Repeat("<b>", 20000) + "x" + Repeat("</b>", 20000))},
        {"regress-html-nested-tables.t", HtmlTemplate(Repeat("<table><tr><td>", 15000) + "x")},
        {"regress-combo-entries.t",
         FramedTemplate("<object class=\"wxComboBox\" name=\"selectMany\">" + Entries(20000) + "</object>\n")},
        {"regress-radio-entries.t",
         FramedTemplate("<object class=\"wxRadioBox\" name=\"rbContainerMany\"><label>Many</label>" + Entries(49900) +
                        "</object>\n")},
        {"regress-multiline-value.t",
         FramedTemplate("<object class=\"wxTextCtrl\" name=\"texteditLong\"><style>wxTE_MULTILINE</style><value>" +
                        std::string(50 * 1024, 'x') + "</value></object>\n")},
    };
}

// Builds all five templates on every call, then moves the bytes of the first one whose name
// matches.
std::string GeneratedOpenHostileTemplate(const std::string& name) {
    for (NamedTemplate& t : GeneratedOpenHostileTemplates())
        if (t.name == name)
            return std::move(t.bytes);
    throw std::invalid_argument("no generated template " + name);
}

std::string GreyPng(int width, int height) {
    // Big-endian 32-bit value, as PNG lengths, sizes and CRCs are stored.
    const auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const auto chunk = [&](const char* type, const std::string& data) {
        const std::string body = type + data;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        // A PNG chunk is length, type, data and CRC. The length counts only the data, while the
        // CRC covers type plus data.
        return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
    };
    // Rows of black pixels, each after its filter byte. A block of rows is compressed once, ending
    // at a full flush, so that it refers to nothing before it: the same bytes repeated make the image.
    const int blockRows = std::min(height, 64);
    // Each row is its filter byte followed by width pixel bytes, all zero. For width 20000 and 64
    // rows that is 20001 * 64 = 1,280,064 bytes.
    const std::string rows(static_cast<size_t>(width + 1) * static_cast<size_t>(blockRows), '\0');
    // Each call uses a fresh raw deflate stream (windowBits -15, so no zlib header or trailer) and
    // compresses its input in one deflate call.
    const auto deflateRaw = [](const std::string& in, int flush) {
        z_stream z{};
        if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2");
        // deflateBound plus a margin for the flush marker. The single deflate call relies on the
        // output fitting in this buffer.
        std::string out(deflateBound(&z, static_cast<uLong>(in.size())) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        return out;
    };
    // A full flush ends on a byte boundary with no final-block bit, so copies of this block can be
    // joined and decoded one after another.
    const std::string block = deflateRaw(rows, Z_FULL_FLUSH);
    // For height 20000: 312 blocks of 64 rows (19,968 rows) and a rest of 32 rows compressed on
    // its own.
    const int blocks = height / blockRows, rest = height % blockRows;
    // A two-byte header opens the zlib stream that the joined raw blocks and the Adler-32 trailer
    // below complete.
    std::string idat = "\x78\xda";
    // Seeds the checksum. It must be computed over the uncompressed rows, block by block, in the
    // same order as the compressed copies.
    uLong adler = adler32(0, nullptr, 0);
    for (int b = 0; b < blocks; ++b) {
        idat += block;
        adler = adler32(adler, reinterpret_cast<const Bytef*>(rows.data()), static_cast<uInt>(rows.size()));
    }
    if (rest) {
        const std::string last(static_cast<size_t>(width + 1) * static_cast<size_t>(rest), '\0');
        idat += deflateRaw(last, Z_FULL_FLUSH);
        adler = adler32(adler, reinterpret_cast<const Bytef*>(last.data()), static_cast<uInt>(last.size()));
    }
    // Compressing nothing with Z_FINISH gives just the final empty block, which ends the deflate
    // data before the big-endian Adler-32.
    idat += deflateRaw(std::string(), Z_FINISH) + be32(static_cast<uint32_t>(adler));
    const std::string header = be32(static_cast<uint32_t>(width)) + be32(static_cast<uint32_t>(height)) +
                               std::string{8, 0, 0, 0, 0};  // 8-bit grey, no interlace
    // The PNG signature, then one chunk each of header, image data and end.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat) + chunk("IEND", "");
}

// Decoded at 8 bits per pixel this is 20000 * 20000 bytes, while the file stays small.
std::string PictureBomb() { return GreyPng(20000, 20000); }

} // namespace qtest
