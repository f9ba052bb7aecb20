#pragma once
// Plain rules of the forms manager and its upload: form names, picture parts, the move to the submitted forms.
#include "core/FormFiles.h"
#include "kits/http/HttpOutcome.h"

#include <wx/string.h>

#include <memory>
#include <utility>
#include <vector>

// The form name of a template file: "QVGA.xrc" and "VGA.xrc" are removed wherever they stand (in this
// order, case-sensitive), then a trailing ".t" alone, so "my.test.t" stays "my.test" and can be reopened.
wxString FormNameFromTemplateFile(const wxString& fileName);

// The file parts of one upload, in order: (fieldName, filePath), then ("signiture", base + "_sig.gif") and
// ("sketch", base + "_sketch.gif") for the pictures that exist as files.
std::vector<std::pair<wxString, wxString>> UploadFileParts(const wxString& fieldName, const wxString& filePath);

// Only an upload that was not cancelled, was answered 2xx and sent every byte of its body means the
// server holds the form; a reply that could not be stored after such an answer changes nothing.
bool UploadAccepted(const wxHTTPOutcome& outcome);

// One file part of an upload: the field, the path the request names, and the file whose bytes go
// (empty: the named one).
struct UploadPart {
    wxString field;
    wxString path;
    wxString source;
};

// The form sent by Submit, named among the incomplete forms. What goes to the submitted forms is what
// was sent: when the upload starts, the instance and its pictures are frozen beside their places among
// the submitted forms (hidden files of the atomic writer's naming, so a killed run leaves only what
// the next listing clears), the upload sends those frozen bytes, and an accepted upload puts them among
// the submitted forms. The originals go only while they all still hold the sent bytes; a version saved
// meanwhile stays among the incomplete forms. A form sent from another folder goes to the submitted
// forms too, but its namesake among the incomplete forms is another form and stays.
class FormSubmission {
public:
    enum class Prepared {
        Frozen,   // the parts send the frozen files; Complete or Drop follows
        AsIs,     // no form of that name among the incomplete forms, the submitted copy itself, or one
                  // folder for both: it is sent as it is and nothing moves
        Failed,   // it cannot be frozen (why): nothing should be sent
        Refused   // a file of it is no regular file (a symbolic link, a pipe...; why names it): only
                  // regular files are sent, so nothing should be sent
    };
    enum class Completed {
        Moved,            // among the submitted forms, gone from the incomplete ones
        NewerWaits,       // among the submitted forms; a newer version stays among the incomplete ones
        ChangedMeanwhile, // a frozen file was changed in place while it was sent: nothing moved
        Failed            // could not be put among the submitted forms (why): nothing else moved
    };

    FormSubmission();
    ~FormSubmission();   // drops what was frozen and not completed
    FormSubmission(const FormSubmission&) = delete;
    FormSubmission& operator=(const FormSubmission&) = delete;

    // How a file is frozen: a second link where the file system allows one, else a copy; or always
    // a copy (as on a file system without links).
    enum class FreezeBy { LinkOrCopy, Copy };

    // uploadPath: the chosen file; uploadName: its file name. Every file of the upload (UploadFileParts)
    // must be a regular file itself, not a link to one: whatever a link planted there points at
    // would be sent and kept among the submitted forms.
    Prepared Prepare(const wxString& uploadPath, const wxString& uploadName, const wxString& incompleteDir,
                     const wxString& submittedDir, wxString* why = nullptr, FreezeBy how = FreezeBy::LinkOrCopy);
    // The file parts to send, in order: fieldName with the instance, then "signiture" and "sketch" for
    // the pictures that exist (UploadFileParts), with the frozen files as their sources.
    std::vector<UploadPart> Parts(const wxString& fieldName) const;
    // After an accepted upload.
    Completed Complete(wxString* why = nullptr);
    // After an upload that was not accepted: the frozen files go, nothing else changes.
    void Drop();

private:
    struct Frozen;
    std::vector<std::unique_ptr<Frozen>> files;   // the instance first, then its pictures
    wxString uploadPath;
    wxString incompleteBase;   // the sent instance's path without ".i" etc.
    bool fromIncomplete = false;   // the originals are the incomplete form's, to go once it moved
};

// Completes a move to the submitted forms that a killed run cut short after the instance had arrived
// (the temporary files such a run leaves go whenever a folder is listed, see ListFolder). A move marks
// the form among the incomplete forms while it runs (".<instance name>.submitting"); a marked form whose
// instance is among the submitted forms with the same bytes, its pictures there too, goes from the
// incomplete forms, and the mark goes in any case. A form in both folders without that mark (saved there
// by the user) stays.
void CompleteInterruptedMoves(const wxString& incompleteDir, const wxString& submittedDir);
