#pragma once
// Files replaced whole or not at all. The bytes go to a temporary file beside the target (same
// folder, so the rename cannot cross file systems), are synced to disk and renamed over the target;
// a reader sees the old file or the new one, never half of one.
//
//     filekit::AtomicFile out;
//     if (!out.Open(path)) ...;                        // out.Error() says why
//     out.Write(data, size); ...
//     if (!out.Commit()) ...;                          // nothing replaced; the temporary file is gone
// A writer that goes without Commit (an error, a cancel) removes its temporary file.
//
// The temporary file is hidden and names the target and the writing process:
// ".<name>.<pid>.part-<6 letters or digits>". The one of a process killed mid-write stays behind;
// RemoveStrayTempFiles clears those of processes that no longer run.
#include <wx/string.h>

#include <string>
#include <vector>

namespace filekit {

// What failed, as a value: the step and the system's error number.
struct FileError {
    enum Step { NONE, CREATE, WRITE, REPLACE };
    Step step = NONE;
    int code = 0;

    explicit operator bool() const { return step != NONE; }
    // "cannot create a file in the folder: <reason>", "cannot write the file: <reason>" or
    // "cannot replace the file: <reason>"; "" without an error.
    wxString Text() const;
};

// Permission bits of the new file.
enum class FileMode {
    NEW,         // those of any new file: 0666 less the process's umask (applied by the system)
    KEEP_TARGET  // those of the file it replaces, when there is one; else as NEW
};

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file for target. False (see Error()) when it cannot be made.
    bool Open(const wxString& target, FileMode mode = FileMode::NEW);
    // Appends bytes; false once anything could not be written.
    bool Write(const void* data, size_t size);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    // Writes out what is buffered, syncs, and renames the temporary file over the target. False
    // (see Error()) when any of it failed: the target is then as it was and the temporary file gone.
    bool Commit();
    // Drops the temporary file; the target stays as it was.
    void Discard();

    bool IsOpen() const { return fd >= 0; }
    const FileError& Error() const { return error; }

private:
    bool Flush();
    bool Fail(FileError::Step step, int code);

    int fd = -1;
    std::string target;
    std::string temp;
    std::vector<char> buffer;
    FileError error;
};

// Replaces the file at path with bytes through an AtomicFile. False, with the reason in why, when
// the old file had to stay.
bool WriteFileAtomic(const wxString& path, const std::string& bytes, wxString* why = nullptr,
                     FileMode mode = FileMode::NEW);

// Reads a whole regular file; false, with the reason in why, when it cannot be opened or read, or
// is a folder, pipe or device (never waited on, never read without end).
bool ReadFileBytes(const wxString& path, std::string* bytes, wxString* why = nullptr);

// Removes from folder the temporary files of writers whose process no longer runs (killed
// mid-write); those of this process and of others still running stay. Returns how many went.
int RemoveStrayTempFiles(const wxString& folder);

} // namespace filekit
