#include "core/ManagerRules.h"

#include "core/FormFiles.h"
#include "core/Paths.h"
#include "kits/file/AtomicFile.h"

#include <wx/filename.h>

#include <algorithm>
#include <fstream>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

std::vector<std::pair<wxString, wxString>> UploadFileParts(const wxString& fieldName, const wxString& filePath) {
    std::vector<std::pair<wxString, wxString>> parts{{fieldName, filePath}};
    const std::pair<const char*, PictureKind> pictures[] = {{"signiture", PictureKind::SIGNATURE},
                                                            {"sketch", PictureKind::SKETCH}};
    for (const auto& [field, kind] : pictures) {
        const wxString path = InstancePicturePath(filePath, kind);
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

// The mark a move leaves beside the instance among the incomplete forms while it runs, so that a run
// killed midway is told apart from the same form saved in both folders: ".<instance name>.submitting".
const char kMoveMark[] = ".submitting";

wxString MoveMarkOf(const wxString& instancePath) {
    return FolderPart(instancePath) + PathSep() + "." + FileName(instancePath) + kMoveMark;
}

// Never through a link or into a pipe planted at its name.
void SetMoveMark(const wxString& instancePath) {
    const int fd = ::open(MoveMarkOf(instancePath).utf8_str(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);  // without it a killed move stays in both folders, as before: nothing is lost
}

void ClearMoveMark(const wxString& instancePath) { ::unlink(MoveMarkOf(instancePath).utf8_str()); }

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
    for (const auto& part : UploadFileParts(wxString(), uploadPath)) {
        struct stat st;
        if (::lstat(part.second.utf8_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            if (why)
                *why = part.second + (S_ISLNK(st.st_mode) ? wxString(" is a symbolic link, not a regular file")
                                                          : wxString(" is not a regular file"));
            return Prepared::Refused;
        }
    }
    const wxString source = JoinPath(incompleteDir, uploadName);
    const wxString target = JoinPath(submittedDir, uploadName);
    // Only an upload of a form named among the incomplete forms goes to the submitted ones; the
    // submitted copy itself sent again (or one folder for both) leaves nothing to do.
    if (uploadName.empty() || !IsRegularFile(source) || !IsRegularFile(uploadPath) ||
        IsSameFile(uploadPath, target) || IsSameFile(incompleteDir, submittedDir))
        return Prepared::AsIs;
    // A form sent from another folder goes to the submitted forms all the same, but its namesake among
    // the incomplete forms is another form and stays.
    fromIncomplete = IsSameFile(uploadPath, source);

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
    if (fromIncomplete)
        SetMoveMark(files.front()->original);
    // The pictures first, the instance last: until the instance has arrived, nothing counts as moved.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (!(*it)->snapshot.Commit()) {
            if (why)
                *why = "could not put " + FileName((*it)->target) + " there: " + (*it)->snapshot.Error().Text();
            if (fromIncomplete)
                ClearMoveMark(files.front()->original);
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
    for (PictureKind kind : kPictureKinds) {
        const wxString picture = incompleteBase + PictureSuffix(kind);
        const bool sent = std::any_of(files.begin(), files.end(), [&](const auto& f) { return f->original == picture; });
        if (!sent && RegularFile(picture))
            allSent = false;
    }
    if (allSent) {
        for (auto it = files.rbegin(); it != files.rend(); ++it)
            allSent = RemoveIfStillSame((*it)->original, (*it)->target) && allSent;
    }
    ClearMoveMark(files.front()->original);
    files.clear();
    return allSent ? Completed::Moved : Completed::NewerWaits;
}

void FormSubmission::Drop() { files.clear(); }

void CompleteInterruptedMoves(const wxString& incompleteDir, const wxString& submittedDir) {
    if (IsSameFile(incompleteDir, submittedDir))
        return;
    // Only a move that left its mark: the same form saved in both folders by the user stays.
    // One pass over the names alone: the folder may hold tens of thousands of forms.
    std::vector<wxString> marks;
    if (DIR* dir = ::opendir(incompleteDir.utf8_str())) {   // unreadable: left as it is
        const size_t markLength = sizeof kMoveMark - 1;
        while (const dirent* entry = ::readdir(dir)) {
            const size_t n = std::strlen(entry->d_name);
            if (entry->d_name[0] == '.' && n > markLength + 1 &&
                std::strcmp(entry->d_name + n - markLength, kMoveMark) == 0)
                marks.push_back(wxString::FromUTF8(entry->d_name));
        }
        ::closedir(dir);
    }
    for (const wxString& mark : marks) {
        const wxString instance = mark.Mid(1, mark.length() - 1 - (sizeof kMoveMark - 1));
        const wxString here = JoinPath(incompleteDir, instance), there = JoinPath(submittedDir, instance);
        // The instance arrives last: once it is there whole, with each picture left here there as well,
        // the incomplete copy goes (the pictures first).
        bool arrived = RegularFile(here) && SameContent(here, there);
        for (PictureKind kind : kPictureKinds) {
            const wxString picture = InstancePicturePath(here, kind);
            if (RegularFile(picture) && !SameContent(picture, InstancePicturePath(there, kind)))
                arrived = false;
        }
        if (arrived) {
            bool removed = true;
            for (PictureKind kind : kPictureKinds)
                removed = RemoveIfStillSame(InstancePicturePath(here, kind), InstancePicturePath(there, kind)) && removed;
            if (removed)
                RemoveIfStillSame(here, there);
        }
        ::unlink(JoinPath(incompleteDir, mark).utf8_str());
    }
}
