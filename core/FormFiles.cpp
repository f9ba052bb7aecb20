/*
 * Helpers over the forms folders built on POSIX stat, unlink and directory calls. They check
 * instance and form names, compare files by device and inode, and stamp file versions. They also
 * derive picture paths from an instance path and remove and list folder contents. The picture path
 * functions feed RemoveInstanceWithPictures.
 */
#include "core/FormFiles.h"

#include "core/Paths.h"
#include "kits/file/AtomicFile.h"

#include <wx/filefn.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True for ".", ".." or "..."; the empty string is excluded here so that IsSafeFormName still lets
// an empty name through.
bool DotsOnly(const wxString& s) { return !s.empty() && s.find_first_not_of('.') == wxString::npos; }

} // namespace

bool IsPlainInstanceName(const wxString& name) {
    // Dots-only names longer than two, such as "...", pass here, unlike in IsSafeFormName.
    return !name.empty() && name != "." && name != ".." && name.find(PathSep()) == wxString::npos;
}

bool IsSafeFormName(const wxString& formName) {
    if (DotsOnly(formName) || formName.find(PathSep()) != wxString::npos)
        return false;
    for (wxUniChar c : formName)
        if (c.GetValue() < 0x20 || c.GetValue() == 0x7f)
            return false;
    return true;
}

bool IsRegularFile(const wxString& path) {
    struct stat st;
    return !path.empty() && ::stat(path.utf8_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSameFile(const wxString& a, const wxString& b) {
    struct stat sa, sb;
    if (::stat(a.utf8_str(), &sa) != 0 || ::stat(b.utf8_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

FileStamp StampOf(const wxString& path) {
    FileStamp stamp;
    struct stat st;
    if (path.empty() || ::stat(path.utf8_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
    // Seconds and nanoseconds folded into one count: 1 s and 5 ns give 1000000005.
    stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return stamp;
}

wxString UploadPictureBase(const wxString& filePath) {
    const int sep = filePath.Find(wxFILE_SEP_PATH, true);
    const int dot = filePath.Find('.', true);
    // wxNOT_FOUND is -1, so with no separator any dot counts, while a dot left of the last
    // separator lies in a folder name. Example: "/f/x.i" gives "/f/x", while "/a.b/c" stays whole.
    if (dot == wxNOT_FOUND || dot < sep)
        return filePath;
    return filePath.Left(dot);
}

const char* PictureSuffix(PictureKind kind) { return kind == PictureKind::SIGNATURE ? "_sig.gif" : "_sketch.gif"; }

wxString InstancePicturePath(const wxString& instancePath, PictureKind kind) {
    return UploadPictureBase(instancePath) + PictureSuffix(kind);
}

wxString SavedPicturePath(const wxString& folder, const wxString& instanceName, PictureKind kind) {
    return JoinPath(folder, instanceName + PictureSuffix(kind));
}

bool RemoveInstanceWithPictures(const wxString& instancePath, wxString* why) {
    if (::unlink(instancePath.utf8_str()) != 0) {
        if (why)
            *why = wxString::FromUTF8(std::strerror(errno));
        return false;
    }
    // The pictures go too: a later form of the same name must not be sent with them.
    for (PictureKind kind : kPictureKinds) {
        const wxString picture = InstancePicturePath(instancePath, kind);
        // Only regular files are unlinked, and a picture that cannot be removed does not change
        // the result.
        if (IsRegularFile(picture))
            ::unlink(picture.utf8_str());
    }
    return true;
}

bool ListFolder(const wxString& folder, const wxString& pattern, std::vector<wxString>* names) {
    names->clear();
    DIR* dir = ::opendir(folder.utf8_str());
    if (!dir)
        return false;
    // What a save killed midway left behind goes before anyone sees the folder.
    filekit::RemoveStrayTempFiles(folder);
    while (const dirent* entry = ::readdir(dir)) {
        const wxString name = wxString::FromUTF8(entry->d_name);
        if (name.empty() || name == "." || name == ".." || !wxMatchWild(pattern, name, false))
            continue;
        // Pipes and devices are never offered: reading one would hang or never end.
        struct stat st;
        // fstatat with flag 0 follows links, so a link to a regular file is listed. An entry whose
        // stat fails, such as one removed meanwhile, is skipped.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            names->push_back(name);
    }
    ::closedir(dir);
    return true;
}
