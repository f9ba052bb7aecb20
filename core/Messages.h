#pragma once
// The words the windows show for outcomes that come to them as values, made in this one place.
#include "kits/http/HttpOutcome.h"

#include <wx/string.h>

struct UploadOutcome;

// A file of ours (configuration, instance) that gives no XML document: "Couldn't parse the file you
// chose:" and the parser's messages on the next line.
wxString UnparsableFileText(const wxString& parserMessages);

// The template manager's status line for a list or download request that did not succeed:
// "Transfer cancelled.", "Transfer failed: the server answered with status <n>.", ...
wxString TemplateTransferFailureText(const wxHTTPOutcome& outcome);

// The user's words for an upload that was not accepted (one sentence); empty when it was.
wxString UploadFailureText(const UploadOutcome& outcome);

// The HTTP console's status line at the end of a request: "Request completed.", "Request cancelled."
// or "Request failed: " and the kit's words.
wxString ConsoleResultText(const wxHTTPOutcome& outcome);
