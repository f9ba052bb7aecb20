#include "core/ManagerRules.h"

#include "core/Paths.h"
#include "kits/file/AtomicFile.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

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

bool UploadAccepted(const wxHTTPOutcome& outcome) {
    const bool answered = outcome.error == wxHTTPError::None || outcome.error == wxHTTPError::WriteFailed;
    return answered && !outcome.cancelled && outcome.status >= 200 && outcome.status < 300 &&
           outcome.BodyComplete();
}

namespace {

const char* const kPictureSuffixes[] = {"_sig.gif", "_sketch.gif"};

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
};

// The regular file at path (not followed when it is a link); false when there is none.
bool RegularFile(const wxString& path, FileId* id = nullptr) {
    struct stat st;
    if (::lstat(path.utf8_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (id)
        *id = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    return true;
}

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

// The regular file at path holds what the regular file at other holds.
bool SameContent(const wxString& path, const wxString& other) {
    FileId a, b;
    if (!RegularFile(path, &a) || !RegularFile(other, &b))
        return false;
    if (a.dev == b.dev && a.ino == b.ino)
        return true;
    return a.size == b.size && SameBytes(path, other);
}

// Removes path, which was found to hold what other holds; a file put in its place meanwhile stays.
bool RemoveIfStillSame(const wxString& path, const wxString& other) {
    FileId before, now;
    if (!RegularFile(path, &before))
        return true;  // gone already
    if (!SameContent(path, other) || !RegularFile(path, &now) || now.ino != before.ino || now.dev != before.dev ||
        now.size != before.size || now.mtime.tv_sec != before.mtime.tv_sec ||
        now.mtime.tv_nsec != before.mtime.tv_nsec)
        return false;
    return ::unlink(path.utf8_str()) == 0;
}

wxString FileName(const wxString& path) { return path.AfterLast(wxFILE_SEP_PATH); }

} // namespace

struct FormSubmission::Frozen {
    wxString field;      // "" for the instance, else its picture field
    wxString named;      // the path the request names
    wxString original;   // among the incomplete forms
    wxString target;     // its place among the submitted forms
    filekit::FileSnapshot snapshot;
};

FormSubmission::FormSubmission() = default;
FormSubmission::~FormSubmission() { Drop(); }

FormSubmission::Prepared FormSubmission::Prepare(const wxString& path, const wxString& uploadName,
                                                 const wxString& incompleteDir, const wxString& submittedDir,
                                                 wxString* why, FreezeBy how) {
    Drop();
    uploadPath = path;
    const wxString source = JoinPath(incompleteDir, uploadName);
    const wxString target = JoinPath(submittedDir, uploadName);
    // Only an upload of a form named among the incomplete forms goes to the submitted ones; the
    // submitted copy itself sent again (or one folder for both) leaves nothing to do.
    if (uploadName.empty() || !RegularFile(source) || !RegularFile(uploadPath) || SameFile(uploadPath, target) ||
        SameFile(incompleteDir, submittedDir))
        return Prepared::AsIs;
    // A form sent from another folder goes to the submitted forms all the same, but its namesake among
    // the incomplete forms is another form and stays.
    fromIncomplete = SameFile(uploadPath, source);

    const wxString namedBase = UploadPictureBase(uploadPath);
    incompleteBase = UploadPictureBase(fromIncomplete ? source : uploadPath);
    const wxString targetBase = UploadPictureBase(target);
    auto add = [this](const wxString& field, const wxString& named, const wxString& original, const wxString& to) {
        auto f = std::make_unique<Frozen>();
        f->field = field;
        f->named = named;
        f->original = original;
        f->target = to;
        files.push_back(std::move(f));
    };
    add(wxString(), uploadPath, fromIncomplete ? source : uploadPath, target);
    for (const auto& [field, named] : UploadFileParts(wxString(), uploadPath)) {
        if (field.empty())
            continue;
        const wxString suffix = named.Mid(namedBase.length());
        add(field, named, incompleteBase + suffix, targetBase + suffix);
    }
    for (const auto& f : files) {
        if (!f->snapshot.Take(f->named, f->target, how == FreezeBy::LinkOrCopy)) {
            if (why)
                *why = "could not prepare " + FileName(f->named) + " in " + submittedDir + ": " +
                       f->snapshot.Error().Text();
            Drop();
            return Prepared::Failed;
        }
    }
    return Prepared::Frozen;
}

std::vector<UploadPart> FormSubmission::Parts(const wxString& fieldName) const {
    std::vector<UploadPart> parts;
    if (files.empty()) {
        for (const auto& [field, path] : UploadFileParts(fieldName, uploadPath))
            parts.push_back({field, path, wxString()});
        return parts;
    }
    for (const auto& f : files)
        parts.push_back({f->field.empty() ? fieldName : f->field, f->named, f->snapshot.Path()});
    return parts;
}

FormSubmission::Completed FormSubmission::Complete(wxString* why) {
    if (files.empty())
        return Completed::Moved;
    for (const auto& f : files) {
        if (!f->snapshot.Unchanged()) {
            Drop();
            return Completed::ChangedMeanwhile;
        }
    }
    // The pictures first, the instance last: until the instance has arrived, nothing counts as moved.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (!(*it)->snapshot.Commit()) {
            if (why)
                *why = "could not put " + FileName((*it)->target) + " there: " + (*it)->snapshot.Error().Text();
            Drop();
            return Completed::Failed;
        }
    }
    if (!fromIncomplete) {
        files.clear();
        return Completed::Moved;
    }
    // The originals go only while all of them still hold what was sent, and no picture of a newer
    // version has come beside them.
    bool allSent = true;
    for (const auto& f : files)
        if (RegularFile(f->original) && !SameContent(f->original, f->target))
            allSent = false;
    for (const char* suffix : kPictureSuffixes) {
        const wxString picture = incompleteBase + suffix;
        const bool sent = std::any_of(files.begin(), files.end(), [&](const auto& f) { return f->original == picture; });
        if (!sent && RegularFile(picture))
            allSent = false;
    }
    if (allSent) {
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            allSent = RemoveIfStillSame((*it)->original, (*it)->target) && allSent;
    }
    files.clear();
    return allSent ? Completed::Moved : Completed::NewerWaits;
}

void FormSubmission::Drop() { files.clear(); }

void TidyFormFolders(const wxString& incompleteDir, const wxString& submittedDir, const wxString& templatesDir) {
    for (const wxString& folder : {incompleteDir, submittedDir, templatesDir})
        filekit::RemoveStrayTempFiles(folder);
    if (SameFile(incompleteDir, submittedDir))
        return;
    wxLogNull quiet;  // a folder that cannot be read is left as it is
    wxDir dir(incompleteDir);
    if (!dir.IsOpened())
        return;
    std::vector<wxString> names;
    wxString name;
    for (bool more = dir.GetFirst(&name, "*.i", wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        names.push_back(name);
    for (const wxString& instance : names) {
        const wxString here = JoinPath(incompleteDir, instance), there = JoinPath(submittedDir, instance);
        if (!RegularFile(there) || !SameContent(here, there))
            continue;
        // The pictures arrive before the instance: each one left here must be there as well.
        const wxString hereBase = UploadPictureBase(here), thereBase = UploadPictureBase(there);
        bool complete = true;
        for (const char* suffix : kPictureSuffixes)
            if (RegularFile(hereBase + suffix) && !SameContent(hereBase + suffix, thereBase + suffix))
                complete = false;
        if (!complete)
            continue;
        bool removed = true;
        for (const char* suffix : kPictureSuffixes)
            removed = RemoveIfStillSame(hereBase + suffix, thereBase + suffix) && removed;
        if (removed)
            RemoveIfStillSame(here, there);
    }
}
