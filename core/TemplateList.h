#pragma once
// Reading the server's list reply ("serverTemplatesList"): the names of the templates offered to the user.
#include <wx/string.h>
#include <string>
#include <vector>

// The reply's bytes as text: a Unicode BOM picks its encoding, UTF-8 otherwise; CR LF reads as LF.
// Bytes that are not valid in that encoding give the empty text.
wxString DecodeListText(const std::string& bytes);

// True when the name can stand as a plain file name in the templates folder: no "\", "/", ":" or NUL,
// and not "." or "..". The empty name passes (it is listed, and refused only at download).
bool IsPlainTemplateName(const wxString& name);

// Splits the text at every ",", trims white space around each piece and drops the names that are not
// plain file names. Empty pieces count, except the one after the last comma when nothing follows it.
std::vector<wxString> ParseTemplateList(const wxString& text);

// Reads the list file; when it is missing it is created empty first (an existing file is never replaced).
// Returns false only when the file can be neither opened nor created (the toolkit logs why); names is
// then empty.
bool ReadTemplateListFile(const wxString& path, std::vector<wxString>* names);
