/*
 * Implements the kit's percent-encodings. Each function turns the text into UTF-8 bytes and passes
 * every byte through either unchanged or as an escape; they differ only in which bytes they keep.
 * FormEncode has its own loop because it also rewrites blanks and line ends.
 */
#include "kits/http/UrlEncoding.h"

namespace httpenc {

namespace {

void AppendPercent(std::string& out, unsigned char c) {
    // c >> 4 picks the first digit and c & 15 the second, so byte 0x2F becomes "%2F".
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
}

bool IsAlnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Every byte that keep refuses, encoded.
template <class Keep>
std::string Encode(const std::string& bytes, Keep keep) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (keep(c))
            out += static_cast<char>(c);
        else
            AppendPercent(out, c);
    }
    return out;
}

} // namespace

wxString FormEncode(const wxString& text) {
    const std::string in = text.utf8_string();
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (IsAlnum(c) || c == '-' || c == '*' || c == '_' || c == '@')
            out += static_cast<char>(c);
        else if (c == ' ')
            out += '+';
        else if (c == '\n')
            out += "%0D%0A";
        else if (c == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
            out += "%0D%0A";
            ++i;
        } else
            AppendPercent(out, c);
    }
    // Every output byte is ASCII by now, so FromAscii loses nothing.
    return wxString::FromAscii(out.c_str());
}

wxString PercentEncode(const wxString& text) {
    const std::string out = Encode(text.utf8_string(), [](unsigned char c) {
        return IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
    });
    return wxString::FromAscii(out.c_str());
}

std::string RequestLineSafe(const wxString& url) {
    // Only bytes 0x21 to 0x7E stay, so "a b" becomes "a%20b", while "%" is kept and escapes
    // already present pass through untouched.
    return Encode(url.utf8_string(), [](unsigned char c) { return c > 0x20 && c < 0x7F; });
}

std::string QuotedParamSafe(const std::string& ascii) {
    return Encode(ascii, [](unsigned char c) { return c != '"' && c != '\r' && c != '\n'; });
}

} // namespace httpenc
