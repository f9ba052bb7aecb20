#pragma once
// Turning a downloaded reply into an installed template (".t"): the cleaning of transfer framing,
// the check that a template came, and the move into place.
#include <wx/string.h>

// Cleans a downloaded reply in place (the cleaned copy replaces it whole):
// - what precedes the first "<" is cut, when that "<" lies within the first 8192 bytes and is not the
//   first byte (otherwise the file is left as it is);
// - of the last 128 bytes, those after the last ">" (searched from the last byte down to the second of
//   the 128) are overwritten with blanks, so the length stays; a reply shorter than 128 bytes has
//   only the bytes after its last ">" blanked.
// A reply framed as one HTTP chunk thus keeps its document followed by seven blanks.
// When the cleaned copy cannot be written whole, file stays as it was and the result is false
// (true when the file was cleaned or needed no cleaning).
bool CleanDownloadedTemplate(const wxString& file);

// True when the file is a well-formed XML document whose root element is "resource" (a template).
bool IsTemplateDocument(const wxString& path);

enum class TemplateInstall {
    Installed,   // target now holds the cleaned template
    NoTemplate,  // the reply was missing, empty or no template after cleaning; target untouched
    NotMoved     // the reply could not be cleaned or moved into place (folder not writable, disk
                 // full); target untouched
};

// Cleans the downloaded reply, checks that it is a template and moves it over target. The downloaded
// file is gone afterwards, whatever the result.
TemplateInstall InstallDownloadedTemplate(const wxString& downloaded, const wxString& target);
