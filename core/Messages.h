#pragma once
// The words the windows show for outcomes that come to them as values, made in this one place.
#include <wx/string.h>

// A file of ours (configuration, instance) that gives no XML document: "Couldn't parse the file you
// chose:" and the parser's messages on the next line.
wxString UnparsableFileText(const wxString& parserMessages);
