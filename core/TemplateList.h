#pragma once
// Reading the server's list reply ("serverTemplatesList"): the names of the templates offered to the user.
#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

// The largest list reply taken: far above the tens of thousands of names a server may offer, small
// enough to be read and shown at once.
constexpr uint64_t kMaxTemplateListBytes = 1024 * 1024;

// The reply's bytes as text: a Unicode BOM picks its encoding, UTF-8 otherwise; CR LF reads as LF.
// Bytes that are not valid in that encoding give the empty text.
wxString DecodeListText(const std::string& bytes);

// True when the name can stand as a plain file name in the templates folder: no "\", "/" or ":", no
// control character (line breaks, tabs, NUL and the like) and no byte-order mark, and not "." or "..".
// The empty name passes (it is listed, and refused only at download).
bool IsPlainTemplateName(const wxString& name);

// Splits the text at every ",", trims white space around each piece and drops the names that are not
// plain file names. Empty pieces count, except the one after the last comma when nothing follows it.
std::vector<wxString> ParseTemplateList(const wxString& text);

// What a list file held.
enum class TemplateListState {
    Names,       // one name or more
    NoNames,     // no name that can be offered (an empty reply, only commas, only refused names)
    NotAList,    // not a comma list at all: a page of markup (HTML), or bytes that are no text
    TooLarge,    // larger than kMaxTemplateListBytes: not read
    Unreadable   // the file can be neither opened nor created
};

struct TemplateListRead {
    TemplateListState state = TemplateListState::NoNames;
    std::vector<wxString> names;  // the names, for Names and NoNames (then only empty ones)
};

// Reads the list file; when it is missing it is created empty first (an existing file is never replaced).
// A reply stored with its chunk framing (a web server sent it chunked) is read as its chunks' data.
TemplateListRead ReadTemplateList(const wxString& path);

// The same, names only: false only when the file can be neither opened nor created.
bool ReadTemplateListFile(const wxString& path, std::vector<wxString>* names);
