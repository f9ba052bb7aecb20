#pragma once
// Plain rules of the forms manager and its upload: form names, picture parts, the move to the submitted forms.
#include "kits/http/HttpOutcome.h"

#include <wx/string.h>

#include <utility>
#include <vector>

// The form name of a template file: "QVGA.xrc" and "VGA.xrc" are removed wherever they stand (in this
// order, case-sensitive), then a trailing ".t" alone, so "my.test.t" stays "my.test" and can be reopened.
wxString FormNameFromTemplateFile(const wxString& fileName);

// The prefix to which "_sig.gif" and "_sketch.gif" are appended: the path without the extension of its
// file name. Only a "." in the file name counts; a name without one keeps the whole path, so a picture is
// never looked for outside the instance's own folder.
wxString UploadPictureBase(const wxString& filePath);

// The file parts of one upload, in order: (fieldName, filePath), then ("signiture", base + "_sig.gif") and
// ("sketch", base + "_sketch.gif") for the pictures that exist as files.
std::vector<std::pair<wxString, wxString>> UploadFileParts(const wxString& fieldName, const wxString& filePath);

// How an upload ended, as the transfer reports it.
struct UploadOutcome {
    bool finished = false;         // the request ran to its end (reply read)
    bool cancelled = false;        // the user stopped it
    long status = 0;               // HTTP status, 0 when none came
    bool transportFailed = false;  // the request could not be made or completed ...
    wxHTTPOutcome transport;       // ... and why
};

// From what the HTTP kit reports. A failing status, or a reply that could not be stored after a 2xx
// status (the server has the form all the same), is no transport failure.
UploadOutcome UploadOutcomeFrom(const wxHTTPOutcome& transfer);

// Only a complete, not cancelled transfer answered with 2xx means the server holds the form.
bool UploadAccepted(const UploadOutcome& outcome);

// Moves an uploaded instance from incompleteDir to submittedDir with its pictures, when a file
// incompleteDir/uploadName exists (else nothing is done). An instance that is that file moves; one
// sent from another folder is copied to submittedDir with its pictures and its namesake stays; the
// submitted copy itself is left as it is. Every file is copied and the copy compared with its original
// before any original is removed, so a failure leaves the originals in place. why (optional) tells
// what failed.
bool MoveToSubmitted(const wxString& uploadPath, const wxString& uploadName, const wxString& incompleteDir,
                     const wxString& submittedDir, wxString* why = nullptr);
