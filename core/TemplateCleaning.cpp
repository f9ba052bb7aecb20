#include "core/TemplateCleaning.h"

#include "kits/file/AtomicFile.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kFirstBlock = 8192;  // the first "<" is looked for here only
constexpr size_t kTail = 128;         // the bytes looked at for the last ">"
constexpr size_t kBlock = 64 * 1024;  // read and copied at a time

void RemoveIfThere(const wxString& path) {
    if (wxFileName::FileExists(path))
        wxRemoveFile(path);
}

} // namespace

CleanedReply::~CleanedReply() {
    if (file)
        std::fclose(file);
}

bool CleanedReply::Open(const wxString& path, wxString* why) {
    file = std::fopen(path.utf8_string().c_str(), "rb");
    if (!file) {
        if (why)
            *why = wxString::FromUTF8(std::strerror(errno));
        return false;
    }
    // Read in large blocks of our own; the stream's buffer would only copy them once more.
    std::setvbuf(file, nullptr, _IONBF, 0);
    if (!Scan()) {
        if (why)
            *why = wxString::FromUTF8(std::strerror(errno));
        return false;
    }
    return Restart(true);
}

bool CleanedReply::Scan() {
    char first[kFirstBlock];
    const size_t got = std::fread(first, 1, sizeof first, file);
    if (got == 0 && std::ferror(file)) {
        readFailed = true;
        return false;
    }
    const char* lt = static_cast<const char*>(std::memchr(first, '<', got));
    cut = lt ? static_cast<size_t>(lt - first) : 0;
    prefix.assign(first, cut);
    looksChunked = cut > 0 && IsChunkSizeLine(prefix, &firstChunk);
    return true;
}

bool CleanedReply::Restart(bool decodeChunks) {
    chunked = looksChunked && decodeChunks;
    framingBroken = readFailed = ended = finished = false;
    kept = 0;
    raw.clear();
    rawPos = 0;
    held.clear();
    heldPos = 0;
    chunks.Reset(firstChunk);
    if (std::fseek(file, static_cast<long>(cut), SEEK_SET) != 0) {
        readFailed = true;
        return false;
    }
    return true;
}

long CleanedReply::RawRead(char* buffer, size_t size) {
    const size_t got = std::fread(buffer, 1, size, file);
    if (got == 0 && std::ferror(file))
        return -1;
    return static_cast<long>(got);
}

bool CleanedReply::Pull() {
    if (rawPos == raw.size()) {
        raw.resize(kBlock);
        const long got = RawRead(raw.data(), raw.size());
        if (got < 0) {
            readFailed = true;
            raw.clear();
            return false;
        }
        raw.resize(static_cast<size_t>(got));
        rawPos = 0;
        if (got == 0) {
            ended = true;
            if (chunked) {
                if (!chunks.Done()) {
                    framingBroken = true;
                    return false;
                }
                // The framing after the last data becomes blanks, so the length stays that of the
                // reply less its first line, as for a reply cleaned without decoding.
                const uint64_t framing = chunks.FramingSinceData();
                held.insert(held.end(), static_cast<size_t>(framing), ' ');
                kept += framing;
            }
            return false;
        }
    }
    if (!chunked) {
        held.insert(held.end(), raw.begin() + static_cast<long>(rawPos), raw.end());
        kept += raw.size() - rawPos;
        rawPos = raw.size();
        return true;
    }
    const size_t before = held.size();
    const bool ok = chunks.Feed(raw.data() + rawPos, raw.size() - rawPos, &held);
    kept += held.size() - before;
    rawPos = raw.size();
    if (!ok)
        framingBroken = true;
    return ok;
}

size_t CleanedReply::BlanksAtEnd() const {
    // The window: the last 128 bytes of what was cut followed by what was kept.
    const size_t fromKept = static_cast<size_t>(std::min<uint64_t>(kept, kTail));
    const size_t fromPrefix = std::min(prefix.size(), kTail - fromKept);
    std::string window = prefix.substr(prefix.size() - fromPrefix);
    window.append(held.end() - static_cast<long>(fromKept), held.end());
    size_t after = 0;
    if (window.size() >= kTail) {
        // Byte 0 of a full window is never looked at.
        size_t j = kTail - 1;
        while (j >= 1 && window[j] != '>')
            --j;
        after = j >= 1 ? kTail - 1 - j : 0;
    } else {
        size_t j = window.size();
        while (j > 0 && window[j - 1] != '>')
            --j;
        after = j > 0 ? window.size() - j : 0;
    }
    return static_cast<size_t>(std::min<uint64_t>(after, kept));
}

long CleanedReply::Read(char* buffer, size_t size) {
    if (size == 0)
        return 0;
    for (;;) {
        const size_t available = held.size() - heldPos;
        // The last 128 bytes wait until the end is known: some of them may turn into blanks.
        const size_t mayGo = finished ? available : (available > kTail ? available - kTail : 0);
        if (mayGo > 0) {
            const size_t n = std::min(size, mayGo);
            std::memcpy(buffer, held.data() + heldPos, n);
            heldPos += n;
            if (heldPos >= kBlock) {
                held.erase(held.begin(), held.begin() + static_cast<long>(heldPos));
                heldPos = 0;
            }
            return static_cast<long>(n);
        }
        if (finished)
            return 0;
        if (readFailed || framingBroken)
            return -1;
        if (!Pull()) {
            if (readFailed || framingBroken)
                return -1;
            if (!AsIs()) {
                const size_t blanks = BlanksAtEnd();
                std::fill(held.end() - static_cast<long>(blanks), held.end(), ' ');
            }
            finished = true;
        }
    }
}

bool CleanDownloadedTemplate(const wxString& file) {
    wxLogNull quiet;  // the caller tells the user what failed
    if (!wxFileName::FileExists(file))
        return true;  // a failed download leaves nothing to clean
    CleanedReply reply;
    if (!reply.Open(file))
        return false;
    if (reply.AsIs())
        return true;
    std::vector<char> block(kBlock);
    for (bool decode = true;; decode = false) {
        if (!reply.Restart(decode))
            return false;
        // Half a copy must not replace the reply: the cleaned file takes its place whole or not at all.
        filekit::AtomicFile out;
        if (!out.Open(file, filekit::FileMode::KEEP_TARGET))
            return false;
        long got;
        while ((got = reply.Read(block.data(), block.size())) > 0) {
            if (!out.Write(block.data(), static_cast<size_t>(got)))
                return false;
        }
        if (got < 0 && reply.FramingBroken() && reply.Chunked())
            continue;  // not chunked after all: read as it is
        return got == 0 && out.Commit();
    }
}

TemplateInstall InstallDownloadedTemplate(const wxString& downloaded, const wxString& target, TemplateCheck* why,
                                          const std::atomic<bool>* stop) {
    wxLogNull quiet;  // the result tells the caller what failed
    struct Remover {
        const wxString& path;
        ~Remover() { RemoveIfThere(path); }
    } remover{downloaded};
    TemplateCheck scratch;
    TemplateCheck& check = why ? *why : scratch;
    check = TemplateCheck();

    if (!wxFileName::FileExists(downloaded)) {
        check.problem = TemplateProblem::NotXml;
        return TemplateInstall::NoTemplate;
    }
    CleanedReply reply;
    wxString error;
    if (!reply.Open(downloaded, &error)) {
        check.problem = TemplateProblem::Unreadable;
        check.detail = error;
        return TemplateInstall::NotMoved;
    }
    // The pictures it names that are in the templates folder already are read as at opening.
    TemplatePictures pictures;
    pictures.folder = wxFileName(target).GetPath();
    if (pictures.folder.empty())
        pictures.folder = ".";
    pictures.missingRefused = false;
    std::vector<char> block(kBlock);
    for (bool decode = true;; decode = false) {
        if (!reply.Restart(decode))
            return TemplateInstall::NotMoved;
        // The template goes straight to its place through an atomic writer, as the check reads it: a
        // refused one is dropped unread past what refused it, an accepted one replaces the old whole.
        filekit::AtomicFile out;
        if (!out.Open(target, filekit::FileMode::KEEP_TARGET))
            return TemplateInstall::NotMoved;
        bool writeFailed = false;
        const TemplateSource source = [&](char* buffer, size_t size) -> long {
            const long got = reply.Read(buffer, size);
            if (got > 0 && !out.Write(buffer, static_cast<size_t>(got))) {
                writeFailed = true;
                return -1;
            }
            return got;
        };
        check = CheckTemplate(source, nullptr, stop, &pictures);
        long got = 0;
        if (check.Passed()) {
            // What follows the document (blanks) is copied too.
            while ((got = source(block.data(), block.size())) > 0) {
            }
        }
        if (reply.FramingBroken() && reply.Chunked())
            continue;  // not chunked after all: read as it is
        if (writeFailed || reply.ReadFailed() || got < 0)
            return TemplateInstall::NotMoved;
        if (check.problem == TemplateProblem::Cancelled || (stop && stop->load()))
            return TemplateInstall::Cancelled;
        if (!check.Passed())
            return check.NotATemplate() ? TemplateInstall::NoTemplate : TemplateInstall::Refused;
        return out.Commit() ? TemplateInstall::Installed : TemplateInstall::NotMoved;
    }
}
