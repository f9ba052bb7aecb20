#include "kits/protect/Protect.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace protect {

namespace {

const char kMarker[] = "protected:";
constexpr size_t kMarkerLength = sizeof kMarker - 1;
// Nonce, tag and at least one byte: the least a box of a non-empty secret decodes to.
constexpr size_t kLeastBox = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + 1;

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

constexpr char kKeyName[] = "protect.key";

// A descriptor closed when it goes.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int fd) : fd(fd) {}
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// What makes st unfit to hold or keep the user's key, as ssh judges its keys: another owner, or (for the
// folder) writable by others, or (for the key) open to others at all; "" when it is fit.
std::string Unfit(const struct stat& st, bool folder) {
    if (st.st_uid != ::geteuid())
        return "belongs to another user";
    if (folder && (st.st_mode & 022) != 0)
        return "can be changed by other users";
    if (!folder && (st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return std::string("can be read or changed by other users (its mode is ") + mode + "; it must be 0600)";
    }
    return std::string();
}

// Opens the key folder into dir once it is this user's own folder that no one else can change.
KeyProblem OpenFolder(const std::string& folder, Fd* dir, std::string* trouble) {
    dir->fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir->fd < 0) {
        if (errno == ENOENT)
            return KeyProblem::Missing;
        if (errno == ENOTDIR) {
            *trouble = folder + " is not a folder";
            return KeyProblem::Unsafe;
        }
        return KeyProblem::Unreadable;
    }
    struct stat st;
    if (::fstat(dir->fd, &st) != 0)
        return KeyProblem::Unreadable;
    const std::string unfit = Unfit(st, true);
    if (!unfit.empty()) {
        *trouble = "the folder " + folder + " " + unfit;
        return KeyProblem::Unsafe;
    }
    return KeyProblem::None;
}

// Reads the key of a private folder: a regular file of this user's, private to them, never a link, and
// never waited on (a pipe there must not hold the program).
KeyProblem ReadKey(int dir, const std::string& file, unsigned char* key, std::string* trouble) {
    Fd in(::openat(dir, kKeyName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0) {
        if (errno == ENOENT)
            return KeyProblem::Missing;
        if (errno == ELOOP) {
            *trouble = "the key file " + file + " is a symbolic link, not a regular file";
            return KeyProblem::Unsafe;
        }
        return KeyProblem::Unreadable;
    }
    struct stat st;
    if (::fstat(in.fd, &st) != 0)
        return KeyProblem::Unreadable;
    if (!S_ISREG(st.st_mode)) {
        *trouble = "the key file " + file + " is not a regular file";
        return KeyProblem::Unsafe;
    }
    const std::string unfit = Unfit(st, false);
    if (!unfit.empty()) {
        *trouble = "the key file " + file + " " + unfit;
        return KeyProblem::Unsafe;
    }
    // One byte more than a key: a longer file is no key either.
    unsigned char buf[crypto_secretbox_KEYBYTES + 1];
    size_t got = 0;
    ssize_t r = 0;
    while (got < sizeof buf && (r = ::read(in.fd, buf + got, sizeof buf - got)) != 0) {
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        got += static_cast<size_t>(r);
    }
    if (r < 0)
        return KeyProblem::Unreadable;
    if (got != crypto_secretbox_KEYBYTES) {
        sodium_memzero(buf, sizeof buf);
        return KeyProblem::Damaged;
    }
    std::memcpy(key, buf, crypto_secretbox_KEYBYTES);
    sodium_memzero(buf, sizeof buf);
    return KeyProblem::None;
}

KeyProblem MakeKey(const std::string& folder, const std::string& file, unsigned char* key, std::string* trouble) {
    // Make the folder chain; only the last one needs to be private. A folder that was there already is
    // taken as it is, and used only when it passes the checks.
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/')
            ::mkdir(folder.substr(0, i).c_str(), i == folder.size() ? 0700 : 0755);
    }
    Fd dir;
    const KeyProblem folderProblem = OpenFolder(folder, &dir, trouble);
    if (folderProblem != KeyProblem::None)
        return folderProblem == KeyProblem::Unsafe ? KeyProblem::Unsafe : KeyProblem::NotMade;
    randombytes_buf(key, crypto_secretbox_KEYBYTES);
    // A new name of its own, made exclusively: nothing already there (a link, say) is written through.
    std::string tmp;
    Fd out;
    for (int attempt = 0; attempt < 100 && out.fd < 0; ++attempt) {
        char suffix[9];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(randombytes_random()));
        tmp = std::string(kKeyName) + ".new-" + suffix;
        out.fd = ::openat(dir.fd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out.fd < 0 && errno != EEXIST)
            break;
    }
    if (out.fd < 0)
        return KeyProblem::NotMade;
    bool ok = ::fchmod(out.fd, 0600) == 0;
    ok = ::write(out.fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES) && ok;
    ok = ::fsync(out.fd) == 0 && ok;
    // Another process may have made a key meanwhile: link() does not replace, so the first key wins.
    if (ok && ::linkat(dir.fd, tmp.c_str(), dir.fd, kKeyName, 0) != 0 && errno != EEXIST)
        ok = false;
    ::unlinkat(dir.fd, tmp.c_str(), 0);
    if (!ok)
        return KeyProblem::NotMade;
    return ReadKey(dir.fd, file, key, trouble);
}

// The user's key; made on first use only when make is set. The key never leaves this process in clear.
// trouble: what is wrong with the folder or file when the problem is Unsafe.
KeyProblem UserKey(unsigned char* key, bool make, std::string* trouble) {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (sodium_init() < 0)
        return KeyProblem::NotMade;
    const std::string folder = Utf8(KeyFolder());
    if (folder.empty())
        return KeyProblem::NoFolder;
    const std::string file = folder + "/" + kKeyName;
    Fd dir;
    KeyProblem problem = OpenFolder(folder, &dir, trouble);
    if (problem == KeyProblem::None)
        problem = ReadKey(dir.fd, file, key, trouble);
    if (problem != KeyProblem::Missing || !make)
        return problem;
    return MakeKey(folder, file, key, trouble);
}

bool IsBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0)
        return false;
    size_t pad = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                           c == '/';
        if (c == '=' && i + 2 >= text.size())
            ++pad;
        else if (!alpha || pad > 0)
            return false;
    }
    return true;
}

// The box of a value in the protected form; false for anything else.
bool BoxOf(const wxString& stored, std::vector<unsigned char>* box) {
    std::string b64 = Utf8(stored);
    if (b64.compare(0, kMarkerLength, kMarker) == 0)
        b64.erase(0, kMarkerLength);
    if (!IsBase64(b64) || sodium_init() < 0)
        return false;
    box->assign(b64.size(), 0);
    size_t len = 0;
    if (sodium_base642bin(box->data(), box->size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        len < kLeastBox)
        return false;
    box->resize(len);
    return true;
}

Status StatusOf(KeyProblem problem) {
    switch (problem) {
    case KeyProblem::None: return Status::Opened;
    case KeyProblem::NoFolder:
    case KeyProblem::Missing:
    case KeyProblem::NotMade: return Status::NoKey;
    case KeyProblem::Damaged:
    case KeyProblem::Unreadable: return Status::DamagedKey;
    case KeyProblem::Unsafe: return Status::UnsafeKey;
    }
    return Status::NoKey;
}

} // namespace

wxString KeyFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        return wxString();
    return wxString::FromUTF8(base + "/QuorvanForms");
}

wxString KeyFile() {
    const wxString folder = KeyFolder();
    return folder.empty() ? wxString() : folder + "/" + kKeyName;
}

wxString ProtectText(const wxString& clear, KeyProblem* problem, wxString* trouble) {
    if (problem)
        *problem = KeyProblem::None;
    if (trouble)
        trouble->clear();
    if (clear.empty())
        return wxString();
    unsigned char key[crypto_secretbox_KEYBYTES];
    std::string why;
    const KeyProblem got = UserKey(key, true, &why);
    if (got != KeyProblem::None) {
        if (problem)
            *problem = got;
        if (trouble && got == KeyProblem::Unsafe)
            *trouble = wxString::FromUTF8(why);
        return wxString();
    }
    const std::string msg = Utf8(clear);
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + msg.size());
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(msg.data()),
                          msg.size(), box.data(), key);
    sodium_memzero(key, sizeof key);
    std::vector<char> b64(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(b64.data(), b64.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
    return kMarker + wxString::FromUTF8(b64.data());
}

Unprotected Unprotect(const wxString& stored) {
    Unprotected result;
    std::vector<unsigned char> box;
    if (!BoxOf(stored, &box)) {
        result.text = stored;
        return result;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    std::string why;
    result.status = StatusOf(UserKey(key, false, &why));
    if (result.status == Status::UnsafeKey)
        result.keyTrouble = wxString::FromUTF8(why);
    if (result.status != Status::Opened)
        return result;
    const size_t clen = box.size() - crypto_secretbox_NONCEBYTES;
    std::vector<unsigned char> out(clen - crypto_secretbox_MACBYTES + 1);
    const bool ok = crypto_secretbox_open_easy(out.data(), box.data() + crypto_secretbox_NONCEBYTES, clen,
                                               box.data(), key) == 0;
    sodium_memzero(key, sizeof key);
    if (ok)
        result.text = wxString::FromUTF8(reinterpret_cast<const char*>(out.data()), clen - crypto_secretbox_MACBYTES);
    else
        result.status = Status::WrongKey;
    sodium_memzero(out.data(), out.size());
    return result;
}

bool InProtectedForm(const wxString& stored) {
    std::vector<unsigned char> box;
    return BoxOf(stored, &box);
}

bool IsProtected(const wxString& stored) { return Unprotect(stored).status == Status::Opened; }

} // namespace protect
