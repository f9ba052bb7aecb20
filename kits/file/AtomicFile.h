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

#include <cstdint>
#include <string>
#include <vector>

namespace filekit {

// What failed, as a value: the step and the system's error number.
struct FileError {
    enum Step { NONE, CREATE, WRITE, REPLACE, NOT_REGULAR };
    Step step = NONE;
    int code = 0;

    explicit operator bool() const { return step != NONE; }
    // "cannot create a file in the folder: <reason>", "cannot write the file: <reason>",
    // "cannot replace the file: <reason>", or for a source that is no regular file "it is a symbolic
    // link, not a regular file" (code ELOOP) or "it is not a regular file"; "" without an error.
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
    bool WriteOut(const char* data, size_t size);
    bool Fail(FileError::Step step, int code);

    int fd = -1;
    std::string target;
    std::string temp;
    std::vector<char> buffer;
    uint64_t written = 0;    // bytes in the file so far
    uint64_t flushing = 0;   // bytes handed to the disk ahead of Commit's sync
    FileError error;
};

// A frozen copy of a file, kept beside its target under the same temporary naming as AtomicFile's
// until it replaces the target (Commit) or goes (Discard, or destruction). It is a second link to
// the file when the system allows one (no bytes copied; every writer of the program replaces a file
// rather than changing it in place, so the link keeps the bytes it was taken with), else a copy.
//
//     filekit::FileSnapshot frozen;
//     if (!frozen.Take(incomplete + "/Job.i", submitted + "/Job.i")) ...;   // Error() says why
//     ... send frozen.Path() ...
//     if (frozen.Unchanged() && frozen.Commit()) ...;                       // now submitted/Job.i
class FileSnapshot {
public:
    FileSnapshot() = default;
    ~FileSnapshot();
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

    // Freezes the regular file source beside target. With allowLink false it is always a copy.
    // A symbolic link is never followed, and anything but a regular file is refused (NOT_REGULAR).
    bool Take(const wxString& source, const wxString& target, bool allowLink = true);
    // The frozen file ("" before Take and after Commit or Discard).
    wxString Path() const;
    // Its bytes are still those it was taken with (same file, size and modification time): nothing
    // changed it in place meanwhile.
    bool Unchanged() const;
    // Renames the frozen file over the target; false (see Error()) when it cannot.
    bool Commit();
    // Removes the frozen file; the target stays as it was.
    void Discard();
    const FileError& Error() const { return error; }

private:
    bool Fail(FileError::Step step, int code);

    std::string target;
    std::string temp;
    unsigned long long inode = 0;
    long long size = 0;
    long long mtimeNs = 0;
    FileError error;
};

// Creates an empty private file in folder, named ".<name>.<pid>.part-<6 letters or digits>" like
// AtomicFile's temporary files, so that the one a killed process leaves is cleared the same way.
// Its path, or "" (see why) when it cannot be made.
wxString CreateTempFile(const wxString& folder, const wxString& name, FileError* why = nullptr);

// Replaces the file at path with bytes through an AtomicFile. False, with the reason in why, when
// the old file had to stay.
bool WriteFileAtomic(const wxString& path, const std::string& bytes, wxString* why = nullptr,
                     FileMode mode = FileMode::NEW);

// What a file read by ReadFileBytes may be.
struct ReadLimits {
    uint64_t maxBytes = 0;    // a larger file is refused before any byte is read; 0: any size
    bool followLinks = true;  // false: a symbolic link is refused, never followed
};

// Why ReadFileBytes refused or failed.
enum class ReadProblem { NONE, CANNOT_OPEN, LINK, NOT_REGULAR, TOO_LARGE, READ_FAILED };

// Reads a whole regular file; false, with the reason in why ("it is a folder", "it is larger than
// <n> bytes", the system's words...) and, when asked, in problem, when it cannot be opened or read,
// is a folder, pipe or device (never waited on, never read without end), or is not what limits allow.
bool ReadFileBytes(const wxString& path, std::string* bytes, wxString* why = nullptr,
                   const ReadLimits& limits = ReadLimits(), ReadProblem* problem = nullptr);

// Removes from folder the temporary files (AtomicFile, FileSnapshot, CreateTempFile) of processes
// that no longer run (killed mid-write); those of this process and of others still running stay.
// Only names of that exact pattern are looked at. Returns how many went.
int RemoveStrayTempFiles(const wxString& folder);

} // namespace filekit
