#pragma once
// The HTTP kit's percent-encodings, one function per rule, all in this one place. Text is taken as
// UTF-8; an encoded byte is "%" and two upper-case hex digits.
#include <wx/string.h>

#include <string>

namespace httpenc {

// Form fields and cookie values (application/x-www-form-urlencoded): ASCII letters and digits, "-",
// "*", "_" and "@" stay; a blank becomes "+", a line end (LF or CR LF) "%0D%0A"; every other byte is
// encoded.
wxString FormEncode(const wxString& text);

// RFC 3986: the unreserved characters A-Z a-z 0-9 - . _ ~ stay, every other byte is encoded
// ("a b&c" -> "a%20b%26c").
wxString PercentEncode(const wxString& text);

// An address as it may stand in a request line: controls, the blank, DEL and non-ASCII bytes are
// encoded, the rest stays as given.
std::string RequestLineSafe(const wxString& url);

// A value inside a quoted part-header parameter (ASCII already): the quote and line breaks are
// encoded, as browsers do, so that a file name cannot end the header early.
std::string QuotedParamSafe(const std::string& ascii);

} // namespace httpenc
