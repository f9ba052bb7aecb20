#include "kits/protect/Protect.h"

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace protect {

namespace {

std::string Utf8(const wxString& s) {
    const wxScopedCharBuffer b = s.utf8_str();
    return std::string(b.data(), b.length());
}

bool ReadKey(const std::string& file, unsigned char* key) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t got = ::read(fd, key, crypto_secretbox_KEYBYTES);
    ::close(fd);
    return got == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
}

// Loads the user's key, making it on first use. The key never leaves this process in clear.
bool UserKey(unsigned char* key) {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (sodium_init() < 0)
        return false;
    const std::string folder = Utf8(KeyFolder());
    if (folder.empty())
        return false;
    const std::string file = folder + "/protect.key";
    if (ReadKey(file, key))
        return true;
    // Make the folder chain; only the last one needs to be private.
    std::string partial;
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            partial = folder.substr(0, i);
            ::mkdir(partial.c_str(), i == folder.size() ? 0700 : 0755);
        }
    }
    ::chmod(folder.c_str(), 0700);
    randombytes_buf(key, crypto_secretbox_KEYBYTES);
    const std::string tmp = file + ".new";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, key, crypto_secretbox_KEYBYTES) == static_cast<ssize_t>(crypto_secretbox_KEYBYTES);
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    // Another process may have made a key meanwhile: link() does not replace, so the first key wins.
    if (ok && ::link(tmp.c_str(), file.c_str()) != 0 && errno != EEXIST)
        ok = false;
    ::unlink(tmp.c_str());
    return ok && ReadKey(file, key);
}

bool Open(const wxString& stored, std::string* clear) {
    const std::string b64 = Utf8(stored);
    if (b64.empty())
        return false;
    std::vector<unsigned char> raw(b64.size());
    size_t len = 0;
    if (sodium_init() < 0 ||
        sodium_base642bin(raw.data(), raw.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    if (len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!UserKey(key))
        return false;
    const size_t clen = len - crypto_secretbox_NONCEBYTES;
    std::vector<unsigned char> out(clen - crypto_secretbox_MACBYTES + 1);
    bool ok = crypto_secretbox_open_easy(out.data(), raw.data() + crypto_secretbox_NONCEBYTES, clen, raw.data(),
                                         key) == 0;
    sodium_memzero(key, sizeof key);
    if (ok)
        clear->assign(reinterpret_cast<char*>(out.data()), clen - crypto_secretbox_MACBYTES);
    sodium_memzero(out.data(), out.size());
    return ok;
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

wxString ProtectText(const wxString& clear, bool* ok) {
    if (ok)
        *ok = true;
    if (clear.empty())
        return wxString();
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!UserKey(key)) {
        if (ok)
            *ok = false;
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
    return wxString::FromUTF8(b64.data());
}

wxString UnprotectText(const wxString& stored) {
    std::string clear;
    if (Open(stored, &clear))
        return wxString::FromUTF8(clear.data(), clear.size());
    return stored;
}

bool IsProtected(const wxString& stored) {
    std::string clear;
    return Open(stored, &clear);
}

} // namespace protect
