/*
 * Keeps a form's signature and sketch as copies in a private temporary folder made on the first
 * Take, and writes them beside a saved instance on SaveAs. Take copies the whole file through
 * CopyFileWhole and marks that kind as held; TakeFrom takes each picture saved with an instance.
 * The folder name carries the process id, so RemoveFoldersOfEndedPrograms, run before each new
 * folder is made, can tell folders left by killed processes from those of running ones. The
 * destructor removes both picture files and then the folder.
 */
#include "core/FormPictures.h"

#include "core/FormInstanceFile.h"
#include "core/Paths.h"

#include <wx/filename.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kFolderPrefix[] = "quorvan-form-";

wxString KindWord(PictureKind kind) { return kind == PictureKind::SIGNATURE ? "signature" : "sketch"; }

} // namespace

int FormPictures::RemoveFoldersOfEndedPrograms(const wxString& temp) {
    DIR* dir = ::opendir(temp.utf8_str());
    if (!dir)
        return 0;
    int removed = 0;
    const std::string prefix = kFolderPrefix;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        // A name counts only as prefix, a positive number and '-'. kill with signal 0 only tests
        // whether the process exists; the folder is removed only when the number is not this
        // process and kill fails with ESRCH, so a live process, or one that answers EPERM, keeps
        // its folder.
        if (pid <= 0 || *end != '-' || pid == long(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        // Only what this class puts there: a private folder with the two pictures.
        const std::string folderPath = temp.utf8_string() + "/" + name;
        struct stat st;
        // lstat does not follow links, so a link bearing such a name is left alone, as is a folder
        // owned by another user.
        if (::lstat(folderPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        for (PictureKind kind : kPictureKinds)
            ::unlink((folderPath + "/" + KindWord(kind).utf8_string() + ".gif").c_str());
        // rmdir fails while anything else remains in the folder, so such a folder stays and is not
        // counted.
        if (::rmdir(folderPath.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

FormPictures::~FormPictures() {
    if (folder.empty())
        return;
    for (PictureKind kind : kPictureKinds)
        ::unlink(HeldPath(kind).utf8_str());
    ::rmdir(folder.utf8_str());
}

wxString FormPictures::HeldPath(PictureKind kind) const {
    return folder.empty() ? wxString() : JoinPath(folder, KindWord(kind) + ".gif");
}

bool FormPictures::MakeFolder(wxString* why) {
    if (!folder.empty())
        return true;
    const wxString temp = wxFileName::GetTempDir();
    RemoveFoldersOfEndedPrograms(temp);
    // Readable by this user alone: a signature is personal.
    std::string name =
        JoinPath(temp, wxString::Format("%s%ld-XXXXXX", kFolderPrefix, long(::getpid()))).utf8_string();
    // mkdtemp replaces the six X's in place and creates the folder with mode 0700, which is why
    // the name is held in a writable std::string.
    if (!::mkdtemp(name.data())) {
        if (why)
            *why = "cannot make a private folder for the form's pictures: " + wxString::FromUTF8(std::strerror(errno));
        return false;
    }
    folder = wxString::FromUTF8(name);
    return true;
}

bool FormPictures::Take(PictureKind kind, const wxString& source, wxString* why) {
    wxString reason;
    if (!MakeFolder(&reason) || !CopyFileWhole(source, HeldPath(kind), &reason)) {
        if (why)
            *why = reason;
        return false;
    }
    held[Index(kind)] = true;
    // Every successful Take counts, including one that replaces a picture of a kind already held.
    ++changes;
    return true;
}

bool FormPictures::TakeFrom(const wxString& instancePath, wxString* why) {
    // A failure on one kind does not stop the other, and the reasons are appended one per line.
    bool all = true;
    for (PictureKind kind : kPictureKinds) {
        const wxString picture = InstancePicturePath(instancePath, kind);
        if (!IsRegularFile(picture))
            continue;
        wxString reason;
        if (!Take(kind, picture, &reason)) {
            all = false;
            if (why)
                *why += (why->empty() ? "" : "\n") + picture + ": " + reason;
        }
    }
    return all;
}

bool FormPictures::SaveAs(const wxString& target, const wxString& name, bool dropOthers, wxString* why) const {
    for (PictureKind kind : kPictureKinds) {
        const wxString saved = SavedPicturePath(target, name, kind);
        wxString reason;
        // Stops at the first kind that fails, so the kinds after it are neither written nor
        // removed. Without dropOthers, or when no saved file exists, a kind the form lacks is left
        // alone; errno from a failed unlink supplies the reason.
        if (Has(kind)) {
            if (CopyFileWhole(HeldPath(kind), saved, &reason))
                continue;
        } else if (!dropOthers || !wxFileName::Exists(saved) || ::unlink(saved.utf8_str()) == 0) {
            continue;
        } else {
            reason = wxString::FromUTF8(std::strerror(errno));
        }
        if (why)
            *why = saved + ": " + reason;
        return false;
    }
    return true;
}
