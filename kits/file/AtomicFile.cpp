#include "kits/file/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace filekit {

namespace {

constexpr size_t kBufferSize = 256 * 1024;
// A big file is handed to the disk in steps of this size while it is written, so that the sync before
// the rename waits for the last step only instead of for the whole file.
constexpr uint64_t kWritebackStep = 8 * 1024 * 1024;
constexpr char kPartMark[] = ".part-";
constexpr size_t kSuffixLength = 6;
// Long names are cut in the temporary name, so that it stays within the system's name limit.
constexpr size_t kNameRoom = 160;

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

bool IsAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string RandomSuffix() {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 gen{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 61);
    std::string s;
    for (size_t i = 0; i < kSuffixLength; ++i)
        s += chars[pick(gen)];
    return s;
}

// ".<name>.<pid>.part-" for a file called name, name cut (at a character's start) when long.
std::string TempPrefix(const std::string& name) {
    size_t keep = name.size();
    if (keep > kNameRoom) {
        keep = kNameRoom;
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return "." + name.substr(0, keep) + "." + std::to_string(static_cast<long>(getpid())) + kPartMark;
}

// The writing process of a temporary name of ours, or 0 when the name is none of ours.
long WriterOf(const std::string& name) {
    const size_t mark = sizeof kPartMark - 1;
    if (name.size() < 1 + 1 + 1 + 1 + mark + kSuffixLength || name[0] != '.')
        return 0;
    const size_t suffixAt = name.size() - kSuffixLength;
    for (size_t i = suffixAt; i < name.size(); ++i)
        if (!IsAlnum(name[i]))
            return 0;
    const size_t markAt = suffixAt - mark;
    if (name.compare(markAt, mark, kPartMark) != 0)
        return 0;
    size_t digits = markAt;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    // At least one digit, a "." before them and a name of at least one character before that.
    if (digits == markAt || markAt - digits > 9 || digits < 3 || name[digits - 1] != '.')
        return 0;
    return std::stol(name.substr(digits, markAt - digits));
}

bool ProcessRuns(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

// Creates a file of ours beside target, exclusively, by make(temp) (an open or a link); errno on failure.
template <class Make>
int CreateBeside(const std::string& target, std::string* temp, Make make) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string prefix = folder + TempPrefix(slash == std::string::npos ? target : target.substr(slash + 1));
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = prefix + RandomSuffix();
        if (make(*temp))
            return 0;
        if (errno != EEXIST)
            break;
    }
    const int code = errno;
    temp->clear();
    return code;
}

// An empty new file of ours at t, made exclusively; false (errno set) when it cannot be made.
bool CreateEmpty(const std::string& t) {
    const int fd = ::open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd >= 0 && ::close(fd) == 0;
}

long long MtimeNs(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

} // namespace

wxString FileError::Text() const {
    const char* what = nullptr;
    switch (step) {
    case NONE: return wxString();
    case CREATE: what = "cannot create a file in the folder"; break;
    case WRITE: what = "cannot write the file"; break;
    case REPLACE: what = "cannot replace the file"; break;
    case NOT_REGULAR:
        return code == ELOOP ? wxString("it is a symbolic link, not a regular file") : wxString("it is not a regular file");
    }
    return wxString::Format("%s: %s", what, wxString::FromUTF8(std::strerror(code)));
}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Open(const wxString& path, FileMode mode) {
    Discard();
    error = FileError();
    written = flushing = 0;
    target = Utf8(path);
    // Created with the mode of any new file: the system takes the umask off, which is never changed here.
    const int code = CreateBeside(target, &temp, [this](const std::string& t) {
        fd = ::open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd >= 0;
    });
    if (code != 0)
        return Fail(FileError::CREATE, code);
    struct stat st;
    if (mode == FileMode::KEEP_TARGET && ::stat(target.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    buffer.reserve(kBufferSize);
    return true;
}

bool AtomicFile::Write(const void* data, size_t size) {
    if (fd < 0)
        return false;
    if (buffer.size() + size > kBufferSize && !Flush())
        return false;
    if (size < kBufferSize) {
        const char* bytes = static_cast<const char*>(data);
        buffer.insert(buffer.end(), bytes, bytes + size);
        return true;
    }
    // A block as large as the buffer goes to the file as it is, without a copy.
    return WriteOut(static_cast<const char*>(data), size);
}

bool AtomicFile::Flush() {
    if (!WriteOut(buffer.data(), buffer.size()))
        return false;
    buffer.clear();
    return true;
}

bool AtomicFile::WriteOut(const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t w = ::write(fd, data + done, size - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return Fail(FileError::WRITE, errno);
        }
        done += static_cast<size_t>(w);
    }
    written += size;
    if (written - flushing >= kWritebackStep) {
        // Only starts the disk writes; a system without it simply syncs everything in Commit.
        ::sync_file_range(fd, static_cast<off64_t>(flushing), static_cast<off64_t>(written - flushing),
                          SYNC_FILE_RANGE_WRITE);
        flushing = written;
    }
    return true;
}

bool AtomicFile::Commit() {
    if (fd < 0)
        return false;
    if (!Flush())
        return false;
    if (::fsync(fd) != 0)
        return Fail(FileError::WRITE, errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return Fail(FileError::WRITE, errno);
    if (std::rename(temp.c_str(), target.c_str()) != 0)
        return Fail(FileError::REPLACE, errno);
    temp.clear();
    return true;
}

void AtomicFile::Discard() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temp.empty()) {
        ::unlink(temp.c_str());
        temp.clear();
    }
    buffer.clear();
}

bool AtomicFile::Fail(FileError::Step step, int code) {
    Discard();
    error.step = step;
    error.code = code;
    return false;
}

namespace {

// The bytes of the file at fd into a new file at path; errno on failure (the new file then goes).
int CopyInto(int from, const std::string& path) {
    const int to = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (to < 0)
        return errno;
    std::vector<char> buf(kBufferSize);
    int code = 0;
    for (;;) {
        const ssize_t got = ::read(from, buf.data(), buf.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            code = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < got && code == 0;) {
            const ssize_t w = ::write(to, buf.data() + done, static_cast<size_t>(got - done));
            if (w < 0 && errno != EINTR)
                code = errno;
            else if (w > 0)
                done += w;
        }
        if (code != 0)
            break;
    }
    if (code == 0 && ::fsync(to) != 0)
        code = errno;
    if (::close(to) != 0 && code == 0)
        code = errno;
    return code;
}

} // namespace

FileSnapshot::~FileSnapshot() { Discard(); }

wxString FileSnapshot::Path() const { return wxString::FromUTF8(temp); }

bool FileSnapshot::Take(const wxString& source, const wxString& targetPath, bool allowLink) {
    Discard();
    error = FileError();
    target = Utf8(targetPath);
    const std::string from = Utf8(source);
    // The file itself, never what a link there points at: what is frozen is sent and kept.
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return Fail(FileError::CREATE, errno);
    if (!S_ISREG(st.st_mode))
        return Fail(FileError::NOT_REGULAR, S_ISLNK(st.st_mode) ? ELOOP : EINVAL);
    int code = -1;
    if (allowLink) {
        code = CreateBeside(target, &temp, [&](const std::string& t) { return ::link(from.c_str(), t.c_str()) == 0; });
        // link() takes whatever is there now: a link put in the file's place meanwhile is no file.
        struct stat now;
        if (code == 0 && (::lstat(temp.c_str(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != st.st_ino))
            return Fail(FileError::NOT_REGULAR, ELOOP);
    }
    if (code != 0) {
        // No second link here (another file system, or none allowed): a copy of what is there now.
        // Not blocking on open, so that a pipe put there meanwhile cannot hang the caller.
        const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (in < 0)
            return Fail(errno == ELOOP ? FileError::NOT_REGULAR : FileError::CREATE, errno);
        if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(in);
            return Fail(FileError::NOT_REGULAR, EINVAL);
        }
        code = CreateBeside(target, &temp, CreateEmpty);
        if (code == 0)
            code = CopyInto(in, temp);
        ::close(in);
        if (code != 0)
            return Fail(temp.empty() ? FileError::CREATE : FileError::WRITE, code);
    }
    if (::stat(temp.c_str(), &st) != 0)
        return Fail(FileError::CREATE, errno);
    inode = st.st_ino;
    size = st.st_size;
    mtimeNs = MtimeNs(st);
    return true;
}

bool FileSnapshot::Unchanged() const {
    struct stat st;
    if (temp.empty() || ::stat(temp.c_str(), &st) != 0)
        return false;
    return st.st_ino == inode && st.st_size == size && MtimeNs(st) == mtimeNs;
}

bool FileSnapshot::Commit() {
    if (temp.empty())
        return false;
    if (std::rename(temp.c_str(), target.c_str()) != 0)
        return Fail(FileError::REPLACE, errno);
    temp.clear();
    return true;
}

void FileSnapshot::Discard() {
    if (!temp.empty()) {
        ::unlink(temp.c_str());
        temp.clear();
    }
}

bool FileSnapshot::Fail(FileError::Step step, int code) {
    Discard();
    error.step = step;
    error.code = code;
    return false;
}

wxString CreateTempFile(const wxString& folder, const wxString& name, FileError* why) {
    std::string temp;
    const int code = CreateBeside(Utf8(folder) + "/" + Utf8(name), &temp, CreateEmpty);
    if (code != 0) {
        if (why) {
            why->step = FileError::CREATE;
            why->code = code;
        }
        return wxString();
    }
    return wxString::FromUTF8(temp);
}

bool WriteFileAtomic(const wxString& path, const std::string& bytes, wxString* why, FileMode mode) {
    AtomicFile out;
    if (out.Open(path, mode) && out.Write(bytes) && out.Commit())
        return true;
    if (why)
        *why = out.Error().Text();
    return false;
}

bool ReadFileBytes(const wxString& path, std::string* bytes, wxString* why, const ReadLimits& limits,
                   ReadProblem* problem) {
    bytes->clear();
    auto fail = [why, problem](ReadProblem p, const wxString& text) {
        if (why)
            *why = text;
        if (problem)
            *problem = p;
        return false;
    };
    auto sys = [](int code) { return wxString::FromUTF8(std::strerror(code)); };
    if (problem)
        *problem = ReadProblem::NONE;
    // Not blocking on open, so that a pipe cannot hang the caller; only a regular file is read (a
    // device such as /dev/zero would never end).
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (limits.followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(Utf8(path).c_str(), flags);
    if (fd < 0) {
        if (errno == ELOOP && !limits.followLinks)
            return fail(ReadProblem::LINK, "it is a symbolic link, not a regular file");
        return fail(ReadProblem::CANNOT_OPEN, sys(errno));
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fail(ReadProblem::CANNOT_OPEN, sys(errno));
    if (!S_ISREG(st.st_mode))
        return fail(ReadProblem::NOT_REGULAR,
                    S_ISDIR(st.st_mode) ? wxString("it is a folder") : wxString("it is not a regular file"));
    const auto tooLarge = [&] {
        bytes->clear();
        return fail(ReadProblem::TOO_LARGE,
                    wxString::Format("it is larger than %llu bytes", static_cast<unsigned long long>(limits.maxBytes)));
    };
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (limits.maxBytes > 0 && size > limits.maxBytes)
        return tooLarge();
    bytes->reserve(static_cast<size_t>(size));
    // Read no more than the limit allows, also when the file grows meanwhile.
    const uint64_t most = limits.maxBytes > 0 ? limits.maxBytes + 1 : UINT64_MAX;
    char buf[65536];
    while (bytes->size() < most) {
        const ssize_t got = ::read(fd, buf, static_cast<size_t>(std::min<uint64_t>(sizeof buf, most - bytes->size())));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int code = errno;
            bytes->clear();
            return fail(ReadProblem::READ_FAILED, sys(code));
        }
        if (got == 0)
            break;
        bytes->append(buf, static_cast<size_t>(got));
    }
    if (limits.maxBytes > 0 && bytes->size() > limits.maxBytes)
        return tooLarge();
    return true;
}

int RemoveStrayTempFiles(const wxString& folder) {
    DIR* dir = ::opendir(Utf8(folder).c_str());
    if (!dir)
        return 0;
    const long self = static_cast<long>(getpid());
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const long writer = WriterOf(name);
        if (writer <= 0 || writer == self || ProcessRuns(writer))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            ::unlinkat(::dirfd(dir), name.c_str(), 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace filekit
