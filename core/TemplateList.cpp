#include "core/TemplateList.h"

#include "core/ChunkFraming.h"

#include <wx/ffile.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/strconv.h>

#include <cstring>

namespace {

bool StartsWith(const std::string& bytes, const char* bom, size_t len) {
    return bytes.size() >= len && std::memcmp(bytes.data(), bom, len) == 0;
}

// Converts with a strict converter; a failed conversion gives the empty text.
wxString Convert(const wxMBConv& conv, const char* data, size_t len) {
    if (len == 0)
        return wxString();
    size_t outLen = 0;
    const wxWCharBuffer wide = conv.cMB2WC(data, len, &outLen);
    if (!wide.data() || outLen == wxCONV_FAILED)
        return wxString();
    return wxString(wide.data(), outLen);
}

} // namespace

wxString DecodeListText(const std::string& bytes) {
    const char* data = bytes.data();
    const size_t size = bytes.size();
    wxString text;
    // UTF-32 before UTF-16: the little-endian UTF-32 BOM begins with the UTF-16 one.
    if (StartsWith(bytes, "\xFF\xFE\x00\x00", 4))
        text = Convert(wxMBConvUTF32LE(), data + 4, size - 4);
    else if (StartsWith(bytes, "\x00\x00\xFE\xFF", 4))
        text = Convert(wxMBConvUTF32BE(), data + 4, size - 4);
    else if (StartsWith(bytes, "\xEF\xBB\xBF", 3))
        text = Convert(wxMBConvStrictUTF8(), data + 3, size - 3);
    else if (StartsWith(bytes, "\xFF\xFE", 2))
        text = Convert(wxMBConvUTF16LE(), data + 2, size - 2);
    else if (StartsWith(bytes, "\xFE\xFF", 2))
        text = Convert(wxMBConvUTF16BE(), data + 2, size - 2);
    else
        text = Convert(wxMBConvStrictUTF8(), data, size);
    text.Replace("\r\n", "\n");
    return text;
}

bool IsPlainTemplateName(const wxString& name) {
    if (name == "." || name == "..")
        return false;
    for (wxUniChar c : name) {
        const wxUint32 v = c.GetValue();
        if (c == '\\' || c == '/' || c == ':')
            return false;
        // Control characters (a NUL would cut the name short, a line break splits it in a list),
        // byte-order marks and line or paragraph separators: none belongs in a file name.
        if (v < 0x20 || (v >= 0x7F && v <= 0x9F) || v == 0xFEFF || v == 0xFFFE || v == 0x2028 || v == 0x2029)
            return false;
    }
    return true;
}

std::vector<wxString> ParseTemplateList(const wxString& text) {
    std::vector<wxString> pieces;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        if (comma == wxString::npos) {
            // The piece after the last comma counts only when something follows that comma.
            if (start < text.length())
                pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }

    std::vector<wxString> names;
    for (wxString& p : pieces) {
        p.Trim(true).Trim(false);
        if (IsPlainTemplateName(p))
            names.push_back(p);
    }
    return names;
}

TemplateListRead ReadTemplateList(const wxString& path) {
    TemplateListRead read;
    if (!wxFileName::FileExists(path)) {
        wxFile created;
        if (!created.Create(path, false)) {
            read.state = TemplateListState::Unreadable;
            return read;
        }
    }
    wxFFile file(path, "rb");
    if (!file.IsOpened()) {
        read.state = TemplateListState::Unreadable;
        return read;
    }
    const wxFileOffset length = file.Length();
    if (length > static_cast<wxFileOffset>(kMaxTemplateListBytes)) {
        read.state = TemplateListState::TooLarge;
        return read;
    }
    std::string bytes;
    char block[65536];
    size_t got;
    // Never more than the limit, even from a file that grows while it is read.
    while (bytes.size() <= kMaxTemplateListBytes && (got = file.Read(block, sizeof block)) > 0)
        bytes.append(block, got);
    if (bytes.size() > kMaxTemplateListBytes) {
        read.state = TemplateListState::TooLarge;
        return read;
    }
    // A web server may send the list chunked; the reply is stored as it came, framing and all.
    std::string body;
    if (DecodeChunkedBody(bytes, &body))
        bytes.swap(body);
    const wxString text = DecodeListText(bytes);
    // A web page (an error page sent with a success status, say) is no list: its names would be
    // pieces of markup.
    wxString start = text;
    start.Trim(false);
    if ((text.empty() && !bytes.empty() && bytes.find_first_not_of(" \t\r\n") != std::string::npos) ||
        start.StartsWith("<")) {
        read.state = TemplateListState::NotAList;
        return read;
    }
    read.names = ParseTemplateList(text);
    bool anyName = false;
    for (const wxString& name : read.names)
        anyName = anyName || !name.empty();
    read.state = anyName ? TemplateListState::Names : TemplateListState::NoNames;
    return read;
}

bool ReadTemplateListFile(const wxString& path, std::vector<wxString>* names) {
    TemplateListRead read = ReadTemplateList(path);
    *names = std::move(read.names);
    return read.state != TemplateListState::Unreadable;
}
