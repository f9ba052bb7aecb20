#include "core/ManagerRules.h"

#include "core/FormInstanceFile.h"
#include "core/Paths.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <fstream>

#include <sys/stat.h>

wxString FormNameFromTemplateFile(const wxString& fileName) {
    wxString name = fileName;
    name.Replace("QVGA.xrc", "");
    name.Replace("VGA.xrc", "");
    if (name.EndsWith(".t"))
        name.RemoveLast(2);
    return name;
}

wxString UploadPictureBase(const wxString& filePath) {
    const int sep = filePath.Find(wxFILE_SEP_PATH, true);
    const int dot = filePath.Find('.', true);
    if (dot == wxNOT_FOUND || dot < sep)
        return filePath;
    return filePath.Left(dot);
}

std::vector<std::pair<wxString, wxString>> UploadFileParts(const wxString& fieldName, const wxString& filePath) {
    std::vector<std::pair<wxString, wxString>> parts{{fieldName, filePath}};
    const wxString base = UploadPictureBase(filePath);
    const std::pair<const char*, const char*> pictures[] = {{"signiture", "_sig.gif"}, {"sketch", "_sketch.gif"}};
    for (const auto& [field, suffix] : pictures) {
        const wxString path = base + suffix;
        if (wxFileName::FileExists(path))
            parts.emplace_back(field, path);
    }
    return parts;
}

bool UploadAccepted(const UploadOutcome& outcome) {
    return outcome.finished && !outcome.cancelled && !outcome.transportFailed && outcome.status >= 200 &&
           outcome.status < 300;
}

UploadOutcome UploadOutcomeFrom(const wxHTTPOutcome& transfer) {
    UploadOutcome o;
    o.cancelled = transfer.cancelled;
    o.status = transfer.status;
    const bool twoHundreds = transfer.status >= 200 && transfer.status < 300;
    if (transfer.succeeded || transfer.error == wxHTTPError::HttpStatus ||
        (transfer.error == wxHTTPError::WriteFailed && twoHundreds)) {
        o.finished = true;
    } else if (!transfer.cancelled) {
        o.transportFailed = true;
        o.transport = transfer;
    }
    return o;
}

namespace {

// Two names of one existing file (folders written differently, links).
bool SameFile(const wxString& a, const wxString& b) {
    struct stat sa, sb;
    if (::stat(a.utf8_str(), &sa) != 0 || ::stat(b.utf8_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SameBytes(const wxString& a, const wxString& b) {
    std::ifstream fa(a.utf8_string(), std::ios::binary), fb(b.utf8_string(), std::ios::binary);
    if (!fa || !fb)
        return false;
    char ba[8192], bb[8192];
    for (;;) {
        fa.read(ba, sizeof ba);
        fb.read(bb, sizeof bb);
        const std::streamsize na = fa.gcount(), nb = fb.gcount();
        if (na != nb || !std::equal(ba, ba + na, bb))
            return false;
        if (na == 0)
            return fa.eof() && fb.eof();
    }
}

} // namespace

bool MoveToSubmitted(const wxString& uploadPath, const wxString& uploadName, const wxString& incompleteDir,
                     const wxString& submittedDir, wxString* why) {
    const wxString source = JoinPath(incompleteDir, uploadName);
    if (uploadName.empty() || !wxFileName::FileExists(source))
        return true;
    if (SameFile(uploadPath, JoinPath(submittedDir, uploadName)))
        return true;  // the submitted copy itself was sent (or the folders are one): nothing to copy
    // A file sent from another folder is copied to the submitted forms all the same, but its
    // namesake among the incomplete forms is another form and stays.
    const bool fromIncomplete = SameFile(uploadPath, source);

    // The instance first, then the pictures that were sent with it.
    std::vector<std::pair<wxString, wxString>> moves{
        {fromIncomplete ? source : uploadPath, JoinPath(submittedDir, uploadName)}};
    const wxString sourceBase = UploadPictureBase(fromIncomplete ? source : uploadPath);
    const wxString targetBase = UploadPictureBase(JoinPath(submittedDir, uploadName));
    for (const char* suffix : {"_sig.gif", "_sketch.gif"})
        if (wxFileName::FileExists(sourceBase + suffix))
            moves.emplace_back(sourceBase + suffix, targetBase + suffix);

    wxLogNull quiet;  // failures are told to the caller, not through the toolkit's log
    for (const auto& [from, to] : moves) {
        // A copy replaces a form submitted before under the same name whole or not at all.
        if (!CopyFileWhole(from, to) || !SameBytes(from, to)) {
            if (why)
                *why = "could not copy " + from + " to " + to;
            return false;
        }
    }
    if (!fromIncomplete)
        return true;
    bool removed = true;
    for (const auto& move : moves)
        removed = wxRemoveFile(move.first) && removed;
    if (!removed && why)
        *why = "the copies are in the submitted forms, but an original could not be removed";
    return removed;
}
