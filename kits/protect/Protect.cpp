#include "kits/protect/Protect.h"

#include <sodium.h>

#include <cerrno>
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

KeyProblem ReadKey(const std::string& file, unsigned char* key) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? KeyProblem::Missing : KeyProblem::Unreadable;
    // One byte more than a key: a longer file is no key either.
    unsigned char buf[crypto_secretbox_KEYBYTES + 1];
    size_t got = 0;
    ssize_t r = 0;
    while (got < sizeof buf && (r = ::read(fd, buf + got, sizeof buf - got)) != 0) {
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        got += static_cast<size_t>(r);
    }
    ::close(fd);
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

KeyProblem MakeKey(const std::string& folder, const std::string& file, unsigned char* key) {
    // Make the folder chain; only the last one needs to be private.
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/')
            ::mkdir(folder.substr(0, i).c_str(), i == folder.size() ? 0700 : 0755);
    }
    ::chmod(folder.c_str(), 0700);
    randombytes_buf(key, crypto_secretbox_KEYBYTES);
    const std::string tmp = file + ".new";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return KeyProblem::NotMade;
    bool ok = ::write(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    // Another process may have made a key meanwhile: link() does not replace, so the first key wins.
    if (ok && ::link(tmp.c_str(), file.c_str()) != 0 && errno != EEXIST)
        ok = false;
    ::unlink(tmp.c_str());
    if (!ok)
        return KeyProblem::NotMade;
    return ReadKey(file, key);
}

// The user's key; made on first use only when make is set. The key never leaves this process in clear.
KeyProblem UserKey(unsigned char* key, bool make) {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (sodium_init() < 0)
        return KeyProblem::NotMade;
    const std::string folder = Utf8(KeyFolder());
    if (folder.empty())
        return KeyProblem::NoFolder;
    const std::string file = folder + "/protect.key";
    const KeyProblem problem = ReadKey(file, key);
    if (problem != KeyProblem::Missing || !make)
        return problem;
    return MakeKey(folder, file, key);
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
    return folder.empty() ? wxString() : folder + "/protect.key";
}

wxString ProtectText(const wxString& clear, KeyProblem* problem) {
    if (problem)
        *problem = KeyProblem::None;
    if (clear.empty())
        return wxString();
    unsigned char key[crypto_secretbox_KEYBYTES];
    const KeyProblem got = UserKey(key, true);
    if (got != KeyProblem::None) {
        if (problem)
            *problem = got;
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
    result.status = StatusOf(UserKey(key, false));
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
