#pragma once
// The words the windows show for outcomes that come to them as values, made in this one place.
#include "core/ManagerRules.h"
#include "kits/http/HttpOutcome.h"

#include <wx/string.h>

#include <cstdint>

struct TemplateCheck;
enum class TemplateInstall;
enum class TemplateListState;
namespace protect {
enum class Status;
enum class KeyProblem;
}

// A file of ours (configuration, instance) that gives no XML document: "Couldn't parse the file you
// chose:" and the parser's messages on the next line.
wxString UnparsableFileText(const wxString& parserMessages);

// A "forms_cfg.ini" that is there but cannot be read: where it is, why, and what the user can do.
wxString UnreadableConfigText(const wxString& path, const wxString& reason);

// A "forms_cfg.ini" larger than limit, so not read: where it is, and what the user can do.
wxString OversizeConfigText(const wxString& path, uint64_t limit);

// A form instance larger than limit, refused before it is read: the reason under "Couldn't parse the
// file you chose:", naming the file.
wxString OversizeInstanceReason(const wxString& path, uint64_t limit);

// What went wrong in a transfer, in words a field worker can act on ("Could not connect to the server
// at 127.0.0.1:8080."), and the technical detail for whoever looks into it ("Connecting to server:
// Failed to connect ..."; may be empty). Both empty for a success.
struct TransferProblem {
    wxString words;
    wxString details;
};
TransferProblem DescribeTransferProblem(const wxHTTPOutcome& outcome);

// The two in one line: the words, then " Details: " and the detail.
wxString TransferProblemText(const wxHTTPOutcome& outcome);

// The template manager's status line for a list or download request that did not succeed:
// "Transfer cancelled." or "Transfer failed. " and the problem.
wxString TemplateTransferFailureText(const wxHTTPOutcome& outcome);

// The user's words for an upload the server did not take (UploadAccepted false): "The upload was
// cancelled." or "The upload failed. " and the problem, then (formStays) that the form stays among the
// incomplete forms, and the technical detail last, on a line of its own; empty when it was taken.
wxString UploadFailureText(const wxHTTPOutcome& outcome, bool formStays = false);

// What the user is told after the server took a form sent by Submit: "" when it moved to the
// submitted forms as it should; otherwise what became of it (why: the reason of a failed move).
wxString SubmittedFormText(FormSubmission::Completed completed, const wxString& why);

// An upload that cannot start because the form cannot be prepared for its move (why).
wxString SubmissionNotPreparedText(const wxString& why);

// An upload that does not start because a file of the form is no regular file (why names it).
wxString UploadFileRefusedText(const wxString& why);

// The HTTP console's status line at the end of a request: "Request completed.", "Request cancelled."
// or "Request failed. " and the problem.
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

// A stored proxy password that cannot be read (status of protect::Unprotect), naming the key file (or
// for UnsafeKey saying what is wrong: trouble, the Unprotected's keyTrouble), and asking for the
// password again.
wxString UnreadablePasswordText(protect::Status status, const wxString& keyFile, const wxString& trouble = wxString());

// Why a password cannot be stored protected (protect::ProtectText's problem), naming the key file (or
// for Unsafe saying what is wrong: ProtectText's trouble).
wxString PasswordNotStoredText(protect::KeyProblem problem, const wxString& keyFile,
                               const wxString& trouble = wxString());
