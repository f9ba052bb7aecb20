#pragma once
// The words the windows show for outcomes that come to them as values, made in this one place.
#include "kits/http/HttpOutcome.h"

#include <wx/string.h>

#include <cstdint>

struct UploadOutcome;
struct TemplateCheck;
enum class TemplateInstall;
enum class TemplateListState;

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

// A size as the messages name it: "4 MB", "16 KB", "900 bytes" (binary units, rounded down).
wxString ByteSizeText(uint64_t bytes);

// What keeps a file from being a form template, as the end of a sentence that starts with its name
// ("The form template "X" " or "the template "): "is larger than 4 MB, the most a form template may
// have.", "asks for a class of its own (subclass="wxBitmap"), which a form template may not.", ...
wxString TemplateProblemText(const TemplateCheck& check);

// The template manager's status line after a download whose reply came: "Transfer completed." when the
// template was installed, otherwise why it was not ("Template refused: it " and what it breaks, ...).
wxString TemplateInstallText(TemplateInstall result, const TemplateCheck& check);

// The template manager's status line after a list reply came, by what it held: "Transfer completed."
// for names, otherwise what it lacked.
wxString TemplateListText(TemplateListState state);
