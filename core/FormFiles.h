#pragma once
// The files of the forms folders: which names they may have, which files belong to one form, and
// how a folder is listed.
#include <wx/string.h>

#include <vector>

// True when name can be used as an instance file name: not empty, not "." or "..", and without
// a path separator.
bool IsPlainInstanceName(const wxString& name);

// True when a form name read from an instance file may name its template (templates folder +
// name + ".t"): no path separator, no control character, and not dots alone. An empty name
// stays allowed: it names the template ".t" in the templates folder.
bool IsSafeFormName(const wxString& formName);

// True when path names a regular file (links followed): not a folder, pipe or device.
bool IsRegularFile(const wxString& path);

// True when both paths name the same existing file (folders written differently, links).
bool IsSameFile(const wxString& a, const wxString& b);

// What tells one version of a file from another: the file it is, its size and its modification time
// to the nanosecond. Every writer of the program replaces a file whole (a new file under the name),
// so a save by anyone, this program in another process too, gives another stamp.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = -1;
    long long mtimeNs = 0;
    bool exists = false;

    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               mtimeNs == o.mtimeNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
// The stamp of the file at path now (links followed); exists is false when there is none.
FileStamp StampOf(const wxString& path);

// The prefix to which "_sig.gif" and "_sketch.gif" are appended: the path without the extension of its
// file name. Only a "." in the file name counts; a name without one keeps the whole path, so a picture is
// never looked for outside the instance's own folder.
wxString UploadPictureBase(const wxString& filePath);

// The pictures that go with an instance: its path up to the extension of its file name, then
// "_sig.gif" or "_sketch.gif" (the names the upload sends).
enum class PictureKind { SIGNATURE, SKETCH };
constexpr PictureKind kPictureKinds[] = {PictureKind::SIGNATURE, PictureKind::SKETCH};
const char* PictureSuffix(PictureKind kind);
wxString InstancePicturePath(const wxString& instancePath, PictureKind kind);
// The same for an instance name saved in a folder: folder/<name>_sig.gif, folder/<name>_sketch.gif.
wxString SavedPicturePath(const wxString& folder, const wxString& instanceName, PictureKind kind);

// Removes an instance file with its pictures. False, with the reason in why, when the instance
// itself could not be removed (its pictures are then left too); pictures that are not there are fine.
bool RemoveInstanceWithPictures(const wxString& instancePath, wxString* why = nullptr);

// The names of the regular files of folder that match pattern (such as "*.i"; hidden ones
// included), in the order the folder gives them. Before listing, the temporary files of writers
// killed mid-write are removed. False when the folder cannot be opened (names is then empty).
bool ListFolder(const wxString& folder, const wxString& pattern, std::vector<wxString>* names);
